/*
 * Keeps the installments of a sale in PARCELAS and works out what is still owed on them. The paid
 * amount is summed from the active PAGAMENTOS rows whenever a balance is needed, so balance =
 * VALOR minus that sum. Queries run through a TUsoConexao built on FConexao, and Confirma is the
 * last step of the success path, so an exception skips it. The two text reports pass each balance
 * through CalculaAtraso, with one date and one pair of default rates per report. Code that is
 * about to change an installment goes through the trava methods, which lock the row before reading
 * its balance.
 */
#include "pos/model.parcela.h"

#include "data/QuorCodigosVenda.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "pos/model.pos_comum.h"

#include <QDateTime>
#include <QMap>
#include <QStandardItemModel>

using namespace PosComum;

namespace {

const QString ClasseParcelaModel = QStringLiteral("TParcelaModel");
// An invalid date means no fixed day, and Hoje() then follows HojeDoCaixa(). The variable is
// private to this file, so it moves late days and charges but not the times that come from
// AgoraDoCaixa or PoeAgoraDoCaixa.
QDate HojeFixo;

QDate Hoje()
{
    return HojeFixo.isValid() ? HojeFixo : HojeDoCaixa();
}

// num / den com a metade para longe do zero (den > 0).
int64_t DivideArredondando(__int128 num, __int128 den)
{
    // The sign is taken off first so that the half test works on a positive remainder: 7/2 gives q
    // = 3 and remainder 1, 1 * 2 >= 2, so 4; -7/2 gives -4. The 128-bit operands leave room for
    // products of three factors, but the result must fit in 64 bits.
    const bool negativo = num < 0;
    if (negativo) num = -num;
    __int128 q = num / den;
    if ((num % den) * 2 >= den) ++q;
    return int64_t(negativo ? -q : q);
}

// Substitui o conteúdo de dados por colunas de texto com os nomes dados.
void PreparaTexto(QStandardItemModel& dados, const QStringList& campos)
{
    // clear() also drops the columns and headers, so they are set again each time. A report with
    // no rows still ends up with its named columns.
    dados.clear();
    dados.setColumnCount(int(campos.size()));
    dados.setHorizontalHeaderLabels(campos);
}

// Values go in by position, so their order must match the names given to PreparaTexto. The model
// takes ownership of the items in appendRow.
void AcrescentaLinha(QStandardItemModel& dados, const QStringList& valores)
{
    QList<QStandardItem*> linha;
    for (const QString& v : valores) {
        auto* item = new QStandardItem();
        // QStandardItem keeps one value for the edit and display roles, so this is also the text
        // shown.
        item->setData(v, Qt::EditRole);
        item->setEditable(false);
        linha << item;
    }
    dados.appendRow(linha);
}

// The CNPJ wins; the CPF is used only when nothing remains of the CNPJ after LimpaDoc. With both
// empty the result is an empty string, and FormataCNPJCPF is not called.
QString DocFormatado(const QString& cnpj, const QString& cpf)
{
    QString doc = Tools->LimpaDoc(cnpj);
    if (doc.isEmpty()) doc = Tools->LimpaDoc(cpf);
    return doc.isEmpty() ? QString() : Tools->FormataCNPJCPF(doc);
}

QString Data(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The query that receives this must use the aliases P and V and bind :IDVENDA, which is present in
// both forms. With clienteTodo the sale only serves to find its customer, and installments of
// inactive sales are left out; without it the state of the sale is not looked at. The text opens
// the WHERE and ends in a line break, so callers go on with AND.
const QString WhereVendaOuCliente(bool clienteTodo)
{
    return clienteTodo ? QStringLiteral("WHERE P.ID_CLIENTE = (SELECT ID_CLIENTE FROM VENDAS WHERE ID = :IDVENDA) "
                                        "AND V.ATIVO = TRUE\n")
                       : QStringLiteral("WHERE P.ID_VENDA = :IDVENDA\n");
}

} // namespace

// Passing an invalid QDate undoes the fixed day. The setting is shared by all instances of the
// model.
void DefineHojeParcelas(const QDate& hoje)
{
    HojeFixo = hoje;
}

// The multa is a fixed amount scaled by the unpaid share of the installment, while juros is a
// percentage per 30 days, charged by the day without compounding. Both are rounded to cents
// separately and then added to the balance in Total.
TAtrasoParcela CalculaAtraso(Currency restante, Currency valor, const QDate& vencimento, const QDate& hoje,
                             Currency multaPadrao, Currency jurosPadrao)
{
    TAtrasoParcela r;
    // Due today or later gives 0, since daysTo would be zero or negative. An installment without a
    // valid due date is never late.
    r.Dias = vencimento.isValid() ? int(std::max<qint64>(0, vencimento.daysTo(hoje))) : 0;
    // Multa example: default 2.00, balance 50.00, value 100.00 become 20000 * 500000 / (1000000 *
    // 100) = 100 cents, so 1.00. The final * 100 turns cents back into ten-thousandths. A value of
    // zero or less cannot be a divisor, so the default multa is then charged whole.
    if (r.Dias >= 1) {
        // Valores em décimos de milésimo; o resultado em centavos.
        if (valor > Currency())
            r.Multa = Currency::DeBruto(
                DivideArredondando(__int128(multaPadrao.Bruto()) * restante.Bruto(), __int128(valor.Bruto()) * 100) *
                100);
        else
            r.Multa = multaPadrao;
        // The divisor joins the two scales of 10000, the 100 of the percentage and the 30 days,
        // less the factor 100 that leaves the result in cents. Balance 100.00 at 3.00 for 10 days:
        // 1000000 * 30000 * 10 / 3000000000 = 100 cents, so 1.00.
        r.Juros = Currency::DeBruto(
            DivideArredondando(__int128(restante.Bruto()) * jurosPadrao.Bruto() * r.Dias, __int128(3000000000LL)) *
            100);
    }
    r.Total = restante + r.Multa + r.Juros;
    return r;
}

IParcelaModel& TParcelaModel::DefinirConexao(TQuorDB* db)
{
    FConexao = db;
    return *this;
}

// Counts every row, active or not, across all sales.
int TParcelaModel::Quantidade()
{
    TUsoConexao uso(FConexao);
    uso.db().OpenSQL(QStringLiteral("SELECT COUNT(ID) T FROM PARCELAS"));
    const int n = uso.db().Query.FieldByName(QStringLiteral("T")).AsInteger();
    uso.Confirma();
    return n;
}

// id is zeroed on entry and filled only after Confirma, so the caller never receives the number of
// a row that failed to be confirmed. Value and due date are stored as given, with no check here.
bool TParcelaModel::grava(int idVenda, int idCliente, int idUsuario, const QString& descr, Currency valor,
                          const QDate& vencimento, int& id)
{
    id = 0;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // Runs on the same connection use as the INSERT and ahead of it, so one Confirma covers
        // both: the sale should not lose its no-payment marker without gaining the installment.
        TiraSemPagamentoDaVenda(uso.db(), idVenda);
        q.SetSQL(QStringLiteral("INSERT INTO PARCELAS\n"
                                "  (ID_VENDA, ID_CLIENTE, ID_USUARIO, DESCR, VALOR, DATA, HORA, VENCIMENTO, ATIVO)\n"
                                "VALUES\n"
                                "  (:ID_VENDA, :ID_CLIENTE, :ID_USUARIO, :DESCR, :VALOR, :DATA, :HORA, :VENCIMENTO, TRUE)\n"
                                "RETURNING(ID)"));
        q.ParamByName(QStringLiteral("ID_VENDA")).SetInteger(idVenda);
        q.ParamByName(QStringLiteral("ID_CLIENTE")).SetInteger(idCliente);
        q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(idUsuario);
        q.ParamByName(QStringLiteral("DESCR")).SetString(descr);
        q.ParamByName(QStringLiteral("VALOR")).SetCurrency(valor);
        // Supplies DATA and HORA, the two parameters not bound by name here.
        PoeAgoraDoCaixa(q);
        q.ParamByName(QStringLiteral("VENCIMENTO")).SetDate(vencimento);
        // Open instead of ExecSQL because RETURNING hands back a row, whose first field is the new
        // ID.
        q.Open();
        const int novo = q.Fields(0).AsInteger();
        q.Close();
        uso.Confirma();
        id = novo;
        return true;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseParcelaModel, QStringLiteral("grava"), __LINE__, QStringLiteral("Erro ao gravar a parcela!"), TextoErro(e));
    }
}

