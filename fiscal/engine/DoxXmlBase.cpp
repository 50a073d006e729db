/*
 * Turns typed values into the text of XML fields, checks that text against its limits, and reads
 * node text back into typed values, with helpers that clean and escape text. Writing has two
 * routes: FormatarCampoUtf8 builds UTF-8 bytes directly and returns false for input it does not
 * handle, while FormatarCampo builds a QString through the slower helpers Decimal, Inteiro, Data
 * and Hora. Both have to agree on rounding, padding and the empty flag. MensagemCampo then judges
 * a formatted field. ObterValorNode is the entry for reading and relies on the Ler functions. The
 * shared state is constant tables and expressions.
 */
#include "fiscal/engine/DoxXmlBase.h"

#include "platform/Currency.h"
#include "platform/DocumentosBR.h"
#include "platform/TextoTipografico.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---------------------------------------------------------------- textos

namespace {

// Retirada de acentos pela decomposição do Unicode: decompõe, tira as marcas
// e recompõe.
QString RetirarAcentosPelaNormalizacao(const QString& texto)
{
    // Decomposition splits é into e plus a combining acute, so dropping the marks leaves the plain
    // letter. Letters with no canonical decomposition, such as ø, pass through unchanged.
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(decomposto.size());
    for (QChar c : decomposto) {
        const auto cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        r += c;
    }
    // Recomposing matters for characters that decompose into something other than marks, such as
    // Hangul syllables, which would otherwise stay split into their parts.
    return r.normalized(QString::NormalizationForm_C);
}

// Para os caracteres até U+00FF (os acentos do português) o resultado é o de
// cada caractere sozinho, calculado uma vez pela mesma regra: nenhum deles se
// compõe com o vizinho.
struct TTabelaLatin1 {
    char16_t troca[256];
    TTabelaLatin1()
    {
        for (int i = 0; i < 256; ++i) {
            const QString r = RetirarAcentosPelaNormalizacao(QString(QChar(char16_t(i))));
            // A result that is not exactly one UTF-16 unit gets the marker 0xFFFF, which makes
            // RetirarAcentos send the whole text to the general routine. For é, 0xE9, the entry is
            // 0x65.
            troca[i] = r.size() == 1 ? r.at(0).unicode() : char16_t(0xFFFF);
        }
    }
};

const TTabelaLatin1& TabelaLatin1()
{
    // Built on the first call; C++ makes concurrent first callers wait for that one build, and
    // afterwards the table is only read.
    static const TTabelaLatin1 tabela;
    return tabela;
}

// A mesma troca de U+0080..U+00FF já em UTF-8 (tamanho 0: fica para a
// normalização).
struct TTabelaLatin1Utf8 {
    char bytes[128][3] = {};
    uint8_t tamanho[128] = {};
    TTabelaLatin1Utf8()
    {
        // Index 0 stands for U+0080, so é sits at 0xE9 - 0x80 = 105. Entries marked 0xFFFF keep
        // the length 0 of the initialiser, which RetirarAcentosLatin1Utf8 reads as a refusal.
        const TTabelaLatin1& latin1 = TabelaLatin1();
        for (int i = 0; i < 128; ++i) {
            const char16_t u = latin1.troca[0x80 + i];
            if (u == 0xFFFF) continue;
            char* b = bytes[i];
            if (u < 0x80) {
                b[0] = char(u);
                tamanho[i] = 1;
            } else if (u < 0x800) {
                b[0] = char(0xC0 | (u >> 6));
                b[1] = char(0x80 | (u & 0x3F));
                tamanho[i] = 2;
            } else {
                b[0] = char(0xE0 | (u >> 12));
                b[1] = char(0x80 | ((u >> 6) & 0x3F));
                b[2] = char(0x80 | (u & 0x3F));
                tamanho[i] = 3;
            }
        }
    }
};

const TTabelaLatin1Utf8& TabelaLatin1Utf8()
{
    static const TTabelaLatin1Utf8 tabela;
    return tabela;
}

} // namespace

namespace DoxXmlValor {

// Returns false as soon as it meets a character it cannot map. saida then holds unfinished text,
// so the caller must discard it and take the general route. texto must not be a view of saida,
// because saida is resized and overwritten while texto is still being read.
bool RetirarAcentosLatin1Utf8(std::string_view texto, std::string& saida)
{
    const TTabelaLatin1Utf8& tabela = TabelaLatin1Utf8();
    // cada caractere de dois bytes vira no máximo três
    saida.resize(texto.size() + texto.size() / 2);
    char* const inicio = saida.data();
    char* d = inicio;
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
    const auto* fim = p + texto.size();
    while (p < fim) {
#if defined(__SSE2__)
        // trechos em ASCII, 16 bytes de cada vez (a saída tem folga: até
        // aqui ela cresceu no máximo metade do que foi lido)
        if (fim - p >= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // Bit j is set when byte j is 0x80 or above, so the count of trailing zeros is the
            // length of the ASCII run. The whole block is stored, but d advances only over that
            // run; the bytes after it are overwritten by what follows or cut by the final resize.
            const unsigned altos = unsigned(_mm_movemask_epi8(x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), x);
            const int ascii = altos ? __builtin_ctz(altos) : 16;
            p += ascii;
            d += ascii;
            if (ascii == 16) continue;
        }
#endif
        if (*p < 0x80) {
            *d++ = char(*p++);
            continue;
        }
        // só os dois bytes de U+0080..U+00FF (C2 e C3); o resto, pela normalização
        if ((*p != 0xC2 && *p != 0xC3) || fim - p < 2 || (p[1] & 0xC0) != 0x80) return false;
        // For é, bytes C3 A9: 0x03 << 6 | 0x29 is 0xE9, and minus 0x80 gives index 105.
        const unsigned indice = ((p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu)) - 0x80u;
        const int n = tabela.tamanho[indice];
        if (n == 0) return false;
        // Three bytes are copied whatever the length, and d moves by n. The spare half reserved
        // above leaves room for the extra ones.
        d[0] = tabela.bytes[indice][0];
        d[1] = tabela.bytes[indice][1];
        d[2] = tabela.bytes[indice][2];
        d += n;
        p += 2;
    }
    saida.resize(size_t(d - inicio));
    return true;
}

} // namespace DoxXmlValor

QString RetirarAcentos(const QString& texto)
{
    // Pure ASCII text is returned as it came. One character above U+00FF is enough to stop the
    // scan, because the table can no longer serve the whole text.
    bool temNaoAscii = false;
    bool soLatin1 = true;
    for (QChar c : texto) {
        if (c.unicode() > 127) temNaoAscii = true;
        if (c.unicode() > 0xFF) {
            soLatin1 = false;
            break;
        }
    }
    if (!temNaoAscii) return texto;
    if (soLatin1) {
        const TTabelaLatin1& tabela = TabelaLatin1();
        QString r = texto;
        // data() detaches the copy from the shared QString buffer, so texto keeps its accents and
        // can still feed the general routine if a table entry refuses.
        QChar* d = r.data();
        bool simples = true;
        for (qsizetype i = 0; i < r.size(); ++i) {
            const char16_t t = tabela.troca[d[i].unicode()];
            if (t == 0xFFFF) {
                simples = false;
                break;
            }
            d[i] = QChar(t);
        }
        if (simples) return r;
    }
    return RetirarAcentosPelaNormalizacao(texto);
}

QString CodificarEntidadesXml(const QString& texto)
{
    // Works one UTF-16 unit at a time; the characters replaced are single units, so surrogate
    // pairs pass intact. An ampersand that already begins an entity is escaped again, so a value
    // must go through here once only.
    QString r;
    r.reserve(texto.size() + 16);
    for (QChar c : texto) {
        switch (c.unicode()) {
        case '&': r += QStringLiteral("&amp;"); break;
        case '<': r += QStringLiteral("&lt;"); break;
        case '>': r += QStringLiteral("&gt;"); break;
        case '"': r += QStringLiteral("&quot;"); break;
        case '\'': r += QStringLiteral("&#39;"); break;
        default: r += c;
        }
    }
    return r;
}

QString DecodificarEntidadesXml(const QString& texto)
{
    if (!texto.contains(QLatin1Char('&'))) return texto;
    // A single pass from left to right: what a replacement produces is not decoded again, so a
    // doubly escaped text loses one level per call. Anything not recognised is copied unchanged.
    QString r;
    r.reserve(texto.size());
    qsizetype i = 0;
    while (i < texto.size()) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('&')) {
            const qsizetype fim = texto.indexOf(QLatin1Char(';'), i + 1);
            // The semicolon may be at most 10 positions after the ampersand, which limits the name
            // to nine characters. Without a semicolon fim is -1 and the ampersand is copied as
            // text.
            if (fim > i && fim - i <= 10) {
                const QString nome = texto.mid(i + 1, fim - i - 1);
                QString troca;
                if (nome == QLatin1String("amp")) troca = QStringLiteral("&");
                else if (nome == QLatin1String("lt")) troca = QStringLiteral("<");
                else if (nome == QLatin1String("gt")) troca = QStringLiteral(">");
                else if (nome == QLatin1String("quot")) troca = QStringLiteral("\"");
                else if (nome == QLatin1String("apos")) troca = QStringLiteral("'");
                else if (nome.startsWith(QLatin1Char('#'))) {
                    // #39 is read in base 10 and #x27 in base 16, both giving an apostrophe. Zero,
                    // a failed conversion or a code above 0x10FFFF leaves troca null, so the
                    // reference stays in the text as written.
                    bool ok = false;
                    uint codigo = 0;
                    if (nome.size() > 2 && (nome.at(1) == QLatin1Char('x') || nome.at(1) == QLatin1Char('X')))
                        codigo = nome.mid(2).toUInt(&ok, 16);
                    else
                        codigo = nome.mid(1).toUInt(&ok, 10);
                    if (ok && codigo > 0 && codigo <= 0x10FFFF) {
                        const char32_t cp = char32_t(codigo);
                        troca = QString::fromUcs4(&cp, 1);
                    }
                }
                if (!troca.isNull()) {
                    r += troca;
                    i = fim + 1;
                    continue;
                }
            }
        }
        r += c;
        ++i;
    }
    return r;
}

namespace {

// Controle que o XML 1.0 não admite (TAB, CR e LF ficam).
inline bool ControleProibido(char16_t c)
{
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

// O caractere na posição i é proibido no XML (controle, U+FFFE, U+FFFF ou
// metade de um par substituto); par completo: false.
bool ProibidoXml(const QString& texto, qsizetype i)
{
    // Each surrogate branch looks at one neighbour, so both halves of a complete pair are accepted
    // and a lone half is refused, also at either end of the text. In the sequence high, high, low
    // only the first unit is refused.
    const char16_t c = texto.at(i).unicode();
    if (c >= 0x20 && c < 0xD800) return false;
    if (c < 0x20) return ControleProibido(c);
    if (c == 0xFFFE || c == 0xFFFF) return true;
    if (QChar::isHighSurrogate(c))
        return i + 1 >= texto.size() || !QChar::isLowSurrogate(texto.at(i + 1).unicode());
    if (QChar::isLowSurrogate(c)) return i == 0 || !QChar::isHighSurrogate(texto.at(i - 1).unicode());
    return false;
}

} // namespace

QString RemoverProibidosXml(const QString& texto)
{
    // Text with nothing to remove is returned without building a new string. Otherwise the
    // accepted prefix is taken and filtering goes on from the first offender. Neighbours are
    // looked up in the original text, not in r, so a removal does not change how later units are
    // judged.
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n && !ProibidoXml(texto, i)) ++i;
    if (i == n) return texto;
    QString r = texto.left(i);
    r.reserve(n);
    for (; i < n; ++i)
        if (!ProibidoXml(texto, i)) r += texto.at(i);
    return r;
}

