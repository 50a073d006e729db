// NF feita de uma venda: cabeçalho, cliente, itens com impostos e pagamentos
// batendo com a venda até o centavo; a venda que já tem nota; a nota que fica
// como rascunho.
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_pag.h"
#include "issuing/nfe/model.nf_venda.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente.h"
#include "masterdata/model.produto.h"
#include "tests/issuing_nfe/NFTeste.h"

#include <QStandardItemModel>

namespace nf_venda_test {

namespace {

// Takes the amount as text with a decimal point, so expected values such as 46.99 don't pass
// through a double.
Currency V(const char* texto)
{
    return Currency::DeTexto(QString::fromLatin1(texto)).value();
}

// Um pagamento da nota: forma, valor, troco, bandeira e descrição.
struct TPag {
    int tPag;
    Currency vPag, vTroco;
    int tBand;
    QString xPag;
    // Compares all five fields, so comparing two lists of TPag also checks the order and number of
    // payments.
    bool operator==(const TPag&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of TPag.
// Without it a failed comparison would print raw bytes instead of amounts.
void PrintTo(const TPag& p, std::ostream* os)
{
    *os << p.tPag << "/" << p.vPag.ParaTexto().toStdString() << "/" << p.vTroco.ParaTexto().toStdString() << "/" << p.tBand
        << "/" << p.xPag.toStdString();
}

// Holds the master data and the helpers that write a sale straight into the tables with SQL. A
// test composes a sale with Venda, Item and Pagamento, calls gera on it, and reads the resulting
// payments back with Pagamentos.
class NFVenda : public TesteNF {
protected:
    void SetUp() override
    {
        TesteNF::SetUp();
        // The tax rule goes in before the products, since both refer to it by ID 900.
        banco.Executa(QStringLiteral(
            "INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, PIS_CST, COFINS_CST, IPI_CST, "
            "IBSCBS_CST, IS_CST, COMB_CPRODANP) VALUES (900, 'VENDA', '5102', 0, 102, 0, 49, 49, 99, -1, -1, '')"));
        // The product names differ from the descriptions the tests give to sold items, so a note
        // that took the name from the product instead of the sale would be noticed.
        banco.Executa(QStringLiteral(
            "INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, CEST, UCOM, QTRIB, VENDA, ATIVO) "
            "VALUES (500, 1, 1, 900, 'P1', 'NOME ATUAL UM', '22030000', '0300100', 'UN', 1, 10, TRUE)"));
        banco.Executa(QStringLiteral(
            "INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, UCOM, QTRIB, VENDA, ATIVO) "
            "VALUES (501, 1, 1, 900, 'P2', 'NOME ATUAL DOIS', '21069090', 'KG', 1, 10, TRUE)"));
        banco.Executa(QStringLiteral("INSERT INTO CLIENTES (ID, RAZAO, CNPJ, UF, ATIVO) VALUES (60, 'MERCADO BOM', '11222333000181', 'SP', TRUE)"));
        banco.Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID, ID_USUARIO, PDV, ABERTO) VALUES (1, 1, 1, TRUE)"));
        // Takes whatever sale type and seller the test database already has, instead of relying on
        // a fixed ID.
        tipoVenda = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM TIPOS_VENDA")));
        vendedor = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM VENDEDORES")));
    }

    int tipoVenda = 0;
    int vendedor = 0;
    // Incremented before use, so the first sale of a test is number 71.
    int proximaVenda = 70;

    int Venda(int cliente = 60)
    {
        const int id = ++proximaVenda;
        banco.Executa(QStringLiteral("INSERT INTO VENDAS (ID, ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, DATA, ATIVO) "
                                     "VALUES (%1, %2, 1, %3, 1, CURRENT_DATE, TRUE)")
                          .arg(id).arg(cliente).arg(tipoVenda));
        return id;
    }
    // Quantities and amounts come as text and go unquoted into the SQL, so "3.3333" reaches the
    // database exactly as written. The description is placed between quotes without escaping, so
    // it can't contain an apostrophe.
    void Item(int venda, int produto, const char* descr, const char* qtd, const char* valor, const char* desconto)
    {
        banco.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, QTD, VALOR, DESCONTO) "
                                     "VALUES (%1, %2, %3, '%4', %5, %6, %7)")
                          .arg(venda).arg(produto).arg(vendedor)
                          .arg(QString::fromLatin1(descr), QString::fromLatin1(qtd), QString::fromLatin1(valor),
                               QString::fromLatin1(desconto)));
    }
    // Zero in bandeira or parcela is stored as NULL. A payment with ativo false or with a parcela
    // stays out of the note's payments; the tests use both to check what gets filtered.
    void Pagamento(int venda, int forma, const char* valor, const char* troco = "0", int bandeira = 0,
                   const char* descr = "", bool ativo = true, int parcela = 0)
    {
        banco.Executa(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, ID_USUARIO, "
                                     "ID_BANDEIRA, ID_PARCELA, VALOR, TROCO, DESCR, ATIVO) VALUES (%1, 1, %2, 1, %3, %4, %5, %6, '%7', %8)")
                          .arg(venda).arg(forma)
                          .arg(bandeira ? QString::number(bandeira) : QStringLiteral("NULL"))
                          .arg(parcela ? QString::number(parcela) : QStringLiteral("NULL"))
                          .arg(QString::fromLatin1(valor), QString::fromLatin1(troco), QString::fromUtf8(descr),
                               ativo ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    }
    // The query must return a single value. It is scaled by 10000 and read as an integer, which
    // DeBruto takes as the raw amount: 44.5 becomes 445000. COALESCE turns a sum over no rows into
    // zero.
    Currency Soma(const QString& sql) { return Currency::DeBruto(banco.Inteiro(QStringLiteral("SELECT CAST(COALESCE((%1), 0) * 10000 AS BIGINT) FROM RDB$DATABASE").arg(sql))); }
    // Reads the payments through the note's own model and keeps the order it returns, so the
    // expected lists in the tests depend on that order.
    QList<TPag> Pagamentos(int idNF)
    {
        QStandardItemModel d;
        NovoNFPagModel()->get(d, idNF);
        // Looks columns up by header name, so a change in the model's column order doesn't affect
        // the tests.
        auto col = [&d](const char* n) {
            for (int c = 0; c < d.columnCount(); ++c)
                if (d.headerData(c, Qt::Horizontal).toString() == QLatin1String(n)) return c;
            return -1;
        };
        QList<TPag> r;
        for (int i = 0; i < d.rowCount(); ++i)
            r << TPag{d.data(d.index(i, col("TPAG"))).toInt(), *Currency::DeTexto(d.data(d.index(i, col("VPAG"))).toString()),
                      *Currency::DeTexto(d.data(d.index(i, col("VTROCO"))).toString()),
                      d.data(d.index(i, col("TBAND"))).toInt(), d.data(d.index(i, col("XPAG"))).toString()};
        return r;
    }
};

TEST_F(NFVenda, NotaBateComAVendaAteOCentavo)
{
    const int venda = Venda();
    // The item totals need rounding on purpose: 3 x 3.3333 = 9.9999 gives 10.00; 2 x 12.50 - 1.50
    // gives 23.50; 1.5 x 7.99 = 11.985, less 0.99, is 10.995 and gives 11.00. The sale adds up to
    // 44.50.
    Item(venda, 500, "CERVEJA LATA", "3", "3.3333", "0");
    Item(venda, 501, "QUEIJO MINAS", "2", "12.50", "1.50");
    Item(venda, 500, "CERVEJA GARRAFA", "1.5", "7.99", "0.99");
    // The sale records 30 net of the change of 20, while the note shows what was handed over: 50
    // paid and 20 in change. With the 14.50 below, the net payments cover the 44.50.
    Pagamento(venda, 1, "30", "20");
    Pagamento(venda, 4, "14.50", "0", 2);
    Pagamento(venda, 99, "5", "0", 0, "VALE", false);      // estornado: fora
    Pagamento(venda, 1, "9", "0", 0, "", true, 1);          // parcela recebida: fora
    // Sets the next number for model 65, which is why the note is expected to be number 300.
    GravaConfig(QStringLiteral("NF_NUMERO_65"), QStringLiteral("300"));

    // Starts at -1 so that a value left untouched by gera can't pass for a valid ID.
    int idNF = -1;
    std::shared_ptr<INF> lida;
    ASSERT_TRUE(NovoNFVendaModel()->gera(venda, 65, idNF, QString(), &lida));
    ASSERT_GT(idNF, 0);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Mensagens().join(QLatin1Char('|')).toStdString();

    std::shared_ptr<INF> nf;
    NovoNFModel()->find(idNF, nf);
    // A nota devolvida (lida na transação que a gravou) é a que ficou no banco,
    // já com os totais refeitos: a transmissão usa esta leitura.
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->GetID(), idNF);
    EXPECT_EQ(lida->GetNNF(), nf->GetNNF());
    EXPECT_EQ(lida->GetMODELO(), nf->GetMODELO());
    EXPECT_EQ(lida->GetSITUACAO(), nf->GetSITUACAO());
    EXPECT_EQ(lida->GetID_CLIENTE(), nf->GetID_CLIENTE());
    EXPECT_EQ(lida->GetDEST_CNPJCPF(), nf->GetDEST_CNPJCPF());
    EXPECT_EQ(lida->GetFINNFE(), nf->GetFINNFE());
    EXPECT_EQ(lida->GetVNF(), nf->GetVNF());
    EXPECT_EQ(nf->GetMODELO(), 65);
    EXPECT_EQ(nf->GetNNF(), 300);
    EXPECT_EQ(nf->GetSITUACAO(), 0);
    EXPECT_EQ(nf->GetID_CLIENTE(), 60);
    EXPECT_EQ(nf->GetDEST_XNOME(), QStringLiteral("MERCADO BOM"));
    EXPECT_EQ(nf->GetDEST_CNPJCPF(), QStringLiteral("11222333000181"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT ID_VENDA FROM NF WHERE ID = %1").arg(idNF)), venda);

    // Reads the total that the database holds for the sale. Checking it against both the literal
    // and VNF ties the note to the sale's stored rounding, not just to the arithmetic of this
    // test.
    const Currency totalVenda = Soma(QStringLiteral("SELECT SUM(TOTAL) FROM VENDA_ITENS WHERE ID_VENDA = %1").arg(venda));
    EXPECT_EQ(totalVenda, V("44.5"));
    EXPECT_EQ(nf->GetVNF(), totalVenda);
    // Gross is rounded per item: 10.00 + 25.00 + 11.99 = 46.99. Less the discounts, 1.50 + 0.99 =
    // 2.49, it gives back exactly 44.50. Rounding the gross or the net differently would leave the
    // note a cent away from the sale.
    EXPECT_EQ(nf->GetVPROD(), V("46.99"));
    EXPECT_EQ(nf->GetVDESC(), V("2.49"));

    // Itens na ordem da venda, com a descrição vendida e a regra do produto.
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT NITEM, XPROD, NCM, CEST, UCOM, CFOP, ID_TRIB, VPROD - VDESC AS LIQ FROM NF_ITENS "
                                   "WHERE ID_NF = :ID ORDER BY NITEM"));
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
    db.Query.Open();
    const QStringList descricoes = {QStringLiteral("CERVEJA LATA"), QStringLiteral("QUEIJO MINAS"),
                                    QStringLiteral("CERVEJA GARRAFA")};
    // Net per item, VPROD minus VDESC. The third shows the rounding at work: 11.99 - 0.99 = 11.00,
    // the same as the sale's own rounded total.
    const QList<Currency> liquidos = {V("10"), V("23.5"), V("11")};
    for (int i = 0; i < 3; ++i, db.Query.Next()) {
        ASSERT_FALSE(db.Query.Eof());
        // Numerados 1, 2, 3 na ordem da venda, sem buracos nem repetidos.
        EXPECT_EQ(db.Query.FieldByName(QStringLiteral("NITEM")).AsInteger(), i + 1);
        EXPECT_EQ(db.Query.FieldByName(QStringLiteral("XPROD")).AsString(), descricoes[i]);
        EXPECT_EQ(db.Query.FieldByName(QStringLiteral("LIQ")).AsCurrency(), liquidos[i]);
        EXPECT_EQ(db.Query.FieldByName(QStringLiteral("CFOP")).AsString(), QStringLiteral("5102"));
        EXPECT_EQ(db.Query.FieldByName(QStringLiteral("ID_TRIB")).AsInteger(), 900);
    }
    // After three rows the query must be exhausted, so an extra item would fail here.
    EXPECT_TRUE(db.Query.Eof());

