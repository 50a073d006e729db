/*
 * Passes the stored supplier, ID and operation to the model or to the navigator, so the setters
 * must run before a screen is opened or a save is made.
 */
#include "masterdata/controller.fornecedor.h"

#include "data/QuorCore.h"
#include "data/QuorNavegacao.h"
#include "masterdata/model.fornecedor.h"

void TFornecedorController::AbreLista()
{
    INavegacao* nav = Navegacao();
    if (!nav) return;
    nav->DefineIDTela(FID);
    nav->AbreTela(TTelaId::Fornecedores);
}

void TFornecedorController::AbreCadastro()
{
    INavegacao* nav = Navegacao();
    if (!nav) return;
    nav->AbreTelaCom(TTelaId::FornecedorCadastro, FID, FOperacao);
}

IFornecedorController& TFornecedorController::DefinirID(int id)
{
    FID = id;
    return *this;
}

IFornecedorController& TFornecedorController::DefinirOperacao(int operacao)
{
    FOperacao = operacao;
    return *this;
}

IFornecedorController& TFornecedorController::DefinirFornecedor(std::shared_ptr<IFornecedor> fornecedor)
{
    FFornecedor = std::move(fornecedor);
    return *this;
}

// Returns to the list only after a successful save with operation 1 or 2; any other operation
// reports its result and leaves the current screen. AbreLista uses the value FID holds after the
// save.
bool TFornecedorController::salvar()
{
    const bool ok = NovoFornecedorModel()->DefinirOperacao(FOperacao).DefinirFornecedor(FFornecedor).salvar(FID);
    if (ok && (FOperacao == 1 || FOperacao == 2)) AbreLista();
    return ok;
}

std::shared_ptr<IFornecedorController> NovoFornecedorController()
{
    return NovaInstancia<IFornecedorController, TFornecedorController>();
}
