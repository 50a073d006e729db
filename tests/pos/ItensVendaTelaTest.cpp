// Itens de uma venda fechada (tela 21): acrescentar, tirar, descontos e
// acréscimos com auditoria, dirigidos pelas teclas.
#include "masterdata/dbo.produto.h"
#include "masterdata/model.produto.h"
#include "pos/dbo.venda_item.h"
#include "pos/model.venda_item.h"
#include "pos/view.ajuste_preco.h"
#include "pos/view.venda_itens.h"
#include "widgets/view.vendas_comum.h"
#include "tests/pos/VendasTeste.h"

#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace itens_venda_tela_test {

using namespace VendasTela;

namespace {

// Fixture that drives the items screen by keys and checks the result in the database. The static
// hooks of the screen and the answers queued in dialogos play the user; Itens and Auditoria then
// read back what a key changed. The hooks outlive a single test, so SetUp installs them and
// TearDown takes them out again. A test creates the sale and its items first, then calls
// AbreItens, then queues answers, then presses the key.
class TelaItensVenda : public TesteVendas {
protected:
    // Points at the screen opened last; a test that opens a second sale has its later label checks
    // look at that one.
    TVendaItensView* tela = nullptr;
    // The hook set in SetUp returns this member each time it is called, so a choice stays in force
    // for later keys until Ajuste replaces it.
    TAjusteEscolhido ajuste;
    // The hook found before the stub went in. TearDown restores it, and JanelaDeAjusteDePreco uses
    // it to reach the real window.
    std::function<TAjusteEscolhido(int)> ajustePadrao;

