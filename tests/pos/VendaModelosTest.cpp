// Modelos da venda num banco embarcado de verdade: cabeçalho e reanálise,
// itens, pagamentos e parcelas com multa e juros.
#include "pos/dbo.venda_item.h"
#include "pos/model.pagamento.h"
#include "pos/model.parcela.h"
#include "pos/model.venda.h"
#include "pos/model.venda_item.h"
#include "tests/pos/PosTeste.h"
#include "tests/pos/ValorTeste.h"

#include <QStandardItemModel>
#include <functional>

namespace venda_modelos_test {

namespace {

// Finds the column by its header text, so the assertions don't depend on column order. The row
// must exist because item(linha, c) is dereferenced directly, which is why callers assert
// rowCount() first. A header that isn't found records a failure and gives an empty string.
QString Celula(const QStandardItemModel& d, int linha, const QString& campo)
{
    for (int c = 0; c < d.columnCount(); ++c)
        if (d.headerData(c, Qt::Horizontal).toString() == campo) return TextoCelula(d.item(linha, c)->data(Qt::EditRole));
    ADD_FAILURE() << "campo ausente: " << campo.toStdString();
    return {};
}

// Gives each test an open till on terminal 3 and one product priced at 10. The helpers record
// payments and instalments through the models, but insert items with plain SQL, so a test can set
// up a state the item model would refuse.
class Vendas : public TestePos {
protected:
    int caixa = 0;
    int produto = 0;

    void SetUp() override
    {
        TestePos::SetUp();
        caixa = AbreCaixa(3);
        produto = Produto(QStringLiteral("P1"), Currency(10));
    }
    // The new ID comes back through the last parameter of grava. EXPECT is used because the ASSERT
    // macros need a function returning void, so after a failure the test carries on with whatever
    // is in id.
    int NovaVenda(int cliente = 1)
    {
        int id = 0;
        EXPECT_TRUE(NovoVendaModel()->grava(cliente, 1, 1, caixa, id));
        return id;
    }
    // Writes the row without going through the item model, so none of its limits or merging of
    // equal lines apply. TOTAL isn't in the column list: the database fills it in. The amounts are
    // pasted into the SQL unquoted and therefore need a decimal point, as in "0.3333".
    void Item(int venda, const char* valor, const char* qtd, const char* desconto = "0")
    {
        banco.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, "
                                     "DESCONTO) VALUES (%1, %2, 1, 'ITEM', %3, %4, %5)")
                          .arg(venda)
                          .arg(produto)
                          .arg(QString::fromUtf8(valor), QString::fromUtf8(qtd), QString::fromUtf8(desconto)));
    }
    // A positive parcela takes the instalment receipt path, and zero records an ordinary payment.
    // Neither path reanalyses the sale here; a test that reads the sale's status has to do so
    // itself, as Situacao does.
    int Pagamento(int venda, int forma, const char* valor, int parcela = 0)
    {
        int id = 0;
        if (parcela > 0)
            NovoPagamentoModel()->recebeParcela(venda, caixa, forma, 1, 0, parcela, C(valor), Currency(), Currency(),
                                                Currency(), QString(), id);
        else
            NovoPagamentoModel()->grava(venda, caixa, forma, 1, 0, C(valor), Currency(), QString(), id);
        return id;
    }
    // The default due date is 30 days ahead, so the instalment isn't overdue unless a test passes
    // its own date. The fixed description "1/1" is what the payments list later shows in its
    // PARCELA column.
    int Parcela(int venda, const char* valor, const QDate& venc = HojeNoEstado().addDays(30))
    {
        int id = 0;
        NovoParcelaModel()->grava(venda, 1, 1, QStringLiteral("1/1"), C(valor), venc, id);
        return id;
    }
    // PAGA and ID_TIPO_VENDA are stored columns, so the sale is reanalysed before they are read.
    // The result joins both with a bar, such as "true|1", and is empty if the sale doesn't exist.
    QString Situacao(int venda)
    {
        EXPECT_TRUE(NovoVendaModel()->reanalisa(venda));
        return Linhas(QStringLiteral("SELECT PAGA, ID_TIPO_VENDA FROM VENDAS WHERE ID = %1").arg(venda)).value(0);
    }
};