void TParcelaModel::get(QStandardItemModel& dados, int idVenda, bool clienteTodo, bool ativo, bool soComSaldo)
{
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // The ATIVO test on PG sits in the JOIN and not in the WHERE, otherwise installments with
        // no active payment would vanish from the list. Value 100.00 with active payments of 30.00
        // and 20.00 gives PAGO 50.00 and RESTANTE 50.00. ATRASO, MULTA, JUROS and TOTAL leave here
        // as typed zeros: this method does not call CalculaAtraso.
        QString sql = QStringLiteral("SELECT CAST(' ' AS VARCHAR(1)) AS SEL,\n"
                                     "       P.ID, P.ID_VENDA, P.DATA, P.DESCR, P.VENCIMENTO, P.VALOR,\n"
                                     "       COALESCE(SUM(PG.VALOR), 0) AS PAGO,\n"
                                     "       P.VALOR - COALESCE(SUM(PG.VALOR), 0) AS RESTANTE,\n"
                                     "       CAST(0 AS INTEGER) AS ATRASO,\n"
                                     "       CAST(0 AS NUMERIC(15,4)) AS MULTA,\n"
                                     "       CAST(0 AS NUMERIC(15,4)) AS JUROS,\n"
                                     "       CAST(0 AS NUMERIC(15,4)) AS TOTAL\n"
                                     "FROM PARCELAS P\n"
                                     "JOIN VENDAS V ON V.ID = P.ID_VENDA\n"
                                     "LEFT JOIN PAGAMENTOS PG ON PG.ID_PARCELA = P.ID AND PG.ATIVO = TRUE\n");
        sql += WhereVendaOuCliente(clienteTodo);
        sql += QStringLiteral("  AND P.ATIVO = :ATIVO\n"
                              "GROUP BY P.ID, P.ID_VENDA, P.DATA, P.DESCR, P.VENCIMENTO, P.VALOR\n");
        // The filter depends on a sum, so it has to be a HAVING. It drops overpaid installments as
        // well as settled ones.
        if (soComSaldo) sql += QStringLiteral("HAVING P.VALOR - COALESCE(SUM(PG.VALOR), 0) > 0\n");
        sql += QStringLiteral("ORDER BY P.VENCIMENTO, P.ID_VENDA, P.ID");
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
        q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(ativo);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseParcelaModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar as parcelas!"), TextoErro(e));
    }
}