    // Saving the current EscolheAjuste has to come before replacing it, or TearDown would put the
    // stub back for the following tests.
    void SetUp() override
    {
        TesteVendas::SetUp();
        ajustePadrao = TVendaItensView::EscolheAjuste();
        DefineFabricaTela(TTelaId::VendaItens, CriaTela<TVendaItensView>());
        DefineFabricaTela(TTelaId::Vendas, CriaTela<TTelaVoltaVendas>());
        TVendaItensView::EscolheAjuste() = [this](int) { return ajuste; };
        TVendaItensView::BuscaVendedor() = [] { return 1; };
    }
    // The lambdas in these hooks capture the fixture or locals of a test by reference. Left
    // installed, they would refer to objects that are gone once the test ends.
    void TearDown() override
    {
        TVendaItensView::EscolheAjuste() = ajustePadrao;
        TVendaItensView::BuscaVendedor() = nullptr;
        TVendaItensView::BuscaProduto() = nullptr;
        TesteVendas::TearDown();
    }
    // Returns the screen so that callers can wrap the call in ASSERT_TRUE and stop before touching
    // a null tela.
    TVendaItensView* AbreItens(int venda)
    {
        tela = Abre<TVendaItensView>(TTelaId::VendaItens, venda);
        return tela;
    }
    // Prepares what the price adjustment hook answers. As used here, forma 1 is a value on the
    // selected item, 2 a percentage on it, 3 a value and 4 a percentage on the whole sale, and 5
    // clears. The description ends up in the audit text.
    void Ajuste(int forma, const char* valor, const char* descricao = "AJUSTE")
    {
        ajuste = {true, forma, C(valor), QString::fromUtf8(descricao)};
    }
    // "VALOR|QTD|DESCONTO" dos itens por ID.
    QStringList Itens(int venda)
    {
        // The fixed order by ID lets the tests compare the whole list at once, in the order the
        // items were added.
        return Linhas(QStringLiteral("SELECT VALOR, QTD, DESCONTO FROM VENDA_ITENS WHERE ID_VENDA = %1 ORDER BY ID")
                          .arg(venda));
    }
    void Foco(int linha) { PosicionaLinha(tela->DBGridDados, linha); }
};

// Acrescentar: preço de catálogo sem desconto; com vendedor guardado não
// abre a busca; 9999 aceito, 9999,0001 recusado; a venda é reanalisada.
TEST_F(TelaItensVenda, AcrescentarItem)
{
    const int venda = NovaVenda();
    Item(venda, "5", "1");
    ASSERT_TRUE(AbreItens(venda));
    EXPECT_EQ(tela->LabelQtdItem->text(), "Quantidade de itens: 1");
    // The price 12.5 differs from the 5 of the item already there, so the row 12.5|2|0 shows that
    // the value came from the catalogue.
    const int p2 = Produto("P2", C("12.5"), Currency(20000));
    TVendaItensView::BuscaProduto() = [&] {
        std::shared_ptr<IProduto> p;
        NovoProdutoModel()->find(p2, p);
        return p;
    };
    // Counts calls to the seller search: it must stay at 0 while a seller is stored and reach 1
    // once there is none.
    int buscasVendedor = 0;
    TVendaItensView::BuscaVendedor() = [&] { ++buscasVendedor; return 1; };
    Config->SetUltimoVendedor(1);

    // With four decimals, 9999.0001 is the smallest quantity above the limit of 9999.
    dialogos.RespondeValor(C("9999.0001"));
    Tecla(Qt::Key_F1);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Quantidade muito alta! O máximo permitido é 9.999."});
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::InputValor).value(0).Titulo, "Quantidade do item");
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::InputValor).value(0).Decimais, 4);
    EXPECT_EQ(Itens(venda).size(), 1);

    // Clearing first makes value(0) and Avisos speak of the next key only, not of the refused
    // attempt.
    dialogos.Limpa();
    dialogos.RespondeValor(C("2"));
    Tecla(Qt::Key_F1);
    EXPECT_TRUE(dialogos.Avisos().isEmpty());
    EXPECT_EQ(Itens(venda), (QStringList{"5|1|0", "12.5|2|0"}));
    EXPECT_EQ(buscasVendedor, 0);
    // 5 × 1 + 12.5 × 2 = 30.00.
    EXPECT_EQ(tela->LabelTotalVendas->text(), "R$ 30,00");
    // The grid must stand on the item just added, since the other keys act on the current row.
    EXPECT_EQ(VendasTela::Inteiro(tela->BufDados, LinhaAtual(tela->DBGridDados), "ID_PRODUTO"), p2);

    // Sem vendedor guardado: a busca abre; sem escolha, nada.
    Config->SetUltimoVendedor(0);
    TVendaItensView::BuscaVendedor() = [&] { ++buscasVendedor; return 0; };
    dialogos.Limpa();
    Tecla(Qt::Key_F1);
    EXPECT_EQ(buscasVendedor, 1);
    // Not even the quantity was asked, so the seller is settled before that dialog.
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Tirar: mais que o item é recusado antes do modelo; tudo pergunta "quantidade
// total" e apaga a linha; parte pergunta "Remover %s do item".
TEST_F(TelaItensVenda, RemoverQuantidade)
{
    const int venda = NovaVenda();
    Item(venda, "10", "3");
    ASSERT_TRUE(AbreItens(venda));
    dialogos.RespondeValor(C("3.0001"));
    Tecla(Qt::Key_F2);
    // The dialog starts with the full quantity of the item, so accepting it unchanged means
    // removing the item.
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::InputValor).value(0).Inicial, "3");
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{"A quantidade a remover (3,0001) é maior que a quantidade do item (3,0000)!"});

    dialogos.Limpa();
    // One answer for each dialog of this key: first the quantity, then the confirmation.
    dialogos.RespondeValor(C("1")).RespondeConfirma(true);
    Tecla(Qt::Key_F2);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto, "Remover 1,0000 do item \"ITEM\"?");
    EXPECT_EQ(Itens(venda), QStringList{"10|2|0"});

    dialogos.Limpa();
    // After the first removal 3 − 1 = 2 remain, so 2 is now the total and the other question
    // appears.
    dialogos.RespondeValor(C("2")).RespondeConfirma(true);
    Tecla(Qt::Key_F2);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto,
              "Remover a quantidade total: o item \"ITEM\" será excluído da venda. Confirma?");
    EXPECT_TRUE(Itens(venda).isEmpty());
    // With no row left the button goes off and the seller label falls back to its bare caption.
    EXPECT_FALSE(tela->btnRemoverItem->isEnabled());
    EXPECT_EQ(tela->LabelVendedor->text(), "Vendedor:");
    dialogos.Limpa();
    Tecla(Qt::Key_F2); // desabilitado: nada
    Tecla(Qt::Key_F3);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Descontos: 10 % de 3 × 9,99 = 3,00; 30,00 num item de 29,97 recusado; 10,00
