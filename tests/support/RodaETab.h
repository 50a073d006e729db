#pragma once
// Apoio dos testes de teclado e roda do mouse: a roda girada sobre um
// controle como o mouse a entrega (ao widget sob o ponteiro) e a volta
// completa do Tab por uma janela.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace roda_e_tab {

// Gira a roda um passo (para baixo com `passos` negativo) sobre o meio do
// controle, como o mouse a entrega: ao widget mais interno nesse ponto e,
// enquanto ninguém a aceita, aos pais dele. true quando alguém a aceitou.
inline bool GiraRoda(QWidget* controle, int passos = -1)
{
    const QPoint meio = controle->rect().center();
    QWidget* alvo = controle->childAt(meio);
    if (!alvo) alvo = controle;
    const QPoint global = controle->mapToGlobal(meio);
    for (QWidget* w = alvo; w; w = w->parentWidget()) {
        QWheelEvent roda(QPointF(w->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, 120 * passos),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        roda.ignore();
        QApplication::sendEvent(w, &roda);
        if (roda.isAccepted()) return true;
        if (w->isWindow()) break;
    }
    return false;
}

// Quem recebe o foco pelo Tab: visível, habilitado, aceita o Tab e não passa
// o foco a outro.
inline bool RecebeTab(const QWidget* w)
{
    return w->isVisibleTo(w->window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           !w->focusProxy();
}

// Controle de entrada: o que o usuário usa (digita, marca, escolhe, aperta),
// que o Tab precisa alcançar, qualquer que seja a política de foco dele.
inline bool ControleDeEntrada(const QWidget* w)
{
    if (w->focusProxy()) return false;
    // A caixa de texto de dentro de um combo ou de um número é do dono.
    if (qobject_cast<const QComboBox*>(w->parentWidget()) || qobject_cast<const QAbstractSpinBox*>(w->parentWidget()))
        return false;
    return w->inherits("QAbstractButton") || w->inherits("QLineEdit") || w->inherits("QComboBox") ||
           w->inherits("QAbstractSpinBox") || w->inherits("QPlainTextEdit") || w->inherits("QTextEdit") ||
           w->inherits("QAbstractSlider");
}

// Os controles da janela que o Tab deve alcançar, dentro de `raiz`.
inline std::vector<QWidget*> ControlesDoTab(QWidget* raiz)
{
    std::vector<QWidget*> lista;
    for (QWidget* w : raiz->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled()) continue;
        // Sem foco de propósito (o X de fechar, com a sua tecla Esc): fora.
        if (w->focusPolicy() == Qt::NoFocus) continue;
        if (RecebeTab(w) || ControleDeEntrada(w)) lista.push_back(w);
    }
    return lista;
}

// A volta do Tab: parte de `primeiro` e aperta Tab até o foco voltar a ele
// (ou `limite` passos); devolve cada widget que recebeu o foco, na ordem.
inline std::vector<QWidget*> VoltaDoTab(QWidget* primeiro, int limite = 400)
{
    std::vector<QWidget*> visitados;
    primeiro->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QWidget* atual = QApplication::focusWidget();
    if (!atual) return visitados;
    visitados.push_back(atual);
    int repetidos = 0;
    for (int i = 0; i < limite; ++i) {
        QTest::keyClick(atual, Qt::Key_Tab);
        QApplication::processEvents();
        atual = QApplication::focusWidget();
        if (!atual || atual == visitados.front()) break;
        // O Tab que anda entre as partes de uma data (dia, mês, ano) fica no
        // mesmo controle: uma parada só.
        if (atual == visitados.back()) {
            // Preso nele (mais Tabs que partes): conta de novo e para.
            if (++repetidos > 8) {
                visitados.push_back(atual);
                break;
            }
            continue;
        }
        repetidos = 0;
        visitados.push_back(atual);
    }
    return visitados;
}

// A volta do Tab em cada aba de `raiz` (cada página de cada grupo de abas à
// vista, uma de cada vez): os controles à vista que o Tab não alcançou
// exatamente uma vez, como "aba: classe nome (n vezes)". Vazio: tudo certo.
inline QStringList FaltasDoTab(QWidget* raiz)
{
    QStringList faltas;
    auto confere = [&](const QString& onde) {
        QApplication::processEvents();
        const std::vector<QWidget*> controles = ControlesDoTab(raiz);
        if (controles.empty()) return;
        const std::vector<QWidget*> volta = VoltaDoTab(controles.front());
        std::vector<QWidget*> vistos;
        for (QWidget* c : controles) {
            // Um grupo de opções exclusivas é uma parada só (o Tab entra na
            // marcada, as setas andam entre elas).
            std::vector<QWidget*> grupo{c};
            if (auto* r = qobject_cast<QRadioButton*>(c)) {
                grupo.clear();
                if (r->group())
                    for (QAbstractButton* b : r->group()->buttons()) grupo.push_back(b);
                else if (r->autoExclusive() && r->parentWidget())
                    for (QRadioButton* b : r->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                        if (b->autoExclusive() && b->isVisible()) grupo.push_back(b);
                if (grupo.empty()) grupo.push_back(c);
            }
            if (std::find(vistos.begin(), vistos.end(), grupo.front()) != vistos.end()) continue;
            vistos.push_back(grupo.front());
            qsizetype vezes = 0;
            for (QWidget* g : grupo) vezes += std::count(volta.begin(), volta.end(), g);
            if (vezes != 1)
                faltas << QStringLiteral("%1: %2 %3 \"%4\" (%5 vezes)")
                              .arg(onde, QString::fromLatin1(c->metaObject()->className()), c->objectName(),
                                   c->property("text").toString())
                              .arg(vezes);
        }
    };
    const QList<QTabWidget*> grupos = raiz->findChildren<QTabWidget*>();
    bool algum = false;
    for (QTabWidget* grupo : grupos) {
        if (!grupo->isVisible()) continue;
        for (int i = 0; i < grupo->count(); ++i) {
            if (!grupo->isTabEnabled(i) || !grupo->isTabVisible(i)) continue;
            grupo->setCurrentIndex(i);
            algum = true;
            confere(grupo->tabText(i));
        }
    }
    if (!algum) confere(QStringLiteral("tela"));
    return faltas;
}

} // namespace roda_e_tab
