// Montagem da pizza: descrição e preço pela tabela de casos e a janela pelo
// teclado (quantidade de sabores, Enter nas caixas, confirmação e Esc).
#include "widgets/libBotao.h"
#include "restaurant/libBuscasRestaurante.h"
#include "restaurant/pizza.montagem.h"
#include "restaurant/view.pizza.h"
#include "tests/restaurant/RestauranteTeste.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

namespace pizza_test {

namespace {

TPartePizza Parte(const char* codigo, const char* descr, const char* preco)
{
    return {QString::fromUtf8(codigo), QString::fromUtf8(descr), C(preco)};
}

TEST(MontagemPizza, DescricaoEPreco)
{
    const struct {
        int qtd;
        std::vector<TPartePizza> sabores;
        TPartePizza borda;
        const char* descricao;
        const char* valor;
    } casos[] = {
        // Um sabor: a fração é "1".
        {1, {Parte("12", "MUSSARELA", "40")}, {}, "1 - 12 MUSSARELA", "40"},
        // Dois sabores e borda: o mais caro mais a borda.
        {2, {Parte("12", "MUSSARELA", "40"), Parte(" 15 ", "CALABRESA", "45")}, Parte("30", "CATUPIRY", "8"),
         "1/2 - 12 MUSSARELA, 1/2 - 15 CALABRESA, 30 CATUPIRY", "53"},
        // Preços iguais contam uma vez.
        {2, {Parte("1", "A", "30"), Parte("2", "B", "30")}, {}, "1/2 - 1 A, 1/2 - 2 B", "30"},
        // Sabor sem produto fica de fora da descrição e do preço.
        {3, {Parte("1", "A", "30"), Parte("99", "", "0"), Parte("3", "C", "35")}, {}, "1/3 - 1 A, 1/3 - 3 C", "35"},
        // Borda sem produto: o código e o texto de não encontrado, preço 0.
        {1, {Parte("1", "A", "30")}, Parte("77", "", "0"), "1 - 1 A, 77 PRODUTO NÃO ENCONTRADO", "30"},
        // Só a borda.
        {1, {}, Parte("30", "CATUPIRY", "8"), "30 CATUPIRY", "8"},
    };
    for (const auto& c : casos) {
        TMontagemPizza p;
        p.DefineQuantidade(c.qtd);
        for (size_t i = 0; i < c.sabores.size(); ++i) p.Sabores[i] = c.sabores[i];
        p.Borda = c.borda;
        EXPECT_EQ(p.Descricao(), QString::fromUtf8(c.descricao));
        EXPECT_EQ(p.Valor(), C(c.valor)) << c.descricao;
    }
}

// Nomes longos: a descrição cabe nos 120 caracteres do documento com todos
// os sabores e a borda, cada um em palavras inteiras dos nomes cadastrados.
TEST(MontagemPizza, DescricaoLongaCabeSemPerderSaborNemCortarPalavra)
{
    const TPartePizza calabresa = Parte("301", "PIZZA GRANDE DE CALABRESA COM CEBOLA E AZEITONAS PRETAS", "52");
    const TPartePizza frango = Parte("302", "PIZZA GRANDE DE FRANGO COM CATUPIRY E MILHO VERDE", "55");
    const TPartePizza portuguesa = Parte("303", "PIZZA GRANDE PORTUGUESA COM OVOS PRESUNTO E ERVILHA", "58");
    const TPartePizza queijos = Parte("304", "PIZZA GRANDE QUATRO QUEIJOS COM PARMESAO E GORGONZOLA", "60");
    const TPartePizza borda = Parte("30", "BORDA RECHEADA DE CATUPIRY ORIGINAL", "8");
    const struct {
        int qtd;
        std::vector<TPartePizza> sabores;
        TPartePizza borda;
        std::vector<const char*> chaves; // uma palavra de cada parte, na ordem
        const char* exata;               // quando a descrição cabe inteira
    } casos[] = {
        {4, {calabresa, frango, portuguesa, queijos}, borda, {"CALABRESA", "FRANGO", "PORTUGUESA", "QUATRO", "CATUPIRY"}, nullptr},
        {3, {calabresa, frango, queijos}, borda, {"CALABRESA", "FRANGO", "QUATRO", "CATUPIRY"}, nullptr},
        {4, {calabresa, frango, portuguesa, queijos}, {}, {"CALABRESA", "FRANGO", "PORTUGUESA", "QUATRO"}, nullptr},
        // Passa por pouco: sai só o código repetido.
        {2, {calabresa, frango}, {}, {"CALABRESA", "FRANGO"},
         "1/2 - PIZZA GRANDE DE CALABRESA COM CEBOLA E AZEITONAS PRETAS, 1/2 - PIZZA GRANDE DE FRANGO COM CATUPIRY E "
         "MILHO VERDE"},
    };
    for (const auto& c : casos) {
        TMontagemPizza p;
        p.DefineQuantidade(c.qtd);
        for (size_t i = 0; i < c.sabores.size(); ++i) p.Sabores[i] = c.sabores[i];
        p.Borda = c.borda;
        const QString d = p.Descricao();
        SCOPED_TRACE(d.toStdString());
        EXPECT_LE(d.size(), TMontagemPizza::MaximoDescricao);
        if (c.exata) {
            EXPECT_EQ(d, QString::fromUtf8(c.exata));
        }
        const QStringList partes = d.split(QStringLiteral(", "));
        ASSERT_EQ(size_t(partes.size()), c.chaves.size());
        for (int i = 0; i < partes.size(); ++i) {
            EXPECT_TRUE(partes.at(i).split(QLatin1Char(' ')).contains(QString::fromUtf8(c.chaves[size_t(i)])));
            const bool sabor = size_t(i) < c.sabores.size();
            if (sabor) {
                EXPECT_TRUE(partes.at(i).startsWith(p.Fracao() + QStringLiteral(" - ")));
            }
            // Toda palavra vem inteira do nome (ou do código) cadastrado.
            const TPartePizza& origem = sabor ? c.sabores[size_t(i)] : c.borda;
            const QStringList deLa = (origem.Codigo + QLatin1Char(' ') + origem.Descr).split(QLatin1Char(' '));
            QStringList palavras = partes.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (sabor) palavras = palavras.mid(2);
            for (const QString& w : palavras) EXPECT_TRUE(deLa.contains(w)) << w.toStdString();
        }
    }
}

TEST(MontagemPizza, TextosSobAsCaixasEQuantidade)
{
    TMontagemPizza p;
    bool vermelho = true;
    EXPECT_EQ(p.TextoSob(0, &vermelho), QStringLiteral("Borda Simples"));
    EXPECT_FALSE(vermelho);
    EXPECT_EQ(p.TextoSob(1, &vermelho), QString());
    p.Sabores[0].Codigo = QStringLiteral("5");
    EXPECT_EQ(p.TextoSob(1, &vermelho), QStringLiteral("PRODUTO NÃO ENCONTRADO"));
    EXPECT_TRUE(vermelho);
    EXPECT_EQ(p.SaborFaltando(), 1);
    p.DefineQuantidade(3);
    p.Sabores[2] = Parte("9", "X", "10");
    p.DefineQuantidade(2); // o terceiro sai
    EXPECT_TRUE(p.Sabores[2].Codigo.isEmpty());
    EXPECT_EQ(p.Sabores[2].Preco, Currency());
    p.DefineQuantidade(9);
    EXPECT_EQ(p.Quantidade(), 4);
}

class PizzaJanela : public TesteRestaurante {
protected:
    void SetUp() override
    {
        TesteRestaurante::SetUp();
        Produto(QStringLiteral("12"), C("40"));
        Produto(QStringLiteral("15"), C("45"));
        Produto(QStringLiteral("30"), C("8"));
        Produto(QStringLiteral("50"), C("0"));
    }
    void TearDown() override
    {
        BuscasRestaurante::DefineBuscaProduto({});
        TesteRestaurante::TearDown();
    }
    void Digita(QLineEdit* caixa, const QString& codigo)
    {
        caixa->setFocus();
        caixa->setText(codigo);
        QTest::keyClick(caixa, Qt::Key_Return); // sai da caixa e busca
    }
};

TEST_F(PizzaJanela, MontaPeloTecladoEConfirma)
{
    TPizzaView j;
    j.show();
    QApplication::setActiveWindow(&j);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    EXPECT_EQ(j.LabelTotal->text(), QStringLiteral("Total: R$ 0,00"));
    j.SpinEditQTD->setValue(3);
    Digita(j.EditSabor[0], "12");
    Digita(j.EditSabor[1], "15");
    Digita(j.EditSabor[2], "50");
    EXPECT_EQ(j.LabelTotal->text(), QStringLiteral("Total: R$ 45,00"));
    // Menos sabores: o terceiro sai na hora.
    j.SpinEditQTD->setValue(2);
    EXPECT_TRUE(j.EditSabor[2]->text().isEmpty());
    EXPECT_FALSE(j.EditSabor[2]->isVisible());
    Digita(j.EditBorda, "404");
    EXPECT_EQ(j.LabelBordaDescr->text(), QStringLiteral("PRODUTO NÃO ENCONTRADO"));
    Digita(j.EditBorda, "30");
    EXPECT_EQ(j.MemoDescr->toPlainText(), QStringLiteral("1/2 - 12 PRODUTO 12, 1/2 - 15 PRODUTO 15, 30 PRODUTO 30"));
    EXPECT_EQ(j.LabelTotal->text(), QStringLiteral("Total: R$ 53,00"));
    j.MemoDescr->setPlainText(QStringLiteral("meia   12 e meia 15"));
    j.btnAdicionarClick();
    EXPECT_TRUE(j.Confirmado);
    EXPECT_EQ(j.Descricao, QStringLiteral("MEIA 12 E MEIA 15"));
    EXPECT_EQ(j.Valor, C("53"));
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());
}

TEST_F(PizzaJanela, RecusasDaConfirmacaoEEsc)
{
    TPizzaView j;
    j.show();
    QApplication::setActiveWindow(&j);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    j.SpinEditQTD->setValue(2);
    Digita(j.EditSabor[0], "12");
    j.btnAdicionarClick();
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Informe o sabor 2! Escolha todos os sabores da quantidade selecionada.")});
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TPizzaView - btnAdicionarClick: Linha: ")));
    j.SpinEditQTD->setValue(1);
    Digita(j.EditSabor[0], "50");
    dialogos.Limpa();
    j.btnAdicionarClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A pizza montada ficou com valor ZERO! Confira o preço de "
                                                            "venda dos sabores no cadastro de produtos.")});
    EXPECT_FALSE(j.Confirmado);
    QTest::keyClick(j.EditSabor[0], Qt::Key_Escape);
    EXPECT_FALSE(j.Confirmado);
    EXPECT_FALSE(j.isVisible());
}

