#pragma once
// Apoio dos testes de teclado e roda do mouse: a roda girada sobre um
// controle como o mouse a entrega (ao widget sob o ponteiro) e a volta
// completa do Tab por uma janela.
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLayout>
#include <QRadioButton>
#include <QScrollBar>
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

// Um botão: os do Qt e o do programa (TBotao, um QWidget para o Qt, achado
// pelo nome da classe).
inline bool Botao(const QWidget* w)
{
    return w->inherits("QAbstractButton") || w->inherits("TBotao");
}

// Controle de entrada: o que o usuário usa (digita, marca, escolhe, aperta),
// que o Tab precisa alcançar, qualquer que seja a política de foco dele.
inline bool ControleDeEntrada(const QWidget* w)
{
    if (w->focusProxy()) return false;
    // A caixa de texto de dentro de um combo ou de um número é do dono.
    if (qobject_cast<const QComboBox*>(w->parentWidget()) || qobject_cast<const QAbstractSpinBox*>(w->parentWidget()))
        return false;
    return Botao(w) || w->inherits("QLineEdit") || w->inherits("QComboBox") ||
           w->inherits("QAbstractSpinBox") || w->inherits("QPlainTextEdit") || w->inherits("QTextEdit") ||
           w->inherits("QAbstractSlider");
}

// Os controles da janela que o Tab deve alcançar, dentro de `raiz`.
inline std::vector<QWidget*> ControlesDoTab(QWidget* raiz)
{
    std::vector<QWidget*> lista;
    for (QWidget* w : raiz->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled()) continue;
        // O canto de uma grade com os dois cabeçalhos é parte dela.
        if (w->inherits("QTableCornerButton")) continue;
        // Sem foco de propósito (um campo só de leitura): fora. Um botão
        // nunca: tirado do Tab, o teclado não o alcança.
        if (w->focusPolicy() == Qt::NoFocus && !Botao(w)) continue;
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

// Ordem de leitura: de cima para baixo e, numa linha (controles cuja altura se
// sobrepõe), da esquerda para a direita. Uma tela em colunas de caixas
// separadas (molduras, ou arranjos dentro de outro, como as colunas de uma
// grade) se lê caixa a caixa: dois controles da mesma caixa se comparam pela
// posição deles; de caixas diferentes, pela posição das caixas (a mais externa
// de cada lado abaixo da caixa comum).

// O arranjo mais interno dentro de `l` (ou ele mesmo) que tem `w` como item.
inline QLayout* ArranjoDe(QLayout* l, const QWidget* w)
{
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (item->widget() == w) return l;
        if (QLayout* dentro = item->layout())
            if (QLayout* achado = ArranjoDe(dentro, w)) return achado;
    }
    return nullptr;
}

// De `w` até a janela: cada widget e, entre ele e o pai, os arranjos em que
// ele está (do mais interno ao de cima).
inline std::vector<const QObject*> Cadeia(const QWidget* w)
{
    std::vector<const QObject*> cadeia;
    for (const QWidget* x = w; x; x = x->parentWidget()) {
        cadeia.push_back(x);
        if (x->isWindow()) break;
        const QWidget* pai = x->parentWidget();
        if (pai && pai->layout())
            for (const QObject* l = ArranjoDe(pai->layout(), x); l && l != pai; l = l->parent()) cadeia.push_back(l);
    }
    return cadeia;
}

// Caixa que se lê como um bloco: moldura de grupo, quadro com borda, área que
// rola, grupo de abas, arranjo dentro de outro arranjo.
inline bool Caixa(const QObject* o)
{
    if (auto* l = qobject_cast<const QLayout*>(o)) return qobject_cast<const QLayout*>(l->parent()) != nullptr;
    if (o->inherits("QGroupBox") || o->inherits("QTabWidget") || o->inherits("QAbstractScrollArea")) return true;
    if (auto* f = qobject_cast<const QFrame*>(o)) return f->frameShape() != QFrame::NoFrame;
    return false;
}

// O retângulo de um widget ou arranjo nas coordenadas de `folha`.
inline QRect NaFolha(const QObject* o, const QWidget* folha)
{
    if (auto* l = qobject_cast<const QLayout*>(o))
        return QRect(l->parentWidget()->mapTo(folha, l->geometry().topLeft()), l->geometry().size());
    auto* w = static_cast<const QWidget*>(o);
    return QRect(w->mapTo(folha, QPoint(0, 0)), w->size());
}

// O bloco pelo qual o dono de `cadeia` se compara com quem está sob `comum`: a
// caixa mais externa entre ele e `comum`, ou ele mesmo fora de qualquer caixa.
inline const QObject* BlocoSob(const std::vector<const QObject*>& cadeia, const QObject* comum)
{
    const QObject* bloco = cadeia.front();
    for (size_t i = 1; i < cadeia.size() && cadeia[i] != comum; ++i)
        if (Caixa(cadeia[i])) bloco = cadeia[i];
    return bloco;
}

// true quando o retângulo `b` vem antes de `a` na leitura.
inline bool LidoAntes(const QRect& b, const QRect& a)
{
    const bool mesmaLinha = b.top() <= a.bottom() && a.top() <= b.bottom();
    return mesmaLinha ? b.left() < a.left() : b.top() < a.top();
}

