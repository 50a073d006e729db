#include "masterdata/controller.fornecedor.h"

#include "app/QuorCore.h"
#include "app/view.principal.h"
#include "masterdata/model.fornecedor.h"

void TFornecedorController::AbreLista()
{
    if (!PrincipalView) return;
    PrincipalView->IDTela = FID;
    PrincipalView->AbreTela(TelaFornecedores);
}

void TFornecedorController::AbreCadastro()
{
    if (!PrincipalView) return;
    PrincipalView->IDTela = FID;
    PrincipalView->ModoTela = FOperacao;
    PrincipalView->AbreTela(TelaFornecedorCadastro);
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
