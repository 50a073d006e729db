/*
 * Keeps the headers of restaurant orders and quotes in PEDIDOS, where TIPO 0 is a quote, and
 * prepares their data for lists and for printing. A caller sets the operation and the order, then
 * calls salvar, which touches the items in PEDIDO_ITENS only when cancelling. The lists compute
 * their totals from those items on each read, since the header stores none. For printing, header,
 * item and issuer data are flattened into one row per item, with columns matched by position to
 * CamposImpressaoPedido.
 */
#include "restaurant/model.pedido.h"
#include "issuing/nfe/model.nf_comum.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "restaurant/restaurante.comum.h"

#include <QStandardItemModel>


namespace {
const QString ClassePedidoModel = QStringLiteral("TPedidoModel");

// Cancellation is tested first, so an inactive order reads CANCELADO even with FATURADO set. The
// CASE in the listing query applies the same order, and the two must stay in step.
QString Situacao(bool ativo, bool faturado)
{
    if (!ativo) return QStringLiteral("CANCELADO");
    return faturado ? QStringLiteral("FATURADO") : QStringLiteral("ABERTO");
}

// CNPJ limpo ou, sem ele, o CPF; mascarado quando não fica vazio.
QString Documento(const QString& cnpj, const QString& cpf)
{
    // An empty result is returned unformatted, so a person or company without either document
    // prints a blank and not an empty mask.
    QString d = Tools->LimpaDoc(cnpj);
    if (Tools->TextoVazio(d)) d = Tools->LimpaDoc(cpf);
    return Tools->TextoVazio(d) ? d : Tools->FormataCNPJCPF(d);
}
} // namespace

// Column names and maximum lengths of the print data. The order is a contract with getImpressao,
// which builds its values by position: a field added, removed or moved here needs the same change
// there, otherwise values land under the wrong name or the lookup of Tamanho runs past the end.
const QList<TCampoImpressaoPedido> CamposImpressaoPedido = {
    {"TITULO", 20},          {"NUMERO", 10},        {"DATA", 12},          {"HORA", 8},
    {"SITUACAO", 20},        {"EMISSAO", 12},       {"VENDEDOR", 80},      {"CLIENTE", 80},
    {"CLIENTE_DOC", 20},     {"CLIENTE_ENDER", 200}, {"CLIENTE_FONE", 20},  {"ITEM", 6},
    {"CODIGO", 60},          {"DESCR", 120},        {"QTD", 20},           {"VALOR", 20},
    {"TOTAL_ITEM", 20},      {"TOTAL", 20},         {"EMISSOR_FANTASIA", 80}, {"EMISSOR_DOC", 20},
    {"EMISSOR_LOGR", 80},    {"EMISSOR_NUM", 10},   {"EMISSOR_BAIRRO", 60}, {"EMISSOR_MUNIC", 60},
    {"EMISSOR_UF", 2},       {"EMISSOR_FONE", 20},
};

// Chainable like DefinirPedido. Both values stay in the model after salvar, so a second call
// without new ones repeats the same operation on the same order.
IPedidoModel& TPedidoModel::DefinirOperacao(int operacao)
{
    FOperacao = operacao;
    return *this;
}

IPedidoModel& TPedidoModel::DefinirPedido(std::shared_ptr<IPedido> pedido)
{
    FPedido = std::move(pedido);
    return *this;
}

bool TPedidoModel::salvar()
{
    int id = 0;
    return salvar(id);
}

