#pragma once
// Modelo dos lotes de produto (PRODUTO_LOTES): entrada de um lote (somando ou
// não a quantidade ao estoque do produto), remoção, a lista dos lotes de um
// produto e o relatório dos lotes que vencem até uma data. Os lotes não
// mexem no estoque ao sair. Sem estado: cada método recebe o que usa.
#include "data/QuorConfigPapel.h"
#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <memory>

class QStandardItemModel;

class IProdutoLoteModel {
public:
    virtual ~IProdutoLoteModel() = default;
    // Datas inválidas: sem data. estoque recebe o estoque do produto depois
    // da entrada (0 quando a entrada foi recusada).
    virtual bool adiciona(int idProduto, const QString& lote, const QDate& entrada, const QDate& validade,
                          Currency qtd, bool somaEstoque, Currency& estoque) = 0;
    virtual bool remove(int id) = 0;
    // ID, LOTE, ENTRADA, VALIDADE, QTD; os sem validade por último.
    virtual void get(QStandardItemModel& dados, int idProduto) = 0;
    // Dados do relatório "lotes.lrf" (textos prontos); ordem 1 pela validade,
    // outra pela descrição do produto.
    virtual void getLotesValidade(QStandardItemModel& dados, bool somenteComEstoque, const QDate& ate,
                                  int ordem) = 0;
};

class TProdutoLoteModel final : public IProdutoLoteModel {
public:
    TProdutoLoteModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    TProdutoLoteModel(std::shared_ptr<IConfigSessao> sessao, std::shared_ptr<IConfigEmpresa> empresa)
        : Config(std::move(sessao), std::move(empresa))
    {
    }

    bool adiciona(int idProduto, const QString& lote, const QDate& entrada, const QDate& validade, Currency qtd,
                  bool somaEstoque, Currency& estoque) override;
    bool remove(int id) override;
    void get(QStandardItemModel& dados, int idProduto) override;
    void getLotesValidade(QStandardItemModel& dados, bool somenteComEstoque, const QDate& ate, int ordem) override;

private:
    // Configurações que a classe lê (usuário e terminal, dados da empresa); encobre o Config global.
    TConfigPapeis<IConfigSessao, IConfigEmpresa> Config;
};

std::shared_ptr<IProdutoLoteModel> NovoProdutoLoteModel();
