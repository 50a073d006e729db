// Páginas dos eventos da NF-e e da inutilização de números.
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/SemImpressora.h"

#include "fiscal/printouts/DAInutRL.h"
#include "fiscal/printouts/DANFeEventoRL.h"
#include "fiscal/printouts/RelatorioDFe.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace evento_inutilizacao_test {

namespace {

// Checks the pages printed for NF-e events and for voided number ranges. The fixture fills a fake
// NF-e component with one model 55 note, and the tests add events, results or a voided range to it
// before printing. Some tests prepare a layout directly and read the texts back by object name;
// others print through the shared print component into a temporary folder and read the PDFs with
// poppler. The print component reads the fake one through a pointer, so the data has to be in
// place before each print call.
QString Texto(const TRelatorioPreparado& r, const QString& nome) { return TextoDoObjeto(r, nome); }

// Each test gets its own fixture, so notes, events and settings do not carry over from one test to
// the next.
class EventoNFe : public TesteComPasta {
protected:
    // Runs before each test: output goes to the pdf/ subfolder of the temporary folder with no
    // preview, and the sample NFC-e is reshaped into a model 55 note with a recipient.
    void SetUp() override
    {
        danfe.SetMostraPreview(false);
        danfe.SetPathPDF(pasta.Arquivo(QStringLiteral("pdf/")));
        auto n = NFCeTeste(1234);
        n->Ide.mod = 55;
        // NFCeTeste builds its ID from a model 65 key, so the ID is rebuilt here; otherwise the
        // events' model 55 keys would not match this note.
        n->infNFe.ID = QStringLiteral("NFe") + ChaveTeste(1234, 55);
        n->Dest.CNPJCPF = QStringLiteral("11444777000161");
        n->Dest.xNome = QStringLiteral("CLIENTE EXEMPLO SA");
        // The raw pointer is taken before the move. The move hands over ownership but leaves the
        // TNFe at the same address, so nfe stays valid while dox.Notas holds it.
        nfe = n.get();
        dox.Notas.push_back(std::move(n));
        danfe.SetDoxNFeImpressao(&dox);
    }
    // Appends an event owned by dox.Eventos and returns a reference to it. The object lives on the
    // heap, so the reference survives later additions to the vector, but not a clear().
    TInfEvento& NovoEvento(TDoxTipoEvento tipo, const QString& chave)
    {
        auto e = std::make_unique<TInfEvento>();
        e->tpEvento = tipo;
        e->chNFe = chave;
        // The same 110110 prefix is used whatever tipo is; the PDF name is derived from this Id,
        // not from tpEvento.
        e->Id = QStringLiteral("ID110110") + chave + QStringLiteral("01");
        e->nSeqEvento = 1;
        e->verEvento = QStringLiteral("1.00");
        e->dhEvento = QDateTime(QDate(2026, 3, 11), QTime(9, 0));
        e->detEvento.descEvento = QStringLiteral("Carta de Correcao");
        dox.Eventos.push_back(std::move(e));
        return *dox.Eventos.back();
    }
    // Prepares the portrait layout in memory, with no PDF. A null r stands for an event without a
    // result, which leaves the status and registration date objects off the page.
    TRelatorioPreparado Montar(TInfEvento& e, TNFe* n, const TRetInfEvento* r = nullptr)
    {
        return TfrlDANFeEventoRLRetrato(danfe, e, r, n).Preparar();
    }

