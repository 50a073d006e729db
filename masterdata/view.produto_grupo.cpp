/*
 * Binds the product groups to the generic list-and-edit screen: the base class brings the text box
 * and the buttons, while the overrides read, save and check groups through a new model on each
 * call. Saving and the duplicate check build the same kind of group object, so both work on the ID
 * and text the base passes in.
 */
#include "masterdata/view.produto_grupo.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "masterdata/model.produto_grupo.h"

#include <QLineEdit>

TProdutoGrupoView::TProdutoGrupoView(QWidget* dono)
    : TCadastroSimplesView(dono, QStringLiteral("Grupos de Produtos:"), QStringLiteral("Descrição"),
                           QStringLiteral("EditDescr"))
{
    setObjectName(QStringLiteral("ProdutoGrupoView"));
    EditDescr = EditTexto;
    btnSalvar->SetTextoAguarde(QStringLiteral("Salvando..."));
    btnExcluir->SetTextoAguarde(QStringLiteral("Excluindo..."));
    btnExcluir->OnClick = [this] { btnExcluirClick(); };
}

void TProdutoGrupoView::LeDados(QStandardItemModel& dados)
{
    NovoProdutoGrupoModel()->get(dados);
}

bool TProdutoGrupoView::Grava(int modo, int& id, const QString& texto)
{
    auto g = NovoProdutoGrupo();
    g->SetID(id);
    g->SetDESCR(texto);
    return NovoProdutoGrupoModel()->DefinirModo(modo).DefinirGrupo(g).salvar(id);
}

bool TProdutoGrupoView::Existe(int modo, int id, const QString& texto)
{
    auto g = NovoProdutoGrupo();
    g->SetID(id);
    g->SetDESCR(texto);
    return NovoProdutoGrupoModel()->DefinirModo(modo).DefinirGrupo(g).ExisteDescricao();
}

void TProdutoGrupoView::btnExcluirClick()
{
    // As a public slot this can be called without a click, so the disabled button and the empty
    // list are tested here before the question is asked.
    if (!btnExcluir->isEnabled() || QtdRegistros == 0) return;
    if (!Tools->Confirma(QStringLiteral("Excluir grupo"), QStringLiteral("Deseja realmente excluir o grupo selecionado?")))
        return;
    ExcluiLinhaAtual(3);
}
