/*
 * Keeps the expenses of a terminal's till. A caller sets the mode and the expense, then calls
 * salvar, which checks the fields first, opens a transaction, asks whether the till accepts the
 * change and writes the row. The audit entry comes last, after the commit. The mode and the
 * expense stay in the object between calls, so both must be set again before a different save. The
 * readers (find, get and the group combo) use neither of them and open a connection of their own.
 */
#include "pos/model.despesa.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.pos_comum.h"

#include <QStandardItemModel>

using namespace PosComum;

namespace {
const QString ClasseDespesaModel = QStringLiteral("TDespesaModel");
}

IDespesaModel& TDespesaModel::DefinirModo(int modo)
{
    FModo = modo;
    return *this;
}

IDespesaModel& TDespesaModel::DefinirDespesa(std::shared_ptr<IDespesa> despesa)
{
    // A null pointer is accepted here; salvar is what refuses it, with a warning.
    FDespesa = std::move(despesa);
    return *this;
}

bool TDespesaModel::salvar()
{
    // The ID is thrown away, so a caller that needs the number of a new expense must use the other
    // overload.
    int id = 0;
    return salvar(id);
}

// Finds the till in which the expense counts and answers false, with a warning, if it is closed.
// The answer holds only for the moment of the question, as the transaction ends here; another
// station may close the till afterwards, which is why salvar asks again under its own transaction.
bool TDespesaModel::podeMudar(int id)
{
    // An expense not saved yet has no row and so no till that could block it.
    if (id <= 0) return true;
    TCaixaFechado fechado;
    {
        // The inner block destroys the connection before the warning is raised, so nothing stays
        // open in the database meanwhile.
        TQuorDB db;
        try {
            TTransacao transacao(db);
            fechado = CaixaFechadoDaLinha(db, TLinhaDoCaixa::Despesa, id);
            transacao.Confirma();
        } catch (const std::exception& e) {
            LancaErroMetodo(ClasseDespesaModel, QStringLiteral("podeMudar"), __LINE__,
                            QStringLiteral("Erro ao buscar o caixa da despesa!"), TextoErro(e));
        }
    }
    if (!fechado.Fechado()) return true;
    Tools->Aviso(Local(ClasseDespesaModel, QStringLiteral("podeMudar"), __LINE__), AvisoLinhaDeCaixaFechado(TLinhaDoCaixa::Despesa, id, fechado));
    return false;
}

