#pragma once
// A janela principal do programa vista pelo controlador do MDF-e: abre as
// telas, liga a camada "Carregando" e mostra o diálogo do encerramento.
// As telas do MDF-e registram esta quando ainda não há uma:
//   if (!JanelaMDF()) DefineJanelaMDF(NovaJanelaMDFPrincipal());
#include "issuing/mdfe/controller.mdf.h"

#include <memory>

std::shared_ptr<IJanelaMDF> NovaJanelaMDFPrincipal();
