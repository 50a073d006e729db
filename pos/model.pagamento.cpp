/*
 * Writes and reads the payments of a sale. The three public ways of recording one (plain payment,
 * instalment receipt and sale refund) meet in Insere, which demands an open till, writes the row
 * and confirms. Methods work through a TUsoConexao built over the connection given to
 * DefinirConexao and must reach Confirma before returning their result. Payments are not deleted
 * by this code: ativo switches a flag, and get, le and recebidos each treat that flag in their own
 * way.
 */
#include "pos/model.pagamento.h"

#include "data/QuorCodigosVenda.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "pos/model.pos_comum.h"

#include <QStandardItemModel>

#include <stdexcept>

using namespace PosComum;

namespace {
const QString ClassePagamentoModel = QStringLiteral("TPagamentoModel");
}

IPagamentoModel& TPagamentoModel::DefinirConexao(TQuorDB* db)
{
    // Only the pointer is kept and nothing here frees it, so the connection must outlive the calls
    // made on this object.
    FConexao = db;
    return *this;
}

int TPagamentoModel::Quantidade()
{
    TUsoConexao uso(FConexao);
    uso.db().OpenSQL(QStringLiteral("SELECT COUNT(ID) T FROM PAGAMENTOS"));
    // The count is copied before Confirma ends the use of the connection.
    const int n = uso.db().Query.FieldByName(QStringLiteral("T")).AsInteger();
    uso.Confirma();
    return n;
}

// Common path of grava, recebeParcela and estornaVenda. The kind decides the till message, the
// handling of the no-payment entry and the refund flag; metodo and frase serve only the error
// report, so that it names the public method that was called. A closed till leaves as
// ECaixaNaoAberto, not as false.
bool TPagamentoModel::Insere(const QString& metodo, const QString& frase, TTipoInclusao tipo, int idVenda,
                             int idAberturaCaixa, int idFormaPagamento, int idUsuario, int idBandeira, int idParcela,
                             Currency valor, Currency multa, Currency juros, Currency troco, const QString& descr,
                             int& id)
{
    // Zero until the end: id receives the new number only after Confirma, so a failed call doesn't
    // hand out the ID of a row that was not kept.
    id = 0;
    return RepeteNoConflito(FConexao, [&] {
        TUsoConexao uso(FConexao);
        TQuorQuery& q = uso.db().Query;
        try {
            // O pagamento conta no caixa em que é lançado: só no caixa aberto (um
            // caixa fechado nesse meio por outra estação não recebe mais nada).
            ExigeCaixaAberto(uso.db(), idAberturaCaixa,
                             tipo == TTipoInclusao::EstornoVenda ? QStringLiteral("o estorno não foi gravado")
                                                                 : QStringLiteral("o pagamento não foi gravado"));
            // A real payment takes the place of the sale's no-payment entry, so that entry goes
            // first, in the same use of the connection as the INSERT. Recording the no-payment
            // form itself through grava skips this step; an instalment receipt always does it,
            // whatever the form.
            if (tipo == TTipoInclusao::Parcela || idFormaPagamento != FormasPagamento::SemPagamento)
                TiraSemPagamentoDaVenda(uso.db(), idVenda);
            q.SetSQL(QStringLiteral(
                "INSERT INTO PAGAMENTOS\n"
                "  (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, ID_USUARIO, ID_BANDEIRA, ID_PARCELA,\n"
                "   VALOR, MULTA, JUROS, TROCO, DESCR, DATA, HORA, ATIVO, ESTORNO_VENDA)\n"
                "VALUES\n"
                "  (:ID_VENDA, :ID_ABERTURA_CAIXA, :ID_FORMA_PAGAMENTO, :ID_USUARIO, :ID_BANDEIRA, :ID_PARCELA,\n"
                "   :VALOR, :MULTA, :JUROS, :TROCO, :DESCR, :DATA, :HORA, TRUE, :ESTORNO_VENDA)\n"
                "RETURNING(ID)"));
            q.ParamByName(QStringLiteral("ID_VENDA")).SetInteger(idVenda);
            q.ParamByName(QStringLiteral("ID_ABERTURA_CAIXA")).SetInteger(idAberturaCaixa);
            q.ParamByName(QStringLiteral("ID_FORMA_PAGAMENTO")).SetInteger(idFormaPagamento);
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(idUsuario);
            // Zero or less means no card brand and is stored as NULL, which the LEFT JOIN of get
            // turns into an empty text.
            if (idBandeira > 0)
                q.ParamByName(QStringLiteral("ID_BANDEIRA")).SetInteger(idBandeira);
            else
                q.ParamByName(QStringLiteral("ID_BANDEIRA")).Clear();
            // NULL, not 0, marks a payment without an instalment: recebidos looks for it with IS
            // NULL, and a stored 0 would be missed there.
            if (idParcela > 0)
                q.ParamByName(QStringLiteral("ID_PARCELA")).SetInteger(idParcela);
            else
                q.ParamByName(QStringLiteral("ID_PARCELA")).Clear();
            // Amounts are brought to whole cents before they are stored, so later sums add up what
            // was really recorded: 12.344 goes in as 12.34.
            q.ParamByName(QStringLiteral("VALOR")).SetCurrency(valor.ArredondaCasas(2));
            q.ParamByName(QStringLiteral("MULTA")).SetCurrency(multa.ArredondaCasas(2));
            q.ParamByName(QStringLiteral("JUROS")).SetCurrency(juros.ArredondaCasas(2));
            q.ParamByName(QStringLiteral("TROCO")).SetCurrency(troco.ArredondaCasas(2));
            q.ParamByName(QStringLiteral("DESCR")).SetString(descr);
            // The flag, not the negative value, is what le and recebidos use to recognise a
            // refund.
            q.ParamByName(QStringLiteral("ESTORNO_VENDA")).SetBoolean(tipo == TTipoInclusao::EstornoVenda);
            // Supplies DATA and HORA, which the lines above leave unset.
            PoeAgoraDoCaixa(q);
            q.Open();
            // The ID is taken from the row of RETURNING before the query is closed.
            const int novo = q.Fields(0).AsInteger();
            q.Close();
            // Must come before Confirma: an error here then prevents the payment from being
            // confirmed on its own.
            if (idFormaPagamento == FormasPagamento::SemPagamento) EsqueceVendaNova(uso.db(), idVenda);
            uso.Confirma();
            id = novo;
            return true;
        } catch (const ECaixaNaoAberto&) {
            // Passed on untouched, ahead of the general handler, so the caller can tell a till
            // that isn't open from a database failure and doesn't get the generic phrase instead.
            throw;
        } catch (const std::exception& e) {
            LancaErroMetodo(ClassePagamentoModel, metodo, __LINE__, frase, TextoErro(e));
        }
    });
}

