#pragma once
// O que a conferência (ValidaNF) e a montagem (PreencheNFe) de uma NF leem do
// banco, lido de uma vez numa só conexão e transação: cada leitura à parte
// abriria a sua, e o início de cada transação é uma gravação síncrona no banco.
#include "issuing/nfe/model.nf.h"

#include <QStandardItemModel>

#include <memory>
#include <vector>

class INFItem;

// As listas dos filhos da nota, com as colunas do get de cada modelo.
struct TListasNF {
    QStandardItemModel Pag, Dup, Ref, Vol, IBPT;
};

struct TDadosNF {
    std::shared_ptr<INF> NF;   // registro vazio (ID 0) quando a nota não existe
    TVersaoNF Versao;
    std::vector<std::shared_ptr<INFItem>> Itens;
    TListasNF Listas;
};

// Lê a nota do ID; sem a nota, só o registro vazio. Erro do banco: como nos
// modelos (EQuor com o local e a frase).
std::unique_ptr<TDadosNF> LeDadosNF(int id);
