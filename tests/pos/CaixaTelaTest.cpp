// Tela do caixa dirigida pelo teclado: caixa fechado, abertura com cupom,
// quantidade com "*", código de barras, etiqueta de balança, busca, comandos
// das linhas, desconto pela janela de ajuste, vendedor e fundo de troco.
#include "pos/view.ajuste_preco.h"
#include "tests/pos/CaixaTelasTeste.h"
#include "tests/pos/ValorTeste.h"
#include "tests/support/RodaETab.h"

#include <QRadioButton>

#include <functional>

namespace caixa_tela_test {

namespace {

// Drives the register screen through key presses and checks each step in three places: the labels
// and buttons, the rows in the database, and the dialogs shown. Answers are prepared before the
// key that needs them: dialog replies are queued in dialogos, while the chosen product, seller and
// opening change are set in fixture fields. Registers and cart rows are mostly created before the
// screen opens, since it loads the cart at that point; a row inserted later appears only after a
// reload. The adjustment window is also tested alone, without the register screen.
class CaixaTela : public TesteTelasCaixa {
protected:
    // Rows follow insertion order, which first() and last() in the tests rely on. For example,
    // "CAFE|0.5|10|0|1" is half a unit at 10, with no discount, sold by seller 1.
    QStringList Carrinho()
    {
        return Linhas(QStringLiteral("SELECT DESCR, QTD, VALOR, DESCONTO, ID_VENDEDOR FROM CAIXA_ITENS ORDER BY ID"));
    }
};

TEST_F(CaixaTela, CaixaFechadoNaoDeixaDigitarEF12AbreComCupom)
{
    Produto("789", C("10"), C("100"), "7891234567895");
    auto* tela = Abre<TCaixaView>(TTelaId::Caixa);
    ASSERT_TRUE(tela);
    // No register has been opened in this test, so the screen starts locked: the code field and
    // the withdrawal are disabled, but F12 and the sales list stay available.
    EXPECT_FALSE(tela->EditCod->isEnabled());
    EXPECT_EQ(Texto("LabelTitulo"), "CAIXA FECHADO");
    EXPECT_EQ(tela->btnFecharCaixa->Caption(), "F12 - Abrir Caixa");
    EXPECT_TRUE(tela->btnFecharCaixa->isEnabled());
    EXPECT_TRUE(tela->btnVendas->isEnabled());
    EXPECT_FALSE(tela->btnSangria->isEnabled());

    // Dígitos, "*" e Enter não fazem nada com o caixa fechado.
    Digita("7891234567895*");
    Tecla(Qt::Key_Return);
    EXPECT_TRUE(Carrinho().isEmpty());
    // This text is the marker left while no search has run. An Enter that opened the search would
    // have replaced it, even with an empty string.
    EXPECT_EQ(produtoBuscado, "(nenhuma busca)");
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());

