#pragma once

#include <vector>

// Modelo de notas: a porta da tabela NF. Situações da nota e os seus textos,
// as travas de edição que os modelos filhos (itens, pagamentos, volumes,
// duplicatas, referências) chamam antes de gravar, contagens, a lista da tela,
// as consultas pequenas (por venda, chave e ID), a gravação do cabeçalho com a
// numeração pelos contadores do CONFIG, a carga de uma nota e o preparo de uma
// nota nova.
//
// Uma instância vale para uma cadeia de chamadas: NovoNFModel, os Definir... e
// uma operação. Cada operação que toca no banco usa o seu próprio TQuorDB.
// Regra quebrada: aviso pelo Tools e false; erro do banco: desfaz e lança
// EQuor com o local, a frase "Erro ao ..." e "Erro: ...".
//
// Situações (NF.SITUACAO): 0 rascunho, 1 transmitindo, 2 autorizada,
// 3 rejeitada, 4 cancelada, 5 denegada, 6 inutilizada. Só 0 e 3 são editáveis.
#include "issuing/nfe/dbo.nf.h"
#include "issuing/nfe/dbo.nf_retorno.h"
#include "masterdata/dbo.cliente.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QStandardItemModel;
class TQuorDB;
class TTransacao;

// Situações da NF.
enum TSituacaoNF : int16_t {
    snRascunho = 0,
    snTransmitindo = 1,
    snAutorizada = 2,
    snRejeitada = 3,
    snCancelada = 4,
    snDenegada = 5,
    snInutilizada = 6,
    // A SEFAZ autorizou a chave com outro conteúdo (outro digest), não com o
    // XML que a nota tem: os fatos da SEFAZ (cStat, protocolo, digest no
    // motivo) ficam na nota, mas os valores dela não são os autorizados.
    snOutroConteudo = 7,
};

// A consulta trouxe um veredito da SEFAZ que fica gravado na nota
// (gravaConsulta): autorizada, rejeitada, cancelada, denegada, ou autorizada
// com outro conteúdo.
inline bool ConsultaComVeredito(int situacao)
{
    return (situacao >= snAutorizada && situacao <= snDenegada) || situacao == snOutroConteudo;
}

class INFModel {
public:
    virtual ~INFModel() = default;

    // Notas do modelo (todas as situações).
    virtual int quantidade(int modelo) = 0;
    // Notas do modelo em rascunho, transmitindo ou rejeitadas.
    virtual int pendentes(int modelo) = 0;
    // Lista da tela: notas do modelo com a data de referência (emissão, senão
    // alteração, senão cadastro) no período, as mais novas primeiro; com
    // idCliente > 0 só as desse cliente. Colunas ID, ID_VENDA, ID_CLIENTE,
    // SERIE, NNF, CHAVE, NPROT, DATA, SITUACAO, CSTAT, XMOTIVO, TPNF, FINNFE,
    // VNF, VPAGO, CLIENTE, DOC, STATUS.
    virtual void get(QStandardItemModel& dados, int modelo, int idCliente, const QDate& dataInicial,
                     const QDate& dataFinal) = 0;
    // Transportadoras já usadas em notas (uma linha por nome e documento, a
    // da nota mais nova), por nome ou documento, em ordem de nome.
    virtual void getTransportadoras(QStandardItemModel& dados, const QString& busca, int limite) = 0;

    // 1 inclui uma nota nova (reserva o número), 2 altera a nota do ID do registro.
    virtual INFModel& DefinirAcao(int acao) = 0;
    virtual INFModel& DefinirNF(std::shared_ptr<INF> nf) = 0;
    // true quando a linha foi gravada; id = o ID da nota (0 quando não).
    // Na inclusão o NNF do registro passa a ser o número reservado.
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;

    // Nota do ID; um registro vazio (ID 0) quando não existe. Não lê ID_VENDA.
    virtual void find(int id, std::shared_ptr<INF>& nf) = 0;

    // Mudanças de situação: cada uma é um só comando condicional; true quando
    // a linha casou (e a mudança foi confirmada), false quando a nota não
    // existe ou não está numa situação de onde a mudança parte (outra estação
    // chegou antes). Argumento recusado: aviso e false.
    //
    // Rascunho ou rejeitada -> transmitindo, com a data e hora de emissão (e
    // a de saída, quando válida). true é a trava da transmissão.
    virtual bool marcaTransmitindo(int id, const QDateTime& emissao, const QDateTime& saida) = 0;
    // Resposta da transmissão (situação 2, 3 ou 5) numa nota 0, 1 ou 3.
    virtual bool gravaRetorno(int id, const TRetornoNF& retorno) = 0;
    // Documento e nome do consumidor numa nota editável.
    virtual bool gravaDestinatario(int id, const QString& documento, const QString& nome) = 0;
    // Resposta da consulta (situação 2 a 5). Uma nota autorizada, cancelada ou
    // denegada nunca volta a rejeitada (editável) por aqui.
    virtual bool gravaConsulta(int id, const TRetornoNF& retorno) = 0;
    virtual bool desvinculaVenda(int id) = 0;
    // Rascunho ou rejeitada -> inutilizada (6, final), sem a ligação com a venda.
    virtual bool marcaInutilizada(int id, int cStat, const QString& protocolo, const QString& motivo) = 0;