// Builds one text row per active installment of the sale that still has a balance. The VALOR
// column carries that balance, not the original value; MULTA and JUROS carry the default rates,
// while MULTA_CALC and JUROS_CALC carry the amounts computed for the row.
void TParcelaModel::getCarne(QStandardItemModel& dados, int idVenda)
{
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // Read once, so that all rows are computed for the same day even if midnight passes during
        // the loop.
        const QDate hoje = Hoje();
        const QString emissao = Data(hoje);
        const QString docEmissor = DocFormatado(Config->GetCNPJ(), Config->GetCPF());
        const Currency multaPadrao = Config->GetMultaPadrao();
        const Currency jurosPadrao = Config->GetJurosPadrao();
        q.SetSQL(QStringLiteral("SELECT P.DESCR, P.VENCIMENTO, P.VALOR,\n"
                                "       C.ID AS ID_CLIENTE, C.RAZAO, C.CNPJ, C.CPF,\n"
                                "       P.VALOR - COALESCE(SUM(PG.VALOR), 0) AS RESTANTE\n"
                                "FROM PARCELAS P\n"
                                "JOIN CLIENTES C ON C.ID = P.ID_CLIENTE\n"
                                "LEFT JOIN PAGAMENTOS PG ON PG.ID_PARCELA = P.ID AND PG.ATIVO = TRUE\n"
                                "WHERE P.ID_VENDA = :IDVENDA AND P.ATIVO = TRUE\n"
                                "GROUP BY P.ID, P.DESCR, P.VENCIMENTO, P.VALOR, C.ID, C.RAZAO, C.CNPJ, C.CPF\n"
                                "HAVING P.VALOR - COALESCE(SUM(PG.VALOR), 0) > 0\n"
                                "ORDER BY P.VENCIMENTO, P.ID"));
        q.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
        q.Open();
        // Placed after Open, so a query that fails leaves the caller's previous rows in place. The
        // list order here must be kept in step with the AcrescentaLinha call below.
        PreparaTexto(dados, {"RAZAO", "ID_CLI", "DOC", "PARCELA", "EMISSAO", "VENCIMENTO", "VALOR", "JUROS_CALC",
                             "MULTA_CALC", "TOTAL", "EMISSOR_FANTASIA", "EMISSOR_DOC", "EMISSOR_LOGR", "EMISSOR_NUM",
                             "EMISSOR_BAIRRO", "EMISSOR_MUNIC", "EMISSOR_UF", "EMISSOR_FONE", "MULTA", "JUROS"});
        // Customer data comes from the first row and is repeated on all of them. With no open
        // installment these stay empty and no row is written.
        QString razao, idCli, doc;
        if (!q.IsEmpty()) {
            q.First();
            razao = q.FieldByName(QStringLiteral("RAZAO")).AsString();
            idCli = QString::number(q.FieldByName(QStringLiteral("ID_CLIENTE")).AsInteger());
            doc = DocFormatado(q.FieldByName(QStringLiteral("CNPJ")).AsString(),
                               q.FieldByName(QStringLiteral("CPF")).AsString());
        }
        for (q.First(); !q.Eof(); q.Next()) {
            const Currency restante = q.FieldByName(QStringLiteral("RESTANTE")).AsCurrency();
            const TAtrasoParcela a = CalculaAtraso(restante, q.FieldByName(QStringLiteral("VALOR")).AsCurrency(),
                                                   q.FieldByName(QStringLiteral("VENCIMENTO")).AsDate(), hoje,
                                                   multaPadrao, jurosPadrao);
            const QString rs = QStringLiteral("R$ ");
            AcrescentaLinha(dados, {razao, idCli, doc, q.FieldByName(QStringLiteral("DESCR")).AsString(), emissao,
                                    Data(q.FieldByName(QStringLiteral("VENCIMENTO")).AsDate()),
                                    rs + restante.ParaTextoBR(), rs + a.Juros.ParaTextoBR(),
                                    rs + a.Multa.ParaTextoBR(), rs + a.Total.ParaTextoBR(), Config->GetFantasia(),
                                    docEmissor, Config->GetLogradouro(), Config->GetNumero(), Config->GetBairro(),
                                    Config->GetMunicipios(), Config->GetUF(), Tools->FormataFone(Config->GetTelefone()),
                                    multaPadrao.ParaTextoBR(), jurosPadrao.ParaTextoBR()});
        }
        q.Close();
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseParcelaModel, QStringLiteral("getCarne"), __LINE__, QStringLiteral("Erro ao montar o carnê!"), TextoErro(e));
    }
}

