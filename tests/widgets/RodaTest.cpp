// A roda do mouse sobre uma página que rola: os controles de valor sem o
// foco não mudam, a página rola; com o foco, a roda muda o valor.
#include "tests/support/RodaETab.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace roda_test {

namespace {

using roda_e_tab::GiraRoda;

// Each row pairs a factory with a reader, so one loop can drive unrelated widget classes. The
// reader casts without checking, so it must match the class its own factory creates. Values are
// compared as text.
struct TCaso {
    const char* nome;
    std::function<QWidget*(QWidget*)> cria;
    std::function<QString(QWidget*)> valor;
};

TEST(Roda, SemFocoRolaAPaginaEComFocoMudaOValor)
{
    const TCaso casos[] = {
        {"caixa de escolha",
         [](QWidget* pai) {
             auto* c = new QComboBox(pai);
             // The first entry starts selected, so a downward turn has somewhere to go: from "A1"
             // to "A3". Starting on the last entry would hide a change.
             c->addItems({QStringLiteral("A1"), QStringLiteral("A3"), QStringLiteral("outro")});
             return c;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
        {"caixa de escolha editável",
         [](QWidget* pai) {
             auto* c = new QComboBox(pai);
             c->setEditable(true);
             c->addItems({QStringLiteral("PR"), QStringLiteral("SC"), QStringLiteral("SP")});
             return c;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
        {"número inteiro",
         [](QWidget* pai) {
             auto* s = new QSpinBox(pai);
             s->setRange(0, 100);
             // Mid-range, so a step in either direction shows and is not clamped at 0 or 100.
             s->setValue(50);
             return s;
         },
         [](QWidget* w) { return QString::number(static_cast<QSpinBox*>(w)->value()); }},
        {"número com casas",
         [](QWidget* pai) {
             auto* s = new QDoubleSpinBox(pai);
             s->setRange(0, 100);
             s->setValue(50);
             return s;
         },
         [](QWidget* w) { return QString::number(static_cast<QDoubleSpinBox*>(w)->value()); }},
        {"data",
         [](QWidget* pai) {
             auto* d = new QDateEdit(QDate(2026, 12, 17), pai);
             d->setCalendarPopup(true);
             return d;
         },
         [](QWidget* w) { return static_cast<QDateEdit*>(w)->date().toString(Qt::ISODate); }},
        {"hora",
         [](QWidget* pai) { return new QTimeEdit(QTime(10, 30), pai); },
         [](QWidget* w) { return static_cast<QTimeEdit*>(w)->time().toString(); }},
    };
    for (const TCaso& caso : casos) {
        // All rows share the same assertions, so the trace is what tells which control failed.
        SCOPED_TRACE(caso.nome);
        QScrollArea area;
        area.resize(300, 200);
        // Created without a parent because setWidget hands it to the area, which destroys it and
        // its controls when the iteration ends.
        auto* pagina = new QWidget;
        auto* arranjo = new QVBoxLayout(pagina);
        auto* campo = new QLineEdit(pagina);
        arranjo->addWidget(campo);
        arranjo->addSpacing(150);
        QWidget* controle = caso.cria(pagina);
        controle->setMinimumWidth(200);
        arranjo->addWidget(controle);
        // With the 150 above, this makes the page at least 750 high in an area of 200, so the bar
        // has room to move.
        arranjo->addSpacing(600);
        // The layout must be filled before this call: the area does not resize its widget by
        // default, and takes the size the layout asks for here.
        area.setWidget(pagina);
        area.show();
        // Focus is only reported inside the active window, so hasFocus() below depends on this.
        QApplication::setActiveWindow(&area);
        campo->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(campo->hasFocus());
        ASSERT_TRUE(controle->isVisible());

        // Serves both halves: the first turn must leave this value alone, so the second can still
        // be compared with it.
        const QString antes = caso.valor(controle);
        QScrollBar* barra = area.verticalScrollBar();
        ASSERT_EQ(barra->value(), 0);
        GiraRoda(controle, -1);
        QApplication::processEvents();
        EXPECT_EQ(caso.valor(controle), antes) << "a roda mudou o valor sem o foco";
        EXPECT_GT(barra->value(), 0) << "a página não rolou";
        EXPECT_FALSE(controle->hasFocus()) << "a roda deu o foco ao controle";
        // With this policy Qt would focus the control on the wheel turn itself, and the value
        // could then change.
        EXPECT_NE(controle->focusPolicy(), Qt::WheelFocus);

        // No controle em que o usuário está, a roda muda o valor.
        area.ensureWidgetVisible(controle);
        controle->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(controle->hasFocus());
        // Read after the control was brought into view and events ran, so only the second turn
        // could alter it.
        const int rolagem = barra->value();
        GiraRoda(controle, -1);
        QApplication::processEvents();
        EXPECT_NE(caso.valor(controle), antes) << "com o foco a roda não muda o valor";
        EXPECT_EQ(barra->value(), rolagem);
    }
}

// O Tab não fica preso numa caixa de várias linhas: passa ao controle
// seguinte e não vira tabulação no texto.
TEST(Roda, TabSaiDaCaixaDeVariasLinhas)
{
    QWidget janela;
    auto* arranjo = new QVBoxLayout(&janela);
    // Tab follows creation order here: memo, rico, campo.
    auto* memo = new QPlainTextEdit(&janela);
    auto* rico = new QTextEdit(&janela);
    auto* campo = new QLineEdit(&janela);
    arranjo->addWidget(memo);
    arranjo->addWidget(rico);
    arranjo->addWidget(campo);
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_TRUE(rico->hasFocus());
    QTest::keyClick(rico, Qt::Key_Tab);
    EXPECT_TRUE(campo->hasFocus());
    // Both boxes started empty, so a Tab taken as text would show up here.
    EXPECT_EQ(memo->toPlainText(), QString());
    EXPECT_EQ(rico->toPlainText(), QString());
}

} // namespace

} // namespace roda_test
