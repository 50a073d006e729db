// DAMDFE e documento dos eventos do MDF-e: a ligação do componente com o
// MDF-e, um trabalho com vários manifestos, nomes dos PDFs e fluxos, as
// folhas de uma relação longa, as mensagens por situação, os modais e a
// relação dos documentos conferidos nas páginas montadas; PDFs de verdade
// lidos pelo pdftotext e pelo pdfinfo.
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/mdfe/DoxMDFe.EnvEvento.h"
#include "fiscal/mdfe/DoxMDFe.h"
#include "fiscal/mdfe/DoxMDFeManifestos.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/printouts/DAMDFeEventoRL.h"
#include "fiscal/printouts/DAMDFeRL.h"
#include "fiscal/printouts/DAMDFeRLRetrato.h"
#include "platform/CodigoBarras.h"
#include "platform/QRCode.h"
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/FusoDaMaquina.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/SemImpressora.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace damd_fe_test {

using namespace mdfe;

namespace {

// Dates in the fixtures are built in this zone and not in the machine's, so the times the tests
// expect in print, such as 09:30:00 and 17:00:05, are given for one fixed zone.
const QTimeZone kSaoPaulo(QByteArrayLiteral("America/Sao_Paulo"));

// Everything but the number is fixed, so the same number gives the same key wherever it is asked
// for. Tests rebuild the expected key from the number instead of keeping a literal. The CNPJ and
// the instant match those MontarMDFe puts in the manifest.
QString ChaveMDFe(int numero)
{
    return MontarChaveAcesso(35, QStringLiteral("12345678000195"), 1, QDateTime(QDate(2024, 3, 5), QTime(9, 30), kSaoPaulo),
        numero, 1, 12345678, 58);
}

// Keys for the documents carried by the manifest. CNPJ, date and model differ from those of
// ChaveMDFe, so a key of the manifest cannot pass for one in the relation.
QString ChaveNFe(int numero)
{
    return MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1, QDateTime(QDate(2024, 3, 1), QTime(8, 0), kSaoPaulo),
        numero, 1, 87654321, 55);
}

// MDF-e rodoviário autorizado, com um município de descarregamento e duas NF-e.
void MontarMDFe(TMDFe& m, int numero = 123)
{
    // The Id is the key behind the prefix MDFe. The PDF names the tests expect hold the key alone,
    // so the prefix has to be dropped on the way to the file name.
    m.infMDFe.Id = QStringLiteral("MDFe") + ChaveMDFe(numero);
    m.infMDFe.versao = 3.0;
    m.ide.cUF = 35;
    m.ide.tpAmb = TDoxTipoAmbiente::taProducao;
    m.ide.mod = QStringLiteral("58");
    m.ide.serie = 1;
    m.ide.nMDF = numero;
    m.ide.modal = TModalMDFe::moRodoviario;
    m.ide.dhEmi = QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0), kSaoPaulo);
    m.ide.tpEmis = TDoxTipoEmissao::teNormal;
    m.ide.UFIni = QStringLiteral("SP");
    m.ide.UFFim = QStringLiteral("MG");
    m.Emit.CNPJCPF = QStringLiteral("12345678000195");
    m.Emit.IE = QStringLiteral("123456789012");
    m.Emit.xNome = QStringLiteral("TRANSPORTES EXEMPLO LTDA");
    m.Emit.enderEmit.xLgr = QStringLiteral("RUA DAS ACÁCIAS");
    m.Emit.enderEmit.nro = QStringLiteral("200");
    m.Emit.enderEmit.xBairro = QStringLiteral("CENTRO");
    m.Emit.enderEmit.xMun = QStringLiteral("SAO PAULO");
    m.Emit.enderEmit.UF = QStringLiteral("SP");
    // The CEP is a number and has lost its leading zero. The header test expects it back as
    // 01001-000, so the printing must pad to eight digits.
    m.Emit.enderEmit.CEP = 1001000;
    m.Emit.enderEmit.fone = QStringLiteral("1133334444");
    m.rodo.infANTT.RNTRC = QStringLiteral("12345678");
    m.rodo.veicTracao.placa = QStringLiteral("ABC1234");
    m.rodo.veicTracao.UF = QStringLiteral("SP");
    TcondutorCollectionItem& c = m.rodo.veicTracao.condutor.New();
    c.CPF = QStringLiteral("52998224725");
    c.xNome = QStringLiteral("JOSE MOTORISTA");
    TveicReboqueCollectionItem& r = m.rodo.veicReboque.New();
    // A plate with a letter in the fifth place, beside the ABC1234 of the tractor. The PDF test
    // expects a hyphen in ABC-1234 but the trailer plate unchanged, BRA2E19.
    r.placa = QStringLiteral("BRA2E19");
    r.UF = QStringLiteral("PR");
    r.prop.RNTRC = QStringLiteral("87654321");
    TSegCollectionItem& s = m.seg.New();
    s.respSeg = TRspSegMDFe::rsEmitente;
    s.xSeg = QStringLiteral("SEGURADORA BOA");
    s.nApol = QStringLiteral("APOL-77");
    TinfMunDescargaCollectionItem& mun = m.infDoc.infMunDescarga.New();
    mun.cMunDescarga = 3106200;
    mun.xMunDescarga = QStringLiteral("BELO HORIZONTE");
    mun.infNFe.New().chNFe = ChaveNFe(1);
    mun.infNFe.New().chNFe = ChaveNFe(2);
    // Totals are set by hand and not counted from the keys above. Tests that change the list of
    // keys leave this 2 as it is, so the printed quantity and the relation may differ there.
    m.tot.qNFe = 2;
    m.tot.cUnid = TUnidMed::uKG;
    m.tot.qCarga = Currency::DeDouble(12345.5);
    // Two kinds of line break in one text: an escaped br tag and the bar, which is the component's
    // default QuebradeLinha. The header test expects the first to become CR LF and the second a
    // lone CR.
    m.infAdic.infCpl = QStringLiteral("PRIMEIRA LINHA&lt;br&gt;SEGUNDA|TERCEIRA");
    // Status 100 gives a manifest without messages on the sheet. Tests that need a warning
    // overwrite this status or set the flags Cancelada and Encerrado.
    m.procMDFe.cStat = 100;
    m.procMDFe.xMotivo = QStringLiteral("Autorizado o uso do MDF-e");
    m.procMDFe.nProt = QStringLiteral("935240000012345");
    m.procMDFe.dhRecbto = QDateTime(QDate(2024, 3, 5), QTime(9, 31, 0), kSaoPaulo);
    m.infMDFeSupl.qrCodMDFe = QStringLiteral("https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=") + ChaveMDFe(numero) +
                              QStringLiteral("&tpAmb=1");
}

