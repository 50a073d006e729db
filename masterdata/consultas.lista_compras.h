#pragma once
// Dados da lista de compras ("compras.lrf"): os produtos ativos com mínimo
// cadastrado e estoque igual ou abaixo dele, agrupados por fornecedor, em
// textos prontos com o cabeçalho em toda linha.
#include "platform/Currency.h"

#include <QStandardItemModel>

// Número dos relatórios do cadastro: as casas pedidas (metade para longe do
// zero), vírgula decimal e pontos de milhar, sem passar por double.
QString FormataNumeroRelatorio(Currency valor, int casas);

// Fornecedor ≤ 0: todos. Erro do banco: lança com o local e a frase.
void ListaCompras(QStandardItemModel& dados, int idFornecedor);
