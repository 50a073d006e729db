#pragma once
// Modelo de clientes: lista, carrega, conta, confere repetidos, insere,
// altera (com conferência de VERSAO), desativa e reativa clientes, e faz de
// um fornecedor um cliente.
//
//   NovoClienteModel()->DefinirCliente(c).DefinirOperacao(2).salvar();
//
// Operações: 1 inserir, 2 alterar, 3 desativar, 4 reativar.
#include "masterdata/dbo.cliente.h"

#include <QString>
#include <QStringList>
#include <memory>

class QStandardItemModel;

class IClienteModel {
public:
    virtual ~IClienteModel() = default;

    // Copia o fornecedor para CLIENTES e devolve o ID do cliente (o do
    // cliente que já tem o mesmo CNPJ, quando há um).
    virtual int ClonaFornecedor(int idFornecedor) = 0;
    // Outro cliente já tem esse valor nessa coluna.
    virtual bool ExisteValor(const QString& coluna, const QString& valor) = 0;
    // Outro cliente tem a mesma combinação de CNPJ, CPF e IE do objeto.
    virtual bool ExisteDoc() = 0;
    virtual int TotalRegistros() = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    // Cliente ativo do ID (inativo ou inexistente: objeto vazio, ID 0).
    virtual std::shared_ptr<ICliente> find(int id) = 0;
    virtual IClienteModel& DefinirBusca(const QString& texto) = 0;
    virtual IClienteModel& DefinirOperacao(int operacao) = 0;
    virtual IClienteModel& DefinirCliente(std::shared_ptr<ICliente> cliente) = 0;
    virtual IClienteModel& DefinirAniversariantes(bool aniversariantes) = 0;
    virtual IClienteModel& DefinirOrdem(const QStringList& colunas) = 0;
    // Enche o conjunto de dados com os clientes do filtro (ATIVO e ID do
    // objeto do cliente, busca, aniversariantes). Erro do banco lança EQuor.
    virtual void get(QStandardItemModel& dados, const QStringList& colunas) = 0;
};

class TQuorDB;
class TQuorQuery;

class TClienteModel final : public IClienteModel {
public:
    int ClonaFornecedor(int idFornecedor) override;
    bool ExisteValor(const QString& coluna, const QString& valor) override;
    bool ExisteDoc() override;
    int TotalRegistros() override;
    bool salvar(int& id) override;
    bool salvar() override;
    std::shared_ptr<ICliente> find(int id) override;
    // find na transação do db do chamador (usa db.Query; não confirma).
    std::shared_ptr<ICliente> find(int id, TQuorDB& db);
    IClienteModel& DefinirBusca(const QString& texto) override;
    IClienteModel& DefinirOperacao(int operacao) override;
    IClienteModel& DefinirCliente(std::shared_ptr<ICliente> cliente) override;
    IClienteModel& DefinirAniversariantes(bool aniversariantes) override;
    IClienteModel& DefinirOrdem(const QStringList& colunas) override;
    void get(QStandardItemModel& dados, const QStringList& colunas) override;

private:
    // Monta e abre a consulta de get na query dada.
    void Consulta(TQuorQuery& q, const QStringList& colunas);

    QString FBusca;
    int FOperacao = 0;
    std::shared_ptr<ICliente> FCliente;
    bool FAniversariantes = false;
    QStringList FOrdem{QStringLiteral("RAZAO"), QStringLiteral("FANTASIA")};
};

std::shared_ptr<IClienteModel> NovoClienteModel();
// O cliente do ID como IClienteModel::find, na transação do db do chamador.
std::shared_ptr<ICliente> ClienteNaLeitura(TQuorDB& db, int id);