QString FiltrarTextoFiscal(const QString& texto)
{
    QString r = RemoverProibidosXml(TrocarTipograficos(texto));
    // The XML filter lets tabs through, so they become spaces here. CR and LF stay for
    // FiltrarTextoXmlWriter to deal with.
    r.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return r;
}

QList<char32_t> CaracteresForaDoTextoFiscal(const QString& texto)
{
    // Accepts U+0020 to U+00FF and lists every other character once, in order of first appearance.
    // TAB, CR and LF are therefore listed too.
    QList<char32_t> r;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto.at(i).unicode();
        if (c >= 0x20 && c <= 0xFF) continue;
        char32_t codigo = c;
        // A complete pair is joined into one code point and the index skips its second half; a
        // lone half is listed under its own code.
        if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && QChar::isLowSurrogate(texto.at(i + 1).unicode())) {
            codigo = QChar::surrogateToUcs4(c, texto.at(i + 1).unicode());
            ++i;
        }
        if (!r.contains(codigo)) r.append(codigo);
    }
    return r;
}

QString MensagemCaractereNaoPermitido(char32_t caractere)
{
    // The code is padded to four hexadecimal digits: 9 gives U+0009, while 0x1F600 keeps its five.
    const QString codigo = QStringLiteral("U+%1").arg(uint(caractere), 4, 16, QLatin1Char('0')).toUpper();
    // os invisíveis e os que o XML não leva aparecem só pelo código
    const bool visivel = caractere > 0x20 && caractere != 0xFFFE && caractere != 0xFFFF
        && !(caractere >= 0xD800 && caractere <= 0xDFFF) && QChar::isPrint(caractere);
    if (!visivel) return QStringLiteral("Caractere não permitido (%1)").arg(codigo);
    return QStringLiteral("Caractere não permitido \"%1\" (%2)").arg(QString::fromUcs4(&caractere, 1), codigo);
}

QString FiltrarTextoXmlWriter(bool retirarEspacos, const QString& texto, bool retirarAcentos,
                              bool substituirQuebrasLinha, const QString& quebraLinha)
{
    QString r = FiltrarTextoFiscal(texto);
    if (retirarAcentos) r = RetirarAcentos(r);
    // One replacement pass only halves a run, so it repeats until no pair is left: four spaces
    // become two, then one. Tabs are already spaces at this point and take part.
    if (retirarEspacos)
        while (r.contains(QStringLiteral("  "))) r.replace(QStringLiteral("  "), QStringLiteral(" "));
    // Text made of nothing but whitespace skips the substitution. With a visible substitute, a
    // lone line break would turn into content; this way the final trim leaves the field empty.
    if (substituirQuebrasLinha && (r.contains(QLatin1Char('\r')) || r.contains(QLatin1Char('\n')))
        && !r.trimmed().isEmpty()) {
        // CR LF is reduced to LF first, so one such line ending yields one substitute instead of
        // two.
        r.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        r.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (quebraLinha != QStringLiteral("\n")) r.replace(QStringLiteral("\n"), quebraLinha);
    }
    return r.trimmed();
}

// ---------------------------------------------------------------- valores

