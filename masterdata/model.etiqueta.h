#pragma once
// Fila de etiquetas de gôndola (tabela ETIQUETAS): um código de produto por
// linha; incluir um código que já está na fila soma à quantidade dele.
// Modos do salvar: 1 inclui (ou soma), 3 exclui.
#include "masterdata/dbo.etiqueta.h"
#include "masterdata/dbo.produto.h"

#include <memory>

class QStandardItemModel;

class IEtiquetaModel {
public:
    virtual ~IEtiquetaModel() = default;
    virtual IEtiquetaModel& DefinirModo(int modo) = 0;
    virtual IEtiquetaModel& DefinirEtiqueta(std::shared_ptr<IEtiqueta> etiqueta) = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    // Esvazia a fila.
    virtual bool excluirTodas() = 0;
    virtual int Quantidade() = 0;
    // Etiquetas do produto: tantas quanto a parte inteira do estoque (pelo
    // menos uma). Produto sem código, descrição, unidade ou preço: false, sem
    // aviso.
    virtual bool adicionaProduto(std::shared_ptr<IProduto> produto) = 0;
    // A fila como está, por código.
    virtual void get(QStandardItemModel& dados) = 0;
    // Uma linha por etiqueta a imprimir (cada linha da fila repetida QTD
    // vezes), por código, com os textos de preço prontos.
    virtual void expande(QStandardItemModel& dados) = 0;
};

class TEtiquetaModel final : public IEtiquetaModel {
public:
    IEtiquetaModel& DefinirModo(int modo) override;
    IEtiquetaModel& DefinirEtiqueta(std::shared_ptr<IEtiqueta> etiqueta) override;
    bool salvar(int& id) override;
    bool salvar() override;
    bool excluirTodas() override;
    int Quantidade() override;
    bool adicionaProduto(std::shared_ptr<IProduto> produto) override;
    void get(QStandardItemModel& dados) override;
    void expande(QStandardItemModel& dados) override;

private:
    int IdPorCodigo(const QString& codigo);
    int FModo = 0;
    std::shared_ptr<IEtiqueta> FEtiqueta;
};

std::shared_ptr<IEtiquetaModel> NovoEtiquetaModel();
