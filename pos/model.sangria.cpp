/*
 * Inserts, changes, switches on and off, loads and lists the rows of SANGRIAS, each tied to a
 * caixa through ID_ABERTURA_CAIXA. DefinirModo and DefinirSangria only store their argument, and
 * salvar reads both fields, so they have to be called before it. A new row and the list both take
 * their caixa from CaixaAbertoDoPDV, asked with the terminal number held by Config. Refusals by
 * rule show a warning and come back as false, while database errors in salvar, find and get are
 * handed to LancaErroMetodo with the name of the method.
 */
#include "pos/model.sangria.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.pos_comum.h"

#include <QStandardItemModel>

using namespace PosComum;

namespace {
const QString ClasseSangriaModel = QStringLiteral("TSangriaModel");
}

ISangriaModel& TSangriaModel::DefinirModo(int modo)
{
    FModo = modo;
    return *this;
}

ISangriaModel& TSangriaModel::DefinirSangria(std::shared_ptr<ISangria> sangria)
{
    FSangria = std::move(sangria);
    return *this;
}

bool TSangriaModel::salvar()
{
    // The ID is thrown away here, so a caller that needs the key of a new row must use the
    // overload with the reference.
    int id = 0;
    return salvar(id);
}

// Once a sangria has been supplied, id is overwritten with its ID, whatever the caller had put
// there; an insert later replaces it with the generated key. The new key goes back through this
// reference only: FSangria is not updated with it.
bool TSangriaModel::salvar(int& id)
{
    // Returning false from the lambda lets a refusal be written as a single return. The line
    // number is an argument because __LINE__ inside the lambda would give the same number for
    // every refusal.
    auto aviso = [](int linha, const QString& texto) {
        Tools->Aviso(Local(ClasseSangriaModel, QStringLiteral("salvar"), linha), texto);
        return false;
    };
    if (!FSangria) return aviso(__LINE__, QStringLiteral("A sangria não foi informada para salvar!"));
    id = FSangria->GetID();
    // Modes 3 and 4 touch nothing but ATIVO, so they skip these checks and work with an object
    // that carries little more than its ID.
    if (FModo == 1 || FModo == 2) {
        if (FSangria->GetDESCR().isEmpty()) return aviso(__LINE__, QStringLiteral("Informe a descrição da sangria!"));
        // Currency() is zero: 0 and -5 are refused, 0.01 passes.
        if (FSangria->GetVALOR() <= Currency())
            return aviso(__LINE__, QStringLiteral("Informe um valor maior que zero para a sangria!"));
    }
    if (id == 0 && (FModo == 2 || FModo == 3 || FModo == 4))
        return aviso(__LINE__, QStringLiteral("Não foi informado o ID da sangria!"));

    // Stays 0 except on an insert. The other modes act on an existing row, so RecusaDoCaixa
    // receives its ID as well.
    int caixa = 0;
    if (FModo == 1) {
        const int pdv = Config->GetTerminal();
        caixa = CaixaAbertoDoPDV(pdv);
        if (caixa == 0)
            return aviso(__LINE__,
                         QStringLiteral("Não há caixa aberto no terminal (PDV %1). Abra o caixa antes de lançar sangrias!")
                             .arg(pdv));
    }

    // Connection and transaction are created inside the lambda, so each run of it starts with its
    // own pair. The caixa was looked up before this point and may have been closed since, which is
    // why it is checked again inside the transaction.
    const bool gravou = RepeteNoConflito(nullptr, [&] {
        TQuorDB db;
        TQuorQuery& q = db.Query;
        try {
            TTransacao transacao(db);
            // O caixa em que a linha conta fica travado até o fim da transação: o
            // fechamento dele, em outra estação, espera esta mudança e a soma (ou
            // esta espera o fechamento e encontra o caixa fechado).
            const QString recusa =
                RecusaDoCaixa(db, TLinhaDoCaixa::Sangria, FModo, caixa, id, Config->GetTerminal());
            if (!recusa.isEmpty()) {
                // Undoing first ends the transaction, and with it the lock on the caixa, before
                // the warning is raised.
                transacao.Desfaz();
                return aviso(__LINE__, recusa);
            }
            switch (FModo) {
            case 1:
                q.SetSQL(QStringLiteral("INSERT INTO SANGRIAS\n"
                                        "  (ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, HORA, ATIVO)\n"
                                        "VALUES\n"
                                        "  (:ID_ABERTURA_CAIXA, :ID_USUARIO, :DESCR, :VALOR, :DATA, :HORA, TRUE)\n"
                                        "RETURNING(ID)"));
                q.ParamByName(QStringLiteral("ID_ABERTURA_CAIXA")).SetInteger(caixa);
                q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
                q.ParamByName(QStringLiteral("DESCR")).SetString(FSangria->GetDESCR());
                q.ParamByName(QStringLiteral("VALOR")).SetCurrency(FSangria->GetVALOR());
                // DATA and HORA are the two parameters still unset; they come from this shared
                // helper and not from the sangria object.
                PoeAgoraDoCaixa(q);
                // RETURNING makes the INSERT give back a row, hence Open and a read of the first
                // field instead of ExecSQL.
                q.Open();
                id = q.Fields(0).AsInteger();
                q.Close();
                break;
            case 2:
                // Caixa, user, date and time stay as they were recorded on insertion, whatever the
                // object now holds in those fields.
                q.SetSQL(QStringLiteral("UPDATE SANGRIAS SET\n"
                                        "  DESCR = :DESCR, VALOR = :VALOR\n"
                                        "WHERE ID = :ID"));
                q.ParamByName(QStringLiteral("DESCR")).SetString(FSangria->GetDESCR());
                q.ParamByName(QStringLiteral("VALOR")).SetCurrency(FSangria->GetVALOR());
                q.ParamByName(QStringLiteral("ID")).SetInteger(id);
                q.ExecSQL();
                break;
            case 3:
            case 4:
                q.SetSQL(FModo == 3 ? QStringLiteral("UPDATE SANGRIAS SET ATIVO = FALSE WHERE ID = :ID")
                                    : QStringLiteral("UPDATE SANGRIAS SET ATIVO = TRUE WHERE ID = :ID"));
                q.ParamByName(QStringLiteral("ID")).SetInteger(id);
                q.ExecSQL();
                break;
            default:
                break;
            }
            transacao.Confirma();
            return true;
        } catch (const std::exception& e) {
            // No return follows the catch, so the lambda relies on LancaErroMetodo leaving by
            // exception.
            LancaErroMetodo(ClasseSangriaModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar a sangria!"), TextoErro(e));
        }
    });
    return gravou;
}

std::shared_ptr<ISangria> TSangriaModel::find(int id)
{
    auto s = NovoSangria();
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID, ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, HORA, ATIVO\n"
                                "FROM SANGRIAS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        if (!q.IsEmpty()) {
            s->SetID(q.FieldByName(QStringLiteral("ID")).AsInteger());
            // Just the IDs of the caixa and the user are loaded; the rest of those two objects is
            // not filled from this query.
            s->GetCaixa()->SetID(q.FieldByName(QStringLiteral("ID_ABERTURA_CAIXA")).AsInteger());
            s->GetUsuario()->SetID(q.FieldByName(QStringLiteral("ID_USUARIO")).AsInteger());
            s->SetDESCR(q.FieldByName(QStringLiteral("DESCR")).AsString());
            s->SetVALOR(q.FieldByName(QStringLiteral("VALOR")).AsCurrency());
            s->SetDATA(q.FieldByName(QStringLiteral("DATA")).AsDate());
            s->SetHORA(q.FieldByName(QStringLiteral("HORA")).AsTime());
            s->SetATIVO(q.FieldByName(QStringLiteral("ATIVO")).AsBoolean());
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseSangriaModel, QStringLiteral("find"), __LINE__, QStringLiteral("Erro ao carregar a sangria!"), TextoErro(e));
    }
    return s;
}

