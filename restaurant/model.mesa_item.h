#pragma once
// Modelo dos itens das mesas (MESA_ITENS): inclui, altera e exclui (baixa
// lógica) um item, carrega um item, fatura um item e lista os itens abertos
// de uma mesa e os totais das mesas ocupadas. Toda mudança é condicionada a
// "ATIVO = TRUE AND FATURADO = FALSE": o que outro terminal já fechou não
// muda de novo.
#include "data/QuorConfigPapel.h"
#include "restaurant/dbo.mesa_item.h"

#include <memory>

class QStandardItemModel;

class IMesaItemModel {
public:
    virtual ~IMesaItemModel() = default;

    // 1 inclui, 2 altera, 3 exclui (ATIVO = FALSE).
    virtual IMesaItemModel& DefinirOperacao(int operacao) = 0;
    virtual IMesaItemModel& DefinirItem(std::shared_ptr<IMesaItem> item) = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    // Sempre um objeto novo; dos sub-objetos só o ID é preenchido.
    virtual std::shared_ptr<IMesaItem> find(int id) = 0;
    // false, sem mensagem, quando o item não está mais aberto.
    virtual bool faturar(int id) = 0;
    // SEL, SEQ, ID, ID_PRODUTO, CODIGO, DESCR, VALOR, QTD, TOTAL, ID_VENDEDOR,
    // VENDEDOR, DATA, HORA: os itens abertos da mesa, na ordem de inclusão.
    virtual void get(QStandardItemModel& dados, int mesa) = 0;
    // MESA, QTD_ITENS, TOTAL: uma linha por mesa com itens abertos.
    virtual void getOcupadas(QStandardItemModel& dados) = 0;
};

class TMesaItemModel final : public IMesaItemModel {
public:
    TMesaItemModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TMesaItemModel(std::shared_ptr<IConfigSessao> sessao) : Config(std::move(sessao)) {}

    IMesaItemModel& DefinirOperacao(int operacao) override;
    IMesaItemModel& DefinirItem(std::shared_ptr<IMesaItem> item) override;
    bool salvar(int& id) override;
    bool salvar() override;
    std::shared_ptr<IMesaItem> find(int id) override;
    bool faturar(int id) override;
    void get(QStandardItemModel& dados, int mesa) override;
    void getOcupadas(QStandardItemModel& dados) override;

private:
    int FOperacao = 0;
    std::shared_ptr<IMesaItem> FItem;
    // Configurações que a classe lê (usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigSessao> Config;
};

std::shared_ptr<IMesaItemModel> NovoMesaItemModel();