    // The reversed voucher of 5 and the received instalment of 9 don't appear, and no store credit
    // is added, because 30 + 14.50 already covers the total.
    EXPECT_EQ(Pagamentos(idNF), (QList<TPag>{{1, V("50"), V("20"), 0, QString()}, {4, V("14.5"), Currency(), 2, QString()}}));
}

TEST_F(NFVenda, ParteEmParcelasViraCreditoLoja)
{
    // Of the 100 sold, 40 and 10 are paid now. The payment tied to an instalment is left out, and
    // the remaining 100 - 40 - 10 = 50 shows up as form 5, placed after the real payments.
    const int venda = Venda();
    Item(venda, 500, "A", "1", "100", "0");
    Pagamento(venda, 3, "40", "0", 1);
    Pagamento(venda, 99, "10", "0", 0, "PIX DA LOJA");
    Pagamento(venda, 2, "50", "0", 1, "", true, 7); // parcela: fora
    int idNF = 0;
    // The document typed at the till comes with punctuation; the note stores just its digits, in
    // place of the customer's CNPJ.
    ASSERT_TRUE(NovoNFVendaModel()->gera(venda, 55, idNF, QStringLiteral("529.982.247-25")));
    EXPECT_EQ(Pagamentos(idNF), (QList<TPag>{{3, V("40"), Currency(), 1, QString()},
                                            {99, V("10"), Currency(), 0, QStringLiteral("PIX DA LOJA")},
                                            {5, V("50"), Currency(), 0, QString()}}));
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(idNF, nf);
    EXPECT_EQ(nf->GetMODELO(), 55);
    EXPECT_EQ(nf->GetDEST_CNPJCPF(), QStringLiteral("52998224725")); // o documento do caixa vence

    // Só parcelas: um pagamento de crédito loja com a nota toda.
    const int outra = Venda();
    Item(outra, 501, "B", "1", "7.25", "0");
    Pagamento(outra, 1, "7.25", "0", 0, "", true, 3);
    // This text has no digits at all, so it counts as no document and the customer's own CNPJ
    // stays on the note, as checked below.
    ASSERT_TRUE(NovoNFVendaModel()->gera(outra, 65, idNF, QStringLiteral(" ./- ")));
    EXPECT_EQ(Pagamentos(idNF), (QList<TPag>{{5, V("7.25"), Currency(), 0, QString()}}));
    NovoNFModel()->find(idNF, nf);
    EXPECT_EQ(nf->GetDEST_CNPJCPF(), QStringLiteral("11222333000181"));
}

