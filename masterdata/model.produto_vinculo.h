#pragma once
// Memórias de cada fornecedor (pelo CNPJ/CPF e pelo código do produto dele):
// o vínculo "de-para" com o produto do cadastro, com o fracionamento aprendido
// (quantas unidades da loja cabem numa unidade do fornecedor, com a unidade e
// o preço que o fornecedor usava quando foi aprendido), e os itens ignorados
// (brindes, bonificações, remessas, vasilhames).
//
// Usado pela entrada de XML no estoque e pela importação de XML da tela de NF.
// Sem estado: cada operação abre a sua conexão e confirma na hora. Regra
// quebrada: aviso pelo Tools e false, nada gravado. Erro do banco: desfaz e
// lança EQuor com o local, a frase da operação e "Erro: ...".
#include "data/QuorConfigPapel.h"
#include "platform/Currency.h"

#include <QString>
#include <memory>

class QStandardItemModel;

class IProdutoVinculoModel {
public:
    virtual ~IProdutoVinculoModel() = default;

    // Produto vinculado; 0 quando não há (ou CNPJ/código vazio).
    virtual int idProduto(const QString& cnpj, const QString& cprodExt) = 0;
    // Grava ou troca o produto do vínculo; o fracionamento aprendido fica.
    virtual bool grava(const QString& cnpj, const QString& cprodExt, const QString& ceanExt, const QString& xprodExt,
                       int idProduto) = 0;
    virtual bool remove(int id) = 0;
    virtual bool removePorItem(const QString& cnpj, const QString& cprodExt) = 0;
    // Vínculos do fornecedor (CNPJ vazio: de todos), por CNPJ e código.
    // Colunas: ID, CNPJ, CPROD_EXT, CEAN_EXT, XPROD_EXT, ID_PRODUTO, CPROD,
    // XPROD, ATIVO, DATA.
    virtual void get(QStandardItemModel& dados, const QString& cnpj) = 0;
    // O vínculo com o fracionamento: fator 1 quando não aprendido (ou não
    // positivo), preço 0 e unidade vazia quando não há. true com produto.
    virtual bool buscaVinculo(const QString& cnpj, const QString& cprodExt, int& idProduto, Currency& fator,
                              Currency& vUnCom, QString& uCom) = 0;
    // Guarda o fracionamento num vínculo que já existe; nunca cria vínculo.
    virtual bool gravaFator(const QString& cnpj, const QString& cprodExt, Currency fator, const QString& uCom,
                            Currency vUnCom) = 0;
    virtual bool ignorado(const QString& cnpj, const QString& cprodExt) = 0;
    virtual bool gravaIgnorado(const QString& cnpj, const QString& cprodExt, const QString& xprodExt) = 0;
    virtual bool removeIgnorado(const QString& cnpj, const QString& cprodExt) = 0;
};

class TProdutoVinculoModel final : public IProdutoVinculoModel {
public:
    TProdutoVinculoModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TProdutoVinculoModel(std::shared_ptr<IConfigSessao> sessao) : Config(std::move(sessao)) {}

    int idProduto(const QString& cnpj, const QString& cprodExt) override;
    bool grava(const QString& cnpj, const QString& cprodExt, const QString& ceanExt, const QString& xprodExt,
               int idProduto) override;
    bool remove(int id) override;
    bool removePorItem(const QString& cnpj, const QString& cprodExt) override;
    void get(QStandardItemModel& dados, const QString& cnpj) override;
    bool buscaVinculo(const QString& cnpj, const QString& cprodExt, int& idProduto, Currency& fator, Currency& vUnCom,
                      QString& uCom) override;
    bool gravaFator(const QString& cnpj, const QString& cprodExt, Currency fator, const QString& uCom,
                    Currency vUnCom) override;
    bool ignorado(const QString& cnpj, const QString& cprodExt) override;
    bool gravaIgnorado(const QString& cnpj, const QString& cprodExt, const QString& xprodExt) override;
    bool removeIgnorado(const QString& cnpj, const QString& cprodExt) override;

private:
    // Configurações que a classe lê (usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigSessao> Config;
};

std::shared_ptr<IProdutoVinculoModel> NovoProdutoVinculoModel();

namespace ProdutoVinculo {
// O código do fornecedor como a memória guarda e compara: sem espaços nas
// pontas, limpo, maiúsculo, até 60 caracteres.
QString NormalizaCodigo(const QString& cprodExt);
} // namespace ProdutoVinculo
