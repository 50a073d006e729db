/*
 * Runs the product queries behind the purchase list, the tax rule tools and the scale export. Each
 * operation opens its own connection and transaction, confirms after its last database step, and
 * hands database errors to LancaErroMetodo with the operation's name and message. The two tax
 * listings share one helper that fills the caller's table, while the purchase list builds its rows
 * as formatted text. The scale export collects its whole content in memory and touches the disk
 * after the transaction has ended.
 */
#include "masterdata/model.produto_listas.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/thread.produto_get.h"
#include "platform/PastaPrograma.h"
#include "data/QuorConfigPapel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>

#include <functional>

namespace ProdutoListas {

namespace {

const QString ClasseProdutoModelListas = QStringLiteral("TProdutoModel");

// Campos de texto da lista de compras, na ordem do relatório.
const QStringList CamposCompras{
    QStringLiteral("TITULO"),     QStringLiteral("SITUACAO"),   QStringLiteral("FILTRO"),     QStringLiteral("EMISSAO"),
    QStringLiteral("EMISSOR"),    QStringLiteral("COD_FORN"),   QStringLiteral("FORNECEDOR"), QStringLiteral("DOC"),
    QStringLiteral("TELEFONE"),   QStringLiteral("CODIGO"),     QStringLiteral("DESCR"),      QStringLiteral("UNID"),
    QStringLiteral("CUSTO"),      QStringLiteral("ESTOQUE"),    QStringLiteral("MINIMO"),     QStringLiteral("REPOR"),
    QStringLiteral("FORN_ITENS"), QStringLiteral("FORN_CUSTO"), QStringLiteral("GERAL_ITENS"), QStringLiteral("GERAL_CUSTO")};

const QString NaoInformado = QStringLiteral("(não informado)");

// Also formats quantities: the purchase list asks for 2 decimals for costs and 4 for stock,
// minimum and REPOR.
QString Dinheiro(Currency v, int casas)
{
    return v.ParaTextoBR(casas);
}

// Telefones: um, o outro ou os dois separados por " / ".
QString Telefones(const QString& tel1, const QString& tel2)
{
    // Blankness is tested after formatting and trimming, so a number that formats to nothing
    // leaves no stray separator.
    const QString a = Tools->FormataFone(tel1).trimmed();
    const QString b = Tools->FormataFone(tel2).trimmed();
    if (a.isEmpty() && b.isEmpty()) return NaoInformado;
    if (b.isEmpty()) return a;
    if (a.isEmpty()) return b;
    return a + QStringLiteral(" / ") + b;
}

// Runs one read query and copies its rows into `dados`. `parametros` is called between SetSQL and
// Open, because the parameters belong to the text just set and must have values before the query
// runs. `metodo` and `frase` serve the error report, so the message names the calling operation
// and not this helper.
void ListaProdutos(QStandardItemModel& dados, const QString& sql, const QString& metodo, const QString& frase,
                   const std::function<void(TQuorQuery&)>& parametros)
{
    TQuorDB db;
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        q.SetSQL(sql);
        parametros(q);
        q.Open();
        // Field names and rows are taken while the query is still open, so this has to come before
        // Close.
        PreencheDadosProduto(q.FieldNames(), q.Linhas(), dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoModelListas, metodo, __LINE__, frase, TextoErro(e));
    }
}

} // namespace

