#pragma once
// Registro das telas do CT-e e do CT-e OS na tabela das telas.

// Registra as fábricas das telas do CT-e e do CT-e OS (chamado uma vez, na partida).
void RegistraTelasCTe();
