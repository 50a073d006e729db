#pragma once
// Modelo de pagamentos: grava pagamentos de venda e recebimentos de parcela,
// lista e liga/desliga. Confere só o caixa (toda inclusão passa pela trava do
// caixa aberto); o resto quem decide é o controlador. A forma
// 90 ("SEM PAGAMENTO") é a linha que marca a venda consignada: some assim que
// a venda recebe um pagamento de verdade ou uma parcela.
#include "platform/Currency.h"

#include <QString>
#include <QStringList>
#include <memory>

class QStandardItemModel;
class TQuorDB;

// Um pagamento como está no banco.
struct TPagamentoLido {
    int ID = 0;
    int ID_VENDA = 0;
    int ID_PARCELA = 0; // 0: fora de parcela
    bool ATIVO = false;
    bool ESTORNO = false; // estorno da venda (valor negativo)
    Currency VALOR;
};

class IPagamentoModel {
public:
    virtual ~IPagamentoModel() = default;

    virtual IPagamentoModel& DefinirConexao(TQuorDB* db) = 0;

    virtual int Quantidade() = 0;
    // VALOR e TROCO com 2 casas (metade para longe do zero); bandeira ≤ 0 grava nulo.
    virtual bool grava(int idVenda, int idAberturaCaixa, int idFormaPagamento, int idUsuario, int idBandeira,
                       Currency valor, Currency troco, const QString& descr, int& id) = 0;
    virtual bool recebeParcela(int idVenda, int idAberturaCaixa, int idFormaPagamento, int idUsuario, int idBandeira,
                               int idParcela, Currency valor, Currency multa, Currency juros, Currency troco,
                               const QString& descr, int& id) = 0;
    // O estorno de uma venda: um pagamento negativo de -valor no caixa dado,
    // marcado como estorno da venda (a situação dela passa a dizer quanto
    // dela foi estornado).
    virtual bool estornaVenda(int idVenda, int idAberturaCaixa, int idFormaPagamento, int idUsuario, int idBandeira,
                              Currency valor, const QString& descr, int& id) = 0;
    virtual void get(QStandardItemModel& dados, int idVenda, bool ativo) = 0;
    // false quando nada mudou (a linha já estava assim, ou não existe).
    virtual bool ativo(int id, bool ativo) = 0;
    // false quando o pagamento não existe.
    virtual bool le(int id, TPagamentoLido& pagamento) = 0;
    // Soma dos pagamentos ativos da venda, fora os estornos, na parcela dada
    // (0: os de fora de parcela) e com ID acima de `depoisDe`; `quais` recebe
    // cada um como "DESCR de R$ valor (ID n)".
    virtual Currency recebidos(int idVenda, int idParcela, int depoisDe, QStringList& quais) = 0;
};

class TPagamentoModel final : public IPagamentoModel {
public:
    IPagamentoModel& DefinirConexao(TQuorDB* db) override;
    int Quantidade() override;
    bool grava(int idVenda, int idAberturaCaixa, int idFormaPagamento, int idUsuario, int idBandeira, Currency valor,
               Currency troco, const QString& descr, int& id) override;
    bool recebeParcela(int idVenda, int idAberturaCaixa, int idFormaPagamento, int idUsuario, int idBandeira,
                       int idParcela, Currency valor, Currency multa, Currency juros, Currency troco,
                       const QString& descr, int& id) override;
    bool estornaVenda(int idVenda, int idAberturaCaixa, int idFormaPagamento, int idUsuario, int idBandeira,
                      Currency valor, const QString& descr, int& id) override;
    void get(QStandardItemModel& dados, int idVenda, bool ativo) override;
    bool ativo(int id, bool ativo) override;
    bool le(int id, TPagamentoLido& pagamento) override;
    Currency recebidos(int idVenda, int idParcela, int depoisDe, QStringList& quais) override;

private:
    // O que cada inclusão grava além das colunas comuns.
    enum class TTipoInclusao { Pagamento, Parcela, EstornoVenda };
    bool Insere(const QString& metodo, const QString& frase, TTipoInclusao tipo, int idVenda, int idAberturaCaixa,
                int idFormaPagamento, int idUsuario, int idBandeira, int idParcela, Currency valor, Currency multa,
                Currency juros, Currency troco, const QString& descr, int& id);
    TQuorDB* FConexao = nullptr;
};

std::shared_ptr<IPagamentoModel> NovoPagamentoModel();