    // Ano da numeração (da emissão, senão do cadastro); 0 sem a nota.
    virtual int anoNumeracao(int id) = 0;
    // Apaga um rascunho ou uma rejeitada (os filhos vão junto).
    virtual bool exclui(int id) = 0;
    // Liga a nota à venda (qualquer situação; troca a ligação anterior).
    virtual bool vincula(int id, int idVenda) = 0;
    // A nota mais nova ligada à venda.
    virtual bool vendaVinculada(int idVenda, int& idNF, int& modelo, int& numero, QDate& data) = 0;
    virtual bool statusFiscalVenda(int idVenda, int& numero, int& cStat, QString& xMotivo) = 0;
    // Data de referência da nota (a mesma da lista); inválida sem a nota.
    virtual QDate dataListagem(int id) = 0;
    // A nota mais antiga com a chave (44 caracteres depois de limpa); 0 sem ela.
    virtual int idPorChave(const QString& chave) = 0;

    // Registro de uma nota nova do modelo (55; qualquer outro valor dá 65)
    // com os padrões e a série e o próximo número configurados (só prévia:
    // o número de verdade sai na gravação). Não toca no banco.
    virtual void novaNF(int modelo, std::shared_ptr<INF>& nf) = 0;
    // Copia o cliente para o destinatário do registro; nada sem um dos dois.
    virtual void preencheDestinatario(const std::shared_ptr<INF>& nf, const std::shared_ptr<ICliente>& cliente) = 0;

    // Grava o cabeçalho completo de uma nota que já existe fora do programa
    // (XML importado, número do gerador de chaves) como está: chave, situação,
    // protocolo e XML incluídos. Um número no contador da série configurada
    // ou além dele empurra o contador (nunca para trás); uma série acima da
    // configurada passa a ser a configurada. Registro recusado: aviso e false.
    virtual bool importa(const std::shared_ptr<INF>& nf, int& id) = 0;
    // O mesmo cabeçalho no lugar da nota `id` autorizada na SEFAZ com outro
    // conteúdo (o arquivo autorizado dela): a linha sai com os filhos e volta
    // com o mesmo ID e a mesma venda, numa transação só. false (com o aviso)
    // quando ela já saiu dessa situação.
    virtual bool substituiOutroConteudo(const std::shared_ptr<INF>& nf, int id) = 0;
    // Rascunho novo copiado da nota (itens com os impostos, pagamentos,
    // duplicatas, volumes com lacres, reboques, referências), com o próximo
    // número do modelo e a série, o ambiente e o regime configurados; nada do
    // documento de origem (chave, protocolo, XML, situação, venda).
    virtual bool clona(int idAntigo, int& idNovo) = 0;
};

std::shared_ptr<INFModel> NovoNFModel();

// Cabeçalho de uma NF nova (como salvar na inclusão: reserva do número com a
// espera pela outra estação e o pulo do número já usado na série) gravado na
// transação aberta do db, SEM confirmar: quem chama grava o resto da nota na
// mesma transação e confirma, ou desfaz tudo (o contador volta junto). Depois
// de confirmar, quem chama acerta a memória com AtualizaContadorNF(modelo,
// numero + 1). Com idVenda, a nota já nasce ligada à venda (sem outra
// gravação da linha). Devolve o ID (0 quando recusou, já avisado); lança no
// erro do banco.
int InsereNFNaTransacao(TQuorDB& db, const std::shared_ptr<INF>& nf, int& numero, int idVenda = 0);

// Versão de uma linha da NF: o banco (texto de conexão) e o número da
// transação que gravou a linha por último. Toda gravação na nota (cabeçalho,
// e os itens, que sempre refazem os totais do cabeçalho) muda o número; duas
// leituras com a mesma versão viram a mesma nota. Transacao 0: sem a nota.
struct TVersaoNF {
    QString Banco;
    int64_t Transacao = 0;
    bool operator==(const TVersaoNF&) const = default;
};
// INFModel::vendaVinculada na transação do db do chamador (usa db.Query);
// sem db ou sem venda, false.
bool VendaVinculadaNoBanco(TQuorDB* db, int idVenda, int& idNF, int& modelo, int& numero, QDate& data);
// A nota do ID como INFModel::find, com a versão da linha lida junto, na
// transação do db do chamador (usa db.Query).
void CarregaNFComVersao(TQuorDB& db, int id, std::shared_ptr<INF>& nf, TVersaoNF& versao);
// Versão da linha vista pela transação do db (dentro da transação que gravou
// a nota, o número dela própria).
TVersaoNF VersaoDaNF(TQuorDB& db, int id);

