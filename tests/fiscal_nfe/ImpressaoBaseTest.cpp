// Base das impressões: formatos de quantidade, valor unitário e alíquota,
// limites das casas decimais e as regras de pasta e nome do PDF.
#include "fiscal/engine/DoxDFeReport.h"
#include "platform/PastaPrograma.h"

#include <gtest/gtest.h>

#include "tests/support/TextoNasFalhas.h"

namespace impressao_base_test {

TEST(ImpressaoBase, FormatosDeNumero)
{
    TDoxDFeReport r;
    // quem picks the formatter under test, and any value other than "qtd" and "aliq" falls to the
    // unit price. flag is used just by the quantity.
    struct Caso {
        const char* quem;
        double valor;
        bool flag;
        const char* esperado;
    };
    // A whole quantity loses its decimals unless the flag is set: 3 gives "3" or "3,00".
    // 1234567.125 is exact in binary, so it is a true tie, and the expected ",13" fixes rounding
    // half up.
    const Caso casos[] = {
        {"qtd", 3, false, "3"},
        {"qtd", 3, true, "3,00"},
        {"qtd", 1234.5, false, "1.234,50"},
        {"qtd", 1234567.125, false, "1.234.567,13"},
        {"qtd", 0.5, false, "0,50"},
        {"aliq", 18, false, "18,00"},
        {"unit", 10.6, false, "10,60"},
    };
    for (const Caso& c : casos) {
        const QString q = QLatin1String(c.quem);
        const QString t = q == QLatin1String("qtd")   ? r.FormatarQuantidade(c.valor, c.flag)
                          : q == QLatin1String("aliq") ? r.FormatarAliquota(c.valor)
                                                       : r.FormatarValorUnitario(c.valor);
        EXPECT_EQ(t, QString::fromUtf8(c.esperado)) << c.quem << " " << c.valor;
    }

    r.CasasDecimais().SetvUnCom(0);
    EXPECT_EQ(r.FormatarValorUnitario(10.6), QStringLiteral("11"));
    r.CasasDecimais().SetqCom(4);
    EXPECT_EQ(r.FormatarQuantidade(1.5), QStringLiteral("1,5000"));

    // Com máscara, as casas são ignoradas.
    r.CasasDecimais().SetFormato(TDetFormato::tdetMascara);
    // Without a leading comma in the mask there is no thousands separator, hence "1234,500".
    r.CasasDecimais().SetMaskqCom(QStringLiteral("0.000"));
    // The leading comma turns on thousands, 0 is a required digit and # an optional one. So
    // 1234.56789 rounds to "1.234,5679", while 2 keeps one decimal.
    r.CasasDecimais().SetMaskvUnCom(QStringLiteral(",0.0###"));
    // An empty mask falls back to two decimals.
    r.CasasDecimais().SetMaskAliquota(QString());
    EXPECT_EQ(r.FormatarQuantidade(1234.5), QStringLiteral("1234,500"));
    EXPECT_EQ(r.FormatarValorUnitario(1234.56789), QStringLiteral("1.234,5679"));
    EXPECT_EQ(r.FormatarValorUnitario(2), QStringLiteral("2,0"));
    EXPECT_EQ(r.FormatarAliquota(7), QStringLiteral("7,00"));
}

TEST(ImpressaoBase, LimitesDasPropriedades)
{
    TDoxDFeReport r;
    // Out-of-range decimals are pulled to the nearest limit: 7 becomes 4, 12 becomes 10 and -1
    // becomes 0.
    r.CasasDecimais().SetqCom(7);
    r.CasasDecimais().SetvUnCom(12);
    r.CasasDecimais().SetAliquota(-1);
    EXPECT_EQ(r.CasasDecimais().qCom(), 4);
    EXPECT_EQ(r.CasasDecimais().vUnCom(), 10);
    EXPECT_EQ(r.CasasDecimais().Aliquota(), 0);
    r.SetNumCopias(3);
    // A negative number of copies is ignored and the earlier 3 stays, unlike the decimals, which
    // are clamped. Zero is accepted.
    r.SetNumCopias(-1);
    EXPECT_EQ(r.NumCopias(), 3);
    r.SetNumCopias(0);
    EXPECT_EQ(r.NumCopias(), 0);
    EXPECT_EQ(MascaraCasasDecimais(0), QStringLiteral("0"));
    EXPECT_EQ(MascaraCasasDecimais(4), QStringLiteral(",0.0000"));
}

TEST(ImpressaoBase, PastaENomeDoPDF)
{
    TDoxDFeReport r;
    EXPECT_EQ(r.PathPDF(), PastaPrograma() + QStringLiteral("/pdf/"));
    // With nothing to separate by, the option must leave the default folder as it is.
    r.SetUsaSeparadorPathPDF(true);
    EXPECT_EQ(r.PathPDF(), PastaPrograma() + QStringLiteral("/pdf/"));

    // Caminho completo com extensão: pasta e nome de uma vez.
    r.SetPathPDF(QStringLiteral(" /dados/pdf/venda 12.pdf "));
    EXPECT_EQ(r.PathPDF(), QStringLiteral("/dados/pdf/"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("venda 12.pdf"));

    // Vazio mantém o anterior; nome sem extensão ganha ".pdf".
    r.SetPathPDF(QString());
    EXPECT_EQ(r.PathPDF(), QStringLiteral("/dados/pdf/"));
    r.SetNomeDocumento(QString());
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("venda 12.pdf"));
    r.SetNomeDocumento(QStringLiteral("danfe"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("danfe.pdf"));

    // Só pasta no nome: troca a pasta, mantém o nome.
    r.SetNomeDocumento(QStringLiteral("/outra/"));
    EXPECT_EQ(r.PathPDF(), QStringLiteral("/outra/"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("danfe.pdf"));
    // With no extension the whole text is taken as a folder and gains its final slash.
    r.SetPathPDF(QStringLiteral("/sem/barra"));
    EXPECT_EQ(r.PathPDF(), QStringLiteral("/sem/barra/"));
}

}  // namespace impressao_base_test
