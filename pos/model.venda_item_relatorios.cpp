// Relatórios de vendas do modelo de itens: itens vendidos por vendedor,
// produtos vendidos no período e vendas detalhadas. Uma consulta por
// relatório, com subtotais e totais das funções de janela, copiada para o
// conjunto da tela como textos já formatados.
#include "pos/model.venda_item.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "data/QuorEstornoVenda.h"
#include "data/QuorConfigPapel.h"
#include "pos/model.pos_comum.h"

#include <QDateTime>
#include <QStandardItemModel>

namespace {

const QString ClasseVendaItemModelRelatorios = QStringLiteral("TVendaItemModel");

// O estorno de cada venda do período (E), lido das linhas dele: devolvida
// inteira (1 ou 0: o Firebird 3 não aceita a coluna lógica de uma tabela
// derivada juntada), o estornado e o valor dos itens. VE é a venda; o período e as
// vendas ativas são os da consulta.
QString JuncaoEstorno()
{
    // This is an inner join, so a sale missing from E also vanishes from the report. The period
    // and ATIVO conditions must therefore stay as wide as those in the outer WHERE, and they use
    // the same parameter names because EncheRelatorio sets just INICIO and FIM. The two-argument
    // arg() replaces %1 and %2 in a single pass, so a percent sequence inside the first fragment
    // is not taken as a placeholder. COALESCE turns a sale without item totals into 0, which
    // TotalLiquidoSQL tests before dividing.
    return QStringLiteral("JOIN (SELECT VE.ID, IIF(%1, 1, 0) AS DEVOLVIDA, %2 AS ESTORNADO,\n"
                          "             COALESCE((SELECT SUM(IE.TOTAL) FROM VENDA_ITENS IE\n"
                          "                       WHERE IE.ID_VENDA = VE.ID), 0) AS VALOR_VENDA\n"
                          "      FROM VENDAS VE\n"
                          "      WHERE VE.ATIVO = TRUE AND VE.DATA BETWEEN :INICIO AND :FIM) E ON E.ID = V.ID\n")
        .arg(EstornoVendaSQL::Devolvida(QStringLiteral("VE.ID")), EstornoVendaSQL::Estornado(QStringLiteral("VE.ID")));
}

// O estorno da venda na linha do relatório: "ESTORNADA" quando devolvida
// inteira, "ESTORNADA EM PARTE" quando parte voltou, vazio senão.
const QString SituacaoEstornoSQL = QStringLiteral("TRIM(CASE WHEN E.DEVOLVIDA = 1 THEN 'ESTORNADA'\n"
                                                  "          WHEN E.ESTORNADO > 0 THEN 'ESTORNADA EM PARTE'\n"
                                                  "          ELSE '' END) AS SITUACAO,\n");

// Cada item pelo que ficou vendido. Devolvida inteira, a venda foi desfeita:
// quantidade e total 0. Em parte, voltou dinheiro, não mercadoria
// identificada: a quantidade fica, e o total do item perde a parte dele no
// estornado (na proporção do total da venda, em centavos).
const QString QtdLiquidaSQL = QStringLiteral("IIF(E.DEVOLVIDA = 1, 0, I.QTD)");
const QString TotalLiquidoSQL = QStringLiteral(
    "IIF(E.DEVOLVIDA = 1, 0,\n"
    "    IIF(E.ESTORNADO > 0 AND E.VALOR_VENDA > 0,\n"
    "        CAST(ROUND(CAST(I.TOTAL AS NUMERIC(18,2))\n"
    "                   * CAST(MAXVALUE(E.VALOR_VENDA - E.ESTORNADO, 0) AS NUMERIC(18,2))\n"
    "                   / CAST(E.VALOR_VENDA AS NUMERIC(18,2)), 2) AS NUMERIC(15,4)),\n"
    "        I.TOTAL))");

// Como cada campo do relatório sai da consulta.
enum class TFormato { Texto, Inteiro, Qtd, Dinheiro, Data, DataHora };

// Maps one query column to one column of the output model. The two names may differ, as with
// TOTAL_ITEM read from TOTAL or VENDA read from ID_VENDA, so renaming an SQL alias means changing
// Coluna and leaving Nome alone for whoever reads the model by its header. The order of these
// entries in a list is the column order, after the five fixed heading columns.
struct TCampoRelatorio {
    // Header label in the output model, not a name known to the query.
    QString Nome;
    QString Coluna; // coluna da consulta (DataHora: a data; a hora é HORA)
    TFormato Formato = TFormato::Texto;
};

// Turns one column of the current row into text without moving the query. Nulls never reach the
// output as such: text and dates become empty, integers become "0", and quantities and money are
// formatted from a default Currency.
QString Formata(const TQuorQuery& q, const TCampoRelatorio& c)
{
    const TValorBanco v = q.FieldByName(c.Coluna).Valor();
    switch (c.Formato) {
    case TFormato::Texto: return v.IsNull() ? QString() : v.AsString();
    case TFormato::Inteiro: return v.IsNull() ? QStringLiteral("0") : QString::number(v.AsInt64());
    case TFormato::Qtd: return (v.IsNull() ? Currency() : v.AsCurrency()).ParaTextoBR(4, true);
    case TFormato::Dinheiro: return (v.IsNull() ? Currency() : v.AsCurrency()).ParaTextoBR(2, true);
    case TFormato::Data: return v.IsNull() ? QString() : v.AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The time comes from a column literally called HORA, whatever Coluna says, so a query that
    // uses this format must also select HORA. The product and detailed reports do; the seller
    // report does not and uses Data instead.
    case TFormato::DataHora: {
        const TValorBanco h = q.FieldByName(QStringLiteral("HORA")).Valor();
        QString t = v.IsNull() ? QString() : v.AsDate().toString(QStringLiteral("dd/MM/yyyy"));
        // The space is added even when the date is null; the trim on return removes it, so a null
        // date with 14:30 gives "14:30" and a date with a null time gives the date alone.
        if (!h.IsNull()) t += QLatin1Char(' ') + h.AsTime().toString(QStringLiteral("HH:mm"));
        return t.trimmed();
    }
    }
    // Each case above returns, so this is reached only by a value outside the enum.
    return {};
}

// Roda a consulta e enche o conjunto: cabeçalho em toda linha (o filtro com o
// texto que a primeira linha dá, quando há filtro) e os campos formatados.
void EncheRelatorio(QStandardItemModel& dados, const QString& metodo, const QString& frase, const QString& sql,
                    const QString& parametroFiltro, int idFiltro, const QDate& inicio, const QDate& fim,
                    const QString& titulo, const QString& filtroTodos,
                    const std::function<QString(const TQuorQuery&)>& filtroDaLinha,
                    const QList<TCampoRelatorio>& campos)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    // The dates are shown here exactly as received, and the same two values are bound to BETWEEN
    // below, so both end days are included and an interval whose start is after its end yields no
    // rows.
    const QString periodo = QStringLiteral("Período de %1 a %2")
                                .arg(inicio.toString(QStringLiteral("dd/MM/yyyy")), fim.toString(QStringLiteral("dd/MM/yyyy")));
    // Read once before the query, so the rows of one report carry the same issue time however long
    // the fetch takes.
    const QString emissao = PosComum::AgoraDoCaixa().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // Without a company configuration the issuer is left empty and the report still comes out.
    const QString emissor = Config ? Config->GetFantasia() : QString();
    // The reports use a TQuorDB of their own and not FConexao, so calling DefinirConexao
    // beforehand makes no difference to them.
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        // Declared inside the try, so when something throws it is destroyed before the catch body
        // runs. Confirma is reached only after the rows have been copied and the query closed.
        TTransacao transacao(db);
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("INICIO")).SetDate(inicio);
        q.ParamByName(QStringLiteral("FIM")).SetDate(fim);
        // The filter parameter exists in the SQL only when the caller appended its condition, and
        // the callers use this same "greater than 0" test. Both tests must change together, or the
        // code would set a parameter the SQL lacks or leave one unset.
        if (idFiltro > 0) q.ParamByName(parametroFiltro).SetInteger(idFiltro);
        q.Open();
        // These five names must keep the order of the five items that start each row in the loop
        // below; the names of the campos entries follow, in list order, just as their values do.
        QStringList nomes = {QStringLiteral("TITULO"), QStringLiteral("PERIODO"), QStringLiteral("FILTRO"),
                             QStringLiteral("EMISSAO"), QStringLiteral("EMISSOR")};
        for (const TCampoRelatorio& c : campos) nomes << c.Nome;
        // Clearing comes after Open, so a query that fails to open leaves the previous contents of
        // the model in place. Since clear() also drops the headers, they are set again right away,
        // and a period without sales ends with the column names and zero rows.
        dados.clear();
        dados.setColumnCount(int(nomes.size()));
        dados.setHorizontalHeaderLabels(nomes);
        QString filtro = filtroTodos;
        q.First();
        // The filter text is read from a field, which needs a current row, hence the Eof test. One
        // row is enough because the SQL condition leaves only rows of the chosen ID. It must run
        // before the loop, as the text is repeated in each row.
        if (idFiltro > 0 && !q.Eof()) filtro = filtroDaLinha(q);
        // First() has already placed the query on the first row, so the loop starts without a
        // Next().
        for (; !q.Eof(); q.Next()) {
            QList<QStandardItem*> linha = {new QStandardItem(titulo), new QStandardItem(periodo),
                                           new QStandardItem(filtro), new QStandardItem(emissao),
                                           new QStandardItem(emissor)};
            for (const TCampoRelatorio& c : campos) linha << new QStandardItem(Formata(q, c));
            // appendRow hands ownership of the items to the model, so they must not be deleted
            // here.
            dados.appendRow(linha);
        }
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        // The method name and phrase come from the caller, so the error names the report that was
        // requested. __LINE__ is the line of this call, not of the statement that failed.
        LancaErroMetodo(ClasseVendaItemModelRelatorios, metodo, __LINE__, frase, TextoErro(e));
    }
}

} // namespace

