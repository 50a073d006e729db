#pragma once
// Lotes de produto (tabela PRODUTO_LOTES): código do lote, entrada, validade e
// quantidade. Incluir um lote pode somar a quantidade ao estoque do produto
// (quem chama decide); remover um lote nunca mexe no estoque.
#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <memory>

class QStandardItemModel;

class IProdutoLoteModel {
public:
    virtual ~IProdutoLoteModel() = default;
    // Datas inválidas (nulas) ficam sem data. Com somaEstoque, a quantidade
    // entra no estoque na mesma transação e `estoque` sai com o novo valor.
    virtual bool adiciona(int idProduto, const QString& lote, const QDate& entrada, const QDate& validade,
                          Currency quantidade, bool somaEstoque, Currency& estoque) = 0;
    virtual bool remove(int idLote) = 0;
    // ID, LOTE, ENTRADA, VALIDADE e QTD dos lotes do produto, os sem
    // validade por último.
    virtual void get(QStandardItemModel& dados, int idProduto) = 0;
};

class TProdutoLoteModel final : public IProdutoLoteModel {
public:
    bool adiciona(int idProduto, const QString& lote, const QDate& entrada, const QDate& validade,
                  Currency quantidade, bool somaEstoque, Currency& estoque) override;
    bool remove(int idLote) override;
    void get(QStandardItemModel& dados, int idProduto) override;
};

std::shared_ptr<IProdutoLoteModel> NovoProdutoLoteModel();
