// DACTE em A4 retrato: o componente (um trabalho com vários conhecimentos,
// nomes e pastas dos PDFs, fluxo), a tabela dos documentos transportados e a
// banda do cabeçalho, conferidos nas páginas montadas; um PDF de verdade no fim.
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DACTeRLRetrato.h"
#include "fiscal/printouts/DoxCTeDACTeRL.h"
#include "platform/CodigoBarras.h"
#include "platform/QRCode.h"
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/SemImpressora.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace dac_te_retrato_test {

using namespace cte;

namespace {

// The fixture dates carry this zone explicitly, so an expected text such as 14:05:00 does not
// depend on the zone of the machine running the tests.
const QTimeZone kSaoPaulo(QByteArrayLiteral("America/Sao_Paulo"));

// Rebuilds the access key from the same state, CNPJ, date, series and number that MontarCTe puts
// in the document. Tests can then compute the expected name or text instead of storing it, but a
// change to those fields in one function must be repeated in the other.
QString ChaveCTe(int numero, int modelo = 57)
{
    return MontarChaveAcesso(35, QStringLiteral("12345678000195"), 1, QDateTime(QDate(2024, 3, 10), QTime(14, 5), kSaoPaulo),
        numero, 1, 12345678, modelo);
}

// Key of a transported NF-e, model 55, with the same CNPJ that MontarCTe gives the sender. The
// number passed in matters because the document table reads it back out of the key: 4567 shows up
// as 000004567.
QString ChaveNFe(int numero)
{
    return MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1, QDateTime(QDate(2024, 3, 1), QTime(8, 0), kSaoPaulo),
        numero, 1, 87654321, 55);
}

// CT-e rodoviário autorizado, leiaute 4.00.
void MontarCTe(TCTe& c, int numero = 123, int modelo = 57)
{
    // The Id carries the CTe prefix before the key. File names and printed keys are expected
    // without it, so the code under test has to strip it.
    c.infCTe.Id = QStringLiteral("CTe") + ChaveCTe(numero, modelo);
    c.infCTe.versao = 4.0;
    c.ide.cUF = 35;
    c.ide.CFOP = 5353;
    c.ide.natOp = QStringLiteral("PRESTACAO DE SERVICO DE TRANSPORTE");
    c.ide.mod = modelo;
    c.ide.serie = 1;
    c.ide.nCT = numero;
    c.ide.dhEmi = QDateTime(QDate(2024, 3, 10), QTime(14, 5, 0), kSaoPaulo);
    c.ide.tpAmb = TDoxTipoAmbiente::taProducao;
    c.ide.tpEmis = TDoxTipoEmissao::teNormal;
    c.ide.modal = TModal::mdRodoviario;
    // The taker is set through toma03 and toma4 stays empty. Tests that fill toma4.xNome rely on
    // this to show that toma4 takes precedence.
    c.ide.toma03.toma = TpcteTomador::tmRemetente;
    c.Emit.CNPJCPF = QStringLiteral("12345678000195");
    c.Emit.IE = QStringLiteral("123456789012");
    c.Emit.xNome = QStringLiteral("TRANSPORTADORA TESTE LTDA");
    c.Emit.enderEmit.xLgr = QStringLiteral("RUA DAS ACÁCIAS");
    c.Emit.enderEmit.nro = QStringLiteral("200");
    c.Emit.enderEmit.xBairro = QStringLiteral("CENTRO");
    c.Emit.enderEmit.xMun = QStringLiteral("SAO PAULO");
    c.Emit.enderEmit.UF = QStringLiteral("SP");
    // The postal code is a number, so its leading zero is lost here: 1001000 has seven digits and
    // must print as 01001-000.
    c.Emit.enderEmit.CEP = 1001000;
    c.Emit.enderEmit.fone = QStringLiteral("1133334444");
    c.rem.CNPJCPF = QStringLiteral("11222333000181");
    c.rem.xNome = QStringLiteral("REMETENTE TESTE SA");
    c.dest.CNPJCPF = QStringLiteral("52998224725");
    c.dest.xNome = QStringLiteral("DESTINATARIO PESSOA FISICA");
    c.vPrest.vTPrest = Currency(1500);
    c.vPrest.vRec = Currency(1500);
    // Status 100 together with a protocol and a receipt time is the authorised state. Tests for a
    // document without authorisation have to undo all three.
    c.procCTe.cStat = 100;
    c.procCTe.nProt = QStringLiteral("135240000012345");
    c.procCTe.dhRecbto = QDateTime(QDate(2024, 3, 10), QTime(14, 6, 0), kSaoPaulo);
    // The header prints a QR code only while this text is filled. Clearing it also changes the
    // width and position of the key's bar code.
    c.infCTeSupl.qrCodCTe = QStringLiteral("https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode?chCTe=") +
                            ChaveCTe(numero, modelo) + QStringLiteral("&tpAmb=1");
}

// Formulário de teste: a lista dos documentos ocupa páginas a mais.
class TfrmDACTeComPaginas : public TfrmDACTeRLRetrato {
public:
    // The page count is the total for the document, not the number of extra pages.
    TfrmDACTeComPaginas(TDoxCTeDACTeRL& d, TCTe& c, int paginas) : TfrmDACTeRLRetrato(d, c), m_paginas(paginas) {}

protected:
    // Only the item list is replaced, by one line that names its page; the other bands still come
    // from the real form. Returning true makes the band count as filled, so it takes up its height
    // on the page.
    bool PreencherBanda(TBandaDACTe& banda, TBandaDFe& saida, int pagina) override
    {
        if (banda.Nome != QLatin1String("rlb_07_HeaderItens")) return TfrmDACTeRLRetrato::PreencherBanda(banda, saida, pagina);
        saida.Texto(QStringLiteral("rlDocOrig_tpDoc1"), 0, 0, 300, 12, QStringLiteral("LINHA %1").arg(pagina),
            Fonte(QStringLiteral("Arial"), 7));
        return true;
    }
    // Asked after a page with that page's number, counting from one. With m_paginas = 2, page 1
    // answers true and page 2 answers false, which gives exactly two pages.
    bool ContinuaNaProximaPagina(int pagina) override { return pagina < m_paginas; }

private:
    int m_paginas;
};

// Formulário de teste: o canhoto no pé da primeira página.
class TfrmDACTeCanhotoNoRodape : public TfrmDACTeRLRetrato {
public:
    using TfrmDACTeRLRetrato::TfrmDACTeRLRetrato;

protected:
    // Moves the cut line and the receipt stub to the foot of the page. Both need the flag, as they
    // are expected to stay together, one right above the other.
    void PosicionarCanhoto() override
    {
        Banda(QStringLiteral("rlb_DivisaoRecibo")).Rodape = true;
        Banda(QStringLiteral("rlb_01_Recibo")).Rodape = true;
    }
    // Draws a token line in the two footer bands so that they count as filled whatever the
    // component settings are. The remaining bands, apart from the bar code stubs, go to the base
    // class.
    bool PreencherBanda(TBandaDACTe& banda, TBandaDFe& saida, int pagina) override
    {
        if (banda.Nome == QLatin1String("rlb_DivisaoRecibo") || banda.Nome == QLatin1String("rlb_01_Recibo")) {
            saida.Linha(0, 1, 10, 1);
            return true;
        }
        if (banda.Nome.startsWith(QLatin1String("rlb_01_ReciboBarra"))) return false;  // só o canhoto padrão
        return TfrmDACTeRLRetrato::PreencherBanda(banda, saida, pagina);
    }
    // Forces a second page, so the test can see that the header repeats there while the footer
    // bands do not.
    bool ContinuaNaProximaPagina(int pagina) override { return pagina < 2; }
};

// Componente que anota o leiaute pedido e pode trocar o formulário.
class TDACTeTeste : public TDoxCTeDACTeRL {
public:
    // Grows by one entry for each form created and is never emptied by the class. A test that
    // checks two stages must clear it in between.
    std::vector<TLeiauteDACTe> Leiautes;
    std::map<int, int> PaginasPorNumero;  // nCT -> páginas

    // The layout is recorded before the form is chosen, so it is logged even when the substitute
    // is used. Numbers missing from PaginasPorNumero get the component's ordinary form; numbers in
    // the map get the portrait substitute whatever layout was asked for.
    std::unique_ptr<TfrmDACTeRL> CriarFormulario(TLeiauteDACTe leiaute, TCTe& cte) override
    {
        Leiautes.push_back(leiaute);
        const auto p = PaginasPorNumero.find(cte.ide.nCT);
        if (p != PaginasPorNumero.end()) return std::make_unique<TfrmDACTeComPaginas>(*this, cte, p->second);
        return TDoxCTeDACTeRL::CriarFormulario(leiaute, cte);
    }
};

// Fixture with a component tied to an initially empty document list. PDFs go to a temporary folder
// and print jobs are captured in Trabalhos instead of reaching a printer. Tests load documents
// with Carregar, print through dacte and then inspect the captured pages.
class DACTe : public TesteComPasta {
protected:
    void SetUp() override
    {
        TesteComPasta::SetUp();
        dacte.SetMostraPreview(false);
        // The pdf subfolder is only named here, not created. One test depends on that to prove
        // that nothing is written when there is no document.
        dacte.SetPathPDF(pasta.Arquivo(QStringLiteral("pdf")) + QLatin1Char('/'));
        dacte.SetDoxCTE(&comp);
        // The hook is static and the lambda holds this fixture's address, so TearDown has to
        // remove it. The report is copied into Trabalhos, which lets it be examined after printing
        // has finished.
        TDFeReportFortes::EnvioImpressora = [this](const TRelatorioPreparado& r, const QString&) { Trabalhos.push_back(r); };
    }
    void TearDown() override
    {
        // Without this the static hook would keep pointing at a destroyed fixture, and the next
        // report sent to it would write into freed memory.
        TDFeReportFortes::EnvioImpressora = nullptr;
        TesteComPasta::TearDown();
    }
    // Returns the document inside comp's list, not a copy, so fields changed through the reference
    // are what dacte prints later.
    TCTe& Carregar(int numero, int modelo = 57)
    {
        TCTe& c = comp.Conhecimentos().Add().CTe;
        MontarCTe(c, numero, modelo);
        return c;
    }
    // Turns a failure into its message so that tests can compare text. A run without error returns
    // a visible marker rather than an empty string, which could be mistaken for an empty message.
    // Exceptions of other types pass through and fail the test.
    static QString Falha(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const EDoxException& e) {
            return e.Mensagem();
        }
        return QStringLiteral("<sem erro>");
    }
    // Cabeçalho montado para um conhecimento.
    static TRelatorioPreparado Montar(TCTe& c, TDoxCTeDACTeRL& d)
    {
        // Builds the portrait form directly, without CriarFormulario, so neither Leiautes nor
        // PaginasPorNumero plays a part. The prepared report is returned by value and outlives the
        // local form.
        TfrmDACTeRLRetrato form(d, c);
        return form.Preparar();
    }

    // Declared before dacte, which receives its address in SetUp. Members are destroyed in reverse
    // order, so the component goes first and never holds a pointer to a dead list.
    TDoxCTe comp;
    TDACTeTeste dacte;
    std::vector<TRelatorioPreparado> Trabalhos;
};

