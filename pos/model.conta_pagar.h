#pragma once
// Modelo das contas à pagar: inclusão, edição e exclusão (com auditoria), os
// detalhes que somam à conta, a lista (do período ou vencidas) e o pagamento,
// que vira uma despesa do caixa aberto do terminal e apaga a conta com os
// detalhes numa transação só.
#include "pos/dbo.conta_pagar.h"

#include <QDate>
#include <memory>

class QStandardItemModel;

class IContaPagarModel {
public:
    virtual ~IContaPagarModel() = default;
    // 1 inclui, 2 altera, 3 exclui; 0 confere e não grava.
    virtual IContaPagarModel& DefinirModo(int modo) = 0;
    virtual IContaPagarModel& DefinirConta(std::shared_ptr<IContaPagar> conta) = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    // Sempre um objeto novo; ID 0 quando não existe.
    virtual void find(int id, std::shared_ptr<IContaPagar>& conta) = 0;
    virtual int Quantidade() = 0;
    virtual Currency totalDetalhes(int id) = 0;
    virtual bool salvarDetalhe(int modo, int id, int idConta, const QString& descr, Currency valor,
                               const QDate& operacao, int& idSaida) = 0;
    virtual bool pagar(int id, int& idDespesa) = 0;
    // SEL, ID, DESCR, VALOR, VENCIMENTO, OPERACAO, DETALHES, TOTAL, QTD_DET.
    virtual void get(QStandardItemModel& dados, const QString& busca, const QDate& inicio, const QDate& fim,
                     bool vencidas) = 0;
    // ORDEM (0 a conta, 1 os detalhes), ID, DESCR, VALOR, OPERACAO.
    virtual void getDetalhes(QStandardItemModel& dados, int id) = 0;
};

std::shared_ptr<IContaPagarModel> NovoContaPagarModel();
