#pragma once
// Thread que carrega a lista de produtos para o getEmSegundoPlano do modelo de
// produtos, na sua própria conexão. As linhas ficam no resultado da thread,
// que o tratador de fim (na thread da interface) copia para a tela. A thread
// se libera sozinha depois do tratador de fim.
#include "data/QuorDB.h"

#include <QPointer>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

class IProdutoModel;

// Linhas lidas de uma consulta; Aberto = as linhas chegaram.
struct TResultadoProdutos {
    bool Aberto = false;
    QStringList Campos;
    std::vector<std::vector<TValorBanco>> Linhas;
};

// Copia campos e linhas para o conjunto em memória, trocando o que ele tinha
// (cabeçalho = nome do campo; valores em Qt::EditRole: texto, int, Currency,
// bool, QDate, QTime; NULL fica sem valor).
void PreencheDadosProduto(const QStringList& campos, const std::vector<std::vector<TValorBanco>>& linhas,
                          QStandardItemModel& destino);
// Coluna do campo no conjunto em memória (-1 quando não há).
int ColunaDadosProduto(const QStandardItemModel& dados, const QString& campo);

class TProdutoGetThread final : public QThread {
public:
    TProdutoGetThread(std::shared_ptr<IProdutoModel> modelo, QStandardItemModel* destino, QString filtroEstoque,
                      bool ativo, QString busca, int direcao, int idGrupo, QString ordem, QStringList colunas);
    ~TProdutoGetThread() override;

    // Roda na thread da interface quando a thread termina, antes de ela se
    // liberar.
    std::function<void(TProdutoGetThread* thread)> OnTerminate;

    // Vazio quando o destino já foi destruído.
    QStandardItemModel* Destino() const { return m_destino.data(); }
    const TResultadoProdutos& Resultado() const { return m_resultado; }
    // O SQL que a thread roda (linhas separadas por "\n").
    QString MontaSQL() const;

protected:
    void run() override;

private:
    void SyncErro(const QString& mensagemBanco);

    std::shared_ptr<IProdutoModel> m_modelo;
    QPointer<QStandardItemModel> m_destino;
    QString m_filtroEstoque;
    bool m_ativo;
    QString m_busca;
    int m_direcao;
    int m_idGrupo;
    QString m_ordem;
    QStringList m_colunas;
    TResultadoProdutos m_resultado;
};