QStringList TextosDoObjeto(const TRelatorioPreparado& r, const QString& nome)
{
    // Collects the text of every item with this name, in page order and then in item order. An
    // object repeated on three pages gives three entries, so the result also shows how often it
    // was printed.
    QStringList t;
    for (const TPaginaPreparada& p : r.Paginas)
        for (const TItemPreparado& i : p.Itens)
            if (i.Objeto.Nome == nome) t << i.Texto;
    return t;
}

} // namespace

// ---------------------------------------------------------------------------
// Componente e formulário base

TEST_F(DACTe, SemConhecimentoNadaEImpressoEOErroDizQueNenhumRelatorioFoiIniciado)
{
    // Two ways of having nothing to print must give the same error: a component tied to an empty
    // list, as here, and one never given a list, as below.
    EXPECT_EQ(Falha([&] { dacte.ImprimirDACTE(); }), QStringLiteral("Nenhum relatorio foi inicializado."));
    TDoxCTeDACTeRL solto;
    EXPECT_EQ(Falha([&] { solto.ImprimirDACTE(); }), QStringLiteral("Nenhum relatorio foi inicializado."));
    EXPECT_TRUE(Trabalhos.empty());
    // Sem conhecimento carregado, o PDF não grava nada e ArquivoPDF fica vazio.
    dacte.ImprimirDACTEPDF();
    // Unlike printing, generating a PDF with nothing loaded raises no error. The empty name is the
    // only sign the caller gets, and not even the target folder is created.
    EXPECT_TRUE(dacte.ArquivoPDF().isEmpty());
    EXPECT_FALSE(QDir(pasta.Arquivo(QStringLiteral("pdf"))).exists());
}

TEST_F(DACTe, DoisConhecimentosNumSoTrabalhoCadaUmComAsPaginasAPartirDeUm)
{
    // Document 123 is given two pages through the map, while 124 is not in it and keeps the
    // ordinary single page. The job must therefore have 2 + 1 = 3 pages.
    Carregar(123);
    Carregar(124);
    dacte.PaginasPorNumero[123] = 2;
    dacte.ImprimirDACTE();
    // One job for both documents, not one each.
    ASSERT_EQ(Trabalhos.size(), 1u);
    const TRelatorioPreparado& job = Trabalhos[0];
    ASSERT_EQ(job.TotalPaginas(), 3);
    QStringList folhas, numeros;
    for (const TPaginaPreparada& p : job.Paginas)
        for (const TItemPreparado& i : p.Itens) {
            // The page label counts within each document. Over the job's three pages it must read
            // 1/2, 2/2, 1/1 and not 1/3, 2/3, 3/3.
            if (i.Objeto.Nome == QLatin1String("RLSystemInfo1")) folhas << i.Texto;
            if (i.Objeto.Nome == QLatin1String("rllNumCte")) numeros << i.Texto;
        }
    EXPECT_EQ(folhas, (QStringList{QStringLiteral("1/2"), QStringLiteral("2/2"), QStringLiteral("1/1")}));
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("000.000.123"), QStringLiteral("000.000.123"), QStringLiteral("000.000.124")}));
    // The job as a whole takes its title from the first document.
    EXPECT_EQ(job.Titulo, QStringLiteral("CT-e: 000.000.123"));
    // A lista dos documentos continua; o cabeçalho se repete em toda página.
    ASSERT_EQ(dacte.UltimasBandas().size(), 2u);
    // (na primeira página os blocos de dados ficam entre o cabeçalho e a lista)
    QStringList bandas;
    // UltimasBandas holds one list per document, and index 0 is document 123. On page 2 the header
    // starts at 0 and is 184 high, so the list begins right at 184, without the data blocks in
    // between.
    for (const TBandaImpressaDACTe& b : dacte.UltimasBandas()[0]) {
        if (b.Nome != QLatin1String("rlb_02_Cabecalho") && b.Nome != QLatin1String("rlb_07_HeaderItens")) continue;
        // On the first page the top of the list depends on the height of all the data blocks above
        // it, so only its height is compared. A change in one of those blocks does not break this
        // test.
        if (b.Pagina == 1 && b.Nome == QLatin1String("rlb_07_HeaderItens"))
            bandas << QStringLiteral("1:rlb_07_HeaderItens+%1").arg(b.Altura);
        else
            bandas << QStringLiteral("%1:%2@%3+%4").arg(b.Pagina).arg(b.Nome).arg(b.Topo).arg(b.Altura);
    }
    // (o canhoto e a linha de corte, 72 + 12, ficam acima do cabeçalho na primeira página)
    EXPECT_EQ(bandas, (QStringList{QStringLiteral("1:rlb_02_Cabecalho@84+184"), QStringLiteral("1:rlb_07_HeaderItens+81"),
                          QStringLiteral("2:rlb_02_Cabecalho@0+184"), QStringLiteral("2:rlb_07_HeaderItens@184+81")}));
    // Com um conhecimento dado, só ele.
    Trabalhos.clear();
    // Items counts from zero, so this is document 124. Passing a document explicitly must leave
    // the rest of the loaded list out of the job.
    dacte.ImprimirDACTE(&comp.Conhecimentos().Items(1).CTe);
    ASSERT_EQ(Trabalhos.size(), 1u);
    EXPECT_EQ(TextosDoObjeto(Trabalhos[0], QStringLiteral("rllNumCte")), QStringList{QStringLiteral("000.000.124")});
}

