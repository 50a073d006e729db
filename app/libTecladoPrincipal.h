#pragma once
// A janela principal como host do roteamento do teclado.
#include "widgets/QuorTeclado.h"

#include <memory>

class TPrincipalView;

// A janela principal vista pelo roteamento.
std::unique_ptr<IJanelaTeclado> NovaJanelaTeclado(TPrincipalView* janela);