// Saves according to FModo. On entry id takes the ID of the expense, and mode 1 replaces it with
// the generated one; its value counts only when the return is true. Mode 0 still needs an expense,
// passes through the till check and commits without writing. A refusal returns false after a
// warning, while a database error goes to LancaErroMetodo.
bool TDespesaModel::salvar(int& id)
{
    // Returns false so that each check can warn and leave in one statement; the line comes as a
    // parameter because __LINE__ inside the lambda would be the same for all of them.
    auto aviso = [](int linha, const QString& texto) {
        Tools->Aviso(Local(ClasseDespesaModel, QStringLiteral("salvar"), linha), texto);
        return false;
    };
    if (!FDespesa) return aviso(__LINE__, QStringLiteral("A despesa não foi informada para salvar!"));
    id = FDespesa->GetID();
    // Deactivating and reactivating change just the ATIVO flag, so the group, description and
    // value are required only when they will be written.
    if (FModo == 1 || FModo == 2) {
        if (!FDespesa->GetGrupo() || FDespesa->GetGrupo()->GetID() <= 0)
            return aviso(__LINE__, QStringLiteral("Informe o grupo da despesa!"));
        if (FDespesa->GetDESCR().isEmpty()) return aviso(__LINE__, QStringLiteral("Informe a descrição da despesa!"));
        // Currency() is zero: 0.00 and negative values are refused, 0.01 passes.
        if (FDespesa->GetVALOR() <= Currency())
            return aviso(__LINE__, QStringLiteral("Informe um valor maior que zero para a despesa!"));
    }
    if (id == 0 && (FModo == 2 || FModo == 3 || FModo == 4))
        return aviso(__LINE__, QStringLiteral("Não foi informado o ID da despesa!"));

    // Stays 0 outside mode 1, since an existing expense is checked by its ID and keeps the till it
    // already has.
    int caixa = 0;
    if (FModo == 1) {
        const int pdv = Config->GetTerminal();
        // This early lookup gives a clear warning before a transaction is opened. It doesn't
        // replace RecusaDoCaixa below, because the till can be closed between the two.
        caixa = CaixaAbertoDoPDV(pdv);
        if (caixa == 0)
            return aviso(__LINE__,
                         QStringLiteral("Não há caixa aberto no terminal (PDV %1). Abra o caixa antes de lançar despesas!")
                             .arg(pdv));
    }

    // These live outside the lambda because the audit needs them after the transaction is over.
    QString descrAntiga;
    Currency valorAntigo;
    bool leuAntigo = false;
    const bool gravou = RepeteNoConflito(nullptr, [&] {
        // The block can run again after a conflict, so an attempt must not inherit the reading of
        // the previous one.
        leuAntigo = false;
        TQuorDB db;
        TQuorQuery& q = db.Query;
        try {
            TTransacao transacao(db);
            // O caixa em que a linha conta fica travado até o fim da transação: o
            // fechamento dele, em outra estação, espera esta mudança e a soma (ou
            // esta espera o fechamento e encontra o caixa fechado).
            const QString recusa =
                RecusaDoCaixa(db, TLinhaDoCaixa::Despesa, FModo, caixa, id, Config->GetTerminal());
            if (!recusa.isEmpty()) {
                // The rollback comes before the warning, so the till isn't kept locked while the
                // warning is given. The false then leaves salvar before the audit.
                transacao.Desfaz();
                return aviso(__LINE__, recusa);
            }
            switch (FModo) {
            case 1:
                q.SetSQL(QStringLiteral(
                    "INSERT INTO DESPESAS\n"
                    "  (ID_GRUPO, ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, HORA, ATIVO)\n"
                    "VALUES\n"
                    "  (:ID_GRUPO, :ID_ABERTURA_CAIXA, :ID_USUARIO, :DESCR, :VALOR, :DATA, :HORA, TRUE)\n"
                    "RETURNING(ID)"));
                q.ParamByName(QStringLiteral("ID_GRUPO")).SetInteger(FDespesa->GetGrupo()->GetID());
                q.ParamByName(QStringLiteral("ID_ABERTURA_CAIXA")).SetInteger(caixa);
                q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
                q.ParamByName(QStringLiteral("DESCR")).SetString(FDespesa->GetDESCR());
                q.ParamByName(QStringLiteral("VALOR")).SetCurrency(FDespesa->GetVALOR());
                // Fills DATA and HORA, the two parameters of the INSERT not set above.
                PoeAgoraDoCaixa(q);
                // Open rather than ExecSQL, because RETURNING hands back a row with the new ID.
                q.Open();
                id = q.Fields(0).AsInteger();
                break;
            case 2:
                // The old values must be read before the UPDATE, in the same transaction, or the
                // audit would compare the new values with themselves. If there is no row,
                // leuAntigo stays false and nothing is audited.
                q.SetSQL(QStringLiteral("SELECT DESCR, VALOR FROM DESPESAS WHERE ID = :ID"));
                q.ParamByName(QStringLiteral("ID")).SetInteger(id);
                q.Open();
                if (!q.IsEmpty()) {
                    leuAntigo = true;
                    descrAntiga = q.FieldByName(QStringLiteral("DESCR")).AsString();
                    valorAntigo = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
                }
                // The same query object runs the UPDATE next, so the SELECT is closed first.
                q.Close();
                // The till, user, date and time are left out on purpose of the SET list: an edited
                // expense goes on counting in the till where it was entered.
                q.SetSQL(QStringLiteral("UPDATE DESPESAS SET\n"
                                        "  ID_GRUPO = :ID_GRUPO, DESCR = :DESCR, VALOR = :VALOR\n"
                                        "WHERE ID = :ID"));
                q.ParamByName(QStringLiteral("ID_GRUPO")).SetInteger(FDespesa->GetGrupo()->GetID());
                q.ParamByName(QStringLiteral("DESCR")).SetString(FDespesa->GetDESCR());
                q.ParamByName(QStringLiteral("VALOR")).SetCurrency(FDespesa->GetVALOR());
                q.ParamByName(QStringLiteral("ID")).SetInteger(id);
                q.ExecSQL();
                break;
            case 3:
            case 4:
                // The row is kept in both modes; only the flag changes, which is what lets mode 4
                // undo mode 3.
                q.SetSQL(FModo == 3 ? QStringLiteral("UPDATE DESPESAS SET ATIVO = FALSE WHERE ID = :ID")
                                    : QStringLiteral("UPDATE DESPESAS SET ATIVO = TRUE WHERE ID = :ID"));
                q.ParamByName(QStringLiteral("ID")).SetInteger(id);
                q.ExecSQL();
                break;
            default:
                break;
            }
            transacao.Confirma();
            return true;
        } catch (const std::exception& e) {
            LancaErroMetodo(ClasseDespesaModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar a despesa!"), TextoErro(e));
        }
    });
    if (!gravou) return false;

    // Runs after the commit, so a change that was rolled back leaves no entry. Only the
    // description and the value are compared: going from 50 to 55 is registered with both texts,
    // while a change of group alone, or saving the same data, is not.
    if (FModo == 2 && leuAntigo &&
        (descrAntiga != FDespesa->GetDESCR() || valorAntigo != FDespesa->GetVALOR())) {
        NovoAuditoriaModel()->registra(
            QStringLiteral("DESPESAS"), QStringLiteral("EDIÇÃO"),
            QStringLiteral("%1 - R$ %2").arg(descrAntiga, valorAntigo.ParaTextoBR()),
            QStringLiteral("%1 - R$ %2").arg(FDespesa->GetDESCR(), FDespesa->GetVALOR().ParaTextoBR()),
            QStringLiteral("Alteração da Despesa Nº %1").arg(id));
    }
    return true;
}

// Inactive expenses are found too, which a caller that restores one depends on.
void TDespesaModel::find(int id, std::shared_ptr<IDespesa>& despesa)
{
    despesa = NovoDespesa();
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID, ID_GRUPO, DESCR, VALOR, DATA, HORA, ATIVO\n"
                                "FROM DESPESAS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        if (!q.IsEmpty()) {
            despesa->SetID(q.FieldByName(QStringLiteral("ID")).AsInteger());
            // Only the ID of the group is loaded, not its description; it is all that salvar needs
            // to write the expense back.
            despesa->GetGrupo()->SetID(q.FieldByName(QStringLiteral("ID_GRUPO")).AsInteger());
            despesa->SetDESCR(q.FieldByName(QStringLiteral("DESCR")).AsString());
            despesa->SetVALOR(q.FieldByName(QStringLiteral("VALOR")).AsCurrency());
            despesa->SetDATA(q.FieldByName(QStringLiteral("DATA")).AsDate());
            despesa->SetHORA(q.FieldByName(QStringLiteral("HORA")).AsTime());
            despesa->SetATIVO(q.FieldByName(QStringLiteral("ATIVO")).AsBoolean());
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDespesaModel, QStringLiteral("find"), __LINE__, QStringLiteral("Erro ao carregar a despesa!"), TextoErro(e));
    }
}

