// Carrinho do terminal num banco embarcado de verdade: linhas com estoque e
// auditoria, e uma falha no meio que não deixa nada pela metade.
#include "pos/model.caixa_item.h"
#include "tests/pos/PosTeste.h"
#include "tests/pos/ValorTeste.h"

#include <QStandardItemModel>

namespace {

class Carrinho : public TestePos {
protected:
    int produto = 0;
    void SetUp() override
    {
        TestePos::SetUp();
        produto = Produto(QStringLiteral("P1"), C("2.5"), Currency(100));
    }
    std::shared_ptr<ICaixaItem> Linha(const char* qtd, const char* desconto = "0", int id = 0)
    {
        auto i = NovoCaixaItem();
        i->SetID(id);
        i->GetProduto()->SetID(produto);
        i->GetVendedor()->SetID(1);
        i->SetDESCR(QStringLiteral("café  moído"));
        i->SetVALOR(C("2.5"));
        i->SetQTD(C(qtd));
        i->SetDESCONTO(C(desconto));
        return i;
    }
    Currency Estoque() { return Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto)); }
    // Faz toda mudança de estoque falhar (a falha fica entre a linha e o estoque).
    void QuebraEstoque()
    {
        banco.Executa(QStringLiteral("CREATE EXCEPTION E_TESTE 'falha de teste'"));
        banco.Executa(QStringLiteral("CREATE TRIGGER T_TESTE FOR PRODUTOS BEFORE UPDATE AS BEGIN EXCEPTION E_TESTE; END"));
    }
};

TEST_F(Carrinho, ChecagensDaInclusaoNaOrdem)
{
    auto semProduto = Linha("1");
    semProduto->GetProduto()->SetID(0);
    auto semVendedor = Linha("1");
    semVendedor->GetVendedor()->SetID(0);
    const struct {
        std::shared_ptr<ICaixaItem> item;
        const char* aviso;
    } casos[] = {
        {semProduto, "Informe o produto do item!"},
        {semVendedor, "Informe o vendedor do item!"},
        {Linha("0"), "Informe uma quantidade maior que zero!"},
        {Linha("1"), "Não há caixa aberto no terminal (PDV 3). Abra o caixa antes de lançar itens!"},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        EXPECT_FALSE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(c.item).salvar());
        EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
    }
    EXPECT_EQ(NovoCaixaItemModel()->Quantidade(), 0);
    EXPECT_EQ(Estoque(), Currency(100));
}

TEST_F(Carrinho, IncluiAlteraEExcluiMovendoOEstoque)
{
    AbreCaixa(3);
    int id = 0;
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("2", "1.005")).salvar(id));
    EXPECT_EQ(Estoque(), Currency(98));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PDV, DESCR, DESCONTO, TOTAL FROM CAIXA_ITENS")),
              QStringList{QStringLiteral("3|CAFÉ MOÍDO|1.01|3.99")});

    // Desconto acima do bruto fica no bruto.
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(2).DefinirItem(Linha("5", "20", id)).salvar());
    EXPECT_EQ(Estoque(), Currency(95));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD, DESCONTO, TOTAL FROM CAIXA_ITENS")), QStringList{QStringLiteral("5|12.5|0")});
    EXPECT_EQ(NovoCaixaItemModel()->TotalPDV(3), Currency());

    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(2).DefinirItem(Linha("3", "0", id)).salvar());
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(3).DefinirItem(Linha("3", "0", id)).salvar());
    EXPECT_EQ(Estoque(), Currency(100));
    EXPECT_EQ(NovoCaixaItemModel()->Quantidade(), 0);
    EXPECT_EQ(Auditoria(), QStringList{QStringLiteral("CAIXA_ITENS|EXCLUSÃO|3,0000 x R$ 2,50 = R$ 7,50|\u2014|Item excluído "
                                                      "da venda em andamento: CAFÉ MOÍDO - Caixa (PDV 3)")});

    // A mesma linha de novo (F3 duas vezes): aviso, nada de estoque nem auditoria.
    EXPECT_FALSE(NovoCaixaItemModel()->DefinirModo(3).DefinirItem(Linha("3", "0", id)).salvar());
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O item não está mais no carrinho deste terminal!")});
    EXPECT_EQ(Estoque(), Currency(100));
    EXPECT_EQ(Auditoria().size(), 1);
}

TEST_F(Carrinho, FalhaNoEstoqueNaoDeixaMeiaMudanca)
{
    AbreCaixa(3);
    int id = 0;
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("2")).salvar(id));
    QuebraEstoque();
    auto tenta = [&](int modo, std::shared_ptr<ICaixaItem> item) {
        try {
            NovoCaixaItemModel()->DefinirModo(modo).DefinirItem(item).salvar();
            ADD_FAILURE() << "a falha não chegou a quem chamou";
        } catch (const EQuor& e) {
            EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("Erro ao salvar o item do caixa!")));
        }
    };
    tenta(1, Linha("4"));
    tenta(2, Linha("7", "0", id));
    tenta(3, Linha("2", "0", id));
    EXPECT_THROW(NovoCaixaItemModel()->limparPDV(3), EQuor);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, QTD FROM CAIXA_ITENS")), QStringList{QStringLiteral("%1|2").arg(id)});
    EXPECT_EQ(Estoque(), Currency(98));
    EXPECT_TRUE(Auditoria().isEmpty());
}

TEST_F(Carrinho, ListaLimpaEEsvazia)
{
    AbreCaixa(3);
    NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("1")).salvar();
    NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("2")).salvar();
    QStandardItemModel dados;
    NovoCaixaItemModel()->get(dados, 3);
    ASSERT_EQ(dados.rowCount(), 2);
    EXPECT_EQ(dados.item(1, 0)->data(Qt::EditRole).toInt(), 2);
    EXPECT_EQ(dados.item(0, 3)->data(Qt::EditRole).toString(), QStringLiteral("P1"));
    EXPECT_EQ(NovoCaixaItemModel()->TotalPDV(3), C("7.5"));
    EXPECT_EQ(NovoCaixaItemModel()->TotalPDV(4), Currency());

    NovoCaixaItemModel()->limparPDV(4); // vazio: nada
    EXPECT_TRUE(Auditoria().isEmpty());
    NovoCaixaItemModel()->limparPDV(3);
    EXPECT_EQ(Estoque(), Currency(100));
    EXPECT_EQ(Auditoria(), QStringList{QStringLiteral("CAIXA_ITENS|EXCLUSÃO|2 item(ns) - R$ 7,50|\u2014|Venda em andamento "
                                                      "cancelada por inteiro (Limpar Venda) - Caixa (PDV 3)")});
    NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("1")).salvar();
    NovoCaixaItemModel()->esvaziaPDV(3);
    EXPECT_EQ(NovoCaixaItemModel()->Quantidade(), 0);
    EXPECT_EQ(Estoque(), Currency(99));

    std::shared_ptr<ICaixaItem> nada;
    NovoCaixaItemModel()->find(123, nada);
    EXPECT_EQ(nada->GetID(), 0);
    EXPECT_EQ(nada->GetProduto()->GetID(), 0);
}

} // namespace
