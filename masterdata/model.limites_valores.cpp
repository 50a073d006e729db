#include "masterdata/model.limites_valores.h"

#include "pos/model.pos_comum.h"

namespace LimitesValores {

namespace {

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
        .arg(nome, PosComum::FormataValor(preco, 2), PosComum::FormataValor(PrecoMaximo, 2));
}

QString ConfereQuantidade(Currency quantidade, const QString& nome)
{
    if (!Passa(quantidade, QuantidadeMaxima)) return {};
    return QStringLiteral("%1 (%2) passa do limite de %3.\r\nConfira o número digitado. Nada foi gravado.")
        .arg(nome, PosComum::FormataValor(quantidade, 4), PosComum::FormataValor(QuantidadeMaxima, 0));
}

bool LinhaForaDoLimite(Currency valor, Currency quantidade)
{
    const __int128 produto = __int128(valor.Bruto()) * quantidade.Bruto();
    const __int128 limite = __int128(TotalLinhaMaximo.Bruto()) * Currency::Escala;
    return produto > limite || produto < -limite;
}

QString ConfereLinha(Currency valor, Currency quantidade, Currency desconto)
{
    QString r = ConferePreco(valor, QStringLiteral("O preço unitário"));
    if (r.isEmpty()) r = ConfereQuantidade(quantidade, QStringLiteral("A quantidade"));
    if (r.isEmpty()) r = ConferePreco(desconto, QStringLiteral("O desconto"));
    if (r.isEmpty() && LinhaForaDoLimite(valor, quantidade))
        r = QStringLiteral("O total do item (%1 × R$ %2) passa do limite de R$ %3.\r\nConfira o preço e a quantidade. "
                           "Nada foi gravado.")
                .arg(PosComum::FormataValor(quantidade, 4), PosComum::FormataValor(valor, 2),
                     PosComum::FormataValor(TotalLinhaMaximo, 2));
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
