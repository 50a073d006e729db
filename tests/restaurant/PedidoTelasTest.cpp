// Telas dos pedidos e orçamentos pela janela principal: a lista (tipo,
// situação pela tecla S, novo com busca de vendedor, cancelar) e a tela do
// documento (títulos, cliente, itens, faturamento, saída sem itens).
#include "app/QuorTelas.h"
#include "issuing/nfe/model.nf_comum.h"
#include "widgets/libBotao.h"
#include "app/view.principal.h"
#include "restaurant/libBuscasRestaurante.h"
#include "restaurant/model.pedido.h"
#include "restaurant/model.item_restaurante.h"
#include "restaurant/restaurante.comum.h"
#include "restaurant/view.pedido.h"
#include "restaurant/view.pedido_lista.h"
#include "tests/restaurant/RestauranteTeste.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

namespace pedido_telas_test {

namespace {

// Fixture for the tests that drive the order and quote screens inside the main window. Doc and
// Item save through the same models the program uses, so a test starts from real rows, acts by key
// or click, and then checks the widgets, the recorded dialogs and the database.
class PedidoTelas : public TesteTelasRestaurante {
protected:
    // ID handed back by the fake seller search. Setting it to 0 stands for a search closed without
    // a choice.
    int vendedorDaBusca = 1;
    int buscasVendedor = 0;

    void SetUp() override
    {
        TesteTelasRestaurante::SetUp();
        // The lambda captures the fixture, not a copy of the ID, so a test can change
        // vendedorDaBusca between two searches and the next one returns the new value.
        BuscasRestaurante::DefineBuscaVendedor([this](QWidget*) {
            ++buscasVendedor;
            auto v = NovoVendedor();
            v->SetID(vendedorDaBusca);
            v->SetNOME(QStringLiteral("GERENTE"));
            return v;
        });
    }
    // Creates a document for client 1 and seller 1, with tipo 1 for an order and 0 for a quote. A
    // failed save is reported but does not stop the test, and the returned ID then starts out as
    // 0.
    int Doc(int tipo)
    {
        auto p = NovoPedido();
        p->SetTIPO(int16_t(tipo));
        p->GetCliente()->SetID(1);
        p->GetVendedor()->SetID(1);
        int id = 0;
        EXPECT_TRUE(NovoPedidoModel()->DefinirOperacao(1).DefinirPedido(p).salvar(id));
        return id;
    }
    // Adds one unit of the fixture's product to the given document. DONO carries the ID of the
    // order that owns the item, so the document must be saved first.
    int Item(int pedido, const char* valor = "10")
    {
        auto i = NovoItemRestaurante(TTipoItemRestaurante::Pedido);
        i->SetDONO(pedido);
        i->GetProduto()->SetID(produto);
        i->GetVendedor()->SetID(1);
        i->SetQTD(C("1"));
        i->SetVALOR(C(valor));
        int id = 0;
        EXPECT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->DefinirOperacao(1).DefinirItem(i).salvar(id));
        return id;
    }
};

TEST_F(PedidoTelas, ListaPorTipoESituacaoPelaTeclaS)
{
    // One document of each type exists before any list opens, so each list proves its filter by
    // selecting its own ID and not the other.
    const int pedido = Doc(1);
    const int orcamento = Doc(0);
    auto* lista = Abre<TPedidoListaView>(TTelaId::Orcamentos);
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->LabelTitulo->text(), QStringLiteral("Orçamentos"));
    EXPECT_EQ(lista->btnNovo->Caption(), QStringLiteral("N - Novo Orçamento"));
    EXPECT_EQ(lista->GetID(), orcamento);
    lista = Abre<TPedidoListaView>(TTelaId::Pedidos);
    EXPECT_EQ(lista->LabelTitulo->text(), QStringLiteral("Pedidos"));
    EXPECT_EQ(lista->GetID(), pedido);
    EXPECT_EQ(lista->dtpInicio->date(), QDate(NFComum::AgoraNaUFDaEmpresa().date().year(), NFComum::AgoraNaUFDaEmpresa().date().month(), 1));
    QStringList passos;
    for (int i = 0; i < 4; ++i) {
        // Each step records "situation:rows". Four presses go through 1, 2, 3 and back to 0, and
        // the open order shows up under 1 and 0 only. Ending on 0 matters: the cancelled row must
        // still be listed for the checks after F5.
        QTest::keyClick(lista->DBGridDados, 's');
        passos << QStringLiteral("%1:%2").arg(lista->Situacao()).arg(lista->BufDados->rowCount());
    }
    EXPECT_EQ(passos, (QStringList{"1:1", "2:0", "3:0", "0:1"}));
    EXPECT_TRUE(lista->btnCancelar->isEnabled());
    EXPECT_FALSE(lista->btnImprimir->isEnabled()); // sem itens