// Lists items by seller, with the net quantity and total but the unit price and discount as
// recorded. The joins are inner, so an item needs a matching seller and product to appear. Unlike
// the detailed report, the refund status has a column of its own, SITUACAO.
void TVendaItemModel::getVendidosPorVendedor(QStandardItemModel& dados, int idVendedor, const QDate& inicio,
                                             const QDate& fim)
{
    // The derived table X exists so that the window functions can sum the net QTD and TOTAL by
    // alias. Group and general totals repeat on the rows: if seller A has items of 28.00 and 12.00
    // and seller B one of 10.00, both A rows carry VEND_TOTAL 40.00 and all three carry
    // GERAL_TOTAL 50.00. The item counts include items of fully returned sales, which add 1 to
    // COUNT(*) and 0 to the sums.
    QString sql = QStringLiteral("SELECT X.*,\n"
                                 "       COUNT(*)     OVER (PARTITION BY X.ID_VENDEDOR) AS VEND_ITENS,\n"
                                 "       SUM(X.QTD)   OVER (PARTITION BY X.ID_VENDEDOR) AS VEND_QTD,\n"
                                 "       SUM(X.TOTAL) OVER (PARTITION BY X.ID_VENDEDOR) AS VEND_TOTAL,\n"
                                 "       COUNT(*)     OVER () AS GERAL_ITENS,\n"
                                 "       SUM(X.QTD)   OVER () AS GERAL_QTD,\n"
                                 "       SUM(X.TOTAL) OVER () AS GERAL_TOTAL\n"
                                 "FROM (SELECT VD.NOME AS VENDEDOR, I.ID_VENDEDOR, I.ID_VENDA, V.DATA, I.ID,\n       ") +
                  SituacaoEstornoSQL +
                  QStringLiteral("       P.CPROD AS CODIGO, I.DESCR, P.UCOM AS UNID,\n       ") + QtdLiquidaSQL +
                  QStringLiteral(" AS QTD, I.VALOR, I.DESCONTO,\n       ") + TotalLiquidoSQL +
                  QStringLiteral(" AS TOTAL\n"
                                 "FROM VENDA_ITENS I\n"
                                 "JOIN VENDAS V ON V.ID = I.ID_VENDA\n") +
                  JuncaoEstorno() +
                  QStringLiteral("JOIN VENDEDORES VD ON VD.ID = I.ID_VENDEDOR\n"
                                 "JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO\n"
                                 "WHERE V.ATIVO = TRUE AND V.DATA BETWEEN :INICIO AND :FIM\n");
    // Appended inside X, before the window functions run, so with a filter the GERAL totals cover
    // that seller alone. It has to come before the parenthesis that closes X.
    if (idVendedor > 0) sql += QStringLiteral("  AND I.ID_VENDEDOR = :ID_VENDEDOR\n");
    // X.ID comes last to settle the order among items of the same sale.
    sql += QStringLiteral(") X\nORDER BY X.VENDEDOR, X.DATA, X.ID_VENDA, X.ID");
    EncheRelatorio(dados, QStringLiteral("getVendidosPorVendedor"),
                   QStringLiteral("Erro ao listar os itens vendidos por vendedor!"), sql, QStringLiteral("ID_VENDEDOR"),
                   idVendedor, inicio, fim, QStringLiteral("Itens Vendidos por Vendedor"),
                   QStringLiteral("Vendedor: TODOS"),
                   [](const TQuorQuery& q) {
                       return QStringLiteral("Vendedor: ") + q.FieldByName(QStringLiteral("VENDEDOR")).AsString().trimmed();
                   },
                   {{QStringLiteral("VENDEDOR"), QStringLiteral("VENDEDOR"), TFormato::Texto},
                    {QStringLiteral("VENDA"), QStringLiteral("ID_VENDA"), TFormato::Inteiro},
                    {QStringLiteral("DATA"), QStringLiteral("DATA"), TFormato::Data},
                    {QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), TFormato::Texto},
                    {QStringLiteral("DESCR"), QStringLiteral("DESCR"), TFormato::Texto},
                    {QStringLiteral("SITUACAO"), QStringLiteral("SITUACAO"), TFormato::Texto},
                    {QStringLiteral("UNID"), QStringLiteral("UNID"), TFormato::Texto},
                    {QStringLiteral("QTD"), QStringLiteral("QTD"), TFormato::Qtd},
                    {QStringLiteral("VALOR"), QStringLiteral("VALOR"), TFormato::Dinheiro},
                    {QStringLiteral("DESCONTO"), QStringLiteral("DESCONTO"), TFormato::Dinheiro},
                    {QStringLiteral("TOTAL_ITEM"), QStringLiteral("TOTAL"), TFormato::Dinheiro},
                    {QStringLiteral("VEND_ITENS"), QStringLiteral("VEND_ITENS"), TFormato::Inteiro},
                    {QStringLiteral("VEND_QTD"), QStringLiteral("VEND_QTD"), TFormato::Qtd},
                    {QStringLiteral("VEND_TOTAL"), QStringLiteral("VEND_TOTAL"), TFormato::Dinheiro},
                    {QStringLiteral("GERAL_ITENS"), QStringLiteral("GERAL_ITENS"), TFormato::Inteiro},
                    {QStringLiteral("GERAL_QTD"), QStringLiteral("GERAL_QTD"), TFormato::Qtd},
                    {QStringLiteral("GERAL_TOTAL"), QStringLiteral("GERAL_TOTAL"), TFormato::Dinheiro}});
}