// Texto da situação numa frase ("em rascunho", "autorizada", ...).
QString DescricaoSituacaoNF(int situacao);
// true para 0 e 3; senão avisa que a nota não pode mais ser alterada.
bool LiberaEdicaoNF(int situacao);
// A nota do ID existe e está editável (avisa quando não); false sem aviso
// para ID <= 0.
bool NFEmEdicao(int id);
// A nota da linha `id` da tabela filha está editável. Só aceita as tabelas
// filhas da NF ("NF_ITENS", "NF_PAG", "NF_VOL", "NF_DUP", "NF_REF").
bool NFEmEdicaoPeloFilho(const QString& tabela, int id);

// Grava nas linhas da nota (itens e impostos, pagamentos, volumes,
// duplicatas, referências) na mesma transação que confere se ela está
// editável: um UPDATE condicional prende a linha da NF até a confirmação, de
// modo que a transmissão que chegar junto esbarra nela (e nada sai), e a
// montagem do documento feita antes perde a versão (nada sai com a nota sem a
// linha nova). `grava` roda na transação aberta do escopo, sem confirmar;
// quando recusa, desfaz o escopo antes de avisar e devolve false. Nota que
// não pode mais ser alterada: transação desfeita, o aviso de sempre, false.
// Esbarrando em outra estação, repete tudo (até o prazo da trava). Lança no
// erro do banco, para quem chama fazer a sua falha.
bool GravaNaNFEmEdicao(TQuorDB& db, int idNF, const std::function<bool(TTransacao&)>& grava);
// O mesmo pela linha `id` da tabela filha (as mesmas de NFEmEdicaoPeloFilho):
// a nota dela é lida na transação e vai para `grava`.
bool GravaNaNFPeloFilho(TQuorDB& db, const QString& tabela, int id,
                        const std::function<bool(TTransacao&, int idNF)>& grava);
// Testes: chamada na transação de GravaNaNFEmEdicao, com a linha gravada e a
// nota presa, logo antes de confirmar (nula: nada).
void DefineAntesDeConfirmarNaNF(std::function<void(int idNF)> chamada);

// Inutilização de numeração sem NF na lista (o número tomado por uma estação
// que sumiu antes de gravar a nota). Vazio quando a faixa pode ser
// inutilizada; senão o motivo, para o usuário: um número com NF gravada (ela
// tem o Inutilizar ou o Cancelar dela), tomado agora por um processo vivo
// (a nota dele está sendo gravada) ou já inutilizado antes.
QString RecusaInutilizacaoSemNF(int modelo, const QString& serie, int inicio, int fim);
// Antes do pedido à SEFAZ: as mesmas conferências, numa transação que
// também passa o contador da série em uso para depois do último número da
// faixa e põe em nome deste processo as linhas dos números tomados da faixa
// sem dono vivo (a de uma nota sendo gravada agora faz esperar a nota). Assim
// nenhum documento toma um número da faixa enquanto o pedido está fora, nem
// depois. Vazio quando a faixa ficou reservada (solte-a com
// SoltaFaixaReservada depois da resposta, qualquer que seja); senão o motivo.
// Se a SEFAZ não inutilizar, os números seguem com linha deste processo e
// são dos próximos documentos dele (o contador não volta: o número que ele
// pulou não tem linha e fica para uma nova inutilização).
QString ReservaFaixaParaInutilizar(int modelo, const QString& serie, int inicio, int fim);
void SoltaFaixaReservada(int modelo, const QString& serie, int inicio, int fim);
// Números seguidos de uma série sem NF (de Inicio a Fim).
struct TFaixaSemNota {
    int Modelo = 0;
    QString Serie;
    int Inicio = 0;
    int Fim = 0;
};
// Números tomados (NUMEROS_TOMADOS) sem dono ou de processos que já não têm conexão com o banco, sem NF
// do modelo na série com o número, que nenhuma nota vai tomar: todos com o
// modelo desligado; com ele ativo, os de uma série que não é a em uso (a
// próxima nota da série em uso toma os dela; a anotação sem a série é dela).
// Em faixas de números seguidos, por série e número.
std::vector<TFaixaSemNota> FaixasSemNotaNF(int modelo, bool ativo, const QString& serieEmUso);
// Grava a inutilização aceita pela SEFAZ como evento sem NF, tira as linhas
// dos números tomados da faixa e passa o contador da série em uso para
// depois dela, na mesma transação: nenhum documento os toma depois.
void GravaInutilizacaoSemNF(int modelo, const QString& serie, int ano, int inicio, int fim, int tpAmb,
                            const QString& justificativa, const QString& nProt, int cStat, const QString& xMotivo,
                            const QString& xml);

// Série normalizada: vazia quando em branco, senão o número sem zeros à
// esquerda ("01" -> "1"); -1 em `valor` quando não é número.
QString NormalizaSerieNF(const QString& serie, int* valor = nullptr);
