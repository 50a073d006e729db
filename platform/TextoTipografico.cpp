/*
 * Replaces typographic characters with simple text by looking each one up in a constant table
 * sorted by code. Procurar does the binary search, and both public functions go through it, so
 * they agree on what has a replacement. Text with nothing to replace is returned without building
 * a new string.
 */
#include "platform/TextoTipografico.h"

#include <algorithm>
#include <iterator>

namespace {

struct TTroca {
    char16_t de;
    const char* para;   // "" = o caractere sai
};

// Em ordem de código, para a busca binária.
constexpr TTroca kTrocas[] = {
    {u'\u00A0', " "},    // espaço sem quebra
    {u'\u2002', " "},    {u'\u2003', " "}, {u'\u2004', " "}, {u'\u2005', " "}, {u'\u2006', " "},
    {u'\u2007', " "},    {u'\u2008', " "}, {u'\u2009', " "}, {u'\u200A', " "},
    {u'\u200B', ""},     // espaço de largura zero
    {u'\u200C', ""},     {u'\u200D', ""},
    {u'\u2010', "-"},    {u'\u2011', "-"}, {u'\u2012', "-"}, {u'\u2013', "-"}, {u'\u2014', "-"},
    {u'\u2015', "-"},
    {u'\u2018', "'"},    {u'\u2019', "'"}, {u'\u201A', ","}, {u'\u201B', "'"},
    {u'\u201C', "\""},   {u'\u201D', "\""}, {u'\u201E', "\""}, {u'\u201F', "\""},
    {u'\u2022', "-"},    // marcador de lista
    {u'\u2026', "..."},
    {u'\u202F', " "},    // espaço estreito sem quebra
    {u'\u2032', "'"},    {u'\u2033', "\""},
    {u'\u2039', "'"},    {u'\u203A', "'"},
    {u'\u2044', "/"},
    {u'\u2060', ""},     // junção de palavras
    {u'\u20AC', "EUR"},
    {u'\u2122', "TM"},
    {u'\u2212', "-"},    // sinal de menos
    {u'\uFEFF', ""},     // marca de ordem de bytes
};

// Checked at compile time because lower_bound could miss entries if a new line were added out of
// order.
static_assert(std::is_sorted(std::begin(kTrocas), std::end(kTrocas),
                             [](const TTroca& a, const TTroca& b) { return a.de < b.de; }));

const TTroca* Procurar(char16_t c)
{
    const TTroca* ini = std::begin(kTrocas);
    const TTroca* fim = std::end(kTrocas);
    const TTroca* p = std::lower_bound(ini, fim, c, [](const TTroca& t, char16_t v) { return t.de < v; });
    // lower_bound gives the first code not below c, so equality must still be tested: U+2016 lands
    // on U+2018 and is refused.
    return p != fim && p->de == c ? p : nullptr;
}

} // namespace

bool EhTipografico(char16_t c)
{
    // The table starts at U+00A0, so ordinary ASCII skips the search.
    return c >= 0xA0 && Procurar(c) != nullptr;
}

QString TrocarTipograficos(const QString& texto)
{
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n && !EhTipografico(texto.at(i).unicode())) ++i;
    if (i == n) return texto;
    QString r = texto.left(i);
    // The spare room covers a few replacements that grow, such as "…" becoming three characters;
    // beyond that the string simply reallocates.
    r.reserve(n + 8);
    for (; i < n; ++i) {
        const char16_t c = texto.at(i).unicode();
        if (const TTroca* t = c >= 0xA0 ? Procurar(c) : nullptr)
            r += QLatin1StringView(t->para);
        else
            r += QChar(c);
    }
    return r;
}