TEST_F(NFVenda, DiferencaDeMeioCentavoNaoViraPagamento)
{
    // Each payment is rounded to cents, and the gap to the total of 10.00 is measured on the
    // unrounded amount. 9.995 becomes 10.00 and its gap of 0.005 adds nothing. 9.9949 becomes
    // 9.99, its gap of 0.0051 passes half a cent and adds 0.01, so the note still sums to 10.00.
    const struct {
        const char* pago;
        QList<TPag> esperado;
    } casos[] = {
        {"9.995", {{1, V("10"), Currency(), 0, QString()}}},  // 10,00 - 9,995 = 0,005: nada
        {"9.9949", {{1, V("9.99"), Currency(), 0, QString()}, {5, V("0.01"), Currency(), 0, QString()}}},
    };
    for (const auto& c : casos) {
        const int venda = Venda();
        Item(venda, 500, "X", "1", "10", "0");
        Pagamento(venda, 1, c.pago);
        int idNF = 0;
        ASSERT_TRUE(NovoNFVendaModel()->gera(venda, 65, idNF, QString()));
        EXPECT_EQ(Pagamentos(idNF), c.esperado) << c.pago;
    }
    // Pago acima do total (um item tirado da venda sem o estorno): a nota
    // não sai (a SEFAZ a recusaria), e o aviso manda estornar a diferença.
    const int venda = Venda();
    Item(venda, 500, "X", "1", "10", "0");
    // Paid 12 for a sale of 10, which gives the 2.00 of excess quoted in the warning.
    Pagamento(venda, 1, "12");
    // Drops earlier messages so that the first warning read below belongs to this call.
    dialogos.Limpa();
    int idNF = -1;
    EXPECT_FALSE(NovoNFVendaModel()->gera(venda, 65, idNF, QString()));
    // A refusal resets the ID to 0, whatever the caller passed in. Together with the count below
    // it shows that no draft is left behind in this case.
    EXPECT_EQ(idNF, 0);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID_VENDA = %1").arg(venda)), 0);
    // value(0) gives an empty string when there was no warning, so the check fails normally
    // instead of reading past the end of the list.
    EXPECT_TRUE(dialogos.Avisos().value(0).contains(QStringLiteral("há R$ 2,00 pagos a mais")))
        << dialogos.Avisos().join('|').toStdString();
    EXPECT_TRUE(dialogos.Avisos().value(0).contains(QStringLiteral("Estornar Diferença")));
}