// Lists active products at or below their minimum stock, with totals per supplier and overall.
// Every row repeats the title, filter, issue time and totals, so a report can read them from
// whichever row it is on. An idFornecedor of zero or less lists all suppliers. For example, a
// minimum of 10, stock of 4 and cost of 2.50 give REPOR 6, which adds 15.00 to both FORN_CUSTO and
// GERAL_CUSTO.
void getListaCompras(QStandardItemModel& dados, int idFornecedor)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    // The inner query works out REPOR once, so the outer one can use it by name in the window
    // totals; those totals cover exactly the rows listed. A null stock counts as zero, and a
    // product without a minimum above zero is left out. One exactly at its minimum is listed with
    // REPOR 0: it counts in the item totals but adds no cost. The JOIN drops products that have no
    // matching supplier.
    QStringList sql{
        QStringLiteral("SELECT X.COD_FORN, X.RAZAO, X.CNPJ, X.CPF, X.TEL1, X.TEL2,"),
        QStringLiteral("       X.CODIGO, X.DESCR, X.UNID, X.CUSTO, X.ESTOQUE, X.MINIMO, X.REPOR,"),
        QStringLiteral("       X.CUSTO * X.REPOR AS CUSTO_REPOR,"),
        QStringLiteral("       COUNT(*) OVER (PARTITION BY X.COD_FORN) AS FORN_ITENS,"),
        QStringLiteral("       SUM(X.CUSTO * X.REPOR) OVER (PARTITION BY X.COD_FORN) AS FORN_CUSTO,"),
        QStringLiteral("       COUNT(*) OVER () AS GERAL_ITENS,"),
        QStringLiteral("       SUM(X.CUSTO * X.REPOR) OVER () AS GERAL_CUSTO"),
        QStringLiteral("FROM ("),
        QStringLiteral("  SELECT F.ID AS COD_FORN, F.RAZAO, F.CNPJ, F.CPF, F.TEL1, F.TEL2,"),
        QStringLiteral("         P.CPROD AS CODIGO, P.XPROD AS DESCR, P.UCOM AS UNID,"),
        QStringLiteral("         COALESCE(P.CUSTO, 0) AS CUSTO,"),
        QStringLiteral("         COALESCE(P.ESTOQUE, 0) AS ESTOQUE,"),
        QStringLiteral("         COALESCE(P.MINIMO, 0) AS MINIMO,"),
        QStringLiteral("         COALESCE(P.MINIMO, 0) - COALESCE(P.ESTOQUE, 0) AS REPOR"),
        QStringLiteral("  FROM PRODUTOS P"),
        QStringLiteral("  JOIN FORNECEDORES F ON F.ID = P.ID_FORNECEDOR"),
        QStringLiteral("  WHERE P.ATIVO = TRUE"),
        QStringLiteral("    AND COALESCE(P.MINIMO, 0) > 0"),
        QStringLiteral("    AND COALESCE(P.ESTOQUE, 0) <= COALESCE(P.MINIMO, 0)")};
    // The parameter exists in the SQL just when this line runs, so the binding below must keep the
    // same condition.
    if (idFornecedor > 0) sql << QStringLiteral("    AND P.ID_FORNECEDOR = :ID_FORNECEDOR");
    // COD_FORN comes right after the name so that two suppliers with the same name don't have
    // their products mixed together.
    sql << QStringLiteral(") X") << QStringLiteral("ORDER BY X.RAZAO, X.COD_FORN, X.DESCR, X.CODIGO");

    TQuorDB db;
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        q.SetSQL(sql.join(QLatin1Char('\n')));
        if (idFornecedor > 0) q.ParamByName(QStringLiteral("ID_FORNECEDOR")).SetInteger(idFornecedor);
        q.Open();

        // Cleared after Open has succeeded, so a failing query leaves the caller's table as it
        // was.
        dados.clear();
        dados.setColumnCount(int(CamposCompras.size()));
        dados.setHorizontalHeaderLabels(CamposCompras);

        const QString titulo = QStringLiteral("Lista de Compras");
        const QString situacao = QStringLiteral("Produtos com estoque igual ou abaixo do mínimo cadastrado");
        const QString emissao = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        const QString emissor = Config ? Config->GetFantasia() : QString();
        QString filtro = QStringLiteral("Fornecedor: TODOS");
        // With the filter on, every row belongs to the same supplier, so the first one gives the
        // name. The IsEmpty test avoids reading fields when there is no row.
        if (idFornecedor > 0 && !q.IsEmpty()) {
            q.First();
            filtro = QStringLiteral("Fornecedor: ") + QString::number(q.FieldByName(QStringLiteral("COD_FORN")).AsInteger()) +
                     QStringLiteral(" - ") + q.FieldByName(QStringLiteral("RAZAO")).AsString().trimmed();
        }
        // Reads from the row the query is on at the time of the call, so it follows the loop
        // below.
        auto campo = [&q](const char* nome) { return q.FieldByName(QString::fromLatin1(nome)); };
        for (q.First(); !q.Eof(); q.Next()) {
            // CNPJ wins over CPF; the placeholder appears when neither leaves text after
            // formatting.
            QString doc = campo("CNPJ").AsString().trimmed();
            if (doc.isEmpty()) doc = campo("CPF").AsString().trimmed();
            doc = Tools->FormataCNPJCPF(doc).trimmed();
            if (doc.isEmpty()) doc = NaoInformado;
            // The values go in by position and must keep the order of CamposCompras, 20 in both. A
            // field added to one list and not the other shifts the columns after it under the
            // wrong headers.
            const QStringList valores{
                titulo,
                situacao,
                filtro,
                emissao,
                emissor,
                QString::number(campo("COD_FORN").AsInteger()),
                campo("RAZAO").AsString(),
                doc,
                Telefones(campo("TEL1").AsString(), campo("TEL2").AsString()),
                campo("CODIGO").AsString(),
                campo("DESCR").AsString(),
                campo("UNID").AsString(),
                Dinheiro(campo("CUSTO").AsCurrency(), 2),
                Dinheiro(campo("ESTOQUE").AsCurrency(), 4),
                Dinheiro(campo("MINIMO").AsCurrency(), 4),
                Dinheiro(campo("REPOR").AsCurrency(), 4),
                QString::number(campo("FORN_ITENS").AsInt64()),
                Dinheiro(campo("FORN_CUSTO").AsCurrency(), 2),
                QString::number(campo("GERAL_ITENS").AsInt64()),
                Dinheiro(campo("GERAL_CUSTO").AsCurrency(), 2)};
            QList<QStandardItem*> linha;
            for (const QString& v : valores) {
                auto* item = new QStandardItem();
                item->setData(v, Qt::EditRole);
                linha << item;
            }
            // The model takes ownership of the items here, so they must not be deleted by this
            // function.
            dados.appendRow(linha);
        }
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoModelListas, QStringLiteral("getListaCompras"), __LINE__,
                        QStringLiteral("Erro ao montar a lista de compras!"), TextoErro(e));
    }
}

