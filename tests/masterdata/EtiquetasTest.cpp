// Fila de etiquetas: código repetido soma, checagens do salvar, etiquetas de
// um produto pelo estoque, expansão para impressão.
#include "masterdata/model.etiqueta.h"
#include "tests/masterdata/ProdutosTeste.h"

namespace etiquetas_test {

namespace {

// Labels are built in memory by the helper; they reach the queue only through salvar or
// adicionaProduto.
class FilaEtiquetas : public TesteProdutos {
protected:
    // Gives a label that passes the save checks, with text in lower case on purpose so that the
    // tests can see it stored in upper case.
    std::shared_ptr<IEtiqueta> Etiqueta(const QString& cprod, int qtd, const char* venda = "4.5",
                                        const QString& xprod = QStringLiteral("arroz 5kg"))
    {
        auto e = NovoEtiqueta();
        e->SetCPROD(cprod);
        e->SetXPROD(xprod);
        e->SetUCOM(QStringLiteral("un"));
        e->SetVENDA(Currency::DeTexto(QString::fromLatin1(venda)).value());
        e->SetQTD(qtd);
        return e;
    }
};

// Saving a code already in the queue adds to its quantity instead of creating a row: 3 + 2 = 5
// under the same ID. The match ignores case, since "ab1" and "AB1" meet, and the second
// description is dropped.
TEST_F(FilaEtiquetas, MesmoCodigoSomaEMantemAPrimeiraDescricao)
{
    int id1 = 0, id2 = 0;
    ASSERT_TRUE(NovoEtiquetaModel()->DefinirModo(1).DefinirEtiqueta(Etiqueta(QStringLiteral("ab1"), 3)).salvar(id1));
    ASSERT_TRUE(NovoEtiquetaModel()
                    ->DefinirModo(1)
                    .DefinirEtiqueta(Etiqueta(QStringLiteral("AB1"), 2, "9", QStringLiteral("outra")))
                    .salvar(id2));
    EXPECT_EQ(id1, id2);
    EXPECT_EQ(NovoEtiquetaModel()->Quantidade(), 1);
    QStandardItemModel dados;
    NovoEtiquetaModel()->get(dados);
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("CPROD")), QStringList{QStringLiteral("AB1")});
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("QTD")), QStringList{QStringLiteral("5")});
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("XPROD")), QStringList{QStringLiteral("ARROZ 5KG")});

    // Deleting needs nothing but the ID; the other fields stay at their defaults.
    auto del = NovoEtiqueta();
    del->SetID(id1);
    EXPECT_TRUE(NovoEtiquetaModel()->DefinirModo(3).DefinirEtiqueta(del).salvar());
    EXPECT_EQ(NovoEtiquetaModel()->Quantidade(), 0);
    EXPECT_TRUE(NovoEtiquetaModel()->excluirTodas()); // fila vazia também
}