// Os estornos da venda saem dos pagamentos da nota: primeiro da mesma
// forma, do último pagamento para o primeiro, depois das outras; o troco
// fica como a venda o registrou, e o pagamento zerado sai da nota.
TEST_F(NFVenda, EstornosSaemDosPagamentosDaNota)
{
    // First case: 107 net plus 13 in change is 120 handed over; less 24 it leaves 96, with the
    // change still 13. Second case: cash is 20 net plus 5 in change, so it can give up just 20 and
    // stays as 5 paid and 5 in change; the other 4 come from form 3, 87 to 83.
    const struct {
        const char* nome;
        // A reversal is written as a payment with a negative value, in the same table as the real
        // ones.
        QList<std::tuple<int, const char*, const char*>> pagamentos; // forma, valor, troco
        // Third case: no payment has the reversal's form, so the 24 comes from the last of the
        // others, 47 to 23, and the 60 is untouched. Fourth case: 24 less 24 leaves nothing, and
        // with no change to report that payment disappears from the note.
        QList<TPag> esperado;
    } casos[] = {
        {"dinheiro com troco e estorno em dinheiro", {{1, "107", "13"}, {1, "-24", "0"}},
         {{1, V("96"), V("13"), 0, QString()}}},
        {"estorno em dinheiro maior que o dinheiro, que teve troco",
         {{1, "20", "5"}, {3, "87", "0"}, {1, "-24", "0"}},
         {{1, V("5"), V("5"), 0, QString()}, {3, V("83"), Currency(), 0, QString()}}},
        {"estorno em cartão sem pagamento em cartão", {{1, "60", "0"}, {1, "47", "0"}, {3, "-24", "0"}},
         {{1, V("60"), Currency(), 0, QString()}, {1, V("23"), Currency(), 0, QString()}}},
        {"estorno que zera o pagamento sem troco", {{1, "24", "0"}, {3, "83", "0"}, {1, "-24", "0"}},
         {{3, V("83"), Currency(), 0, QString()}}},
    };
    for (const auto& c : casos) {
        // Adds the case name to any failure inside the loop, since the checks are the same lines
        // for each case.
        SCOPED_TRACE(c.nome);
        const int venda = Venda();
        // The payments of each case add up to this 83 net, for example 20 + 87 - 24, so neither
        // store credit nor the overpayment refusal comes into play.
        Item(venda, 500, "X", "1", "83", "0");
        for (const auto& [forma, valor, troco] : c.pagamentos) Pagamento(venda, forma, valor, troco);
        int idNF = 0;
        ASSERT_TRUE(NovoNFVendaModel()->gera(venda, 65, idNF, QString())) << dialogos.Mensagens().join('|').toStdString();
        EXPECT_EQ(Pagamentos(idNF), c.esperado);
    }
}