// Reduces both codes to at most 8 and 7 characters and compares them for equality, so a shorter
// NCM does not work as a prefix search. COALESCE turns a null NCM or CEST into empty text, since a
// null compared with = would never match. Both codes have to match for a product to be listed.
void getPorNCMCest(QStandardItemModel& dados, const QString& ncm, const QString& cest)
{
    const QString n = Tools->SoNumeros(ncm, true).left(8);
    const QString c = Tools->SoNumeros(cest, true).left(7);
    ListaProdutos(dados,
                  QStringLiteral("SELECT P.ID, P.CPROD, P.XPROD, P.NCM, P.CEST, T.DESCR AS TRIBUTACAO\n"
                                 "FROM PRODUTOS P\n"
                                 "JOIN TRIB T ON (T.ID = P.ID_TRIB)\n"
                                 "WHERE P.ATIVO = TRUE\n"
                                 "AND COALESCE(P.NCM, '') = :NCM\n"
                                 "AND COALESCE(P.CEST, '') = :CEST\n"
                                 "ORDER BY P.XPROD"),
                  QStringLiteral("getPorNCMCest"), QStringLiteral("Erro ao listar os produtos por NCM/CEST!"),
                  [&](TQuorQuery& q) {
                      q.ParamByName(QStringLiteral("NCM")).SetString(n);
                      q.ParamByName(QStringLiteral("CEST")).SetString(c);
                  });
}

// Returns the same columns as getPorNCMCest, so a screen can show either result in the same way.
// The inner JOIN means an idTrib with no row in TRIB gives an empty list, not an error.
void getPorTrib(QStandardItemModel& dados, int idTrib)
{
    ListaProdutos(dados,
                  QStringLiteral("SELECT P.ID, P.CPROD, P.XPROD, P.NCM, P.CEST, T.DESCR AS TRIBUTACAO\n"
                                 "FROM PRODUTOS P\n"
                                 "JOIN TRIB T ON (T.ID = P.ID_TRIB)\n"
                                 "WHERE P.ATIVO = TRUE AND P.ID_TRIB = :ID_TRIB\n"
                                 "ORDER BY P.XPROD"),
                  QStringLiteral("getPorTrib"), QStringLiteral("Erro ao listar os produtos por tributação!"),
                  [&](TQuorQuery& q) { q.ParamByName(QStringLiteral("ID_TRIB")).SetInteger(idTrib); });
}