// O nome do objeto; sem nome, a classe dele e o texto (ou título) que mostra.
inline QString Nome(const QObject* o)
{
    if (!o->objectName().isEmpty()) return o->objectName();
    const QString classe = QString::fromLatin1(o->metaObject()->className());
    QString texto = o->property("text").toString();
    if (texto.isEmpty()) texto = o->property("title").toString();
    return texto.isEmpty() ? classe : QStringLiteral("%1 \"%2\"").arg(classe, texto);
}

// Os passos da volta do Tab que andam para trás na leitura, como
// "A (x,y) -> B (x,y)" (posições na janela com as áreas que rolam no começo).
// A volta é um círculo: o passo que recomeça a leitura (o que volta ao
// controle mais acima e à esquerda) não conta.
inline QStringList ForaDaOrdemDeLeitura(const std::vector<QWidget*>& volta)
{
    QStringList faltas;
    if (volta.size() < 2) return faltas;
    QWidget* folha = volta.front()->window();
    // As posições da tela parada, não as do fim da volta (que rolou a área
    // até o último controle).
    for (QAbstractScrollArea* area : folha->findChildren<QAbstractScrollArea*>())
        for (QScrollBar* barra : {area->horizontalScrollBar(), area->verticalScrollBar()}) barra->setValue(barra->minimum());
    QApplication::processEvents();
    struct Passo {
        QString texto;
        QPoint destino;
    };
    std::vector<Passo> passos;
    for (size_t i = 0; i < volta.size(); ++i) {
        const QWidget* a = volta[i];
        const QWidget* b = volta[(i + 1) % volta.size()];
        if (a == b) continue;
        const std::vector<const QObject*> ca = Cadeia(a), cb = Cadeia(b);
        const auto comum = std::find_first_of(ca.begin() + 1, ca.end(), cb.begin(), cb.end());
        const QObject* ba = BlocoSob(ca, comum == ca.end() ? nullptr : *comum);
        const QObject* bb = BlocoSob(cb, comum == ca.end() ? nullptr : *comum);
        if (!LidoAntes(NaFolha(bb, folha), NaFolha(ba, folha))) continue;
        const QPoint pa = a->mapTo(folha, QPoint(0, 0)), pb = b->mapTo(folha, QPoint(0, 0));
        QString texto = QStringLiteral("%1 (%2,%3) -> %4 (%5,%6)")
                            .arg(Nome(a))
                            .arg(pa.x())
                            .arg(pa.y())
                            .arg(Nome(b))
                            .arg(pb.x())
                            .arg(pb.y());
        if (ba != a || bb != b)
            texto += QStringLiteral(" [caixas %1 -> %2]").arg(Nome(ba), Nome(bb));
        passos.push_back({texto, pb});
    }
    if (passos.empty()) return faltas;
    const auto recomeco = std::min_element(passos.begin(), passos.end(), [](const Passo& x, const Passo& y) {
        return x.destino.y() != y.destino.y() ? x.destino.y() < y.destino.y() : x.destino.x() < y.destino.x();
    });
    for (auto p = passos.begin(); p != passos.end(); ++p)
        if (p != recomeco) faltas << p->texto;
    return faltas;
}

// O Shift+Tab em cada grade da volta vai ao controle que vem antes dela na
// volta (as setas andam entre as células; o Shift+Tab não fica nelas): as
// grades em que não foi, como "grade X: Shift+Tab foi para Y (antes dela: Z)".
inline QStringList GradesQuePrendemOShiftTab(const std::vector<QWidget*>& volta)
{
    QStringList faltas;
    for (size_t i = 0; i < volta.size(); ++i) {
        if (!volta[i]->inherits("QAbstractItemView")) continue;
        if (std::count(volta.begin(), volta.end(), volta[i]) != 1) continue; // já falta na volta
        QWidget* antes = volta[(i + volta.size() - 1) % volta.size()];
        volta[i]->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::keyClick(volta[i], Qt::Key_Backtab, Qt::ShiftModifier);
        QApplication::processEvents();
        QWidget* foi = QApplication::focusWidget();
        if (foi != antes)
            faltas << QStringLiteral("grade %1: Shift+Tab foi para %2 (antes dela: %3)")
                          .arg(Nome(volta[i]), foi ? Nome(foi) : QStringLiteral("nenhum"), Nome(antes));
    }
    return faltas;
}

// A volta do Tab em cada aba de `raiz` (cada página de cada grupo de abas à
// vista, uma de cada vez): os controles à vista que o Tab não alcançou
// exatamente uma vez, como "aba: classe nome (n vezes)", as grades de que o
// Shift+Tab não sai e, com `ordemDeLeitura`, os passos fora da ordem de
// leitura, como "aba: A (x,y) -> B (x,y)". Vazio: tudo certo.
inline QStringList FaltasDoTab(QWidget* raiz, bool ordemDeLeitura = true)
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
        for (const QString& f : GradesQuePrendemOShiftTab(volta)) faltas << QStringLiteral("%1: %2").arg(onde, f);
        if (ordemDeLeitura)
            for (const QString& f : ForaDaOrdemDeLeitura(volta)) faltas << QStringLiteral("%1: %2").arg(onde, f);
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
