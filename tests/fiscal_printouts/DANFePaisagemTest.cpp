// DANFE em A4 paisagem: canhoto de pé só na primeira página, páginas
// seguintes mais largas, duplicatas em cinco colunas, colunas de EAN e de
// desconto, títulos da situação tributária do emitente.
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/SemImpressora.h"

#include "fiscal/printouts/DANFeRLPaisagem.h"
#include "fiscal/printouts/RelatorioDFe.h"

#include <gtest/gtest.h>

namespace dan_fe_paisagem_test {

namespace {

// O objeto de nome dado numa página (base 0), ou nulo.
const TItemPreparado* NaPagina(const TRelatorioPreparado& r, const QString& nome, size_t pagina)
{
    // A page past the end gives null instead of reading outside the vector, so a missing page and
    // a missing object look the same to the caller. The pointer goes into `r` and holds only while
    // that report exists and is not reassigned.
    if (pagina >= r.Paginas.size()) return nullptr;
    for (const TItemPreparado& i : r.Paginas[pagina].Itens)
        if (i.Objeto.Nome == nome) return &i;
    return nullptr;
}

// Each comparison adds 0 or 1 to the count. Unlike NaPagina, a page that does not exist throws
// here, through at().
int Quantos(const TRelatorioPreparado& r, const QString& nome, size_t pagina)
{
    int n = 0;
    for (const TItemPreparado& i : r.Paginas.at(pagina).Itens) n += i.Objeto.Nome == nome;
    return n;
}

// Googletest builds a new fixture for every test, so options changed on `danfe` or `nfe` last
// until the end of that test but do not reach the next one. Tests change these two objects first
// and then call Montar to see the effect.
class DANFePaisagem : public TesteComPasta {
protected:
    void SetUp() override
    {
        danfe.SetMostraPreview(false);
        danfe.SetPathPDF(pasta.Arquivo(QStringLiteral("pdf/")));
        danfe.SetTipoDANFE(TDoxTipoImpressao::tiPaisagem);
        nfe = NFeTeste();
    }
    // Builds a new form on each call from `danfe` and `nfe` as they stand at that moment. The
    // report is returned by value, so it outlives the form.
    TRelatorioPreparado Montar()
    {
        TfrlDANFeRLPaisagem form(danfe, *nfe);
        return form.Preparar();
    }
    // Largura da faixa do canhoto e da linha de corte, em mm.
    double FaixaCanhotoMm() const
    {
        // 297 mm is the width of A4 lying down. The strip takes 73 parts in 1071 of what the
        // margins leave: with margins of 5 mm on each side, 287 * 73 / 1071 = 19.56 mm.
        const double util = 297 - danfe.MargemEsquerda() - danfe.MargemDireita();
        return util * 73.0 / 1071.0;
    }
    void Duplicatas(int quantas)
    {
        // Starts from an empty list because one test calls this several times on the same note;
        // otherwise the 6 of the second case would be added to the 5 of the first.
        nfe->Cobr.Dup.Clear();
        for (int i = 1; i <= quantas; ++i) {
            TDupCollectionItem& d = nfe->Cobr.Dup.New();
            d.nDup = QString::number(i).rightJustified(3, QLatin1Char('0'));
            // Months are counted from the first due date, not from the previous one: number 001
            // falls on 10/04/2026, 002 on 10/05/2026 and 020 on 10/11/2027.
            d.dVenc = QDate(2026, 4, 10).addMonths(i - 1);
            d.vDup = Currency(10);
        }
    }
    TDoxNFeDANFeRL danfe;
    std::unique_ptr<TNFe> nfe;
};

TEST_F(DANFePaisagem, UmaPaginaDeitadaComCanhotoDePeASerieSemZeros)
{
    const TRelatorioPreparado r = Montar();
    ASSERT_EQ(r.Paginas.size(), 1u);
    EXPECT_DOUBLE_EQ(r.Paginas[0].Largura, 297);
    EXPECT_DOUBLE_EQ(r.Paginas[0].Altura, 210);
    const TItemPreparado* recebemos = NaPagina(r, QStringLiteral("rllRecebemosDe"), 0);
    ASSERT_NE(recebemos, nullptr);
    EXPECT_EQ(recebemos->Objeto.Rotacao, 90);
    EXPECT_TRUE(recebemos->Texto.contains(nfe->Emit.xNome));
    // canhoto na borda esquerda, o cabeçalho à direita da linha de corte
    EXPECT_LT(recebemos->Objeto.X, danfe.MargemEsquerda() + 5);
    const TItemPreparado* chave = NaPagina(r, QStringLiteral("rllChave"), 0);
    ASSERT_NE(chave, nullptr);
    // The series is printed in two objects, and both must show it without leading zeros.
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllSERIE1")), QStringLiteral("SÉRIE 1"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllSERIE0")), QStringLiteral("SÉRIE 1"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllPageNumber")), QStringLiteral("fl. 1/1"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllDadosVariaveis1b")),
        QStringLiteral("www.nfe.fazenda.gov.br/portal ou no site da Sefaz autorizadora"));
    EXPECT_EQ(NaPagina(r, QStringLiteral("rlbCodigoBarras"), 0) != nullptr, true);
    EXPECT_EQ(Quantos(r, QStringLiteral("rlbItens"), 0), 0);  // a banda dos itens só dá nome às células
    // There is one txtCodigo cell per item, and the default test note has two items.
    EXPECT_EQ(Quantos(r, QStringLiteral("txtCodigo"), 0), 2);
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rlmContinuacaoDadosAdicionais")), QStringLiteral("<ausente>"));
}

