#pragma once
// Registro das telas do caixa e do financeiro (caixa, vendas, despesas, contas a pagar, balanço, relatórios) na tabela das telas.

// Registra as fábricas das telas do caixa e do financeiro (caixa, vendas, despesas, contas a pagar, balanço, relatórios) (chamado uma vez, na partida).
void RegistraTelasCaixa();