TEST_F(Vendas, ObjetoVendaNovo)
{
    auto v = NovoVenda();
    EXPECT_EQ(v->GetID(), 0);
    EXPECT_TRUE(v->GetATIVO());
    EXPECT_EQ(v->GetDATA(), HojeNoEstado());
    // ASSERT stops the test here because the next line dereferences the client. A new sale already
    // carries its linked objects, with ID 0 meaning that none was chosen.
    ASSERT_TRUE(v->GetCaixa() && v->GetCliente() && v->GetTipoVenda() && v->GetUsuario());
    EXPECT_EQ(v->GetCliente()->GetID(), 0);
    auto c = NovoCliente();
    v->SetCliente(c);
    // Compares pointers: the setter must keep the very object it was given, not a copy with equal
    // fields.
    EXPECT_EQ(v->GetCliente(), c);
}

TEST_F(Vendas, ReanalisaSituacaoETipo)
{
    // situação esperada "PAGA|TIPO" depois de montar cada venda
    struct TCaso {
        const char* nome;
        std::function<void(int)> monta;
        const char* esperado;
    };
    // Paid means that the payments equal the total exactly: 60 + 40 against 2 x 50 gives "true|1",
    // while 120 against 100 gives "false|4". Type 2 has active instalments, type 3 has a payment
    // of form 90, and type 4 is what remains when the sale doesn't balance. The lambdas capture
    // the fixture by reference and receive the ID of the sale to fill.
    const std::vector<TCaso> casos = {
        {"sem itens", [&](int v) { Pagamento(v, 1, "10"); }, "false|4"},
        {"à vista paga", [&](int v) { Item(v, "50", "2"); Pagamento(v, 1, "60"); Pagamento(v, 3, "40"); }, "true|1"},
        {"paga a mais", [&](int v) { Item(v, "100", "1"); Pagamento(v, 1, "120"); }, "false|4"},
        {"parcelada com entrada",
         [&](int v) { Item(v, "100", "1"); Parcela(v, "70"); Pagamento(v, 1, "30"); }, "false|2"},
        {"parcela recebida não muda o tipo",
         [&](int v) {
             Item(v, "100", "1");
             // The instalment of 70 and the down payment of 30 cover the 100. Once the 70 is
             // received, payments reach 100 and the sale is paid, but it must stay type 2 instead
             // of turning into type 1.
             const int p = Parcela(v, "70");
             Pagamento(v, 1, "30");
             Pagamento(v, 1, "70", p);
         },
         "true|2"},
        {"parcela excluída",
         [&](int v) {
             Item(v, "100", "1");
             // This instalment alone covers the whole sale, so switching it off leaves 100
             // uncovered and the type falls from 2 to 4.
             const int p = Parcela(v, "100");
             NovoParcelaModel()->ativo(p, false);
         },
         "false|4"},
        {"consignada mesmo com outro pagamento",
         [&](int v) {
             Item(v, "100", "1");
             Pagamento(v, 1, "10");
             // A payment of form 90 with value zero is the mark of a consignment sale. It comes
             // after the cash payment because recording an ordinary payment afterwards would
             // delete it.
             Pagamento(v, 90, "0");
         },
         "false|3"},
        {"pagamento desligado não conta",
         [&](int v) {
             Item(v, "100", "1");
             // Left active, this payment would settle the sale as "true|1"; the expected "false|4"
             // shows that inactive payments are left out of the sum.
             const int p = Pagamento(v, 1, "100");
             NovoPagamentoModel()->ativo(p, false);
         },
         "false|4"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case gets its own sale, since items and payments from an earlier case would change
        // the sums.
        const int v = NovaVenda();
        c.monta(v);
        EXPECT_EQ(Situacao(v), QString::fromUtf8(c.esperado));
    }
}

TEST_F(Vendas, ResumosDescobertoEListas)
{
    const int v = NovaVenda();
    Item(v, "100", "1");
    Pagamento(v, 1, "120");
    // What is left uncovered may be negative: 100 in items minus 120 paid gives -20, an
    // overpayment that isn't cut to zero.
    EXPECT_EQ(NovoVendaModel()->descoberto(v, false), C("-20"));

    const int w = NovaVenda();
    Item(w, "0.3333", "3");
    Parcela(w, "0.50");
    // The object would compute 3 x 0.3333 = 0.9999, but the stored total is 1.00. Taking off the
    // 0.50 instalment leaves 0.50, so instalments count as cover just as payments do.
    EXPECT_EQ(NovoVendaModel()->descoberto(w, false), C("0.5")); // TOTAL do banco: 1,00
    // With true the result matches both sales of client 1 added up: -20 + 0.50 = -19.50.
    EXPECT_EQ(NovoVendaModel()->descoberto(w, true), C("-19.5"));

    std::shared_ptr<ICliente> cli;
    Currency valor, pago;
    EXPECT_TRUE(NovoVendaModel()->resumo(v, cli, valor, pago));
    EXPECT_EQ(cli->GetID(), 1);
    EXPECT_EQ(valor, Currency(100));
    EXPECT_EQ(pago, Currency(120));
    // The outputs still hold client 1 and 100 from the call above, so this proves that an unknown
    // sale resets them. The client comes back as an object with ID 0, not as a null pointer.
    EXPECT_FALSE(NovoVendaModel()->resumo(9999, cli, valor, pago));
    EXPECT_EQ(cli->GetID(), 0);
    EXPECT_EQ(valor, Currency());

    QDate d;
    QTime h;
    QString tipo, op;
    int pdv = 0;
    // The header is read before this test calls reanalisa, and is expected to say A VISTA although
    // the sale is overpaid. The terminal number is the one given to AbreCaixa in SetUp.
    ASSERT_TRUE(NovoVendaModel()->cabecalhoCupom(v, d, h, tipo, pdv, op));
    EXPECT_EQ(tipo, QStringLiteral("A VISTA"));
    EXPECT_EQ(pdv, 3);
    EXPECT_EQ(op, QStringLiteral("GERENTE"));

    // The list below filters and shows the stored status and type, so both sales are brought up to
    // date first.
    NovoVendaModel()->reanalisa(v);
    NovoVendaModel()->reanalisa(w);
    QStandardItemModel dados;
    const QDate hoje = HojeNoEstado();
    NovoVendaModel()->get(dados, 0, 0, 0, 0, hoje, hoje, true);
    EXPECT_EQ(dados.rowCount(), 2);
    // These filters leave just the first sale, recognised by its balance of 100 - 120 = -20.
    // Overpaid counts as PENDENTE, in line with the "false|4" of the reanalysis cases.
    NovoVendaModel()->get(dados, 0, 2, 1, 1, hoje, hoje, true);
    ASSERT_EQ(dados.rowCount(), 1);
    EXPECT_EQ(Celula(dados, 0, QStringLiteral("RESTANTE")), QStringLiteral("-20"));
    EXPECT_EQ(Celula(dados, 0, QStringLiteral("SITUACAO")), QStringLiteral("PENDENTE"));
    NovoVendaModel()->ativo(w, false);
    // One sale is active and one is not, and a single row comes back: the last flag picks one of
    // the two states and doesn't add inactive sales to the active ones.
    NovoVendaModel()->get(dados, 0, 0, 0, 0, hoje, hoje, false);
    EXPECT_EQ(dados.rowCount(), 1);

    // A venda apagada no banco leva os pagamentos junto.
    banco.Executa(QStringLiteral("DELETE FROM VENDAS WHERE ID = %1").arg(v));
    // Counting the whole table is enough, because the second sale has an instalment but no
    // payment.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PAGAMENTOS")), 0);
}

// --- pagamentos ---------------------------------------------------------------

TEST_F(Vendas, PagamentosArredondamEApagamAMarcaDaConsignada)
{
    const int v = NovaVenda();
    // Halves round away from zero to two places: 10.005 becomes 10.01 and -10.005 becomes -10.01,
    // while 10.0049 is below the half and becomes 10. For 0.625, rounding to the even digit would
    // give 0.62, so 0.63 tells the two rules apart.
    const struct {
        const char* valor;
        const char* gravado;
    } casos[] = {{"10.005", "10.01"}, {"-10.005", "-10.01"}, {"10.0049", "10"}, {"0.625", "0.63"}};
    for (const auto& c : casos) {
        int id = 0;
        // The same amount goes in as value and as change, so one row checks the rounding of both.
        // The -1 and the absent instalment must be stored as NULL links, not as numbers.
        NovoPagamentoModel()->grava(v, caixa, 1, 1, -1, C(c.valor), C(c.valor), QStringLiteral("x"), id);
        EXPECT_EQ(Linhas(QStringLiteral("SELECT VALOR, TROCO, MULTA, JUROS, ID_PARCELA IS NULL, ID_BANDEIRA IS NULL "
                                        "FROM PAGAMENTOS WHERE ID = %1")
                             .arg(id)),
                  QStringList{QStringLiteral("%1|%1|0|0|true|true").arg(QString::fromUtf8(c.gravado))})
            << c.valor;
    }
    // The counts that follow look at the whole table, so the rows from the rounding cases have to
    // go.
    banco.Executa(QStringLiteral("DELETE FROM PAGAMENTOS"));

    Pagamento(v, 90, "0");
    Pagamento(v, 90, "0");
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PAGAMENTOS WHERE ID_FORMA_PAGAMENTO = 90")), 2);
    // Two marks can sit side by side, and one ordinary payment removes both, leaving only itself.
    Pagamento(v, 1, "5");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_FORMA_PAGAMENTO FROM PAGAMENTOS")), QStringList{QStringLiteral("1")});
    // Recebimento de parcela tira a marca mesmo sendo de forma 90.
    Pagamento(v, 90, "0");
    // Saving the instalment is already enough to clear the mark: the count is zero before anything
    // has been received on it.
    const int p = Parcela(v, "5");
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PAGAMENTOS WHERE ID_FORMA_PAGAMENTO = 90")), 0);
    Pagamento(v, 90, "0");
    // The mark goes, but this receipt is itself of form 90 and stays, hence a count of 1 and not 0
    // or 2.
    Pagamento(v, 90, "1", p);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PAGAMENTOS WHERE ID_FORMA_PAGAMENTO = 90")), 1);

    QStandardItemModel dados;
    NovoPagamentoModel()->get(dados, v, true);
    // Two rows survive: the cash payment of 5 and the instalment receipt of 1. A payment without
    // an instalment is labelled À VISTA, and one without a card brand shows an empty cell, not a
    // missing row.
    ASSERT_EQ(dados.rowCount(), 2);
    EXPECT_EQ(Celula(dados, 0, QStringLiteral("PARCELA")), QStringLiteral("À VISTA"));
    EXPECT_EQ(Celula(dados, 0, QStringLiteral("BANDEIRA")), QString());
    EXPECT_EQ(Celula(dados, 1, QStringLiteral("PARCELA")), QStringLiteral("1/1"));
}

// --- itens --------------------------------------------------------------------

TEST_F(Vendas, ObjetoItemCalculaTotal)
{
    auto i = NovoVendaItem();
    i->SetVALOR(C("2.5"));
    i->SetQTD(Currency(3));
    i->SetDESCONTO(Currency(1));
    // The total is worked out on reading: 2.5 x 3 - 1 = 6.5.
    EXPECT_EQ(i->GetTOTAL(), C("6.5"));
    // The gross is 7.5, so a discount of 8 would give -0.5; the total stops at zero.
    i->SetDESCONTO(Currency(8));
    EXPECT_EQ(i->GetTOTAL(), Currency());
    // A negative quantity is ignored and the earlier 3 stays, instead of being replaced by zero.
    i->SetQTD(Currency(-1));
    EXPECT_EQ(i->GetQTD(), Currency(3));
    i->SetSEQ(0);
    EXPECT_EQ(i->GetSEQ(), 0);
    i->SetVALOR(C("0.3333"));
    i->SetDESCONTO(Currency());
    // The object doesn't round: 0.3333 x 3 stays 0.9999, whereas the database stores 1.00 for the
    // same line. Code that compares the two must allow for that difference.
    EXPECT_EQ(i->GetTOTAL(), C("0.9999"));
}

TEST_F(Vendas, CarrinhoCopiadoParaAVenda)
{
    // This cart line needs tidying on every count: lower case, a double space, a long description
    // and a negative discount. The second line belongs to terminal 4 and must not be copied.
    banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD, "
                                 "DESCONTO, DATA, HORA) VALUES (3, 1, 1, %1, '%2', 2, 1, -1, CURRENT_DATE, CURRENT_TIME)")
                      .arg(produto)
                      .arg(QStringLiteral("abc  def ") + QString(100, QLatin1Char('z'))));
    banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD, "
                                 "DESCONTO, DATA, HORA) VALUES (4, 1, 1, %1, 'OUTRO', 2, 1, 0, CURRENT_DATE, CURRENT_TIME)")
                      .arg(produto));
    const int v = NovaVenda();
    ASSERT_TRUE(NovoVendaItemModel()->gravaDoCarrinho(v, 3));
    const QStringList linhas = Linhas(QStringLiteral("SELECT DESCR, DESCONTO FROM VENDA_ITENS"));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("ABC DEF ZZZ")));
    // "abc  def " has 9 characters and loses one when the double space collapses, so 8 + 100 =
    // 108. The long description therefore arrives whole, and the discount of -1 arrives as 0.
    EXPECT_EQ(linhas[0].section(QLatin1Char('|'), 0, 0).size(), 108);
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("|0")));
    // Copying the cart leaves the stock at 100, unlike adiciona, which takes the quantity out of
    // it.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto)), Currency(100));
    // Terminal 9 has nothing in its cart, and copying an empty cart counts as success.
    EXPECT_TRUE(NovoVendaItemModel()->gravaDoCarrinho(v, 9));
}

