// Telas das mesas pela janela principal (sem a partida): o mapa, os itens
// pelo teclado, as mudanças com auditoria, as marcas, os títulos pelo estado
// do caixa e o faturamento no carrinho, inclusive parado no meio.
#include "app/QuorTelas.h"
#include "data/QuorCodigosVenda.h"
#include "pos/model.abertura_caixa.h"
#include "pos/view.venda_pagamento.h"
#include "widgets/libBotao.h"
#include "pos/controller.venda.h"
#include "pos/model.caixa_item.h"
#include "pos/view.caixa.h"
#include "pos/view.venda_itens.h"
#include "widgets/view.vendas_comum.h"
#include "app/view.principal.h"
#include "restaurant/libBuscasRestaurante.h"
#include "restaurant/restaurante.comum.h"
#include "restaurant/view.mesa.h"
#include "restaurant/view.mesa_item.h"
#include "restaurant/view.pizza.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "platform/ImpressoraTermica.h"
#include "tests/restaurant/RestauranteTeste.h"
#include "tests/support/SemImpressora.h"

#include <QApplication>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <vector>

namespace mesa_telas_test {

namespace {

using namespace RestauranteComum;

class MesaTelas : public TesteTelasRestaurante {
protected:
    QStringList buscasProduto;
    int vendedorDaBusca = 1;

    void SetUp() override
    {
        TesteTelasRestaurante::SetUp();
        BuscasRestaurante::DefineBuscaProduto([this](QWidget*, const QString& texto) {
            buscasProduto << texto;
            return NovoProduto();
        });
        BuscasRestaurante::DefineBuscaVendedor([this](QWidget*) {
            auto v = NovoVendedor();
            v->SetID(vendedorDaBusca);
            v->SetNOME(vendedorDaBusca > 0 ? QStringLiteral("GERENTE") : QString());
            return v;
        });
    }
    // Teclas de verdade na tela atual, pelo filtro da janela principal.
    void Teclas(QWidget* alvo, const QString& texto)
    {
        alvo->setFocus();
        for (QChar c : texto) {
            QWidget* foco = QApplication::focusWidget();
            QTest::keyClick(foco ? foco : alvo, c.toLatin1());
        }
    }
    TMesaItemView* AbreMesaComVendedor(int mesa)
    {
        Config->SetUltimoVendedor(1);
        return Abre<TMesaItemView>(TTelaId::MesaItens, mesa);
    }
};

TEST_F(MesaTelas, MapaMostraOcupadasEAbrePeloNumero)
{
    IncluiMesa(5, "2", "10");
    IncluiMesa(41, "1"); // fora do mapa: ignorada
    auto* mapa = Abre<TMesaView>(TTelaId::Mesas);
    ASSERT_TRUE(mapa);
    EXPECT_EQ(mapa->ImagemMesa(5), 1);
    EXPECT_EQ(mapa->ImagemMesa(6), 0);
    EXPECT_EQ(mapa->Botoes[5]->toolTip(), QStringLiteral("Mesa 05 - 1 item(ns) - R$ 20,00"));
    EXPECT_EQ(mapa->Botoes[6]->toolTip(), QStringLiteral("Mesa 06 - livre"));
    EXPECT_EQ(mapa->Numeros[7]->text(), QStringLiteral("07"));

    // Só números entram na caixa; 41 e 0 são recusados; vazio não faz nada.
    Teclas(mapa->EditNumeroMesa, QStringLiteral("4a1"));
    EXPECT_EQ(mapa->EditNumeroMesa->text(), QStringLiteral("41"));
    QTest::keyClick(mapa->EditNumeroMesa, Qt::Key_Return);
    mapa->EditNumeroMesa->setText(QStringLiteral("0"));
    QTest::keyClick(mapa->EditNumeroMesa, Qt::Key_Return);
    QTest::keyClick(mapa->EditNumeroMesa, Qt::Key_Return);
    EXPECT_EQ(dialogos.Avisos(), QStringList(2, QStringLiteral("Mesa inválida! Informe um número de 1 a 40.")));
    Teclas(mapa->EditNumeroMesa, QStringLiteral("5"));
    QTest::keyClick(mapa->EditNumeroMesa, Qt::Key_Return);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::MesaItens);
    auto* itens = qobject_cast<TMesaItemView*>(janela->FrameAtual.data());
    ASSERT_TRUE(itens);
    EXPECT_EQ(itens->GetID(), 5);
    EXPECT_EQ(itens->LabelQtd->text(), QStringLiteral("1 item"));
    // Esc volta ao mapa.
    QTest::keyClick(itens->EditCod, Qt::Key_Escape);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Mesas);
}

