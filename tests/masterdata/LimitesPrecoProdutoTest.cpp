// Preços e quantidades do cadastro de produtos além do que o banco guarda e
// multiplica sem estouro: recusados com aviso na gravação e no ajuste de
// estoque, nada gravado; no limite, gravados.
#include "masterdata/dbo.produto.h"
#include "masterdata/model.produto.h"
#include "tests/masterdata/ProdutosTeste.h"

namespace limites_preco_produto_test {

namespace {

// Checks that product prices and stock are refused when too large, and prices also when negative,
// with a warning and without changing the database. A product that is valid in every other field
// gets one value through a pointer to its setter, is saved through a new model, and the outcome is
// compared with the warnings and with row counts read by SQL. The upper limit is 1,000,000,000 for
// prices and stock, and the limit itself is accepted. Stock adjustments made directly by product
// ID follow the same upper limit, in both directions.
class LimitesProduto : public TesteProdutos {
protected:
    // Returns a new object on each call, complete enough to be saved, so that the field changed by
    // a case is the one reason for a refusal. Group, supplier and tax all point to ID 1, which
    // must exist in the database.
    std::shared_ptr<IProduto> Produto()
    {
        auto p = NovoProduto();
        p->GetGrupo()->SetID(1);
        p->GetFornecedor()->SetID(1);
        p->GetTrib()->SetID(1);
        p->SetCPROD(QStringLiteral("LIM"));
        p->SetXPROD(QStringLiteral("PRODUTO LIMITE"));
        p->SetUCOM(QStringLiteral("UN"));
        p->SetUTRIB(QStringLiteral("UN"));
        p->SetVENDA(Currency(10));
        return p;
    }
    // Converting from text keeps values such as 1000000000.01 exact, with no trip through floating
    // point. The result is dereferenced at once, so the text must be a valid number with a dot as
    // decimal separator.
    static Currency C(const char* t) { return *Currency::DeTexto(QString::fromUtf8(t)); }
};

TEST_F(LimitesProduto, PrecosEEstoqueAlemDoLimiteNaoSaoGravados)
{
    // The setter is stored as a member pointer, so one loop can serve different fields. The
    // promotion case is one cent over the limit, while the last two cases sit exactly on it.
    const struct {
        const char* caso;
        void (IProduto::*campo)(Currency);
        const char* valor;
        const char* aviso; // vazio: grava
    } casos[] = {
        {"venda 10^12", &IProduto::SetVENDA, "1000000000000",
         "O preço de venda (R$ 1.000.000.000.000,00) passa do limite de R$ 1.000.000.000,00.\r\nConfira o valor "
         "digitado (um código de barras lido no campo do preço, por exemplo). Nada foi gravado."},
        {"código de barras no custo", &IProduto::SetCUSTO, "7891234567890",
         "O preço de custo (R$ 7.891.234.567.890,00) passa do limite de R$ 1.000.000.000,00.\r\nConfira o valor "
         "digitado (um código de barras lido no campo do preço, por exemplo). Nada foi gravado."},
        {"promoção", &IProduto::SetVALOR_PROMO, "1000000000.01",
         "O preço de promoção (R$ 1.000.000.000,01) passa do limite de R$ 1.000.000.000,00.\r\nConfira o valor "
         "digitado (um código de barras lido no campo do preço, por exemplo). Nada foi gravado."},
        {"estoque", &IProduto::SetESTOQUE, "1000000000000",
         "O estoque (1.000.000.000.000,0000) passa do limite de 1.000.000.000.\r\nConfira o número digitado. Nada foi "
         "gravado."},
        {"venda no limite", &IProduto::SetVENDA, "1000000000", ""},
        {"estoque no limite", &IProduto::SetESTOQUE, "1000000000", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        dialogos.Limpa();
        // Each round inserts the code LIM again, so a row saved by an earlier case has to go
        // first. The count is taken after this, or the expected total would be off by one.
        banco.Executa(QStringLiteral("DELETE FROM PRODUTOS WHERE CPROD = 'LIM'"));
        const int antes = int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")));
        auto p = Produto();
        ((*p).*(c.campo))(C(c.valor));
        int id = 0;
        const bool grava = QString::fromUtf8(c.aviso).isEmpty();
        EXPECT_EQ(NovoProdutoModel()->DefinirOperacao(1).DefinirProduto(p).salvar(id), grava);
        // The return value alone is not enough: the table must gain one row when the save is
        // accepted and none when it is refused.
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")), antes + (grava ? 1 : 0));
        if (grava) {
            EXPECT_TRUE(dialogos.Avisos().isEmpty());
            // Alterar o produto gravado para além do limite também é recusado.
            ((*p).*(c.campo))(C(c.valor) * Currency(1000));
            // Without the ID the update would be refused for another reason. The value is now
            // 1,000,000,000 times 1000, far over the limit, and gives the single warning expected
            // below.
            p->SetID(id);
            EXPECT_FALSE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(p).salvar());
            EXPECT_EQ(dialogos.Avisos().size(), 1);
        } else {
            EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
        }
    }
}

// Preço negativo dado ao produto (por tela, importação ou quem mais chamar):
// recusado com o nome do produto, na inclusão e na alteração, e nada muda no
// banco. Zero vale (produto de preço zero de propósito).
TEST_F(LimitesProduto, PrecoNegativoRecusadoComONomeDoProduto)
{
    int id = 0;
    ASSERT_TRUE(NovoProdutoModel()->DefinirOperacao(1).DefinirProduto(Produto()).salvar(id));
    // Written by SQL, apart from the model under test, so that the three prices are different and
    // a change in any of them shows up.
    banco.Executa(QStringLiteral("UPDATE PRODUTOS SET CUSTO = 4, VALOR_PROMO = 9 WHERE ID = %1").arg(id));
    // Multiplies by 10000 to compare whole numbers with four decimal places kept: a price of 10
    // becomes 100000, 4 becomes 40000 and 9 becomes 90000.
    const auto vendaCustoPromo = [&] {
        QList<int64_t> r;
        for (const char* coluna : {"VENDA", "CUSTO", "VALOR_PROMO"})
            r << banco.Inteiro(QStringLiteral("SELECT CAST(%1 * 10000 AS BIGINT) FROM PRODUTOS WHERE ID = %2")
                                   .arg(QString::fromLatin1(coluna))
                                   .arg(id));
        return r;
    };
    const QList<int64_t> gravado = vendaCustoPromo();
    // Stops here if the starting values are wrong, since the loop compares against them after each
    // case.
    ASSERT_EQ(gravado, (QList<int64_t>{100000, 40000, 90000}));
    const struct {
        const char* caso;
        int operacao;
        void (IProduto::*campo)(Currency);
        const char* valor;
        const char* aviso; // vazio: grava
    } casos[] = {
        {"venda na inclusão", 1, &IProduto::SetVENDA, "-0.01",
         "O preço de venda do produto \"PRODUTO LIMITE\" não pode ser negativo (R$ -0,01).\r\nConfira o valor "
         "informado. Nada foi gravado."},
        {"venda na alteração", 2, &IProduto::SetVENDA, "-10",
         "O preço de venda do produto \"PRODUTO LIMITE\" não pode ser negativo (R$ -10,00).\r\nConfira o valor "
         "informado. Nada foi gravado."},
        {"custo na alteração", 2, &IProduto::SetCUSTO, "-5",
         "O preço de custo do produto \"PRODUTO LIMITE\" não pode ser negativo (R$ -5,00).\r\nConfira o valor "
         "informado. Nada foi gravado."},
        {"promoção na inclusão", 1, &IProduto::SetVALOR_PROMO, "-1",
         "O preço de promoção do produto \"PRODUTO LIMITE\" não pode ser negativo (R$ -1,00).\r\nConfira o valor "
         "informado. Nada foi gravado."},
        {"venda zero na inclusão", 1, &IProduto::SetVENDA, "0", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        dialogos.Limpa();
        const int antes = int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")));
        auto p = Produto();
        // An insert uses the code NEG so that it does not clash with the LIM product saved above.
        // An update starts from the product read from the database, so the price under test is the
        // one field that differs.
        if (c.operacao == 1) {
            p->SetCPROD(QStringLiteral("NEG"));
        } else {
            std::shared_ptr<IProduto> lido;
            NovoProdutoModel()->find(id, lido);
            // p is dereferenced right below, so a product that was not found must end the test
            // here.
            ASSERT_TRUE(lido);
            p = lido;
        }
        ((*p).*(c.campo))(C(c.valor));
        const bool grava = QString::fromUtf8(c.aviso).isEmpty();
        EXPECT_EQ(NovoProdutoModel()->DefinirOperacao(c.operacao).DefinirProduto(p).salvar(), grava);
        if (grava) {
            EXPECT_TRUE(dialogos.Avisos().isEmpty());
            // The earlier inserts with NEG were refused, so the zero price case leaves the one row
            // with that code.
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE CPROD = 'NEG' AND VENDA = 0")), 1);
        } else {
            EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")), antes);
        }
        // The LIM product must keep its three prices in each case, also when the save was
        // accepted, because that one inserts a different product.
        EXPECT_EQ(vendaCustoPromo(), gravado);
    }
}

TEST_F(LimitesProduto, AjusteDeEstoqueAbsurdoERecusado)
{
    int id = 0;
    ASSERT_TRUE(NovoProdutoModel()->DefinirOperacao(1).DefinirProduto(Produto()).salvar(id));
    // The limit applies to the size of the adjustment, whatever its sign, so adding and removing
    // 10^12 are both refused.
    EXPECT_FALSE(NovoProdutoModel()->AjustaEstoque(id, Currency(1'000'000'000'000LL)));
    EXPECT_FALSE(NovoProdutoModel()->AjustaEstoque(id, -Currency(1'000'000'000'000LL)));
    EXPECT_EQ(dialogos.Avisos().size(), 2);
    EXPECT_TRUE(dialogos.Avisos().value(0).startsWith(
        QStringLiteral("A quantidade do ajuste de estoque (1.000.000.000.000,0000) passa do limite de 1.000.000.000.")));
    // The product was saved without setting its stock, so COALESCE makes a NULL column read as 0.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT CAST(COALESCE(ESTOQUE, 0) AS INTEGER) FROM PRODUTOS WHERE ID = %1").arg(id)), 0);
    // An ordinary quantity still goes through after the two refusals and takes the stock from 0 to
    // 5.
    EXPECT_TRUE(NovoProdutoModel()->AjustaEstoque(id, Currency(5)));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT CAST(ESTOQUE AS INTEGER) FROM PRODUTOS WHERE ID = %1").arg(id)), 5);
}

} // namespace

}  // namespace limites_preco_produto_test
