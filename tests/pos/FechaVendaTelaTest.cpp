// Tela de fechamento da venda: pagamentos e troco, consignada, parcelas,
// escolha do documento, confirmação fiscal acima de 3.000,00 e Ctrl+Enter
// repetido fazendo uma venda só.
#include "tests/pos/CaixaTelasTeste.h"
#include "tests/pos/ValorTeste.h"
#include "tests/support/RodaETab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QStandardItemModel>

namespace fecha_venda_tela_test {

namespace {

// Runs the closing screen through its widgets and shortcut keys, then checks the outcome twice: in
// the view's own buffers and labels, and in the tables the closing writes. The cart has to be
// filled before the screen is opened, since the tests read the total right after opening. Dialog
// answers are queued in dialogos before the action that asks for them.
class FechaVendaTela : public TesteTelasCaixa {
protected:
    int produto = 0;
    // The base SetUp comes first because the steps after it use what it prepares, such as janela.
    void SetUp() override
    {
        TesteTelasCaixa::SetUp();
        AbreCaixa(3);
        produto = Produto("P1", C("10"), C("1000"));
        janela->TelaVoltar = TTelaId::Caixa;
    }
    // The customer travels through janela->IDSelecionado, so it must be set before the screen
    // opens; 0 opens a sale with no customer. TelaVoltar is set again after Abre so that closing
    // the sale returns to the Caixa screen whatever opening did to that field.
    TCaixaFecharVendaView* Tela(int cliente = 0)
    {
        janela->IDSelecionado = cliente;
        auto* t = Abre<TCaixaFecharVendaView>(TTelaId::FechamentoVenda);
        janela->TelaVoltar = TTelaId::Caixa;
        return t;
    }
    int Cliente()
    {
        return Insere("INSERT INTO CLIENTES (RAZAO, FANTASIA, ATIVO, LIMITE) VALUES ('MARIA DA SILVA', 'MARIA', TRUE, "
                      "10000) RETURNING ID");
    }
    // Gives one string per row with the cells joined by "|", so a whole buffer is compared in one
    // assertion. Each cell needs an item, because the pointer is used unchecked. Declaring this
    // overload hides the inherited Linhas that takes SQL, hence the using declaration after it.
    static QStringList Linhas(const QStandardItemModel* d)
    {
        QStringList r;
        for (int i = 0; i < d->rowCount(); ++i) {
            QStringList c;
            for (int j = 0; j < d->columnCount(); ++j) c << d->item(i, j)->text();
            r << c.join('|');
        }
        return r;
    }
    using TesteTelasCaixa::Linhas;
    // Picks an entry as a user would. Qt emits activated only on user interaction, so
    // setCurrentIndex alone would not run handlers tied to that signal. An id absent from the
    // combo makes findData return -1, which leaves nothing selected.
    void Escolhe(QComboBox* combo, int id)
    {
        combo->setCurrentIndex(combo->findData(id));
        emit combo->activated(combo->currentIndex());
    }
};

TEST_F(FechaVendaTela, DinheiroComTrocoCartaoAcimaRecusadoEUmaVendaSo)
{
    NoCarrinho(produto, "32.5", "1");
    auto* t = Tela();
    ASSERT_TRUE(t);
    EXPECT_EQ(Texto("LabelTotalVenda"), "R$ 32,50");
    EXPECT_EQ(Texto("LabelRestante"), "R$ 32,50");
    EXPECT_EQ(t->EditValor->text(), "32,50");
    // Closing stays blocked while 32,50 is still unpaid.
    EXPECT_FALSE(t->btnFecharVenda->isEnabled());
    EXPECT_EQ(t->ComboBoxTipoVenda->count(), 1) << "o consumidor só tem A VISTA";

    // Cartão acima do restante: recusado.
    Escolhe(t->ComboBoxFormaPagamento, 3);
    EXPECT_TRUE(t->ComboBoxBandeiraCartao->isEnabled());
    // 50,00 exceeds the 32,50 due. On a card the excess is refused, while the same amount in cash
    // is accepted further down and yields change.
    t->EditValor->setText("50,00");
    Tecla(Qt::Key_F5);
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{"O valor informado (R$ 50,00) excede o restante da venda (R$ 32,50)."});
    EXPECT_EQ(t->BufPagamentos->rowCount(), 0);

    // Caixa vazia ou texto inválido: aviso, nada lançado.
    dialogos.Limpa();
    Escolhe(t->ComboBoxFormaPagamento, 1);
    for (const char* texto : {"", "abc"}) {
        t->EditValor->setText(QString::fromUtf8(texto));
        // Calls the button's handler directly, so the amount check is exercised in the handler
        // itself and not just through the F5 key.
        t->btnRegistrarPagamentoClick();
    }
    EXPECT_EQ(dialogos.Mensagens(), QStringList(2, "Informe um valor de pagamento maior que zero."));

