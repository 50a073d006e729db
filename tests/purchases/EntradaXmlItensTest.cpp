// Itens da entrada de XML (fracionar, restaurar, vincular, ignorar, ajustar a
// venda, recusas com a nota no estoque), o relatório da importação de vários
// arquivos e a tela dos itens (botões e teclas de função).
#include "tests/purchases/ComprasTeste.h"

#include "widgets/QuorTeclado.h"
#include "widgets/libBotao.h"
#include "widgets/view.vendas_comum.h"
#include "purchases/controller.entrada_xml.h"
#include "purchases/model.entrada_xml_item.h"
#include "purchases/view.importa_estoque_xml.h"
#include "purchases/view.importa_estoque_xml_cadastro.h"

#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace entrada_xml_itens_test {

namespace {

// Exact text expected from all five item operations once the note is in stock. It is compared as a
// whole list of warnings, so a second dialog would also fail the check.
const QString AvisoNoEstoque =
    QStringLiteral("Esta nota já deu entrada no estoque: estorne antes de mexer nos itens.");

// Fixture that starts with a supplier code, CX, already linked to a product. Notes imported
// through Nota therefore hold one linked item and one pending item, the two states the item rules
// tell apart.
class EntradaXmlItens : public TesteCompras {
protected:
    // ID of the product linked to CX. It stays 0 until SetUp fills it, and 0 is also the value the
    // tests read as "no product".
    int caixa = 0;

