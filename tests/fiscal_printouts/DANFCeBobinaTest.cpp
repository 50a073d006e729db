// DANFCe em bobina: o que sai no papel (lista de objetos e texto do PDF), o
// nome dos arquivos e a via de cancelamento.
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/PastaTemporaria.h"

#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "fiscal/printouts/DoxNFeImpressaoComponente.h"
#include "fiscal/printouts/RelatorioDFe.h"
#include "platform/QRCode.h"
#include "platform/RelatorioPDF.h"
#include "tests/support/Ferramentas.h"
#include "tests/support/VistaPDF.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace danf_ce_bobina_test {

namespace {

// Checks the receipt-roll printout of an NFC-e, for the sale and for the cancellation slip. SetUp
// creates one sample note owned by the fixture and connects no component, so tests hand the note
// over directly and those that need a component create their own. Layout and wording are mostly
// checked on the report built in memory, through Textos for the joined text and Objeto for a
// single named item. File names, paper size, fonts and text order are checked on printed PDFs.
// Settings and note fields accumulate within a test, so the order of its steps matters.
class DANFCeBobina : public TesteComPasta {
protected:
    void SetUp() override
    {
        danfce.SetMostraPreview(false);
        danfce.SetPathPDF(pasta.Arquivo(QStringLiteral("pdf/")));
        nfe = NFCeTeste();
    }
    // Textos da impressão montada, juntos por quebras de linha.
    QString Textos(bool cancelado = false, bool resumido = false)
    {
        // Builds a new report from the current note and settings without touching ultimo, so items
        // obtained from Objeto stay valid across this call.
        return TextosDasPaginas(danfce.MontarRelatorio(*nfe, cancelado, resumido)).join(QLatin1Char('\n'));
    }
    // Finds an item by name in a newly built report, or gives null if the layout left it out. The
    // report is kept in ultimo because the result points into it: the next call replaces ultimo
    // and invalidates earlier pointers. To look at a second item of the same build, search ultimo
    // directly.
    const TItemPreparado* Objeto(const QString& nome, bool cancelado = false)
    {
        ultimo = danfce.MontarRelatorio(*nfe, cancelado, false);
        return ObjetoPorNome(ultimo, nome);
    }

