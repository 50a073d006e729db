#pragma once
// Modelo das despesas: lista filtrada, grupos para os combos, caixa aberto do
// terminal, carga e gravação (1 inclui no caixa aberto do terminal, 2 altera
// grupo, descrição e valor com auditoria, 3 desativa, 4 reativa).
#include "data/QuorConfigPapel.h"
#include "data/QuorDB.h"
#include "pos/dbo.despesa.h"

#include <QDate>
#include <memory>

class QStandardItemModel;

class IDespesaModel {
public:
    virtual ~IDespesaModel() = default;

    virtual IDespesaModel& DefinirModo(int modo) = 0;
    virtual IDespesaModel& DefinirDespesa(std::shared_ptr<IDespesa> despesa) = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    // A despesa pode mudar (editada, excluída ou restaurada)? false, com o
    // aviso do caixa fechado em que ela conta, quando não pode. A tela
    // pergunta antes de abrir a edição ou pedir confirmação; salvar confere
    // de novo.
    virtual bool podeMudar(int id) = 0;
    // Sempre um objeto novo; ID 0 quando não existe.
    virtual void find(int id, std::shared_ptr<IDespesa>& despesa) = 0;
    virtual int CaixaAbertoDoPDV(int pdv) = 0;
    virtual int Quantidade() = 0;
    // Despesas do período (datas inclusive) com a situação pedida; grupo
    // abaixo de 1 e busca vazia não filtram.
    virtual void get(QStandardItemModel& dados, int idGrupo, const QString& busca, const QDate& inicio,
                     const QDate& fim, bool ativo) = 0;
    // Grupos por descrição (com "TODOS" = 0 antes, quando pedido).
    virtual TListaItens CarregaComboBoxGrupo(bool todos) = 0;
};

class TDespesaModel final : public IDespesaModel {
public:
    TDespesaModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TDespesaModel(std::shared_ptr<IConfigSessao> sessao) : Config(std::move(sessao)) {}

    IDespesaModel& DefinirModo(int modo) override;
    IDespesaModel& DefinirDespesa(std::shared_ptr<IDespesa> despesa) override;
    bool salvar(int& id) override;
    bool salvar() override;
    bool podeMudar(int id) override;
    void find(int id, std::shared_ptr<IDespesa>& despesa) override;
    int CaixaAbertoDoPDV(int pdv) override;
    int Quantidade() override;
    void get(QStandardItemModel& dados, int idGrupo, const QString& busca, const QDate& inicio, const QDate& fim,
             bool ativo) override;
    TListaItens CarregaComboBoxGrupo(bool todos) override;

private:
    int FModo = 0;
    std::shared_ptr<IDespesa> FDespesa;
    // Configurações que a classe lê (usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigSessao> Config;
};

std::shared_ptr<IDespesaModel> NovoDespesaModel();