    // F12 cancelado: nada; confirmado com 100,00: caixa aberto e cupom impresso.
    Tecla(Qt::Key_F12);
    // trocoAbertura has not been set yet, so this first F12 counts as cancelled and must leave no
    // register row behind.
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM ABERTURAS_CAIXAS"), QStringList{"0"});
    trocoAbertura = C("100");
    Tecla(Qt::Key_F12);
    EXPECT_EQ(Linhas("SELECT PDV, TROCO, ABERTO FROM ABERTURAS_CAIXAS"), QStringList{"3|100|true"});
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Caixa aberto com sucesso!"});
    EXPECT_TRUE(impresso->contains("ABERTURA DE CAIXA"));
    EXPECT_TRUE(impresso->contains("Fundo de Troco: R$ 100,00"));
    EXPECT_TRUE(tela->EditCod->isEnabled());
    EXPECT_EQ(Texto("LabelTitulo"), "CAIXA LIVRE");
    EXPECT_EQ(tela->btnFecharCaixa->Caption(), "F12 - Fechar Caixa");
}

TEST_F(CaixaTela, QuantidadeComAsteriscoCodigoDeBarrasEBusca)
{
    AbreCaixa(3);
    const int produto = Produto("789", C("10"), C("100"), "7891234567895");
    auto* tela = Abre<TCaixaView>(TTelaId::Caixa);
    ASSERT_TRUE(tela->EditCod->isEnabled());
    EXPECT_EQ(Texto("LabelTitulo"), "CAIXA LIVRE");

    // Quantidades recusadas não mudam o que vale.
    struct Caso {
        // Each refused entry is paired with its exact warning. The literals are converted with
        // fromUtf8 before being typed.
        const char* digitado;
        QString aviso;
    };
    const QList<Caso> recusas = {
        {"10000*", "Quantidade muito alta! O máximo permitido é 9.999."},
        {"0*", "\"0\" não é uma quantidade válida! Digite apenas números, com vírgula ou ponto para casas decimais "
               "(ex.: 2 ou 2,5)."},
        {"*", "\"\" não é uma quantidade válida! Digite apenas números, com vírgula ou ponto para casas decimais "
              "(ex.: 2 ou 2,5)."},
    };
    for (const Caso& c : recusas) {
        dialogos.Limpa();
        Digita(QString::fromUtf8(c.digitado));
        EXPECT_EQ(dialogos.Mensagens(), QStringList{c.aviso}) << c.digitado;
        // A refused quantity keeps the previous one, here the initial 1, and empties the field so
        // the next entry starts clean.
        EXPECT_EQ(Texto("LabelQtd"), "1,0000 X");
        EXPECT_EQ(tela->EditCod->text(), "");
    }

    // "2.5*" vale 2,5; "3*" vale 3; um segundo separador e letras são descartados.
    Digita("2.5*");
    // The "*" turns what was typed before it into the quantity for the next item, and a later one
    // replaces it: 2,5 gives way to 3.
    EXPECT_EQ(Texto("LabelQtd"), "2,5000 X");
    Digita("3*");
    EXPECT_EQ(Texto("LabelQtd"), "3,0000 X");
    Digita("1,2,5x");
    // The second comma and the letter are dropped as they are typed, so "1,2,5x" leaves "1,25" in
    // the field.
    EXPECT_EQ(tela->EditCod->text(), "1,25");
    // The leftover text must go, otherwise the barcode below would be appended to it.
    tela->EditCod->clear();

    Digita("7891234567895");
    Tecla(Qt::Key_Return);
    // The pending quantity 3 goes into the row and then falls back to 1. The total is 3 x 10 = 30,
    // and the stock drops from 100 to 97.
    EXPECT_EQ(Carrinho(), QStringList{"PRODUTO 789|3|10|0|1"});
    EXPECT_EQ(Texto("LabelQtd"), "1,0000 X");
    EXPECT_EQ(Texto("LabelTotalVenda"), "R$ 30,00");
    EXPECT_EQ(Texto("LabelQtdItens"), "1 item na venda");
    EXPECT_EQ(Texto("LabelTitulo"), "ÚLTIMO ITEM: PRODUTO 789");
    EXPECT_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = " + QString::number(produto)), C("97"));
    EXPECT_FALSE(tela->btnFecharCaixa->isEnabled()) << "não fecha o caixa com itens no carrinho";

    // Enter vazio abre a busca sem texto; código desconhecido abre com o código.
    produtoEscolhido = produto;
    // The field is empty, so the search opens with no text. The product chosen there is added with
    // quantity 1, which accounts for the second item and the total of 40 below.
    Tecla(Qt::Key_Return);
    EXPECT_EQ(produtoBuscado, "");
    // With 0 the search ends without a choice, so the unknown code 555 adds nothing and the cart
    // stays at two items.
    produtoEscolhido = 0;
    Digita("555");
    Tecla(Qt::Key_Return);
    EXPECT_EQ(produtoBuscado, "555");
    EXPECT_EQ(Texto("LabelQtdItens"), "2 itens na venda");
    EXPECT_EQ(Texto("LabelTotalVenda"), "R$ 40,00");
}

TEST_F(CaixaTela, EtiquetaDeBalancaPorPrecoEPorPeso)
{
    AbreCaixa(3);
    const int balanca = Produto("1234", C("25"));
    banco.Executa(QStringLiteral("UPDATE PRODUTOS SET BALANCA = TRUE WHERE ID = %1").arg(balanca));
    // A scale product with price zero, needed for the refusal at the end of the test.
    Produto("0777", C("0"));
    banco.Executa("UPDATE PRODUTOS SET BALANCA = TRUE WHERE CPROD = '0777'");
    auto* tela = Abre<TCaixaView>(TTelaId::Caixa);
    ASSERT_TRUE(tela);

    // Prefixo 2, código 1234, valor 01250 (centavos) → 12,50 / 25,00 = 0,5.
    Digita("2123400012505");
    Tecla(Qt::Key_Return);
    // The setting is changed with the screen already open and applies to the very next label, so
    // it is not fixed when the screen is created.
    Config->SetBalancaConteudo(2);
    // Peso: 00750 gramas → 0,75.
    Digita("2123400007504");
    Tecla(Qt::Key_Return);
    // Both rows keep the unit price of 25; only the quantity comes from the label, 12,50 / 25,00 =
    // 0,5 in the first and 750 g = 0,75 in the second.
    EXPECT_EQ(Carrinho(), (QStringList{"PRODUTO 1234|0.5|25|0|1", "PRODUTO 1234|0.75|25|0|1"}));

    // Código de balança sem cadastro e produto de balança sem preço.
    Config->SetBalancaConteudo(1);
    // Back in price mode, because there the quantity is the label value divided by the product
    // price, which is impossible for a product priced at zero.
    Digita("2999900012505");
    Tecla(Qt::Key_Return);
    Digita("2077700012505");
    Tecla(Qt::Key_Return);
    EXPECT_EQ(dialogos.Mensagens(),
              (QStringList{"Etiqueta de balança: o produto de código \"9999\" não está cadastrado, está inativo, ou o "
                           "código está repetido em mais de um produto.",
                           "Etiqueta de balança: o produto \"PRODUTO 0777\" (código 0777) está com o preço de venda "
                           "zerado. Sem o preço não há como transformar o valor da etiqueta em quantidade."}));
    // Neither refused label may add a row, so the two from before remain.
    EXPECT_EQ(Carrinho().size(), 2);
}

TEST_F(CaixaTela, ComandosDasLinhasComConfirmacaoEAuditoria)
{
    AbreCaixa(3);
    const int produto = Produto("P1", C("10"), C("50"));
    // This puts the row straight into the cart without lowering the stock, which stays at 50; the
    // stock check below depends on it.
    NoCarrinho(produto, "10", "2", "CAFE");
    NoCarrinho(produto, "10", "1", "BOLO");
    auto* tela = Abre<TCaixaView>(TTelaId::Caixa);
    ASSERT_TRUE(tela);
    EXPECT_EQ(Texto("LabelTitulo"), "ÚLTIMO ITEM: BOLO");

    // Q na primeira linha: 10000 recusado, 0,5 grava e devolve 1,5 ao estoque.
    Tecla(Qt::Key_Up);
    // The two replies are used up in order, one for each press of Q. The first is refused with a
    // warning, and the row changes only on the second.
    dialogos.RespondeValor(C("10000")).RespondeValor(C("0.5"));
    Digita("q");
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Quantidade muito alta! O máximo permitido é 9.999."});
    Digita("Q");
    EXPECT_EQ(Carrinho().first(), "CAFE|0.5|10|0|1");
    // Going from 2 to 0,5 returns 1,5 units: 50 + 1,5 = 51,5.
    EXPECT_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = " + QString::number(produto)), C("51.5"));
    // An audit line holds the table, the field, the old value, the new value and the reason with
    // item and PDV.
    EXPECT_EQ(Auditoria().last(), "CAIXA_ITENS|QTD|2,0000|0,5000|Quantidade alterada - Item: CAFE - Caixa (PDV 3)");

    // D muda a descrição (sem auditoria); U muda o valor com auditoria.
    const int auditorias = Auditoria().size();
    dialogos.RespondeTexto("cafe expresso");
    Digita("d");
    // The typed text is stored in capitals, and the row stays in first place because only its
    // description changed.
    EXPECT_EQ(Carrinho().first(), "CAFE EXPRESSO|0.5|10|0|1");
    EXPECT_EQ(Auditoria().size(), auditorias);
    dialogos.RespondeValor(C("12"));
    Digita("u");
    EXPECT_EQ(Auditoria().last(),
              "CAIXA_ITENS|VALOR|10,00|12,00|Valor unitário alterado na mão - Item: CAFE EXPRESSO - Caixa (PDV 3)");

    // F3 com "não" não exclui; com "sim" exclui a linha selecionada.
    dialogos.RespondeConfirma(false).RespondeConfirma(true);
    Tecla(Qt::Key_F3);
    Tecla(Qt::Key_F3);
    EXPECT_EQ(Carrinho(), QStringList{"BOLO|1|10|0|1"});
    const auto confirmas = dialogos.DoTipo(TTipoDialogo::Confirma);
    // An ASSERT, since at(1) below would be out of range if one of the two F3 presses had not
    // asked.
    ASSERT_EQ(confirmas.size(), 2);
    EXPECT_EQ(confirmas.at(1).Titulo, "Excluir item");
    EXPECT_EQ(confirmas.at(1).Texto, "Deseja realmente excluir o item \"CAFE EXPRESSO\" da venda?");

    // F4 limpa tudo e libera o F12.
    dialogos.RespondeConfirma(true);
    Tecla(Qt::Key_F4);
    EXPECT_TRUE(Carrinho().isEmpty());
    EXPECT_EQ(Texto("LabelTitulo"), "CAIXA LIVRE");
    // Closing the register is blocked while the cart has items, so emptying it must enable F12
    // again; the discount, which needs items, goes the other way.
    EXPECT_TRUE(tela->btnFecharCaixa->isEnabled());
    EXPECT_FALSE(tela->btnDesconto->isEnabled());
    // Com o carrinho vazio os comandos de linha não fazem nada (botões desabilitados).
    dialogos.Limpa();
    Tecla(Qt::Key_F3);
    Digita("q");
    // No dialog at all means the commands stop before asking for a confirmation or a quantity.
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(CaixaTela, DescontoNaVendaTodaPelaJanelaDeAjuste)
{
    AbreCaixa(3);
    const int produto = Produto("P1", C("10"));
    NoCarrinho(produto, "30", "1", "CAFE");
    NoCarrinho(produto, "70", "1", "BOLO");
    auto* tela = Abre<TCaixaView>(TTelaId::Caixa);
    ASSERT_TRUE(tela);

    // The handler has to be registered before F1, because it acts on the window that key opens. An
    // ASSERT that fails inside the lambda leaves only the lambda, not the whole test.
    AoAbrirJanelaModal([](QWidget* j) {
        auto* ajuste = qobject_cast<TAjustePrecoView*>(j);
        ASSERT_TRUE(ajuste);
        EXPECT_EQ(ajuste->windowTitle(), "Desconto");
        // F4 picks the discount in value over the whole sale, as the audit text below confirms.
        QTest::keyClick(ajuste->EditValor, Qt::Key_F4);
        QTest::keyClicks(ajuste->EditValor, "10");
        QTest::keyClick(ajuste->EditValor, Qt::Key_Return); // foco no botão
        QTest::keyClick(ajuste->btnAplicar, Qt::Key_Return);
    });
    Tecla(Qt::Key_F1);
    // The 10,00 is shared in proportion to the row totals: 30 of 100 takes 3 and 70 of 100 takes
    // 7, leaving 90,00 to pay.
    EXPECT_EQ(Carrinho(), (QStringList{"CAFE|1|30|3|1", "BOLO|1|70|7|1"}));
    EXPECT_EQ(Texto("LabelTotalVenda"), "R$ 90,00");
    EXPECT_EQ(Auditoria().last(),
              "CAIXA_ITENS|DESCONTO|0,00|7,00|Desconto em valor (venda toda): R$ 10,00 - Item: BOLO - Caixa (PDV 3)");

    // F6 na janela de acréscimo limpa sem ler o valor.
    NoCarrinho(produto, "99", "1", "SUCO");
    // The row was inserted after the screen opened, so the cart must be reloaded before F2 can act
    // on it.
    tela->CarregaCarrinho(0);
    AoAbrirJanelaModal([](QWidget* j) {
        auto* ajuste = qobject_cast<TAjustePrecoView*>(j);
        ASSERT_TRUE(ajuste);
        EXPECT_EQ(ajuste->windowTitle(), "Acréscimo");
        EXPECT_EQ(ajuste->Opcoes.last()->text(), "F6 - Limpar acréscimo");
        // Text that is not a number shows that clearing ignores the field; if it were read, the
        // window would have to refuse it.
        ajuste->EditValor->setText("abc");
        QTest::keyClick(ajuste->EditValor, Qt::Key_F6);
        QTest::keyClick(ajuste->EditValor, Qt::Key_Return);
        QTest::keyClick(ajuste->btnAplicar, Qt::Key_Return);
    });
    Tecla(Qt::Key_F2);
    // SUCO was in the cart at 99 while its product costs 10; clearing the surcharge brings the row
    // back to the product price.
    EXPECT_EQ(Carrinho().last(), "SUCO|1|10|0|1");
}

TEST_F(CaixaTela, JanelaDeAjusteRecusaValoresForaDosLimites)
{
    struct Caso {
        // Type 0 is a discount and type 1 a surcharge, and forma is the index of the option. The
        // percentage limit holds only for discounts: 100,01 is refused in options 2 and 4, while a
        // surcharge of 150 is accepted.
        int tipo;
        int forma;
        const char* valor;
        QString aviso; // vazio: aceita
    };
    const QList<Caso> casos = {
        {0, 2, "100,00", {}},
        {0, 2, "100,01", "A porcentagem de desconto não pode ser maior que 100%!"},
        {0, 4, "100,01", "A porcentagem de desconto não pode ser maior que 100%!"},
        {1, 2, "150,00", {}},
        {0, 0, "0,00", "Informe um valor maior que zero!"},
        {0, 1, "-5,00", "Informe um valor maior que zero!"},
        {1, 3, "", "Informe um valor maior que zero!"},
    };
    for (const Caso& c : casos) {
        dialogos.Limpa();
        // A new window for each case, so Confirmado and the selected option do not carry over from
        // the previous one.
        TAjustePrecoView j;
        j.DefineTipo(c.tipo);
        j.SelecionaItem(c.forma);
        j.EditValor->setText(QString::fromUtf8(c.valor));
        j.btnAplicarClick();
        // An empty aviso drives both checks: the window must confirm and stay silent. With an
        // aviso it must do neither.
        EXPECT_EQ(j.Confirmado, c.aviso.isEmpty()) << c.valor;
        EXPECT_EQ(dialogos.Mensagens(), c.aviso.isEmpty() ? QStringList{} : QStringList{c.aviso}) << c.valor;
    }
    TAjustePrecoView j;
    // With -1 no option is selected, and applying must ask for one instead of confirming.
    j.SelecionaItem(-1);
    j.btnAplicarClick();
    EXPECT_EQ(dialogos.Mensagens().last(), "Selecione a forma de ajuste!");

    j.SelecionaItem(2);
    j.EditValor->setText("10");
    j.btnAplicarClick();
    QString frase;
    j.DescricaoAjuste(frase);
    // The phrase combines type, option and value, and the typed "10" is formatted with two
    // decimals.
    EXPECT_EQ(frase, "Desconto em % (item selecionado): 10,00%");
}

TEST_F(CaixaTela, NovoVendedorPerguntaPelosItensDeOutros)
{
    AbreCaixa(3);
    const int outro = Insere("INSERT INTO VENDEDORES (NOME, ATIVO) VALUES ('JOANA', TRUE) RETURNING ID");
    const int terceiro = Insere("INSERT INTO VENDEDORES (NOME, ATIVO) VALUES ('PEDRO', TRUE) RETURNING ID");
    const int produto = Produto("P1", C("10"));
    // Three rows with three different sellers, so whichever one is chosen, exactly two rows belong
    // to others.
    NoCarrinho(produto, "10", "1", "A", 1);
    NoCarrinho(produto, "10", "1", "B", outro);
    NoCarrinho(produto, "10", "1", "C", terceiro);
    auto* tela = Abre<TCaixaView>(TTelaId::Caixa);
    ASSERT_TRUE(tela);

    // Esc na busca: nada muda.
    Digita("v");
    // vendedorEscolhido is still unset, which stands for leaving the search without a choice; the
    // seller stays 1 and no question is asked.
    EXPECT_EQ(tela->Vendedor->GetID(), 1);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    vendedorEscolhido = outro;
    dialogos.RespondeConfirma(false);
    Digita("v");
    ASSERT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto,
              "Há 2 itens na venda lançados com outro vendedor.\rPassar também para JOANA?");
    // Answering no keeps the sellers of the existing rows, yet the choice itself holds: JOANA is
    // saved as the last seller.
    EXPECT_EQ(Linhas("SELECT ID_VENDEDOR FROM CAIXA_ITENS ORDER BY ID"),
              (QStringList{"1", QString::number(outro), QString::number(terceiro)}));
    EXPECT_EQ(Config->GetUltimoVendedor(), outro);

    dialogos.RespondeConfirma(true);
    vendedorEscolhido = terceiro;
    Digita("V");
    // The dialogs are not cleared between the two changes, so the second question is at index 1. A
    // and B are the two rows that do not yet belong to PEDRO.
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).at(1).Texto,
              "Há 2 itens na venda lançados com outro vendedor.\rPassar também para PEDRO?");
    EXPECT_EQ(Linhas("SELECT ID_VENDEDOR FROM CAIXA_ITENS ORDER BY ID"),
              (QStringList(3, QString::number(terceiro))));
    // C already belonged to PEDRO and produces no audit line, so the last one is for B, which
    // changes from JOANA.
    EXPECT_EQ(Auditoria().last(),
              "CAIXA_ITENS|VENDEDOR|JOANA|PEDRO|Vendedor trocado em todos os itens da venda - Item: B - Caixa (PDV 3)");
}