// Evento de encerramento (ou do tipo dado) do MDF-e, já registrado.
void MontarEvento(TInfEventoCollectionItem& ev, int numero = 123, TDoxTipoEvento tipo = TDoxTipoEvento::teEncerramento,
    int seq = 1)
{
    mdfe::TInfEvento& e = ev.InfEvento;
    e.tpEvento = tipo;
    e.chMDFe = ChaveMDFe(numero);
    // The type and the key are assigned first because the Id is put together from them. For a
    // cancellation with sequence 1 it is ID, then 110111, the 44 digits of the key and 01: 54
    // characters, or 52 without the prefix.
    e.Id = QStringLiteral("ID") + e.TipoEvento() + e.chMDFe + QString::number(seq).rightJustified(2, QLatin1Char('0'));
    e.CNPJCPF = QStringLiteral("12345678000195");
    e.tpAmb = TDoxTipoAmbiente::taProducao;
    e.dhEvento = QDateTime(QDate(2024, 3, 6), QTime(17, 0, 0), kSaoPaulo);
    e.nSeqEvento = seq;
    // This is the protocol of the manifest, while the one in RetInfEvento below belongs to the
    // event. They differ on purpose of comparison: the description must show the number ending in
    // 12345 and the protocol field the one ending in 99999.
    e.detEvento.nProt = QStringLiteral("935240000012345");
    // The details of closing and of cancellation are filled whatever the type asked for. The
    // document has to choose by type: closing shows date, state and municipality, cancellation
    // shows the reason.
    e.detEvento.dtEnc = QDate(2024, 3, 6);
    e.detEvento.cUF = 31;
    e.detEvento.cMun = 3106200;
    e.detEvento.xJust = QStringLiteral("MANIFESTO EMITIDO COM DADOS ERRADOS");
    mdfe::TRetInfEvento& r = ev.RetInfEvento;
    r.cStat = 135;
    r.xMotivo = QStringLiteral("Evento registrado e vinculado a MDF-e");
    r.chMDFe = e.chMDFe;
    r.nSeqEvento = seq;
    r.nProt = QStringLiteral("935240000099999");
    // Five seconds after dhEvento, so the expected 17:00:05 in the protocol field can come only
    // from the registration time.
    r.dhRegEvento = QDateTime(QDate(2024, 3, 6), QTime(17, 0, 5), kSaoPaulo);
}

// Goes through the sheets in order and returns one text for each appearance of the object, so the
// position in the list follows the printing. An object that was not printed gives an empty list,
// not an error.
QStringList TextosDoObjeto(const TRelatorioPreparado& r, const QString& nome)
{
    QStringList t;
    for (const TPaginaPreparada& p : r.Paginas)
        for (const TItemPreparado& i : p.Itens)
            if (i.Objeto.Nome == nome) t << i.Texto;
    return t;
}

// Bandas por folha: "folha:nome".
QStringList Bandas(const std::vector<TBandaImpressaDAMDFe>& bandas)
{
    QStringList l;
    // The rows of the relation, rlbItens, are left out, so an expected list names just the fixed
    // blocks. A test about the rows themselves must look at the vector it received, not at this
    // result.
    for (const TBandaImpressaDAMDFe& b : bandas)
        if (b.Nome != QLatin1String("rlbItens")) l << QString::number(b.Pagina) + QLatin1Char(':') + b.Nome;
    return l;
}

// Fixture with the manifest component and the printing component already linked. Print jobs do not
// reach a printer: a hook stores them in Trabalhos, where the tests read the prepared sheets. PDFs
// go to a pdf folder inside the test's own temporary folder.
class DAMDFe : public TesteComPasta {
protected:
    void SetUp() override
    {
        damdfe.SetMostraPreview(false);
        damdfe.SetPathPDF(pasta.Arquivo(QStringLiteral("pdf")) + QLatin1Char('/'));
        damdfe.SetDoxMDFe(&comp);
        // The hook is static, shared by the whole class of reports, and the lambda holds a pointer
        // to this fixture. It must therefore be undone in TearDown.
        TDFeReportFortes::EnvioImpressora = [this](const TRelatorioPreparado& r, const QString&) { Trabalhos.push_back(r); };
    }
    // Without this the static hook would keep pointing to a fixture already destroyed, and the
    // next print from another test would write into dead memory.
    void TearDown() override { TDFeReportFortes::EnvioImpressora = nullptr; }
    // Adds a manifest to the component's list at each call and returns the stored one, so changes
    // made through the reference are what the component later prints. Repeated calls build a job
    // with several manifests.
    TMDFe& Carregar(int numero = 123)
    {
        TMDFe& m = comp.Manifestos().Add().MDFe;
        MontarMDFe(m, numero);
        return m;
    }
    // Adds an event to the component's batch. It does not load the manifest: a test that wants the
    // event printed with the emitter's data must also call Carregar with the same number.
    TInfEventoCollectionItem& Evento(int numero = 123, TDoxTipoEvento tipo = TDoxTipoEvento::teEncerramento, int seq = 1)
    {
        TInfEventoCollectionItem& ev = comp.EventoMDFe().Evento.New();
        MontarEvento(ev, numero, tipo, seq);
        return ev;
    }
    // Prepares the sheets straight from the form, without the component's list, the print hook or
    // a file, so it also takes a manifest the component does not know. The bands are copied out
    // after Preparar and before the form goes out of scope.
    TRelatorioPreparado Montar(TMDFe& m, std::vector<TBandaImpressaDAMDFe>* bandas = nullptr)
    {
        TfrlDAMDFeRLRetrato form(damdfe, m);
        TRelatorioPreparado r = form.Preparar();
        if (bandas) *bandas = form.BandasImpressas();
        return r;
    }
    // Turns the outcome into a text to compare: the message of the exception, or <sem erro> when
    // nothing is thrown. Only EDoxException is caught; an exception of another kind goes on and
    // fails the test.
    static QString Falha(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const EDoxException& e) {
            return e.Mensagem();
        }
        return QStringLiteral("<sem erro>");
    }

    // The order of declaration matters: comp is built before damdfe and destroyed after it, so the
    // printing component goes away while the component it is linked to still exists.
    TDoxMDFe comp;
    TDoxMDFeDAMDFeRL damdfe;
    std::vector<TRelatorioPreparado> Trabalhos;
};

} // namespace

// ---------------------------------------------------------------------------
// Componente

