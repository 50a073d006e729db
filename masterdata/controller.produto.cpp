/*
 * Keeps the product, ID, operation and return choice between calls, then hands them to the model
 * for saving or to the navigator for opening a screen; with no navigator the opening calls do
 * nothing.
 */
#include "masterdata/controller.produto.h"

#include "data/QuorCore.h"
#include "data/QuorNavegacao.h"
#include "masterdata/model.produto.h"

IProdutoController& TProdutoController::DefinirOperacao(int operacao)
{
    FOperacao = operacao;
    return *this;
}

IProdutoController& TProdutoController::DefinirProduto(std::shared_ptr<IProduto> produto)
{
    FProduto = std::move(produto);
    return *this;
}

IProdutoController& TProdutoController::DefinirID(int id)
{
    FID = id;
    return *this;
}

IProdutoController& TProdutoController::DefinirVoltaLista(bool volta)
{
    FVoltaLista = volta;
    return *this;
}

void TProdutoController::AbreCadastro()
{
    INavegacao* nav = Navegacao();
    if (!nav) return;
    nav->AbreTelaCom(TTelaId::ProdutoCadastro, FID, FOperacao);
}

void TProdutoController::AbreLista()
{
    INavegacao* nav = Navegacao();
    if (!nav) return;
    nav->DefineIDTela(FID);
    nav->AbreTela(TTelaId::Produtos);
}

// The list opens only when the save worked, the operation is 1 or 2 and FVoltaLista is still true.
// A caller with its own return screen sets it to false and acts on the result.
bool TProdutoController::salvar()
{
    const bool ok = NovoProdutoModel()->DefinirOperacao(FOperacao).DefinirProduto(FProduto).salvar(FID);
    if (ok && (FOperacao == 1 || FOperacao == 2) && FVoltaLista) AbreLista();
    return ok;
}

std::shared_ptr<IProdutoController> NovoProdutoController()
{
    return NovaInstancia<IProdutoController, TProdutoController>();
}