TEST_F(MesaTelas, QuantidadeCodigoEBuscaPeloTeclado)
{
    Produto(QStringLiteral("789"), C("3.5"), Currency(100), QStringLiteral("7891000100103"));
    auto* t = AbreMesaComVendedor(8);
    ASSERT_TRUE(t);
    Teclas(t->DBGridDados, QStringLiteral("2.5*"));
    EXPECT_EQ(t->LabelQtdProd->text(), QStringLiteral("2,5000 X"));
    Teclas(t->btnQtd, QStringLiteral("789"));
    EXPECT_EQ(t->EditCod->text(), QStringLiteral("789"));
    QTest::keyClick(t->EditCod, Qt::Key_Return);
    EXPECT_EQ(t->LabelQtdProd->text(), QStringLiteral("1,0000 X"));
    EXPECT_TRUE(t->EditCod->text().isEmpty());
    // Pelo código de barras, com a quantidade de volta a 1.
    t->EditCod->setText(QStringLiteral("7891000100103"));
    QTest::keyClick(t->EditCod, Qt::Key_Return);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT MESA, DESCR, QTD, VALOR, TOTAL FROM MESA_ITENS ORDER BY ID")),
              (QStringList{QStringLiteral("8|PRODUTO 789|2.5|3.5|8.75"), QStringLiteral("8|PRODUTO 789|1|3.5|3.5")}));
    EXPECT_EQ(t->LabelTotal->text(), QStringLiteral("R$ 12,25"));
    EXPECT_EQ(t->LabelQtd->text(), QStringLiteral("2 itens"));

    // Quantidades inválidas.
    for (const char* q : {"0", "abc", "10000"}) {
        t->EditCod->setText(QString::fromLatin1(q));
        t->DefineQuantidade(t->EditCod->text());
    }
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("\"0\" não é uma quantidade válida! Digite apenas números, com vírgula ou ponto "
                                          "para casas decimais (ex.: 2 ou 2,5)."),
                           QStringLiteral("\"abc\" não é uma quantidade válida! Digite apenas números, com vírgula ou "
                                          "ponto para casas decimais (ex.: 2 ou 2,5)."),
                           QStringLiteral("Quantidade muito alta! O máximo permitido é 9.999.")}));
    // Código que não acha produto (ou acha dois) abre a busca com o texto.
    Produto(QStringLiteral("55"), C("1"));
    Produto(QStringLiteral("56"), C("1"), Currency(1), QStringLiteral("55"));
    for (const char* c : {"4040", "55"}) {
        t->EditCod->setText(QString::fromLatin1(c));
        QTest::keyClick(t->EditCod, Qt::Key_Return);
    }
    EXPECT_EQ(buscasProduto, (QStringList{QStringLiteral("4040"), QStringLiteral("55")}));
}

TEST_F(MesaTelas, SemVendedorPedeUmEGuarda)
{
    Config->SetUltimoVendedor(0);
    auto* t = Abre<TMesaItemView>(TTelaId::MesaItens, 3);
    ASSERT_TRUE(t);
    vendedorDaBusca = 0;
    t->AdicionaItemPorCodigo(QStringLiteral("10"));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe o vendedor do item!")});
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MESA_ITENS")), 0);
    vendedorDaBusca = 1;
    t->AdicionaItemPorCodigo(QStringLiteral("10"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MESA_ITENS")), 1);
    EXPECT_EQ(Config->GetUltimoVendedor(), 1);
    EXPECT_EQ(janela->PainelStatus[3]->text(), QStringLiteral("Vendedor: GERENTE"));
}

TEST_F(MesaTelas, MudancasDoItemComAuditoria)
{
    IncluiMesa(2, "1", "10");
    auto* t = AbreMesaComVendedor(2);
    ASSERT_TRUE(t);
    dialogos.RespondeTexto(QStringLiteral("sem cebola"));
    QTest::keyClick(t->EditCod, 'd');
    dialogos.RespondeValor(C("3"));
    QTest::keyClick(t->EditCod, 'q');
    dialogos.RespondeValor(C("12.5"));
    QTest::keyClick(t->EditCod, 'u');
    EXPECT_EQ(Linhas(QStringLiteral("SELECT DESCR, QTD, VALOR, TOTAL FROM MESA_ITENS")),
              QStringList{QStringLiteral("SEM CEBOLA|3|12.5|37.5")});
    EXPECT_EQ(Auditoria(), (QStringList{QStringLiteral("MESA_ITENS|QTD|1,0000|3,0000|Quantidade alterada - Item: SEM "
                                                       "CEBOLA - Mesa 02"),
                                        QStringLiteral("MESA_ITENS|VALOR|10,00|12,50|Item: SEM CEBOLA - Mesa 02")}));
    // O mesmo vendedor não grava nem audita.
    t->MenuTrocarVendedorClick();
    EXPECT_EQ(Auditoria().size(), 2);
    // Quantidade acima do máximo: nada gravado.
    dialogos.RespondeValor(C("10000"));
    t->btnQtdClick();
    EXPECT_EQ(dialogos.Avisos().last(), QStringLiteral("Quantidade muito alta! O máximo permitido é 9.999."));
    EXPECT_EQ(Auditoria().size(), 2);
    // Exclusão pela tecla F3, com a pergunta.
    dialogos.RespondeConfirma(true);
    QTest::keyClick(t->EditCod, Qt::Key_F3);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).last().Texto,
              QStringLiteral("Deseja realmente excluir o item \"SEM CEBOLA\" da mesa 02?"));
    EXPECT_EQ(Auditoria().size(), 3);
    EXPECT_EQ(t->BufDados->rowCount(), 0);
    dialogos.Limpa();
    t->btnExcluirClick(); // desabilitado sem linhas
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(MesaTelas, MarcasTitulosEFaturamentoDeTudo)
{
    const int a = IncluiMesa(6, "1", "10");
    IncluiMesa(6, "2", "5");
    auto* t = AbreMesaComVendedor(6);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->LabelTitulo->text(), QStringLiteral("Mesa 06 - CAIXA FECHADO: dá para lançar, não dá para faturar"));
    QTest::keyClick(t->EditCod, 's');
    EXPECT_EQ(t->QtdMarcados(), 2);
    EXPECT_EQ(t->LabelTotalSelecionado->text(), QStringLiteral("R$ 20,00"));
    EXPECT_FALSE(t->btnFaturar->isEnabled());
    EXPECT_TRUE(t->btnImprimir->isEnabled());

    // Venda em andamento no carrinho deste terminal.
    AbreCaixa(3);
    auto linha = NovoCaixaItem();
    linha->GetProduto()->SetID(produto);
    linha->GetVendedor()->SetID(1);
    linha->SetQTD(C("1"));
    linha->SetVALOR(C("10"));
    int idCarrinho = 0;
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(linha).salvar(idCarrinho));
    t->Atualiza(a);
    EXPECT_EQ(t->QtdMarcados(), 2); // as marcas sobrevivem à releitura
    EXPECT_EQ(t->LabelTitulo->text(),
              QStringLiteral("Mesa 06 - VENDA EM ANDAMENTO NO CAIXA: feche ou limpe a venda para faturar"));
    EXPECT_FALSE(t->btnFaturar->isEnabled());
    auto tira = NovoCaixaItem();
    tira->SetID(idCarrinho);
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(3).DefinirItem(tira).salvar());
    t->Atualiza();
    EXPECT_EQ(t->LabelTitulo->text(), QStringLiteral("Mesa 06"));
    EXPECT_TRUE(t->btnFaturar->isEnabled());

    dialogos.RespondeConfirma(true);
    QTest::keyClick(t->EditCod, 'f');
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).last().Texto,
              QStringLiteral("Deseja retirar os 2 item(ns) marcados da mesa 06 (R$ 20,00) e mandá-los para o caixa?"));
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PDV, QTD, VALOR FROM CAIXA_ITENS ORDER BY ID")),
              (QStringList{QStringLiteral("3|1|10"), QStringLiteral("3|2|5")}));
    EXPECT_EQ(Auditoria().last(), QStringLiteral("MESA_ITENS|FATURADO|NÃO|SIM|2 item(ns) da mesa 06 faturados no caixa (PDV 3)"));
}

