#pragma once
// Peças comuns dos modelos do caixa, das vendas e do financeiro: o ajuste de
// estoque, a conexão emprestada ou própria, a procura do caixa aberto de um
// terminal (uma só consulta para todos os modelos que precisam dela) e o
// relógio do caixa, que é o do estado da empresa. O texto
// das exceções, o desfazer, o dinheiro em texto, o arredondamento e a leitura
// de valores digitados têm casa própria (data/QuorTypes.h, data/QuorDB.h e
// Currency).
#include "platform/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>

class TQuorDB;
class TQuorQuery;
class TTransacao;

namespace PosComum {

// Condição SQL (para juntar a um WHERE com AND) de que a venda da coluna
// dada não tem documento fiscal em vigor ou em transmissão: NF autorizada,
// transmitindo, enviada sem resposta ou assinada em contingência. A venda e
// os pagamentos dela só são excluídos quando ela vale.
QString SemDocumentoFiscalDaVenda(const QString& colunaVenda);

// Um caixa já fechado em que uma linha conta; ID 0 quando a linha não toca
// caixa fechado. O fechamento conferiu o caixa com o que entrou e saiu dele:
// nada que conta nele muda depois; a correção é uma entrada nova no caixa
// aberto.
struct TCaixaFechado {
    int ID = 0;
    int PDV = 0;
    QDate Data;
    QTime Hora;
    bool Fechado() const { return ID > 0; }
    // "caixa nº 4 (PDV 3), FECHADO em 15/12/2026 às 23:10"
    QString Texto() const;
};

// As linhas que contam nos totais de um caixa pelo caixa em que foram lançadas.
enum class TLinhaDoCaixa { Pagamento, Sangria, Despesa };

// O caixa fechado em que a linha conta (lido na transação de quem chama).
TCaixaFechado CaixaFechadoDaLinha(TQuorDB& db, TLinhaDoCaixa tabela, int id);
// O caixa fechado que a venda toca: o caixa em que ela foi feita ou o de um
// pagamento ativo dela (excluir ou restaurar a venda tira ou põe esses
// pagamentos nas receitas daquele caixa).
TCaixaFechado CaixaFechadoDaVenda(TQuorDB& db, int idVenda);
// Condições SQL (para juntar a um WHERE com AND): o caixa da coluna não está
// fechado; a venda da coluna não toca caixa fechado.
QString NoCaixaAberto(const QString& colunaCaixa);
QString VendaSemCaixaFechado(const QString& colunaVenda);

// Trava (SELECT ... WITH LOCK, na transação de quem chama) a linha de cada
// caixa ainda aberto em que a mudança conta, antes de mudar. O fechamento
// trava a mesma linha antes de somar: das duas transações, a que chega por
// último esbarra no conflito e é repetida inteira; o fechamento soma o que
// ficou gravado, e a mudança que chega depois dele encontra o caixa fechado.
// Um caixa já fechado não é travado (nada o reabre): a conferência de caixa
// fechado de cada comando continua valendo. O conflito sobe como erro do
// banco (TQuorDB::ConflitoDeBloqueio).
// O caixa dado; true quando ele está aberto (e ficou travado).
bool TravaCaixaAberto(TQuorDB& db, int idCaixa);
// O caixa em que a linha (pagamento, sangria ou despesa) conta.
void TravaCaixaDaLinha(TQuorDB& db, TLinhaDoCaixa tabela, int id);
// O caixa da venda e os caixas dos pagamentos dela.
void TravaCaixasDaVenda(TQuorDB& db, int idVenda);

// Roda a operação e, quando ela esbarra numa linha presa por outra estação
// (o caixa no meio de um fechamento), a repete inteira, com pausas, até o
// prazo de espera de trava. Na conexão emprestada (não nula) o conflito sobe:
// quem a emprestou repete a transação dele inteira.
bool RepeteNoConflito(TQuorDB* emprestada, const std::function<bool()>& operacao);

// Soma o delta ao estoque do produto no banco da conexão dada, sem confirmar:
// a mudança do estoque vai na mesma transação da mudança que a causou.
void AjustaEstoque(TQuorDB& db, int idProduto, Currency delta);

// A conexão de uma operação de modelo: a do chamador (que confirma tudo de uma
// vez no fim) ou uma própria, confirmada pela operação. A própria vem com a
// transação do escopo: sair sem Confirma (retorno antecipado ou exceção)
// desfaz o que ela tem aberto; a do chamador fica por conta dele.
class TUsoConexao {
public:
    explicit TUsoConexao(TQuorDB* externa);
    ~TUsoConexao();
    TUsoConexao(const TUsoConexao&) = delete;
    TUsoConexao& operator=(const TUsoConexao&) = delete;
    TQuorDB& db() { return *m_db; }
    // Confirma só a conexão própria.
    void Confirma();
    // Desfaz só a conexão própria; a do chamador é desfeita por ele.
    void Desfaz();

private:
    TQuorDB* m_db = nullptr;
    bool m_propria = false;
    std::unique_ptr<TTransacao> m_transacao;
};

// ID do caixa aberto mais novo do terminal no banco da conexão dada; 0 quando
// não há. Não confirma nem desfaz: quem chama decide.
int CaixaAbertoDoPDV(TQuorDB& db, int pdv);

// Agora no relógio do estado da empresa, com a máquina em qualquer fuso: o
// instante do que o caixa grava e imprime.
QDateTime AgoraDoCaixa();
// O dia de hoje nesse relógio: é o "hoje" das vendas, dos caixas e do
// financeiro, tanto no que se grava quanto nos filtros que procuram as linhas
// do dia ou as vencidas.
QDate HojeDoCaixa();

// Data e hora de agora no relógio do estado da empresa nos parâmetros `data`
// e `hora` (um só instante para os dois): o dia de uma venda, de um caixa
// aberto ou fechado, de um pagamento ou de uma despesa é o do estado, não o
// da máquina nem o do servidor do banco.
void PoeAgoraDoCaixa(TQuorQuery& q, const QString& data = QStringLiteral("DATA"),
                     const QString& hora = QStringLiteral("HORA"));

} // namespace PosComum
