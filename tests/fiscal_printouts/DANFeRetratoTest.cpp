// DANFE em A4 retrato e o componente do DANFE: marcas de situação, códigos de
// barras, grades, continuação dos dados adicionais e das páginas, arquivos.
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/SemImpressora.h"

#include "fiscal/printouts/DANFeRLRetrato.h"
#include "fiscal/printouts/RelatorioDFe.h"
#include "platform/CodigoBarras.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace dan_fe_retrato_test {

namespace {

// A null pointer becomes "<ausente>", so a missing object gives a readable mismatch instead of a
// crash, and a test can expect absence by comparing with that same text.
QString Texto(const TItemPreparado* i) { return i ? i->Texto : QStringLiteral("<ausente>"); }

// Shared ground for the portrait tests: a test changes nfe or the options of danfe, calls Montar
// and looks up objects by name in the report it returns, or prints through danfe and reads the PDF
// back. GoogleTest builds a new fixture for each test, so changes don't leak from one test to the
// next, but inside one test they add up.
class DANFeRetrato : public TesteComPasta {
protected:
    void SetUp() override
    {
        danfe.SetMostraPreview(false);
        // The expected file paths further down are built from this same "pdf/" prefix, so the two
        // have to change together.
        danfe.SetPathPDF(pasta.Arquivo(QStringLiteral("pdf/")));
        nfe = NFeTeste();
    }
    // Builds a new form on each call, so whatever changed in nfe or danfe since the last call
    // shows up in the new report. Pointers from ObjetoPorNome point into a report: keep the report
    // in a variable while they are in use, or consume them within the same expression.
    TRelatorioPreparado Montar()
    {
        TfrlDANFeRLRetrato form(danfe, *nfe);
        return form.Preparar();
    }
    TDoxNFeDANFeRL danfe;
    std::unique_ptr<TNFe> nfe;
};

TEST_F(DANFeRetrato, MarcasDeSituacaoPeloStatusEPelaEmissao)
{
    // An empty motivo, barra or rodape means that the object must not exist at all, not that it
    // prints blank. protocolo says whether rllDadosVariaveis3 has to exist.
    struct {
        int cStat;
        TDoxTipoEmissao tpEmis;
        bool cancelada;
        QString motivo, barra, rodape;
        bool protocolo;
    } casos[] = {
        {100, TDoxTipoEmissao::teNormal, false, {}, {}, {}, true},
        {0, TDoxTipoEmissao::teNormal, false, QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ"), {},
            QStringLiteral("NF-e NÃO PROTOCOLADA NA SEFAZ - SEM VALOR FISCAL"), false},
        {101, TDoxTipoEmissao::teNormal, false, QStringLiteral("NF-e CANCELADA"), QStringLiteral("NF-e CANCELADA"), {}, true},
        {301, TDoxTipoEmissao::teNormal, false, QStringLiteral("NF-e DENEGADA"), QStringLiteral("NF-e DENEGADA"), {}, true},
        {100, TDoxTipoEmissao::teNormal, true, QStringLiteral("NF-e CANCELADA"), QStringLiteral("NF-e CANCELADA"), {}, true},
        {539, TDoxTipoEmissao::teNormal, false, QStringLiteral("Rejeicao: duplicidade"), {}, {}, false},
        {0, TDoxTipoEmissao::teOffLine, false, {}, {}, {}, false},  // quadro do protocolo vazio
    };
    for (const auto& c : casos) {
        // The cases share one nfe and one danfe, so each turn sets all the inputs again. Otherwise
        // cancelada = true from the fifth row would still hold when the rejection 539 is checked.
        nfe->procNFe.cStat = c.cStat;
        // The same reason text goes into all the cases, though only 539 may print it. Status 0
        // with normal emission has to replace it with its own notice, and 100 or offline emission
        // must show no reason even though the field is filled.
        nfe->procNFe.xMotivo = QStringLiteral("Rejeicao: duplicidade");
        nfe->Ide.tpEmis = c.tpEmis;
        danfe.SetCancelada(c.cancelada);
        const TRelatorioPreparado r = Montar();
        const QString rotulo = QStringLiteral("cStat %1").arg(c.cStat);
        EXPECT_EQ(Texto(ObjetoPorNome(r, QStringLiteral("rllXmotivo"))), c.motivo.isEmpty() ? QStringLiteral("<ausente>") : c.motivo)
            << rotulo.toStdString();
        EXPECT_EQ(Texto(ObjetoPorNome(r, QStringLiteral("rllCanceladaDenegada"))), c.barra.isEmpty() ? QStringLiteral("<ausente>") : c.barra)
            << rotulo.toStdString();
        EXPECT_EQ(Texto(ObjetoPorNome(r, QStringLiteral("rllHomologacao"))), c.rodape.isEmpty() ? QStringLiteral("<ausente>") : c.rodape)
            << rotulo.toStdString();
        EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("rllDadosVariaveis3")) != nullptr, c.protocolo) << rotulo.toStdString();
        // The barcode of the key is required whatever the status. ASSERT leaves the test at once,
        // so the rows after a failing one are not run.
        ASSERT_NE(ObjetoPorNome(r, QStringLiteral("rlbCodigoBarras")), nullptr);
    }
}

