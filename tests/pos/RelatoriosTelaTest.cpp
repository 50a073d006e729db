// Tela dos relatórios (tela 53): filtros montados por relatório, valores que
// passam de um relatório a outro, período conferido, resultado vazio e a
// impressão com o modelo certo, pelas teclas.
#include "masterdata/model.produto_lote.h"
#include "pos/view.relatorio.h"
#include "widgets/view.vendas_comum.h"
#include "tests/pos/VendasTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QStandardItemModel>

namespace relatorios_tela_test {

namespace {

class TelaRelatorios : public TesteVendas {
protected:
    TRelatorioView* tela = nullptr;
    QStringList impressos;

    void SetUp() override
    {
        TesteVendas::SetUp();
        DefineFabricaTela(TTelaId::Relatorios, CriaTela<TRelatorioView>());
        TRelatorioView::Imprime() = [this](const QString& modelo, const QAbstractItemModel* dados) {
            impressos << modelo + ":" + QString::number(dados->rowCount());
        };
    }
    void TearDown() override
    {
        TRelatorioView::Imprime() = nullptr;
        TRelatorioView::BuscaCliente() = nullptr;
        DefineFabricaTela(TTelaId::Relatorios, {});
        TesteVendas::TearDown();
    }
};

TEST_F(TelaRelatorios, FiltrosEImpressao)
{
    tela = Abre<TRelatorioView>(TTelaId::Relatorios);
    ASSERT_TRUE(tela);
    // Padrão: vendedor "TODOS" e o mês corrente.
    EXPECT_EQ(tela->Relatorio(), 0);
    const QDate hoje = HojeNoEstado();
    EXPECT_EQ(tela->Inicio, QDate(hoje.year(), hoje.month(), 1));
    auto* vendedor = tela->PanelFiltros->findChild<QComboBox*>("ComboBoxVendedor");
    ASSERT_TRUE(vendedor);
    EXPECT_EQ(vendedor->currentText(), "TODOS");
    EXPECT_TRUE(tela->LabelAjuda->text().startsWith("Lista, item a item, o que cada vendedor vendeu"));

    // Sem venda no período: aviso com o título do relatório; Enter imprime.
    Tecla(Qt::Key_Return);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Não há item vendido no período com os filtros escolhidos."});
    EXPECT_EQ(dialogos.Ultimo().Titulo, "Itens Vendidos por Vendedor");

    const int v = NovaVenda();
    Item(v, "10", "1");
    Tecla(Qt::Key_Return);
    EXPECT_EQ(impressos, QStringList{"vendidos_vendedor.lrf:1"});

    // Período invertido: recusado nos relatórios com período.
    dialogos.Limpa();
    tela->PanelFiltros->findChild<QDateEdit*>("dtpInicio")->setDate(tela->Fim.addDays(1));
    Tecla(Qt::Key_Return);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"A data inicial do período não pode ser maior que a final!"});

    // Cliente escolhido nas vendas detalhadas continua nas parcelas a receber.
    tela->SelecionaRelatorio(4);
    EXPECT_FALSE(tela->PanelFiltros->findChild<QComboBox*>("ComboBoxVendedor"));
    TRelatorioView::BuscaCliente() = [] { return 1; };
    tela->PanelFiltros->findChild<TBotao*>("btnSelecionarCliente")->Click();
    EXPECT_EQ(tela->IDCliente, 1);
    tela->SelecionaRelatorio(5);
    auto* rotulo = tela->PanelFiltros->findChild<QLabel*>("LabelCliente");
    ASSERT_TRUE(rotulo);
    EXPECT_TRUE(rotulo->text().startsWith("1 - "));
    // Parcelas: agrupando usa o modelo por cliente.
    Parcela(v, "10", hoje);
    tela->PanelFiltros->findChild<QCheckBox*>("CheckBoxAgrupar")->setChecked(true);
    dialogos.Limpa();
    Tecla(Qt::Key_Return);
    EXPECT_EQ(impressos.value(1), "parcelas_receber_cliente.lrf:1");
    // Limpar volta a "TODOS".
    tela->PanelFiltros->findChild<TBotao*>("btnLimparCliente")->Click();
    EXPECT_EQ(rotulo->text(), "TODOS");
    EXPECT_EQ(tela->IDCliente, 0);

    // Lotes e lista de compras: sem período.
    tela->SelecionaRelatorio(3);
    EXPECT_TRUE(tela->PanelFiltros->findChild<QCheckBox*>("CheckBoxEstoque")->isChecked());
    dialogos.Limpa();
    Tecla(Qt::Key_Return);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Nenhum lote vence até essa data com os filtros escolhidos."});
    tela->SelecionaRelatorio(2);
    banco.Executa(QStringLiteral("UPDATE PRODUTOS SET MINIMO = 200 WHERE ID = %1").arg(produto));
    Tecla(Qt::Key_Return);
    EXPECT_EQ(impressos.value(2), "compras.lrf:1");
    EXPECT_EQ(VendasTela::Texto(tela->BufDados, 0, "REPOR"), "100,0000");

    Tecla(Qt::Key_Escape);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Inicio);
}

} // namespace

}  // namespace relatorios_tela_test
