/*
 * Adapts a product group object to a shared base for description groups, passing the group's ID
 * and description to it on each call. The mode and the group are kept between calls, so set both
 * before saving or checking for a duplicate description, and the group before asking whether it is
 * in use. Lookup, count and listing need neither.
 */
#include "masterdata/model.produto_grupo.h"

#include "data/QuorCore.h"

#include <QStandardItemModel>

// The texts are matched by position: swapping two still compiles, but queries the wrong table or
// shows the wrong message.
TProdutoGrupoModel::TProdutoGrupoModel()
    : FBase(TTextosGrupo{QStringLiteral("TProdutoGrupoModel"), QStringLiteral("PRODUTOS_GRUPOS"), QStringLiteral("PRODUTOS"),
                          QStringLiteral("Este grupo está em uso por um ou mais produtos e não pode ser excluído!"),
                          QStringLiteral("Erro ao salvar o grupo de produtos!"),
                          QStringLiteral("Erro ao carregar o grupo de produtos!"),
                          QStringLiteral("Erro ao verificar se o grupo está em uso por produtos!"),
                          QStringLiteral("Erro ao listar os grupos de produtos!")})
{
}

IProdutoGrupoModel& TProdutoGrupoModel::DefinirModo(int modo)
{
    FModo = modo;
    return *this;
}

IProdutoGrupoModel& TProdutoGrupoModel::DefinirGrupo(std::shared_ptr<IProdutoGrupo> grupo)
{
    FGrupo = std::move(grupo);
    return *this;
}

bool TProdutoGrupoModel::salvar()
{
    int id = 0;
    return salvar(id);
}

// Without a group, the base receives false, ID 0 and an empty description instead of a null
// pointer being followed.
bool TProdutoGrupoModel::salvar(int& id)
{
    return FBase.Salvar(FModo, FGrupo != nullptr, FGrupo ? FGrupo->GetID() : 0, FGrupo ? FGrupo->GetDESCR() : QString(), id);
}

void TProdutoGrupoModel::find(int id, std::shared_ptr<IProdutoGrupo>& grupo)
{
    grupo = NovoProdutoGrupo();
    int lido = 0;
    QString descr;
    if (FBase.Carrega(id, lido, descr)) {
        grupo->SetID(lido);
        grupo->SetDESCR(descr);
    }
}

bool TProdutoGrupoModel::ExisteDescricao()
{
    return FGrupo && FBase.ExisteDescricao(FModo, FGrupo->GetID(), FGrupo->GetDESCR());
}

bool TProdutoGrupoModel::EmUso()
{
    return FBase.EmUso(FGrupo ? FGrupo->GetID() : 0);
}

int TProdutoGrupoModel::Quantidade()
{
    return FBase.Quantidade();
}

void TProdutoGrupoModel::get(QStandardItemModel& dados)
{
    FBase.Lista(dados);
}

std::shared_ptr<IProdutoGrupoModel> NovoProdutoGrupoModel()
{
    return NovaInstancia<IProdutoGrupoModel, TProdutoGrupoModel>();
}
