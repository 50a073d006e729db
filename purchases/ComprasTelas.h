#pragma once
// Registro das telas das compras (entradas de estoque pelo XML, documentos recebidos) na tabela das telas.

// Registra as fábricas das telas das compras (entradas de estoque pelo XML, documentos recebidos) (chamado uma vez, na partida).
void RegistraTelasCompras();