TEST_F(DAMDFe, LigacaoComOMDFeNosDoisSentidosSoAceitaOComponenteDoMDFe)
{
    EXPECT_EQ(comp.DAMDFE(), &damdfe);
    EXPECT_EQ(damdfe.DoxMDFe(), &comp);
    TDoxNFe nfe;
    // The cast passes the NF-e component as the common base type, so the refusal has to come from
    // a check at run time and not from the compiler.
    EXPECT_EQ(Falha([&] { damdfe.SetDoxMDFe(static_cast<TDoxDFe*>(&nfe)); }),
        QStringLiteral("DAMDFe deve ser do tipo TDoxMDFe"));
    EXPECT_EQ(damdfe.DoxMDFe(), &comp);  // a ligação anterior fica
    {
        // outro componente do MDF-e: o anterior deixa de apontar para este
        TDoxMDFe outro;
        // The new component lives in this inner block on purpose, shorter than damdfe, so that
        // leaving the block exercises the undoing of the link by the destructor.
        damdfe.SetDoxMDFe(&outro);
        EXPECT_EQ(comp.DAMDFE(), nullptr);
        EXPECT_EQ(outro.DAMDFE(), &damdfe);
    }
    // o componente destruído desfaz a ligação
    EXPECT_EQ(damdfe.DoxMDFe(), nullptr);
    EXPECT_EQ(damdfe.QuebradeLinha(), QStringLiteral("|"));
    EXPECT_TRUE(damdfe.ImprimeDadosExtras.Contem(TDadosExtrasMDFe::deRelacaoDFe));
    EXPECT_TRUE(damdfe.ImprimeDadosExtras.Contem(TDadosExtrasMDFe::deValorTotal));
    EXPECT_TRUE(damdfe.PrintDialog);
}

TEST_F(DAMDFe, AsOperacoesDaBaseFalhamComONomeDaOperacao)
{
    TDoxMDFeDAMDFeClass base;
    QBuffer b;
    // Each operation of the base throws its own name as the message. The names of the PDF
    // operations appear twice because the version with a stream and the one without share the
    // name.
    const std::vector<std::pair<QString, std::function<void()>>> casos = {
        {QStringLiteral("ImprimirDAMDFe"), [&] { base.ImprimirDAMDFe(); }},
        {QStringLiteral("ImprimirDAMDFePDF"), [&] { base.ImprimirDAMDFePDF(); }},
        {QStringLiteral("ImprimirDAMDFePDF"), [&] { base.ImprimirDAMDFePDF(&b); }},
        {QStringLiteral("ImprimirEVENTO"), [&] { base.ImprimirEVENTO(); }},
        {QStringLiteral("ImprimirEVENTOPDF"), [&] { base.ImprimirEVENTOPDF(); }},
        {QStringLiteral("ImprimirEVENTOPDF"), [&] { base.ImprimirEVENTOPDF(&b); }},
    };
    for (const auto& [nome, f] : casos) EXPECT_EQ(Falha(f), nome);
    // sem fluxo, o componente concreto recusa
    EXPECT_EQ(Falha([&] { damdfe.ImprimirDAMDFePDF(static_cast<QIODevice*>(nullptr)); }),
        QStringLiteral("AStream precisa estar definido"));
    EXPECT_EQ(Falha([&] { damdfe.ImprimirEVENTOPDF(static_cast<QIODevice*>(nullptr)); }),
        QStringLiteral("AStream precisa estar definido"));
}

TEST_F(DAMDFe, SemManifestoNadaSaiETresManifestosVaoNumSoTrabalho)
{
    // With an empty list the print returns without sending a job, and the PDF call leaves no file
    // name behind. Neither case is an error.
    damdfe.ImprimirDAMDFe();
    EXPECT_TRUE(Trabalhos.empty());
    damdfe.ImprimirDAMDFePDF();
    EXPECT_TRUE(damdfe.ArquivoPDF().isEmpty());

    Carregar(1);
    Carregar(2);
    Carregar(3);
    damdfe.ImprimirDAMDFe();
    // The size is asserted, not just expected, because the lines below index the vector and would
    // read past its end if the job were not there.
    ASSERT_EQ(Trabalhos.size(), 1u);
    ASSERT_EQ(Trabalhos[0].Paginas.size(), 3u);
    // cada manifesto com as suas folhas e o seu número
    EXPECT_EQ(TextosDoObjeto(Trabalhos[0], QStringLiteral("RLSystemInfo1")),
        QStringList({QStringLiteral("01/01"), QStringLiteral("01/01"), QStringLiteral("01/01")}));
    EXPECT_EQ(TextosDoObjeto(Trabalhos[0], QStringLiteral("rllNumMDFe")),
        QStringList({QStringLiteral("000.000.001"), QStringLiteral("000.000.002"), QStringLiteral("000.000.003")}));
}