TEST_F(DANFePaisagem, ItensEmOutraPaginaSemCanhotoEMaisLargos)
{
    // Sixty items are enough to overflow the first page, which the rest of the test depends on.
    nfe = NFeTeste(4321, 60);
    const TRelatorioPreparado r = Montar();
    // Must stop the test on failure, since Paginas[1] is indexed directly further down.
    ASSERT_GE(r.Paginas.size(), 2u);
    EXPECT_NE(NaPagina(r, QStringLiteral("rllRecebemosDe"), 0), nullptr);
    EXPECT_EQ(NaPagina(r, QStringLiteral("rllRecebemosDe"), 1), nullptr);
    EXPECT_EQ(NaPagina(r, QStringLiteral("rllNumNF0"), 1), nullptr);
    // rodapés só na primeira página
    EXPECT_EQ(NaPagina(r, QStringLiteral("rllSistema"), 1), nullptr);
    EXPECT_EQ(NaPagina(r, QStringLiteral("rllDestNome"), 1), nullptr);
    EXPECT_NE(NaPagina(r, QStringLiteral("rllChave"), 1), nullptr);
    // Collects the texts of the second page only, so that a title found on another page cannot
    // satisfy the check.
    const QStringList textos2 = [&] {
        QStringList t;
        for (const TItemPreparado& i : r.Paginas[1].Itens) t << i.Texto;
        return t;
    }();
    EXPECT_TRUE(textos2.contains(QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS")));
    // a descrição ganha a largura do canhoto; a última coluna fica na borda direita
    const TItemPreparado* d1 = NaPagina(r, QStringLiteral("rlmDescricao"), 0);
    const TItemPreparado* d2 = NaPagina(r, QStringLiteral("rlmDescricao"), 1);
    ASSERT_TRUE(d1 && d2);
    // The first description of each page is compared: without the stub, the column must grow by
    // exactly the width of the strip, within 0.01 mm.
    EXPECT_NEAR(d2->Objeto.Largura - d1->Objeto.Largura, FaixaCanhotoMm(), 0.01);
    const TItemPreparado* a1 = NaPagina(r, QStringLiteral("txtAliqIPI"), 0);
    const TItemPreparado* a2 = NaPagina(r, QStringLiteral("txtAliqIPI"), 1);
    ASSERT_TRUE(a1 && a2);
    // Compares right edges (X plus width), not X, because the position of the column's right side
    // is what must stay the same on both pages.
    EXPECT_NEAR(a1->Objeto.X + a1->Objeto.Largura, a2->Objeto.X + a2->Objeto.Largura, 0.01);
    // nenhum item cai sobre os rodapés da primeira página
    const TItemPreparado* rodape = NaPagina(r, QStringLiteral("rlmDadosAdicionais"), 0);
    double fundoItens = 0;
    // Keeps the lowest bottom edge among the item codes of the first page, to be compared with the
    // top of the additional data.
    for (const TItemPreparado& i : r.Paginas[0].Itens)
        if (i.Objeto.Nome == QLatin1String("txtCodigo")) fundoItens = std::max(fundoItens, i.Objeto.Y + i.Objeto.Altura);
    if (rodape) {
        EXPECT_LE(fundoItens, rodape->Objeto.Y);
    }
    // Adds up the item codes of all pages: a total of 60 shows that the page breaks neither drop
    // nor repeat an item.
    int itens = 0;
    for (size_t p = 0; p < r.Paginas.size(); ++p) itens += Quantos(r, QStringLiteral("txtCodigo"), p);
    EXPECT_EQ(itens, 60);
}

TEST_F(DANFePaisagem, CanhotoNoRodapeFicaNaBordaDireita)
{
    danfe.PosCanhoto = TPosRecibo::prRodape;
    const TRelatorioPreparado r = Montar();
    const TItemPreparado* numero = NaPagina(r, QStringLiteral("rllNumNF0"), 0);
    ASSERT_NE(numero, nullptr);
    // The stub number must lie inside the strip at the right margin. With margins of 5 mm, that
    // means X above 297 - 5 - 19.56 = 272.44 mm.
    EXPECT_GT(numero->Objeto.X, 297 - danfe.MargemDireita() - FaixaCanhotoMm());
    // o cabeçalho começa na margem
    const TItemPreparado* nome = NaPagina(r, QStringLiteral("rllNatOperacao"), 0);
    ASSERT_NE(nome, nullptr);
    EXPECT_LT(nome->Objeto.X, danfe.MargemEsquerda() + 3);
}

TEST_F(DANFePaisagem, DuplicatasEmCincoColunasAteQuinze)
{
    // Five duplicates fill one row under the short title, the sixth opens a second row and changes
    // the title, and 20 stop at three rows because only 15 are printed.
    struct {
        int quantas;
        QString titulo;
        int linhas;
    } casos[] = {{5, QStringLiteral("DUPL"), 1}, {6, QStringLiteral("DUPLICATA"), 2}, {20, QStringLiteral("DUPLICATA"), 3}};
    for (const auto& c : casos) {
        Duplicatas(c.quantas);
        const TRelatorioPreparado r = Montar();
        QStringList textos = TextosDasPaginas(r);
        EXPECT_TRUE(textos.contains(c.titulo)) << c.quantas;
        const int impressas = std::min(c.quantas, 15);
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllFatNum%1").arg(impressas)),
            QString::number(impressas).rightJustified(3, QLatin1Char('0')));
        // For 20 duplicates this looks for number 16, which is in the note but must not be
        // printed; for 5 and 6 it looks for one that was never created.
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllFatNum%1").arg(impressas + 1)), QStringLiteral("<ausente>"));
        // linhas 12 px abaixo uma da outra
        const TItemPreparado* primeira = ObjetoPorNome(r, QStringLiteral("rllFatNum1"));
        const TItemPreparado* ultima = ObjetoPorNome(r, QStringLiteral("rllFatNum%1").arg(impressas));
        ASSERT_TRUE(primeira && ultima);
        // The distance from the first to the last printed number gives the row count: 0 px for 5
        // duplicates, 12 px for 6 and 24 px for the 15 printed out of 20.
        EXPECT_NEAR(ultima->Objeto.Y - primeira->Objeto.Y, PxParaMm(12 * (c.linhas - 1)), 0.01) << c.quantas;
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllFatData1")), QStringLiteral("10/04/2026"));
    }
}

TEST_F(DANFePaisagem, PercentualDeDescontoNaoMudaAOpcaoDoTotalLiquido)
{
    // With both options on, the percentage wins: the total column keeps the gross 8,50 and the
    // discount column shows 1.00 / 8.50 = 11,76.
    danfe.ImprimeDescPorPercentual = true;
    danfe.ImprimeTotalLiquido = true;
    // item 2: 1 x 8,50 com desconto de 1,00 = 11,76 %
    const TRelatorioPreparado r = Montar();
    EXPECT_TRUE(TextosDasPaginas(r).contains(QStringLiteral("PERC.(%)")));
    QStringList totais, descontos;
    for (const TItemPreparado& i : r.Paginas[0].Itens) {
        if (i.Objeto.Nome == QLatin1String("txtValorTotal")) totais << i.Texto;
        if (i.Objeto.Nome == QLatin1String("txtValorDesconto")) descontos << i.Texto;
    }
    EXPECT_EQ(totais, (QStringList{QStringLiteral("51,80"), QStringLiteral("8,50")}));
    EXPECT_EQ(descontos, (QStringList{QStringLiteral("0,00"), QStringLiteral("11,76")}));
    // Building the report must leave the caller's option as it was; the second build below relies
    // on it still being on.
    EXPECT_TRUE(danfe.ImprimeTotalLiquido);

    // só o total líquido: total = desconto, desconto = valor líquido, títulos trocados
    danfe.ImprimeDescPorPercentual = false;
    const TRelatorioPreparado r2 = Montar();
    totais.clear();
    descontos.clear();
    for (const TItemPreparado& i : r2.Paginas[0].Itens) {
        if (i.Objeto.Nome == QLatin1String("txtValorTotal")) totais << i.Texto;
        if (i.Objeto.Nome == QLatin1String("txtValorDesconto")) descontos << i.Texto;
    }
    // Item 1 has no discount, so it shows 0,00 and the full 51,80. Item 2 shows its discount of
    // 1,00 and the net 8.50 - 1.00 = 7,50.
    EXPECT_EQ(totais, (QStringList{QStringLiteral("0,00"), QStringLiteral("1,00")}));
    EXPECT_EQ(descontos, (QStringList{QStringLiteral("51,80"), QStringLiteral("7,50")}));
    EXPECT_EQ(TextoDoObjeto(r2, QStringLiteral("Tit2_txtValorDesconto")), QStringLiteral("LÍQUIDO"));
    EXPECT_EQ(TextoDoObjeto(r2, QStringLiteral("Tit2_txtValorTotal")), QStringLiteral("DESCONTO"));
}

TEST_F(DANFePaisagem, TitulosDoCSTPeloRegimeEColunaEAN)
{
    // Under crt1 the heading takes two lines, "CSOSN" and "/ CST"; under crt3, further down, it is
    // a single "CST" and the second title object does not exist.
    nfe->Emit.CRT = TCRT::crt1;
    TRelatorioPreparado r = Montar();
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("Tit_txtCST")), QStringLiteral("CSOSN"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("Tit2_txtCST")), QStringLiteral("/ CST"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("txtEAN")), QStringLiteral("<ausente>"));
    nfe->Emit.CRT = TCRT::crt3;
    nfe->Det[0].Prod.cEAN = QStringLiteral("7891234567895");
    danfe.SetExibeEAN(true);
    // Reassigning `r` invalidates pointers into the earlier report, so `ean` and `desc` are looked
    // up only after this build.
    r = Montar();
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("Tit_txtCST")), QStringLiteral("CST"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("Tit2_txtCST")), QStringLiteral("<ausente>"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("txtEAN")), QStringLiteral("7891234567895"));
    // a descrição começa depois do EAN
    const TItemPreparado* ean = ObjetoPorNome(r, QStringLiteral("txtEAN"));
    const TItemPreparado* desc = ObjetoPorNome(r, QStringLiteral("rlmDescricao"));
    ASSERT_TRUE(ean && desc);
    EXPECT_GT(desc->Objeto.X, ean->Objeto.X + ean->Objeto.Largura);
}