// Gives one tax rule to many products in a single transaction, updating in batches of 500: 1200
// valid ids run as 500, 500 and 200. Text that is not a positive integer is skipped. The result
// counts the ids accepted from the list, not the rows changed, so a repeated id counts twice. An
// empty list or an idTrib of zero or less returns 0 without opening a connection.
int AtribuiTrib(const QStringList& ids, int idTrib)
{
    if (ids.isEmpty() || idTrib <= 0) return 0;
    TQuorDB db;
    int total = 0;
    QStringList pendentes;
    // Works on `pendentes` by reference and empties it after each update, so the next batch starts
    // clean. The early return keeps an empty "IN ()", which is invalid SQL, from being sent.
    auto aplica = [&] {
        if (pendentes.isEmpty()) return;
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("UPDATE PRODUTOS SET ID_TRIB = :ID_TRIB,\n"
                                "DATA_ALTERACAO = CURRENT_DATE, HORA_ALTERACAO = CURRENT_TIME,\n"
                                "VERSAO = VERSAO + 1\n"
                                "WHERE ID IN (") +
                 pendentes.join(QStringLiteral(", ")) + QStringLiteral(")"));
        q.ParamByName(QStringLiteral("ID_TRIB")).SetInteger(idTrib);
        q.ExecSQL();
        pendentes.clear();
    };
    try {
        TTransacao transacao(db);
        for (const QString& texto : ids) {
            bool ok = false;
            const int id = texto.trimmed().toInt(&ok);
            if (!ok || id <= 0) continue;
            // Só inteiros vão para a lista do IN.
            pendentes << QString::number(id);
            ++total;
            // `total` grows just when an id is queued, so a multiple of 500 means a full batch is
            // waiting.
            if (total % 500 == 0) aplica();
        }
        // Sends the remainder. After exactly 1000 ids nothing is pending, and the call does
        // nothing.
        aplica();
        transacao.Confirma();
    } catch (const std::exception& e) {
        // A lock conflict is treated as something the user can retry: it shows a notice and
        // returns 0, since Confirma was not reached and no batch was confirmed. Other errors go on
        // to LancaErroMetodo.
        if (TQuorDB::ConflitoDeBloqueio(e)) {
            Tools->Aviso(Local(ClasseProdutoModelListas, QStringLiteral("AtribuiTrib"), __LINE__),
                         QStringLiteral("Outro usuário alterou este registro enquanto você editava.") + QuebraMensagem +
                             QStringLiteral("Recarregue o cadastro e salve novamente."));
            return 0;
        }
        LancaErroMetodo(ClasseProdutoModelListas, QStringLiteral("AtribuiTrib"), __LINE__,
                        QStringLiteral("Erro ao atribuir a tributação aos produtos!"), TextoErro(e));
    }
    return total;
}

// Strips accents first, then maps each character that is still not ASCII through the switch or its
// compatibility decomposition. A ² becomes 2, a ½ still present at that point becomes 1/2, and a €
// has no ASCII form and becomes "?".
QString DescricaoBalanca(const QString& descricao)
{
    const QString semAcentos = Tools->RemoveAcentos(descricao);
    QString r;
    for (const QChar c : semAcentos) {
        if (r.size() >= 25) break;
        if (c.unicode() < 0x80) {
            r += c;
            continue;
        }
        // Símbolos comuns em descrições; o resto pela decomposição de
        // compatibilidade (ligaduras, sobrescritos, letras com sinais).
        switch (c.unicode()) {
        case 0x00BA: case 0x00B0: r += QLatin1Char('o'); continue; // º °
        case 0x00AA: r += QLatin1Char('a'); continue;              // ª
        case 0x2044: r += QLatin1Char('/'); continue;              // barra de fração
        default: break;
        }
        // Combining marks are dropped, so a letter with a sign keeps its base letter. A single
        // part without an ASCII form sets temOutro, and the whole character becomes one "?"
        // instead of a misleading fragment.
        QString ascii;
        bool temOutro = false;
        for (const QChar d : QString(c).normalized(QString::NormalizationForm_KD)) {
            if (d.unicode() < 0x80) ascii += d;
            else if (d.category() == QChar::Mark_NonSpacing) continue;
            else if (d.unicode() == 0x2044) ascii += QLatin1Char('/');
            else temOutro = true;
        }
        r += (ascii.isEmpty() || temOutro) ? QStringLiteral("?") : ascii;
    }
    // One character can expand to several, so the check at the top of the loop is not enough: 24
    // characters followed by ½ make 27, which this cuts to 25.
    return r.left(25);
}