    TDoxNFeDANFCeFortes danfce;
    std::unique_ptr<TNFe> nfe;
    TRelatorioPreparado ultimo;
};

TEST_F(DANFCeBobina, PDFDaVendaComOsTextosNaOrdemEPapelDe80mm)
{
    danfce.ImprimirDANFEPDF(nfe.get());
    const QString chave = RetirarPrefixoChave(nfe->infNFe.ID);
    const QString arquivo = pasta.Arquivo(QStringLiteral("pdf/") + chave + QStringLiteral("-nfe.pdf"));
    ASSERT_EQ(danfce.ArquivoPDF(), arquivo);
    ASSERT_TRUE(QFile::exists(arquivo));
    GuardaParaVer(arquivo, QStringLiteral("danfce-bobina.pdf"));
    const QString texto = TextoPDF(arquivo);
    QString faltou;
    // The second item shows 60,30 - 51,80 = 8,50 gross, less 1,00 discount, so 7,50 net. Texts
    // that may break across lines are searched in parts: the tax sentence is split in two, and
    // only the first 39 characters of the formatted key are used.
    EXPECT_TRUE(EmOrdem(texto,
        {QStringLiteral("RUA DAS FLORES, 100"), QStringLiteral("01310-100"), QStringLiteral("(11)3333-4444"),
            QStringLiteral("DOCUMENTO AUXILIAR DA NOTA FISCAL DE"), QStringLiteral("Descrição"),
            QStringLiteral("001 001 ARROZ TIPO 1 5KG"), QStringLiteral("51,80"), QStringLiteral("002 002 FEIJAO CARIOCA"),
            QStringLiteral("Desconto"), QStringLiteral("-1,00"), QStringLiteral("Valor Líquido"), QStringLiteral("7,50"),
            QStringLiteral("QTD. TOTAL DE ITENS"), QStringLiteral("002"), QStringLiteral("VALOR TOTAL R$"),
            QStringLiteral("60,30"), QStringLiteral("Descontos R$"), QStringLiteral("VALOR A PAGAR R$"),
            QStringLiteral("59,30"), QStringLiteral("FORMA DE PAGAMENTO"), QStringLiteral("Dinheiro"),
            QStringLiteral("50,00"), QStringLiteral("Cartão de Crédito Visa"), QStringLiteral("Troco R$"),
            QStringLiteral("3,00"), QStringLiteral("Consulte pela Chave de Acesso em"),
            QStringLiteral("https://www.fazenda.sp.gov.br/nfce/"), FormatarChaveAcesso(chave).left(39),
            QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"), QStringLiteral("NFC-e nº 000001234 Série 001 10/03/2026"),
            QStringLiteral("Protocolo de Autorização: 135260000012345"),
            QStringLiteral("Data de Autorização 10/03/2026 10:15:40"),
            QStringLiteral("Tributos Totais Incidentes(Lei Federal"), QStringLiteral("12.741/12): R$ 12,34"),
            QStringLiteral("Balvex")},
        &faltou))
        << faltou.toStdString() << "\n" << texto.toStdString();
    // The height works out as 400 / 25,4 x 72 = 1133,86 points, which appears as 1134.
    const QString info = InfoPDF(arquivo);
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           1"))) << info.toStdString();
    // 80 mm = 226,77 pontos (o pdfinfo arredonda); altura do papel 400 mm
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       227 x 1134 pts"))) << info.toStdString();
    // The document title ends in .xml although the file itself ends in .pdf.
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           ") + chave + QStringLiteral("-nfe.xml")));
    // The prepared report holds the exact width, which the rounded pdfinfo figure cannot confirm.
    EXPECT_NEAR(danfce.UltimoRelatorio().Paginas.at(0).Largura, 80, 1e-9);
}

// O PDF do DANFCe é escrito pelo programa (o escritor do Qt não é chamado: ele
// montava a cada nota, para cada fonte, o mapa dos 65.536 caracteres), e o que
// se vê é o do escritor do Qt: a página igual a um ponto de 300 por polegada,
// o mesmo texto e as mesmas fontes embutidas. A venda, a via de cancelamento
// e a venda com o QR code ao lado, o item numa linha, a chave em vermelho
// (nota não enviada) e o logotipo com transparência.
TEST_F(DANFCeBobina, PDFEscritoPeloProgramaComOQueSeVeDoEscritorDoQt)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("pdftoppm")));
    // The picture mixes three kinds of points: fully transparent rows at top and bottom, opaque
    // black on the left half and half-transparent red on the right. Both writers thus have to
    // blend as well as copy.
    QImage logo(60, 30, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    for (int y = 5; y < 25; ++y)
        for (int x = 0; x < 60; ++x) logo.setPixelColor(x, y, x < 30 ? QColor(Qt::black) : QColor(200, 30, 30, 160));
    ASSERT_TRUE(logo.save(pasta.Arquivo(QStringLiteral("logo.png"))));
    struct TCaso {
        const char* Nome;
        bool Cancelado;
        bool Lateral;
    };
    // The side-by-side case has to stay last: it sets cStat to 0 and loads a logo, and neither is
    // undone for a following pass.
    for (const TCaso& caso : {TCaso{"venda", false, false}, TCaso{"cancelamento", true, false},
             TCaso{"ao lado", false, true}}) {
        SCOPED_TRACE(caso.Nome);
        danfce.ImprimeQRCodeLateral = caso.Lateral;
        danfce.SetImprimeEmUmaLinha(caso.Lateral);
        if (caso.Lateral) {
            nfe->procNFe.cStat = 0;
            danfce.SetLogo(pasta.Arquivo(QStringLiteral("logo.png")));
        }
        // Prints into memory and then saves under a name made of the case and the writer, such as
        // "venda-0.pdf" and "venda-1.pdf", so the two results do not overwrite each other. The
        // file is closed when f goes out of scope, before the caller reads it.
        auto pdf = [&](bool peloQt) {
            PDFSoPeloEscritorDoQt = peloQt;
            QBuffer b;
            b.open(QIODevice::WriteOnly);
            if (caso.Cancelado) danfce.ImprimirEVENTOPDF(&b, nfe.get());
            else danfce.ImprimirDANFEPDF(&b, nfe.get());
            // Reset at once, since the switch is global and would otherwise also steer the next
            // pass.
            PDFSoPeloEscritorDoQt = false;
            const QString arquivo = pasta.Arquivo(QStringLiteral("%1-%2.pdf").arg(QLatin1String(caso.Nome)).arg(peloQt));
            QFile f(arquivo);
            f.open(QIODevice::WriteOnly);
            f.write(b.data());
            return arquivo;
        };
        // Read again for each case because the counter keeps growing over the passes.
        const quint64 antes = PDFsPeloEscritorDoQt();
        const QString doPrograma = pdf(false);
        EXPECT_EQ(PDFsPeloEscritorDoQt(), antes);
        // Makes sure the logo really was in the report; otherwise both PDFs could match without it
        // and transparency would go untested.
        if (caso.Lateral) {
            EXPECT_NE(ObjetoPorNome(danfce.UltimoRelatorio(), QStringLiteral("imgLogo")), nullptr);
        }
        const QString doQt = pdf(true);
        ASSERT_EQ(PDFsPeloEscritorDoQt(), antes + 1);

        const TVistaPDF programa = VistaPDF(doPrograma), qt = VistaPDF(doQt);
        ASSERT_FALSE(qt.Pagina.isNull());
        ASSERT_EQ(programa.Pagina.size(), qt.Pagina.size());
        // Dark points are matched in both directions, so neither a missing nor an extra mark goes
        // unnoticed.
        EXPECT_EQ(EscurosSemPar(programa.Pagina, qt.Pagina), 0);
        EXPECT_EQ(EscurosSemPar(qt.Pagina, programa.Pagina), 0);
        EXPECT_EQ(programa.Texto, qt.Texto);
        EXPECT_FALSE(programa.Texto.isEmpty());
        EXPECT_EQ(programa.Fontes, qt.Fontes);
        // Two empty font lists would also be equal, so the list must hold something.
        EXPECT_FALSE(programa.Fontes.isEmpty());
    }
}

