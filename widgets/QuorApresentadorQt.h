#pragma once
// Apresentador dos diálogos com as janelas do Qt (caixas de mensagem, janelas
// de entrada, seletores de arquivo, calendário e calculadora). Esta biblioteca
// o registra como apresentador padrão ao carregar, junto com as ferramentas de
// tela do objeto de ferramentas.
#include "data/QuorApresentador.h"
#include "data/QuorTools.h"

#include <memory>

std::shared_ptr<IApresentadorDialogos> NovoApresentadorQt();

// Ferramentas de tela do objeto de ferramentas (QuorTextoTela.cpp).
std::shared_ptr<IFerramentasTela> NovaFerramentasTela();
