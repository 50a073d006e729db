#pragma once
// Leitura das colunas de TRIB para uma regra fiscal (ITrib), a mesma para
// toda consulta que traz a regra (produto com a sua regra, regra pelo ID).
#include "masterdata/dbo.trib.h"

#include <QString>
#include <cstdint>
#include <functional>

// Leitores de uma coluna de TRIB pelo nome (texto, código curto e valor).
struct TLeitorColunasTrib {
    std::function<QString(const char*)> Texto;
    std::function<int16_t(const char*)> Curto;
    std::function<Currency(const char*)> Valor;
};
// Preenche a regra com as colunas de TRIB (tudo menos ID e DESCR, que cada
// consulta lê com o seu nome).
void PreencheTrib(ITrib& t, const TLeitorColunasTrib& c);
