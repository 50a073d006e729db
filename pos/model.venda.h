#pragma once
// Modelo de vendas: a única porta da tabela VENDAS. Grava, liga e desliga
// (exclui e restaura) vendas e recalcula a situação (PAGA) e o tipo de uma
// venda a partir dos itens, pagamentos e parcelas (reanalisa). Não confere
// regras de negócio: quem decide é o controlador de vendas.
//
// Cada operação usa o seu TQuorDB e confirma na hora; com DefinirConexao as
// operações rodam na conexão do chamador, que confirma tudo de uma vez.
#include "masterdata/dbo.cliente.h"
#include "platform/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>
#include <memory>

class QStandardItemModel;
class TQuorDB;

// O que uma forma de pagamento da venda recebeu e o que dela já voltou ao
// cliente em estornos da venda.
struct TFormaEstornavel {
    int Forma = 0;
    int Bandeira = 0;
    QString Descricao;
    Currency Recebido;
    Currency Estornado;
    Currency Resta() const { return Recebido > Estornado ? Recebido - Estornado : Currency(); }
};

// O que o estorno de uma venda desfaz: o que ela recebeu (pagamentos ativos,
// fora os estornos dela, parcelas recebidas incluídas), o que já foi
// estornado, cada forma, e o que ainda está em aberto nas parcelas ativas.
struct TEstornoDaVenda {
    Currency Recebido;
    Currency Estornado;
    // Devolvida inteira (nem paga, nem devida), lida das linhas do estorno:
    // deixa de ser quando uma delas é excluída.
    bool Devolvida = false;
    QList<TFormaEstornavel> Formas;
    Currency AbertoEmParcelas;
    int ParcelasAbertas = 0;
    Currency Resta() const { return Recebido > Estornado ? Recebido - Estornado : Currency(); }
};

// Como a venda estornada aparece nas telas: "ESTORNADA (R$ x devolvidos)"
// quando devolvida inteira, "ESTORNADA EM PARTE (R$ x devolvidos)" quando
// parte do que recebeu voltou; vazio quando nada voltou.
QString TextoEstornoDaVenda(const TEstornoDaVenda& estorno);

// O número da venda no cabeçalho das telas de detalhe, com o estorno dela
// quando há: "Venda: Nº 12" ou "Venda: Nº 12 - ESTORNADA (R$ 52,00 devolvidos)".
QString CabecalhoDaVenda(int idVenda, const TEstornoDaVenda& estorno);

// O que resta pagar da venda nas telas de detalhe: o valor menos o pago; 0 na
// devolvida inteira (o cliente não deve mais nada dela).
Currency RestanteDaVenda(Currency valor, Currency pago, const TEstornoDaVenda& estorno);

// A NF mais nova da venda que conta para ela: autorizada (2) ou transmitindo
// (1); Situacao 0 quando não há. Rascunho: a nota ligada à venda que ainda
// não saiu (0 quando não há).
struct TNotaDaVenda {
    int Modelo = 0;
    int Numero = 0;
    int Situacao = 0;
    QString Chave;
    QDateTime Autorizacao; // na hora da UF da empresa
    int Rascunho = 0;      // número da nota em rascunho ligada à venda
};

class IVendaModel {
public:
    virtual ~IVendaModel() = default;

    virtual IVendaModel& DefinirConexao(TQuorDB* db) = 0;

