#include "pos/dbo.tipo_venda.h"

#include "app/QuorCore.h"

std::shared_ptr<ITipoVenda> NovoTipoVenda()
{
    return NovaInstancia<ITipoVenda, TTipoVenda>();
}
