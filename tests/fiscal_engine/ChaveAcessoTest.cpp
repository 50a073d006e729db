/*
 * Exercises the building, validation and taking apart of the 44-character access key, along with
 * the smaller checks and formatters that share its rules. Most tests run tables of inputs against
 * fixed results, and where a check digit has to be made on the spot they use one of two helpers:
 * one recomputes modulo 11 on its own, the other asks the routine under test, so that only the
 * altered field of a key is wrong. The municipality tests go through a single table object that
 * outlives each test, so their fixture empties it afterwards. Tests on numbers that carry a year
 * read today's date, so their inputs move with the calendar.
 */
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/DoxExcecao.h"
#include "tests/support/PastaTemporaria.h"

#include <QDate>
#include <QFile>
#include <QSet>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Módulo 11 do teste (independente do código): pesos de pi a pf da direita.
int Mod11(const QString& d, int pi, int pf)
{
    // The weight climbs from pi to pf and then starts again at pi. For 24123456 with weights 2 to
    // 9 the sum from the right is 12+15+16+15+12+7+32+18 = 127, which leaves 6, so the digit is 5.
    int soma = 0, peso = pi;
    // The index is signed, so an empty text starts at -1, skips the loop and gives 0.
    for (qsizetype i = d.size() - 1; i >= 0; --i) {
        soma += (d.at(i).unicode() - '0') * peso;
        peso = peso >= pf ? pi : peso + 1;
    }
    const int r = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
    return r < 2 ? 0 : 11 - r;
}

// Completa 43 caracteres com o dígito verificador calculado pela rotina.
QString ComDV(const QString& chave43)
{
    // EXPECT is needed here because gtest's ASSERT macros only work in functions that return void.
    // After a failure the function still returns, and if dv was left at -1 the text gets two
    // characters, "-1", instead of one digit.
    int dv = -1;
    EXPECT_TRUE(CalcularDVChave(chave43, dv)) << chave43.toStdString();
    return chave43 + QString::number(dv);
}

// Mid-month and mid-morning, so no state's time zone can move the date out of May and the year and
// month in the key stay 2405.
const QDateTime kMaio2024(QDate(2024, 5, 15), QTime(10, 0), QTimeZone("America/Sao_Paulo"));

} // namespace

TEST(ChaveAcesso, MontagemComVetoresConhecidos)
{
    // The keys read, from the left: state (2), year and month (4), document (14), model (2),
    // series (3), number (9), tpEmis (1), code (8) and check digit (1), 44 in all. A site of -1
    // means no site digit; otherwise that digit takes the first of the eight code positions, so
    // site 1 with 1234567 gives 11234567.
    struct Caso { int cUF; const char* doc; int modelo; int numero; int tpEmis; int codigo; int site; const char* chave; };
    const Caso casos[] = {
        {35, "11.222.333/0001-81", 55, 1234, 1, 12345670, -1, "35240511222333000181550010000012341123456703"},
        // CNPJ alfanumérico e dígito do site: o código 12345678 vira 1234567
        {35, "12.ABC.345/01DE-35", 55, 1234, 1, 12345678, 1, "35240512ABC34501DE35550010000012341112345671"},
        {12, "11222333000181", 65, 42, 9, 87654321, -1, "12240511222333000181650010000000429876543212"},
    };
    for (const auto& c : casos) {
        const QString chave = MontarChaveAcesso(c.cUF, QString::fromUtf8(c.doc), 1, kMaio2024, c.numero, c.tpEmis,
            c.codigo, c.modelo, c.site);
        EXPECT_EQ(chave, QString::fromUtf8(c.chave));
        // A second overload takes the date before the document. Both must agree, or callers would
        // get different keys depending on the order they use.
        EXPECT_TRUE(ChaveAcessoValida(chave)) << c.chave;
        // A outra ordem dos parâmetros dá a mesma chave.
        EXPECT_EQ(MontarChaveAcesso(c.cUF, kMaio2024, QString::fromUtf8(c.doc), 1, c.numero, c.tpEmis, c.codigo,
                      c.modelo, c.site), chave);
    }
}