    // Cancelar pela F5, com a pergunta e o sucesso.
    dialogos.RespondeConfirma(true);
    QTest::keyClick(lista->DBGridDados, Qt::Key_F5);
    // The amount is R$ 0,00 because Doc saves the order without items.
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).last().Texto,
              QStringLiteral("Deseja realmente cancelar o pedido nº %1 de %2, no valor de R$ 0,00?")
                  .arg(pedido)
                  .arg(RestauranteComum::Texto(*lista->BufDados, 0, "CLIENTE")));
    EXPECT_EQ(dialogos.Mensagens().last(), QStringLiteral("Pedido cancelado!"));
    EXPECT_EQ(RestauranteComum::Texto(*lista->BufDados, 0, "SITUACAO"), QStringLiteral("CANCELADO"));
    EXPECT_FALSE(lista->btnCancelar->isEnabled());
}

// Numa janela de 1000 de largura as legendas dos botões aparecem inteiras.
TEST_F(PedidoTelas, LegendasDosBotoesInteiras)
{
    for (TTelaId tela : {TTelaId::Pedidos, TTelaId::Orcamentos}) {
        SCOPED_TRACE(NumeroTela(tela));
        auto* lista = Abre<TPedidoListaView>(tela);
        ASSERT_NE(lista, nullptr);
        lista->resize(1000, 620);
        lista->show();
        // Pending layout events must run first, otherwise the widths measured below would not be
        // those of the 1000 pixel window.
        QCoreApplication::processEvents();
        for (TBotao* b : lista->findChildren<TBotao*>()) {
            if (!b->isVisible()) continue;
            // The button needs the caption's width in its own font plus 8 pixels of slack.
            EXPECT_GE(b->width(), QFontMetrics(b->font()).horizontalAdvance(b->Caption()) + 8)
                << b->Caption().toStdString();
        }
    }
}

TEST_F(PedidoTelas, NovoPedeVendedorEAbreODocumento)
{
    // With no last seller stored, a new document has to ask for one through the search.
    Config->SetUltimoVendedor(0);
    auto* lista = Abre<TPedidoListaView>(TTelaId::Orcamentos);
    ASSERT_TRUE(lista);
    vendedorDaBusca = 0;
    QTest::keyClick(lista->DBGridDados, 'n');
    EXPECT_EQ(buscasVendedor, 1);
    // Giving up the search must leave no half-made document behind.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 0);
    vendedorDaBusca = 1;
    lista->btnNovoClick();
    Processa();
    // The row reads type 0 (quote), client 1 by default and the seller that came from the search.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT TIPO, ID_CLIENTE, ID_VENDEDOR FROM PEDIDOS")), QStringList{"0|1|1"});
    EXPECT_EQ(Config->GetUltimoVendedor(), 1);
    ASSERT_EQ(janela->TelaAtual, TTelaId::Pedido);
    auto* doc = qobject_cast<TPedidoView*>(janela->FrameAtual.data());
    ASSERT_TRUE(doc);
    // This test never opens the cash register, hence the warning in the title; the next test opens
    // it and gets the plain title.
    EXPECT_EQ(doc->LabelTitulo->text(),
              QStringLiteral("Orçamento nº %1 - CAIXA FECHADO: dá para lançar, não dá para faturar").arg(doc->GetID()));
    // Sair sem itens pergunta; Não mantém, e a lista de orçamentos volta com ele.
    dialogos.RespondeConfirma(false);
    QTest::keyClick(doc->EditCod, Qt::Key_Escape);
    Processa();
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).last().Texto,
              QStringLiteral("Este orçamento está sem itens. Deseja cancelá-lo?"));
    EXPECT_EQ(janela->TelaAtual, TTelaId::Orcamentos);
    // Answering no to the cancel question leaves the quote active, even without items.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ATIVO FROM PEDIDOS")), QStringList{"true"});
}