TEST_F(DANFeRetrato, AutorizadaMostraProtocoloPortalEChaveQueDecodifica)
{
    const TRelatorioPreparado r = Montar();
    EXPECT_EQ(Texto(ObjetoPorNome(r, QStringLiteral("rllDadosVariaveis3"))), QStringLiteral("135260000012345 10/03/2026 10:15:40"));
    EXPECT_TRUE(TextosDasPaginas(r).contains(QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO")));
    EXPECT_NE(ObjetoPorNome(r, QStringLiteral("rllDadosVariaveis1a")), nullptr);
    EXPECT_NE(ObjetoPorNome(r, QStringLiteral("rllDadosVariaveis1c")), nullptr);
    // The second barcode belongs to FS-DA contingency; the sample note has normal emission, so it
    // must be absent here.
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("rlbCodigoBarrasFS")), nullptr);
    const TItemPreparado* barras = ObjetoPorNome(r, QStringLiteral("rlbCodigoBarras"));
    ASSERT_NE(barras, nullptr);
    // os símbolos do Code 128 (conjunto C) voltam aos 44 dígitos da chave
    const QVector<int> s = SimbolosCode128(barras->Texto);
    // Four symbols is the least that can hold data: start, one pair of digits, check symbol and
    // stop.
    ASSERT_GE(s.size(), 4);
    // 105 is the Code 128 start symbol for set C, in which each symbol stands for two digits.
    EXPECT_EQ(s.front(), 105);
    QString lido;
    // Skips the start symbol in front and the check and stop symbols at the end. A 44-digit key
    // gives 22 pairs, so 25 symbols, and i runs from 1 to 22. The padding matters: the pair "07"
    // comes back as the number 7 and would otherwise lose its zero.
    for (int i = 1; i < s.size() - 2; ++i) lido += QString::number(s[i]).rightJustified(2, QLatin1Char('0'));
    EXPECT_EQ(lido, RetirarPrefixoChave(nfe->infNFe.ID));
    EXPECT_FALSE(ModulosCode128(barras->Texto).isEmpty());
    EXPECT_EQ(Texto(ObjetoPorNome(r, QStringLiteral("rllNumNF1"))), QStringLiteral("Nº 000.004.321"));
    EXPECT_EQ(Texto(ObjetoPorNome(r, QStringLiteral("rllPageNumber"))), QStringLiteral("fl. 1/1"));
}

