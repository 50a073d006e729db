#pragma once
// Modelo de manifestos: a porta da tabela MDFE. Textos da situação, as
// travas de edição que os modelos filhos chamam antes de gravar, as contagens
// do aviso da partida, a lista da tela, a gravação do cabeçalho com o número
// pelo contador NF_NUMERO_58, a carga de um manifesto e o preparo de um novo;
// e a vida do manifesto na SEFAZ: a marca de transmissão, as respostas da
// transmissão e da consulta, a procura pela chave, a importação de um
// cabeçalho de XML e o clone com todos os filhos.
//
// Uma instância vale para uma cadeia de chamadas: NovoMDFModel, Modo, MDF e
// salvar. Cada operação que toca no banco usa o seu próprio TQuorDB. Regra
// quebrada: aviso pelo Tools e false (ou 0); erro do banco: desfaz e lança
// EQuor com o local, a frase "Erro ao ..." e "Erro: ...".
//
// Situações (MDFE.SITUACAO): 0 rascunho, 1 transmitindo, 2 autorizado,
// 3 rejeitado, 4 cancelado, 5 denegado, 6 encerrado. Só 0 e 3 são editáveis.
#include "issuing/mdfe/dbo.mdf.h"
#include "issuing/mdfe/dbo.mdf_retorno.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QStandardItemModel;
class TQuorDB;
class TTransacao;

enum TSituacaoMDF : int16_t {
    smRascunho = 0,
    smTransmitindo = 1,
    smAutorizado = 2,
    smRejeitado = 3,
    smCancelado = 4,
    smDenegado = 5,
    smEncerrado = 6,
    // A SEFAZ autorizou a chave com outro conteúdo (outro digest), não com o
    // XML que o MDF-e tem.
    smOutroConteudo = 7,
};

class IMDFModel {
public:
    virtual ~IMDFModel() = default;

    // Manifestos em rascunho, transmitindo ou rejeitados.
    virtual int contaPendentes() = 0;
    // Autorizados e não encerrados desde antes de 00:00 de hoje - (dias - 1),
    // pela data da autorização (senão a de emissão, senão a de cadastro).
    // Dias negativo vale 0.
    virtual int contaNaoEncerrados(int dias) = 0;
    // Lista da tela: manifestos com a data (emissão, senão cadastro) no
    // período, os mais novos primeiro. Colunas ID, MODELO, SERIE, NMDF,
    // CHAVE, NPROT, DATA, SITUACAO, CSTAT, XMOTIVO, DHINIVIAGEM,
    // DATA_ENCERRAMENTO, VCARGA, VEIC_PLACA, ROTA ("PR > SP"), QTDDOC (chaves
    // de todos os municípios de descarga) e STATUS ("Autorizado [100]").
    virtual void get(QStandardItemModel& dados, const QDate& dataInicial, const QDate& dataFinal) = 0;

    // 1 inclui um manifesto novo (reserva o número), 2 altera o do ID do registro.
    virtual IMDFModel& Modo(int modo) = 0;
    virtual IMDFModel& MDF(std::shared_ptr<IMDF> mdf) = 0;
    // true quando a linha foi gravada; id = o ID do manifesto (0 quando não).
    // Na inclusão o NMDF do registro passa a ser o número reservado. Na
    // alteração de um manifesto que saiu da edição (ou sumiu) nada é gravado:
    // aviso e false.
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;

    // O manifesto do ID; um registro com os padrões (ID 0) quando não existe.
    virtual std::shared_ptr<IMDF> find(int id) = 0;
    // Apaga um rascunho (os filhos e os eventos vão junto); false sem aviso
    // quando o manifesto não está em rascunho.
    virtual bool exclui(int id) = 0;
    // Registro de um manifesto novo com os padrões, a UF da empresa, o
    // ambiente, a série e o próximo número configurados (só prévia: o número
    // de verdade sai na gravação). Não toca no banco.
    virtual std::shared_ptr<IMDF> novo() = 0;