// A inclusão no carrinho falha no 2º de 3 marcados: 1 faturado, aviso, uma
// auditoria, e o 2º e o 3º continuam na mesa.
TEST_F(MesaTelas, FaturamentoParaNoItemQueOCarrinhoRecusa)
{
    AbreCaixa(3);
    IncluiMesa(9, "1", "10");
    // Quantidade zero só entra direto no banco: o carrinho recusa.
    banco.Executa(QStringLiteral("INSERT INTO MESA_ITENS (MESA, PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                 "QTD, ATIVO, FATURADO) VALUES (9, 1, 1, 1, %1, 'ZERO', 1, 0, TRUE, FALSE)")
                      .arg(produto));
    IncluiMesa(9, "1", "7");
    auto* t = AbreMesaComVendedor(9);
    ASSERT_TRUE(t);
    t->btnSelecionarTodosClick();
    dialogos.RespondeConfirma(true);
    t->btnFaturarClick();
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("Informe uma quantidade maior que zero!"),
                           QStringLiteral("O faturamento parou no item 2: 1 item(ns) já foram para o caixa e o resto "
                                          "continua na mesa. Confira o carrinho do caixa antes de tentar de novo.")}));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT DESCR FROM MESA_ITENS WHERE FATURADO = FALSE ORDER BY ID")),
              (QStringList{QStringLiteral("ZERO"), QStringLiteral("PIZZA GRANDE")}));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")), 1);
    EXPECT_EQ(Auditoria(), QStringList{QStringLiteral("MESA_ITENS|FATURADO|NÃO|SIM|1 item(ns) da mesa 09 faturados no caixa (PDV 3)")});
    EXPECT_EQ(t->BufDados->rowCount(), 2);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::MesaItens);
}

// Outro terminal faturou o 1º item depois da leitura desta tela: a linha que
// entrou no carrinho sai de novo e nada é cobrado duas vezes.
TEST_F(MesaTelas, ItemFechadoEmOutroTerminalNaoFicaNoCarrinho)
{
    AbreCaixa(3);
    const int a = IncluiMesa(11, "1", "10");
    IncluiMesa(11, "1", "7");
    auto* t = AbreMesaComVendedor(11);
    ASSERT_TRUE(t);
    t->btnSelecionarTodosClick();
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->faturar(a)); // o outro terminal
    dialogos.RespondeConfirma(true);
    t->btnFaturarClick();
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("O faturamento parou no item 1: 0 item(ns) já foram para o caixa e o resto "
                                         "continua na mesa. Confira o carrinho do caixa antes de tentar de novo.")});
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto)), Currency(100));
    EXPECT_EQ(t->BufDados->rowCount(), 1);
}

