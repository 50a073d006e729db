#pragma once
// Itens de uma entrada de XML: o usuário resolve cada item antes de dar
// entrada no estoque — vincula a um produto do cadastro, cadastra um produto
// novo, desvincula, ignora ou deixa de ignorar, fraciona a embalagem ou volta
// à quantidade da nota, e reajusta o preço de venda pelo custo da nota.
//
// O que ensina algo sobre o código do fornecedor também vai para as memórias
// dele (vínculos), para a próxima nota já chegar resolvida. Cada operação abre
// a sua conexão e confirma na hora; nada muda num item de nota que já deu
// entrada no estoque (aviso "estorne antes" e false), também quando outra
// estação lançou a nota entre a leitura e a gravação.
#include "platform/Currency.h"

#include <QString>
#include <memory>

class QStandardItemModel;

// O item como as operações o veem (item + a sua entrada).
struct TItemEntradaXml {
    int ID = 0;
    int IDEntrada = 0;
    int IDProduto = 0;
    int IDFornecedor = 0;
    int NNF = 0;
    QString CNPJEmit;
    QString CProdExt;
    QString CEANExt;
    QString XProdExt;
    QString UComExt;
    QString NCM;
    QString CEST;
    Currency QComExt;
    Currency VUnComExt;
    Currency Fator = Currency(1);
    Currency Qtd;
    Currency Custo;
    Currency VProd;
    Currency VDesc;
    Currency VFrete;
    Currency VSeg;
    Currency VOutro;
    Currency VIPI;
    Currency VICMSST;
    bool Ignorado = false;
    bool Importado = false;
};

class IEntradaXmlItemModel {
public:
    virtual ~IEntradaXmlItemModel() = default;

    // Itens da entrada com o produto vinculado (colunas da grade de itens).
    virtual void get(QStandardItemModel& dados, int idEntrada) = 0;
    // Itens sem produto e não ignorados.
    virtual int pendentes(int idEntrada) = 0;
    virtual bool vincula(int idItem, int idProduto) = 0;
    virtual bool desvincula(int idItem, bool esquecer) = 0;
    virtual bool ignora(int idItem, bool ignorar) = 0;
    virtual bool fraciona(int idItem, Currency fator) = 0;
    virtual bool restaura(int idItem) = 0;
    // Cadastra um produto novo com os dados do item (estoque zero, venda pela
    // margem padrão) e vincula o item a ele.
    virtual bool cadastraProduto(int idItem, int& idProduto) = 0;
    // Preço de venda := custo do item x (1 + margem / 100); item 0: a nota inteira.
    virtual bool ajustaVenda(int idEntrada, int idItem, Currency margem, int& ajustados) = 0;
    // O item com a sua entrada; false (e registro vazio) quando não existe.
    virtual bool leItem(int idItem, TItemEntradaXml& item) = 0;
};

std::shared_ptr<IEntradaXmlItemModel> NovoEntradaXmlItemModel();