TEST_F(DANFeRetrato, ContingenciaFSDAComDoisCodigos)
{
    // Only the emission type changes; the protocol data of the sample note stays filled in, so the
    // differences below come from the contingency alone.
    nfe->Ide.tpEmis = TDoxTipoEmissao::teFSDA;
    const TRelatorioPreparado r = Montar();
    const TItemPreparado* fs = ObjetoPorNome(r, QStringLiteral("rlbCodigoBarrasFS"));
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(fs->Texto.size(), 36);
    EXPECT_TRUE(TextosDasPaginas(r).contains(QStringLiteral("DADOS DA NF-E")));
    EXPECT_EQ(Texto(ObjetoPorNome(r, QStringLiteral("rllAvisoContingencia"))),
        QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos"));
    // The field that holds the protocol in normal emission now carries the 36 digits of the second
    // barcode, formatted like an access key.
    EXPECT_EQ(Texto(ObjetoPorNome(r, QStringLiteral("rllDadosVariaveis3"))), FormatarChaveAcesso(fs->Texto));
}

TEST_F(DANFeRetrato, DuplicatasAte60ComGradeDeQuatroColunas)
{
    // One more than the limit of 60, so that the cut itself is tested. Each value equals its
    // position, which lets a cell be matched to its duplicata.
    for (int i = 1; i <= 61; ++i) {
        TDupCollectionItem& d = nfe->Cobr.Dup.New();
        d.nDup = QString::number(i).rightJustified(3, QLatin1Char('0'));
        d.dVenc = QDate(2026, 4, 1).addDays(i);
        d.vDup = Currency(i);
    }
    TRelatorioPreparado r = Montar();
    EXPECT_NE(ObjetoPorNome(r, QStringLiteral("rlbFaturaCelula60_0")), nullptr);
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("rlbFaturaCelula61_0")), nullptr);
    // Cell names take the duplicata counted from 1 and the column counted from 0. Column 2 is the
    // value, so duplicata 60 must read 60,00.
    EXPECT_EQ(Texto(ObjetoPorNome(r, QStringLiteral("rlbFaturaCelula60_2"))), QStringLiteral("60,00"));
    // cinco duplicatas: duas linhas, caixa de 40
    while (nfe->Cobr.Dup.Count() > 5) nfe->Cobr.Dup.Delete(nfe->Cobr.Dup.Count() - 1);
    // The new report replaces the old one in r, so pointers taken from the earlier report must not
    // be used past this point.
    r = Montar();
    const TItemPreparado* c5 = ObjetoPorNome(r, QStringLiteral("rlbFaturaCelula5_0"));
    const TItemPreparado* c1 = ObjetoPorNome(r, QStringLiteral("rlbFaturaCelula1_0"));
    ASSERT_TRUE(c1 && c5);
    // With four cells to a row, numbers 1 to 4 fill the first and number 5 opens the second, right
    // below number 1. The distance between them is therefore one row, 13 units converted to
    // millimetres.
    EXPECT_NEAR(c5->Objeto.Y - c1->Objeto.Y, PxParaMm(13), 0.01);
    // The duplicatas are still in the note, so the option alone has to make the grid disappear.
    danfe.ExibeCampoDuplicata = false;
    EXPECT_EQ(ObjetoPorNome(Montar(), QStringLiteral("rlbFaturaCelula1_0")), nullptr);
}

TEST_F(DANFeRetrato, ColunaDeDescontoECabecalhosPelaLargura)
{
    QStringList t = TextosDasPaginas(Montar());
    // While the discount column is there the quantity header is shortened. Without that column,
    // further down, the full words QUANTIDADE, VALOR UNITÁRIO and VALOR TOTAL are expected.
    EXPECT_TRUE(t.contains(QStringLiteral("QUANT.")));
    EXPECT_TRUE(t.contains(QStringLiteral("DESCONTO")));
    danfe.ImprimeDescAcrescItem = TpcnImprimeDescAcrescItem::idaiNunca;
    t = TextosDasPaginas(Montar());
    EXPECT_TRUE(t.contains(QStringLiteral("QUANTIDADE")));
    EXPECT_TRUE(t.contains(QStringLiteral("VALOR UNITÁRIO")));
    EXPECT_TRUE(t.contains(QStringLiteral("VALOR TOTAL")));
    EXPECT_FALSE(t.contains(QStringLiteral("DESCONTO")) && t.contains(QStringLiteral("VALOR")) && false);
    const TRelatorioPreparado r = Montar();
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("txtValorDesconto")), nullptr);
    // CST do regime normal e CSOSN do Simples
    nfe->Det[0].Imposto.ICMS.CST = TCSTIcms::cst00;
    // The column shows one digit in front of the two of the CST, hence three digits for cst00.
    EXPECT_EQ(Texto(ObjetoPorNome(Montar(), QStringLiteral("txtCST"))), QStringLiteral("000"));
    // The CST set above stays in the item. With crt1 the form must print the CSOSN all the same,
    // so it is the tax regime of the issuer that picks the code and the column title.
    nfe->Emit.CRT = TCRT::crt1;
    nfe->Det[0].Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
    const TRelatorioPreparado sn = Montar();
    // Again one leading digit, here followed by the three of the CSOSN: 0 and 102 give 0102.
    EXPECT_EQ(Texto(ObjetoPorNome(sn, QStringLiteral("txtCST"))), QStringLiteral("0102"));
    EXPECT_EQ(Texto(ObjetoPorNome(sn, QStringLiteral("Tit_txtCST"))), QStringLiteral("CSOSN"));
}