    // Declared before danfe so that it is destroyed after it, since danfe is given its address in
    // SetUp.
    TDoxNFeFalso dox;
    TDoxNFeDANFeRL danfe;
    // Not an owner: it points at the note held by dox.Notas.
    TNFe* nfe = nullptr;
};

TEST_F(EventoNFe, CartaDeCorrecaoQuebraCondicoesECorrecao)
{
    TInfEvento& e = NovoEvento(TDoxTipoEvento::teCCe, ChaveTeste(1234, 55));
    e.detEvento.SetxCondUso(QStringLiteral("A Carta de Correcao e disciplinada: I - as variaveis; II - a correcao"));
    // The bar is the line break mark given by TDoxNFeFalso::Quebra; on the page it becomes a CR LF
    // pair.
    e.detEvento.xCorrecao = QStringLiteral("Linha um|Linha dois");
    const TRelatorioPreparado r = Montar(e, nfe);
    // The conditions text has no bar in it: the layout itself breaks the line before the item "I
    // -".
    EXPECT_TRUE(Texto(r, QStringLiteral("rlmCondUso")).contains(QStringLiteral("disciplinada:\r\nI - as")));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmCorrecao")), QStringLiteral("Linha um\r\nLinha dois"));
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("rlmJustificativa")), nullptr);
    EXPECT_EQ(Texto(r, QStringLiteral("RLLabel21")), QStringLiteral("CONDIÇÕES DE USO"));
    // identificação pela chave: modelo, série, número e mês/ano
    EXPECT_EQ(Texto(r, QStringLiteral("rllModeloNF")), QStringLiteral("55"));
    // These values come from the key, not from the note: ChaveTeste fixes series 1 and March 2026,
    // so number 1234 shows as 001, 000.001.234 and 03/26.
    EXPECT_EQ(Texto(r, QStringLiteral("rllSerieNF")), QStringLiteral("001"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllNumNF")), QStringLiteral("000.001.234"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllMesAnoEmissaoNF")), QStringLiteral("03/26"));
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("rlbCodigoBarras"))->Texto, ChaveTeste(1234, 55));
    EXPECT_EQ(Texto(r, QStringLiteral("rllEmitNome")), QStringLiteral("MERCADO BOM PRECO LTDA"));
    // sem resultado: sem situação nem data do registro
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("rllStatusEvento")), nullptr);
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("rllDataHoraRegistro")), nullptr);
}

TEST_F(EventoNFe, TextosPorTipoDeEvento)
{
    // One row per event type: the object to read and its expected text, then whether the
    // conditions heading (RLLabel21) and the correction heading (RLLabel6) must be on the page.
    struct {
        TDoxTipoEvento tipo;
        QString nome, esperado;
        bool condicao, correcao;
    } casos[] = {
        {TDoxTipoEvento::teCancelamento, QStringLiteral("rlmJustificativa"), QStringLiteral("Erro na emissao"), false, false},
        {TDoxTipoEvento::teCancSubst, QStringLiteral("rlmJustificativa"), QStringLiteral("Erro na emissao\r\n") + ChaveTeste(99, 55),
            false, false},
        {TDoxTipoEvento::teManifDestCiencia, QStringLiteral("rlmJustificativa"), QStringLiteral("<ausente>"), false, false},
        {TDoxTipoEvento::teEPECNFe, QStringLiteral("rlmCondUso"),
            QStringLiteral("Destinatário    : 11444777000161\r\nValor da Nota   : 1.234,50\r\nValor do ICMS   : 0,00\r\n"
                           "Valor do ICMS ST: 0,00"),
            true, false},
        {TDoxTipoEvento::teCanPedProrrog1, QStringLiteral("rlmCondUso"), QStringLiteral("PED-7"), true, true},
    };
    for (const auto& c : casos) {
        // Destroys the event of the previous round; e is declared inside the loop, so no reference
        // to it outlives this.
        dox.Eventos.clear();
        TInfEvento& e = NovoEvento(c.tipo, ChaveTeste(1234, 55));
        // Every type gets the same full set of fields, so each row also shows which of them the
        // layout picks. For teManifDestCiencia the justification is filled in and the object must
        // still be absent.
        e.detEvento.xJust = QStringLiteral("Erro na emissao");
        e.detEvento.chNFeRef = ChaveTeste(99, 55);
        e.detEvento.dest.CNPJCPF = QStringLiteral("11444777000161");
        // Printed as 1.234,50 in the EPEC row; the ICMS values are left unset there and are
        // expected as 0,00.
        e.detEvento.vNF = Currency::DeDouble(1234.5);
        e.detEvento.idPedidoCancelado = QStringLiteral("PED-7");
        const TRelatorioPreparado r = Montar(e, nfe);
        EXPECT_EQ(Texto(r, c.nome), c.esperado) << int(c.tipo);
        // Comparing presence with the flag tests both directions: a missing heading fails a true
        // row and a stray one fails a false row.
        EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("RLLabel21")) != nullptr, c.condicao) << int(c.tipo);
        EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("RLLabel6")) != nullptr, c.correcao) << int(c.tipo);
        if (c.tipo == TDoxTipoEvento::teEPECNFe) {
            EXPECT_EQ(Texto(r, QStringLiteral("rllTitulo")), QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC"));
        }
    }
}

