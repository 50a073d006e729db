#pragma once
// Apresentação das grades de cadastro: títulos das colunas e texto
// centralizado por nome de campo, sem mudar os nomes dos campos do conjunto
// de dados (que as telas usam para ler as linhas).
#include <QIdentityProxyModel>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>

class QAbstractItemModel;
class QStandardItemModel;
class QWidget;
class QTableView;

class TTitulosColunas : public QIdentityProxyModel {
public:
    TTitulosColunas(QObject* dono, QMap<QString, QString> titulos, QSet<QString> centro = {});
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;

    // Cores de fundo e de texto por linha (cor inválida: a da grade).
    std::function<bool(int linha, QColor& fundo, QColor& texto)> CorLinha;

private:
    QString Campo(int coluna) const;
    QMap<QString, QString> m_titulos;
    QSet<QString> m_centro;
};

// Coluna do campo no conjunto de dados (-1 quando não há).
int ColunaGrade(const QStandardItemModel& dados, const QString& campo);
// Texto do campo na linha (vazio quando não há).
QString ValorGrade(const QStandardItemModel& dados, int linha, const QString& campo);
// Grade de leitura de um conjunto de dados ("DBGridDados"): linha inteira
// selecionada, uma por vez, sem edição e sem cabeçalho de linhas.
QTableView* NovaGradeDados(QWidget* dono, QAbstractItemModel* modelo);
// Põe a linha como atual da grade (selecionada); fora da lista, nada.
void PosicionaGrade(QTableView* grade, int linha);
