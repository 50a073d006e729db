/*
 * Cleans, checks and formats the Brazilian CNPJ and CPF numbers, including CNPJs with letters. The
 * validators strip the usual punctuation, test length and characters, and then compare the last
 * two characters with check digits recomputed from the rest; an empty result means the number
 * passed. The formatters validate nothing: they insert punctuation when the length fits and
 * otherwise return the cleaned characters. The functions keep no state between calls.
 */
#include "platform/DocumentosBR.h"

#include <algorithm>

namespace {

// The explicit range excludes digits of other scripts, which QChar::isDigit would accept, so
// subtracting '0' elsewhere yields 0 to 9.
bool EhDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool EhLetraMaiuscula(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
bool EhLetraOuDigito(QChar c)
{
    return EhDigito(c) || EhLetraMaiuscula(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool TodosIguais(const QString& s)
{
    for (QChar c : s)
        if (c != s.front())
            return false;
    return true;
}

// Dígito do CPF: pesos decrescentes a partir de (tamanho + 1).
int DigitoCPF(const QString& digitos)
{
    int soma = 0;
    // The starting weight follows the length, so one routine serves both digits: weights 10 to 2
    // over nine digits, then 11 to 2 over ten.
    int peso = int(digitos.size()) + 1;
    for (QChar c : digitos)
        soma += (c.unicode() - '0') * peso--;
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both map to 0.
    return resto < 2 ? 0 : 11 - resto;
}

} // namespace

QString SomenteCaracteresCNPJCPF(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        if (EhDigito(c))
            r += c;
        else if (c.unicode() < 128 && c.isLetter())
            r += c.toUpper();
    }
    return r;
}

QString SomenteDigitos(const QString& texto)
{
    // Já só de algarismos (o caso comum: CFOP, CEST): o próprio texto, sem cópia.
    if (!texto.isEmpty() && std::all_of(texto.begin(), texto.end(), EhDigito)) return texto;
    QString r;
    for (QChar c : texto)
        if (EhDigito(c))
            r += c;
    return r;
}

bool TemSoDigitos(const QString& texto)
{
    // all_of is true for an empty range, so emptiness has to be excluded separately.
    return !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), EhDigito);
}

QString SomenteLetrasDigitos(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (EhLetraOuDigito(c)) r += c;
    return r;
}

bool TemSoLetrasDigitos(const QString& texto)
{
    return !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), EhLetraOuDigito);
}