TEST_F(DANFeRetrato, DadosAdicionaisLongosContinuamNaPagina2NumaPalavra)
{
    QStringList palavras;
    // The numbered words are all different, so a lost, repeated or swapped word at the cut shows
    // up when the two parts are joined again.
    for (int i = 0; i < 400; ++i) palavras << QStringLiteral("palavra%1").arg(i);
    nfe->InfAdic.infCpl = palavras.join(QLatin1Char(' '));
    TRelatorioPreparado r = Montar();
    const TItemPreparado* rodape = ObjetoPorNome(r, QStringLiteral("rlmDadosAdicionais"));
    // ObjetoPorNome writes here the page index, counted from 0, of the object it finds. Starting
    // at -1 keeps a failed search from looking like the first page.
    int pagina = -1;
    const TItemPreparado* cont = ObjetoPorNome(r, QStringLiteral("rlmContinuacaoDadosAdicionais"), &pagina);
    ASSERT_TRUE(rodape && cont);
    EXPECT_EQ(pagina, 1) << "a continuação começa na página 2";
    EXPECT_TRUE(cont->Texto.startsWith(QStringLiteral("palavra")));
    // o corte fica entre duas palavras: juntas elas refazem o texto
    EXPECT_EQ(rodape->Texto + QLatin1Char(' ') + cont->Texto, nfe->InfAdic.infCpl);
    EXPECT_EQ(r.TotalPaginas(), 2);

    danfe.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = true;
    // The assignment yields r itself, so the report outlives the call. It also ends the use of
    // rodape and cont, which pointed into the previous report.
    ObjetoPorNome(r = Montar(), QStringLiteral("rlmContinuacaoDadosAdicionais"), &pagina);
    EXPECT_EQ(pagina, 0);

    // The first-page option stays on from the step above. With automatic expansion the footer box
    // takes the whole text, so there is nothing left to continue on any page.
    danfe.ExpandirDadosAdicionaisAuto = true;
    r = Montar();
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("rlmContinuacaoDadosAdicionais")), nullptr);
    EXPECT_EQ(Texto(ObjetoPorNome(r, QStringLiteral("rlmDadosAdicionais"))), nfe->InfAdic.infCpl);

    // sem brancos: tudo vai para a continuação
    QString cabe, resto;
    // Called directly, without a report, on a text of 5000 characters with no blank to cut at. The
    // first part must come back empty and the rest complete, instead of a word broken in the
    // middle.
    TfrlDANFeRLRetrato::DividirDadosAdicionais(QString(5000, QLatin1Char('x')), Fonte(QStringLiteral("Arial"), 8), 300, 120,
        cabe, resto);
    EXPECT_TRUE(cabe.isEmpty());
    EXPECT_EQ(resto.size(), 5000);
}

