#pragma once
// Janelas que o caixa e o fechamento de venda abrem e que pertencem a outras
// partes do programa (busca de produto, de vendedor e de cliente, composição
// de pizza, abertura de caixa, emissão de NF, impressão do carnê). Cada uma
// tem uma forma padrão; os testes (e as telas que chegarem depois) trocam a
// forma pelo membro correspondente. Membro vazio: a forma padrão.
#include "platform/Currency.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class INFController;
class IProduto;
class IVendedor;
class QAbstractItemModel;
class QWidget;

struct TPizzaComposta {
    bool Confirmado = false;
    QString Descricao;
    Currency Valor;
};

struct TJanelasCaixa {
    // Produto escolhido (nulo ou ID 0: nenhum).
    std::function<std::shared_ptr<IProduto>(QWidget* dono, const QString& busca)> BuscaProduto;
    // Vendedor escolhido (ID 0: nenhum).
    std::function<std::shared_ptr<IVendedor>(QWidget* dono)> BuscaVendedor;
    std::function<TPizzaComposta(QWidget* dono)> Pizza;
    // Valor do fundo de troco confirmado; vazio quando cancelou.
    std::function<std::optional<Currency>(QWidget* dono)> AberturaCaixa;
    // ID do cliente escolhido (0: nenhum).
    std::function<int(QWidget* dono)> BuscaCliente;
    // NF da venda (modelo 55 ou 65, documento do cliente).
    std::function<bool(int idVenda, int modelo, const QString& documento)> EmiteNF;

    // As formas em uso (a trocada ou a padrão).
    std::shared_ptr<IProduto> ChamaBuscaProduto(QWidget* dono, const QString& busca) const;
    std::shared_ptr<IVendedor> ChamaBuscaVendedor(QWidget* dono) const;
    TPizzaComposta ChamaPizza(QWidget* dono) const;
    std::optional<Currency> ChamaAberturaCaixa(QWidget* dono) const;
    int ChamaBuscaCliente(QWidget* dono) const;
    // Com controlador (o de ControladorNF, que já pode ter gravado a nota na
    // transação da venda), a emissão padrão segue por ele.
    bool ChamaEmiteNF(int idVenda, int modelo, const QString& documento, INFController* controlador = nullptr) const;
    // O controlador da emissão padrão da NF; nulo quando a emissão foi trocada.
    std::shared_ptr<INFController> ControladorNF() const;
};

// As janelas do caixa (uma por processo).
TJanelasCaixa& JanelasCaixa();

// A composição de pizza é do restaurante, que o caixa não conhece: o início do
// programa registra aqui a janela padrão. Sem registro (e sem Pizza trocada),
// a pizza volta não confirmada.
void DefinePizzaPadrao(std::function<TPizzaComposta(QWidget* dono)> pizza);