int TDespesaModel::CaixaAbertoDoPDV(int pdv)
{
    // A mesma consulta do modelo de aberturas.
    return NovoAberturaCaixaModel()->CaixaAbertoDoPDV(pdv);
}

int TDespesaModel::Quantidade()
{
    TQuorDB db;
    // Counts every row, active or not, so the total can be larger than what get lists.
    db.OpenSQL(QStringLiteral("SELECT COUNT(ID) T FROM DESPESAS"));
    return db.Query.FieldByName(QStringLiteral("T")).AsInteger();
}

void TDespesaModel::get(QStandardItemModel& dados, int idGrupo, const QString& busca, const QDate& inicio,
                        const QDate& fim, bool ativo)
{
    // The filter is decided by the cleaned text: a search that ends up empty after cleaning lists
    // everything in the period.
    const QString texto = Tools->LimpaTexto(busca, false, 60);
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // The inner JOIN leaves out an expense whose group has no row in DESPESA_GRUPOS.
        QString sql = QStringLiteral("SELECT D.ID, D.ID_GRUPO, G.DESCR AS GRUPO, D.DATA, D.HORA,\n"
                                     "       D.DESCR, D.VALOR, D.ATIVO\n"
                                     "FROM DESPESAS D\n"
                                     "JOIN DESPESA_GRUPOS G ON G.ID = D.ID_GRUPO\n"
                                     "WHERE D.ATIVO = :ATIVO\n"
                                     "  AND D.DATA BETWEEN :DTINI AND :DTFIM\n");
        if (idGrupo >= 1) sql += QStringLiteral("  AND D.ID_GRUPO = :IDGRUPO\n");
        if (!texto.isEmpty()) sql += QStringLiteral("  AND D.DESCR CONTAINING :BUSCA\n");
        // Newest first; the ID settles the order between expenses with the same date and time.
        sql += QStringLiteral("ORDER BY D.DATA DESC, D.HORA DESC, D.ID DESC");
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(ativo);
        q.ParamByName(QStringLiteral("DTINI")).SetDate(inicio);
        q.ParamByName(QStringLiteral("DTFIM")).SetDate(fim);
        // These two conditions must match the ones that built the SQL, as each parameter exists
        // only when its clause was added.
        if (idGrupo >= 1) q.ParamByName(QStringLiteral("IDGRUPO")).SetInteger(idGrupo);
        if (!texto.isEmpty()) q.ParamByName(QStringLiteral("BUSCA")).SetString(texto);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDespesaModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar as despesas!"), TextoErro(e));
    }
}

TListaItens TDespesaModel::CarregaComboBoxGrupo(bool todos)
{
    TListaItens itens;
    // The 0 matches the filter of get, where a group below 1 brings all the groups.
    if (todos) itens.append({QStringLiteral("TODOS"), 0});
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID, DESCR FROM DESPESA_GRUPOS ORDER BY DESCR"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            itens.append({q.FieldByName(QStringLiteral("DESCR")).AsString(), q.FieldByName(QStringLiteral("ID")).AsInteger()});
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDespesaModel, QStringLiteral("CarregaComboBoxGrupo"), __LINE__,
              QStringLiteral("Erro ao carregar o ComboBox de grupos de despesas!"), TextoErro(e));
    }
    return itens;
}

std::shared_ptr<IDespesaModel> NovoDespesaModel()
{
    return NovaInstancia<IDespesaModel, TDespesaModel>();
}