namespace DoxXmlValor {

namespace {

// Day zero of numeric dates: Data adds whole days to it, so 2 is 01/01/1900. A bare time also gets
// this date, and DataVazia counts it as no date.
const QDate DataZero(1899, 12, 30);

bool EhCurrency(const QVariant& v)
{
    // Compares the stored type, so a double or a text is not taken for a Currency even where a
    // conversion might exist.
    return v.metaType() == QMetaType::fromType<Currency>();
}

bool EhInteiroNativo(const QVariant& v)
{
    // Bool is not in the list, so Decimal and Inteiro refuse a boolean instead of reading it as 0
    // or 1.
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool EhFlutuante(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

bool EhTexto(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

// Meant for fractions: 5000 becomes 5, and 0000 becomes empty, which stands for no fraction.
QString SemZerosADireita(QString s)
{
    while (!s.isEmpty() && s.endsWith(QLatin1Char('0'))) s.chop(1);
    return s;
}

QString SemZerosAEsquerda(QString s)
{
    // Stops before the last digit, so 000 gives 0 and the result is empty only for empty input.
    qsizetype i = 0;
    while (i + 1 < s.size() && s.at(i) == QLatin1Char('0')) ++i;
    return s.mid(i);
}

// "-12.50" -> TDecimal; só dígitos, um separador "." ou ",".
bool DecimalDeTexto(const QString& texto, TDecimal& d)
{
    // sinal opcional, dígitos, e um separador "." ou "," com mais dígitos
    const QString t = texto.trimmed();
    // Point and comma are equivalent, and just one of them is accepted. A number with grouping
    // such as 1.234,56 stops the scan at the comma, short of the end, and is refused.
    const QChar* c = t.constData();
    const qsizetype n = t.size();
    auto digito = [c](qsizetype i) { return c[i] >= QLatin1Char('0') && c[i] <= QLatin1Char('9'); };
    qsizetype i = 0;
    const bool negativo = n > 0 && c[0] == QLatin1Char('-');
    if (n > 0 && (c[0] == QLatin1Char('-') || c[0] == QLatin1Char('+'))) ++i;
    const qsizetype inicioInteiro = i;
    while (i < n && digito(i)) ++i;
    const qsizetype fimInteiro = i;
    qsizetype inicioFracao = i;
    if (i < n && (c[i] == QLatin1Char('.') || c[i] == QLatin1Char(','))) {
        inicioFracao = ++i;
        while (i < n && digito(i)) ++i;
    }
    if (i != n) return false;
    const QString inteiro = t.mid(inicioInteiro, fimInteiro - inicioInteiro);
    const QString fracao = t.mid(inicioFracao, n - inicioFracao);
    // A sign or separator alone is not a number, but one missing half is accepted: .5 gives 0 and
    // 5. d is written only after this test, so a refusal leaves it as it was.
    if (inteiro.isEmpty() && fracao.isEmpty()) return false;
    d.negativo = negativo;
    d.inteiro = inteiro.isEmpty() ? QStringLiteral("0") : SemZerosAEsquerda(inteiro);
    d.fracao = SemZerosADireita(fracao);
    return true;
}

} // namespace

bool TDecimal::EhZero() const
{
    // The sign is ignored, and an empty part counts as zero.
    for (QChar c : inteiro)
        if (c != QLatin1Char('0')) return false;
    for (QChar c : fracao)
        if (c != QLatin1Char('0')) return false;
    return true;
}

QString ParaTexto(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull()) return QString();
    if (EhCurrency(valor)) return valor.value<Currency>().ParaTexto();
    // Going through Decimal drops the binary noise and the trailing zeros, so 0.1 + 0.2 reads 0.3.
    // Infinity and NaN have no TDecimal and fall to QString::number.
    if (EhFlutuante(valor)) {
        TDecimal d;
        if (Decimal(valor, d)) {
            QString s = (d.negativo ? QStringLiteral("-") : QString()) + d.inteiro;
            if (!d.fracao.isEmpty()) s += QLatin1Char('.') + d.fracao;
            return s;
        }
        return QString::number(valor.toDouble());
    }
    switch (valor.metaType().id()) {
    case QMetaType::Bool: return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: return valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::QTime: return valor.toTime().toString(QStringLiteral("hh:mm:ss"));
    default: return valor.toString();
    }
}

bool Decimal(const QVariant& valor, TDecimal& d)
{
    // Reset first, so that on false d holds the default TDecimal and nothing from an earlier call.
    d = TDecimal();
    if (!valor.isValid() || valor.isNull()) return false;
    if (EhCurrency(valor)) {
        const int64_t bruto = valor.value<Currency>().Bruto();
        // Adding 1 before negating avoids overflow for the smallest int64_t. For -12.05 bruto is
        // -120500: the integer part is 12 and the remainder 500, padded to 0500 so that its
        // leading zero survives, then trimmed to 05.
        const uint64_t abs = bruto < 0 ? uint64_t(-(bruto + 1)) + 1 : uint64_t(bruto);
        d.negativo = bruto < 0;
        d.inteiro = QString::number(abs / 10000);
        d.fracao = SemZerosADireita(QStringLiteral("%1").arg(abs % 10000, 4, 10, QLatin1Char('0')));
        return true;
    }
    if (EhInteiroNativo(valor)) {
        if (valor.metaType().id() == QMetaType::ULongLong || valor.metaType().id() == QMetaType::ULong) {
            d.inteiro = QString::number(valor.toULongLong());
        } else {
            const qint64 v = valor.toLongLong();
            d.negativo = v < 0;
            d.inteiro = QString::number(v);
            // The minus is cut from the text instead of negating v, which would overflow for the
            // smallest qint64.
            if (d.negativo) d.inteiro.remove(0, 1);
        }
        return true;
    }
    if (EhFlutuante(valor)) {
        const double v = valor.toDouble();
        if (!std::isfinite(v)) return false;
        if (v == 0.0) return true;
        // 15 algarismos significativos: tira o ruído binário (0,1 + 0,2 = 0,3)
        const int expoente = int(std::floor(std::log10(std::fabs(v))));
        // expoente is the decimal position of the first digit: 1234.5 gives 3, so 11 places are
        // asked for and 4 + 11 digits result. The clamp holds large numbers at 0 places and tiny
        // ones at 40.
        const int casas = std::clamp(14 - expoente, 0, 40);
        return DecimalDeTexto(QString::number(v, 'f', casas), d);
    }
    if (EhTexto(valor)) return DecimalDeTexto(valor.toString(), d);
    return false;
}

// Rounds on the digits as text, half away from zero, for which the first dropped digit is enough.
// 9.996 with two places: 99 stays, the 6 rounds up, 999 becomes 000 and a 1 goes in front, giving
// 10.00. excedeCasas tells that a nonzero digit was dropped, also when the result was rounded
// down.
QString FormatarDecimal(const TDecimal& d, int casas, QChar separador, bool& excedeCasas)
{
    excedeCasas = false;
    QString fracao = d.fracao;
    for (qsizetype i = casas; i < fracao.size(); ++i)
        if (fracao.at(i) != QLatin1Char('0')) {
            excedeCasas = true;
            break;
        }
    bool sobe = fracao.size() > casas && fracao.at(casas) >= QLatin1Char('5');
    fracao = fracao.left(casas).leftJustified(casas, QLatin1Char('0'));
    QString digitos = d.inteiro + fracao;
    if (sobe) {
        qsizetype i = digitos.size() - 1;
        while (i >= 0) {
            if (digitos.at(i) == QLatin1Char('9')) {
                digitos[i] = QLatin1Char('0');
                --i;
            } else {
                digitos[i] = QChar(digitos.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0) digitos.prepend(QLatin1Char('1'));
    }
    // Split from the right, because the carry may have made the digits one position longer.
    QString inteiro = digitos.left(digitos.size() - casas);
    const QString parteFracao = digitos.right(casas);
    inteiro = SemZerosAEsquerda(inteiro.isEmpty() ? QStringLiteral("0") : inteiro);
    bool zero = true;
    for (QChar c : inteiro + parteFracao)
        if (c != QLatin1Char('0')) zero = false;
    // The sign depends on the rounded digits: -0.004 with two places is 0.00, without a minus.
    QString r = (d.negativo && !zero) ? QStringLiteral("-") : QString();
    r += inteiro;
    if (casas > 0) r += separador + parteFracao;
    return r;
}

// Succeeds only when the value is exactly whole and fits qint64; on false inteiro is 0. A Currency
// of 12.00 passes and one of 12.50 does not.
bool Inteiro(const QVariant& valor, qint64& inteiro)
{
    inteiro = 0;
    if (!valor.isValid() || valor.isNull()) return false;
    if (EhInteiroNativo(valor)) {
        if (valor.metaType().id() == QMetaType::ULongLong || valor.metaType().id() == QMetaType::ULong) {
            const quint64 u = valor.toULongLong();
            if (u > quint64(std::numeric_limits<qint64>::max())) return false;
            inteiro = qint64(u);
            return true;
        }
        inteiro = valor.toLongLong();
        return true;
    }
    if (EhCurrency(valor)) {
        const Currency c = valor.value<Currency>();
        if (c.Bruto() % Currency::Escala != 0) return false;
        inteiro = c.ParteInteira();
        return true;
    }
    if (EhFlutuante(valor)) {
        const double v = valor.toDouble();
        // The bound 9.2e18 lies just under 2^63, so the conversion below cannot overflow.
        if (!std::isfinite(v) || v != std::trunc(v) || std::fabs(v) > 9.2e18) return false;
        inteiro = qint64(v);
        return true;
    }
    if (EhTexto(valor)) {
        static const QRegularExpression re(QStringLiteral("^[+-]?\\d+$"));
        const QString t = valor.toString().trimmed();
        if (!re.match(t).hasMatch()) return false;
        bool ok = false;
        inteiro = t.toLongLong(&ok);
        // ok is false when the digits are well formed but exceed qint64.
        return ok;
    }
    return false;
}

QDate Data(const QVariant& valor)
{
    // A value with no reading as a date gives a null QDate. Numbers count days from DataZero, and
    // floor drops the time of day: 2.75 gives 01/01/1900, while Hora gives 18:00 for the same
    // value.
    if (!valor.isValid() || valor.isNull()) return QDate();
    switch (valor.metaType().id()) {
    case QMetaType::QDate: return valor.toDate();
    case QMetaType::QDateTime: return valor.toDateTime().date();
    case QMetaType::QTime: return DataZero;
    default: break;
    }
    if (EhFlutuante(valor) || EhInteiroNativo(valor)) {
        const double v = valor.toDouble();
        if (!std::isfinite(v)) return QDate();
        return DataZero.addDays(qint64(std::floor(v)));
    }
    if (EhTexto(valor)) {
        const QString t = valor.toString().trimmed();
        bool ok = false;
        // Day/month/year is tried first. Blank text ends here, with ok true and a null date. Any
        // failure moves on to the ISO reader, which returns a null value when it fails too, so its
        // ok needs no test.
        QDate d = LerDataFormato(t, QStringLiteral("DD/MM/YYYY"), ok);
        if (ok) return d;
        return LerDataHoraISO(t, ok).date();
    }
    return QDate();
}

bool DataVazia(const QVariant& valor)
{
    const QDate d = Data(valor);
    return !d.isValid() || d == DataZero;
}

QTime Hora(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull()) return QTime(0, 0);
    switch (valor.metaType().id()) {
    case QMetaType::QTime: return valor.toTime().isValid() ? valor.toTime() : QTime(0, 0);
    case QMetaType::QDateTime: return valor.toDateTime().time();
    case QMetaType::QDate: return QTime(0, 0);
    default: break;
    }
    if (EhFlutuante(valor) || EhInteiroNativo(valor)) {
        const double v = valor.toDouble();
        if (!std::isfinite(v)) return QTime(0, 0);
        const double frac = std::fabs(v - std::trunc(v));
        // 0.75 of a day is 64800000 ms, which is 18:00. The remainder is for a fraction so close
        // to 1 that it rounds to 86400000: it becomes 00:00.
        const int ms = int(std::llround(frac * 86400000.0)) % 86400000;
        return QTime(0, 0).addMSecs(ms);
    }
    if (EhTexto(valor)) {
        const QTime t = QTime::fromString(valor.toString().trimmed(), QStringLiteral("hh:mm:ss"));
        return t.isValid() ? t : QTime(0, 0);
    }
    return QTime(0, 0);
}

QDateTime LerDataHoraISO(const QString& texto, bool& ok)
{
    // Blank text and year 0000 give a null QDateTime with ok true, meaning no date. Malformed
    // text, or an impossible date or time, gives null with ok false, so a caller has to look at ok
    // to tell them apart.
    ok = true;
    const QString t = texto.trimmed();
    if (t.isEmpty()) return QDateTime();
    // The back-reference demands the same separator twice, so 2024-05/10 is refused; the second
    // alternative takes 20240510. The time, its seconds, their fraction and the zone are optional.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})(?:([-/])(\\d{2})\\2(\\d{2})|(\\d{2})(\\d{2}))"
        "(?:[T ]?(\\d{2}):?(\\d{2})(?::?(\\d{2})(?:[.,](\\d+))?)?)?"
        "\\s*(Z|[+-]\\d{2}:?\\d{2})?$"));
    const auto m = re.match(t);
    if (!m.hasMatch()) {
        ok = false;
        return QDateTime();
    }
    const int ano = m.captured(1).toInt();
    // Tested before QDate is built, because 0000-00-00 would be invalid there and be reported as
    // an error.
    if (ano == 0) return QDateTime();
    // Groups 3 and 4 hold month and day when there are separators, 5 and 6 when there are none;
    // the pair not used has length 0.
    const int mes = (m.capturedLength(3) ? m.captured(3) : m.captured(5)).toInt();
    const int dia = (m.capturedLength(4) ? m.captured(4) : m.captured(6)).toInt();
    const QDate data(ano, mes, dia);
    if (!data.isValid()) {
        ok = false;
        return QDateTime();
    }
    QTime hora(0, 0);
    if (m.capturedLength(7)) {
        int ms = 0;
        // Padded on the right because the digits are a decimal fraction: 5 means 500 ms, and
        // 123456 is cut to 123.
        if (m.capturedLength(10)) ms = m.captured(10).left(3).leftJustified(3, QLatin1Char('0')).toInt();
        hora = QTime(m.captured(7).toInt(), m.captured(8).toInt(),
                     m.capturedLength(9) ? m.captured(9).toInt() : 0, ms);
        if (!hora.isValid()) {
            ok = false;
            return QDateTime();
        }
    }
    const QString fuso = m.captured(11);
    // Text without a zone is taken as local time, so the same text stands for different instants
    // on machines set to different zones.
    if (fuso.isEmpty()) return QDateTime(data, hora, Qt::LocalTime);
    if (fuso == QLatin1String("Z")) return QDateTime(data, hora, Qt::UTC);
    QString f = fuso;
    f.remove(QLatin1Char(':'));
    const int sinal = f.startsWith(QLatin1Char('-')) ? -1 : 1;
    // For -03:00 the colon is gone by now, and -1 * (3 * 3600 + 0 * 60) gives -10800 seconds.
    const int segundos = sinal * (f.mid(1, 2).toInt() * 3600 + f.mid(3, 2).toInt() * 60);
    return QDateTime(data, hora, Qt::OffsetFromUTC, segundos);
}

QDate LerDataFormato(const QString& texto, const QString& formato, bool& ok)
{
    ok = true;
    const QString t = texto.trimmed();
    if (t.isEmpty()) return QDate();
    // The expression has no end anchor: whatever follows the four-digit year, such as a time, is
    // ignored.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})"));
    const auto m = re.match(t);
    if (!m.hasMatch()) {
        ok = false;
        return QDate();
    }
    int a = m.captured(1).toInt(), b = m.captured(2).toInt();
    const int ano = m.captured(3).toInt();
    if (ano == 0) return QDate();
    // Only the beginning of formato matters; the separator is a slash either way. 12/25/2024 is 25
    // December with MM first, and otherwise fails because there is no month 25.
    const bool us = formato.startsWith(QLatin1String("MM"));
    const QDate d(ano, us ? a : b, us ? b : a);
    if (!d.isValid()) ok = false;
    return ok ? d : QDate();
}

QTime LerHora(const QString& texto, int ph, int pm, int ps, bool& ok)
{
    // ph, pm and ps are the positions of the two-digit parts: 0, 3, 6 for 14:30:05 and 0, 2, 4 for
    // 143005. What lies between the parts is not examined. Blank text is midnight with ok true.
    ok = true;
    const QString t = texto.trimmed();
    if (t.isEmpty()) return QTime(0, 0);
    auto parte = [&](int pos, int& valor) {
        const QString p = t.mid(pos, 2);
        // mid returns fewer than two characters near or past the end, so a text that is too short
        // is refused here.
        if (p.size() != 2 || !p.at(0).isDigit() || !p.at(1).isDigit()) return false;
        valor = p.toInt();
        return true;
    };
    int h = 0, m = 0, s = 0;
    if (!parte(ph, h) || !parte(pm, m) || !parte(ps, s)) {
        ok = false;
        return QTime();
    }
    QTime r(h, m, s);
    if (!r.isValid()) ok = false;
    return r;
}

double LerDecimal(const QString& texto, int casas, bool floatIsIntString, bool& ok)
{
    // There are two readings. With floatIsIntString the text is plain digits, with no sign, whose
    // last casas digits are the fraction. Otherwise the number carries its own separator and casas
    // is not used. Blank text is 0.0 with ok true in both.
    ok = true;
    const QString t = texto.trimmed();
    if (t.isEmpty()) return 0.0;
    if (floatIsIntString) {
        for (QChar c : t)
            if (!c.isDigit()) {
                ok = false;
                return 0.0;
            }
        // 1250 with two places becomes 12.50. The padding serves short text: 5 becomes 05 and then
        // .05.
        QString s = t.rightJustified(casas, QLatin1Char('0'));
        if (casas > 0) s.insert(s.size() - casas, QLatin1Char('.'));
        return s.toDouble(&ok);
    }
    TDecimal d;
    if (!DecimalDeTexto(t, d)) {
        ok = false;
        return 0.0;
    }
    QString s = (d.negativo ? QStringLiteral("-") : QString()) + d.inteiro;
    if (!d.fracao.isEmpty()) s += QLatin1Char('.') + d.fracao;
    return s.toDouble(&ok);
}

namespace {

// "00" a "99": dois algarismos de cada vez.
constexpr auto kPares = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[size_t(2 * i)] = char('0' + i / 10);
        t[size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return t;
}();

inline void Par(char* d, unsigned v)
{
    // v must be below 100, or the index runs past the table.
    d[0] = kPares[2 * v];
    d[1] = kPares[2 * v + 1];
}

// Algarismos decimais de v escritos da direita para a esquerda, terminando
// antes de fim; devolve onde começam.
inline char* AlgarismosAte(char* fim, uint64_t v)
{
    // 12345 writes 45, then 23, then the single digit 1. Zero writes one 0, and the largest
    // uint64_t needs 20 positions before fim.
    while (v >= 100) {
        const unsigned r = unsigned(v % 100);
        v /= 100;
        fim -= 2;
        Par(fim, r);
    }
    if (v >= 10) {
        fim -= 2;
        Par(fim, unsigned(v));
    } else {
        *--fim = char('0' + v);
    }
    return fim;
}

// Algarismos decimais de v em buf (até 20); devolve quantos.
int EscreverAlgarismos(char* buf, uint64_t v)
{
    // Written from the right, the digits start at a place not known beforehand, hence the scratch
    // buffer and the copy to the start of buf.
    char t[24];
    const char* p = AlgarismosAte(t + sizeof(t), v);
    const int n = int(t + sizeof(t) - p);
    for (int i = 0; i < n; ++i) buf[i] = p[i];
    return n;
}

// Quantos algarismos AlgarismosAte escreve para v.
inline int ContarAlgarismos(uint64_t v)
{
    // Has to agree with AlgarismosAte: DecimalDeCurrency sizes the text with this count and then
    // writes backwards from its end, so a count too small would write before the start. 123456 is
    // cut to 12 with n at 5, and the result is 6.
    int n = 1;
    for (; v >= 10000; v /= 10000) n += 4;
    if (v >= 100) {
        n += 2;
        v /= 100;
    }
    return v >= 10 ? n + 1 : n;
}

// Currency já arredondado nas casas pedidas: o texto de EscreverCurrency
// (casas de 0 a 36) em partes, para saber o tamanho antes de escrever.
struct TPartesCurrency {
    uint64_t inteiro = 0;
    unsigned fracao = 0;      // os algarismos da fração (até quatro)
    int algarismosFracao = 0; // 0: sem separador nem fração
    int zerosAMais = 0;       // zeros depois dos quatro algarismos
    bool sinal = false;
    bool excedeCasas = false;
    // Refers to the value before rounding: 0.004 with two places reads 0.00 but is not zero, so
    // the field is not marked empty.
    bool zero = false;
    int Tamanho() const
    {
        return int(sinal) + ContarAlgarismos(inteiro) + (algarismosFracao ? 1 + algarismosFracao + zerosAMais : 0);
    }
};

// Os quatro algarismos da fração de um Currency arredondados (metade para
// longe do zero) a 10000 / D valores; o vai-um passa à parte inteira. D
// constante: as divisões saem sem instrução de divisão.
template <unsigned D>
inline void ArredondarFracao(unsigned frac4, TPartesCurrency& r)
{
    // With D = 100, 9996 gives 99 and a remainder of 96, which rounds to 100. That equals 10000 /
    // D, so the fraction returns to 0 and the integer part gains 1. With D = 10000 the rounded
    // value is 0 or 1, and the 1 is that carry.
    const unsigned resto = frac4 % D;
    r.fracao = frac4 / D + (resto >= D / 2 ? 1 : 0);
    r.excedeCasas = resto != 0;
    if (r.fracao == 10000 / D) {
        r.fracao = 0;
        ++r.inteiro;
    }
}

// As divisões de cada número de casas são por constantes.
inline TPartesCurrency PartesCurrency(int64_t bruto, int casas, bool suprimirDecimais)
{
    TPartesCurrency r;
    const bool negativo = bruto < 0;
    // Subtracting from zero in unsigned arithmetic gives the right magnitude for the smallest
    // int64_t as well.
    const uint64_t abs = negativo ? 0 - uint64_t(bruto) : uint64_t(bruto);
    r.inteiro = abs / 10000;
    const unsigned frac4 = unsigned(abs % 10000);
    r.zero = abs == 0;
    // algarismosFracao stays 0 on this path, so Tamanho and EscreverPartesAte leave out both
    // separator and fraction.
    if (suprimirDecimais && frac4 == 0) {
        r.sinal = negativo;
        return r;
    }
    // fração arredondada (metade para longe do zero) com "casas" algarismos
    switch (casas) {
    case 0: ArredondarFracao<10000>(frac4, r); break;
    case 1: ArredondarFracao<1000>(frac4, r); break;
    case 2: ArredondarFracao<100>(frac4, r); break;
    case 3: ArredondarFracao<10>(frac4, r); break;
    default:
        // From four places up nothing is rounded: the four stored digits are kept and zeros are
        // added.
        r.fracao = frac4;
        r.zerosAMais = casas - 4;
        break;
    }
    r.algarismosFracao = casas >= 4 ? 4 : casas;
    // Decided after rounding, so a small negative that rounds to zero loses its minus.
    r.sinal = negativo && (r.inteiro != 0 || r.fracao != 0);
    return r;
}

// O texto das partes da direita para a esquerda, terminando antes de fim
// (que precisa de Tamanho() posições antes dele).
inline void EscreverPartesAte(char* fim, const TPartesCurrency& c, char separador)
{
    char* p = fim;
    if (c.algarismosFracao) {
        for (int k = 0; k < c.zerosAMais; ++k) *--p = '0';
        switch (c.algarismosFracao) {
        case 1: *--p = char('0' + c.fracao); break;
        case 2: p -= 2; Par(p, c.fracao); break;
        case 3:
            p -= 3;
            // For 12.05 with three places fracao is 50: this writes 0 and the pair 50 follows,
            // which keeps the leading zero of the fraction.
            p[0] = char('0' + c.fracao / 100);
            Par(p + 1, c.fracao % 100);
            break;
        default:
            p -= 4;
            Par(p, c.fracao / 100);
            Par(p + 2, c.fracao % 100);
            break;
        }
        *--p = separador;
    }
    p = AlgarismosAte(p, c.inteiro);
    if (c.sinal) *--p = '-';
}

// Valor em Currency (quatro casas fixas) direto em texto ASCII, sem passar
// pelos textos intermediários de Decimal/FormatarDecimal: o mesmo resultado
// (arredondamento para longe do zero, "-" só para valor não nulo). O buffer
// precisa de 24 + casas posições; devolve quantas foram escritas.
int EscreverCurrency(char* buf, int64_t bruto, int casas, char separador, bool suprimirDecimais,
                     bool& excedeCasas, bool& zero)
{
    const bool negativo = bruto < 0;
    const uint64_t abs = negativo ? uint64_t(-(bruto + 1)) + 1 : uint64_t(bruto);
    const uint64_t inteiro = abs / 10000;
    const uint64_t frac4 = abs % 10000;
    zero = abs == 0;
    excedeCasas = false;
    int n = 0;
    auto digitos = [&](uint64_t v) { n += EscreverAlgarismos(buf + n, v); };
    // A whole value ends here when decimals are suppressed, with no separator. FormatarCurrency
    // repeats this condition and has to change together with it.
    if (suprimirDecimais && frac4 == 0) {
        if (negativo && abs != 0) buf[n++] = '-';
        digitos(inteiro);
        return n;
    }
    uint64_t parteInteira = inteiro;
    uint64_t fracao = frac4;   // com "casas" algarismos
    int zerosAMais = 0;        // casas além das quatro
    if (casas >= 4) {
        zerosAMais = casas - 4;
    } else {
        static constexpr uint64_t kPotencias[] = {1, 10, 100, 1000, 10000};
        uint64_t divisor = 1;
        uint64_t escala = 1;
        if (casas >= 0) {
            divisor = kPotencias[4 - casas];
            escala = kPotencias[casas];
        } else {
            for (int k = casas; k < 4; ++k) divisor *= 10;
        }
        const uint64_t resto = frac4 % divisor;
        excedeCasas = resto != 0;
        // Working on the value scaled to casas digits lets the carry reach the integer part by
        // itself. For -12.345 with two places, 12 * 100 + 34 plus 1, because the remainder 50 is
        // half of 100, gives 1235, then split into 12 and 35.
        uint64_t valor = inteiro * escala + frac4 / divisor + (resto * 2 >= divisor ? 1 : 0);
        parteInteira = valor / escala;
        fracao = valor % escala;
    }
    if (negativo && (parteInteira != 0 || fracao != 0)) buf[n++] = '-';
    digitos(parteInteira);
    if (casas > 0) {
        const int algarismos = casas >= 4 ? 4 : casas;
        buf[n++] = separador;
        // fracao < 10^algarismos
        const unsigned v = unsigned(fracao);
        switch (algarismos) {
        case 1: buf[n] = char('0' + v); break;
        case 2: Par(buf + n, v); break;
        case 3:
            buf[n] = char('0' + v / 100);
            Par(buf + n + 1, v % 100);
            break;
        default:
            Par(buf + n, v / 100);
            Par(buf + n + 2, v % 100);
            break;
        }
        n += algarismos;
        for (int k = 0; k < zerosAMais; ++k) buf[n++] = '0';
    }
    return n;
}

void FormatarCurrency(TCampoFormatado& c, int64_t bruto, int casas, QChar separador, bool suprimirDecimais,
                      int ocorrencias)
{
    // o separador entra como marcador e é trocado depois (pode não ser ASCII)
    char local[64];
    std::string grande;
    // 36 places need at most 24 + 36 = 60 positions, which fit in local; beyond that the buffer is
    // sized for the case.
    if (casas > 36) grande.resize(size_t(24 + casas));
    char* buf = casas > 36 ? grande.data() : local;
    bool zero = false;
    const int n = EscreverCurrency(buf, bruto, casas, '.', suprimirDecimais, c.excedeCasas, zero);
    c.vazio = zero && ocorrencias == 0;
    c.texto = QString::fromLatin1(buf, n);
    // The replacement happens only when a separator was written. In 12.35 the index is 5 - 2 - 1 =
    // 2.
    if (!(suprimirDecimais && bruto % 10000 == 0) && casas > 0)
        c.texto[c.texto.size() - casas - 1] = separador;
}

} // namespace

TCampoFormatado FormatarCampo(TFormaCampo forma, int casas, const QVariant& valor, int ocorrencias,
                              int min, int max, QChar separadorDecimal, bool suprimirDecimais)
{
    // Fills in text, limits and flags, and leaves the verdict to MensagemCampo. In the integer and
    // decimal forms vazio also requires ocorrencias to be 0: a zero is then an empty field, while
    // with ocorrencias 1 it is content.
    TCampoFormatado c;
    c.min = min;
    c.max = max;
    auto preenche = [&c](QString t) {
        // Pads to c.min as it stands at the moment of the call, which is why the decimal form
        // raises c.min before using it.
        if (t.size() < c.min) t = t.rightJustified(c.min, QLatin1Char('0'));
        return t;
    };
    switch (forma) {
    case TFormaCampo::Texto:
        c.texto = ParaTexto(valor).trimmed();
        c.vazio = c.texto.isEmpty();
        break;
    case TFormaCampo::TextoSemAjuste:
        c.texto = ParaTexto(valor);
        c.vazio = c.texto.isEmpty();
        break;
    case TFormaCampo::TextoNumerico:
        c.texto = ParaTexto(valor).trimmed();
        // Taken before the padding: afterwards an empty text would be a row of zeros and no longer
        // look empty.
        c.vazio = c.texto.isEmpty();
        c.texto = preenche(c.texto);
        break;
    case TFormaCampo::Digitos: {
        c.texto = ParaTexto(valor).trimmed();
        c.vazio = c.texto.isEmpty();
        // An empty text also ends with digitosInvalidos true; vazio tells that case from a text
        // with other characters.
        bool soDigitos = !c.texto.isEmpty();
        for (QChar ch : c.texto)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) soDigitos = false;
        c.digitosInvalidos = !soDigitos;
        break;
    }
    case TFormaCampo::Inteiro32:
    case TFormaCampo::Inteiro64: {
        qint64 v = 0;
        // A value with no exact integer reading is written as 0, and so is one outside 32 bits in
        // the Inteiro32 form.
        if (!Inteiro(valor, v)) v = 0;
        if (forma == TFormaCampo::Inteiro32 && (v < INT32_MIN || v > INT32_MAX)) v = 0;
        c.texto = QString::number(v);
        c.vazio = c.texto == QLatin1String("0") && ocorrencias == 0;
        c.texto = preenche(c.texto);
        break;
    }
    case TFormaCampo::Decimal: {
        if (!suprimirDecimais) {
            // The limits passed in do not count the separator, so both grow by one position unless
            // decimals may be suppressed.
            c.min += 1;
            c.max += 1;
        }
        if (EhCurrency(valor)) {
            FormatarCurrency(c, valor.value<Currency>().Bruto(), casas, separadorDecimal, suprimirDecimais,
                             ocorrencias);
            c.texto = preenche(c.texto);
            break;
        }
        TDecimal d;
        if (!Decimal(valor, d)) {
            d = TDecimal();
            c.texto = QStringLiteral("0.00");
        } else {
            c.texto = FormatarDecimal(d, casas, separadorDecimal, c.excedeCasas);
            // With suppression a whole number is written without separator or zeros, while 12.5
            // with two places still gives 12.50.
            if (suprimirDecimais && d.fracao.isEmpty())
                c.texto = (d.negativo && !d.EhZero() ? QStringLiteral("-") : QString()) + d.inteiro;
        }
        c.vazio = d.EhZero() && ocorrencias == 0;
        c.texto = preenche(c.texto);
        break;
    }
    case TFormaCampo::Data:
    case TFormaCampo::DataCompacta:
    case TFormaCampo::DataBR:
    case TFormaCampo::DataHora:
    case TFormaCampo::DataHoraCompacta: {
        // An empty date leaves texto empty. A bare time counts as empty here, because Data maps it
        // to DataZero.
        c.vazio = DataVazia(valor);
        if (c.vazio) break;
        const QDate d = Data(valor);
        const QTime h = Hora(valor);
        switch (forma) {
        case TFormaCampo::Data: c.texto = d.toString(QStringLiteral("yyyy-MM-dd")); break;
        case TFormaCampo::DataCompacta: c.texto = d.toString(QStringLiteral("yyyyMMdd")); break;
        case TFormaCampo::DataBR: c.texto = d.toString(QStringLiteral("dd/MM/yyyy")); break;
        case TFormaCampo::DataHora:
            c.texto = d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + h.toString(QStringLiteral("hh:mm:ss"));
            break;
        default:
            c.texto = d.toString(QStringLiteral("yyyyMMdd")) + h.toString(QStringLiteral("hhmmss"));
            break;
        }
        break;
    }
    case TFormaCampo::Hora:
    case TFormaCampo::HoraCompacta: {
        const QTime h = Hora(valor);
        // Midnight counts as empty whatever ocorrencias is, although the text is still filled in
        // with zeros.
        c.vazio = h.hour() == 0 && h.minute() == 0 && h.second() == 0;
        c.texto = h.toString(forma == TFormaCampo::Hora ? QStringLiteral("hh:mm:ss") : QStringLiteral("hhmmss"));
        break;
    }
    case TFormaCampo::Booleano:
        c.texto = valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        c.vazio = false;
        break;
    case TFormaCampo::Nada:
        // The text is empty but vazio is false, so MensagemCampo does not give ERR_MSG_VAZIO for
        // this form.
        c.texto.clear();
        c.vazio = false;
        break;
    }
    return c;
}

namespace {

// Espaço do Unicode entre U+00A0 e U+D7FF: abaixo de U+1680 só o U+00A0.
inline bool EspacoForaDoAscii(char16_t u)
{
    return u < 0x1680 ? u == 0xA0 : QChar::isSpace(char32_t(u));
}

#if defined(__SSE2__)
// Oito caracteres de c (quatro, com meio) em bytes em d, sempre (os que não
// são ASCII visível saem errados e quem chama os reescreve); fora: máscara
// dos que não são ASCII visível, espacos: a dos " " (dois bits por
// caractere, os bits 2j e 2j + 1 do caractere j).
inline void BlocoAscii(const char16_t* c, char* d, bool meio, int& fora, int& espacos)
{
    // The half variant reads 8 bytes and writes 4; the whole one reads 16 and writes 8. The caller
    // has to guarantee that room at both c and d.
    const __m128i x = meio ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c))
                           : _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
    // comparação com sinal: de U+8000 em diante também fica abaixo de 0x20
    const __m128i ruim = _mm_or_si128(_mm_cmplt_epi16(x, _mm_set1_epi16(0x20)),
                                      _mm_cmpgt_epi16(x, _mm_set1_epi16(0x7E)));
    const int usados = meio ? 0xFF : 0xFFFF;
    fora = _mm_movemask_epi8(ruim) & usados;
    espacos = _mm_movemask_epi8(_mm_cmpeq_epi16(x, _mm_set1_epi16(0x20))) & usados;
    const __m128i bytes = _mm_packus_epi16(x, x);
    if (meio) {
        const int32_t quatro = _mm_cvtsi128_si32(bytes);
        std::memcpy(d, &quatro, 4);
    } else {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), bytes);
    }
}

