/*
 * Checks validation, check digits, formatting and character filtering of CNPJ and CPF numbers
 * against tables of literal inputs and expected results. The tests share no state, so their order
 * does not matter. They go from whole documents, through the choice between the two kinds by
 * length, down to the modulo 11 arithmetic, and end with the filters. Together they pin a contrast
 * that callers depend on: validation refuses a CNPJ with lowercase letters, while formatting and
 * cleaning turn them into uppercase.
 */
#include "platform/DocumentosBR.h"

#include <gtest/gtest.h>

namespace documentos_br_test {

TEST(DocumentosBR, ValidacaoDeCNPJ)
{
    struct Caso { const char* cnpj; bool valido; };
    // Fourteen zeros satisfy the arithmetic, because a zero sum gives check digits 00, so that row
    // needs a rule of its own to be refused. The rows with 13 and 15 characters sit on both sides
    // of the required 14.
    const Caso casos[] = {
        {"11.222.333/0001-81", true},
        {"11222333000181", true},
        {"12.ABC.345/01DE-35", true},       // alfanumérico (exemplo oficial)
        {"12ABC34501DE35", true},
        {"12ABC34501DE36", false},
        {"12abc34501de35", false},          // letras do CNPJ são maiúsculas
        {"11222333000182", false},
        {"1122233300018", false},
        {"112223330001811", false},
        {"00000000000000", false},
        {"11111111111111", false},
        {"12ABC34501DEA5", false},          // os dois dígitos finais são numéricos
        {"1222333000181", false},
        {"", false},
        {"11.222.333/0001-8!", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CNPJEhValido(QString::fromUtf8(c.cnpj)), c.valido) << c.cnpj;
    EXPECT_EQ(ValidarCNPJ(QString()), QStringLiteral("CNPJ não informado."));
    // The base 112223330001 calls for 81, so 82 is wrong in the second check digit alone.
    EXPECT_EQ(ValidarCNPJ(QStringLiteral("11222333000182")), QStringLiteral("Dígito verificador do CNPJ inválido."));
}

TEST(DocumentosBR, ValidacaoDeCPF)
{
    struct Caso { const char* cpf; bool valido; };
    // A repeated digit can pass the CPF arithmetic. For eleven ones the first sum is 10+9+...+2 =
    // 54, 54 mod 11 = 10 and 11 - 10 = 1; the second is 65, again remainder 10 and digit 1. Such
    // numbers must therefore be refused explicitly.
    const Caso casos[] = {
        {"123.456.789-09", true}, {"12345678909", true}, {"529.982.247-25", true},
        {"12345678900", false}, {"11111111111", false}, {"00000000000", false},
        {"1234567890", false}, {"123456789091", false}, {"1234567890A", false}, {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CPFEhValido(QString::fromUtf8(c.cpf)), c.valido) << c.cpf;
    EXPECT_EQ(ValidarCPF(QStringLiteral("12345678900")), QStringLiteral("Dígito verificador do CPF inválido."));
}

TEST(DocumentosBR, CNPJouCPFPeloTamanho)
{
    EXPECT_TRUE(CNPJouCPFEhValido(QStringLiteral("123.456.789-09")));
    EXPECT_TRUE(CNPJouCPFEhValido(QStringLiteral("11.222.333/0001-81")));
    EXPECT_TRUE(CNPJouCPFEhValido(QStringLiteral("12.ABC.345/01DE-35")));
    EXPECT_FALSE(CNPJouCPFEhValido(QString()));
    // Twelve digits fit neither the 11 of a CPF nor the 14 of a CNPJ.
    EXPECT_FALSE(CNPJouCPFEhValido(QStringLiteral("123456789012")));
}

TEST(DocumentosBR, DigitosEModulo11)
{
    // Letters count as their ASCII code minus 48, so A is 17. With weights 2 to 9 repeating from
    // the right the sum is 459, remainder 8, digit 3; with that 3 appended it is 424, remainder 6,
    // digit 5.
    EXPECT_EQ(DigitosVerificadoresCNPJ(QStringLiteral("12ABC34501DE")), QStringLiteral("35"));
    EXPECT_EQ(DigitosVerificadoresCNPJ(QStringLiteral("112223330001")), QStringLiteral("81"));
    // A base of the wrong length, or a CPF base with a letter, yields an empty string instead of
    // partial digits.
    EXPECT_EQ(DigitosVerificadoresCNPJ(QStringLiteral("1122233300")), QString());
    EXPECT_EQ(DigitosVerificadoresCPF(QStringLiteral("123456789")), QStringLiteral("09"));
    EXPECT_EQ(DigitosVerificadoresCPF(QStringLiteral("12345678A")), QString());
    EXPECT_EQ(DigitoModulo11(QStringLiteral("0")), 0);
    EXPECT_EQ(DigitoModulo11(QStringLiteral("A")), 0);      // 34 mod 11 = 1
    EXPECT_EQ(DigitoModulo11(QStringLiteral("A0")), 4);     // 51 mod 11 = 7
    // -1 cannot be mistaken for a check digit, which lies between 0 and 9; empty input gives it
    // too.
    EXPECT_EQ(DigitoModulo11(QStringLiteral("a")), -1);
    EXPECT_EQ(DigitoModulo11(QString()), -1);
    EXPECT_TRUE(CNPJAlfanumerico(QStringLiteral("12.ABC.345/01DE-35")));
    EXPECT_FALSE(CNPJAlfanumerico(QStringLiteral("11.222.333/0001-81")));
}

TEST(DocumentosBR, FormatacaoELimpeza)
{
    EXPECT_EQ(FormatarCNPJ(QStringLiteral("11222333000181")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(FormatarCNPJ(QStringLiteral("12abc34501de35")), QStringLiteral("12.ABC.345/01DE-35"));
    EXPECT_EQ(FormatarCPF(QStringLiteral("12345678909")), QStringLiteral("123.456.789-09"));
    EXPECT_EQ(FormatarCNPJouCPF(QStringLiteral("123.456.789-09")), QStringLiteral("123.456.789-09"));
    EXPECT_EQ(FormatarCNPJouCPF(QStringLiteral("12ABC34501DE35")), QStringLiteral("12.ABC.345/01DE-35"));
    // Text with the length of neither document comes back unchanged, so nothing the user typed is
    // lost.
    EXPECT_EQ(FormatarCNPJouCPF(QStringLiteral("1234")), QStringLiteral("1234"));
    EXPECT_EQ(SomenteCaracteresCNPJCPF(QStringLiteral(" 12.abc.345/01de-35 ")), QStringLiteral("12ABC34501DE35"));
    // Accented letters are dropped, not reduced to A and C.
    EXPECT_EQ(SomenteCaracteresCNPJCPF(QStringLiteral("ÁÇ-1")), QStringLiteral("1"));
    EXPECT_EQ(SomenteDigitos(QStringLiteral("a1b2-3")), QStringLiteral("123"));
}

// Os filtros de caracteres servem também a nomes de arquivo feitos de dados
// de fora: nada além de letras e dígitos ASCII passa, nem dígito de outra
// escrita nem letra acentuada.
TEST(DocumentosBR, FiltrosDeDigitosELetras)
{
    // The filters and the predicates differ on purpose: " 12 " filters to "12" but is not digits
    // only, since the predicates do not trim. Empty text fails both predicates. The Arabic-Indic
    // row fails if the code relies on QChar::isDigit, which accepts digits of other scripts.
    const struct {
        const char* texto;
        const char* digitos;
        const char* letrasDigitos;
        bool soDigitos;
        bool soLetrasDigitos;
    } casos[] = {
        {"35241112345678000199550010000000011000000010", "35241112345678000199550010000000011000000010",
         "35241112345678000199550010000000011000000010", true, true},
        {"NFe3524", "3524", "NFe3524", false, true},
        {"../../etc/passwd", "", "etcpasswd", false, false},
        {"a\\b/c", "", "abc", false, false},
        {"Isento-1", "1", "Isento1", false, false},
        {"ÁÇé9", "9", "9", false, false},
        {"\xd9\xa3\xd9\xa4", "", "", false, false},   // dígitos arábico-índicos
        {" 12 ", "12", "12", false, false},
        {"", "", "", false, false},
    };
    for (const auto& c : casos) {
        const QString texto = QString::fromUtf8(c.texto);
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(SomenteDigitos(texto), QString::fromUtf8(c.digitos));
        EXPECT_EQ(SomenteLetrasDigitos(texto), QString::fromUtf8(c.letrasDigitos));
        EXPECT_EQ(TemSoDigitos(texto), c.soDigitos);
        EXPECT_EQ(TemSoLetrasDigitos(texto), c.soLetrasDigitos);
    }
}

}  // namespace documentos_br_test
