// Memórias do fornecedor num banco embarcado de verdade: vínculo com o
// fracionamento aprendido, normalização do código e do código de barras,
// itens ignorados, lista e a exclusão em cascata com o produto.
#include "tests/purchases/ComprasTeste.h"

#include <QStandardItemModel>

namespace produto_vinculo_test {

namespace {

// Adds nothing to the base; it only gives these tests their own suite name.
class ProdutoVinculo : public TesteCompras {};

// Saving the same supplier and code again must replace the product and leave factor, unit and
// price alone. The first save uses the punctuated CNPJ and the later calls the bare digits, so it
// also proves that both forms reach the same row.
TEST_F(ProdutoVinculo, TrocarOProdutoMantemOFracionamentoAprendido)
{
    auto m = NovoProdutoVinculoModel();
    const int p1 = Produto(QStringLiteral("1"), C("10"));
    const int p2 = Produto(QStringLiteral("2"), C("10"));
    ASSERT_TRUE(m->grava(QStringLiteral("45.997.418/0001-53"), QStringLiteral("CX12"), {}, QStringLiteral("Caixa"), p1));
    ASSERT_TRUE(m->gravaFator(CnpjFornecedor, QStringLiteral("CX12"), C("12"), QStringLiteral("cx"), C("120")));
    ASSERT_TRUE(m->grava(CnpjFornecedor, QStringLiteral("CX12"), {}, QStringLiteral("Caixa"), p2));

    int id = 0;
    Currency fator, preco;
    QString unidade;
    EXPECT_TRUE(m->buscaVinculo(CnpjFornecedor, QStringLiteral("CX12"), id, fator, preco, unidade));
    EXPECT_EQ(id, p2);
    EXPECT_EQ(fator, C("12"));
    EXPECT_EQ(preco, C("120"));
    // The unit was given as cx and comes back in capitals.
    EXPECT_EQ(unidade, QStringLiteral("CX"));
    // One row shows that the second save updated the link instead of adding another.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_VINCULO")), 1);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Each case breaks one rule and must return false, either with exactly one warning or in silence,
// and leave both tables empty.
TEST_F(ProdutoVinculo, RegraQuebradaAvisaENaoGrava)
{
    auto m = NovoProdutoVinculoModel();
    const int p = Produto(QStringLiteral("1"), C("10"));
    struct Caso {
        const char* nome;
        // The lambdas hold m and p by reference, so the list must not outlive this test body.
        std::function<bool()> chamada;
        QString aviso;  // vazio: recusa calada
    };
    const QString semChave = QStringLiteral("Informe o CNPJ do emitente e o código do produto para gravar o vínculo!");
    // A CNPJ made only of punctuation has no digits left and counts as missing, just as a code of
    // blanks does.
    const QList<Caso> casos = {
        {"grava sem CNPJ", [&] { return m->grava(QStringLiteral(" ./- "), QStringLiteral("A"), {}, {}, p); }, semChave},
        {"grava sem código", [&] { return m->grava(CnpjFornecedor, QStringLiteral("   "), {}, {}, p); }, semChave},
        {"grava sem produto", [&] { return m->grava(CnpjFornecedor, QStringLiteral("A"), {}, {}, 0); },
         QStringLiteral("Informe o produto para gravar o vínculo!")},
        {"fator sem código", [&] { return m->gravaFator(CnpjFornecedor, {}, C("2"), {}, {}); },
         QStringLiteral("Informe o CNPJ do emitente e o código do produto para gravar o fracionamento!")},
        {"fator zero", [&] { return m->gravaFator(CnpjFornecedor, QStringLiteral("A"), Currency(), {}, {}); },
         QStringLiteral("O fator do fracionamento tem de ser maior que zero!")},
        // Sem vínculo, o fracionamento não cria um.
        {"fator sem vínculo", [&] { return m->gravaFator(CnpjFornecedor, QStringLiteral("A"), C("6"), {}, {}); }, {}},
        {"ignorado sem código", [&] { return m->gravaIgnorado(CnpjFornecedor, QStringLiteral(" "), {}); }, {}},
        {"remove sem ID", [&] { return m->remove(0); }, {}},
        {"remove item sem CNPJ", [&] { return m->removePorItem({}, QStringLiteral("A")); }, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Without this the warnings of the previous case would still be in the list compared
        // below.
        dialogos.Limpa();
        EXPECT_FALSE(c.chamada());
        // The whole list is compared, so a silent refusal fails if it shows any warning.
        EXPECT_EQ(dialogos.Avisos(), c.aviso.isEmpty() ? QStringList() : QStringList{c.aviso});
    }
    // Checked after all the cases: a refusal that came after the write would leave a row here.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_VINCULO")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_IGNORADO")), 0);
}

// Covers factors already stored in the table, which a reader has to survive: NULL, 0 and -2 are
// all read as 1, so a quantity is never multiplied by zero or turned negative.
TEST_F(ProdutoVinculo, FatorNuloZeroOuNegativoValeUm)
{
    auto m = NovoProdutoVinculoModel();
    const int p = Produto(QStringLiteral("1"), C("10"));
    ASSERT_TRUE(m->grava(CnpjFornecedor, QStringLiteral("A"), {}, {}, p));
    for (const char* guardado : {"NULL", "0", "-2"}) {
        SCOPED_TRACE(guardado);
        // Written by SQL because gravaFator refuses a zero factor, as the test above shows.
        banco.Executa(QStringLiteral("UPDATE PRODUTO_VINCULO SET FATOR = %1").arg(QString::fromLatin1(guardado)));
        int id = 0;
        Currency fator, preco;
        QString unidade;
        EXPECT_TRUE(m->buscaVinculo(CnpjFornecedor, QStringLiteral("A"), id, fator, preco, unidade));
        EXPECT_EQ(fator, Currency(1));
        // No price was ever learned for this link, so it reads as zero.
        EXPECT_EQ(preco, Currency());
        EXPECT_TRUE(unidade.isEmpty());
    }
    // Sem vínculo: tudo no começo e false.
    int id = 9;
    // The outputs start with leftovers (9, 3 and X) to prove that a failed search resets them
    // instead of leaving the previous item's values.
    Currency fator, preco = C("3");
    QString unidade = QStringLiteral("X");
    EXPECT_FALSE(m->buscaVinculo(CnpjFornecedor, QStringLiteral("B"), id, fator, preco, unidade));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(fator, Currency(1));
    EXPECT_EQ(preco, Currency());
    EXPECT_TRUE(unidade.isEmpty());
}

// The supplier's code is cleaned both when stored and when searched, so callers can pass it as it
// came in the invoice.
TEST_F(ProdutoVinculo, CodigoEBarrasGuardadosNormalizados)
{
    auto m = NovoProdutoVinculoModel();
    const int p = Produto(QStringLiteral("1"), C("10"));
    const QString codigo = QStringLiteral("ab&  cd-1");
    // Dropping the space, the letter and the hyphen from the bar code leaves 7891000315507, which
    // is GtinValido. The blank description has to be stored as NULL.
    ASSERT_TRUE(m->grava(CnpjFornecedor, codigo, QStringLiteral("78 91a000-315507"), QStringLiteral("  "), p));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CPROD_EXT FROM PRODUTO_VINCULO")),
              Tools->LimpaTexto(codigo, true, 60));
    // Guards the check above: if cleaning left this code unchanged, the equality would prove
    // nothing.
    EXPECT_NE(Texto(QStringLiteral("SELECT CPROD_EXT FROM PRODUTO_VINCULO")), codigo);
    EXPECT_EQ(Texto(QStringLiteral("SELECT CEAN_EXT FROM PRODUTO_VINCULO")), GtinValido);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_VINCULO WHERE XPROD_EXT IS NULL")), 1);
    // Searches with the raw code, not the stored one.
    EXPECT_EQ(m->idProduto(CnpjFornecedor, codigo), p);
    int id = 0;
    Currency fator, preco;
    QString unidade;
    EXPECT_TRUE(m->buscaVinculo(CnpjFornecedor, codigo, id, fator, preco, unidade));
    EXPECT_EQ(id, p);

    // Código de barras: mais de 14 dígitos corta; sem dígitos fica NULL.
    ASSERT_TRUE(m->grava(CnpjFornecedor, QStringLiteral("B"), QStringLiteral("123456789012345678"), {}, p));
    ASSERT_TRUE(m->grava(CnpjFornecedor, QStringLiteral("C"), QStringLiteral("SEM GTIN"), {}, p));
    // Of the 18 digits given, the first 14 stay.
    EXPECT_EQ(Texto(QStringLiteral("SELECT CEAN_EXT FROM PRODUTO_VINCULO WHERE CPROD_EXT = 'B'")),
              QStringLiteral("12345678901234"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_VINCULO WHERE CPROD_EXT = 'C' AND CEAN_EXT IS NULL")), 1);

    // O mesmo código com espaços em volta remove o vínculo.
    EXPECT_TRUE(m->removePorItem(CnpjFornecedor, QStringLiteral("  ") + codigo + QStringLiteral(" ")));
    // Zero is the answer for an item without a link.
    EXPECT_EQ(m->idProduto(CnpjFornecedor, codigo), 0);
    // Codes B and C remain, so the removal took only the item asked for.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_VINCULO")), 2);
}

// Being ignored and being linked are separate memories under the same supplier and code: an item
// can have both, and removing one keeps the other.
TEST_F(ProdutoVinculo, IgnoradoIndependenteDoVinculo)
{
    auto m = NovoProdutoVinculoModel();
    const int p = Produto(QStringLiteral("1"), C("10"));
    EXPECT_FALSE(m->ignorado(CnpjFornecedor, QStringLiteral("brinde")));
    ASSERT_TRUE(m->gravaIgnorado(CnpjFornecedor, QStringLiteral("brinde"), QStringLiteral("Caneta")));
    // Differs from the first only in case, so it must update that row: the count below stays at 1
    // and the description becomes the new one.
    ASSERT_TRUE(m->gravaIgnorado(CnpjFornecedor, QStringLiteral("BRINDE"), QStringLiteral("Caneta azul")));
    ASSERT_TRUE(m->grava(CnpjFornecedor, QStringLiteral("brinde"), {}, {}, p));
    EXPECT_TRUE(m->ignorado(CnpjFornecedor, QStringLiteral("Brinde")));
    // The same code from another supplier is another item.
    EXPECT_FALSE(m->ignorado(QStringLiteral("11111111000191"), QStringLiteral("brinde")));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_IGNORADO")), 1);
    EXPECT_EQ(Texto(QStringLiteral("SELECT XPROD_EXT FROM PRODUTO_IGNORADO")), QStringLiteral("CANETA AZUL"));
    EXPECT_TRUE(m->removeIgnorado(CnpjFornecedor, QStringLiteral("brinde")));
    EXPECT_FALSE(m->ignorado(CnpjFornecedor, QStringLiteral("brinde")));
    EXPECT_EQ(m->idProduto(CnpjFornecedor, QStringLiteral("brinde")), p);
}

TEST_F(ProdutoVinculo, ListaPorFornecedorERemoveComOProduto)
{
    auto m = NovoProdutoVinculoModel();
    const int p1 = Produto(QStringLiteral("1"), C("10"));
    const int p2 = Produto(QStringLiteral("2"), C("10"));
    const QString outro = QStringLiteral("11111111000191");
    ASSERT_TRUE(m->grava(outro, QStringLiteral("Z"), {}, {}, p1));
    ASSERT_TRUE(m->grava(CnpjFornecedor, QStringLiteral("B"), {}, {}, p2));
    ASSERT_TRUE(m->grava(CnpjFornecedor, QStringLiteral("A"), {}, {}, p1));

    // Finds the column by its header, so the test doesn't depend on column order. If the header is
    // missing, col stays -1, the cells read as empty texts and the comparisons fail.
    auto codigos = [](const QStandardItemModel& d) {
        QStringList l;
        int col = -1;
        for (int c = 0; c < d.columnCount(); ++c)
            if (d.headerData(c, Qt::Horizontal).toString() == QStringLiteral("CPROD_EXT")) col = c;
        for (int r = 0; r < d.rowCount(); ++r) l << d.index(r, col).data().toString();
        return l;
    };
    QStandardItemModel dados;
    m->get(dados, QString());
    // The rows were saved as Z, B, A, so this isn't insertion order: the supplier starting with 1
    // comes before the one starting with 4, and the codes are sorted within each.
    EXPECT_EQ(codigos(dados), (QStringList{QStringLiteral("Z"), QStringLiteral("A"), QStringLiteral("B")}));
    // The same model is filled again, so get has to replace the earlier rows, not add to them. The
    // filter also accepts a punctuated CNPJ.
    m->get(dados, QStringLiteral("45.997.418/0001-53"));
    EXPECT_EQ(codigos(dados), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // Excluir o produto leva os vínculos dele.
    banco.Executa(QStringLiteral("DELETE FROM PRODUTOS WHERE ID = %1").arg(p1));
    m->get(dados, QString());
    // Product p1 held Z and A, from two suppliers; only B, which belongs to p2, is left.
    EXPECT_EQ(codigos(dados), QStringList{QStringLiteral("B")});
    // Needs no WHERE because a single link remains at this point.
    const int idVinculo = int(banco.Inteiro(QStringLiteral("SELECT ID FROM PRODUTO_VINCULO")));
    EXPECT_TRUE(m->remove(idVinculo));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_VINCULO")), 0);
}

} // namespace

}  // namespace produto_vinculo_test
