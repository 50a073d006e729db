/*
 * Collects operation, ID and client through chained setters, then passes them to the navigation or
 * to the model. FID serves both sides: it picks the record a screen opens on, and GetID returns it
 * after salvar.
 */
#include "masterdata/controller.cliente.h"

#include "data/QuorCore.h"
#include "data/QuorNavegacao.h"
#include "masterdata/model.cliente.h"

void TClienteController::AbreLista()
{
    INavegacao* nav = Navegacao();
    // Without a navigation object there is no window to open, so the call does nothing.
    if (!nav) return;
    // Set before opening, so the list can position itself on this client.
    nav->DefineIDTela(FID);
    nav->AbreTela(TTelaId::Clientes);
}

void TClienteController::AbreCadastro()
{
    INavegacao* nav = Navegacao();
    if (!nav) return;
    nav->AbreTelaCom(TTelaId::ClienteCadastro, FID, FOperacao);
}

IClienteController& TClienteController::DefinirOperacao(int operacao)
{
    FOperacao = operacao;
    return *this;
}

IClienteController& TClienteController::DefinirID(int id)
{
    FID = id;
    return *this;
}

IClienteController& TClienteController::DefinirCliente(std::shared_ptr<ICliente> cliente)
{
    FCliente = std::move(cliente);
    return *this;
}

IClienteController& TClienteController::DefinirVoltaLista(bool voltaLista)
{
    FVoltaLista = voltaLista;
    return *this;
}

bool TClienteController::salvar()
{
    const bool ok = NovoClienteModel()->DefinirOperacao(FOperacao).DefinirCliente(FCliente).salvar(FID);
    // The list opens only after a successful save with operation 1 or 2; operation 3, for example,
    // just returns the result.
    if (ok && (FOperacao == 1 || FOperacao == 2) && FVoltaLista) AbreLista();
    return ok;
}

std::shared_ptr<IClienteController> NovoClienteController()
{
    return NovaInstancia<IClienteController, TClienteController>();
}