// na venda toda de 30/30/40 dá 3/3/4; limpar audita todos os itens.
TEST_F(TelaItensVenda, Descontos)
{
    const int venda = NovaVenda();
    Item(venda, "9.99", "3");
    ASSERT_TRUE(AbreItens(venda));
    // 10 % of 29.97 is 2.997, rounded to 3.00. DESCONTO holds the discount on the item total, not
    // per unit.
    Ajuste(2, "10", "Desconto em % (item selecionado): 10,00%");
    dialogos.RespondeTexto("cliente antigo");
    Tecla(Qt::Key_F3);
    EXPECT_EQ(Itens(venda), QStringList{"9.99|3|3"});
    EXPECT_EQ(Auditoria().value(0), "VENDA_ITENS|DESCONTO|0,00|3,00|Desconto em % (item selecionado): 10,00% - Item: "
                                     "ITEM - Venda Nº " + QString::number(venda) + " - Justificativa: cliente antigo");

    dialogos.Limpa();
    // The limit is the item total of 9.99 × 3 = 29.97, so 30 is refused and the earlier discount
    // of 3 stays.
    Ajuste(1, "30");
    dialogos.RespondeTexto("x");
    Tecla(Qt::Key_F3);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"O desconto informado é maior que o total do item!"});
    EXPECT_EQ(Itens(venda), QStringList{"9.99|3|3"});

    const int outra = NovaVenda();
    Item(outra, "30", "1");
    // 15 × 2 weighs the same as 30 × 1: the split goes by item total, not by unit price.
    Item(outra, "15", "2");
    Item(outra, "40", "1");
    ASSERT_TRUE(AbreItens(outra));
    dialogos.Limpa();
    // One cent above the sale total of 30 + 30 + 40 = 100.
    Ajuste(3, "100.01");
    dialogos.RespondeTexto("x");
    Tecla(Qt::Key_F3);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"O desconto informado é maior que o total da venda!"});
    Ajuste(3, "10");
    dialogos.RespondeTexto("x");
    Tecla(Qt::Key_F3);
    EXPECT_EQ(Itens(outra), (QStringList{"30|1|3", "15|2|3", "40|1|4"}));
    EXPECT_EQ(tela->LabelTotalVendas->text(), "R$ 90,00");

    // Proporção do que resta sobre o que resta, a sobra no último: 10,00 sobre
    // 3 × 10 → 3,33 (10 × 10/30), 3,34 (10 × 6,67/20 = 3,335), 3,33.
    const int terceira = NovaVenda();
    for (int i = 0; i < 3; ++i) Item(terceira, "10", "1");
    ASSERT_TRUE(AbreItens(terceira));
    // Only the justification is queued again; the choice of 10.00 on the whole sale is still held
    // in ajuste.
    dialogos.RespondeTexto("x");
    Tecla(Qt::Key_F3);
    EXPECT_EQ(Itens(terceira), (QStringList{"10|1|3.33", "10|1|3.34", "10|1|3.33"}));

    // Taking the count first makes the check independent of the audit rows left by the discounts
    // above; clearing must add one for each of the three items.
    const int antes = Auditoria().size();
    Ajuste(5, "0", "Limpar desconto");
    dialogos.RespondeTexto("x");
    Tecla(Qt::Key_F3);
    EXPECT_EQ(Itens(terceira), (QStringList{"10|1|0", "10|1|0", "10|1|0"}));
    EXPECT_EQ(Auditoria().size(), antes + 3);
}

