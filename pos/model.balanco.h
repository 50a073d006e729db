#pragma once
// Balanço financeiro de um período: receitas, estornos e despesas de todos
// os caixas cujos pagamentos ou despesas caem entre as datas, de um terminal
// ou de todos, e (receitas e estornos) de uma forma de pagamento ou de todas.
#include "data/QuorListas.h"

#include <QDate>
#include <memory>

class QStandardItemModel;

class IBalancoModel {
public:
    virtual ~IBalancoModel() = default;

    // ID, ID_VENDA, DATA, HORA, DESCR, VALOR, PDV, CLIENTE, PARC. Forma 0 e
    // terminal -1: todos.
    virtual void receitas(QStandardItemModel& dados, int idForma, const QDate& inicio, const QDate& fim, int pdv) = 0;
    virtual void estornos(QStandardItemModel& dados, int idForma, const QDate& inicio, const QDate& fim, int pdv) = 0;
    // ID, DATA, HORA, DESCR, VALOR, PDV.
    virtual void despesas(QStandardItemModel& dados, int pdv, const QDate& inicio, const QDate& fim) = 0;
    // "TODOS" (-1) e cada terminal que já teve caixa, em ordem; o primeiro escolhido.
    virtual TListaCombo carregaComboBoxTerminais() = 0;
};

class TBalancoModel final : public IBalancoModel {
public:
    void receitas(QStandardItemModel& dados, int idForma, const QDate& inicio, const QDate& fim, int pdv) override;
    void estornos(QStandardItemModel& dados, int idForma, const QDate& inicio, const QDate& fim, int pdv) override;
    void despesas(QStandardItemModel& dados, int pdv, const QDate& inicio, const QDate& fim) override;
    TListaCombo carregaComboBoxTerminais() override;
};

std::shared_ptr<IBalancoModel> NovoBalancoModel();