// Dois espaços seguidos dentro de uma máscara de BlocoAscii.
inline bool EspacosSeguidos(int espacos)
{
    // Spaces at characters 2 and 3 set bits 4 to 7; shifted by two they become bits 2 to 5, and
    // bits 4 and 5 overlap. A pair split between two blocks is not seen here, so the caller
    // carries espacoAntes across.
    return (espacos & (espacos >> 2)) != 0;
}
#endif

// Texto em UTF-8 quando cada caractere é ASCII visível ou, com
// soAscii falso, um caractere de U+00A0 a U+D7FF que não seja espaço (as
// pontas aparadas só têm " ", como as de QString::trimmed com esses
// caracteres); controles, espaços fora do ASCII, pares substitutos e a área
// privada ficam para o caminho geral. aparar tira os espaços das pontas (o
// resto do que trimmed() tiraria já recusa o texto).
// O caso comum (só ASCII visível) vai de oito em oito caracteres; o último
// bloco se sobrepõe ao anterior em vez de sobrar um resto.
bool TextoDiretoNaoVazio(const QString& s, bool aparar, bool soAscii, TCampoUtf8& campo)
{
    // On false the field holds partial text and perhaps changed flags, so the caller has to format
    // the value again by the general route.
    std::string& saida = campo.texto;
    const auto* c = reinterpret_cast<const char16_t*>(s.constData());
    qsizetype i = 0;
    qsizetype f = s.size();
    if (aparar) {
        while (i < f && c[i] == u' ') ++i;
        while (f > i && c[f - 1] == u' ') --f;
    }
    const qsizetype n = f - i;
    // só ASCII: um byte por caractere (o texto anterior do campo é sobrescrito)
    saida.resize(size_t(n));
    char* base = saida.data();
    char* d = base;
    qsizetype k = i;
    bool repetidos = false;
    bool espacoAntes = false;   // o caractere antes de k é " "
#if defined(__SSE2__)
    int fora = 0;
    int espacos = 0;
    if (n >= 8) {
        for (; f - k >= 8; k += 8, d += 8) {
            BlocoAscii(c + k, d, false, fora, espacos);
            // d and k have not advanced over the refused block, so the loop further down takes it
            // up again from its first character.
            if (fora) break;
            repetidos |= EspacosSeguidos(espacos) || (espacoAntes && (espacos & 1));
            // Bit 15 belongs to the eighth character, so this tells whether the next block starts
            // right after a space.
            espacoAntes = (espacos >> 15) != 0;
        }
        // With 11 characters the first block covers 0 to 7 and the last one 3 to 10. Rewriting 3
        // to 7 stores the same bytes again. If the last block is refused, the loop below resumes
        // at character 8.
        if (k < f && f - k < 8) {
            // o bloco final cobre também o caractere antes de k
            BlocoAscii(c + f - 8, base + (n - 8), false, fora, espacos);
            if (!fora) {
                campo.espacosRepetidos = repetidos || EspacosSeguidos(espacos);
                return true;
            }
        }
    } else if (n >= 4) {
        // For 4 to 7 characters: with 7, the half blocks cover 0 to 3 and 3 to 6. After a refusal
        // the loop below starts over from the first character, since k and d have not moved.
        int fora2 = 0;
        int espacos2 = 0;
        BlocoAscii(c + i, base, true, fora, espacos);
        BlocoAscii(c + f - 4, base + (n - 4), true, fora2, espacos2);
        if (!(fora | fora2)) {
            // os dois blocos se cobrem: todo par vizinho está em um deles
            campo.espacosRepetidos = EspacosSeguidos(espacos) || EspacosSeguidos(espacos2);
            return true;
        }
    }
#endif
    // caractere a caractere (com blocos de oito enquanto der), a partir de k
    while (k < f) {
#if defined(__SSE2__)
        if (f - k >= 8) {
            // há lugar: a saída tem pelo menos um byte por caractere que falta
            BlocoAscii(c + k, d, false, fora, espacos);
            // fora has two bits per character, so a first bad character at position 3 gives 6
            // trailing zeros and bons = 3.
            const int bons = fora ? __builtin_ctz(unsigned(fora)) / 2 : 8;
            if (bons > 0) {
                // Keeps the space bits of the accepted characters only; those beyond belong to
                // characters not consumed yet and would disturb espacoAntes.
                const int m = espacos & ((1 << (2 * bons)) - 1);
                repetidos |= EspacosSeguidos(m) || (espacoAntes && (m & 1));
                espacoAntes = ((m >> (2 * bons - 1)) & 1) != 0;
                k += bons;
                d += bons;
                continue;
            }
        }
#endif
        const char16_t u = c[k];
        if (u >= 0x20 && u <= 0x7E) {
            const bool espaco = u == u' ';
            repetidos |= espaco && espacoAntes;
            espacoAntes = espaco;
            *d++ = char(u);
            ++k;
            continue;
        }
        // soAscii is set for TextoNumerico, whose padding counts bytes: with ASCII alone, bytes
        // and characters are the same number.
        if (soAscii || u < 0xA0 || u >= 0xD800 || EspacoForaDoAscii(u)) return false;
        if (!campo.foraDoAscii) {
            // fora do ASCII: até três bytes por caractere no que falta
            campo.foraDoAscii = true;
            // resize may move the buffer, so the count of bytes written is saved first, and base
            // and d are taken again afterwards.
            const size_t escritos = size_t(d - base);
            saida.resize(escritos + 3 * size_t(f - k));
            base = saida.data();
            d = base + escritos;
        }
        espacoAntes = false;
        if (u < 0x800) {
            d[0] = char(0xC0 | (u >> 6));
            d[1] = char(0x80 | (u & 0x3F));
            d += 2;
        } else {
            d[0] = char(0xE0 | (u >> 12));
            d[1] = char(0x80 | ((u >> 6) & 0x3F));
            d[2] = char(0x80 | (u & 0x3F));
            d += 3;
        }
        ++k;
    }
    // Only the text with characters outside ASCII was given more room than it may use; for the
    // others the size was exact from the start.
    if (campo.foraDoAscii) saida.resize(size_t(d - base));
    campo.espacosRepetidos = repetidos;
    return true;
}

