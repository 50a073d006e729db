// Pedidos e orçamentos num banco embarcado de verdade: a marca FATURADO que
// segue os itens, o cancelamento com itens abertos e faturados, os filtros da
// lista e o conjunto da impressão.
#include "widgets/QuorRelatorio.h"
#include "issuing/nfe/model.nf_comum.h"
#include "pos/model.caixa_item.h"
#include "pos/model.caixa_movimento.h"
#include "restaurant/controller.faturamento.h"
#include "restaurant/dbo.pedido.h"
#include "restaurant/model.pedido.h"
#include "restaurant/model.item_restaurante.h"
#include "restaurant/restaurante.comum.h"
#include "tests/restaurant/RestauranteTeste.h"

#include <QStandardItemModel>

namespace pedido_model_test {

namespace {

// Fixture shared by these tests. Its helpers go through the models' own salvar instead of writing
// SQL, so each step meets the same checks as the program: operation 1 inserts, and operation 3
// cancels an order or deletes an item. State is then read straight from the tables, so what a
// model returns and what was stored are compared separately.
class PedidoModel : public TesteRestaurante {
protected:
    // Saves an order (tipo 1) or a quote (tipo 0) and returns the ID that salvar writes into id.
    // The check is EXPECT because ASSERT macros cannot be used in a function that returns a value;
    // a test that gets a bad ID here therefore keeps running and fails further on.
    int NovoDoc(int tipo = 1, int cliente = 1)
    {
        auto p = NovoPedido();
        p->SetTIPO(int16_t(tipo));
        p->GetCliente()->SetID(cliente);
        p->GetVendedor()->SetID(1);
        int id = 0;
        EXPECT_TRUE(NovoPedidoModel()->DefinirOperacao(1).DefinirPedido(p).salvar(id));
        return id;
    }
    // Adds one line to the order through DONO. valor is the unit price, so Item(p, "2", "100")
    // adds 200 to the order.
    int Item(int pedido, const char* qtd = "1", const char* valor = "10")
    {
        auto i = NovoItemRestaurante(TTipoItemRestaurante::Pedido);
        i->SetDONO(pedido);
        i->GetProduto()->SetID(produto);
        i->GetVendedor()->SetID(1);
        i->SetDESCR(QStringLiteral("item"));
        i->SetQTD(C(qtd));
        i->SetVALOR(C(valor));
        int id = 0;
        EXPECT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->DefinirOperacao(1).DefinirItem(i).salvar(id));
        return id;
    }
    // Sends just the item's ID. The order to update and the figures in the audit entry have to
    // come from the stored row.
    bool Exclui(int item)
    {
        auto i = NovoItemRestaurante(TTipoItemRestaurante::Pedido);
        i->SetID(item);
        return NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->DefinirOperacao(3).DefinirItem(i).salvar();
    }
    // Returns salvar's answer unchecked, because some tests expect the cancellation to be refused.
    bool Cancela(int pedido)
    {
        auto p = NovoPedido();
        p->SetID(pedido);
        return NovoPedidoModel()->DefinirOperacao(3).DefinirPedido(p).salvar();
    }
    // Condenses the order into "ATIVO|FATURADO|has DATA_BAIXA". Open is "true|false|false", billed
    // is "true|true|true" and cancelled is "false|false|true", since cancelling fills the date
    // too. An ID with no row gives an empty string, because value(0) on an empty list returns a
    // default one.
    QString Estado(int pedido)
    {
        return Linhas(QStringLiteral("SELECT ATIVO, FATURADO, DATA_BAIXA IS NOT NULL FROM PEDIDOS WHERE ID = %1").arg(pedido))
            .value(0);
    }
};

TEST_F(PedidoModel, DadoNovoEConferencias)
{
    auto p = NovoPedido();
    EXPECT_EQ(p->GetTIPO(), 1);
    // A new document starts as type 1, and 2 is not accepted as a type: the getter still answers
    // 1. Type 0, set next, is the quote.
    p->SetTIPO(2);
    EXPECT_EQ(p->GetTIPO(), 1);
    p->SetTIPO(0);
    EXPECT_EQ(p->GetTIPO_DESCR(), QStringLiteral("Orçamento"));
    // The third row repeats the missing customer under operation 2, so the check is not tied to
    // inserting.
    const struct {
        int cliente, vendedor, operacao;
        const char* aviso;
    } casos[] = {
        {0, 1, 1, "Informe o cliente do pedido!"},
        {1, 0, 1, "Informe o vendedor do pedido!"},
        {0, 1, 2, "Informe o cliente do pedido!"},
    };
    for (const auto& c : casos) {
        // The warnings are compared as a whole list, so those of the previous case must be cleared
        // or the second pass would find two.
        dialogos.Limpa();
        auto d = NovoPedido();
        d->GetCliente()->SetID(c.cliente);
        d->GetVendedor()->SetID(c.vendedor);
        EXPECT_FALSE(NovoPedidoModel()->DefinirOperacao(c.operacao).DefinirPedido(d).salvar());
        EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
    }
    // The three refused saves must leave no row behind. This also makes the next order the only
    // one in the table.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 0);
    // Terminal e usuário são os da estação.
    auto d = NovoPedido();
    d->GetCliente()->SetID(1);
    d->GetVendedor()->SetID(1);
    // 77 is set on purpose and must not survive: the row below shows PDV 3, so the model stores
    // the station's terminal over whatever the caller supplied.
    d->SetPDV(77);
    int id = 0;
    ASSERT_TRUE(NovoPedidoModel()->DefinirOperacao(1).DefinirPedido(d).salvar(id));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT TIPO, PDV, ID_USUARIO, ATIVO, FATURADO FROM PEDIDOS")),
              QStringList{QStringLiteral("1|3|1|true|false")});
    auto lido = NovoPedidoModel()->find(id);
    EXPECT_EQ(lido->GetID(), id);
    EXPECT_EQ(lido->GetCliente()->GetID(), 1);
    // An ID that does not exist yields an object with ID 0, not a null pointer; callers can test
    // GetID() directly.
    EXPECT_EQ(NovoPedidoModel()->find(id + 50)->GetID(), 0);
    // Item sem pedido.
    dialogos.Limpa();
    // DONO is left unset while product, seller and quantity are filled in, so the missing order is
    // what triggers the warning.
    auto i = NovoItemRestaurante(TTipoItemRestaurante::Pedido);
    i->GetProduto()->SetID(produto);
    i->GetVendedor()->SetID(1);
    i->SetQTD(C("1"));
    EXPECT_FALSE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->DefinirOperacao(1).DefinirItem(i).salvar());
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe o pedido do item!")});
}

