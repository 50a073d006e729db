// Tela das parcelas de uma venda: multa e juros, marcação, recebimento,
// exclusão, criação de parcelas e carnê, dirigida pelas teclas.
#include "pos/view.venda_parcela.h"
#include "widgets/view.vendas_comum.h"
#include "tests/pos/VendasTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace parcelas_tela_test {

using namespace VendasTela;

namespace {

class TelaParcelas : public TesteVendas {
protected:
    TVendaParcelaView* tela = nullptr;

    void SetUp() override
    {
        TesteVendas::SetUp();
        DefineFabricaTela(TTelaId::VendaParcelas, CriaTela<TVendaParcelaView>());
        DefineFabricaTela(TTelaId::Vendas, CriaTela<TTelaVoltaVendas>());
        Config->SetMultaPadrao(C("2"));
        Config->SetJurosPadrao(C("3"));
        Config->SetCobrarAcrescimoPadrao(true);
        Config->SetCupomImprimeRecebimento(false);
    }
    TVendaParcelaView* AbreParcelas(int venda)
    {
        tela = Abre<TVendaParcelaView>(TTelaId::VendaParcelas, venda);
        return tela;
    }
    // "ATRASO|MULTA|JUROS|TOTAL" da linha, como a grade mostra.
    QString Calculo(int linha)
    {
        auto f = [&](const char* campo) { return VendasTela::Valor(tela->BufDados, linha, campo).ParaTextoBR(); };
        return QStringLiteral("%1|%2|%3|%4")
            .arg(VendasTela::Inteiro(tela->BufDados, linha, "ATRASO"))
            .arg(f("MULTA"), f("JUROS"), f("TOTAL"));
    }
};

// Exemplo: multa 2,00, juros 3 % a.m., parcela 100,00 com 50,00 pagos e 20
// dias de atraso → 1,00 de multa, 1,00 de juros, total 52,00; sem cobrar
// acréscimo só o atraso aparece; no vencimento nada.
TEST_F(TelaParcelas, MultaEJurosDoAtraso)
{
    const QDate hoje = HojeNoEstado();
    const int venda = NovaVenda();
    Item(venda, "300", "1");
    const int p1 = Parcela(venda, "100", hoje.addDays(-20), "1/3");
    Parcela(venda, "100", hoje.addDays(-10), "2/3");
    Parcela(venda, "100", hoje, "3/3");
    Pagamento(venda, 1, "50", p1);
    ASSERT_TRUE(AbreParcelas(venda));
    ASSERT_EQ(tela->QtdRegistros, 3);
    EXPECT_EQ(tela->EditMulta->text(), "2,00");
    EXPECT_EQ(tela->EditJuros->text(), "3,00");
    EXPECT_EQ(Calculo(0), "20|1,00|1,00|52,00");
    EXPECT_EQ(Calculo(1), "10|2,00|1,00|103,00");
    EXPECT_EQ(Calculo(2), "0|0,00|0,00|100,00");
    EXPECT_EQ(tela->LabelMultaJuros->text(), "R$ 5,00");
    EXPECT_EQ(tela->LabelTotalParcelas->text(), "R$ 300,00");
    EXPECT_EQ(tela->LabelTotalPago->text(), "R$ 50,00");
    EXPECT_EQ(tela->LabelValorSemParcela->text(), "R$ 0,00");
    EXPECT_EQ(tela->LabelVenda->text(), QStringLiteral("Venda: Nº %1").arg(venda));

    // Cores: atrasada, parcialmente paga (e atrasada vence), em dia.
    auto* delegado = static_cast<TDelegadoVendas*>(tela->DBGridDados->itemDelegate());
    EXPECT_EQ(delegado->CorLinha(0).Fundo, QColor(0xF5, 0xA9, 0xA9));
    EXPECT_FALSE(delegado->CorLinha(2).Fundo.isValid());

    tela->CheckBoxCobrarAcrescimo->setChecked(false);
    EXPECT_EQ(Calculo(1), "10|0,00|0,00|100,00");
    EXPECT_FALSE(tela->btnRecalcular->isEnabled());
    tela->CheckBoxCobrarAcrescimo->setChecked(true);

    // Multa e juros negativos valem 0 e a caixa mostra "0,00"; F1 recalcula.
    tela->EditMulta->setText("-1");
    tela->EditJuros->setText("6");
    Tecla(Qt::Key_F1);
    EXPECT_EQ(tela->EditMulta->text(), "0,00");
    EXPECT_EQ(Calculo(0), "20|0,00|2,00|52,00");
    // A data do cálculo dez dias adiante: a terceira atrasa 10 dias.
    tela->dtpDataCalculo->setDate(hoje.addDays(10));
    Tecla(Qt::Key_F1);
    EXPECT_EQ(Calculo(2), "10|0,00|2,00|102,00");
}

// Juros arredondados uma vez, metade para longe do zero: 33,33 × 3 %/30 × 5
// = 0,16665 → 0,17; 0,005 → 0,01.
TEST_F(TelaParcelas, ArredondamentoDosJuros)
{
    const QDate hoje = HojeNoEstado();
    const int venda = NovaVenda();
    Item(venda, "43.33", "1");
    Parcela(venda, "33.33", hoje.addDays(-5), "1/2");
    Parcela(venda, "10", hoje.addDays(-1), "2/2");
    Config->SetMultaPadrao(Currency());
    Config->SetJurosPadrao(C("1.5"));
    ASSERT_TRUE(AbreParcelas(venda));
    EXPECT_EQ(Calculo(0), "5|0,00|0,08|33,41"); // 33,33 × 0,015 / 30 × 5 = 0,083325
    EXPECT_EQ(Calculo(1), "1|0,00|0,01|10,01"); // 10 × 0,015 / 30 = 0,005
}

// Marcar, receber: nada marcado; valor zero; cartão acima do total; dinheiro
// com troco; a grade recarrega com a parcela paga.
TEST_F(TelaParcelas, ReceberMarcadas)
{
    const QDate hoje = HojeNoEstado();
    const int venda = NovaVenda();
    Item(venda, "200", "1");
    Parcela(venda, "100", hoje.addDays(-10), "1/2");
    Parcela(venda, "100", hoje.addDays(20), "2/2");
    ASSERT_TRUE(AbreParcelas(venda));
    EXPECT_FALSE(tela->btnReceberParcelasSelecionadas->isEnabled());
    Tecla(Qt::Key_Return, Qt::ControlModifier); // desabilitado: nada
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    tela->MarcaLinha(0);
    EXPECT_EQ(tela->LabelTotalSelecionado->text(), "R$ 103,00");
    EXPECT_EQ(tela->EditValor->text(), "103,00");
    EXPECT_EQ(tela->LabelQtdSelecionadas->text(), "1 parcelas selecionadas");

    const struct {
        int forma;
        const char* valor;
        const char* aviso;
    } recusas[] = {
        {1, "0,00", "Informe um valor de recebimento maior que zero."},
        {3, "103,01",
         "O valor informado (R$ 103,01) excede o total selecionado (R$ 103,00).\r\nSomente DINHEIRO permite troco."},
        {3, "103,005", nullptr}, // 103,00 pelo par: aceito até a pergunta
    };
    for (const auto& r : recusas) {
        dialogos.Limpa();
        SelecionaComboID(tela->ComboBoxFormaPagamento, r.forma);
        tela->EditValor->setText(r.valor);
        if (!r.aviso) dialogos.RespondeConfirma(false);
        Tecla(Qt::Key_Return, Qt::ControlModifier);
        if (r.aviso)
            EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(r.aviso)}) << r.valor;
        else
            EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith("Confirma o recebimento de R$ 103,00 (")) << r.valor;
    }
    // Ainda marcada (a recusa não recarrega).
    EXPECT_EQ(VendasTela::Texto(tela->BufDados, 0, "SEL"), "X");

    dialogos.Limpa();
    SelecionaComboID(tela->ComboBoxFormaPagamento, 1);
    tela->EditValor->setText("110");
    dialogos.RespondeConfirma(true);
    Tecla(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Recebimento registrado!\r\nTroco: R$ 7,00"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT VALOR, MULTA, JUROS, TROCO, DESCR FROM PAGAMENTOS WHERE ID_VENDA = %1")
                         .arg(venda)),
              QStringList{"100|2|1|7|DINHEIRO"});
    // Só pendentes: sobrou a 2/2.
    EXPECT_EQ(tela->QtdRegistros, 1);
    EXPECT_EQ(tela->LabelTroco->text(), "R$ 7,00");

    // Linha paga não se marca (lista com todas).
    tela->CheckBoxPendentes->setChecked(false);
    ASSERT_EQ(tela->QtdRegistros, 2);
    const int paga = VendasTela::Valor(tela->BufDados, 0, "RESTANTE").EhZero() ? 0 : 1;
    EXPECT_EQ(Calculo(paga), "0|0,00|0,00|0,00");
    tela->MarcaLinha(paga);
    EXPECT_EQ(tela->QtdSelecionadas, 0);
}

