// Ferramentas de tela: busca e seleção nos combos, campo vazio, foco no fim
// do texto e o estilo comum dos diálogos e das telas.
#include "widgets/QuorTextoTela.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <map>
#include <set>
#include <gtest/gtest.h>

namespace texto_tela_test {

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

// Anota a chave da paleta de cada desenho que o estilo guarda pronto (combo,
// seção de cabeçalho de grade, fundo de botão), por controle desenhado.
class TEstiloGravador : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl c, const QStyleOptionComplex* o, QPainter* p,
                            const QWidget* w) const override
    {
        if (c == CC_ComboBox) chaves[w].insert(o->palette.cacheKey());
        QProxyStyle::drawComplexControl(c, o, p, w);
    }
    void drawControl(ControlElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override
    {
        if (e == CE_HeaderSection) chaves[w].insert(o->palette.cacheKey());
        QProxyStyle::drawControl(e, o, p, w);
    }
    void drawPrimitive(PrimitiveElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override
    {
        if (e == PE_PanelButtonCommand) chaves[w].insert(o->palette.cacheKey());
        QProxyStyle::drawPrimitive(e, o, p, w);
    }

    mutable std::map<const QWidget*, std::set<qint64>> chaves;
};

// Uma tela como as do programa: combo, grade com cabeçalho e botão, com o
// estilo comum.
struct TTelaAmostra {
    QWidget tela;
    QComboBox* combo = new QComboBox;
    QTableView* grade = new QTableView;
    QPushButton* botao = new QPushButton(QStringLiteral("OK"));
    QStandardItemModel modelo{2, 2};

    TTelaAmostra()
    {
        auto* layout = new QVBoxLayout(&tela);
        combo->addItems({QStringLiteral("DINHEIRO"), QStringLiteral("CARTÃO")});
        modelo.setHorizontalHeaderLabels({QStringLiteral("PRODUTO"), QStringLiteral("VALOR")});
        grade->setModel(&modelo);
        layout->addWidget(combo);
        layout->addWidget(grade);
        layout->addWidget(botao);
        AplicaEstilo(&tela);
        tela.resize(400, 300);
    }
};

// Duas telas iguais, abertas uma depois da outra, desenham combo, cabeçalho e
// botão com a mesma chave de paleta: a cache de desenhos do estilo não ganha
// entradas novas a cada tela (nem a cada venda, que abre telas novas). Uma
// cor diferente continua com chave sua.
TEST_F(TextoTela, TelasIguaisDesenhamComAMesmaPaleta)
{
    TTelaAmostra a;
    auto* telas = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(telas, nullptr) << "o estilo das telas não foi posto sobre o da aplicação";

    // O gravador entra entre o estilo das telas e o estilo de baixo.
    QStyle* base = telas->baseStyle();
    base->setParent(nullptr);
    auto* gravador = new TEstiloGravador(base);
    telas->setBaseStyle(gravador);
    struct TRestaura {
        QProxyStyle* telas;
        QStyle* base;
        ~TRestaura()
        {
            base->setParent(nullptr);
            telas->setBaseStyle(base);
        }
    } restaura{telas, base};

    TTelaAmostra b;
    TTelaAmostra vermelha;
    QPalette p = vermelha.combo->palette();
    p.setColor(QPalette::Base, Qt::red);
    p.setColor(QPalette::Button, Qt::red);
    vermelha.combo->setPalette(p);
    for (TTelaAmostra* t : {&a, &b, &vermelha}) {
        t->tela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&t->tela));
        t->tela.grab();
    }
    // O estilo continua o mesmo: as cores da tela chegam ao desenho.
    EXPECT_EQ(a.combo->palette().color(QPalette::Button), QColor(0xF8, 0xF9, 0xFA));

    struct Caso { const char* nome; QWidget* (*controle)(TTelaAmostra&); };
    const Caso casos[] = {
        {"combo", [](TTelaAmostra& t) -> QWidget* { return t.combo; }},
        {"cabeçalho", [](TTelaAmostra& t) -> QWidget* { return t.grade->horizontalHeader(); }},
        {"botão", [](TTelaAmostra& t) -> QWidget* { return t.botao; }},
    };
    for (const Caso& c : casos) {
        const std::set<qint64>& deA = gravador->chaves[c.controle(a)];
        const std::set<qint64>& deB = gravador->chaves[c.controle(b)];
        EXPECT_FALSE(deA.empty()) << c.nome;
        EXPECT_EQ(deA, deB) << c.nome;
    }
    for (qint64 chave : gravador->chaves[vermelha.combo]) EXPECT_EQ(gravador->chaves[a.combo].count(chave), 0u);
    EXPECT_FALSE(gravador->chaves[vermelha.combo].empty());
}

} // namespace

}  // namespace texto_tela_test