// O texto vazio (boa parte dos campos) sem a chamada: os indicadores do
// campo já começam falsos.
// Os textos de até três caracteres ASCII visíveis sem espaço ("UN", "00",
// "SP"), a maior parte dos outros, também: não há o que aparar nem espaços
// repetidos.
[[gnu::always_inline]] inline bool TextoDireto(const QString& s, bool aparar, bool soAscii, TCampoUtf8& campo)
{
    const qsizetype n = s.size();
    // This shortcut and the next one do not write the flags, so the caller must have reset them
    // with IniciarIndicadores or IniciarCampo.
    if (n == 0) {
        campo.texto.clear();
        return true;
    }
    if (n <= 3) {
        const auto* c = reinterpret_cast<const char16_t*>(s.constData());
        bool visiveis = true;
        // Unsigned wrap-around tests both ends at once: 0x21 gives 0 and 0x7E gives 0x5D, while a
        // space gives 0xFFFF and fails.
        for (qsizetype k = 0; k < n; ++k) visiveis &= char16_t(c[k] - 0x21) < 0x5E;
        if (visiveis) {
            campo.texto.resize(size_t(n));
            char* d = campo.texto.data();
            for (qsizetype k = 0; k < n; ++k) d[k] = char(c[k]);
            return true;
        }
    }
    return TextoDiretoNaoVazio(s, aparar, soAscii, campo);
}