TEST_F(FilaEtiquetas, ChecagensNaOrdemESettersQueIgnoram)
{
    auto e = NovoEtiqueta();
    e->SetQTD(0);
    // Zero is ignored by the setter, so the quantity keeps its initial 1.
    EXPECT_EQ(e->GetQTD(), 1);
    // o preço negativo fica como veio e a gravação o recusa (abaixo)
    e->SetVENDA(Currency(-3));
    EXPECT_EQ(e->GetVENDA(), Currency(-3));

    // Each case takes a valid label and spoils one field, so the warning can only come from that
    // field.
    struct TCaso {
        std::function<void(IEtiqueta&)> muda;
        int modo;
        QString aviso;
    };
    // Modes used here are 1 to insert and 3 to delete. Zero and negative prices have separate
    // messages. DeBruto(100) is one cent, as the expected "R$ -0,01" shows, so the raw value
    // carries four decimal places.
    const TCaso casos[] = {
        {[](IEtiqueta& x) { x.SetCPROD(QString()); }, 1, QStringLiteral("O código do produto não pode ser vazio!")},
        {[](IEtiqueta& x) { x.SetXPROD(QStringLiteral("  ")); }, 1,
         QStringLiteral("A descrição do produto não pode ser vazia!")},
        {[](IEtiqueta& x) { x.SetUCOM(QString()); }, 1, QStringLiteral("A unidade do produto não pode ser vazia!")},
        {[](IEtiqueta& x) { x.SetVENDA(Currency()); }, 1, QStringLiteral("O valor do produto não pode ser zerado!")},
        {[](IEtiqueta& x) { x.SetVENDA(Currency(-3)); }, 1,
         QStringLiteral("O preço do produto \"ARROZ 5KG\" não pode ser negativo (R$ -3,00).\r\nConfira o valor "
                        "informado. Nada foi gravado.")},
        {[](IEtiqueta& x) { x.SetVALOR_PROMO(-Currency::DeBruto(100)); }, 1,
         QStringLiteral("O preço de promoção do produto \"ARROZ 5KG\" não pode ser negativo (R$ -0,01).\r\nConfira o "
                        "valor informado. Nada foi gravado.")},
        {[](IEtiqueta&) {}, 3, QStringLiteral("Não foi informado o ID para excluir a etiqueta!")},
    };
    for (const TCaso& c : casos) {
        dialogos.Limpa();
        // No ID is set, which is what makes the unchanged label fail in mode 3.
        auto x = Etiqueta(QStringLiteral("1"), 1);
        c.muda(*x);
        EXPECT_FALSE(NovoEtiquetaModel()->DefinirModo(c.modo).DefinirEtiqueta(x).salvar());
        EXPECT_EQ(dialogos.Avisos(), QStringList{c.aviso});
    }
    dialogos.Limpa();
    EXPECT_FALSE(NovoEtiquetaModel()->DefinirModo(1).salvar());
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A etiqueta não foi informada para salvar!")});
    // Confirms that none of the refused saves left a row behind.
    EXPECT_EQ(NovoEtiquetaModel()->Quantidade(), 0);
}

// The quantity comes from the whole part of the stock, with a minimum of one label: -3 gives 1,
// 2.9 gives 2 and 12.75 gives 12.
TEST_F(FilaEtiquetas, ProdutoPeloEstoqueEExpansaoParaImpressao)
{
    auto produto = [](const QString& cprod, const char* estoque, const char* venda = "1234.5") {
        auto p = NovoProduto();
        p->SetCPROD(cprod);
        p->SetXPROD(QStringLiteral("ITEM ") + cprod);
        p->SetUCOM(QStringLiteral("UN"));
        p->SetVENDA(Currency::DeTexto(QString::fromLatin1(venda)).value());
        p->SetESTOQUE(Currency::DeTexto(QString::fromLatin1(estoque)).value());
        return p;
    };
    EXPECT_TRUE(NovoEtiquetaModel()->adicionaProduto(produto(QStringLiteral("B"), "-3")));   // 1
    EXPECT_TRUE(NovoEtiquetaModel()->adicionaProduto(produto(QStringLiteral("A"), "2.9")));  // 2
    EXPECT_FALSE(NovoEtiquetaModel()->adicionaProduto(produto(QStringLiteral("C"), "5", "0"))); // sem preço
    EXPECT_FALSE(NovoEtiquetaModel()->adicionaProduto(nullptr));
    // Products without a price and null pointers are skipped with a plain false, without any
    // dialog.
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    QStandardItemModel dados;
    // Writes one row per label rather than one per product, so A with 2 and B with 1 become three
    // rows. A comes first although B was added first.
    NovoEtiquetaModel()->expande(dados);
    EXPECT_EQ(dados.columnCount(), 8);
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("CPROD")),
              (QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("VALOR_TXT")).first(), QStringLiteral("R$ 1.234,50"));
    // The promotion text is filled in even when there is no promotion; PRECO_TXT is the column
    // that picks the price to show.
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("PROMO_TXT")).first(), QStringLiteral("Promoção: R$ 0,00"));
    // Sem promoção, o preço da prateleira é o de venda.
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("PRECO_TXT")).first(), QStringLiteral("R$ 1.234,50"));

    // Estoque de 12,75 dá 12 etiquetas.
    EXPECT_TRUE(NovoEtiquetaModel()->adicionaProduto(produto(QStringLiteral("D"), "12.75")));
    NovoEtiquetaModel()->expande(dados);
    // 2 + 1 + 12 = 15. The same model is used twice, so expande must replace the old rows;
    // appending would give 18.
    EXPECT_EQ(dados.rowCount(), 15);
}

} // namespace

}  // namespace etiquetas_test