// Validates, then inserts, updates or cancels the header in one transaction. It returns false with
// a notice when data is missing or when the order is no longer open. After an insert the new ID is
// handed back through id, and FPedido is left as it was.
bool TPedidoModel::salvar(int& id)
{
    // Each call passes its own __LINE__, so the notice points to the check that failed and not to
    // the lambda.
    auto aviso = [](int linha, const QString& texto) {
        Tools->Aviso(Local(ClassePedidoModel, QStringLiteral("salvar"), linha), texto);
        return false;
    };
    if (!FPedido) return aviso(__LINE__, QStringLiteral("O pedido não foi informado para salvar!"));
    id = FPedido->GetID();
    // A cancellation skips these checks because it uses nothing from the order but its ID.
    if (FOperacao == 1 || FOperacao == 2) {
        if (FPedido->GetCliente()->GetID() < 1) return aviso(__LINE__, QStringLiteral("Informe o cliente do pedido!"));
        if (FPedido->GetVendedor()->GetID() < 1) return aviso(__LINE__, QStringLiteral("Informe o vendedor do pedido!"));
    }

    // Used only to word the messages of a cancellation. It starts as 1 so that, when the read
    // below finds nothing, the text speaks of an order; only 0 means a quote.
    int tipo = 1;
    QString razao;
    bool mudou = true;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        switch (FOperacao) {
        case 1:
            q.SetSQL(QStringLiteral("INSERT INTO PEDIDOS\n"
                                    "  (TIPO, ID_CLIENTE, ID_USUARIO, ID_VENDEDOR, PDV, ATIVO, FATURADO, DATA, HORA)\n"
                                    "VALUES\n"
                                    "  (:TIPO, :ID_CLIENTE, :ID_USUARIO, :ID_VENDEDOR, :PDV, TRUE, FALSE, :DATA, :HORA)\n"
                                    "RETURNING(ID)"));
            q.ParamByName(QStringLiteral("TIPO")).SetInteger(FPedido->GetTIPO());
            q.ParamByName(QStringLiteral("ID_CLIENTE")).SetInteger(FPedido->GetCliente()->GetID());
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
            q.ParamByName(QStringLiteral("ID_VENDEDOR")).SetInteger(FPedido->GetVendedor()->GetID());
            q.ParamByName(QStringLiteral("PDV")).SetInteger(Config->GetTerminal());
            // Fills the DATA and HORA parameters of the statement, which is why they are not set
            // one by one here.
            RestauranteComum::PoeDataHoraNaUF(q);
            q.Open();
            id = q.Fields(0).AsInteger();
            q.Close();
            break;
        case 2:
            // Only client and seller can change after creation; TIPO is left alone, so this
            // operation does not turn a quote into an order.
            q.SetSQL(QStringLiteral("UPDATE PEDIDOS SET ID_CLIENTE = :ID_CLIENTE, ID_VENDEDOR = :ID_VENDEDOR\n"
                                    "WHERE ID = :ID AND ATIVO = TRUE AND FATURADO = FALSE\n"
                                    "RETURNING ID"));
            q.ParamByName(QStringLiteral("ID_CLIENTE")).SetInteger(FPedido->GetCliente()->GetID());
            q.ParamByName(QStringLiteral("ID_VENDEDOR")).SetInteger(FPedido->GetVendedor()->GetID());
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            mudou = RestauranteComum::Retornou(q);
            q.Close();
            break;
        case 3:
            // Reads the kind and the client's name for the notice and the audit. Whether the order
            // may be cancelled is left to the conditional update.
            q.SetSQL(QStringLiteral("SELECT P.TIPO, C.RAZAO FROM PEDIDOS P\n"
                                    "JOIN CLIENTES C ON C.ID = P.ID_CLIENTE WHERE P.ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            if (!q.IsEmpty()) {
                tipo = q.Fields(0).AsInteger();
                razao = q.Fields(1).AsString();
            }
            q.Close();
            // O cabeçalho primeiro: só um pedido aberto é cancelado, e só então
            // os seus itens abertos saem.
            q.SetSQL(QStringLiteral("UPDATE PEDIDOS SET ATIVO = FALSE, DATA_BAIXA = :DATA, HORA_BAIXA = :HORA\n"
                                    "WHERE ID = :ID AND ATIVO = TRUE AND FATURADO = FALSE\n"
                                    "RETURNING ID"));
            RestauranteComum::PoeDataHoraNaUF(q);
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            mudou = RestauranteComum::Retornou(q);
            q.Close();
            if (mudou) {
                // Items already billed stay active. If an order has one item of 50 billed and one
                // of 30 open, cancelling it removes only the 30; the listing then shows TOTAL 50,
                // and A_RECEBER 0 because the header is inactive.
                q.SetSQL(QStringLiteral("UPDATE PEDIDO_ITENS SET ATIVO = FALSE, DATA_BAIXA = :DATA, HORA_BAIXA = :HORA\n"
                                        "WHERE ID_PEDIDO = :ID AND ATIVO = TRUE AND FATURADO = FALSE"));
                // This is a new statement, so date, time and ID have to be set again.
                RestauranteComum::PoeDataHoraNaUF(q);
                q.ParamByName(QStringLiteral("ID")).SetInteger(id);
                q.ExecSQL();
                q.Close();
            }
            break;
        default:
            break;
        }
        // Header and items are confirmed together, so a failure between the two updates never
        // reaches this point. When the header was not open nothing was written and there is
        // nothing to confirm.
        if (mudou) transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClassePedidoModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar o pedido!"),
                        TextoErro(e));
    }
    if (!mudou) {
        // The kind is read from the database only when cancelling, so a refused update always
        // speaks of "pedido".
        const QString palavra = FOperacao == 3 && tipo == 0 ? QStringLiteral("orçamento") : QStringLiteral("pedido");
        return aviso(__LINE__, QStringLiteral("O %1 nº %2 não está mais em aberto: foi faturado ou cancelado em outro "
                                              "terminal. Nada foi alterado.")
                                   .arg(palavra)
                                   .arg(id));
    }
    // Reached only when the cancellation was confirmed. The client's name is the last argument, so
    // a "%" followed by a digit inside it can't be taken for a marker by a later arg.
    if (FOperacao == 3)
        NovoAuditoriaModel()->registra(
            QStringLiteral("PEDIDOS"), QStringLiteral("CANCELAMENTO"), QStringLiteral("ATIVO"), QStringLiteral("CANCELADO"),
            QStringLiteral("%1 nº %2 de %3 cancelado")
                .arg(tipo != 0 ? QStringLiteral("Pedido") : QStringLiteral("Orçamento"))
                .arg(id)
                .arg(razao));
    return true;
}