TEST_F(DACTe, NomeDoArquivoPDFPeloNomeDocumentoOuPelaChave)
{
    const QString pdf = pasta.Arquivo(QStringLiteral("pdf")) + QLatin1Char('/');
    struct Caso {
        QString nomeDocumento;
        QString esperado;
    };
    // A missing name and a blank one both fall back to the key. An existing extension is
    // recognised in any case, so copia.PDF does not become copia.PDF.pdf. A name with its own
    // folder ignores PathPDF, and that folder has to be created during the save, as the test does
    // not do it.
    const std::vector<Caso> casos = {
        {QString(), pdf + ChaveCTe(123) + QStringLiteral("-cte.pdf")},
        {QStringLiteral("   "), pdf + ChaveCTe(123) + QStringLiteral("-cte.pdf")},
        {QStringLiteral("copia.PDF"), pdf + QStringLiteral("copia.PDF")},
        {pasta.Arquivo(QStringLiteral("outra/meu-dacte")), pasta.Arquivo(QStringLiteral("outra/meu-dacte.pdf"))},
    };
    for (const Caso& caso : casos) {
        // A fresh component for each case, so that ArquivoPDF and the document name cannot carry
        // over from the previous one. It has no document list and works on the document passed in.
        TDACTeTeste d;
        d.SetPathPDF(pdf);
        d.SetNomeDocumento(caso.nomeDocumento);
        TCTe c;
        MontarCTe(c);
        d.ImprimirDACTEPDF(&c);
        EXPECT_EQ(d.ArquivoPDF(), caso.esperado) << caso.nomeDocumento.toStdString();
        EXPECT_TRUE(QFile::exists(caso.esperado)) << caso.esperado.toStdString();
    }
    // Um Id com pasta no meio (XML escolhido pelo usuário) não vira caminho.
    TCTe ruim;
    MontarCTe(ruim);
    // The file name is derived from the Id, so this one would climb out of the PDF folder. It must
    // be refused as an invalid key before any name is formed, which is why ArquivoPDF stays empty.
    ruim.infCTe.Id = QStringLiteral("CTe") + ChaveCTe(123) + QStringLiteral("/../../x");
    EXPECT_TRUE(Falha([&] { dacte.ImprimirDACTEPDF(&ruim); }).startsWith(QStringLiteral("Chave de acesso inválida")));
    EXPECT_TRUE(dacte.ArquivoPDF().isEmpty());
}

TEST_F(DACTe, PDFDeCadaConhecimentoCarregadoGuardaONomeNoConhecimento)
{
    Carregar(123);
    Carregar(124);
    dacte.ImprimirDACTEPDF();
    const QString pdf = pasta.Arquivo(QStringLiteral("pdf")) + QLatin1Char('/');
    // Each document gets its own file, but the component has a single ArquivoPDF, which ends up
    // with the last one. The names of the others survive only in each document's NomePDF.
    EXPECT_EQ(dacte.ArquivoPDF(), pdf + ChaveCTe(124) + QStringLiteral("-cte.pdf"));
    EXPECT_EQ(comp.Conhecimentos().Items(0).NomePDF, pdf + ChaveCTe(123) + QStringLiteral("-cte.pdf"));
    EXPECT_EQ(comp.Conhecimentos().Items(1).NomePDF, dacte.ArquivoPDF());
    EXPECT_TRUE(QFile::exists(comp.Conhecimentos().Items(0).NomePDF));
    EXPECT_TRUE(QFile::exists(comp.Conhecimentos().Items(1).NomePDF));
}

