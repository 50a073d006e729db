#pragma once
// A medida mínima: a suíte de testes roda cada programa de medida uma vez,
// com o menor tamanho que ainda passa por todo o caminho medido, só para
// saber que ele roda e que cada linha sai no formato NOME VALOR UNIDADE (os
// números dessa rodada não valem como medida). Ligada pela variável de
// ambiente BALVEX_MEDIDA_MINIMA (qualquer valor que não seja vazio nem "0").
#include <cstdlib>
#include <cstring>

namespace bench {

inline bool MedidaMinima()
{
    const char* v = std::getenv("BALVEX_MEDIDA_MINIMA");
    return v && *v && std::strcmp(v, "0") != 0;
}

// O tamanho da medida: o normal, ou o mínimo na rodada da suíte.
inline int Tamanho(int normal, int minimo)
{
    return MedidaMinima() ? minimo : normal;
}

} // namespace bench
