/*
 * Holds two global pointers, null until registered and never deleted here; the loading helpers
 * forward to the registered notices object.
 */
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

void MostraCarregando(bool ligado, const QString& titulo)
{
    IAvisosJanela* avisos = AvisosJanela();
    if (!avisos) return;
    avisos->Carregando(ligado, false);
    // The title goes out only after the layer is turned on; when turning off, titulo is ignored.
    if (ligado) avisos->MostraTituloCarregando(titulo);
}

void MostraDetalheCarregando(const QString& texto)
{
    if (IAvisosJanela* avisos = AvisosJanela()) avisos->MostraDescricaoCarregando(texto);
}