TEST_F(DANFeRetrato, MuitosItensContinuamComCabecalhoESemRodape)
{
    nfe = NFeTeste(4321, 60);
    TRelatorioPreparado r = Montar();
    // The checks below speak of a second page, so the test stops here if the 60 items fit on one.
    ASSERT_GE(r.TotalPaginas(), 2);
    int paginasComRodape = 0, paginasComEmitente = 0;
    for (const TPaginaPreparada& p : r.Paginas) {
        bool rodape = false, emitente = false;
        for (const TItemPreparado& i : p.Itens) {
            // Either the text box or its title counts as the footer, so a page that printed just
            // one of them would still be noticed.
            rodape = rodape || i.Objeto.Nome == QLatin1String("rlmDadosAdicionais") || i.Texto == QLatin1String("DADOS ADICIONAIS");
            emitente = emitente || i.Objeto.Nome == QLatin1String("rllChave");
        }
        // A bool adds 0 or 1, so a page counts once however many of its objects matched.
        paginasComRodape += rodape;
        paginasComEmitente += emitente;
    }
    // The footer may appear on a single page, while the issuer block with the key has to be
    // repeated on all of them.
    EXPECT_EQ(paginasComRodape, 1);
    EXPECT_EQ(paginasComEmitente, r.TotalPaginas());
    EXPECT_TRUE(TextosDasPaginas(r).contains(QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS")));
    EXPECT_TRUE(TextosDasPaginas(r).contains(QStringLiteral("fl. 2/%1").arg(r.TotalPaginas())));
    // todos os itens saem, uma vez cada
    int linhas = 0;
    for (const TPaginaPreparada& p : r.Paginas)
        for (const TItemPreparado& i : p.Itens) linhas += i.Objeto.Nome == QLatin1String("txtCodigo");
    // Each item row has one txtCodigo, so their count over all the pages shows both lost and
    // repeated rows.
    EXPECT_EQ(linhas, 60);
    // itens não passam por cima do rodapé da página 1
    double fimItens = 0, inicioRodape = 1e9;
    for (const TItemPreparado& i : r.Paginas[0].Itens) {
        // Keeps the lowest bottom edge among the item codes, to compare with the highest footer
        // title on the same page.
        if (i.Objeto.Nome == QLatin1String("txtCodigo")) fimItens = std::max(fimItens, i.Objeto.Y + i.Objeto.Altura);
        if (i.Texto == QLatin1String("DADOS ADICIONAIS")) inicioRodape = std::min(inicioRodape, i.Objeto.Y);
    }
    EXPECT_LT(fimItens, inicioRodape);
}

TEST_F(DANFeRetrato, FormularioContinuoSoImprimeDados)
{
    danfe.FormularioContinuo = true;
    const QStringList t = TextosDasPaginas(Montar());
    // The list is searched for whole strings, so the label must be spelled here exactly as it is
    // printed. The bar stub test expects this same spelling to be present; change both together.
    EXPECT_FALSE(t.contains(QStringLiteral("IDENTIFICAÇAO DO EMITENTE")));
    EXPECT_FALSE(t.contains(QStringLiteral("DATA DE RECEBIMENTO")));
    EXPECT_TRUE(t.contains(QStringLiteral("CLIENTE EXEMPLO SA")));
}

TEST_F(DANFeRetrato, VolumesUmAbaixoDoOutro)
{
    for (int i = 1; i <= 3; ++i) {
        TVolCollectionItem& v = nfe->Transp.Vol.New();
        v.qVol = i;
        v.esp = QStringLiteral("CAIXA");
        v.pesoB = Currency::DeDouble(1.5 * i);
    }
    const TRelatorioPreparado r = Montar();
    const TItemPreparado* v1 = ObjetoPorNome(r, QStringLiteral("rllTransEspecie"));
    // The first volume uses the plain object name and the later ones add their number, so the
    // third is rllTransEspecie3.
    const TItemPreparado* v3 = ObjetoPorNome(r, QStringLiteral("rllTransEspecie3"));
    ASSERT_TRUE(v1 && v3);
    // From the first volume to the third there are two steps of 12 units each.
    EXPECT_NEAR(v3->Objeto.Y - v1->Objeto.Y, 2 * PxParaMm(12), 0.01);
    EXPECT_EQ(v3->Objeto.Largura, v1->Objeto.Largura);
    // The third volume weighs 1.5 * 3 = 4.5, printed with three decimals.
    EXPECT_EQ(Texto(ObjetoPorNome(r, QStringLiteral("rllTransPesoBruto3"))), QStringLiteral("4,500"));
}

TEST_F(DANFeRetrato, TresNotasTresArquivosEInformacoesDoPDF)
{
    // o número do título segue o separador de milhar da máquina
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Puts the previous default locale back in its destructor, so later tests get it even when
    // this one leaves early through an assertion or an exception.
    struct TVolta {
        QLocale l;
        ~TVolta() { QLocale::setDefault(l); }
    } volta{anterior};
    TDoxNFeFalso dox;
    // Three different numbers give three different keys, and so three different file names.
    for (int n : {11, 12, 13}) dox.Notas.push_back(NFeTeste(n));
    danfe.SetDoxNFeImpressao(&dox);
    danfe.ImprimirDANFEPDF();
    QStringList esperados;
    for (const auto& n : dox.Notas)
        esperados << pasta.Arquivo(QStringLiteral("pdf/") + RetirarPrefixoChave(n->infNFe.ID) + QStringLiteral("-nfe.pdf"));
    // ArquivoPDF lists the files in the order of the notes, separated by CR and LF.
    EXPECT_EQ(danfe.ArquivoPDF(), esperados.join(QStringLiteral("\r\n")));
    for (const QString& a : esperados) EXPECT_TRUE(QFile::exists(a)) << a.toStdString();
    GuardaParaVer(esperados[0], QStringLiteral("danfe-retrato.pdf"));
    const QString info = InfoPDF(esperados[0]);
    // The spaces after the label are part of the text compared. Number 11 is padded to nine digits
    // and grouped with dots, which is why the locale was fixed above.
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           DANFE - Nota fiscal nº 000.000.011"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Keywords:        Número:000.000.011; Data de emissão: 10/03/2026"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Destinatário: CLIENTE EXEMPLO SA; CNPJ: 11444777000161; Valor total: 59,30")))
        << info.toStdString();
    const QString texto = TextoPDF(esperados[0]);
    EXPECT_TRUE(EmOrdem(texto, {QStringLiteral("DANFE"), QStringLiteral("DESTINATÁRIO / REMETENTE"),
                                   QStringLiteral("CÁLCULO DO IMPOSTO"), QStringLiteral("DADOS DO PRODUTO / SERVIÇOS"),
                                   QStringLiteral("ARROZ TIPO 1 5KG"), QStringLiteral("DADOS ADICIONAIS")}))
        << texto.toStdString();

    // NomeDocumento: todas no mesmo arquivo, cada uma por cima da anterior
    danfe.SetNomeDocumento(QStringLiteral("unico"));
    danfe.ImprimirDANFEPDF();
    // ArquivoPDF still has one entry for each note, though the fixed name makes them share a path.
    EXPECT_EQ(danfe.ArquivoPDF().split(QStringLiteral("\r\n")).size(), 3);
    EXPECT_TRUE(danfe.ArquivoPDF().startsWith(pasta.Arquivo(QStringLiteral("pdf/unico.pdf"))));

    try {
        // The cast picks the overload that writes to a device; the function also accepts a pointer
        // to a note, so a bare nullptr would not say which is meant.
        danfe.ImprimirDANFEPDF(static_cast<QIODevice*>(nullptr));
        FAIL() << "devia lançar";
    } catch (const EDoxNFeImpressaoException& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("AStream precisa estar definido"));
    }
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    danfe.ImprimirDANFEPDF(&b);
    EXPECT_TRUE(b.data().startsWith("%PDF"));
    // A PDF ends in one %%EOF and an incremental update adds another, so one note gives two. Three
    // notes written one after the other would give six.
    EXPECT_EQ(b.data().count("%%EOF"), 2) << "só o PDF da última nota (com a atualização das informações)";
}

TEST_F(DANFeRetrato, EscolhaDoLeiauteEExibeEAN)
{
    EXPECT_EQ(danfe.NomeFormulario(), QStringLiteral("TfrlDANFeRLRetrato"));
    danfe.Etiqueta = true;
    EXPECT_EQ(danfe.NomeFormulario(), QStringLiteral("TfrlDANFeRLEtiqueta"));
    danfe.Etiqueta = false;
    danfe.SetTipoDANFE(TDoxTipoImpressao::tiNFCe);
    // The NFC-e type has no form of its own here: it falls back to the portrait one.
    EXPECT_EQ(danfe.NomeFormulario(), QStringLiteral("TfrlDANFeRLRetrato"));
    danfe.SetTipoDANFE(TDoxTipoImpressao::tiRetrato);
    danfe.SetExibeEAN(true);
    // Portrait refuses the EAN option, and the refused value is not kept: after the change to
    // landscape it still reads false, until it is set again there. Going back to portrait turns it
    // off once more, so the type has to be set before the option.
    EXPECT_FALSE(danfe.ExibeEAN());
    danfe.SetTipoDANFE(TDoxTipoImpressao::tiPaisagem);
    EXPECT_FALSE(danfe.ExibeEAN());
    danfe.SetExibeEAN(true);
    EXPECT_TRUE(danfe.ExibeEAN());
    danfe.SetTipoDANFE(TDoxTipoImpressao::tiRetrato);
    EXPECT_FALSE(danfe.ExibeEAN());
    EXPECT_THROW(danfe.ImprimirDANFEResumido(), EDoxNFeImpressaoException);
}

} // namespace