TEST_F(Vendas, AdicionaSomaLinhaIgualERemoveDevolveEstoque)
{
    const int v = NovaVenda();
    auto item = [&](const char* valor, const char* descr, int vendedor = 1) {
        auto i = NovoVendaItem();
        i->GetVenda()->SetID(v);
        i->GetProduto()->SetID(produto);
        i->GetVendedor()->SetID(vendedor);
        i->SetDESCR(QString::fromUtf8(descr));
        i->SetVALOR(C(valor));
        i->SetQTD(Currency(2));
        i->SetDESCONTO(Currency(1));
        return i;
    };
    auto a = item("10", "Café");
    ASSERT_TRUE(NovoVendaItemModel()->adiciona(a));
    // Same product, seller and price, with a description that differs only in case and accent: the
    // quantity is added to the existing line, and that line's ID is written back into the object
    // passed in.
    auto b = item("10", "cafe");
    ASSERT_TRUE(NovoVendaItemModel()->adiciona(b));
    EXPECT_EQ(b->GetID(), a->GetID());
    // Only the price differs, and that is enough for a separate line.
    auto c = item("11", "Café");
    ASSERT_TRUE(NovoVendaItemModel()->adiciona(c));
    EXPECT_NE(c->GetID(), a->GetID());
    // All three calls take 2 units each, including the merged one: 100 - 6 = 94.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto)), Currency(94));
    // Merging adds the quantities, 2 + 2 = 4, but the discount stays at 1 and isn't doubled.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD, DESCONTO FROM VENDA_ITENS ORDER BY ID")),
              (QStringList{QStringLiteral("4|1"), QStringLiteral("2|1")}));

    // Remoção parcial com o desconto limitado ao bruto do que sobra.
    banco.Executa(QStringLiteral("UPDATE VENDA_ITENS SET DESCONTO = 35 WHERE ID = %1").arg(a->GetID()));
    // The remaining 3.5 x 10 = 35 still holds the whole discount of 35. Removing one more leaves
    // 2.5 x 10 = 25, and the discount is cut to 25 so that the total doesn't go negative.
    ASSERT_TRUE(NovoVendaItemModel()->remove(a->GetID(), C("0.5")));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD, DESCONTO FROM VENDA_ITENS WHERE ID = %1").arg(a->GetID())),
              QStringList{QStringLiteral("3.5|35")});
    ASSERT_TRUE(NovoVendaItemModel()->remove(a->GetID(), C("1")));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD, DESCONTO FROM VENDA_ITENS WHERE ID = %1").arg(a->GetID())),
              QStringList{QStringLiteral("2.5|25")});
    // Asking for 3 out of a line of 2 is refused as a whole, without removing the 2 that are
    // there.
    EXPECT_FALSE(NovoVendaItemModel()->remove(c->GetID(), Currency(3)));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("A quantidade a remover (3,0000) é maior que a quantidade do item (2,0000)!")});
    // Removing the exact quantity deletes the line. Stock gets back 0.5 + 1 + 2, so 94 becomes
    // 97.5.
    ASSERT_TRUE(NovoVendaItemModel()->remove(c->GetID(), Currency(2)));
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto)), C("97.5"));

    // The dash stands for the side that has no value: the state before an inclusion and the state
    // after a full removal.
    const QString t = QStringLiteral("\u2014");
    const QStringList aud = Auditoria();
    // Three additions, two partial removals and one full removal. The refused removal and the
    // direct UPDATE leave no entry.
    ASSERT_EQ(aud.size(), 6);
    EXPECT_EQ(aud[0], QStringLiteral("VENDA_ITENS|INCLUSÃO|%1|2,0000 x R$ 10,00|Item ADICIONADO à venda %2, já fechada: CAFÉ")
                          .arg(t)
                          .arg(v));
    EXPECT_EQ(aud[1], QStringLiteral("VENDA_ITENS|QTD|%1|+ 2,0000|Quantidade SOMADA a item já existente da venda %2: CAFE "
                                     "(2,0000 x R$ 10,00)")
                          .arg(t)
                          .arg(v));
    EXPECT_EQ(aud[3], QStringLiteral("VENDA_ITENS|QTD|4,0000|3,5000|Remoção parcial de 0,5000 do item na venda %1: CAFÉ")
                          .arg(v));
    EXPECT_EQ(aud[5], QStringLiteral("VENDA_ITENS|EXCLUSÃO|2,0000 x R$ 11,00|%1|Item removido POR INTEIRO da venda %2: CAFÉ")
                          .arg(t)
                          .arg(v));
}

