#pragma once
// Limites de preço, quantidade e total de linha que o banco guarda e calcula
// sem estouro. As colunas NUMERIC(15,4) são inteiros de 64 bits em escala 4, e
// o TOTAL das linhas do carrinho e da venda é calculado pelo banco como
// ROUND(VALOR * QTD - DESCONTO, 2): o produto de duas colunas de escala 4 sai
// em escala 8 e estoura acima de uns 9,2 × 10^10. Os limites deixam esse
// produto nove vezes abaixo disso, e a soma de muitas linhas longe do limite
// da coluna. Nenhum comércio pequeno chega perto deles; um código de barras
// digitado no campo do preço, sim.
#include "platform/Currency.h"

#include <QString>

namespace LimitesValores {

// Preço unitário (venda, custo, promoção, valor do item): R$ 1 bilhão.
inline constexpr Currency PrecoMaximo = Currency(1'000'000'000LL);
// Quantidade de uma linha e estoque de um produto: 1 bilhão de unidades.
inline constexpr Currency QuantidadeMaxima = Currency(1'000'000'000LL);
// Preço × quantidade de uma linha: R$ 10 bilhões.
inline constexpr Currency TotalLinhaMaximo = Currency(10'000'000'000LL);

// Recusa de um preço (o nome diz qual, "O preço de venda"); vazio quando cabe.
QString ConferePreco(Currency preco, const QString& nome);
// Recusa de um preço negativo ("O preço de venda") com o nome do produto;
// vazio quando não é negativo (zero vale).
QString ConferePrecoNegativo(Currency preco, const QString& nome, const QString& produto);
// Recusa de uma quantidade ("A quantidade", "O estoque"); vazio quando cabe.
QString ConfereQuantidade(Currency quantidade, const QString& nome);
// Recusa de uma linha (preço, quantidade, desconto e o produto dos dois);
// vazio quando cabe.
QString ConfereLinha(Currency valor, Currency quantidade, Currency desconto);
// true quando preço × quantidade passa do total de linha (conta exata, sem
// estouro, para quaisquer valores).
bool LinhaForaDoLimite(Currency valor, Currency quantidade);
// Condição SQL verdadeira quando o banco consegue calcular o TOTAL da linha
// do apelido dado (colunas VALOR e QTD); as linhas gravadas antes dos limites
// podem não conseguir.
QString SqlTotalCalculavel(const QString& apelido);

} // namespace LimitesValores
