#pragma once
// Registro das telas dos cadastros (clientes, fornecedores, produtos, regras fiscais, vendedores, etiquetas) na tabela das telas.

// Registra as fábricas das telas dos cadastros (clientes, fornecedores, produtos, regras fiscais, vendedores, etiquetas) (chamado uma vez, na partida).
void RegistraTelasCadastros();
