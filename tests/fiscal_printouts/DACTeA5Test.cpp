// DACTE em A5: a página deitada de 210 x 148 mm, quatro linhas de documentos
// por página com o cabeçalho e a caixa "FOLHA" em todas, as células vazias do
// CF-e SAT e da NFC-e, o carimbo pela ordem das regras, os blocos só do CT-e
// normal e o PDF pelo componente com o papel A5.
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DACTeRLRetratoA5.h"
#include "fiscal/printouts/DoxCTeDACTeRL.h"
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/SemImpressora.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace dac_te_a5_test {

using namespace cte;

namespace {

// The explicit zone fixes the emission at 14:05 in São Paulo whatever the zone of the machine, so
// nothing derived from the date shifts between environments.
const QTimeZone kSaoPaulo(QByteArrayLiteral("America/Sao_Paulo"));

// The key uses the same state, issuer, series and date as Montar, so for an equal number it agrees
// with the fields of the CT-e. The model stays 57 unless given, even when the key stands for
// another kind of document.
QString Chave(int numero, int modelo = 57)
{
    return MontarChaveAcesso(35, QStringLiteral("12345678000195"), 1, QDateTime(QDate(2024, 3, 10), QTime(14, 5), kSaoPaulo),
        numero, 1, 12345678, modelo);
}

// Fills an authorised CT-e, with status 100 and a protocol, so that no stamp comes from the
// status. Each test then changes only what it examines. The total and the amount receivable
// differ, 1500 and 1400, so swapping them would show.
void Montar(TCTe& c, int numero = 321)
{
    c.infCTe.Id = QStringLiteral("CTe") + Chave(numero);
    c.infCTe.versao = 4.0;
    c.ide.cUF = 35;
    c.ide.mod = 57;
    c.ide.serie = 1;
    c.ide.nCT = numero;
    c.ide.dhEmi = QDateTime(QDate(2024, 3, 10), QTime(14, 5), kSaoPaulo);
    c.Emit.CNPJCPF = QStringLiteral("12345678000195");
    c.Emit.xNome = QStringLiteral("TRANSPORTADORA TESTE LTDA");
    c.rem.xNome = QStringLiteral("REMETENTE SA");
    c.rem.CNPJCPF = QStringLiteral("11222333000181");
    c.dest.xNome = QStringLiteral("DESTINATARIO PF");
    c.vPrest.vTPrest = Currency(1500);
    c.vPrest.vRec = Currency(1400);
    c.procCTe.cStat = 100;
    c.procCTe.nProt = QStringLiteral("135240000012345");
}

// Each text is prefixed with its page, counted from 1, so one comparison checks the content, the
// order and the page where it was printed.
QStringList Textos(const TRelatorioPreparado& r, const QString& nome)
{
    QStringList t;
    for (size_t p = 0; p < r.Paginas.size(); ++p)
        for (const TItemPreparado& i : r.Paginas[p].Itens)
            if (i.Objeto.Nome == nome) t << QString::number(p + 1) + QLatin1Char(':') + i.Texto;
    return t;
}

// An item that was not printed gives "<ausente>", while one printed without text gives an empty
// string; the ICMS test relies on that difference. Repeated items are joined, so equality with a
// single value also proves that the item came out once.
QString Texto(const TRelatorioPreparado& r, const QString& nome)
{
    QStringList t;
    for (const TPaginaPreparada& p : r.Paginas)
        for (const TItemPreparado& i : p.Itens)
            if (i.Objeto.Nome == nome) t << i.Texto;
    return t.isEmpty() ? QStringLiteral("<ausente>") : t.join(QStringLiteral("¦"));
}

class DACTeA5 : public TesteComPasta {
protected:
    // Builds a new form for each call and keeps the printed bands as "page:name". The list is
    // cleared first, so the checks on bandas speak only of the latest call and must come before
    // the next one.
    TRelatorioPreparado Preparar(TCTe& c)
    {
        TfrmDACTeRLRetratoA5 form(dacte, c);
        TRelatorioPreparado r = form.Preparar();
        // The bands are read from the form after Preparar has run, and copied here because the
        // form ends with this function.
        bandas.clear();
        for (const TBandaImpressaDACTe& b : form.BandasImpressas()) bandas << QStringLiteral("%1:%2").arg(b.Pagina).arg(b.Nome);
        return r;
    }
    TDoxCTeDACTeRL dacte;
    QStringList bandas;
};

} // namespace

// Two documents share a row, so nine need five rows: four fit on the first page and the fifth
// opens the second.
TEST_F(DACTeA5, NoveDocumentosQuatroLinhasNaPrimeiraPaginaEAQuintaNaSegunda)
{
    TCTe c;
    Montar(c);
    for (int i = 1; i <= 9; ++i) {
        auto& nf = c.infCTeNorm.infDoc.infNF.New();
        nf.serie = QStringLiteral("1");
        nf.nDoc = QString::number(i);
    }
    const TRelatorioPreparado r = Preparar(c);
    ASSERT_EQ(r.TotalPaginas(), 2);
    for (const TPaginaPreparada& p : r.Paginas) {
        EXPECT_DOUBLE_EQ(p.Largura, 210);
        EXPECT_DOUBLE_EQ(p.Altura, 148);
    }
    // The left column takes the odd documents, each as series and number, so "2:1-9" is document 9
    // of series 1 on page 2.
    EXPECT_EQ(Textos(r, QStringLiteral("rldbtDocumento1")),
        (QStringList{QStringLiteral("1:1-1"), QStringLiteral("1:1-3"), QStringLiteral("1:1-5"), QStringLiteral("1:1-7"),
            QStringLiteral("2:1-9")}));
    // Only four texts are expected on the right, because the ninth document has no partner and its
    // empty cell leaves no item.
    EXPECT_EQ(Textos(r, QStringLiteral("rldbtDocumento2")).size(), 4);
    EXPECT_EQ(Textos(r, QStringLiteral("rllPageNumber")), (QStringList{QStringLiteral("1:01/02"), QStringLiteral("2:02/02")}));
    EXPECT_EQ(r.Titulo, QStringLiteral("CT-e: 000.000.321"));
    // numa página só: o fecho com o sistema; em duas, nem ele nem o canhoto do pé
    EXPECT_FALSE(bandas.contains(QStringLiteral("1:rlb_17_Sistema")));
    // The continuation page repeats the heading of the document list but not the band with the
    // DACTE data.
    EXPECT_TRUE(bandas.contains(QStringLiteral("2:rlb_07_HeaderItens")));
    EXPECT_FALSE(bandas.contains(QStringLiteral("2:rlb_03_DadosDACTe")));

    TCTe curto;
    Montar(curto);
    curto.infCTeNorm.infDoc.infNF.New().nDoc = QStringLiteral("1");
    // With the receipt moved to the foot, band 18 takes the place of band 01; both are checked so
    // that it cannot come out twice.
    dacte.PosCanhoto = TPosRecibo::prRodape;
    const TRelatorioPreparado u = Preparar(curto);
    EXPECT_EQ(u.TotalPaginas(), 1);
    EXPECT_EQ(Texto(u, QStringLiteral("rllPageNumber")), QStringLiteral("01/01"));
    EXPECT_TRUE(bandas.contains(QStringLiteral("1:rlb_17_Sistema")));
    EXPECT_TRUE(bandas.contains(QStringLiteral("1:rlb_18_Recibo")));
    EXPECT_FALSE(bandas.contains(QStringLiteral("1:rlb_01_Recibo")));
    EXPECT_EQ(Texto(u, QStringLiteral("rllNumCTe3")), QStringLiteral("000.000.321"));
    EXPECT_EQ(Texto(u, QStringLiteral("rllSerie3")), QStringLiteral("001"));
}

// Five documents take three rows because the CF-e SAT and the NFC-e use up a cell each without
// writing in it. Removing those blanks would bring the last document up to the second row.
TEST_F(DACTeA5, CFeSATENFCeDeixamACelulaVaziaEDeslocamOsSeguintes)
{
    TCTe c;
    Montar(c);
    const TpcteTipoDocumento tipos[] = {TpcteTipoDocumento::tdDeclaracao, TpcteTipoDocumento::tdCFeSAT,
        TpcteTipoDocumento::tdNFCe, TpcteTipoDocumento::tdOutros};
    int n = 0;
    for (TpcteTipoDocumento t : tipos) {
        auto& o = c.infCTeNorm.infDoc.infOutros.New();
        o.tpDoc = t;
        o.nDoc = QString::number(++n);
        o.descOutros = QStringLiteral("  RECIBO DE ENTREGA DE MERCADORIA  ");
    }
    // The NF-e is added last but takes the first cell, since the table lists the NF-e documents
    // before the others, whatever the order of insertion.
    auto& nfe = c.infCTeNorm.infDoc.infNFe.New();
    nfe.chave = Chave(777);
    TfrmDACTeRLRetratoA5 form(dacte, c);
    // The table is filled directly, without preparing pages, so the rows can be checked before the
    // layout acts on them.
    form.PreencherTabelaDocumentosA5();
    ASSERT_EQ(form.FTabelaDocumentos.size(), 3u);
    const auto& t = form.FTabelaDocumentos;
    EXPECT_EQ(t[0].TIPO_1, QStringLiteral("NF-E 000000777"));
    EXPECT_EQ(t[0].CNPJCPF_1, FormatarChaveAcesso(Chave(777)));
    EXPECT_EQ(t[0].TIPO_2, QStringLiteral("DECLAR"));
    EXPECT_EQ(t[0].DOCUMENTO_2, QStringLiteral("Declaração Doc.: 1"));
    EXPECT_TRUE(t[1].TIPO_1.isEmpty() && t[1].CNPJCPF_1.isEmpty() && t[1].DOCUMENTO_1.isEmpty());
    EXPECT_TRUE(t[1].TIPO_2.isEmpty() && t[1].DOCUMENTO_2.isEmpty());
    EXPECT_EQ(t[2].TIPO_1, QStringLiteral("Outros"));
    // The free description is trimmed and shortened before the number is added: from "RECIBO DE
    // ENTREGA DE MERCADORIA" only the first 20 characters remain.
    EXPECT_EQ(t[2].DOCUMENTO_1, QStringLiteral("RECIBO DE ENTREGA DE Doc.: 4"));

    // a chave (documento vazio) ocupa a coluna larga
    const TRelatorioPreparado r = Preparar(c);
    for (const TItemPreparado& i : r.Paginas[0].Itens)
        if (i.Objeto.Nome == QStringLiteral("rldbtCnpjEmitente1") && i.Texto == FormatarChaveAcesso(Chave(777))) {
            // Prepared items are measured in millimetres, so the 290 pixel width is converted
            // before the comparison, with a small tolerance for rounding.
            EXPECT_NEAR(i.Objeto.Largura, PxParaMm(290), 0.01);
        }
}

// The first rule that applies decides the stamp: a cancelled CT-e in homologation shows the
// homologation text, not the cancellation. In production, status 0 means not sent, and 100 prints
// nothing.
TEST_F(DACTeA5, CarimboPelaPrimeiraRegraQueValeEBlocosSoDoNormal)
{
    struct Caso {
        TDoxTipoAmbiente amb;
        int cStat;
        QString carimbo;
    };
    const std::vector<Caso> casos = {
        {TDoxTipoAmbiente::taHomologacao, 101, QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL")},
        {TDoxTipoAmbiente::taProducao, 0, QStringLiteral("CT-E NÃO ENVIADO PARA SEFAZ")},
        {TDoxTipoAmbiente::taProducao, 101, QStringLiteral("CT-e CANCELADO")},
        {TDoxTipoAmbiente::taProducao, 110, QStringLiteral("CT-e DENEGADO")},
        {TDoxTipoAmbiente::taProducao, 135, QStringLiteral("Evento registrado")},
        {TDoxTipoAmbiente::taProducao, 100, QStringLiteral("<ausente>")},
    };
    for (const Caso& caso : casos) {
        TCTe c;
        Montar(c);
        c.ide.tpAmb = caso.amb;
        c.procCTe.cStat = caso.cStat;
        // The reason is filled in for all the cases, yet only status 135 prints it. This shows
        // that it serves when no fixed text applies, and not for an authorised CT-e.
        c.procCTe.xMotivo = QStringLiteral("Evento registrado");
        EXPECT_EQ(Texto(Preparar(c), QStringLiteral("rllMsgTeste")), caso.carimbo) << caso.cStat;
    }

    // observação com <br> em minúsculas e a marca "|" sem motor ligado; rodoviário sempre
    TCTe o;
    Montar(o);
    o.ide.modal = TModal::mdAereo;
    // The tag arrives escaped, so it has to be decoded before it can become a line break; the bar
    // breaks the line as well, giving three lines.
    o.Compl.xObs = QStringLiteral("A&lt;br&gt;B|C");
    TRelatorioPreparado r = Preparar(o);
    EXPECT_EQ(Texto(r, QStringLiteral("rlmObs")), QStringLiteral("A\nB\nC"));
    // The full-load field belongs to road transport, but it is still printed with "NÃO" although
    // the modal here is air.
    EXPECT_EQ(Texto(r, QStringLiteral("rllLotacao")), QStringLiteral("NÃO"));
    EXPECT_TRUE(bandas.contains(QStringLiteral("1:rlb_01_Recibo_Aereo")));
    EXPECT_FALSE(bandas.contains(QStringLiteral("1:rlb_01_Recibo")));
    // o bloco do aéreo sai uma vez, depois das observações (o canhoto do
    // aéreo é alto e o leva à folha seguinte)
    EXPECT_EQ(bandas.filter(QStringLiteral("rlb_12_ModAereo")).size(), 1);

    // complemento: partes e valores, sem canhoto, carga nem lista
    TCTe comp;
    Montar(comp);
    comp.ide.tpCTe = TpcteTipoCTe::tcComplemento;
    // A document is added on purpose: with an empty list, the missing item bands would prove
    // nothing about the complement type.
    comp.infCTeNorm.infDoc.infNF.New().nDoc = QStringLiteral("1");
    Preparar(comp);
    for (const char* ausente : {"1:rlb_01_Recibo", "1:rlb_04_DadosNotaFiscal", "1:rlb_07_HeaderItens", "1:rlb_08_Itens"})
        EXPECT_FALSE(bandas.contains(QString::fromLatin1(ausente))) << ausente;
    EXPECT_TRUE(bandas.contains(QStringLiteral("1:rlb_06_ValorPrestacao")));
    EXPECT_TRUE(bandas.contains(QStringLiteral("1:rlb_03_DadosDACTe")));
}

// Weights are matched by the name of the measure, ignoring outer blanks and letter case, and are
// printed in kilograms.
TEST_F(DACTeA5, QuantidadesICMSDoLeiauteAntigoESeguroSoOPrimeiro)
{
    TCTe c;
    Montar(c);
    auto q = [&](TUnidMed u, const char* medida, Currency v) {
        auto& i = c.infCTeNorm.infCarga.infQ.New();
        i.cUnid = u;
        i.tpMed = QString::fromLatin1(medida);
        i.qCarga = v;
    };
    q(TUnidMed::uKG, " peso bruto ", Currency(100));
    // Dividing two Currency values gives 2.5 without writing a binary fraction. As the unit is the
    // tonne, the printed weight is 2.5 times 1000, "2.500,0000".
    q(TUnidMed::uTON, "PESO BC", Currency(25) / Currency(10));
    q(TUnidMed::uLITROS, "COMBUSTIVEL", Currency(300));
    c.infCTeNorm.seg.New().xSeg = QStringLiteral("PRIMEIRA");
    c.infCTeNorm.seg.New().xSeg = QStringLiteral("SEGUNDA");
    c.infCTe.versao = 2.0;
    c.imp.ICMS.SituTrib = TCSTIcms::cst60;
    c.imp.ICMS.ICMS60.vICMSSTRet = Currency(45);
    TRelatorioPreparado r = Preparar(c);
    EXPECT_EQ(Texto(r, QStringLiteral("rlmQtdUnidMedida1")), QStringLiteral("100,0000"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmQtdUnidMedida2")), QStringLiteral("2.500,0000"));
    // A measure that is not one of the weights keeps its own name on the first line, with the
    // amount and the unit below it.
    EXPECT_EQ(Texto(r, QStringLiteral("rlmQtdUnidMedida5")), QStringLiteral("COMBUSTIVEL\n300,0000 LT"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllNomeSeguradora")), QStringLiteral("PRIMEIRA"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllICMS_ST")), QStringLiteral("45,00"));
    // In layout 2.0 the retained 45,00 goes to the ST field, and the normal ICMS field is still
    // printed, but empty.
    EXPECT_EQ(Texto(r, QStringLiteral("rllVlrICMS")), QString());
    // Only the version changes before the second run. The same amount now moves to the normal ICMS
    // field and the ST item disappears altogether.
    c.infCTe.versao = 4.0;
    r = Preparar(c);
    EXPECT_EQ(Texto(r, QStringLiteral("rllICMS_ST")), QStringLiteral("<ausente>"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllVlrICMS")), QStringLiteral("45,00"));
}

// Takes the whole path from the component to a file on disk, then reads the PDF back to check the
// number of pages, the paper and the text.
TEST_F(DACTeA5, PDFDoComponenteEmPapelA5)
{
    TDoxCTe componente;
    // The CT-e comes from the component's list this time and not from a direct argument, so it
    // must be linked before printing.
    dacte.SetDoxCTE(&componente);
    dacte.SetPathPDF(pasta.Arquivo(QStringLiteral("pdf")) + QLatin1Char('/'));
    dacte.TamanhoPapel = TpcnTamanhoPapel::tpA5;
    TCTe& c = componente.Conhecimentos().Add().CTe;
    Montar(c);
    c.ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
    for (int i = 1; i <= 9; ++i) c.infCTeNorm.infDoc.infNF.New().nDoc = QString::number(i);
    dacte.ImprimirDACTEPDF();
    ASSERT_TRUE(QFile::exists(dacte.ArquivoPDF()));
    GuardaParaVer(dacte.ArquivoPDF(), QStringLiteral("dacte-a5.pdf"));
    const QString info = InfoPDF(dacte.ArquivoPDF());
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           2"))) << info.toStdString();
    // PDF sizes are in points, 72 to the inch: 210 mm is about 595 and 148 mm about 420, so this
    // confirms A5 lying on its side.
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 420 pts"))) << info.toStdString();
    const QString texto = TextoPDF(dacte.ArquivoPDF());
    // "02/02" proves that the second page has real content, and "1.500,00" is the total of 1500
    // set by Montar.
    for (const QString& s : {QStringLiteral("02/02"), QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"),
             QStringLiteral("REMETENTE SA"), QStringLiteral("1.500,00")})
        EXPECT_TRUE(texto.contains(s)) << s.toStdString();
}

// Printing with no printer available must still deliver the document as a PDF, together with a
// notice to the user.
TEST_F(DACTeA5, SemImpressoraViraPDFComOAviso)
{
    TDoxCTe componente;
    dacte.SetDoxCTE(&componente);
    // The preview is turned off so that the call goes straight to printing, the step under test.
    dacte.SetMostraPreview(false);
    dacte.TamanhoPapel = TpcnTamanhoPapel::tpA5;
    Montar(componente.Conhecimentos().Add().CTe);
    // This object has to exist before ImprimirDACTE is called and stay alive until the check,
    // which reads the notices it collected.
    TSemImpressora sem;
    dacte.ImprimirDACTE();
    // The expected text is the formatted key of number 321, the default that Montar used above, so
    // the PDF must belong to this CT-e.
    ConfereImpressoSemImpressora(TSemImpressora::PDFs(), sem.Avisos, {FormatarChaveAcesso(Chave(321))});
}

}  // namespace dac_te_a5_test