TEST_F(DACTe, FalhasDaPastaDoPDFENadaGravado)
{
    Carregar(123);
    // Uma "pasta" que é um arquivo não pode ser criada.
    pasta.Grava(QStringLiteral("arquivo"), "x");
    // The parent of this path is an ordinary file, so creating the subfolder fails on any system
    // and for any user. The path is set with a trailing slash, but the message shows it without
    // one.
    dacte.SetPathPDF(pasta.Arquivo(QStringLiteral("arquivo/sub")) + QLatin1Char('/'));
    EXPECT_EQ(Falha([&] { dacte.ImprimirDACTEPDF(); }),
        QStringLiteral("Erro ao gerar PDF. Diretório: ") + pasta.Arquivo(QStringLiteral("arquivo/sub")) +
            QStringLiteral(" não pode ser criado"));
    EXPECT_TRUE(dacte.ArquivoPDF().isEmpty());
    // After a failure the document must not name a PDF that does not exist.
    EXPECT_TRUE(comp.Conhecimentos().Items(0).NomePDF.isEmpty());
    // O nome vazio na gravação direta do formulário.
    EXPECT_EQ(Falha([&] {
        // Calls the static save directly, because through the component a blank name would be
        // replaced by the key and never reach this check.
        TfrmDACTeRL::SalvarPDF(dacte, TLeiauteDACTe::Retrato, comp.Conhecimentos().Items(0).CTe, QStringLiteral("  "));
    }),
        QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
}

TEST_F(DACTe, FluxoExigidoFicaComOUltimoConhecimentoESempreNoRetrato)
{
    // The cast selects the stream overload; a bare nullptr would fit the overload taking a
    // document just as well.
    EXPECT_EQ(Falha([&] { dacte.ImprimirDACTEPDF(static_cast<QIODevice*>(nullptr)); }),
        QStringLiteral("AStream precisa estar definido"));
    Carregar(123);
    Carregar(124);
    // Asks for A5 to show that stream output ignores the paper size, while the file and printer
    // output further down obey it.
    dacte.TamanhoPapel = TpcnTamanhoPapel::tpA5;
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    // Leaves 13 bytes in the buffer and the position after them. The result must start with %PDF,
    // so the old content has to be discarded and not merely followed by the new.
    b.write("lixo anterior");
    dacte.ImprimirDACTEPDF(&b);
    EXPECT_EQ(dacte.Leiautes, (std::vector<TLeiauteDACTe>{TLeiauteDACTe::Retrato, TLeiauteDACTe::Retrato}));
    ASSERT_TRUE(b.data().startsWith("%PDF"));
    pasta.Grava(QStringLiteral("fluxo.pdf"), b.data());
    // Both documents were laid out, as the two recorded layouts show, but the stream keeps only
    // the last one, number 124.
    EXPECT_TRUE(InfoPDF(pasta.Arquivo(QStringLiteral("fluxo.pdf"))).contains(QStringLiteral("DACTE - Conhecimento nº 000.000.124")));
    // Arquivo e impressão seguem o tamanho do papel.
    dacte.Leiautes.clear();
    dacte.ImprimirDACTEPDF();
    dacte.ImprimirDACTE();
    // Two documents saved to file and the same two printed make four forms, all of them in A5.
    EXPECT_EQ(dacte.Leiautes, std::vector<TLeiauteDACTe>(4, TLeiauteDACTe::RetratoA5));
}

TEST_F(DACTe, InformacoesDoPDFEResumoDoCanhoto)
{
    // The number is padded to nine digits and grouped in threes: 1234567 becomes 001.234.567.
    TCTe& c = Carregar(1234567);
    c.ide.toma4.xNome = QStringLiteral("TOMADOR OUTROS LTDA");
    // The amount in the stub summary follows the unit price decimals, so with three places 1500
    // prints as 1.500,000.
    dacte.CasasDecimais().SetvUnCom(3);
    TfrmDACTeRLRetrato form(dacte, c);
    const TInformacoesPDF info = form.InformacoesPDF();
    EXPECT_EQ(info.Titulo, QStringLiteral("DACTE - Conhecimento nº 001.234.567"));
    EXPECT_EQ(info.PalavrasChave, QStringLiteral("Número:001.234.567; Data de emissão: 10/03/2024; Destinatário: "
                                                 "DESTINATARIO PESSOA FISICA; CNPJ: 52998224725"));
    EXPECT_EQ(form.ResumoCanhoto(), QStringLiteral("EMIT: TRANSPORTADORA TESTE LTDA - EMISSÃO: 10/03/2024  -  TOMADOR: "
                                                   "TOMADOR OUTROS LTDA - VALOR A RECEBER: R$ 1.500,000"));
    // With no name in toma4, the taker is found through the role in toma03, here the recipient.
    // The same form gives the new text, so it reads the document at the time of the call and keeps
    // no copy from its construction.
    c.ide.toma4.xNome.clear();
    c.ide.toma03.toma = TpcteTomador::tmDestinatario;
    EXPECT_TRUE(form.ResumoCanhoto().contains(QStringLiteral("TOMADOR: DESTINATARIO PESSOA FISICA -")));
}

// ---------------------------------------------------------------------------
// Tabela dos documentos transportados

TEST_F(DACTe, DocumentosTransportadosDoisPorLinhaNaOrdemDaImpressao)
{
    TCTe c;
    MontarCTe(c);
    TfrmDACTeRLRetrato vazio(dacte, c);
    // Without documents the table must be empty, not hold one blank row.
    vazio.PreencherTabelaDocumentos();
    EXPECT_TRUE(vazio.FTabelaDocumentos.empty());

    // Three paper invoices and one NF-e make four documents, which fill two rows of two.
    for (const char* n : {"1", "2", "3"}) {
        auto& nf = c.infCTeNorm.infDoc.infNF.New();
        nf.serie = QStringLiteral("1");
        nf.nDoc = QString::fromLatin1(n);
    }
    // Stored with the NFe prefix on purpose; the table must show the bare key in groups.
    c.infCTeNorm.infDoc.infNFe.New().chave = QStringLiteral("NFe") + ChaveNFe(4567);
    TfrmDACTeRLRetrato form(dacte, c);
    form.PreencherTabelaDocumentos();
    ASSERT_EQ(form.FTabelaDocumentos.size(), 2u);
    const TLinhaDocumentosCTe& l1 = form.FTabelaDocumentos[0];
    const TLinhaDocumentosCTe& l2 = form.FTabelaDocumentos[1];
    EXPECT_EQ(l1.TIPO_1, QStringLiteral("NF"));
    // The paper invoice has no CNPJ of its own here. The column shows the one of the CT-e's
    // sender, not that of the carrier issuing the CT-e.
    EXPECT_EQ(l1.CNPJCPF_1, QStringLiteral("11.222.333/0001-81"));
    // Series and number joined by a hyphen; the second invoice, 1-2, goes to the right half of the
    // same row.
    EXPECT_EQ(l1.DOCUMENTO_1, QStringLiteral("1-1"));
    EXPECT_EQ(l1.DOCUMENTO_2, QStringLiteral("1-2"));
    EXPECT_EQ(l2.DOCUMENTO_1, QStringLiteral("1-3"));
    // For an electronic document the number comes from its key and joins the type. The full key
    // takes the CNPJ column, and the series/number column stays empty.
    EXPECT_EQ(l2.TIPO_2, QStringLiteral("NF-E 000004567"));
    EXPECT_EQ(l2.CNPJCPF_2, FormatarChaveAcesso(ChaveNFe(4567)));
    EXPECT_TRUE(l2.DOCUMENTO_2.isEmpty());

    // O quinto documento fica sozinho na terceira linha; a NFC-e muda de
    // grafia na segunda coluna; os anteriores e os multimodais vêm por último.
    auto& nfce = c.infCTeNorm.infDoc.infOutros.New();
    nfce.tpDoc = TpcteTipoDocumento::tdNFCe;
    // An NFC-e listed among the other documents has its key in the free description, here with
    // blanks on both sides that must be trimmed before the key is read.
    nfce.descOutros = QStringLiteral(" ") + ChaveNFe(777) + QStringLiteral(" ");
    auto& decl = c.infCTeNorm.infDoc.infOutros.New();
    decl.tpDoc = TpcteTipoDocumento::tdDeclaracao;
    decl.nDoc = QStringLiteral("55");
    auto& emitente = c.infCTeNorm.docAnt.emiDocAnt.New();
    emitente.CNPJCPF = QStringLiteral("52998224725");
    // One group with a paper and an electronic document. The paper one is expected first, whatever
    // their dates or numbers.
    auto& grupo = emitente.idDocAnt.New();
    auto& papel = grupo.idDocAntPap.New();
    papel.tpDoc = TpcteTipoDocumentoAnterior::daDTA;
    papel.serie = QStringLiteral("2");
    papel.nDoc = QStringLiteral("99");
    grupo.idDocAntEle.New().chCTe = ChaveCTe(50);
    c.infCTeNorm.infServVinc.infCTeMultimodal.New().chCTeMultimodal = ChaveCTe(60);
    // Filling the same form again must rebuild the table, not append to it. There are now 4 + 2 +
    // 2 + 1 = 9 documents, hence five rows; appending to the earlier two would give seven.
    form.PreencherTabelaDocumentos();
    ASSERT_EQ(form.FTabelaDocumentos.size(), 5u);
    const auto& t = form.FTabelaDocumentos;
    // Documents 5 and 6 share the row at index 2, 7 and 8 the one at index 3, and the ninth stands
    // alone at index 4.
    EXPECT_EQ(t[2].TIPO_1, QStringLiteral("NFC-e 000000777"));
    EXPECT_EQ(t[2].TIPO_2, QStringLiteral("DECLAR"));
    EXPECT_EQ(t[2].DOCUMENTO_2, QStringLiteral("N. Doc.: 55"));
    EXPECT_EQ(t[3].TIPO_1, QStringLiteral("DTA"));
    // For earlier documents on paper the column shows who issued them, taken from the emiDocAnt
    // entry. Its 11 digits are formatted as a CPF.
    EXPECT_EQ(t[3].CNPJCPF_1, QStringLiteral("529.982.247-25"));
    EXPECT_EQ(t[3].DOCUMENTO_1, QStringLiteral("2-99"));
    EXPECT_EQ(t[3].TIPO_2, QStringLiteral("CT-E"));
    EXPECT_EQ(t[3].CNPJCPF_2, FormatarChaveAcesso(ChaveCTe(50)));
    EXPECT_EQ(t[4].CNPJCPF_1, FormatarChaveAcesso(ChaveCTe(60)));
    // An odd total leaves the right half of the last row blank.
    EXPECT_TRUE(t[4].TIPO_2.isEmpty());
    // A NFC-e na segunda coluna.
    TCTe so;
    MontarCTe(so);
    // A single paper invoice takes the left half, which pushes the NFC-e to the right half, where
    // the label is expected as NFC-E instead of NFC-e.
    so.infCTeNorm.infDoc.infNF.New().nDoc = QStringLiteral("1");
    auto& nfce2 = so.infCTeNorm.infDoc.infOutros.New();
    nfce2.tpDoc = TpcteTipoDocumento::tdNFCe;
    nfce2.descOutros = ChaveNFe(888);
    TfrmDACTeRLRetrato segunda(dacte, so);
    segunda.PreencherTabelaDocumentos();
    ASSERT_EQ(segunda.FTabelaDocumentos.size(), 1u);
    EXPECT_EQ(segunda.FTabelaDocumentos[0].TIPO_2, QStringLiteral("NFC-E 000000888"));
}

TEST_F(DACTe, TitulosDasColunasDaListaDosDocumentos)
{
    // Each case adds documents to a fresh CT-e through monta and gives the column titles expected
    // afterwards. There is one title for the whole list, so mixed kinds have to settle on one: the
    // key title wins over paper invoices, and the issuer title wins once other documents follow an
    // NF-e.
    struct Caso {
        const char* nome;
        std::function<void(TCTe&)> monta;
        QString cnpj;
        QString serie;
    };
    const std::vector<Caso> casos = {
        {"papel", [](TCTe& c) { c.infCTeNorm.infDoc.infNF.New(); }, QStringLiteral("CNPJ/CPF EMITENTE"),
            QStringLiteral("SÉRIE/NRO. DOCUMENTO")},
        {"nfe", [](TCTe& c) { c.infCTeNorm.infDoc.infNFe.New().chave = ChaveNFe(1); }, QStringLiteral("CHAVE DO DF-e"), {}},
        {"papel e nfe", [](TCTe& c) {
             c.infCTeNorm.infDoc.infNF.New();
             c.infCTeNorm.infDoc.infNFe.New().chave = ChaveNFe(1);
         }, QStringLiteral("CHAVE DO DF-e"), {}},
        {"anteriores", [](TCTe& c) { c.infCTeNorm.docAnt.emiDocAnt.New().idDocAnt.New().idDocAntPap.New(); },
            QStringLiteral("CHAVE DO DF-e"), {}},
        {"outros", [](TCTe& c) {
             c.infCTeNorm.infDoc.infNFe.New().chave = ChaveNFe(1);
             c.infCTeNorm.infDoc.infOutros.New();
         }, QStringLiteral("CNPJ/CPF EMITENTE"), {}},
        {"simplificado", [](TCTe& c) {
             // The simplified CT-e keeps its NF-e keys in det instead of infDoc. Without this type
             // the keys would be looked for in the wrong place.
             c.ide.tpCTe = TpcteTipoCTe::tcCTeSimp;
             c.det.New().infNFe.New().chave = ChaveNFe(1);
         }, QStringLiteral("CHAVE DA NF-e"), {}},
        {"nenhum", [](TCTe&) {}, {}, {}},
    };
    for (const Caso& caso : casos) {
        TCTe c;
        MontarCTe(c);
        caso.monta(c);
        TfrmDACTeRLRetrato form(dacte, c);
        // The titles are set while the table is filled, so this call has to come before they are
        // read.
        form.PreencherTabelaDocumentos();
        EXPECT_EQ(form.TituloCNPJ1, caso.cnpj) << caso.nome;
        EXPECT_EQ(form.TituloSerie1, caso.serie) << caso.nome;
        // The right half of the list repeats the title of the left half.
        EXPECT_EQ(form.TituloCNPJ2, caso.cnpj) << caso.nome;
    }
}

// ---------------------------------------------------------------------------
// Página, ordem das bandas e cabeçalho

TEST_F(DACTe, OrdemEAlturaDasBandasPelaPreparacao)
{
    TCTe c;
    MontarCTe(c);
    TfrmDACTeRLRetrato form(dacte, c);
    QStringList ordem;
    // Read straight after construction, before any page is laid out, so these are the design
    // heights and order. The checks below use fixed positions; adding or moving a band shifts
    // every index after it and changes the total of 27.
    for (const TBandaDACTe& b : form.Bandas) ordem << b.Nome + QLatin1Char(':') + QString::number(b.Altura);
    EXPECT_EQ(ordem.first(), QStringLiteral("rlb_DivisaoRecibo:12"));
    EXPECT_EQ(ordem.at(4), QStringLiteral("rlb_02_Cabecalho:184"));
    EXPECT_EQ(ordem.at(12), QStringLiteral("rlb_07_HeaderItens:81"));
    EXPECT_EQ(ordem.last(), QStringLiteral("rlb_17_Sistema:16"));
    EXPECT_EQ(ordem.size(), 27);

    // Each case gives the bands expected for one mode of transport. For road transport a full load
    // adds its band to the fractional one and does not replace it. Rail and multimodal expect no
    // mode band with height.
    struct Caso {
        TModal modal;
        TpcteLotacao lota;
        int modelo;
        QStringList modais;  // as bandas de modal com altura
        double valores;
    };
    const std::vector<Caso> casos = {
        {TModal::mdRodoviario, TpcteLotacao::ltNao, 57, {QStringLiteral("rlb_10_ModRodFracionado:44")}, 117},
        {TModal::mdRodoviario, TpcteLotacao::ltSim, 57,
            {QStringLiteral("rlb_10_ModRodFracionado:44"), QStringLiteral("rlb_11_ModRodLot104:107")}, 117},
        {TModal::mdAereo, TpcteLotacao::ltNao, 57, {QStringLiteral("rlb_12_ModAereo:97")}, 117},
        {TModal::mdAquaviario, TpcteLotacao::ltNao, 57, {QStringLiteral("rlb_13_ModAquaviario:92")}, 117},
        {TModal::mdFerroviario, TpcteLotacao::ltNao, 57, {}, 117},
        {TModal::mdMultimodal, TpcteLotacao::ltNao, 67, {}, 144},
    };
    for (const Caso& caso : casos) {
        TCTe d;
        MontarCTe(d, 10, caso.modelo);
        d.ide.modal = caso.modal;
        d.infCTeNorm.rodo.lota = caso.lota;
        TfrmDACTeRLRetrato f(dacte, d);
        // Applies the choices that depend on the document without laying out pages, which is
        // enough to read the band heights.
        f.RLCTeBeforePrint();
        QStringList modais;
        // Unused mode bands stay in the list with height zero, so height and not presence tells
        // which ones will print.
        for (const TBandaDACTe& b : f.Bandas)
            if (b.Nome.contains(QStringLiteral("Mod")) && b.Altura > 0) modais << b.Nome + QLatin1Char(':') + QString::number(b.Altura);
        EXPECT_EQ(modais, caso.modais) << int(caso.modal);
        // Model 67 needs 27 px more, 144 against 117, and is also the one model here that shows
        // the federal taxes.
        EXPECT_EQ(f.Banda(QStringLiteral("rlb_06_ValorPrestacao")).Altura, caso.valores);
        EXPECT_EQ(f.TributosFederaisVisivel, caso.modelo == 67);
        // sem produtos perigosos nem veículos novos, as duas bandas saem da página
        EXPECT_FALSE(f.Banda(QStringLiteral("rlb_06_ProdutosPerigosos")).Habilitada);
        // The two optional bands are switched off by different means: dangerous goods through
        // Habilitada, new vehicles through a height of zero. Checking only one of the two
        // properties would miss the other band.
        EXPECT_EQ(f.Banda(QStringLiteral("rlb_06_VeiculosNovos")).Altura, 0);
    }
    // An entry with no data is enough, as the band depends on whether the list has entries and not
    // on what they contain.
    c.infCTeNorm.peri.New();
    TfrmDACTeRLRetrato comPerigosos(dacte, c);
    comPerigosos.RLCTeBeforePrint();
    EXPECT_TRUE(comPerigosos.Banda(QStringLiteral("rlb_06_ProdutosPerigosos")).Habilitada);
    EXPECT_EQ(comPerigosos.Banda(QStringLiteral("rlb_06_ProdutosPerigosos")).Altura, 83);
}

TEST_F(DACTe, CabecalhoComEmitenteChaveQRCodeEProtocolo)
{
    TCTe c;
    MontarCTe(c);
    dacte.SetSite(QStringLiteral("www.transportes.com.br"));
    // Seven millimetres on the left is the origin for the horizontal positions checked further
    // down.
    dacte.SetMargemEsquerda(7);
    dacte.SetMargemSuperior(7);
    const TRelatorioPreparado r = Montar(c, dacte);
    ASSERT_EQ(r.TotalPaginas(), 1);
    EXPECT_EQ(r.Titulo, QStringLiteral("CT-e: 000.000.123"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rlLabel17")), QStringLiteral("DACTE"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rlmEmitente")), QStringLiteral("TRANSPORTADORA TESTE LTDA"));
    // The address is put together from separate fields: the numeric postal code regains its zero,
    // the phone digits gain the area code brackets, and the site comes from the component, not
    // from the document.
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rlmDadosEmitente")),
        QStringLiteral("RUA DAS ACÁCIAS, 200\nCENTRO\nCEP: 01001-000 - SAO PAULO - SP\nCNPJ: 12.345.678/0001-95\n"
                       "INSCRIÇÃO ESTADUAL: 123456789012\nTELEFONE: (11)3333-4444\nSITE: www.transportes.com.br"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllModal")), QStringLiteral("RODOVIÁRIO"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllModelo")), QStringLiteral("57"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllSerie")), QStringLiteral("1"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllEmissao")), QStringLiteral("10/03/2024 14:05:00"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllChave")), FormatarChaveAcesso(ChaveCTe(123)));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllTipoCte")), QStringLiteral("NORMAL"));
    // In layout 4.00 this box tells whether the CT-e is globalised. Other models and versions
    // reuse the same objects for other content, which a later test covers.
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rlLabel28")), QStringLiteral("INDICADOR DO CT-E GLOBALIZADO"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllTomaServico")), QStringLiteral("NÃO"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllDescricao")), QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllProtocolo")), QStringLiteral("135240000012345   10/03/2024 14:06:00"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllVariavel2")), QStringLiteral("www.cte.fazenda.gov.br/portal"));
    // This second bar code belongs to contingency issue and must not appear on an authorised
    // document.
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("RLBarcode1")), nullptr);

    // A chave no código de barras, em Code 128 conjunto C; o QR code com o texto do conhecimento.
    const TItemPreparado* barras = ObjetoPorNome(r, QStringLiteral("rlbCodigoBarras"));
    ASSERT_NE(barras, nullptr);
    EXPECT_EQ(barras->Texto, ChaveCTe(123));
    // The key has 44 digits and set C packs two digits per symbol, so 22 symbols carry the data.
    // With start, check and stop that makes 25, and 105 is the value of the set C start symbol.
    const QVector<int> simbolos = SimbolosCode128(barras->Texto);
    ASSERT_EQ(simbolos.size(), 25);  // partida C, 22 pares, verificador e parada
    EXPECT_EQ(simbolos.first(), 105);
    // Bars wider than their box would be cut or run over the neighbouring frame and could not be
    // read by a scanner.
    EXPECT_LE(LarguraCodigoBarrasMm(barras->Objeto, barras->Texto), barras->Objeto.Largura);
    const TItemPreparado* qr = ObjetoPorNome(r, QStringLiteral("imgQRCode"));
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->Texto, c.infCTeSupl.qrCodCTe);
    // A matrix that is not empty shows that the text fits a QR code and not merely that the object
    // was placed.
    EXPECT_FALSE(MatrizQRCode(qr->Texto.toUtf8()).isEmpty());
    // Posição na folha: a banda começa na margem.
    EXPECT_NEAR(ObjetoPorNome(r, QStringLiteral("rlmEmitente"))->Objeto.X, 7 + PxParaMm(4), 0.01);

    // Sem QR code: nada de imagem e o código de barras mais largo.
    c.infCTeSupl.qrCodCTe.clear();
    const TRelatorioPreparado semQR = Montar(c, dacte);
    EXPECT_EQ(ObjetoPorNome(semQR, QStringLiteral("imgQRCode")), nullptr);
    // As horas saem no fuso do estado do conhecimento, venham como vierem.
    c.ide.dhEmi = QDateTime(QDate(2024, 3, 10), QTime(17, 5, 0), QTimeZone::utc());
    c.procCTe.dhRecbto = QDateTime(QDate(2024, 3, 10), QTime(9, 6, 0), QTimeZone("America/Manaus"));
    const TRelatorioPreparado utc = Montar(c, dacte);
    EXPECT_EQ(TextoDoObjeto(utc, QStringLiteral("rllEmissao")), QStringLiteral("10/03/2024 14:05:00"));
    EXPECT_EQ(TextoDoObjeto(utc, QStringLiteral("rllProtocolo")), QStringLiteral("135240000012345   10/03/2024 10:06:00"));
    // Without the QR code the bars may use the whole frame, so each module gets wider. The frame
    // starts at 319 px and is 419 px wide, so the middle of the bars must fall at 319 + 209.5 =
    // 528.5 px from the left margin.
    const TItemPreparado* largo = ObjetoPorNome(semQR, QStringLiteral("rlbCodigoBarras"));
    ASSERT_NE(largo, nullptr);
    EXPECT_GT(largo->Objeto.Modulo, barras->Objeto.Modulo);
    // as barras no meio do quadro da chave (315 + 4 px, 419 px de largura)
    EXPECT_NEAR(largo->Objeto.X + LarguraCodigoBarrasMm(largo->Objeto, largo->Texto) / 2, 7 + PxParaMm(319 + 419.0 / 2), 0.05);
    // The small tolerance absorbs rounding, as the bars may now fill the box completely.
    EXPECT_LE(LarguraCodigoBarrasMm(largo->Objeto, largo->Texto), largo->Objeto.Largura + 0.01);
}