// Returns a new object for any ID, with no filter on state. Client, user and seller receive just
// their IDs, so names must be loaded elsewhere.
std::shared_ptr<IPedido> TPedidoModel::find(int id)
{
    auto p = NovoPedido();
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID, TIPO, ID_CLIENTE, ID_USUARIO, ID_VENDEDOR, PDV, ATIVO, FATURADO,\n"
                                " DATA, HORA, DATA_BAIXA, HORA_BAIXA\n"
                                "FROM PEDIDOS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        const bool achou = !q.IsEmpty();
        // Lets the setters below run the same way with or without a row: when nothing was found,
        // each one gets the conversion of an empty TValorBanco.
        auto campo = [&](const char* nome) { return achou ? q.FieldByName(QString::fromLatin1(nome)).Valor() : TValorBanco(); };
        p->SetID(campo("ID").AsInteger());
        p->SetTIPO(int16_t(campo("TIPO").AsInteger()));
        p->GetCliente()->SetID(campo("ID_CLIENTE").AsInteger());
        p->GetUsuario()->SetID(campo("ID_USUARIO").AsInteger());
        p->GetVendedor()->SetID(campo("ID_VENDEDOR").AsInteger());
        p->SetPDV(campo("PDV").AsInteger());
        p->SetATIVO(campo("ATIVO").AsBoolean());
        p->SetFATURADO(campo("FATURADO").AsBoolean());
        p->SetDATA(campo("DATA").AsDate());
        p->SetHORA(campo("HORA").AsTime());
        p->SetDATA_BAIXA(campo("DATA_BAIXA").AsDate());
        p->SetHORA_BAIXA(campo("HORA_BAIXA").AsTime());
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClassePedidoModel, QStringLiteral("find"), __LINE__, QStringLiteral("Erro ao carregar o pedido!"),
                        TextoErro(e));
    }
    return p;
}

