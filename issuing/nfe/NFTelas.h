#pragma once
// Registro das telas da NF-e e da NFC-e na tabela das telas.

// Registra as fábricas das telas da NF-e e da NFC-e (chamado uma vez, na partida).
void RegistraTelasNF();
