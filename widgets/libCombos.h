#pragma once
// Combos das telas cheios com as listas lidas do banco e dos modelos.
#include "widgets/view.padrao.h"
#include "data/QuorDB.h"

#include <memory>

class QComboBox;

// Troca os itens do combo pelos da lista (texto e ID como dado do item) e
// escolhe o item inicial que a lista pede. Combo nulo: nada.
void PoeNoCombo(QComboBox* combo, const TListaCombo& lista);

// Busca de nomes no combo (a que PoeNoCombo liga nas listas BuscaPorNome):
// as letras digitadas, no combo fechado ou na lista aberta, escolhem o item
// igual ao texto digitado (sem acentos e sem diferença de caixa), senão o
// primeiro que começa com ele; sem nenhum, nada fica escolhido (na lista
// aberta, nada marcado). Backspace recomeça a busca, sem nada escolhido. No
// combo editável as letras vão para o texto, e ao sair (ou com Enter) o
// texto igual a um item, sem acentos e sem diferença de caixa, escolhe esse
// item. Ligar de novo não duplica nada.
void LigaBuscaPorNome(QComboBox* combo);

// Fonte de municípios das telas (busca por CEP e combo de municípios) sobre o
// banco; a janela principal a registra com DefineFonteMunicipios.
std::shared_ptr<IFonteMunicipios> NovaFonteMunicipiosBanco();
