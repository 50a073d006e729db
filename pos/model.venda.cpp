/*
 * Records sales in VENDAS and works out, from their items, payments, parcelas and estornos, what
 * each one is worth, has received and still owes. grava inserts the sale as unpaid, and reanalisa
 * must run after the related rows change, because PAGA, ESTORNADO, DEVOLVIDA and ID_TIPO_VENDA are
 * stored copies of what those rows say. The database methods work through a TUsoConexao built on
 * FConexao, the pointer left by DefinirConexao, and confirm it on their successful path. Payments
 * marked ESTORNO_VENDA are kept out of the received totals and reported separately. The free
 * functions near the middle turn the result of dadosEstorno into text and into the balance due.
 */
#include "pos/model.venda.h"

#include "data/QuorCodigosVenda.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "data/QuorEstornoVenda.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "pos/model.pos_comum.h"

#include <QStandardItemModel>
#include <algorithm>

using namespace PosComum;

namespace {

const QString ClasseVendaModel = QStringLiteral("TVendaModel");

// Items are summed per sale before the join, so that joining payments as well does not multiply
// rows: two items of 10 and three payments joined directly would add up to 60 instead of 20. The
// fragment expects the sale under the alias V. A sale without items gets NULL here, so its users
// need COALESCE or a SUM that skips it.
const QString JuncaoItens = QStringLiteral("LEFT JOIN (SELECT ID_VENDA, SUM(TOTAL) AS VALOR\n"
                                           "           FROM VENDA_ITENS GROUP BY ID_VENDA) I ON I.ID_VENDA = V.ID\n");
// O que a venda recebeu: os pagamentos ativos, fora os estornos dela (o
// estorno de uma venda de caixa fechado é uma entrada do caixa aberto, e a
// venda o guarda à parte em ESTORNADO).
const QString JuncaoPagos =
    QStringLiteral("LEFT JOIN (SELECT ID_VENDA, SUM(VALOR) AS PAGO\n"
                   "           FROM PAGAMENTOS WHERE ATIVO = TRUE AND ESTORNO_VENDA IS NOT TRUE\n"
                   "           GROUP BY ID_VENDA) P ON P.ID_VENDA = V.ID\n");

} // namespace

// Keeps the bare pointer and nothing here deletes it, so the connection has to outlive the calls
// made while it is set.
IVendaModel& TVendaModel::DefinirConexao(TQuorDB* db)
{
    FConexao = db;
    return *this;
}

// Cancelled sales are counted too, since there is no filter on ATIVO.
int TVendaModel::Quantidade()
{
    TUsoConexao uso(FConexao);
    uso.db().OpenSQL(QStringLiteral("SELECT COUNT(ID) T FROM VENDAS"));
    const int n = uso.db().Query.FieldByName(QStringLiteral("T")).AsInteger();
    uso.Confirma();
    return n;
}

// Either returns true with the new ID or leaves by exception. The sale starts with PAGA = FALSE
// and with the type the caller chose; both are provisional, as reanalisa recomputes them once
// items and payments exist.
bool TVendaModel::grava(int idCliente, int idUsuario, int idTipoVenda, int idAberturaCaixa, int& idVenda)
{
    idVenda = 0;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // A venda conta no caixa em que é feita: só no caixa aberto, travado
        // até o fim da transação (o fechamento em outra estação espera a
        // venda inteira e a soma, ou esta encontra o caixa fechado).
        ExigeCaixaAberto(uso.db(), idAberturaCaixa, QStringLiteral("a venda não foi gravada"));
        q.SetSQL(QStringLiteral(
            "INSERT INTO VENDAS\n"
            "  (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, DATA, HORA, ATIVO, PAGA)\n"
            "VALUES\n"
            "  (:ID_CLIENTE, :ID_USUARIO, :ID_TIPO_VENDA, :ID_ABERTURA_CAIXA, :DATA, :HORA, TRUE, FALSE)\n"
            "RETURNING(ID)"));
        q.ParamByName(QStringLiteral("ID_CLIENTE")).SetInteger(idCliente);
        q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(idUsuario);
        q.ParamByName(QStringLiteral("ID_TIPO_VENDA")).SetInteger(idTipoVenda);
        q.ParamByName(QStringLiteral("ID_ABERTURA_CAIXA")).SetInteger(idAberturaCaixa);
        PoeAgoraDoCaixa(q);
        // The INSERT returns a row because of RETURNING, so it is opened like a query to read the
        // generated key.
        q.Open();
        const int id = q.Fields(0).AsInteger();
        q.Close();
        LembraVendaNova(uso.db(), id);
        uso.Confirma();
        // Set after Confirma, so that a failure at any earlier step leaves the caller with 0 and
        // not with the ID of a sale that was not committed.
        idVenda = id;
        return true;
    } catch (const ECaixaNaoAberto&) {
        // Has to stay ahead of the general catch: callers can then tell a caixa that is not open
        // from a database failure, which would reach them under the generic message below.
        throw;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaModel, QStringLiteral("grava"), __LINE__, QStringLiteral("Erro ao gravar a venda!"), TextoErro(e));
    }
}

