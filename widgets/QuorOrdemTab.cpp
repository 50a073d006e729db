#include "widgets/QuorOrdemTab.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QWidget>

namespace {

// Os controles do bloco que recebem o foco pelo Tab, na ordem de criação.
QList<QWidget*> ControlesDoBloco(QWidget* bloco)
{
    QList<QWidget*> lista;
    if ((bloco->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !bloco->focusProxy()) lista << bloco;
    for (QWidget* w : bloco->findChildren<QWidget*>()) {
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy()) continue;
        // A lista que uma caixa de escolha abre é outra janela.
        if (w->window() != bloco->window()) continue;
        // A caixa de texto de dentro de um combo ou de um número é do dono.
        if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
        lista << w;
    }
    return lista;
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
