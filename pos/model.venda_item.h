#pragma once
// Modelo dos itens de venda: cópia do carrinho do terminal para a venda,
// mudanças nos itens de uma venda já fechada (com estoque e auditoria) e a
// lista dos itens de uma venda.
#include "pos/dbo.venda_item.h"

#include <QDate>

#include <memory>

class QStandardItemModel;
class TQuorDB;

class IVendaItemModel {
public:
    virtual ~IVendaItemModel() = default;

    virtual IVendaItemModel& DefinirConexao(TQuorDB* db) = 0;

    virtual int Quantidade() = 0;
    // Copia o carrinho do terminal para os itens da venda (sem mexer no estoque).
    virtual bool gravaDoCarrinho(int idVenda, int pdv) = 0;
    // Acrescenta o item (ou soma a quantidade numa linha igual: mesmo produto,
    // descrição e valor) e baixa o estoque; define o ID do item.
    virtual bool adiciona(std::shared_ptr<IVendaItem> item) = 0;
    // Tira uma quantidade do item (o item todo quando é a quantidade dele) e
    // devolve ao estoque; o item faturado de uma mesa ou de um pedido volta a
    // ficar aberto lá quando sai do que o cliente ainda deve (voltaAberto).
    virtual bool remove(int id, Currency qtd) = 0;
    virtual bool desconto(int id, Currency desconto) = 0;
    virtual bool valor(int id, Currency valor) = 0;
    // Os itens da venda podem mudar: false, com o aviso do que fazer, quando
    // ela tem nota em vigor (autorizada, em contingência ou transmitindo) ou
    // é de um caixa já fechado. adiciona, remove, desconto e valor recusam do
    // mesmo jeito.
    virtual bool podeAlterar(int idVenda) = 0;
    // Para onde o item volta quando sai da venda ("mesa 05", "pedido nº 3");
    // vazio quando ele foi lançado no próprio caixa.
    virtual QString origem(int id) = 0;
    // A quantidade tirada do item volta aberta para a mesa ou o pedido? Só
    // quando o valor dela sai do que o cliente ainda deve na venda; com a
    // venda paga, o item segue faturado lá (não é cobrado de novo) e a venda
    // fica com o pago a mais, para o estorno no caixa aberto.
    virtual bool voltaAberto(int id, Currency qtd) = 0;
    // SEQ, ID, ID_PRODUTO, CODIGO, DESCR, VENDEDOR, VALOR, QTD, DESCONTO, TOTAL.
    virtual void get(QStandardItemModel& dados, int idVenda) = 0;

    // Dados dos relatórios de vendas (textos prontos, com o cabeçalho em toda
    // linha; só vendas ativas; período de datas fechado; filtro ≤ 0 = todos).
    virtual void getVendidosPorVendedor(QStandardItemModel& dados, int idVendedor, const QDate& inicio,
                                        const QDate& fim) = 0;
    virtual void getVendidosPorProduto(QStandardItemModel& dados, int idProduto, const QDate& inicio,
                                       const QDate& fim) = 0;
    virtual void getVendasDetalhadas(QStandardItemModel& dados, int idCliente, const QDate& inicio,
                                     const QDate& fim) = 0;
};

class TVendaItemModel final : public IVendaItemModel {
public:
    IVendaItemModel& DefinirConexao(TQuorDB* db) override;
    int Quantidade() override;
    bool gravaDoCarrinho(int idVenda, int pdv) override;
    bool adiciona(std::shared_ptr<IVendaItem> item) override;
    bool remove(int id, Currency qtd) override;
    bool desconto(int id, Currency desconto) override;
    bool valor(int id, Currency valor) override;
    bool podeAlterar(int idVenda) override;
    QString origem(int id) override;
    bool voltaAberto(int id, Currency qtd) override;
    void get(QStandardItemModel& dados, int idVenda) override;
    void getVendidosPorVendedor(QStandardItemModel& dados, int idVendedor, const QDate& inicio,
                                const QDate& fim) override;
    void getVendidosPorProduto(QStandardItemModel& dados, int idProduto, const QDate& inicio,
                               const QDate& fim) override;
    void getVendasDetalhadas(QStandardItemModel& dados, int idCliente, const QDate& inicio, const QDate& fim) override;

private:
    TQuorDB* FConexao = nullptr;
};

std::shared_ptr<IVendaItemModel> NovoVendaItemModel();
