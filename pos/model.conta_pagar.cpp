/*
 * Keeps bills to pay and their detail lines, and turns a bill into an expense of the open cash
 * register when it is paid. For a bill, the caller sets the mode and the object first and then
 * calls salvar; detail lines take their mode as an argument instead. Both kinds of saving check
 * the input, write inside one transaction and record edits and deletions in the audit log after
 * the commit. pagar is the delicate path: it locks the bill and the register, inserts the expense
 * and deletes the bill in a single transaction, so a paid bill no longer exists in CONTAS_PAGAR.
 */
#include "pos/model.conta_pagar.h"
#include "data/QuorConfigPapel.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "pos/model.pos_comum.h"

#include <QStandardItemModel>
#include <QTime>

using namespace PosComum;

namespace {

const QString ClasseContaPagarModel = QStringLiteral("TContaPagarModel");

// Formats amount and due date for the audit log, so that the old and new values of a bill are
// written the same way and can be compared by eye.
QString ValorVencimento(Currency valor, const QDate& vencimento)
{
    return QStringLiteral("R$ %1 - venc. %2").arg(valor.ParaTextoBR(), vencimento.toString(QStringLiteral("dd/MM/yyyy")));
}

class TContaPagarModel final : public IContaPagarModel {
public:
    // Starts with mode 0 and no bill, so salvar only warns until DefinirConta has been called.
    TContaPagarModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TContaPagarModel(std::shared_ptr<IConfigSessao> sessao) : Config(std::move(sessao)) {}

