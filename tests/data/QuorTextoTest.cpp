// Rotinas de texto, número e data do objeto de ferramentas.
#include "data/QuorTools.h"
#include "data/QuorTypes.h"
#include "tests/support/PastaTemporaria.h"

#include <QLocale>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the text, number and date routines of TQuor by running tables of inputs through one
// object and comparing each result with a literal expected value. GoogleTest builds a new fixture
// for each test, so q carries nothing over from one test to the next. Failures go through
// mensagemDe, which turns a thrown EQuor into its message so that a refusal can be compared like
// any other result, and u turns UTF-16 literals into QString for texts with accents or special
// characters.
class QuorTexto : public TesteComPasta {
protected:
    TQuor q;
};

// Mensagem de uma EQuor lançada pela expressão (vazio quando nada é lançado).
template <class F>
QString mensagemDe(F&& f)
{
    try {
        // Exceptions of other types are not caught here; they leave the helper and fail the test.
        // An empty result therefore means that nothing was thrown or that the EQuor had no
        // message.
        f();
    } catch (const EQuor& e) {
        return e.Mensagem();
    }
    return {};
}

// Reads up to the terminating zero, so a literal with U+0000 in the middle would be cut there.
QString u(const char16_t* s) { return QString::fromUtf16(s); }

} // namespace

// --- números ----------------------------------------------------------------

TEST_F(QuorTexto, ArredondaMetadeParaLongeDoZero)
{
    struct Caso { double valor; int casas; double esperado; };
    // Several inputs are not exact ties in binary: 1.005 is stored as about 1.00499999999999989,
    // and 2.675 also falls just below its tie. Expecting 1.01 and 2.68 requires rounding the
    // decimal value as written, since scaling and rounding the exact binary value would give 1.00
    // and 2.67. True ties such as 0.125 go away from zero on both signs.
    const Caso casos[] = {
        {2.5, 0, 3},         {-2.5, 0, -3},        {3.5, 0, 4},        {-0.5, 0, -1},
        {0.49, 0, 0},        {1.005, 2, 1.01},     {-1.005, 2, -1.01}, {2.675, 2, 2.68},
        {1.015, 2, 1.02},    {0.125, 2, 0.13},     {-0.125, 2, -0.13}, {1234.5678, 3, 1234.568},
        {1.23444, 4, 1.2344},
        // 5 a 10 casas: caminho real (valores exatos em binário)
        {0.00048828125, 10, 0.0004882813}, {-0.00048828125, 10, -0.0004882813},
        {2.000000004, 8, 2.0}, {1.5, 10, 1.5}, {0, 2, 0},
    };
    for (const Caso& c : casos) {
        // This macro accepts a difference of up to 4 ULPs and treats -0 and +0 as equal, which is
        // why the sign of zero needs the separate signbit checks below.
        EXPECT_DOUBLE_EQ(q.Arredonda(c.valor, c.casas), c.esperado) << c.valor << " casas " << c.casas;
    }
    // zero vindo de negativo sai sem sinal
    EXPECT_FALSE(std::signbit(q.Arredonda(-0.001, 2)));
    // Two and six places fall on different sides of the split at five places noted in the table,
    // so both ways of rounding must drop the sign.
    EXPECT_FALSE(std::signbit(q.Arredonda(-0.0000001, 6)));
}

TEST_F(QuorTexto, ArredondaRecusaMaisDeDezCasasEValorInvalido)
{
    // 11 is the first refused precision; 10 is accepted in the table of the previous test.
    EXPECT_EQ(mensagemDe([&] { q.Arredonda(1.5, 11); }),
              u(u"Não é permitido precisão para arredondamento maior que 10!"));
    // For values that cannot be rounded, what matters is that an EQuor with some message is
    // raised; the wording is left free.
    EXPECT_FALSE(mensagemDe([&] { q.Arredonda(std::nan(""), 2); }).isEmpty());
    EXPECT_FALSE(mensagemDe([&] { q.Arredonda(1e300, 2); }).isEmpty());
    // The same huge value is repeated with 8 places because five or more places follow another
    // path than 2 does.
    EXPECT_FALSE(mensagemDe([&] { q.Arredonda(1e300, 8); }).isEmpty());
}

