/*
 * Cleans the group description and hands out new groups through the interface.
 */
#include "pos/dbo.despesa_grupo.h"

#include "data/QuorCore.h"

void TDespesaGrupo::SetDESCR(const QString& valor)
{
    FDESCR = Tools->LimpaTexto(valor, true, 30);
}

std::shared_ptr<IDespesaGrupo> NovoDespesaGrupo()
{
    return NovaInstancia<IDespesaGrupo, TDespesaGrupo>();
}