TEST_F(NFVenda, RecusasEVendaJaNaNota)
{
    auto m = NovoNFVendaModel();
    int idNF = -1;
    // The order of the checks matters in the second case: the test creates no sale 5, yet the
    // message expected is about the model, so the model is validated before the sale is looked up.
    const struct {
        int venda, modelo;
        QString mensagem;
    } recusas[] = {
        {0, 65, QStringLiteral("Informe a venda para gerar a NF!")},
        {5, 57, QStringLiteral("Modelo da NF inválido (use 65 ou 55)!")},
        {999, 65, QStringLiteral("A venda 999 não foi encontrada!")},
    };
    for (const auto& r : recusas) {
        dialogos.Limpa();
        EXPECT_FALSE(m->gera(r.venda, r.modelo, idNF, QString()));
        // The same variable serves all the cases and the success further down, so each refusal has
        // to leave it at 0.
        EXPECT_EQ(idNF, 0);
        EXPECT_EQ(dialogos.Avisos(), QStringList{r.mensagem});
        // Compares the title up to the line number, so that moving code around in the model
        // doesn't break the test.
        EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TNFVendaModel - gera: Linha: ")));
    }

    const int venda = Venda();
    Item(venda, 500, "A", "1", "1", "0");
    Pagamento(venda, 1, "1");
    ASSERT_TRUE(m->gera(venda, 65, idNF, QString()));
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(idNF, nf);
    // Moves the note away from the 0 it was created with: the sale must stay tied to it after its
    // situation changes, not just while it is a draft.
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 4 WHERE ID = %1").arg(idNF));
    dialogos.Limpa();
    int segunda = -1;
    // Asks for the other model on purpose. A sale can have one note whatever the model, and the
    // warning quotes the number and model of the one that exists.
    EXPECT_FALSE(m->gera(venda, 55, segunda, QString()));
    EXPECT_EQ(segunda, 0);
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("A venda %1 já está na NF nº %2 (modelo 65).").arg(venda).arg(nf->GetNNF())});
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID_VENDA = %1").arg(venda)), 1);
}

