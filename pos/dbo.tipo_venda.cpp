/*
 * Supplies the sale type placeholder through its interface.
 */
#include "pos/dbo.tipo_venda.h"

#include "data/QuorCore.h"

std::shared_ptr<ITipoVenda> NovoTipoVenda()
{
    return NovaInstancia<ITipoVenda, TTipoVenda>();
}
