#pragma once
// Dados da lista de compras ("compras.lrf"): os produtos ativos com mínimo
// cadastrado e estoque igual ou abaixo dele, agrupados por fornecedor, em
// textos prontos com o cabeçalho em toda linha.
#include <QStandardItemModel>

// Fornecedor ≤ 0: todos. Erro do banco: lança com o local e a frase.
void ListaCompras(QStandardItemModel& dados, int idFornecedor);
