#pragma once
// Leitura do valor que o usuário digita numa caixa de texto.
#include "platform/Currency.h"

#include <QString>
#include <optional>

// "R$" à frente é aceito; com vírgula, ela é o separador decimal e os pontos
// são de milhar ("1.234,56"); sem vírgula, o ponto é decimal ("1234.56").
// Vazio ou inválido dá nullopt.
std::optional<Currency> LeValorDigitado(const QString& texto);