bool TPagamentoModel::grava(int idVenda, int idAberturaCaixa, int idFormaPagamento, int idUsuario, int idBandeira,
                            Currency valor, Currency troco, const QString& descr, int& id)
{
    // The 0 in the place of the instalment becomes NULL, and the fine and interest are zero, as
    // they belong to instalment receipts.
    return Insere(QStringLiteral("grava"), QStringLiteral("Erro ao gravar o pagamento!"), TTipoInclusao::Pagamento,
                  idVenda, idAberturaCaixa, idFormaPagamento, idUsuario, idBandeira, 0, valor, Currency(), Currency(),
                  troco, descr, id);
}

// The one route that sends an instalment, a fine and interest. The three amounts go to separate
// columns, so valor is stored as given, without adding the other two.
bool TPagamentoModel::recebeParcela(int idVenda, int idAberturaCaixa, int idFormaPagamento, int idUsuario,
                                    int idBandeira, int idParcela, Currency valor, Currency multa, Currency juros,
                                    Currency troco, const QString& descr, int& id)
{
    return Insere(QStringLiteral("recebeParcela"), QStringLiteral("Erro ao gravar o recebimento da parcela!"),
                  TTipoInclusao::Parcela, idVenda, idAberturaCaixa, idFormaPagamento, idUsuario, idBandeira, idParcela,
                  valor, multa, juros, troco, descr, id);
}

// Takes the amount as a positive number and stores it negated: a refund of 30 becomes a row of
// -30, which cancels a payment of 30 in a plain sum of VALOR. Passing a value that is already
// negative would record money coming in.
bool TPagamentoModel::estornaVenda(int idVenda, int idAberturaCaixa, int idFormaPagamento, int idUsuario,
                                   int idBandeira, Currency valor, const QString& descr, int& id)
{
    return Insere(QStringLiteral("estornaVenda"), QStringLiteral("Erro ao gravar o estorno da venda!"),
                  TTipoInclusao::EstornoVenda, idVenda, idAberturaCaixa, idFormaPagamento, idUsuario, idBandeira, 0,
                  -valor, Currency(), Currency(), Currency(), descr, id);
}