TEST_F(NFVenda, VendaSemItensFicaComoRascunho)
{
    const int venda = Venda();
    Pagamento(venda, 1, "10");
    int idNF = 0;
    // False doesn't mean that nothing was saved: here the header stays and idNF points to it.
    // Callers need to look at idNF as well as the result, since other refusals return false with
    // 0.
    EXPECT_FALSE(NovoNFVendaModel()->gera(venda, 65, idNF, QString()));
    ASSERT_GT(idNF, 0);
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(idNF, nf);
    // Two warnings in this order: the cause first, then what became of the note.
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("A venda %1 não tem itens!").arg(venda),
                           QStringLiteral("A NF nº %1 ficou como RASCUNHO, incompleta.\r\nAbra a nota na tela de NF "
                                          "para conferir e concluir.").arg(nf->GetNNF())}));
    EXPECT_EQ(nf->GetSITUACAO(), 0);
    // The draft remains linked to the sale, so its number and header aren't orphaned.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT ID_VENDA FROM NF WHERE ID = %1").arg(idNF)), venda);
    // The sale has a payment of 10, but generation stops at the missing items and no payment
    // reaches the draft.
    EXPECT_TRUE(Pagamentos(idNF).isEmpty());
}

// Uma falha no meio da nota (o banco recusa o 3º item) desfaz tudo: nenhuma
// linha da nota e a venda sem NF; o número que ela tomou fica com a estação,
// e sem a falha a mesma venda gera a nota com ele.
TEST_F(NFVenda, FalhaNoMeioNaoDeixaNotaPelaMetade)
{
    const int venda = Venda();
    Item(venda, 500, "UM", "1", "10", "0");
    Item(venda, 501, "DOIS", "2", "5", "0");
    Item(venda, 500, "TRES", "1", "3", "0");
    Item(venda, 501, "QUATRO", "1", "4", "0");
    Pagamento(venda, 1, "27");
    // Makes the database itself reject the third of four items, when the header and two items with
    // their taxes have already been sent. That is the point where a rollback has something to
    // undo.
    banco.Executa(QStringLiteral("ALTER TABLE NF_ITENS ADD CONSTRAINT CK_TESTE_TERCEIRO CHECK (NITEM <> 3)"));
    // The number is taken from this counter, whose change survives the rollback; the checks below
    // follow the 7 through the failure and the second attempt.
    GravaConfig(QStringLiteral("NF_NUMERO_65"), QStringLiteral("7"));

    int idNF = -1;
    // A database error reaches the caller as an exception, unlike business refusals, which return
    // false. The ID is set to 0 and the warning shown in both situations.
    EXPECT_ANY_THROW(NovoNFVendaModel()->gera(venda, 65, idNF, QString()));
    EXPECT_EQ(idNF, 0);
    // Counts whole tables without filtering by note, since after a rollback there is no ID to
    // filter by. The tax and payment tables are included because their rows are written apart from
    // the header.
    for (const char* tabela : {"NF", "NF_ITENS", "NF_ITEM_ICMS", "NF_ITEM_PIS", "NF_ITEM_COFINS", "NF_ITEM_IBSCBS", "NF_PAG"})
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabela))), 0) << tabela;
    // O 7 saiu do contador e ficou com esta estação até estar numa nota.
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_65")), QStringLiteral("8"));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("A NF da venda %1 não foi gerada: nada foi gravado e a venda continua sem NF.")
                              .arg(venda)});
    int outra = 0, modelo = 0, numero = 0;
    QDate data;
    // The sale must also look free to the lookup that blocks a second note; otherwise the retry
    // below would be refused.
    EXPECT_FALSE(NovoNFModel()->vendaVinculada(venda, outra, modelo, numero, data));

    banco.Executa(QStringLiteral("ALTER TABLE NF_ITENS DROP CONSTRAINT CK_TESTE_TERCEIRO"));
    ASSERT_TRUE(NovoNFVendaModel()->gera(venda, 65, idNF, QString()));
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(idNF, nf);
    // The retry uses the 7 held since the failure, and the counter stays at 8. Taking a new number
    // here would leave a gap in the numbering.
    EXPECT_EQ(nf->GetNNF(), 7);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_65")), QStringLiteral("8"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ITENS WHERE ID_NF = %1").arg(idNF)), 4);
    // 10 + 2 x 5 + 3 + 4 = 27, the same amount as the payment, so the retry brought in the four
    // items once each.
    EXPECT_EQ(Soma(QStringLiteral("SELECT VNF FROM NF WHERE ID = %1").arg(idNF)), V("27"));
}