// Lists the sales of each product. DESCR comes from the product record (P.XPROD), not from the
// item's own I.DESCR as in the other two reports, so rows of one product share the same
// description for sorting and for the filter text, even if the item was sold under another one.
void TVendaItemModel::getVendidosPorProduto(QStandardItemModel& dados, int idProduto, const QDate& inicio,
                                            const QDate& fim)
{
    // Same scheme as the seller report, partitioned by product ID. HORA is selected for the
    // DataHora format and the sort, although it is not listed as an output field. A fully returned
    // sale still shows its row, with quantity and total 0.
    QString sql = QStringLiteral("SELECT X.*,\n"
                                 "       COUNT(*)     OVER (PARTITION BY X.ID_PRODUTO) AS PROD_ITENS,\n"
                                 "       SUM(X.QTD)   OVER (PARTITION BY X.ID_PRODUTO) AS PROD_QTD,\n"
                                 "       SUM(X.TOTAL) OVER (PARTITION BY X.ID_PRODUTO) AS PROD_TOTAL,\n"
                                 "       COUNT(*)     OVER () AS GERAL_ITENS,\n"
                                 "       SUM(X.QTD)   OVER () AS GERAL_QTD,\n"
                                 "       SUM(X.TOTAL) OVER () AS GERAL_TOTAL\n"
                                 "FROM (SELECT P.CPROD AS CODIGO, P.XPROD AS DESCR, P.UCOM AS UNID, I.ID_PRODUTO, I.ID,\n"
                                 "       V.DATA, V.HORA, V.ID_CLIENTE AS COD_CLI, C.RAZAO AS CLIENTE,\n       ") +
                  SituacaoEstornoSQL + QStringLiteral("       ") + QtdLiquidaSQL +
                  QStringLiteral(" AS QTD, I.VALOR,\n       ") + TotalLiquidoSQL +
                  QStringLiteral(" AS TOTAL\n"
                                 "FROM VENDA_ITENS I\n"
                                 "JOIN VENDAS V ON V.ID = I.ID_VENDA\n") +
                  JuncaoEstorno() +
                  QStringLiteral("JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO\n"
                                 "JOIN CLIENTES C ON C.ID = V.ID_CLIENTE\n"
                                 "WHERE V.ATIVO = TRUE AND V.DATA BETWEEN :INICIO AND :FIM\n");
    // Restricts items, not sales: other products sold in the same sale stay out of the rows and of
    // the GERAL totals. The refund share is not affected, because E.VALOR_VENDA sums the items of
    // the whole sale in its own subquery.
    if (idProduto > 0) sql += QStringLiteral("  AND I.ID_PRODUTO = :ID_PRODUTO\n");
    sql += QStringLiteral(") X\nORDER BY X.DESCR, X.CODIGO, X.DATA, X.HORA, X.ID");
    EncheRelatorio(dados, QStringLiteral("getVendidosPorProduto"),
                   QStringLiteral("Erro ao listar os produtos vendidos no período!"), sql, QStringLiteral("ID_PRODUTO"),
                   idProduto, inicio, fim, QStringLiteral("Produtos Vendidos por Período"),
                   QStringLiteral("Produto: TODOS"),
                   [](const TQuorQuery& q) {
                       // Code and description can be taken from the first row because both belong
                       // to the product record and the filter leaves a single product.
                       return QStringLiteral("Produto: ") + q.FieldByName(QStringLiteral("CODIGO")).AsString().trimmed() +
                              QStringLiteral(" - ") + q.FieldByName(QStringLiteral("DESCR")).AsString().trimmed();
                   },
                   {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), TFormato::Texto},
                    {QStringLiteral("DESCR"), QStringLiteral("DESCR"), TFormato::Texto},
                    {QStringLiteral("UNID"), QStringLiteral("UNID"), TFormato::Texto},
                    {QStringLiteral("DATAHORA"), QStringLiteral("DATA"), TFormato::DataHora},
                    {QStringLiteral("COD_CLI"), QStringLiteral("COD_CLI"), TFormato::Inteiro},
                    {QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE"), TFormato::Texto},
                    {QStringLiteral("SITUACAO"), QStringLiteral("SITUACAO"), TFormato::Texto},
                    {QStringLiteral("QTD"), QStringLiteral("QTD"), TFormato::Qtd},
                    {QStringLiteral("VALOR"), QStringLiteral("VALOR"), TFormato::Dinheiro},
                    {QStringLiteral("TOTAL_ITEM"), QStringLiteral("TOTAL"), TFormato::Dinheiro},
                    {QStringLiteral("PROD_ITENS"), QStringLiteral("PROD_ITENS"), TFormato::Inteiro},
                    {QStringLiteral("PROD_QTD"), QStringLiteral("PROD_QTD"), TFormato::Qtd},
                    {QStringLiteral("PROD_TOTAL"), QStringLiteral("PROD_TOTAL"), TFormato::Dinheiro},
                    {QStringLiteral("GERAL_ITENS"), QStringLiteral("GERAL_ITENS"), TFormato::Inteiro},
                    {QStringLiteral("GERAL_QTD"), QStringLiteral("GERAL_QTD"), TFormato::Qtd},
                    {QStringLiteral("GERAL_TOTAL"), QStringLiteral("GERAL_TOTAL"), TFormato::Dinheiro}});
}