// Inteiro com sinal em texto (como QString::number).
void Numero(std::string& s, int64_t v)
{
    // Room for the 20 digits AlgarismosAte may write and the sign.
    char t[24];
    char* const fim = t + sizeof(t);
    char* p = AlgarismosAte(fim, v < 0 ? 0 - uint64_t(v) : uint64_t(v));
    if (v < 0) *--p = '-';
    s.append(p, size_t(fim - p));
}

void Algarismos(std::string& s, int v, int quantos)
{
    // quantos may be at most 4, the size of t, and v must not be negative. Missing digits become
    // zeros, so 7 with two gives 07, and higher digits than asked for are dropped.
    char t[4];
    for (int k = quantos - 1; k >= 0; --k) {
        t[k] = char('0' + v % 10);
        v /= 10;
    }
    s.append(t, size_t(quantos));
}

// Três partes com os algarismos dados, separadas por sep (0: sem separador).
void Trio(std::string& s, int a, int na, int b, int nb, int c, int nc, char sep)
{
    Algarismos(s, a, na);
    if (sep) s += sep;
    Algarismos(s, b, nb);
    if (sep) s += sep;
    Algarismos(s, c, nc);
}

// Inteiro nativo do QVariant (sem texto nem decimal).
bool InteiroNativo(const QVariant& valor, qint64& v)
{
    // Narrower than EhInteiroNativo: the remaining integer types return false, which makes
    // FormatarCampoUtf8 refuse the field.
    switch (valor.metaType().id()) {
    case QMetaType::Int: v = valor.toInt(); return true;
    case QMetaType::LongLong: v = valor.toLongLong(); return true;
    case QMetaType::UInt: v = qint64(valor.toUInt()); return true;
    default: return false;
    }
}

void Preencher(std::string& s, int min)
{
    // Counts bytes, which equal characters here because the texts that reach it are ASCII.
    if (qsizetype(s.size()) < min) s.insert(0, size_t(min) - s.size(), '0');
}

// Os indicadores e os limites do campo; o texto fica como estava (quem
// escreve o texto inteiro de uma vez não precisa limpá-lo antes).
inline void IniciarIndicadores(TCampoUtf8& c, int min, int max)
{
    c.vazio = false;
    c.digitosInvalidos = false;
    c.excedeCasas = false;
    c.foraDoAscii = false;
    c.espacosRepetidos = false;
    c.min = min;
    c.max = max;
}

inline void IniciarCampo(TCampoUtf8& c, int min, int max)
{
    // For callers that append to the text, which therefore has to start empty.
    c.texto.clear();
    IniciarIndicadores(c, min, max);
}

bool FormaDeTexto(TFormaCampo forma)
{
    return forma == TFormaCampo::Texto || forma == TFormaCampo::TextoSemAjuste
        || forma == TFormaCampo::TextoNumerico || forma == TFormaCampo::Digitos;
}

// Fim das formas de texto: vazio, zeros à esquerda, só algarismos.
[[gnu::always_inline]] inline void FecharTexto(TFormaCampo forma, TCampoUtf8& c)
{
    std::string& t = c.texto;
    // Taken before the padding, as in FormatarCampo. c.min must already be set when this runs.
    c.vazio = t.empty();
    if (forma == TFormaCampo::TextoNumerico) Preencher(t, c.min);
    if (forma == TFormaCampo::Digitos) {
        bool soDigitos = !t.empty();
        for (char ch : t)
            if (ch < '0' || ch > '9') soDigitos = false;
        c.digitosInvalidos = !soDigitos;
    }
}

// Começo da forma decimal: separador aceito e limites com o separador.
bool IniciarDecimal(int casas, QChar separadorDecimal, bool suprimirDecimais, TCampoUtf8& c)
{
    const char16_t sep = separadorDecimal.unicode();
    // Refuses before touching the limits. The separator has to fit in one byte, and the cap of 36
    // places keeps the text inside the fixed buffers of the floating-point route.
    if (sep < 0x20 || sep > 0x7E || casas < 0 || casas > 36) return false;
    if (!suprimirDecimais) {
        c.min += 1;
        c.max += 1;
    }
    return true;
}

// O texto do Currency (com o preenchimento de zeros à esquerda, inclusive
// antes do sinal, como Preencher) escrito direto no campo, já no tamanho
// final: o texto anterior do campo só é sobrescrito.
[[gnu::always_inline]] inline void DecimalDeCurrency(const Currency& valor, int casas, QChar separadorDecimal,
                                                     bool suprimirDecimais, int ocorrencias, TCampoUtf8& c)
{
    const TPartesCurrency partes = PartesCurrency(valor.Bruto(), casas, suprimirDecimais);
    c.excedeCasas = partes.excedeCasas;
    c.vazio = partes.zero && ocorrencias == 0;
    const int tamanho = partes.Tamanho();
    // 12.50 takes 5 positions; with c.min at 7 the total is 7 and two zeros go in front. Resizing
    // to exactly this total is what lets EscreverPartesAte end at d + total.
    const int total = std::max(tamanho, c.min);
    c.texto.resize(size_t(total));
    char* d = c.texto.data();
    for (int k = 0; k < total - tamanho; ++k) d[k] = '0';
    EscreverPartesAte(d + total, partes, char(separadorDecimal.unicode()));
}

// Quantos algarismos binários depois da vírgula o valor tem (0: inteiro).
int BitsDeFracao(double v)
{
    int e2 = 0;
    const double m = std::frexp(std::fabs(v), &e2);   // v = m * 2^e2, m em [0,5; 1)
    auto inteiro = uint64_t(std::ldexp(m, 53));        // exato: 53 bits
    int expoente = e2 - 53;
    // Dropping a trailing zero bit and raising the exponent keeps the value. 0.375 ends as 3 *
    // 2^-3, so the answer is 3; a value with b binary places also has exactly b decimal places,
    // the last one a 5.
    while (inteiro && !(inteiro & 1)) {
        inteiro >>= 1;
        ++expoente;
    }
    return expoente < 0 ? -expoente : 0;
}

