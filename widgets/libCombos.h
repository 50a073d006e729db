#pragma once
// Combos das telas cheios com as listas lidas do banco e dos modelos.
#include "widgets/view.padrao.h"
#include "data/QuorDB.h"

#include <memory>

class QComboBox;

// Troca os itens do combo pelos da lista (texto e ID como dado do item) e
// escolhe o item inicial que a lista pede. Combo nulo: nada.
void PoeNoCombo(QComboBox* combo, const TListaCombo& lista);

// Fonte de municípios das telas (busca por CEP e combo de municípios) sobre o
// banco; a janela principal a registra com DefineFonteMunicipios.
std::shared_ptr<IFonteMunicipios> NovaFonteMunicipiosBanco();
