#pragma once
// Modelo de parcelas: grava as parcelas de uma venda a prazo, liga/desliga,
// lista as abertas com o que já foi pago, totais, maior atraso do cliente, e
// monta os dados do carnê e do relatório de parcelas a receber com multa e
// juros de atraso.
#include "data/QuorConfigPapel.h"
#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <memory>

class QStandardItemModel;
class TQuorDB;

// Multa e juros de uma parcela em atraso (uma regra para carnê, relatório e
// tela de parcelas): dias = hoje − vencimento (0 quando negativo); com 1 dia
// ou mais, multa = multaPadrao × restante / valor (a multa toda quando o valor
// não passa de 0) e juros = restante × jurosPadrao % / 30 × dias, cada um com
// 2 casas (metade para longe do zero). Conta exata, sem double.
struct TAtrasoParcela {
    int Dias = 0;
    Currency Multa;
    Currency Juros;
    Currency Total; // restante + multa + juros
};
TAtrasoParcela CalculaAtraso(Currency restante, Currency valor, const QDate& vencimento, const QDate& hoje,
                             Currency multaPadrao, Currency jurosPadrao);

// Uma parcela como está no banco, lida com ela travada.
struct TParcelaAberta {
    int ID = 0;
    int ID_VENDA = 0;
    QString DESCR;
    bool ATIVO = false;
    Currency VALOR;
    Currency PAGO;     // pagamentos ativos dela
    Currency RESTANTE; // VALOR - PAGO
};

class IParcelaModel {
public:
    virtual ~IParcelaModel() = default;

    virtual IParcelaModel& DefinirConexao(TQuorDB* db) = 0;

    virtual int Quantidade() = 0;
    // Grava a parcela; tira antes a linha de forma 90 (consignada) da venda.
    virtual bool grava(int idVenda, int idCliente, int idUsuario, const QString& descr, Currency valor,
                       const QDate& vencimento, int& id) = 0;
    virtual void get(QStandardItemModel& dados, int idVenda, bool clienteTodo, bool ativo, bool soComSaldo) = 0;
    virtual void getCarne(QStandardItemModel& dados, int idVenda) = 0;
    virtual void getAReceber(QStandardItemModel& dados, int idCliente, const QDate& limite, bool porCliente) = 0;
    virtual Currency total(int idVenda, bool clienteTodo, bool ativo) = 0;
    // false quando nada mudou (a linha já estava assim, ou não existe).
    virtual bool ativo(int id, bool ativo) = 0;
    virtual Currency totalRestante(int idVenda) = 0;
    // Trava a parcela até o fim da transação de quem chama (na conexão
    // emprestada) e lê o que foi pago nela e o que falta: todo recebimento da
    // parcela passa pela mesma trava, e outra estação que recebe a mesma
    // parcela ao mesmo tempo espera esta transação e lê o que ficou. false
    // quando a parcela não existe.
    virtual bool travaAberta(int id, TParcelaAberta& parcela) = 0;
    // Trava, como travaAberta, cada parcela ativa da venda e responde as que
    // ainda têm o que receber.
    virtual QList<TParcelaAberta> travaAbertasDaVenda(int idVenda) = 0;
    // Maior atraso (dias, pela data do servidor) das parcelas em aberto do cliente.
    virtual int diasAtraso(int idCliente) = 0;
};

class TParcelaModel final : public IParcelaModel {
public:
    TParcelaModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    TParcelaModel(std::shared_ptr<IConfigEmpresa> empresa, std::shared_ptr<IConfigFinanceiro> financeiro)
        : Config(std::move(empresa), std::move(financeiro))
    {
    }

    IParcelaModel& DefinirConexao(TQuorDB* db) override;
    int Quantidade() override;
    bool grava(int idVenda, int idCliente, int idUsuario, const QString& descr, Currency valor,
               const QDate& vencimento, int& id) override;
    void get(QStandardItemModel& dados, int idVenda, bool clienteTodo, bool ativo, bool soComSaldo) override;
    void getCarne(QStandardItemModel& dados, int idVenda) override;
    void getAReceber(QStandardItemModel& dados, int idCliente, const QDate& limite, bool porCliente) override;
    Currency total(int idVenda, bool clienteTodo, bool ativo) override;
    bool ativo(int id, bool ativo) override;
    Currency totalRestante(int idVenda) override;
    bool travaAberta(int id, TParcelaAberta& parcela) override;
    QList<TParcelaAberta> travaAbertasDaVenda(int idVenda) override;
    int diasAtraso(int idCliente) override;

private:
    TQuorDB* FConexao = nullptr;
    // Configurações que a classe lê (dados da empresa, contas a receber); encobre o Config global.
    TConfigPapeis<IConfigEmpresa, IConfigFinanceiro> Config;
};

std::shared_ptr<IParcelaModel> NovoParcelaModel();

// Hoje para as contas de atraso (os testes fixam o dia; inválida volta ao relógio).
void DefineHojeParcelas(const QDate& hoje);
