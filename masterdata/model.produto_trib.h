#pragma once
// Regras fiscais dos produtos em massa: produtos ativos por NCM + CEST ou pela
// regra que têm hoje, e a troca da regra de muitos produtos de uma vez.
#include <QList>
#include <memory>

class QStandardItemModel;
class QString;

class IProdutoTribModel {
public:
    virtual ~IProdutoTribModel() = default;

    // ID, CPROD, XPROD, NCM, CEST e TRIBUTACAO (descrição da regra atual) dos
    // produtos ativos com esse NCM e esse CEST (sem valor conta como vazio),
    // pela descrição.
    virtual void getPorNCMCest(QStandardItemModel& dados, const QString& ncm, const QString& cest) = 0;
    // As mesmas colunas dos produtos ativos da regra.
    virtual void getPorTrib(QStandardItemModel& dados, int idTrib) = 0;
    // Troca a regra dos produtos (IDs de 1 em diante) numa transação, em
    // comandos de no máximo 500 IDs; devolve quantos IDs foram enviados (0
    // quando recusou, por exemplo num conflito de trava, que ele mesmo avisa).
    virtual int AtribuiTrib(const QList<int>& ids, int idTrib) = 0;
};

std::shared_ptr<IProdutoTribModel> NovoProdutoTribModel();

// Quantos IDs vão em cada comando da troca em massa.
inline constexpr int IDsPorComandoTrib = 500;
