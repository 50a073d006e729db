#pragma once
// Registro das telas do restaurante (mesas, pedidos e orçamentos) na tabela das telas.

// Registra as fábricas das telas do restaurante (mesas, pedidos e orçamentos) (chamado uma vez, na partida).
void RegistraTelasRestaurante();
