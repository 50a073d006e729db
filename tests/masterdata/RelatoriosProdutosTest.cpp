// Relatórios do cadastro de produtos: as folhas A4 de etiquetas (4 x 9 por
// página, com e sem o preço promocional) e a lista de produtos, conferidos no
// texto do PDF; e os modelos que o programa traz iguais aos do projeto.
#include "widgets/QuorRelatorio.h"
#include "masterdata/QuorEtiqueta.h"
#include "masterdata/dbo.produto.h"
#include "masterdata/model.etiqueta.h"
#include "tests/masterdata/ProdutosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <functional>

namespace relatorios_produtos_test {

namespace {

class RelatoriosProdutos : public TesteProdutos {
protected:
    TRelatorioPreparado mostrado;
    int mostras = 0;
    std::function<void(const TRelatorioPreparado&)> anterior;

    void SetUp() override
    {
        TesteProdutos::SetUp();
        anterior = ImpressaoRelatorio().Visualizador;
        ImpressaoRelatorio().Visualizador = [this](const TRelatorioPreparado& r) {
            mostrado = r;
            ++mostras;
        };
    }
    void TearDown() override
    {
        ImpressaoRelatorio().Visualizador = anterior;
        TesteProdutos::TearDown();
    }
    QString TextoPDF(const TRelatorioPreparado& r)
    {
        const QString pdf = pasta.Arquivo(QStringLiteral("relatorio.pdf"));
        QFile::remove(pdf);
        r.ExportaPDF(pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Fila de etiquetas: o produto com o estoque que dá o número de etiquetas.
    void NaFila(const QString& cprod, const QString& xprod, const char* venda, const char* promo, int quantas)
    {
        auto p = NovoProduto();
        p->SetCPROD(cprod);
        p->SetXPROD(xprod);
        p->SetUCOM(QStringLiteral("UN"));
        p->SetVENDA(Currency::DeTexto(QString::fromLatin1(venda)).value());
        p->SetVALOR_PROMO(Currency::DeTexto(QString::fromLatin1(promo)).value());
        p->SetESTOQUE(Currency(quantas));
        ASSERT_TRUE(NovoEtiquetaModel()->adicionaProduto(p));
    }
    static QList<const TItemPreparado*> ItensComTexto(const TPaginaPreparada& pg, const QString& texto)
    {
        QList<const TItemPreparado*> r;
        for (const TItemPreparado& i : pg.Itens)
            if (i.Texto == texto) r << &i;
        return r;
    }
};

} // namespace

// Os formatos de folha A4 apontam para modelos que o programa traz.
TEST_F(RelatoriosProdutos, FormatosA4UsamModelosDoPrograma)
{
    EXPECT_EQ(NovoEtiquetaDesenho()->Formato(10).Relatorio, QStringLiteral("etiqueta_a4.lrf"));
    EXPECT_EQ(NovoEtiquetaDesenho()->Formato(20).Relatorio, QStringLiteral("etiqueta_a4_promo.lrf"));
}

// 40 etiquetas: 36 na primeira folha (4 colunas x 9 fileiras de 47,5 x 29,1
// mm a partir da margem de 10 mm) e 4 na segunda. A folha comum traz o preço
// de venda; a de promoção, o promocional quando há um.
TEST_F(RelatoriosProdutos, FolhasA4DeEtiquetas)
{
    NaFila(QStringLiteral("00000001"), QStringLiteral("ARROZ TIPO 1 5KG"), "25.9", "22.5", 38);
    NaFila(QStringLiteral("00000002"), QStringLiteral("FEIJAO CARIOCA 1KG"), "1234.5", "0", 2);
    QStandardItemModel dados;
    NovoEtiquetaModel()->expande(dados);
    ASSERT_EQ(dados.rowCount(), 40);

    struct TCaso {
        int formato;
        const char* precoArroz;
        const char* semPrecoArroz;
    };
    const TCaso casos[] = {{10, "R$ 25,90", "R$ 22,50"}, {20, "R$ 22,50", "R$ 25,90"}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.formato);
        ImprimeRelatorio(NovoEtiquetaDesenho()->Formato(c.formato).Relatorio, &dados, 0, 0);
        ASSERT_EQ(mostrado.TotalPaginas(), 2);
        const QString texto = TextoPDF(mostrado);
        EXPECT_TRUE(texto.contains(QStringLiteral("ARROZ TIPO 1 5KG"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Cód: 00000001")));
        EXPECT_TRUE(texto.contains(QStringLiteral("Cód: 00000002")));
        EXPECT_TRUE(texto.contains(QString::fromLatin1(c.precoArroz))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QString::fromLatin1(c.semPrecoArroz))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("R$ 1.234,50")));

        // Posições das descrições: 4 colunas, 9 fileiras, a sobra na folha 2.
        const QList<const TItemPreparado*> p1 = ItensComTexto(mostrado.Paginas[0], QStringLiteral("ARROZ TIPO 1 5KG"));
        ASSERT_EQ(p1.size(), 36);
        for (int i = 0; i < 36; ++i) {
            EXPECT_NEAR(p1[i]->Objeto.X, 10 + 1.5 + (i % 4) * 47.5, 1e-6) << i;
            EXPECT_NEAR(p1[i]->Objeto.Y, 10 + 1.2 + (i / 4) * 29.1, 1e-6) << i;
        }
        EXPECT_EQ(ItensComTexto(mostrado.Paginas[1], QStringLiteral("ARROZ TIPO 1 5KG")).size(), 2);
        const QList<const TItemPreparado*> feijao = ItensComTexto(mostrado.Paginas[1], QStringLiteral("FEIJAO CARIOCA 1KG"));
        ASSERT_EQ(feijao.size(), 2);
        EXPECT_NEAR(feijao[1]->Objeto.X, 10 + 1.5 + 3 * 47.5, 1e-6);
        EXPECT_NEAR(feijao[1]->Objeto.Y, 10 + 1.2, 1e-6);
        // O código de barras é o código do produto.
        int barras = 0;
        for (const TItemPreparado& i : mostrado.Paginas[1].Itens)
            if (i.Objeto.EhCodigoBarras()) {
                ++barras;
                EXPECT_TRUE(i.Texto == QLatin1String("00000001") || i.Texto == QLatin1String("00000002"));
            }
        EXPECT_EQ(barras, 4);
    }
}

// Lista de produtos com as colunas que a tela lê, os valores na forma
// brasileira e os totais do estoque.
TEST_F(RelatoriosProdutos, ListaDeProdutosComOsTotaisDoEstoque)
{
    QStandardItemModel lista;
    lista.setHorizontalHeaderLabels({"ID", "CPROD", "XPROD", "NCM", "CUSTO", "VENDA", "ESTOQUE", "VLESTOQUECUSTO",
                                     "VLESTOQUEVENDA"});
    auto linha = [&](int id, const char* cprod, const char* xprod, const char* custo, const char* venda,
                     const char* estoque) {
        const Currency c = Currency::DeTexto(QString::fromLatin1(custo)).value();
        const Currency v = Currency::DeTexto(QString::fromLatin1(venda)).value();
        const Currency e = Currency::DeTexto(QString::fromLatin1(estoque)).value();
        QList<QStandardItem*> l;
        for (const QVariant& valor : {QVariant(id), QVariant(QString::fromLatin1(cprod)), QVariant(QString::fromLatin1(xprod)),
                                      QVariant(QStringLiteral("10063021")), QVariant::fromValue(c), QVariant::fromValue(v),
                                      QVariant::fromValue(e), QVariant::fromValue(c * e), QVariant::fromValue(v * e)}) {
            auto* item = new QStandardItem;
            item->setData(valor, Qt::EditRole);
            l << item;
        }
        lista.appendRow(l);
    };
    linha(1, "001", "ARROZ TIPO 1 5KG", "18.5", "25.9", "10");
    linha(2, "002", "FEIJAO CARIOCA 1KG", "1000", "1234.5", "2.5");
    ImprimeRelatorio(QStringLiteral("produtos.lrf"), &lista, 0, 0);
    EXPECT_EQ(mostras, 1);
    EXPECT_TRUE(QFile::exists(pasta.Arquivo(QStringLiteral("report/produtos.lrf"))));
    const QString texto = TextoPDF(mostrado);
    for (const char* esperado : {"Produtos", "Código", "Descrição", "Total custo", "Total venda",
                                 "001", "ARROZ TIPO 1 5KG", "18,50", "25,90", "10,000", "185,00", "259,00",
                                 "FEIJAO CARIOCA 1KG", "1.000,00", "1.234,50", "2,500", "2.500,00", "3.086,25",
                                 "Total de produtos: 2", "2.685,00", "3.345,25"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

}  // namespace relatorios_produtos_test
