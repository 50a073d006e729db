// DANFCe em A4: canhoto, itens, totais, tributos, mensagens e arquivos.
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/Ferramentas.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/VistaPDF.h"

#include "fiscal/printouts/DoxNFeDANFCeFortesA4.h"
#include "fiscal/printouts/RelatorioDFe.h"
#include "platform/RelatorioPDF.h"

#include <QFile>

#include <gtest/gtest.h>

namespace danf_ce_a4_test {

namespace {

// Checks the A4 printout of an NFC-e by comparing what lands on the page and on disk with fixed
// expectations. SetUp loads a fake component with one sample note and points PDF output at the
// test's temporary folder. A test then changes the note or the printer's settings and either
// builds the report in memory through Textos or prints a PDF and reads it back with external
// tools. Both paths read the note and settings as they stand at that moment, so changes must come
// before the call and stay in force for later calls in the same test.
class DANFCeA4 : public TesteComPasta {
protected:
    void SetUp() override
    {
        danfce.SetMostraPreview(false);
        danfce.SetPathPDF(pasta.Arquivo(QStringLiteral("pdf/")));
        dox.Notas.push_back(NFCeTeste());
        // Borrowed pointer: the note belongs to dox.Notas, so it has to be stored there first and
        // must stay there while nfe is in use.
        nfe = dox.Notas.front().get();
        danfce.SetDoxNFeImpressao(&dox);
    }
    // Rebuilds the report on each call and joins its texts with line breaks, so an expected string
    // with a line break in it also proves that two texts are neighbours.
    QString Textos() { return TextosDasPaginas(danfce.MontarRelatorio(*nfe)).join(QLatin1Char('\n')); }

