// DANFE simplificado (90 mm), a variante etiqueta e o DANFE etiqueta (110 mm).
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/SemImpressora.h"

#include "fiscal/printouts/DANFeRLSimplificado.h"
#include "fiscal/printouts/RelatorioDFe.h"

#include <QFile>

#include <gtest/gtest.h>

namespace dan_fe_simplificado_test {

namespace {

// Takes the report and the object name, so tests that need just a text don't handle the item
// pointer.
QString Texto(const TRelatorioPreparado& r, const QString& nome) { return TextoDoObjeto(r, nome); }

// Shared ground for the narrow layouts. Simplificado and Etiqueta build their form directly,
// whatever layout danfe would choose, and suit checks on objects; tests that print through danfe
// also cover the choice of form and the PDF. The note starts as the NFC-e sample and SetUp turns
// it into a model 55 one.
class DANFeSimplificado : public TesteComPasta {
protected:
    void SetUp() override
    {
        danfe.SetMostraPreview(false);
        danfe.SetPathPDF(pasta.Arquivo(QStringLiteral("pdf/")));
        danfe.SetTipoDANFE(TDoxTipoImpressao::tiSimplificado);
        nfe = NFCeTeste(1234);
        nfe->Ide.mod = 55;
        // The key contains the model, so it is made again to agree with the line above. The tests
        // compare with ChaveTeste(1234, 55), so the arguments must stay the same.
        nfe->infNFe.ID = QStringLiteral("NFe") + ChaveTeste(1234, 55);
        // The recipient is filled in here because the tests look for this name in the printed
        // text.
        nfe->Dest.CNPJCPF = QStringLiteral("11444777000161");
        nfe->Dest.xNome = QStringLiteral("CLIENTE EXEMPLO SA");
    }
    // The form is a temporary that is gone when the call returns; the report comes back by value.
    TRelatorioPreparado Simplificado() { return TfrlDANFeRLSimplificado(danfe, *nfe).Preparar(); }
    TRelatorioPreparado Etiqueta() { return TfrlDANFeRLEtiqueta(danfe, *nfe).Preparar(); }

    TDoxNFeDANFeRL danfe;
    std::unique_ptr<TNFe> nfe;
};

TEST_F(DANFeSimplificado, FaixaDe90mmComItensEmDuasLinhasETotais)
{
    danfe.ImprimirDANFEPDF(nfe.get());
    const QString arquivo = danfe.ArquivoPDF();
    GuardaParaVer(arquivo, QStringLiteral("danfe-simplificado.pdf"));
    const QString texto = TextoPDF(arquivo);
    QString faltou;
    // The texts must come out in this order. The tax share is worked out over the note total:
    // 12,34 of 59,30 is 20,81%.
    EXPECT_TRUE(EmOrdem(texto,
        {QStringLiteral("DANFE Simplificado da NF-e"), QStringLiteral("CHAVE DE ACESSO"), QStringLiteral("Protocolo de Autorização"),
            QStringLiteral("135260000012345"), QStringLiteral("MERCADO BOM PRECO LTDA"), QStringLiteral("EMISSÃO NORMAL"),
            QStringLiteral("DESTINATÁRIO"), QStringLiteral("CLIENTE EXEMPLO SA"), QStringLiteral("Descrição do Produto"),
            QStringLiteral("ARROZ TIPO 1 5KG"), QStringLiteral("51,80"), QStringLiteral("Qtde Total de Itens"),
            QStringLiteral("Valor Total"), QStringLiteral("59,30"), QStringLiteral("Valor aprox. dos tributos: 12,34(20,81%)(Fonte: IBPT)"),
            QStringLiteral("Informações Adicionais:")},
        &faltou))
        << faltou.toStdString() << "\n" << texto.toStdString();
    // The report kept from the print above, so the measures and the PDF text come from the same
    // run.
    const TRelatorioPreparado& r = danfe.UltimosRelatorios().front();
    EXPECT_NEAR(r.Paginas.front().Largura, 90, 1e-9);
    EXPECT_EQ(r.TotalPaginas(), 1);
    // chave só de dígitos: um código de barras só
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("RLBarcode1"))->Texto, ChaveTeste(1234, 55));
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("RLBarcode2")), nullptr);
    EXPECT_EQ(Texto(r, QStringLiteral("rlCST")), QStringLiteral("Cst"));
}