// Acréscimos: 1,00 no total de um item de quantidade 3 sobe 0,3333 o
// unitário; 10 % na venda toda multiplica por 1,1; limpar volta ao preço de
// catálogo de hoje.
TEST_F(TelaItensVenda, Acrescimos)
{
    const int venda = NovaVenda();
    Item(venda, "10", "3");
    Item(venda, "20", "1");
    ASSERT_TRUE(AbreItens(venda));
    // 1 / 3 is kept to four decimals, so the unit price becomes 10.3333 and the item total
    // 30.9999. An increase goes into VALOR and leaves DESCONTO at 0.
    Ajuste(1, "1");
    dialogos.RespondeTexto("frete");
    Tecla(Qt::Key_F4);
    EXPECT_EQ(Itens(venda), (QStringList{"10.3333|3|0", "20|1|0"}));
    // The audit shows two decimals, hence 10,33 for a stored 10.3333. Only the first four fields
    // are compared.
    EXPECT_EQ(Auditoria().value(0).section('|', 0, 3), "VENDA_ITENS|VALOR|10,00|10,33");

    Ajuste(4, "10");
    dialogos.RespondeTexto("taxa");
    Tecla(Qt::Key_F4);
    // 10.3333 × 1.1 = 11.36663, stored as 11.3666; 20 × 1.1 = 22.
    EXPECT_EQ(Itens(venda), (QStringList{"11.3666|3|0", "22|1|0"}));

    // O produto custa 10,00 no catálogo.
    Ajuste(5, "0", "Limpar acréscimo");
    dialogos.RespondeTexto("volta");
    Tecla(Qt::Key_F4);
    // The second item was sold at 20 and still goes to 10: clearing takes the catalogue price, not
    // the price before the increases.
    EXPECT_EQ(Itens(venda), (QStringList{"10|3|0", "10|1|0"}));
}

// Sem o direito "Dar desconto" o aviso de permissão vem e nada mais.
TEST_F(TelaItensVenda, SemPermissao)
{
    const int venda = NovaVenda();
    Item(venda, "10", "1");
    banco.Executa("INSERT INTO USUARIOS (ID, NOME, ATIVO) VALUES (5, 'JOAO', TRUE)");
    banco.Executa("INSERT INTO PERMISSOES (ID_USUARIO, PERMISSAO, ATIVO) VALUES (5, 3, FALSE)");
    // The user with the permission set to FALSE must be current before the key is pressed.
    Config->SetUsuarioID(5);
    ASSERT_TRUE(AbreItens(venda));
    Ajuste(1, "1");
    Tecla(Qt::Key_F3);
    // An ASSERT, because at(0) below needs a list that is not empty.
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(dialogos.Avisos().at(0).startsWith("Você não tem permissão para: Dar desconto!"));
    EXPECT_EQ(Itens(venda), QStringList{"10|1|0"});
}