TEST_F(PedidoTelas, DocumentoItensClienteEFaturamento)
{
    // The register is opened as PDV 3, a number that comes back in the audit text after billing.
    AbreCaixa(3);
    const int cliente2 = Insere(QStringLiteral("INSERT INTO CLIENTES (INDIEDEST, RAZAO, UF, ATIVO) VALUES (9, 'ZECA', "
                                               "'PR', TRUE) RETURNING ID"));
    const int p = Doc(1);
    Config->SetUltimoVendedor(1);
    auto* doc = Abre<TPedidoView>(TTelaId::Pedido, p);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->LabelTitulo->text(), QStringLiteral("Pedido nº %1").arg(p));
    EXPECT_FALSE(doc->btnImprimir->isEnabled());
    // "2*" e o código: um item com quantidade 2.
    doc->DefineQuantidade(QStringLiteral("2"));
    doc->EditCod->setText(QStringLiteral("10"));
    QTest::keyClick(doc->EditCod, Qt::Key_Return);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_PEDIDO, QTD FROM PEDIDO_ITENS")), QStringList{QStringLiteral("%1|2").arg(p)});
    // The quantity of 2 applies to a single item: once it is entered, the multiplier returns to 1.
    EXPECT_EQ(doc->LabelQtdProd->text(), QStringLiteral("1,0000 X"));
    EXPECT_TRUE(doc->btnImprimir->isEnabled());
    // Cliente pela caixa (F1, código, Enter) e F3 de volta ao 1.
    QTest::keyClick(doc->EditCod, Qt::Key_F1);
    ASSERT_TRUE(doc->EditIDCliente->isEnabled());
    doc->EditIDCliente->setText(QString::number(cliente2));
    QTest::keyClick(doc->EditIDCliente, Qt::Key_Return);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT ID_CLIENTE FROM PEDIDOS")), cliente2);
    EXPECT_TRUE(doc->LabelCliente->text().startsWith(QStringLiteral("ZECA")));
    QTest::keyClick(doc->EditCod, Qt::Key_F3);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT ID_CLIENTE FROM PEDIDOS")), 1);
    // Código que não existe abre a busca de clientes.
    int buscasCliente = 0;
    // Returning 0 means no client was picked; the counter shows that the search was opened.
    BuscasRestaurante::DefineBuscaCliente([&](QWidget*) {
        ++buscasCliente;
        return 0;
    });
    doc->CarregaClientePorID(QStringLiteral("999"));
    EXPECT_EQ(buscasCliente, 1);

    // Fatura tudo: o pedido fica FATURADO e o caixa abre.
    doc->btnSelecionarTodosClick();
    dialogos.RespondeConfirma(true);
    QTest::keyClick(doc->EditCod, 'f');
    // R$ 25,00 is the total of one item with quantity 2, so the question counts item rows, not
    // units.
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).last().Texto,
              QStringLiteral("Deseja retirar os 1 item(ns) marcados do pedido nº %1 (R$ 25,00) e mandá-los para o caixa?")
                  .arg(p));
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    // Billing sets FATURADO but keeps ATIVO true, unlike cancelling.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ATIVO, FATURADO FROM PEDIDOS")), QStringList{"true|true"});
    EXPECT_EQ(Auditoria().last(),
              QStringLiteral("PEDIDO_ITENS|FATURADO|NÃO|SIM|1 item(ns) do pedido nº %1 faturados no caixa (PDV 3)").arg(p));

    // Reaberto, o faturado é só consulta: mostra o que foi cobrado e quando,
    // não recebe item novo nem muda.
    auto* faturado = Abre<TPedidoView>(TTelaId::Pedido, p);
    ASSERT_TRUE(faturado);
    // Only the start is compared, since the rest of the title depends on the moment of billing.
    EXPECT_TRUE(faturado->LabelTitulo->text().startsWith(QStringLiteral("Pedido nº %1 - FATURADO em ").arg(p)))
        << faturado->LabelTitulo->text().toStdString();
    EXPECT_EQ(faturado->BufDados->rowCount(), 1);
    EXPECT_EQ(faturado->LabelTotal->text(), QStringLiteral("R$ 25,00"));
    EXPECT_FALSE(faturado->EditCod->isEnabled());
    for (TBotao* b : {faturado->btnExcluir, faturado->btnQtd, faturado->btnValorUnitario, faturado->btnDescr,
                      faturado->btnFaturar, faturado->btnSelecionarTodos, faturado->btnBuscaCliente})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(faturado->btnImprimir->isEnabled());
    // Calling the method directly bypasses the disabled code box, so the refusal has to come from
    // the method itself.
    faturado->AdicionaItemPorCodigo(QStringLiteral("10"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITENS")), 1);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ATIVO, FATURADO FROM PEDIDOS")), QStringList{"true|true"});
}

TEST_F(PedidoTelas, CanceladoEInexistente)
{
    const int p = Doc(1);
    // The item is added before the cancelling, so the empty grid below shows that cancelling
    // removed it from view.
    Item(p);
    auto cancela = NovoPedido();
    cancela->SetID(p);
    // Operation 3 cancels the order and needs just its ID.
    ASSERT_TRUE(NovoPedidoModel()->DefinirOperacao(3).DefinirPedido(cancela).salvar());
    Config->SetUltimoVendedor(1);
    auto* doc = Abre<TPedidoView>(TTelaId::Pedido, p);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->LabelTitulo->text(), QStringLiteral("Pedido nº %1 - CANCELADO").arg(p));
    EXPECT_EQ(doc->BufDados->rowCount(), 0);
    EXPECT_FALSE(doc->EditCod->isEnabled());
    EXPECT_FALSE(doc->btnBuscaCliente->isEnabled());
    doc->AdicionaItemPorCodigo(QStringLiteral("10"));
    // Zero active items covers two things: the original item was deactivated along with the order,
    // and the code sent afterwards added none.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITENS WHERE ATIVO = TRUE")), 0);

    // No order has this number, so the screen must warn and fall back to the order list instead of
    // staying on an empty document.
    Abre<TPedidoView>(TTelaId::Pedido, 4242);
    Processa();
    EXPECT_EQ(dialogos.Avisos().last(), QStringLiteral("O pedido nº 4242 não foi encontrado!"));
    EXPECT_EQ(janela->TelaAtual, TTelaId::Pedidos);
}

} // namespace

}  // namespace pedido_telas_test