TEST_F(QuorTexto, MultiplicaComDuasCasas)
{
    // DeBruto takes the amount in ten-thousandths, while the plain constructor takes whole units:
    // DeBruto(15000) is 1.5 and Currency(3) is 3, stored as 30000.
    struct Caso { Currency a, b, esperado; };
    // The product is rounded to two places even though the type holds four. 0.3333 x 3 gives
    // 0.9999 and becomes 1.00, raw 10000. In the large cases, 10,000,000 is raw 10^11, so the raw
    // product is 10^22 and would overflow a 64-bit integer before being scaled back.
    const Caso casos[] = {
        {Currency::DeBruto(15000), Currency::DeBruto(15000), Currency::DeBruto(22500)},   // 1,5 x 1,5 = 2,25
        {Currency::DeBruto(3333), Currency(3), Currency::DeBruto(10000)},                 // 0,3333 x 3 = 1,00
        {Currency(-2), Currency::DeBruto(1250), Currency::DeBruto(-2500)},                // -0,25 exato
        {Currency::DeBruto(-3333), Currency(-3), Currency::DeBruto(10000)},               // dois negativos
        {Currency::DeBruto(1250), Currency::DeBruto(-1000), Currency::DeBruto(-100)},     // -0,0125 -> -0,01
        {Currency::DeBruto(50), Currency::DeBruto(10000), Currency::DeBruto(100)},        // 0,005 -> 0,01
        {Currency::DeBruto(49), Currency::DeBruto(10000), Currency()},                    // 0,0049 -> 0
        {Currency(), Currency(123), Currency()},
        // produto bruto acima de 2^63: caminho real
        {Currency(10000000), Currency(10000000), Currency(100000000000000LL)},
        {Currency(30000000), Currency::DeBruto(-300000000LL), Currency(-900000000000LL)},
    };
    for (const Caso& c : casos) {
        // Comparing raw integers makes the check exact, with no floating-point tolerance.
        EXPECT_EQ(q.Multiplica(c.a, c.b).Bruto(), c.esperado.Bruto())
            << c.a.ParaTexto().toStdString() << " x " << c.b.ParaTexto().toStdString();
    }
    // resultado que não cabe no tipo monetário
    EXPECT_FALSE(mensagemDe([&] { q.Multiplica(Currency(100000000), Currency(100000000)); }).isEmpty());
}

TEST_F(QuorTexto, FormataValor)
{
    struct Caso { double valor; int casas; bool milhar; const char16_t* esperado; };
    // Grouping has to follow rounding: 999.995 first becomes 1000.00 and then gains a separator it
    // did not need before. The minus sign also depends on the rounded value, so -0.001 with two
    // places gives 0,00. In the last case, nine integer digits leave six decimals within the 15
    // significant digits, and zeros fill the remaining four places.
    const Caso casos[] = {
        {1234.5, 2, true, u"1.234,50"},
        {1234.5, 2, false, u"1234,50"},
        {0.125, 2, false, u"0,13"},
        {1.005, 2, false, u"1,01"},
        {-1234567.891, 2, true, u"-1.234.567,89"},
        {1234567890.0, 0, true, u"1.234.567.890"},
        {2.5, 0, false, u"3"},
        {-0.001, 2, true, u"0,00"},
        {999.995, 2, true, u"1.000,00"},
        {0, 4, false, u"0,0000"},
        {12.3456789, 6, true, u"12,345679"},
        {-1234.00000075, 6, true, u"-1.234,000001"},
        {0.00000001, 10, false, u"0,0000000100"},
        {-0.0000001, 6, false, u"0,000000"},
        {123456789.0123456789, 10, true, u"123.456.789,0123460000"}, // 15 algarismos significativos
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(q.FormataValor(c.valor, c.casas, c.milhar), u(c.esperado)) << c.valor << " casas " << c.casas;
    }
}

TEST_F(QuorTexto, FormataValorFalhas)
{
    // An excessive precision throws, unlike a value that cannot be rounded, which the checks below
    // show turning into a formatted zero.
    EXPECT_EQ(mensagemDe([&] { q.FormataValor(1, 11, true); }),
              u(u"Não é permitido precisão para arrendoamento maior que 10!"));
    // quando o arredondamento falha, sai o zero das casas pedidas
    EXPECT_EQ(q.FormataValor(std::nan(""), 0, true), QStringLiteral("0"));
    EXPECT_EQ(q.FormataValor(1e300, 2, true), QStringLiteral("0,00"));
    EXPECT_EQ(q.FormataValor(std::numeric_limits<double>::infinity(), 7, true), QStringLiteral("0,0000000"));
}