// The rule traced here: an order is billed when it has at least one billed item and no open item
// left. The mark is recomputed both when an item is billed and when one is deleted, which is why
// each step is followed by a look at Estado.
TEST_F(PedidoModel, FaturadoSegueOsItens)
{
    const int p = NovoDoc();
    const int a = Item(p);
    EXPECT_EQ(Estado(p), QStringLiteral("true|false|false"));
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->faturar(a));
    EXPECT_EQ(Estado(p), QStringLiteral("true|true|true"));
    // Billing the same item twice is refused, so one consumption cannot be charged two times.
    EXPECT_FALSE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->faturar(a));
    // Faturado, não recebe item novo: o cobrado sairia de novo como devido.
    dialogos.Limpa();
    auto novo = NovoItemRestaurante(TTipoItemRestaurante::Pedido);
    novo->SetDONO(p);
    novo->GetProduto()->SetID(produto);
    novo->GetVendedor()->SetID(1);
    novo->SetQTD(C("1"));
    EXPECT_FALSE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->DefinirOperacao(1).DefinirItem(novo).salvar());
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    // The text is compared up to "em" because what follows depends on when the order was billed.
    EXPECT_TRUE(dialogos.Avisos().at(0).startsWith(QStringLiteral("O pedido nº %1 já foi faturado em ").arg(p)))
        << dialogos.Avisos().at(0).toStdString();
    EXPECT_EQ(Estado(p), QStringLiteral("true|true|true"));
    // The refused item must not have been stored: the count is still the one billed line.
    EXPECT_EQ(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->Count(p), 1);
    // Faturado em parte: excluir o último aberto deixa faturado.
    const int p2 = NovoDoc();
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->faturar(Item(p2)));
    EXPECT_EQ(Estado(p2), QStringLiteral("true|true|true"));
    const int p3 = NovoDoc();
    const int a3 = Item(p3);
    const int b = Item(p3);
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->faturar(a3));
    // One of two items is billed, so the order stays open and DATA_BAIXA stays empty.
    EXPECT_EQ(Estado(p3), QStringLiteral("true|false|false"));
    ASSERT_TRUE(Exclui(b)); // excluir o último aberto com faturado: faturado
    EXPECT_EQ(Estado(p3), QStringLiteral("true|true|true"));
    EXPECT_EQ(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->Count(p3), 1);
    // Pedido sem faturados: excluir o último deixa aberto e vazio.
    const int q = NovoDoc();
    ASSERT_TRUE(Exclui(Item(q)));
    // Having no open items is not enough to be billed. With nothing charged, the emptied order
    // stays open and can still receive items.
    EXPECT_EQ(Estado(q), QStringLiteral("true|false|false"));
    EXPECT_EQ(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->Count(q), 0);
    // Two entries for the two deletions in this test; the inserts and the billings add none. The
    // oldest comes first, so position 0 belongs to p3.
    EXPECT_EQ(Auditoria().size(), 2);
    EXPECT_TRUE(Auditoria().at(0).startsWith(QStringLiteral("PEDIDO_ITENS|EXCLUSÃO|1,0000 x R$ 10,00 = R$ 10,00|\u2014|Item "
                                                            "excluído do pedido nº %1: 10 - ITEM").arg(p3)));
}