TEST_F(MesaTelas, PizzaEComanda)
{
    auto* t = AbreMesaComVendedor(1);
    ASSERT_TRUE(t);
    QTest::keyClick(t->EditCod, 'p');
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O produto usado nas pizzas ainda não foi configurado!\nInforme o "
                                                            "código dele em Configurações > Padrões > Pizza.")});
    Config->SetPizzaCProd(QStringLiteral("10"));
    BuscasRestaurante::DefineMontaPizza([](QWidget*, QString& d, Currency& v) {
        d = QStringLiteral("1/2 - 12 MUSSARELA, 1/2 - 15 CALABRESA");
        v = C("53");
        return true;
    });
    t->DefineQuantidade(QStringLiteral("2"));
    QTest::keyClick(t->EditCod, 'p');
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_PRODUTO, DESCR, QTD, VALOR FROM MESA_ITENS")),
              QStringList{QStringLiteral("%1|1/2 - 12 MUSSARELA, 1/2 - 15 CALABRESA|2|53").arg(produto)});
    // Comanda sem marca: aviso.
    dialogos.Limpa();
    t->btnImprimir->setEnabled(true);
    t->btnImprimirClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Marque na coluna X os itens que devem sair na comanda!")});
}

// A pizza montada na mesa e impressa pela janela da pizza: o cupom da
// cozinha diz de que mesa ela é (na térmica e, sem ela, na página do cupom).
TEST_F(MesaTelas, CupomDaPizzaDizAMesa)
{
    Config->SetPizzaCProd(QStringLiteral("10"));
    Produto(QStringLiteral("12"), C("40"));
    QByteArray termica;
    class TBytes final : public ImpressoraTermica::ISaida {
    public:
        explicit TBytes(QByteArray& b) : m_b(b) {}
        void Ativa() override {}
        void Envia(const QByteArray& bytes) override { m_b += bytes; }

    private:
        QByteArray& m_b;
    };
    ImpressoraTermica::DefineFabricaSaida([&](const QString&) { return std::make_unique<TBytes>(termica); });
    const auto visualizadorAntes = TDFeReportFortes::VisualizadorImpressao;
    std::vector<TRelatorioPreparado> previas;
    TDFeReportFortes::VisualizadorImpressao = [&](const TRelatorioPreparado& r) { previas.push_back(r); };
    for (const bool comTermica : {true, false}) {
        SCOPED_TRACE(comTermica ? "térmica" : "sem térmica");
        TSemImpressora semImpressora;
        Config->SetTermicaImpressora(comTermica ? QStringLiteral("TERMICA") : QString());
        termica.clear();
        previas.clear();
        auto* t = AbreMesaComVendedor(7);
        ASSERT_TRUE(t);
        bool abriu = false;
        // A janela da pizza é modal: montada e impressa enquanto aberta.
        QTimer::singleShot(0, t, [&abriu] {
            auto* pizza = qobject_cast<TPizzaView*>(QApplication::activeModalWidget());
            if (!pizza) return;
            abriu = true;
            pizza->EditSabor[0]->setText(QStringLiteral("12"));
            pizza->BuscaCodigo(pizza->EditSabor[0]);
            pizza->btnImprimirClick();
            if (pizza->isVisible()) pizza->reject();
        });
        QTest::keyClick(t->EditCod, 'p');
        ASSERT_TRUE(abriu);
        EXPECT_EQ(Linhas(QStringLiteral("SELECT MESA, DESCR, VALOR FROM MESA_ITENS")),
                  QStringList{QStringLiteral("7|1 - 12 PRODUTO 12|40")});
        if (comTermica) {
            EXPECT_TRUE(termica.contains("PIZZA - MESA 07")) << termica.toStdString();
            EXPECT_TRUE(previas.empty());
        } else {
            ASSERT_EQ(previas.size(), 1u);
            QStringList textos;
            for (const TItemPreparado& i : previas.at(0).Paginas.at(0).Itens) textos << i.Texto;
            EXPECT_TRUE(textos.contains(QStringLiteral("PIZZA - MESA 07"))) << textos.join(" / ").toStdString();
        }
        banco.Executa(QStringLiteral("DELETE FROM MESA_ITENS"));
    }
    TDFeReportFortes::VisualizadorImpressao = visualizadorAntes;
    ImpressoraTermica::DefineFabricaSaida({});
}

