#pragma once
// Modelo dos itens do restaurante, das mesas (MESA_ITENS) e dos pedidos e
// orçamentos (PEDIDO_ITENS): inclui, altera e exclui (baixa lógica) um item,
// carrega um item, fatura um item, conta e lista os itens abertos de um dono
// e os totais dos donos com itens abertos. Toda mudança é condicionada a
// "ATIVO = TRUE AND FATURADO = FALSE": o que outro terminal já fechou não
// muda de novo. Nos pedidos, a marca FATURADO do cabeçalho é refeita na
// mesma transação de cada inclusão, exclusão e faturamento.
#include "data/QuorConfigPapel.h"
#include "restaurant/dbo.item_restaurante.h"

#include <memory>

class QStandardItemModel;
class TQuorDB;

class IItemRestauranteModel {
public:
    virtual ~IItemRestauranteModel() = default;

    // 1 inclui, 2 altera, 3 exclui (ATIVO = FALSE).
    virtual IItemRestauranteModel& DefinirOperacao(int operacao) = 0;
    // O item tem de ser do tipo do modelo.
    virtual IItemRestauranteModel& DefinirItem(std::shared_ptr<IItemRestaurante> item) = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    // Sempre um objeto novo; dos sub-objetos só o ID é preenchido.
    virtual std::shared_ptr<IItemRestaurante> find(int id) = 0;
    // false, sem mensagem, quando o item não está mais aberto.
    virtual bool faturar(int id) = 0;
    // Itens ativos (abertos e faturados) do dono.
    virtual int Count(int dono) = 0;
    // SEL, SEQ, ID, ID_PRODUTO, CODIGO, DESCR, VALOR, QTD, TOTAL, ID_VENDEDOR,
    // VENDEDOR, DATA, HORA: os itens abertos do dono, na ordem de inclusão.
    virtual void get(QStandardItemModel& dados, int dono) = 0;
    // As mesmas colunas, dos itens já faturados do dono (o que foi cobrado).
    virtual void getFaturados(QStandardItemModel& dados, int dono) = 0;
    // <coluna do dono> (MESA ou ID_PEDIDO), QTD_ITENS, TOTAL: uma linha por
    // dono com itens abertos (as mesas ocupadas).
    virtual void getOcupadas(QStandardItemModel& dados) = 0;
};

// O que distingue um tipo de item do outro: tabela, coluna do dono e textos.
struct TTipoItemDados;

class TItemRestauranteModel final : public IItemRestauranteModel {
public:
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TItemRestauranteModel(TTipoItemRestaurante tipo, std::shared_ptr<IConfigSessao> sessao = {});

    IItemRestauranteModel& DefinirOperacao(int operacao) override;
    IItemRestauranteModel& DefinirItem(std::shared_ptr<IItemRestaurante> item) override;
    bool salvar(int& id) override;
    bool salvar() override;
    std::shared_ptr<IItemRestaurante> find(int id) override;
    bool faturar(int id) override;
    int Count(int dono) override;
    void get(QStandardItemModel& dados, int dono) override;
    void getFaturados(QStandardItemModel& dados, int dono) override;
    void getOcupadas(QStandardItemModel& dados) override;

private:
    void Lista(QStandardItemModel& dados, int dono, bool faturados);

    TTipoItemRestaurante FTipoItem;
    const TTipoItemDados& FTipo;
    int FOperacao = 0;
    std::shared_ptr<IItemRestaurante> FItem;
    // Configurações que a classe lê (usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigSessao> Config;
};

std::shared_ptr<IItemRestauranteModel> NovoItemRestauranteModel(TTipoItemRestaurante tipo);

// Refaz FATURADO (e DATA_BAIXA/HORA_BAIXA) do pedido ativo pelos seus itens,
// na conexão e transação de quem chama: faturado quando há item faturado e
// nenhum aberto. Um pedido cancelado não é tocado.
void AtualizaFaturadoPedido(TQuorDB& db, int idPedido);

// Marca o item aberto como faturado na conexão e transação de quem chama (o
// pedido refaz a sua marca); false quando o item não está mais aberto.
bool BaixaItemFaturado(TQuorDB& db, TTipoItemRestaurante tipo, int id);