// One of three items is billed, which leaves the order open and so still cancellable. Cancelling
// drops the two open items and keeps the billed one, because that one has already been charged.
TEST_F(PedidoModel, CancelamentoComItensAbertosEFaturados)
{
    const int p = NovoDoc();
    Item(p, "1", "10");
    Item(p, "2", "10");
    const int c = Item(p, "1", "7.5");
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->faturar(c));
    ASSERT_TRUE(Cancela(p));
    EXPECT_EQ(Estado(p), QStringLiteral("false|false|true"));
    // Ordered by ID, the rows follow the order of insertion: the two open items lose ATIVO, and
    // the third keeps both marks.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ATIVO, FATURADO FROM PEDIDO_ITENS ORDER BY ID")),
              (QStringList{"false|false", "false|false", "true|true"}));
    // The whole list is compared, so the cancellation leaves a single entry and the dropped items
    // get none of their own. The customer's name in the expected text is replaced with the one
    // stored for customer 1, so the test does not depend on how that record is named.
    EXPECT_EQ(Auditoria(), QStringList{QStringLiteral("PEDIDOS|CANCELAMENTO|ATIVO|CANCELADO|Pedido nº %1 de CONSUMIDOR "
                                                      "FINAL cancelado")
                                           .arg(p)}
                               .mid(0, 1)
                               .replaceInStrings(QStringLiteral("CONSUMIDOR FINAL"),
                                                 Linhas(QStringLiteral("SELECT RAZAO FROM CLIENTES WHERE ID = 1")).value(0)));
    QStandardItemModel lista;
    // Arguments are type 1, situation 3 (cancelled), customer 0 (no filter) and a period of one
    // day. The date comes from the company's clock, not the test machine's.
    NovoPedidoModel()->get(lista, 1, 3, 0, NFComum::AgoraNaUFDaEmpresa().date(), NFComum::AgoraNaUFDaEmpresa().date());
    ASSERT_EQ(lista.rowCount(), 1);
    EXPECT_EQ(RestauranteComum::Texto(lista, 0, "SITUACAO"), QStringLiteral("CANCELADO"));
    EXPECT_EQ(RestauranteComum::Inteiro(lista, 0, "QTD_ITENS"), 1);
    // Of 10 + 20 + 7.50, just the billed 7.50 remains in the total, since the dropped items no
    // longer count.
    EXPECT_EQ(RestauranteComum::Dinheiro(lista, 0, "TOTAL"), C("7.5"));
    // Cancelar de novo (ou um pedido faturado) não muda nada nem audita.
    dialogos.Limpa();
    EXPECT_FALSE(Cancela(p));
    EXPECT_EQ(dialogos.Avisos().size(), 1);
    const int f = NovoDoc();
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->faturar(Item(f)));
    EXPECT_FALSE(Cancela(f));
    EXPECT_EQ(Estado(f), QStringLiteral("true|true|true"));
    // Still the one entry from the first cancellation: neither refused attempt was audited.
    EXPECT_EQ(Auditoria().size(), 1);
}