TEST_F(DACTe, EnderecoDoEmitenteELogotipo)
{
    struct Caso {
        QString nro;
        QString primeira;
    };
    // A house number of 0 stands for no number and drops out together with its comma. S/N is text
    // and stays.
    for (const Caso& caso : std::vector<Caso>{{QStringLiteral("0"), QStringLiteral("RUA DAS ACÁCIAS")},
             {QStringLiteral("S/N"), QStringLiteral("RUA DAS ACÁCIAS, S/N")},
             {QStringLiteral("15"), QStringLiteral("RUA DAS ACÁCIAS, 15")}}) {
        TCTe c;
        MontarCTe(c);
        c.Emit.enderEmit.nro = caso.nro;
        const QString dados = TextoDoObjeto(Montar(c, dacte), QStringLiteral("rlmDadosEmitente"));
        EXPECT_EQ(dados.section(QLatin1Char('\n'), 0, 0), caso.primeira);
    }
    TCTe c;
    MontarCTe(c);
    const TRelatorioPreparado semLogo = Montar(c, dacte);
    EXPECT_EQ(ObjetoPorNome(semLogo, QStringLiteral("rliLogo")), nullptr);
    // Without a logo the name and the address start at the same left edge. With one, the address
    // has to move to the right of the image.
    EXPECT_DOUBLE_EQ(ObjetoPorNome(semLogo, QStringLiteral("rlmDadosEmitente"))->Objeto.X,
        ObjetoPorNome(semLogo, QStringLiteral("rlmEmitente"))->Objeto.X);
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The logo is configured by file path, so a real image has to exist on disk.
    img.save(pasta.Arquivo(QStringLiteral("logo.png")));
    dacte.SetLogo(pasta.Arquivo(QStringLiteral("logo.png")));
    const TRelatorioPreparado comLogo = Montar(c, dacte);
    ASSERT_NE(ObjetoPorNome(comLogo, QStringLiteral("rliLogo")), nullptr);
    EXPECT_GT(ObjetoPorNome(comLogo, QStringLiteral("rlmDadosEmitente"))->Objeto.X,
        ObjetoPorNome(comLogo, QStringLiteral("rliLogo"))->Objeto.X);
    // Marca d'água só de um arquivo que existe (o quadro das partes a desenha).
    for (const auto& [arquivo, visivel] : std::vector<std::pair<QString, bool>>{
             {pasta.Arquivo(QStringLiteral("logo.png")), true}, {pasta.Arquivo(QStringLiteral("nao-existe.png")), false},
             {QString(), false}}) {
        // The form is built after the path is set, and the flag is read only after Preparar. The
        // flag and the image must agree: visible with an image loaded, or hidden with a null one.
        dacte.MarcadAgua = arquivo;
        TfrmDACTeRLRetrato form(dacte, c);
        form.Preparar();
        EXPECT_EQ(form.MarcaDaguaVisivel, visivel) << arquivo.toStdString();
        EXPECT_EQ(form.MarcaDagua.isNull(), !visivel);
    }
    // Logotipo ampliado: os textos do emitente saem.
    dacte.SetExpandeLogoMarca(true);
    // The enlarged logo takes the place of the issuer texts, so both must be gone while the logo
    // itself remains.
    const TRelatorioPreparado ampliado = Montar(c, dacte);
    ASSERT_NE(ObjetoPorNome(ampliado, QStringLiteral("rliLogo")), nullptr);
    EXPECT_EQ(ObjetoPorNome(ampliado, QStringLiteral("rlmEmitente")), nullptr);
    EXPECT_EQ(ObjetoPorNome(ampliado, QStringLiteral("rlmDadosEmitente")), nullptr);
}