// Lists sales item by item, with totals per sale and for the period. The refund status is joined
// to the sale type in TIPO, so SituacaoEstornoSQL is not used here. Discounts are summed as
// recorded, even for a fully returned sale; only quantity and total are net of refunds.
void TVendaItemModel::getVendasDetalhadas(QStandardItemModel& dados, int idCliente, const QDate& inicio,
                                          const QDate& fim)
{
    // PRIMEIRO is 1 on the item with the lowest ID in each sale and 0 on the rest, so its sum
    // counts sales while COUNT(*) counts items: a sale with 3 items and another with 2 give
    // 1+0+0+1+0 = 2 for GERAL_VENDAS and 5 for GERAL_ITENS. It is numbered inside X, after the
    // WHERE; a condition added outside X could drop the marked row and lose the sale from the
    // count. The inner TRIM on T.DESCR removes padding before the refund suffix is joined.
    QString sql = QStringLiteral("SELECT X.*,\n"
                                 "       COUNT(*)        OVER (PARTITION BY X.ID_VENDA) AS VENDA_ITENS,\n"
                                 "       SUM(X.DESCONTO) OVER (PARTITION BY X.ID_VENDA) AS VENDA_DESCONTO,\n"
                                 "       SUM(X.TOTAL)    OVER (PARTITION BY X.ID_VENDA) AS VENDA_TOTAL,\n"
                                 "       SUM(X.PRIMEIRO) OVER () AS GERAL_VENDAS,\n"
                                 "       COUNT(*)        OVER () AS GERAL_ITENS,\n"
                                 "       SUM(X.DESCONTO) OVER () AS GERAL_DESCONTO,\n"
                                 "       SUM(X.TOTAL)    OVER () AS GERAL_TOTAL\n"
                                 "FROM (SELECT I.ID, I.ID_VENDA, V.DATA, V.HORA,\n"
                                 "             TRIM(TRIM(T.DESCR) || CASE WHEN E.DEVOLVIDA = 1 THEN ' - ESTORNADA'\n"
                                 "                                        WHEN E.ESTORNADO > 0\n"
                                 "                                        THEN ' - ESTORNADA EM PARTE' ELSE '' END) AS TIPO,\n"
                                 "             V.ID_CLIENTE AS COD_CLI, C.RAZAO AS CLIENTE,\n"
                                 "             P.CPROD AS CODIGO, I.DESCR, P.UCOM AS UNID, VD.NOME AS VENDEDOR,\n"
                                 "             ") + QtdLiquidaSQL + QStringLiteral(" AS QTD, I.VALOR, COALESCE(I.DESCONTO, 0) AS DESCONTO,\n"
                                 "             ") + TotalLiquidoSQL + QStringLiteral(" AS TOTAL,\n"
                                 "             CASE WHEN ROW_NUMBER() OVER (PARTITION BY I.ID_VENDA ORDER BY I.ID) = 1\n"
                                 "                  THEN 1 ELSE 0 END AS PRIMEIRO\n"
                                 "      FROM VENDA_ITENS I\n"
                                 "      JOIN VENDAS V ON V.ID = I.ID_VENDA\n") + JuncaoEstorno() +
                  QStringLiteral("      JOIN TIPOS_VENDA T ON T.ID = V.ID_TIPO_VENDA\n"
                                 "      JOIN CLIENTES C ON C.ID = V.ID_CLIENTE\n"
                                 "      JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO\n"
                                 "      JOIN VENDEDORES VD ON VD.ID = I.ID_VENDEDOR\n"
                                 "      WHERE V.ATIVO = TRUE AND V.DATA BETWEEN :INICIO AND :FIM\n");
    // The customer belongs to the sale, so this condition keeps or drops all items of a sale
    // together and the VENDA_ totals are the same with or without it.
    if (idCliente > 0) sql += QStringLiteral("        AND V.ID_CLIENTE = :ID_CLIENTE\n");
    // Date and time order the sales; ID_VENDA then keeps the items of two sales made at the same
    // moment from mixing.
    sql += QStringLiteral("     ) X\n"
                          "ORDER BY X.DATA, X.HORA, X.ID_VENDA, X.ID");
    EncheRelatorio(dados, QStringLiteral("getVendasDetalhadas"),
                   QStringLiteral("Erro ao listar as vendas detalhadas do período!"), sql, QStringLiteral("ID_CLIENTE"),
                   idCliente, inicio, fim, QStringLiteral("Vendas Detalhadas no Período"),
                   QStringLiteral("Cliente: TODOS"),
                   [](const TQuorQuery& q) {
                       // COD_CLI is an alias created inside X, and the lambda reads the finished
                       // result, so it must use that name and not ID_CLIENTE.
                       return QStringLiteral("Cliente: ") +
                              QString::number(q.FieldByName(QStringLiteral("COD_CLI")).AsInteger()) +
                              QStringLiteral(" - ") + q.FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed();
                   },
                   {{QStringLiteral("VENDA"), QStringLiteral("ID_VENDA"), TFormato::Inteiro},
                    {QStringLiteral("DATAHORA"), QStringLiteral("DATA"), TFormato::DataHora},
                    {QStringLiteral("TIPO"), QStringLiteral("TIPO"), TFormato::Texto},
                    {QStringLiteral("COD_CLI"), QStringLiteral("COD_CLI"), TFormato::Inteiro},
                    {QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE"), TFormato::Texto},
                    {QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), TFormato::Texto},
                    {QStringLiteral("DESCR"), QStringLiteral("DESCR"), TFormato::Texto},
                    {QStringLiteral("UNID"), QStringLiteral("UNID"), TFormato::Texto},
                    {QStringLiteral("VENDEDOR"), QStringLiteral("VENDEDOR"), TFormato::Texto},
                    {QStringLiteral("QTD"), QStringLiteral("QTD"), TFormato::Qtd},
                    {QStringLiteral("VALOR"), QStringLiteral("VALOR"), TFormato::Dinheiro},
                    {QStringLiteral("DESCONTO"), QStringLiteral("DESCONTO"), TFormato::Dinheiro},
                    {QStringLiteral("TOTAL_ITEM"), QStringLiteral("TOTAL"), TFormato::Dinheiro},
                    {QStringLiteral("VENDA_ITENS"), QStringLiteral("VENDA_ITENS"), TFormato::Inteiro},
                    {QStringLiteral("VENDA_DESCONTO"), QStringLiteral("VENDA_DESCONTO"), TFormato::Dinheiro},
                    {QStringLiteral("VENDA_TOTAL"), QStringLiteral("VENDA_TOTAL"), TFormato::Dinheiro},
                    {QStringLiteral("GERAL_VENDAS"), QStringLiteral("GERAL_VENDAS"), TFormato::Inteiro},
                    {QStringLiteral("GERAL_ITENS"), QStringLiteral("GERAL_ITENS"), TFormato::Inteiro},
                    {QStringLiteral("GERAL_DESCONTO"), QStringLiteral("GERAL_DESCONTO"), TFormato::Dinheiro},
                    {QStringLiteral("GERAL_TOTAL"), QStringLiteral("GERAL_TOTAL"), TFormato::Dinheiro}});
}
