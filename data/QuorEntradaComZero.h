#pragma once
// Pedido de um número em que o zero vale (um número de item em que 0 quer
// dizer "nenhum"). Vai ao apresentador atual como os demais prompts: o que
// sabe deixar o OK aceitar o 0 (o apresentador com janelas) implementa
// IApresentadorValorComZero; os outros recebem o pedido comum de valor.
#include "platform/Currency.h"

#include <QString>

class IApresentadorValorComZero {
public:
    virtual ~IApresentadorValorComZero() = default;
    // Como InputValor do apresentador, com o 0 aceito no OK.
    virtual bool InputValorComZero(const QString& titulo, Currency& valor, int decimais) = 0;
};

// Inteiro de 0 para cima; true quando o usuário confirmou (o valor vai no
// argumento, arredondado como o de InputInteiro).
bool InputInteiroComZero(const QString& titulo, int& valor);

// O inteiro mais próximo do valor (metade para o vizinho par), limitado à
// faixa de int: a resposta dos prompts de inteiro.
int InteiroMaisProximo(Currency valor);
