#pragma once
// Modelo de fornecedores: lista, carrega, conta, confere repetidos, insere,
// altera (com conferência de VERSAO), desativa, reativa e enche combos.
// O filtro de ativos e o ID são do próprio modelo.
//
// Operações: 1 inserir, 2 alterar, 3 desativar, 4 reativar.
#include "data/QuorListas.h"
#include "masterdata/dbo.fornecedor.h"

#include <QString>
#include <QStringList>
#include <memory>

class QStandardItemModel;
class TQuorQuery;

class IFornecedorModel {
public:
    virtual ~IFornecedorModel() = default;

    // Enche o conjunto de dados. Erro do banco lança EQuor.
    virtual void get(QStandardItemModel& dados, const QStringList& colunas) = 0;
    virtual IFornecedorModel& DefinirAtivos(bool ativos) = 0;
    virtual IFornecedorModel& DefinirBusca(const QString& texto) = 0;
    // Fornecedor do ID do modelo (nenhuma linha: todos os campos vazios, ATIVO falso).
    virtual std::shared_ptr<IFornecedor> find() = 0;
    virtual bool ExisteValor(const QString& coluna, const QString& valor) = 0;
    virtual bool ExisteDoc() = 0;
    virtual IFornecedorModel& DefinirID(int id) = 0;
    virtual IFornecedorModel& DefinirOperacao(int operacao) = 0;
    virtual IFornecedorModel& DefinirFornecedor(std::shared_ptr<IFornecedor> fornecedor) = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    // Fornecedores por RAZAO, com o fornecedor padrão (ID 1) selecionado.
    virtual TListaCombo CarregaComboBoxFornecedores() = 0;
    virtual int TotalRegistros() = 0;
};

class TFornecedorModel final : public IFornecedorModel {
public:
    void get(QStandardItemModel& dados, const QStringList& colunas) override;
    IFornecedorModel& DefinirAtivos(bool ativos) override;
    IFornecedorModel& DefinirBusca(const QString& texto) override;
    std::shared_ptr<IFornecedor> find() override;
    bool ExisteValor(const QString& coluna, const QString& valor) override;
    bool ExisteDoc() override;
    IFornecedorModel& DefinirID(int id) override;
    IFornecedorModel& DefinirOperacao(int operacao) override;
    IFornecedorModel& DefinirFornecedor(std::shared_ptr<IFornecedor> fornecedor) override;
    bool salvar(int& id) override;
    bool salvar() override;
    TListaCombo CarregaComboBoxFornecedores() override;
    int TotalRegistros() override;

private:
    void Consulta(TQuorQuery& q, const QStringList& colunas);

    bool FAtivos = true;
    QString FBusca;
    int FID = 0;
    int FOperacao = 0;
    std::shared_ptr<IFornecedor> FFornecedor;
    QStringList FOrdem{QStringLiteral("RAZAO"), QStringLiteral("FANTASIA")};
};

std::shared_ptr<IFornecedorModel> NovoFornecedorModel();
