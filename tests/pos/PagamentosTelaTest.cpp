// Tela dos pagamentos de uma venda, dirigida pelas teclas da janela principal.
#include "pos/controller.venda.h"
#include "pos/view.venda_pagamento.h"
#include "widgets/view.vendas_comum.h"
#include "tests/pos/VendasTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace pagamentos_tela_test {

namespace {

// Opens the payments screen of a sale in the main window and checks it through keys, direct
// handler calls, labels, recorded dialogs and rows in PAGAMENTOS. Items and payments go into the
// database before the screen opens, because the balance it shows is worked out on loading. Answers
// to dialogs are queued before the key or click that needs them, and dialogos.Limpa() separates
// one attempt from the next. The open screen is kept in tela, shared by helpers and tests, so
// AbrePagamentos has to run before anything touches it.
class TelaPagamentos : public TesteVendas {
protected:
    TVendaPagamentoView* tela = nullptr;

    void SetUp() override
    {
        // The base fixture is set up first, and both screens must be registered before a test
        // opens one. Vendas is registered as well because a missing sale and Esc both lead there.
        TesteVendas::SetUp();
        DefineFabricaTela(TTelaId::VendaPagamentos, CriaTela<TVendaPagamentoView>());
        DefineFabricaTela(TTelaId::Vendas, CriaTela<TTelaVoltaVendas>());
    }
    TVendaPagamentoView* AbrePagamentos(int venda)
    {
        tela = Abre<TVendaPagamentoView>(TTelaId::VendaPagamentos, venda);
        return tela;
    }
    void Forma(int id)
    {
        SelecionaComboID(tela->ComboBoxFormaPagamento, id);
    }
    // Reads the table directly, without filtering on ATIVO, so excluded payments still appear.
    // Ordering by ID makes index 0 the payment created first, and ATIVO comes last so that tests
    // can check it with right(4) or right(5).
    QStringList PagamentosDaVenda(int venda)
    {
        return Linhas(QStringLiteral("SELECT ID_FORMA_PAGAMENTO, VALOR, TROCO, DESCR, ATIVO FROM PAGAMENTOS "
                                     "WHERE ID_VENDA = %1 ORDER BY ID").arg(venda));
    }
};

// Venda de 100,00 com 60,00 pagos: o que falta é 40,00; cartão acima disso é
// recusado; dinheiro de 50,00 grava 40,00 com 10,00 de troco.
TEST_F(TelaPagamentos, DescobertoCartaoRecusadoDinheiroComTroco)
{
    const int venda = NovaVenda();
    Item(venda, "100", "1");
    Pagamento(venda, 1, "60");
    ASSERT_TRUE(AbrePagamentos(venda));
    EXPECT_EQ(tela->LabelTotalVenda->text(), "R$ 100,00");
    EXPECT_EQ(tela->LabelTotalRestante->text(), "R$ 40,00");
    EXPECT_EQ(tela->EditValor->text(), "40,00");
    EXPECT_EQ(tela->LabelQtdReg->text(), "1 pagamentos encontrados");
    EXPECT_EQ(tela->btnAdicionarPagamento->Caption(), "Ctrl + Enter - Adicionar Pagamento");

    Forma(3);
    EXPECT_TRUE(tela->ComboBoxBandeiraCartao->isEnabled());
    tela->EditValor->setText("50,00");
    // Form 3 is not cash, so 50,00 against the 40,00 owed ends in a warning; the row count below
    // stays at 1, the 60,00 from the setup.
    Tecla(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Titulo, "Adicionar Pagamento");
    EXPECT_EQ(dialogos.Avisos().at(0),
              "O valor informado (R$ 50,00) excede o valor descoberto da venda (R$ 40,00).\r\n"
              "O que falta além disso está em parcelas (receba pela tela de Parcelas).\r\n"
              "Somente DINHEIRO permite troco.");
    EXPECT_EQ(PagamentosDaVenda(venda).size(), 1);

    dialogos.Limpa();
    Forma(1);
    EXPECT_FALSE(tela->ComboBoxBandeiraCartao->isEnabled());
    // The bare 50 is normalised to 50,00 when the field is left, and the same handler fills in the
    // change preview: 50,00 − 40,00 = 10,00.
    tela->EditValor->setText("50");
    tela->EditValorExit();
    EXPECT_EQ(tela->EditValor->text(), "50,00");
    EXPECT_EQ(tela->LabelTroco->text(), "R$ 10,00");
    dialogos.RespondeConfirma(true);
    Tecla(Qt::Key_Return, Qt::ControlModifier);
    // The question shows the 50,00 handed over, while the stored row carries 40 as VALOR and 10 as
    // TROCO.
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto,
              "Confirma o pagamento de R$ 50,00 (DINHEIRO) na Venda Nº " + QString::number(venda) + "?");
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Pagamento registrado!\r\nTroco: R$ 10,00"});
    // Identificação em branco: o nome da forma.
    EXPECT_EQ(PagamentosDaVenda(venda).value(1), "1|40|10|DINHEIRO|true");
    EXPECT_EQ(tela->LabelTroco->text(), "R$ 10,00");
    // Nada mais a pagar: o painel fica desligado e Ctrl+Enter não faz nada.
    EXPECT_FALSE(tela->btnAdicionarPagamento->isEnabled());
    EXPECT_FALSE(tela->EditValor->isEnabled());
    dialogos.Limpa();
    Tecla(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Valores digitados vão aos centavos com a metade para o par antes de qualquer
// conferência; cartão abaixo do descoberto é pagamento parcial.
TEST_F(TelaPagamentos, ValorDigitadoArredondadoParaOPar)
{
    const int venda = NovaVenda();
    Item(venda, "100", "1");
    ASSERT_TRUE(AbrePagamentos(venda));
    Forma(3);
    // Worked in cents: 10,015 is 1001,5 and goes up to the even 1002; 10,005 is 1000,5 and goes
    // down to 1000; 10,025 is 1002,5 and goes down to 1002. In 1.234,5 the dot groups thousands
    // and the comma marks decimals.
    const struct {
        const char* digitado;
        const char* confirmado;
    } casos[] = {{"10,015", "10,02"}, {"10,005", "10,00"}, {"10,025", "10,02"}, {"1.234,5", "1.234,50"}};
    for (const auto& c : casos) {
        dialogos.Limpa();
        // Declining leaves the sale unpaid, so each case in the loop starts with the full 100,00
        // owed.
        dialogos.RespondeConfirma(false);
        tela->EditValor->setText(QString::fromUtf8(c.digitado));
        tela->btnAdicionarPagamentoClick();
        const QString esperado = QStringLiteral("Confirma o pagamento de R$ %1 (").arg(QString::fromUtf8(c.confirmado));
        if (QString(c.confirmado) == "1.234,50") {
            // acima do descoberto com cartão: recusado antes da pergunta
            EXPECT_TRUE(dialogos.Avisos().value(0).endsWith("Somente DINHEIRO permite troco.")) << c.digitado;
            continue;
        }
        EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith(esperado)) << c.digitado << " " << dialogos.Ultimo().Texto.toStdString();
    }
    // Vazio, zero e texto que não é número: valor 0.
    for (const char* t : {"", "0,00", "abc"}) {
        dialogos.Limpa();
        tela->EditValor->setText(QString::fromUtf8(t));
        tela->btnAdicionarPagamentoClick();
        EXPECT_EQ(dialogos.Avisos(), QStringList{"Informe um valor de pagamento maior que zero."}) << t;
    }
    // Parcial no cartão: aceito, sobra 70,00.
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    tela->EditValor->setText("30");
    tela->btnAdicionarPagamentoClick();
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Pagamento registrado!"});
    EXPECT_EQ(tela->EditValor->text(), "70,00");
}

// Pago 15,00 a mais: o botão vira estorno; 15,01 é recusado; 15,00 com
// justificativa grava −15,00.
TEST_F(TelaPagamentos, EstornoDoPagoAMaior)
{
    const int venda = NovaVenda();
    Item(venda, "100", "1");
    // 115 paid on a sale of 100 leaves 15,00 to give back, which the field proposes, while the
    // remaining total stays at 0,00 instead of going negative.
    Pagamento(venda, 1, "115");
    ASSERT_TRUE(AbrePagamentos(venda));
    EXPECT_EQ(tela->btnAdicionarPagamento->Caption(), "Ctrl + Enter - Estornar Diferença");
    EXPECT_EQ(tela->btnAdicionarPagamento->toolTip(), "Ctrl + Enter - Estorna ao cliente o valor pago a maior");
    EXPECT_EQ(tela->EditValor->text(), "15,00");
    EXPECT_FALSE(tela->EditIdentificacaoPagamento->isEnabled());
    EXPECT_EQ(tela->LabelTotalRestante->text(), "R$ 0,00");
    // A prévia do troco é sempre 0 no estorno.
    tela->EditValorExit();
    EXPECT_EQ(tela->LabelTroco->text(), "R$ 0,00");

    // One cent over checks the edge of the limit, and the warning carries the refund title instead
    // of Adicionar Pagamento.
    tela->EditValor->setText("15,01");
    Tecla(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"O valor do estorno (R$ 15,01) excede o pago a maior (R$ 15,00)."});
    EXPECT_EQ(dialogos.Ultimo().Titulo, "Estornar Diferença");