    void SetUp() override
    {
        TesteCompras::SetUp();
        caixa = Produto(QStringLiteral("CAIXA"), C("200"));
        // The link is stored before any note exists, so the import finds it by supplier CNPJ and
        // product code and CX arrives already linked.
        NovoProdutoVinculoModel()->grava(CnpjFornecedor, QStringLiteral("CX"), {}, QStringLiteral("Caixa"), caixa);
    }
    // Quantity and value are passed as text, the way they are written in the XML. The unit
    // defaults to CX, so an item sold by the unit has to say so.
    static TItemNota Item(const char* cprod, const char* qcom, const char* vprod, const char* ucom = "CX")
    {
        TItemNota i;
        i.cProd = QString::fromLatin1(cprod);
        i.xProd = QStringLiteral("Item ") + i.cProd;
        i.qCom = QString::fromLatin1(qcom);
        i.vProd = QString::fromLatin1(vprod);
        i.uCom = QString::fromLatin1(ucom);
        return i;
    }
    // Nota com a caixa vinculada (2 por 240,00) e um item pendente.
    int Nota(int numero = 900)
    {
        TNotaFornecedor n;
        n.numero = numero;
        n.itens = {Item("CX", "2.0000", "240.00"), Item("NOVO", "1.0000", "5.00", "UN")};
        const TRetornoEntradaXml r = Importa(n);
        // EXPECT and not ASSERT: the fatal macros of GoogleTest return without a value and cannot
        // be used in a function that returns int. After a failed import the test goes on with
        // whatever ID came back.
        EXPECT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
        return r.ID;
    }
    int IDItem(int entrada, const char* cprod)
    {
        return Conta(QStringLiteral("SELECT ID FROM ENTRADA_XML_ITENS WHERE ID_ENTRADA = %1 AND CPROD_EXT = '%2'")
                         .arg(entrada)
                         .arg(QString::fromLatin1(cprod)));
    }
    // Snapshot of an item row as product|ignored|factor|quantity|cost, so one comparison covers
    // the whole state. COALESCE is needed because in SQL joining a NULL gives NULL, and a pending
    // item would lose the entire text.
    QString Linha(int item)
    {
        return Texto(QStringLiteral("SELECT COALESCE(ID_PRODUTO, 0) || '|' || COALESCE(IGNORADO, FALSE) || '|' || "
                                    "FATOR || '|' || QTD || '|' || CUSTO FROM ENTRADA_XML_ITENS WHERE ID = %1")
                         .arg(item));
    }
    // Reads the factor remembered in the supplier link, which is separate from the factor in the
    // item row. The other variables exist because buscaVinculo fills them too; their values are
    // discarded.
    Currency FatorDoVinculo(const QString& cprod)
    {
        int id = 0;
        Currency fator, vUnCom;
        QString uCom;
        NovoProdutoVinculoModel()->buscaVinculo(CnpjFornecedor, cprod, id, fator, vUnCom, uCom);
        return fator;
    }
};

// Follows the factor in its two places, the item row and the supplier link. The item value stays
// at 240.00 throughout, so quantity and unit cost must move in opposite directions.
TEST_F(EntradaXmlItens, FracionaERestauraGuardamOFatorNoVinculo)
{
    const int entrada = Nota();
    const int item = IDItem(entrada, "CX");
    auto m = NovoEntradaXmlItemModel();

    // Zero is refused before anything is calculated, since the unit cost is divided by a quantity
    // that the factor multiplies.
    EXPECT_FALSE(m->fraciona(item, Currency()));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O fator do fracionamento tem de ser maior que zero!")});

    ASSERT_TRUE(m->fraciona(item, C("12")));
    TItemEntradaXml i;
    ASSERT_TRUE(m->leItem(item, i));
    // 2 boxes x 12 = 24 units, and 240.00 / 24 = 10 each. The same 12 must also reach the link,
    // where the next note from this supplier can find it.
    EXPECT_EQ(i.Fator, C("12"));
    EXPECT_EQ(i.Qtd, C("24"));
    EXPECT_EQ(i.Custo, C("10"));
    EXPECT_EQ(FatorDoVinculo(QStringLiteral("CX")), C("12"));

    // Restoring is going back to factor 1: 2 x 1 = 2 units and 240.00 / 2 = 120 each. The link
    // must return to 1 as well, or it would keep the old 12.
    ASSERT_TRUE(m->restaura(item));
    ASSERT_TRUE(m->leItem(item, i));
    EXPECT_EQ(i.Fator, C("1"));
    EXPECT_EQ(i.Qtd, C("2"));
    EXPECT_EQ(i.Custo, C("120"));
    EXPECT_EQ(FatorDoVinculo(QStringLiteral("CX")), C("1"));

    // Pendente: o fator fica só no item; o vínculo nasce depois sem ele.
    const int novo = IDItem(entrada, "NOVO");
    ASSERT_TRUE(m->fraciona(novo, C("6")));
    const int outro = Produto(QStringLiteral("OUTRO"), C("10"));
    ASSERT_TRUE(m->vincula(novo, outro));
    EXPECT_EQ(FatorDoVinculo(QStringLiteral("NOVO")), C("1"));
    // Linking sets the product but leaves the item's fractioning alone: 1 x 6 = 6 units remain,
    // although the new link holds factor 1.
    ASSERT_TRUE(m->leItem(novo, i));
    EXPECT_EQ(i.IDProduto, outro);
    EXPECT_EQ(i.Qtd, C("6"));
}

// An item has its own state in the note, and the supplier has memories of linked and ignored
// codes. The steps run in sequence on the same item, each starting from the state left by the
// previous one, so their order matters.
TEST_F(EntradaXmlItens, VinculaIgnoraEDesvinculaComAsMemoriasDoFornecedor)
{
    const int entrada = Nota();
    const int novo = IDItem(entrada, "NOVO");
    auto m = NovoEntradaXmlItemModel();
    auto v = NovoProdutoVinculoModel();

    // Product 0 counts as not informed and is stopped before the item is looked up. The next call
    // has a valid product but an item ID that does not exist, which gives the other warning.
    EXPECT_FALSE(m->vincula(novo, 0));
    EXPECT_FALSE(m->vincula(novo + 1000, caixa));
    EXPECT_EQ(dialogos.Avisos(), (QStringList{QStringLiteral("Informe o item e o produto para vincular!"),
                                              QStringLiteral("Este item não foi encontrado!")}));

    ASSERT_TRUE(m->ignora(novo, true));
    EXPECT_TRUE(v->ignorado(CnpjFornecedor, QStringLiteral("NOVO")));
    // Ignoring is enough to settle an item: CX is linked and NOVO is ignored, so nothing is
    // pending even though NOVO has no product.
    EXPECT_EQ(m->pendentes(entrada), 0);
    // Vincular tira a marca do item, mas a memória de ignorado fica.
    ASSERT_TRUE(m->vincula(novo, caixa));
    // Sections 0 to 1 keep just the product and the ignored mark, leaving factor, quantity and
    // cost out of the comparison.
    EXPECT_EQ(Linha(novo).section(QLatin1Char('|'), 0, 1), QStringLiteral("%1|FALSE").arg(caixa));
    EXPECT_TRUE(v->ignorado(CnpjFornecedor, QStringLiteral("NOVO")));
    EXPECT_EQ(v->idProduto(CnpjFornecedor, QStringLiteral("NOVO")), caixa);
    // Undoing the ignore is what clears the supplier memory. The link created above is not
    // affected, as the next step shows.
    ASSERT_TRUE(m->ignora(novo, false));
    EXPECT_FALSE(v->ignorado(CnpjFornecedor, QStringLiteral("NOVO")));

    // Desvincular só o item mantém o de-para; esquecer o apaga.
    ASSERT_TRUE(m->desvincula(novo, false));
    EXPECT_EQ(v->idProduto(CnpjFornecedor, QStringLiteral("NOVO")), caixa);
    // The item is pending again because it has neither a product nor the ignored mark, even with
    // the link still remembered for the supplier.
    EXPECT_EQ(m->pendentes(entrada), 1);
    // Linked again so that the next call has a product to remove, this time together with the
    // supplier link.
    ASSERT_TRUE(m->vincula(novo, caixa));
    ASSERT_TRUE(m->desvincula(novo, true));
    EXPECT_EQ(v->idProduto(CnpjFornecedor, QStringLiteral("NOVO")), 0);
}

// Once the note is in stock, each of the five operations must return false, give the same single
// warning and leave both the item row and the supplier memories as they were.
TEST_F(EntradaXmlItens, NotaNoEstoqueRecusaTodaMudancaNosItens)
{
    const int entrada = Nota();
    const int item = IDItem(entrada, "CX");
    auto m = NovoEntradaXmlItemModel();
    // NOVO is ignored first so that no item is pending when the note enters the stock.
    ASSERT_TRUE(m->ignora(IDItem(entrada, "NOVO"), true));
    ASSERT_TRUE(NovoEntradaXmlModel()->adicionaEstoque(entrada));
    // Taken after the stock entry, so a difference found at the end can come only from the calls
    // that should have been refused.
    const QString antes = Linha(item);
    dialogos.Limpa();

    // A product other than the one already linked; linking to the same one would leave the row
    // equal and hide a change.
    const int outro = Produto(QStringLiteral("OUTRO"), C("10"));
    // Each case carries its name for the failure message. The lambdas capture by reference and run
    // inside this test, while m, item and outro are still alive.
    const struct {
        const char* nome;
        std::function<bool()> op;
    } casos[] = {
        {"vincula", [&] { return m->vincula(item, outro); }},
        {"desvincula", [&] { return m->desvincula(item, true); }},
        {"ignora", [&] { return m->ignora(item, true); }},
        {"fraciona", [&] { return m->fraciona(item, C("12")); }},
        {"restaura", [&] { return m->restaura(item); }},
    };
    for (const auto& c : casos) {
        // Cleared on each round so the list compared below holds the warnings of one operation
        // alone.
        dialogos.Limpa();
        EXPECT_FALSE(c.op()) << c.nome;
        EXPECT_EQ(dialogos.Avisos(), QStringList{AvisoNoEstoque}) << c.nome;
    }
    EXPECT_EQ(Linha(item), antes);
    // The row is not enough: desvincula with true would erase the supplier link and ignora would
    // record the code as ignored, both outside the item.
    EXPECT_EQ(NovoProdutoVinculoModel()->idProduto(CnpjFornecedor, QStringLiteral("CX")), caixa);
    EXPECT_FALSE(NovoProdutoVinculoModel()->ignorado(CnpjFornecedor, QStringLiteral("CX")));
}

// The sale price is the item's unit cost plus the margin, written to the product. Fractioning by
// 12 first gives a cost of 10, which keeps the sums easy to follow.
TEST_F(EntradaXmlItens, AjustaVendaPelaMargemComAuditoria)
{
    const int entrada = Nota();
    const int item = IDItem(entrada, "CX");
    auto m = NovoEntradaXmlItemModel();
    ASSERT_TRUE(m->fraciona(item, C("12"))); // custo 10
    int ajustados = -1;

    // Item 0 stands for the whole note. The counter begins at -1, so reading 0 afterwards shows
    // that it is written even when the call is refused.
    EXPECT_FALSE(m->ajustaVenda(entrada, 0, C("-1"), ajustados));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A margem de lucro não pode ser negativa!")});
    EXPECT_EQ(ajustados, 0);

    ASSERT_TRUE(m->ajustaVenda(entrada, 0, C("30"), ajustados));
    EXPECT_EQ(ajustados, 1); // o pendente não tem produto
    // 10 + 30% = 13. The margin used is also saved as the product's LUCRO, so price and margin
    // stay in agreement.
    EXPECT_EQ(Valor(QStringLiteral("SELECT VENDA FROM PRODUTOS WHERE ID = %1").arg(caixa)), C("13"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT LUCRO FROM PRODUTOS WHERE ID = %1").arg(caixa)), C("30"));
    // The audit keeps the values as text, with a decimal comma and four places. It is read here
    // because just one price change has been made so far, and the query does not filter by
    // product.
    EXPECT_EQ(Texto(QStringLiteral("SELECT VALOR_ANTIGO || '>' || VALOR_NOVO FROM AUDITORIA WHERE CAMPO = 'VENDA'")),
              QStringLiteral("200,0000>13,0000"));

    // With an item ID the adjustment is limited to that item. A zero margin is accepted, unlike a
    // negative one, and makes the sale price equal to the cost of 10.
    ASSERT_TRUE(m->ajustaVenda(entrada, item, Currency(), ajustados));
    EXPECT_EQ(ajustados, 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT VENDA FROM PRODUTOS WHERE ID = %1").arg(caixa)), C("10"));
    // Custo zero fica de fora.
    banco.Executa(QStringLiteral("UPDATE ENTRADA_XML_ITENS SET CUSTO = 0 WHERE ID = %1").arg(item));
    // Having nothing to adjust is not a failure: the call returns true with a count of 0, and a
    // zero cost never turns into a zero price.
    ASSERT_TRUE(m->ajustaVenda(entrada, 0, C("50"), ajustados));
    EXPECT_EQ(ajustados, 0);
}

// Creates a product from a pending item and links it in the same step. The product takes its unit,
// cost, price and supplier from the item and its note.
TEST_F(EntradaXmlItens, CadastraProdutoDoItemEVincula)
{
    // Used by the price expected in the table below: 5 + 50% = 7.5 and 1 + 50% = 1.5.
    Config->SetMargemPadrao(C("50"));
    const int entrada = Nota();
    const int novo = IDItem(entrada, "NOVO");
    auto m = NovoEntradaXmlItemModel();
    int produto = -1;
    // Já vinculado: recusa.
    EXPECT_FALSE(m->cadastraProduto(IDItem(entrada, "CX"), produto));
    EXPECT_EQ(produto, 0);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Este item já está vinculado a um produto. Desvincule "
                                                            "antes de cadastrar um novo.")});

    // Fator 1: a unidade da nota; fracionado: "UN". Venda = custo + margem padrão.
    const struct {
        const char* fator;
        const char* unidade;
        const char* custo;
        const char* venda;
    } casos[] = {{"1", "PCT", "5", "7.5"}, {"5", "UN", "1", "1.5"}};
    // The item comes with UN, the same unit a fractioned item receives. Changing it to PCT makes
    // the two cases distinguishable.
    banco.Executa(QStringLiteral("UPDATE ENTRADA_XML_ITENS SET UCOM_EXT = 'PCT' WHERE ID = %1").arg(novo));
    for (const auto& c : casos) {
        // The value of the item is 5.00 for 1 unit: factor 1 keeps the cost at 5, and factor 5
        // gives 5 units at 1 each.
        ASSERT_TRUE(m->fraciona(novo, C(c.fator)));
        ASSERT_TRUE(m->cadastraProduto(novo, produto)) << c.fator;
        ASSERT_GT(produto, 0);
        EXPECT_EQ(Texto(QStringLiteral("SELECT UCOM FROM PRODUTOS WHERE ID = %1").arg(produto)),
                  QString::fromLatin1(c.unidade))
            << c.fator;
        EXPECT_EQ(Valor(QStringLiteral("SELECT CUSTO FROM PRODUTOS WHERE ID = %1").arg(produto)), C(c.custo));
        EXPECT_EQ(Valor(QStringLiteral("SELECT VENDA FROM PRODUTOS WHERE ID = %1").arg(produto)), C(c.venda));
        // Registering does not move stock; the product starts at zero although the note already
        // brings a quantity.
        EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto)), Currency());
        EXPECT_EQ(Conta(QStringLiteral("SELECT ID_FORNECEDOR FROM PRODUTOS WHERE ID = %1").arg(produto)),
                  Conta(QStringLiteral("SELECT ID_FORNECEDOR FROM ENTRADA_XML WHERE ID = %1").arg(entrada)));
        EXPECT_EQ(Conta(QStringLiteral("SELECT ID_PRODUTO FROM ENTRADA_XML_ITENS WHERE ID = %1").arg(novo)), produto);
        EXPECT_EQ(NovoProdutoVinculoModel()->idProduto(CnpjFornecedor, QStringLiteral("NOVO")), produto);
        // Returns the item to pending, since a linked item would be refused on the next round, and
        // erases the supplier link created by this one.
        ASSERT_TRUE(m->desvincula(novo, true));
    }
}