int DigitoModulo11(const QString& texto, int pesoMaximo)
{
    if (texto.isEmpty() || pesoMaximo < 2)
        return -1;
    int soma = 0;
    int peso = 2;
    // Weights grow from the right, starting at 2 and returning to 2 after pesoMaximo. For "12"
    // with a maximum of 9 the sum is 2*2 + 1*3 = 7, and the digit is 4.
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        const QChar c = texto.at(i);
        if (!EhDigito(c) && !EhLetraMaiuscula(c))
            return -1;
        // Letters count by their character code minus 48, so A is worth 17 and Z 42, while digits
        // keep their own value.
        soma += (c.unicode() - '0') * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

QString DigitosVerificadoresCNPJ(const QString& base12)
{
    if (base12.size() != 12)
        return QString();
    const int d1 = DigitoModulo11(base12);
    if (d1 < 0)
        return QString();
    // The second digit also covers the first, so the order matters. No check for -1 is needed, as
    // the first call already accepted all 12 characters.
    const int d2 = DigitoModulo11(base12 + QString::number(d1));
    return QString::number(d1) + QString::number(d2);
}

QString DigitosVerificadoresCPF(const QString& base9)
{
    if (base9.size() != 9)
        return QString();
    for (QChar c : base9)
        if (!EhDigito(c))
            return QString();
    // For 111444777 the first sum is 162, remainder 8, digit 3; with that 3 appended the sum is
    // 204, remainder 6, digit 5, giving "35".
    const int d1 = DigitoCPF(base9);
    const int d2 = DigitoCPF(base9 + QString::number(d1));
    return QString::number(d1) + QString::number(d2);
}

bool CNPJAlfanumerico(const QString& cnpj)
{
    const QString s = SomenteCaracteresCNPJCPF(cnpj);
    // Looks at the first 12 characters only, because the last two are check digits and letters
    // there do not make the number alphanumeric.
    for (QChar c : s.left(12))
        if (EhLetraMaiuscula(c))
            return true;
    return false;
}

QString ValidarCNPJ(const QString& cnpj)
{
    // Letras minúsculas não fazem parte de um CNPJ: não são convertidas aqui.
    QString s;
    for (QChar c : cnpj) {
        // Other symbols are kept, so they show up as a wrong length or an invalid character
        // instead of vanishing.
        if (c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-') || c.isSpace())
            continue;
        s += c;
    }
    if (s.isEmpty())
        return QStringLiteral("CNPJ não informado.");
    if (s.size() != 14)
        return QStringLiteral("CNPJ deve ter 14 caracteres.");
    for (int i = 0; i < 14; ++i) {
        const QChar c = s.at(i);
        if (i < 12 ? !(EhDigito(c) || EhLetraMaiuscula(c)) : !EhDigito(c))
            return QStringLiteral("CNPJ com caracteres inválidos.");
    }
    // Repeated characters need their own test, because fourteen zeros would match their computed
    // check digits.
    if (TodosIguais(s))
        return QStringLiteral("CNPJ inválido.");
    if (DigitosVerificadoresCNPJ(s.left(12)) != s.right(2))
        return QStringLiteral("Dígito verificador do CNPJ inválido.");
    return QString();
}

QString ValidarCPF(const QString& cpf)
{
    QString s;
    for (QChar c : cpf) {
        if (c == QLatin1Char('.') || c == QLatin1Char('-') || c.isSpace())
            continue;
        s += c;
    }
    if (s.isEmpty())
        return QStringLiteral("CPF não informado.");
    if (s.size() != 11)
        return QStringLiteral("CPF deve ter 11 dígitos.");
    for (QChar c : s)
        if (!EhDigito(c))
            return QStringLiteral("CPF com caracteres inválidos.");
    // "11111111111" would pass the digit check: the sums 54 and 65 both leave remainder 10, which
    // gives 1 twice.
    if (TodosIguais(s))
        return QStringLiteral("CPF inválido.");
    if (DigitosVerificadoresCPF(s.left(9)) != s.right(2))
        return QStringLiteral("Dígito verificador do CPF inválido.");
    return QString();
}

QString ValidarCNPJouCPF(const QString& documento)
{
    const QString s = SomenteCaracteresCNPJCPF(documento);
    // The cleaned text serves just to choose by length; the original goes on, so cleaning does not
    // hide bad characters. An empty document falls to the CNPJ branch and gets its "não informado"
    // message.
    if (!s.isEmpty() && s.size() <= 11)
        return ValidarCPF(documento);
    return ValidarCNPJ(documento);
}

QString FormatarCNPJ(const QString& cnpj)
{
    const QString s = SomenteCaracteresCNPJCPF(cnpj);
    // A wrong length returns the cleaned text without punctuation, not an error, so callers must
    // not take the result as proof of validity.
    if (s.size() != 14)
        return s;
    // "12345678000195" becomes "12.345.678/0001-95".
    return s.left(2) + QLatin1Char('.') + s.mid(2, 3) + QLatin1Char('.') + s.mid(5, 3)
        + QLatin1Char('/') + s.mid(8, 4) + QLatin1Char('-') + s.mid(12, 2);
}

QString FormatarCPF(const QString& cpf)
{
    const QString s = SomenteCaracteresCNPJCPF(cpf);
    if (s.size() != 11)
        return s;
    return s.left(3) + QLatin1Char('.') + s.mid(3, 3) + QLatin1Char('.') + s.mid(6, 3)
        + QLatin1Char('-') + s.mid(9, 2);
}

QString FormatarCNPJouCPF(const QString& documento)
{
    const QString s = SomenteCaracteresCNPJCPF(documento);
    if (s.size() == 11)
        return FormatarCPF(s);
    if (s.size() == 14)
        return FormatarCNPJ(s);
    return s;
}

bool ValidaCNPJCPF(const QString& documento, bool permiteVazio)
{
    // Unlike ValidarCNPJouCPF, this passes on the cleaned text, so lower-case letters are already
    // capitals when checked. Lengths other than 11 and 14 give false, and an empty text returns
    // permiteVazio.
    const QString d = SomenteCaracteresCNPJCPF(documento);
    if (d.isEmpty()) return permiteVazio;
    if (d.size() == 14) return CNPJEhValido(d);
    return d.size() == 11 && CPFEhValido(d);
}