    dialogos.Limpa();
    tela->EditValor->setText("15,00");
    dialogos.RespondeConfirma(true).RespondeTexto("cliente pagou a mais");
    Tecla(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Estorno registrado!"});
    const QStringList pags = PagamentosDaVenda(venda);
    ASSERT_EQ(pags.size(), 2);
    EXPECT_TRUE(pags.at(1).startsWith("1|-15|0|ESTORNO")) << pags.at(1).toStdString();
    // A linha nova vem nas cores de estorno.
    ASSERT_EQ(tela->BufDados->rowCount(), 2);
    // The cast is unchecked, so this holds only while the grid uses a TDelegadoVendas as its
    // delegate.
    auto* delegado = static_cast<VendasTela::TDelegadoVendas*>(tela->DBGridDados->itemDelegate());
    EXPECT_EQ(delegado->CorLinha(1).Fundo, QColor(0xF5, 0xA9, 0xA9));
    EXPECT_FALSE(delegado->CorLinha(0).Fundo.isValid());
    EXPECT_FALSE(tela->btnAdicionarPagamento->isEnabled());
}

// O marcador de venda consignada (forma 90) não sai nem volta por aqui; um
// pagamento comum sai com justificativa e volta pela lista dos desligados.
TEST_F(TelaPagamentos, ExcluirERestaurar)
{
    int consignada = 0;
    // The consigned sale is made by closing a till item rather than with NovaVenda, so its payment
    // row is written by FecharVenda. The item uses PDV 3 and user 1, the same values passed to
    // that call.
    banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD, "
                                 "DESCONTO, DATA, HORA) VALUES (3, 1, 1, %1, 'ITEM', 10, 1, 0, CURRENT_DATE, CURRENT_TIME)")
                      .arg(produto));
    ASSERT_TRUE(NovoVendaController()->FecharVenda(1, 3, {}, {}, consignada));
    ASSERT_TRUE(AbrePagamentos(consignada));
    ASSERT_EQ(tela->QtdRegistros, 1);
    Tecla(Qt::Key_F2);
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{"O registro em foco é o marcador de venda consignada e não pode ser alterado por aqui."});

    const int venda = NovaVenda();
    Item(venda, "100", "1");
    Pagamento(venda, 4, "30");
    ASSERT_TRUE(AbrePagamentos(venda));
    dialogos.Limpa();
    dialogos.RespondeConfirma(false);
    Tecla(Qt::Key_F2);
    EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith("Confirma a EXCLUSÃO do pagamento CARTÃO")) << dialogos.Ultimo().Texto.toStdString();
    EXPECT_EQ(PagamentosDaVenda(venda).value(0).right(4), "true");

    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto("lançado errado");
    Tecla(Qt::Key_F2);
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Pagamento excluído!"});
    // Excluding keeps the row and sets ATIVO to false, which is what makes restoring possible. The
    // list drops it, and the 30 no longer counts as paid, so the field goes back to 100,00.
    EXPECT_EQ(PagamentosDaVenda(venda).value(0).right(5), "false");
    EXPECT_EQ(tela->QtdRegistros, 0);
    EXPECT_FALSE(tela->btnExcluirPagamento->isEnabled());
    EXPECT_EQ(tela->EditValor->text(), "100,00");

    // Unchecking the box reloads the list with the inactive payments, and F2 changes from
    // excluding to restoring.
    tela->CheckBoxAtivos->setChecked(false);
    EXPECT_EQ(tela->btnExcluirPagamento->Caption(), "F2 - Restaurar Pagamento em Foco");
    ASSERT_EQ(tela->QtdRegistros, 1);
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto("voltou");
    Tecla(Qt::Key_F2);
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Pagamento restaurado!"});
    EXPECT_EQ(PagamentosDaVenda(venda).value(0).right(4), "true");
}

// Venda inexistente: aviso e volta à lista; Esc também volta.
TEST_F(TelaPagamentos, VendaNaoEncontradaEEsc)
{
    AbrePagamentos(9999);
    Processa();
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Venda não encontrada!"});
    // Only the prefix is compared, so whatever follows "Linha: " may change without breaking the
    // test.
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith("TVendaPagamentoView - CarregaDados: Linha: "));
    EXPECT_EQ(janela->TelaAtual, TTelaId::Vendas);

    const int venda = NovaVenda();
    Item(venda, "10", "1");
    // The window is already on Vendas at this point, so asserting that the payments screen opened
    // is what gives the Esc check its meaning.
    ASSERT_TRUE(AbrePagamentos(venda));
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Vendas);
}

} // namespace

}  // namespace pagamentos_tela_test