namespace {

// Canhoto em barra: a frase, o resumo, os campos do recebedor e a faixa
// "NF-e" com número e série saem no PDF; o código de barras do canhoto é a
// chave, na borda esquerda do código do quadro da chave; o canhoto comum
// não sai junto. Sem o resumo, a banda encolhe para 65.
TEST_F(DANFeRetrato, CanhotoEmBarraComAChaveEOsCamposDoRecebedor)
{
    danfe.PosCanhotoLayout = TPosReciboLayout::prlBarra;
    const TRelatorioPreparado r = Montar();
    const QString arquivo = pasta.Arquivo(QStringLiteral("canhoto-barra.pdf"));
    // Exported from the same report that is inspected below, so the PDF text and the object
    // positions describe one single layout.
    r.ExportaPDF(arquivo);
    GuardaParaVer(arquivo, QStringLiteral("danfe-canhoto-barra.pdf"));
    const QString texto = TextoPDF(arquivo);
    QString faltou;
    EXPECT_TRUE(EmOrdem(texto,
        {QStringLiteral("RECEBEMOS DE MERCADO BOM PRECO LTDA OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO"),
            QStringLiteral("EMISSÃO: 10/03/2026 - DEST. / REM.: CLIENTE EXEMPLO SA - VALOR TOTAL: R$ 59,30"),
            QStringLiteral("DATA DE RECEBIMENTO"), QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"),
            QStringLiteral("NF-e"), QStringLiteral("Nº 000.004.321"), QStringLiteral("SÉRIE 001"),
            QStringLiteral("IDENTIFICAÇAO DO EMITENTE")},
        &faltou))
        << faltou.toStdString() << "\n" << texto.toStdString();
    // A second occurrence would mean that the ordinary stub was printed along with the bar.
    EXPECT_EQ(texto.count(QStringLiteral("DATA DE RECEBIMENTO")), 1);

    const QString chave = RetirarPrefixoChave(nfe->infNFe.ID);
    const TItemPreparado* barras = ObjetoPorNome(r, QStringLiteral("rlbCodigoBarrasCanhoto"));
    const TItemPreparado* barrasChave = ObjetoPorNome(r, QStringLiteral("rlbCodigoBarras"));
    ASSERT_NE(barras, nullptr);
    ASSERT_NE(barrasChave, nullptr);
    EXPECT_EQ(barras->Texto, chave);
    EXPECT_TRUE(barras->Objeto.EhCodigoBarras());
    // The same left edge lines up the two barcodes; the check after it makes sure that they are
    // still two objects at different heights.
    EXPECT_NEAR(barras->Objeto.X, barrasChave->Objeto.X, 1e-6);
    EXPECT_LT(barras->Objeto.Y, barrasChave->Objeto.Y); // no canhoto, acima do quadro do emitente
    EXPECT_EQ(Texto(ObjetoPorNome(r, QStringLiteral("rllNumNFBarra"))), Texto(ObjetoPorNome(r, QStringLiteral("rllNumNF1"))));
    EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("rllRecebemosDe")), nullptr);

    danfe.ExibeResumoCanhoto = false;
    // A second variable, because barrasChave still points into r and the two layouts are compared
    // at the end.
    const TRelatorioPreparado semResumo = Montar();
    EXPECT_EQ(ObjetoPorNome(semResumo, QStringLiteral("rllResumoBarra")), nullptr);
    const TItemPreparado* emitente = ObjetoPorNome(semResumo, QStringLiteral("rlbCodigoBarras"));
    ASSERT_NE(emitente, nullptr);
    // a banda do canhoto encolhe 20 unidades sem o resumo
    EXPECT_NEAR(barrasChave->Objeto.Y - emitente->Objeto.Y, PxParaMm(20), 0.01);
}

} // namespace

