/*
 * Checks prices, quantities and line totals against the limits and builds the refusal text. An
 * empty string means accepted, so callers test isEmpty and show the text as it comes. ConfereLinha
 * chains the single checks and adds the product of price and quantity.
 */
#include "masterdata/model.limites_valores.h"

namespace LimitesValores {

namespace {

// Tests both signs, and the limit itself still passes: 1,000,000,000.0000 is accepted,
// 1,000,000,000.0001 and -1,000,000,000.0001 are not.
bool Passa(Currency v, Currency limite)
{
    return v > limite || v < -limite;
}

} // namespace

QString ConferePreco(Currency preco, const QString& nome)
{
    if (!Passa(preco, PrecoMaximo)) return {};
    return QStringLiteral("%1 (R$ %2) passa do limite de R$ %3.\r\nConfira o valor digitado (um código de barras lido "
                          "no campo do preço, por exemplo). Nada foi gravado.")
        .arg(nome, preco.ParaTextoBR(2), PrecoMaximo.ParaTextoBR(2));
}

QString ConferePrecoNegativo(Currency preco, const QString& nome, const QString& produto)
{
    if (preco >= Currency()) return {};
    return QStringLiteral("%1 do produto \"%2\" não pode ser negativo (R$ %3).\r\nConfira o valor informado. Nada "
                          "foi gravado.")
        .arg(nome, produto.trimmed(), preco.ParaTextoBR(2));
}

QString ConfereQuantidade(Currency quantidade, const QString& nome)
{
    if (!Passa(quantidade, QuantidadeMaxima)) return {};
    return QStringLiteral("%1 (%2) passa do limite de %3.\r\nConfira o número digitado. Nada foi gravado.")
        .arg(nome, quantidade.ParaTextoBR(4), QuantidadeMaxima.ParaTextoBR(0));
}

bool LinhaForaDoLimite(Currency valor, Currency quantidade)
{
    // Each raw value is in scale 4, so the product is in scale 8 and the limit is multiplied by
    // Escala to match. With 600,000,000 × 20 this is 6×10^12 × 2×10^5 = 1.2×10^18 against 10^18,
    // so the line is refused. These numbers can outgrow 64 bits, hence __int128.
    const __int128 produto = __int128(valor.Bruto()) * quantidade.Bruto();
    const __int128 limite = __int128(TotalLinhaMaximo.Bruto()) * Currency::Escala;
    return produto > limite || produto < -limite;
}

QString ConfereLinha(Currency valor, Currency quantidade, Currency desconto)
{
    // The first refusal wins, so the text names the single field at fault before the total is
    // looked at.
    QString r = ConferePreco(valor, QStringLiteral("O preço unitário"));
    if (r.isEmpty()) r = ConfereQuantidade(quantidade, QStringLiteral("A quantidade"));
    if (r.isEmpty()) r = ConferePreco(desconto, QStringLiteral("O desconto"));
    if (r.isEmpty() && LinhaForaDoLimite(valor, quantidade))
        r = QStringLiteral("O total do item (%1 × R$ %2) passa do limite de R$ %3.\r\nConfira o preço e a quantidade. "
                           "Nada foi gravado.")
                .arg(quantidade.ParaTextoBR(4), valor.ParaTextoBR(2),
                     TotalLinhaMaximo.ParaTextoBR(2));
    return r;
}

QString SqlTotalCalculavel(const QString& apelido)
{
    // Em ponto flutuante a conta não estoura; a margem até 9,2 × 10^10 cobre
    // o arredondamento dela.
    return QStringLiteral("ABS(CAST(%1.VALOR AS DOUBLE PRECISION) * CAST(%1.QTD AS DOUBLE PRECISION)) < 9.0E10")
        .arg(apelido);
}

} // namespace LimitesValores
