/*
 * Reads what went through one cash register opening and turns it into lists and totals, writing
 * nothing. The four list methods differ in their SQL and share Lista, which binds the parameters
 * and copies the rows into the caller's model. TotaisCaixa runs those lists in turn, sums each
 * VALOR column with SomaValor and adds the change fund and the totals per payment form;
 * DinheiroEmGaveta then works from that result alone. The conditions of receitas, estornos and
 * totaisPorForma have to stay aligned, or the sums per form stop matching the lists.
 */
#include "pos/model.caixa_movimento.h"

#include "data/QuorCodigosVenda.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "pos/model.pos_comum.h"

#include <QStandardItemModel>

namespace {

const QString ClasseCaixaMovimentoModel = QStringLiteral("TCaixaMovimentoModel");

// Abre a consulta com os parâmetros inteiros e copia para o conjunto.
void Lista(TQuorDB* conexao, QStandardItemModel& dados, const QString& sql, int idAbertura, int idForma,
           bool comForma, const QString& metodo, const QString& frase)
{
    // uso works on the caller's connection, or on its own when conexao is null. q refers to the
    // query inside it, so uso has to live until the rows are copied.
    PosComum::TUsoConexao uso(conexao);
    TQuorQuery& q = uso.db().Query;
    try {
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("ID_ABERTURA")).SetInteger(idAbertura);
        // The expense and withdrawal queries have no :ID_FORMA placeholder, so their callers pass
        // false here and their idForma of 0 is not bound.
        if (comForma) q.ParamByName(QStringLiteral("ID_FORMA")).SetInteger(idForma);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        uso.Confirma();
    } catch (const std::exception& e) {
        // The method name and the sentence come from the caller, so the error speaks of receitas
        // or sangrias and not of this shared helper.
        LancaErroMetodo(ClasseCaixaMovimentoModel, metodo, __LINE__, frase, TextoErro(e));
    }
}

} // namespace

// Keeps just the pointer, so the connection must outlive the reads made through this model.
// Returning the object allows chained calls.
ICaixaMovimentoModel& TCaixaMovimentoModel::DefinirConexao(TQuorDB* db)
{
    FConexao = db;
    return *this;
}

// An idForma of 0 makes the first half of the OR true for every row, which switches the form
// filter off; with 3, only payments of form 3 pass. VALOR already carries fine and interest: 100
// with a fine of 2 and interest of 1 is listed as 103, and COALESCE keeps a null fine from making
// the whole sum null. TROCO is a separate column and is not subtracted.
void TCaixaMovimentoModel::receitas(QStandardItemModel& dados, int idAbertura, int idForma)
{
    Lista(FConexao, dados,
          QStringLiteral("SELECT PG.ID, PG.ID_VENDA, PG.DATA, PG.HORA, PG.DESCR,\n"
                         "       (PG.VALOR + COALESCE(PG.MULTA, 0) + COALESCE(PG.JUROS, 0)) AS VALOR,\n"
                         "       COALESCE(PG.TROCO, 0) AS TROCO,\n"
                         "       V.ID_CLIENTE, C.RAZAO\n"
                         "FROM PAGAMENTOS PG\n"
                         "JOIN VENDAS V ON V.ID = PG.ID_VENDA\n"
                         "JOIN CLIENTES C ON C.ID = V.ID_CLIENTE\n"
                         "WHERE PG.ID_ABERTURA_CAIXA = :ID_ABERTURA\n"
                         "  AND PG.ATIVO = TRUE\n"
                         "  AND V.ATIVO = TRUE\n"
                         "  AND PG.ID_FORMA_PAGAMENTO <> %1\n"
                         "  AND PG.VALOR > 0\n"
                         "  AND (:ID_FORMA = 0 OR PG.ID_FORMA_PAGAMENTO = :ID_FORMA)\n"
                         "ORDER BY PG.DATA DESC, PG.HORA DESC, PG.ID DESC")
              .arg(FormasPagamento::SemPagamento),
          idAbertura, idForma, true, QStringLiteral("receitas"), QStringLiteral("Erro ao listar as receitas do caixa!"));
}

