#pragma once
// Números dos relatórios do cadastro (lotes) em texto pronto.
#include "platform/Currency.h"

#include <QString>

// Número dos relatórios do cadastro: as casas pedidas (metade para longe do
// zero), vírgula decimal e pontos de milhar, sem passar por double.
QString FormataNumeroRelatorio(Currency valor, int casas);