    // Mudanças de situação: cada uma é um só comando condicional; true quando
    // a linha casou (e a mudança foi confirmada). Argumento recusado: aviso e
    // false.
    //
    // Rascunho ou rejeitado -> transmitindo, com a data e a hora de emissão.
    // true é a trava da transmissão: quem recebe false não envia.
    virtual bool marcaTransmitindo(int id, const QDateTime& emissao) = 0;
    // Resposta da transmissão (situação 2, 3 ou 5) num manifesto 0, 1 ou 3.
    virtual bool gravaRetorno(int id, const TRetornoMDF& retorno) = 0;
    // Resposta da consulta, do cancelamento ou do encerramento (situação 2 a
    // 6) num manifesto fora do rascunho. Um manifesto autorizado, cancelado,
    // denegado ou encerrado nunca volta a rejeitado (editável) por aqui.
    virtual bool gravaConsulta(int id, const TRetornoMDF& retorno) = 0;
    // O manifesto mais antigo com a chave (44 caracteres depois de limpa); 0 sem ele.
    virtual int idPorChave(const QString& chave) = 0;
    // Grava o cabeçalho de um manifesto autorizado ou cancelado lido de um
    // XML, como está. Um número no contador da série configurada ou além dele
    // empurra o contador (nunca para trás); uma série acima da configurada
    // passa a ser a configurada. Tudo numa transação só.
    virtual bool importa(const std::shared_ptr<IMDF>& mdf, int& id) = 0;
    // O mesmo cabeçalho no lugar do MDF-e `id` autorizado na SEFAZ com outro
    // conteúdo (o arquivo autorizado dele): a linha sai com os filhos e volta
    // com o mesmo ID, numa transação só. false quando ele já saiu dessa
    // situação.
    virtual bool substituiOutroConteudo(const std::shared_ptr<IMDF>& mdf, int id) = 0;
    // Rascunho novo copiado do manifesto (municípios, percurso, condutores,
    // reboques, descargas com as chaves, seguros com as averbações), com a
    // série configurada e o próximo número; nada do documento de origem
    // (chave, protocolo, XML, situação, eventos).
    virtual bool clona(int idAntigo, int& idNovo) = 0;
};

std::shared_ptr<IMDFModel> NovoMDFModel();

// Texto da situação numa frase ("em rascunho", "autorizado", ...).
QString SituacaoTexto(int situacao);
// Texto da situação na lista ("Rascunho", "Autorizado", ..., "-").
QString SituacaoLista(int situacao);
// true para 0 e 3; senão avisa que o MDF-e não pode mais ser alterado.
bool LiberaEdicaoMDFe(int situacao);
// O manifesto do ID existe e está editável (avisa quando não); false sem
// aviso para ID <= 0.
bool MDFEmEdicao(int id);
// O manifesto da linha `id` da tabela filha está editável. Só aceita as
// tabelas filhas do MDFE (MDFE_CARREGA, MDFE_PERCURSO, MDFE_CONDUTOR,
// MDFE_REBOQUE, MDFE_DESCARGA, MDFE_SEGURO); outra levanta EQuor.
bool MDFEmEdicaoPeloFilho(const QString& tabela, int id);
// O mesmo por uma neta: MDFE_DESC_DOC (filho MDFE_DESCARGA, coluna
// ID_DESCARGA) ou MDFE_SEGURO_AVERB (filho MDFE_SEGURO, coluna
// ID_MDFE_SEGURO); outra combinação levanta EQuor.
bool MDFEmEdicaoPelaNeta(const QString& neta, const QString& filho, const QString& campo, int id);
// Grava nas linhas do manifesto na mesma transação que confere se ele está
// editável, com a linha do MDF-e presa até a confirmação (a transmissão que
// chegar junto esbarra nela, e a montagem feita antes perde a versão).
// `grava` roda na transação aberta do escopo, sem confirmar. Manifesto que
// não pode mais ser alterado: transação desfeita, o aviso de sempre, false.
// Lança no erro do banco, para quem chama fazer a sua falha.
bool GravaNoMDFeEmEdicao(TQuorDB& db, int idMDFe, const std::function<bool(TTransacao&)>& grava);
// O mesmo pela linha `id` da tabela filha (as de MDFEmEdicaoPeloFilho).
bool GravaNoMDFePeloFilho(TQuorDB& db, const QString& tabela, int id, const std::function<bool(TTransacao&)>& grava);
// O mesmo pela neta (as combinações de MDFEmEdicaoPelaNeta).
bool GravaNoMDFePelaNeta(TQuorDB& db, const QString& neta, const QString& filho, const QString& campo, int id,
                         const std::function<bool(TTransacao&)>& grava);

// Agora no relógio do estado da empresa (a máquina pode estar em outro fuso):
// é o que fica gravado como data de autorização, de evento e de emissão.
QDateTime AgoraNaUF();
