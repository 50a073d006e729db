/*
 * Builds an expense whose shift, group and user sub-objects exist from the start, and filters its
 * text and amount.
 */
#include "pos/dbo.despesa.h"

#include "data/QuorCore.h"

TDespesa::TDespesa() : FCaixa(NovoCaixaAbertura()), FGrupo(NovoDespesaGrupo()), FUsuario(NovoUsuario()) {}

void TDespesa::SetDESCR(const QString& valor)
{
    FDESCR = Tools->LimpaTexto(valor, true, 60);
}

void TDespesa::SetVALOR(Currency valor)
{
    // Zero is accepted; a negative keeps the previous amount.
    if (valor < Currency()) return;
    FVALOR = valor;
}

std::shared_ptr<IDespesa> NovoDespesa()
{
    return NovaInstancia<IDespesa, TDespesa>();
}