// Writes one line per active scale product to TXITENS.TXT, replacing the previous file. Returns
// false after a notice when no line could be built or the folder can't be created, and throws when
// writing fails. `arquivo` is filled in even on failure, while `quantidade` stays 0 until the file
// has been written. For example, code 12 at 9.90 gives 01000000012000990000 followed by the
// description.
bool GerarArquivoBalanca(QString& arquivo, int& quantidade)
{
    const QString pasta = QDir(PastaPrograma()).filePath(QStringLiteral("ToledoMGV5"));
    arquivo = QDir(pasta).filePath(QStringLiteral("TXITENS.TXT"));
    quantidade = 0;

    QByteArray conteudo;
    int registros = 0;
    QStringList deFora;
    TQuorDB db;
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("SELECT CPROD, XPROD, VENDA FROM PRODUTOS\n"
                                "WHERE BALANCA = TRUE AND ATIVO = TRUE\n"
                                "ORDER BY CPROD"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QString cprod = q.FieldByName(QStringLiteral("CPROD")).AsString();
            const QString xprod = q.FieldByName(QStringLiteral("XPROD")).AsString();
            const QString d = Tools->SoNumeros(cprod, true);
            // Centavos com a metade para longe do zero.
            const int64_t bruto = q.FieldByName(QStringLiteral("VENDA")).AsCurrency().Bruto();
            // The raw value is in ten-thousandths, so dividing by 100 gives cents. Integer
            // division cuts toward zero, which is why 50 is added or subtracted by sign first:
            // 9.995 is 99950, becomes 100000 and then 1000 cents.
            const int64_t centavos = bruto >= 0 ? (bruto + 50) / 100 : (bruto - 50) / 100;
            // Code and price each have six columns, and rightJustified pads but does not cut, so a
            // longer number would push the rest of the line out of place. Products without digits
            // in the code or without a positive price also go to deFora.
            if (!d.isEmpty() && d.size() <= 6 && centavos > 0 && centavos <= 999999) {
                conteudo += "01000";
                conteudo += QByteArray::number(d.toLongLong()).rightJustified(6, '0');
                conteudo += QByteArray::number(centavos).rightJustified(6, '0');
                conteudo += "000";
                // The description is already ASCII, so each character becomes one byte and the 25
                // limit holds in the file as well. It is not padded, and the line ends right after
                // it.
                conteudo += DescricaoBalanca(xprod).toLatin1();
                conteudo += "\r\n";
                ++registros;
            } else {
                deFora << QStringLiteral("  ") + cprod + QStringLiteral(" - ") + xprod;
            }
        }
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoModelListas, QStringLiteral("GerarArquivoBalanca"), __LINE__,
                        QStringLiteral("Erro ao listar os produtos de balança!"), TextoErro(e));
    }

    // This returns before the disk is touched, so a file from an earlier export stays as it was.
    if (registros == 0) {
        Tools->Aviso(Local(ClasseProdutoModelListas, QStringLiteral("GerarArquivoBalanca"), __LINE__),
                     QStringLiteral("Nenhum produto ativo está marcado como balança — não há o que exportar."));
        return false;
    }
    if (!QDir().mkpath(pasta)) {
        Tools->Aviso(Local(ClasseProdutoModelListas, QStringLiteral("GerarArquivoBalanca"), __LINE__),
                     QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(pasta));
        return false;
    }
    QFile f(arquivo);
    // The conditions run in order and stop at the first failure, leaving its reason in
    // errorString. QFile buffers writes, so flush is needed to make a full disk show up here
    // instead of going unnoticed in close.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size() || !f.flush()) {
        throw EQuor(Local(ClasseProdutoModelListas, QStringLiteral("GerarArquivoBalanca"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro ao gravar o arquivo da balança!") + QuebraMensagem +
                    QStringLiteral("Arquivo: ") + arquivo + QuebraMensagem + QStringLiteral("Erro: ") + f.errorString());
    }
    f.close();
    quantidade = registros;
    // Leaving products out does not fail the export: the file is already written, and the result
    // is still true.
    if (!deFora.isEmpty()) {
        Tools->Aviso(Local(ClasseProdutoModelListas, QStringLiteral("GerarArquivoBalanca"), __LINE__),
                     QStringLiteral("%1 produto(s) ficaram de fora do arquivo: o código passa de 6 dígitos, ou o preço "
                                    "passa de R$ 9.999,99, e não cabem no leiaute da balança.")
                             .arg(deFora.size()) +
                         QStringLiteral("\r\n") + deFora.join(QStringLiteral("\r\n")));
    }
    return true;
}

} // namespace ProdutoListas