// Lists the headers of one kind within a period that includes both end dates, newest ID first.
// situacao 1 keeps open ones, 2 billed and 3 cancelled, and other values apply no filter;
// idCliente below 1 means every client.
void TPedidoModel::get(QStandardItemModel& dados, int tipo, int situacao, int idCliente, const QDate& inicio,
                       const QDate& fim)
{
    // The items are summed per order in a subquery before the join, so each order yields one row.
    // The LEFT JOIN and COALESCE keep an order without active items in the list, with zeros. With
    // active items of 50 billed and 30 open, TOTAL is 80 and A_RECEBER is 30.
    QString sql = QStringLiteral(
        "SELECT P.ID, P.TIPO, P.DATA, P.HORA, P.ATIVO, P.FATURADO,\n"
        "  P.ID_CLIENTE, C.RAZAO AS CLIENTE, P.ID_VENDEDOR, V.NOME AS VENDEDOR,\n"
        "  COALESCE(I.QTD_ITENS, 0) AS QTD_ITENS, COALESCE(I.TOTAL, 0) AS TOTAL,\n"
        "  CASE WHEN P.ATIVO = TRUE THEN COALESCE(I.A_RECEBER, 0) ELSE 0 END AS A_RECEBER,\n"
        "  CASE WHEN P.ATIVO = FALSE THEN 'CANCELADO'\n"
        "       WHEN P.FATURADO = TRUE THEN 'FATURADO'\n"
        "       ELSE 'ABERTO' END AS SITUACAO\n"
        "FROM PEDIDOS P\n"
        "JOIN CLIENTES C ON C.ID = P.ID_CLIENTE\n"
        "JOIN VENDEDORES V ON V.ID = P.ID_VENDEDOR\n"
        "LEFT JOIN (SELECT ID_PEDIDO, COUNT(ID) AS QTD_ITENS, SUM(TOTAL) AS TOTAL,\n"
        "                  SUM(CASE WHEN FATURADO = FALSE THEN TOTAL ELSE 0 END) AS A_RECEBER\n"
        "             FROM PEDIDO_ITENS WHERE ATIVO = TRUE\n"
        "            GROUP BY ID_PEDIDO) I ON I.ID_PEDIDO = P.ID\n"
        "WHERE P.TIPO = :TIPO AND P.DATA BETWEEN :DATA_INICIO AND :DATA_FIM\n");
    if (idCliente >= 1) sql += QStringLiteral("  AND P.ID_CLIENTE = :ID_CLIENTE\n");
    switch (situacao) {
    // Billed and open both require ATIVO = TRUE, so a cancelled order appears under 3 alone,
    // whatever its FATURADO says.
    case 1: sql += QStringLiteral("  AND P.ATIVO = TRUE AND P.FATURADO = FALSE\n"); break;
    case 2: sql += QStringLiteral("  AND P.ATIVO = TRUE AND P.FATURADO = TRUE\n"); break;
    case 3: sql += QStringLiteral("  AND P.ATIVO = FALSE\n"); break;
    default: break;
    }
    sql += QStringLiteral("ORDER BY P.ID DESC");
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        q.ParamByName(QStringLiteral("DATA_INICIO")).SetDate(inicio);
        q.ParamByName(QStringLiteral("DATA_FIM")).SetDate(fim);
        // Follows the same test that added the clause, because the parameter exists in the SQL
        // only in that case.
        if (idCliente >= 1) q.ParamByName(QStringLiteral("ID_CLIENTE")).SetInteger(idCliente);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClassePedidoModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os pedidos!"),
                        TextoErro(e));
    }
}

