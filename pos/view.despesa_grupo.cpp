/*
 * Adapts the base single-text screen to expense groups: the base gets its captions from the
 * constructor and its data through LeDados, Grava and Existe, which pass everything on to the
 * group model.
 */
#include "pos/view.despesa_grupo.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "pos/model.despesa_grupo.h"

#include <QLineEdit>

TDespesaGrupoView::TDespesaGrupoView(QWidget* dono)
    : TCadastroSimplesView(dono, QStringLiteral("Grupos de Despesas:"), QStringLiteral("Descrição"),
                           QStringLiteral("EditDescr"))
{
    setObjectName(QStringLiteral("DespesaGrupoView"));
    // A second pointer to the base's own field, not another widget.
    EditDescr = EditTexto;
    btnSalvar->SetTextoAguarde(QStringLiteral("Salvando..."));
    btnExcluir->SetTextoAguarde(QStringLiteral("Excluindo..."));
    btnExcluir->OnClick = [this] { btnExcluirClick(); };
}

void TDespesaGrupoView::LeDados(QStandardItemModel& dados)
{
    NovoDespesaGrupoModel()->get(dados);
}

bool TDespesaGrupoView::Grava(int modo, int& id, const QString& texto)
{
    // The object carries ID and text while the mode goes to the model apart; id is a reference, so
    // a change salvar makes to it reaches the caller.
    auto g = NovoDespesaGrupo();
    g->SetID(id);
    g->SetDESCR(texto);
    return NovoDespesaGrupoModel()->DefinirModo(modo).DefinirGrupo(g).salvar(id);
}

bool TDespesaGrupoView::Existe(int modo, int id, const QString& texto)
{
    auto g = NovoDespesaGrupo();
    g->SetID(id);
    g->SetDESCR(texto);
    return NovoDespesaGrupoModel()->DefinirModo(modo).DefinirGrupo(g).ExisteDescricao();
}

void TDespesaGrupoView::btnExcluirClick()
{
    // An empty list ends here, before the question is asked.
    if (!btnExcluir->isEnabled() || QtdRegistros == 0) return;
    if (!Tools->Confirma(QStringLiteral("Excluir grupo"), QStringLiteral("Deseja realmente excluir o grupo selecionado?")))
        return;
    ExcluiLinhaAtual(3);
}
