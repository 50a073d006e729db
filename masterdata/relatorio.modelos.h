#pragma once
// Modelos de relatório que o programa traz para o cadastro de produtos: a
// lista de produtos e as folhas A4 de etiquetas de prateleira.
#include <vector>

struct TModeloRelatorioCadastro {
    const char* Nome; // arquivo em ".\report\"
    const char* Texto;
};

const std::vector<TModeloRelatorioCadastro>& ModelosRelatorioCadastros();
