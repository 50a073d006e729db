#pragma once
// Modelo de CT-e: a porta das tabelas CTE e CTE_IBSCBS, para o CT-e (modelo
// 57) e o CT-e OS (modelo 67). Situações e os seus textos, as travas de
// edição que os modelos filhos chamam antes de gravar, a contagem de
// pendentes, a lista da tela, a carga, o preparo de um CT-e novo, a exclusão
// do rascunho, a gravação do cabeçalho com a numeração pelo contador do
// CONFIG, as mudanças de situação da transmissão, a importação de um
// cabeçalho lido do XML e o clone de um CT-e num rascunho numerado.
//
// Uma instância vale para uma cadeia de chamadas: NovoCTModel, os Definir... e
// uma operação. Cada operação que toca no banco usa o seu próprio TQuorDB.
// Regra quebrada: aviso pelo Tools e false; erro do banco: desfaz e lança
// EQuor com o local, a frase "Erro ao ..." e "Erro: ...".
//
// Situações (CTE.SITUACAO): 0 rascunho, 1 transmitindo, 2 autorizado,
// 3 rejeitado, 4 cancelado, 5 denegado. Só 0 e 3 são editáveis; só 0 é
// excluído. Entre estações, quem garante isso são as condições em SITUACAO
// dos próprios comandos (com RETURNING): a primeira estação ganha.
#include "issuing/cte/dbo.cte.h"
#include "issuing/cte/dbo.cte_retorno.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QStandardItemModel;
class TQuorDB;
class TTransacao;

enum TSituacaoCT : int16_t {
    scRascunho = 0,
    scTransmitindo = 1,
    scAutorizado = 2,
    scRejeitado = 3,
    scCancelado = 4,
    scDenegado = 5,
    // A SEFAZ autorizou a chave com outro conteúdo (outro digest), não com o
    // XML que o CT-e tem (o 6 é o encerrado, que o CT-e não tem).
    scOutroConteudo = 7,
};

class ICTModel {
public:
    virtual ~ICTModel() = default;

    // CT-e do modelo em rascunho, transmitindo ou rejeitados.
    virtual int pendentes(int modelo) = 0;
    // Lista da tela: CT-e do modelo com a data (emissão, senão cadastro) no
    // período, os mais novos primeiro. Colunas ID, MODELO, SERIE, NCT, CHAVE,
    // NPROT, DATA, SITUACAO, CSTAT, XMOTIVO, VTPREST, TOMADOR, STATUS
    // ("Rejeitado [539]").
    virtual void get(QStandardItemModel& dados, int modelo, const QDate& dataInicial, const QDate& dataFinal) = 0;

    // 1 inclui um CT-e novo (toma o número do contador), 2 altera o do ID do registro.
    virtual ICTModel& DefinirAcao(int acao) = 0;
    virtual ICTModel& DefinirCT(std::shared_ptr<ICT> ct) = 0;
    // true quando a linha foi gravada; id = o ID do CT-e (0 quando não). Na
    // inclusão o NCT do registro passa a ser o número tomado do contador.
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;

    // CT-e do ID, com o grupo IBS/CBS; um registro novo (ID 0) quando não
    // existe. Não lê ID_USUARIO, DATA_CADASTRO e HORA_CADASTRO.
    virtual void find(int id, std::shared_ptr<ICT>& ct) = 0;
    // Apaga um rascunho (os filhos vão junto); false quando não há rascunho com o ID.
    virtual bool exclui(int id) = 0;
    // Registro de um CT-e novo do modelo (57; qualquer outro valor dá 67) com
    // os padrões da empresa e a série e o próximo número configurados (só
    // prévia: o número de verdade sai na gravação). Não toca no banco.
    virtual void preparaNovo(int modelo, std::shared_ptr<ICT>& ct) = 0;

