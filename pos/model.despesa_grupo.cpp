#include "pos/model.despesa_grupo.h"

#include "app/QuorCore.h"
#include "app/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "pos/model.pos_comum.h"

#include <QStandardItemModel>

using namespace PosComum;

namespace {
const QString Classe = QStringLiteral("TDespesaGrupoModel");
}

IDespesaGrupoModel& TDespesaGrupoModel::DefinirModo(int modo)
{
    FModo = modo;
    return *this;
}

IDespesaGrupoModel& TDespesaGrupoModel::DefinirGrupo(std::shared_ptr<IDespesaGrupo> grupo)
{
    FGrupo = std::move(grupo);
    return *this;
}

bool TDespesaGrupoModel::salvar()
{
    int id = 0;
    return salvar(id);
}

bool TDespesaGrupoModel::salvar(int& id)
{
    auto aviso = [](int linha, const QString& texto) {
        Tools->Aviso(Local(Classe, QStringLiteral("salvar"), linha), texto);
        return false;
    };
    if (!FGrupo) return aviso(__LINE__, QStringLiteral("O grupo não foi informado para salvar!"));
    id = FGrupo->GetID();
    if ((FModo == 1 || FModo == 2) && FGrupo->GetDESCR().isEmpty())
        return aviso(__LINE__, QStringLiteral("Não foi informada a descrição para salvar o grupo!"));
    if (id == 0 && (FModo == 2 || FModo == 3))
        return aviso(__LINE__, QStringLiteral("Não foi informado o ID para salvar o grupo!"));
    if (id == 1 && FModo == 3) return aviso(__LINE__, QStringLiteral("O grupo padrão não pode ser excluído!"));
    if (FModo == 3 && EmUso())
        return aviso(__LINE__,
                     QStringLiteral("Este grupo está em uso por uma ou mais despesas e não pode ser excluído!"));
    if ((FModo == 1 || FModo == 2) && ExisteDescricao())
        return aviso(__LINE__, QStringLiteral("Já existe um grupo cadastrado com essa descrição!"));

    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        switch (FModo) {
        case 1:
            q.SetSQL(QStringLiteral("INSERT INTO DESPESA_GRUPOS(DESCR) VALUES(:DESCR) RETURNING(ID)"));
            q.ParamByName(QStringLiteral("DESCR")).SetString(FGrupo->GetDESCR());
            q.Open();
            id = q.Fields(0).AsInteger();
            break;
        case 2:
            q.SetSQL(QStringLiteral("UPDATE DESPESA_GRUPOS SET DESCR = :DESCR WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("DESCR")).SetString(FGrupo->GetDESCR());
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            break;
        case 3:
            q.SetSQL(QStringLiteral("DELETE FROM DESPESA_GRUPOS WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            break;
        default:
            return true;
        }
        db.Conexao.Commit();
        return true;
    } catch (const std::exception& e) {
        Desfaz(db);
        Lanca(Classe, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar o grupo de despesas!"),
              TextoErro(e));
    }
}

void TDespesaGrupoModel::find(int id, std::shared_ptr<IDespesaGrupo>& grupo)
{
    grupo = NovoDespesaGrupo();
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        q.SetSQL(QStringLiteral("SELECT ID, DESCR FROM DESPESA_GRUPOS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        if (!q.IsEmpty()) {
            grupo->SetID(q.FieldByName(QStringLiteral("ID")).AsInteger());
            grupo->SetDESCR(q.FieldByName(QStringLiteral("DESCR")).AsString());
        }
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        Desfaz(db);
        Lanca(Classe, QStringLiteral("find"), __LINE__, QStringLiteral("Erro ao carregar o grupo de despesas!"),
              TextoErro(e));
    }
}

bool TDespesaGrupoModel::ExisteDescricao()
{
    if (!FGrupo || (FModo != 1 && FModo != 2)) return false;
    TQuorDB db;
    return db.ExisteValor(QStringLiteral("DESPESA_GRUPOS"), QStringLiteral("DESCR"), FGrupo->GetDESCR(),
                          FGrupo->GetID(), FModo);
}

bool TDespesaGrupoModel::EmUso()
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        q.SetSQL(QStringLiteral("SELECT COUNT(ID) T FROM DESPESAS WHERE ID_GRUPO = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(FGrupo ? FGrupo->GetID() : 0);
        q.Open();
        const bool emUso = q.FieldByName(QStringLiteral("T")).AsInteger() > 0;
        db.Conexao.Commit();
        return emUso;
    } catch (const std::exception& e) {
        Desfaz(db);
        Lanca(Classe, QStringLiteral("EmUso"), __LINE__,
              QStringLiteral("Erro ao verificar se o grupo está em uso por despesas!"), TextoErro(e));
    }
}

int TDespesaGrupoModel::Quantidade()
{
    TQuorDB db;
    db.OpenSQL(QStringLiteral("SELECT COUNT(ID) T FROM DESPESA_GRUPOS"));
    return db.Query.FieldByName(QStringLiteral("T")).AsInteger();
}

void TDespesaGrupoModel::get(QStandardItemModel& dados)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        q.SetSQL(QStringLiteral("SELECT ID, DESCR FROM DESPESA_GRUPOS ORDER BY DESCR"));
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        Desfaz(db);
        Lanca(Classe, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os grupos de despesas!"),
              TextoErro(e));
    }
}

std::shared_ptr<IDespesaGrupoModel> NovoDespesaGrupoModel()
{
    return NovaInstancia<IDespesaGrupoModel, TDespesaGrupoModel>();
}