// Faturar move os itens para o carrinho: tirados do carrinho sem a venda
// fechar (F4, F3), voltam para a mesa, e a pergunta diz para onde; fechada a
// venda, ficam baixados uma vez só.
TEST_F(MesaTelas, ItensFaturadosVoltamParaAMesaQuandoSaemDaVenda)
{
    AbreCaixa(3);
    IncluiMesa(5, "1", "58");
    IncluiMesa(5, "2", "6");
    auto* t = AbreMesaComVendedor(5);
    ASSERT_TRUE(t);
    t->btnSelecionarTodosClick();
    dialogos.RespondeConfirma(true);
    t->btnFaturarClick();
    Processa();
    ASSERT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS WHERE ID_MESA_ITEM IS NOT NULL")), 2);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FATURADO FROM MESA_ITENS ORDER BY ID")), (QStringList{"true", "true"}));

    // F3 numa linha: só aquele item volta, e a pergunta diz para onde.
    auto* caixa = Abre<TCaixaView>(TTelaId::Caixa);
    ASSERT_TRUE(caixa);
    ASSERT_EQ(caixa->BufDados->rowCount(), 2);
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    caixa->btnExcluirItemClick();
    EXPECT_TRUE(dialogos.Ultimo().Texto.endsWith(QStringLiteral("\n\nO item volta para a mesa 05.")))
        << dialogos.Ultimo().Texto.toStdString();
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")), 1);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MESA_ITENS WHERE FATURADO = FALSE AND ATIVO = TRUE")), 1);

    // F4: a pergunta avisa que os itens voltam, e voltam todos.
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    caixa->btnLimparVendaClick();
    EXPECT_EQ(dialogos.Ultimo().Texto,
              QStringLiteral("Deseja realmente excluir TODOS os itens da venda em andamento?\n\nOs itens faturados "
                             "voltam para a mesa 05."));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")), 0);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FATURADO, ATIVO, DATA_BAIXA IS NULL FROM MESA_ITENS ORDER BY ID")),
              (QStringList{"false|true|true", "false|true|true"}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto)), Currency(100));
    QStandardItemModel ocupadas;
    NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->getOcupadas(ocupadas);
    ASSERT_EQ(ocupadas.rowCount(), 1);
    EXPECT_EQ(Dinheiro(ocupadas, 0, QStringLiteral("TOTAL")), C("70"));
}

// Faturar parte da mesa deixa a tela na mesa, com o resto aberto e o F
// disponível; faturado tudo, o caixa abre. No caixa a linha da mesa não muda
// e o aviso manda devolvê-la com F3, mudar na mesa e faturar de novo: com as
// outras linhas da mesma mesa no carrinho, a mesa fatura a linha devolvida.
// Linhas de outra mesa no carrinho são outra venda: ali o F fica apagado.
TEST_F(MesaTelas, LinhaDevolvidaPeloCaixaSeFaturaDeNovoComAsOutrasNoCarrinho)
{
    AbreCaixa(3);
    IncluiMesa(5, "1", "58");
    IncluiMesa(5, "3", "12");
    IncluiMesa(8, "1", "7");
    auto* t = AbreMesaComVendedor(5);
    ASSERT_TRUE(t);
    t->AlternaMarca(0);
    dialogos.RespondeConfirma(true);
    t->btnFaturarClick();
    Processa();
    ASSERT_EQ(janela->TelaAtual, TTelaId::MesaItens); // a tela da mesa continua aberta
    EXPECT_EQ(t->LabelTitulo->text(), QStringLiteral("Mesa 05"));
    ASSERT_EQ(t->BufDados->rowCount(), 1);
    t->btnSelecionarTodosClick();
    EXPECT_TRUE(t->btnFaturar->isEnabled());
    dialogos.RespondeConfirma(true);
    t->btnFaturarClick();
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    ASSERT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")), 2);

    // No caixa: Q recusado, com o caminho; F3 devolve a linha à mesa.
    const int linha = banco.Inteiro(
        QStringLiteral("SELECT C.ID FROM CAIXA_ITENS C JOIN MESA_ITENS M ON M.ID = C.ID_MESA_ITEM WHERE M.QTD = 3"));
    ASSERT_GT(linha, 0);
    dialogos.Limpa();
    EXPECT_FALSE(NovoCaixaItemModel()->AlteraQuantidade(linha, C("2")));
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(dialogos.Avisos().first().contains(QStringLiteral("Use F3 para devolver o item à mesa 05, altere lá e "
                                                                  "fature de novo.")))
        << dialogos.Avisos().first().toStdString();
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(3).DefinirItem([&] {
        auto i = NovoCaixaItem();
        i->SetID(linha);
        return i;
    }()).salvar());

    // Na mesa, a linha devolvida se fatura de novo, como o aviso disse.
    t = AbreMesaComVendedor(5);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->LabelTitulo->text(), QStringLiteral("Mesa 05"));
    ASSERT_EQ(t->BufDados->rowCount(), 1);
    t->btnSelecionarTodosClick();
    EXPECT_TRUE(t->btnFaturar->isEnabled());
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    t->btnFaturarClick();
    Processa();
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join('|').toStdString();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")), 2);

    // A mesa 08 é outro consumo: com a venda da 05 no carrinho, não fatura.
    auto* outra = AbreMesaComVendedor(8);
    ASSERT_TRUE(outra);
    outra->btnSelecionarTodosClick();
    EXPECT_EQ(outra->LabelTitulo->text(),
              QStringLiteral("Mesa 08 - VENDA EM ANDAMENTO NO CAIXA: feche ou limpe a venda para faturar"));
    EXPECT_FALSE(outra->btnFaturar->isEnabled());
}