TEST_F(DACTe, CTeOSELeiauteAnteriorNoQuadroDoTomador)
{
    TCTe os;
    MontarCTe(os, 77, 67);
    // For model 67 the box shows the CFOP followed by the nature of the operation, so the code
    // differs from the default 5353 to prove that it comes from the document.
    os.ide.CFOP = 5357;
    const TRelatorioPreparado r = Montar(os, dacte);
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rlLabel17")), QStringLiteral("DACTE OS"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rlLabel18")),
        QStringLiteral("Documento Auxiliar do Conhecimento de Transporte Eletrônico para Outros Serviços"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rlLabel28")),
        QStringLiteral("CÓDIGO FISCAL DE OPERAÇÕES E PRESTAÇÕES - NATUREZA DA OPERAÇÃO"));
    EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllTomaServico")), QStringLiteral("5357 - PRESTACAO DE SERVICO DE TRANSPORTE"));
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("rllFormaPagamento")), nullptr);

    TCTe glob;
    MontarCTe(glob);
    // When the CT-e is globalised, the object that older layouts use for the form of payment
    // carries the note from xObs.
    glob.ide.indGlobalizado = TIndicador::tiSim;
    glob.infCTeNorm.infGlobalizado.xObs = QStringLiteral("VARIOS DESTINATARIOS");
    const TRelatorioPreparado g = Montar(glob, dacte);
    EXPECT_EQ(TextoDoObjeto(g, QStringLiteral("rllTomaServico")), QStringLiteral("SIM"));
    EXPECT_EQ(TextoDoObjeto(g, QStringLiteral("rllFormaPagamento")), QStringLiteral("VARIOS DESTINATARIOS"));

    TCTe v2;
    MontarCTe(v2);
    // The layout version alone switches the box back to the service taker and the form of payment,
    // even though the model is still 57.
    v2.infCTe.versao = 2.0;
    v2.ide.forPag = TpcteFormaPagamento::fpAPagar;
    v2.ide.toma03.toma = TpcteTomador::tmDestinatario;
    const TRelatorioPreparado antigo = Montar(v2, dacte);
    EXPECT_EQ(TextoDoObjeto(antigo, QStringLiteral("rlLabel28")), QStringLiteral("TOMADOR DO SERVIÇO"));
    EXPECT_EQ(TextoDoObjeto(antigo, QStringLiteral("rllTomaServico")), QStringLiteral("DESTINATARIO"));
    EXPECT_EQ(TextoDoObjeto(antigo, QStringLiteral("rllFormaPagamento")), QStringLiteral("A PAGAR"));
    // toma03 still says recipient; once toma4 is filled it has to win, and the box shows OUTROS.
    v2.ide.toma4.xNome = QStringLiteral("OUTRO TOMADOR");
    v2.ide.toma4.toma = TpcteTomador::tmOutros;
    EXPECT_EQ(TextoDoObjeto(Montar(v2, dacte), QStringLiteral("rllTomaServico")), QStringLiteral("OUTROS"));
}

