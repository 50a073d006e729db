#include "widgets/QuorOrdemTab.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

// Os itens do arranjo na ordem em que se leem: a grade e o formulário por
// linha e coluna, a fila na direção dela.
std::vector<QLayoutItem*> ItensEmOrdem(QLayout* arranjo)
{
    struct Item {
        QLayoutItem* item;
        int linha, coluna, indice;
    };
    std::vector<Item> itens;
    auto* grade = qobject_cast<QGridLayout*>(arranjo);
    auto* formulario = qobject_cast<QFormLayout*>(arranjo);
    auto* fila = qobject_cast<QBoxLayout*>(arranjo);
    const bool aoContrario =
        fila && (fila->direction() == QBoxLayout::RightToLeft || fila->direction() == QBoxLayout::BottomToTop);
    for (int i = 0; i < arranjo->count(); ++i) {
        int linha = 0, coluna = aoContrario ? -i : i;
        if (grade) {
            int l = 0, c = 0, altura = 0, largura = 0;
            grade->getItemPosition(i, &l, &c, &altura, &largura);
            linha = l;
            coluna = c;
        } else if (formulario) {
            QFormLayout::ItemRole papel = QFormLayout::LabelRole;
            formulario->getItemPosition(i, &linha, &papel);
            coluna = int(papel);
        }
        itens.push_back({arranjo->itemAt(i), linha, coluna, i});
    }
    std::stable_sort(itens.begin(), itens.end(), [](const Item& a, const Item& b) {
        return std::tie(a.linha, a.coluna) < std::tie(b.linha, b.coluna);
    });
    std::vector<QLayoutItem*> ordem;
    for (const Item& i : itens) ordem.push_back(i.item);
    return ordem;
}

class Coleta
{
public:
    explicit Coleta(QWidget* bloco) : m_janela(bloco->window()) {}

    // `w` (se recebe o foco pelo Tab) e os controles de dentro dele: os do
    // arranjo na ordem da tela, depois os fora de arranjo, na de criação.
    void Widget(QWidget* w)
    {
        if (m_vistos.contains(w)) return;
        m_vistos.insert(w);
        // A lista que uma caixa de escolha abre é outra janela.
        if (w->window() != m_janela) return;
        // A caixa de texto de dentro de um combo ou de um número é do dono.
        if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())) return;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy()) lista << w;
        if (QLayout* arranjo = w->layout()) Arranjo(arranjo);
        for (QWidget* filho : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) Widget(filho);
    }

    QList<QWidget*> lista;

private:
    void Arranjo(QLayout* arranjo)
    {
        for (QLayoutItem* item : ItensEmOrdem(arranjo)) {
            if (QWidget* w = item->widget())
                Widget(w);
            else if (QLayout* dentro = item->layout())
                Arranjo(dentro);
        }
    }

    QWidget* m_janela;
    QSet<QWidget*> m_vistos;
};

// Os controles do bloco que recebem o foco pelo Tab, na ordem da tela.
QList<QWidget*> ControlesDoBloco(QWidget* bloco)
{
    Coleta coleta(bloco);
    coleta.Widget(bloco);
    return coleta.lista;
}

} // namespace

void EncadeiaTab(const QList<QWidget*>& blocos)
{
    QWidget* anterior = nullptr;
    for (QWidget* bloco : blocos) {
        if (!bloco) continue;
        for (QWidget* w : ControlesDoBloco(bloco)) {
            if (anterior) QWidget::setTabOrder(anterior, w);
            anterior = w;
        }
    }
}