// Works in two passes, because each output row also carries the totals of its customer and of the
// whole report, known only after the last record has been read. The first pass computes and sums,
// the second writes the text.
void TParcelaModel::getAReceber(QStandardItemModel& dados, int idCliente, const QDate& limite, bool porCliente)
{
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        const QDate hoje = Hoje();
        const QString titulo = QStringLiteral("Parcelas a Receber") + (porCliente ? QStringLiteral(" por Cliente") : QString());
        const QString textoLimite = QStringLiteral("Parcelas com saldo vencendo até ") + Data(limite);
        // Takes the real clock, so a day fixed by DefineHojeParcelas changes the late days but not
        // this printed time.
        const QString emissao = AgoraDoCaixa().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        const QString emissor = Config->GetFantasia();
        QString filtro = QStringLiteral("Cliente: TODOS");
        const Currency multaPadrao = Config->GetMultaPadrao();
        const Currency jurosPadrao = Config->GetJurosPadrao();

        // The limit is inclusive, and both the installment and its sale must be active. The
        // purchase date falls back to the installment's own date when the sale has none.
        QString sql = QStringLiteral("SELECT P.ID, P.ID_VENDA, P.DESCR, P.VENCIMENTO, P.VALOR,\n"
                                     "       P.ID_CLIENTE AS COD_CLI, C.RAZAO AS CLIENTE,\n"
                                     "       COALESCE(V.DATA, P.DATA) AS DATA_COMPRA,\n"
                                     "       COALESCE(SUM(PG.VALOR), 0) AS PAGO\n"
                                     "FROM PARCELAS P\n"
                                     "JOIN VENDAS V ON V.ID = P.ID_VENDA\n"
                                     "JOIN CLIENTES C ON C.ID = P.ID_CLIENTE\n"
                                     "LEFT JOIN PAGAMENTOS PG ON PG.ID_PARCELA = P.ID AND PG.ATIVO = TRUE\n"
                                     "WHERE P.ATIVO = TRUE AND V.ATIVO = TRUE AND P.VENCIMENTO <= :LIMITE\n");
        // The parameter exists in the SQL only under this condition, so the binding further down
        // repeats the same test; change both together. Zero or negative means all customers.
        if (idCliente >= 1) sql += QStringLiteral("  AND P.ID_CLIENTE = :ID_CLIENTE\n");
        sql += QStringLiteral("GROUP BY P.ID, P.ID_VENDA, P.DESCR, P.VENCIMENTO, P.VALOR, P.ID_CLIENTE, C.RAZAO, V.DATA, "
                              "P.DATA\n"
                              "HAVING P.VALOR - COALESCE(SUM(PG.VALOR), 0) > 0\n");
        // ID_CLIENTE follows the name so that two customers with the same name do not have their
        // rows mixed.
        sql += porCliente ? QStringLiteral("ORDER BY C.RAZAO, P.ID_CLIENTE, P.VENCIMENTO, P.ID")
                          : QStringLiteral("ORDER BY P.VENCIMENTO, C.RAZAO, P.ID_CLIENTE, P.ID");
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("LIMITE")).SetDate(limite);
        if (idCliente >= 1) q.ParamByName(QStringLiteral("ID_CLIENTE")).SetInteger(idCliente);
        q.Open();

        struct TLinha {
            int Cliente = 0;
            QStringList Campos; // COD_CLI .. FINAL
        };
        // Running totals for one customer or for the whole report. Since each Total is balance
        // plus multa plus juros, Final always equals Saldo + Juros + Multa.
        struct TSomas {
            int Parcelas = 0;
            Currency Saldo, Juros, Multa, Final;
            void Soma(const TAtrasoParcela& a, Currency saldo)
            {
                ++Parcelas;
                Saldo += saldo;
                Juros += a.Juros;
                Multa += a.Multa;
                Final += a.Total;
            }
        };
        std::vector<TLinha> linhas;
        QMap<int, TSomas> porCli;
        TSomas geral;
        for (q.First(); !q.Eof(); q.Next()) {
            const int cli = q.FieldByName(QStringLiteral("COD_CLI")).AsInteger();
            const Currency valor = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
            const Currency pago = q.FieldByName(QStringLiteral("PAGO")).AsCurrency();
            const Currency saldo = valor - pago;
            const TAtrasoParcela a = CalculaAtraso(saldo, valor, q.FieldByName(QStringLiteral("VENCIMENTO")).AsDate(),
                                                   hoje, multaPadrao, jurosPadrao);
            // The first access creates a zeroed entry, so the size of the map is also the number
            // of customers. Balances 50.00 and 30.00 for customer 7 and 20.00 for customer 9 give
            // 80.00 on both rows of 7, 20.00 on the row of 9, and 100.00 with 2 customers overall.
            porCli[cli].Soma(a, saldo);
            geral.Soma(a, saldo);
            // These 13 texts follow the header order from COD_CLI to FINAL. The filter text below
            // also relies on positions 0 and 1 being the code and the name.
            linhas.push_back({cli,
                              {QString::number(cli), q.FieldByName(QStringLiteral("CLIENTE")).AsString(),
                               QString::number(q.FieldByName(QStringLiteral("ID_VENDA")).AsInteger()),
                               Data(q.FieldByName(QStringLiteral("DATA_COMPRA")).AsDate()),
                               q.FieldByName(QStringLiteral("DESCR")).AsString(),
                               Data(q.FieldByName(QStringLiteral("VENCIMENTO")).AsDate()), QString::number(a.Dias),
                               valor.ParaTextoBR(), pago.ParaTextoBR(), saldo.ParaTextoBR(), a.Juros.ParaTextoBR(),
                               a.Multa.ParaTextoBR(), a.Total.ParaTextoBR()}});
        }
        q.Close();
        if (idCliente >= 1 && !linhas.empty())
            filtro = QStringLiteral("Cliente: ") + linhas.front().Campos[0] + QStringLiteral(" - ") +
                     linhas.front().Campos[1].trimmed();

        PreparaTexto(dados, {"TITULO", "LIMITE", "FILTRO", "EMISSAO", "EMISSOR", "COD_CLI", "CLIENTE", "VENDA",
                             "DATA_COMPRA", "PARCELA", "VENCIMENTO", "ATRASO", "VALOR", "PAGO", "SALDO", "JUROS",
                             "MULTA", "FINAL", "CLI_PARCELAS", "CLI_SALDO", "CLI_JUROS", "CLI_MULTA", "CLI_FINAL",
                             "GERAL_PARCELAS", "GERAL_CLIENTES", "GERAL_SALDO", "GERAL_JUROS", "GERAL_MULTA",
                             "GERAL_FINAL"});
        for (const TLinha& l : linhas) {
            // Each customer in linhas already has an entry from the first pass, so this access
            // adds nothing and porCli.size() stays right.
            const TSomas& c = porCli[l.Cliente];
            QStringList v{titulo, textoLimite, filtro, emissao, emissor};
            v << l.Campos;
            v << QString::number(c.Parcelas) << c.Saldo.ParaTextoBR() << c.Juros.ParaTextoBR() << c.Multa.ParaTextoBR()
              << c.Final.ParaTextoBR();
            v << QString::number(geral.Parcelas) << QString::number(porCli.size()) << geral.Saldo.ParaTextoBR()
              << geral.Juros.ParaTextoBR() << geral.Multa.ParaTextoBR() << geral.Final.ParaTextoBR();
            AcrescentaLinha(dados, v);
        }
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseParcelaModel, QStringLiteral("getAReceber"), __LINE__, QStringLiteral("Erro ao listar as parcelas a receber!"),
              TextoErro(e));
    }
}

