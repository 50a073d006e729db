/*
 * Checks Brazilian state registration numbers through tables of literal cases, covering both
 * validation and display masks. The table of good numbers is used twice: each entry must first be
 * accepted, then its check digit is swapped and the result must be refused, so a new row there
 * also produces bad numbers. ValidarIE is compared by its message, where an empty text means
 * accepted, while IEEhValida answers yes or no. Masking has a separate table because it depends on
 * the number of digits and not on the check digits.
 */
#include "platform/ValidaIE.h"

#include <QSet>
#include <gtest/gtest.h>

namespace valida_ie_test {

namespace {

// Both fields are decoded as Latin-1 where they are used, so entries should stay plain ASCII.
struct CasoIE {
    const char* uf;
    const char* ie;
};

// Inscrições válidas de cada UF (exemplos das regras publicadas pelos estados
// e números calculados à mão pelas mesmas regras).
const CasoIE Validas[] = {
    {"AC", "0100482300112"},
    {"AC", "01.004.823/001-12"},
    {"AL", "240000048"},
    {"AP", "030123459"},
    {"AM", "999999990"},
    {"AM", "041552415"},
    {"AM", "010000003"},   // soma menor que 11
    {"BA", "12345663"},    // 8 dígitos, módulo 10
    {"BA", "61234557"},    // 8 dígitos, módulo 11
    {"BA", "100000306"},   // 9 dígitos
    {"CE", "060000015"},
    {"DF", "0730000100109"},
    {"ES", "999999990"},
    {"GO", "109876547"},
    {"GO", "110944020"},   // exceção: 0 ou 1
    {"GO", "110944021"},
    {"MA", "120000385"},
    {"MT", "00130000019"},
    {"MT", "130000019"},   // sem os zeros à esquerda
    {"MS", "283123451"},
    {"MG", "0623079040081"},
    {"MG", "062.307.904/0081"},
    {"PA", "159999995"},
    {"PB", "060000015"},
    {"PR", "1234567850"},
    {"PE", "032141840"},
    {"PE", "18100100000049"}, // formato antigo
    {"PI", "012345679"},
    {"RJ", "99999993"},
    {"RN", "200400401"},
    {"RN", "2000400400"},
    {"RS", "2243658792"},
    {"RS", "224/3658792"},
    {"RO", "101625213"},      // formato antigo
    {"RO", "00000000625213"},
    {"RR", "240066281"},
    {"SC", "251040852"},
    {"SP", "110042490114"},
    {"SP", "110.042.490.114"},
    {"SP", "P011004243002"},  // produtor rural
    {"SP", "P-01100424.3/002"},
    {"SE", "271234563"},
    {"TO", "29010227836"},    // formato antigo, com o tipo de empresa
    {"TO", "290227836"},
};

// Drops punctuation but keeps the "P" of the rural producer form, so that an index into the result
// counts significant characters: "P-01100424.3/002" becomes "P011004243002", with the check digit
// 3 at index 9.
QString Digitos(const char* ie)
{
    QString s;
    for (QChar c : QString::fromLatin1(ie))
        if (c.isDigit() || c == QLatin1Char('P')) s += c;
    return s;
}

} // namespace

TEST(ValidaIE, ValidasEmTodasAsUFs)
{
    QSet<QString> ufs;
    for (const auto& c : Validas) {
        EXPECT_EQ(ValidarIE(QString::fromLatin1(c.ie), QString::fromLatin1(c.uf)), QString())
            << c.uf << " " << c.ie;
        ufs.insert(QString::fromLatin1(c.uf));
    }
    // 26 states plus the Federal District. The set counts a repeated UF once, so this fails if the
    // last remaining row of some UF is removed from the table.
    EXPECT_EQ(ufs.size(), 27);
}

TEST(ValidaIE, QualquerOutroDigitoVerificadorEhRecusado)
{
    for (const auto& c : Validas) {
        // The swap is done on the stripped text; in a punctuated entry the fixed index 9 of the
        // "P" form would point at another character.
        const QString base = Digitos(c.ie);
        if (QString::fromLatin1(c.ie) == QLatin1String("110944020") || QString::fromLatin1(c.ie) == QLatin1String("110944021"))
            continue; // a exceção de GO aceita dois dígitos
        // no produtor rural de SP o verificador vem antes dos 3 últimos dígitos
        const qsizetype pos = base.startsWith(QLatin1Char('P')) ? 9 : base.size() - 1;
        const QChar certo = base.at(pos);
        for (char d = '0'; d <= '9'; ++d) {
            if (QChar::fromLatin1(d) == certo) continue;
            // Starts again from the good number on each pass, so exactly one digit differs from a
            // number known to be accepted.
            QString errado = base;
            errado[pos] = QChar::fromLatin1(d);
            EXPECT_FALSE(IEEhValida(errado, QString::fromLatin1(c.uf))) << c.uf << " " << qPrintable(errado);
        }
    }
}

TEST(ValidaIE, PrimeiroDeDoisVerificadoresTambemConta)
{
    // UFs com dois dígitos verificadores: mudar só o penúltimo também é falha
    const CasoIE casos[] = {{"AC", "0100482300112"}, {"DF", "0730000100109"}, {"BA", "12345663"},
                            {"BA", "100000306"},     {"MG", "0623079040081"}, {"PR", "1234567850"},
                            {"PE", "032141840"},     {"SP", "110042490114"}};
    for (const auto& c : casos) {
        QString s = QString::fromLatin1(c.ie);
        // SP keeps its first check digit in the middle, at index 8 of 12, and not next to the last
        // one. The other cases use the second to last position, which works because the numbers in
        // this table carry no punctuation.
        const int pos = QString::fromLatin1(c.uf) == QLatin1String("SP") ? 8 : int(s.size()) - 2;
        // Adding 1 modulo 10 always gives a different digit, with 9 wrapping to 0. For BA,
        // "12345663" becomes "12345673", whose last digit is untouched.
        s[pos] = QChar::fromLatin1(char('0' + (s.at(pos).digitValue() + 1) % 10));
        EXPECT_FALSE(IEEhValida(s, QString::fromLatin1(c.uf))) << c.uf << " " << qPrintable(s);
    }
}

// Compares the full message and not just the refusal, so a number rejected for the wrong reason
// also fails.
TEST(ValidaIE, PrefixosTamanhosEFalhas)
{
    struct Caso {
        const char* uf;
        const char* ie;
        const char* msg;
    };
    // Each row is meant to trip one rule. "25104085X" has the nine characters SC expects, so the
    // message must be about characters and not size; the RJ row has nine digits where the accepted
    // number has eight.
    const Caso casos[] = {
        {"AC", "0200482300112", "Inscrição estadual inválida para a UF AC."},   // não começa com 01
        {"AP", "040123459", "Inscrição estadual inválida para a UF AP."},
        {"RR", "250066281", "Inscrição estadual inválida para a UF RR."},
        {"TO", "29050227836", "Inscrição estadual inválida para a UF TO."},     // tipo de empresa 05
        {"SP", "11004249011", "Tamanho da inscrição estadual inválido para a UF SP."},
        {"RJ", "999999930", "Tamanho da inscrição estadual inválido para a UF RJ."},
        {"MG", "062307904008", "Tamanho da inscrição estadual inválido para a UF MG."},
        {"SC", "000000000", "Inscrição estadual inválida para a UF SC."},       // só zeros
        {"SC", "25104085X", "Inscrição estadual com caracteres inválidos."},
        {"RJ", "P9999999", "Inscrição estadual com caracteres inválidos."},    // "P" só em SP
        {"SP", "", "Inscrição estadual não informada."},
        {"SP", "  ", "Inscrição estadual não informada."},
        {"XX", "110042490114", "UF inválida para a inscrição estadual: \"XX\"."},
        {"", "110042490114", "UF inválida para a inscrição estadual: \"\"."},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidarIE(QString::fromUtf8(c.ie), QString::fromLatin1(c.uf)), QString::fromUtf8(c.msg))
            << c.uf << " " << c.ie;
}

TEST(ValidaIE, IsentoEUFSemCaixa)
{
    EXPECT_TRUE(IEEhValida(QStringLiteral("ISENTO"), QStringLiteral("SP")));
    EXPECT_TRUE(IEEhValida(QStringLiteral(" isento "), QStringLiteral("ba")));
    // Being exempt does not bypass the UF check: "EX" is refused even with ISENTO, while the lower
    // case "ba" and the padded " sp " around it are accepted.
    EXPECT_FALSE(IEEhValida(QStringLiteral("ISENTO"), QStringLiteral("EX")));
    EXPECT_TRUE(IEEhValida(QStringLiteral("110042490114"), QStringLiteral(" sp ")));
}

// Máscara da inscrição pela UF: pontuação de entrada ignorada, produtor rural
// de SP, e o que a UF não usa (ou não é número) sai como veio.
TEST(FormatarIE, MascaraDaUFPeloNumeroDeDigitos)
{
    struct TCaso {
        const char* ie;
        const char* uf;
        const char* esperado;
    };
    // The mask is chosen by UF and digit count without validating: "99999990" is formatted for RJ
    // although its check digit is one the tests above expect to be refused. PE has two masks, for
    // 9 and 14 digits. With no mask for the length, as in " 12345 ", the text is still trimmed.
    const TCaso casos[] = {
        {"110042490114", "SP", "110.042.490.114"},
        {"110.042.490-114", "sp", "110.042.490.114"},
        {"P011004243002", "SP", "P-01100424.3/002"},
        {"0623079040081", "MG", "062.307.904/0081"},
        {"1234567850", "PR", "12345678-50"},
        {"2243658792", "RS", "224/3658792"},
        {"0100482300112", "AC", "01.004.823/001-12"},
        {"99999990", "RJ", "99.999.99-0"},
        {"123456789", "PE", "1234567-89"},
        {"18100100000049", "PE", "18.1.001.0000004-9"},
        {"ISENTO", "SP", "ISENTO"},
        {" 12345 ", "SP", "12345"},
        {"110042490114", "XX", "110042490114"},
        {"", "SP", ""},
    };
    for (const TCaso& c : casos)
        EXPECT_EQ(FormatarIE(QString::fromLatin1(c.ie), QString::fromLatin1(c.uf)), QString::fromLatin1(c.esperado))
            << c.ie << " " << c.uf;
}

}  // namespace valida_ie_test