// Fechada a venda sem pagamento (consignada), o item da mesa tirado dela em Itens da venda (F2) volta
// para a mesa como no F3 do caixa, e a pergunta diz para onde: inteiro, o
// item reabre; em parte, a parte tirada vira um item aberto na mesa e o resto
// continua vendido. O lançado no próprio caixa não vai para mesa nenhuma.
TEST_F(MesaTelas, ItemDaMesaTiradoDaVendaFechadaVoltaParaAMesa)
{
    AbreCaixa(3);
    IncluiMesa(5, "1", "58");
    IncluiMesa(5, "3", "6");
    auto* t = AbreMesaComVendedor(5);
    ASSERT_TRUE(t);
    t->btnSelecionarTodosClick();
    dialogos.RespondeConfirma(true);
    t->btnFaturarClick();
    Processa();
    int venda = 0;
    // Consignada (nada pago): o que sai da venda sai do que o cliente ainda
    // deve, e volta aberto para a mesa.
    ASSERT_TRUE(NovoVendaController()->FecharVenda(1, TiposVenda::Consignada, {}, {}, venda));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MESA_ITENS WHERE FATURADO = FALSE")), 0);
    const QString estoque = QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto);
    ASSERT_EQ(Valor(estoque), Currency(96));

    auto* itens = Abre<TVendaItensView>(TTelaId::VendaItens, venda);
    ASSERT_TRUE(itens);
    Processa();
    ASSERT_EQ(itens->BufDados->rowCount(), 2);
    struct Passo {
        int linha;
        const char* qtd;
        QStringList mesa; // QTD|FATURADO dos itens da mesa 05, por ID
        const char* estoque;
    };
    const Passo passos[] = {
        {0, "1", {"1|false", "3|true"}, "97"},
        {0, "1", {"1|false", "2|true", "1|false"}, "98"}, // o de 3 × 6 agora é a primeira linha
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.qtd);
        VendasTela::PosicionaLinha(itens->DBGridDados, p.linha);
        dialogos.Limpa();
        dialogos.RespondeValor(C(p.qtd)).RespondeConfirma(true);
        itens->btnRemoverItemClick();
        EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join('|').toStdString();
        EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.endsWith(
            QStringLiteral("\n\nO item volta para a mesa 05.")))
            << dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.toStdString();
        EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD, FATURADO FROM MESA_ITENS WHERE MESA = 5 AND ATIVO = TRUE ORDER BY ID")),
                  p.mesa);
        EXPECT_EQ(Valor(estoque), C(p.estoque));
    }
    // A mesa está aberta de novo com o que voltou: 58 + 6.
    QStandardItemModel ocupadas;
    NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->getOcupadas(ocupadas);
    ASSERT_EQ(ocupadas.rowCount(), 1);
    EXPECT_EQ(Dinheiro(ocupadas, 0, QStringLiteral("TOTAL")), C("64"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD FROM VENDA_ITENS WHERE ID_VENDA = %1").arg(venda)), QStringList{"2"});
}

// A linha paga de uma mesa tirada da venda não volta para a mesa como
// consumo aberto (seria cobrada duas vezes). Na venda do caixa já fechado
// nada muda: a tela diz por quê e o que fazer. Na venda do caixa aberto a
// linha sai, a mesa não tem nada a cobrar, e a diferença volta ao cliente
// pelo Estornar Diferença. Cada caixa recebeu o valor das suas vendas.
TEST_F(MesaTelas, LinhaPagaTiradaDaVendaNaoVoltaParaAMesaEOCaixaBate)
{
    const int primeiro = AbreCaixa(3);
    // Fatura a mesa inteira no carrinho e fecha a venda paga em dinheiro.
    auto fatura = [&](int mesa, const char* pago) {
        auto* t = AbreMesaComVendedor(mesa);
        EXPECT_TRUE(t);
        if (!t) return 0;
        t->btnSelecionarTodosClick();
        dialogos.RespondeConfirma(true);
        t->btnFaturarClick();
        Processa();
        int venda = 0;
        EXPECT_TRUE(NovoVendaController()->FecharVenda(1, 1, {{1, 0, C(pago), Currency(), QString()}}, {}, venda));
        return venda;
    };
    // Tira 1 da linha da venda pela tela de itens, como o usuário.
    auto tira = [&](int venda, int linha) {
        auto* itens = Abre<TVendaItensView>(TTelaId::VendaItens, venda);
        EXPECT_TRUE(itens);
        if (!itens) return;
        Processa();
        VendasTela::PosicionaLinha(itens->DBGridDados, linha);
        dialogos.Limpa();
        dialogos.RespondeValor(C("1")).RespondeConfirma(true);
        itens->btnRemoverItemClick();
    };
    const QString abertosNasMesas = QStringLiteral("SELECT COUNT(*) FROM MESA_ITENS WHERE ATIVO = TRUE AND FATURADO = FALSE");
    auto caixaBate = [&](int caixa) {
        SCOPED_TRACE(caixa);
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM PAGAMENTOS WHERE ID_ABERTURA_CAIXA = %1 "
                                        "AND ATIVO = TRUE")
                             .arg(caixa)),
                  Linhas(QStringLiteral("SELECT COALESCE(SUM(I.TOTAL), 0) FROM VENDA_ITENS I JOIN VENDAS V ON "
                                        "V.ID = I.ID_VENDA WHERE V.ID_ABERTURA_CAIXA = %1 AND V.ATIVO = TRUE")
                             .arg(caixa)));
    };

    IncluiMesa(5, "1", "58");
    IncluiMesa(5, "2", "9");
    const int daFechada = fatura(5, "76");
    ASSERT_GT(daFechada, 0);
    ASSERT_TRUE(NovoAberturaCaixaModel()->Fechar(primeiro, C("76"), Currency(), C("126")));
    const int segundo = AbreCaixa(3);

    // Caixa fechado: a tela recusa antes de perguntar a quantidade.
    tira(daFechada, 1);
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(dialogos.Avisos().first().contains(QStringLiteral("já FECHADO"))) << dialogos.Avisos().first().toStdString();
    EXPECT_TRUE(dialogos.Avisos().first().contains(QStringLiteral("caixa aberto"))) << dialogos.Avisos().first().toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD FROM VENDA_ITENS WHERE ID_VENDA = %1 ORDER BY ID").arg(daFechada)),
              (QStringList{"1", "2"}));
    EXPECT_EQ(banco.Inteiro(abertosNasMesas), 0);
    dialogos.Limpa(); // a quantidade e a confirmação nem foram pedidas

    // Caixa aberto: a cerveja paga sai da venda e fica faturada na mesa.
    IncluiMesa(6, "1", "30");
    IncluiMesa(6, "1", "9");
    const int daAberta = fatura(6, "39");
    ASSERT_GT(daAberta, 0);
    tira(daAberta, 1);
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join('|').toStdString();
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.contains(
        QStringLiteral("NÃO volta para a mesa 06")))
        << dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.toStdString();
    EXPECT_EQ(banco.Inteiro(abertosNasMesas), 0);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD FROM VENDA_ITENS WHERE ID_VENDA = %1 ORDER BY ID").arg(daAberta)),
              QStringList{"1"});

    auto* pagamentos = Abre<TVendaPagamentoView>(TTelaId::VendaPagamentos, daAberta);
    ASSERT_TRUE(pagamentos);
    Processa();
    EXPECT_EQ(pagamentos->EditValor->text(), QStringLiteral("9,00"));
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("Cerveja devolvida"));
    pagamentos->btnAdicionarPagamentoClick();
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("Estorno registrado!")});

    // Nada ficou para cobrar de novo nas mesas, e cada caixa bate.
    EXPECT_EQ(banco.Inteiro(abertosNasMesas), 0);
    QStandardItemModel ocupadas;
    NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->getOcupadas(ocupadas);
    EXPECT_EQ(ocupadas.rowCount(), 0);
    caixaBate(primeiro);
    caixaBate(segundo);
}

