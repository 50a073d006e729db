#pragma once
// Peças pequenas dos arquivos da tela de edição do CT-e: a legenda acima do
// campo na grade do grupo, os combos de itens fixos (texto e ID) e os valores
// na forma brasileira, lidos e escritos sem passar por double.
#include "data/QuorCore.h"
#include "issuing/nfe/view.nf_cadastro_apoio.h"
#include "platform/Currency.h"
#include "widgets/view.vendas_comum.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <utility>

namespace CTCadastroTela {

using NFCadastroTela::Combo;
using NFCadastroTela::Edit;
using NFCadastroTela::Rotulo;

const QString ClasseCTCadastro = QStringLiteral("TCTCadastroView");

// Legenda (acima) e campo na grade, na coluna dada, ocupando `largura` colunas.
// Devolve a legenda (as telas escondem as duas juntas).
inline QLabel* Campo(QGridLayout* grade, int linha, int coluna, const QString& legenda, QWidget* campo,
                     int largura = 1)
{
    auto* l = new QLabel(legenda, campo->parentWidget());
    l->setBuddy(campo);
    grade->addWidget(l, linha * 2, coluna, 1, largura);
    grade->addWidget(campo, linha * 2 + 1, coluna, 1, largura);
    return l;
}

// Grade compacta de um grupo.
inline QGridLayout* GradeGrupo(QWidget* grupo)
{
    auto* g = new QGridLayout(grupo);
    g->setVerticalSpacing(1);
    g->setHorizontalSpacing(6);
    g->setContentsMargins(6, 4, 6, 4);
    return g;
}

// Troca os itens do combo pelos pares (texto, ID); nenhum item escolhido.
inline void PoeItens(QComboBox* combo, const QList<std::pair<QString, int>>& itens)
{
    combo->clear();
    for (const auto& [texto, id] : itens) combo->addItem(texto, id);
    combo->setCurrentIndex(-1);
}

// ID do item escolhido; -1 sem escolha.
inline int IDEscolhido(const QComboBox* combo)
{
    return combo->currentIndex() >= 0 ? combo->currentData().toInt() : -1;
}

inline void SelecionaID(QComboBox* combo, int id)
{
    combo->setCurrentIndex(combo->findData(id));
}

// Valor da caixa (0 quando o texto não é número).
inline Currency Valor(const QLineEdit* edit)
{
    return VendasTela::LeValor(edit->text().trimmed());
}

// Valor com n casas, sem milhar ("1234,50").
inline QString Texto(Currency valor, int casas)
{
    return valor.ParaTextoBR(casas, false);
}

} // namespace CTCadastroTela
