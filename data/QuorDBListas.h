#pragma once
// Fonte de municípios das telas (busca por CEP e combo de municípios) sobre o
// banco: registre-a com DefineFonteMunicipios ao montar a janela principal.
#include "app/view.padrao.h"

#include <memory>

std::shared_ptr<IFonteMunicipios> NovaFonteMunicipiosBanco();