// --- controlador ------------------------------------------------------------

TEST_F(EntradaXmlItens, RelatorioDaImportacaoDeVariosArquivos)
{
    // One good note, one issued by the store's own CNPJ and one repeating the first. The last two
    // must be refused without preventing the first from being imported.
    TNotaFornecedor boa;
    boa.numero = 10;
    TNotaFornecedor propria;
    propria.numero = 11;
    propria.emitente = CnpjLoja;
    const QString a = Arquivo(QStringLiteral("a.xml"), XmlNota(boa));
    const QString b = Arquivo(QStringLiteral("b.xml"), XmlNota(propria));
    // Same content as a.xml under another name: the repetition is recognised by the note, not by
    // the file. It depends on a.xml coming first in the list.
    const QString c = Arquivo(QStringLiteral("c.xml"), XmlNota(boa));

    dialogos.RespondeArquivos({a, b, c}).RespondeConfirma(true);
    // One imported file is enough for a true return, and the refusals go into the same success
    // report.
    EXPECT_TRUE(NovoEntradaXmlController()->Importa());
    const QList<TDialogoRegistrado> sucessos = dialogos.DoTipo(TTipoDialogo::Sucesso);
    ASSERT_EQ(sucessos.size(), 1);
    const QStringList linhas = sucessos[0].Texto.split(QStringLiteral("\r\n"));
    ASSERT_GE(linhas.size(), 6);
    // Report layout: totals, a blank line, one line per file in the order chosen, another blank
    // line and then the count of notes with pending items.
    EXPECT_EQ(linhas[0], QStringLiteral("1 importado(s), 2 recusado(s) de 3 arquivo(s)."));
    EXPECT_TRUE(linhas[1].isEmpty());
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("OK     a.xml: "))) << linhas[2].toStdString();
    EXPECT_TRUE(linhas[3].startsWith(QStringLiteral("RECUSADO  b.xml: "))) << linhas[3].toStdString();
    EXPECT_TRUE(linhas[4].startsWith(QStringLiteral("RECUSADO  c.xml: "))) << linhas[4].toStdString();
    EXPECT_TRUE(linhas[5].isEmpty());
    EXPECT_TRUE(linhas[6].startsWith(QStringLiteral("1 nota(s) com item PENDENTE.")));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML")), 1);

    // Nada importado: aviso, não sucesso.
    dialogos.Limpa();
    // The same note is already stored by now, so the single file is refused and the total imported
    // is zero.
    dialogos.RespondeArquivos({c}).RespondeConfirma(true);
    EXPECT_FALSE(NovoEntradaXmlController()->Importa());
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Sucesso).isEmpty());
    ASSERT_EQ(dialogos.DoTipo(TTipoDialogo::Aviso).size(), 1);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Aviso)[0].Titulo, QStringLiteral("Importar XMLs de compra"));

    // Recusar a confirmação não importa nada.
    dialogos.Limpa();
    dialogos.RespondeArquivos({a}).RespondeConfirma(false);
    EXPECT_FALSE(NovoEntradaXmlController()->Importa());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML")), 1);
}