// Recomputes the stored state of the sale in a single UPDATE, from the rows themselves and not
// from the previous flags. PAGA needs an exact match: with items of 100, payments of 60 and 40
// make it paid, while 60 alone or a total of 110 do not. The extra test for items above zero keeps
// an empty sale, where 0 = 0, from counting as paid. The result is true even when no sale has this
// ID, because the affected rows are not checked.
bool TVendaModel::reanalisa(int idVenda)
{
    if (idVenda <= 0) return false;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    // In the query below, the chained arg calls fill %1 to %5 in ascending order, so their
    // sequence must follow the numbering. The last call passes two texts at once for %6 and %7,
    // which keeps the text inserted for one from being searched for markers of the other.
    try {
        // The order of the CASE branches matters. A SemPagamento payment makes the sale Consignada
        // before any sums are compared, unless its caixa is closed; in that case it decides only
        // if the sums do not match. The sums add active parcelas to payments with no ID_PARCELA,
        // since a payment of a parcela is already covered by it. With items of 100, 30 paid at
        // once and parcelas of 70, the total is 100 and the type is Parcelada. Paying 35 of those
        // parcelas changes the sum used by PAGA to 65 but leaves this one at 100.
        q.SetSQL(QStringLiteral(
            "UPDATE VENDAS V SET\n"
            "  PAGA =\n"
            "    (NOT %6\n"
            "     AND COALESCE((SELECT SUM(I.TOTAL) FROM VENDA_ITENS I WHERE I.ID_VENDA = V.ID), 0) > 0\n"
            "     AND COALESCE((SELECT SUM(P.VALOR) FROM PAGAMENTOS P\n"
            "                   WHERE P.ID_VENDA = V.ID AND P.ATIVO = TRUE\n"
            "                     AND P.ESTORNO_VENDA IS NOT TRUE), 0) =\n"
            "         COALESCE((SELECT SUM(I.TOTAL) FROM VENDA_ITENS I WHERE I.ID_VENDA = V.ID), 0)),\n"
            // As cópias do estorno, lidas das linhas dele (quem lê as
            // colunas vê o mesmo que as expressões).
            "  ESTORNADO = %7,\n"
            "  DEVOLVIDA = %6,\n"
            "  ID_TIPO_VENDA = CASE\n"
            // A devolvida fica com o tipo que tinha: as parcelas canceladas
            // pelo estorno não a fazem irregular.
            "    WHEN %6 THEN V.ID_TIPO_VENDA\n"
            "    WHEN COALESCE((SELECT SUM(I.TOTAL) FROM VENDA_ITENS I\n"
            "                   WHERE I.ID_VENDA = V.ID), 0) = 0 THEN %1\n"
            "    WHEN EXISTS(SELECT 1 FROM PAGAMENTOS PM\n"
            "                WHERE PM.ID_VENDA = V.ID AND PM.ATIVO = TRUE\n"
            "                  AND PM.ID_FORMA_PAGAMENTO = %2\n"
            "                  AND NOT EXISTS(SELECT 1 FROM ABERTURAS_CAIXAS AM\n"
            "                                 WHERE AM.ID = PM.ID_ABERTURA_CAIXA AND AM.ABERTO IS NOT TRUE))\n"
            "      THEN %3\n"
            "    WHEN COALESCE((SELECT SUM(PC.VALOR) FROM PARCELAS PC\n"
            "                   WHERE PC.ID_VENDA = V.ID AND PC.ATIVO = TRUE), 0)\n"
            "       + COALESCE((SELECT SUM(P.VALOR) FROM PAGAMENTOS P\n"
            "                   WHERE P.ID_VENDA = V.ID AND P.ATIVO = TRUE\n"
            "                     AND P.ID_PARCELA IS NULL AND P.ESTORNO_VENDA IS NOT TRUE), 0) =\n"
            "         COALESCE((SELECT SUM(I.TOTAL) FROM VENDA_ITENS I WHERE I.ID_VENDA = V.ID), 0)\n"
            "    THEN CASE WHEN EXISTS(SELECT 1 FROM PARCELAS PC2\n"
            "                          WHERE PC2.ID_VENDA = V.ID AND PC2.ATIVO = TRUE)\n"
            "              THEN %4 ELSE %5 END\n"
            "    WHEN EXISTS(SELECT 1 FROM PAGAMENTOS PM\n"
            "                WHERE PM.ID_VENDA = V.ID AND PM.ATIVO = TRUE\n"
            "                  AND PM.ID_FORMA_PAGAMENTO = %2) THEN %3\n"
            "    ELSE %1\n"
            "  END\n"
            "WHERE V.ID = :ID")
                     .arg(TiposVenda::Irregular)
                     .arg(FormasPagamento::SemPagamento)
                     .arg(TiposVenda::Consignada)
                     .arg(TiposVenda::Parcelada)
                     .arg(TiposVenda::AVista)
                     .arg(EstornoVendaSQL::Devolvida(QStringLiteral("V.ID")), EstornoVendaSQL::Estornado(QStringLiteral("V.ID"))));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
        q.ExecSQL();
        uso.Confirma();
        return true;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaModel, QStringLiteral("reanalisa"), __LINE__, QStringLiteral("Erro ao reanalisar a situação da venda!"),
              TextoErro(e));
    }
}

