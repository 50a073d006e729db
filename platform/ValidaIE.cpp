/*
 * Validates and formats Brazilian state registration numbers (IE) by the rules of each state.
 * ValidarIE strips the punctuation, finds the state's function in Regras and turns the Falha it
 * returns into a message. The state functions check the length first, then compute the check
 * digits with the shared weighted sums and modulo 11 helpers. FormatarIE is independent of that:
 * it picks a mask by state and digit count and does not verify check digits.
 */
#include "platform/ValidaIE.h"

#include <functional>
#include <initializer_list>
#include <map>

namespace {

enum class Falha { Nenhuma, Tamanho, Digito };

// Expects an ASCII digit at a valid position. ValidarIE filters the characters, and the state
// functions check the length before reading.
int Dig(const QString& s, int i) { return s.at(i).unicode() - '0'; }

// Soma dos dígitos a partir de "inicio" multiplicados pelos pesos.
int Soma(const QString& s, std::initializer_list<int> pesos, int inicio = 0)
{
    int soma = 0;
    int i = inicio;
    // The number of weights sets how many digits are read, so the list must not run past the end
    // of the text.
    for (int p : pesos) soma += Dig(s, i++) * p;
    return soma;
}

// Pesos decrescentes de "maior" até 2.
int SomaDecrescente(const QString& s, int maior, int inicio = 0)
{
    int soma = 0;
    int i = inicio;
    // Reads maior - 1 digits: starting at 9 covers eight digits, the last one with weight 2.
    for (int p = maior; p >= 2; --p) soma += Dig(s, i++) * p;
    return soma;
}

// Resto 0 ou 1 dá 0; senão 11 - resto.
int Mod11(int soma)
{
    // A sum of 156 leaves 2 and gives 9; a sum of 155 leaves 1 and gives 0, because 10 does not
    // fit in one digit.
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// 11 - resto; 10 ou 11 dão 0.
int Mod11Complemento(int soma)
{
    // Gives the same digit as Mod11 for non-negative sums: remainders 0 and 1 become 11 and 10
    // here, and both turn into 0.
    const int d = 11 - soma % 11;
    return d >= 10 ? 0 : d;
}

bool Confere(const QString& s, int pos, int digito) { return Dig(s, pos) == digito; }

Falha Resultado(bool ok) { return ok ? Falha::Nenhuma : Falha::Digito; }

// Nove dígitos, pesos 9..2, dígito pela regra dada.
Falha NoveDigitos(const QString& s, int (*regra)(int))
{
    if (s.size() != 9) return Falha::Tamanho;
    // For 123456789 the first eight digits add up to 156, which leaves 2, so the check digit is 9
    // and the number passes.
    return Resultado(Confere(s, 8, regra(SomaDecrescente(s, 9))));
}

// Treze dígitos com dois verificadores (AC, DF).
Falha TrezeDoisDigitos(const QString& s)
{
    if (s.size() != 13) return Falha::Tamanho;
    const int d1 = Mod11Complemento(Soma(s, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    // The twelfth weight falls on the first check digit as typed, not on d1; a wrong one is
    // refused anyway by the comparison at position 11.
    const int d2 = Mod11Complemento(Soma(s, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return Resultado(Confere(s, 11, d1) && Confere(s, 12, d2));
}

Falha AC(const QString& s)
{
    // Tested before the prefix so that a wrong length is reported as Tamanho and not as Digito.
    if (s.size() != 13) return Falha::Tamanho;
    if (!s.startsWith(QLatin1String("01"))) return Falha::Digito;
    return TrezeDoisDigitos(s);
}

Falha AL(const QString& s)
{
    if (s.size() != 9) return Falha::Tamanho;
    if (!s.startsWith(QLatin1String("24"))) return Falha::Digito;
    // Multiplying by 10 gives the complement directly: a sum of 58 gives 580 % 11 = 8, the same as
    // 11 - 3.
    int d = (SomaDecrescente(s, 9) * 10) % 11;
    if (d == 10) d = 0;
    return Resultado(Confere(s, 8, d));
}

Falha AP(const QString& s)
{
    if (s.size() != 9) return Falha::Tamanho;
    if (!s.startsWith(QLatin1String("03"))) return Falha::Digito;
    const int numero = s.left(8).toInt();
    int p = 0, dd = 0;
    // The range of the number sets p, added to the sum, and dd, the digit used when the result is
    // 11. Numbers outside both ranges keep 0 for both. For 03012345 the sum is 74, plus 5 is 79,
    // which leaves 2, so the digit is 9.
    if (numero >= 3000001 && numero <= 3017000) {
        p = 5;
        dd = 0;
    } else if (numero >= 3017001 && numero <= 3019022) {
        p = 9;
        dd = 1;
    }
    int d = 11 - (p + SomaDecrescente(s, 9)) % 11;
    if (d == 10) d = 0;
    else if (d == 11) d = dd;
    return Resultado(Confere(s, 8, d));
}

Falha AM(const QString& s)
{
    if (s.size() != 9) return Falha::Tamanho;
    const int soma = SomaDecrescente(s, 9);
    // Differs from Mod11 in practice only when the first eight digits are zeros: the result is 11,
    // which no digit matches, so the number is refused.
    const int d = soma < 11 ? 11 - soma : Mod11(soma);
    return Resultado(Confere(s, 8, d));
}

Falha BA(const QString& s)
{
    if (s.size() != 8 && s.size() != 9) return Falha::Tamanho;
    const int n = int(s.size()) - 2; // dígitos antes dos verificadores
    // 8 dígitos: o primeiro decide o módulo; 9 dígitos: o segundo
    const int chave = Dig(s, s.size() == 8 ? 0 : 1);
    // The key digits 6, 7 and 9 use modulo 11, the others modulo 10.
    const bool modulo10 = chave <= 5 || chave == 8;
    auto digito = [modulo10](int soma) {
        if (modulo10) {
            const int resto = soma % 10;
            return resto == 0 ? 0 : 10 - resto;
        }
        return Mod11(soma);
    };
    // o segundo verificador é calculado primeiro
    const int d2 = digito(SomaDecrescente(s, n + 1));
    // The second check digit goes into the sum for the first, so it is placed right after the base
    // digits. For 12345663, the base 123456 adds up to 77 and gives d2 = 3; then 1234563 adds up
    // to 104 and gives d1 = 6.
    QString base = s.left(n) + QString::number(d2);
    const int d1 = digito(SomaDecrescente(base, n + 2));
    return Resultado(Confere(s, n, d1) && Confere(s, n + 1, d2));
}

Falha GO(const QString& s)
{
    if (s.size() != 9) return Falha::Tamanho;
    const int numero = s.left(8).toInt();
    if (numero == 11094402) // exceção publicada: aceita 0 ou 1
        return Resultado(Dig(s, 8) == 0 || Dig(s, 8) == 1);
    const int resto = SomaDecrescente(s, 9) % 11;
    int d;
    // With remainder 1 the digit depends on the range of the number: 10103105 adds up to 45, which
    // leaves 1, and lies inside the range, so its digit is 1; outside it would be 0.
    if (resto == 0) d = 0;
    else if (resto == 1) d = (numero >= 10103105 && numero <= 10119997) ? 1 : 0;
    else d = 11 - resto;
    return Resultado(Confere(s, 8, d));
}

Falha MA(const QString& s)
{
    if (s.size() != 9) return Falha::Tamanho;
    if (!s.startsWith(QLatin1String("12"))) return Falha::Digito;
    return NoveDigitos(s, Mod11);
}

Falha MT(const QString& entrada)
{
    if (entrada.size() > 11) return Falha::Tamanho;
    // Shorter numbers are accepted as if their leading zeros had been left out: 130000019 is
    // checked as 00130000019, whose sum of 35 leaves 2 and gives 9.
    const QString s = entrada.rightJustified(11, QLatin1Char('0'));
    return Resultado(Confere(s, 10, Mod11(Soma(s, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}))));
}

Falha MS(const QString& s)
{
    if (s.size() != 9) return Falha::Tamanho;
    const int resto = SomaDecrescente(s, 9) % 11;
    // Remainder 1 gives 10, which the next line turns into 0, so the result equals that of Mod11.
    int d = resto == 0 ? 0 : 11 - resto;
    if (d > 9) d = 0;
    return Resultado(Confere(s, 8, d));
}

Falha MG(const QString& s)
{
    if (s.size() != 13) return Falha::Tamanho;
    // primeiro verificador: "0" depois do código do município, pesos 1 e 2
    // alternados, soma dos algarismos dos produtos, até a dezena seguinte
    const QString base = s.left(3) + QLatin1Char('0') + s.mid(3, 8);
    int soma = 0;
    for (int i = 0; i < 12; ++i) {
        const int produto = Dig(base, i) * (i % 2 == 0 ? 1 : 2);
        // A product is at most 18, so tens plus units is its whole digit sum: 9 * 2 counts as 1 +
        // 8.
        soma += produto / 10 + produto % 10;
    }
    const int d1 = (10 - soma % 10) % 10;
    const int d2 = Mod11(Soma(s, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return Resultado(Confere(s, 11, d1) && Confere(s, 12, d2));
}

Falha PA(const QString& s)
{
    if (s.size() != 9) return Falha::Tamanho;
    if (!s.startsWith(QLatin1String("15"))) return Falha::Digito;
    return NoveDigitos(s, Mod11);
}

Falha PR(const QString& s)
{
    if (s.size() != 10) return Falha::Tamanho;
    const int d1 = Mod11(Soma(s, {3, 2, 7, 6, 5, 4, 3, 2}));
    // The ninth weight covers the first check digit. For 1234567850 the sums are 138, which gives
    // 5, and 166, which gives 0.
    const int d2 = Mod11(Soma(s, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
    return Resultado(Confere(s, 8, d1) && Confere(s, 9, d2));
}

Falha PE(const QString& s)
{
    if (s.size() == 9) {
        const int d1 = Mod11(SomaDecrescente(s, 8));
        // One digit more than the line above, so the first check digit enters with weight 2:
        // 032141840 gives sums of 73 and 100, hence 4 and 0.
        const int d2 = Mod11(SomaDecrescente(s, 9));
        return Resultado(Confere(s, 7, d1) && Confere(s, 8, d2));
    }
    if (s.size() == 14) { // formato antigo
        int d = 11 - Soma(s, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        // Here 10 becomes 0 and 11 becomes 1, unlike Mod11, which gives 0 in both cases; the two
        // are not interchangeable.
        if (d > 9) d -= 10;
        return Resultado(Confere(s, 13, d));
    }
    return Falha::Tamanho;
}

Falha RJ(const QString& s)
{
    if (s.size() != 8) return Falha::Tamanho;
    return Resultado(Confere(s, 7, Mod11(Soma(s, {2, 7, 6, 5, 4, 3, 2}))));
}

Falha RN(const QString& s)
{
    if (s.size() != 9 && s.size() != 10) return Falha::Tamanho;
    if (!s.startsWith(QLatin1String("20"))) return Falha::Digito;
    const int n = int(s.size()) - 1;
    // The starting weight follows the length, 9 for nine digits and 10 for ten, so that the last
    // digit before the check digit has weight 2.
    int d = (SomaDecrescente(s, n + 1) * 10) % 11;
    if (d == 10) d = 0;
    return Resultado(Confere(s, n, d));
}

Falha RS(const QString& s)
{
    if (s.size() != 10) return Falha::Tamanho;
    return Resultado(Confere(s, 9, Mod11Complemento(Soma(s, {2, 9, 8, 7, 6, 5, 4, 3, 2}))));
}

Falha RO(const QString& s)
{
    if (s.size() == 9) { // formato antigo: município (3) + empresa (5) + dígito
        // The sum starts at index 3, so the municipality does not affect the digit: 101625213 uses
        // only 62521, which adds up to 74 and gives 3.
        int d = 11 - Soma(s, {6, 5, 4, 3, 2}, 3) % 11;
        if (d >= 10) d -= 10;
        return Resultado(Confere(s, 8, d));
    }
    if (s.size() == 14) {
        int d = 11 - Soma(s, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (d >= 10) d -= 10;
        return Resultado(Confere(s, 13, d));
    }
    return Falha::Tamanho;
}

Falha RR(const QString& s)
{
    if (s.size() != 9) return Falha::Tamanho;
    if (!s.startsWith(QLatin1String("24"))) return Falha::Digito;
    // The remainder itself is the digit, with no complement: 24006628 adds up to 154, which leaves
    // 1. It ranges from 0 to 8, so a final 9 is refused.
    return Resultado(Confere(s, 8, Soma(s, {1, 2, 3, 4, 5, 6, 7, 8}) % 9));
}

Falha SP(const QString& s)
{
    if (s.startsWith(QLatin1Char('P'))) { // produtor rural: P + 8 dígitos + verificador + 3
        const QString r = s.mid(1);
        if (r.size() != 12) return Falha::Tamanho;
        // A remainder of 10 becomes 0 through the last % 10. Only the ninth digit is compared; the
        // three after it can have any value.
        const int d = Soma(r, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
        return Resultado(Confere(r, 8, d));
    }
    if (s.size() != 12) return Falha::Tamanho;
    const int d1 = Soma(s, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
    // The first check digit sits in the middle, at index 8, and is part of this sum. For
    // 110042490114 the sums are 164, which gives 0, and 125, which gives 4.
    const int d2 = Soma(s, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
    return Resultado(Confere(s, 8, d1) && Confere(s, 11, d2));
}

Falha TO(const QString& s)
{
    QString base;
    if (s.size() == 11) {
        // formato antigo: 3º e 4º dígitos são o tipo de empresa, fora do cálculo
        const QString tipo = s.mid(2, 2);
        if (tipo != QLatin1String("01") && tipo != QLatin1String("02") && tipo != QLatin1String("03")
            && tipo != QLatin1String("99"))
            return Falha::Digito;
        // Without the two type digits the number has nine digits and shares the rule below:
        // 29010227836 becomes 290227836, with a sum of 170 and digit 6.
        base = s.left(2) + s.mid(4);
    } else if (s.size() == 9) {
        base = s;
    } else {
        return Falha::Tamanho;
    }
    return Resultado(Confere(base, 8, Mod11(SomaDecrescente(base, 9))));
}

using Regra = std::function<Falha(const QString&)>;

const std::map<QString, Regra>& Regras()
{
    // Built on the first call and kept for the process. The keys are upper case, so callers must
    // normalise the state code before searching.
    static const std::map<QString, Regra> regras = {
        {QStringLiteral("AC"), AC},
        {QStringLiteral("AL"), AL},
        {QStringLiteral("AP"), AP},
        {QStringLiteral("AM"), AM},
        {QStringLiteral("BA"), BA},
        {QStringLiteral("CE"), [](const QString& s) { return NoveDigitos(s, Mod11Complemento); }},
        {QStringLiteral("DF"), TrezeDoisDigitos},
        {QStringLiteral("ES"), [](const QString& s) { return NoveDigitos(s, Mod11); }},
        {QStringLiteral("GO"), GO},
        {QStringLiteral("MA"), MA},
        {QStringLiteral("MT"), MT},
        {QStringLiteral("MS"), MS},
        {QStringLiteral("MG"), MG},
        {QStringLiteral("PA"), PA},
        {QStringLiteral("PB"), [](const QString& s) { return NoveDigitos(s, Mod11Complemento); }},
        {QStringLiteral("PR"), PR},
        {QStringLiteral("PE"), PE},
        {QStringLiteral("PI"), [](const QString& s) { return NoveDigitos(s, Mod11Complemento); }},
        {QStringLiteral("RJ"), RJ},
        {QStringLiteral("RN"), RN},
        {QStringLiteral("RS"), RS},
        {QStringLiteral("RO"), RO},
        {QStringLiteral("RR"), RR},
        {QStringLiteral("SC"), [](const QString& s) { return NoveDigitos(s, Mod11); }},
        {QStringLiteral("SP"), SP},
        {QStringLiteral("SE"), [](const QString& s) { return NoveDigitos(s, Mod11Complemento); }},
        {QStringLiteral("TO"), TO},
    };
    return regras;
}

} // namespace

QString ValidarIE(const QString& ie, const QString& uf)
{
    const QString sigla = uf.trimmed().toUpper();
    const auto regra = Regras().find(sigla);
    // The state is checked before the number, so even "ISENTO" is refused with an unknown state.
    if (regra == Regras().end())
        return QStringLiteral("UF inválida para a inscrição estadual: \"%1\".").arg(uf.trimmed());

    const QString texto = ie.trimmed();
    if (texto.isEmpty()) return QStringLiteral("Inscrição estadual não informada.");
    if (texto.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0) return QString();

    // só dígitos; pontuação fora; em SP, "P" inicial do produtor rural
    QString s;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        // Compared with '0' to '9' and not with isDigit, which also accepts digits of other
        // scripts that Dig would turn into wrong values.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            s += c;
        } else if (c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('/') || c.isSpace()) {
            continue;
        } else if (sigla == QLatin1String("SP") && s.isEmpty() && (c == QLatin1Char('P') || c == QLatin1Char('p'))) {
            s += QLatin1Char('P');
        } else {
            return QStringLiteral("Inscrição estadual com caracteres inválidos.");
        }
    }
    if (s.isEmpty() || s == QLatin1String("P")) return QStringLiteral("Inscrição estadual não informada.");
    // só zeros passa em várias regras de módulo, mas não é inscrição
    bool soZeros = true;
    // The leading "P" is ignored, so a rural producer number made only of zeros is refused too.
    for (QChar c : s)
        if (c != QLatin1Char('0') && c != QLatin1Char('P')) soZeros = false;
    if (soZeros) return QStringLiteral("Inscrição estadual inválida para a UF %1.").arg(sigla);

    switch (regra->second(s)) {
    case Falha::Nenhuma: return QString();
    case Falha::Tamanho:
        return QStringLiteral("Tamanho da inscrição estadual inválido para a UF %1.").arg(sigla);
    case Falha::Digito:
    default:
        return QStringLiteral("Inscrição estadual inválida para a UF %1.").arg(sigla);
    }
}

namespace {

// Máscaras da inscrição estadual de cada UF pelo número de dígitos ("0" é
// um dígito; o resto sai como está).
const std::map<QString, std::map<int, QString>>& MascarasIE()
{
    // The number of "0" in a mask must equal its key, because AplicaMascara takes one digit for
    // each without checking the length.
    static const std::map<QString, std::map<int, QString>> m = {
        {QStringLiteral("AC"), {{13, QStringLiteral("00.000.000/000-00")}}},
        {QStringLiteral("AL"), {{9, QStringLiteral("000000000")}}},
        {QStringLiteral("AP"), {{9, QStringLiteral("000000000")}}},
        {QStringLiteral("AM"), {{9, QStringLiteral("00.000.000-0")}}},
        {QStringLiteral("BA"), {{8, QStringLiteral("000000-00")}, {9, QStringLiteral("0000000-00")}}},
        {QStringLiteral("CE"), {{9, QStringLiteral("00000000-0")}}},
        {QStringLiteral("DF"), {{13, QStringLiteral("00000000000-00")}}},
        {QStringLiteral("ES"), {{9, QStringLiteral("000.000.00-0")}}},
        {QStringLiteral("GO"), {{9, QStringLiteral("00.000.000-0")}}},
        {QStringLiteral("MA"), {{9, QStringLiteral("000000000")}}},
        {QStringLiteral("MT"), {{11, QStringLiteral("0000000000-0")}}},
        {QStringLiteral("MS"), {{9, QStringLiteral("00.000.000-0")}}},
        {QStringLiteral("MG"), {{13, QStringLiteral("000.000.000/0000")}}},
        {QStringLiteral("PA"), {{9, QStringLiteral("00-000000-0")}}},
        {QStringLiteral("PB"), {{9, QStringLiteral("00000000-0")}}},
        {QStringLiteral("PR"), {{10, QStringLiteral("00000000-00")}}},
        {QStringLiteral("PE"), {{9, QStringLiteral("0000000-00")}, {14, QStringLiteral("00.0.000.0000000-0")}}},
        {QStringLiteral("PI"), {{9, QStringLiteral("000000000")}}},
        {QStringLiteral("RJ"), {{8, QStringLiteral("00.000.00-0")}}},
        {QStringLiteral("RN"), {{9, QStringLiteral("00.000.000-0")}, {10, QStringLiteral("00.0.000.000-0")}}},
        {QStringLiteral("RS"), {{10, QStringLiteral("000/0000000")}}},
        {QStringLiteral("RO"), {{9, QStringLiteral("000.00000-0")}, {14, QStringLiteral("0000000000000-0")}}},
        {QStringLiteral("RR"), {{9, QStringLiteral("00000000-0")}}},
        {QStringLiteral("SC"), {{9, QStringLiteral("000.000.000")}}},
        {QStringLiteral("SP"), {{12, QStringLiteral("000.000.000.000")}}},
        {QStringLiteral("SE"), {{9, QStringLiteral("00000000-0")}}},
        {QStringLiteral("TO"), {{9, QStringLiteral("00.000.000-0")}, {11, QStringLiteral("0000000000-0")}}},
    };
    return m;
}

QString AplicaMascara(const QString& digitos, const QString& mascara)
{
    QString r;
    qsizetype i = 0;
    // Only a "0" consumes a digit: 99999993 with "00.000.00-0" gives "99.999.99-3".
    for (const QChar c : mascara) r += c == QLatin1Char('0') ? digitos.at(i++) : c;
    return r;
}

} // namespace

QString FormatarIE(const QString& ie, const QString& uf)
{
    const QString texto = ie.trimmed();
    const QString sigla = uf.trimmed().toUpper();
    QString digitos;
    bool produtor = false;
    for (const QChar c : texto) {
        // isDigit alone accepts digits of other scripts; the limit of 128 keeps only ASCII.
        if (c.isDigit() && c.unicode() < 128) digitos += c;
        else if (c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('/') || c.isSpace()) continue;
        else if (sigla == QLatin1String("SP") && digitos.isEmpty() && !produtor && (c == QLatin1Char('P') || c == QLatin1Char('p')))
            produtor = true;
        else return texto; // "ISENTO" e o que não é inscrição: como veio
    }
    if (digitos.isEmpty()) return texto;
    // The "P" was left out of digitos, so the length is that of the digits alone: 011004243002
    // gives "P-01100424.3/002".
    if (produtor)
        return digitos.size() == 12 ? QStringLiteral("P-") + AplicaMascara(digitos, QStringLiteral("00000000.0/000")) : texto;
    const auto mascaras = MascarasIE().find(sigla);
    if (mascaras == MascarasIE().end()) return texto;
    // A length with no mask returns the text as typed. Nothing is padded here, so a nine-digit MT
    // number that ValidarIE accepts stays unformatted.
    const auto mascara = mascaras->second.find(int(digitos.size()));
    return mascara == mascaras->second.end() ? texto : AplicaMascara(digitos, mascara->second);
}
