#pragma once
// Tipo de venda: só marca o lugar do tipo em IVenda. Os tipos são as linhas
// de TIPOS_VENDA: 1 A VISTA, 2 PARCELADA, 3 CONSIGNADA, 4 IRREGULAR, com os
// nomes de TiposVenda (o esquema do banco também os usa, por isso moram na
// camada de dados).
#include "data/QuorCodigosVenda.h"

#include <memory>

class ITipoVenda {
public:
    virtual ~ITipoVenda() = default;
};

class TTipoVenda final : public ITipoVenda {};

std::shared_ptr<ITipoVenda> NovoTipoVenda();