TEST_F(DAMDFe, PDFComONomeDaChaveOTextoEAsInformacoesDoDocumento)
{
    TMDFe& m = Carregar();
    // Status 100 alone prints no message; this flag on the component is what brings the MDF-e
    // ENCERRADO searched for in the text below.
    damdfe.Encerrado = true;
    damdfe.ImprimirDAMDFePDF();
    const QString esperado = pasta.Arquivo(QStringLiteral("pdf/")) + ChaveMDFe(123) + QStringLiteral("-mdfe.pdf");
    EXPECT_EQ(damdfe.ArquivoPDF(), esperado);
    ASSERT_TRUE(QFile::exists(esperado));
    GuardaParaVer(esperado, QStringLiteral("damdfe-rodoviario.pdf"));

    const QString texto = TextoPDF(esperado);
    QString faltou;
    EXPECT_TRUE(EmOrdem(texto, {QStringLiteral("DAMDFE"), QStringLiteral("MODAL RODOVIÁRIO DE CARGA"),
                                   FormatarChaveAcesso(ChaveMDFe(123)), QStringLiteral("ABC-1234 - SP"),
                                   QStringLiteral("BRA2E19 - PR"), QStringLiteral("JOSE MOTORISTA"),
                                   QStringLiteral("MDF-e ENCERRADO")},
        &faltou))
        << faltou.toStdString() << "\n" << texto.toStdString();
    // The cargo of 12345.5 is printed with four decimals, a point for thousands and a comma for
    // decimals.
    EXPECT_TRUE(texto.contains(QStringLiteral("12.345,5000")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Consulte em:")));

    const QString info = InfoPDF(esperado);
    EXPECT_TRUE(info.contains(QStringLiteral("DAMDFe - MDFe nº 000.000.123"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Número:000.000.123; Data de emissão: 05/03/2024; CNPJ: 12345678000195")))
        << info.toStdString();

    // o código de barras leva a chave; o QR code, o texto do manifesto
    const TRelatorioPreparado& r = damdfe.UltimosRelatorios().at(0);
    const TItemPreparado* barras = ObjetoPorNome(r, QStringLiteral("RLBarcode1"));
    ASSERT_NE(barras, nullptr);
    EXPECT_EQ(barras->Texto, ChaveMDFe(123));
    // The width of the bars is worked out for this very text and must fit the width of its object,
    // or the ends would fall outside. The 0.01 mm absorbs rounding of the floating point sum.
    EXPECT_LE(LarguraCodigoBarrasMm(barras->Objeto, barras->Texto), barras->Objeto.Largura + 0.01);
    const TItemPreparado* qr = ObjetoPorNome(r, QStringLiteral("imgQRCode"));
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->Texto, m.infMDFeSupl.qrCodMDFe);
    // An empty matrix would mean the text could not be encoded, so this checks that the expected
    // text really yields a QR code.
    EXPECT_FALSE(MatrizQRCode(qr->Texto.toUtf8()).isEmpty());
}

TEST_F(DAMDFe, PDFEmFluxoFicaComOUltimoManifestoEUmIdForaDoPadraoNaoViraPasta)
{
    Carregar(7);
    Carregar(8);
    QBuffer fluxo;
    fluxo.open(QIODevice::ReadWrite);
    // Old content in the stream must not remain in front of the document. If the PDF were
    // appended, the data would not begin with %PDF.
    fluxo.write("lixo anterior");
    damdfe.ImprimirDAMDFePDF(&fluxo);
    ASSERT_TRUE(fluxo.data().startsWith("%PDF"));
    // The stream is copied to a file because InfoPDF reads from a path. The file is closed before
    // that, so that the buffered bytes are on disk.
    const QString arquivo = pasta.Arquivo(QStringLiteral("fluxo.pdf"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fluxo.data());
    f.close();
    EXPECT_TRUE(InfoPDF(arquivo).contains(QStringLiteral("DAMDFe - MDFe nº 000.000.008")));

    // um Id lido de um XML de fora não escolhe pasta nenhuma
    TMDFe m;
    // This manifest is outside the component's list and goes as an argument. The list still holds
    // 7 and 8, which are well formed, so the failure comes from the Id given here.
    MontarMDFe(m);
    m.infMDFe.Id = QStringLiteral("MDFe35/../../etc");
    EXPECT_NE(Falha([&] { damdfe.ImprimirDAMDFePDF(&m); }), QStringLiteral("<sem erro>"));
    EXPECT_TRUE(damdfe.ArquivoPDF().isEmpty());
}

// ---------------------------------------------------------------------------
// Layout

TEST_F(DAMDFe, RelacaoLongaVaiAVariasFolhasComOsBlocosDaPrimeiraSoNela)
{
    TMDFe& m = Carregar();
    m.infDoc.infMunDescarga[0].infNFe.Clear();
    // A single municipality with 300 keys, printed two to a row, gives 150 rows. The two keys from
    // MontarMDFe are cleared first, or the count would be 302.
    for (int i = 1; i <= 300; ++i) m.infDoc.infMunDescarga[0].infNFe.New().chNFe = ChaveNFe(i);
    std::vector<TBandaImpressaDAMDFe> bandas;
    const TRelatorioPreparado r = Montar(m, &bandas);
    ASSERT_GE(r.Paginas.size(), 2u);
    // The number of sheets is taken from the result and not fixed in the test. What is checked is
    // that the bands, the counter and the PDF agree with it, so a small change in heights does not
    // break the test.
    const int folhas = int(r.Paginas.size());
    QStringList esperadas = {QStringLiteral("1:rlb_1_DadosManifesto"), QStringLiteral("1:rlb_2"),
        QStringLiteral("1:rlb_2_Rodo"), QStringLiteral("1:rlb_7_Documentos_Titulos"), QStringLiteral("1:rlb_6_Observacao")};
    // From the second sheet on, only the manifest header and the titles of the relation repeat.
    // Totals, modal and observations belong to the first sheet alone.
    for (int p = 2; p <= folhas; ++p) {
        esperadas << QString::number(p) + QStringLiteral(":rlb_1_DadosManifesto");
        esperadas << QString::number(p) + QStringLiteral(":rlb_7_Documentos_Titulos");
    }
    EXPECT_EQ(Bandas(bandas), esperadas);
    QStringList folhasEsperadas;
    for (int p = 1; p <= folhas; ++p)
        folhasEsperadas << QString::number(p).rightJustified(2, QLatin1Char('0')) + QLatin1Char('/') +
                               QString::number(folhas).rightJustified(2, QLatin1Char('0'));
    EXPECT_EQ(TextosDoObjeto(r, QStringLiteral("RLSystemInfo1")), folhasEsperadas);
    // todas as chaves, 150 linhas mais a em branco, e nenhuma linha cortada no pé
    EXPECT_EQ(TextosDoObjeto(r, QStringLiteral("rlmChave1")).size(), 151);
    for (const TBandaImpressaDAMDFe& b : bandas) {
        // Useful height of the sheet: its 297 mm less the two margins, in the pixels used by the
        // bands. The top of a band plus its height may not go beyond it, with 0.01 left for
        // rounding.
        const double limite = MmParaPx(297 - damdfe.MargemSuperior() - damdfe.MargemInferior());
        EXPECT_LE(b.Topo + b.Altura, limite + 0.01) << b.Nome.toStdString() << " folha " << b.Pagina;
    }

    const QString arquivo = pasta.Arquivo(QStringLiteral("longo.pdf"));
    TfrlDAMDFeRL::SalvarPDF(damdfe, m, arquivo);
    GuardaParaVer(arquivo, QStringLiteral("damdfe-relacao-longa.pdf"));
    // The run of spaces is part of the layout of the pdfinfo output, which aligns the values in a
    // column. Changing it would make the search fail even with the right number of pages.
    EXPECT_TRUE(InfoPDF(arquivo).contains(QStringLiteral("Pages:           ") + QString::number(folhas)));
}

TEST_F(DAMDFe, RelacaoDeUmMunicipioEmDuasColunasComOMunicipioEUmaLinhaEmBranco)
{
    TMDFe& m = Carregar();
    // A third key makes the count odd, so the last row has a single column. It is expected with
    // the column separator still at its end.
    m.infDoc.infMunDescarga[0].infNFe.New().chNFe = ChaveNFe(3);
    damdfe.ExibirMunicipioDescarregamento = true;
    TfrlDAMDFeRLRetrato form(damdfe, m);
    const QString k1 = QStringLiteral("NF-e          ") + FormatarChaveAcesso(ChaveNFe(1));
    const QString k2 = QStringLiteral("NF-e          ") + FormatarChaveAcesso(ChaveNFe(2));
    const QString k3 = QStringLiteral("NF-e          ") + FormatarChaveAcesso(ChaveNFe(3));
    EXPECT_EQ(form.LinhasMunicipio(0),
        QStringList({QStringLiteral("Município de Descarregamento: BELO HORIZONTE "),
            k1 + QStringLiteral("         ") + k2, k3 + QStringLiteral("         "), QStringLiteral(" ")}));
    // a ordem dos tipos: CT-e, CT, NF-e, NF, MDF-e
    TinfMunDescargaCollectionItem& mun = m.infDoc.infMunDescarga[0];
    // The form was created before these changes and before the flag is switched off, yet the lines
    // expected below reflect both. LinhasMunicipio must therefore read the manifest and the
    // component when called, not copies taken at construction.
    mun.infNFe.Clear();
    TinfCTCollectionItem& ct = mun.infCT.New();
    // A CT has no CNPJ of its own here, and the expected line shows 12.345.678/0001-95, the
    // emitter's. The NF below brings its own CNPJ. Both end with series and number, as in 2-55 and
    // 1-99.
    ct.serie = 2;
    ct.nCT = QStringLiteral("55");
    TinfNFCollectionItem& nf = mun.infNF.New();
    nf.CNPJ = QStringLiteral("11222333000181");
    nf.serie = 1;
    nf.nNF = 99;
    damdfe.ExibirMunicipioDescarregamento = false;
    EXPECT_EQ(form.LinhasMunicipio(0),
        QStringList({QStringLiteral("CT            12.345.678/0001-95 - 2-55         NF            11.222.333/0001-81 - 1-99"),
            QStringLiteral(" ")}));

    // sem a relação pedida: nem títulos nem municípios
    damdfe.ImprimeDadosExtras.Excluir(TDadosExtrasMDFe::deRelacaoDFe);
    std::vector<TBandaImpressaDAMDFe> bandas;
    Montar(m, &bandas);
    EXPECT_EQ(Bandas(bandas), QStringList({QStringLiteral("1:rlb_1_DadosManifesto"), QStringLiteral("1:rlb_2"),
                                  QStringLiteral("1:rlb_2_Rodo"), QStringLiteral("1:rlb_6_Observacao")}));
    // Bandas leaves the rows out of its list, so their absence has to be checked on the vector
    // itself.
    for (const TBandaImpressaDAMDFe& b : bandas) EXPECT_NE(b.Nome, QStringLiteral("rlbItens"));
}

TEST_F(DAMDFe, MensagensPelaSituacaoDoManifesto)
{
    // msg1 is the warning about sending or environment and msg2 the situation of the manifest. An
    // empty text means that the message must not appear.
    struct TCaso {
        int cStat;
        bool cancelada, encerrado, homologacao;
        QString msg1, msg2;
    };
    const QString naoEnviado = QStringLiteral("MDF-E NÃO ENVIADO PARA SEFAZ");
    const QString homolog = QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
    // The rows also fix the precedence. With status 0 the warning of not sent replaces both the
    // cancellation and the homologation message. With status 100 and both flags on, closed wins
    // over cancelled. Status 101 reads as cancelled without the flag, and 204 shows the reason
    // received.
    const std::vector<TCaso> casos = {
        {0, false, false, false, naoEnviado, QString()},
        {0, true, false, true, naoEnviado, QString()},
        {100, false, false, false, QString(), QString()},
        {100, false, true, false, QString(), QStringLiteral("MDF-e ENCERRADO")},
        {100, true, true, false, QString(), QStringLiteral("MDF-e ENCERRADO")},
        {100, true, false, true, homolog, QStringLiteral("MDF-e CANCELADO")},
        {101, false, false, false, QString(), QStringLiteral("MDF-e CANCELADO")},
        {110, false, false, false, QString(), QStringLiteral("MDF-e DENEGADO")},
        {204, false, false, false, QString(), QStringLiteral("Rejeição: Duplicidade de MDF-e")},
    };
    for (const TCaso& c : casos) {
        TMDFe m;
        MontarMDFe(m);
        m.procMDFe.cStat = c.cStat;
        // The same reason goes into every case, so its presence only in the 204 row shows that the
        // other statuses do not print it.
        m.procMDFe.xMotivo = QStringLiteral("Rejeição: Duplicidade de MDF-e");
        if (c.homologacao) m.ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
        // The flags belong to the component, which is shared by the cases, so both are assigned on
        // each turn. Otherwise the value of one case would leak into the next.
        damdfe.Cancelada = c.cancelada;
        damdfe.Encerrado = c.encerrado;
        TfrlDAMDFeRLRetrato form(damdfe, m);
        const TRelatorioPreparado r = form.Preparar();
        const QString caso = QStringLiteral("cStat %1 canc %2 enc %3").arg(c.cStat).arg(c.cancelada).arg(c.encerrado);
        EXPECT_EQ(form.Msg1, c.msg1) << caso.toStdString();
        EXPECT_EQ(form.Msg2, c.msg2) << caso.toStdString();
        // A message without text does not leave an empty object on the sheet: the object is
        // missing, and the helper answers <ausente>.
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllMsg2")), c.msg2.isEmpty() ? QStringLiteral("<ausente>") : c.msg2);
    }
}

TEST_F(DAMDFe, CabecalhoTotaisProtocoloEContingencia)
{
    TMDFe& m = Carregar();
    // With both totals filled, the MDF-e count wins: the label becomes QTDE MDF-e and the value 2,
    // and the 5 NF-e are not shown in that field.
    m.tot.qMDFe = 2;
    m.tot.qNFe = 5;
    m.tot.cUnid = TUnidMed::uTON;
    // A street number of 0 counts as no number, so the address goes from the street directly to
    // the district.
    m.Emit.enderEmit.nro = QStringLiteral("0");
    // Eleven digits in the field shared by CNPJ and CPF: the label and the mask must follow the
    // length, giving CPF: 529.982.247-25.
    m.Emit.CNPJCPF = QStringLiteral("52998224725");
    damdfe.SetSite(QStringLiteral("www.exemplo.com.br"));
    {
        TfrlDAMDFeRLRetrato form(damdfe, m);
        const TRelatorioPreparado r = form.Preparar();
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("lblQTDENFeMDFe")), QStringLiteral("QTDE MDF-e"));
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllqNFeMDFe")), QStringLiteral("2"));
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rlLabel12")), QStringLiteral("PESO TOTAL (Ton)"));
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllSerie")), QStringLiteral("001"));
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllEmissao")), QStringLiteral("05/03/2024 09:30:00"));
        EXPECT_EQ(form.DadosEmitente,
            QStringList({QStringLiteral("RUA DAS ACÁCIAS, CENTRO"), QStringLiteral("SAO PAULO - SP   CEP: 01001-000"),
                QStringLiteral("CPF: 529.982.247-25   IE: 123456789012"), QStringLiteral("TEL.: (11)3333-4444"),
                QStringLiteral("www.exemplo.com.br")}));
        EXPECT_EQ(form.Protocolo, QStringLiteral("935240000012345   05/03/2024 09:31:00"));
        EXPECT_FALSE(form.Contingencia);
        // as quebras das observações: &lt;BR&gt; e a marca do componente
        EXPECT_EQ(form.Observacao, QStringLiteral("PRIMEIRA LINHA\r\nSEGUNDA\rTERCEIRA"));
    }
    // protocolo dado no componente
    damdfe.Protocolo = QStringLiteral("PROTOCOLO MANUAL");
    // The manifest still has its own protocol at this point, so the text given in the component
    // takes precedence over it.
    EXPECT_EQ(TextoDoObjeto(Montar(m), QStringLiteral("rllProtocolo")), QStringLiteral("PROTOCOLO MANUAL"));
    // contingência sem protocolo: o aviso com a emissão; com protocolo, o protocolo
    damdfe.Protocolo.clear();
    m.ide.tpEmis = TDoxTipoEmissao::teContingencia;
    m.procMDFe.nProt.clear();
    {
        TfrlDAMDFeRLRetrato form(damdfe, m);
        const TRelatorioPreparado r = form.Preparar();
        EXPECT_TRUE(form.Contingencia);
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllProtocolo")),
            QStringLiteral("EMISSÃO EM CONTINGÊNCIA. Obrigatória a autorização em 168 horas após esta Emissão "
                           "(05/03/2024 09:30)"));
    }
    // The emission type is still contingency; only the protocol came back. That alone brings back
    // the usual line, with the receipt time that was never changed.
    m.procMDFe.nProt = QStringLiteral("935240000054321");
    EXPECT_EQ(TextoDoObjeto(Montar(m), QStringLiteral("rllProtocolo")),
        QStringLiteral("935240000054321   05/03/2024 09:31:00"));
}

TEST_F(DAMDFe, SoOsModaisRodoviarioEAquaviarioTemBanda)
{
    struct TCaso {
        TModalMDFe modal;
        QString titulo;
        QString banda;  // vazio: nenhuma banda de modal
    };
    const std::vector<TCaso> casos = {
        {TModalMDFe::moRodoviario, QStringLiteral("MODAL RODOVIÁRIO DE CARGA"), QStringLiteral("rlb_2_Rodo")},
        {TModalMDFe::moAquaviario, QStringLiteral("MODAL AQUAVIÁRIO DE CARGA"), QStringLiteral("rlb_4_Aquav")},
        {TModalMDFe::moAereo, QStringLiteral("MODAL AÉREO DE CARGA"), QString()},
        {TModalMDFe::moFerroviario, QStringLiteral("MODAL FERROVIÁRIO DE CARGA"), QString()},
    };
    for (const TCaso& c : casos) {
        TMDFe m;
        MontarMDFe(m);
        m.ide.modal = c.modal;
        // The waterway data are filled for every modal, and MontarMDFe has already filled the road
        // data. The band must thus be chosen by ide.modal and not by which group has content.
        m.aquav.cEmbar = QStringLiteral("EMB01");
        m.aquav.xEmbar = QStringLiteral("BALSA RIO GRANDE");
        TinfTermCarregCollectionItem& t = m.aquav.infTermCarreg.New();
        t.cTermCarreg = QStringLiteral("T1");
        t.xTermCarreg = QStringLiteral("TERMINAL NORTE");
        std::vector<TBandaImpressaDAMDFe> bandas;
        const TRelatorioPreparado r = Montar(m, &bandas);
        const QStringList nomes = Bandas(bandas);
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllModal")), c.titulo);
        // Comparing two booleans checks both directions at once: the band appears for its own
        // modal and is absent for the other three.
        EXPECT_EQ(nomes.contains(QStringLiteral("1:rlb_2_Rodo")), c.banda == QLatin1String("rlb_2_Rodo"));
        EXPECT_EQ(nomes.contains(QStringLiteral("1:rlb_4_Aquav")), c.banda == QLatin1String("rlb_4_Aquav"));
        if (c.modal == TModalMDFe::moAquaviario) {
            EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllNomeEmbar")), QStringLiteral("BALSA RIO GRANDE"));
            EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rlmNomeCarreg")), QStringLiteral("TERMINAL NORTE"));
        }
    }
}

// ---------------------------------------------------------------------------
// Eventos

TEST_F(DAMDFe, EncerramentoComEsemOManifesto)
{
    TMDFe& m = Carregar();
    TInfEventoCollectionItem& ev = Evento();
    {
        // With the manifest given, the document has the bands of the document and of the emitter,
        // 02 and 03. The same event without it, at the end of the test, loses exactly those two.
        TfrmMDFeDAEventoRL form(damdfe, ev, &m);
        const TRelatorioPreparado r = form.Preparar();
        QStringList nomes;
        for (const TBandaImpressaDAMDFe& b : form.BandasImpressas()) nomes << b.Nome;
        EXPECT_EQ(nomes, QStringList({QStringLiteral("rlb_01_Titulo"), QStringLiteral("rlb_02_Documento"),
                             QStringLiteral("rlb_03_Emitente"), QStringLiteral("rlb_05_Evento"),
                             QStringLiteral("rlb_06_Descricao"), QStringLiteral("rlb_10_Sistema")}));
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllLinha1")), QStringLiteral("ENCERRAMENTO"));
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllTituloEvento")), QStringLiteral("ENCERRAMENTO"));
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllTipoEvento")), QStringLiteral("110112"));
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllStatus")),
            QStringLiteral("135 - Evento registrado e vinculado a MDF-e"));
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllProtocolo")), QStringLiteral("935240000099999 06/03/2024 17:00:05"));
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("RLBarcode1")), ChaveMDFe(123));
        // The spaces before the colons align the values in the printed description and are part of
        // the expected text.
        EXPECT_EQ(form.LinhasDescricao(),
            QStringList({QStringLiteral("Protocolo do MDFe Encerrado: 935240000012345"),
                QStringLiteral("Data do Encerramento       : 06/03/2024"),
                QStringLiteral("Código da UF               : 31"),
                QStringLiteral("Código do Município        : 3106200")}));
    }
    TfrmMDFeDAEventoRL sem(damdfe, ev, nullptr);
    sem.Preparar();
    QStringList nomes;
    for (const TBandaImpressaDAMDFe& b : sem.BandasImpressas()) nomes << b.Nome;
    EXPECT_EQ(nomes, QStringList({QStringLiteral("rlb_01_Titulo"), QStringLiteral("rlb_05_Evento"),
                         QStringLiteral("rlb_06_Descricao"), QStringLiteral("rlb_10_Sistema")}));
}