    // Dinheiro 50,00 sobre 32,50: linha 32,50 com troco 17,50.
    t->EditValor->setText("50,00");
    Tecla(Qt::Key_F5);
    // The payment is stored at what the sale absorbs, not at what was handed over: 50,00 - 32,50 =
    // 17,50 goes to the change column and 32,50 to the value.
    EXPECT_EQ(Linhas(t->BufPagamentos), QStringList{"DINHEIRO|DINHEIRO|32,50|17,50|1|0"});
    EXPECT_EQ(Texto("LabelRestante"), "R$ 0,00");
    EXPECT_EQ(Texto("LabelTroco"), "R$ 17,50");
    EXPECT_EQ(Texto("LabelTotalPago"), "R$ 32,50");
    EXPECT_TRUE(t->btnFecharVenda->isEnabled());
    // With nothing left to pay, another payment cannot be registered, and the sale type is locked
    // while a payment made under it exists.
    EXPECT_FALSE(t->btnRegistrarPagamento->isEnabled());
    EXPECT_FALSE(t->ComboBoxTipoVenda->isEnabled());

    // F6 tira o pagamento e devolve os controles; F5 de novo.
    Tecla(Qt::Key_F6);
    EXPECT_EQ(t->BufPagamentos->rowCount(), 0);
    EXPECT_TRUE(t->ComboBoxTipoVenda->isEnabled());
    Escolhe(t->ComboBoxFormaPagamento, 1);
    t->EditValor->setText("50,00");
    t->btnRegistrarPagamentoClick();

    // Ctrl+Enter duas vezes seguidas: uma venda.
    Tecla(Qt::Key_Return, Qt::ControlModifier);
    // The second closing is requested before Processa handles pending events, so the screen itself
    // must ignore the repeat; otherwise COUNT(*) would be 2.
    t->btnFecharVendaClick();
    Processa();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringList{"1"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_FORMA_PAGAMENTO, VALOR, TROCO FROM PAGAMENTOS")),
              QStringList{"1|32.5|17.5"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")), QStringList{"0"});
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    EXPECT_TRUE(impresso->isEmpty()) << "documento padrão: nenhum";
}

TEST_F(FechaVendaTela, CarrinhoVazioNaoFecha)
{
    auto* t = Tela();
    EXPECT_EQ(Texto("LabelTotalVenda"), "R$ 0,00");
    // The total is R$ 0,00 here too, but without items the button stays disabled. A zero total
    // with items in the cart is closable, as the next test shows, so the total alone cannot decide
    // it.
    EXPECT_FALSE(t->btnFecharVenda->isEnabled());
    Tecla(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringList{"0"});
}

// Uma venda com itens e total R$ 0,00 (desconto de tudo, item de cortesia)
// fecha sem pagamento e sem nota: a SEFAZ não autoriza NFC-e nem NF-e sem
// valor, e a tela diz isso em vez de travar os botões.
TEST_F(FechaVendaTela, VendaDeZeroFechaSemPagamentoESemNota)
{
    const QString aviso = QStringLiteral(
        "Esta venda soma R$ 0,00: não há o que pagar, e a SEFAZ não autoriza NFC-e nem NF-e sem valor.\r\n\r\n"
        "Para fechá-la sem pagamento, escolha \"F9 - Nenhum\" ou \"F10 - Não Fiscal\" e tecle Ctrl + Enter.\r\n"
        "Se ela não deve existir, saia (Esc) e limpe a venda no caixa (F4 - Limpar Venda): os itens de mesa, "
        "pedido ou orçamento voltam para a origem.");
    // Each row takes a different route to a fiscal document on a zero sale: the configured
    // default, the key, or the option checked directly. A 0 in tecla or fechaCom skips that step.
    const struct {
        const char* nome;
        int padrao;       // documento padrão do caixa
        int tecla;        // documento pedido na tela (0 = nenhum)
        int fechaCom;     // documento escolhido na hora de fechar
    } casos[] = {
        {"padrão nenhum", 0, 0, 0},
        {"padrão NFC-e vira nenhum ao abrir", 2, 0, 0},
        {"F11 pedida recusa com aviso", 0, Qt::Key_F11, 0},
        {"NFC-e marcada à força no fechamento", 0, 0, 2},
    };
    // Both models are enabled so that the refusal comes from the zero total and not from a
    // document disabled in the configuration.
    Config->SetNFAtiva65(true);
    Config->SetNFAtiva55(true);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.Limpa();
        // Clears the previous round, dependent rows before VENDAS, so the counts of 1 below refer
        // to this round alone.
        banco.Executa("DELETE FROM PAGAMENTOS");
        banco.Executa("DELETE FROM VENDA_ITENS");
        banco.Executa("DELETE FROM VENDAS");
        NoCarrinho(produto, "10", "1", "CORTESIA");
        // One unit at 10 minus a discount of 10 gives the total of 0,00 while the item remains in
        // the cart.
        banco.Executa("UPDATE CAIXA_ITENS SET DESCONTO = 10");
        Config->SetCaixaEmitirDocumento(c.padrao);
        auto* t = Tela();
        ASSERT_TRUE(t);
        EXPECT_EQ(Texto("LabelTotalVenda"), "R$ 0,00");
        EXPECT_EQ(Texto("LabelRestante"), "R$ 0,00");
        EXPECT_TRUE(t->btnFecharVenda->isEnabled());
        // Holds even when the configured default is 2: a zero sale opens with no document
        // selected.
        EXPECT_TRUE(t->OpcoesEmitir.at(0)->isChecked());
        if (c.tecla) {
            Tecla(static_cast<Qt::Key>(c.tecla));
            EXPECT_EQ(dialogos.Mensagens(), QStringList{aviso});
            EXPECT_TRUE(t->OpcoesEmitir.at(0)->isChecked());
            dialogos.Limpa();
        }
        if (c.fechaCom) {
            // Checking the option in code skips the refusal made by the key, so the closing
            // handler has to check again before recording anything.
            t->OpcoesEmitir.at(c.fechaCom)->setChecked(true);
            t->btnFecharVendaClick();
            EXPECT_EQ(dialogos.Mensagens(), QStringList{aviso});
            EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringList{"0"});
            dialogos.Limpa();
            t->OpcoesEmitir.at(0)->setChecked(true);
        }
        Tecla(Qt::Key_Return, Qt::ControlModifier);
        Processa();
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringList{"1"});
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM PAGAMENTOS")), QStringList{"0"});
        EXPECT_EQ(Linhas(QStringLiteral("SELECT DESCR FROM VENDA_ITENS")), QStringList{"CORTESIA"});
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")), QStringList{"0"});
        EXPECT_TRUE(notas.isEmpty());
        EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    }
}