// A janela de ajuste de preço de verdade: F4 (venda toda, em valor) 10,00
// em 30/30/40 dá 3/3/4; fechada sem aplicar, nada muda.
TEST_F(TelaItensVenda, JanelaDeAjusteDePreco)
{
    // Calling an empty std::function would throw, so the test stops here if no default hook was
    // installed.
    ASSERT_TRUE(ajustePadrao);
    TVendaItensView::EscolheAjuste() = ajustePadrao;
    const int venda = NovaVenda();
    Item(venda, "30", "1");
    Item(venda, "30", "1");
    Item(venda, "40", "1");
    ASSERT_TRUE(AbreItens(venda));
    // Registered before the key, because the window opens and is answered while Tecla is still
    // running. A failed ASSERT inside leaves only this lambda, not the test.
    AoAbrirJanelaModal([](QWidget* j) {
        auto* ajuste = qobject_cast<TAjustePrecoView*>(j);
        ASSERT_TRUE(ajuste);
        EXPECT_EQ(ajuste->windowTitle(), "Desconto");
        QTest::keyClick(ajuste->EditValor, Qt::Key_F4);
        QTest::keyClicks(ajuste->EditValor, "10");
        QTest::keyClick(ajuste->EditValor, Qt::Key_Return);
        QTest::keyClick(ajuste->btnAplicar, Qt::Key_Return);
    });
    dialogos.RespondeTexto("cliente antigo");
    Tecla(Qt::Key_F3);
    EXPECT_EQ(Itens(venda), (QStringList{"30|1|3", "30|1|3", "40|1|4"}));
    EXPECT_TRUE(Auditoria().value(0).contains("Desconto em valor (venda toda): R$ 10,00")) << Auditoria().value(0).toStdString();

    // Closing the window counts as no choice, so F4 ends without touching prices or discounts.
    AoAbrirJanelaModal([](QWidget* j) { j->close(); });
    Tecla(Qt::Key_F4);
    EXPECT_EQ(Itens(venda), (QStringList{"30|1|3", "30|1|3", "40|1|4"}));
}

