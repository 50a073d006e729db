#pragma once
// Movimento de um caixa (uma abertura): receitas e estornos entre os
// pagamentos, despesas, sangrias e o fundo de troco. Só lê; todos os totais
// do caixa (receitas, estornos, saldo, dinheiro em caixa) saem daqui.
#include "platform/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QStandardItemModel;
class TQuorDB;

// O que uma forma de pagamento recebeu no caixa.
struct TTotalForma {
    int ID = 0;
    QString Descricao;
    Currency Receitas;
    Currency Estornos;
    Currency Liquido() const { return Receitas - Estornos; }
};

class ICaixaMovimentoModel {
public:
    virtual ~ICaixaMovimentoModel() = default;

    // Lê na transação de quem chama (sem confirmar nem desfazer); nula, cada
    // leitura usa a sua própria conexão.
    virtual ICaixaMovimentoModel& DefinirConexao(TQuorDB* db) = 0;

    // Pagamentos ativos positivos do caixa, de vendas ativas, menos a forma
    // 90; forma 0 = todas.
    // ID, ID_VENDA, DATA, HORA, DESCR, VALOR (com multa e juros), TROCO,
    // ID_CLIENTE, RAZAO; dos mais novos para os mais antigos.
    virtual void receitas(QStandardItemModel& dados, int idAbertura, int idForma) = 0;
    // Pagamentos ativos negativos de vendas ativas (valor absoluto); forma 0 =
    // todas.
    virtual void estornos(QStandardItemModel& dados, int idAbertura, int idForma) = 0;
    // ID, DATA, HORA, DESCR, VALOR das despesas e das sangrias ativas.
    virtual void despesas(QStandardItemModel& dados, int idAbertura) = 0;
    virtual void sangrias(QStandardItemModel& dados, int idAbertura) = 0;
    // Fundo de troco do caixa; 0 quando nulo ou o caixa não existe.
    virtual Currency fundoTroco(int idAbertura) = 0;
    // NFC-e e NF-e das vendas ativas do caixa ainda sem desfecho (rascunho,
    // transmitindo ou rejeitada), uma linha de texto por nota.
    virtual QStringList notasPendentes(int idAbertura) = 0;
    // Consumo lançado e ainda não faturado, uma linha por mesa ou pedido com
    // a quantidade de itens e o total: o que ficaria sem cobrar com o caixa
    // fechado.
    virtual QStringList consumoAberto() = 0;
    // Recebido em cada forma de pagamento do caixa (as receitas e os estornos
    // das listas acima, de todas as formas), na ordem das formas; só as
    // formas com movimento.
    virtual QList<TTotalForma> totaisPorForma(int idAbertura) = 0;
};

class TCaixaMovimentoModel final : public ICaixaMovimentoModel {
public:
    ICaixaMovimentoModel& DefinirConexao(TQuorDB* db) override;
    void receitas(QStandardItemModel& dados, int idAbertura, int idForma) override;
    void estornos(QStandardItemModel& dados, int idAbertura, int idForma) override;
    void despesas(QStandardItemModel& dados, int idAbertura) override;
    void sangrias(QStandardItemModel& dados, int idAbertura) override;
    Currency fundoTroco(int idAbertura) override;
    QStringList notasPendentes(int idAbertura) override;
    QStringList consumoAberto() override;
    QList<TTotalForma> totaisPorForma(int idAbertura) override;

private:
    TQuorDB* FConexao = nullptr;
};

std::shared_ptr<ICaixaMovimentoModel> NovoCaixaMovimentoModel();

// Soma do campo VALOR de uma lista do movimento.
Currency SomaValor(const QStandardItemModel& dados);

// Totais de um caixa, como o extrato e o fechamento os calculam. "Em Caixa"
// soma as receitas de todas as formas (é o valor gravado no fechamento); o
// dinheiro em gaveta é o que a gaveta deve ter: o fundo de troco e o
// recebido em dinheiro, menos os estornos em dinheiro, as despesas e as
// sangrias, que saem da gaveta.
struct TTotaisCaixa {
    Currency Receitas;
    Currency Estornos;
    Currency Despesas;
    Currency Sangrias;
    Currency Troco;
    Currency Saldo() const { return Receitas - Despesas - Estornos; }
    Currency EmCaixa() const { return Saldo() + Troco - Sangrias; }
    QList<TTotalForma> Formas;
    Currency DinheiroEmGaveta() const;
};
// Linhas "FORMA: R$ valor" do recebido em cada forma (líquido dos estornos).
QStringList LinhasPorForma(const QList<TTotalForma>& formas);
// Com a conexão dada, as leituras vão na transação dela (a do fechamento,
// que já travou o caixa).
TTotaisCaixa TotaisCaixa(int idAbertura, TQuorDB* conexao = nullptr);
