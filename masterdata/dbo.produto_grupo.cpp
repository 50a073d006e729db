/*
 * Cleans the group description as it is set and creates groups behind their interface.
 */
#include "masterdata/dbo.produto_grupo.h"

#include "data/QuorCore.h"

void TProdutoGrupo::SetDESCR(const QString& valor)
{
    FDESCR = Tools->LimpaTexto(valor, true, 30);
}

std::shared_ptr<IProdutoGrupo> NovoProdutoGrupo()
{
    return NovaInstancia<IProdutoGrupo, TProdutoGrupo>();
}