TEST_F(CaixaTela, FundoDeTrocoAdicionaERetiraComJustificativa)
{
    const int caixa = AbreCaixa(3, C("50"));
    auto* tela = Abre<TCaixaView>(TTelaId::Caixa);
    ASSERT_TRUE(tela);

    // In this test option 6 adds to the change fund, 7 withdraws from it and 2 cancels. The option
    // and the amount are asked in that order.
    dialogos.RespondeOpcao(6).RespondeValor(C("20"));
    Digita("t");
    EXPECT_EQ(dialogos.Mensagens().last(), "Acréscimo de R$ 20,00 no fundo de troco!");

    // Retirada com a justificativa cancelada: nada gravado, nada de sucesso.
    dialogos.Limpa();
    dialogos.RespondeOpcao(7).RespondeValor(C("5")).Cancela(TTipoDialogo::InputTexto);
    Digita("t");
    // Cancelling the justification must drop the whole withdrawal, including the success message.
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());
    dialogos.RespondeOpcao(7).RespondeValor(C("5")).RespondeTexto("TROCO PARA O BANCO");
    Digita("t");
    EXPECT_EQ(dialogos.Mensagens().last(), "Retirada de R$ 5,00 no fundo de troco!");
    // 50 + 20 - 5 = 65. Had the cancelled withdrawal been saved as well, the fund would be 60.
    EXPECT_EQ(Valor(QStringLiteral("SELECT TROCO FROM ABERTURAS_CAIXAS WHERE ID = %1").arg(caixa)), C("65"));

    // Cancelar não pede valor.
    dialogos.Limpa();
    dialogos.RespondeOpcao(2);
    Digita("t");
    // The single dialog is the choice of option, so no amount was requested.
    EXPECT_EQ(dialogos.Dialogos().size(), 1);
}

