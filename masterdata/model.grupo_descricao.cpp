/*
 * Saves, reads and counts rows of a group table that is chosen at run time, with table names and
 * message texts taken from m_t. Salvar runs the checks first, asking EmUso before a delete and
 * ExisteDescricao before an insert or rename, and only then opens the connection it writes with.
 * Refusals go out as a notice plus false, while database errors caught in these methods are
 * rethrown as EQuor with the place, the table's own message and the error text.
 */
#include "masterdata/model.grupo_descricao.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QStandardItemModel>

bool TModeloGrupoDescricao::Salvar(int modo, bool temGrupo, int idGrupo, const QString& descr, int& id)
{
    // Returns false so that a check can warn and leave in one statement. The line comes in as a
    // parameter because __LINE__ inside the lambda would give the same number for each check.
    auto aviso = [this](int linha, const QString& texto) {
        Tools->Aviso(Local(m_t.Classe, QStringLiteral("salvar"), linha), texto);
        return false;
    };
    if (!temGrupo) return aviso(__LINE__, QStringLiteral("O grupo não foi informado para salvar!"));
    // From here on the caller's id holds idGrupo, even if a later check refuses. Without a group
    // it stays untouched.
    id = idGrupo;
    if ((modo == 1 || modo == 2) && descr.isEmpty())
        return aviso(__LINE__, QStringLiteral("Não foi informada a descrição para salvar o grupo!"));
    if (id == 0 && (modo == 2 || modo == 3))
        return aviso(__LINE__, QStringLiteral("Não foi informado o ID para salvar o grupo!"));
    if (id == 1 && modo == 3) return aviso(__LINE__, QStringLiteral("O grupo padrão não pode ser excluído!"));
    if (modo == 3 && EmUso(id)) return aviso(__LINE__, m_t.MsgEmUso);
    if ((modo == 1 || modo == 2) && ExisteDescricao(modo, id, descr))
        return aviso(__LINE__, QStringLiteral("Já existe um grupo cadastrado com essa descrição!"));

    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        switch (modo) {
        case 1:
            // RETURNING makes the insert give back a row, so it runs with Open instead of ExecSQL
            // and field 0 is the new ID.
            q.SetSQL(QStringLiteral("INSERT INTO ") + m_t.Tabela + QStringLiteral("(DESCR) VALUES(:DESCR) RETURNING(ID)"));
            q.ParamByName(QStringLiteral("DESCR")).SetString(descr);
            q.Open();
            id = q.Fields(0).AsInteger();
            break;
        case 2:
            q.SetSQL(QStringLiteral("UPDATE ") + m_t.Tabela + QStringLiteral(" SET DESCR = :DESCR WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("DESCR")).SetString(descr);
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            break;
        case 3:
            q.SetSQL(QStringLiteral("DELETE FROM ") + m_t.Tabela + QStringLiteral(" WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            break;
        default:
            return true;
        }
        transacao.Confirma();
        return true;
    } catch (const std::exception& e) {
        throw EQuor(Local(m_t.Classe, QStringLiteral("salvar"), __LINE__) + QuebraMensagem + m_t.ErroSalvar +
                    QuebraMensagem + QStringLiteral("Erro: ") + TextoErro(e));
    }
}

bool TModeloGrupoDescricao::Carrega(int id, int& idLido, QString& descr)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID, DESCR FROM ") + m_t.Tabela + QStringLiteral(" WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        const bool achou = !q.IsEmpty();
        // Without a row idLido and descr keep what the caller had in them, so the return value
        // must be tested before using them.
        if (achou) {
            idLido = q.FieldByName(QStringLiteral("ID")).AsInteger();
            descr = q.FieldByName(QStringLiteral("DESCR")).AsString();
        }
        transacao.Confirma();
        return achou;
    } catch (const std::exception& e) {
        throw EQuor(Local(m_t.Classe, QStringLiteral("find"), __LINE__) + QuebraMensagem + m_t.ErroCarregar +
                    QuebraMensagem + QStringLiteral("Erro: ") + TextoErro(e));
    }
}

bool TModeloGrupoDescricao::ExisteDescricao(int modo, int id, const QString& descr)
{
    // The other modes do not write DESCR, so there is nothing to compare and no connection is
    // opened.
    if (modo != 1 && modo != 2) return false;
    TQuorDB db;
    return db.ExisteValor(m_t.Tabela, QStringLiteral("DESCR"), descr, id, modo);
}

bool TModeloGrupoDescricao::EmUso(int id)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT COUNT(ID) T FROM ") + m_t.TabelaUso + QStringLiteral(" WHERE ID_GRUPO = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        // COUNT gives one row even when nothing matches, so T can be read without testing for an
        // empty result.
        const bool emUso = q.FieldByName(QStringLiteral("T")).AsInteger() > 0;
        transacao.Confirma();
        return emUso;
    } catch (const std::exception& e) {
        throw EQuor(Local(m_t.Classe, QStringLiteral("EmUso"), __LINE__) + QuebraMensagem + m_t.ErroEmUso +
                    QuebraMensagem + QStringLiteral("Erro: ") + TextoErro(e));
    }
}

int TModeloGrupoDescricao::Quantidade()
{
    TQuorDB db;
    // There is no try here, so an error leaves as it was thrown, without one of the texts of m_t.
    db.OpenSQL(QStringLiteral("SELECT COUNT(ID) T FROM ") + m_t.Tabela);
    return db.Query.FieldByName(QStringLiteral("T")).AsInteger();
}

void TModeloGrupoDescricao::Lista(QStandardItemModel& dados)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID, DESCR FROM ") + m_t.Tabela + QStringLiteral(" ORDER BY DESCR"));
        q.Open();
        // The rows are copied while the query is still open, before the transaction is confirmed.
        ListaCadastro::CopiaParaDados(q, dados);
        transacao.Confirma();
    } catch (const std::exception& e) {
        throw EQuor(Local(m_t.Classe, QStringLiteral("get"), __LINE__) + QuebraMensagem + m_t.ErroListar +
                    QuebraMensagem + QStringLiteral("Erro: ") + TextoErro(e));
    }
}
