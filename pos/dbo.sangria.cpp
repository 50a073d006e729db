/*
 * Creates a withdrawal with its shift and user sub-objects in place, cleans its text and refuses
 * negative amounts.
 */
#include "pos/dbo.sangria.h"

#include "data/QuorCore.h"

TSangria::TSangria() : FCaixa(NovoCaixaAbertura()), FUsuario(NovoUsuario()) {}

void TSangria::SetDESCR(const QString& valor)
{
    FDESCR = Tools->LimpaTexto(valor, true, 60);
}

void TSangria::SetVALOR(Currency valor)
{
    if (valor < Currency()) return;
    FVALOR = valor;
}

std::shared_ptr<ISangria> NovoSangria()
{
    return NovaInstancia<ISangria, TSangria>();
}