int TSangriaModel::CaixaAbertoDoPDV(int pdv)
{
    // A mesma consulta do modelo de aberturas.
    return NovoAberturaCaixaModel()->CaixaAbertoDoPDV(pdv);
}

// Counts deactivated rows too, across all caixas. There is no try here, so a database error
// reaches the caller without the wrapping used by find and get.
int TSangriaModel::Quantidade()
{
    TQuorDB db;
    db.OpenSQL(QStringLiteral("SELECT COUNT(ID) T FROM SANGRIAS"));
    return db.Query.FieldByName(QStringLiteral("T")).AsInteger();
}

void TSangriaModel::get(QStandardItemModel& dados, bool ativo)
{
    // With no caixa open the lookup gives 0, the value salvar treats as none, and the query then
    // filters on ID_ABERTURA_CAIXA = 0.
    const int caixa = CaixaAbertoDoPDV(Config->GetTerminal());
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // The header promises this column order to whoever reads the model, so the two must change
        // together. ID closes the sort to settle ties: of two rows with the same date and time,
        // the one with the higher ID comes first.
        q.SetSQL(QStringLiteral("SELECT S.ID, S.DATA, S.HORA, S.DESCR, S.VALOR, S.ATIVO\n"
                                "FROM SANGRIAS S\n"
                                "WHERE S.ID_ABERTURA_CAIXA = :ABERTURA\n"
                                "  AND S.ATIVO = :ATIVO\n"
                                "ORDER BY S.DATA DESC, S.HORA DESC, S.ID DESC"));
        q.ParamByName(QStringLiteral("ABERTURA")).SetInteger(caixa);
        q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(ativo);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseSangriaModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar as sangrias!"), TextoErro(e));
    }
}

std::shared_ptr<ISangriaModel> NovoSangriaModel()
{
    return NovaInstancia<ISangriaModel, TSangriaModel>();
}
