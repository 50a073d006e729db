/*
 * Binds the expense groups to the generic model of groups with a description, which does the
 * checks and the database work. The mode and the group set beforehand are what salvar and
 * ExisteDescricao pass on; EmUso uses only the group.
 */
#include "pos/model.despesa_grupo.h"

#include "data/QuorCore.h"

#include <QStandardItemModel>

// The texts go by position: class name, table of the groups, table that uses them, then the
// messages. Swapping two of them still compiles.
TDespesaGrupoModel::TDespesaGrupoModel()
    : FBase(TTextosGrupo{QStringLiteral("TDespesaGrupoModel"), QStringLiteral("DESPESA_GRUPOS"), QStringLiteral("DESPESAS"),
                          QStringLiteral("Este grupo está em uso por uma ou mais despesas e não pode ser excluído!"),
                          QStringLiteral("Erro ao salvar o grupo de despesas!"),
                          QStringLiteral("Erro ao carregar o grupo de despesas!"),
                          QStringLiteral("Erro ao verificar se o grupo está em uso por despesas!"),
                          QStringLiteral("Erro ao listar os grupos de despesas!")})
{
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
    // A missing group travels as false, 0 and an empty text, so the pointer is not dereferenced
    // and the refusal is left to the base.
    return FBase.Salvar(FModo, FGrupo != nullptr, FGrupo ? FGrupo->GetID() : 0, FGrupo ? FGrupo->GetDESCR() : QString(), id);
}

void TDespesaGrupoModel::find(int id, std::shared_ptr<IDespesaGrupo>& grupo)
{
    grupo = NovoDespesaGrupo();
    int lido = 0;
    QString descr;
    // The fields are copied only when the base found the row.
    if (FBase.Carrega(id, lido, descr)) {
        grupo->SetID(lido);
        grupo->SetDESCR(descr);
    }
}

bool TDespesaGrupoModel::ExisteDescricao()
{
    // Without a group the answer is false and the base isn't asked.
    return FGrupo && FBase.ExisteDescricao(FModo, FGrupo->GetID(), FGrupo->GetDESCR());
}

bool TDespesaGrupoModel::EmUso()
{
    return FBase.EmUso(FGrupo ? FGrupo->GetID() : 0);
}

int TDespesaGrupoModel::Quantidade()
{
    return FBase.Quantidade();
}

void TDespesaGrupoModel::get(QStandardItemModel& dados)
{
    FBase.Lista(dados);
}

std::shared_ptr<IDespesaGrupoModel> NovoDespesaGrupoModel()
{
    return NovaInstancia<IDespesaGrupoModel, TDespesaGrupoModel>();
}