// Itens de venda já fechada: preço, quantidade, quantidade somada à linha
// igual e novo valor unitário além dos limites são recusados com aviso, sem
// gravar nem mexer no estoque.
TEST_F(Vendas, ItemDaVendaAlemDosLimitesERecusado)
{
    const int v = NovaVenda();
    auto item = [&](const char* valor, const char* qtd) {
        auto i = NovoVendaItem();
        i->GetVenda()->SetID(v);
        i->GetProduto()->SetID(produto);
        i->GetVendedor()->SetID(1);
        i->SetDESCR(QStringLiteral("ITEM"));
        i->SetVALOR(C(valor));
        i->SetQTD(C(qtd));
        return i;
    };
    // 100,000 x 60,000 is 6 billion, which leaves room for exactly 40,000 more units under the
    // line limit of 10 billion. The quantity is far above the product's stock and is accepted all
    // the same.
    ASSERT_TRUE(NovoVendaItemModel()->adiciona(item("100000", "60000")));
    const int linha = int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM VENDA_ITENS")));
    const QString totalLinha = QStringLiteral("passa do limite de R$ 10.000.000.000,00.");
    // The first two cases break the limits on price and on quantity by themselves. The next two
    // break the limit on the line total: 100,001 units x 100,000 is 10,000,100,000, and 60,000
    // units x 200,000 is 12 billion.
    const struct {
        const char* caso;
        std::function<bool()> faz;
        QString trecho;
    } casos[] = {
        {"preço", [&] { return NovoVendaItemModel()->adiciona(item("7891234567890", "1")); },
         QStringLiteral("O preço unitário (R$ 7.891.234.567.890,00) passa do limite de R$ 1.000.000.000,00.")},
        {"quantidade", [&] { return NovoVendaItemModel()->adiciona(item("1", "1000000000000")); },
         QStringLiteral("A quantidade (1.000.000.000.000,0000) passa do limite de 1.000.000.000.")},
        {"somada à linha igual", [&] { return NovoVendaItemModel()->adiciona(item("100000", "40001")); }, totalLinha},
        {"novo valor unitário", [&] { return NovoVendaItemModel()->valor(linha, C("200000")); }, totalLinha},
        // o item guarda 0 no lugar do negativo: os dois recusados com aviso
        {"preço negativo", [&] { return NovoVendaItemModel()->adiciona(item("-5", "1")); },
         QStringLiteral("O valor do item deve ser maior que zero!")},
        {"preço zero", [&] { return NovoVendaItemModel()->adiciona(item("0", "1")); },
         QStringLiteral("O valor do item deve ser maior que zero!")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        dialogos.Limpa();
        // Lines and stock are captured before the call, so that a refusal that had already written
        // part of its work would show up.
        const QStringList antes = Linhas(QStringLiteral("SELECT ID, VALOR, QTD FROM VENDA_ITENS ORDER BY ID"));
        const Currency estoque = Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto));
        EXPECT_FALSE(c.faz());
        ASSERT_EQ(dialogos.Avisos().size(), 1);
        EXPECT_TRUE(dialogos.Avisos()[0].contains(c.trecho)) << dialogos.Avisos()[0].toStdString();
        EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, VALOR, QTD FROM VENDA_ITENS ORDER BY ID")), antes);
        EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto)), estoque);
    }
    // Dentro do limite a soma na linha igual passa, e o banco calcula o total.
    dialogos.Limpa();
    // Reaches 100,000 units x 100,000, exactly 10 billion, so the limit itself is allowed and only
    // going past it is refused.
    ASSERT_TRUE(NovoVendaItemModel()->adiciona(item("100000", "40000")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT SUM(TOTAL) FROM VENDA_ITENS")), Currency(10'000'000'000LL));
}

TEST_F(Vendas, DescontoEValorDoItem)
{
    const int v = NovaVenda();
    Item(v, "10", "3", "5");
    const int id = int(banco.Inteiro(QStringLiteral("SELECT ID FROM VENDA_ITENS")));
    auto m = NovoVendaItemModel();
    // The gross is 3 x 10 = 30: 30.01 is refused, while 30 passes and brings the total to zero.
    // The new discount replaces the old 5 and isn't added to it.
    EXPECT_FALSE(m->desconto(id, C("30.01")));
    EXPECT_TRUE(m->desconto(id, Currency(30)));
    // The discount is rounded to cents before it is stored, so 1.005 becomes 1.01.
    EXPECT_TRUE(m->desconto(id, C("1.005")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCONTO FROM VENDA_ITENS")), C("1.01"));
    EXPECT_FALSE(m->valor(id, Currency()));
    EXPECT_FALSE(m->valor(9999, Currency(1)));
    m->desconto(id, Currency(20));
    // The new gross is 3 x 5 = 15, below the discount of 20, so the price change lowers the
    // discount to 15 and the total is 0. This happens without a warning: the list below holds just
    // the three refusals, in call order.
    EXPECT_TRUE(m->valor(id, C("5")));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT VALOR, DESCONTO, TOTAL FROM VENDA_ITENS")), QStringList{QStringLiteral("5|15|0")});
    EXPECT_EQ(dialogos.Avisos(), (QStringList{QStringLiteral("O desconto informado é maior que o total do item!"),
                                             QStringLiteral("O valor do item deve ser maior que zero!"),
                                             QStringLiteral("Item da venda não encontrado!")}));
    QStandardItemModel dados;
    m->get(dados, v);
    ASSERT_EQ(dados.rowCount(), 1);
    EXPECT_EQ(Celula(dados, 0, QStringLiteral("CODIGO")), QStringLiteral("P1"));
    EXPECT_EQ(Celula(dados, 0, QStringLiteral("VENDEDOR")), QStringLiteral("GERENTE"));
}

// --- parcelas -----------------------------------------------------------------

TEST(AtrasoParcela, MultaEJurosProporcionais)
{
    // A fixed day keeps the expected amounts independent of the clock.
    const QDate hoje(2026, 3, 20);
    // The fine of 2 is an amount for the full instalment, scaled by what is left: 2 x 60 / 100 =
    // 1.20. Interest is 3% per 30 days on the remainder: 60 x 0.03 x 10 / 30 = 0.60. With a face
    // value of 0 there is no ratio to apply, and the fine is charged whole. Due today or in the
    // future means zero days and no charges.
    const struct {
        const char* restante;
        const char* valor;
        int diasAtras;
        int dias;
        const char* multa;
        const char* juros;
        const char* total;
    } casos[] = {
        {"100", "100", 10, 10, "2", "1", "103"},
        {"60", "100", 10, 10, "1.2", "0.6", "61.8"},
        {"100", "100", 0, 0, "0", "0", "100"},
        {"100", "100", -5, 0, "0", "0", "100"},
        {"10", "0", 1, 1, "2", "0.01", "12.01"},
        {"33.33", "100", 7, 7, "0.67", "0.23", "34.23"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.restante);
        // A positive diasAtras puts the due date in the past; -5 puts it five days ahead.
        const TAtrasoParcela a =
            CalculaAtraso(C(c.restante), C(c.valor), hoje.addDays(-c.diasAtras), hoje, Currency(2), Currency(3));
        EXPECT_EQ(a.Dias, c.dias);
        EXPECT_EQ(a.Multa, C(c.multa));
        EXPECT_EQ(a.Juros, C(c.juros));
        EXPECT_EQ(a.Total, C(c.total));
    }
}

// Adds a fixed "today" and the same fine of 2 and interest of 3 as the calculation test, so
// amounts read from the lists can be checked by hand.
class Parcelas : public Vendas {
protected:
    void SetUp() override
    {
        Vendas::SetUp();
        Config->SetMultaPadrao(Currency(2));
        Config->SetJurosPadrao(Currency(3));
        DefineHojeParcelas(QDate(2026, 3, 20));
    }
    void TearDown() override
    {
        // The fixed day isn't a member of the fixture, so it has to be undone here or later tests
        // would inherit it.
        DefineHojeParcelas(QDate());
        Vendas::TearDown();
    }
};

TEST_F(Parcelas, CarneEAReceberComMultaEJuros)
{
    const int v = NovaVenda();
    Item(v, "200", "1");
    // Ten days overdue on the fixed day, whereas the next one falls due in April. The partial
    // payment of 40 leaves 60 on this one.
    const int p1 = Parcela(v, "100", QDate(2026, 3, 10));
    Parcela(v, "100", QDate(2026, 4, 10));
    Pagamento(v, 1, "40", p1);

    QStandardItemModel carne;
    NovoParcelaModel()->getCarne(carne, v);
    ASSERT_EQ(carne.rowCount(), 2);
    // The booklet shows the remainder, not the face value: 60, plus 2 x 60 / 100 = 1.20, plus 60 x
    // 0.03 x 10 / 30 = 0.60, making 61.80.
    EXPECT_EQ(Celula(carne, 0, QStringLiteral("VALOR")), QStringLiteral("R$ 60,00"));
    EXPECT_EQ(Celula(carne, 0, QStringLiteral("MULTA_CALC")), QStringLiteral("R$ 1,20"));
    EXPECT_EQ(Celula(carne, 0, QStringLiteral("JUROS_CALC")), QStringLiteral("R$ 0,60"));
    EXPECT_EQ(Celula(carne, 0, QStringLiteral("TOTAL")), QStringLiteral("R$ 61,80"));
    EXPECT_EQ(Celula(carne, 0, QStringLiteral("VENCIMENTO")), QStringLiteral("10/03/2026"));
    EXPECT_EQ(Celula(carne, 1, QStringLiteral("TOTAL")), QStringLiteral("R$ 100,00"));
    // MULTA shows the configured fine even on an instalment that isn't overdue; the amount really
    // charged is in MULTA_CALC, and the total stays at 100.
    EXPECT_EQ(Celula(carne, 1, QStringLiteral("MULTA")), QStringLiteral("2,00"));

    QStandardItemModel rec;
    // The limit of 31 March leaves out the April instalment. With 1 January, before both due
    // dates, the reused model must come back empty and not keep its old row.
    NovoParcelaModel()->getAReceber(rec, 0, QDate(2026, 3, 31), false);
    ASSERT_EQ(rec.rowCount(), 1);
    EXPECT_EQ(Celula(rec, 0, QStringLiteral("SALDO")), QStringLiteral("60,00"));
    EXPECT_EQ(Celula(rec, 0, QStringLiteral("ATRASO")), QStringLiteral("10"));
    EXPECT_EQ(Celula(rec, 0, QStringLiteral("FINAL")), QStringLiteral("61,80"));
    EXPECT_EQ(Celula(rec, 0, QStringLiteral("GERAL_CLIENTES")), QStringLiteral("1"));
    EXPECT_EQ(Celula(rec, 0, QStringLiteral("FILTRO")), QStringLiteral("Cliente: TODOS"));
    NovoParcelaModel()->getAReceber(rec, 0, QDate(2026, 1, 1), true);
    EXPECT_EQ(rec.rowCount(), 0);

    // The remainder is 60 + 100 = 160, without fine or interest, while total still adds up the
    // face values to 200.
    EXPECT_EQ(NovoParcelaModel()->totalRestante(v), Currency(160));
    EXPECT_EQ(NovoParcelaModel()->total(v, false, true), Currency(200));
    EXPECT_GT(NovoParcelaModel()->diasAtraso(1), 0);
    // 40 + 60 settles the first instalment, so it leaves the booklet. The full list still has
    // both, and setting its last flag drops one.
    Pagamento(v, 1, "60", p1);
    NovoParcelaModel()->getCarne(carne, v);
    EXPECT_EQ(carne.rowCount(), 1);

    QStandardItemModel lista;
    NovoParcelaModel()->get(lista, v, false, true, false);
    EXPECT_EQ(lista.rowCount(), 2);
    NovoParcelaModel()->get(lista, v, false, true, true);
    EXPECT_EQ(lista.rowCount(), 1);
}

} // namespace

}  // namespace venda_modelos_test
