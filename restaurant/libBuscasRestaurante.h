#pragma once
// As janelas modais que as telas do restaurante abrem: busca de produto, de
// vendedor e de cliente e a montagem da pizza. Cada uma passa por um ponto
// de troca: o programa usa as janelas de verdade, os testes põem respostas
// prontas.
#include "masterdata/dbo.produto.h"
#include "masterdata/dbo.vendedor.h"
#include "platform/Currency.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace BuscasRestaurante {

// Produto escolhido (ID 0 sem escolha), com a busca começando pelo texto.
using TBuscaProduto = std::function<std::shared_ptr<IProduto>(QWidget* pai, const QString& texto)>;
// Vendedor escolhido (ID 0 sem escolha).
using TBuscaVendedor = std::function<std::shared_ptr<IVendedor>(QWidget* pai)>;
// ID do cliente escolhido (0 sem escolha).
using TBuscaCliente = std::function<int(QWidget* pai)>;
// Pizza montada: true quando confirmada, com a descrição e o preço.
using TMontaPizza = std::function<bool(QWidget* pai, QString& descricao, Currency& valor)>;

// Uma função vazia volta à janela de verdade.
void DefineBuscaProduto(TBuscaProduto busca);
void DefineBuscaVendedor(TBuscaVendedor busca);
void DefineBuscaCliente(TBuscaCliente busca);
void DefineMontaPizza(TMontaPizza monta);

std::shared_ptr<IProduto> BuscaProduto(QWidget* pai, const QString& texto);
std::shared_ptr<IVendedor> BuscaVendedor(QWidget* pai);
int BuscaCliente(QWidget* pai);
// A mesa (0 fora dela) vai para o cupom que a janela imprime.
bool MontaPizza(QWidget* pai, QString& descricao, Currency& valor, int mesa = 0);

} // namespace BuscasRestaurante