TEST(ChaveAcesso, MesDaEmissaoNaHoraDoEstado)
{
    // 01/06/2024 01:00 UTC ainda é maio em São Paulo e no Acre.
    const QDateTime utc(QDate(2024, 6, 1), QTime(1, 0), QTimeZone::utc());
    // The same instant can fall in different months by state. At 01:00 UTC it is 22:00 on 31 May
    // in São Paulo (UTC-3) and 20:00 in Acre (UTC-5), so both give 2405. At 04:00 UTC it is
    // already 01:00 on 1 June in São Paulo but 23:00 on 31 May in Acre, so the state code has to
    // choose the zone.
    EXPECT_EQ(MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1, utc, 1, 1, 5, 55).mid(2, 4), QStringLiteral("2405"));
    EXPECT_EQ(MontarChaveAcesso(12, QStringLiteral("11222333000181"), 1, utc, 1, 1, 5, 55).mid(2, 4), QStringLiteral("2405"));
    const QDateTime utc2(QDate(2024, 6, 1), QTime(4, 0), QTimeZone::utc());
    EXPECT_EQ(MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1, utc2, 1, 1, 5, 55).mid(2, 4), QStringLiteral("2406"));
    EXPECT_EQ(MontarChaveAcesso(12, QStringLiteral("11222333000181"), 1, utc2, 1, 1, 5, 55).mid(2, 4), QStringLiteral("2405"));
}

TEST(ChaveAcesso, CamposCompletadosECortados)
{
    // CPF completa com zeros até 14; número maior que 9 dígitos fica com os 9 primeiros.
    const QString chave = MontarChaveAcesso(35, QStringLiteral("123.456.789-09"), 920, kMaio2024, 1234567890, 1, 7, 55);
    // The 11 digits of the CPF get three zeros on the left to fill the 14 positions of the
    // document.
    EXPECT_EQ(chave.mid(6, 14), QStringLiteral("00012345678909"));
    EXPECT_EQ(chave.mid(22, 3), QStringLiteral("920"));
    EXPECT_EQ(chave.mid(25, 9), QStringLiteral("123456789"));
    EXPECT_EQ(chave.mid(35, 8), QStringLiteral("00000007"));
    // With model 55, series 920 marks the issuer as a CPF, so extraction drops the three filler
    // zeros again. With an ordinary series the 14 digits would come back whole.
    EXPECT_EQ(ExtrairCNPJCPFChave(chave), QStringLiteral("12345678909"));
    EXPECT_TRUE(ChaveAcessoValida(chave));
    // Código abaixo de -1 vira 0.
    EXPECT_EQ(MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1, kMaio2024, 1, 1, -5, 55).mid(35, 8),
        QStringLiteral("00000000"));
}

TEST(ChaveAcesso, CodigoSorteado)
{
    // Both 0 and -1 ask for a drawn code. The document number 12345678 is itself a refused
    // sequence, so the draw has to avoid it on two counts.
    for (int codigoDado : {0, -1}) {
        for (int i = 0; i < 200; ++i) {
            const QString chave = MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1, kMaio2024, 12345678, 1,
                codigoDado, 55);
            ASSERT_TRUE(ChaveAcessoValida(chave));
            const int codigo = ExtrairCodigoChave(chave);
            EXPECT_TRUE(CodigoNumericoPermitido(codigo, 12345678, 8));
            EXPECT_NE(codigo, 12345678);
        }
    }
    QSet<int> vistos;
    for (int i = 0; i < 3000; ++i) {
        const int c = SortearCodigoNumerico(55555, 8);
        ASSERT_GE(c, 0);
        ASSERT_LT(c, 99999999);
        ASSERT_TRUE(CodigoNumericoPermitido(c, 55555, 8));
        vistos << c;
    }
    // Among about 10^8 codes, 3000 draws are expected to repeat far less than once. The limit
    // still tolerates 99 repeats, so it only fails when the draw is clearly poor.
    EXPECT_GT(vistos.size(), 2900);
}

