/*
 * Cleans a payable's description and creates the record.
 */
#include "pos/dbo.conta_pagar.h"

#include "data/QuorCore.h"

void TContaPagar::SetDESCR(const QString& valor)
{
    // Without Tools, plain trimming, uppercasing and cutting replace LimpaTexto.
    FDESCR = Tools ? Tools->LimpaTexto(valor, true, 100) : valor.trimmed().toUpper().left(100);
}

std::shared_ptr<IContaPagar> NovoContaPagar()
{
    return std::make_shared<TContaPagar>();
}
