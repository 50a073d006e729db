#include "widgets/QuorControles.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace {

bool EControleDeValor(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// Leva a roda às áreas com barra de rolagem em volta do controle, da mais
// próxima para fora, até uma que role.
void RolaAPaginaEmVolta(QWidget* controle, const QWheelEvent* original)
{
    const QPointF global = original->globalPosition();
    for (QWidget* w = controle->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area || !area->viewport() || !area->viewport()->isAncestorOf(controle)) {
            if (w->isWindow()) break;
            continue;
        }
        QWidget* vista = area->viewport();
        QWheelEvent copia(vista->mapFromGlobal(global), global, original->pixelDelta(), original->angleDelta(),
                          original->buttons(), original->modifiers(), original->phase(), original->inverted(),
                          original->source());
        copia.ignore();
        QApplication::sendEvent(vista, &copia);
        if (copia.isAccepted()) return;
        if (w->isWindow()) break;
    }
}

class TRegrasDosControles : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() == QEvent::Polish) {
            // A roda não dá o foco ao controle (o padrão das caixas de
            // escolha): o foco vem do clique ou do Tab.
            auto* w = qobject_cast<QWidget*>(alvo);
            if (w && EControleDeValor(w) && w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
            // O Tab passa ao controle seguinte, também numa caixa de várias
            // linhas (senão ele vira tabulação e o teclado fica preso nela).
            if (auto* memo = qobject_cast<QPlainTextEdit*>(alvo)) memo->setTabChangesFocus(true);
            else if (auto* texto = qobject_cast<QTextEdit*>(alvo)) texto->setTabChangesFocus(true);
            return false;
        }
        if (evento->type() != QEvent::Wheel) return false;
        QWidget* controle = ControleDeValorDaRoda(alvo);
        if (!controle || controle->hasFocus()) return false;
        // A lista aberta de uma caixa de escolha é outra janela: não chega aqui.
        auto* roda = static_cast<QWheelEvent*>(evento);
        RolaAPaginaEmVolta(controle, roda);
        roda->accept();
        return true;
    }
};

} // namespace

QWidget* ControleDeValorDaRoda(QObject* alvo)
{
    for (auto* w = qobject_cast<QWidget*>(alvo); w; w = w->parentWidget()) {
        if (EControleDeValor(w)) return w;
        if (w->isWindow() || qobject_cast<QAbstractScrollArea*>(w)) break;
    }
    return nullptr;
}

bool InstalaRegrasDosControles()
{
    static QPointer<QObject> instalado;
    if (instalado) return true;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return false;
    instalado = new TRegrasDosControles(app);
    app->installEventFilter(instalado);
    return true;
}