TEST_F(PizzaJanela, EnterNaCaixaVaziaAbreABusca)
{
    QStringList buscas;
    BuscasRestaurante::DefineBuscaProduto([&](QWidget*, const QString& texto) {
        buscas << texto;
        auto p = NovoProduto();
        p->SetID(1);
        p->SetCPROD(QStringLiteral("15"));
        p->SetXPROD(QStringLiteral("CALABRESA"));
        p->SetVENDA(C("45"));
        return p;
    });
    TPizzaView j;
    j.show();
    QApplication::setActiveWindow(&j);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    j.EditSabor[0]->setFocus();
    QTest::keyClick(j.EditSabor[0], Qt::Key_Return);
    EXPECT_EQ(buscas, QStringList{QString()});
    EXPECT_EQ(j.EditSabor[0]->text(), QStringLiteral("15"));
    EXPECT_EQ(j.LabelSaborDescr[0]->text(), QStringLiteral("CALABRESA"));
    EXPECT_EQ(j.LabelTotal->text(), QStringLiteral("Total: R$ 45,00"));
}

// Quatro sabores e borda: a janela cabe na área útil de uma tela de 768 de
// altura (sem a barra de tarefas e a moldura), em 1366 e em 1024 de largura,
// e o teclado vai das caixas até o "Adicionar" (o Enter na descrição não
// prende) e o confirma.
TEST_F(PizzaJanela, QuatroSaboresEBordaCabemEOTecladoChegaAoAdicionar)
{
    TPizzaView j;
    j.show();
    QApplication::setActiveWindow(&j);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    j.SpinEditQTD->setValue(4);
    for (int i = 0; i < 4; ++i) Digita(j.EditSabor[size_t(i)], i % 2 ? "15" : "12");
    Digita(j.EditBorda, "30");
    QApplication::processEvents();
    for (const QSize tela : {QSize(1366, 768), QSize(1024, 768)}) {
        SCOPED_TRACE(tela.width());
        // A barra de tarefas (40) e a moldura da janela (37 de altura, 10 de largura).
        EXPECT_LE(j.height(), tela.height() - 40 - 37);
        EXPECT_LE(j.width(), tela.width() - 10);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{j.btnAdicionar, j.btnImprimir, j.MemoDescr, j.EditBorda})
        EXPECT_TRUE(j.rect().contains(QRect(w->mapTo(&j, QPoint(0, 0)), w->size()))) << w->objectName().toStdString();
    // Da borda, Enter vai à descrição; Enter nela vai ao "Adicionar"; Enter nele confirma.
    j.EditBorda->setFocus();
    QTest::keyClick(j.EditBorda, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), j.MemoDescr);
    QTest::keyClick(j.MemoDescr, Qt::Key_Return);
    EXPECT_FALSE(j.MemoDescr->toPlainText().contains(QLatin1Char('\n')));
    ASSERT_EQ(QApplication::focusWidget(), j.btnAdicionar);
    QTest::keyClick(static_cast<QWidget*>(j.btnAdicionar), Qt::Key_Return);
    EXPECT_TRUE(j.Confirmado);
    EXPECT_EQ(j.Descricao, QStringLiteral("1/4 - 12 PRODUTO 12, 1/4 - 15 PRODUTO 15, 1/4 - 12 PRODUTO 12, 1/4 - 15 PRODUTO "
                                          "15, 30 PRODUTO 30"));
}

} // namespace

}  // namespace pizza_test