TEST_F(FechaVendaTela, ConsignadaApagaPagamentosEParcelasViramDoCliente)
{
    NoCarrinho(produto, "100", "1");
    const int cliente = Cliente();
    auto* t = Tela(cliente);
    EXPECT_EQ(Texto("LabelCliente"), "MARIA DA SILVA");
    // A registered customer unlocks all three sale types; without one the combo has a single
    // entry.
    EXPECT_EQ(t->ComboBoxTipoVenda->count(), 3);

    t->EditValor->setText("10,00");
    t->btnRegistrarPagamentoClick();
    ASSERT_EQ(t->BufPagamentos->rowCount(), 1);
    // Switching to type 3 drops the 10,00 already registered and allows closing with no payment at
    // all.
    Escolhe(t->ComboBoxTipoVenda, 3);
    EXPECT_EQ(t->BufPagamentos->rowCount(), 0);
    EXPECT_EQ(t->EditValor->text(), "0,00");
    EXPECT_FALSE(t->EditValor->isEnabled());
    EXPECT_TRUE(t->btnFecharVenda->isEnabled());
    // The field is disabled but the shortcut still arrives, so the handler has to refuse it with a
    // message.
    Tecla(Qt::Key_F5);
    EXPECT_EQ(dialogos.Mensagens().last(), "Venda consignada não registra pagamento.");

    // Parcelado em 3 de 100,00: 33,34 + 33,33 + 33,33, vencimentos mês a mês.
    Escolhe(t->ComboBoxTipoVenda, 2);
    // The index is zero-based, so 2 selects three instalments.
    t->ComboBoxNumParcelas->setCurrentIndex(2);
    dialogos.RespondeData(QDate(2027, 1, 31));
    Tecla(Qt::Key_F5);
    // 100,00 / 3 gives 33,33, and 3 x 33,33 = 99,99; the missing cent goes to the first instalment
    // so the sum matches the sale. Due dates count from the first date: 31/01 is cut to 28/02, yet
    // the third returns to 31/03 and does not stay on day 28.
    EXPECT_EQ(Linhas(t->BufParcelas),
              (QStringList{"31/01/2027|1/3|33,34", "28/02/2027|2/3|33,33", "31/03/2027|3/3|33,33"}));
    EXPECT_TRUE(t->btnFecharVenda->isEnabled());
    EXPECT_TRUE(t->CheckBoxGerarCarne->isEnabled());

    // Voltar ao consumidor (F3) apaga as parcelas.
    Tecla(Qt::Key_F3);
    EXPECT_EQ(t->BufParcelas->rowCount(), 0);
    EXPECT_EQ(Texto("LabelCliente"), "Consumidor sem cadastro");
    EXPECT_EQ(t->ComboBoxTipoVenda->count(), 1);
}