TEST_F(DAMDFe, TitulosEDescricaoPorTipoDeEventoEOAmbienteDeHomologacao)
{
    TInfEventoCollectionItem& ev = Evento(123, TDoxTipoEvento::teInclusaoDFe);
    ev.InfEvento.detEvento.xMunCarrega = QStringLiteral("SAO PAULO");
    for (int i = 1; i <= 2; ++i) {
        TInfDocCollectionItem& d = ev.InfEvento.detEvento.infDoc.New();
        d.chNFe = ChaveNFe(i);
        d.xMunDescarga = QStringLiteral("CONTAGEM");
    }
    TfrmMDFeDAEventoRL inclusao(damdfe, ev, nullptr);
    // The lines are asked for before Preparar, so they must depend on the event alone and not on
    // sheets already mounted.
    EXPECT_EQ(inclusao.LinhasDescricao(),
        QStringList({QStringLiteral("Chaves das NF-e - Local de Carregamento: SAO PAULO"),
            ChaveNFe(1) + QStringLiteral(" - CONTAGEM"), ChaveNFe(2) + QStringLiteral(" - CONTAGEM")}));
    EXPECT_EQ(TextoDoObjeto(inclusao.Preparar(), QStringLiteral("rllTituloEvento")), QStringLiteral("INCLUSÃO DE DF-e"));

    // cancelamento em homologação: as duas linhas e a mensagem por cima
    TInfEventoCollectionItem& canc = Evento(123, TDoxTipoEvento::teCancelamento);
    canc.InfEvento.tpAmb = TDoxTipoAmbiente::taHomologacao;
    TfrmMDFeDAEventoRL fc(damdfe, canc, nullptr);
    const TRelatorioPreparado rc = fc.Preparar();
    EXPECT_EQ(TextoDoObjeto(rc, QStringLiteral("rllMsgTeste")), QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));
    // The memo joins the description lines with a single line feed. The protocol is the
    // manifest's, from detEvento, and not that of the registered event.
    EXPECT_EQ(TextoDoObjeto(rc, QStringLiteral("rlmDescricao")),
        QStringLiteral("Protocolo do MDFe Cancelado: 935240000012345\n"
                       "Motivo do Cancelamento     : MANIFESTO EMITIDO COM DADOS ERRADOS"));
    EXPECT_EQ(TextoDoObjeto(rc, QStringLiteral("rllTipoAmbiente")), QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"));

    // tipo fora dos sete: os títulos do cancelamento e a descrição só em homologação
    TInfEventoCollectionItem& fisco = Evento(123, TDoxTipoEvento::teEncerramentoFisco);
    TfrmMDFeDAEventoRL ff(damdfe, fisco, nullptr);
    const TRelatorioPreparado rf = ff.Preparar();
    // Cancellation is the title used for a type without one of its own, so this text does not tell
    // that the event is a cancellation.
    EXPECT_EQ(TextoDoObjeto(rf, QStringLiteral("rllLinha1")), QStringLiteral("CANCELAMENTO"));
    EXPECT_EQ(TextoDoObjeto(rf, QStringLiteral("rllTituloEvento")), QStringLiteral("CANCELAMENTO"));
    EXPECT_EQ(ObjetoPorNome(rf, QStringLiteral("rlmDescricao")), nullptr);
    QStringList nomes;
    for (const TBandaImpressaDAMDFe& b : ff.BandasImpressas()) nomes << b.Nome;
    EXPECT_FALSE(nomes.contains(QStringLiteral("rlb_06_Descricao")));
    // The same event, now in homologation: the environment message appears, but the memo with the
    // description is still missing because the type has no lines to show.
    fisco.InfEvento.tpAmb = TDoxTipoAmbiente::taHomologacao;
    TfrmMDFeDAEventoRL ffh(damdfe, fisco, nullptr);
    const TRelatorioPreparado rfh = ffh.Preparar();
    EXPECT_NE(ObjetoPorNome(rfh, QStringLiteral("rllMsgTeste")), nullptr);
    EXPECT_EQ(ObjetoPorNome(rfh, QStringLiteral("rlmDescricao")), nullptr);
}