TEST_F(EventoNFe, PDFPorEventoComANotaDaChaveOuSemEla)
{
    NovoEvento(TDoxTipoEvento::teCCe, ChaveTeste(1234, 55));
    NovoEvento(TDoxTipoEvento::teCCe, ChaveTeste(5555, 55));  // nota não carregada
    auto ret = std::make_unique<TRetInfEvento>();
    ret->cStat = 135;
    ret->xMotivo = QStringLiteral("Evento registrado e vinculado a NF-e");
    ret->nProt = QStringLiteral("135260000099999");
    ret->dhRegEvento = QDateTime(QDate(2026, 3, 11), QTime(9, 1));
    // Results pair with events by position: the only one goes to the first event, and RetEvento(1)
    // returns null for the second.
    dox.Resultados.push_back(std::move(ret));
    // The titles checked below carry the number as 000.001.234, with Brazilian separators. The
    // default locale belongs to the whole process, so the earlier one is put back after printing.
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    danfe.ImprimirEVENTOPDF();
    QLocale::setDefault(anterior);
    // With one PDF per event, ArquivoPDF holds the names joined by CR LF, in event order.
    const QStringList nomes = danfe.ArquivoPDF().split(QStringLiteral("\r\n"));
    ASSERT_EQ(nomes.size(), 2);
    // The name is the event Id without its leading "ID", plus the -procEventoNFe.pdf suffix.
    EXPECT_EQ(nomes[0], pasta.Arquivo(QStringLiteral("pdf/110110") + ChaveTeste(1234, 55) + QStringLiteral("01-procEventoNFe.pdf")));
    GuardaParaVer(nomes[0], QStringLiteral("evento-cce.pdf"));
    const QString t1 = TextoPDF(nomes[0]);
    EXPECT_TRUE(t1.contains(QStringLiteral("135 - Evento registrado e vinculado a NF-e")));
    EXPECT_TRUE(t1.contains(QStringLiteral("MERCADO BOM PRECO LTDA")));
    EXPECT_TRUE(InfoPDF(nomes[0]).contains(QStringLiteral("Evento - Nota fiscal nº 000.001.234")));
    const QString t2 = TextoPDF(nomes[1]);
    // Key 5555 matches no loaded note, so this PDF has neither the issuer block nor the note
    // number in its title.
    EXPECT_FALSE(t2.contains(QStringLiteral("EMITENTE")));
    EXPECT_FALSE(InfoPDF(nomes[1]).contains(QStringLiteral("Evento - Nota")));

    // The overload that takes a device writes the PDF into it instead of a file; the buffer must
    // be open for writing first.
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    danfe.ImprimirEVENTOPDF(&b, nfe);
    EXPECT_TRUE(b.data().startsWith("%PDF"));
}

TEST_F(EventoNFe, IdDeEventoComCaminhoERecusado)
{
    TInfEvento& e = NovoEvento(TDoxTipoEvento::teCCe, ChaveTeste(1234, 55));
    // The Id becomes part of the file name, so one with path separators has to end in an exception
    // rather than in a file outside the output folder.
    e.Id = QStringLiteral("ID11/../../fora");
    EXPECT_THROW(danfe.ImprimirEVENTOPDF(), EDoxNFeImpressaoException);
}