// One document for each situation, plus a quote and a second customer, so that each filter has
// something to leave out.
TEST_F(PedidoModel, ListaPorTipoSituacaoClienteEPeriodo)
{
    const int cliente2 = Insere(QStringLiteral("INSERT INTO CLIENTES (INDIEDEST, RAZAO, UF, ATIVO) VALUES (9, 'ZECA', "
                                               "'PR', TRUE) RETURNING ID"));
    const int aberto = NovoDoc();
    const int faturado = NovoDoc(1, cliente2);
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->faturar(Item(faturado)));
    const int cancelado = NovoDoc();
    ASSERT_TRUE(Cancela(cancelado));
    const int orcamento = NovoDoc(0);
    // Moves the open order 40 days back. It then falls inside the period that starts 60 days ago
    // and outside the one that starts today, which is what separates the two date checks below.
    banco.Executa(QStringLiteral("UPDATE PEDIDOS SET DATA = DATEADD(-40 DAY TO CURRENT_DATE) WHERE ID = %1").arg(aberto));
    const QDate hoje = NFComum::AgoraNaUFDaEmpresa().date();
    // Runs the list into a fresh model and keeps the IDs in the order returned, so the comparisons
    // check the sorting as well as the filter.
    auto ids = [&](int tipo, int situacao, int cliente, QDate inicio) {
        QStandardItemModel d;
        NovoPedidoModel()->get(d, tipo, situacao, cliente, inicio, hoje);
        QList<int> r;
        for (int l = 0; l < d.rowCount(); ++l) r << RestauranteComum::Inteiro(d, l, "ID");
        return r;
    };
    const QDate antes = hoje.addDays(-60);
    // Zero in situation and customer means no filter. The newest document comes first, and the
    // quote is absent because the type is always applied.
    EXPECT_EQ(ids(1, 0, 0, antes), (QList<int>{cancelado, faturado, aberto}));
    // Situations 1, 2 and 3 select open, billed and cancelled in turn; each must return exactly
    // one document.
    EXPECT_EQ(ids(1, 1, 0, antes), QList<int>{aberto});
    EXPECT_EQ(ids(1, 2, 0, antes), QList<int>{faturado});
    EXPECT_EQ(ids(1, 3, 0, antes), QList<int>{cancelado});
    EXPECT_EQ(ids(1, 0, cliente2, antes), QList<int>{faturado});
    EXPECT_EQ(ids(1, 0, 0, hoje), (QList<int>{cancelado, faturado}));
    EXPECT_EQ(ids(0, 0, 0, antes), QList<int>{orcamento});
}