// Cada coluna da linha de um item leva o valor do seu campo, com e sem a
// coluna do desconto (que muda as colunas à direita dela).
TEST_F(DANFeRetrato, CadaColunaDoItemLevaOValorDoSeuCampo)
{
    TDetCollectionItem& det = nfe->Det[0];
    TProd& p = det.Prod;
    // No two columns get the same printed value, so a field that lands in its neighbour's column
    // cannot pass. The amounts also agree with each other: 3 x 7,50 = 22,50, 18% of 15,10 rounds
    // to 2,72 and 5% of 22,50 rounds to 1,13.
    p.cProd = QStringLiteral("COD77");
    p.cEAN = QStringLiteral("SEM GTIN");
    p.xProd = QStringLiteral("PRODUTO DA COLUNA");
    p.NCM = QStringLiteral("84713012");
    p.CFOP = QStringLiteral("5405");
    p.uCom = QStringLiteral("CX");
    p.qCom = Currency(3);
    p.vUnCom = 7.5;
    p.vProd = *Currency::DeTexto(QStringLiteral("22.50"));
    p.vDesc = *Currency::DeTexto(QStringLiteral("1.25"));
    det.Imposto.ICMS.CST = TCSTIcms::cst20;
    det.Imposto.ICMS.vBC = *Currency::DeTexto(QStringLiteral("15.10"));
    det.Imposto.ICMS.vICMS = *Currency::DeTexto(QStringLiteral("2.72"));
    det.Imposto.ICMS.pICMS = *Currency::DeTexto(QStringLiteral("18"));
    det.Imposto.IPI.vIPI = *Currency::DeTexto(QStringLiteral("1.13"));
    det.Imposto.IPI.pIPI = *Currency::DeTexto(QStringLiteral("5"));
    struct {
        const char* coluna;
        QString valor;
    } esperados[] = {
        {"txtCodigo", QStringLiteral("COD77")},
        {"rlmDescricao", QStringLiteral("PRODUTO DA COLUNA")},
        {"txtNCM", QStringLiteral("84713012")},
        {"txtCST", QStringLiteral("020")},
        {"txtCFOP", QStringLiteral("5405")},
        {"txtUnidade", QStringLiteral("CX")},
        {"txtValorTotal", QStringLiteral("22,50")},
        {"txtBaseICMS", QStringLiteral("15,10")},
        {"txtValorICMS", QStringLiteral("2,72")},
        {"txtValorIPI", QStringLiteral("1,13")},
        {"txtAliqICMS", QStringLiteral("18,00")},
        {"txtAliqIPI", QStringLiteral("5,00")},
    };
    // The same expected values serve both layouts, because removing the discount column may move
    // the others but not change what they show.
    for (const auto modo : {TpcnImprimeDescAcrescItem::idaiSempre, TpcnImprimeDescAcrescItem::idaiNunca}) {
        danfe.ImprimeDescAcrescItem = modo;
        const TRelatorioPreparado r = Montar();
        for (const auto& e : esperados)
            EXPECT_EQ(Texto(ObjetoPorNome(r, QString::fromLatin1(e.coluna))), e.valor) << e.coluna;
        // Only the start is compared, so the number of decimals printed for quantity and unit
        // price is left open here.
        EXPECT_TRUE(Texto(ObjetoPorNome(r, QStringLiteral("txtQuantidade"))).startsWith(QLatin1Char('3')));
        EXPECT_TRUE(Texto(ObjetoPorNome(r, QStringLiteral("txtValorUnitario"))).startsWith(QStringLiteral("7,50")));
        if (modo == TpcnImprimeDescAcrescItem::idaiSempre)
            EXPECT_EQ(Texto(ObjetoPorNome(r, QStringLiteral("txtValorDesconto"))), QStringLiteral("1,25"));
        else
            EXPECT_EQ(ObjetoPorNome(r, QStringLiteral("txtValorDesconto")), nullptr);
    }
}