// Takes the negative payments and drops the sign: -20 is listed as 20, so totals must subtract
// this list. Unlike receitas, it excludes no payment form and leaves fine and interest out. A
// payment of exactly 0 appears in neither list.
void TCaixaMovimentoModel::estornos(QStandardItemModel& dados, int idAbertura, int idForma)
{
    Lista(FConexao, dados,
          QStringLiteral("SELECT PG.ID, PG.ID_VENDA, PG.DATA, PG.HORA, PG.DESCR,\n"
                         "       ABS(PG.VALOR) AS VALOR,\n"
                         "       V.ID_CLIENTE, C.RAZAO\n"
                         "FROM PAGAMENTOS PG\n"
                         "JOIN VENDAS V ON V.ID = PG.ID_VENDA\n"
                         "JOIN CLIENTES C ON C.ID = V.ID_CLIENTE\n"
                         "WHERE PG.ID_ABERTURA_CAIXA = :ID_ABERTURA\n"
                         "  AND PG.ATIVO = TRUE\n"
                         "  AND V.ATIVO = TRUE\n"
                         "  AND PG.VALOR < 0\n"
                         "  AND (:ID_FORMA = 0 OR PG.ID_FORMA_PAGAMENTO = :ID_FORMA)\n"
                         "ORDER BY PG.DATA DESC, PG.HORA DESC, PG.ID DESC"),
          idAbertura, idForma, true, QStringLiteral("estornos"), QStringLiteral("Erro ao listar os estornos do caixa!"));
}

// Bills settled by pagar in model.conta_pagar.cpp show up here too, because it inserts them as
// active expenses of the open register.
void TCaixaMovimentoModel::despesas(QStandardItemModel& dados, int idAbertura)
{
    Lista(FConexao, dados,
          QStringLiteral("SELECT D.ID, D.DATA, D.HORA, D.DESCR, D.VALOR\n"
                         "FROM DESPESAS D\n"
                         "WHERE D.ID_ABERTURA_CAIXA = :ID_ABERTURA\n"
                         "  AND D.ATIVO = TRUE\n"
                         "ORDER BY D.DATA DESC, D.HORA DESC, D.ID DESC"),
          idAbertura, 0, false, QStringLiteral("despesas"), QStringLiteral("Erro ao listar as despesas do caixa!"));
}

// The amount column must keep the name VALOR, since SomaValor finds it by its header.
void TCaixaMovimentoModel::sangrias(QStandardItemModel& dados, int idAbertura)
{
    Lista(FConexao, dados,
          QStringLiteral("SELECT S.ID, S.DATA, S.HORA, S.DESCR, S.VALOR\n"
                         "FROM SANGRIAS S\n"
                         "WHERE S.ID_ABERTURA_CAIXA = :ID_ABERTURA\n"
                         "  AND S.ATIVO = TRUE\n"
                         "ORDER BY S.DATA DESC, S.HORA DESC, S.ID DESC"),
          idAbertura, 0, false, QStringLiteral("sangrias"), QStringLiteral("Erro ao listar as sangrias do caixa!"));
}

Currency TCaixaMovimentoModel::fundoTroco(int idAbertura)
{
    Currency troco;
    PosComum::TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        q.SetSQL(QStringLiteral("SELECT COALESCE(TROCO, 0) AS TROCO FROM ABERTURAS_CAIXAS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idAbertura);
        q.Open();
        // An unknown opening returns no row, so the field is read only when there is one;
        // otherwise troco keeps its default.
        if (!q.IsEmpty()) troco = q.FieldByName(QStringLiteral("TROCO")).AsCurrency();
        q.Close();
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseCaixaMovimentoModel, QStringLiteral("fundoTroco"), __LINE__,
              QStringLiteral("Erro ao buscar o fundo de troco da abertura!"), TextoErro(e));
    }
    return troco;
}