// Builds one row per active item, repeating the order and issuer data on each. An order without
// active items leaves only the column headings.
void TPedidoModel::getImpressao(QStandardItemModel& dados, int id)
{
    // The printing date follows the clock of the company's state, not the terminal's, and differs
    // from DATA, which is the day the order was made.
    const QString emissao = NFComum::AgoraNaUFDaEmpresa().date().toString(QStringLiteral("dd/MM/yyyy"));
    const QString emissorDoc = Documento(Config->GetCNPJ(), Config->GetCPF());
    TQuorDB db;
    TQuorQuery& q = db.Query;
    QStringList cabecalho;
    try {
        TTransacao transacao(db);
        // TOTAL here sums open items only, unlike the TOTAL of the listing, which includes billed
        // ones.
        q.SetSQL(QStringLiteral("SELECT P.ID, P.TIPO, P.DATA, P.HORA, P.ATIVO, P.FATURADO,\n"
                                "  C.RAZAO, C.CNPJ, C.CPF, C.LOGRADOURO, C.NUMERO, C.BAIRRO, C.MUNICIPIO, C.UF, C.TEL1,\n"
                                "  V.NOME AS VENDEDOR,\n"
                                "  (SELECT COALESCE(SUM(I.TOTAL), 0) FROM PEDIDO_ITENS I\n"
                                "    WHERE I.ID_PEDIDO = P.ID AND I.ATIVO = TRUE AND I.FATURADO = FALSE) AS TOTAL\n"
                                "FROM PEDIDOS P\n"
                                "JOIN CLIENTES C ON C.ID = P.ID_CLIENTE\n"
                                "JOIN VENDEDORES V ON V.ID = P.ID_VENDEDOR\n"
                                "WHERE P.ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        // For an unknown ID the method leaves before clearing dados, so the caller's model keeps
        // what it held.
        if (q.IsEmpty()) {
            q.Close();
            transacao.Confirma();
            return;
        }
        // Trimming makes a field of blanks count as empty, so no separator is printed for it.
        auto texto = [&](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString().trimmed(); };
        // Each part brings its own separator, so a missing one leaves no gap: "Rua A", "10",
        // "Centro", "Cidade" and "SP" give "Rua A, 10 - Centro - Cidade/SP". The state is printed
        // only along with the city.
        QString ender = texto("LOGRADOURO");
        if (!texto("NUMERO").isEmpty()) ender += QStringLiteral(", ") + texto("NUMERO");
        if (!texto("BAIRRO").isEmpty()) ender += QStringLiteral(" - ") + texto("BAIRRO");
        if (!texto("MUNICIPIO").isEmpty()) ender += QStringLiteral(" - ") + texto("MUNICIPIO") + QLatin1Char('/') + texto("UF");
        const QString total = QStringLiteral("R$ ") + (q.FieldByName(QStringLiteral("TOTAL")).AsCurrency()).ParaTextoBR(2);
        // The header values are copied out now because the same query object is reused for the
        // items. The first eleven follow the print columns in order; the total is last, at
        // position 11, and is placed after the item's own columns.
        cabecalho = {q.FieldByName(QStringLiteral("TIPO")).AsInteger() == 0 ? QStringLiteral("ORÇAMENTO")
                                                                           : QStringLiteral("PEDIDO"),
                     QString::number(q.FieldByName(QStringLiteral("ID")).AsInteger()),
                     q.FieldByName(QStringLiteral("DATA")).AsDate().toString(QStringLiteral("dd/MM/yyyy")),
                     q.FieldByName(QStringLiteral("HORA")).AsTime().toString(QStringLiteral("HH:mm")),
                     Situacao(q.FieldByName(QStringLiteral("ATIVO")).AsBoolean(),
                              q.FieldByName(QStringLiteral("FATURADO")).AsBoolean()),
                     emissao,
                     q.FieldByName(QStringLiteral("VENDEDOR")).AsString(),
                     q.FieldByName(QStringLiteral("RAZAO")).AsString(),
                     Documento(q.FieldByName(QStringLiteral("CNPJ")).AsString(), q.FieldByName(QStringLiteral("CPF")).AsString()),
                     ender,
                     Tools->FormataFone(q.FieldByName(QStringLiteral("TEL1")).AsString()),
                     total};
        q.Close();

        // Billed items are included so that the printout shows them as paid. Ordering by ID keeps
        // the order in which they were added.
        q.SetSQL(QStringLiteral("SELECT PR.CPROD AS CODIGO, I.DESCR, I.QTD, I.VALOR, I.TOTAL, I.FATURADO\n"
                                "FROM PEDIDO_ITENS I\n"
                                "JOIN PRODUTOS PR ON PR.ID = I.ID_PRODUTO\n"
                                "WHERE I.ID_PEDIDO = :ID AND I.ATIVO = TRUE\n"
                                "ORDER BY I.ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();

        // clear also drops the old columns and headings, so both are set again before rows are
        // added.
        dados.clear();
        QStringList nomes;
        for (const TCampoImpressaoPedido& c : CamposImpressaoPedido) nomes << QString::fromLatin1(c.Nome);
        dados.setColumnCount(int(nomes.size()));
        dados.setHorizontalHeaderLabels(nomes);
        int n = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            ++n;
            // The values must stand in the same order as CamposImpressaoPedido, as the loop below
            // pairs them by index. With items of 30 billed and 20 open, the first row carries the
            // "PAGO " prefix on 30, the second has a plain 20, and both repeat a TOTAL of 20.
            const QStringList valores = {
                cabecalho.at(0), cabecalho.at(1), cabecalho.at(2), cabecalho.at(3), cabecalho.at(4), cabecalho.at(5),
                cabecalho.at(6), cabecalho.at(7), cabecalho.at(8), cabecalho.at(9), cabecalho.at(10), QString::number(n),
                q.FieldByName(QStringLiteral("CODIGO")).AsString(), q.FieldByName(QStringLiteral("DESCR")).AsString(),
                (q.FieldByName(QStringLiteral("QTD")).AsCurrency()).ParaTextoBR(4),
                (q.FieldByName(QStringLiteral("VALOR")).AsCurrency()).ParaTextoBR(2),
                // O item já faturado sai marcado como pago; o total é o que falta receber.
                (q.FieldByName(QStringLiteral("FATURADO")).AsBoolean() ? QStringLiteral("PAGO ") : QString()) +
                    (q.FieldByName(QStringLiteral("TOTAL")).AsCurrency()).ParaTextoBR(2),
                cabecalho.at(11),
                Config->GetFantasia(), emissorDoc, Config->GetLogradouro(), Config->GetNumero(), Config->GetBairro(),
                Config->GetMunicipios(), Config->GetUF(), Tools->FormataFone(Config->GetTelefone())};
            QList<QStandardItem*> linha;
            for (int c = 0; c < valores.size(); ++c) {
                auto* item = new QStandardItem();
                // Text beyond the column's limit is cut; EMISSOR_UF, for instance, keeps two
                // characters. QStandardItem treats the edit and display roles as one, so this
                // value is also what a view shows.
                item->setData(valores.at(c).left(CamposImpressaoPedido.at(c).Tamanho), Qt::EditRole);
                item->setEditable(false);
                linha << item;
            }
            // The model takes ownership of the items here, so they are not deleted in this method.
            dados.appendRow(linha);
        }
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClassePedidoModel, QStringLiteral("getImpressao"), __LINE__,
                        QStringLiteral("Erro ao montar a impressão do pedido!"), TextoErro(e));
    }
}

// Gives callers the interface, so they depend on IPedidoModel and not on the class behind it.
std::shared_ptr<IPedidoModel> NovoPedidoModel()
{
    return NovaInstancia<IPedidoModel, TPedidoModel>();
}