TEST_F(DACTe, QuadroDoProtocoloPelaFormaDeEmissao)
{
    // The box depends on the form of issue and the status together. An authorised FS-DA shows its
    // protocol like a normal document, but a DPEC keeps the contingency bar code even with status
    // 100.
    struct Caso {
        TDoxTipoEmissao tpEmis;
        int cStat;
        QString descricao;
        bool contingencia;  // código de barras dos dados da contingência
    };
    const std::vector<Caso> casos = {
        {TDoxTipoEmissao::teNormal, 100, QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"), false},
        {TDoxTipoEmissao::teNormal, 101, QStringLiteral("PROTOCOLO DE HOMOLOGAÇÃO DE CANCELAMENTO"), false},
        {TDoxTipoEmissao::teSVCSP, 110, QStringLiteral("PROTOCOLO DE DENEGAÇÃO DE USO"), false},
        {TDoxTipoEmissao::teNormal, 0, QStringLiteral("N. PROTOCOLO"), false},
        {TDoxTipoEmissao::teFSDA, 0, QStringLiteral("DADOS DO CT-E"), true},
        {TDoxTipoEmissao::teFSDA, 100, QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"), false},
        {TDoxTipoEmissao::teDPEC, 100, QStringLiteral("DADOS DO CT-E"), true},
    };
    for (const Caso& caso : casos) {
        TCTe c;
        MontarCTe(c);
        c.ide.tpEmis = caso.tpEmis;
        c.procCTe.cStat = caso.cStat;
        // MontarCTe fills in a protocol and a receipt time. Without clearing them, the document
        // with status 0 would still have something to print in the box.
        if (caso.cStat == 0) {
            c.procCTe.nProt.clear();
            c.procCTe.dhRecbto = QDateTime();
        }
        const TRelatorioPreparado r = Montar(c, dacte);
        const QString nome = QStringLiteral("%1/%2").arg(int(caso.tpEmis)).arg(caso.cStat);
        EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllDescricao")), caso.descricao) << nome.toStdString();
        const TItemPreparado* barras = ObjetoPorNome(r, QStringLiteral("RLBarcode1"));
        EXPECT_EQ(barras != nullptr, caso.contingencia) << nome.toStdString();
        // The bar code and this text take turns in the same box: exactly one of them must be
        // present.
        EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("rllVariavel1")) == nullptr, caso.contingencia) << nome.toStdString();
        if (caso.contingencia) {
            // The comparison above does not stop the test when it fails, so this one prevents a
            // null pointer from being dereferenced below.
            ASSERT_NE(barras, nullptr);
            // The contingency data appear twice, as bars and as readable text in groups, and both
            // must come from the same key.
            EXPECT_EQ(barras->Texto, TDoxCTe::GerarChaveContingencia(c));
            EXPECT_EQ(TextoDoObjeto(r, QStringLiteral("rllProtocolo")), FormatarChaveAcesso(barras->Texto));
        } else if (caso.cStat == 0) {
            EXPECT_TRUE(TextoDoObjeto(r, QStringLiteral("rllProtocolo")).isEmpty()) << nome.toStdString();
        }
    }
}