    // Declared before danfce so that it is destroyed after it, because danfce is given its address
    // in SetUp.
    TDoxNFeFalso dox;
    TDoxNFeDANFCeFortesA4 danfce;
    TNFe* nfe = nullptr;
};

TEST_F(DANFCeA4, PDFEmA4ComOsTextosNaOrdem)
{
    danfce.ImprimirDANFEPDF(nfe);
    const QString chave = RetirarPrefixoChave(nfe->infNFe.ID);
    const QString arquivo = pasta.Arquivo(QStringLiteral("pdf/") + chave + QStringLiteral("-nfe.pdf"));
    // Stops the test if the name is wrong, since the checks below read the file at this path.
    ASSERT_EQ(danfce.ArquivoPDF(), arquivo);
    GuardaParaVer(arquivo, QStringLiteral("danfce-a4.pdf"));
    const QString texto = TextoPDF(arquivo);
    QString faltou;
    // The amounts belong together: 2 x 25,90 = 51,80 for the first item, and the subtotal of 60,30
    // less a discount of 1,00 gives 59,30. On failure, faltou tells which text was not found in
    // sequence.
    EXPECT_TRUE(EmOrdem(texto,
        {QStringLiteral("MERCADO BOM PRECO LTDA"), QStringLiteral("CNPJ: 11.222.333/0001-81"),
            QStringLiteral("DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"),
            QStringLiteral("Não permite aproveitamento de crédito de ICMS"), QStringLiteral("Descrição do Produto"),
            QStringLiteral("ARROZ TIPO 1 5KG"), QStringLiteral("2,00 UN"), QStringLiteral("R$ 25,90"),
            QStringLiteral("R$ 51,80"), QStringLiteral("Quantidade Total de Itens:"), QStringLiteral("Subtotal :"),
            QStringLiteral("R$ 60,30"), QStringLiteral("Valor Desconto :"), QStringLiteral("VALOR TOTAL :"),
            QStringLiteral("R$ 59,30"), QStringLiteral("Forma de Pagamento"), QStringLiteral("Dinheiro"),
            QStringLiteral("Troco :"), QStringLiteral("R$ 3,00"),
            QStringLiteral("Informação dos Tributos Totais (Lei Federal 12.741/2012 ) R$ 12,34"),
            QStringLiteral("ÁREA DE MENSAGEM FISCAL"), QStringLiteral("Número 000001234 Série 001"),
            QStringLiteral("CHAVE DE ACESSO"), FormatarChaveAcesso(chave), QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"),
            QStringLiteral("Consulta via leitor de QR Code"), QStringLiteral("Protocolo de Autorização: 135260000012345")},
        &faltou))
        << faltou.toStdString() << "\n" << texto.toStdString();
    EXPECT_TRUE(InfoPDF(arquivo).contains(QStringLiteral("(A4)")));
    // sem destinatário não há canhoto
    EXPECT_FALSE(texto.contains(QStringLiteral("RECEBEMOS DE")));
    // o QR code é sempre o montado pelo componente
    EXPECT_EQ(ObjetoPorNome(danfce.UltimoRelatorio(), QStringLiteral("imgQRCode"))->Texto, dox.QRCode);
}

// O PDF em A4 (o da cópia automática de cada nota autorizada) sai do escritor
// do programa, sem chamar o do Qt, e se vê como o do Qt: a página igual a um
// ponto em 300 por polegada (os títulos sublinhados também), o mesmo texto e
// as mesmas fontes.
TEST_F(DANFCeA4, PDFEscritoPeloProgramaComOQueSeVeDoEscritorDoQt)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("pdftoppm")));
    // Both runs print to the same path, which is built from the access key, so the result is
    // copied before the second run replaces it. The global switch is turned off right after
    // printing so that it does not reach later prints.
    auto pdf = [&](bool peloQt) {
        PDFSoPeloEscritorDoQt = peloQt;
        danfce.ImprimirDANFEPDF(nfe);
        PDFSoPeloEscritorDoQt = false;
        const QString copia = pasta.Arquivo(peloQt ? QStringLiteral("qt.pdf") : QStringLiteral("programa.pdf"));
        QFile::copy(danfce.ArquivoPDF(), copia);
        return copia;
    };
    // The counter shows which writer ran: unchanged after the first PDF, one higher after the
    // second. Without this, the comparison could pass with both files coming from the same writer.
    const quint64 antes = PDFsPeloEscritorDoQt();
    const QString doPrograma = pdf(false);
    EXPECT_EQ(PDFsPeloEscritorDoQt(), antes);
    const QString doQt = pdf(true);
    ASSERT_EQ(PDFsPeloEscritorDoQt(), antes + 1);
    const TVistaPDF programa = VistaPDF(doPrograma), qt = VistaPDF(doQt);
    // Two failed renderings would have equal sizes and no differing points, so a null page has to
    // end the test here.
    ASSERT_FALSE(qt.Pagina.isNull());
    ASSERT_EQ(programa.Pagina.size(), qt.Pagina.size());
    // Checked in both directions: one call finds dark points the other page lacks, the swapped
    // call finds those it has in excess.
    EXPECT_EQ(EscurosSemPar(programa.Pagina, qt.Pagina), 0);
    EXPECT_EQ(EscurosSemPar(qt.Pagina, programa.Pagina), 0);
    EXPECT_EQ(programa.Texto, qt.Texto);
    EXPECT_FALSE(programa.Texto.isEmpty());
    EXPECT_EQ(programa.Fontes, qt.Fontes);
}

// Counterpart of the check in the PDF test that a note without a recipient has no receipt stub.
// Filling in the document and name makes the stub appear, and the bare CPF 12345678909 is printed
// as 123.456.789-09.
TEST_F(DANFCeA4, CanhotoSoComDestinatarioENaPrimeiraPagina)
{
    nfe->Dest.CNPJCPF = QStringLiteral("12345678909");
    nfe->Dest.xNome = QStringLiteral("MARIA");
    const QString t = Textos();
    EXPECT_TRUE(t.contains(QStringLiteral("RECEBEMOS DE MERCADO BOM PRECO LTDA OS PRODUTOS")));
    EXPECT_TRUE(t.contains(QStringLiteral("EMISSÃO: 10/03/2026  -  DEST. / REM.: MARIA  -  VALOR TOTAL: R$ 59,30")));
    EXPECT_TRUE(t.contains(QStringLiteral("CNPJ/CPF/ID Estrangeiro -123.456.789-09 MARIA")));
}