// Runs on a connection and transaction of its own, so the one given to DefinirConexao has no
// influence on this list.
QStringList TCaixaMovimentoModel::notasPendentes(int idAbertura)
{
    QStringList notas;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT N.MODELO, N.NNF, N.SITUACAO, N.ID_VENDA, COALESCE(N.CSTAT, 0) AS CSTAT,\n"
                                "       COALESCE(N.XMOTIVO, '') AS XMOTIVO\n"
                                "FROM NF N\n"
                                "JOIN VENDAS V ON V.ID = N.ID_VENDA\n"
                                "WHERE V.ID_ABERTURA_CAIXA = :ID_ABERTURA\n"
                                "  AND V.ATIVO = TRUE\n"
                                "  AND N.SITUACAO IN (0, 1, 3)\n"
                                "ORDER BY N.MODELO DESC, N.NNF, N.ID"));
        q.ParamByName(QStringLiteral("ID_ABERTURA")).SetInteger(idAbertura);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const int situacao = q.FieldByName(QStringLiteral("SITUACAO")).AsInteger();
            // The query lets only 0, 1 and 3 through, so the last branch stands for 3. Another
            // code in the IN list would need its own branch here, or it would be reported as
            // rejected.
            const QString estado = situacao == 0   ? QStringLiteral("em RASCUNHO (não transmitida)")
                                   : situacao == 1 ? QStringLiteral("TRANSMITINDO (resposta não registrada)")
                                                   : QStringLiteral("REJEITADA");
            // Model 55 is written as NF-e and any other as NFC-e. A finished line reads, for
            // example, "NF-e nº 12 da venda nº 340: REJEITADA".
            QString linha = QStringLiteral("%1 nº %2 da venda nº %3: %4")
                                .arg(q.FieldByName(QStringLiteral("MODELO")).AsInteger() == 55 ? QStringLiteral("NF-e")
                                                                                            : QStringLiteral("NFC-e"))
                                .arg(q.FieldByName(QStringLiteral("NNF")).AsInteger())
                                .arg(q.FieldByName(QStringLiteral("ID_VENDA")).AsInteger())
                                .arg(estado);
            const QString motivo = q.FieldByName(QStringLiteral("XMOTIVO")).AsString().trimmed();
            // Only a rejected invoice shows its reason, and one made of blanks counts as empty
            // after the trim. motivo is filled in last, so a percent sign followed by a digit in
            // its text is not taken for a placeholder.
            if (situacao == 3 && !motivo.isEmpty())
                linha += QStringLiteral(" (%1 - %2)").arg(q.FieldByName(QStringLiteral("CSTAT")).AsInteger()).arg(motivo);
            notas << linha;
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseCaixaMovimentoModel, QStringLiteral("notasPendentes"), __LINE__,
              QStringLiteral("Erro ao listar as notas pendentes do caixa!"), TextoErro(e));
    }
    return notas;
}