// O crédito do rodapé ("Balvex", negrito itálico) sai com a face negrita
// inclinada: o PDF da venda e o da via de cancelamento embutem só as faces
// que o resto do cupom já usa, e o crédito continua texto no PDF.
TEST_F(DANFCeBobina, CreditoEmItalicoSemEmbutirMaisUmaFace)
{
    for (const bool cancelado : {false, true}) {
        if (cancelado) danfce.ImprimirEVENTOPDF(nfe.get());
        else danfce.ImprimirDANFEPDF(nfe.get());
        const QString arquivo = danfce.ArquivoPDF();
        ASSERT_TRUE(QFile::exists(arquivo));
        QProcess fontes;
        fontes.start(QStringLiteral("pdffonts"), {arquivo});
        ASSERT_TRUE(fontes.waitForFinished(30000));
        const QString lista = QString::fromUtf8(fontes.readAllStandardOutput());
        // Also guards the next check: if pdffonts printed nothing, the absence of an italic face
        // would prove nothing.
        EXPECT_TRUE(lista.contains(QStringLiteral("Bold"))) << lista.toStdString();
        EXPECT_FALSE(lista.contains(QStringLiteral("Italic")) || lista.contains(QStringLiteral("Oblique"))) << lista.toStdString();
        EXPECT_TRUE(TextoPDF(arquivo).contains(QStringLiteral("Balvex")));
        // The credit has a different item name on the cancellation slip.
        const TItemPreparado* sis =
            ObjetoPorNome(danfce.UltimoRelatorio(), cancelado ? QStringLiteral("lSistemaCanc") : QStringLiteral("lSistema"));
        ASSERT_NE(sis, nullptr);
        EXPECT_TRUE(sis->Objeto.Fonte.Negrito);
        // The slant comes from Inclinacao, not from the italic flag. Setting the flag would ask
        // for an italic face, which the font list above must not contain.
        EXPECT_FALSE(sis->Objeto.Fonte.Italico);
        EXPECT_NEAR(sis->Objeto.Inclinacao, InclinacaoItalicoArial, 1e-9);
    }
}

TEST_F(DANFCeBobina, QRCodeDoDocumentoOuDoComponente)
{
    const TItemPreparado* qr = Objeto(QStringLiteral("imgQRCode"));
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->Texto, nfe->infNFeSupl.qrCode);
    // A matrix that is not empty shows that the text can really be encoded as a QR code.
    EXPECT_FALSE(MatrizQRCode(qr->Texto.toUtf8()).isEmpty());
    // largura inteira da faixa útil, 137 pixels de altura
    EXPECT_NEAR(qr->Objeto.Altura, PxParaMm(137), 0.01);

    TDoxNFeFalso dox;
    danfce.SetDoxNFeImpressao(&dox);
    // Blanks count as no QR code at all, so the printout falls back to the one supplied by the
    // component.
    nfe->infNFeSupl.qrCode = QStringLiteral("   ");
    qr = Objeto(QStringLiteral("imgQRCode"));
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->Texto, dox.QRCode);
    // The same fallback holds for the consultation address: when the note has none, the
    // component's is printed.
    nfe->infNFeSupl.urlChave.clear();
    EXPECT_TRUE(Textos().contains(dox.Consulta));
}

