/*
 * Builds the SQL conditions, texts and row locks that keep money movements out of a cash register
 * session that is already closed. Most paths meet in Trava, which locks the ABERTURAS_CAIXAS row
 * in the caller's transaction and confirms it is open; the refusal texts and closed-register
 * lookups serve the paths that fail there. A thread-local map, filled only while a TTravaUnica
 * exists for the connection, remembers locks and new sales so that later steps of the transaction
 * skip repeated queries. TUsoConexao decides who owns the connection and transaction, and
 * RepeteNoConflito reruns a whole operation after a lock conflict.
 */
#include "pos/model.pos_comum.h"

#include "data/QuorTypes.h"
#include "data/QuorCodigosVenda.h"
#include "data/QuorComandos.h"
#include "data/QuorDB.h"
#include "issuing/nfe/model.nf_comum.h"

#include <algorithm>
#include <map>
#include <set>

namespace PosComum {

// colunaVenda is pasted into the SQL, so it must be a column name from code, qualified with the
// outer alias: a bare ID would bind to NF inside the subquery. A sale with no NF row passes the
// condition.
QString SemDocumentoFiscalDaVenda(const QString& colunaVenda)
{
    return QStringLiteral("NOT EXISTS(SELECT 1 FROM NF N WHERE N.ID_VENDA = ") + colunaVenda +
           QStringLiteral("\n  AND (N.SITUACAO IN (1, 2, 7) OR EXISTS(SELECT 1 FROM NF_ENVIOS E\n"
                          "    WHERE E.ID_NF = N.ID AND E.RESULTADO IN (0, 4))))");
}

QString TCaixaFechado::Texto() const
{
    QString r = QStringLiteral("caixa nº %1 (PDV %2), FECHADO").arg(ID).arg(PDV);
    // Date and time are left out separately when invalid, which is how LeCaixaFechado leaves them
    // for NULL columns.
    if (Data.isValid()) r += QStringLiteral(" em ") + Data.toString(QStringLiteral("dd/MM/yyyy"));
    if (Hora.isValid()) r += QStringLiteral(" às ") + Hora.toString(QStringLiteral("HH:mm"));
    return r;
}

namespace {

// Expects the columns in the order ID, PDV, DATA_FECHAMENTO, HORA_FECHAMENTO and reads just the
// first row. With no row the result keeps ID 0, which Fechado() reports as "not closed".
TCaixaFechado LeCaixaFechado(TQuorQuery& q)
{
    TCaixaFechado c;
    q.Open();
    if (!q.IsEmpty()) {
        c.ID = q.Fields(0).AsInteger();
        c.PDV = q.Fields(1).AsInteger();
        if (!q.Fields(2).IsNull()) c.Data = q.Fields(2).AsDate();
        if (!q.Fields(3).IsNull()) c.Hora = q.Fields(3).AsTime();
    }
    q.Close();
    return c;
}

} // namespace

namespace {

// Nome da tabela: constante daqui, nunca texto de fora.
QString TabelaDaLinha(TLinhaDoCaixa tabela)
{
    return tabela == TLinhaDoCaixa::Pagamento ? QStringLiteral("PAGAMENTOS")
           : tabela == TLinhaDoCaixa::Sangria ? QStringLiteral("SANGRIAS")
                                              : QStringLiteral("DESPESAS");
}

// O que vale por conexão com um TTravaUnica aberto (só na thread que o
// abriu: cada conexão é usada por uma thread): os caixas já travados e as
// vendas incluídas na transação, ainda sem linha de 0,00.
struct TLembrancas {
    std::set<int> caixas;
    std::set<int> vendasNovas;
};
// Keyed by the connection's address. An entry exists only between the constructor and destructor
// of a TTravaUnica; without one, the functions that remember or forget do nothing and each lock
// request goes to the database.
thread_local std::map<const TQuorDB*, TLembrancas> TravasLembradas;

bool JaTravado(const TQuorDB& db, int idCaixa)
{
    // find, not operator[]: creating an entry here would make locks be remembered outside a
    // TTravaUnica and outlive their transaction.
    const auto it = TravasLembradas.find(&db);
    return it != TravasLembradas.end() && it->second.caixas.count(idCaixa) > 0;
}

void LembraTrava(const TQuorDB& db, int idCaixa)
{
    const auto it = TravasLembradas.find(&db);
    if (it != TravasLembradas.end()) it->second.caixas.insert(idCaixa);
}

// O caixa dado como ele está, quando não está aberto (lido na transação de
// quem chama, só no caminho da recusa).
TCaixaFechado CaixaComoEsta(TQuorDB& db, int idCaixa)
{
    // The query has no ABERTO filter because Trava calls this after finding no open row with the
    // ID: a row found here is taken as closed, and no row means the register does not exist.
    TQuorQuery& q = ComandoSQL(db,
                               QStringLiteral("SELECT A.ID, A.PDV, A.DATA_FECHAMENTO, A.HORA_FECHAMENTO\n"
                                              "FROM ABERTURAS_CAIXAS A WHERE A.ID = :ID"),
                               db.Query2);
    q.ParamByName(QStringLiteral("ID")).SetInteger(idCaixa);
    return LeCaixaFechado(q);
}

} // namespace

namespace {

// The lock query filters on ABERTO = TRUE, so a returned row proves two things at once: the
// register is open and its row is now locked. No row means closed or nonexistent, and nothing is
// locked.
bool Trava(TQuorDB& db, int idCaixa, TCaixaFechado* fechado, bool esperando)
{
    // Cleared first so that a caller reusing the variable does not read the register of an earlier
    // refusal.
    if (fechado) *fechado = TCaixaFechado();
    // A remembered lock is enough: while this transaction holds the row, another station cannot
    // close the register. An ID of 0 or less skips the database and is refused with fechado empty.
    if (idCaixa > 0 && JaTravado(db, idCaixa)) return true;
    bool aberto = false;
    if (idCaixa > 0) {
        TQuorQuery& q = ComandoSQL(db,
                                   QStringLiteral("SELECT A.ID FROM ABERTURAS_CAIXAS A\n"
                                                  "WHERE A.ID = :ID AND A.ABERTO = TRUE\n"
                                                  "WITH LOCK"),
                                   db.Query2);
        q.ParamByName(QStringLiteral("ID")).SetInteger(idCaixa);
        // The two public variants differ only here: OpenRelativo waits for the row inside the
        // transaction, while Open lets the conflict rise to the caller.
        if (esperando)
            q.OpenRelativo();
        else
            q.Open();
        aberto = !q.IsEmpty();
        q.Close();
    }
    if (aberto) {
        LembraTrava(db, idCaixa);
        return true;
    }
    // The extra query runs only on refusal, and only when the caller wants to know which register
    // was closed.
    if (fechado && idCaixa > 0) *fechado = CaixaComoEsta(db, idCaixa);
    return false;
}

} // namespace

bool TravaCaixa(TQuorDB& db, int idCaixa, TCaixaFechado* fechado)
{
    return Trava(db, idCaixa, fechado, false);
}

bool TravaCaixaEsperando(TQuorDB& db, int idCaixa, TCaixaFechado* fechado)
{
    return Trava(db, idCaixa, fechado, true);
}

int CaixaDaVenda(TQuorDB& db, int idVenda)
{
    TQuorQuery& q = ComandoSQL(db, QStringLiteral("SELECT V.ID_ABERTURA_CAIXA FROM VENDAS V WHERE V.ID = :ID"), db.Query2);
    q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
    q.Open();
    // A missing sale and a sale with a NULL register both give 0, which TravaCaixa refuses as not
    // open.
    const int caixa = q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return caixa;
}

// Keep one scope per connection at a time: this replaces an existing entry with an empty one, and
// the destructor erases the entry whoever created it.
TTravaUnica::TTravaUnica(TQuorDB& db) : m_db(db)
{
    TravasLembradas[&m_db] = TLembrancas();
}

// Must run on the thread that built the object, since the map is thread-local. Afterwards
// TravaCaixa asks the database again, as the next transaction needs.
TTravaUnica::~TTravaUnica()
{
    TravasLembradas.erase(&m_db);
}

QString TextoCaixaNaoAberto(int idCaixa, const TCaixaFechado& fechado, const QString& naoGravado)
{
    // With no closed register read, the number comes from idCaixa; otherwise fechado.Texto()
    // supplies number, terminal and closing time.
    if (!fechado.Fechado())
        return QStringLiteral("O caixa nº %1 não existe: %2.\r\nAbra o caixa do terminal e faça de novo.")
            .arg(idCaixa)
            .arg(naoGravado);
    return QStringLiteral("O %1 não recebe mais lançamentos (o fechamento dele conferiu o que entrou e saiu): %2.\r\n"
                          "Abra o caixa do terminal, se ainda não estiver aberto, e faça de novo: a correção entra "
                          "no caixa aberto.")
        .arg(fechado.Texto(), naoGravado);
}

void LembraVendaNova(const TQuorDB& db, int idVenda)
{
    const auto it = TravasLembradas.find(&db);
    if (it != TravasLembradas.end()) it->second.vendasNovas.insert(idVenda);
}

// Call it when the 0,00 row is written. If the sale stayed remembered, TiraSemPagamentoDaVenda
// would return early and leave that row beside the real payment.
void EsqueceVendaNova(const TQuorDB& db, int idVenda)
{
    const auto it = TravasLembradas.find(&db);
    if (it != TravasLembradas.end()) it->second.vendasNovas.erase(idVenda);
}

// On return the register stays locked until the caller's transaction ends. On the exception,
// undoing what was already written is up to the caller.
void ExigeCaixaAberto(TQuorDB& db, int idCaixa, const QString& naoGravado)
{
    TCaixaFechado fechado;
    if (!TravaCaixa(db, idCaixa, &fechado)) throw ECaixaNaoAberto(TextoCaixaNaoAberto(idCaixa, fechado, naoGravado));
}

namespace {

// O ID do caixa em que a linha conta; 0 quando ela não existe.
int CaixaDaLinha(TQuorDB& db, TLinhaDoCaixa tabela, int id)
{
    // The table name goes in through arg because SQL parameters cannot stand for identifiers;
    // TabelaDaLinha yields only fixed names.
    TQuorQuery& q = ComandoSQL(
        db, QStringLiteral("SELECT L.ID_ABERTURA_CAIXA FROM %1 L WHERE L.ID = :ID").arg(TabelaDaLinha(tabela)),
        db.Query2);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    const int caixa = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return caixa;
}

} // namespace

// Reads the row's register without a lock, then locks that register. An empty answer also covers a
// row that does not exist, so it does not prove there is something to change.
TCaixaFechado TravaCaixaDaLinha(TQuorDB& db, TLinhaDoCaixa tabela, int id)
{
    const int caixa = CaixaDaLinha(db, tabela, id);
    TCaixaFechado fechado;
    if (caixa > 0) TravaCaixa(db, caixa, &fechado);
    return fechado;
}

// UNION drops repeated registers, and inactive payments count here too, unlike in
// CaixaFechadoDaVenda.
TCaixaFechado TravaCaixasDaVenda(TQuorDB& db, int idVenda)
{
    TQuorQuery& q = ComandoSQL(
        db,
        QStringLiteral("SELECT V.ID_ABERTURA_CAIXA FROM VENDAS V WHERE V.ID = :ID\n"
                       "UNION\n"
                       "SELECT P.ID_ABERTURA_CAIXA FROM PAGAMENTOS P WHERE P.ID_VENDA = :ID_P"),
        db.Query2);
    q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
    q.ParamByName(QStringLiteral("ID_P")).SetInteger(idVenda);
    q.Open();
    QList<int> caixas;
    for (q.First(); !q.Eof(); q.Next()) caixas << q.Fields(0).AsInteger();
    q.Close();
    // Ascending order makes two transactions that touch the same registers lock them in the same
    // sequence, so neither holds what the other waits for. Registers 7 and 4 are locked as 4, then
    // 7.
    std::sort(caixas.begin(), caixas.end());
    TCaixaFechado primeiro;
    for (int caixa : caixas) {
        TCaixaFechado fechado;
        // The loop goes on after a closed register, so the remaining open ones are still locked;
        // the answer is the closed one with the lowest ID. A nonexistent register leaves fechado
        // empty and is ignored.
        if (!TravaCaixa(db, caixa, &fechado) && fechado.Fechado() && !primeiro.Fechado()) primeiro = fechado;
    }
    return primeiro;
}

QString RecusaDoCaixa(TQuorDB& db, TLinhaDoCaixa tabela, int modo, int caixa, int id, int pdv)
{
    const QString nome = tabela == TLinhaDoCaixa::Sangria ? QStringLiteral("sangria") : QStringLiteral("despesa");
    if (modo == 1) {
        // Fechado entre a procura e a trava: como se não houvesse caixa aberto.
        if (TravaCaixa(db, caixa)) return QString();
        return QStringLiteral("Não há caixa aberto no terminal (PDV %1). Abra o caixa antes de lançar %2s!")
            .arg(pdv)
            .arg(nome);
    }
    // Other modes are let through with an empty text and without a lock.
    if (modo < 2 || modo > 4) return QString();
    // A linha de um caixa já fechado não muda mais: o fechamento conferiu o
    // caixa com ela. A correção é um lançamento novo no caixa aberto.
    const TCaixaFechado fechado = TravaCaixaDaLinha(db, tabela, id);
    return fechado.Fechado() ? AvisoLinhaDeCaixaFechado(tabela, id, fechado) : QString();
}

QString AvisoLinhaDeCaixaFechado(TLinhaDoCaixa tabela, int id, const TCaixaFechado& fechado)
{
    const QString nome = tabela == TLinhaDoCaixa::Sangria ? QStringLiteral("sangria") : QStringLiteral("despesa");
    return QStringLiteral("A %1 (ID %2) é do %3: o fechamento daquele caixa conferiu este valor, e ela não muda "
                          "mais (nem é excluída ou restaurada). Nada foi alterado.\r\n"
                          "A correção entra no caixa aberto: lance uma %1 nova com a diferença.")
        .arg(nome)
        .arg(id)
        .arg(fechado.Texto());
}

// Reads without locking, so the answer can be outdated by the time of a later write;
// TravaCaixaDaLinha is the one that holds the register.
TCaixaFechado CaixaFechadoDaLinha(TQuorDB& db, TLinhaDoCaixa tabela, int id)
{
    // IS NOT TRUE also matches a NULL in ABERTO, which = FALSE would miss. The inner JOIN leaves
    // out a row without a register.
    TQuorQuery& q = ComandoSQL(db,
                               QStringLiteral("SELECT A.ID, A.PDV, A.DATA_FECHAMENTO, A.HORA_FECHAMENTO FROM %1 L\n"
                                              "JOIN ABERTURAS_CAIXAS A ON A.ID = L.ID_ABERTURA_CAIXA\n"
                                              "WHERE L.ID = :ID AND A.ABERTO IS NOT TRUE")
                                   .arg(TabelaDaLinha(tabela)),
                               db.Query2);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    return LeCaixaFechado(q);
}

TCaixaFechado CaixaFechadoDaVenda(TQuorDB& db, int idVenda)
{
    TQuorQuery& q = ComandoSQL(
        db,
        QStringLiteral("SELECT FIRST 1 A.ID, A.PDV, A.DATA_FECHAMENTO, A.HORA_FECHAMENTO FROM ABERTURAS_CAIXAS A\n"
                       "WHERE A.ABERTO IS NOT TRUE\n"
                       "  AND (A.ID = (SELECT V.ID_ABERTURA_CAIXA FROM VENDAS V WHERE V.ID = :ID)\n"
                       "    OR A.ID IN (SELECT P.ID_ABERTURA_CAIXA FROM PAGAMENTOS P\n"
                       "                WHERE P.ID_VENDA = :ID_P AND P.ATIVO = TRUE))\n"
                       "ORDER BY A.ID"),
        db.Query2);
    q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
    q.ParamByName(QStringLiteral("ID_P")).SetInteger(idVenda);
    return LeCaixaFechado(q);
}

// A NULL column or an unknown register matches no row in the subquery, so the condition holds for
// it. The column must not use the alias AF, which is taken inside.
QString NoCaixaAberto(const QString& colunaCaixa)
{
    return QStringLiteral("NOT EXISTS(SELECT 1 FROM ABERTURAS_CAIXAS AF WHERE AF.ID = ") + colunaCaixa +
           QStringLiteral(" AND AF.ABERTO IS NOT TRUE)");
}

// Same rule as CaixaFechadoDaVenda, as a filter: the sale's own register plus those of active
// payments. It is two conditions joined by AND without outer parentheses, so wrap it before
// combining it with OR or NOT.
QString VendaSemCaixaFechado(const QString& colunaVenda)
{
    return QStringLiteral("NOT EXISTS(SELECT 1 FROM VENDAS VF JOIN ABERTURAS_CAIXAS AF ON AF.ID = VF.ID_ABERTURA_CAIXA\n"
                          "    WHERE VF.ID = ") +
           colunaVenda +
           QStringLiteral(" AND AF.ABERTO IS NOT TRUE)\n"
                          "  AND NOT EXISTS(SELECT 1 FROM PAGAMENTOS PF JOIN ABERTURAS_CAIXAS AF ON AF.ID = PF.ID_ABERTURA_CAIXA\n"
                          "    WHERE PF.ID_VENDA = ") +
           colunaVenda + QStringLiteral(" AND PF.ATIVO = TRUE AND AF.ABERTO IS NOT TRUE)");
}

void TiraSemPagamentoDaVenda(TQuorDB& db, int idVenda)
{
    // A venda incluída nesta transação, sem linha de 0,00 gravada depois: não
    // há o que tirar (nenhuma outra conexão a vê antes da confirmação).
    {
        const auto it = TravasLembradas.find(&db);
        if (it != TravasLembradas.end() && it->second.vendasNovas.count(idVenda) > 0) return;
    }
    // Os caixas das linhas de 0,00 da venda: a linha sai só do caixa aberto,
    // travado como qualquer gravação nele (um fechamento em outra estação
    // espera esta transação, ou esta encontra o caixa fechado e a linha fica).
    TQuorQuery& l = ComandoSQL(db,
                               QStringLiteral("SELECT DISTINCT COALESCE(P.ID_ABERTURA_CAIXA, 0) FROM PAGAMENTOS P\n"
                                              "WHERE P.ID_VENDA = :ID_VENDA AND P.ID_FORMA_PAGAMENTO = %1")
                                   .arg(FormasPagamento::SemPagamento),
                               db.Query2);
    l.ParamByName(QStringLiteral("ID_VENDA")).SetInteger(idVenda);
    l.Open();
    QList<int> caixas;
    for (l.First(); !l.Eof(); l.Next()) caixas << l.Fields(0).AsInteger();
    l.Close();
    // Same ascending lock order as in TravaCaixasDaVenda. With registers 0, 4 and 7, and 7 closed,
    // the rows of 0 and 4 are deleted and that of 7 stays.
    std::sort(caixas.begin(), caixas.end());
    for (int caixa : caixas) {
        // Linha sem caixa não conta em caixa nenhum: sai como antes.
        if (caixa > 0 && !TravaCaixa(db, caixa)) continue;
        // The COALESCE must match the one in the search above: it is what lets CAIXA = 0 reach the
        // rows whose register is NULL.
        TQuorQuery& q = ComandoSQL(db,
                                   QStringLiteral("DELETE FROM PAGAMENTOS P WHERE P.ID_VENDA = :ID_VENDA AND "
                                                  "P.ID_FORMA_PAGAMENTO = %1\n  AND COALESCE(P.ID_ABERTURA_CAIXA, 0) = :CAIXA")
                                       .arg(FormasPagamento::SemPagamento),
                                   db.Query2);
        q.ParamByName(QStringLiteral("ID_VENDA")).SetInteger(idVenda);
        q.ParamByName(QStringLiteral("CAIXA")).SetInteger(caixa);
        q.ExecSQL();
        q.Close();
    }
}

// The operation must be repeatable from the start, opening and undoing its own transaction on each
// run. A false result is returned as it is; only an exception leads to another try.
bool RepeteNoConflito(TQuorDB* emprestada, const std::function<bool()>& operacao)
{
    // Lives outside the loop so that the wait limit covers the attempts together instead of
    // restarting with each one.
    TEsperaConflito espera;
    for (;;) {
        try {
            return operacao();
        } catch (const std::exception& e) {
            if (emprestada || !espera.TentaDeNovo(e)) throw;
        }
        // Pauses after the failed attempt has unwound, so the transaction it held in scope is
        // already gone while other stations finish.
        espera.Pausa();
    }
}

// The database does the sum, so no stale value read earlier is written back: from 10, changes of
// -3 and -2 by two stations leave 5.
void AjustaEstoque(TQuorDB& db, int idProduto, Currency delta)
{
    TQuorQuery& q = ComandoSQL(db, QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = ESTOQUE + :DELTA WHERE ID = :ID"), db.Query2);
    q.ParamByName(QStringLiteral("DELTA")).SetCurrency(delta);
    q.ParamByName(QStringLiteral("ID")).SetInteger(idProduto);
    q.ExecSQLRelativo();
    q.Close();
}

// A borrowed connection leaves m_transacao null, and that is what turns Confirma and Desfaz into
// no-ops for it.
TUsoConexao::TUsoConexao(TQuorDB* externa)
{
    if (externa) {
        m_db = externa;
    } else {
        m_db = new TQuorDB();
        m_propria = true;
        m_transacao = std::make_unique<TTransacao>(*m_db);
    }
}

TUsoConexao::TUsoConexao(TQuorDB* externa, TSoLeitura)
{
    if (externa) {
        m_db = externa;
    } else {
        m_db = new TQuorDB(SoLeitura);
        m_propria = true;
        m_transacao = std::make_unique<TTransacao>(*m_db);
    }
}

TUsoConexao::~TUsoConexao()
{
    // A transação sai antes da conexão que ela usa.
    m_transacao.reset();
    if (m_propria) delete m_db;
}

void TUsoConexao::Confirma()
{
    if (m_transacao) m_transacao->Confirma();
}

void TUsoConexao::Desfaz()
{
    if (m_transacao) m_transacao->Desfaz();
}

int CaixaAbertoDoPDV(TQuorDB& db, int pdv)
{
    TQuorQuery& q = ComandoSQL(db,
                               QStringLiteral("SELECT FIRST 1 ID FROM ABERTURAS_CAIXAS\n"
                                              "WHERE ABERTO = TRUE AND PDV = :PDV\n"
                                              "ORDER BY ID DESC"),
                               db.Query);
    q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
    q.Open();
    const int id = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("ID")).AsInteger();
    q.Close();
    return id;
}

// Uses the same choice of register as CaixaAbertoDoPDV, the highest open ID. travado starts false
// so that the early return and an exception both report no lock.
int CaixaAbertoDoPDVTravado(TQuorDB& db, int pdv, bool& travado)
{
    travado = false;
    TQuorQuery& q = ComandoSQL(db,
                               QStringLiteral("SELECT FIRST 1 ID FROM ABERTURAS_CAIXAS\n"
                                              "WHERE ABERTO = TRUE AND PDV = :PDV\n"
                                              "ORDER BY ID DESC\n"
                                              "WITH LOCK"),
                               db.Query);
    q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
    try {
        q.Open();
    } catch (const std::exception& e) {
        // O caixa preso por outra estação: achado sem a trava (o comando que
        // falhou não deixou nada na transação).
        q.Close();
        // Only a lock conflict falls back to the search without a lock; other database errors rise
        // unchanged.
        if (!TQuorDB::ConflitoDeBloqueio(e)) throw;
        return CaixaAbertoDoPDV(db, pdv);
    }
    const int id = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    travado = id > 0;
    return id;
}

// Call it only when CaixaAbertoDoPDVTravado answered travado = true in this transaction:
// TravaCaixa trusts the memory and skips both the lock and the check that the register is open.
void LembraCaixaTravado(const TQuorDB& db, int idCaixa)
{
    if (idCaixa > 0) LembraTrava(db, idCaixa);
}

QDateTime AgoraDoCaixa()
{
    return NFComum::AgoraNaUFDaEmpresa();
}

// For a date and time that belong together use PoeAgoraDoCaixa: separate calls for day and hour
// may fall on either side of midnight.
QDate HojeDoCaixa()
{
    return AgoraDoCaixa().date();
}

void PoeAgoraDoCaixa(TQuorQuery& q, const QString& data, const QString& hora)
{
    NFComum::PoeAgoraNaUF(q, data, hora);
}

} // namespace PosComum
