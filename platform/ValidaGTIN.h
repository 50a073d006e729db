#pragma once
// GTIN (EAN/UPC): 8, 12, 13 ou 14 dígitos com o verificador módulo 10.
#include <QString>

// Conferência de um GTIN (espaços nas pontas ignorados): "" quando válido,
// senão a mensagem do problema.
QString ValidarGTIN(const QString& gtin);