TEST_F(FechaVendaTela, DocumentoDesativadoPadraoDoCaixaENFCeAcimaDe3Mil)
{
    NoCarrinho(produto, "3000", "1");
    Config->SetNFAtiva65(true);
    Config->SetNFAtiva55(false);
    auto* t = Tela();
    EXPECT_TRUE(t->OpcoesEmitir.at(0)->isChecked());
    EXPECT_FALSE(t->OpcoesEmitir.at(3)->isEnabled());

    Tecla(Qt::Key_F12);
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{"O documento \"F12 - NFE 55\" está desativado na Configuração (aba Fiscal) e não pode ser "
                          "emitido neste caixa."});
    EXPECT_TRUE(t->OpcoesEmitir.at(0)->isChecked());

    // Answering "Não" refuses only the new default: F11 still applies to this sale, while the
    // stored setting remains 0.
    dialogos.RespondeConfirma(false);
    Tecla(Qt::Key_F11);
    EXPECT_TRUE(t->OpcoesEmitir.at(2)->isChecked());
    ASSERT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto,
              "Você mudou o documento a emitir para \"F11 - NFC 65\".\r\rQuer que esta passe a ser a opção padrão "
              "deste caixa?");
    EXPECT_EQ(Config->GetCaixaEmitirDocumento(), 0);

    // Exatamente 3.000,00: sem a confirmação extra; a NFC-e sai pela venda.
    t->btnRegistrarPagamentoClick();
    t->btnFecharVendaClick();
    // The count is still the one question raised by F11, so closing at exactly 3.000,00 asked
    // nothing more. The limit is exclusive; the next test crosses it by one cent.
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    ASSERT_EQ(notas.size(), 1);
    EXPECT_EQ(std::get<1>(notas.at(0)), 65);
    EXPECT_EQ(std::get<2>(notas.at(0)), "");
    // Com o cupom junto com o fiscal (padrão) e impressora configurada, o cupom sai também.
    EXPECT_TRUE(impresso->contains("ITENS"));
}

TEST_F(FechaVendaTela, NFCeAcimaDe3MilPedeConfirmacao)
{
    NoCarrinho(produto, "3000.01", "1");
    Config->SetNFAtiva65(true);
    Config->SetCaixaEmitirDocumento(2);
    auto* t = Tela();
    EXPECT_TRUE(t->OpcoesEmitir.at(2)->isChecked());
    t->btnRegistrarPagamentoClick();
    dialogos.RespondeConfirma(false);
    // The refusal must come before any write: no sale and no note exist afterwards, and the
    // registered payment stays on screen for the second attempt.
    t->btnFecharVendaClick();
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto,
              "Confirma o fechamento da venda no valor de R$ 3.000,01 com emissão fiscal?");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringList{"0"});
    EXPECT_TRUE(notas.isEmpty());
    // "Não" deixa a tela como estava: pode tentar de novo.
    dialogos.RespondeConfirma(true);
    t->btnFecharVendaClick();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringList{"1"});
    EXPECT_EQ(notas.size(), 1);
}

// Cada botão da tela no Tab, uma vez, em ordem de leitura; o Enter dos campos
// anda de campo em campo como antes (não para nos botões), e o Enter num botão
// alcançado pelo Tab o aperta.
TEST_F(FechaVendaTela, TabAlcancaOsBotoesEOEnterSegueNosCampos)
{
    NoCarrinho(produto, "32.5", "1");
    auto* t = Tela();
    ASSERT_TRUE(t);
    Processa();
    // Joining the reported faults and comparing with an empty string makes a failure print each of
    // them.
    EXPECT_EQ(roda_e_tab::FaltasDoTab(t).join(QLatin1Char('\n')).toStdString(), "");

    t->EditValor->setFocus();
    Tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), t->EditIdentificacaoPagamento);
    Tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), t->OpcoesEmitir.at(0));
    // Enter passed from field to field without registering the amount already filled in.
    EXPECT_EQ(t->BufPagamentos->rowCount(), 0);

    t->EditIdentificacaoPagamento->setFocus();
    Tecla(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), t->btnRegistrarPagamento);
    // Once Tab has put the focus on the button, the same key presses it, registering the prefilled
    // 32,50 as one payment line.
    Tecla(Qt::Key_Return);
    EXPECT_EQ(Linhas(t->BufPagamentos).size(), 1);
}

} // namespace

}  // namespace fecha_venda_tela_test
