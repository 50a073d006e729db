// Ferramentas de tela: busca e seleção nos combos, campo vazio, foco no fim
// do texto e o estilo comum dos diálogos.
#include "widgets/QuorTextoTela.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// As buscas dos combos usam a limpeza de texto do objeto de ferramentas, que
// o fixture inicia.
using TextoTela = TesteComDialogos;

QString u(const char16_t* s) { return QString::fromUtf16(s); }

void enche(QComboBox& combo, const QStringList& itens)
{
    for (qsizetype i = 0; i < itens.size(); ++i) combo.addItem(itens.at(i), int(i + 10));
}

TEST_F(TextoTela, LocalizaCombo)
{
    QComboBox combo;
    enche(combo, {QStringLiteral("ANA PAULA"), QStringLiteral("ANABELA"), u(u"JOÃO"), QStringLiteral("joao"),
                  QStringLiteral("MARIA")});

    struct Caso { const char16_t* texto; bool achou; int indice; };
    const Caso casos[] = {
        {u"ana", false, -1},       // dois começam com ANA
        {u"anabela", true, 1},
        {u"  Ana Paula ", true, 0},
        {u"joao", true, 3},        // igual sem caixa de A-Z vence o normalizado
        {u"João", true, 2},        // a caixa só de A-Z não iguala ã/Ã; o normalizado acha
        {u"mar", true, 4},         // único que começa
        {u"jo", false, -1},        // dois começam
        {u"pedro", false, -1},
        {u"", false, -1},
        {u"\u200B", false, -1},
    };
    for (const Caso& c : casos) {
        combo.setCurrentIndex(4);
        EXPECT_EQ(LocalizaCombo(&combo, u(c.texto)), c.achou) << QString::fromUtf16(c.texto).toStdString();
        EXPECT_EQ(combo.currentIndex(), c.indice) << QString::fromUtf16(c.texto).toStdString();
    }
}

TEST_F(TextoTela, SelecionaComboInicioEPorID)
{
    QComboBox combo;
    enche(combo, {QStringLiteral("CONSUMIDOR"), u(u"ÁGUA MINERAL"), QStringLiteral("AGUARDENTE")});

    combo.setCurrentIndex(0);
    EXPECT_TRUE(SelecionaComboInicio(&combo, QStringLiteral("agua")));
    EXPECT_EQ(combo.currentIndex(), 1); // primeiro na ordem da lista
    EXPECT_FALSE(SelecionaComboInicio(&combo, QStringLiteral("xyz")));
    EXPECT_EQ(combo.currentIndex(), 1); // nada muda
    EXPECT_FALSE(SelecionaComboInicio(&combo, QStringLiteral("   ")));
    EXPECT_EQ(combo.currentIndex(), 1);

    EXPECT_TRUE(SelecionaComboID(&combo, 12));
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(ComboID(&combo), 12);
    EXPECT_TRUE(SelecionaComboID(&combo, 99)); // sempre true
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(ComboID(&combo), -1);

    combo.addItem(QStringLiteral("SEM ID"));
    combo.setCurrentIndex(3);
    EXPECT_EQ(ComboID(&combo), -1);
    EXPECT_EQ(ComboID(nullptr), -1);
}

TEST_F(TextoTela, CampoVazioEFocaFim)
{
    QLineEdit edit;
    edit.setText(QStringLiteral(" \t "));
    EXPECT_TRUE(CampoVazio(&edit));
    edit.setText(QStringLiteral("abc"));
    EXPECT_FALSE(CampoVazio(&edit));
    QComboBox combo;
    EXPECT_TRUE(CampoVazio(&combo));
    combo.addItem(QStringLiteral("X"));
    EXPECT_FALSE(CampoVazio(&combo));
    EXPECT_TRUE(CampoVazio(nullptr));

    edit.selectAll();
    edit.setCursorPosition(0);
    FocaFim(&edit);
    EXPECT_EQ(edit.cursorPosition(), 3);
    EXPECT_FALSE(edit.hasSelectedText());
}


TEST_F(TextoTela, AplicaEstiloEmDialogo)
{
    QDialog dialogo;
    auto* layout = new QVBoxLayout(&dialogo);
    auto* titulo = new QLabel(QStringLiteral("Título"));
    titulo->setObjectName(QStringLiteral("LabelTitulo"));
    auto* edit1 = new QLineEdit;
    auto* edit2 = new QLineEdit;
    layout->addWidget(titulo);
    layout->addWidget(edit1);
    layout->addWidget(edit2);

    AplicaEstilo(&dialogo);
    EXPECT_EQ(dialogo.palette().color(QPalette::Window), QColor(0xFF, 0xBB, 0x08));
    EXPECT_EQ(titulo->palette().color(QPalette::WindowText), QColor(0x19, 0x76, 0xD2));
    EXPECT_EQ(titulo->font().pointSize(), 12);

    dialogo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialogo));
    dialogo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    edit1->setFocus();
    QApplication::processEvents();

    // digitação vira maiúscula
    QTest::keyClicks(edit1, QStringLiteral("abc"));
    EXPECT_EQ(edit1->text(), QStringLiteral("ABC"));
    // tela que quer minúsculas desliga depois do estilo
    edit2->setProperty("balvexMaiusculo", false);
    QTest::keyClicks(edit2, QStringLiteral("xy"));
    EXPECT_EQ(edit2->text(), QStringLiteral("xy"));

    // Enter numa caixa de texto passa ao próximo controle
    edit1->setFocus();
    QApplication::processEvents();
    QTest::keyClick(edit1, Qt::Key_Return);
    EXPECT_TRUE(edit2->hasFocus());

    // Esc fecha
    QTest::keyClick(edit2, Qt::Key_Escape);
    EXPECT_FALSE(dialogo.isVisible());
}

} // namespace
