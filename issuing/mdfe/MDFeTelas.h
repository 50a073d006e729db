#pragma once
// Registro das telas do MDF-e na tabela das telas.

// Registra as fábricas das telas do MDF-e (chamado uma vez, na partida).
void RegistraTelasMDFe();
