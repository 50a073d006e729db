#include "issuing/cte/controller.cte.h"

#include "app/QuorCore.h"
#include "fiscal/bridge/QuorDox.h"
#include "issuing/cte/model.cte.h"

namespace {

std::shared_ptr<IPonteCT>& Ponte()
{
    static std::shared_ptr<IPonteCT> ponte;
    return ponte;
}

std::shared_ptr<IJanelaCT>& Janela()
{
    static std::shared_ptr<IJanelaCT> janela;
    return janela;
}

} // namespace

void DefinePonteCT(std::shared_ptr<IPonteCT> ponte)
{
    Ponte() = std::move(ponte);
}

void DefineJanelaCT(std::shared_ptr<IJanelaCT> janela)
{
    Janela() = std::move(janela);
}

std::shared_ptr<IPonteCT> PonteCT()
{
    return Ponte();
}

std::shared_ptr<IJanelaCT> JanelaCT()
{
    return Janela();
}

std::shared_ptr<ICTController> NovoCTController()
{
    return std::make_shared<TCTController>();
}

void TCTController::AbreLista()
{
    if (Janela()) Janela()->AbreTela(FModelo == 67 ? 41 : 39, FID, FModo);
}

void TCTController::AbreCadastro()
{
    if (Janela()) Janela()->AbreTela(FModelo == 67 ? 42 : 40, FID, FModo);
}

ICTController& TCTController::SetModo(int modo)
{
    FModo = modo;
    return *this;
}

ICTController& TCTController::SetID(int id)
{
    FID = id;
    return *this;
}

ICTController& TCTController::SetModelo(int modelo)
{
    FModelo = modelo;
    return *this;
}

ICTController& TCTController::SetCT(std::shared_ptr<ICT> ct)
{
    FCT = std::move(ct);
    return *this;
}

bool TCTController::Salva()
{
    return NovoCTModel()->DefinirAcao(FModo).DefinirCT(FCT).salvar();
}

bool TCTController::SalvaNovo(int& id)
{
    return NovoCTModel()->DefinirAcao(1).DefinirCT(FCT).salvar(id);
}

// Em construção: as operações abaixo ainda não fazem nada.
bool TCTController::Exclui(int) { return false; }
bool TCTController::Transmite(int) { return false; }
bool TCTController::Imprime(int) { return false; }
bool TCTController::Consulta(int) { return false; }
bool TCTController::Cancela(int) { return false; }
bool TCTController::CartaCorrecao(int) { return false; }
bool TCTController::ImprimeEvento(int, int, int) { return false; }
bool TCTController::ExportaEvento(int, int, int) { return false; }
bool TCTController::Exporta(int) { return false; }
bool TCTController::Clona(int, int& novoId)
{
    novoId = 0;
    return false;
}
bool TCTController::EnviaEmail(int) { return false; }

std::shared_ptr<ICT> TCTController::Carrega(int, const QString&) { return nullptr; }
void TCTController::ExportaAutomatico(int, int) {}
bool TCTController::PedeCorrecao(int, TCorrecaoCT&) { return false; }