// A linha faturada de uma mesa não muda de quantidade nem de valor unitário
// no caixa (Q e U): o item da mesa foi faturado inteiro e é o registro do
// consumo. O aviso manda usar F3; nada é gravado e a mesa continua batendo
// com a venda. Uma linha lançada no próprio caixa muda como sempre.
TEST_F(MesaTelas, QuantidadeEValorDaLinhaDaMesaNaoMudamNoCaixa)
{
    AbreCaixa(3);
    IncluiMesa(5, "3", "12");
    auto* t = AbreMesaComVendedor(5);
    ASSERT_TRUE(t);
    t->btnSelecionarTodosClick();
    dialogos.RespondeConfirma(true);
    t->btnFaturarClick();
    Processa();
    const int linha = banco.Inteiro(QStringLiteral("SELECT ID FROM CAIXA_ITENS WHERE ID_MESA_ITEM IS NOT NULL"));
    ASSERT_GT(linha, 0);
    const QString mesaContraVenda = QStringLiteral(
        "SELECT M.QTD, M.VALOR, C.QTD, C.VALOR, M.FATURADO FROM CAIXA_ITENS C JOIN MESA_ITENS M ON M.ID = C.ID_MESA_ITEM");
    const QStringList antes = Linhas(mesaContraVenda);
    ASSERT_EQ(antes, QStringList{QStringLiteral("3|12|3|12|true")});

    struct Caso {
        const char* nome;
        std::function<bool()> altera;
        const char* oque;
    };
    const Caso casos[] = {
        {"Q menor", [&] { return NovoCaixaItemModel()->AlteraQuantidade(linha, C("2")); }, "A quantidade"},
        {"Q maior", [&] { return NovoCaixaItemModel()->AlteraQuantidade(linha, C("4")); }, "A quantidade"},
        {"U menor", [&] { return NovoCaixaItemModel()->AlteraValorUnitario(linha, C("10")); }, "O valor unitário"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.Limpa();
        EXPECT_FALSE(c.altera());
        ASSERT_EQ(dialogos.Avisos().size(), 1);
        const QString aviso = dialogos.Avisos().first();
        EXPECT_TRUE(aviso.contains(QStringLiteral("mesa 05"))) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QString::fromUtf8(c.oque))) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QStringLiteral("F3"))) << aviso.toStdString();
        EXPECT_EQ(Linhas(mesaContraVenda), antes);
        EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto)), Currency(97));
    }
    // A mesma quantidade (Q confirmado sem mudar) passa.
    dialogos.Limpa();
    EXPECT_TRUE(NovoCaixaItemModel()->AlteraQuantidade(linha, C("3")));
    EXPECT_TRUE(dialogos.Avisos().isEmpty());

    // Linha do próprio caixa: muda, move o estoque e fica na auditoria.
    auto item = NovoCaixaItem();
    item->GetProduto()->SetID(produto);
    item->GetVendedor()->SetID(1);
    item->SetDESCR(QStringLiteral("AVULSO"));
    item->SetVALOR(C("12"));
    item->SetQTD(C("3"));
    int avulsa = 0;
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(item).salvar(avulsa));
    EXPECT_TRUE(NovoCaixaItemModel()->AlteraQuantidade(avulsa, C("2")));
    EXPECT_TRUE(NovoCaixaItemModel()->AlteraValorUnitario(avulsa, C("10")));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD, VALOR FROM CAIXA_ITENS WHERE ID = %1").arg(avulsa)),
              QStringList{QStringLiteral("2|10")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto)), Currency(95));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM AUDITORIA WHERE CAMPO IN ('QTD', 'VALOR') AND "
                                           "IDENTIFICACAO LIKE '%AVULSO%'")),
              2);

    // F3 devolve o item inteiro à mesa, como o aviso diz.
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(3).DefinirItem([&] {
        auto i = NovoCaixaItem();
        i->SetID(linha);
        return i;
    }()).salvar());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD, VALOR, FATURADO FROM MESA_ITENS")), QStringList{QStringLiteral("3|12|false")});
}