// A hora da impressão, no manifesto e nos eventos, é a do estado do
// emitente (SP), com a máquina em qualquer fuso.
TEST_F(DAMDFe, HoraDaImpressaoNoFusoDoEstadoEmQualquerFuso)
{
    TMDFe& m = Carregar();
    TInfEventoCollectionItem& ev = Evento();
    ev.InfEvento.chMDFe = ChaveMDFe(123);
    const QRegularExpression data(QStringLiteral("(\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d)"));
    // Takes the date and time out of the printed text, whatever surrounds them, and compares them
    // with the current time in São Paulo. The comparison allows for nearness because the clock
    // moves between printing and checking. A text without a date gives an invalid value.
    auto perto = [&](const QString& texto) {
        const QDateTime lida =
            QDateTime::fromString(data.match(texto).captured(1), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        return PertoDeAgoraNoFuso(lida.date(), lida.time(), "America/Sao_Paulo");
    };
    for (const char* zona : FusosDeMaquina) {
        SCOPED_TRACE(zona);
        // The zone object must live through both prints of this turn, so it is declared inside the
        // loop and leaves at its end.
        TFusoDaMaquina fuso(zona);
        const QString doManifesto = TextoDoObjeto(Montar(m), QStringLiteral("rllDataHoraImpressao"));
        EXPECT_TRUE(perto(doManifesto)) << doManifesto.toStdString();
        TfrmMDFeDAEventoRL form(damdfe, ev, nullptr);
        const QString doEvento = TextoDoObjeto(form.Preparar(), QStringLiteral("rlSysData1"));
        EXPECT_TRUE(perto(doEvento)) << doEvento.toStdString();
    }
}

TEST_F(DAMDFe, PDFsDosEventosUmPorEventoComOsNomesSeparadosPorCRLF)
{
    Evento(123, TDoxTipoEvento::teCancelamento, 1);
    Evento(124, TDoxTipoEvento::teEncerramento, 1);
    damdfe.ImprimirEVENTOPDF();
    const QStringList nomes = damdfe.ArquivoPDF().split(QStringLiteral("\r\n"));
    ASSERT_EQ(nomes.size(), 2);
    // Six digits of the type, 44 of the key and two of the sequence make the 52 characters checked
    // below. The ID prefix of the event does not go into the file name.
    const QString id = QStringLiteral("110111") + ChaveMDFe(123) + QStringLiteral("01");
    EXPECT_EQ(id.size(), 52);
    EXPECT_EQ(nomes[0], pasta.Arquivo(QStringLiteral("pdf/")) + id + QStringLiteral("-procEventoMDFe.pdf"));
    ASSERT_TRUE(QFile::exists(nomes[0]));
    ASSERT_TRUE(QFile::exists(nomes[1]));
    GuardaParaVer(nomes[1], QStringLiteral("damdfe-evento-encerramento.pdf"));
    EXPECT_TRUE(TextoPDF(nomes[1]).contains(QStringLiteral("ENCERRAMENTO")));
    const QString info = InfoPDF(nomes[0]);
    EXPECT_TRUE(info.contains(QStringLiteral("DAMDFe EVENTO - MDFe ") + ChaveMDFe(123))) << info.toStdString();
    // The number in the document information is 000.000.001 and not the manifest's 123, and the
    // date is that of the event, 06/03/2024, not the emission on 05/03.
    EXPECT_TRUE(info.contains(QStringLiteral("Número: 000.000.001; Data de emissão: 06/03/2024; CNPJ: 12345678000195")))
        << info.toStdString();

    // com o manifesto carregado, o evento dele sai com os dados do manifesto
    Carregar(124);
    damdfe.ImprimirEVENTO();
    ASSERT_EQ(Trabalhos.size(), 2u);
    EXPECT_EQ(ObjetoPorNome(Trabalhos[0], QStringLiteral("rllRazaoEmitente")), nullptr);
    EXPECT_EQ(TextoDoObjeto(Trabalhos[1], QStringLiteral("rllRazaoEmitente")), QStringLiteral("TRANSPORTES EXEMPLO LTDA"));

    // fluxo com o manifesto dado: o evento dele
    QBuffer fluxo;
    fluxo.open(QIODevice::ReadWrite);
    // The batch still has two events; giving the manifest narrows the output to the one with its
    // key. The title shows which it was, since the event of 123 is a cancellation.
    damdfe.ImprimirEVENTOPDF(&fluxo, &comp.Manifestos().Items(0).MDFe);
    ASSERT_EQ(damdfe.UltimosRelatorios().size(), 1u);
    EXPECT_EQ(TextoDoObjeto(damdfe.UltimosRelatorios()[0], QStringLiteral("rllLinha1")), QStringLiteral("ENCERRAMENTO"));
    EXPECT_TRUE(fluxo.data().startsWith("%PDF"));
}

TEST_F(DAMDFe, PastaDoPDFPelasRegrasDoMDFeEManifestoNaoEnviadoNoPDF)
{
    TMDFe& m = Carregar();
    // An empty protocol group takes away the status 100 from the fixture, and the PDF must then
    // carry the warning of not sent.
    m.procMDFe = TProcDFe();
    TArquivosConfMDFe& arq = comp.Configuracoes().Arquivos();
    // The folder rules are set on the manifest component and not on damdfe, which reaches them
    // through the link. SetUsaSeparadorPathPDF below asks for them to be applied to the PDF path.
    arq.SetSepararPorCNPJ(true);
    arq.SetAdicionarLiteral(true);
    damdfe.SetUsaSeparadorPathPDF(true);
    damdfe.ImprimirDAMDFePDF();
    const QString arquivo = damdfe.ArquivoPDF();
    EXPECT_TRUE(arquivo.startsWith(pasta.Arquivo(QStringLiteral("pdf"))));
    EXPECT_TRUE(arquivo.contains(QStringLiteral("/12345678000195/"))) << arquivo.toStdString();
    EXPECT_TRUE(arquivo.contains(QStringLiteral("MDFe"))) << arquivo.toStdString();
    EXPECT_TRUE(arquivo.endsWith(ChaveMDFe(123) + QStringLiteral("-mdfe.pdf")));
    ASSERT_TRUE(QFile::exists(arquivo));
    EXPECT_TRUE(TextoPDF(arquivo).contains(QStringLiteral("MDF-E NÃO ENVIADO PARA SEFAZ")));
}

// O DAMDFE e o evento do manifesto sem impressora: um PDF cada, com o aviso.
TEST_F(DAMDFe, SemImpressoraManifestoEEventoViramPDFComOAviso)
{
    Carregar();
    {
        // In a block of its own, so that the warnings of this print end with it and the event
        // below starts with a new object.
        TSemImpressora sem;
        damdfe.ImprimirDAMDFe();
        ConfereImpressoSemImpressora(TSemImpressora::PDFs(), sem.Avisos, {FormatarChaveAcesso(ChaveMDFe(123))});
    }
    // The manifest's PDF is removed here so that the next check finds the event's PDF alone.
    QDir(SaidaImpressao::PastaImpressos()).removeRecursively();
    Evento();
    TSemImpressora sem;
    damdfe.ImprimirEVENTO();
    ConfereImpressoSemImpressora(TSemImpressora::PDFs(), sem.Avisos, {FormatarChaveAcesso(ChaveMDFe(123)), QStringLiteral("ENCERRAMENTO")});
    // Neither print went through the hook of the fixture: without a printer the output was the PDF
    // and not a job.
    EXPECT_TRUE(Trabalhos.empty());
}

// Sem impressora, o nome do PDF do manifesto leva o número dele.
TEST_F(DAMDFe, SemImpressoraOPDFTemONumeroNoNome)
{
    Carregar(123);
    TSemImpressora sem;
    damdfe.ImprimirDAMDFe();
    const QStringList pdfs = TSemImpressora::PDFs();
    ASSERT_EQ(pdfs.size(), 1);
    const QString nome = QFileInfo(pdfs.first()).fileName();
    // The points of 000.000.123 become hyphens in the file name. Only the beginning is compared;
    // what follows the number is left open.
    EXPECT_TRUE(nome.startsWith(QStringLiteral("MDF-e-000-000-123-"))) << nome.toStdString();
}

}  // namespace damd_fe_test