TEST_F(EntradaXmlItens, ExcluirNotaNoEstoqueAvisaENaoExclui)
{
    const int entrada = Nota();
    ASSERT_TRUE(NovoEntradaXmlItemModel()->ignora(IDItem(entrada, "NOVO"), true));
    dialogos.RespondeConfirma(true).RespondeConfirma(true);
    ASSERT_TRUE(NovoEntradaXmlController()->AdicionaEstoque(entrada));
    dialogos.Limpa();
    // The user agrees to delete, so the refusal comes from the note being in stock and not from
    // the answer.
    dialogos.RespondeConfirma(true);
    EXPECT_FALSE(NovoEntradaXmlController()->Exclui(entrada));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("A entrada não foi excluída.\r\n\r\nConfira se ela já deu entrada no estoque — "
                                         "nesse caso, estorne primeiro.")});
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML")), 1);
    // Estorno recusado na confirmação: nada muda.
    dialogos.Limpa();
    dialogos.RespondeConfirma(false);
    EXPECT_FALSE(NovoEntradaXmlController()->EstornaEstoque(entrada));
    EXPECT_TRUE(Booleano(QStringLiteral("SELECT IMPORTADO FROM ENTRADA_XML WHERE ID = %1").arg(entrada)));
}

// --- telas --------------------------------------------------------------------