    // Mudanças de situação: cada uma é um só comando condicional; true quando
    // a linha casou (e a mudança foi confirmada), false quando o CT-e não
    // existe ou não está numa situação de onde a mudança parte (outra estação
    // chegou antes). Argumento recusado: aviso e false.
    //
    // Rascunho ou rejeitado -> transmitindo, com a data e a hora de emissão.
    // true é a trava da transmissão.
    virtual bool marcaTransmitindo(int id, const QDateTime& emissao) = 0;
    // Resposta da transmissão (situação 2, 3 ou 5) num CT-e 0, 1 ou 3; grava
    // todas as colunas (as em branco como NULL).
    virtual bool gravaRetorno(int id, const TRetornoCT& retorno) = 0;
    // Resposta de uma consulta ou de um cancelamento (situação 2 a 5); não
    // apaga o que está gravado. Um CT-e autorizado, cancelado ou denegado
    // nunca volta a rejeitado (editável) por aqui.
    virtual bool gravaConsulta(int id, const TRetornoCT& retorno) = 0;
    // O CT-e mais antigo com a chave (44 caracteres depois de limpa); 0 sem ele.
    virtual int idPorChave(const QString& chave) = 0;

    // Cabeçalho de um CT-e que já existe na SEFAZ (autorizado ou cancelado),
    // lido do XML: grava a linha (com o grupo IBS/CBS) como veio e leva os
    // contadores de série e número do modelo para depois dele, só para a
    // frente, tudo numa transação. Os filhos ficam com quem importa.
    // id = o ID novo (0 quando não gravou).
    virtual bool importa(const std::shared_ptr<ICT>& ct, int& id) = 0;
    // O mesmo cabeçalho no lugar do CT-e `id` autorizado na SEFAZ com outro
    // conteúdo (o arquivo autorizado dele): a linha sai com os filhos e volta
    // com o mesmo ID, numa transação só. false quando ele já saiu dessa
    // situação.
    virtual bool substituiOutroConteudo(const std::shared_ptr<ICT>& ct, int id) = 0;
    // Rascunho novo copiado do CT-e `id` (em qualquer situação), com todos os
    // filhos (sem os eventos), na série configurada e com o próximo número do
    // contador; sem chave, emissão, protocolo, resposta ou XML. Sempre com um
    // grupo IBS/CBS. novoId = o ID da cópia (0 quando não gravou).
    virtual bool clona(int id, int& novoId) = 0;
};

std::shared_ptr<ICTModel> NovoCTModel();

// Texto da situação numa frase ("em rascunho", "autorizado", ...).
QString SituacaoCTeTexto(int situacao);
// true para 0 e 3; senão avisa que o CT-e não pode mais ser alterado.
bool LiberaEdicaoCTe(int situacao);
// O CT-e do ID existe e está editável (avisa quando não); false sem aviso
// para ID <= 0.
bool CTEmEdicao(int id);
// O CT-e da linha `id` da tabela filha existe e está editável. Só aceita as
// tabelas filhas do CT-e ("CTE_COMP", "CTE_CARGA", "CTE_DOC", "CTE_DOC_ANT",
// "CTE_IBSCBS"); outro nome lança EQuor.
bool CTEmEdicaoPeloFilho(const QString& tabela, int id);
// Grava nas linhas do CT-e na mesma transação que confere se ele está
// editável, com a linha do CT-e presa até a confirmação (a transmissão que
// chegar junto esbarra nela, e a montagem feita antes perde a versão).
// `grava` roda na transação aberta do escopo, sem confirmar. CT-e que não
// pode mais ser alterado: transação desfeita, o aviso de sempre, false. Lança
// no erro do banco, para quem chama fazer a sua falha.
bool GravaNoCTeEmEdicao(TQuorDB& db, int idCTe, const std::function<bool(TTransacao&)>& grava);
// O mesmo pela linha `id` da tabela filha (as mesmas de CTEmEdicaoPeloFilho).
bool GravaNoCTePeloFilho(TQuorDB& db, const QString& tabela, int id, const std::function<bool(TTransacao&)>& grava);