// Lists the payments of a sale in one situation, active or inactive, oldest first. Refunds are
// included, with their negative value, unlike in recebidos.
void TPagamentoModel::get(QStandardItemModel& dados, int idVenda, bool ativo)
{
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // Brand and instalment are optional, hence the LEFT JOINs with a text for the missing
        // ones; the form of payment is required, and a row without it would not be listed.
        q.SetSQL(QStringLiteral("SELECT PG.ID, PG.ID_FORMA_PAGAMENTO, PG.DATA, PG.HORA,\n"
                                "       FP.DESCR AS FORMA,\n"
                                "       COALESCE(B.DESCR, '') AS BANDEIRA,\n"
                                "       COALESCE(P.DESCR, CAST('À VISTA' AS VARCHAR(10))) AS PARCELA,\n"
                                "       PG.DESCR, PG.VALOR, PG.MULTA, PG.JUROS, PG.TROCO\n"
                                "FROM PAGAMENTOS PG\n"
                                "JOIN FORMAS_PAGAMENTO FP ON FP.ID = PG.ID_FORMA_PAGAMENTO\n"
                                "LEFT JOIN BANDEIRAS_CARTAO B ON B.ID = PG.ID_BANDEIRA\n"
                                "LEFT JOIN PARCELAS P ON P.ID = PG.ID_PARCELA\n"
                                "WHERE PG.ID_VENDA = :IDVENDA\n"
                                "  AND PG.ATIVO = :ATIVO\n"
                                "ORDER BY PG.DATA, PG.HORA, PG.ID"));
        q.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
        q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(ativo);
        q.Open();
        // The rows are copied while the query is still open; closing and confirming come after.
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClassePagamentoModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os pagamentos!"), TextoErro(e));
    }
}

// Excludes or restores a payment by switching its flag, under a lock on its till. The tests are
// part of the UPDATE itself, so there is no gap between checking and changing.
bool TPagamentoModel::ativo(int id, bool ativo)
{
    return RepeteNoConflito(FConexao, [&] {
        TUsoConexao uso(FConexao);
        TQuorQuery& q = uso.db().Query;
        try {
            // O caixa do pagamento fica travado até o fim da transação: o
            // fechamento dele, em outra estação, espera esta mudança e a soma (ou
            // esta espera o fechamento e encontra o caixa fechado).
            TravaCaixaDaLinha(uso.db(), TLinhaDoCaixa::Pagamento, id);
            // Só a linha que ainda não está na situação pedida muda: quando outra
            // estação já fez a mesma mudança, nada é alterado e a resposta é false.
            // Na exclusão e na restauração, a venda não pode ter documento fiscal
            // em vigor ou em transmissão (o que foi pago está declarado na nota),
            // e o caixa do pagamento não pode estar fechado (o fechamento dele
            // conferiu este valor).
            q.SetSQL(QStringLiteral("UPDATE PAGAMENTOS P SET ATIVO = :ATIVO WHERE P.ID = :ID AND P.ATIVO IS DISTINCT FROM :ATIVO"
                                    "\n  AND ") +
                     SemDocumentoFiscalDaVenda(QStringLiteral("P.ID_VENDA")) + QStringLiteral("\n  AND ") +
                     NoCaixaAberto(QStringLiteral("P.ID_ABERTURA_CAIXA")));
            // ATIVO appears twice in the SQL, as the new value and in the comparison, and is set
            // by name once.
            q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(ativo);
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            // False covers several cases alike: no such payment, already in the requested
            // situation, a fiscal document on the sale or a closed till. A caller that wants to
            // explain the refusal has to find out which one it was.
            const bool mudou = q.RowsAffected() > 0;
            uso.Confirma();
            return mudou;
        } catch (const std::exception& e) {
            LancaErroMetodo(ClassePagamentoModel, QStringLiteral("ativo"), __LINE__, QStringLiteral("Erro ao excluir/restaurar o pagamento!"),
                  TextoErro(e));
        }
    });
}

