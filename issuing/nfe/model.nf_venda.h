#pragma once
// NF feita de uma venda: monta um rascunho de NFC-e (65) ou NF-e (55) com o
// cliente, os itens e os pagamentos da venda, ligado a ela, pelos modelos
// comuns da NF (numeração, impostos dos itens, totais e pagamentos valem como
// numa nota digitada).
//
// Os itens da venda vêm de uma fonte trocável: sem outra registrada, são lidos
// direto de VENDA_ITENS (na ordem do ID, com ID_PRODUTO, DESCR, VALOR, QTD e
// DESCONTO); o ponto de venda pode registrar a lista do seu modelo de itens.
#include <QString>
#include <functional>
#include <memory>

class INF;
class QStandardItemModel;
class TQuorDB;

// Leitura a mais na transação que gravou a NF (db aberto, sem confirmar).
using TLeituraNaGravacaoNF = std::function<void(TQuorDB& db, int idNF)>;

class INFVendaModel {
public:
    virtual ~INFVendaModel() = default;
    // true quando o rascunho ficou completo. A nota inteira (cabeçalho,
    // vínculo com a venda, itens, totais e pagamentos) é gravada numa só
    // transação: numa recusa ou falha no meio nada fica gravado, a venda
    // continua sem NF e idNF volta 0. Só a venda sem itens deixa a nota como
    // rascunho (false, com aviso, idNF com o ID dela). documento: o CPF/CNPJ
    // digitado no caixa (pode vir vazio ou com pontuação). Com nota, ela
    // recebe a NF como ficou gravada, lida na mesma transação (quem transmite
    // logo a seguir não abre outra só para lê-la).
    // leitura, quando dada, roda na mesma transação, depois da nota lida e
    // antes de confirmar (para quem transmite logo a seguir ler o resto).
    virtual bool gera(int idVenda, int modelo, int& idNF, const QString& documento,
                      std::shared_ptr<INF>* nota = nullptr, const TLeituraNaGravacaoNF& leitura = {}) = 0;
    // Na transação própria de gera, a linha da venda fica presa da leitura do
    // estorno dela à confirmação: um estorno ao mesmo tempo em outra estação
    // espera a nota (e a encontra), ou a nota espera o estorno e, sem este
    // aceite, não é gerada para a venda estornada (aviso, false, nada gravado).
    virtual INFVendaModel& VendaEstornadaAceita(bool aceita) = 0;
    // O mesmo que gera, na transação aberta do db de quem chama (a venda que
    // acabou de ser gravada nela, do cliente idCliente: ela ainda não tem
    // nota, e nem uma nem outra é lida de novo), sem confirmar: a nota e a venda são
    // confirmadas juntas. Os itens vêm direto de VENDA_ITENS (a fonte
    // trocável leria fora da transação). false, ou uma exceção, quando a nota
    // não ficou completa: quem chama desfaz a transação inteira (ela nunca é
    // desfeita nem confirmada aqui), e nada da nota vale. Um conflito com
    // outra estação na reserva do número é repetido aqui desde um ponto de
    // retorno; vencido o prazo, ele sobe. depois recebe o que só vale com a
    // transação confirmada (a memória do contador e dos totais): quem confirma
    // o chama. Com nome (o consumidor perguntado no caixa junto com o
    // documento), a nota já nasce com ele.
    virtual bool geraNaTransacao(TQuorDB& db, int idVenda, int idCliente, int modelo, int& idNF,
                                 const QString& documento,
                                 std::shared_ptr<INF>* nota, const TLeituraNaGravacaoNF& leitura,
                                 std::function<void()>& depois, const QString* nome = nullptr) = 0;
    // A NFC-e que substitui no caixa a nota idAnterior da mesma venda, que
    // ficou sem desfecho da SEFAZ no prazo: gerada como em gera, com o número
    // seguinte, e na mesma transação a anterior sai da venda e a substituição
    // fica registrada (model.nf_substituicao). false, sem nada gravado, quando
    // a anterior não é mais a NF da venda.
    virtual bool geraSubstituta(int idVenda, int idAnterior, int& idNF, const QString& documento) = 0;
    // A NFC-e de uma venda em rascunho ou rejeitada, refeita da venda como ela
    // está agora (itens, impostos, totais e pagamentos, com os estornos), com
    // o mesmo número, numa só transação, antes de ser transmitida de novo: ela
    // nunca sai com o que a venda tinha antes. Nada muda na nota de outro
    // modelo, sem venda, em transmissão, autorizada, emitida em contingência
    // ou com versão assinada aguardando desfecho (true: segue como está).
    // false quando a venda não dá uma nota completa (já avisado); a nota fica
    // como estava e não deve ser transmitida.
    virtual bool refazDaVenda(int idNF) = 0;
};

std::shared_ptr<INFVendaModel> NovoNFVendaModel();

// Pagamentos da própria venda (ativos, com valor, os estornos negativos, sem
// os de parcelas):
// colunas ID_FORMA_PAGAMENTO, ID_BANDEIRA, VALOR, TROCO, DESCR.
void PagamentosDaVenda(int idVenda, QStandardItemModel& dados);
// O mesmo na transação do db do chamador.
void PagamentosDaVendaNaLeitura(TQuorDB& db, int idVenda, QStandardItemModel& dados);

// O que impede a nota da venda e só a própria venda corrigida resolve: os
// pagamentos passam do total dos itens (um item tirado depois do pagamento,
// sem o estorno da diferença). O texto diz quanto e o que fazer; vazio
// quando a venda não está assim. Lê o banco numa transação própria.
QString RecusaDaVendaPagaAMais(int idVenda);
// A venda estornada, inteira ou em parte: o texto do que houve (vazio quando
// não foi estornada). Com travar, a linha da venda fica presa na transação
// do db até o fim dela.
QString RecusaDaVendaEstornada(TQuorDB& db, int idVenda, bool travar);

// O motivo de a NF em rascunho não ter saído (recusada antes do envio, pela
// conferência do programa), guardado em XMOTIVO dela: a lista de vendas e a
// próxima partida dizem a causa verdadeira. Nada muda na NF que não está em
// rascunho; uma falha do banco aqui não impede o aviso de quem chama.
void AnotaRecusaNoRascunho(int idNF, const QString& motivo);

// Fonte dos itens de uma venda: enche os dados com as colunas ID_PRODUTO,
// DESCR, VALOR, QTD e DESCONTO, na ordem do ID. Vazia volta à leitura direta.
using TListaItensVenda = std::function<void(QStandardItemModel& dados, int idVenda)>;
void DefineListaItensVenda(TListaItensVenda lista);
