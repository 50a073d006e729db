/*
 * Cleans a seller's name before storing it, and creates sellers as IVendedor.
 */
#include "masterdata/dbo.vendedor.h"

#include "data/QuorCore.h"

void TVendedor::SetNOME(const QString& valor)
{
    FNOME = Tools->LimpaTexto(valor, true, 30);
}

std::shared_ptr<IVendedor> NovoVendedor()
{
    return NovaInstancia<IVendedor, TVendedor>();
}