// Cancelled sales are left out, but returned ones still count as a purchase. An idCliente of zero
// or less gives a null date without touching the database.
QDate TVendaModel::dataPrimeiraVenda(int idCliente)
{
    if (idCliente <= 0) return {};
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        q.SetSQL(QStringLiteral("SELECT MIN(DATA) DT FROM VENDAS\n"
                                "WHERE ID_CLIENTE = :IDCLIENTE AND ATIVO = TRUE"));
        q.ParamByName(QStringLiteral("IDCLIENTE")).SetInteger(idCliente);
        q.Open();
        // MIN without GROUP BY yields one row even for a customer with no sales, so in that case
        // IsEmpty is false and the result is whatever AsDate makes of a NULL.
        const QDate r = q.IsEmpty() ? QDate() : q.FieldByName(QStringLiteral("DT")).AsDate();
        q.Close();
        uso.Confirma();
        return r;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaModel, QStringLiteral("dataPrimeiraVenda"), __LINE__,
              QStringLiteral("Erro ao buscar a primeira venda do cliente!"), TextoErro(e));
    }
}

// The outputs are reset before anything can fail, so on false the caller holds a new blank
// customer and two zeros. The customer pointer is replaced, so an object the caller held before is
// not modified. Cancelled sales are found as well, since ATIVO is not tested.
bool TVendaModel::resumo(int idVenda, std::shared_ptr<ICliente>& cliente, Currency& valor, Currency& pago)
{
    cliente = NovoCliente();
    valor = Currency();
    pago = Currency();
    if (idVenda <= 0) return false;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // PAGO is the gross amount received, with estornos neither added nor deducted, which is
        // the form RestanteDaVenda works with. The plain JOIN on CLIENTES means that a sale
        // without its customer row counts as not found.
        q.SetSQL(QStringLiteral("SELECT V.ID_CLIENTE, C.RAZAO, C.FANTASIA, C.CNPJ, C.CPF,\n"
                                "       COALESCE(I.VALOR, 0) AS VALOR,\n"
                                "       COALESCE(P.PAGO, 0) AS PAGO\n"
                                "FROM VENDAS V\n"
                                "JOIN CLIENTES C ON C.ID = V.ID_CLIENTE\n") +
                 JuncaoItens + JuncaoPagos + QStringLiteral("WHERE V.ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
        q.Open();
        bool achou = false;
        if (!q.IsEmpty()) {
            achou = true;
            cliente->SetID(q.FieldByName(QStringLiteral("ID_CLIENTE")).AsInteger());
            cliente->SetRAZAO(q.FieldByName(QStringLiteral("RAZAO")).AsString());
            cliente->SetFANTASIA(q.FieldByName(QStringLiteral("FANTASIA")).AsString());
            cliente->SetCNPJ(q.FieldByName(QStringLiteral("CNPJ")).AsString());
            cliente->SetCPF(q.FieldByName(QStringLiteral("CPF")).AsString());
            valor = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
            pago = q.FieldByName(QStringLiteral("PAGO")).AsCurrency();
        }
        q.Close();
        uso.Confirma();
        return achou;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaModel, QStringLiteral("resumo"), __LINE__, QStringLiteral("Erro ao buscar o resumo da venda!"),
              TextoErro(e));
    }
}