TEST_F(DANFCeBobina, Consumidor)
{
    // An address alone does not identify the consumer: it is printed, but the "not identified"
    // text stays and the name item is left out.
    nfe->Dest.EnderDest.xLgr = QStringLiteral("AV BRASIL");
    nfe->Dest.EnderDest.nro = QStringLiteral("5");
    QString t = Textos();
    EXPECT_TRUE(t.contains(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")));
    EXPECT_TRUE(t.contains(QStringLiteral("AV BRASIL 5")));
    EXPECT_EQ(Objeto(QStringLiteral("lNomeConsumidor")), nullptr);

    // The label follows from the document: 11 digits are printed as a CPF, 14 as a CNPJ, and an
    // empty document with a foreign id uses that id.
    struct {
        QString doc, id, esperado;
    } casos[] = {
        {QStringLiteral("12345678909"), {}, QStringLiteral("CONSUMIDOR CPF: 123.456.789-09")},
        {QStringLiteral("11222333000181"), {}, QStringLiteral("CONSUMIDOR CNPJ: 11.222.333/0001-81")},
        {{}, QStringLiteral("P123"), QStringLiteral("CONSUMIDOR Id. Estrangeiro: P123")},
    };
    for (const auto& c : casos) {
        // Document and foreign id are both set on every pass, so the last case does not inherit
        // the CNPJ of the one before.
        nfe->Dest.CNPJCPF = c.doc;
        nfe->Dest.idEstrangeiro = c.id;
        nfe->Dest.xNome = QStringLiteral("JOSE DA SILVA");
        const TItemPreparado* o = Objeto(QStringLiteral("lConsumidor"));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->Texto, c.esperado);
        // Searches the report that Objeto has just built, so both items come from the same
        // printout.
        o = ObjetoPorNome(ultimo, QStringLiteral("lNomeConsumidor"));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->Texto, QStringLiteral("JOSE DA SILVA"));
    }
}