TEST_F(PedidoModel, ConjuntoDaImpressao)
{
    // The issuer's document on the printout is taken from the configuration, so it has to be set
    // before getImpressao runs.
    Config->SetCNPJ(QStringLiteral("11222333000181"));
    const int cliente = Insere(QStringLiteral(
        "INSERT INTO CLIENTES (INDIEDEST, RAZAO, CPF, LOGRADOURO, UF, ATIVO) VALUES (9, 'ZECA', '12345678909', "
        "' RUA A ', 'PR', TRUE) RETURNING ID"));
    // A quote with lines of 1000, 200 and 34.50. The last one is billed, leaving 1200 of the
    // 1234.50 to receive, and the quote remains open.
    const int p = NovoDoc(0, cliente);
    Item(p, "1", "1000");
    Item(p, "2", "100");
    const int c = Item(p, "1", "34.5");
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->faturar(c));
    QStandardItemModel d;
    NovoPedidoModel()->getImpressao(d, p);
    QStringList nomes;
    for (int i = 0; i < d.columnCount(); ++i) nomes << d.headerData(i, Qt::Horizontal).toString();
    // The names and their order are a contract with the print layout, which binds to these fields.
    // Renaming a column here means changing the layout too.
    EXPECT_EQ(nomes.join(','), QStringLiteral("TITULO,NUMERO,DATA,HORA,SITUACAO,EMISSAO,VENDEDOR,CLIENTE,CLIENTE_DOC,"
                                              "CLIENTE_ENDER,CLIENTE_FONE,ITEM,CODIGO,DESCR,QTD,VALOR,TOTAL_ITEM,TOTAL,"
                                              "EMISSOR_FANTASIA,EMISSOR_DOC,EMISSOR_LOGR,EMISSOR_NUM,EMISSOR_BAIRRO,"
                                              "EMISSOR_MUNIC,EMISSOR_UF,EMISSOR_FONE"));
    // Counting from zero, position 9 in the header above is CLIENTE_ENDER.
    EXPECT_EQ(CamposImpressaoPedido.at(9).Tamanho, 200);
    // The billed item is printed too, so there are three rows. ASSERT stops the test before cells
    // of missing rows are read.
    ASSERT_EQ(d.rowCount(), 3);
    using RestauranteComum::Texto;
    EXPECT_EQ(Texto(d, 0, "TITULO"), QStringLiteral("ORÇAMENTO"));
    // ITEM is the position within the document, starting at 1, and not the item's ID.
    EXPECT_EQ(Texto(d, 2, "ITEM"), QStringLiteral("3"));
    EXPECT_EQ(Texto(d, 1, "QTD"), QStringLiteral("2,0000"));
    EXPECT_EQ(Texto(d, 0, "TOTAL_ITEM"), QStringLiteral("1.000,00"));
    // O item faturado sai marcado como pago, e o total é o que falta receber.
    EXPECT_EQ(Texto(d, 2, "TOTAL_ITEM"), QStringLiteral("PAGO 34,50"));
    // Read from the last row while the title came from the first: the document's own data is
    // repeated beside each item.
    EXPECT_EQ(Texto(d, 2, "TOTAL"), QStringLiteral("R$ 1.200,00"));
    // One billed item among open ones does not change the situation of the document.
    EXPECT_EQ(Texto(d, 0, "SITUACAO"), QStringLiteral("ABERTO"));
    // CLIENTES holds bare digits and the mask is applied for printing; the issuer's number below
    // is treated the same way.
    EXPECT_EQ(Texto(d, 0, "CLIENTE_DOC"), QStringLiteral("123.456.789-09"));
    // The address was stored with spaces at both ends, and they are trimmed. The empty number
    // leaves no trailing separator.
    EXPECT_EQ(Texto(d, 0, "CLIENTE_ENDER"), QStringLiteral("RUA A"));
    EXPECT_EQ(Texto(d, 0, "EMISSOR_DOC"), QStringLiteral("11.222.333/0001-81"));
    // O modelo "pedido.lrf" do programa liga esses campos.
    const TRelatorioPreparado r = ImpressaoRelatorio().PreparaRelatorio(QStringLiteral("pedido.lrf"), &d, 0, 0);
    QStringList textos;
    for (const auto& pg : r.Paginas)
        for (const auto& item : pg.Itens) textos << item.Texto;
    // contains on a string list compares whole entries, so the label and the amount must come out
    // together in one printed text.
    EXPECT_TRUE(textos.contains(QStringLiteral("Total: R$ 1.200,00"))) << textos.join('|').toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("PAGO 34,50")));
    EXPECT_TRUE(textos.contains(QStringLiteral("ORÇAMENTO Nº %1").arg(p)));
    EXPECT_TRUE(textos.contains(QStringLiteral("1.000,00")));
    // Sem itens ativos: definido e vazio; sem pedido: intocado.
    const int vazio = NovoDoc();
    // d still holds the three rows of the quote. Zero rows afterwards shows that the old content
    // was replaced, while the 26 columns stay defined.
    NovoPedidoModel()->getImpressao(d, vazio);
    EXPECT_EQ(d.rowCount(), 0);
    EXPECT_EQ(d.columnCount(), 26);
    NovoPedidoModel()->getImpressao(d, 9999);
    EXPECT_EQ(d.columnCount(), 26);
}

