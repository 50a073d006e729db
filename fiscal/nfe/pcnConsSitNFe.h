#pragma once
// Pedido de consulta da situação de uma NF-e pela chave ("consSitNFe").
#include "fiscal/engine/DoxDFeConversao.h"

#include <QString>

class TConsSitNFe {
public:
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString chNFe;
    QString versao;

    // Texto do pedido, sem declaração e sem espaços entre os elementos; os
    // valores vão escapados.
    QString GerarXML() const;
};