TEST_F(EventoNFe, Inutilizacao)
{
    auto inut = std::make_unique<TinutNFe>();
    inut->ID = QStringLiteral("ID35261122233300018155001000000100000000110");
    // Refers to a member of the TinutNFe itself, which stays put when its unique_ptr is moved into
    // dox.
    TRetInutNFe& r = inut->RetInutNFe;
    r.tpAmb = TDoxTipoAmbiente::taHomologacao;
    r.cUF = 35;
    r.ano = 26;
    r.mod = 55;
    r.serie = 1;
    // A range of a single number is still printed with both ends, "100 a 100".
    r.nNFIni = 100;
    r.nNFFin = 100;
    r.cStat = 102;
    r.xMotivo = QStringLiteral("Inutilizacao de numero homologado");
    r.nProt = QStringLiteral("135260000077777");
    r.dhRecbto = QDateTime(QDate(2026, 3, 12), QTime(8, 30, 5));
    // In this layout the bar becomes a plain LF, unlike the CR LF of the event pages.
    r.xJust = QStringLiteral("Falha no sistema|numeracao pulada");
    dox.Inut = std::move(inut);
    danfe.SetSistema(QString());
    danfe.SetUsuario(QStringLiteral("ANA"));

    const TRelatorioPreparado p = TfrmNFeDAInutRLRetrato(danfe, *dox.Inut, nullptr).Preparar();
    EXPECT_EQ(Texto(p, QStringLiteral("rllNumeracao")), QStringLiteral("100 a 100"));
    EXPECT_EQ(Texto(p, QStringLiteral("rllTipoAmbiente")), QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"));
    EXPECT_EQ(Texto(p, QStringLiteral("rllStatus")), QStringLiteral("102 - Inutilizacao de numero homologado"));
    EXPECT_EQ(Texto(p, QStringLiteral("rllProtocolo")), QStringLiteral("135260000077777 12/03/2026 08:30:05"));
    EXPECT_EQ(Texto(p, QStringLiteral("rllJustificativa")), QStringLiteral("Falha no sistema\nnumeracao pulada"));
    EXPECT_EQ(Texto(p, QStringLiteral("rllblSistema")), QStringLiteral("ANA"));
    EXPECT_EQ(p.Titulo, QStringLiteral("Inutilização"));

    danfe.ImprimirINUTILIZACAOPDF();
    // As with events, the name is the ID without "ID", here with the -procInutNFe.pdf suffix.
    const QString arquivo = pasta.Arquivo(QStringLiteral("pdf/35261122233300018155001000000100000000110-procInutNFe.pdf"));
    EXPECT_EQ(danfe.ArquivoPDF(), arquivo);
    GuardaParaVer(arquivo, QStringLiteral("inutilizacao.pdf"));
    EXPECT_TRUE(EmOrdem(TextoPDF(arquivo), {QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E"), QStringLiteral("NÚMERAÇÃO INUTILIZADA"),
                                               QStringLiteral("100 a 100"), QStringLiteral("JUSTIFICATIVA"),
                                               QStringLiteral("Falha no sistema"), QStringLiteral("numeracao pulada")}));
    // Printing again with a note rewrites the same file, now with the note number in the title,
    // which needs the Brazilian separators.
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    danfe.ImprimirINUTILIZACAOPDF(nfe);
    QLocale::setDefault(anterior);
    EXPECT_TRUE(InfoPDF(arquivo).contains(QStringLiteral("Inutilização - Nota fiscal nº 000.001.234")));

    // Kept for the end because the component is detached here, and printing without one must
    // throw.
    danfe.SetDoxNFeImpressao(nullptr);
    EXPECT_THROW(danfe.ImprimirINUTILIZACAOPDF(), EDoxNFeImpressaoException);
}

// O evento e a inutilização sem impressora: um PDF cada, com o aviso.
TEST_F(EventoNFe, SemImpressoraEventoEInutilizacaoViramPDFComOAviso)
{
    NovoEvento(TDoxTipoEvento::teCCe, ChaveTeste(1234, 55));
    {
        // The inner scope ends this printerless setup before the second print creates its own.
        TSemImpressora sem;
        danfe.ImprimirEVENTO(nfe);
        ConfereImpressoSemImpressora(TSemImpressora::PDFs(), sem.Avisos, {FormatarChaveAcesso(ChaveTeste(1234, 55))});
    }
    // ConfereImpressoSemImpressora accepts exactly one PDF, so the event's file is removed before
    // the voided range is printed.
    QDir(SaidaImpressao::PastaImpressos()).removeRecursively();
    auto inut = std::make_unique<TinutNFe>();
    inut->ID = QStringLiteral("ID35261122233300018155001000000100000000110");
    inut->RetInutNFe.nNFIni = 100;
    inut->RetInutNFe.nNFFin = 100;
    inut->RetInutNFe.nProt = QStringLiteral("135260000077777");
    dox.Inut = std::move(inut);
    TSemImpressora sem;
    danfe.ImprimirINUTILIZACAO(nullptr);
    ConfereImpressoSemImpressora(TSemImpressora::PDFs(), sem.Avisos, {QStringLiteral("100 a 100"), QStringLiteral("135260000077777")});
}

} // namespace

}  // namespace evento_inutilizacao_test