// A lista soma o que falta receber: nem o faturado, nem o cancelado.
TEST_F(PedidoModel, ListaSomaOQueFaltaReceber)
{
    // Four orders: one open with 6, one with 48 billed and 6 open, one fully billed at 54, and one
    // cancelled with its only item of 9 still open.
    const int aberto = NovoDoc();
    Item(aberto, "1", "6");
    const int parte = NovoDoc();
    const int pago = Item(parte, "1", "48");
    Item(parte, "1", "6");
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->faturar(pago));
    const int faturado = NovoDoc();
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->faturar(Item(faturado, "1", "54")));
    const int cancelado = NovoDoc();
    Item(cancelado, "1", "9");
    ASSERT_TRUE(Cancela(cancelado));
    QStandardItemModel d;
    NovoPedidoModel()->get(d, 1, 0, 0, NFComum::AgoraNaUFDaEmpresa().date(), NFComum::AgoraNaUFDaEmpresa().date());
    QStringList linhas;
    for (int l = 0; l < d.rowCount(); ++l)
        linhas << QStringLiteral("%1|%2|%3")
                      .arg(RestauranteComum::Texto(d, l, "SITUACAO"))
                      .arg(RestauranteComum::Dinheiro(d, l, "TOTAL").ParaTextoBR(2))
                      .arg(RestauranteComum::Dinheiro(d, l, "A_RECEBER").ParaTextoBR(2));
    // Newest first. TOTAL sums the active items, billed or not, while A_RECEBER leaves the billed
    // ones out: the part-billed order shows 48 + 6 = 54 and 6 to receive. The cancelled order
    // shows zero in both because its item was dropped.
    EXPECT_EQ(linhas, (QStringList{"CANCELADO|0,00|0,00", "FATURADO|54,00|0,00", "ABERTO|54,00|6,00",
                                   "ABERTO|6,00|6,00"}));
}

