#pragma once
// Montagem de uma pizza de 1 a 4 sabores e uma borda opcional: a descrição e
// o preço (o sabor mais caro mais a borda). A janela da pizza só mostra o que
// esta montagem calcula.
#include "platform/Currency.h"

#include <QString>
#include <array>

struct TPartePizza {
    QString Codigo; // como digitado (aparado no uso)
    QString Descr;  // vazia quando o código não achou produto
    Currency Preco;
};

class TMontagemPizza {
public:
    static constexpr int MaximoSabores = 4;
    inline static const QString TextoNaoEncontrado = QStringLiteral("PRODUTO NÃO ENCONTRADO");
    inline static const QString TextoBordaSimples = QStringLiteral("Borda Simples");

    // 1 a 4 (fora disso fica no limite). Os sabores acima da quantidade são limpos.
    void DefineQuantidade(int n);
    int Quantidade() const { return m_quantidade; }

    TPartePizza Borda;
    std::array<TPartePizza, MaximoSabores> Sabores;

    // Texto mostrado sob a caixa do sabor (1 a 4) ou da borda (0) e se ele
    // é o de produto não encontrado (vermelho).
    QString TextoSob(int linha, bool* naoEncontrado = nullptr) const;
    // "1" para um sabor, "1/N" para N.
    QString Fracao() const;
    // O que o documento fiscal aceita na descrição de um item.
    static constexpr int MaximoDescricao = 120;
    // Cada sabor com a fração, o código e o nome, e a borda. Passando de 120
    // caracteres, sai primeiro o código, depois as palavras que todos os
    // sabores repetem e as de ligação, e por fim cada nome encurta por igual
    // em palavras inteiras: nenhum sabor some nem é cortado no meio.
    QString Descricao() const;
    // Sabor mais caro entre os mostrados com descrição + preço da borda.
    Currency Valor() const;
    // Primeiro sabor (1..N) sem descrição; 0 quando todos têm.
    int SaborFaltando() const;

    // Produto de um código (só um produto ativo com esse código, código de
    // barras ou GTIN); sem produto, descrição vazia e preço 0.
    static TPartePizza BuscaCodigo(const QString& codigo);

private:
    int m_quantidade = 1;
};