// Excluir com pagamento vinculado é recusado; sem, sai com justificativa e
// volta pela lista das desligadas (onde nada se marca e o carnê some).
TEST_F(TelaParcelas, ExcluirERestaurar)
{
    const QDate hoje = HojeNoEstado();
    const int venda = NovaVenda();
    Item(venda, "200", "1");
    const int p1 = Parcela(venda, "100", hoje.addDays(10), "1/2");
    Parcela(venda, "100", hoje.addDays(40), "2/2");
    Pagamento(venda, 1, "0.01", p1);
    ASSERT_TRUE(AbreParcelas(venda));
    Tecla(Qt::Key_F2);
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{"A parcela em foco já possui pagamento vinculado (R$ 0,01) e não pode ser excluída."});

    dialogos.Limpa();
    Tecla(Qt::Key_Down);
    dialogos.RespondeConfirma(true).RespondeTexto("renegociada");
    Tecla(Qt::Key_F2);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto,
              QStringLiteral("Confirma a EXCLUSÃO da parcela 2/2 (Venda Nº %1) no valor de R$ 100,00?").arg(venda));
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Parcela excluída!"});
    EXPECT_EQ(tela->QtdRegistros, 1);
    EXPECT_EQ(tela->LabelValorSemParcela->text(), "R$ 100,00");
    EXPECT_TRUE(tela->btnCriarParcelas->isEnabled());

    tela->CheckBoxAtivos->setChecked(false);
    EXPECT_EQ(tela->btnExcluirParcela->Caption(), "F2 - Restaurar Parcela em Foco");
    ASSERT_EQ(tela->QtdRegistros, 1);
    EXPECT_FALSE(tela->btnGerarCarne->isEnabled());
    tela->MarcaLinha(0);
    EXPECT_EQ(tela->QtdSelecionadas, 0);
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto("voltou");
    Tecla(Qt::Key_F2);
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Parcela restaurada!"});
}