// Um item recusado no meio (quantidade zero na venda) também não deixa nada.
TEST_F(NFVenda, ItemRecusadoNaoDeixaNota)
{
    const int venda = Venda();
    Item(venda, 500, "UM", "1", "10", "0");
    // The first item is valid, so the refusal comes after work has begun. This line is worth 0 and
    // the payment of 10 matches the sale, which leaves the quantity as the sole reason to refuse.
    Item(venda, 501, "DOIS", "0", "5", "0");
    Pagamento(venda, 1, "10");
    int idNF = -1;
    EXPECT_FALSE(NovoNFVendaModel()->gera(venda, 65, idNF, QString()));
    EXPECT_EQ(idNF, 0);
    // The item's own message comes first and the outcome for the whole note second. Unlike a sale
    // with no items, a rejected item leaves no draft.
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("Informe uma quantidade maior que zero!"),
                           QStringLiteral("A NF da venda %1 não foi gerada: nada foi gravado e a venda continua sem NF.")
                               .arg(venda)}));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), 0);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ITENS")), 0);
}

// Os produtos dos itens de uma venda lidos de uma vez: os mesmos que find lê
// um a um, na ordem pedida (repetido e inexistente incluídos).
TEST_F(NFVenda, ProdutosDosItensLidosDeUmaVezIguaisAoFind)
{
    // Flattens a product, its tax rule and its group into one string, so a failure shows every
    // differing field at once. It dereferences GetTrib() and GetGrupo(), so both must exist even
    // for a product that wasn't found.
    auto resumo = [](const IProduto& p) {
        return QStringList{QString::number(p.GetID()), p.GetCPROD(), p.GetXPROD(), p.GetNCM(), p.GetCEST(),
                           p.GetUCOM(), p.GetQTRIB().ParaTexto(), p.GetVENDA().ParaTexto(),
                           QString::number(p.GetTrib()->GetID()), p.GetTrib()->GetCFOP(),
                           QString::number(p.GetTrib()->GetICMS_CST()), QString::number(p.GetGrupo()->GetID())}
            .join(QLatin1Char('|'));
    };
    auto modelo = NovoProdutoModel();
    // Out of numeric order, with an unknown ID in the middle and a repeated one at the end: a
    // result sorted, deduplicated or missing a row by the database would be caught.
    const std::vector<int> ids = {501, 999, 500, 501};
    std::vector<std::shared_ptr<IProduto>> produtos;
    modelo->findTodos(ids, produtos);
    // Results are matched to IDs by position, so the loop below can't run with a different size.
    ASSERT_EQ(produtos.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        std::shared_ptr<IProduto> umAUm;
        modelo->find(ids[i], umAUm);
        EXPECT_EQ(resumo(*produtos[i]), resumo(*umAUm)) << ids[i];
    }
    EXPECT_EQ(produtos[0]->GetXPROD(), QStringLiteral("NOME ATUAL DOIS"));
    // An ID that doesn't exist gives an object with the requested ID and empty data, rather than a
    // null pointer or a skipped position.
    EXPECT_EQ(produtos[1]->GetID(), 999);
    EXPECT_TRUE(produtos[1]->GetCPROD().isEmpty());
    EXPECT_EQ(produtos[2]->GetTrib()->GetCFOP(), QStringLiteral("5102"));
    // Compares the pointers, not the contents. Two items of the same product get separate objects,
    // so changing one doesn't alter the other.
    EXPECT_NE(produtos[0], produtos[3]); // cada item com o seu objeto
}

