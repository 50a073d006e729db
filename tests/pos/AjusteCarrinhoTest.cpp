// Desconto e acréscimo no carrinho: partilha proporcional com o resto na
// última linha, porcentagens por linha, recusas sem gravar nada e auditoria.
#include "pos/model.ajuste_carrinho.h"
#include "tests/pos/PosTeste.h"
#include "tests/pos/ValorTeste.h"

namespace ajuste_carrinho_test {

namespace {

// Works on the cart of terminal 3, the number used by the opened register, by the inserted lines
// and by the calls under test. Lines are written straight to the table, so a test picks price,
// quantity and previous discount freely.
class AjusteCarrinho : public TestePos {
protected:
    int produto = 0;
    void SetUp() override
    {
        TestePos::SetUp();
        AbreCaixa(3);
        // The 12.50 catalogue price matters when a surcharge is cleared, since that puts this
        // price back on the lines whatever they were inserted with.
        produto = Produto(QStringLiteral("P1"), C("12.5"));
    }
    // Returns the new line's ID, used to target that line. The three numbers go into the SQL
    // unquoted, so they must be literals with a decimal point; the description goes between quotes
    // and can't contain an apostrophe. After the product fills %1, the four texts fill %2 to %5 by
    // marker number, not by their place in the statement.
    int Linha(const char* valor, const char* qtd, const char* desconto = "0", const char* descr = "ITEM")
    {
        return Insere(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                     "QTD, DESCONTO, DATA, HORA) VALUES (3, 1, 1, %1, '%5', %2, %3, %4, CURRENT_DATE, "
                                     "CURRENT_TIME) RETURNING ID")
                          .arg(produto)
                          .arg(QString::fromUtf8(valor), QString::fromUtf8(qtd), QString::fromUtf8(desconto),
                               QString::fromUtf8(descr)));
    }
    // Ordering by ID lets the expected lists follow insertion order.
    QStringList Coluna(const char* coluna)
    {
        return Linhas(QStringLiteral("SELECT %1 FROM CAIXA_ITENS ORDER BY ID").arg(QString::fromUtf8(coluna)));
    }
    // As the tests exercise them, tipo is 0 for discount and 1 for surcharge. Forma is 0 for an
    // amount per unit, 1 for an amount on the line, 2 for a percentage on the line, 3 for an
    // amount over the whole sale, 4 for a percentage over the whole sale and 5 to clear.
    static TAjustePreco Ajuste(int tipo, int forma, const char* valor, const char* descr = "AJUSTE")
    {
        TAjustePreco a;
        a.Tipo = tipo;
        a.Forma = forma;
        a.Valor = C(valor);
        a.Descricao = QString::fromUtf8(descr);
        return a;
    }
};

TEST_F(AjusteCarrinho, DescontoNaVendaTodaEspalhadoPeloBruto)
{
    struct Caso {
        QList<const char*> brutos;
        int forma;
        const char* valor;
        QStringList descontos;
    };
    // With 1.00 over 10, 20 and 30, the shares are 0.1667 and 0.3333, rounded to 0.17 and 0.33,
    // and the last line takes the remaining 0.50. A percentage is rounded on each line instead:
    // 10% of 9.99 is 0.999, stored as 1.
    const QList<Caso> casos = {
        {{"30", "70"}, 3, "10", {"3", "7"}},
        {{"10", "20", "30"}, 3, "1", {"0.17", "0.33", "0.5"}},
        // A última fica com o que sobra, limitada ao próprio bruto.
        {{"0.01", "0.01", "0.02"}, 3, "0.04", {"0.01", "0.01", "0.02"}},
        {{"9.99", "3.33", "100"}, 4, "10", {"1", "0.33", "10"}},
        {{"50", "50"}, 4, "100", {"50", "50"}},
    };
    for (const Caso& c : casos) {
        banco.Executa("DELETE FROM CAIXA_ITENS");
        for (const char* b : c.brutos) Linha(b, "1");
        // Line id 0 addresses the whole cart; the single-line forms pass a real ID.
        EXPECT_TRUE(AplicaAjusteCarrinho(3, 0, Ajuste(0, c.forma, c.valor))) << c.valor;
        EXPECT_EQ(Coluna("DESCONTO"), c.descontos) << c.forma << " " << c.valor;
    }
}

TEST_F(AjusteCarrinho, DescontoNaLinhaSelecionada)
{
    const int a = Linha("10", "3");
    const int b = Linha("7", "1");
    EXPECT_TRUE(AplicaAjusteCarrinho(3, a, Ajuste(0, 0, "0.5")));  // por unidade: 3 × 0,50
    EXPECT_EQ(Coluna("DESCONTO"), (QStringList{"1.5", "0"}));
    EXPECT_TRUE(AplicaAjusteCarrinho(3, a, Ajuste(0, 1, "5")));
    EXPECT_TRUE(AplicaAjusteCarrinho(3, a, Ajuste(0, 1, "2")));    // substitui, não soma
    EXPECT_EQ(Coluna("DESCONTO"), (QStringList{"2", "0"}));
    EXPECT_TRUE(AplicaAjusteCarrinho(3, b, Ajuste(0, 2, "12.5"))); // 7 × 12,5% = 0,875 → 0,88
    EXPECT_EQ(Coluna("DESCONTO"), (QStringList{"2", "0.88"}));
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());