// Potências de dez: kDez[k] = 10^k (exatas em 64 bits até 10^19) e
// kCinco[k] = 5^k.
constexpr auto kDez = [] {
    std::array<uint64_t, 20> t{};
    t[0] = 1;
    for (size_t k = 1; k < t.size(); ++k) t[k] = t[k - 1] * 10;
    return t;
}();
constexpr auto kCinco = [] {
    std::array<uint64_t, 20> t{};
    t[0] = 1;
    // The last entry, 5^19, takes 45 bits. The table stops where casasTexto does, at 19.
    for (size_t k = 1; k < t.size(); ++k) t[k] = t[k - 1] * 5;
    return t;
}();
// 10^k em double de 10^-5 a 10^15 (o índice é k + 5).
constexpr double kDezFlutuante[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// DecimalDeFlutuante para 10^-5 <= |v| < 10^15, sem texto intermediário: o
// valor exato de v (mantissa vezes potência de dois) arredondado nas casas
// do texto de QString::number por aritmética inteira (128 bits), com a
// regra de empate do Qt (sobe), e depois o arredondamento de FormatarDecimal
// sobre esse inteiro. false: fora da faixa (fica para o caminho com texto).
bool DecimalDeFlutuanteInteiro(double v, int casas, char separador, bool suprimirDecimais, TCampoUtf8& c)
{
    const double a = std::fabs(v);
    // Written as a negated range so that NaN is refused as well. More than 19 places would index
    // past kDez.
    if (!(a >= 1e-5 && a < 1e15) || casas > 19) return false;
    // expoente = floor(log10(a)), pela tabela; perto de uma potência de dez
    // (onde o log10 arredondado pode cair do outro lado) vale o próprio log10
    int expoente = 0;
    while (expoente < 14 && a >= kDezFlutuante[expoente + 6]) ++expoente;
    while (expoente > -5 && a < kDezFlutuante[expoente + 5]) --expoente;
    // Decimal finds its number of places with log10, so this exponent has to match it even where
    // log10 is rounded; a difference of one would round the value at another digit.
    if (a < kDezFlutuante[expoente + 5] * (1 + 1e-12) || a > kDezFlutuante[expoente + 6] * (1 - 1e-12))
        expoente = int(std::floor(std::log10(a)));
    if (expoente < -5 || expoente > 14) return false;
    const int casasTexto = 14 - expoente;   // 0 a 19
    // a = mantissa * 2^e2 (normal: a >= 10^-5)
    uint64_t bits = 0;
    std::memcpy(&bits, &a, sizeof(bits));
    // A normal double does not store its leading 1, so it is put back as bit 52.
    const uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    // 1075 is the exponent bias 1023 plus 52, because the mantissa is taken as an integer. For
    // 12.5 the stored exponent is 1026, so e2 is -49.
    const int e2 = int(bits >> 52) - 1075;
    // a * 10^casasTexto = mantissa * 5^casasTexto * 2^(e2 + casasTexto), menor que 10^15 * 10
    __extension__ typedef unsigned __int128 U128;
    // Ten to a power is split into five and two: only the power of five is multiplied, and the
    // power of two becomes a shift. A 53-bit mantissa times 5^19 takes at most 98 bits. For 12.5,
    // casasTexto is 13 and the shift is -49 + 13 = -36.
    const U128 produto = U128(mantissa) * kCinco[size_t(casasTexto)];
    const int desloca = e2 + casasTexto;
    uint64_t r = 0;   // o texto do Qt sem o ponto
    if (desloca >= 0) {
        if (desloca > 20) return false;
        r = uint64_t(produto << desloca);
    } else {
        const int d = -desloca;
        if (d >= 120) return false;
        const U128 q = produto >> d;
        const U128 resto = produto - (q << d);
        const U128 metade = U128(1) << (d - 1);
        // For 12.5 r is 125000000000000, that is 12.5 * 10^13, which unidade then splits into 12
        // and 5 * 10^12.
        r = uint64_t(q) + (resto >= metade ? 1 : 0);
    }
    const bool negativo = v < 0;
    // r != 0: a >= 10^-5 e casasTexto >= 14 - expoente
    const uint64_t unidade = kDez[size_t(casasTexto)];
    const uint64_t parteInteira = r / unidade;
    const uint64_t fracaoTexto = r % unidade;
    char buf[64];
    char* const fim = buf + sizeof(buf);
    char* p = fim;
    if (suprimirDecimais && fracaoTexto == 0) {
        p = AlgarismosAte(p, parteInteira);
        if (negativo) *--p = '-';
        c.texto.append(p, size_t(fim - p));
        return true;
    }
    uint64_t inteiro = parteInteira;
    uint64_t fracao = 0;   // com "casas" algarismos
    if (casasTexto > casas) {
        // This second rounding starts from the 15 digits, not from v. 1.005 is stored slightly
        // below its written value, but its 15 digits read 1.00500000000000, so with two places the
        // remainder is exactly half and the result is 1.01. Rounding v directly would give 1.00.
        const uint64_t divisor = kDez[size_t(casasTexto - casas)];
        const uint64_t resto = r % divisor;
        c.excedeCasas = resto != 0;
        const uint64_t arredondado = r / divisor + (resto >= divisor / 2 ? 1 : 0);
        inteiro = arredondado / kDez[size_t(casas)];
        fracao = arredondado % kDez[size_t(casas)];
    } else {
        // casas is at least casasTexto here, so no digit is lost and multiplying adds the zeros.
        // The product stays below 10^casas, which fits in 64 bits up to 19 places.
        fracao = fracaoTexto * kDez[size_t(casas - casasTexto)];
    }
    const bool zero = inteiro == 0 && fracao == 0;
    if (casas > 0) {
        int k = casas;
        // Pairs are written with their zeros, so a fraction of 5 with two places comes out as 05;
        // an odd count leaves one last digit.
        for (; k >= 2; k -= 2) {
            p -= 2;
            Par(p, unsigned(fracao % 100));
            fracao /= 100;
        }
        if (k) *--p = char('0' + fracao);
        *--p = separador;
    }
    p = AlgarismosAte(p, inteiro);
    if (negativo && !zero) *--p = '-';
    c.texto.append(p, size_t(fim - p));
    return true;
}

// Número em ponto flutuante: os algarismos que Decimal tira do texto de
// QString::number (15 algarismos significativos) com o arredondamento de
// FormatarDecimal (metade para longe do zero), sem os textos intermediários.
// Zero, infinito e NaN ficam para o caminho geral.
bool DecimalDeFlutuante(double v, int casas, char separador, bool suprimirDecimais, int ocorrencias,
                        TCampoUtf8& c)
{
    if (!std::isfinite(v) || v == 0.0) return false;
    c.vazio = false;   // o texto de 15 algarismos não é zero no caso comum
    // What is refused continues below: values under 10^-5 or from 10^15 up, and requests for more
    // than 19 places. The text is appended to only on success, so the code below still starts from
    // an empty text.
    if (DecimalDeFlutuanteInteiro(v, casas, separador, suprimirDecimais, c)) return true;
    const int expoente = int(std::floor(std::log10(std::fabs(v))));
    const int casasTexto = std::clamp(14 - expoente, 0, 40);
    // Os algarismos de QString::number(v, 'f', casasTexto). Os dois dão o
    // valor exato arredondado; só o empate exato (o valor termina em 5 logo
    // depois da última casa) tem regra diferente (QString::number sobe, o
    // to_chars vai ao par), e então vale o texto do Qt.
    char bruto[400];
    QString s;
    const char* p = bruto;
    qsizetype n = 0;
    // An exact tie needs just one binary place more than the places kept, which is what
    // BitsDeFracao detects. From 10^15 up the Qt text is taken without that test.
    if (std::fabs(v) < 1e15 && BitsDeFracao(v) != casasTexto + 1) {
        const auto r = std::to_chars(bruto, bruto + sizeof(bruto), v, std::chars_format::fixed, casasTexto);
        if (r.ec != std::errc()) return false;
        n = r.ptr - bruto;
    } else {
        s = QString::number(v, 'f', casasTexto);
        if (s.size() > qsizetype(sizeof(bruto))) return false;
        for (QChar ch : s) bruto[n++] = ch.unicode() < 0x80 ? char(ch.unicode()) : '?';
    }
    qsizetype i = 0;
    const bool negativo = n > 0 && p[0] == '-';
    if (negativo) ++i;
    // parte inteira sem zeros à esquerda ("0" se só zeros) e fração sem zeros
    // à direita
    char digitos[400];
    int nd = 0;
    const qsizetype inicio = i;
    while (i < n && p[i] >= '0' && p[i] <= '9') ++i;
    // At least one integer digit is required, and the bound leaves room in digitos for the places
    // added later.
    if (i == inicio || i - inicio > 330) return false;
    qsizetype k = inicio;
    while (k + 1 < i && p[k] == '0') ++k;
    for (; k < i; ++k) digitos[nd++] = p[k];
    const int nInteiro = nd;
    char fracao[48];
    int nf = 0;
    if (i < n) {
        if (p[i] != '.') return false;
        for (++i; i < n; ++i) {
            if (p[i] < '0' || p[i] > '9' || nf >= int(sizeof(fracao))) return false;
            fracao[nf++] = p[i];
        }
        while (nf > 0 && fracao[nf - 1] == '0') --nf;
    }
    // A value too small for the 40 places has only zeros in its text and counts as zero, the same
    // as in Decimal.
    const bool ehZero = nInteiro == 1 && digitos[0] == '0' && nf == 0;
    std::string& t = c.texto;
    c.vazio = ehZero && ocorrencias == 0;
    // fração sem zeros à direita: passar das casas é ter algarismo não nulo depois delas
    c.excedeCasas = nf > casas;
    if (suprimirDecimais && nf == 0) {
        if (negativo && !ehZero) t += '-';
        t.append(digitos, size_t(nInteiro));
        return true;
    }
    // Integer and fraction digits share one array, so the carry runs from one to the other without
    // treating the separator apart.
    for (int j = 0; j < casas; ++j) digitos[nd++] = j < nf ? fracao[j] : '0';
    int primeiro = 0;   // o "1" do vai-um fica antes de digitos[0]
    bool vaiUm = false;
    // 0.0000096 with five places has the fraction digits 0000096: the five kept are zeros, the
    // next is 9, so the last kept digit rises to 1 and the text is 0.00001.
    if (nf > casas && fracao[casas] >= '5') {
        int j = nd - 1;
        while (j >= 0 && digitos[j] == '9') digitos[j--] = '0';
        if (j >= 0) ++digitos[j];
        else vaiUm = true;
    }
    const int fimInteiro = nd - casas;
    if (!vaiUm)
        while (primeiro + 1 < fimInteiro && digitos[primeiro] == '0') ++primeiro;
    bool zero = !vaiUm;
    for (int j = primeiro; j < nd && zero; ++j) zero = digitos[j] == '0';
    if (negativo && !zero) t += '-';
    if (vaiUm) t += '1';
    t.append(digitos + primeiro, size_t(fimInteiro - primeiro));
    if (casas > 0) {
        t += separador;
        t.append(digitos + fimInteiro, size_t(casas));
    }
    return true;
}

} // namespace

// False means the caller has to use FormatarCampo, and neither text nor flags of c may be read
// then. The unnamed parameters are the ones a text form has no use for.
bool FormatarCampoUtf8(TFormaCampo forma, int, const QString& valor, int, int min, int max, QChar, bool,
                       TCampoUtf8& c)
{
    // TextoDireto escreve o texto inteiro
    IniciarIndicadores(c, min, max);
    if (!FormaDeTexto(forma)) return false;
    if (!TextoDireto(valor, forma != TFormaCampo::TextoSemAjuste, forma == TFormaCampo::TextoNumerico, c))
        return false;
    FecharTexto(forma, c);
    return true;
}

bool FormatarCampoUtf8(TFormaCampo forma, int casas, const Currency& valor, int ocorrencias, int min, int max,
                       QChar separadorDecimal, bool suprimirDecimais, TCampoUtf8& c)
{
    // DecimalDeCurrency escreve o texto inteiro
    IniciarIndicadores(c, min, max);
    // IniciarDecimal has to run before DecimalDeCurrency, because it may raise c.min, to which the
    // text is padded.
    if (forma != TFormaCampo::Decimal || !IniciarDecimal(casas, separadorDecimal, suprimirDecimais, c)) return false;
    DecimalDeCurrency(valor, casas, separadorDecimal, suprimirDecimais, ocorrencias, c);
    return true;
}

bool FormatarCampoUtf8(TFormaCampo forma, int casas, const QVariant& valor, int ocorrencias, int min, int max,
                       QChar separadorDecimal, bool suprimirDecimais, TCampoUtf8& c)
{
    // constData() is cast straight to the stored type to spare a copy, which is valid only after
    // the type has been compared. In the text, integer, decimal and date forms, a type not listed
    // makes the function return false.
    std::string& t = c.texto;
    IniciarCampo(c, min, max);
    switch (forma) {
    case TFormaCampo::Texto:
    case TFormaCampo::TextoSemAjuste:
    case TFormaCampo::TextoNumerico:
    case TFormaCampo::Digitos: {
        const bool aparar = forma != TFormaCampo::TextoSemAjuste;
        qint64 v = 0;
        // A null value keeps the text cleared by IniciarCampo and still goes through FecharTexto,
        // which marks it empty and, for TextoNumerico, pads it with zeros.
        if (!valor.isValid() || valor.isNull()) {
            // texto vazio
        } else if (valor.metaType().id() == QMetaType::QString) {
            if (!TextoDireto(*static_cast<const QString*>(valor.constData()), aparar,
                             forma == TFormaCampo::TextoNumerico, c))
                return false;
        } else if (InteiroNativo(valor, v)) {
            Numero(t, v);
        } else {
            return false;
        }
        FecharTexto(forma, c);
        return true;
    }
    case TFormaCampo::Inteiro32:
    case TFormaCampo::Inteiro64: {
        qint64 v = 0;
        if (!InteiroNativo(valor, v)) return false;
        // Same rule as in FormatarCampo: a value outside 32 bits is written as 0.
        if (forma == TFormaCampo::Inteiro32 && (v < INT32_MIN || v > INT32_MAX)) v = 0;
        Numero(t, v);
        c.vazio = v == 0 && ocorrencias == 0;
        Preencher(t, c.min);
        return true;
    }
    case TFormaCampo::Decimal: {
        if (!IniciarDecimal(casas, separadorDecimal, suprimirDecimais, c)) return false;
        const char sep = char(separadorDecimal.unicode());
        qint64 v = 0;
        if (EhCurrency(valor)) {
            DecimalDeCurrency(*static_cast<const Currency*>(valor.constData()), casas, separadorDecimal,
                              suprimirDecimais, ocorrencias, c);
        } else if (InteiroNativo(valor, v)) {
            Numero(t, v);
            // An integer has nothing to round: 7 with two places is 7.00, or just 7 when decimals
            // are suppressed.
            if (!suprimirDecimais && casas > 0) {
                t += char(sep);
                t.append(size_t(casas), '0');
            }
            c.vazio = v == 0 && ocorrencias == 0;
        } else if (EhFlutuante(valor)) {
            // double lido direto (float pela conversão do QVariant)
            const double d = valor.metaType().id() == QMetaType::Double
                ? *static_cast<const double*>(valor.constData())
                : valor.toDouble();
            if (!DecimalDeFlutuante(d, casas, sep, suprimirDecimais, ocorrencias, c)) return false;
        } else {
            return false;
        }
        // Serves the integer and floating-point branches; a Currency arrives already padded, so
        // nothing is added to it.
        Preencher(t, c.min);
        return true;
    }
    case TFormaCampo::Data:
    case TFormaCampo::DataCompacta:
    case TFormaCampo::DataBR:
    case TFormaCampo::DataHora:
    case TFormaCampo::DataHoraCompacta: {
        QDate d;
        QTime h(0, 0);
        if (!valor.isValid() || valor.isNull()) {
            // sem data
        } else if (valor.metaType().id() == QMetaType::QDate) {
            d = *static_cast<const QDate*>(valor.constData());
        } else if (valor.metaType().id() == QMetaType::QDateTime) {
            const QDateTime& dh = *static_cast<const QDateTime*>(valor.constData());
            d = dh.date();
            h = dh.time();
        } else {
            return false;
        }
        c.vazio = !d.isValid() || d == DataZero;
        if (c.vazio) return true;
        // Trio writes the year with exactly four digits, so other years are refused here, and an
        // invalid time as well.
        if (d.year() < 1000 || d.year() > 9999 || !h.isValid()) return false;
        switch (forma) {
        case TFormaCampo::DataBR:
            Trio(t, d.day(), 2, d.month(), 2, d.year(), 4, '/');
            return true;
        case TFormaCampo::Data:
        case TFormaCampo::DataHora:
            Trio(t, d.year(), 4, d.month(), 2, d.day(), 2, '-');
            if (forma == TFormaCampo::DataHora) {
                t += 'T';
                Trio(t, h.hour(), 2, h.minute(), 2, h.second(), 2, ':');
            }
            return true;
        default:
            // The separator 0 adds nothing between the parts: 25/12/2024 becomes 20241225.
            Trio(t, d.year(), 4, d.month(), 2, d.day(), 2, 0);
            if (forma == TFormaCampo::DataHoraCompacta) Trio(t, h.hour(), 2, h.minute(), 2, h.second(), 2, 0);
            return true;
        }
    }
    case TFormaCampo::Booleano:
        t = valor.toBool() ? "true" : "false";
        return true;
    // Among the forms FormatarCampo handles, Hora, HoraCompacta and Nada end here.
    default:
        return false;
    }
}