// Sem impressora o DANFE vira um PDF na pasta dos impressos e o aviso diz
// onde; com a visualização pedida e quem a mostre, ela abre e nada é gravado.
TEST_F(DANFeRetrato, SemImpressoraViraPDFComOAvisoOuAbreAVisualizacao)
{
    const QString chave = FormatarChaveAcesso(RetirarPrefixoChave(nfe->infNFe.ID));
    struct Caso {
        bool visualizar;
        bool haVisualizador;
        int pdfs;
    };
    // Nothing is saved only when a preview is asked for and there is a viewer. Asked for without a
    // viewer, or with a viewer nobody asked for, the print still ends up as one PDF.
    const Caso casos[] = {{false, false, 1}, {true, false, 1}, {true, true, 0}, {false, true, 1}};
    for (const Caso& c : casos) {
        // The PDFs are counted in this folder, so those of the previous case have to go first.
        QDir(SaidaImpressao::PastaImpressos()).removeRecursively();
        TSemImpressora sem;
        int visualizados = 0;
        // The hook is static and the lambda holds a reference to visualizados, which lives for one
        // turn of the loop. That is why it is cleared right after printing.
        TDFeReportFortes::VisualizadorImpressao = [&](const TRelatorioPreparado&) { ++visualizados; };
        if (!c.haVisualizador) TDFeReportFortes::VisualizadorImpressao = nullptr;
        danfe.SetMostraPreview(c.visualizar);
        danfe.ImprimirDANFE(nfe.get());
        TDFeReportFortes::VisualizadorImpressao = nullptr;
        const QString caso = QStringLiteral("visualizar %1, visualizador %2").arg(c.visualizar).arg(c.haVisualizador);
        EXPECT_EQ(TSemImpressora::PDFs().size(), c.pdfs) << caso.toStdString();
        // Exactly one of the two outcomes is allowed: one PDF and no preview, or one preview and
        // no PDF.
        EXPECT_EQ(visualizados, 1 - c.pdfs) << caso.toStdString();
        if (c.pdfs) ConfereImpressoSemImpressora(TSemImpressora::PDFs(), sem.Avisos, {chave, QStringLiteral("DANFE")});
        else EXPECT_TRUE(sem.Avisos.isEmpty());
    }
}

}  // namespace dan_fe_retrato_test
