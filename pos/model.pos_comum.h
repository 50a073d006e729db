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
