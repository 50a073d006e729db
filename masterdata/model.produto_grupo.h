#pragma once
// Modelo dos grupos de produtos: 1 inclui, 2 renomeia, 3 exclui de verdade.
// O grupo 1 (o padrão) e os grupos usados por algum produto não são excluídos.
#include "masterdata/dbo.produto_grupo.h"

#include "masterdata/model.grupo_descricao.h"

#include <memory>

class QStandardItemModel;

class IProdutoGrupoModel {
public:
    virtual ~IProdutoGrupoModel() = default;

    virtual IProdutoGrupoModel& DefinirModo(int modo) = 0;
    virtual IProdutoGrupoModel& DefinirGrupo(std::shared_ptr<IProdutoGrupo> grupo) = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    // Sempre um objeto novo; ID 0 quando não existe.
    virtual void find(int id, std::shared_ptr<IProdutoGrupo>& grupo) = 0;
    // Outro grupo já tem a descrição (sem diferença de caixa e acentos).
    virtual bool ExisteDescricao() = 0;
    // Algum produto, ativo ou não, usa o grupo definido.
    virtual bool EmUso() = 0;
    virtual int Quantidade() = 0;
    // ID e DESCR de todos os grupos, por descrição.
    virtual void get(QStandardItemModel& dados) = 0;
};

class TProdutoGrupoModel final : public IProdutoGrupoModel {
public:
    TProdutoGrupoModel();
    IProdutoGrupoModel& DefinirModo(int modo) override;
    IProdutoGrupoModel& DefinirGrupo(std::shared_ptr<IProdutoGrupo> grupo) override;
    bool salvar(int& id) override;
    bool salvar() override;
    void find(int id, std::shared_ptr<IProdutoGrupo>& grupo) override;
    bool ExisteDescricao() override;
    bool EmUso() override;
    int Quantidade() override;
    void get(QStandardItemModel& dados) override;

private:
    TModeloGrupoDescricao FBase;
    int FModo = 0;
    std::shared_ptr<IProdutoGrupo> FGrupo;
};

std::shared_ptr<IProdutoGrupoModel> NovoProdutoGrupoModel();
