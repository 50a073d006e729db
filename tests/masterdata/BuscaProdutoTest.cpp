// Diálogo de busca de produtos: busca ao digitar, filtros guardados, Enter
// com busca pendente, Esc sem escolha.
#include "data/QuorConfig.h"
#include "widgets/libBotao.h"
#include "widgets/QuorTextoTela.h"
#include "masterdata/view.busca_produto.h"
#include "tests/masterdata/ProdutosTeste.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace busca_produto_test {

namespace {

// Drives the product search dialog by keyboard against products saved by each test. Typed text
// waits for TimerBusca, while Enter, a group change or DefinirBusca gives its result at once.
// After the dialog closes, ProdutoSelecionado hands over the chosen product, or one with ID 0 when
// nothing was chosen. The filters start from those stored in Config, and closing with changed
// filters asks whether to store them, so answers are scripted in dialogos before closing.
class BuscaProduto : public TesteProdutos {};

QStringList Codigos(const TBuscaProdutoView& b)
{
    // Codes in grid order, so the comparisons cover both which products are found and how they are
    // sorted.
    return ColunaTexto(*b.BufDados, QStringLiteral("CPROD"));
}

TEST_F(BuscaProduto, UmaLetraEsvaziaADuasBuscamDepoisDoIntervalo)
{
    Grava(QStringLiteral("1"), QStringLiteral("ABACAXI"));
    Grava(QStringLiteral("2"), QStringLiteral("BANANA"));
    TBuscaProdutoView busca;
    busca.show();
    ASSERT_EQ(Codigos(busca), (QStringList{QStringLiteral("1"), QStringLiteral("2")})); // texto vazio: lista tudo
    EXPECT_TRUE(busca.btnSelecionar->isEnabled());

    QTest::keyClicks(busca.EditBusca, "b");
    EXPECT_TRUE(busca.TimerBusca->isActive());
    // Calls the handler directly instead of waiting; the real interval is tested with the second
    // letter.
    busca.TimerBuscaTimer();
    EXPECT_EQ(busca.BufDados->rowCount(), 0);
    EXPECT_FALSE(busca.btnSelecionar->isEnabled());

    QTest::keyClicks(busca.EditBusca, "a");
    EXPECT_EQ(busca.BufDados->rowCount(), 0); // ainda esperando a pausa
    // Checks repeatedly while running the event loop, for up to 3 seconds, so the test does not
    // depend on the exact interval.
    QTRY_COMPARE_WITH_TIMEOUT(busca.BufDados->rowCount(), 1, 3000);
    // ABACAXI also contains "BA", yet only BANANA is expected, so this search is not a plain match
    // anywhere in the name.
    EXPECT_EQ(Codigos(busca), QStringList{QStringLiteral("2")});
    EXPECT_TRUE(busca.btnSelecionar->isEnabled());

    // Uma letra acentuada já são dois bytes: busca.
    busca.DefinirBusca(QStringLiteral("Ã"));
    EXPECT_EQ(Codigos(busca), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Espaços só contam depois de aparados.
    busca.DefinirBusca(QStringLiteral("  "));
    // Two spaces are not the same as an empty box, which lists everything: trimmed, they fall
    // below the two-byte minimum and the list is emptied.
    EXPECT_EQ(busca.BufDados->rowCount(), 0);
}

TEST_F(BuscaProduto, EnterLogoDepoisDoCodigoEscolheOCodigoExato)
{
    // A decoy: its name contains the other product's barcode and sorts before ZZZ LEITE. Picking
    // the first match by name would return this one instead of the exact barcode.
    Grava(QStringLiteral("10"), QStringLiteral("AAA KIT 7891000100103"));
    TDadosProduto d;
    d.CPROD = QStringLiteral("20");
    d.XPROD = QStringLiteral("ZZZ LEITE");
    d.CBARRA = QStringLiteral("7891000100103");
    d.VENDA = Currency::DeTexto(QStringLiteral("4.59")).value();
    d.ESTOQUE = Currency(12);
    const int leite = Grava(d);

    std::shared_ptr<IProduto> escolhido;
    TBuscaProdutoView busca;
    AoAbrirJanelaModal([](QWidget* j) {
        // The callback receives only a QWidget, so the box is found by its object name; renaming
        // it in the dialog would break this lookup.
        auto* e = j->findChild<QLineEdit*>(QStringLiteral("EditBusca"));
        QTest::keyClicks(e, "7891000100103");
        QTest::keyClick(e, Qt::Key_Return);
    });
    busca.exec();
    busca.ProdutoSelecionado(escolhido);
    EXPECT_EQ(escolhido->GetID(), leite);
    EXPECT_EQ(escolhido->GetCBARRA(), QStringLiteral("7891000100103"));
    EXPECT_EQ(escolhido->GetVENDA(), Currency::DeTexto(QStringLiteral("4.59")).value());
    EXPECT_EQ(escolhido->GetESTOQUE(), Currency(12));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()); // filtros não mudaram: nada perguntado
}

// Enter com a busca vazia, sem andar pela lista, não escolhe a primeira
// linha (dois Enter seguidos não lançam nada); com o texto digitado, o Enter
// escolhe.
TEST_F(BuscaProduto, EnterSemBuscaNemSetaNaoEscolhe)
{
    Grava(QStringLiteral("1"), QStringLiteral("BORDA CATUPIRY"));
    const int segundo = Grava(QStringLiteral("2"), QStringLiteral("COCA COLA"));
    std::shared_ptr<IProduto> escolhido;
    TBuscaProdutoView busca;
    bool aindaAberta = false;
    AoAbrirJanelaModal([&aindaAberta](QWidget* j) {
        QApplication::setActiveWindow(j);
        auto* e = j->findChild<QLineEdit*>(QStringLiteral("EditBusca"));
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
        QTest::keyClick(e, Qt::Key_Return);
        // Must be read between the two Enters and the typing, because after exec() returns the
        // window is closed in any case.
        aindaAberta = j->isVisible();
        // COCA finds the second product saved, so the final check cannot pass by taking the first
        // row of the full list.
        QTest::keyClicks(e, "COCA");
        QTest::keyClick(e, Qt::Key_Return);
    });
    busca.exec();
    EXPECT_TRUE(aindaAberta);
    busca.ProdutoSelecionado(escolhido);
    EXPECT_EQ(escolhido->GetID(), segundo);
}

TEST_F(BuscaProduto, EscNaoEscolheEFiltroMudadoPerguntaAntesDeFechar)
{
    Grava(QStringLiteral("1"), QStringLiteral("ARROZ"));
    // The starting filter, used as the base for the expected value in both passes below.
    const TFiltroProduto padrao = Config->GetFiltroProduto();

    std::shared_ptr<IProduto> escolhido;
    {
        TBuscaProdutoView busca;
        AoAbrirJanelaModal([](QWidget* j) {
            QTest::keyClick(j->findChild<QLineEdit*>(QStringLiteral("EditBusca")), Qt::Key_Escape);
        });
        busca.exec();
        busca.ProdutoSelecionado(escolhido);
        // Cancelling still yields a product object, not a null pointer; the ID 0 is what says that
        // nothing was chosen.
        EXPECT_EQ(escolhido->GetID(), 0);
        EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    }
    // "No" must come before "yes". The "yes" pass stores the descending order, and a dialog opened
    // after it would already start at index 1, so selecting it would change nothing and no
    // question would appear.
    for (const bool sim : {false, true}) {
        // Clears the dialogs recorded in the previous pass, so that the count of one below refers
        // to this pass alone.
        dialogos.Limpa();
        dialogos.RespondeConfirma(sim);
        TBuscaProdutoView busca;
        AoAbrirJanelaModal([](QWidget* j) {
            auto* ordem = j->findChild<QComboBox*>(QStringLiteral("ComboBoxOrderAscDesc"));
            ordem->setCurrentIndex(1); // Decrescente
            QTest::keyClick(j->findChild<QLineEdit*>(QStringLiteral("EditBusca")), Qt::Key_Escape);
        });
        busca.exec();
        busca.ProdutoSelecionado(escolhido);
        EXPECT_EQ(escolhido->GetID(), 0);
        ASSERT_EQ(dialogos.Dialogos().size(), 1);
        EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Filtro de produtos"));
        EXPECT_EQ(dialogos.Ultimo().Texto,
                  QStringLiteral("Você mudou os filtros desta tela.\r\rQuer que esta combinação passe a ser o padrão, "
                                 "aqui e na tela de Produtos?"));
        TFiltroProduto esperado = padrao;
        // The second entry of the box, index 1, is stored as 2.
        if (sim) esperado.Ordem = 2;
        EXPECT_EQ(Config->GetFiltroProduto(), esperado);
    }
}

TEST_F(BuscaProduto, FiltroGuardadoAbreAListaEGrupoBuscaNaHora)
{
    const int bebidas = Insere(QStringLiteral("INSERT INTO PRODUTOS_GRUPOS(DESCR) VALUES('BEBIDAS') RETURNING ID"));
    // This object is reused, so the group set here also applies to products 10 and 12. Product 11
    // is saved through the other overload and stays outside the group.
    TDadosProduto d;
    d.CPROD = QStringLiteral("9");
    d.XPROD = QStringLiteral("SUCO");
    d.ID_GRUPO = bebidas;
    Grava(d);
    d.CPROD = QStringLiteral("10");
    d.XPROD = QStringLiteral("AGUA");
    Grava(d);
    Grava(QStringLiteral("11"), QStringLiteral("PAO"));
    d.CPROD = QStringLiteral("12");
    d.XPROD = QStringLiteral("REFRI INATIVO");
    d.ATIVO = false;
    Grava(d);

    // Código decrescente (ordem de texto), situação do estoque fora da faixa.
    Config->SetFiltroProduto(TFiltroProduto{0, 2, 2, 7});
    TBuscaProdutoView busca;
    EXPECT_EQ(busca.FiltroEstoque(), 0);
    EXPECT_TRUE(busca.BotoesFiltroEstoque->button(0)->isChecked());
    EXPECT_EQ(busca.BotoesFiltroEstoque->button(0)->text(), QStringLiteral("Todos"));
    EXPECT_EQ(busca.BufDados->rowCount(), 0); // nada antes de abrir
    busca.show();
    // Codes are compared as text, so descending order is 9, 11, 10; as numbers it would be 11, 10,
    // 9. Product 12 is missing because it is inactive.
    EXPECT_EQ(Codigos(busca), (QStringList{QStringLiteral("9"), QStringLiteral("11"), QStringLiteral("10")}));

    // Trocar o grupo busca sem esperar o intervalo.
    SelecionaComboID(busca.ComboBoxGrupo, bebidas);
    // An idle timer together with the new list shows that the search ran during the change itself.
    EXPECT_FALSE(busca.TimerBusca->isActive());
    EXPECT_EQ(Codigos(busca), (QStringList{QStringLiteral("9"), QStringLiteral("10")}));

    // Grade: título e formato do preço, ID e código de barras escondidos.
    const QAbstractItemModel* grade = busca.DBGridDados->model();
    int colVenda = -1;
    for (int c = 0; c < grade->columnCount(); ++c) {
        const QString titulo = grade->headerData(c, Qt::Horizontal).toString();
        if (titulo == QStringLiteral("Preço")) colVenda = c;
        if (titulo == QStringLiteral("ID") || titulo == QStringLiteral("CBARRA")) {
            EXPECT_TRUE(busca.DBGridDados->isColumnHidden(c)) << titulo.toStdString();
        }
    }
    // Stops the test if the price column was not found, since the next line would use -1 as a
    // column.
    ASSERT_GE(colVenda, 0);
    EXPECT_EQ(grade->index(0, colVenda).data().toString(), QStringLiteral("10,00"));

    // Fechar com o grupo trocado pergunta; "Não" mantém o padrão.
    dialogos.RespondeConfirma(false);
    busca.reject();
    // The stored filter keeps even the 7: the fallback to 0 applies to the open dialog and is not
    // written back.
    EXPECT_EQ(Config->GetFiltroProduto(), (TFiltroProduto{0, 2, 2, 7}));
}

} // namespace

}  // namespace busca_produto_test
