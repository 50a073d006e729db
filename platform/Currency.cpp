/*
 * Implements fixed-point arithmetic, text parsing and formatting over a 64-bit count of
 * ten-thousandths. Multiplication and division go through a 128-bit intermediate and round half to
 * even, while ArredondaCasas rounds half away from zero. The text output builds on that:
 * ParaTextoFixo rounds with ArredondaCasas, and both ParaTexto and ParaTextoBR reshape its result.
 * Input typed by a person enters through LeValorDigitado, which settles the separator before
 * calling DeTexto.
 */
#include "platform/Currency.h"
#include "platform/ValorDigitado.h"

#include <cmath>
#include <stdexcept>

namespace {

// Divide com metade para o vizinho par.
int64_t divideParaPar(__int128 numerador, __int128 divisor)
{
    // Moving the sign to the numerator lets the divisor be compared directly with the doubled
    // remainder, and makes the numerator's sign that of the result.
    if (divisor < 0) { numerador = -numerador; divisor = -divisor; }
    __int128 q = numerador / divisor;
    __int128 r = numerador % divisor;
    if (r < 0) { r = -r; }
    const __int128 dobro = r * 2;
    const bool negativo = numerador < 0;
    // An exact half moves only when the quotient is odd: 25000 / 10000 stays at 2, while 35000 /
    // 10000 goes from 3 to 4.
    if (dobro > divisor || (dobro == divisor && (q % 2 != 0))) {
        q += negativo ? -1 : 1;
    }
    return int64_t(q);
}

constexpr int64_t potencia10(int n)
{
    int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

} // namespace

Currency Currency::DeDouble(double valor)
{
    if (!std::isfinite(valor)) {
        throw std::domain_error("valor não numérico");
    }
    // nearbyint segue o modo padrão (metade para o par)
    return DeBruto(int64_t(std::nearbyint(valor * double(Escala))));
}

std::optional<Currency> Currency::DeTexto(const QString& texto, QChar separadorDecimal)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) return std::nullopt;
    int i = 0;
    bool negativo = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negativo = t[0] == QLatin1Char('-');
        ++i;
    }
    __int128 inteiro = 0;
    int64_t fracao = 0;
    int casas = 0;
    bool digitos = false;
    bool arredondaAcima = false;
    bool depoisDaVirgula = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // A second separator does not match here and falls into the digit test, which rejects the
        // text.
        if (c == separadorDecimal && !depoisDaVirgula) {
            depoisDaVirgula = true;
            continue;
        }
        // isDigit also accepts digits of other scripts; the upper bound leaves just 0 to 9, which
        // the subtraction below depends on.
        if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
        digitos = true;
        const int d = c.unicode() - '0';
        if (!depoisDaVirgula) {
            inteiro = inteiro * 10 + d;
            if (inteiro > (__int128)INT64_MAX / Escala) return std::nullopt;
        } else if (casas < 4) {
            fracao = fracao * 10 + d;
            ++casas;
        } else if (casas == 4) {
            // quinta casa decide (metade para longe do zero, como o leitor de texto)
            arredondaAcima = d >= 5;
            ++casas;
        }
    }
    if (!digitos) return std::nullopt;
    // Pads short fractions to four places: ".5" becomes 5000. With "1.23456", the first four
    // places give 2345 and the fifth raises the raw value to 12346; later digits are checked but
    // do not count.
    while (casas < 4) { fracao *= 10; ++casas; }
    int64_t bruto = int64_t(inteiro) * Escala + fracao + (arredondaAcima ? 1 : 0);
    return DeBruto(negativo ? -bruto : bruto);
}

std::optional<Currency> LeValorDigitado(const QString& texto)
{
    QString t = texto.trimmed();
    if (t.startsWith(QStringLiteral("R$"))) t = t.mid(2).trimmed();
    if (t.isEmpty()) return std::nullopt;
    // The comma decides the reading: "1.234,56" loses its dot and is 1234.56, but "1.234" has no
    // comma and is read as 1.234, not as a thousand.
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        return Currency::DeTexto(t, QLatin1Char(','));
    }
    return Currency::DeTexto(t, QLatin1Char('.'));
}

