// Preços e quantidades do cadastro de produtos além do que o banco guarda e
// multiplica sem estouro: recusados com aviso na gravação e no ajuste de
// estoque, nada gravado; no limite, gravados.
#include "masterdata/dbo.produto.h"
#include "masterdata/model.produto.h"
#include "tests/masterdata/ProdutosTeste.h"

namespace {

class LimitesProduto : public TesteProdutos {
protected:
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
    static Currency C(const char* t) { return *Currency::DeTexto(QString::fromUtf8(t)); }
};

TEST_F(LimitesProduto, PrecosEEstoqueAlemDoLimiteNaoSaoGravados)
{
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
        banco.Executa(QStringLiteral("DELETE FROM PRODUTOS WHERE CPROD = 'LIM'"));
        const int antes = int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")));
        auto p = Produto();
        ((*p).*(c.campo))(C(c.valor));
        int id = 0;
        const bool grava = QString::fromUtf8(c.aviso).isEmpty();
        EXPECT_EQ(NovoProdutoModel()->DefinirOperacao(1).DefinirProduto(p).salvar(id), grava);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")), antes + (grava ? 1 : 0));
        if (grava) {
            EXPECT_TRUE(dialogos.Avisos().isEmpty());
            // Alterar o produto gravado para além do limite também é recusado.
            ((*p).*(c.campo))(C(c.valor) * Currency(1000));
            p->SetID(id);
            EXPECT_FALSE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(p).salvar());
            EXPECT_EQ(dialogos.Avisos().size(), 1);
        } else {
            EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
        }
    }
}

TEST_F(LimitesProduto, AjusteDeEstoqueAbsurdoERecusado)
{
    int id = 0;
    ASSERT_TRUE(NovoProdutoModel()->DefinirOperacao(1).DefinirProduto(Produto()).salvar(id));
    EXPECT_FALSE(NovoProdutoModel()->AjustaEstoque(id, Currency(1'000'000'000'000LL)));
    EXPECT_FALSE(NovoProdutoModel()->AjustaEstoque(id, -Currency(1'000'000'000'000LL)));
    EXPECT_EQ(dialogos.Avisos().size(), 2);
    EXPECT_TRUE(dialogos.Avisos().value(0).startsWith(
        QStringLiteral("A quantidade do ajuste de estoque (1.000.000.000.000,0000) passa do limite de 1.000.000.000.")));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT CAST(COALESCE(ESTOQUE, 0) AS INTEGER) FROM PRODUTOS WHERE ID = %1").arg(id)), 0);
    EXPECT_TRUE(NovoProdutoModel()->AjustaEstoque(id, Currency(5)));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT CAST(ESTOQUE AS INTEGER) FROM PRODUTOS WHERE ID = %1").arg(id)), 5);
}

} // namespace