class THostTela : public IJanelaTeclado {
public:
    // The keyboard asks the host which screen is open and which frame receives the key. This
    // stand-alone host answers from these two fields, and the tests choose them before handing it
    // over.
    TTelaId Tela = TTelaId::EntradaXmlItens;
    QWidget* Frame = nullptr;
    TTelaId TelaAtual() override { return Tela; }
    QWidget* FrameAtual() override { return Frame; }
    bool Logado() override { return true; }
    bool EnterAtivo() override { return true; }
    // Navigation requests are accepted and dropped, so a key that would change screen has no
    // effect here.
    void SetTelaVoltar(TTelaId) override {}
    void AbreTela(TTelaId) override {}
    void MostraInicio() override {}
    void AtualizaLogin(bool) override {}
    void Fecha() override {}
    void ClicaMenu(const QString&) override {}
};

// Lists the enabled buttons by object name without the btn prefix, in the fixed order of the array
// and not of the screen. Expected texts must follow that order.
QString Habilitados(TImportaEstoqueXmlCadastroView& t)
{
    QStringList l;
    for (TBotao* b : {t.btnVincular, t.btnCadastrar, t.btnDesvincular, t.btnIgnorar, t.btnFracionar, t.btnRestaurar,
                      t.btnIrProduto, t.btnAjustarVenda, t.btnAdicionar, t.btnEstornar})
        if (b->isEnabled()) l << b->objectName().mid(3);
    return l.join(QLatin1Char(' '));
}

