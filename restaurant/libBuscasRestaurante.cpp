#include "restaurant/libBuscasRestaurante.h"

#include "masterdata/model.cliente.h"
#include "masterdata/model.produto.h"
#include "masterdata/view.busca_vendedor.h"
#include "restaurant/view.busca_simples.h"
#include "restaurant/view.pizza.h"

#include <QStandardItemModel>

namespace BuscasRestaurante {

namespace {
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
    TBuscaSimplesView busca(QStringLiteral("Selecione o produto"),
                            [](QStandardItemModel& dados, const QString& t) {
                                NovoProdutoModel()->DefinirBusca(t).getBusca(
                                    dados,
                                    {QStringLiteral("ID"), QStringLiteral("CPROD"), QStringLiteral("XPROD"),
                                     QStringLiteral("VENDA"), QStringLiteral("ESTOQUE")},
                                    50);
                            },
                            pai);
    busca.DefinirBusca(texto);
    busca.exec();
    auto produto = NovoProduto();
    if (busca.IDSelecionado > 0) NovoProdutoModel()->find(busca.IDSelecionado, produto);
    return produto;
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
    TBuscaSimplesView busca(QStringLiteral("Selecione o cliente"),
                            [](QStandardItemModel& dados, const QString& t) {
                                NovoClienteModel()->DefinirBusca(t).get(
                                    dados, {QStringLiteral("ID"), QStringLiteral("RAZAO"), QStringLiteral("DOCUMENTO")});
                            },
                            pai);
    busca.Busca();
    busca.exec();
    return busca.IDSelecionado;
}

bool MontaPizza(QWidget* pai, QString& descricao, Currency& valor)
{
    if (FMontaPizza) return FMontaPizza(pai, descricao, valor);
    TPizzaView pizza(pai);
    pizza.exec();
    if (!pizza.Confirmado) return false;
    descricao = pizza.Descricao;
    valor = pizza.Valor;
    return true;
}

} // namespace BuscasRestaurante