    // Limpar zera todas as linhas.
    EXPECT_TRUE(AplicaAjusteCarrinho(3, 0, Ajuste(0, 5, "0", "Limpar desconto")));
    EXPECT_EQ(Coluna("DESCONTO"), (QStringList{"0", "0"}));
}

TEST_F(AjusteCarrinho, DescontoMaiorQueOBrutoNaoGravaNada)
{
    // The line starts with a discount of 1 so that a refusal that had already cleared or rewritten
    // it would show up.
    const int a = Linha("40", "1", "1");
    Linha("60", "1");
    const QStringList antes = Auditoria();
    EXPECT_FALSE(AplicaAjusteCarrinho(3, 0, Ajuste(0, 3, "100.01")));
    EXPECT_FALSE(AplicaAjusteCarrinho(3, a, Ajuste(0, 1, "40.01")));
    EXPECT_FALSE(AplicaAjusteCarrinho(3, a, Ajuste(0, 0, "40.005"))); // 40,005 → 40,01 por arredondamento
    EXPECT_EQ(dialogos.Mensagens(), (QStringList{"O desconto informado é maior que o total do carrinho!",
                                                 "O desconto informado é maior que o total do item!",
                                                 "O desconto informado é maior que o total do item!"}));
    EXPECT_EQ(Coluna("DESCONTO"), (QStringList{"1", "0"}));
    EXPECT_EQ(Auditoria(), antes);
    // O total exato passa.
    EXPECT_TRUE(AplicaAjusteCarrinho(3, 0, Ajuste(0, 3, "100")));
    EXPECT_EQ(Coluna("DESCONTO"), (QStringList{"40", "60"}));
}

TEST_F(AjusteCarrinho, AcrescimoNaLinhaENaVendaELimpezaVoltaAoPrecoDoCadastro)
{
    const int a = Linha("9.99", "1");
    const int b = Linha("2", "4");
    EXPECT_TRUE(AplicaAjusteCarrinho(3, a, Ajuste(1, 2, "10")));
    // The amount is for the line but VALOR is a unit price, so 1.00 over 4 units adds 0.25 to the
    // 2.00.
    EXPECT_TRUE(AplicaAjusteCarrinho(3, b, Ajuste(1, 1, "1")));
    EXPECT_EQ(Coluna("VALOR"), (QStringList{"10.989", "2.25"}));
    // A surcharge builds on the current price, unlike a discount, which replaces the previous one:
    // 10.989 + 0.011 = 11. The third decimal of VALOR has to survive for this to hold.
    EXPECT_TRUE(AplicaAjusteCarrinho(3, a, Ajuste(1, 0, "0.011")));
    EXPECT_EQ(Coluna("VALOR"), (QStringList{"11", "2.25"}));

    // Acréscimo de 150% não tem limite.
    EXPECT_TRUE(AplicaAjusteCarrinho(3, b, Ajuste(1, 2, "150")));
    EXPECT_EQ(Coluna("VALOR"), (QStringList{"11", "5.625"}));

    // Limpar volta ao preço do cadastro (12,50), também o valor digitado à mão.
    EXPECT_TRUE(AplicaAjusteCarrinho(3, 0, Ajuste(1, 5, "0", "Limpar acréscimo")));
    EXPECT_EQ(Coluna("VALOR"), (QStringList{"12.5", "12.5"}));

    // Valor na venda toda: bruto 12,50 e 50,00; 10,00 → 2,00 e o resto 8,00 (÷ 4).
    EXPECT_TRUE(AplicaAjusteCarrinho(3, 0, Ajuste(1, 3, "10")));
    EXPECT_EQ(Coluna("VALOR"), (QStringList{"14.5", "14.5"}));
    EXPECT_TRUE(AplicaAjusteCarrinho(3, 0, Ajuste(1, 4, "10")));
    EXPECT_EQ(Coluna("VALOR"), (QStringList{"15.95", "15.95"}));
}

TEST_F(AjusteCarrinho, CadaLinhaMudadaVaiParaAAuditoria)
{
    Linha("30", "1", "0", "CAFE");
    Linha("70", "1", "0", "BOLO");
    // Counts the entries already there, so the comparison covers just what the adjustment adds.
    const int antes = Auditoria().size();
    EXPECT_TRUE(AplicaAjusteCarrinho(3, 0, Ajuste(0, 3, "10", "Desconto em valor (venda toda): R$ 10,00")));
    const QStringList depois = Auditoria().mid(antes);
    // Old and new values are written with a decimal comma and two places, unlike the column texts
    // compared elsewhere. The description given to the adjustment opens the audit text, followed
    // by the item and the terminal.
    EXPECT_EQ(depois, (QStringList{
                          "CAIXA_ITENS|DESCONTO|0,00|3,00|Desconto em valor (venda toda): R$ 10,00 - Item: CAFE - Caixa (PDV 3)",
                          "CAIXA_ITENS|DESCONTO|0,00|7,00|Desconto em valor (venda toda): R$ 10,00 - Item: BOLO - Caixa (PDV 3)",
                      }));
}

} // namespace

}  // namespace ajuste_carrinho_test