TEST(ChaveAcesso, CodigosProibidos)
{
    // The number of digits changes the verdict because the code is judged with its leading zeros.
    // With 8 digits, 1234567 is 01234567, a sequence, and is refused, while 123456 is 00123456 and
    // passes; with 7 digits that same 123456 is 0123456 and is refused. Sequences also wrap from 9
    // to 0, as in 90123456. A code equal to the document number is refused too, as with 42 and 42.
    struct Caso { int codigo; int numero; int digitos; bool permitido; };
    const Caso casos[] = {
        {0, 1, 8, false}, {11111111, 1, 8, false}, {99999999, 1, 8, false}, {12345678, 1, 8, false},
        {90123456, 1, 8, false}, {1234567, 1, 8, false}, {123456, 1, 8, true}, {42, 42, 8, false},
        {42, 43, 8, true}, {1234567, 1, 7, false}, {123456, 1, 7, false}, {9012345, 1, 7, false},
        {9999999, 1, 7, false}, {12345678, 1, 7, true}, {0, 1, 6, true}, {5, 5, 6, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CodigoNumericoPermitido(c.codigo, c.numero, c.digitos), c.permitido) << c.codigo << "/" << c.digitos;
}

TEST(ChaveAcesso, DigitoVerificador)
{
    int dv = -1;
    EXPECT_TRUE(CalcularDVChave(QStringLiteral("3524051122233300018155001000001234112345670"), dv));
    EXPECT_EQ(dv, 3);
    // Letras minúsculas contam como maiúsculas ("a" = "A" = 17).
    EXPECT_TRUE(CalcularDVChave(QStringLiteral("35240512abc34501de35550010000012341112345671").left(43), dv));
    EXPECT_EQ(dv, 1);
    EXPECT_FALSE(CalcularDVChave(QStringLiteral("352405112223330001815500100000123411234567"), dv));   // 42
    // This one has the right 43 characters, so the refusal comes from the hyphen and not from the
    // length.
    EXPECT_FALSE(CalcularDVChave(QStringLiteral("35240511222333000181550010000012341123456-0"), dv));
}

TEST(ChaveAcesso, ValidacaoRecusa)
{
    const QString boa = QStringLiteral("35240511222333000181550010000012341123456703");
    // The refusals below are all cut from this key. If it were not valid to begin with, they would
    // prove nothing.
    ASSERT_TRUE(ChaveAcessoValida(boa));
    EXPECT_TRUE(ChaveAcessoValida(QStringLiteral("NFe") + boa));
    struct Caso { QString chave; const char* motivo; };
    // ComDV gives the altered keys a correct check digit, so each is refused for the changed field
    // and not for its digit. The case with a final 4 does the opposite: every field is good and
    // only the digit, which should be 3, is wrong.
    const Caso casos[] = {
        {boa.left(43), "43 caracteres"},
        {boa + QLatin1Char('0'), "45 caracteres"},
        {boa.left(43) + QLatin1Char('4'), "DV errado"},
        {ComDV(QStringLiteral("99") + boa.mid(2, 41)), "UF 99"},
        {ComDV(boa.left(2) + QStringLiteral("2413") + boa.mid(6, 37)), "mês 13"},
        {ComDV(boa.left(2) + QStringLiteral("2400") + boa.mid(6, 37)), "mês 00"},
        {ComDV(boa.left(6) + QStringLiteral("11222333000182") + boa.mid(20, 23)), "CNPJ com DV errado"},
        {ComDV(boa.left(6) + QStringLiteral("00011111111111") + boa.mid(20, 2) + QStringLiteral("920")
                + boa.mid(25, 18)), "CPF repetido na série 920"},
        {QString(), "vazia"},
        {QStringLiteral("NFe"), "só prefixo"},
    };
    for (const auto& c : casos)
        EXPECT_FALSE(ChaveAcessoValida(c.chave)) << c.motivo;
    // Códigos de UF 90 e 91 são aceitos.
    EXPECT_TRUE(ChaveAcessoValida(ComDV(QStringLiteral("91") + boa.mid(2, 41))));
    // Chave com CNPJ alfanumérico.
    EXPECT_TRUE(ChaveAcessoValida(QStringLiteral("CTe35240512ABC34501DE35550010000012341112345671")));
}

TEST(ChaveAcesso, ExtracaoDasPartes)
{
    const QString c = QStringLiteral("NFe35240511222333000181550010000012341123456703");
    EXPECT_EQ(RetirarPrefixoChave(c), c.mid(3));
    EXPECT_EQ(RetirarPrefixoChave(QStringLiteral("ID1101113524")), QStringLiteral("1101113524"));
    // A letter followed by digits is not enough to count as a prefix: the result is empty, not
    // "1B2C3" or "123".
    EXPECT_EQ(RetirarPrefixoChave(QStringLiteral("A1B2C3")), QString());
    EXPECT_EQ(ExtrairUFChave(c), 35);
    EXPECT_EQ(ExtrairModeloChave(c), QStringLiteral("55"));
    EXPECT_EQ(ExtrairSerieChave(c), 1);
    EXPECT_EQ(ExtrairTipoEmissaoChave(c), 1);
    EXPECT_EQ(ExtrairCodigoChave(c), 12345670);
    EXPECT_EQ(ExtrairDigitoChave(c), 3);
    EXPECT_EQ(ExtrairCNPJCPFChave(c), QStringLiteral("11222333000181"));
    // Site: o código de 8 posições inclui o dígito do site.
    EXPECT_EQ(ExtrairCodigoChave(QStringLiteral("35240512ABC34501DE35550010000012341112345671")), 11234567);
    // Modelo 59: série em 23-31, tpEmis 0, código 38-43.
    const QString sat = QStringLiteral("3524051122233300018159123456789000012345678") + QLatin1Char('0');
    // Model 59 has its own layout. Read with the positions of model 55, the same key would give
    // series 123 and code 12345678.
    EXPECT_EQ(ExtrairSerieChave(sat), 123456789);
    EXPECT_EQ(ExtrairTipoEmissaoChave(sat), 0);
    EXPECT_EQ(ExtrairCodigoChave(sat), 345678);
    // Chave curta: vazios e zeros.
    EXPECT_EQ(ExtrairModeloChave(QStringLiteral("35")), QString());
    // Keys that are too short, or not numeric, must give empty or zero without reading past the
    // end.
    EXPECT_EQ(ExtrairCodigoChave(QStringLiteral("35")), 0);
    EXPECT_EQ(ExtrairUFChave(QStringLiteral("xyz")), 0);
}

TEST(ChaveAcesso, EmitenteConformeModeloSerieETipo)
{
    // Monta 44 caracteres com modelo, série, número e tpEmis dados.
    const auto chave = [](const char* modelo, const char* serie, const char* numero, const char* tpEmis) {
        // The document field works both as a 14-digit number and as a CPF with three filler zeros,
        // so the result shows which reading was chosen. The last digit is a fixed 0 and is not
        // computed, so extraction has to rely on positions alone.
        return QStringLiteral("352405") + QStringLiteral("00012345678909") + QLatin1String(modelo)
            + QLatin1String(serie) + QLatin1String(numero) + QLatin1String(tpEmis) + QStringLiteral("123456780");
    };
    const QString cnpj = QStringLiteral("00012345678909");
    const QString cpf = QStringLiteral("12345678909");
    struct Caso { QString chave; QString esperado; const char* descricao; };
    // For models 55 and 65 the series decides, with 910 and 969 giving a CPF and 970 not. With
    // model 55 and tpEmis 3 the series is ignored and position 30, the fifth digit of the number,
    // decides: 000021234 has a 2 there and gives a CPF, while 000011234 has a 1 and gives a CNPJ
    // even with series 920. Model 57 looks at tpEmis and model 58 at series 920.
    const Caso casos[] = {
        {chave("55", "001", "000001234", "1"), cnpj, "55 série comum"},
        {chave("55", "910", "000001234", "1"), cpf, "55 série 910"},
        {chave("65", "969", "000001234", "1"), cpf, "65 série 969"},
        {chave("55", "970", "000001234", "1"), cnpj, "55 série 970"},
        {chave("55", "001", "000021234", "3"), cpf, "55 tpEmis 3 posição 30 = 2"},
        {chave("55", "920", "000011234", "3"), cnpj, "55 tpEmis 3 posição 30 = 1"},
        {chave("57", "001", "000001234", "3"), cpf, "57 tpEmis 3"},
        {chave("57", "920", "000001234", "1"), cnpj, "57 outro tpEmis"},
        {chave("58", "920", "000001234", "1"), cpf, "58 série 920"},
        {chave("58", "910", "000001234", "1"), cnpj, "58 série 910"},
        {chave("67", "920", "000001234", "1"), cnpj, "outro modelo"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ExtrairCNPJCPFChave(c.chave), c.esperado) << c.descricao;
}

TEST(ChaveAcesso, Formatacoes)
{
    EXPECT_EQ(FormatarChaveAcesso(QStringLiteral("NFe35240511222333000181550010000012341123456703")),
        QStringLiteral("3524 0511 2223 3300 0181 5500 1000 0012 3411 2345 6703"));
    EXPECT_EQ(FormatarChaveAcesso(QStringLiteral("123456")), QStringLiteral("1234 56"));
    EXPECT_EQ(FormatarChaveAcesso(QString()), QString());
    EXPECT_EQ(FormatarNumeroDFe(QStringLiteral("1234")), QStringLiteral("000.001.234"));
    // A number that is too long keeps its first nine digits, the same cut made when the key is
    // built.
    EXPECT_EQ(FormatarNumeroDFe(QStringLiteral("1234567890")), QStringLiteral("123.456.789"));
    // Only a text made of digits is filled to three places, after its outer spaces are removed.
    // Anything else, or a call with adjustment off, comes back as given.
    struct Caso { bool ajustar; const char* numero; const char* esperado; };
    const Caso casos[] = {
        {true, "5", "005"}, {true, " 12 ", "012"}, {true, "123", "123"}, {true, "SN", "SN"},
        {true, "1A", "1A"}, {false, "5", "5"}, {true, "", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AjustarNumeroEndereco(c.ajustar, QString::fromUtf8(c.numero)), QString::fromUtf8(c.esperado)) << c.numero;
}

TEST(ChaveAcesso, ChecagensDeCodigos)
{
    EXPECT_TRUE(CodigoUFValido(35));
    EXPECT_TRUE(CodigoUFValido(90));
    EXPECT_TRUE(CodigoUFValido(91));
    EXPECT_FALSE(CodigoUFValido(99));
    EXPECT_FALSE(CodigoUFValido(34));
    EXPECT_TRUE(UFValida(QStringLiteral("EX")));
    EXPECT_TRUE(UFValida(QStringLiteral("TO")));
    EXPECT_FALSE(UFValida(QStringLiteral("sp")));
    EXPECT_FALSE(UFValida(QString()));
    EXPECT_TRUE(AAMMValido(QStringLiteral("2412")));
    EXPECT_FALSE(AAMMValido(QStringLiteral("2413")));
    EXPECT_FALSE(AAMMValido(QStringLiteral("241")));
    EXPECT_FALSE(AAMMValido(QStringLiteral("24a1")));
    EXPECT_TRUE(CNPJValido(QStringLiteral("12ABC34501DE35")));
    EXPECT_TRUE(CNPJCPFValido(QStringLiteral("123.456.789-09")));
    EXPECT_FALSE(CPFValido(QStringLiteral("12345678900")));
    EXPECT_TRUE(IEValida(QStringLiteral("110.042.490.114"), QStringLiteral("SP")));
    EXPECT_FALSE(IEValida(QStringLiteral("110.042.490.115"), QStringLiteral("SP")));
    EXPECT_TRUE(IEValida(QStringLiteral("ISENTO"), QStringLiteral("MG")));

    // The result has three values: 1 for a listed country, 0 for a code whose check digit is right
    // but which is not listed, and -1 for a malformed code. Callers must not treat it as a plain
    // boolean, since -1 would count as true.
    EXPECT_EQ(CodigoPaisValido(1058), 1);
    EXPECT_EQ(CodigoPaisValido(19), 0);     // 0019: dígito 9 certo, fora da lista
    EXPECT_EQ(CodigoPaisValido(18), -1);
    EXPECT_EQ(CodigoPaisValido(-1), -1);
    EXPECT_EQ(CodigoPaisValido(12345), -1);

    // Punctuation is ignored. With weights 2 to 9, 10123456 sums to 86, which leaves 9 and gives
    // digit 2. Changing the first digit to 2 raises the sum to 95, which leaves 7 and asks for a
    // 4, so 201234562 fails.
    EXPECT_TRUE(InscricaoSUFRAMAValida(QStringLiteral("101234562")));
    EXPECT_TRUE(InscricaoSUFRAMAValida(QStringLiteral("10.1234.562")));
    EXPECT_FALSE(InscricaoSUFRAMAValida(QStringLiteral("101234563")));
    EXPECT_FALSE(InscricaoSUFRAMAValida(QStringLiteral("201234562")));
    EXPECT_FALSE(InscricaoSUFRAMAValida(QStringLiteral("10123456")));

    EXPECT_TRUE(CodigoNVEValido(QStringLiteral("AB1234")));
    EXPECT_TRUE(CodigoNVEValido(QStringLiteral("ab1234")));
    EXPECT_FALSE(CodigoNVEValido(QStringLiteral("A11234")));
    EXPECT_FALSE(CodigoNVEValido(QStringLiteral("AB123")));
    // The accented letter shows that only plain A to Z counts, whatever Unicode says about being a
    // letter.
    EXPECT_FALSE(CodigoNVEValido(QStringLiteral("ÁB1234")));

    // Item and subitem are joined as item × 100 + subitem, so 1217 stands for 12.17. The refused
    // values include gaps inside the range, so a simple check of the limits would not do.
    for (int i : {101, 108, 201, 423, 716, 1217, 1724, 2504, 4001})
        EXPECT_TRUE(ItemListaServicoValido(i)) << i;
    for (int i : {100, 109, 202, 714, 1707, 1301, 4002, 0, 10})
        EXPECT_FALSE(ItemListaServicoValido(i)) << i;

    // Model 2 depends on the layout version: it is refused at 3.10 and accepted at 4.00.
    EXPECT_TRUE(ModeloNFReferenciadaValido(1, 3.10));
    EXPECT_FALSE(ModeloNFReferenciadaValido(2, 3.10));
    EXPECT_TRUE(ModeloNFReferenciadaValido(2, 4.00));
    EXPECT_FALSE(ModeloNFReferenciadaValido(3, 4.00));
    EXPECT_TRUE(TextoSoDigitos(QStringLiteral("0123")));
    EXPECT_FALSE(TextoSoDigitos(QString()));
    EXPECT_FALSE(TextoSoDigitos(QStringLiteral("12 3")));
}

TEST(ChaveAcesso, NumerosComAnoERegistro)
{
    const int ano = QDate::currentDate().year() % 100;
    // Adding 100 before the remainder keeps the year in two digits across the turn of a century:
    // -2 becomes 98 and 101 becomes 01. The padding turns 5 into "05".
    const auto aa = [](int a) { return QString::number((a + 100) % 100).rightJustified(2, QLatin1Char('0')); };

    // Drawback: 9 dígitos (ou 11, cortados), ano a até 2 do atual, DV módulo 11.
    const auto drawback = [&](int a) {
        const QString base = aa(a) + QStringLiteral("123456");
        return base + QString::number(Mod11(base, 2, 9));
    };
    EXPECT_TRUE(NumeroDrawbackValido(drawback(ano)));
    EXPECT_TRUE(NumeroDrawbackValido(drawback(ano - 2)));
    EXPECT_TRUE(NumeroDrawbackValido(QStringLiteral("20") + drawback(ano + 2)));
    EXPECT_FALSE(NumeroDrawbackValido(drawback(ano - 3)));
    QString errado = drawback(ano);
    // Adding one modulo 10 always gives a different digit (9 becomes 0), so the altered number is
    // certainly wrong whatever the current year.
    errado[8] = QChar('0' + (errado.at(8).unicode() - '0' + 1) % 10);
    EXPECT_FALSE(NumeroDrawbackValido(errado));
    EXPECT_FALSE(NumeroDrawbackValido(QStringLiteral("1234")));

    // Registro de exportação.
    EXPECT_TRUE(NumeroRegistroExportacaoValido(QString()));
    EXPECT_TRUE(NumeroRegistroExportacaoValido(QStringLiteral("000000000000")));
    // The twelve digits are the year (2), seven digits and a final group of three. That group runs
    // from 001 to 999, so 000 is refused, and the year may be the current one or the one before.
    EXPECT_TRUE(NumeroRegistroExportacaoValido(aa(ano) + QStringLiteral("1234567001")));
    EXPECT_TRUE(NumeroRegistroExportacaoValido(aa(ano - 1) + QStringLiteral("1234567999")));
    EXPECT_FALSE(NumeroRegistroExportacaoValido(aa(ano - 2) + QStringLiteral("1234567001")));
    EXPECT_FALSE(NumeroRegistroExportacaoValido(aa(ano) + QStringLiteral("1234567000")));
    EXPECT_FALSE(NumeroRegistroExportacaoValido(aa(ano) + QStringLiteral("123456700")));

    // RECOPI: dígitos 19 e 20 pelo módulo 11 com pesos 1 a 18 e 1 a 19.
    const QString base = QStringLiteral("202405151030451234");
    // The weights reach as far as the number of digits, so they never restart. The first sum is
    // 363, an exact multiple of 11, giving 0; with that 0 appended the second is 405, which leaves
    // 9 and gives 2, so the whole number ends in 02.
    const QString d19 = base + QString::number(Mod11(base, 1, 18));
    const QString recopi = d19 + QString::number(Mod11(d19, 1, 19));
    EXPECT_TRUE(NumeroRECOPIValido(recopi));
    EXPECT_TRUE(NumeroRECOPIValido(recopi.left(8) + QLatin1Char('-') + recopi.mid(8)));
    QString r2 = recopi;
    r2[19] = QChar('0' + (r2.at(19).unicode() - '0' + 1) % 10);
    EXPECT_FALSE(NumeroRECOPIValido(r2));
    EXPECT_FALSE(NumeroRECOPIValido(recopi.left(19)));
}

TEST(ChaveAcesso, CodigoDeMunicipio)
{
    // Accepted as a special value, although 99 is not a valid state code.
    EXPECT_TRUE(CodigoMunicipioValido(9999999));
    EXPECT_TRUE(CodigoMunicipioValido(3550308));   // São Paulo
    EXPECT_FALSE(CodigoMunicipioValido(3550307));
    EXPECT_FALSE(CodigoMunicipioValido(9950308));  // UF 99
    EXPECT_FALSE(CodigoMunicipioValido(355030));
    EXPECT_FALSE(CodigoMunicipioValido(3500001));  // 0000 no meio
    EXPECT_TRUE(CodigoMunicipioValido(2201919));   // exceção
    // The exception must match all seven digits. Matching only the first six would let this code
    // through.
    EXPECT_FALSE(CodigoMunicipioValido(2201918));  // mesmos 6 primeiros da exceção
    EXPECT_FALSE(CodigoMunicipioValido(-3550308));

    // Todos os municípios da tabela oficial passam.
    QFile f(::PastaDados() + QStringLiteral("/referencia/municipios-ibge.tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int lidos = 0;
    // The first line holds the column titles and is not counted.
    f.readLine();
    while (!f.atEnd()) {
        const QString codigo = QString::fromUtf8(f.readLine()).section(QLatin1Char('\t'), 0, 0);
        if (codigo.isEmpty())
            continue;
        ++lidos;
        EXPECT_TRUE(CodigoMunicipioValido(codigo.toInt())) << codigo.toStdString();
    }
    // Without this count, an empty or truncated file would pass, since the loop would check few
    // codes or none.
    EXPECT_EQ(lidos, 5570);
}

// Fixture for tests that change the shared municipality table. CarregarTabelaIBGE hands out the
// same object each time, so rows or a file name left by one test would alter the searches of the
// next; both are reset after every test.
class TabelaIBGE : public TesteComPasta {
protected:
    void TearDown() override
    {
        CarregarTabelaIBGE().LimparTabela();
        CarregarTabelaIBGE().SetCacheArquivo(QString());
    }
};

TEST_F(TabelaIBGE, ArquivoOficial)
{
    // Only the name is set here. The folder comes with each search and is joined to it, as the
    // last check of this test confirms.
    CarregarTabelaIBGE().SetCacheArquivo(QStringLiteral("municipios-ibge.tsv"));
    const QString pastaDados = ::PastaDados() + QStringLiteral("/referencia");
    QString uf;
    EXPECT_EQ(BuscarMunicipioPorCodigo(3550308, uf, pastaDados), QStringLiteral("São Paulo"));
    EXPECT_EQ(uf, QStringLiteral("SP"));
    EXPECT_EQ(BuscarMunicipioPorCodigo(1100015, uf, pastaDados), QStringLiteral("Alta Floresta D'Oeste"));
    EXPECT_EQ(uf, QStringLiteral("RO"));
    // A marker value, so the test can tell that an invalid state leaves the caller's variable
    // untouched instead of clearing it.
    uf = QStringLiteral("XX");
    EXPECT_EQ(BuscarMunicipioPorCodigo(9950308, uf, pastaDados), QString());   // UF inválida: nem procura
    EXPECT_EQ(uf, QStringLiteral("XX"));
    // The name is compared without case or accents, but the state must match: the same city under
    // RJ gives 0.
    EXPECT_EQ(BuscarCodigoMunicipio(QStringLiteral("sao paulo"), QStringLiteral("SP"), pastaDados), 3550308);
    EXPECT_EQ(BuscarCodigoMunicipio(QStringLiteral("São Paulo"), QStringLiteral("RJ"), pastaDados), 0);
    EXPECT_EQ(BuscarCodigoMunicipio(QStringLiteral("Brasília"), QStringLiteral("DF"), pastaDados), 5300108);
    EXPECT_EQ(CarregarTabelaIBGE(pastaDados).CacheArquivo(), QDir(pastaDados).filePath(QStringLiteral("municipios-ibge.tsv")));
}

TEST_F(TabelaIBGE, ArquivoNaPastaDoProgramaEFalhas)
{
    // Sem pasta: a do programa, com o nome padrão.
    EXPECT_EQ(CarregarTabelaIBGE().CacheArquivo(), QDir(PastaPrograma()).filePath(QStringLiteral("DoxIBGE.txt")));
    QString uf;
    EXPECT_EQ(BuscarMunicipioPorCodigo(3550308, uf), QString());   // arquivo ausente, sem exceção
    // The last argument turns a missing file into an exception. Without it the search just returns
    // empty.
    EXPECT_THROW(BuscarMunicipioPorCodigo(3550308, uf, QString(), true), EDoxDFeException);
    EXPECT_EQ(BuscarCodigoMunicipio(QStringLiteral("Campinas"), QStringLiteral("SP")), 0);

    // Written after the failed searches on purpose: a missing file must not be remembered as an
    // empty table, or these searches would find nothing. Lines starting with # are skipped, and
    // the state column may be left out, in which case it comes from the first two digits (35 gives
    // SP).
    pasta.Grava(QStringLiteral("DoxIBGE.txt"), "3509502;Campinas\n# comentário\n4106902;Curitiba;PR\n");
    EXPECT_EQ(BuscarMunicipioPorCodigo(3509502, uf), QStringLiteral("Campinas"));
    EXPECT_EQ(uf, QStringLiteral("SP"));
    EXPECT_EQ(BuscarCodigoMunicipio(QStringLiteral("CURITIBA"), QStringLiteral("PR")), 4106902);
}

TEST_F(TabelaIBGE, TabelaDadaPeloPrograma)
{
    CarregarTabelaIBGE().DefinirTabela({{4314902, QStringLiteral("Porto Alegre"), QString(), 0}});
    QString uf;
    EXPECT_EQ(BuscarMunicipioPorCodigo(4314902, uf, QString(), true), QStringLiteral("Porto Alegre"));
    EXPECT_EQ(uf, QStringLiteral("RS"));
    EXPECT_EQ(BuscarCodigoMunicipio(QStringLiteral("porto alegre"), QStringLiteral("RS")), 4314902);
    // Exceptions are on and the code is absent, yet nothing is thrown: a table supplied by the
    // program is enough, and an unknown code is not a load failure.
    EXPECT_EQ(BuscarMunicipioPorCodigo(3550308, uf, QString(), true), QString());
}

TEST(ChaveAcesso, HashCSRTEFragmentosXml)
{
    EXPECT_EQ(CalcularHashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"),
                  QStringLiteral("35240511222333000181550010000012341123456703")),
        QStringLiteral("UWmbE+Pj2PH+QoKveqRt1k9Ne0E="));

    EXPECT_TRUE(XmlPossuiAssinatura(QStringLiteral("<NFe><Signature xmlns=\"x\"/></NFe>")));
    EXPECT_TRUE(XmlPossuiAssinatura(QStringLiteral("<SIGNATURE>")));
    EXPECT_FALSE(XmlPossuiAssinatura(QStringLiteral("<ds:Signature>")));   // só procura "<signature"
    EXPECT_FALSE(XmlPossuiAssinatura(QStringLiteral("<NFe><infNFe/></NFe>")));

    const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    struct Caso { QString xml; const char* esperado; };
    // The element comes out under the requested name, whatever its prefix or case in the source.
    // It keeps its own namespace if it has one and otherwise gets the default, losing other
    // attributes such as id. An XML declaration in the source is carried over, and a missing
    // element gives an empty text.
    const Caso casos[] = {
        {decl + QStringLiteral("<a><NFe xmlns=\"urn:n\"><b>1</b></NFe></a>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"urn:n\"><b>1</b></NFe>"},
        {QStringLiteral("<soap><ns2:NFe><b>1</b></ns2:NFe></soap>"), "<NFe xmlns=\"urn:padrao\"><b>1</b></NFe>"},
        {QStringLiteral("<soap><nfe id=\"x\">2</NFE></soap>"), "<NFe xmlns=\"urn:padrao\">2</NFe>"},
        {QStringLiteral("<soap><outro/></soap>"), ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ExtrairElementoComNameSpace(c.xml, QStringLiteral("NFe"), QStringLiteral("urn:padrao")),
            QString::fromUtf8(c.esperado)) << c.esperado;
}

TEST(ChaveAcesso, CodigoNumericoAleatorioDaFonteCriptografica)
{
    // Números de documento comuns, o maior de 9 algarismos e os que coincidem
    // com um código proibido: o código nunca repete o número (com 8
    // algarismos), nunca é um dos recusados e não segue o número.
    const int numeros[] = {1, 2, 3, 1234, 12345678, 87654321, 99999999, 100000001, 999999999};
    for (int numero : numeros) {
        QSet<int> vistos;
        for (int i = 0; i < 500; ++i) {
            const int c = GeraCodigoNumericoAleatorio(numero);
            ASSERT_GE(c, 0);
            ASSERT_LE(c, 99999999);
            ASSERT_NE(c, numero % 100000000) << numero;
            ASSERT_NE(c, 87654321);
            ASSERT_TRUE(CodigoNumericoPermitido(c, numero, 8)) << c;
            vistos << c;
        }
        // Sorteio de verdade: 500 códigos de 10^8 praticamente nunca se repetem,
        // e o código do número seguinte não se deduz deste.
        EXPECT_GE(vistos.size(), 498) << numero;
    }
    // Guards against a code computed from the document number, here as three times it. With a real
    // draw, a match in 300 attempts has a chance of about 3 in a million.
    int iguaisAoTriplo = 0;
    for (int numero = 1; numero <= 300; ++numero)
        if (GeraCodigoNumericoAleatorio(numero) == numero * 3) ++iguaisAoTriplo;
    EXPECT_EQ(iguaisAoTriplo, 0);
}