TEST_F(QuorTexto, FormataValorNaoDependeDoLocaleDaMaquina)
{
    // A default-constructed QLocale takes the current default, so this keeps the value to put back
    // at the end.
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(q.FormataValor(1234.5, 2, true), QStringLiteral("1.234,50"));
    EXPECT_EQ(q.FormataValorTexto(QStringLiteral("1234,5"), 2, true), QStringLiteral("1.234,50"));
    // This reader takes the point as decimal separator, while FormataValorTexto above takes the
    // comma. 1234.56 is 12345600 in ten-thousandths.
    EXPECT_EQ(q.TextoParaValor(QStringLiteral("1234.56")).Bruto(), 12345600);
    // The default locale is shared by the whole process. The checks above are EXPECT, which do not
    // leave the test on failure, so this line is still reached; an ASSERT before it could leave
    // the US locale set for later tests.
    QLocale::setDefault(anterior);
}

TEST_F(QuorTexto, FormataValorTexto)
{
    struct Caso { const char16_t* texto; int casas; bool milhar; const char16_t* esperado; };
    // Text that is not a number gives zero with the requested places instead of an exception.
    // Outer blanks, a missing integer part and an exponent are accepted, and rounding is away from
    // zero, so -12,345 becomes -12,35.
    const Caso casos[] = {
        {u"1234,5", 2, false, u"1234,50"},
        {u"1234,5", 2, true, u"1.234,50"},
        {u"1.234,50", 2, false, u"0,00"}, // separador de milhar: não é número
        {u"1234.5", 2, false, u"0,00"},
        {u"  -12,345 ", 2, false, u"-12,35"},
        {u",5", 1, false, u"0,5"},
        {u"1e3", 0, true, u"1.000"},
        {u"", 2, false, u"0,00"},
        {u"abc", 0, false, u"0"},
        {u"12,50 R$", 2, false, u"0,00"},
        {u"1,005", 2, false, u"1,01"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(q.FormataValorTexto(u(c.texto), c.casas, c.milhar), u(c.esperado)) << QString::fromUtf16(c.texto).toStdString();
    }
}

TEST_F(QuorTexto, FormataInteiro)
{
    EXPECT_EQ(q.FormataInteiro(0), QStringLiteral("0"));
    EXPECT_EQ(q.FormataInteiro(999), QStringLiteral("999"));
    EXPECT_EQ(q.FormataInteiro(1000), QStringLiteral("1.000"));
    EXPECT_EQ(q.FormataInteiro(-1234567), QStringLiteral("-1.234.567"));
    // The smallest int has no positive counterpart in the same type, so grouping by negating the
    // value as int would overflow here.
    EXPECT_EQ(q.FormataInteiro(std::numeric_limits<int>::min()), QStringLiteral("-2.147.483.648"));
    // The digits are extracted and grouped again: R$ 12.345 becomes 12345 and then 12.345.
    EXPECT_EQ(q.FormataInteiroTexto(QStringLiteral("R$ 12.345")), QStringLiteral("12.345"));
    // A number beyond the int range gives zero rather than a wrapped or truncated value.
    EXPECT_EQ(q.FormataInteiroTexto(QStringLiteral("99999999999")), QStringLiteral("0"));
}

// --- leitura de valores e datas ---------------------------------------------

TEST_F(QuorTexto, TextoParaValor)
{
    struct Caso { const char16_t* texto; int64_t bruto; };
    // The fifth decimal is rounded into the fourth: 1.23456 is 12345.6 ten-thousandths and becomes
    // 12346, while 0.00001 is 0.1 of a unit and becomes 0. Blank text is zero, not an error.
    const Caso casos[] = {
        {u"1234.56", 12345600}, {u"", 0},      {u"   ", 0},    {u"-0.5", -5000},
        {u" 10 ", 100000},      {u".25", 2500}, {u"0.00001", 0}, {u"1.23456", 12346},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(q.TextoParaValor(u(c.texto)).Bruto(), c.bruto) << QString::fromUtf16(c.texto).toStdString();
    }
    // Both the decimal comma and the thousands separator are refused. The last text is well
    // formed, but its twenty digits exceed 64 bits, and it gets the same message as malformed
    // text.
    for (const char16_t* ruim : {u"12,50", u"1,234.56", u"abc", u"1.2.3", u"-", u"12 50", u"99999999999999999999"}) {
        EXPECT_EQ(mensagemDe([&] { q.TextoParaValor(u(ruim)); }),
                  QStringLiteral("\"%1\" não é um valor numérico válido").arg(u(ruim)))
            << QString::fromUtf16(ruim).toStdString();
    }
}

TEST_F(QuorTexto, TextoParaDataHora)
{
    // Empty or blank text means no date and gives an invalid QDate without throwing, whereas an
    // empty time, further down, gives midnight.
    EXPECT_FALSE(q.TextoParaData(QString()).isValid());
    EXPECT_FALSE(q.TextoParaData(QStringLiteral("  ")).isValid());
    EXPECT_EQ(q.TextoParaData(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    EXPECT_EQ(q.TextoParaData(QStringLiteral(" 2024-2-5 ")), QDate(2024, 2, 5));
    EXPECT_EQ(q.TextoParaHora(QStringLiteral("13:45:09")), QTime(13, 45, 9));
    EXPECT_EQ(q.TextoParaHora(QStringLiteral("7:05")), QTime(7, 5));
    EXPECT_EQ(q.TextoParaHora(QString()), QTime(0, 0));
    EXPECT_EQ(q.TextoParaDataHora(QStringLiteral("2024-12-31 23:59:58")),
              QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
    // A missing time part is accepted and becomes midnight.
    EXPECT_EQ(q.TextoParaDataHora(QStringLiteral("2024-12-31")), QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    EXPECT_FALSE(q.TextoParaDataHora(QString()).isValid());

    // The list mixes wrong formats with well-formed dates that do not exist, such as 29 February
    // 2023. Text with a time attached is refused, not cut down to its date.
    for (const char* ruim : {"2023-02-29", "31/12/2024", "2024-13-01", "2024-12-31T10:00:00", "ontem"}) {
        EXPECT_EQ(mensagemDe([&] { q.TextoParaData(QString::fromLatin1(ruim)); }),
                  QStringLiteral("\"%1\" não é uma data válida").arg(QString::fromLatin1(ruim)))
            << ruim;
    }
    for (const char* ruim : {"24:00:00", "12:60:00", "12-30-00", "12:30:00 PM"}) {
        EXPECT_EQ(mensagemDe([&] { q.TextoParaHora(QString::fromLatin1(ruim)); }),
                  QStringLiteral("\"%1\" não é uma hora válida").arg(QString::fromLatin1(ruim)))
            << ruim;
    }
    // The message quotes the entire text and speaks of date and time, although just the hour is
    // out of range.
    EXPECT_EQ(mensagemDe([&] { q.TextoParaDataHora(QStringLiteral("2024-12-31 25:00:00")); }),
              QStringLiteral("\"2024-12-31 25:00:00\" não é uma data e hora válida"));
}

TEST_F(QuorTexto, PrimeiroEUltimoDiaDoMes)
{
    EXPECT_EQ(q.PrimeiroDiaMes(QDate(2024, 2, 15)), QDate(2024, 2, 1));
    // The end of the month comes back as a QDateTime at the last millisecond of the day, while
    // PrimeiroDiaMes is compared with a plain QDate.
    EXPECT_EQ(q.UltimoDiaMes(QDate(2024, 2, 15)), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
    EXPECT_EQ(q.UltimoDiaMes(QDate(2023, 2, 1)), QDateTime(QDate(2023, 2, 28), QTime(23, 59, 59, 999)));
    EXPECT_EQ(q.UltimoDiaMes(QDate(2024, 12, 31)), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)));
}

// --- limpeza de textos ------------------------------------------------------

TEST_F(QuorTexto, LimpaTexto)
{
    // "  A  &  B<tab><travessão>“x” "
    const QString entrada = u(u"  A  &  B\t\u2013\u201Cx\u201D ");
    EXPECT_EQ(q.LimpaTexto(entrada, false, 0), u(u"A E B -\"x\""));
    // The limit applies to the cleaned text: the first three characters of A E B are A, blank, E.
    // A limit of 0, as above, means no cut.
    EXPECT_EQ(q.LimpaTexto(entrada, false, 3), QStringLiteral("A E"));

    struct Caso { const char16_t* texto; bool maiusculo; int maximo; const char16_t* esperado; };
    // Removed characters leave no gap, while special spaces and line breaks become a blank that
    // merges with its neighbours. An emoji takes two UTF-16 units and both must go; dropping it
    // from between two blanks leaves a single one. U+200E, U+2016, U+201A and U+201E are
    // deliberately expected to stay.
    const Caso casos[] = {
        {u"", false, 0, u""},
        {u" \t\r\n ", false, 0, u""},
        {u"Fim\u2026", false, 0, u"Fim..."},
        {u"a\u00ADb\u200Bc\u200Dd\u2060e\uFEFFf\u0007g\u007Fh", false, 0, u"abcdefgh"},
        {u"a\u00A0b\u2003c\u202Fd\u3000e\u205Ff", false, 0, u"a b c d e f"},
        {u"a\r\n\r\nb", false, 0, u"a b"},
        {u"\u2018x\u2019 \u201By\u201F", false, 0, u"'x' 'y\""},
        {u"\u2010\u2011\u2012\u2015", false, 0, u"----"},
        {u"a\u200E\u2016\u201A\u201Eb", false, 0, u"a\u200E\u2016\u201A\u201Eb"},
        {u"caf\u00E9 \U0001F600 ok", false, 0, u"caf\u00E9 ok"},
        {u"a\U0001F600\U0001F600b", false, 0, u"ab"},
        {u"ação & razão", true, 0, u"AÇÃO E RAZÃO"},
        {u"abcdef    ", false, 4, u"abcd"},
        {u"abc   def", false, 5, u"abc d"}, // brancos juntados antes do corte
        {u"abc def", false, 4, u"abc"},     // corte cai no branco e é aparado
        {u"   ", false, 2, u""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(q.LimpaTexto(u(c.texto), c.maiusculo, c.maximo), u(c.esperado))
            << QString::fromUtf16(c.texto).toStdString();
    }
}

TEST_F(QuorTexto, TextoVazioSoNumerosEDocumentos)
{
    EXPECT_TRUE(q.TextoVazio(QString()));
    EXPECT_TRUE(q.TextoVazio(u(u" \t\r\n\u0001")));
    EXPECT_FALSE(q.TextoVazio(u(u" \u00A0 "))); // espaço rígido não é branco aqui
    EXPECT_FALSE(q.TextoVazio(QStringLiteral(" x ")));

    // The second argument chooses the result when there is no digit: empty text or 0.
    EXPECT_EQ(q.SoNumeros(QStringLiteral("abc"), true), QString());
    EXPECT_EQ(q.SoNumeros(QStringLiteral("abc"), false), QStringLiteral("0"));
    // The Arabic-Indic digit at the end is dropped, so a general Unicode digit test would not pass
    // here.
    EXPECT_EQ(q.SoNumeros(u(u"(11) 9 8765-4321 ٣"), true), QStringLiteral("11987654321"));
    EXPECT_EQ(q.SoNumerosInt(QStringLiteral("R$ 0012")), 12);
    EXPECT_EQ(q.SoNumerosInt(QStringLiteral("2147483647")), 2147483647);
    // One above the largest int gives 0, and the next check shows that a minus sign is lost along
    // with the other non-digits.
    EXPECT_EQ(q.SoNumerosInt(QStringLiteral("2147483648")), 0);
    EXPECT_EQ(q.SoNumerosInt(QStringLiteral("-5")), 5);

    // Letters from a to z are kept and raised to upper case, whereas ç and ß disappear. Filtering
    // matters here because a plain upper-casing of ß would yield SS.
    EXPECT_EQ(q.LimpaDoc(QStringLiteral(" 12.abc.345/0001-ç9ß ")), QStringLiteral("12ABC34500019"));
    EXPECT_EQ(q.LimpaPlaca(QStringLiteral("abc-1d23")), QStringLiteral("ABC1D23"));

    EXPECT_EQ(q.BoolParaTexto(true), QStringLiteral("TRUE"));
    EXPECT_EQ(q.BoolParaTexto(false), QStringLiteral("FALSE"));
    EXPECT_TRUE(q.TextoParaBool(QStringLiteral(" true ")));
    // Only the word counts, ignoring case and outer blanks; 1 is false and so is text that merely
    // starts with TRUE.
    EXPECT_FALSE(q.TextoParaBool(QStringLiteral("1")));
    EXPECT_FALSE(q.TextoParaBool(QStringLiteral("TRUEX")));
}

TEST_F(QuorTexto, RemoveAcentos)
{
    // Each letter maps to exactly one letter. The small ÿ and ð are covered, but the next check
    // shows their capitals unchanged.
    EXPECT_EQ(q.RemoveAcentos(u(u"áàãâäéèêëíìîïóòõôöúùûüçÁÀÃÂÄÉÈÊËÍÌÎÏÓÒÕÔÖÚÙÛÜÇñÑýÝÿð")),
              QStringLiteral("aaaaaeeeeiiiiooooouuuucAAAAAEEEEIIIIOOOOOUUUUCnNyYyd"));
    // fora da tabela fica como está
    EXPECT_EQ(q.RemoveAcentos(u(u"ŸÐºª€ São")), u(u"ŸÐºª€ Sao"));
}

TEST_F(QuorTexto, QuebrasEBarras)
{
    // A run of breaks of any mix becomes one bar, and bars at the ends are dropped, so blank lines
    // do not survive the conversion.
    EXPECT_EQ(q.QuebrasParaBarras(QStringLiteral("a\r\n\r\nb")), QStringLiteral("a|b"));
    EXPECT_EQ(q.QuebrasParaBarras(QStringLiteral("a\r\rb\nc")), QStringLiteral("a|b|c"));
    EXPECT_EQ(q.QuebrasParaBarras(QStringLiteral("\r\n\n\r")), QString());
    EXPECT_EQ(q.QuebrasParaBarras(QStringLiteral("|a|||b|")), QStringLiteral("a|b"));
    EXPECT_EQ(q.BarrasParaQuebras(QStringLiteral(" a|b ")), QStringLiteral("a\r\nb"));
    // The round trip is not an identity: a lone line feed comes back as CR LF.
    EXPECT_EQ(q.BarrasParaQuebras(q.QuebrasParaBarras(QStringLiteral("x\ny"))), QStringLiteral("x\r\ny"));
}

// --- máscaras ---------------------------------------------------------------

TEST_F(QuorTexto, Mascaras)
{
    // The number lost its leading zero as an integer, so 1001000 is padded to 01001000 before the
    // hyphen goes in. With nine digits, as in 123456789 below, the first eight are used.
    EXPECT_EQ(q.FormataCEP(1001000), QStringLiteral("01001-000"));
    EXPECT_EQ(q.FormataCEP(88010400), QStringLiteral("88010-400"));
    EXPECT_EQ(q.FormataCEP(123456789), QStringLiteral("12345-678"));
    EXPECT_EQ(q.FormataCEP(0), QString());
    EXPECT_EQ(q.FormataCEP(-1), QString());

    struct Caso { const char* texto; const char* esperado; };
    // Punctuation is removed before counting, so an already masked document comes out the same.
    // Fourteen characters get one mask and eleven the other; a different length is returned
    // without a mask.
    const Caso docs[] = {
        {"11222333000181", "11.222.333/0001-81"},
        {" 11.222.333/0001-81 ", "11.222.333/0001-81"},
        {"12abc34500019x", "12.ABC.345/0001-9X"}, // CNPJ alfanumérico
        {"12345678909", "123.456.789-09"},
        {"1122233300018", "1122233300018"}, // 13: sem máscara
        {"", ""},
    };
    for (const Caso& c : docs) {
        EXPECT_EQ(q.FormataCNPJCPF(QString::fromLatin1(c.texto)), QString::fromLatin1(c.esperado)) << c.texto;
    }

    // A leading zero is dropped before counting: 04832145678 becomes ten digits and gets an area
    // code. The 0800 number must escape that rule, or its remaining ten digits would be split as
    // (80) 0123-4567. Unlike documents, phones of unexpected length give empty text.
    const Caso fones[] = {
        {"32145678", "3214-5678"},
        {"987654321", "98765-4321"},
        {"4832145678", "(48) 3214-5678"},
        {"04832145678", "(48) 3214-5678"},
        {"11987654321", "(11) 98765-4321"},
        {"011987654321", "(11) 98765-4321"},
        {"(11) 9.8765-4321", "(11) 98765-4321"},
        {"0800 123 4567", "0800 123 4567"},
        {"1234567", ""},
        {"1234567890123", ""},
        {"", ""},
        {"0", ""},
        {"sem fone", ""},
    };
    for (const Caso& c : fones) {
        EXPECT_EQ(q.FormataFone(QString::fromLatin1(c.texto)), QString::fromLatin1(c.esperado)) << c.texto;
    }
}

TEST_F(QuorTexto, FiltrosDeTecla)
{
    const QChar nada(0);
    struct Caso { char16_t tecla; char16_t numero, alfanumerico, valor; };
    // Zero in a result column means the key is refused. Codes 8 and 13, backspace and carriage
    // return, pass all three filters so that editing and confirming keep working, while escape,
    // 27, is refused.
    const Caso casos[] = {
        {8, 8, 8, 8},           {13, 13, 13, 13},     {u'5', u'5', u'5', u'5'}, {u'.', u',', 0, u','},
        {u',', 0, 0, u','},     {u'-', 0, 0, u'-'},   {u'a', 0, u'A', 0},       {u'Z', 0, u'Z', 0},
        {u'ç', 0, 0, 0},        {u' ', 0, 0, 0},      {27, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(q.FiltraTeclaNumero(QChar(c.tecla)), c.numero ? QChar(c.numero) : nada) << int(c.tecla);
        EXPECT_EQ(q.FiltraTeclaAlfanumerico(QChar(c.tecla)), c.alfanumerico ? QChar(c.alfanumerico) : nada) << int(c.tecla);
        EXPECT_EQ(q.FiltraTeclaValor(QChar(c.tecla)), c.valor ? QChar(c.valor) : nada) << int(c.tecla);
    }
}

TEST_F(QuorTexto, VersaoSistema)
{
    // The expected text uses the build's own version macros, so a new version number needs no
    // change here.
    const QString esperada = QStringLiteral("%1.%2.%3.%4")
                                 .arg(BALVEX_VERSAO_MAJOR)
                                 .arg(BALVEX_VERSAO_MINOR)
                                 .arg(BALVEX_VERSAO_PATCH)
                                 .arg(BALVEX_VERSAO_TWEAK);
    EXPECT_EQ(q.VersaoSistema(), esperada);
}

TEST_F(QuorTexto, SomaCampo)
{
    QStandardItemModel dados(0, 2);
    dados.setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("TOTAL")});
    // Each entry has a different variant type: double, Currency, null, text with a decimal comma,
    // and int. In ten-thousandths they add up to 101000 + 12345 + 0 + 25000 + 30000 = 168345.
    const QList<QVariant> valores = {QVariant(10.1), QVariant::fromValue(Currency::DeBruto(12345)), QVariant(),
                                     QVariant(QStringLiteral("2,5")), QVariant(3)};
    for (const QVariant& v : valores) {
        auto* id = new QStandardItem;
        auto* total = new QStandardItem;
        // Storing the QVariant itself keeps its type; building the item from text would turn all
        // the values into strings and skip the conversions under test.
        total->setData(v, Qt::EditRole);
        // The model takes ownership of both items, so they are not deleted here.
        dados.appendRow({id, total});
    }
    // 10,1 + 1,2345 + 0 + 2,5 + 3
    EXPECT_EQ(q.SomaCampo(&dados, QStringLiteral("total")).Bruto(), 168345);
    // The column is looked up by its header label; an unknown name raises an error instead of
    // summing to zero.
    EXPECT_EQ(mensagemDe([&] { q.SomaCampo(&dados, QStringLiteral("VALOR")); }),
              u(u"Campo \"VALOR\" não encontrado!"));
}

TEST_F(QuorTexto, AreaDeTransferencia)
{
    // The accented letters check that the text crosses the clipboard without loss of characters.
    q.SetClipBoard(u(u"Ação 123"));
    EXPECT_EQ(q.GetClipBoard(), u(u"Ação 123"));
}
