#pragma once
// Desconto e acréscimo no carrinho do terminal: na linha selecionada ou
// espalhados pela venda toda, em dinheiro ou em porcentagem, ou a limpeza dos
// ajustes anteriores. Cada linha mudada é gravada pelo modelo do carrinho
// (uma transação por linha) e vai para a auditoria.
#include "platform/Currency.h"

#include <QString>

// A escolha feita na janela de ajuste de preço.
struct TAjustePreco {
    int Tipo = 0;  // 0 desconto, 1 acréscimo
    // 0 valor por unidade, 1 valor na linha, 2 % na linha (linha selecionada);
    // 3 valor espalhado, 4 % em cada linha (venda toda); 5 limpa os ajustes.
    int Forma = 0;
    Currency Valor; // dinheiro ou porcentagem; 0 para a forma 5
    QString Descricao; // frase da escolha, usada na auditoria
};

// Aplica o ajuste ao carrinho do terminal. idSelecionado é a linha das formas
// 0 a 2. false quando o ajuste foi recusado (aviso mostrado, nada mudou).
bool AplicaAjusteCarrinho(int pdv, int idSelecionado, const TAjustePreco& ajuste);