    virtual int Quantidade() = 0;
    virtual bool grava(int idCliente, int idUsuario, int idTipoVenda, int idAberturaCaixa, int& idVenda) = 0;
    // PAGA: itens > 0 e pagamentos ativos = itens. Tipo: sem itens 4; com
    // pagamento de forma 90 3; parcelas + pagamentos fora de parcela = itens
    // 2 (com parcela) ou 1; senão 4.
    virtual bool reanalisa(int idVenda) = 0;
    // Data da primeira venda ativa do cliente; inválida quando não há.
    virtual QDate dataPrimeiraVenda(int idCliente) = 0;
    virtual bool resumo(int idVenda, std::shared_ptr<ICliente>& cliente, Currency& valor, Currency& pago) = 0;
    virtual bool cabecalhoCupom(int idVenda, QDate& data, QTime& hora, QString& tipo, int& pdv,
                                QString& operador) = 0;
    virtual bool resumoCliente(int idCliente, Currency& valor, Currency& pago) = 0;
    // Valor ainda sem parcela nem pagamento fora de parcela (negativo quando
    // se pagou a mais); com cliente, de todas as vendas ativas do cliente.
    virtual Currency descoberto(int idVenda, bool clienteTodo) = 0;
    // Trava a linha da venda até o fim da transação de quem chama (na conexão
    // emprestada): quem muda o que falta pagar nela (um pagamento, um
    // estorno, as parcelas) passa pela mesma trava, e o que se lê depois dela
    // não muda até a confirmação. false quando a venda não existe.
    virtual bool trava(int idVenda) = 0;
    // Exclui (false) ou restaura (true). false quando nada mudou: a venda já
    // estava assim (outra estação chegou antes) ou, na exclusão, tem NF
    // autorizada ou transmitindo.
    virtual bool ativo(int idVenda, bool ativo) = 0;
    // A NF mais nova da venda que está autorizada (2) ou transmitindo (1):
    // modelo, número e situação; false quando não há.
    virtual bool documentoFiscal(int idVenda, int& modelo, int& numero, int& situacao) = 0;
    // O que o estorno da venda pode devolver, forma a forma, e o que está em
    // aberto nas parcelas dela; false quando a venda não existe.
    virtual bool dadosEstorno(int idVenda, TEstornoDaVenda& dados) = 0;
    // A nota da venda (ver TNotaDaVenda); false quando não há nota em vigor.
    virtual bool notaDaVenda(int idVenda, TNotaDaVenda& nota) = 0;
    // Lista de vendas, cada uma pelo que ficou vendido (VALOR e PAGO sem o
    // que voltou ao cliente; ESTORNADO na linha). tipo ≥ 1, situação 1 (paga)
    // / 2 (pendente) / 3 (estornada, inteira ou em parte), cliente ≥ 1 e
    // forma ≥ 1 filtram; outros valores não.
    virtual void get(QStandardItemModel& dados, int idTipoVenda, int situacao, int idCliente, int idForma,
                     const QDate& inicio, const QDate& fim, bool ativo) = 0;
};

class TVendaModel final : public IVendaModel {
public:
    IVendaModel& DefinirConexao(TQuorDB* db) override;
    int Quantidade() override;
    bool grava(int idCliente, int idUsuario, int idTipoVenda, int idAberturaCaixa, int& idVenda) override;
    bool reanalisa(int idVenda) override;
    QDate dataPrimeiraVenda(int idCliente) override;
    bool resumo(int idVenda, std::shared_ptr<ICliente>& cliente, Currency& valor, Currency& pago) override;
    bool cabecalhoCupom(int idVenda, QDate& data, QTime& hora, QString& tipo, int& pdv, QString& operador) override;
    bool resumoCliente(int idCliente, Currency& valor, Currency& pago) override;
    Currency descoberto(int idVenda, bool clienteTodo) override;
    bool trava(int idVenda) override;
    bool ativo(int idVenda, bool ativo) override;
    bool documentoFiscal(int idVenda, int& modelo, int& numero, int& situacao) override;
    bool dadosEstorno(int idVenda, TEstornoDaVenda& dados) override;
    bool notaDaVenda(int idVenda, TNotaDaVenda& nota) override;
    void get(QStandardItemModel& dados, int idTipoVenda, int situacao, int idCliente, int idForma,
             const QDate& inicio, const QDate& fim, bool ativo) override;

private:
    TQuorDB* FConexao = nullptr;
};

std::shared_ptr<IVendaModel> NovoVendaModel();