// O pedido faturado no caixa leva o cliente para a venda; a venda limpa
// devolve os itens e o pedido volta a ser aberto.
TEST_F(PedidoModel, FaturadoNoCaixaLevaOClienteEVoltaSeAVendaForLimpa)
{
    // The till is opened on terminal 3, the same number passed to the PDV queries below.
    AbreCaixa(3);
    const int ana = Insere(QStringLiteral("INSERT INTO CLIENTES (INDIEDEST, RAZAO, CPF, UF, ATIVO) VALUES (9, 'ANA PAULA "
                                          "SOUZA', '12345678909', 'PR', TRUE) RETURNING ID"));
    const int p = NovoDoc(1, ana);
    const int a = Item(p, "2", "24");
    const int b = Item(p, "1", "6");
    // Builds the till lines with a fixed price of 6 and quantity 1, whatever the order holds. That
    // is enough here, since this test looks at links, customer and marks and never at amounts.
    auto faturar = [&](int pedido, QList<int> ids) {
        QList<TItemFaturar> itens;
        for (int id : ids) {
            TItemFaturar i;
            i.ID = id;
            i.ID_PRODUTO = produto;
            i.ID_VENDEDOR = 1;
            i.DESCR = QStringLiteral("item do %1").arg(pedido);
            i.VALOR = C("6");
            i.QTD = C("1");
            itens << i;
        }
        return FaturaNoCaixa(TTipoItemRestaurante::Pedido, itens);
    };
    const TResultadoFaturamento r = faturar(p, {a, b});
    EXPECT_EQ(r.Faturados, 2);
    EXPECT_FALSE(r.Parou);
    EXPECT_EQ(Estado(p), QStringLiteral("true|true|true"));
    // The customer of the sale is derived from the orders its lines came from, with no one
    // choosing it at the till.
    EXPECT_EQ(NovoCaixaItemModel()->ClienteDaOrigemPDV(3), ana);
    EXPECT_EQ(NovoCaixaItemModel()->OrigensPDV(3), QStringList{QStringLiteral("pedido nº %1").arg(p)});

    // Um orçamento do consumidor sem cadastro na mesma venda não muda o cliente;
    // outro cliente com cadastro deixa a escolha para quem fecha.
    const int orc = NovoDoc(0);
    faturar(orc, {Item(orc)});
    EXPECT_EQ(NovoCaixaItemModel()->ClienteDaOrigemPDV(3), ana);
    EXPECT_EQ(NovoCaixaItemModel()->OrigensPDV(3),
              (QStringList{QStringLiteral("pedido nº %1").arg(p), QStringLiteral("orçamento nº %1").arg(orc)}));
    const int outro = Insere(QStringLiteral("INSERT INTO CLIENTES (INDIEDEST, RAZAO, UF, ATIVO) VALUES (9, 'ZECA', 'PR', "
                                            "TRUE) RETURNING ID"));
    const int p2 = NovoDoc(1, outro);
    faturar(p2, {Item(p2)});
    // Two different registered customers now share the sale. Zero means that no single customer
    // can be deduced.
    EXPECT_EQ(NovoCaixaItemModel()->ClienteDaOrigemPDV(3), 0);

    // Limpar a venda: tudo volta, e os pedidos voltam a ser abertos.
    NovoCaixaItemModel()->limparPDV(3);
    EXPECT_EQ(Estado(p), QStringLiteral("true|false|false"));
    EXPECT_EQ(Estado(orc), QStringLiteral("true|false|false"));
    // Four items are open again: two from the first order, one from the quote and one from the
    // second order.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITENS WHERE ATIVO = TRUE AND FATURADO = FALSE")),
              QStringList{"4"});
    EXPECT_EQ(NovoCaixaItemModel()->ClienteDaOrigemPDV(3), 0);
}

// A linha faturada de um pedido não muda de quantidade nem de valor no caixa:
// o aviso manda devolvê-la com F3 e o item do pedido continua batendo com a
// linha da venda.
TEST_F(PedidoModel, QuantidadeEValorDaLinhaDoPedidoNaoMudamNoCaixa)
{
    AbreCaixa(3);
    const int p = NovoDoc(1);
    // Two units at 24, the same figures given to the till line below, so that both sides start out
    // equal.
    const int a = Item(p, "2", "24");
    TItemFaturar i;
    i.ID = a;
    i.ID_PRODUTO = produto;
    i.ID_VENDEDOR = 1;
    i.DESCR = QStringLiteral("CERVEJA");
    i.VALOR = C("24");
    i.QTD = C("2");
    ASSERT_EQ(FaturaNoCaixa(TTipoItemRestaurante::Pedido, {i}).Faturados, 1);
    // Insere also serves to run a query that returns one ID, just as it does with INSERT ...
    // RETURNING ID.
    const int linha = Insere(QStringLiteral("SELECT ID FROM CAIXA_ITENS WHERE ID_PEDIDO_ITEM = %1").arg(a));
    ASSERT_GT(linha, 0);
    // Puts the order item and its till line side by side. If either side changed alone, the first
    // two figures would stop matching the next two.
    const QString pedidoContraVenda = QStringLiteral(
        "SELECT I.QTD, I.VALOR, C.QTD, C.VALOR, I.FATURADO FROM CAIXA_ITENS C JOIN PEDIDO_ITENS I ON I.ID = C.ID_PEDIDO_ITEM");
    ASSERT_EQ(Linhas(pedidoContraVenda), QStringList{QStringLiteral("2|24|2|24|true")});
    // Case 0 tries to lower the quantity to 1, and case 1 the price to 20. The trace letter tells
    // which one failed.
    for (int caso = 0; caso < 2; ++caso) {
        SCOPED_TRACE(caso == 0 ? "Q" : "U");
        dialogos.Limpa();
        EXPECT_FALSE(caso == 0 ? NovoCaixaItemModel()->AlteraQuantidade(linha, C("1"))
                               : NovoCaixaItemModel()->AlteraValorUnitario(linha, C("20")));
        ASSERT_EQ(dialogos.Avisos().size(), 1);
        // The warning has to name the order, so the operator knows where the line came from.
        EXPECT_TRUE(dialogos.Avisos().first().contains(QStringLiteral("pedido nº %1").arg(p)))
            << dialogos.Avisos().first().toStdString();
        EXPECT_EQ(Linhas(pedidoContraVenda), QStringList{QStringLiteral("2|24|2|24|true")});
    }
    // 2 x 24 = 48: the stored total of the line was not recalculated either.
    EXPECT_EQ(Valor(QStringLiteral("SELECT SUM(TOTAL) FROM CAIXA_ITENS")), C("48"));
}