// Sums face values and ignores payments; totalRestante is the one that discounts them. COALESCE
// turns the null sum of an empty set into zero.
Currency TParcelaModel::total(int idVenda, bool clienteTodo, bool ativo)
{
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    q.SetSQL(QStringLiteral("SELECT COALESCE(SUM(P.VALOR), 0) AS TOTAL\n"
                            "FROM PARCELAS P\n"
                            "JOIN VENDAS V ON V.ID = P.ID_VENDA\n") +
             WhereVendaOuCliente(clienteTodo) + QStringLiteral("  AND P.ATIVO = :ATIVO"));
    q.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
    q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(ativo);
    q.Open();
    const Currency r = q.FieldByName(QStringLiteral("TOTAL")).AsCurrency();
    q.Close();
    uso.Confirma();
    return r;
}

bool TParcelaModel::ativo(int id, bool ativo)
{
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // Só a linha que ainda não está na situação pedida muda: quando outra
        // estação já fez a mesma mudança, nada é alterado e a resposta é false.
        q.SetSQL(QStringLiteral("UPDATE PARCELAS SET ATIVO = :ATIVO WHERE ID = :ID AND ATIVO IS DISTINCT FROM :ATIVO"));
        q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(ativo);
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQL();
        const bool mudou = q.RowsAffected() > 0;
        uso.Confirma();
        return mudou;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseParcelaModel, QStringLiteral("ativo"), __LINE__, QStringLiteral("Erro ao excluir/restaurar a parcela!"),
              TextoErro(e));
    }
}