// A venda com nota em vigor (autorizada, em contingência ou transmitindo)
// não muda: F1, F2, F3 e F4 avisam que é preciso cancelar a nota antes de
// perguntar qualquer coisa, e nada muda (itens, estoque, auditoria). O
// modelo recusa do mesmo jeito para quem o chamar sem passar pela tela. Com
// a nota cancelada, a venda volta a mudar.
TEST_F(TelaItensVenda, VendaComNotaEmVigorNaoMuda)
{
    struct Caso {
        const char* nome;
        int modelo;
        int situacao;
        int envio; // RESULTADO da versão guardada; -1: nenhuma
        // The texts name sale and note in different orders. QString::arg fills the lowest numbered
        // marker first, so passing the sale and then the number suits both.
        const char* comeco;
    };
    // Contingency is the one case told by its row in NF_ENVIOS: the note itself has SITUACAO 0.
    const Caso casos[] = {
        {"NFC-e autorizada", 65, 2, -1, "A Venda Nº %1 tem a NFC-e nº %2 AUTORIZADA na SEFAZ"},
        {"NF-e autorizada", 55, 2, -1, "A Venda Nº %1 tem a NF-e nº %2 AUTORIZADA na SEFAZ"},
        {"transmitindo", 65, 1, -1, "A NFC-e nº %2 da Venda Nº %1 está TRANSMITINDO ou emitida em contingência"},
        {"contingência", 65, 0, 4, "A NFC-e nº %2 da Venda Nº %1 está TRANSMITINDO ou emitida em contingência"},
    };
    int numero = 400;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int venda = NovaVenda();
        Item(venda, "14.49", "1");
        ++numero;
        const int nf = Insere(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, ID_VENDA) "
                                             "VALUES (%1, 1, %2, %3, %4) RETURNING ID")
                                  .arg(c.modelo)
                                  .arg(numero)
                                  .arg(c.situacao)
                                  .arg(venda));
        // Runs for the contingency case alone, as the others carry -1.
        if (c.envio >= 0)
            banco.Executa(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, TPEMIS, DIGEST, XML, RESULTADO) "
                                         "VALUES (%1, 'CHAVE', 9, 'x', '<NFe/>', %2)")
                              .arg(nf)
                              .arg(c.envio));
        // A failed ASSERT in this loop ends the whole test, so the remaining cases would not run.
        ASSERT_TRUE(AbreItens(venda));
        // Items, stock and audit count are taken after the sale is set up and before the first
        // key, as the state each refusal must preserve.
        const QStringList itens = Itens(venda);
        const QString estoque = Linhas(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto)).value(0);
        const int auditoria = Auditoria().size();
        // A product and a stored seller are at hand, so F1 has what it needs and the note is what
        // stops it.
        TVendaItensView::BuscaProduto() = [&] {
            std::shared_ptr<IProduto> p;
            NovoProdutoModel()->find(produto, p);
            return p;
        };
        Config->SetUltimoVendedor(1);
        for (Qt::Key tecla : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}) {
            // Gives 1 to 4, so a failure message names the function key.
            SCOPED_TRACE(tecla - Qt::Key_F1 + 1);
            dialogos.Limpa();
            // Respostas prontas para o caso de a tela perguntar (não deve).
            Ajuste(1, "1");
            dialogos.RespondeValor(C("1")).RespondeConfirma(true).RespondeTexto("x");
            Tecla(tecla);
            // Exactly one notice for each key; first() below also needs the list not to be empty.
            ASSERT_EQ(dialogos.Avisos().size(), 1);
            const QString aviso = dialogos.Avisos().first();
            EXPECT_TRUE(aviso.startsWith(QString::fromUtf8(c.comeco).arg(venda).arg(numero))) << aviso.toStdString();
            EXPECT_TRUE(aviso.contains(QStringLiteral("Nada foi alterado."))) << aviso.toStdString();
            // The wording differs between the notices, so either form of the advice to cancel is
            // accepted.
            EXPECT_TRUE(aviso.contains(QStringLiteral("cancele-a primeiro")) ||
                        aviso.contains(QStringLiteral("Cancele a nota primeiro")))
                << aviso.toStdString();
            EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::InputValor).isEmpty());
            EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).isEmpty());
            EXPECT_EQ(Itens(venda), itens);
        }
        // Pelo modelo, sem a tela: a mesma recusa.
        const int item = banco.Inteiro(QStringLiteral("SELECT ID FROM VENDA_ITENS WHERE ID_VENDA = %1").arg(venda));
        auto modelo = NovoVendaItemModel();
        dialogos.Limpa();
        // Each of the four model calls must return false and give its own notice, which is why
        // four are counted below.
        EXPECT_FALSE(modelo->desconto(item, C("1")));
        EXPECT_FALSE(modelo->valor(item, C("15.49")));
        EXPECT_FALSE(modelo->remove(item, C("1")));
        auto novo = NovoVendaItem();
        novo->GetVenda()->SetID(venda);
        novo->GetProduto()->SetID(produto);
        novo->GetVendedor()->SetID(1);
        novo->SetDESCR(QStringLiteral("ITEM"));
        novo->SetVALOR(C("14.49"));
        novo->SetQTD(C("1"));
        EXPECT_FALSE(modelo->adiciona(novo));
        EXPECT_EQ(dialogos.Avisos().size(), 4);
        EXPECT_EQ(Itens(venda), itens);
        EXPECT_EQ(Linhas(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto)).value(0), estoque);
        // The same count after four keys and four model calls: a refused change leaves no audit
        // row.
        EXPECT_EQ(Auditoria().size(), auditoria);

        // Nota cancelada: a venda muda de novo.
        banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 4 WHERE ID = %1").arg(nf));
        // Changes a row only in the contingency case; the other notes have none in NF_ENVIOS.
        banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET RESULTADO = 3 WHERE ID_NF = %1").arg(nf));
        dialogos.Limpa();
        Ajuste(1, "1");
        dialogos.RespondeTexto("x");
        Tecla(Qt::Key_F3);
        EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join('|').toStdString();
        // The same key and the same value of 1 that were refused above now go through, so the note
        // alone made the difference.
        EXPECT_EQ(Itens(venda), QStringList{"14.49|1|1"});
    }
}

} // namespace

}  // namespace itens_venda_tela_test