namespace {

// Bytes do texto em UTF-8, sem convertê-lo (com surrogate, pela conversão).
qsizetype TamanhoUtf8(const QString& texto)
{
    // A surrogate pair takes four bytes, which this count per unit cannot give, so one surrogate
    // hands the whole text to the conversion.
    qsizetype n = 0;
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x80) n += 1;
        else if (u < 0x800) n += 2;
        else if (c.isSurrogate()) return texto.toUtf8().size();
        else n += 3;
    }
    return n;
}

} // namespace

QString MensagemCampo(const TCampoFormatado& campo, int ocorrencias, int minimoParaMenor,
                      const QVariant& valor)
{
    // The limits are compared in UTF-8 bytes, so an é counts as two.
    const qsizetype tamanho = TamanhoUtf8(campo.texto);
    QString msg;
    // Numbers formatted with ocorrencias 1 have vazio false, so this message comes from text, date
    // and time forms.
    if (ocorrencias == 1 && campo.vazio && campo.min > 0) msg = ERR_MSG_VAZIO;
    // Text shorter than minimoParaMenor goes unreported: with it at 1, an empty text does not get
    // this message.
    if (msg.isEmpty() && tamanho < campo.min && tamanho >= minimoParaMenor) msg = ERR_MSG_MENOR;
    // Not guarded by msg.isEmpty(), so being too long replaces an earlier message.
    if (tamanho > campo.max) msg = ERR_MSG_MAIOR;
    // Shows the value given by the caller, as ParaTexto reads it, rather than the padded or
    // rounded text of the field.
    if (!msg.isEmpty() && !msg.contains(ERR_MSG_VAZIO) && !campo.vazio)
        msg += QStringLiteral(" [") + ParaTexto(valor) + QLatin1Char(']');
    return msg;
}

} // namespace DoxXmlValor

// ---------------------------------------------------------------- leitura

namespace {

int CasasDoTipo(TTipoCampoXml tipo)
{
    switch (tipo) {
    case TTipoCampoXml::tcDecimal1: return 1;
    case TTipoCampoXml::tcDecimal2: return 2;
    case TTipoCampoXml::tcDecimal3: return 3;
    case TTipoCampoXml::tcDecimal4: return 4;
    case TTipoCampoXml::tcDecimal5: return 5;
    case TTipoCampoXml::tcDecimal6: return 6;
    case TTipoCampoXml::tcDecimal7: return 7;
    case TTipoCampoXml::tcDecimal8: return 8;
    case TTipoCampoXml::tcDecimal10: return 10;
    // Any other code counts as two places. The number matters only for nodes with
    // FloatIsIntString, since LerDecimal does not use it otherwise.
    default: return 2;
    }
}

} // namespace

QVariant ObterValorNode(const TDoxXmlNode* node, TTipoCampoXml tipo)
{
    using namespace DoxXmlValor;
    // A null node reads like an empty one and does not throw: it gives empty text, 0, a null date,
    // 00:00, false or 0.0 according to tipo. Content that sets ok to false ends in an
    // EDoxXmlException carrying the node name and the text.
    const QString texto = node ? node->Content().trimmed() : QString();
    const bool floatIsInt = node ? node->FloatIsIntString : false;
    bool ok = true;
    QVariant r;

    switch (tipo) {
    case TTipoCampoXml::tcTexto:
    case TTipoCampoXml::tcDigitos:
    case TTipoCampoXml::tcTextoSemAjuste:
    case TTipoCampoXml::tcTextoNumerico:
        // Trimmed for tcTextoSemAjuste as well, whereas FormatarCampo keeps the outer spaces in
        // the form TextoSemAjuste.
        return texto;
    case TTipoCampoXml::tcInteiro:
    case TTipoCampoXml::tcInteiro64: {
        const QString digitos = SomenteDigitos(texto);
        // With no digits the result is 0 without an error, and the QVariant keeps the width of the
        // type asked for. Too many digits do throw: 3000000000 exceeds int under tcInteiro.
        if (digitos.isEmpty()) {
            r = tipo == TTipoCampoXml::tcInteiro ? QVariant(0) : QVariant(qint64(0));
            break;
        }
        if (tipo == TTipoCampoXml::tcInteiro) {
            const int v = digitos.toInt(&ok);
            r = v;
        } else {
            const qint64 v = digitos.toLongLong(&ok);
            r = v;
        }
        break;
    }
    case TTipoCampoXml::tcData:
    case TTipoCampoXml::tcDataCompacta:
    case TTipoCampoXml::tcDataSomenteLeitura:
        // A full timestamp is accepted for the date types too; the result is the day as written in
        // the text, whatever its zone.
        r = LerDataHoraISO(texto, ok).date();
        break;
    case TTipoCampoXml::tcDataHora:
        r = LerDataHoraISO(texto, ok);
        break;
    case TTipoCampoXml::tcDataBR:
        r = LerDataFormato(texto, QStringLiteral("DD/MM/YYYY"), ok);
        break;
    case TTipoCampoXml::tcDataUS:
        r = LerDataFormato(texto, QStringLiteral("MM/DD/YYYY"), ok);
        break;
    case TTipoCampoXml::tcDataCompactaBR: {
        if (texto.isEmpty()) {
            r = QDate();
            break;
        }
        // Fixed positions: 25122024 is split into 25, 12 and 2024.
        const QString d = texto.mid(0, 2), m = texto.mid(2, 2), a = texto.mid(4, 4);
        const QDate data(a.toInt(&ok), ok ? m.toInt(&ok) : 0, ok ? d.toInt(&ok) : 0);
        if (ok && !data.isValid()) ok = false;
        r = data;
        break;
    }
    case TTipoCampoXml::tcHora:
        r = LerHora(texto, 0, 3, 6, ok);
        break;
    case TTipoCampoXml::tcHoraCompacta:
        r = LerHora(texto, 0, 2, 4, ok);
        break;
    case TTipoCampoXml::tcBooleano:
    case TTipoCampoXml::tcBooleanoSomenteLeitura:
        // Any other content, 1 included, reads as false, and this type does not throw.
        return texto.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    default: {
        // decimais (e qualquer outro código)
        bool lido = true;
        const double v = LerDecimal(texto, CasasDoTipo(tipo), floatIsInt, lido);
        // An unreadable decimal throws only for nodes with FloatIsIntString; for the others it
        // reads as 0.0.
        if (!lido && floatIsInt) ok = false;
        r = lido ? v : 0.0;
        break;
    }
    }
    if (!ok)
        throw EDoxXmlException(QStringLiteral("Node <") + (node ? node->Name() : QString())
                               + QStringLiteral("> com conteúdo inválido. ") + texto);
    return r;
}

QString ObterTextoNode(const TDoxXmlAttribute* atributo)
{
    return atributo ? atributo->Content().trimmed() : QString();
}

QString ObterTextoNode(const TDoxXmlNode* node)
{
    return node ? node->Content().trimmed() : QString();
}

QString ObterCNPJCPFNode(const TDoxXmlNode* node)
{
    if (!node) return QString();
    // CPF is looked at only when CNPJ is missing or blank. ObterValorNode turns a null node into
    // empty text, so neither child has to exist.
    QString r = ObterValorNode(node->Children().FindAnyNs(QStringLiteral("CNPJ")), TTipoCampoXml::tcTexto).toString();
    if (r.trimmed().isEmpty())
        r = ObterValorNode(node->Children().FindAnyNs(QStringLiteral("CPF")), TTipoCampoXml::tcTexto).toString();
    return r;
}

// ---------------------------------------------------------------- assinatura

void LerSignature(const TDoxXmlNode* signature, TSignature& registro)
{
    // Without a signature registro keeps what it had. With one, a missing part empties its field
    // instead of stopping the reading.
    if (!signature) return;
    auto texto = [](const TDoxXmlNode* n) {
        return ObterValorNode(n, TTipoCampoXml::tcTexto).toString();
    };
    const TDoxXmlNode* signedInfo = signature->Children().FindAnyNs(QStringLiteral("SignedInfo"));
    const TDoxXmlNode* reference =
        signedInfo ? signedInfo->Children().FindAnyNs(QStringLiteral("Reference")) : nullptr;
    registro.URI = reference ? ObterTextoNode(reference->Attributes().Items(QStringLiteral("URI"))) : QString();
    // The lambda also takes a null node, so a missing SignedInfo, Reference or DigestValue ends
    // alike, in empty text.
    registro.DigestValue =
        texto(reference ? reference->Children().FindAnyNs(QStringLiteral("DigestValue")) : nullptr);
    registro.SignatureValue = texto(signature->Children().FindAnyNs(QStringLiteral("SignatureValue")));
    const TDoxXmlNode* keyInfo = signature->Children().FindAnyNs(QStringLiteral("KeyInfo"));
    const TDoxXmlNode* x509Data = keyInfo ? keyInfo->Children().FindAnyNs(QStringLiteral("X509Data")) : nullptr;
    registro.X509Certificate =
        texto(x509Data ? x509Data->Children().FindAnyNs(QStringLiteral("X509Certificate")) : nullptr);
}

QString TSignature::GerarXML() const
{
    const auto e = [](const QString& s) { return CodificarEntidadesXml(s); };
    QString r;
    // IdSignature goes in unescaped right after the closing quote of the namespace, so when it is
    // not empty it must be a complete attribute with its own leading space. The same holds for
    // IdSignatureValue further down.
    r += QStringLiteral("<Signature xmlns=\"") + DSIG_NS + QLatin1Char('"') + IdSignature + QLatin1Char('>');
    r += QStringLiteral("<SignedInfo>");
    // The algorithms come from constants, so the output does not depend on those declared by a
    // signature that LerSignature read.
    r += QStringLiteral("<CanonicalizationMethod Algorithm=\"") + DSIG_C14N + QStringLiteral("\" />");
    r += QStringLiteral("<SignatureMethod Algorithm=\"") + DSIG_RSA_SHA1 + QStringLiteral("\" />");
    r += QStringLiteral("<Reference URI=\"") + e(URI) + QStringLiteral("\">");
    r += QStringLiteral("<Transforms>");
    r += QStringLiteral("<Transform Algorithm=\"") + DSIG_ENVELOPED + QStringLiteral("\" />");
    r += QStringLiteral("<Transform Algorithm=\"") + DSIG_C14N + QStringLiteral("\" />");
    r += QStringLiteral("</Transforms>");
    r += QStringLiteral("<DigestMethod Algorithm=\"") + DSIG_SHA1 + QStringLiteral("\"/>");
    r += QStringLiteral("<DigestValue>") + e(DigestValue) + QStringLiteral("</DigestValue>");
    r += QStringLiteral("</Reference></SignedInfo>");
    r += QStringLiteral("<SignatureValue") + IdSignatureValue + QLatin1Char('>') + e(SignatureValue)
         + QStringLiteral("</SignatureValue>");
    r += QStringLiteral("<KeyInfo><X509Data><X509Certificate>") + e(X509Certificate)
         + QStringLiteral("</X509Certificate></X509Data></KeyInfo></Signature>");
    return r;
}