// Pedido faturado em parte e cancelado enquanto o item estava no caixa: o
// item que volta sai como os outros abertos dele saíram no cancelamento.
TEST_F(PedidoModel, ItemQueVoltaParaPedidoCanceladoSaiComoOsOutros)
{
    AbreCaixa(3);
    const int p = NovoDoc();
    const int a = Item(p);
    // This second item stays open, which keeps the order from being marked as billed and so lets
    // it be cancelled later.
    Item(p);
    TItemFaturar i;
    i.ID = a;
    i.ID_PRODUTO = produto;
    i.ID_VENDEDOR = 1;
    i.DESCR = QStringLiteral("item");
    i.VALOR = C("10");
    i.QTD = C("1");
    ASSERT_EQ(FaturaNoCaixa(TTipoItemRestaurante::Pedido, {i}).Faturados, 1);
    // The cancellation must come before the sale is cleared. At this point the item at the till is
    // still active and billed, and the other one is dropped.
    ASSERT_TRUE(Cancela(p));
    NovoCaixaItemModel()->limparPDV(3);
    // The returned item loses both marks. Were it to come back active, a cancelled order would
    // hold an open item that nobody could expect to charge.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ATIVO, FATURADO FROM PEDIDO_ITENS ORDER BY ID")),
              (QStringList{"false|false", "false|false"}));
    // Just the ATIVO part is compared: returning the item must not revive the order.
    EXPECT_EQ(Estado(p).left(5), QStringLiteral("false"));
}

// O fechamento do caixa nomeia o consumo ainda não faturado: mesas e
// pedidos com itens abertos (orçamentos, faturados e cancelados não contam).
TEST_F(PedidoModel, ConsumoAbertoParaOFechamento)
{
    // Three units at 12, which gives the R$ 36,00 expected below.
    IncluiMesa(2, "3", "12");
    // The only item of table 3 is billed, so that table must not be listed.
    NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->faturar(IncluiMesa(3, "1", "10"));
    const int ana = Insere(QStringLiteral("INSERT INTO CLIENTES (INDIEDEST, RAZAO, UF, ATIVO) VALUES (9, 'ANA', 'PR', "
                                          "TRUE) RETURNING ID"));
    const int p = NovoDoc(1, ana);
    Item(p, "1", "6");
    // 48 is billed and 6 stays open, so the order must be listed with 6 alone.
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->faturar(Item(p, "1", "48")));
    Item(NovoDoc(0), "1", "99"); // orçamento
    const int cancelado = NovoDoc();
    Item(cancelado);
    ASSERT_TRUE(Cancela(cancelado));
    // Tables come before orders. The count is of lines and not of units: table 2 has three units
    // on one line and shows "1 item(ns)". Its number is padded to two digits.
    EXPECT_EQ(NovoCaixaMovimentoModel()->consumoAberto(),
              (QStringList{QStringLiteral("Mesa 02: 1 item(ns), R$ 36,00"),
                           QStringLiteral("Pedido nº %1 (ANA): 1 item(ns), R$ 6,00").arg(p)}));
}

} // namespace

}  // namespace pedido_model_test
