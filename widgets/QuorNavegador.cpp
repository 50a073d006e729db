#include "widgets/QuorNavegador.h"

namespace {

INavegador* g_navegador = nullptr;
IAvisosJanela* g_avisosJanela = nullptr;

} // namespace

INavegador* Navegador()
{
    return g_navegador;
}

void DefineNavegador(INavegador* navegador)
{
    g_navegador = navegador;
}

IAvisosJanela* AvisosJanela()
{
    return g_avisosJanela;
}

void DefineAvisosJanela(IAvisosJanela* avisos)
{
    g_avisosJanela = avisos;
}
