#pragma once
// Modelo de vendedores: busca, lista por situação, carga e gravação
// (1 inclui, 2 renomeia, 3 desativa, 4 reativa). O vendedor 1 (GERENTE, criado
// com o banco) não pode ser desativado. Vendedores não são auditados.
#include "masterdata/dbo.vendedor.h"

#include <QString>
#include <QStringList>
#include <memory>

class QStandardItemModel;

class IVendedorModel {
public:
    virtual ~IVendedorModel() = default;

    // LimpaTexto em maiúsculas, até 30 caracteres.
    virtual IVendedorModel& DefinirBusca(const QString& busca) = 0;
    // Os primeiros `limite` vendedores ativos cujo nome contém a busca, por nome.
    virtual void getBusca(QStandardItemModel& dados, const QStringList& campos, int limite) = 0;
    // Vendedores ativos e inativos.
    virtual int Quantidade() = 0;
    // Sempre um objeto novo; ID 0 quando não existe.
    virtual void find(int id, std::shared_ptr<IVendedor>& vendedor) = 0;
    virtual IVendedorModel& DefinirModo(int modo) = 0;
    virtual IVendedorModel& DefinirVendedor(std::shared_ptr<IVendedor> vendedor) = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    // Outro vendedor (ativo ou não) já tem o nome, sem diferença de caixa e
    // acentos. Só para os modos 1 e 2.
    virtual bool ExisteNome() = 0;
    // ID e NOME dos vendedores com o ATIVO do vendedor definido, por nome.
    virtual void get(QStandardItemModel& dados) = 0;
};

class TVendedorModel final : public IVendedorModel {
public:
    IVendedorModel& DefinirBusca(const QString& busca) override;
    void getBusca(QStandardItemModel& dados, const QStringList& campos, int limite) override;
    int Quantidade() override;
    void find(int id, std::shared_ptr<IVendedor>& vendedor) override;
    IVendedorModel& DefinirModo(int modo) override;
    IVendedorModel& DefinirVendedor(std::shared_ptr<IVendedor> vendedor) override;
    bool salvar(int& id) override;
    bool salvar() override;
    bool ExisteNome() override;
    void get(QStandardItemModel& dados) override;

private:
    QString FBusca;
    int FModo = 0;
    std::shared_ptr<IVendedor> FVendedor;
};

std::shared_ptr<IVendedorModel> NovoVendedorModel();