    // Mode 1 inserts, 2 updates and 3 deletes. The value stays set for later calls of salvar, and
    // it has no effect on salvarDetalhe, which receives its own.
    IContaPagarModel& DefinirModo(int modo) override
    {
        FModo = modo;
        return *this;
    }
    // The bill is shared, not copied: salvar reads its fields when it runs, so changes the caller
    // makes after this call are saved too.
    IContaPagarModel& DefinirConta(std::shared_ptr<IContaPagar> conta) override
    {
        FConta = std::move(conta);
        return *this;
    }
    bool salvar(int& id) override;
    // For callers that do not need the ID; after an insert, the generated number is lost here.
    bool salvar() override
    {
        int id = 0;
        return salvar(id);
    }
    void find(int id, std::shared_ptr<IContaPagar>& conta) override;
    // Counts unpaid bills only, because pagar deletes each bill it settles.
    int Quantidade() override
    {
        TQuorDB db;
        db.OpenSQL(QStringLiteral("SELECT COUNT(ID) T FROM CONTAS_PAGAR"));
        return db.Query.FieldByName(QStringLiteral("T")).AsInteger();
    }
    Currency totalDetalhes(int id) override;
    bool salvarDetalhe(int modo, int id, int idConta, const QString& descr, Currency valor, const QDate& operacao,
                       int& idSaida) override;
    bool pagar(int id, int& idDespesa) override;
    void get(QStandardItemModel& dados, const QString& busca, const QDate& inicio, const QDate& fim,
             bool vencidas) override;
    void getDetalhes(QStandardItemModel& dados, int id) override;

private:
    int FModo = 0;
    std::shared_ptr<IContaPagar> FConta;
    // Configurações que a classe lê (usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigSessao> Config;
};

// Returns false after a warning when the input is incomplete, before any connection is opened.
// Database errors leave through LancaErroMetodo instead. The generated ID comes back only through
// id: the bill object is not updated, so saving it again in mode 1 would insert a second row.
bool TContaPagarModel::salvar(int& id)
{
    const QString metodo = QStringLiteral("salvar");
    if (!FConta) {
        Tools->Aviso(Local(ClasseContaPagarModel, metodo, __LINE__), QStringLiteral("A conta à pagar não foi informada para salvar!"));
        return false;
    }
    // Update and delete hand back this ID unchanged; an insert replaces it with the generated one.
    id = FConta->GetID();
    // Description and due date matter only when they will be written, so a deletion passes with
    // both empty.
    const bool grava = FModo == 1 || FModo == 2;
    if (grava && FConta->GetDESCR().isEmpty()) {
        Tools->Aviso(Local(ClasseContaPagarModel, metodo, __LINE__),
                     QStringLiteral("Não foi informada a descrição para salvar a conta à pagar!"));
        return false;
    }
    if (grava && !FConta->GetVENCIMENTO().isValid()) {
        Tools->Aviso(Local(ClasseContaPagarModel, metodo, __LINE__),
                     QStringLiteral("Não foi informado o vencimento para salvar a conta à pagar!"));
        return false;
    }
    // A new bill normally has ID 0, so only update and delete demand one. The INSERT ignores
    // whatever ID the object carries.
    if (FConta->GetID() == 0 && (FModo == 2 || FModo == 3)) {
        Tools->Aviso(Local(ClasseContaPagarModel, metodo, __LINE__), QStringLiteral("Não foi informado o ID para salvar a conta à pagar!"));
        return false;
    }
    TQuorDB db;
    TQuorQuery& q = db.Query;
    QString descrAntiga;
    Currency valorAntigo;
    QDate vencimentoAntigo;
    // Fetches the stored values for the audit text. It has to run before the UPDATE or DELETE in
    // the same transaction, since afterwards the old values are gone. If the row does not exist,
    // the three variables keep their defaults.
    auto leGravado = [&] {
        q.SetSQL(QStringLiteral("SELECT DESCR, VALOR, VENCIMENTO FROM CONTAS_PAGAR WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(FConta->GetID());
        q.Open();
        if (!q.Eof()) {
            descrAntiga = q.FieldByName(QStringLiteral("DESCR")).AsString();
            valorAntigo = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
            vencimentoAntigo = q.FieldByName(QStringLiteral("VENCIMENTO")).AsDate();
        }
        q.Close();
    };
    try {
        TTransacao transacao(db);
        if (FModo == 3) {
            leGravado();
            q.SetSQL(QStringLiteral("DELETE FROM CONTAS_PAGAR WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(FConta->GetID());
            q.ExecSQL();
            transacao.Confirma();
        } else if (FModo == 1 || FModo == 2) {
            if (FModo == 1) {
                // RETURNING makes the insert yield a row, which is why this statement is later run
                // with Open and not with ExecSQL.
                q.SetSQL(QStringLiteral("INSERT INTO CONTAS_PAGAR(DESCR, VALOR, VENCIMENTO, OPERACAO)\n"
                                        "VALUES(:DESCR, :VALOR, :VENCIMENTO, :OPERACAO) RETURNING(ID)"));
            } else {
                leGravado();
                q.SetSQL(QStringLiteral("UPDATE CONTAS_PAGAR SET DESCR = :DESCR, VALOR = :VALOR,\n"
                                        "  VENCIMENTO = :VENCIMENTO, OPERACAO = :OPERACAO\n"
                                        "WHERE ID = :ID"));
                // Only the UPDATE has an :ID placeholder; the four parameters below are common to
                // both statements.
                q.ParamByName(QStringLiteral("ID")).SetInteger(FConta->GetID());
            }
            q.ParamByName(QStringLiteral("DESCR")).SetString(FConta->GetDESCR());
            q.ParamByName(QStringLiteral("VALOR")).SetCurrency(FConta->GetVALOR());
            q.ParamByName(QStringLiteral("VENCIMENTO")).SetDate(FConta->GetVENCIMENTO());
            q.ParamByName(QStringLiteral("OPERACAO")).SetDate(FConta->GetOPERACAO());
            if (FModo == 1) {
                q.Open();
                id = q.Fields(0).AsInteger();
                q.Close();
            } else {
                q.ExecSQL();
            }
            transacao.Confirma();
        } else {
            // Any mode other than 1, 2 or 3 writes nothing, and the method still returns true.
            transacao.Confirma();
        }
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseContaPagarModel, metodo, __LINE__, QStringLiteral("Erro ao salvar a conta à pagar!"), TextoErro(e));
    }
    // The audit entry comes after the commit and outside the try block, so a failure in it neither
    // undoes the saved change nor is reported as an error of saving.
    if (FModo == 3) {
        NovoAuditoriaModel()->registra(QStringLiteral("CONTAS_PAGAR"), QStringLiteral("EXCLUSÃO"),
                                       ValorVencimento(valorAntigo, vencimentoAntigo), QStringLiteral("—"),
                                       QStringLiteral("EXCLUSÃO da conta à pagar Nº %1: %2 (os detalhes foram junto)")
                                           .arg(FConta->GetID())
                                           .arg(descrAntiga));
    } else if (FModo == 2 && (valorAntigo != FConta->GetVALOR() || vencimentoAntigo != FConta->GetVENCIMENTO() ||
                              descrAntiga != FConta->GetDESCR())) {
        // An edit is logged only if amount, due date or description differ; a new OPERACAO alone
        // is saved without an entry. Both descriptions go into one arg call, so a "%3" typed in
        // the old one is not replaced by the new one.
        NovoAuditoriaModel()->registra(QStringLiteral("CONTAS_PAGAR"), QStringLiteral("EDIÇÃO"),
                                       ValorVencimento(valorAntigo, vencimentoAntigo),
                                       ValorVencimento(FConta->GetVALOR(), FConta->GetVENCIMENTO()),
                                       QStringLiteral("Alteração da conta à pagar Nº %1 - DE \"%2\" PARA \"%3\"")
                                           .arg(FConta->GetID())
                                           .arg(descrAntiga, FConta->GetDESCR()));
    }
    return true;
}

// Replaces the caller's pointer with a new object before reading. For an unknown ID no setter is
// called, so callers detect a missing bill by its unfilled fields and not by a false result.
void TContaPagarModel::find(int id, std::shared_ptr<IContaPagar>& conta)
{
    conta = NovoContaPagar();
    TQuorDB db;
    try {
        TTransacao transacao(db);
        db.Query.SetSQL(QStringLiteral("SELECT ID, DESCR, VALOR, VENCIMENTO, OPERACAO FROM CONTAS_PAGAR WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        if (!db.Query.Eof()) {
            conta->SetID(db.Query.FieldByName(QStringLiteral("ID")).AsInteger());
            conta->SetDESCR(db.Query.FieldByName(QStringLiteral("DESCR")).AsString());
            conta->SetVALOR(db.Query.FieldByName(QStringLiteral("VALOR")).AsCurrency());
            conta->SetVENCIMENTO(db.Query.FieldByName(QStringLiteral("VENCIMENTO")).AsDate());
            conta->SetOPERACAO(db.Query.FieldByName(QStringLiteral("OPERACAO")).AsDate());
        }
        db.Query.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseContaPagarModel, QStringLiteral("find"), __LINE__, QStringLiteral("Erro ao carregar a conta à pagar!"), TextoErro(e));
    }
}

// Sums the detail lines alone, without the bill's own VALOR. For a bill of 100 with details of 20
// and 5 this gives 25, while pagar charges 125.
Currency TContaPagarModel::totalDetalhes(int id)
{
    TQuorDB db;
    Currency t;
    try {
        TTransacao transacao(db);
        db.Query.SetSQL(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) T FROM CONTAS_PAGAR_DET WHERE ID_CONTAS_PAGAR = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        // No test for an empty result is needed: a SUM without GROUP BY always yields one row, and
        // COALESCE turns the null of a bill without details into 0.
        t = db.Query.FieldByName(QStringLiteral("T")).AsCurrency();
        db.Query.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseContaPagarModel, QStringLiteral("totalDetalhes"), __LINE__, QStringLiteral("Erro ao somar os detalhes da conta à pagar!"),
              TextoErro(e));
    }
    return t;
}

// Works from its arguments and touches neither FModo nor FConta. The modes are the same as in
// salvar: 1 inserts, 2 updates, 3 deletes, and another value writes nothing but returns true. The
// text is normalised first, so the checks, the saved row and the audit comparison all use the same
// form of it.
bool TContaPagarModel::salvarDetalhe(int modo, int id, int idConta, const QString& descricao, Currency valor,
                                     const QDate& operacao, int& idSaida)
{
    const QString metodo = QStringLiteral("salvarDetalhe");
    idSaida = id;
    // Só as letras a-z vão para maiúsculas; o resto fica como veio.
    QString descr = descricao.trimmed();
    // Subtracting 32 maps a (97) to A (65). Accented letters fall outside the range, so "café"
    // becomes "CAFé".
    for (QChar& c : descr)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    // Cuts to 100 characters after trimming, so outer blanks do not use up the limit. A text made
    // only of blanks is empty by now and is refused below.
    descr = descr.left(100);
    if ((modo == 1 || modo == 2) && descr.isEmpty()) {
        Tools->Aviso(Local(ClasseContaPagarModel, metodo, __LINE__), QStringLiteral("Não foi informada a descrição para salvar o detalhe!"));
        return false;
    }
    // The parent bill is required only for a new line. In an edit idConta is not written to the
    // row and appears just in the audit text.
    if (modo == 1 && idConta == 0) {
        Tools->Aviso(Local(ClasseContaPagarModel, metodo, __LINE__), QStringLiteral("Não foi informada a conta à pagar do detalhe!"));
        return false;
    }
    if (id == 0 && (modo == 2 || modo == 3)) {
        Tools->Aviso(Local(ClasseContaPagarModel, metodo, __LINE__), QStringLiteral("Não foi informado o ID para salvar o detalhe!"));
        return false;
    }
    TQuorDB db;
    TQuorQuery& q = db.Query;
    QString descrAntiga;
    Currency valorAntigo;
    // Same role as in salvar: old values must be read before the row is changed or removed.
    auto leGravado = [&] {
        q.SetSQL(QStringLiteral("SELECT DESCR, VALOR FROM CONTAS_PAGAR_DET WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        if (!q.Eof()) {
            descrAntiga = q.FieldByName(QStringLiteral("DESCR")).AsString();
            valorAntigo = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
        }
        q.Close();
    };
    try {
        TTransacao transacao(db);
        if (modo == 3) {
            leGravado();
            q.SetSQL(QStringLiteral("DELETE FROM CONTAS_PAGAR_DET WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
        } else if (modo == 1) {
            q.SetSQL(QStringLiteral("INSERT INTO CONTAS_PAGAR_DET(ID_CONTAS_PAGAR, DESCR, VALOR, OPERACAO)\n"
                                    "VALUES(:ID_CONTAS_PAGAR, :DESCR, :VALOR, :OPERACAO) RETURNING(ID)"));
            q.ParamByName(QStringLiteral("ID_CONTAS_PAGAR")).SetInteger(idConta);
            q.ParamByName(QStringLiteral("DESCR")).SetString(descr);
            q.ParamByName(QStringLiteral("VALOR")).SetCurrency(valor);
            q.ParamByName(QStringLiteral("OPERACAO")).SetDate(operacao);
            q.Open();
            // Overwrites the incoming ID that idSaida received at the start, so the caller learns
            // the number of the new line.
            idSaida = q.Fields(0).AsInteger();
            q.Close();
        } else if (modo == 2) {
            leGravado();
            q.SetSQL(QStringLiteral("UPDATE CONTAS_PAGAR_DET SET DESCR = :DESCR, VALOR = :VALOR, OPERACAO = :OPERACAO\n"
                                    "WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ParamByName(QStringLiteral("DESCR")).SetString(descr);
            q.ParamByName(QStringLiteral("VALOR")).SetCurrency(valor);
            q.ParamByName(QStringLiteral("OPERACAO")).SetDate(operacao);
            q.ExecSQL();
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseContaPagarModel, metodo, __LINE__, QStringLiteral("Erro ao salvar o detalhe da conta à pagar!"), TextoErro(e));
    }
    // As in salvar, logging waits for the commit. The old text is compared with the normalised
    // one: if "LUZ" is stored and " luz " is typed with the same amount, nothing is logged. A
    // change of OPERACAO alone is not logged either.
    if (modo == 3) {
        NovoAuditoriaModel()->registra(QStringLiteral("CONTAS_PAGAR_DET"), QStringLiteral("EXCLUSÃO"),
                                       QStringLiteral("R$ ") + valorAntigo.ParaTextoBR(), QStringLiteral("—"),
                                       QStringLiteral("EXCLUSÃO do detalhe %1 da conta à pagar: %2").arg(id).arg(descrAntiga));
    } else if (modo == 2 && (valorAntigo != valor || descrAntiga != descr)) {
        NovoAuditoriaModel()->registra(QStringLiteral("CONTAS_PAGAR_DET"), QStringLiteral("EDIÇÃO"),
                                       QStringLiteral("R$ ") + valorAntigo.ParaTextoBR(),
                                       QStringLiteral("R$ ") + valor.ParaTextoBR(),
                                       QStringLiteral("Alteração do detalhe %1 da conta à pagar %2 - DE \"%3\" PARA \"%4\"")
                                           .arg(id)
                                           .arg(idConta)
                                           .arg(descrAntiga, descr));
    }
    return true;
}

// Settles a bill by moving its full amount into DESPESAS under the open register of this terminal.
// Every refusal rolls back, warns and returns false with idDespesa at 0. The steps depend on their
// order: lock the bill, read the total, choose the group, lock the register, insert, delete,
// commit.
bool TContaPagarModel::pagar(int id, int& idDespesa)
{
    const QString metodo = QStringLiteral("pagar");
    idDespesa = 0;
    if (id == 0) {
        Tools->Aviso(Local(ClasseContaPagarModel, metodo, __LINE__), QStringLiteral("Não foi informado o ID da conta à pagar!"));
        return false;
    }
    // The block may run more than once, so connection, transaction and all values read are local
    // to it and each attempt starts afresh. Keeping a value from an earlier run would risk paying
    // with stale data.
    return RepeteNoConflito(nullptr, [&] {
        TQuorDB db;
        TQuorQuery& q = db.Query;
        try {
            TTransacao transacao(db);
            // A conta fica travada até o fim: outra estação que paga a mesma
            // conta ao mesmo tempo espera esta transação e não a encontra mais
            // (a conta nunca é paga duas vezes).
            q.SetSQL(QStringLiteral("SELECT C.ID FROM CONTAS_PAGAR C WHERE C.ID = :ID WITH LOCK"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            // Whether the bill was found is noted before Close, because the result cannot be asked
            // afterwards.
            const bool existe = !q.IsEmpty();
            q.Close();
            if (!existe) {
                // The rollback comes before the warning, so the transaction is not left open while
                // the message is shown. The other refusals below do the same.
                transacao.Desfaz();
                Tools->Aviso(Local(ClasseContaPagarModel, metodo, __LINE__), QStringLiteral("A conta à pagar não está mais na lista: outra estação já a pagou (ela virou uma "
                                           "despesa do caixa) ou a excluiu. Nada foi pago de novo.\r\nAtualize a "
                                           "lista e confira as despesas do caixa."));
                return false;
            }
            // Read only after the lock, so the bill's own amount can no longer be changed by
            // another station. A bill of 100 with details of 20 and 5 totals 125. Without
            // COALESCE, a bill that has no details would get a null total, since adding null gives
            // null.
            q.SetSQL(QStringLiteral("SELECT C.DESCR,\n"
                                    "  C.VALOR + COALESCE((SELECT SUM(D.VALOR) FROM CONTAS_PAGAR_DET D WHERE "
                                    "D.ID_CONTAS_PAGAR = C.ID), 0) AS TOTAL\n"
                                    "FROM CONTAS_PAGAR C\n"
                                    "WHERE C.ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            if (q.Eof()) {
                transacao.Desfaz();
                Tools->Aviso(Local(ClasseContaPagarModel, metodo, __LINE__), QStringLiteral("A conta à pagar não está mais na lista: outra estação já a pagou (ela virou uma "
                                           "despesa do caixa) ou a excluiu. Nada foi pago de novo.\r\nAtualize a "
                                           "lista e confira as despesas do caixa."));
                return false;
            }
            const QString descr = q.FieldByName(QStringLiteral("DESCR")).AsString();
            const Currency total = q.FieldByName(QStringLiteral("TOTAL")).AsCurrency();
            q.Close();
            // Details may be negative, so the total can reach zero or drop below it: 100 with a
            // detail of -100 is refused here, and so is a negative result.
            if (total <= Currency()) {
                transacao.Desfaz();
                Tools->Aviso(Local(ClasseContaPagarModel, metodo, __LINE__),
                             QStringLiteral("O total desta conta é zero — não há o que pagar!\rCorrija o valor da conta ou "
                                            "dos detalhes antes de pagar."));
                return false;
            }
            // The expense needs a group. The one called DIVERSOS is preferred, then the one with
            // the lowest ID; 0 marks that none has been found. OpenSQL runs on db.Query, which is
            // what q refers to, so the result is read through q and closed before the next
            // statement.
            int grupo = 0;
            db.OpenSQL(QStringLiteral("SELECT FIRST 1 ID FROM DESPESA_GRUPOS WHERE DESCR = 'DIVERSOS'"));
            if (!q.Eof()) grupo = q.Fields(0).AsInteger();
            q.Close();
            if (grupo == 0) {
                db.OpenSQL(QStringLiteral("SELECT FIRST 1 ID FROM DESPESA_GRUPOS ORDER BY ID"));
                if (!q.Eof()) grupo = q.Fields(0).AsInteger();
                q.Close();
            }
            if (grupo == 0) {
                transacao.Desfaz();
                Tools->Aviso(Local(ClasseContaPagarModel, metodo, __LINE__),
                             QStringLiteral("Não há nenhum grupo de despesa cadastrado!\rCadastre um grupo antes de pagar contas."));
                return false;
            }
            const int pdv = Config->GetTerminal();
            // O caixa fica travado até o fim da transação: o fechamento dele, em
            // outra estação, espera esta despesa e a soma.
            const int caixa = CaixaAbertoDoPDV(db, pdv);
            // The lock is tried only when a register was found. If TravaCaixa returns false, the
            // case is treated like having no open register, so no expense is written to a register
            // that could not be locked.
            if (caixa == 0 || !TravaCaixa(db, caixa)) {
                transacao.Desfaz();
                Tools->Aviso(Local(ClasseContaPagarModel, metodo, __LINE__),
                             QStringLiteral("Não há caixa aberto no terminal (PDV %1). Abra o caixa antes de pagar contas!").arg(pdv));
                return false;
            }
            // ATIVO is set to TRUE and the opening is filled in, so the despesas list of that
            // register includes this row and its cash in drawer falls by the total.
            q.SetSQL(QStringLiteral("INSERT INTO DESPESAS\n"
                                    "  (ID_GRUPO, ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, HORA, ATIVO)\n"
                                    "VALUES\n"
                                    "  (:ID_GRUPO, :ID_ABERTURA_CAIXA, :ID_USUARIO, :DESCR, :VALOR, :DATA, :HORA, TRUE)\n"
                                    "RETURNING(ID)"));
            q.ParamByName(QStringLiteral("ID_GRUPO")).SetInteger(grupo);
            q.ParamByName(QStringLiteral("ID_ABERTURA_CAIXA")).SetInteger(caixa);
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
            // The expense keeps just the first 60 characters of the bill's description.
            q.ParamByName(QStringLiteral("DESCR")).SetString(descr.left(60));
            q.ParamByName(QStringLiteral("VALOR")).SetCurrency(total);
            // The remaining placeholders, :DATA and :HORA, are left to this call, which must come
            // before Open.
            PoeAgoraDoCaixa(q);
            q.Open();
            const int despesa = q.Fields(0).AsInteger();
            q.Close();
            // Runs in the same transaction as the insert: either the expense exists and the bill
            // is gone, or neither change takes effect.
            q.SetSQL(QStringLiteral("DELETE FROM CONTAS_PAGAR WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            transacao.Confirma();
            // Handed out only after the commit, so the caller does not receive the ID of an
            // expense that was rolled back.
            idDespesa = despesa;
        } catch (const std::exception& e) {
            idDespesa = 0;
            LancaErroMetodo(ClasseContaPagarModel, metodo, __LINE__, QStringLiteral("Erro ao pagar a conta à pagar!"), TextoErro(e));
        }
        return true;
    });
}

// Lists bills by due date, then description, each with the sum and number of its details. TOTAL
// follows the same formula as pagar, so the list shows what paying would charge.
void TContaPagarModel::get(QStandardItemModel& dados, const QString& busca, const QDate& inicio, const QDate& fim,
                           bool vencidas)
{
    const QString texto = Tools->LimpaTexto(busca, false, 100);
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        QString sql = QStringLiteral(
            "SELECT CAST(' ' AS VARCHAR(1)) AS SEL,\n"
            "  C.ID, C.DESCR, C.VALOR, C.VENCIMENTO, C.OPERACAO,\n"
            "  COALESCE((SELECT SUM(D.VALOR) FROM CONTAS_PAGAR_DET D WHERE D.ID_CONTAS_PAGAR = C.ID), 0) AS DETALHES,\n"
            "  C.VALOR + COALESCE((SELECT SUM(D.VALOR) FROM CONTAS_PAGAR_DET D WHERE D.ID_CONTAS_PAGAR = C.ID), 0) AS "
            "TOTAL,\n"
            "  (SELECT COUNT(D.ID) FROM CONTAS_PAGAR_DET D WHERE D.ID_CONTAS_PAGAR = C.ID) AS QTD_DET\n"
            "FROM CONTAS_PAGAR C\n");
        // Overdue mode ignores inicio and fim. The comparison is strict, so a bill due today is
        // not overdue yet, while one due yesterday is. In the other mode BETWEEN includes both end
        // dates.
        sql += vencidas ? QStringLiteral("WHERE C.VENCIMENTO < :HOJE\n")
                        : QStringLiteral("WHERE C.VENCIMENTO BETWEEN :INICIO AND :FIM\n");
        // CONTAINING finds the text anywhere in the description, without regard to case. The same
        // test guards the binding of :BUSCA further down; the two must agree, or a parameter would
        // be set that the SQL does not have.
        if (!texto.isEmpty()) sql += QStringLiteral("AND C.DESCR CONTAINING :BUSCA\n");
        sql += QStringLiteral("ORDER BY C.VENCIMENTO, C.DESCR");
        q.SetSQL(sql);
        // Must follow the same choice as the WHERE clause above, because each variant has only its
        // own date placeholders.
        if (vencidas) {
            q.ParamByName(QStringLiteral("HOJE")).SetDate(HojeDoCaixa());
        } else {
            q.ParamByName(QStringLiteral("INICIO")).SetDate(inicio);
            q.ParamByName(QStringLiteral("FIM")).SetDate(fim);
        }
        if (!texto.isEmpty()) q.ParamByName(QStringLiteral("BUSCA")).SetString(texto);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseContaPagarModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar as contas à pagar!"), TextoErro(e));
    }
}

// Shows the bill itself as the first row (ORDEM 0) and its details below it (ORDEM 1), so the
// VALOR column adds up to what pagar charges. The ID belongs to a different table in each kind of
// row, so look at ORDEM before passing it to salvarDetalhe.
void TContaPagarModel::getDetalhes(QStandardItemModel& dados, int id)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // The sort goes by column position: ORDEM, then OPERACAO, then ID. Inserting or moving a
        // column in the two SELECTs means adjusting these numbers, and both halves need the same
        // columns in the same order.
        q.SetSQL(QStringLiteral("SELECT 0 AS ORDEM, C.ID, C.DESCR, C.VALOR, C.OPERACAO\n"
                                "FROM CONTAS_PAGAR C\n"
                                "WHERE C.ID = :ID_CONTA\n"
                                "UNION ALL\n"
                                "SELECT 1 AS ORDEM, D.ID, D.DESCR, D.VALOR, D.OPERACAO\n"
                                "FROM CONTAS_PAGAR_DET D\n"
                                "WHERE D.ID_CONTAS_PAGAR = :ID_DET\n"
                                "ORDER BY 1, 5, 2"));
        q.ParamByName(QStringLiteral("ID_CONTA")).SetInteger(id);
        q.ParamByName(QStringLiteral("ID_DET")).SetInteger(id);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseContaPagarModel, QStringLiteral("getDetalhes"), __LINE__, QStringLiteral("Erro ao listar os detalhes da conta à pagar!"),
              TextoErro(e));
    }
}

} // namespace

// The class is local to this source, so other code obtains it here and sees only the interface. It
// is built without a session object, so user and terminal come from the global configuration.
std::shared_ptr<IContaPagarModel> NovoContaPagarModel()
{
    return std::make_shared<TContaPagarModel>();
}