TEST_F(MesaTelas, VendaFechadaBaixaOsItensUmaVezSo)
{
    AbreCaixa(3);
    IncluiMesa(7, "1", "58");
    auto* t = AbreMesaComVendedor(7);
    ASSERT_TRUE(t);
    t->btnSelecionarTodosClick();
    dialogos.RespondeConfirma(true);
    t->btnFaturarClick();
    Processa();
    // Um segundo faturamento do mesmo item (outro terminal, dois cliques) não acha nada aberto.
    EXPECT_FALSE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->faturar(
        banco.Inteiro(QStringLiteral("SELECT ID FROM MESA_ITENS"))));
    // A venda fecha: o carrinho esvazia como no fechamento e o item fica baixado.
    EXPECT_EQ(NovoCaixaItemModel()->esvaziaPDV(3), 1);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FATURADO, ATIVO FROM MESA_ITENS")), QStringList{"true|true"});
    // Um carrinho novo limpo depois não devolve o que já foi vendido.
    NovoCaixaItemModel()->limparPDV(3);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FATURADO FROM MESA_ITENS")), QStringList{"true"});
    EXPECT_TRUE(NovoCaixaItemModel()->OrigensPDV(3).isEmpty());
}

// O programa cai entre o faturamento e o fechamento: o carrinho está no banco
// com a origem de cada linha, e nada se perde ao limpá-lo na volta.
TEST_F(MesaTelas, CarrinhoDepoisDeUmaQuedaAindaDevolveAOrigem)
{
    AbreCaixa(3);
    const int a = IncluiMesa(2, "1", "36");
    auto* t = AbreMesaComVendedor(2);
    ASSERT_TRUE(t);
    t->btnSelecionarTodosClick();
    dialogos.RespondeConfirma(true);
    t->btnFaturarClick();
    Processa();
    janela.reset(); // a janela some sem fechar a venda
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT ID_MESA_ITEM FROM CAIXA_ITENS")), a);
    EXPECT_EQ(NovoCaixaItemModel()->OrigensPDV(3), QStringList{QStringLiteral("mesa 02")});
    NovoCaixaItemModel()->limparPDV(3);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FATURADO FROM MESA_ITENS")), QStringList{"false"});
}

// Produto de preço zero não entra na mesa (iria de graça para o caixa); a
// pizza entra com o preço da montagem, mesmo com o produto dela a zero.
TEST_F(MesaTelas, PrecoZeroRecusadoComONomeDoProduto)
{
    const int suporte = Produto(QStringLiteral("99"), Currency());
    banco.Executa(QStringLiteral("UPDATE PRODUTOS SET XPROD = 'PIZZA MONTADA' WHERE ID = %1").arg(suporte));
    auto* t = AbreMesaComVendedor(4);
    ASSERT_TRUE(t);
    t->EditCod->setText(QStringLiteral("99"));
    QTest::keyClick(t->EditCod, Qt::Key_Return);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O produto \"PIZZA MONTADA\" (código 99) está com o preço de "
                                                            "venda zerado e não foi lançado. Corrija o preço no cadastro "
                                                            "de produtos.")});
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MESA_ITENS")), 0);
    Config->SetPizzaCProd(QStringLiteral("99"));
    BuscasRestaurante::DefineMontaPizza([](QWidget*, QString& d, Currency& v) {
        d = QStringLiteral("1 - 12 MUSSARELA");
        v = C("40");
        return true;
    });
    QTest::keyClick(t->EditCod, 'p');
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_PRODUTO, VALOR FROM MESA_ITENS")),
              QStringList{QStringLiteral("%1|40").arg(suporte)});
}

} // namespace

}  // namespace mesa_telas_test