TEST_F(DANFCeA4, TributosPorEsferaEPelosProdutos)
{
    // The municipal share decides the wording: with 0 the sentence ends in "Federal e Estadual",
    // with 3 it becomes a comma list that closes with the municipal value.
    struct {
        int fed, est, mun;
        QString esperado;
    } casos[] = {
        {1, 2, 0, QStringLiteral("Tributos aproxidamente R$: 1,00 Federal e  2,00 Estadual")},
        {1, 2, 3, QStringLiteral("Tributos aproxidamente R$: 1,00 Federal,  2,00 Estadual e  3,00 municipal")},
    };
    for (const auto& c : casos) {
        danfce.vTribFed = Currency(c.fed);
        danfce.vTribEst = Currency(c.est);
        danfce.vTribMun = Currency(c.mun);
        EXPECT_TRUE(Textos().contains(c.esperado)) << c.esperado.toStdString();
    }
    // separadamente: venda de 100,00 com 10,00 federais e 5,00 estaduais
    nfe->Total.ICMSTot.vProd = Currency(100);
    nfe->Total.ICMSTot.vDesc = Currency();
    // With this mode the products' share is what remains after taxes: 100,00 - 10,00 - 5,00 =
    // 85,00.
    danfce.ImprimeTributos = TpcnTributos::trbSeparadamente;
    danfce.vTribFed = Currency(10);
    danfce.vTribEst = Currency(5);
    // The loop's last case left 3,00 here, which has to be cleared before the new sum.
    danfce.vTribMun = Currency();
    const QString t = Textos();
    EXPECT_TRUE(t.contains(QStringLiteral("pelos produtos :\nR$ 85,00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Você pagou aproximadamente : ")));
}

TEST_F(DANFCeA4, MensagensDeHomologacaoCanceladaENaoEnviada)
{
    nfe->Ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
    // Offline emission and the test environment together give one combined sentence rather than
    // two separate notices.
    nfe->Ide.tpEmis = TDoxTipoEmissao::teOffLine;
    EXPECT_TRUE(Textos().contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA - AMBIENTE DE HOMOLOGAÇÃO -  SEM VALOR FISCAL")));
    nfe->Ide.tpEmis = TDoxTipoEmissao::teNormal;
    nfe->procNFe.cStat = 0;
    // Kept in a named variable because the item found next is a pointer into this report.
    const TRelatorioPreparado r = danfce.MontarRelatorio(*nfe);
    const TItemPreparado* chave = ObjetoPorNome(r, QStringLiteral("RLLabel37"));
    ASSERT_NE(chave, nullptr);
    EXPECT_EQ(chave->Texto, QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ"));
    EXPECT_EQ(chave->Objeto.Cor, QColor(Qt::red));
}

TEST_F(DANFCeA4, ArquivosDoCanceladoSemComponenteEMensagem)
{
    // The cancelled flag changes both the file name, which gains "-cancelado", and the printed
    // message.
    danfce.SetCancelada(true);
    danfce.ImprimirDANFEPDF(nfe);
    EXPECT_EQ(danfce.ArquivoPDF(),
        pasta.Arquivo(QStringLiteral("pdf/") + RetirarPrefixoChave(nfe->infNFe.ID) + QStringLiteral("-cancelado-nfe.pdf")));
    EXPECT_TRUE(TextoPDF(danfce.ArquivoPDF()).contains(QStringLiteral("NF-e CANCELADA")));

    // A printer without a component refuses to print even though a note is passed in directly.
    TDoxNFeDANFCeFortesA4 solto;
    try {
        solto.ImprimirDANFEPDF(nfe);
        FAIL() << "devia lançar";
    } catch (const EDoxNFeImpressaoException& e) {
        // The expected text holds an invisible soft hyphen (U+00AD) inside the last word. The
        // comparison is exact, so retyping the message without it makes the test fail.
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Componente DoxNFe não atribuí\u00ADdo"));
    }
    EXPECT_THROW(solto.ImprimirEVENTO(), EDoxNFeImpressaoException);
}

} // namespace

}  // namespace danf_ce_a4_test