// Takes no opening: both queries look at everything active and not yet invoiced, whichever
// register is asking. Tables come first and orders after them in the same list, which is empty
// only when neither query returns a row. Like notasPendentes, it uses its own connection.
QStringList TCaixaMovimentoModel::consumoAberto()
{
    QStringList abertos;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT MESA, COUNT(ID) AS QTD, COALESCE(SUM(TOTAL), 0) AS TOTAL\n"
                                "FROM MESA_ITENS WHERE ATIVO = TRUE AND FATURADO = FALSE\n"
                                "GROUP BY MESA ORDER BY MESA"));
        q.Open();
        // The table number is padded with zeros to at least two digits: 7 gives "Mesa 07", 12
        // gives "Mesa 12" and 105 stays whole.
        for (q.First(); !q.Eof(); q.Next())
            abertos << QStringLiteral("Mesa %1: %2 item(ns), R$ %3")
                           .arg(q.FieldByName(QStringLiteral("MESA")).AsInteger(), 2, 10, QLatin1Char('0'))
                           .arg(q.FieldByName(QStringLiteral("QTD")).AsInteger())
                           .arg(q.FieldByName(QStringLiteral("TOTAL")).AsCurrency().ParaTextoBR());
        // The same query object runs the next statement, so this result is closed before its SQL
        // is replaced.
        q.Close();
        // Pedidos (não orçamentos) ativos com item por faturar.
        q.SetSQL(QStringLiteral("SELECT P.ID, C.RAZAO, COUNT(I.ID) AS QTD, COALESCE(SUM(I.TOTAL), 0) AS TOTAL\n"
                                "FROM PEDIDOS P\n"
                                "JOIN CLIENTES C ON C.ID = P.ID_CLIENTE\n"
                                "JOIN PEDIDO_ITENS I ON I.ID_PEDIDO = P.ID\n"
                                "WHERE P.TIPO = 1 AND P.ATIVO = TRUE AND I.ATIVO = TRUE AND I.FATURADO = FALSE\n"
                                "GROUP BY P.ID, C.RAZAO ORDER BY P.ID"));
        q.Open();
        // An order with three active items, one of them invoiced, is listed with two items and the
        // total of those two. Once all are invoiced the join leaves no group, and the order drops
        // out of the list.
        for (q.First(); !q.Eof(); q.Next())
            abertos << QStringLiteral("Pedido nº %1 (%2): %3 item(ns), R$ %4")
                           .arg(q.FieldByName(QStringLiteral("ID")).AsInteger())
                           .arg(q.FieldByName(QStringLiteral("RAZAO")).AsString().trimmed())
                           .arg(q.FieldByName(QStringLiteral("QTD")).AsInteger())
                           .arg(q.FieldByName(QStringLiteral("TOTAL")).AsCurrency().ParaTextoBR());
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseCaixaMovimentoModel, QStringLiteral("consumoAberto"), __LINE__,
                        QStringLiteral("Erro ao listar as mesas e os pedidos em aberto!"), TextoErro(e));
    }
    return abertos;
}

// One pass over the payments fills both sums: in a form with payments of 103 (fine and interest
// included) and -20, RECEITAS is 103 and ESTORNOS is 20. The join with CLIENTES supplies no
// column, but it keeps the same rows as the two lists, which also join it.
QList<TTotalForma> TCaixaMovimentoModel::totaisPorForma(int idAbertura)
{
    QList<TTotalForma> formas;
    PosComum::TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // As mesmas linhas das receitas e dos estornos, somadas por forma.
        q.SetSQL(QStringLiteral("SELECT F.ID, F.DESCR,\n"
                                "       COALESCE(SUM(CASE WHEN PG.VALOR > 0 AND PG.ID_FORMA_PAGAMENTO <> %1\n"
                                "                         THEN PG.VALOR + COALESCE(PG.MULTA, 0) + COALESCE(PG.JUROS, 0)\n"
                                "                         ELSE 0 END), 0) AS RECEITAS,\n"
                                "       COALESCE(SUM(CASE WHEN PG.VALOR < 0 THEN ABS(PG.VALOR) ELSE 0 END), 0) AS ESTORNOS\n"
                                "FROM PAGAMENTOS PG\n"
                                "JOIN VENDAS V ON V.ID = PG.ID_VENDA\n"
                                "JOIN CLIENTES C ON C.ID = V.ID_CLIENTE\n"
                                "JOIN FORMAS_PAGAMENTO F ON F.ID = PG.ID_FORMA_PAGAMENTO\n"
                                "WHERE PG.ID_ABERTURA_CAIXA = :ID_ABERTURA\n"
                                "  AND PG.ATIVO = TRUE\n"
                                "  AND V.ATIVO = TRUE\n"
                                "  AND PG.VALOR <> 0\n"
                                "GROUP BY F.ID, F.DESCR\n"
                                "ORDER BY F.ID")
                     .arg(FormasPagamento::SemPagamento));
        q.ParamByName(QStringLiteral("ID_ABERTURA")).SetInteger(idAbertura);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            TTotalForma f;
            f.ID = q.FieldByName(QStringLiteral("ID")).AsInteger();
            f.Descricao = q.FieldByName(QStringLiteral("DESCR")).AsString().trimmed();
            f.Receitas = q.FieldByName(QStringLiteral("RECEITAS")).AsCurrency();
            f.Estornos = q.FieldByName(QStringLiteral("ESTORNOS")).AsCurrency();
            // A form can come back with both sums at zero, as when its only payments are positive
            // ones of SemPagamento, which the first CASE counts as 0. Such a form is left out.
            if (!f.Receitas.EhZero() || !f.Estornos.EhZero()) formas << f;
        }
        q.Close();
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseCaixaMovimentoModel, QStringLiteral("totaisPorForma"), __LINE__,
                        QStringLiteral("Erro ao somar o caixa por forma de pagamento!"), TextoErro(e));
    }
    return formas;
}