// ---------------------------------------------------------------------------
// PDF de verdade

TEST_F(DACTe, PDFGravadoComTituloETextosDoCabecalho)
{
    TCTe& c = Carregar(123);
    // Changed after loading; it takes effect because c refers to the document in the component's
    // list.
    c.ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
    dacte.ImprimirDACTEPDF();
    const QString arquivo = dacte.ArquivoPDF();
    ASSERT_TRUE(QFile::exists(arquivo));
    GuardaParaVer(arquivo, QStringLiteral("dacte-retrato.pdf"));
    const QString info = InfoPDF(arquivo);
    // The run of blanks after the label is part of the comparison, so the test depends on the
    // exact output format of the tool that reads the PDF.
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           DACTE - Conhecimento nº 000.000.123"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Keywords:        Número:000.000.123; Data de emissão: 10/03/2024")))
        << info.toStdString();
    const QString texto = TextoPDF(arquivo);
    QString faltou;
    // Checks the order in which the texts come out of the file as well as their presence. On
    // failure the message shows the missing piece and the whole extracted text.
    EXPECT_TRUE(EmOrdem(texto,
        {QStringLiteral("TRANSPORTADORA TESTE LTDA"), QStringLiteral("DACTE"), QStringLiteral("RODOVIÁRIO"),
            QStringLiteral("000.000.123"), FormatarChaveAcesso(ChaveCTe(123)), QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"),
            QStringLiteral("135240000012345")},
        &faltou))
        << faltou.toStdString() << "\n" << texto.toStdString();

    // Um CT-e OS em FS-DA sem autorização, para ver a olho.
    TCTe os;
    MontarCTe(os, 77, 67);
    os.ide.tpEmis = TDoxTipoEmissao::teFSDA;
    // Status, protocol and receipt time are all undone, so that the contingency box is chosen over
    // the protocol.
    os.procCTe.cStat = 0;
    os.procCTe.nProt.clear();
    os.procCTe.dhRecbto = QDateTime();
    os.infCTeSupl.qrCodCTe.clear();
    os.toma.CNPJCPF = QStringLiteral("11222333000181");
    os.toma.enderToma.UF = QStringLiteral("SP");
    dacte.ImprimirDACTEPDF(&os);
    ASSERT_TRUE(QFile::exists(dacte.ArquivoPDF()));
    GuardaParaVer(dacte.ArquivoPDF(), QStringLiteral("dacte-os-fsda.pdf"));
    EXPECT_TRUE(TextoPDF(dacte.ArquivoPDF()).contains(QStringLiteral("DADOS DO CT-E")));
}

TEST_F(DACTe, BandasDeRodapeNoPeDaPrimeiraPaginaEOCabecalhoEmTodas)
{
    TCTe c;
    MontarCTe(c);
    dacte.SetMargemSuperior(10);
    dacte.SetMargemInferior(10);
    TfrmDACTeCanhotoNoRodape form(dacte, c);
    const TRelatorioPreparado r = form.Preparar();
    ASSERT_EQ(r.TotalPaginas(), 2);
    // The usable height is that of an A4 sheet less the two 10 mm margins, 277 mm. The cut line
    // takes 12 px and the stub 72, so they start 84 and 72 px above the bottom, and the stub ends
    // exactly at the margin.
    const double util = MmParaPx(297 - 20);
    QStringList bandas;
    // The name comparison keeps the bands numbered 01 and 02; the cut line has no number and needs
    // its own branch. Any bar code stub that got printed would be listed too, which is why the
    // test form suppresses them. Page 2 must contribute only the header.
    for (const TBandaImpressaDACTe& b : form.BandasImpressas())
        if (b.Nome.startsWith(QLatin1String("rlb_0")) && b.Nome < QLatin1String("rlb_03"))  // cabeçalho e canhoto
            bandas << QStringLiteral("%1:%2@%3").arg(b.Pagina).arg(b.Nome).arg(qRound(b.Topo));
        else if (b.Nome == QLatin1String("rlb_DivisaoRecibo"))
            bandas << QStringLiteral("%1:%2@%3").arg(b.Pagina).arg(b.Nome).arg(qRound(b.Topo));
    EXPECT_EQ(bandas, (QStringList{QStringLiteral("1:rlb_02_Cabecalho@0"),
                          QStringLiteral("1:rlb_DivisaoRecibo@%1").arg(qRound(util - 84)),
                          QStringLiteral("1:rlb_01_Recibo@%1").arg(qRound(util - 72)), QStringLiteral("2:rlb_02_Cabecalho@0")}));
}

TEST_F(DACTe, SemImpressoraViraPDFComOAviso)
{
    Carregar(123);
    // Must exist before printing and stay in scope until the check, because the notices are read
    // from it.
    TSemImpressora sem;
    dacte.ImprimirDACTE();
    ConfereImpressoSemImpressora(TSemImpressora::PDFs(), sem.Avisos, {FormatarChaveAcesso(ChaveCTe(123))});
    // The report has to become a file instead of reaching the fixture's print hook.
    EXPECT_TRUE(Trabalhos.empty());
}

// Sem impressora, o nome do PDF diz o tipo e o número: o CT-e OS não sai
// com o nome de um CT-e.
TEST_F(DACTe, SemImpressoraOPDFTemOTipoEONumeroNoNome)
{
    struct Caso {
        int modelo;
        const char* comeco;
    };
    for (const Caso& c : {Caso{57, "CT-e-000-000-123-"}, Caso{67, "CT-e-OS-000-000-123-"}}) {
        SCOPED_TRACE(c.modelo);
        // The count of exactly one PDF below holds only if the folder is emptied in each round, as
        // both cases save to the same place.
        QDir(SaidaImpressao::PastaImpressos()).removeRecursively();
        // The fixture's list lasts through both rounds. Without this the second job would hold two
        // documents and be named after the first, a model 57.
        comp.Conhecimentos().Clear();
        Carregar(123, c.modelo);
        TSemImpressora sem;
        dacte.ImprimirDACTE();
        const QStringList pdfs = TSemImpressora::PDFs();
        ASSERT_EQ(pdfs.size(), 1);
        const QString nome = QFileInfo(pdfs.first()).fileName();
        // Only the beginning is compared, since the name goes on after the last hyphen. The two
        // prefixes differ right after CT-e-, so a model 67 file cannot pass for a model 57 one.
        EXPECT_TRUE(nome.startsWith(QString::fromLatin1(c.comeco))) << nome.toStdString();
    }
}

}  // namespace dac_te_retrato_test