// Criar parcelas: 0 e 100 recusados; 1 a 99 aceitos; com "Todas Vendas" F3 e
// F4 nada fazem e o título junta os números das vendas do cliente.
TEST_F(TelaParcelas, CriarParcelasETodasVendas)
{
    const int venda = NovaVenda();
    Item(venda, "100", "1");
    Pagamento(venda, 1, "40");
    ASSERT_TRUE(AbreParcelas(venda));
    EXPECT_EQ(tela->LabelValorSemParcela->text(), "R$ 60,00");
    for (int n : {0, 100}) {
        dialogos.Limpa();
        dialogos.RespondeValor(Currency(n));
        Tecla(Qt::Key_F3);
        EXPECT_EQ(dialogos.Avisos(), QStringList{"Informe uma quantidade de parcelas entre 1 e 99."}) << n;
    }
    dialogos.Limpa();
    const QDate venc = HojeNoEstado().addMonths(1);
    dialogos.RespondeValor(Currency(3)).RespondeData(venc).RespondeConfirma(true);
    Tecla(Qt::Key_F3);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto,
              QStringLiteral("Confirma a criação de 3 parcela(s) sobre R$ 60,00 (Venda Nº %1), com 1º vencimento em %2?")
                  .arg(venda)
                  .arg(venc.toString("dd/MM/yyyy")));
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Parcelas criadas!"});
    EXPECT_EQ(tela->QtdRegistros, 3);
    EXPECT_FALSE(tela->btnCriarParcelas->isEnabled());
    EXPECT_TRUE(tela->btnGerarCarne->isEnabled());

    // Outra venda do mesmo cliente com parcela: "Todas Vendas" junta as duas.
    const int outra = NovaVenda();
    Item(outra, "50", "1");
    Parcela(outra, "50", HojeNoEstado().addDays(5));
    tela->CheckBoxTodasVendas->setChecked(true);
    EXPECT_EQ(tela->LabelVenda->text(), QStringLiteral("Vendas: Nº %1, %2").arg(venda).arg(outra));
    EXPECT_EQ(tela->LabelTotalVenda->text(), "R$ 150,00");
    EXPECT_FALSE(tela->btnCriarParcelas->isEnabled());
    EXPECT_FALSE(tela->btnGerarCarne->isEnabled());
    dialogos.Limpa();
    Tecla(Qt::Key_F3);
    Tecla(Qt::Key_F4);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Sem venda (a lista vazia passa o ID 0): aviso e volta à lista.
TEST_F(TelaParcelas, VendaNaoEncontrada)
{
    AbreParcelas(0);
    Processa();
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Venda não encontrada!"});
    EXPECT_EQ(janela->TelaAtual, TTelaId::Vendas);
}

} // namespace

}  // namespace parcelas_tela_test
