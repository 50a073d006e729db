/*
 * Fills, sets and reads the product filter controls. Each choice travels as a numeric ID, so
 * AplicaFiltroProduto can restore what LeFiltroProduto returned. The controls must be filled
 * before a filter is applied.
 */
#include "masterdata/libFiltroProduto.h"

#include "data/QuorCore.h"
#include "widgets/libCombos.h"
#include "masterdata/model.produto.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

void PreencheCombosFiltroProduto(QComboBox* grupo, QComboBox* ordem, QComboBox* direcao)
{
    PoeNoCombo(grupo, NovoProdutoModel()->CarregaComboBoxGrupo(true));
    const QStringList ordens{QStringLiteral("Descrição"), QStringLiteral("Código"),  QStringLiteral("Grupo"),
                             QStringLiteral("NCM"),       QStringLiteral("Estoque"), QStringLiteral("Criação"),
                             QStringLiteral("Alteração")};
    // IDs follow the list order, starting at 1: "Descrição" is 1 and "Estoque" is 5. Reordering
    // the list changes the meaning of filters already stored.
    for (int i = 0; i < ordens.size(); ++i) ordem->addItem(ordens[i], i + 1);
    direcao->addItem(QStringLiteral("Ascendente"), 1);
    direcao->addItem(QStringLiteral("Decrescente"), 2);
}

QButtonGroup* CriaSituacaoEstoque(QGroupBox* quadro)
{
    // The frame is parent of group, layout and buttons, and deletes them with itself.
    auto* botoes = new QButtonGroup(quadro);
    auto* arranjo = new QHBoxLayout(quadro);
    const QStringList situacoes{QStringLiteral("Todos"), QStringLiteral("Menor que zero"),
                                QStringLiteral("Igual a zero"), QStringLiteral("Maior que zero"),
                                QStringLiteral("Abaixo do mínimo")};
    for (int i = 0; i < situacoes.size(); ++i) {
        auto* r = new QRadioButton(situacoes[i], quadro);
        // Explicit IDs from 0 make the button ID equal its position, which the range check in
        // AplicaFiltroProduto relies on.
        botoes->addButton(r, i);
        arranjo->addWidget(r);
    }
    return botoes;
}

void AplicaFiltroProduto(const TFiltroProduto& filtro, QComboBox* grupo, QComboBox* ordem, QComboBox* direcao,
                         QButtonGroup* estoque)
{
    auto seleciona = [](QComboBox* combo, int id) {
        SelecionaComboID(combo, id);
        // Covers a stored ID that is no longer listed, such as a removed group; an empty combo is
        // left alone.
        if (combo->currentIndex() < 0 && combo->count() > 0) combo->setCurrentIndex(0);
    };
    seleciona(grupo, filtro.Grupo);
    seleciona(ordem, filtro.OrdenarPor);
    seleciona(direcao, filtro.Ordem);
    const int indice = filtro.Estoque >= 0 && filtro.Estoque < estoque->buttons().size() ? filtro.Estoque : 0;
    if (QAbstractButton* b = estoque->button(indice)) b->setChecked(true);
}

int SituacaoEstoque(const QButtonGroup* estoque)
{
    const int i = estoque->checkedId();
    return i < 0 ? 0 : i;
}

TFiltroProduto LeFiltroProduto(QComboBox* grupo, QComboBox* ordem, QComboBox* direcao, QButtonGroup* estoque)
{
    TFiltroProduto f;
    f.Grupo = ComboID(grupo);
    f.OrdenarPor = ComboID(ordem);
    f.Ordem = ComboID(direcao);
    f.Estoque = SituacaoEstoque(estoque);
    return f;
}