// Walks one note through the item screen: ignore, link, fraction, enter stock and reverse. Each
// key acts on the selected row and on the state left by the one before.
TEST_F(EntradaXmlItens, TelaDosItensBotoesETeclas)
{
    const int entrada = Nota();
    QWidget janela;
    TImportaEstoqueXmlCadastroView tela(&janela);
    int buscas = 0;
    // Takes the place of the product search: returns the box at once and counts how many times the
    // screen asked for it.
    tela.EscolheProduto = [&] {
        ++buscas;
        return caixa;
    };
    // Relógio dos botões andando 10 s por leitura: teclas seguidas não caem no
    // intervalo contra clique duplo.
    qint64 relogio = 1;
    for (TBotao* b : tela.findChildren<TBotao*>()) b->SetRelogio([&relogio] { return relogio += 10000; });
    // The note is chosen before Iniciar, and the rows checked below are already loaded when it
    // returns.
    tela.SetID(entrada);
    tela.Iniciar();
    auto host = std::make_unique<THostTela>();
    host->Frame = &tela;
    // The keyboard takes ownership of the host, and host is empty after the move; that is why
    // Frame is set first.
    TQuorTeclado teclado(&janela, std::move(host));

    ASSERT_EQ(tela.BufDados->rowCount(), 2);
    EXPECT_EQ(tela.LabelQtdReg->text(), QStringLiteral("2 item(ns) - 1 PENDENTE(S)"));
    EXPECT_TRUE(tela.LabelTitulo->text().startsWith(QStringLiteral("Nota 900/1   -   ")));
    // Linha 0: a caixa vinculada; linha 1: o pendente.
    EXPECT_EQ(Habilitados(tela), QStringLiteral("Vincular Desvincular Ignorar Fracionar Restaurar IrProduto "
                                                "AjustarVenda Adicionar"));
    VendasTela::PosicionaLinha(tela.DBGridDados, 1);
    // The pending row gains Cadastrar, refused for a linked item, and loses Desvincular and
    // IrProduto, which need a product. Estornar is off in both rows because the note is not in
    // stock.
    EXPECT_EQ(Habilitados(tela), QStringLiteral("Vincular Cadastrar Ignorar Fracionar Restaurar AjustarVenda "
                                                "Adicionar"));
    EXPECT_TRUE(tela.LabelItem->text().contains(QStringLiteral("MEU CADASTRO: item PENDENTE")));

    // F6 no pendente pergunta e ignora; de novo, desfaz sem perguntar.
    dialogos.RespondeConfirma(true);
    ASSERT_TRUE(teclado.Executa(TTecla::F6));
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    EXPECT_TRUE(Booleano(QStringLiteral("SELECT IGNORADO FROM ENTRADA_XML_ITENS WHERE CPROD_EXT = 'NOVO'")));
    EXPECT_EQ(tela.btnIgnorar->Caption(), QStringLiteral("F6 - Não ignorar"));
    teclado.Executa(TTecla::F6);
    // The dialogs were not cleared, so a total still at 1 means the second F6 asked nothing.
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    EXPECT_FALSE(Booleano(QStringLiteral("SELECT IGNORADO FROM ENTRADA_XML_ITENS WHERE CPROD_EXT = 'NOVO'")));

    // F3 vincula pela busca; F1 fraciona pelo valor digitado.
    teclado.Executa(TTecla::F3);
    EXPECT_EQ(buscas, 1);
    // Row 1 is still selected, so F3 links NOVO and the pending count leaves the label.
    EXPECT_EQ(tela.LabelQtdReg->text(), QStringLiteral("2 item(ns)"));
    VendasTela::PosicionaLinha(tela.DBGridDados, 0);
    dialogos.RespondeValor(C("12"));
    teclado.Executa(TTecla::F1);
    // 2 boxes x 12 = 24, read from the database and not from the grid.
    EXPECT_EQ(Valor(QStringLiteral("SELECT QTD FROM ENTRADA_XML_ITENS WHERE CPROD_EXT = 'CX'")), C("24"));

    // F5 dá entrada: só Ir ao produto, Ajustar venda e Estornar continuam.
    dialogos.RespondeConfirma(true);
    teclado.Executa(TTecla::F5);
    ASSERT_TRUE(tela.NoEstoque());
    EXPECT_TRUE(tela.LabelTitulo->text().endsWith(QStringLiteral("   -   JÁ NO ESTOQUE")));
    EXPECT_EQ(Habilitados(tela), QStringLiteral("IrProduto AjustarVenda Estornar"));
    // The total is compared before and after, because earlier steps already left dialogs recorded.
    const int dialogosAntes = int(dialogos.Dialogos().size());
    // F8 is left out because it is the reversal, allowed in this state and used next. The others
    // must neither open a dialog nor reach the product search.
    for (TTecla t : {TTecla::F1, TTecla::F2, TTecla::F3, TTecla::F5, TTecla::F6, TTecla::F7, TTecla::F10})
        teclado.Executa(t);
    EXPECT_EQ(int(dialogos.Dialogos().size()), dialogosAntes);
    EXPECT_EQ(buscas, 1);

    // F8 estorna e a nota volta a aceitar edição.
    dialogos.RespondeConfirma(true);
    teclado.Executa(TTecla::F8);
    EXPECT_FALSE(tela.NoEstoque());
    EXPECT_TRUE(tela.btnAdicionar->isEnabled());
}

