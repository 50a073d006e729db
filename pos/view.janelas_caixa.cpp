/*
 * Opens the windows the cash register needs, each through a function that can be replaced. A
 * filled member of TJanelasCaixa wins; an empty one leads to the default form, a modal dialog or
 * the NF controller. Pizza has a step in between, the default registered through
 * DefinePizzaPadrao.
 */
#include "pos/view.janelas_caixa.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "issuing/nfe/controller.nf.h"
#include "masterdata/dbo.produto.h"
#include "masterdata/dbo.vendedor.h"
#include "masterdata/view.busca_cliente.h"
#include "masterdata/view.busca_produto.h"
#include "masterdata/view.busca_vendedor.h"
#include "pos/view.abertura_caixa.h"

namespace {

std::function<TPizzaComposta(QWidget* dono)>& PizzaPadrao()
{
    // Built on first use, so a registration made early in the start of the program already finds
    // it.
    static std::function<TPizzaComposta(QWidget* dono)> pizza;
    return pizza;
}

std::shared_ptr<IProduto> BuscaProdutoPadrao(QWidget* dono, const QString& busca)
{
    TBuscaProdutoView j(dono);
    if (!busca.trimmed().isEmpty()) j.DefinirBusca(busca.trimmed());
    j.exec();
    std::shared_ptr<IProduto> p;
    j.ProdutoSelecionado(p);
    // Null and ID 0 both become null here, so the caller has a single case for no choice.
    return p && p->GetID() > 0 ? p : nullptr;
}

int BuscaClientePadrao(QWidget* dono)
{
    TBuscaClienteView j(dono);
    j.exec();
    return j.IDCliente;
}

} // namespace

std::shared_ptr<IProduto> TJanelasCaixa::ChamaBuscaProduto(QWidget* dono, const QString& busca) const
{
    return BuscaProduto ? BuscaProduto(dono, busca) : BuscaProdutoPadrao(dono, busca);
}

std::shared_ptr<IVendedor> TJanelasCaixa::ChamaBuscaVendedor(QWidget* dono) const
{
    if (BuscaVendedor) return BuscaVendedor(dono);
    TBuscaVendedorView j(dono);
    j.exec();
    std::shared_ptr<IVendedor> v;
    j.VendedorSelecionado(v);
    return v;
}

TPizzaComposta TJanelasCaixa::ChamaPizza(QWidget* dono) const
{
    if (Pizza) return Pizza(dono);
    if (PizzaPadrao()) return PizzaPadrao()(dono);
    // An empty result has Confirmado false, which the caller sees as a cancelled window.
    return {};
}

void DefinePizzaPadrao(std::function<TPizzaComposta(QWidget* dono)> pizza)
{
    PizzaPadrao() = std::move(pizza);
}

std::optional<Currency> TJanelasCaixa::ChamaAberturaCaixa(QWidget* dono) const
{
    if (AberturaCaixa) return AberturaCaixa(dono);
    TAberturaCaixaView j(dono);
    j.exec();
    // Cancelling gives an empty optional, so a confirmed amount of zero stays distinct from it.
    if (!j.Confirmado) return std::nullopt;
    return j.Valor;
}

int TJanelasCaixa::ChamaBuscaCliente(QWidget* dono) const
{
    return BuscaCliente ? BuscaCliente(dono) : BuscaClientePadrao(dono);
}

bool TJanelasCaixa::ChamaEmiteNF(int idVenda, int modelo, const QString& documento,
                                 INFController* controlador) const
{
    // The replacement wins even when a controller was passed; without either, a new controller
    // serves just this call.
    if (EmiteNF) return EmiteNF(idVenda, modelo, documento);
    if (controlador) return controlador->EmiteDaVenda(idVenda, modelo, documento);
    return NovoNFController()->EmiteDaVenda(idVenda, modelo, documento);
}

std::shared_ptr<INFController> TJanelasCaixa::ControladorNF() const
{
    return EmiteNF ? nullptr : NovoNFController();
}

TJanelasCaixa& JanelasCaixa()
{
    static TJanelasCaixa janelas;
    return janelas;
}