// All outputs are cleared first, so a false result leaves no data from an earlier coupon in them.
bool TVendaModel::cabecalhoCupom(int idVenda, QDate& data, QTime& hora, QString& tipo, int& pdv, QString& operador)
{
    data = QDate();
    hora = QTime();
    tipo.clear();
    pdv = 0;
    operador.clear();
    if (idVenda <= 0) return false;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // Caixa and user come through LEFT JOIN, so a sale lacking either still gets its header.
        // The type is a plain JOIN and is required.
        q.SetSQL(QStringLiteral("SELECT V.DATA, V.HORA, T.DESCR AS TIPO, A.PDV, U.NOME AS OPERADOR\n"
                                "FROM VENDAS V\n"
                                "JOIN TIPOS_VENDA T ON T.ID = V.ID_TIPO_VENDA\n"
                                "LEFT JOIN ABERTURAS_CAIXAS A ON A.ID = V.ID_ABERTURA_CAIXA\n"
                                "LEFT JOIN USUARIOS U ON U.ID = V.ID_USUARIO\n"
                                "WHERE V.ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
        q.Open();
        bool achou = false;
        if (!q.IsEmpty()) {
            achou = true;
            data = q.FieldByName(QStringLiteral("DATA")).AsDate();
            hora = q.FieldByName(QStringLiteral("HORA")).AsTime();
            tipo = q.FieldByName(QStringLiteral("TIPO")).AsString();
            pdv = q.FieldByName(QStringLiteral("PDV")).AsInteger();
            operador = q.FieldByName(QStringLiteral("OPERADOR")).AsString();
        }
        q.Close();
        uso.Confirma();
        return achou;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaModel, QStringLiteral("cabecalhoCupom"), __LINE__, QStringLiteral("Erro ao buscar o cabeçalho do cupom!"),
              TextoErro(e));
    }
}

// True means that the query ran, not that the customer bought something: a customer without sales
// gives true and two zeros.
bool TVendaModel::resumoCliente(int idCliente, Currency& valor, Currency& pago)
{
    valor = Currency();
    pago = Currency();
    if (idCliente <= 0) return false;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // Sales returned in full are dropped from both totals. With one sale of 100 that received
        // 40, and another of 50 paid and fully returned, the result is 100 and 40.
        q.SetSQL(QStringLiteral("SELECT COALESCE(SUM(I.VALOR), 0) AS VALOR,\n"
                                "       COALESCE(SUM(P.PAGO), 0) AS PAGO\n"
                                "FROM VENDAS V\n") +
                 JuncaoItens + JuncaoPagos +
                 QStringLiteral("WHERE V.ID_CLIENTE = :ID AND V.ATIVO = TRUE AND NOT ") +
                 EstornoVendaSQL::Devolvida(QStringLiteral("V.ID")));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idCliente);
        q.Open();
        // No IsEmpty test is needed, because an aggregate without GROUP BY gives exactly one row.
        valor = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
        pago = q.FieldByName(QStringLiteral("PAGO")).AsCurrency();
        q.Close();
        uso.Confirma();
        return true;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaModel, QStringLiteral("resumoCliente"), __LINE__, QStringLiteral("Erro ao buscar o resumo do cliente!"),
              TextoErro(e));
    }
}

// Gives the part of the items not covered by parcelas or by direct payments. With items of 100, 30
// paid at once and a parcela of 50, the answer is 20, and it stays 20 when that parcela is paid,
// as its payment carries ID_PARCELA and is skipped. More cover than items gives a negative number.
Currency TVendaModel::descoberto(int idVenda, bool clienteTodo)
{
    if (idVenda <= 0) return Currency();
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    // With clienteTodo the sale serves only to find its customer, and all active sales of that
    // customer are added together, so excess cover in one offsets a gap in another. For a single
    // sale ATIVO is not tested. The outer COALESCE turns the NULL of a SUM over nothing into zero,
    // so an unknown ID gives 0.
    q.SetSQL(QStringLiteral("SELECT COALESCE(SUM(I.VALOR), 0)\n"
                            "     - COALESCE(SUM(PC.VALOR), 0)\n"
                            "     - COALESCE(SUM(PG.PAGO), 0) AS DESCOBERTO\n"
                            "FROM VENDAS V\n") +
             JuncaoItens +
             QStringLiteral("LEFT JOIN (SELECT ID_VENDA, SUM(VALOR) AS VALOR\n"
                            "           FROM PARCELAS WHERE ATIVO = TRUE GROUP BY ID_VENDA) PC ON PC.ID_VENDA = V.ID\n"
                            "LEFT JOIN (SELECT ID_VENDA, SUM(VALOR) AS PAGO\n"
                            "           FROM PAGAMENTOS WHERE ATIVO = TRUE AND ESTORNO_VENDA IS NOT TRUE\n"
                            "             AND ID_PARCELA IS NULL GROUP BY ID_VENDA) PG ON PG.ID_VENDA = V.ID\n") +
             (clienteTodo ? QStringLiteral("WHERE V.ID_CLIENTE = (SELECT ID_CLIENTE FROM VENDAS WHERE ID = :ID) "
                                           "AND V.ATIVO = TRUE")
                          : QStringLiteral("WHERE V.ID = :ID")) +
             // A venda devolvida inteira não tem mais nada a cobrir.
             QStringLiteral(" AND NOT ") + EstornoVendaSQL::Devolvida(QStringLiteral("V.ID")));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
    q.Open();
    const Currency r = q.FieldByName(QStringLiteral("DESCOBERTO")).AsCurrency();
    q.Close();
    uso.Confirma();
    return r;
}