// Reads one payment, active or not, and returns whether it exists. The caller must look at ATIVO
// and ESTORNO by itself, since neither is filtered here.
bool TPagamentoModel::le(int id, TPagamentoLido& pagamento)
{
    // Clears what the caller had in the structure, so a payment that isn't found doesn't leave the
    // data of an earlier reading.
    pagamento = TPagamentoLido();
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // The nullable columns are evened out: no instalment is read as 0 and an unset refund flag
        // as false.
        q.SetSQL(QStringLiteral("SELECT ID_VENDA, COALESCE(ID_PARCELA, 0) AS ID_PARCELA, ATIVO,\n"
                                "       COALESCE(ESTORNO_VENDA, FALSE) AS ESTORNO, VALOR\n"
                                "FROM PAGAMENTOS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        const bool existe = !q.IsEmpty();
        if (existe) {
            pagamento.ID = id;
            pagamento.ID_VENDA = q.FieldByName(QStringLiteral("ID_VENDA")).AsInteger();
            pagamento.ID_PARCELA = q.FieldByName(QStringLiteral("ID_PARCELA")).AsInteger();
            pagamento.ATIVO = q.FieldByName(QStringLiteral("ATIVO")).AsBoolean();
            pagamento.ESTORNO = q.FieldByName(QStringLiteral("ESTORNO")).AsBoolean();
            pagamento.VALOR = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
        }
        q.Close();
        uso.Confirma();
        return existe;
    } catch (const std::exception& e) {
        // No return follows the handler, so LancaErroMetodo must leave by exception.
        LancaErroMetodo(ClassePagamentoModel, QStringLiteral("le"), __LINE__, QStringLiteral("Erro ao ler o pagamento!"),
                        TextoErro(e));
    }
}

// Adds up the active payments of a sale whose ID is above depoisDe, refunds left out, and
// describes each in quais. With an instalment above 0 only its receipts count; otherwise only
// payments without one. With payments 5 (20.00) and 8 (30.00), depoisDe 5 gives 30.00 and one
// text, and depoisDe 0 gives 50.00 and two. IS NOT TRUE keeps rows whose refund flag is NULL, in
// line with le.
Currency TPagamentoModel::recebidos(int idVenda, int idParcela, int depoisDe, QStringList& quais)
{
    quais.clear();
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // Só pelo índice da venda, em qualquer tamanho da tabela: com o
        // "+ 0" o servidor não usa o índice das parcelas para o nulo (quase
        // nenhum pagamento tem parcela: a busca passaria por todos) nem a
        // leitura em ordem pela chave (por todas as chaves da tabela).
        q.SetSQL(QStringLiteral("SELECT ID, DESCR, VALOR FROM PAGAMENTOS\n"
                                "WHERE ID_VENDA = :IDVENDA AND ATIVO = TRUE AND ESTORNO_VENDA IS NOT TRUE\n"
                                "  AND ID + 0 > :DEPOIS AND ") +
                 (idParcela > 0 ? QStringLiteral("ID_PARCELA = :IDPARCELA") : QStringLiteral("ID_PARCELA + 0 IS NULL")) +
                 QStringLiteral("\nORDER BY ID + 0"));
        q.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
        q.ParamByName(QStringLiteral("DEPOIS")).SetInteger(depoisDe);
        // Set under the same condition that put the parameter in the SQL; the other branch has no
        // IDPARCELA.
        if (idParcela > 0) q.ParamByName(QStringLiteral("IDPARCELA")).SetInteger(idParcela);
        q.Open();
        // Starts at zero, which is also the result when no payment matches, with quais empty.
        Currency soma;
        while (!q.Eof()) {
            const Currency v = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
            soma += v;
            // One text per payment, in the order of the IDs, so the list can be shown next to the
            // sum it explains.
            quais << QStringLiteral("%1 de R$ %2 (ID %3)")
                         .arg(q.FieldByName(QStringLiteral("DESCR")).AsString(), v.ParaTextoBR())
                         .arg(q.FieldByName(QStringLiteral("ID")).AsInteger());
            q.Next();
        }
        q.Close();
        uso.Confirma();
        return soma;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClassePagamentoModel, QStringLiteral("recebidos"), __LINE__,
                        QStringLiteral("Erro ao ler os pagamentos da venda!"), TextoErro(e));
    }
}

std::shared_ptr<IPagamentoModel> NovoPagamentoModel()
{
    return NovaInstancia<IPagamentoModel, TPagamentoModel>();
}
