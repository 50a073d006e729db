#pragma once
// Fábricas das telas: cada subsistema registra as suas (a classe de cada
// TTelaId e o ajuste feito logo depois do construtor), e a tabela das telas
// da janela principal as busca aqui, sem incluir as telas.
#include "data/QuorTelaId.h"

#include <functional>

class QWidget;
class TPadraoView;

// Cria a tela com o dono dado (a janela principal).
using TCriaTela = std::function<TPadraoView*(QWidget* dono)>;
// Ajustes da classe, feitos logo depois do construtor (SetModelo, Tipo...).
using TAjustaTela = std::function<void(TPadraoView* tela)>;

struct TFabricaTela {
    TCriaTela Cria;
    TAjustaTela Ajusta;
};

// Registra a fábrica de uma tela; um novo registro da mesma tela vale no lugar do anterior.
void RegistraFabricaTela(TTelaId tela, TCriaTela cria, TAjustaTela ajusta = {});
// A fábrica registrada; nula quando nenhum subsistema registrou a tela.
const TFabricaTela* FabricaRegistrada(TTelaId tela);

// Fábrica de uma classe de tela com construtor (dono).
template <class T>
TCriaTela CriaTela()
{
    return [](QWidget* dono) -> TPadraoView* { return new T(dono); };
}