TEST_F(DANFeSimplificado, ChaveComLetrasEmDoisCodigosDe22)
{
    QString chave = ChaveTeste(1234, 55);
    // The CNPJ begins at position 6 of the key, so positions 8 to 10 fall inside it. Three
    // characters replace three, and the key keeps its 44 characters.
    chave.replace(8, 3, QStringLiteral("ABC"));  // CNPJ alfanumérico
    nfe->infNFe.ID = QStringLiteral("NFe") + chave;
    const TRelatorioPreparado r = Simplificado();
    ASSERT_NE(ObjetoPorNome(r, QStringLiteral("RLBarcode2")), nullptr);
    // With letters in it the key is split in half, 22 characters in each barcode, instead of going
    // whole into RLBarcode1 as the key of digits does.
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("RLBarcode1"))->Texto.size(), 22);
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("RLBarcode2"))->Texto.size(), 22);
}

TEST_F(DANFeSimplificado, SituacoesContingenciaECancelamento)
{
    nfe->procNFe.cStat = 101;
    TRelatorioPreparado r = Simplificado();
    EXPECT_EQ(Texto(r, QStringLiteral("RLlDescricao")), QStringLiteral("Protocolo de Homologação de Cancelamento"));
    EXPECT_EQ(Texto(r, QStringLiteral("RLlMsgTipoEmissao")), QStringLiteral("NF-e CANCELADA"));
    // Back to authorized first, or the cancellation notice would still be there when the
    // contingency is checked.
    nfe->procNFe.cStat = 100;
    nfe->Ide.tpEmis = TDoxTipoEmissao::teFSDA;
    r = Simplificado();
    EXPECT_EQ(Texto(r, QStringLiteral("RLlTipoEmissao")), QStringLiteral("CONTINGENCIA FS-DA"));
    EXPECT_EQ(Texto(r, QStringLiteral("RLlMsgTipoEmissao")),
        QStringLiteral("DANFE em Contingencia - impresso em decorrencia de problemas tecnicos"));
    // Contingency keeps the authorization title, here with a colon; the cancellation title above
    // has none.
    EXPECT_EQ(Texto(r, QStringLiteral("RLlDescricao")), QStringLiteral("Protocolo de Autorização:"));
    nfe->Ide.tpEmis = TDoxTipoEmissao::teNormal;
    nfe->Ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
    // The test environment notice is checked on the 110 mm label, with emission back to normal so
    // that the contingency text does not interfere. The accents must match the printed text
    // exactly.
    EXPECT_EQ(Texto(Etiqueta(), QStringLiteral("RLlMsgTipoEmissao")), QStringLiteral("HOMOLOGAÇÂO - SEM VALOR FISCAL"));
}

TEST_F(DANFeSimplificado, VinteDuplicatasSaemQuinzeEmFaixaDe420)
{
    for (int i = 1; i <= 20; ++i) {
        TDupCollectionItem& d = nfe->Cobr.Dup.New();
        d.nDup = QString::number(i);
        d.vDup = Currency(i);
    }
    const TRelatorioPreparado r = Simplificado();
    // Of the twenty duplicatas the first fifteen are printed; the sixteenth must have no object.
    EXPECT_NE(ObjetoPorNome(r, QStringLiteral("rllFatNum15")), nullptr);
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("rllFatNum16")), nullptr);
    // a faixa tem 28 x 15 = 420: o que vem depois começa 420 abaixo do título
    const TItemPreparado* titulo = nullptr;
    for (const TItemPreparado& i : r.Paginas.front().Itens)
        if (i.Texto == QLatin1String("DUPLICATAS")) titulo = &i;
    const TItemPreparado* trib = ObjetoPorNome(r, QStringLiteral("rllTributos"));
    ASSERT_TRUE(titulo && trib);
    // The tax line starts 422 units below the title: the 420 of the band plus 2 of offset.
    EXPECT_NEAR(trib->Objeto.Y - titulo->Objeto.Y, PxParaMm(420 + 2), 0.05);
}