// A NF da venda lê a nota já ligada, o cliente e os produtos na transação de
// leitura da venda: os mesmos valores das leituras à parte, e a transação
// segue aberta para as leituras seguintes.
TEST_F(NFVenda, LeiturasNaTransacaoDaVendaIguaisAsAParte)
{
    const int venda = Venda();
    Item(venda, 500, "A", "1", "1", "0");
    Pagamento(venda, 1, "1");
    int idNF = -1;
    ASSERT_TRUE(NovoNFVendaModel()->gera(venda, 65, idNF, QString()));

    // This one connection serves all the reads below, and the last check of the test looks at the
    // transaction they share.
    TQuorDB db;
    struct TLigada {
        bool achou = false;
        // Starting at -1 shows that the lookup writes its outputs even when it finds nothing: the
        // ID is then expected to be 0.
        int id = -1, modelo = -1, numero = -1;
        QDate data;
        bool operator==(const TLigada&) const = default;
    };
    // One sale with a note and one number that has none, to compare both outcomes of the lookup.
    for (const int v : {venda, venda + 1000}) {
        TLigada naLeitura, aParte;
        naLeitura.achou = VendaVinculadaNoBanco(&db, v, naLeitura.id, naLeitura.modelo, naLeitura.numero, naLeitura.data);
        aParte.achou = NovoNFModel()->vendaVinculada(v, aParte.id, aParte.modelo, aParte.numero, aParte.data);
        EXPECT_TRUE(naLeitura == aParte) << v;
        EXPECT_EQ(naLeitura.achou, v == venda);
        EXPECT_EQ(naLeitura.id, v == venda ? idNF : 0);
    }

    // An existing customer, one that doesn't exist and the zero of a sale without one. The
    // comparison dereferences the results, so all three must give an object.
    for (const int idCliente : {60, 61, 0}) {
        const auto naLeitura = ClienteNaLeitura(db, idCliente);
        const auto aParte = NovoClienteModel()->find(idCliente);
        EXPECT_EQ(naLeitura->GetID(), aParte->GetID()) << idCliente;
        EXPECT_EQ(naLeitura->GetRAZAO(), aParte->GetRAZAO()) << idCliente;
        EXPECT_EQ(naLeitura->GetCNPJ(), aParte->GetCNPJ()) << idCliente;
        EXPECT_EQ(naLeitura->GetUF(), aParte->GetUF()) << idCliente;
        EXPECT_EQ(naLeitura->GetVERSAO(), aParte->GetVERSAO()) << idCliente;
    }
    EXPECT_EQ(ClienteNaLeitura(db, 60)->GetRAZAO(), QStringLiteral("MERCADO BOM"));
    // A customer not found comes back with ID 0, while a product not found keeps the ID that was
    // asked for.
    EXPECT_EQ(ClienteNaLeitura(db, 61)->GetID(), 0);

    const std::vector<int> ids = {501, 999, 500};
    std::vector<std::shared_ptr<IProduto>> naLeitura, aParte;
    // Reads in the caller's transaction, whereas findTodos below runs without being given one;
    // both must return the same products in the same positions.
    ProdutosCompletos(db, ids, naLeitura);
    NovoProdutoModel()->findTodos(ids, aParte);
    ASSERT_EQ(naLeitura.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(naLeitura[i]->GetID(), aParte[i]->GetID());
        EXPECT_EQ(naLeitura[i]->GetXPROD(), aParte[i]->GetXPROD());
        EXPECT_EQ(naLeitura[i]->GetTrib()->GetCFOP(), aParte[i]->GetTrib()->GetCFOP());
    }
    // Nenhuma delas confirma a transação de quem chama.
    EXPECT_TRUE(db.Conexao.InTransaction());
}

} // namespace

}  // namespace nf_venda_test