// Returns whether the sale exists, and locks its row if it does. The lock lasts as long as the
// transaction that took it, so it serves callers that keep their own transaction open on the
// connection given to DefinirConexao.
bool TVendaModel::trava(int idVenda)
{
    if (idVenda <= 0) return false;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    // WITH LOCK is accepted on a plain select from one table; a join or an aggregate added here
    // would make the database reject the statement.
    q.SetSQL(QStringLiteral("SELECT V.ID FROM VENDAS V WHERE V.ID = :ID WITH LOCK"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
    q.Open();
    const bool existe = !q.IsEmpty();
    q.Close();
    uso.Confirma();
    return existe;
}

// False covers several cases that the caller cannot tell apart: an invalid or unknown ID, a sale
// already in the requested state, a closed caixa among those it touches or, when excluding, a
// fiscal document that prevents it.
bool TVendaModel::ativo(int idVenda, bool ativo)
{
    if (idVenda <= 0) return false;
    return RepeteNoConflito(FConexao, [&] {
        // Built inside the lambda so that each run gets its own use of the connection, and takes
        // the locks on the caixas again before the UPDATE.
        TUsoConexao uso(FConexao);
        TQuorQuery& q = uso.db().Query;
        try {
            // Os caixas em que a venda e os pagamentos dela contam ficam travados
            // até o fim da transação: o fechamento de um deles, em outra estação,
            // espera esta mudança e a soma (ou esta espera o fechamento e
            // encontra o caixa fechado).
            TravaCaixasDaVenda(uso.db(), idVenda);
            // Só muda a venda que ainda não está na situação pedida (outra estação
            // pode ter feito a mesma mudança), que não toca caixa fechado (ela e
            // os pagamentos dela contam nos totais conferidos no fechamento) e,
            // na exclusão, a que não tem documento fiscal em vigor ou em
            // transmissão.
            q.SetSQL(QStringLiteral("UPDATE VENDAS V SET ATIVO = :ATIVO\n"
                                    "WHERE V.ID = :ID AND V.ATIVO IS DISTINCT FROM :ATIVO\n  AND ") +
                     VendaSemCaixaFechado(QStringLiteral("V.ID")) +
                     (ativo ? QString()
                            : QStringLiteral("\n  AND ") + SemDocumentoFiscalDaVenda(QStringLiteral("V.ID"))));
            q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(ativo);
            q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
            q.ExecSQL();
            // The conditions are part of the UPDATE itself, so a refusal shows up as zero rows and
            // not as an error. If two stations exclude the same sale, the second finds ATIVO
            // already FALSE and gets false.
            const bool mudou = q.RowsAffected() > 0;
            uso.Confirma();
            return mudou;
        } catch (const std::exception& e) {
            LancaErroMetodo(ClasseVendaModel, QStringLiteral("ativo"), __LINE__, QStringLiteral("Erro ao excluir/restaurar a venda!"),
                  TextoErro(e));
        }
    });
}

// A reduced view of notaDaVenda for callers that need three numbers. On false the outputs receive
// the defaults of TNotaDaVenda. The draft number is not passed on, so a sale that has nothing but
// a draft gives false here.
bool TVendaModel::documentoFiscal(int idVenda, int& modelo, int& numero, int& situacao)
{
    TNotaDaVenda nota;
    const bool achou = notaDaVenda(idVenda, nota);
    modelo = nota.Modelo;
    numero = nota.Numero;
    situacao = nota.Situacao;
    return achou;
}

QString TextoEstornoDaVenda(const TEstornoDaVenda& estorno)
{
    // Devolvida must be tested first: a sale returned in full normally has Estornado above zero as
    // well, and the next test would describe it as returned in part.
    if (estorno.Devolvida)
        return QStringLiteral("ESTORNADA (R$ %1 devolvidos)").arg(estorno.Estornado.ParaTextoBR());
    if (estorno.Estornado > Currency())
        return QStringLiteral("ESTORNADA EM PARTE (R$ %1 devolvidos)").arg(estorno.Estornado.ParaTextoBR());
    return {};
}

// Sale 12 with no estorno gives "Venda: Nº 12"; with one, the text from TextoEstornoDaVenda
// follows after a dash.
QString CabecalhoDaVenda(int idVenda, const TEstornoDaVenda& estorno)
{
    const QString estornada = TextoEstornoDaVenda(estorno);
    QString t = QStringLiteral("Venda: Nº %1").arg(idVenda);
    if (!estornada.isEmpty()) t += QStringLiteral(" - ") + estornada;
    return t;
}

// Expects pago as resumo gives it, without deducting estornos. A sale of 100 that received 60
// still owes 40, and a partial return does not change that, just as RESTANTE is computed in get; a
// full return brings it to zero.
Currency RestanteDaVenda(Currency valor, Currency pago, const TEstornoDaVenda& estorno)
{
    return estorno.Devolvida ? Currency() : valor - pago;
}

// Returns whether the sale exists. One that has received nothing still gives true, with Formas
// empty and the totals at zero.
bool TVendaModel::dadosEstorno(int idVenda, TEstornoDaVenda& dados)
{
    dados = TEstornoDaVenda();
    if (idVenda <= 0) return false;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // ABERTO nets each active parcela against its active payments, and ABERTAS counts those
        // still short. With two parcelas of 50, one fully paid and the other with 20 paid, they
        // are 30 and 1.
        q.SetSQL(QStringLiteral(
            "SELECT %1 AS DEVOLVIDA,\n"
            "       (SELECT COALESCE(SUM(PC.VALOR - COALESCE((SELECT SUM(G.VALOR) FROM PAGAMENTOS G\n"
            "                                                 WHERE G.ID_PARCELA = PC.ID AND G.ATIVO = TRUE), 0)), 0)\n"
            "        FROM PARCELAS PC WHERE PC.ID_VENDA = V.ID AND PC.ATIVO = TRUE) AS ABERTO,\n"
            "       (SELECT COUNT(*) FROM PARCELAS PC WHERE PC.ID_VENDA = V.ID AND PC.ATIVO = TRUE\n"
            "          AND PC.VALOR > COALESCE((SELECT SUM(G.VALOR) FROM PAGAMENTOS G\n"
            "                                   WHERE G.ID_PARCELA = PC.ID AND G.ATIVO = TRUE), 0)) AS ABERTAS\n"
            "FROM VENDAS V WHERE V.ID = :ID")
                     .arg(EstornoVendaSQL::Devolvida(QStringLiteral("V.ID"))));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
        q.Open();
        const bool achou = !q.IsEmpty();
        if (achou) {
            dados.Devolvida = q.FieldByName(QStringLiteral("DEVOLVIDA")).AsBoolean();
            dados.AbertoEmParcelas = q.FieldByName(QStringLiteral("ABERTO")).AsCurrency();
            dados.ParcelasAbertas = q.FieldByName(QStringLiteral("ABERTAS")).AsInteger();
        }
        q.Close();
        if (achou) {
            // Cada forma (e bandeira) com o que recebeu e o que dela já voltou.
            q.SetSQL(QStringLiteral(
                "SELECT P.ID_FORMA_PAGAMENTO AS FORMA, COALESCE(P.ID_BANDEIRA, 0) AS BANDEIRA, F.DESCR,\n"
                "       SUM(IIF(P.ESTORNO_VENDA IS NOT TRUE, P.VALOR, 0)) AS RECEBIDO,\n"
                "       SUM(IIF(P.ESTORNO_VENDA = TRUE, -P.VALOR, 0)) AS ESTORNADO\n"
                "FROM PAGAMENTOS P\n"
                "JOIN FORMAS_PAGAMENTO F ON F.ID = P.ID_FORMA_PAGAMENTO\n"
                "WHERE P.ID_VENDA = :ID AND P.ATIVO = TRUE AND P.VALOR <> 0\n"
                "GROUP BY 1, 2, 3\n"
                "ORDER BY 1, 2"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) {
                TFormaEstornavel f;
                f.Forma = q.FieldByName(QStringLiteral("FORMA")).AsInteger();
                // Payments without a bandeira were turned into 0 by the query, so they form one
                // group per payment form. Zero here means none.
                f.Bandeira = q.FieldByName(QStringLiteral("BANDEIRA")).AsInteger();
                f.Descricao = q.FieldByName(QStringLiteral("DESCR")).AsString().trimmed();
                f.Recebido = q.FieldByName(QStringLiteral("RECEBIDO")).AsCurrency();
                // Estorno payments are stored as negative values and the query flips their sign. A
                // form with payments of 100 and -30 arrives as Recebido 100 and Estornado 30, both
                // positive.
                f.Estornado = q.FieldByName(QStringLiteral("ESTORNADO")).AsCurrency();
                // The sale totals are built from the same rows that fill Formas, so they match the
                // sum of the list. They start from zero because dados is reset on entry.
                dados.Recebido += f.Recebido;
                dados.Estornado += f.Estornado;
                dados.Formas << f;
            }
            q.Close();
        }
        uso.Confirma();
        return achou;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaModel, QStringLiteral("dadosEstorno"), __LINE__,
                        QStringLiteral("Erro ao buscar o que a venda recebeu!"), TextoErro(e));
    }
}

// The return value speaks only of a document authorized or in transmission. Rascunho is filled by
// a second query whether or not the first found something, so a caller interested in drafts has to
// read it even on false.
bool TVendaModel::notaDaVenda(int idVenda, TNotaDaVenda& nota)
{
    nota = TNotaDaVenda();
    if (idVenda <= 0) return false;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // A NF enviada sem resposta, ou assinada em contingência (o DANFCe
        // já está com o consumidor), conta como transmitindo; a autorizada
        // na SEFAZ com outro conteúdo, como autorizada (a chave está usada).
        q.SetSQL(QStringLiteral("SELECT FIRST 1 MODELO, NNF, IIF(SITUACAO IN (2, 7), 2, 1) AS SITUACAO, CHAVE,\n"
                                "       DATA_AUTORIZACAO FROM NF\n"
                                "WHERE ID_VENDA = :ID AND (SITUACAO IN (1, 2, 7)\n"
                                "  OR EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = NF.ID AND E.RESULTADO IN (0, 4)))\n"
                                "ORDER BY ID DESC"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
        q.Open();
        const bool achou = !q.IsEmpty();
        if (achou) {
            nota.Modelo = q.FieldByName(QStringLiteral("MODELO")).AsInteger();
            nota.Numero = q.FieldByName(QStringLiteral("NNF")).AsInteger();
            // This is the reduced value from the query and not the column itself: 2 and 7 arrive
            // as 2, and anything else that was selected arrives as 1, including rows that
            // qualified only through NF_ENVIOS. When several documents qualify, the one with the
            // highest ID is used.
            nota.Situacao = q.FieldByName(QStringLiteral("SITUACAO")).AsInteger();
            nota.Chave = q.FieldByName(QStringLiteral("CHAVE")).AsString().trimmed();
            // A NULL date is skipped, so Autorizacao keeps its default instead of a converted
            // NULL.
            if (!q.FieldByName(QStringLiteral("DATA_AUTORIZACAO")).IsNull())
                nota.Autorizacao = q.FieldByName(QStringLiteral("DATA_AUTORIZACAO")).AsDateTime();
        }
        q.Close();
        // Repeats the NF_ENVIOS condition in the negative, so a document accepted by the first
        // query is not also reported as a draft.
        q.SetSQL(QStringLiteral("SELECT FIRST 1 NNF FROM NF WHERE ID_VENDA = :ID AND SITUACAO = 0\n"
                                "  AND NOT EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = NF.ID AND E.RESULTADO IN (0, 4))\n"
                                "ORDER BY ID DESC"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
        q.Open();
        // Raised to at least 1 so that a draft whose NNF is still 0 can be told from having none.
        // The value 1 is therefore not proof that the document has that number.
        if (!q.IsEmpty()) nota.Rascunho = std::max(1, q.FieldByName(QStringLiteral("NNF")).AsInteger());
        q.Close();
        uso.Confirma();
        return achou;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaModel, QStringLiteral("notaDaVenda"), __LINE__,
                        QStringLiteral("Erro ao buscar o documento fiscal da venda!"), TextoErro(e));
    }
}

// Filters below 1 are ignored, and situacao takes 1 for paid, 2 for pending and 3 for returned in
// whole or part; other values do not filter. For a sale of 100, fully received, with 30 given
// back, the row shows VALOR 70, PAGO 70, RESTANTE 0 and ESTORNADA EM PARTE.
void TVendaModel::get(QStandardItemModel& dados, int idTipoVenda, int situacao, int idCliente, int idForma,
                      const QDate& inicio, const QDate& fim, bool ativo)
{
    TUsoConexao uso(FConexao, SoLeitura);
    TQuorQuery& q = uso.db().Query;
    try {
        // Cada venda pelo que ficou vendido: VALOR e PAGO já sem o que voltou
        // ao cliente (a devolvida inteira vale 0), com o estornado na linha;
        // VALOR_VENDA é o valor dos itens, como a venda foi feita.
        QString sql = QStringLiteral(
            "SELECT X.ID, X.DATA, X.HORA, X.TIPO, X.CLIENTE,\n"
            "       IIF(X.DEVOLVIDA, 0, X.VALOR_VENDA - X.ESTORNADO) AS VALOR,\n"
            "       X.RECEBIDO - X.ESTORNADO AS PAGO,\n"
            "       X.TROCO,\n"
            "       IIF(X.DEVOLVIDA, 0, X.VALOR_VENDA - X.RECEBIDO) AS RESTANTE,\n"
            "       CASE WHEN X.DEVOLVIDA THEN 'ESTORNADA'\n"
            "            WHEN X.ESTORNADO > 0 THEN 'ESTORNADA EM PARTE'\n"
            "            WHEN X.PAGA THEN 'PAGA' ELSE 'PENDENTE' END AS SITUACAO,\n"
            "       X.ESTORNADO, X.VALOR_VENDA,\n"
            "       X.ID_CLIENTE, X.ID_TIPO_VENDA, X.ATIVO\n"
            "FROM (SELECT V.ID, V.DATA, V.HORA, T.DESCR AS TIPO, C.RAZAO AS CLIENTE,\n"
            "             COALESCE(I.VALOR, 0) AS VALOR_VENDA,\n"
            "             COALESCE(P.PAGO, 0) AS RECEBIDO,\n"
            "             COALESCE(P.TROCO, 0) AS TROCO,\n"
            "             %1 AS ESTORNADO,\n"
            "             %2 AS DEVOLVIDA,\n"
            "             V.PAGA, V.ID_CLIENTE, V.ID_TIPO_VENDA, V.ATIVO\n"
            "      FROM VENDAS V\n"
            "      JOIN TIPOS_VENDA T ON T.ID = V.ID_TIPO_VENDA\n"
            "      JOIN CLIENTES C ON C.ID = V.ID_CLIENTE\n")
                          .arg(EstornoVendaSQL::Estornado(QStringLiteral("V.ID")),
                               EstornoVendaSQL::Devolvida(QStringLiteral("V.ID")));
        // Joined inside the derived table X, where the alias V exists. The outer select can then
        // use ESTORNADO and DEVOLVIDA by name, without repeating their expressions in each column
        // and filter.
        sql += JuncaoItens;
        // Written out instead of using JuncaoPagos because the list also needs TROCO; the filter
        // must stay equal to the one there for the received amounts to agree with resumo. BETWEEN
        // includes both end dates.
        sql += QStringLiteral("LEFT JOIN (SELECT ID_VENDA, SUM(VALOR) AS PAGO, SUM(TROCO) AS TROCO\n"
                              "           FROM PAGAMENTOS WHERE ATIVO = TRUE AND ESTORNO_VENDA IS NOT TRUE\n"
                              "           GROUP BY ID_VENDA) P ON P.ID_VENDA = V.ID\n"
                              "      WHERE V.ATIVO = :ATIVO\n"
                              "        AND V.DATA BETWEEN :DTINI AND :DTFIM\n");
        // Each optional condition is added under the same test that later sets its parameter. If
        // one test changes, the other must too, or a parameter will be set that the text does not
        // contain, or left unset.
        if (idTipoVenda >= 1) sql += QStringLiteral("        AND V.ID_TIPO_VENDA = :TIPO\n");
        // Reads the stored flag, so the filter is as current as the last reanalisa. A returned
        // sale has PAGA = FALSE there, which is why situacao 2 needs a further condition outside.
        if (situacao == 1 || situacao == 2) sql += QStringLiteral("        AND V.PAGA = :PAGA\n");
        if (idCliente >= 1) sql += QStringLiteral("        AND V.ID_CLIENTE = :IDCLIENTE\n");
        // EXISTS keeps a sale with two payments in the same form from appearing twice, as a join
        // would do. Estorno payments also satisfy it.
        if (idForma >= 1)
            sql += QStringLiteral("        AND EXISTS(SELECT 1 FROM PAGAMENTOS PF\n"
                                  "                   WHERE PF.ID_VENDA = V.ID AND PF.ATIVO = TRUE\n"
                                  "                     AND PF.ID_FORMA_PAGAMENTO = :IDFORMA)\n");
        sql += QStringLiteral("     ) X\n");
        // Pendente é o que ainda se deve: a devolvida inteira não é. Estornadas
        // são as que devolveram alguma coisa (inteiras ou em parte).
        if (situacao == 2) sql += QStringLiteral("WHERE X.DEVOLVIDA IS NOT TRUE\n");
        // Both outer filters can begin with WHERE because situacao holds one value and at most one
        // of them is added. Another condition at this level would have to join them with AND.
        if (situacao == 3) sql += QStringLiteral("WHERE X.DEVOLVIDA OR X.ESTORNADO > 0\n");
        sql += QStringLiteral("ORDER BY X.DATA DESC, X.HORA DESC, X.ID DESC");
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(ativo);
        q.ParamByName(QStringLiteral("DTINI")).SetDate(inicio);
        q.ParamByName(QStringLiteral("DTFIM")).SetDate(fim);
        if (idTipoVenda >= 1) q.ParamByName(QStringLiteral("TIPO")).SetInteger(idTipoVenda);
        // Binds TRUE for situacao 1 and FALSE for 2.
        if (situacao == 1 || situacao == 2) q.ParamByName(QStringLiteral("PAGA")).SetBoolean(situacao == 1);
        if (idCliente >= 1) q.ParamByName(QStringLiteral("IDCLIENTE")).SetInteger(idCliente);
        if (idForma >= 1) q.ParamByName(QStringLiteral("IDFORMA")).SetInteger(idForma);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar as vendas!"), TextoErro(e));
    }
}

std::shared_ptr<IVendaModel> NovoVendaModel()
{
    return NovaInstancia<IVendaModel, TVendaModel>();
}
