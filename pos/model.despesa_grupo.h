#pragma once
// Modelo dos grupos de despesas: 1 inclui, 2 renomeia, 3 exclui de verdade.
// O grupo 1 (o padrão) e os grupos usados por alguma despesa não são excluídos.
#include "pos/dbo.despesa_grupo.h"

#include "masterdata/model.grupo_descricao.h"

#include <memory>

class QStandardItemModel;

class IDespesaGrupoModel {
public:
    virtual ~IDespesaGrupoModel() = default;

    virtual IDespesaGrupoModel& DefinirModo(int modo) = 0;
    virtual IDespesaGrupoModel& DefinirGrupo(std::shared_ptr<IDespesaGrupo> grupo) = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    // Sempre um objeto novo; ID 0 quando não existe.
    virtual void find(int id, std::shared_ptr<IDespesaGrupo>& grupo) = 0;
    // Outro grupo já tem a descrição (sem diferença de caixa e acentos).
    virtual bool ExisteDescricao() = 0;
    // Alguma despesa, ativa ou não, usa o grupo definido.
    virtual bool EmUso() = 0;
    virtual int Quantidade() = 0;
    // ID e DESCR de todos os grupos, por descrição.
    virtual void get(QStandardItemModel& dados) = 0;
};

class TDespesaGrupoModel final : public IDespesaGrupoModel {
public:
    TDespesaGrupoModel();
    IDespesaGrupoModel& DefinirModo(int modo) override;
    IDespesaGrupoModel& DefinirGrupo(std::shared_ptr<IDespesaGrupo> grupo) override;
    bool salvar(int& id) override;
    bool salvar() override;
    void find(int id, std::shared_ptr<IDespesaGrupo>& grupo) override;
    bool ExisteDescricao() override;
    bool EmUso() override;
    int Quantidade() override;
    void get(QStandardItemModel& dados) override;

private:
    TModeloGrupoDescricao FBase;
    int FModo = 0;
    std::shared_ptr<IDespesaGrupo> FGrupo;
};

std::shared_ptr<IDespesaGrupoModel> NovoDespesaGrupoModel();
