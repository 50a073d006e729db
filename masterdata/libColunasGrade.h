#pragma once
// Colunas das grades de produtos: título, alinhamento e formato de exibição
// de cada campo do conjunto em memória, pelo nome do campo (o cabeçalho do
// conjunto). Dinheiro e quantidades (Currency) aparecem no formato brasileiro
// ("1.234,56" ou "1.234,5600"); datas como "dd/mm/aaaa". Os dados não mudam:
// só o que a grade mostra.
#include "platform/Currency.h"

#include <QHash>
#include <QIdentityProxyModel>
#include <QString>

struct TColunaGrade {
    QString Titulo;
    int Casas = -1; // casas decimais de um valor (-1: como vier)
    bool Centralizada = false;
};

class TColunasGrade : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Campo -> coluna; campo sem definição mostra o próprio nome.
    QHash<QString, TColunaGrade> Colunas;

    QVariant data(const QModelIndex& indice, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

    // Nome do campo da coluna (o cabeçalho do conjunto de origem).
    QString Campo(int coluna) const;
    // Coluna do campo; -1 quando não há.
    int Coluna(const QString& campo) const;
};

// Valor com as casas dadas, vírgula decimal e ponto de milhar.
QString FormataValorGrade(Currency valor, int casas);