QString Currency::ParaTexto() const
{
    QString s = ParaTextoFixo(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QString Currency::ParaTextoFixo(int casas, QChar separadorDecimal) const
{
    if (casas < 0) casas = 0;
    if (casas > 4) casas = 4;
    const Currency r = ArredondaCasas(casas);
    const int64_t b = r.m_bruto;
    const bool negativo = b < 0;
    // Adding 1 before negating avoids overflow for the lowest int64 value, whose magnitude does
    // not fit in int64.
    const uint64_t abs = negativo ? uint64_t(-(b + 1)) + 1 : uint64_t(b);
    const uint64_t inteiro = abs / uint64_t(Escala);
    uint64_t fracao = abs % uint64_t(Escala);
    QString s = QString::number(inteiro);
    if (casas > 0) {
        fracao /= uint64_t(potencia10(4 - casas));
        s += separadorDecimal;
        // The padding restores leading zeros: 0.05 with two places has fraction 500, divided by
        // 100 to 5, and must print as "05".
        s += QString::number(fracao).rightJustified(casas, QLatin1Char('0'));
    }
    if (negativo && (inteiro != 0 || fracao != 0)) s.prepend(QLatin1Char('-'));
    return s;
}

QString Currency::ParaTextoBR(int casas, bool milhar) const
{
    QString texto = ParaTextoFixo(casas, QLatin1Char(','));
    if (!milhar) return texto;
    const bool negativo = texto.startsWith(QLatin1Char('-'));
    // The sign leaves before grouping, otherwise "-123" would become "-.123".
    if (negativo) texto.remove(0, 1);
    qsizetype virgula = texto.indexOf(QLatin1Char(','));
    if (virgula < 0) virgula = texto.size();
    // Working from right to left keeps the remaining positions valid: "1234567,00" gets a dot at
    // 4, then at 1, giving "1.234.567,00".
    for (qsizetype i = virgula - 3; i > 0; i -= 3) texto.insert(i, QLatin1Char('.'));
    return negativo ? QLatin1Char('-') + texto : texto;
}

Currency Currency::ArredondaPar(int casas) const
{
    if (casas >= 4) return *this;
    if (casas < 0) casas = 0;
    const int64_t passo = potencia10(4 - casas);
    int64_t q = m_bruto / passo;
    int64_t r = m_bruto % passo;
    if (r < 0) r = -r;
    const int64_t metade = passo / 2;
    // With two places the step is 100: raw 12250 has an even quotient of 122 and gives 1.22, while
    // 12350 has 123 and gives 1.24.
    if (r > metade || (r == metade && (q % 2 != 0))) q += m_bruto < 0 ? -1 : 1;
    return DeBruto(q * passo);
}

Currency Currency::ArredondaCasas(int casas) const
{
    if (casas >= 4) return *this;
    if (casas < 0) casas = 0;
    const int64_t passo = potencia10(4 - casas);
    int64_t q = m_bruto / passo;
    const int64_t r = m_bruto % passo;
    // The remainder carries the sign of the value, hence the two tests: raw -12250 gives -122 and
    // -50, and becomes -1.23.
    if (r * 2 >= passo) ++q;
    else if (r * 2 <= -passo) --q;
    return DeBruto(q * passo);
}

Currency Currency::operator*(Currency o) const
{
    return DeBruto(divideParaPar((__int128)m_bruto * o.m_bruto, Escala));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_bruto == 0) throw std::domain_error("divisão por zero");
    // Scaling the dividend first keeps the four places that dividing two raw values would cancel:
    // 1 / 3 is 10000 * 10000 / 30000, raw 3333.
    return DeBruto(divideParaPar((__int128)m_bruto * Escala, o.m_bruto));
}
