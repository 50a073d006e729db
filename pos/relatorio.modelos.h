#pragma once
// Modelos de relatório que o programa traz para as telas do caixa, das vendas
// e do financeiro: venda e carnê, movimento do caixa e balanço, contas a
// pagar e os relatórios de vendas, compras, lotes e parcelas.
#include <vector>

struct TModeloRelatorioTexto {
    const char* Nome; // arquivo em ".\report\"
    const char* Texto;
};

const std::vector<TModeloRelatorioTexto>& ModelosRelatorioVendas();
