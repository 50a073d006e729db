/*
 * Asks for a whole number through the current presenter, preferring its zero-accepting prompt when
 * it has one, and rounds the Currency reply to int.
 */
#include "data/QuorEntradaComZero.h"

#include "data/QuorApresentador.h"

#include <limits>

bool InputInteiroComZero(const QString& titulo, int& valor)
{
    const std::shared_ptr<IApresentadorDialogos> apresentador = Apresentador();
    Currency resposta(valor);
    auto* comZero = dynamic_cast<IApresentadorValorComZero*>(apresentador.get());
    const bool ok =
        comZero ? comZero->InputValorComZero(titulo, resposta, 0) : apresentador->InputValor(titulo, resposta, 0);
    // When not confirmed, valor keeps its old value: the prompt works on resposta.
    if (!ok) return false;
    valor = InteiroMaisProximo(resposta);
    return true;
}

int InteiroMaisProximo(Currency valor)
{
    const int64_t bruto = valor.Bruto();
    const int64_t absoluto = bruto < 0 ? -bruto : bruto;
    int64_t q = absoluto / Currency::Escala;
    const int64_t r = absoluto % Currency::Escala;
    const int64_t metade = Currency::Escala / 2;
    // On a tie only an odd q moves: 2.5 stays 2, 3.5 becomes 4.
    if (r > metade || (r == metade && (q % 2) != 0)) ++q;
    if (bruto < 0) q = -q;
    // Clamp while still 64-bit, before the cast can drop high bits.
    if (q > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (q < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(q);
}
