#pragma once
// Controlador de vendas: toda gravação que passa por mais de uma tabela de
// uma venda (fechar o carrinho em venda, receber parcelas, criar parcelas,
// pagamentos e estornos, excluir e restaurar) e a conferência de crédito do
// cliente. Cada operação mostra as suas falhas e responde true quando foi
// feita.
#include "data/QuorConfigPapel.h"
#include "platform/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class INFController;
class TQuorDB;

// Trabalho a mais na transação que fecha a venda (db aberto, a venda idVenda
// já gravada nele, sem confirmar), confirmado junto com ela: a NF da venda.
// false (ou uma exceção) pede a venda sem ele: a transação inteira é
// desfeita e a venda é fechada de novo sozinha.
using TNaTransacaoDaVenda = std::function<bool(TQuorDB& db, int idVenda)>;

// Um pagamento digitado na tela de fechamento.
struct TPagamentoFechamento {
    int ID_FORMA_PAGAMENTO = 1;
    int ID_BANDEIRA = 0;
    Currency VALOR;
    Currency TROCO;
    QString IDENTIFICACAO;
};

// Uma parcela gerada na tela de fechamento.
struct TParcelaFechamento {
    QString PARCELA; // "i/n"
    Currency VALOR;
    QDate VENCIMENTO;
};

// O que volta ao cliente numa forma, no estorno de uma venda.
struct TEstornoForma {
    int ID_FORMA_PAGAMENTO = 1;
    int ID_BANDEIRA = 0;
    Currency VALOR;
};

// Uma linha da grade de parcelas a receber.
struct TParcelaReceber {
    QString SEL; // "X" quando marcada
    int ID = 0;
    int ID_VENDA = 0;
    Currency RESTANTE;
    Currency MULTA;
    Currency JUROS;
    Currency TOTAL;
};

class IVendaController {
public:
    virtual ~IVendaController() = default;

    // Fecha o carrinho deste terminal numa venda, numa transação só: ou a
    // venda inteira fica gravada e o carrinho vazio, ou nada muda. Com
    // naTransacao, ele roda na mesma transação antes da confirmação; quando
    // ele falha, a venda fecha sem ele (a venda nunca se perde por ele). Um
    // conflito com outra estação (no trabalho a mais também) desfaz a
    // transação inteira e repete o fechamento desde o carrinho; passado o
    // prazo com o trabalho a mais, a venda fecha sem ele.
    virtual bool FecharVenda(int idCliente, int idTipoVenda, const QList<TPagamentoFechamento>& pagamentos,
                             const QList<TParcelaFechamento>& parcelas, int& idVenda,
                             const TNaTransacaoDaVenda& naTransacao = {}) = 0;
    virtual bool ReceberParcelas(const QList<TParcelaReceber>& parcelas, int idForma, int idBandeira,
                                 Currency valorRecebido, const QString& descr, Currency& troco) = 0;
    virtual bool ExcluirRestaurarParcela(int idParcela, int idVenda, bool excluir, const QString& parcela,
                                         Currency valor, const QString& justificativa) = 0;
    virtual bool CriarParcelas(int idVenda, int quantidade, const QDate& primeiroVencimento) = 0;
    // abertoLido: o que a tela leu em aberto na venda (sem parcela nem
    // pagamento) antes de pedir a confirmação. Dado, o pagamento é recusado,
    // com nada gravado, quando falta menos do que a tela leu (outra estação
    // pagou a mesma venda nesse meio): a venda nunca é paga duas vezes.
    virtual bool AdicionarPagamento(int idVenda, int idForma, int idBandeira, Currency valor, Currency troco,
                                    const QString& descr, std::optional<Currency> abertoLido = std::nullopt) = 0;
    virtual bool EstornarPagamento(int idVenda, int idForma, int idBandeira, Currency valor,
                                   const QString& justificativa) = 0;
    // As conferências que a tela faz antes de pedir a confirmação e a
    // justificativa (a exclusão e a restauração as refazem na gravação): a
    // nota fiscal em vigor da venda e o caixa fechado em que o pagamento ou a
    // venda conta. false com o aviso do que fazer quando a operação é recusada.
    virtual bool PodeExcluirRestaurarPagamento(int idPagamento, int idVenda, bool excluir, const QString& descr) = 0;
    virtual bool PodeExcluirRestaurarVenda(int idVenda, bool excluir) = 0;
    virtual bool ExcluirRestaurarPagamento(int idPagamento, int idVenda, bool excluir, const QString& descr,
                                           Currency valor, const QString& justificativa) = 0;
    virtual bool ExcluirRestaurarVenda(int idVenda, bool excluir, const QString& cliente, Currency valor,
                                       const QString& justificativa) = 0;
    // O estorno de uma venda de caixa já fechado (que não muda mais), ou da
    // venda cuja nota passou do prazo de cancelamento: pagamentos negativos
    // no caixa aberto, ligados à venda, cada um na forma em que volta ao
    // cliente; a venda fica marcada com quanto dela foi estornado. O estorno
    // de tudo o que ela recebeu e ainda não voltou é o estorno inteiro: as
    // parcelas em aberto são canceladas com ele, e a venda fica devolvida
    // (nem paga, nem devida). Recusado (com o aviso) quando a venda não é de
    // caixa fechado, tem nota em vigor no prazo de cancelamento, ou o valor
    // passa do que ela recebeu e ainda não foi estornado.
    // Com valor, ele volta em cada forma na sua, na ordem das formas.
    virtual bool EstornarVenda(int idVenda, Currency valor, const QString& justificativa) = 0;
    // Com as formas escolhidas pelo caixa (vazias: tudo o que resta, cada
    // forma na sua); a soma delas vai de R$ 0,01 ao que resta devolver.
    virtual bool EstornarVendaNasFormas(int idVenda, const QList<TEstornoForma>& formas,
                                        const QString& justificativa) = 0;
    // Onde o usuário quer desfazer a venda (excluí-la, cancelar a nota dela):
    // quando ela é de caixa fechado e tem o que estornar, diz isso e oferece
    // o estorno no caixa aberto (pergunta, valor e justificativa). true
    // quando a venda é de caixa fechado (estornada ou não): quem chamou não
    // segue com a exclusão.
    virtual bool OfereceEstorno(int idVenda, const QString& titulo) = 0;
    // Há caixa aberto neste terminal para lançar? false com o aviso; a tela
    // pergunta depois disso.
    virtual bool PodeLancarNoCaixa(const QString& titulo, const QString& acao) = 0;
    virtual bool VerificaCredito(int idCliente, const QString& titulo, Currency valor) = 0;
};