TEST_F(DANFeSimplificado, VarianteEtiquetaSemItensNemValores)
{
    // This flag changes what the simplified form itself prints; the separate 110 mm form is not
    // used in this test.
    danfe.Etiqueta = true;
    nfe->procNFe.cStat = 100;
    // An invoice and a duplicata are filled in on purpose: their absence from the report must come
    // from the label variant and not from a lack of data.
    nfe->Cobr.Fat.nFat = QStringLiteral("F1");
    nfe->Cobr.Dup.New().nDup = QStringLiteral("1");
    const TRelatorioPreparado r = Simplificado();
    const QStringList t = TextosDasPaginas(r);
    EXPECT_TRUE(t.contains(QStringLiteral("DANFE Simplificado - Etiqueta")));
    // The total of the note is the one amount that this test still expects on the label.
    EXPECT_EQ(Texto(r, QStringLiteral("rllValorTotalNotaFiscal")), QStringLiteral("59,30"));
    for (const QString& nome : {QStringLiteral("rlmProdutoDescricao"), QStringLiteral("rlmPagValor1"), QStringLiteral("RlbDadoNumero"),
             QStringLiteral("rllFatNum1"), QStringLiteral("rllTributos")})
        EXPECT_EQ(ObjetoPorNome(r, nome), nullptr) << nome.toStdString();
}

TEST_F(DANFeSimplificado, DANFEEtiquetaDe110mm)
{
    // The portrait type together with Etiqueta leads to the 110 mm form, so the simplified type
    // from SetUp has to be replaced before printing.
    danfe.SetTipoDANFE(TDoxTipoImpressao::tiRetrato);
    danfe.Etiqueta = true;
    nfe->InfAdic.infCpl = QStringLiteral("Entregar no balcão");
    danfe.ImprimirDANFEPDF(nfe.get());
    GuardaParaVer(danfe.ArquivoPDF(), QStringLiteral("danfe-etiqueta.pdf"));
    const TRelatorioPreparado& r = danfe.UltimosRelatorios().front();
    EXPECT_NEAR(r.Paginas.front().Largura, 110, 1e-9);
    EXPECT_TRUE(r.Titulo.startsWith(QStringLiteral("NF-e: 000")));
    const QString texto = TextoPDF(danfe.ArquivoPDF());
    EXPECT_TRUE(EmOrdem(texto, {QStringLiteral("DANFE Etiqueta"), QStringLiteral("MERCADO BOM PRECO LTDA"),
                                   QStringLiteral("Chave de Acesso para Consulta"), QStringLiteral("Destinatário"),
                                   QStringLiteral("CLIENTE EXEMPLO SA"), QStringLiteral("Dados Adicionais"),
                                   QStringLiteral("Entregar no balcão")}))
        << texto.toStdString();
    // The sample item is in the note, but the label must not list products.
    EXPECT_FALSE(texto.contains(QStringLiteral("ARROZ")));
}

} // namespace

TEST_F(DANFeSimplificado, SemImpressoraViraPDFComOAviso)
{
    // Has to exist before the print call, since it collects the notices that are checked
    // afterwards. Preview is off since SetUp, so the print becomes a PDF.
    TSemImpressora sem;
    danfe.ImprimirDANFE(nfe.get());
    ConfereImpressoSemImpressora(TSemImpressora::PDFs(), sem.Avisos, {FormatarChaveAcesso(ChaveTeste(1234, 55))});
}

}  // namespace dan_fe_simplificado_test
