#pragma once
// Peças comuns dos modelos do caixa, das vendas e do financeiro: o ajuste de
// estoque, a conexão emprestada ou própria, a procura do caixa aberto de um
// terminal (uma só consulta para todos os modelos que precisam dela) e o
// relógio do caixa, que é o do estado da empresa. O texto
// das exceções, o desfazer, o dinheiro em texto, o arredondamento e a leitura
// de valores digitados têm casa própria (data/QuorTypes.h, data/QuorDB.h e
// Currency).
#include "data/QuorTypes.h"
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

// Recusa de uma gravação num caixa que não está aberto (fechado aqui ou em
// outra estação, ou inexistente). O texto é para o operador: diz o caixa, o
// que não foi gravado e o que fazer. Os modelos a deixam subir como está.
class ECaixaNaoAberto : public EQuor {
public:
    using EQuor::EQuor;
};

// A porta de toda gravação que conta num caixa (a venda e as parcelas dela,
// um pagamento, um estorno, uma despesa, uma sangria, o ajuste do troco) e
// do fechamento dele: trava a linha do caixa (SELECT ... WITH LOCK, na
// transação de quem chama) e confere, na mesma transação, que ele está
// aberto. O fechamento trava a mesma linha antes de somar: das duas
// transações, a que chega por último esbarra no conflito e é repetida
// inteira; o fechamento soma o que ficou gravado, e a gravação que chega
// depois dele encontra o caixa fechado. Um caixa fechado não é travado
// (nada o reabre). O conflito sobe como erro do banco
// (TQuorDB::ConflitoDeBloqueio).
// Dentro de um TTravaUnica na conexão, a trava pega vale para as gravações
// seguintes da mesma transação no mesmo caixa (os pagamentos de uma venda não
// voltam ao banco).
// true quando o caixa está aberto (e travado); senão false, com o caixa
// fechado em `fechado` (ID 0 quando o caixa não existe).
bool TravaCaixa(TQuorDB& db, int idCaixa, TCaixaFechado* fechado = nullptr);
// O mesmo, esperando na própria transação (até o prazo de espera de trava) o
// caixa preso por outra estação, para a gravação que não é repetida inteira
// (a dos itens de uma venda, que já espera assim pelo estoque).
bool TravaCaixaEsperando(TQuorDB& db, int idCaixa, TCaixaFechado* fechado = nullptr);
// O caixa em que a venda foi feita (0 quando ela não existe).
int CaixaDaVenda(TQuorDB& db, int idVenda);
// Escopo de uma transação que grava várias linhas no mesmo caixa (o
// fechamento de uma venda): enquanto ele existe, o caixa travado por
// TravaCaixa nesta conexão não é travado de novo. Declarado logo depois da
// transação (TTransacao) e dentro do escopo dela: sai antes dela, e a trava
// lembrada nunca passa para a transação seguinte.
class TTravaUnica {
public:
    explicit TTravaUnica(TQuorDB& db);
    ~TTravaUnica();
    TTravaUnica(const TTravaUnica&) = delete;
    TTravaUnica& operator=(const TTravaUnica&) = delete;

private:
    TQuorDB& m_db;
};
// Dentro de um TTravaUnica na conexão: a venda acabou de ser incluída na
// transação e ainda não tem linha de 0,00 (TiraSemPagamentoDaVenda não a
// procura); EsqueceVendaNova quando a linha é gravada nela.
void LembraVendaNova(const TQuorDB& db, int idVenda);
void EsqueceVendaNova(const TQuorDB& db, int idVenda);
// O mesmo, lançando ECaixaNaoAberto quando o caixa não está aberto;
// `naoGravado` diz o que ficou sem gravar ("o pagamento não foi gravado").
void ExigeCaixaAberto(TQuorDB& db, int idCaixa, const QString& naoGravado);
// O texto de ExigeCaixaAberto.
QString TextoCaixaNaoAberto(int idCaixa, const TCaixaFechado& fechado, const QString& naoGravado);
// Trava o caixa em que a linha conta; responde o caixa fechado dela (vazio
// quando ele está aberto, e travado, ou quando a linha não existe).
TCaixaFechado TravaCaixaDaLinha(TQuorDB& db, TLinhaDoCaixa tabela, int id);
// Trava o caixa da venda e os caixas dos pagamentos dela; responde o
// primeiro deles que já está fechado (vazio quando nenhum).
TCaixaFechado TravaCaixasDaVenda(TQuorDB& db, int idVenda);
// A conferência de caixa da gravação de uma despesa ou de uma sangria, na
// transação de quem grava: no modo 1 (inclusão no caixa dado, aberto no
// terminal pdv) e nos modos 2 a 4 (a linha id muda) trava o caixa em que
// ela conta. Vazio quando pode gravar; senão o aviso para o operador.
QString RecusaDoCaixa(TQuorDB& db, TLinhaDoCaixa tabela, int modo, int caixa, int id, int pdv);
// O aviso de que a despesa ou a sangria id é do caixa fechado dado.
QString AvisoLinhaDeCaixaFechado(TLinhaDoCaixa tabela, int id, const TCaixaFechado& fechado);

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

// Tira o pagamento "SEM PAGAMENTO" (o marcador da consignada) da venda que
// recebeu outro pagamento ou uma parcela, na transação de quem chama. O de
// um caixa já fechado fica: uma correção não apaga nem muda linha de caixa
// fechado (o valor dele é zero, e a situação da venda o ignora quando o
// resto dela fecha com o total).
void TiraSemPagamentoDaVenda(TQuorDB& db, int idVenda);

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
    // Para uma operação que só lê: a própria é só de leitura (TQuorDB(SoLeitura)),
    // sem transação a começar nem a encerrar no banco.
    TUsoConexao(TQuorDB* externa, TSoLeitura);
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
// O mesmo, com o caixa achado já travado como TravaCaixa o trava, no mesmo
// comando. `travado` diz se a trava veio junto: com o caixa preso agora por
// outra estação (um fechamento), ele é achado sem a trava, e TravaCaixa a
// pega depois, com o conflito e a repetição de sempre.
int CaixaAbertoDoPDVTravado(TQuorDB& db, int pdv, bool& travado);
// Dentro de um TTravaUnica: o caixa travado nesta transação por
// CaixaAbertoDoPDVTravado não é travado de novo por TravaCaixa.
void LembraCaixaTravado(const TQuorDB& db, int idCaixa);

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
