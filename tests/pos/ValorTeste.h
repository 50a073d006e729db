#pragma once
// Valor em dinheiro escrito como texto nos testes do caixa: C("10,50").
#include "platform/Currency.h"

#include <QString>

inline Currency C(const char* texto)
{
    return *Currency::DeTexto(QString::fromUtf8(texto));
}
