#pragma once
// Os leitores de eventos e respostas da NF-e usam o apoio comum dos leitores
// do motor (busca de filhos pelo nome local e leitura tipada).
#include "fiscal/engine/pcnLeituraDFe.h"

namespace DoxNFeLeitura = DoxDFeLeitura;