// Returns whether the installment exists, not whether it is open: an inactive or settled one also
// gives true, so the caller must test ATIVO and RESTANTE. The lock lasts as long as its
// transaction, so it only helps a caller that writes before that transaction ends.
bool TParcelaModel::travaAberta(int id, TParcelaAberta& parcela)
{
    // Clears what the caller passed in, so an ID that is not found leaves default values and not
    // those of an earlier installment.
    parcela = TParcelaAberta();
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // The lock comes first and alone, as WITH LOCK needs a plain select on one table. It may
        // wait for another station, and a balance read before that wait could already be out of
        // date.
        q.SetSQL(QStringLiteral("SELECT P.ID FROM PARCELAS P WHERE P.ID = :ID WITH LOCK"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        const bool existe = !q.IsEmpty();
        q.Close();
        if (existe) {
            // Lido depois da trava: os recebimentos confirmados antes dela estão aqui.
            q.SetSQL(QStringLiteral("SELECT P.ID_VENDA, P.DESCR, P.ATIVO, P.VALOR,\n"
                                    "       COALESCE((SELECT SUM(G.VALOR) FROM PAGAMENTOS G\n"
                                    "                 WHERE G.ID_PARCELA = P.ID AND G.ATIVO = TRUE), 0) AS PAGO\n"
                                    "FROM PARCELAS P WHERE P.ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            parcela.ID = id;
            parcela.ID_VENDA = q.FieldByName(QStringLiteral("ID_VENDA")).AsInteger();
            parcela.DESCR = q.FieldByName(QStringLiteral("DESCR")).AsString();
            parcela.ATIVO = q.FieldByName(QStringLiteral("ATIVO")).AsBoolean();
            parcela.VALOR = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
            parcela.PAGO = q.FieldByName(QStringLiteral("PAGO")).AsCurrency();
            // Can be zero or negative when the payments reach or exceed the value.
            parcela.RESTANTE = parcela.VALOR - parcela.PAGO;
            q.Close();
        }
        uso.Confirma();
        return existe;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseParcelaModel, QStringLiteral("travaAberta"), __LINE__,
                        QStringLiteral("Erro ao ler a parcela a receber!"), TextoErro(e));
    }
}

// Collects the IDs without a lock, then locks and rereads them one by one through travaAberta.
// Returns an empty list for an invalid sale or one with nothing open.
QList<TParcelaAberta> TParcelaModel::travaAbertasDaVenda(int idVenda)
{
    QList<TParcelaAberta> abertas;
    if (idVenda <= 0) return abertas;
    TUsoConexao uso(FConexao);
    QList<int> ids;
    try {
        TQuorQuery& q = uso.db().Query;
        // The fixed ID order makes two stations lock the same installments in the same sequence,
        // so they do not block each other in a deadlock.
        q.SetSQL(QStringLiteral("SELECT P.ID FROM PARCELAS P WHERE P.ID_VENDA = :IDVENDA AND P.ATIVO = TRUE ORDER BY P.ID"));
        q.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
        q.Open();
        // The IDs are copied out and the query closed before the loop below, because travaAberta
        // runs its own queries on the same connection.
        for (q.First(); !q.Eof(); q.Next()) ids << q.FieldByName(QStringLiteral("ID")).AsInteger();
        q.Close();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseParcelaModel, QStringLiteral("travaAbertasDaVenda"), __LINE__,
                        QStringLiteral("Erro ao ler as parcelas da venda!"), TextoErro(e));
    }
    // Na mesma conexão: a trava de cada uma vale até o fim da transação.
    for (int id : ids) {
        TParcelaAberta p;
        // State and balance are tested again because another station may have received or excluded
        // the installment between the listing and the lock. Those that fail the test are left out
        // of the list but remain locked.
        if (travaAberta(id, p) && p.ATIVO && p.RESTANTE > Currency()) abertas << p;
    }
    uso.Confirma();
    return abertas;
}

Currency TParcelaModel::totalRestante(int idVenda)
{
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    // The balance is computed per installment before adding, so an overpayment does not reduce the
    // others: 100.00 with 120.00 paid and 50.00 unpaid give 50.00, not 30.00. The state of the
    // sale itself is not checked.
    q.SetSQL(QStringLiteral("SELECT COALESCE(SUM(T.RESTANTE), 0) AS TOTAL FROM (\n"
                            "  SELECT P.VALOR - COALESCE(SUM(PG.VALOR), 0) AS RESTANTE\n"
                            "  FROM PARCELAS P\n"
                            "  LEFT JOIN PAGAMENTOS PG ON PG.ID_PARCELA = P.ID AND PG.ATIVO = TRUE\n"
                            "  WHERE P.ID_VENDA = :IDVENDA AND P.ATIVO = TRUE\n"
                            "  GROUP BY P.ID, P.VALOR\n"
                            ") T\n"
                            "WHERE T.RESTANTE > 0"));
    q.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
    q.Open();
    const Currency r = q.FieldByName(QStringLiteral("TOTAL")).AsCurrency();
    q.Close();
    uso.Confirma();
    return r;
}

// Gives the days of the customer's oldest unpaid delay, not a sum: on the 20th, open installments
// due on the 5th and the 15th give 15. Settled installments, inactive sales and due dates of today
// or later do not count, and with nothing late the result is 0.
int TParcelaModel::diasAtraso(int idCliente)
{
    // Without a valid customer the answer is 0 and the database is not used.
    if (idCliente <= 0) return 0;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    q.SetSQL(QStringLiteral("SELECT COALESCE(MAX(T.DIAS), 0) AS DIAS FROM (\n"
                            "  SELECT CAST(CAST(:HOJE AS DATE) - P.VENCIMENTO AS INTEGER) AS DIAS,\n"
                            "         P.VALOR - COALESCE(SUM(PG.VALOR), 0) AS RESTANTE\n"
                            "  FROM PARCELAS P\n"
                            "  JOIN VENDAS V ON V.ID = P.ID_VENDA\n"
                            "  LEFT JOIN PAGAMENTOS PG ON PG.ID_PARCELA = P.ID AND PG.ATIVO = TRUE\n"
                            "  WHERE P.ID_CLIENTE = :IDCLIENTE AND P.ATIVO = TRUE AND V.ATIVO = TRUE\n"
                            "  GROUP BY P.ID, P.VALOR, P.VENCIMENTO\n"
                            ") T\n"
                            "WHERE T.RESTANTE > 0 AND T.DIAS > 0"));
    // O atraso conta do dia de hoje no estado da empresa, não do servidor do banco.
    q.ParamByName(QStringLiteral("HOJE")).SetDate(Hoje());
    q.ParamByName(QStringLiteral("IDCLIENTE")).SetInteger(idCliente);
    q.Open();
    const int r = q.FieldByName(QStringLiteral("DIAS")).AsInteger();
    q.Close();
    uso.Confirma();
    return r;
}

// Callers receive the interface only. No connection is named here, so DefinirConexao comes before
// the methods that query.
std::shared_ptr<IParcelaModel> NovoParcelaModel()
{
    return NovaInstancia<IParcelaModel, TParcelaModel>();
}