TEST_F(DANFePaisagem, CanceladaEContingenciaComoNoRetrato)
{
    nfe->procNFe.cStat = 101;
    TRelatorioPreparado r = Montar();
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllCanceladaDenegada")), QStringLiteral("NF-e CANCELADA"));
    // Clears the cancelled status first, so that the second build shows contingency alone.
    nfe->procNFe.cStat = 0;
    nfe->Ide.tpEmis = TDoxTipoEmissao::teFSDA;
    r = Montar();
    EXPECT_NE(ObjetoPorNome(r, QStringLiteral("rlbCodigoBarrasFS")), nullptr);
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllAvisoContingencia")),
        QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos"));
}

TEST_F(DANFePaisagem, PDFPeloComponenteEmFolhaDeitada)
{
    const QString arquivo = pasta.Arquivo(QStringLiteral("paisagem.pdf"));
    danfe.SetNomeDocumento(arquivo);
    danfe.ImprimirDANFEPDF(nfe.get());
    ASSERT_TRUE(QFile::exists(danfe.ArquivoPDF())) << danfe.ArquivoPDF().toStdString();
    const QString info = InfoPDF(danfe.ArquivoPDF());
    // PDF sizes are in points, 72 to the inch: 297 mm gives 842 and 210 mm gives 595.
    EXPECT_TRUE(info.contains(QStringLiteral("842")) && info.contains(QStringLiteral("595"))) << info.toStdString();
    const QString texto = TextoPDF(danfe.ArquivoPDF());
    EXPECT_TRUE(texto.contains(QStringLiteral("DESTINATÁRIO"))) << texto.left(400).toStdString();
    GuardaParaVer(danfe.ArquivoPDF(), QStringLiteral("danfe-paisagem.pdf"));
}

} // namespace

TEST_F(DANFePaisagem, SemImpressoraViraPDFComOAviso)
{
    // Must be created before printing and stay alive until the check, which reads the warnings
    // gathered in it.
    TSemImpressora sem;
    danfe.ImprimirDANFE(nfe.get());
    // The PDF is expected to contain the access key as printed, so the prefix is removed from the
    // note's ID and the rest is formatted before the search.
    ConfereImpressoSemImpressora(TSemImpressora::PDFs(), sem.Avisos,
                                 {FormatarChaveAcesso(RetirarPrefixoChave(nfe->infNFe.ID)), QStringLiteral("DESTINATÁRIO")});
}

}  // namespace dan_fe_paisagem_test