TEST_F(DANFCeBobina, ContingenciaHomologacaoENaoEnviada)
{
    // contingência sem protocolo: "Via", caixa cinza e linhas pendentes
    nfe->Ide.tpEmis = TDoxTipoEmissao::teOffLine;
    nfe->procNFe = TProcDFe();
    QString t = Textos();
    EXPECT_TRUE(t.contains(QStringLiteral("10/03/2026 10:15:30 Via Empresa")));
    // The line break requires the two lines to be neighbours, and the count requires the notice to
    // appear exactly twice on the receipt.
    EXPECT_EQ(t.count(QStringLiteral("EMITIDA EM CONTINGÊNCIA\nPendente de Autorização")), 2);
    EXPECT_FALSE(t.contains(QStringLiteral("Protocolo de Autorização")));
    danfce.ViaConsumidor = true;
    EXPECT_TRUE(Textos().contains(QStringLiteral(" Via Consumidor")));

    // já autorizada: sem "Via" e sem pendência; a faixa cinza continua, vazia
    nfe->procNFe.nProt = QStringLiteral("1352");
    nfe->procNFe.cStat = 100;
    t = Textos();
    // ViaConsumidor is still true here, so it is the authorisation that removes the copy label,
    // not the setting.
    EXPECT_FALSE(t.contains(QStringLiteral("Via ")));
    EXPECT_FALSE(t.contains(QStringLiteral("Pendente")));
    ASSERT_NE(Objeto(QStringLiteral("rlbMsgContingencia")), nullptr) << "fundo cinza da faixa";

    // emissão normal não enviada: aviso em vermelho no lugar da chave
    nfe->Ide.tpEmis = TDoxTipoEmissao::teNormal;
    // The protocol number 1352 is still filled in, which shows that a cStat of 0 is enough to
    // treat a normal emission as not sent.
    nfe->procNFe.cStat = 0;
    const TItemPreparado* chave = Objeto(QStringLiteral("lChaveDeAcesso"));
    ASSERT_NE(chave, nullptr);
    EXPECT_EQ(chave->Texto, QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ"));
    EXPECT_EQ(chave->Objeto.Cor, QColor(Qt::red));

    nfe->Ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
    t = Textos();
    // In normal emission the test-environment notice is likewise printed twice.
    EXPECT_EQ(t.count(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO\nSEM VALOR FISCAL")), 2);
}

TEST_F(DANFCeBobina, TotaisAPagarTrocoEModelo55)
{
    // sem desconto, frete, seguro nem outras despesas: sem "VALOR A PAGAR"
    nfe->Total.ICMSTot.vDesc = Currency();
    // The sample's discount is held both in the totals and on the second item, so both are cleared
    // to get a note without adjustments.
    nfe->Det[1].Prod.vDesc = Currency();
    EXPECT_FALSE(Textos().contains(QStringLiteral("VALOR A PAGAR")));
    // One adjustment is enough to bring the amount to pay back, and freight has its own line
    // instead of counting among the additions.
    nfe->Total.ICMSTot.vFrete = Currency(2);
    QString t = Textos();
    EXPECT_TRUE(t.contains(QStringLiteral("Frete R$\n+2,00")));
    EXPECT_FALSE(t.contains(QStringLiteral("Acréscimos R$")));
    EXPECT_TRUE(t.contains(QStringLiteral("VALOR A PAGAR R$")));

    // With no change recorded in the note, the printer's own vTroco is used. When both are zero,
    // the line disappears.
    nfe->pag.vTroco = Currency();
    danfce.vTroco = Currency::DeDouble(2.5);
    EXPECT_TRUE(Textos().contains(QStringLiteral("Troco R$\n2,50")));
    danfce.vTroco = Currency();
    EXPECT_FALSE(Textos().contains(QStringLiteral("Troco R$")));

    nfe->Ide.mod = 55;
    // The amount to pay for model 55 is taken from vNFTot; 62,30 matches products of 60,30 plus
    // freight of 2,00. The CBS and IBS lines are printed even at 0,00, while the IS line is left
    // out.
    nfe->Total.vNFTot = 62.30;
    t = Textos();
    EXPECT_TRUE(t.contains(QStringLiteral("DANFE Simplificado Tipo 2")));
    EXPECT_TRUE(t.contains(QStringLiteral("(+) CBS R$\n0,00\n(+) IBS R$\n0,00\nVALOR A PAGAR R$\n62,30")));
    EXPECT_FALSE(t.contains(QStringLiteral("(+) IS R$")));
    EXPECT_TRUE(t.contains(QStringLiteral("NF-e nº 000001234")));
}

TEST_F(DANFCeBobina, AjustesDoItem)
{
    // desconto e frete: a linha do desconto fica sem valor líquido, a do frete leva
    nfe->Det[1].Prod.vFrete = Currency(2);
    QString t = Textos();
    EXPECT_TRUE(t.contains(QStringLiteral("Desconto\n-1,00\nFrete\n+2,00\nValor Líquido\n9,50"))) << t.toStdString();
    nfe->Det[1].Prod.vOutro = Currency(1);
    t = Textos();
    EXPECT_TRUE(t.contains(QStringLiteral("Frete\n+2,00\nAcréscimo\n+1,00\nValor Líquido\n10,50"))) << t.toStdString();
    danfce.ImprimeDescAcrescItem = false;
    EXPECT_FALSE(Textos().contains(QStringLiteral("Acréscimo")));
}

TEST_F(DANFCeBobina, ResumidoSemItensComTotais)
{
    const QString cheio = Textos();
    // The second argument asks for the summary: items, their heading and their adjustments go,
    // while totals and payments stay.
    const QString resumido = Textos(false, true);
    EXPECT_TRUE(cheio.contains(QStringLiteral("ARROZ")));
    EXPECT_FALSE(resumido.contains(QStringLiteral("ARROZ")));
    EXPECT_FALSE(resumido.contains(QStringLiteral("Descrição")));
    EXPECT_FALSE(resumido.contains(QStringLiteral("Valor Líquido")));
    EXPECT_TRUE(resumido.contains(QStringLiteral("VALOR TOTAL R$")));
    EXPECT_TRUE(resumido.contains(QStringLiteral("Dinheiro")));
    // ImprimeItens desligado vale como resumido nas entradas
    danfce.ImprimeItens = false;
    // MontarRelatorio receives the summary choice as an argument, so this setting has to be tested
    // through a print call and read from the report it leaves behind.
    danfce.ImprimirDANFEPDF(nfe.get());
    EXPECT_FALSE(TextosDasPaginas(danfce.UltimoRelatorio()).join(QLatin1Char('\n')).contains(QStringLiteral("ARROZ")));
}

TEST_F(DANFCeBobina, LinhasDoItemEmUmaEDuasLinhas)
{
    // In this mode description, quantity, price and total share one item, so there is no separate
    // total item to find.
    danfce.SetImprimeEmUmaLinha(true);
    const TItemPreparado* linha = Objeto(QStringLiteral("mLinhaItem"));
    ASSERT_NE(linha, nullptr);
    EXPECT_TRUE(linha->Texto.startsWith(QStringLiteral("001 001 ARROZ")));
    EXPECT_TRUE(linha->Texto.endsWith(QStringLiteral("2 UN X 25,90 51,80")));
    EXPECT_EQ(ObjetoPorNome(ultimo, QStringLiteral("lTotalItem")), nullptr);

    danfce.SetImprimeEmDuasLinhas(true);
    nfe->Det[0].Prod.xProd = QStringLiteral("PRODUTO COM UMA DESCRICAO MUITO COMPRIDA QUE NAO CABE NA LINHA DA BOBINA");
    linha = Objeto(QStringLiteral("mLinhaItem"));
    ASSERT_NE(linha, nullptr);
    // Uncut, the text would have exactly 80 characters: 8 for the prefix "001 001 " and 72 for the
    // description. A smaller size therefore proves that it was shortened to fit.
    EXPECT_LT(linha->Texto.size(), 80);
    EXPECT_TRUE(linha->Texto.startsWith(QStringLiteral("001 001 PRODUTO COM")));
    // In two-line mode the total is a separate item again, in contrast to the one-line layout
    // above.
    const TItemPreparado* total = ObjetoPorNome(ultimo, QStringLiteral("lTotalItem"));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->Texto, QStringLiteral("51,80"));
}

TEST_F(DANFCeBobina, QRCodeAoLado)
{
    danfce.ImprimeQRCodeLateral = true;
    const TItemPreparado* qr = Objeto(QStringLiteral("imgQRCodeLateral"));
    ASSERT_NE(qr, nullptr);
    // The side layout uses items with other names, so the usual QR code and consumer items must be
    // gone, not printed a second time.
    EXPECT_EQ(ObjetoPorNome(ultimo, QStringLiteral("imgQRCode")), nullptr);
    EXPECT_EQ(ObjetoPorNome(ultimo, QStringLiteral("lConsumidor")), nullptr);
    const TItemPreparado* cons = ObjetoPorNome(ultimo, QStringLiteral("lConsumidor1"));
    ASSERT_NE(cons, nullptr);
    // The consumer text has to start at or beyond the right edge of the QR code and share its top;
    // 0,01 mm allows for rounding.
    EXPECT_GT(cons->Objeto.X, qr->Objeto.X + qr->Objeto.Largura - 0.01);
    EXPECT_NEAR(cons->Objeto.Y, qr->Objeto.Y, 0.01);
}

TEST_F(DANFCeBobina, TodasAsNotasCarregadasUmPDFCada)
{
    TDoxNFeFalso dox;
    for (int n : {11, 12, 13}) dox.Notas.push_back(NFCeTeste(n));
    danfce.SetDoxNFeImpressao(&dox);
    // Without a note argument, the notes held by the component are printed one after the other,
    // each to a file named after its own key.
    danfce.ImprimirDANFEPDF();
    for (const auto& n : dox.Notas)
        EXPECT_TRUE(QFile::exists(pasta.Arquivo(QStringLiteral("pdf/") + RetirarPrefixoChave(n->infNFe.ID) +
                                                QStringLiteral("-nfe.pdf"))));
    // ArquivoPDF keeps the last file written, here that of note 13, and the index is back at 0
    // when the run ends.
    EXPECT_EQ(danfce.ArquivoPDF(), pasta.Arquivo(QStringLiteral("pdf/") + ChaveTeste(13) + QStringLiteral("-nfe.pdf")));
    EXPECT_EQ(danfce.IndiceImpressao, 0);

    // With neither a note nor a component there is nothing to print, which must raise an error
    // with this exact message.
    danfce.SetDoxNFeImpressao(nullptr);
    try {
        danfce.ImprimirDANFEPDF();
        FAIL() << "devia lançar";
    } catch (const EDoxNFeImpressaoException& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Componente DoxNFe não atribuído"));
    }
}

TEST_F(DANFCeBobina, PDFNoFluxoENomeDoDocumento)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    danfce.ImprimirDANFEPDF(&b, nfe.get());
    EXPECT_TRUE(b.data().startsWith("%PDF"));
    // Printing to a stream creates no file, so no path is reported.
    EXPECT_TRUE(danfce.ArquivoPDF().isEmpty());

    // A document name replaces the access key in the file name, and the job title then ends in
    // .pdf, not in .xml as it does with the key.
    danfce.SetNomeDocumento(QStringLiteral("cupom"));
    danfce.ImprimirDANFEPDF(nfe.get());
    EXPECT_EQ(danfce.ArquivoPDF(), pasta.Arquivo(QStringLiteral("pdf/cupom.pdf")));
    EXPECT_EQ(danfce.TituloTrabalho(), QStringLiteral("cupom.pdf"));
}

TEST_F(DANFCeBobina, IdComCaminhoNaoViraNomeDeArquivo)
{
    // Used as a file name, this id would resolve from pdf/12/../../ to fora-nfe.pdf, one level
    // above the output folder. The print must fail before writing, so neither that file nor the
    // folder "12" may exist afterwards.
    nfe->infNFe.ID = QStringLiteral("NFe12/../../fora");
    EXPECT_THROW(danfce.ImprimirDANFEPDF(nfe.get()), EDoxNFeImpressaoException);
    EXPECT_FALSE(QFile::exists(pasta.Arquivo(QStringLiteral("fora-nfe.pdf"))));
    EXPECT_FALSE(QDir(pasta.Arquivo(QStringLiteral("pdf"))).exists(QStringLiteral("12")));
}

TEST_F(DANFCeBobina, TributosLogotipoESistema)
{
    danfce.ImprimeTributos = TpcnTributos::trbSeparadamente;
    danfce.vTribFed = Currency(10);
    danfce.vTribEst = Currency(5);
    // The total is the sum of the three levels, 10,00 + 5,00 + 0,00 = 15,00, and the municipal
    // share is shown even at zero.
    EXPECT_TRUE(Textos().contains(QStringLiteral(
        "Tributos Incidentes Lei Federal 12.741/12 - Total R$ 15,00 Federal R$ 10,00 Estadual R$ 5,00 Municipal R$ 0,00")));
    danfce.ImprimeTributos = TpcnTributos::trbNenhum;
    EXPECT_FALSE(Textos().contains(QStringLiteral("12.741")));

    // Without a logo file the item is left out, so finding it further down is due to SetLogo.
    EXPECT_EQ(Objeto(QStringLiteral("imgLogo")), nullptr);
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(pasta.Arquivo(QStringLiteral("logo.png"))));
    danfce.SetLogo(pasta.Arquivo(QStringLiteral("logo.png")));
    danfce.ImprimeLogoLateral = true;
    const TItemPreparado* img = Objeto(QStringLiteral("imgLogo"));
    ASSERT_NE(img, nullptr);
    // With the logo at the side, the company name must begin to the right of the image instead of
    // below it.
    const TItemPreparado* razao = ObjetoPorNome(ultimo, QStringLiteral("lRazaoSocial"));
    ASSERT_NE(razao, nullptr);
    EXPECT_GT(razao->Objeto.X, img->Objeto.X + img->Objeto.Largura - 0.01);

    danfce.SetSistema(QStringLiteral("Loja X"));
    const TItemPreparado* sis = Objeto(QStringLiteral("lSistema"));
    ASSERT_NE(sis, nullptr);
    // The printed text carries trailing spaces after the name, and the exact comparison includes
    // them.
    EXPECT_EQ(sis->Texto, QStringLiteral("Loja X        "));
}

