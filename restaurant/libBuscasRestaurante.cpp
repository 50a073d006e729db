/*
 * Opens the modal windows the restaurant screens need, or calls a replacement function when one
 * was set. Each opening function checks its replacement first, then builds the real window, runs
 * it and reads the choice back after exec returns.
 */
#include "restaurant/libBuscasRestaurante.h"

#include "masterdata/model.cliente.h"
#include "masterdata/model.produto.h"
#include "masterdata/view.busca_cliente.h"
#include "masterdata/view.busca_produto.h"
#include "masterdata/view.busca_vendedor.h"
#include "restaurant/view.pizza.h"


namespace BuscasRestaurante {

namespace {
// Shared by the whole process: a replacement stays in force for later calls until it is redefined.
TBuscaProduto FBuscaProduto;
TBuscaVendedor FBuscaVendedor;
TBuscaCliente FBuscaCliente;
TMontaPizza FMontaPizza;
} // namespace

void DefineBuscaProduto(TBuscaProduto busca) { FBuscaProduto = std::move(busca); }
void DefineBuscaVendedor(TBuscaVendedor busca) { FBuscaVendedor = std::move(busca); }
void DefineBuscaCliente(TBuscaCliente busca) { FBuscaCliente = std::move(busca); }
void DefineMontaPizza(TMontaPizza monta) { FMontaPizza = std::move(monta); }

std::shared_ptr<IProduto> BuscaProduto(QWidget* pai, const QString& texto)
{
    if (FBuscaProduto) return FBuscaProduto(pai, texto);
    TBuscaProdutoView busca(pai);
    // Text made of blanks leaves the search without a starting term.
    if (!texto.trimmed().isEmpty()) busca.DefinirBusca(texto.trimmed());
    busca.exec();
    auto produto = NovoProduto();
    busca.ProdutoSelecionado(produto);
    // Should the pointer come back null, a new product takes its place, so callers can read the
    // ID.
    return produto ? produto : NovoProduto();
}

std::shared_ptr<IVendedor> BuscaVendedor(QWidget* pai)
{
    if (FBuscaVendedor) return FBuscaVendedor(pai);
    TBuscaVendedorView busca(pai);
    busca.exec();
    std::shared_ptr<IVendedor> vendedor;
    busca.VendedorSelecionado(vendedor);
    return vendedor;
}

int BuscaCliente(QWidget* pai)
{
    if (FBuscaCliente) return FBuscaCliente(pai);
    TBuscaClienteView busca(pai);
    busca.exec();
    return busca.IDCliente;
}

bool MontaPizza(QWidget* pai, QString& descricao, Currency& valor, int mesa)
{
    if (FMontaPizza) return FMontaPizza(pai, descricao, valor);
    TPizzaView pizza(pai);
    pizza.Mesa = mesa;
    pizza.exec();
    // Cancelling leaves descricao and valor as the caller passed them.
    if (!pizza.Confirmado) return false;
    descricao = pizza.Descricao;
    valor = pizza.Valor;
    return true;
}

} // namespace BuscasRestaurante
