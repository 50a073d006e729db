// Rotinas comuns das impressões: nome do PDF, logotipo, ajustes de texto e a
// base das impressões (pasta do PDF, formatos de número).
#include "tests/support/PastaTemporaria.h"

#include "fiscal/printouts/DFeReportFortes.h"
#include "fiscal/engine/DoxDFeReport.h"
#include "fiscal/printouts/RelatorioDFe.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace ajudantes_relatorio_test {

namespace {

using TAjudantes = TesteComPasta;

// Marks share the blanks left after the text is trimmed and its marks are taken out. "A|B|C" at 8
// has three letters and five blanks for two marks: the first gets two and the last three, so the
// remainder falls to the right. Without a mark the blanks go to the end, as "ABC" at 6 shows, and
// " A|B " loses its outer blanks before the filling.
TEST(AjudantesRelatorio, PreencherTextoDistribuiBrancosNasMarcas)
{
    struct {
        QString texto;
        int n;
        QString esperado;
    } casos[] = {
        {QStringLiteral("A|B|C"), 8, QStringLiteral("A  B   C")},
        {QStringLiteral("A|B|C"), 5, QStringLiteral("A B C")},
        {QStringLiteral("ABC"), 6, QStringLiteral("ABC   ")},
        {QStringLiteral(" A|B "), 6, QStringLiteral("A    B")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TDFeReportFortes::PreencherTexto(c.texto, c.n), c.esperado) << c.texto.toStdString() << " " << c.n;
}

// Widths depend on the fonts installed on the machine, so the result is held between bounds
// instead of being compared with a fixed string.
TEST(AjudantesRelatorio, JustificarTextoFicaNaLarguraSemPassar)
{
    const TFonteRelatorio f = Fonte(QStringLiteral("Arial"), 9, true);
    const QString t = QStringLiteral("#|Cód|Descrição|Qtd");
    const QString r = TDFeReportFortes::JustificarTexto(t, 250, f);
    EXPECT_LT(LarguraTextoPx(r, f), 250);
    // The lower bound is loose on purpose: with one more blank the text must come within two
    // blanks of 250, which shows that the filling did not stop early.
    EXPECT_GE(LarguraTextoPx(r + QLatin1Char(' '), f), 250 - LarguraTextoPx(QStringLiteral("  "), f));
    EXPECT_TRUE(r.startsWith(QStringLiteral("#")));
    EXPECT_FALSE(r.contains(QLatin1Char('|')));
    // largura menor que o próprio texto: cada marca vira um branco
    EXPECT_EQ(TDFeReportFortes::JustificarTexto(t, 5, f), QStringLiteral("# Cód Descrição Qtd"));
}

// The search assumes that once the predicate becomes true it stays true for larger values. It
// returns the first true value, or the upper end when nothing below it is true: in 10..400 a limit
// of 5000 gives 400.
TEST(AjudantesRelatorio, PrimeiroQueAlcancaAchaOLimiteComPoucasPerguntas)
{
    // alcanca(n) = n >= limite; o esperado é o limite dentro de [de, ate]
    struct {
        int de, ate, limite, esperado;
    } casos[] = {
        {10, 400, 0, 10},    {10, 400, 10, 10},   {10, 400, 11, 11},   {10, 400, 17, 17},
        {10, 400, 257, 257}, {10, 400, 399, 399}, {10, 400, 400, 400}, {10, 400, 5000, 400},
        {21, 2021, 47, 47},  {21, 2021, 2020, 2020}, {5, 5, 0, 5},     {7, 8, 8, 8},
    };
    for (const auto& c : casos) {
        int perguntas = 0;
        // The upper end is the answer by elimination and must not be asked, hence the strict check
        // against it. For 5..5 that leaves no question at all, and for 7..8 only 7 may be asked.
        const int n = PrimeiroQueAlcanca(c.de, c.ate, [&](int k) {
            ++perguntas;
            EXPECT_GE(k, c.de);
            EXPECT_LT(k, c.ate);
            return k >= c.limite;
        });
        EXPECT_EQ(n, c.esperado) << c.de << ".." << c.ate << " limite " << c.limite;
        // saltos e metades: duas vezes o logaritmo da faixa, não uma pergunta por n
        EXPECT_LE(perguntas, 2 * 12 + 2) << c.de << ".." << c.ate << " limite " << c.limite;
    }
}

// JustificarTexto must give exactly the string of the slow loop below, so a change to its starting
// estimate or its search may alter the speed but not one blank of the result.
TEST(AjudantesRelatorio, JustificarTextoIgualAoDeUmBrancoPorVez)
{
    // O texto justificado é o mesmo que acrescentar um branco por vez até
    // alcançar a largura (a forma direta, aqui como referência).
    auto porBranco = [](const QString& texto, double largura, const TFonteRelatorio& f) {
        // The size counts the marks too, so filling to exactly that size turns each mark into one
        // blank. The loop starts one above it and gives up after 2000 extra positions, which keeps
        // it finite.
        int n = int(texto.size()) + 1;
        while (n < int(texto.size()) + 2001 &&
               LarguraTextoPx(TDFeReportFortes::PreencherTexto(texto, n), f) < largura)
            ++n;
        // The loop stops at the first length that reaches the width, so the answer is the one
        // before it. When the first try is already too wide this falls back to the original size,
        // with one blank for each mark.
        return TDFeReportFortes::PreencherTexto(texto, n - 1);
    };
    const TFonteRelatorio f9 = Fonte(QStringLiteral("Arial"), 9, true);
    const TFonteRelatorio f7 = Fonte(QStringLiteral("Courier New"), 7);
    // The three texts cover marks between words, marks at both ends and no mark at all, where the
    // blanks can only go to the right.
    const QString textos[] = {QStringLiteral("#|Cód|Descrição|Qtd|Un|Vl Unit.|Vl Total"), QStringLiteral("| 1,000|UN X 3,49|"),
                              QStringLiteral("SEM MARCAS")};
    // as larguras de sempre e uma varredura: a busca parte de uma estimativa
    // pela largura do branco e tem de achar o mesmo tamanho dos dois lados dela
    std::vector<double> larguras{5.0, 120.0, 250.0, 283.0, 700.0};
    // The sweep adds 53 widths, from 7.3 to 688.5, to the five fixed ones. With three texts and
    // two fonts that makes 348 comparisons.
    for (double l = 7.3; l < 700; l += 13.1) larguras.push_back(l);
    for (const QString& t : textos)
        for (const double largura : larguras)
            for (const TFonteRelatorio& f : {f9, f7})
                EXPECT_EQ(TDFeReportFortes::JustificarTexto(t, largura, f), porBranco(t, largura, f))
                    << t.toStdString() << " em " << largura;
}

// A legenda dos itens e a linha de um produto que se repete são as mesmas a
// cada DANFCe: medidas uma vez; outra largura, fonte ou texto mede de novo.
TEST(AjudantesRelatorio, JustificarTextoMedeUmaVezOMesmoTexto)
{
    // The ending keeps this text different from the header in the test above. The checks below
    // count new measurements, so a result already remembered for the same text, width and font
    // would spoil them.
    const QString legenda = QStringLiteral("#|Cód|Descrição|Qtd|Un|Vl Unit.|Vl Total|de novo");
    const TFonteRelatorio f9 = Fonte(QStringLiteral("Arial"), 9, true);
    const QString primeiro = TDFeReportFortes::JustificarTexto(legenda, 480, f9);
    // The counter is read after the first call, so the two repeats below must leave it where it
    // is. It is shared by the whole class, which is why only differences are compared and not
    // absolute values.
    const quint64 antes = TDFeReportFortes::TextosJustificadosMedidos();
    EXPECT_EQ(TDFeReportFortes::JustificarTexto(legenda, 480, f9), primeiro);
    EXPECT_EQ(TDFeReportFortes::JustificarTexto(legenda, 480, f9), primeiro);
    EXPECT_EQ(TDFeReportFortes::TextosJustificadosMedidos(), antes);
    TFonteRelatorio f9normal = f9;
    f9normal.Negrito = false;
    const struct {
        QString texto;
        double largura;
        TFonteRelatorio fonte;
    } outros[] = {{legenda, 520, f9}, {legenda, 480, f9normal}, {legenda + QStringLiteral("|x"), 480, f9}};
    for (const auto& o : outros) {
        const quint64 medidos = TDFeReportFortes::TextosJustificadosMedidos();
        const QString r = TDFeReportFortes::JustificarTexto(o.texto, o.largura, o.fonte);
        EXPECT_EQ(TDFeReportFortes::TextosJustificadosMedidos(), medidos + 1) << o.largura;
        // preenchido até perto da largura, sem passar dela
        EXPECT_LE(LarguraTextoPx(r, o.fonte), o.largura);
        EXPECT_GT(LarguraTextoPx(r, o.fonte), o.largura - 20);
    }
}

// The font is changed in place and only ever shrinks here: a width of 100000 leaves 13 untouched,
// while 200 reduces it without going under the given minimum of 5.
TEST(AjudantesRelatorio, AjustarTamanhoFonteNuncaAbaixoDeUm)
{
    TFonteRelatorio f = Fonte(QStringLiteral("Arial"), 13);
    const QString url = QStringLiteral("https://www.nfce.fazenda.sp.gov.br/consulta/muito/comprida");
    TDFeReportFortes::AjustarTamanhoFonte(f, url, 100000, 5);
    EXPECT_EQ(f.Tamanho, 13);
    TDFeReportFortes::AjustarTamanhoFonte(f, url, 200, 5);
    EXPECT_LT(f.Tamanho, 13);
    EXPECT_GE(f.Tamanho, 5);
    // The font arrives already reduced by the previous call. With a minimum of 0 and a width
    // nothing can fit, the reduction still ends at 1, so a size of zero is not produced.
    TDFeReportFortes::AjustarTamanhoFonte(f, url, 1, 0);
    EXPECT_EQ(f.Tamanho, 1);
}

// O endereço da consulta de cada DANFCe é o mesmo: a fonte ajustada a ele é
// medida uma vez, e outra fonte, texto ou largura mede de novo.
TEST(AjudantesRelatorio, AjustarTamanhoFonteMedeUmaVezOMesmoTexto)
{
    const QString url = QStringLiteral("https://www.nfce.fazenda.sp.gov.br/consulta/de/novo/comprida");
    // The font is taken by value because the adjustment overwrites its size. Each call therefore
    // starts from the original size, and the repeats below really ask the same question.
    auto ajusta = [](TFonteRelatorio f, const QString& texto, double largura) {
        TDFeReportFortes::AjustarTamanhoFonte(f, texto, largura, 5);
        return f.Tamanho;
    };
    const TFonteRelatorio f13 = Fonte(QStringLiteral("Arial"), 13);
    TFonteRelatorio negrito = f13;
    negrito.Negrito = true;
    const double primeiro = ajusta(f13, url, 230);
    const quint64 antes = TDFeReportFortes::MedidasAjusteFonte();
    EXPECT_EQ(ajusta(f13, url, 230), primeiro);
    EXPECT_EQ(ajusta(f13, url, 230), primeiro);
    EXPECT_EQ(TDFeReportFortes::MedidasAjusteFonte(), antes);
    // o que muda o resultado mede de novo, e dá o que a medida daria
    const struct {
        TFonteRelatorio fonte;
        QString texto;
        double largura;
    } outros[] = {{negrito, url, 230}, {f13, url + QStringLiteral("/mais"), 230}, {f13, url, 120},
                  {Fonte(QStringLiteral("Arial"), 11), url, 230}};
    for (const auto& o : outros) {
        const quint64 medidas = TDFeReportFortes::MedidasAjusteFonte();
        int esperado = int(o.fonte.Tamanho);
        TFonteRelatorio f = o.fonte;
        // This is the plain form of the adjustment: drop one point at a time while the text is too
        // wide and the size is above 5. If the text first fits at 9, the loop tries 13, 12, 11 and
        // 10 and stops at 9.
        for (f.Tamanho = esperado; esperado > 5 && LarguraTextoPx(o.texto, f) > o.largura;)
            f.Tamanho = --esperado;
        EXPECT_EQ(ajusta(o.fonte, o.texto, o.largura), esperado) << o.largura;
        EXPECT_EQ(TDFeReportFortes::MedidasAjusteFonte(), medidas + 1) << o.largura;
    }
}

// A name is trimmed first, so one made only of blanks counts as missing and throws. A bare name
// lands directly in the temporary folder, not in the "pdf" subfolder that PathPDF gives by
// default.
TEST_F(TAjudantes, AjustarFiltroPDFNomesEPastas)
{
    TDoxDFeReport cfg;
    try {
        TDFeReportFortes::AjustarFiltroPDF(cfg, QStringLiteral("   "));
        // FAIL returns from the test function instead of throwing, so the handler below cannot
        // swallow it.
        FAIL() << "devia lançar";
    } catch (const EDFeReport& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
    }
    EXPECT_EQ(TDFeReportFortes::AjustarFiltroPDF(cfg, QStringLiteral(" nota.pdf ")),
        QDir(pasta.Caminho()).filePath(QStringLiteral("nota.pdf")));
    // A full path comes back unchanged, but the call has a side effect: all the missing levels of
    // its folder are created, here a, b and c.
    const QString funda = pasta.Arquivo(QStringLiteral("a/b/c/nota.pdf"));
    EXPECT_EQ(TDFeReportFortes::AjustarFiltroPDF(cfg, funda), funda);
    EXPECT_TRUE(QDir(pasta.Arquivo(QStringLiteral("a/b/c"))).exists());
    // um arquivo no lugar da pasta impede a criação
    pasta.Grava(QStringLiteral("ocupado"), "x");
    try {
        TDFeReportFortes::AjustarFiltroPDF(cfg, pasta.Arquivo(QStringLiteral("ocupado/sub/nota.pdf")));
        FAIL() << "devia lançar";
    } catch (const EDFeReport& e) {
        EXPECT_TRUE(e.Mensagem().startsWith(QStringLiteral("Erro ao gerar PDF. Diretório: ")));
        EXPECT_TRUE(e.Mensagem().endsWith(QStringLiteral(" não pode ser criado")));
    }
}

// The same string argument may hold a file path or the image bytes themselves, and both forms must
// give the 8 by 4 image.
TEST_F(TAjudantes, CarregarLogoDeArquivoDeBytesEDeLixo)
{
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString arquivo = pasta.Arquivo(QStringLiteral("logo.png"));
    ASSERT_TRUE(img.save(arquivo));
    QImage lido;
    EXPECT_TRUE(TDFeReportFortes::CarregarLogo(lido, arquivo));
    EXPECT_EQ(lido.size(), QSize(8, 4));

    QByteArray bmp;
    QBuffer b(&bmp);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "BMP");
    // Latin-1 turns each byte into the character of the same number, so binary data survives
    // inside a QString. Decoding as UTF-8 would damage bytes such as the FF of a red pixel.
    EXPECT_TRUE(TDFeReportFortes::CarregarLogo(lido, QString::fromLatin1(bmp)));
    EXPECT_EQ(lido.size(), QSize(8, 4));

    EXPECT_FALSE(TDFeReportFortes::CarregarLogo(lido, QStringLiteral("isto não é imagem")));
    // The image still held the logo of the previous load. A failed load must empty it, or the
    // caller could print the old logo.
    EXPECT_TRUE(lido.isNull());
    EXPECT_FALSE(TDFeReportFortes::CarregarLogo(lido, QStringLiteral("   ")));
}

// Position and size are replaced as a group. While the four configured numbers are zero the image
// keeps its place and only the flags change; one non-zero number is enough to copy all four.
TEST(AjudantesRelatorio, AjustarLogoSoMoveComAlgumNumero)
{
    TImagemLogo img{5, 6, 7, 8, false, false};
    TExpandeLogoMarcaConfig cfg;
    cfg.Dimensionar = true;
    TDFeReportFortes::AjustarLogo(img, cfg);
    EXPECT_EQ(img.Topo, 5);
    EXPECT_TRUE(img.Dimensionar);
    EXPECT_TRUE(img.Esticar);
    // With only the height set to 40, the zeros of the other three are copied as well, so the top
    // goes from 5 to 0 and the width becomes 0.
    cfg.Altura = 40;
    TDFeReportFortes::AjustarLogo(img, cfg);
    EXPECT_EQ(img.Topo, 0);
    EXPECT_EQ(img.Esquerda, 0);
    EXPECT_EQ(img.Altura, 40);
    EXPECT_EQ(img.Largura, 0);
}

TEST_F(TAjudantes, PastaENomeDoPDF)
{
    TDoxDFeReport r;
    EXPECT_EQ(r.PathPDF(), pasta.Caminho() + QStringLiteral("/pdf/"));
    // A path that ends in a file name is split: the folder, with its final slash, becomes the path
    // and the rest becomes the document name.
    r.SetPathPDF(pasta.Arquivo(QStringLiteral("saida/danfe.pdf")));
    EXPECT_EQ(r.PathPDF(), pasta.Arquivo(QStringLiteral("saida/")));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("danfe.pdf"));
    // An empty path is ignored and the previous folder stays.
    r.SetPathPDF(QString());
    EXPECT_EQ(r.PathPDF(), pasta.Arquivo(QStringLiteral("saida/")));
    r.SetNomeDocumento(QStringLiteral("outro"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("outro.pdf"));
    // The reverse also holds: a name that is only a folder, ending in a slash, changes the path
    // and keeps the document name already set.
    r.SetNomeDocumento(pasta.Arquivo(QStringLiteral("x/")));
    EXPECT_EQ(r.PathPDF(), pasta.Arquivo(QStringLiteral("x/")));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("outro.pdf"));
    r.SetNumCopias(3);
    // A negative number of copies is discarded, so the 3 set before remains.
    r.SetNumCopias(-1);
    EXPECT_EQ(r.NumCopias(), 3);
}

