/*
 * Lists receipts, refunds and expenses for a date range, tying each row to a terminal through its
 * register opening. Receipts and refunds share Pagamentos, which picks its SQL and error text from
 * one flag, while expenses have a query of their own. The terminal combo supplies the values the
 * pdv filter expects, including -1 for no filter. Each read has its own connection and
 * transaction, and a database error leaves through LancaErroMetodo with a message for that list.
 */
#include "pos/model.balanco.h"

#include "data/QuorCodigosVenda.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QStandardItemModel>

namespace {

const QString ClasseBalancoModel = QStringLiteral("TBalancoModel");

// One text serves both lists so that their columns stay the same; only the amount and the row
// filter differ. A receipt of 100.00 with MULTA 2.00 and a null JUROS shows 102.00. Refunds are
// the negative payments and show as positive, so -50.00 appears as 50.00.
QString SqlPagamentos(bool estornos)
{
    // The joins are inner, so a payment needs its opening, sale and client to be listed. CLIENTE
    // falls back to FANTASIA when RAZAO is null or empty, and PARC holds X when the payment has an
    // ID_PARCELA. SemPagamento is kept out of receipts even when idForma asks for it.
    return QStringLiteral("SELECT PG.ID, PG.ID_VENDA, PG.DATA, PG.HORA, PG.DESCR,\n") +
           (estornos ? QStringLiteral("       ABS(PG.VALOR) AS VALOR,\n")
                     : QStringLiteral("       (PG.VALOR + COALESCE(PG.MULTA, 0) + COALESCE(PG.JUROS, 0)) AS VALOR,\n")) +
           QStringLiteral("       AC.PDV,\n"
                          "       CASE WHEN CHAR_LENGTH(COALESCE(C.RAZAO, '')) = 0\n"
                          "            THEN C.FANTASIA ELSE C.RAZAO END AS CLIENTE,\n"
                          "       CASE WHEN PG.ID_PARCELA IS NULL THEN ' ' ELSE 'X' END AS PARC\n"
                          "FROM PAGAMENTOS PG\n"
                          "JOIN ABERTURAS_CAIXAS AC ON AC.ID = PG.ID_ABERTURA_CAIXA\n"
                          "JOIN VENDAS V ON V.ID = PG.ID_VENDA\n"
                          "JOIN CLIENTES C ON C.ID = V.ID_CLIENTE\n"
                          "WHERE PG.DATA BETWEEN :DTINI AND :DTFIM\n"
                          "  AND PG.ATIVO = TRUE\n"
                          "  AND V.ATIVO = TRUE\n") +
           (estornos ? QStringLiteral("  AND PG.VALOR < 0\n")
                     : QStringLiteral("  AND PG.ID_FORMA_PAGAMENTO <> %1\n"
                                      "  AND PG.VALOR > 0\n")
                           .arg(FormasPagamento::SemPagamento)) +
           QStringLiteral("  AND (:ID_FORMA = 0 OR PG.ID_FORMA_PAGAMENTO = :ID_FORMA)\n"
                          "  AND (:PDV = -1 OR AC.PDV = :PDV)\n"
                          "ORDER BY PG.DATA DESC, PG.HORA DESC, PG.ID DESC");
}

void Pagamentos(QStandardItemModel& dados, bool estornos, int idForma, const QDate& inicio, const QDate& fim, int pdv)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(SqlPagamentos(estornos));
        // BETWEEN includes both end dates; a start later than the end gives an empty list.
        q.ParamByName(QStringLiteral("DTINI")).SetDate(inicio);
        q.ParamByName(QStringLiteral("DTFIM")).SetDate(fim);
        q.ParamByName(QStringLiteral("ID_FORMA")).SetInteger(idForma);
        q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
        q.Open();
        // The rows are copied into the caller's model while the query's transaction is still open.
        ListaCadastro::CopiaParaDados(q, dados);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseBalancoModel, estornos ? QStringLiteral("estornos") : QStringLiteral("receitas"), __LINE__,
              estornos ? QStringLiteral("Erro ao listar os estornos do balanço!")
                       : QStringLiteral("Erro ao listar as receitas do balanço!"),
              TextoErro(e));
    }
}

} // namespace

void TBalancoModel::receitas(QStandardItemModel& dados, int idForma, const QDate& inicio, const QDate& fim, int pdv)
{
    Pagamentos(dados, false, idForma, inicio, fim, pdv);
}

void TBalancoModel::estornos(QStandardItemModel& dados, int idForma, const QDate& inicio, const QDate& fim, int pdv)
{
    Pagamentos(dados, true, idForma, inicio, fim, pdv);
}

// Here pdv comes before the dates, while in receitas and estornos it comes last. There is no
// payment form to filter by, and inactive expenses are left out.
void TBalancoModel::despesas(QStandardItemModel& dados, int pdv, const QDate& inicio, const QDate& fim)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT D.ID, D.DATA, D.HORA, D.DESCR, D.VALOR, AC.PDV\n"
                                "FROM DESPESAS D\n"
                                "JOIN ABERTURAS_CAIXAS AC ON AC.ID = D.ID_ABERTURA_CAIXA\n"
                                "WHERE D.DATA BETWEEN :DTINI AND :DTFIM\n"
                                "  AND D.ATIVO = TRUE\n"
                                "  AND (:PDV = -1 OR AC.PDV = :PDV)\n"
                                "ORDER BY D.DATA DESC, D.HORA DESC, D.ID DESC"));
        q.ParamByName(QStringLiteral("DTINI")).SetDate(inicio);
        q.ParamByName(QStringLiteral("DTFIM")).SetDate(fim);
        q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseBalancoModel, QStringLiteral("despesas"), __LINE__, QStringLiteral("Erro ao listar as despesas do balanço!"),
              TextoErro(e));
    }
}

TListaCombo TBalancoModel::carregaComboBoxTerminais()
{
    TListaCombo lista;
    // The -1 matches the :PDV = -1 test in the queries, which switches the terminal filter off. It
    // is added before the database is read, so with no openings the list still has this entry.
    lista.Itens << TItemLista{QStringLiteral("TODOS"), -1};
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // A terminal has one row per opening, so DISTINCT is what keeps it from appearing several
        // times in the combo.
        q.SetSQL(QStringLiteral("SELECT DISTINCT PDV FROM ABERTURAS_CAIXAS ORDER BY PDV"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const int pdv = q.Fields(0).AsInteger();
            lista.Itens << TItemLista{QString::number(pdv), pdv};
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseBalancoModel, QStringLiteral("carregaComboBoxTerminais"), __LINE__, QStringLiteral("Erro ao carregar os terminais!"),
              TextoErro(e));
    }
    return lista;
}

std::shared_ptr<IBalancoModel> NovoBalancoModel()
{
    return NovaInstancia<IBalancoModel, TBalancoModel>();
}