TEST_F(DANFCeBobina, ViaDeCancelamento)
{
    // The bar separates lines: the two parts are searched one after the other in the slip below.
    nfe->InfAdic.infCpl = QStringLiteral("Volte sempre|Obrigado");
    nfe->Dest.idEstrangeiro = QStringLiteral("X99");
    nfe->Dest.xNome = QStringLiteral("JOHN");
    danfce.ImprimirEVENTOPDF(nfe.get());
    const QString chave = RetirarPrefixoChave(nfe->infNFe.ID);
    const QString arquivo = pasta.Arquivo(QStringLiteral("pdf/") + chave + QStringLiteral("-cancelado-nfe.pdf"));
    ASSERT_EQ(danfce.ArquivoPDF(), arquivo);
    GuardaParaVer(arquivo, QStringLiteral("danfce-cancelamento.pdf"));
    const QString texto = TextoPDF(arquivo);
    QString faltou;
    EXPECT_TRUE(EmOrdem(texto,
        {QStringLiteral("BOM PRECO"), QStringLiteral("MERCADO BOM PRECO LTDA"),
            QStringLiteral("CNPJ:11222333000181 IE:123456789012"), QStringLiteral("DANFE NFC-e - Documento Auxiliar"),
            QStringLiteral("DOCUMENTO CANCELADO"), QStringLiteral("AREA DE MENSAGEM DE INTERESSE DO"),
            QStringLiteral("Volte sempre"), QStringLiteral("Obrigado"), QStringLiteral("CONSUMIDOR"),
            QStringLiteral("CONSUMIDOR ID Estrangeiro: X99 JOHN"), QStringLiteral("Número 000001234 - Série 001"),
            QStringLiteral("Emissão 10/03/2026 10:15:30 - Via"), QStringLiteral("Estabelecimento"),
            QStringLiteral("CHAVE DE ACESSO"), FormatarChaveAcesso(chave).left(39), QStringLiteral("Consulta via leitor de QR Code"),
            QStringLiteral("Protocolo de Autorização: 135260000012345"), QStringLiteral("10/03/2026 10:15:40")},
        &faltou))
        << faltou.toStdString() << "\n" << texto.toStdString();
    // The cancellation slip repeats no sale content: items, totals and payments must be missing.
    EXPECT_FALSE(texto.contains(QStringLiteral("ARROZ")));
    EXPECT_FALSE(texto.contains(QStringLiteral("VALOR TOTAL")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Dinheiro")));
    EXPECT_EQ(danfce.TituloTrabalho(), chave + QStringLiteral("-cancelado-nfe.xml"));

    // sem infCpl não sai a área do contribuinte; não enviada: aviso em vermelho
    nfe->InfAdic.infCpl.clear();
    nfe->procNFe.cStat = 0;
    // The cancelled mark comes from this setting, not from asking for the cancellation layout, so
    // it is switched on before the slip is rebuilt.
    danfce.SetCancelada(true);
    const QString t = Textos(true);
    EXPECT_FALSE(t.contains(QStringLiteral("AREA DE MENSAGEM")));
    EXPECT_TRUE(t.contains(QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ")));
    EXPECT_TRUE(t.contains(QStringLiteral("NFC-e CANCELADA")));
    // The slip has its own QR code item, with a name different from the one on the sale receipt.
    ASSERT_NE(Objeto(QStringLiteral("imgQRCodeCanc"), true), nullptr);
}

TEST_F(DANFCeBobina, CanceladaNaVendaMarcaNaMensagemFiscal)
{
    // Only the setting is used here: Textos still builds the ordinary sale receipt, which must
    // carry the mark too.
    danfce.SetCancelada(true);
    EXPECT_TRUE(Textos().contains(QStringLiteral("NFC-e CANCELADA")));
}

} // namespace

namespace {

// A impressão ligada a um componente da NF-e de verdade: a lista de notas
// imprime pelo DANFCe e o DANFCe lê as notas e o QR code do componente.
TEST_F(DANFCeBobina, LigadaAoComponenteDaNFe)
{
    TDoxNFe dox;
    TDoxNFeImpressaoComponente ligacao(dox);
    // Connects both sides: the component prints through danfce, and danfce gets its notes from the
    // component.
    ligacao.Ligar(danfce);
    EXPECT_EQ(dox.DANFE(), &danfce);
    NotaFiscal& nota = dox.NotasFiscais().Add();
    // A reference to the note inside the component's list, so the fields below are filled in
    // directly there.
    TNFe& n = nota.NFe();
    // The file is named after this id, so the note needs one before it can be printed as a PDF.
    n.infNFe.ID = nfe->infNFe.ID;
    n.infNFe.Versao = 4.0;
    n.Ide.mod = 65;
    n.Ide.nNF = 77;
    n.Emit.CNPJCPF = nfe->Emit.CNPJCPF;
    n.Emit.xNome = nfe->Emit.xNome;
    n.infNFeSupl.qrCode = QStringLiteral("https://qr.exemplo/?p=1");
    n.infNFeSupl.urlChave = QStringLiteral("https://consulta.exemplo");
    dox.NotasFiscais().ImprimirPDF();
    EXPECT_TRUE(QFile::exists(danfce.ArquivoPDF())) << danfce.ArquivoPDF().toStdString();
    // Compares addresses, which proves that the printer worked on the component's own note and not
    // on a copy.
    EXPECT_EQ(danfce.NFeCorrente(), &n);
}

// A inscrição estadual do emitente sai com a máscara da UF dele, na via da
// venda e na de cancelamento; a que a UF não conhece sai como veio.
TEST_F(DANFCeBobina, InscricaoEstadualDoEmitenteComAMascaraDaUF)
{
    danfce.ImprimirDANFEPDF(nfe.get());
    const QString texto = TextoPDF(danfce.ArquivoPDF());
    EXPECT_TRUE(texto.contains(QStringLiteral("I.E.: 123.456.789.012"))) << texto.toStdString();
    // The bare number must not appear anywhere on the sale receipt. This does not hold for the
    // cancellation slip, where another test expects "IE:123456789012".
    EXPECT_FALSE(texto.contains(QStringLiteral("123456789012"))) << texto.toStdString();

    struct TCaso {
        const char* uf;
        const char* ie;
        const char* impressa;
    };
    // The same kind of number is grouped differently by state: PR gives 8 digits and 2, MG 3.3.3
    // and 4, RS 3 and 7. "ISENTO" is not a number, so it passes through unchanged.
    const TCaso casos[] = {
        {"PR", "1234567850", "I.E.: 12345678-50"},
        {"MG", "0623079040081", "I.E.: 062.307.904/0081"},
        {"RS", "2243658792", "I.E.: 224/3658792"},
        {"SP", "ISENTO", "I.E.: ISENTO"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.uf);
        // State and registration change together because the mask is chosen by the issuer's state.
        nfe->Emit.EnderEmit.UF = QString::fromLatin1(c.uf);
        nfe->Emit.IE = QString::fromLatin1(c.ie);
        EXPECT_TRUE(Textos().contains(QString::fromLatin1(c.impressa))) << Textos().toStdString();
        EXPECT_TRUE(Textos(true).contains(QString::fromLatin1(c.impressa))) << Textos(true).toStdString();
    }
}

} // namespace

}  // namespace danf_ce_bobina_test