TEST(AjudantesRelatorio, FormatosDeQuantidadeValorEAliquota)
{
    TDoxDFeReport r;
    // A whole quantity is printed without decimals unless the second argument asks for them, while
    // 1234.5 gets them anyway.
    EXPECT_EQ(r.FormatarQuantidade(3), QStringLiteral("3"));
    EXPECT_EQ(r.FormatarQuantidade(3, true), QStringLiteral("3,00"));
    EXPECT_EQ(r.FormatarQuantidade(1234.5), QStringLiteral("1.234,50"));
    EXPECT_EQ(r.FormatarAliquota(18), QStringLiteral("18,00"));
    r.CasasDecimais().SetvUnCom(0);
    EXPECT_EQ(r.FormatarValorUnitario(10.6), QStringLiteral("11"));
    // Numbers of decimals outside the accepted range are corrected by the setters and not refused:
    // 7 is stored as 4, 12 as 10 and -1 as 0.
    r.CasasDecimais().SetqCom(7);
    r.CasasDecimais().SetvUnCom(12);
    r.CasasDecimais().SetAliquota(-1);
    EXPECT_EQ(r.CasasDecimais().qCom(), 4);
    EXPECT_EQ(r.CasasDecimais().vUnCom(), 10);
    EXPECT_EQ(r.CasasDecimais().Aliquota(), 0);
    r.CasasDecimais().SetFormato(TDetFormato::tdetMascara);
    // In the mask the comma asks for thousands groups and the dot marks the decimals, but the
    // output uses the Brazilian signs, so 1234.5678 becomes "1.234,568".
    r.CasasDecimais().SetMaskvUnCom(QStringLiteral(",0.000"));
    EXPECT_EQ(r.FormatarValorUnitario(1234.5678), QStringLiteral("1.234,568"));
    EXPECT_EQ(FormatarComMascara(-1234.565, QStringLiteral(",0.00")), QStringLiteral("-1.234,57"));
    // A negative value that rounds to zero loses its minus sign, so "-0,00" is never printed for
    // it.
    EXPECT_EQ(FormatarComMascara(-0.001, QStringLiteral(",0.00")), QStringLiteral("0,00"));
}

} // namespace

}  // namespace ajudantes_relatorio_test