TEST_F(CaixaTela, TeclasLevamAsOutrasTelas)
{
    AbreCaixa(3);
    NoCarrinho(Produto("P1", C("10")), "10", "1");
    Abre<TCaixaView>(TTelaId::Caixa);
    // A different return screen is set first, so the check below proves that Space itself points
    // the way back to the register.
    janela->TelaVoltar = TTelaId::Inicio;
    Digita(" ");
    // Pending events have to run before the current screen is read.
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::FechamentoVenda);
    EXPECT_EQ(janela->TelaVoltar, TTelaId::Caixa);
    Tecla(Qt::Key_Escape);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    Tecla(Qt::Key_F9);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Vendas);
}

// Cada botão da tela no Tab, uma vez, em ordem de leitura; no botão alcançado
// pelo Tab o Enter e o Espaço o apertam (não somam item nem fecham a venda);
// feito o comando (pelo Tab, pela tecla ou pelo mouse) o foco está no código,
// e o leitor de código de barras lança o item mesmo com o foco num botão.
TEST_F(CaixaTela, TabAlcancaOsBotoesEOLeitorSegueNoCodigo)
{
    AbreCaixa(3);
    const int produto = Produto("789", C("10"), C("100"), "7891234567895");
    NoCarrinho(produto, "10", "1");
    auto* tela = Abre<TCaixaView>(TTelaId::Caixa);
    ASSERT_TRUE(tela);
    Processa();
    // The missing buttons are joined into one string and compared with an empty one, so a failure
    // prints which ones Tab does not reach.
    EXPECT_EQ(roda_e_tab::FaltasDoTab(tela).join(QLatin1Char('\n')).toStdString(), "");

    struct Caso {
        const char* nome;
        std::function<void()> aperta;
    };
    const Caso casos[] = {
        {"Enter", [this] { Tecla(Qt::Key_Return); }},
        {"Espaço", [this] { Tecla(Qt::Key_Space); }},
        {"F8", [this] { Tecla(Qt::Key_F8); }},
        {"mouse", [tela] { QTest::mouseClick(tela->btnOcultarBotoes, Qt::LeftButton); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case ends with the panel hidden, so it is shown again and the focus returned to the
        // code field before the next one.
        tela->PanelBtn->show();
        tela->EditCod->setFocus();
        // O Tab do código até o botão de ocultar.
        for (int i = 0; i < 40 && QApplication::focusWidget() != tela->btnOcultarBotoes; ++i) Tecla(Qt::Key_Tab);
        // The loop gives up after 40 Tabs, so a button that cannot be reached fails here instead
        // of looping forever.
        ASSERT_EQ(QApplication::focusWidget(), tela->btnOcultarBotoes);
        // The mouse case clicks with the focus back on the code field, so the click is tested
        // without the button having been reached by Tab.
        if (QString::fromUtf8(c.nome) == QLatin1String("mouse")) tela->EditCod->setFocus();
        c.aperta();
        Processa();
        EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
        // The hidden panel proves that the button was really pressed, while the other checks show
        // that the key did not also open the search or leave the screen.
        EXPECT_FALSE(tela->PanelBtn->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), tela->EditCod);
        EXPECT_EQ(produtoBuscado, "(nenhuma busca)");
    }
    // The cart still has only its original row, so none of the four presses added an item.
    EXPECT_EQ(Carrinho(), QStringList{"ITEM|1|10|0|1"});

    // O leitor com o foco num botão: os dígitos vão ao código, o Enter lança.
    tela->PanelBtn->show();
    // Focus is given as Tab would give it, the state in which Enter presses the button. The digits
    // must move the focus to the code field first, so that the final Enter adds the item instead.
    tela->btnGaveta->setFocus(Qt::TabFocusReason);
    Digita("7891234567895");
    Tecla(Qt::Key_Return);
    EXPECT_EQ(Carrinho(), QStringList({"ITEM|1|10|0|1", "PRODUTO 789|1|10|0|1"}));
    EXPECT_EQ(QApplication::focusWidget(), tela->EditCod);
    EXPECT_EQ(produtoBuscado, "(nenhuma busca)");
}

} // namespace

}  // namespace caixa_tela_test