// The new model starts with a null FConexao, so its reads open their own connections until
// DefinirConexao is called.
std::shared_ptr<ICaixaMovimentoModel> NovoCaixaMovimentoModel()
{
    return NovaInstancia<ICaixaMovimentoModel, TCaixaMovimentoModel>();
}

// Finds the column by its header text, so it works for each of the four lists although VALOR sits
// at a different position in them. A model without that column gives zero.
Currency SomaValor(const QStandardItemModel& dados)
{
    int c = -1;
    for (int i = 0; i < dados.columnCount(); ++i)
        if (dados.headerData(i, Qt::Horizontal).toString() == QLatin1String("VALOR")) c = i;
    Currency s;
    if (c < 0) return s;
    // Missing cells are skipped, and text that DeTexto cannot convert counts as zero instead of
    // stopping the sum.
    for (int r = 0; r < dados.rowCount(); ++r)
        if (dados.item(r, c)) s += Currency::DeTexto(dados.item(r, c)->data(Qt::EditRole).toString()).value_or(Currency());
    return s;
}

// With conexao set, all six reads go through the caller's connection and can see what its
// transaction has already written. With null, each read stands alone, so a payment saved between
// two of them may be in one figure and not in another.
TTotaisCaixa TotaisCaixa(int idAbertura, TQuorDB* conexao)
{
    auto m = NovoCaixaMovimentoModel();
    m->DefinirConexao(conexao);
    TTotaisCaixa t;
    // One model serves all four lists, so each total must be taken before the next call refills
    // it. This also needs every copy to replace the earlier rows rather than append to them.
    QStandardItemModel d;
    m->receitas(d, idAbertura, 0);
    t.Receitas = SomaValor(d);
    m->estornos(d, idAbertura, 0);
    t.Estornos = SomaValor(d);
    m->despesas(d, idAbertura);
    t.Despesas = SomaValor(d);
    m->sangrias(d, idAbertura);
    t.Sangrias = SomaValor(d);
    t.Troco = m->fundoTroco(idAbertura);
    t.Formas = m->totaisPorForma(idAbertura);
    return t;
}

// Counts cash only, whereas EmCaixa counts every form. With a fund of 100, cash receipts of 250,
// cash refunds of 20, expenses of 30 and withdrawals of 150, the drawer should hold 100 + 230 - 30
// - 150 = 150. Nothing stops the result from going negative.
Currency TTotaisCaixa::DinheiroEmGaveta() const
{
    Currency dinheiro;
    // If cash had no movement there is no entry for it in Formas, and dinheiro stays at its
    // default.
    for (const TTotalForma& f : Formas)
        if (f.ID == FormasPagamento::Dinheiro) dinheiro += f.Liquido();
    return Troco + dinheiro - Despesas - Sangrias;
}

// Uses the net amount, so a form with 103 received and 20 refunded shows 83. The order of the list
// is kept, and an empty list gives no lines.
QStringList LinhasPorForma(const QList<TTotalForma>& formas)
{
    QStringList l;
    for (const TTotalForma& f : formas) l << f.Descricao + QStringLiteral(": R$ ") + f.Liquido().ParaTextoBR();
    return l;
}
