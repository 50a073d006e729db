#pragma once
// Modelo dos itens dos pedidos e orçamentos (PEDIDO_ITENS): os mesmos itens
// das mesas, ligados a um cabeçalho, com a marca FATURADO do cabeçalho
// refeita na mesma transação de cada inclusão, exclusão e faturamento.
#include "data/QuorConfigPapel.h"
#include "restaurant/dbo.pedido_item.h"

#include <memory>

class QStandardItemModel;
class TQuorDB;

class IPedidoItemModel {
public:
    virtual ~IPedidoItemModel() = default;

    // 1 inclui, 2 altera, 3 exclui (ATIVO = FALSE).
    virtual IPedidoItemModel& DefinirOperacao(int operacao) = 0;
    virtual IPedidoItemModel& DefinirItem(std::shared_ptr<IPedidoItem> item) = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    virtual std::shared_ptr<IPedidoItem> find(int id) = 0;
    // false, sem mensagem, quando o item não está mais aberto.
    virtual bool faturar(int id) = 0;
    // Itens ativos (abertos e faturados) do pedido.
    virtual int Count(int idPedido) = 0;
    // SEL, SEQ, ID, ID_PRODUTO, CODIGO, DESCR, VALOR, QTD, TOTAL, ID_VENDEDOR,
    // VENDEDOR, DATA, HORA: os itens abertos do pedido.
    virtual void get(QStandardItemModel& dados, int idPedido) = 0;
};

class TPedidoItemModel final : public IPedidoItemModel {
public:
    TPedidoItemModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TPedidoItemModel(std::shared_ptr<IConfigSessao> sessao) : Config(std::move(sessao)) {}

    IPedidoItemModel& DefinirOperacao(int operacao) override;
    IPedidoItemModel& DefinirItem(std::shared_ptr<IPedidoItem> item) override;
    bool salvar(int& id) override;
    bool salvar() override;
    std::shared_ptr<IPedidoItem> find(int id) override;
    bool faturar(int id) override;
    int Count(int idPedido) override;
    void get(QStandardItemModel& dados, int idPedido) override;

private:
    int FOperacao = 0;
    std::shared_ptr<IPedidoItem> FItem;
    // Configurações que a classe lê (usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigSessao> Config;
};

std::shared_ptr<IPedidoItemModel> NovoPedidoItemModel();

// Refaz FATURADO (e DATA_BAIXA/HORA_BAIXA) do pedido ativo pelos seus itens,
// na conexão e transação de quem chama: faturado quando há item faturado e
// nenhum aberto. Um pedido cancelado não é tocado.
void AtualizaFaturadoPedido(TQuorDB& db, int idPedido);