class TVendaController final : public IVendaController {
public:
    TVendaController() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    TVendaController(std::shared_ptr<IConfigSessao> sessao, std::shared_ptr<IConfigFinanceiro> financeiro)
        : Config(std::move(sessao), std::move(financeiro))
    {
    }

    bool FecharVenda(int idCliente, int idTipoVenda, const QList<TPagamentoFechamento>& pagamentos,
                     const QList<TParcelaFechamento>& parcelas, int& idVenda,
                     const TNaTransacaoDaVenda& naTransacao = {}) override;
    bool ReceberParcelas(const QList<TParcelaReceber>& parcelas, int idForma, int idBandeira, Currency valorRecebido,
                         const QString& descr, Currency& troco) override;
    bool ExcluirRestaurarParcela(int idParcela, int idVenda, bool excluir, const QString& parcela, Currency valor,
                                 const QString& justificativa) override;
    bool CriarParcelas(int idVenda, int quantidade, const QDate& primeiroVencimento) override;
    bool AdicionarPagamento(int idVenda, int idForma, int idBandeira, Currency valor, Currency troco,
                            const QString& descr, std::optional<Currency> abertoLido = std::nullopt) override;
    bool EstornarPagamento(int idVenda, int idForma, int idBandeira, Currency valor,
                           const QString& justificativa) override;
    bool PodeExcluirRestaurarPagamento(int idPagamento, int idVenda, bool excluir, const QString& descr) override;
    bool PodeExcluirRestaurarVenda(int idVenda, bool excluir) override;
    bool ExcluirRestaurarPagamento(int idPagamento, int idVenda, bool excluir, const QString& descr, Currency valor,
                                   const QString& justificativa) override;
    bool ExcluirRestaurarVenda(int idVenda, bool excluir, const QString& cliente, Currency valor,
                               const QString& justificativa) override;
    bool EstornarVenda(int idVenda, Currency valor, const QString& justificativa) override;
    bool EstornarVendaNasFormas(int idVenda, const QList<TEstornoForma>& formas,
                                const QString& justificativa) override;
    bool OfereceEstorno(int idVenda, const QString& titulo) override;
    bool PodeLancarNoCaixa(const QString& titulo, const QString& acao) override;
    bool VerificaCredito(int idCliente, const QString& titulo, Currency valor) override;

private:
    // Configurações que a classe lê (usuário e terminal, contas a receber); encobre o Config global.
    TConfigPapeis<IConfigSessao, IConfigFinanceiro> Config;
};

std::shared_ptr<IVendaController> NovoVendaController();

// A NF que o caixa emite com a venda.
struct TNFDoFechamento {
    int Modelo = 0;    // 65 NFC-e, 55 NF-e, 0 sem NF
    QString Documento; // CPF/CNPJ digitado no caixa (pode vir vazio ou com pontuação)
    // Quem grava e emite a nota (nulo: o controlador de NF padrão).
    std::shared_ptr<INFController> Controlador;
    // Emissão trocada (a janela de emissão de NF do caixa trocada num teste
    // de tela): recebe a venda já gravada e faz a nota por conta própria.
    std::function<bool(int idVenda, int modelo, const QString& documento)> Emite;
    // O que vem entre a venda gravada e a NF (carnê, cupom).
    std::function<void(int idVenda)> DepoisDaVenda;
};

// O fechamento da venda no caixa, o caminho da tela de fechamento: a venda
// (FecharVenda de vendas), a NF dela e, na NFC-e, a transmissão e o DANFCe.
// true quando a venda foi gravada (idVenda com ela); nfEmitida diz se a NF
// saiu (NFC-e autorizada ou em contingência; NF-e aberta na tela de edição).
bool FechaVendaComNF(IVendaController& vendas, int idCliente, int idTipoVenda,
                     const QList<TPagamentoFechamento>& pagamentos, const QList<TParcelaFechamento>& parcelas,
                     const TNFDoFechamento& nf, int& idVenda, bool& nfEmitida);

// Divide o valor em n parcelas de centavos inteiros (valor levado aos
// centavos com a metade para o par); os centavos que sobram vão um a um para
// as primeiras.
QList<Currency> DivideParcelas(Currency valor, int n);
