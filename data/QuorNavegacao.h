#pragma once
// Troca de telas pedida de baixo das telas: controladores e serviços abrem uma
// tela pelo nome, com o ID e o modo de passagem, sem conhecer a janela
// principal. A janela principal se registra aqui enquanto existe.
#include "data/QuorTelaId.h"

class INavegacao {
public:
    virtual ~INavegacao() = default;
    // ID e modo que a próxima tela recebe (SetID e SetModo).
    virtual void DefineIDTela(int id) = 0;
    virtual void DefineModoTela(int modo) = 0;
    // Troca de tela enfileirada; a tela atual não faz nada.
    virtual void AbreTela(TTelaId tela) = 0;

    // Abre a tela passando o ID e o modo que ela recebe.
    void AbreTelaCom(TTelaId tela, int id, int modo)
    {
        DefineIDTela(id);
        DefineModoTela(modo);
        AbreTela(tela);
    }
};

// A navegação registrada (nula sem janela principal).
INavegacao* Navegacao();
void DefineNavegacao(INavegacao* navegacao);
