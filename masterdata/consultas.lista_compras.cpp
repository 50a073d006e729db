/*
 * Formats report numbers by delegating to Currency's own Brazilian text conversion.
 */
#include "masterdata/consultas.lista_compras.h"

QString FormataNumeroRelatorio(Currency v, int casas)
{
    return v.ParaTextoBR(casas);
}