// The list screen follows the stock situation of the selected note and also has to cope with an
// empty result, where no note is selected.
TEST_F(EntradaXmlItens, TelaDaListaBotoesPelaSituacao)
{
    const int entrada = Nota();
    QWidget janela;
    TImportaEstoqueXmlView tela(&janela);
    tela.Iniciar();
    ASSERT_EQ(tela.BufDados->rowCount(), 1);
    EXPECT_EQ(tela.IDAtual(), entrada);
    EXPECT_EQ(tela.LabelQtdReg->text(), QStringLiteral("1 nota(s) encontrada(s)"));
    EXPECT_TRUE(tela.btnItens->isEnabled());
    EXPECT_TRUE(tela.btnExcluir->isEnabled());
    EXPECT_TRUE(tela.LabelTitulo->text().startsWith(QStringLiteral("Entrada de XML no Estoque   -   ")));

    ASSERT_TRUE(NovoEntradaXmlItemModel()->ignora(IDItem(entrada, "NOVO"), true));
    ASSERT_TRUE(NovoEntradaXmlModel()->adicionaEstoque(entrada));
    // The stock entry was made through the model, without the screen knowing; filtering again
    // reloads the row and its buttons.
    tela.btnFiltrarClick();
    EXPECT_FALSE(tela.btnExcluir->isEnabled());
    // Called directly, the handler does not go through the disabled button, so it has to check the
    // situation by itself and leave without even asking for confirmation.
    tela.btnExcluirClick();
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Pelas teclas: F5 com a nota no estoque não faz nada; F4 filtra.
    auto host = std::make_unique<THostTela>();
    // Switches the host from its default, the item screen, to the list, so the keys are handled as
    // those of this screen.
    host->Tela = TTelaId::EntradasXml;
    host->Frame = &tela;
    TQuorTeclado teclado(&janela, std::move(host));
    teclado.Executa(TTecla::F5);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    tela.EditBusca->setText(QStringLiteral("NINGUEM"));
    teclado.Executa(TTecla::F4);
    EXPECT_EQ(tela.BufDados->rowCount(), 0);
    // With no row left, the buttons that act on a note are disabled. Importar stays enabled
    // because it does not depend on a selected note.
    EXPECT_FALSE(tela.btnItens->isEnabled());
    EXPECT_FALSE(tela.btnDanfe->isEnabled());
    EXPECT_TRUE(tela.btnImportar->isEnabled());
}

} // namespace

}  // namespace entrada_xml_itens_test
