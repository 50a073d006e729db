#pragma once
// Modelo dos pedidos e orçamentos (PEDIDOS): inclusão, troca de cliente e
// vendedor, cancelamento, carga, a lista por período, cliente e situação e o
// conjunto da impressão "pedido.lrf".
#include "data/QuorConfigPapel.h"
#include "restaurant/dbo.pedido.h"

#include <QDate>
#include <QStringList>
#include <memory>

class QStandardItemModel;

// Campos da impressão, na ordem, com o tamanho de cada um.
struct TCampoImpressaoPedido {
    const char* Nome;
    int Tamanho;
};
extern const QList<TCampoImpressaoPedido> CamposImpressaoPedido;

class IPedidoModel {
public:
    virtual ~IPedidoModel() = default;

    // 1 inclui, 2 troca cliente e vendedor, 3 cancela.
    virtual IPedidoModel& DefinirOperacao(int operacao) = 0;
    virtual IPedidoModel& DefinirPedido(std::shared_ptr<IPedido> pedido) = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    virtual std::shared_ptr<IPedido> find(int id) = 0;
    // Situação: 0 todos, 1 abertos, 2 faturados, 3 cancelados; cliente 0 = todos.
    virtual void get(QStandardItemModel& dados, int tipo, int situacao, int idCliente, const QDate& inicio,
                     const QDate& fim) = 0;
    // Refaz os dados como o conjunto da impressão (uma linha por item ativo).
    virtual void getImpressao(QStandardItemModel& dados, int id) = 0;
};

class TPedidoModel final : public IPedidoModel {
public:
    TPedidoModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    TPedidoModel(std::shared_ptr<IConfigSessao> sessao, std::shared_ptr<IConfigEmpresa> empresa)
        : Config(std::move(sessao), std::move(empresa))
    {
    }

    IPedidoModel& DefinirOperacao(int operacao) override;
    IPedidoModel& DefinirPedido(std::shared_ptr<IPedido> pedido) override;
    bool salvar(int& id) override;
    bool salvar() override;
    std::shared_ptr<IPedido> find(int id) override;
    void get(QStandardItemModel& dados, int tipo, int situacao, int idCliente, const QDate& inicio,
             const QDate& fim) override;
    void getImpressao(QStandardItemModel& dados, int id) override;

private:
    int FOperacao = 0;
    std::shared_ptr<IPedido> FPedido;
    // Configurações que a classe lê (usuário e terminal, dados da empresa); encobre o Config global.
    TConfigPapeis<IConfigSessao, IConfigEmpresa> Config;
};

std::shared_ptr<IPedidoModel> NovoPedidoModel();
