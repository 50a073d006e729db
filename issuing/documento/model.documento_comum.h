#pragma once
// Partes iguais dos modelos da NF, do CT-e e do MDF-e: o comando condicional
// que muda a situação (UPDATE ... RETURNING ID), a montagem do SQL em linhas,
// a procura do documento pela chave de acesso, as cópias da clonagem, a
// reserva do número pelo contador do CONFIG, as conferências e o avanço dos
// contadores da importação, as mudanças de situação da transmissão e a
// situação lida pelas travas de edição. Cada modelo passa o que é só dele:
// a tabela, a coluna do número, as frases e as colunas a mais.
#include "fiscal/engine/DoxDFeFormaOficial.h"
#include "fiscal/engine/DoxDFeFormas.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QStandardItemModel;
class TQuorDB;
class TTransacao;
class TQuorQuery;

namespace DocumentoComum {

// Roda o comando condicional já montado em db.Query e confirma; true quando
// o RETURNING devolveu a linha. No erro do banco desfaz e lança com a classe,
// o método, a linha e a frase.
bool RodaCondicional(TQuorDB& db, const QString& classe, const QString& metodo, int linha, const QString& frase);

// Fecha q e troca o SQL dela pelas linhas dadas.
void PoeSQL(TQuorQuery& q, const QStringList& linhas);

// Linhas filhas (itens, documentos, percurso...). A tabela é uma constante
// de quem chama, já conferida pela trava de edição.

// A gravação com a trava do documento (GravaNo...EmEdicao, ...PeloFilho): roda
// a gravação dada com o documento preso e confirma; true quando gravou.
using TGravaComTrava = std::function<bool(TQuorDB&, const std::function<bool(TTransacao&)>&)>;
// Apaga a linha `id` da tabela pela gravação com a trava do documento dela
// (true quando apagou). No erro do banco desfaz e lança com a classe, o
// método "remove" e a frase.
bool ApagaLinha(const QString& classe, const QString& tabela, int id, const QString& frase,
                const TGravaComTrava& comTrava);
// Roda a consulta (com um parâmetro inteiro) e copia as linhas para dados.
// No erro do banco lança com a classe, o método "get" e a frase.
void ListaLinhas(const QString& classe, const QStringList& linhas, const QString& parametro, int id,
                 QStandardItemModel& dados, const QString& frase);

// ID do primeiro documento da tabela (nome fixo do programa, nunca entrada do
// usuário) com a chave de acesso; 0 quando a chave não tem 44 dígitos ou não
// há documento com ela. No erro do banco lança com a classe e a frase.
int IdPorChave(const QString& tabela, const QString& chave, const QString& classe, const QString& frase);

// Clonagem. Os nomes de tabela e de coluna que entram no texto do SQL são
// constantes de quem chama ou vêm do catálogo do banco, nunca do usuário.

// Colunas guardadas da tabela (fora as deixadas de fora, separadas por
// vírgula, e as calculadas e as do sistema), na ordem da tabela, unidas por
// ", ". Lê com q (uma consulta de quem chama, livre).
QString ColunasCopiaveis(TQuorQuery& q, const QString& tabela, const QString& excluidas);

// Cada linha da tabela com colunaPai = idAntigo ganha uma gêmea (com ID novo)
// com colunaPai = idNovo, na ordem dos IDs. Usa db.Query2; nada com colunas
// vazias.
void CopiaFilhos(TQuorDB& db, const QString& tabela, const QString& colunas, const QString& colunaPai, int idNovo,
                 int idAntigo);

// Copia a linha idLinha para o pai novo; o ID da linha nova (0 quando
// nenhuma ou com colunas vazias). Usa db.Query2.
int CopiaLinha(TQuorDB& db, const QString& tabela, const QString& colunas, const QString& colunaPai, int idNovo,
               int idLinha);

// ---------------------------------------------------------------------------
// Numeração. `tabela`, `colunaNumero` e `campo` são constantes de quem chama.

// Contador sem linha (ou em branco): começa em numeroEmMemoria, com o ID fixo
// -modelo. Confirma a transação do db: chame antes de gravar qualquer coisa nela.
void GaranteContador(TQuorDB& db, const QString& campo, int modelo, int numeroEmMemoria);

// Reserva o próximo número do contador na série para quem chama. Cada
// número tomado é uma linha de NUMEROS_TOMADOS (contador, série e número são
// a chave, com a posse de quem o tomou), criada numa transação própria e
// curta junto com o incremento do contador (a linha do contador fica presa só
// no incremento), e tirada na transação do db, que grava o documento com o
// número: confirmada, o número está no documento; desfeita, a linha volta e o
// número é de novo de quem o tomou. Um número com linha e sem documento
// (a gravação anterior deste processo falhou ou foi cortada, ou o processo
// que o tomou parou) é devolvido antes de tomar outro. Um número que
// `tomado` diz já existir na série (documento importado, renumerado à mão
// em cima do contador, ou inutilizado) é pulado, até 1000 seguidos. 0 quando
// o contador não existe ou não tem número. `tomado` usa a conexão do db (na
// transação de quem chama). O db tem de estar numa transação (a do
// documento).
// Com `falta`, o contador sem linha (ou em branco) é criado como em
// GaranteContador, na leitura que a reserva já faz (quem chama não precisa
// de GaranteContador antes).
struct TContadorQueFalta {
    int Modelo = 0;
    int NumeroEmMemoria = 1;
};
int ReservaNumero(TQuorDB& db, const QString& campo, const QString& serie,
                  const std::function<bool(int numero)>& tomado, const TContadorQueFalta* falta = nullptr);
// Liga (marca) ou desliga a faixa que este processo está inutilizando agora:
// enquanto ligada, os números dela com linha deste processo não vão para uma
// reserva dele.
void MarcaFaixaEmInutilizacao(const QString& campo, const QString& serie, int inicio, int fim, bool marca);

// Já existe outro documento da tabela com o modelo, a série e o número (fora o
// ID idIgnorado)? Usa db.Query2.
bool ExisteNumero(TQuorDB& db, const QString& tabela, const QString& colunaNumero, int modelo, int serie, int numero,
                  int idIgnorado);

// Roda a tentativa de novo enquanto ela esbarrar numa linha presa por outra
// estação (pausas curtas da TEsperaConflito, até o prazo dela); outro erro, ou
// o prazo vencido, sobe. A tentativa abre a sua própria TTransacao, para que
// o conflito a desfaça antes da espera. Devolve o que a tentativa devolveu.
// Numa transação emprestada de quem chama (que a tentativa não desfaz), a
// tentativa só grava nela no seu último comando: o comando que falha o
// servidor desfaz sozinho, e a tentativa seguinte começa do mesmo ponto.
int RepeteNoConflito(const std::function<int()>& tentativa);

// ---------------------------------------------------------------------------
// Importação de um documento que já existe na SEFAZ.

// O documento já está na tabela, pela chave ou pelo modelo, série e número?
// Lê na transação do escopo de quem chama. Quando está, desfaz essa transação
// (a estação não segura nada com o diálogo aberto) e avisa com o local
// classe.importa: avisoChave para a mesma chave, avisoNumero para o mesmo
// número.
bool JaCadastrado(TTransacao& transacao, const QString& tabela, const QString& colunaNumero, const QString& chave,
                  int modelo, int serie, int numero, const QString& classe, const QString& avisoChave,
                  const QString& avisoNumero);

// Contadores depois de um documento importado: só andam para a frente. Na
// mesma série o número sobe por um comando condicional (uma reserva feita
// agora por outra estação nunca é rebaixada); uma série acima da configurada
// passa a valer com o número seguinte ao importado; um contador sem número
// nasce com ele. Comandos simples, na transação do db (o setConfig confirmaria
// no meio). true quando andou; proximo = o contador de números depois disso.
bool AvancaContadores(TQuorDB& db, const QString& campoSerie, const QString& campoNumero, int serie, int numero,
                      int& proximo);

// Conferências do XML próprio lido para importar, na ordem: modal rodoviário
// (o único que o sistema cadastra), chave de 44 dígitos, série de 0 a 999 e
// número de 1 a 999999999. O aviso da primeira que falha (`nome` é "CT-e" ou
// "MDF-e"); vazio quando passa.
QString ConfereLeiaute(const QString& nome, bool rodoviario, const QString& chave, int serie, int numero);

// Antes de qualquer leitura do arquivo escolhido para importar, lendo o texto
// uma vez só: os campos numéricos na forma do leiaute do tipo e o texto
// inteiro no schema oficial de uma forma do tipo (o documento processado, o
// assinado sozinho ou o evento processado). Vazio e a árvore lida (em que a
// importação lê tudo depois), ou o aviso e nenhuma árvore: o do campo
// numérico, ou "O arquivo não foi importado: " e o motivo, que diz o que foi
// achado.
QString LeNaFormaOficial(const QString& texto, TTipoArquivoDFe tipo, TArvoreDeFora& arvore);
// A raiz da árvore é um documento do tipo (o invólucro processado ou o
// documento sozinho), e não um evento.
bool TrazDocumento(_xmlDoc* arvore, TTipoArquivoDFe tipo);

// ID do primeiro documento da tabela com o modelo, a série e o número; 0 sem
// ele. Conexão própria.
int IdPorNumero(const QString& tabela, const QString& colunaNumero, int modelo, int serie, int numero);

// Filhos de um cabeçalho recém-importado (já confirmado pelo modelo),
// gravados por `grava` numa transação do db. Numa falha nada fica pela
// metade: o cabeçalho sai de novo (os filhos vão junto), erro = o texto da
// falha e false.
bool GravaFilhosDoImportado(TQuorDB& db, const QString& tabela, int id, const std::function<void()>& grava,
                            QString& erro);

// O cancelamento que entrou com um documento importado vira a linha do
// evento na tabela de eventos do documento (TIPO 1, sequência 1), como a
// estação que cancelou a grava: a resposta da SEFAZ ao evento (protocolo,
// cStat, motivo, registro), a justificativa e o XML do arquivo aceito. Na
// transação do db (a dos filhos do importado).
struct TCancelamentoImportado {
    QString TabelaEventos; // "CTE_EVENTOS"
    QString ColunaId;      // "ID_CTE"
    int Id = 0;
    int TpAmb = 0;
    QString Chave;
    QString NProt;
    int CStat = 0;
    QString XMotivo;
    QDateTime Registro;
    QString XML;
};
void GravaCancelamentoImportado(TQuorDB& db, const TCancelamentoImportado& c);

// ---------------------------------------------------------------------------
// Gravação do cabeçalho.

// Nome do documento nos avisos: "CT-e" com o artigo "o", "NF" com "a".
struct TNomeDocumento {
    QString Nome;
    QString Artigo;
};

// Conferências da gravação comuns aos documentos (avisam com o local
// classe.salvar e devolvem false): ação 1 (incluir) ou 2 (alterar), ID na
// alteração e, na alteração, número 0 (fica o gravado) ou de 1 a 999999999.
// serieValida = a série já conferida por quem chama (ela é inteira num e
// texto noutro).
bool ConfereGravacao(const QString& classe, const TNomeDocumento& nome, int acao, int id, bool serieValida, int numero);

// Conferências da importação de um cabeçalho (avisam com o local
// classe.importa e devolvem false): o registro veio, o modelo é um dos
// aceitos (`modelos`, "57 ou 67", vai no aviso), a chave limpa tem 44 dígitos
// e, quando confereSituacao, a situação é 2 (autorizado) ou 4 (cancelado).
bool ConfereImportacao(const QString& classe, const TNomeDocumento& nome, bool veio, bool modeloValido,
                       const QString& modelos, const QString& chave, bool confereSituacao, int situacao);

// MODELO do documento `id` da tabela (lido numa transação que se desfaz ao
// sair); -1 quando ele não existe. No erro do banco lança.
int ModeloDoDocumento(TQuorDB& db, const QString& tabela, int id);

// Clonagem: INSERT ... SELECT da linha idAntigo em q com as colunas copiadas
// (do catálogo) e, depois delas, as colunas novas com os seus valores (texto
// do SQL de quem chama), mais DATA_CADASTRO e HORA_CADASTRO de agora no
// estado da empresa; RETURNING ID. Quem chama põe os parâmetros das colunas
// novas e lê o ID com IDDevolvido.
void MontaClone(TQuorQuery& q, const QString& tabela, const QString& copiadas, const QStringList& novas,
                const QStringList& valores, int idAntigo);
// Abre q e devolve o ID da linha (0 quando nenhum).
int IDDevolvido(TQuorQuery& q);

// Lista da tela: as linhas da coluna STATUS, o texto da situação (textos[i]
// para a situação i, '-' para outra) seguido do cStat entre colchetes quando
// há ("Rejeitado [539]"). `alias` é o da tabela na consulta; `antes`, um
// caso que vale antes da situação ("CASE WHEN ... THEN 'X' ELSE "), ou vazio.
// comArquivo: as situações (ex.: "2, 4") em que o documento tem XML; nelas,
// sem o XML guardado no banco, o STATUS termina em " - sem o XML no banco"
// (o arquivo na pasta pode existir; o que falta é a cópia do banco).
inline const QString ArquivoAusente = QStringLiteral("sem o XML no banco");
// O `antes` da coluna STATUS do CT-e e do MDF-e (tabela DOC_ENVIOS, modelos
// da lista "57, 67"): o documento em transmitindo cuja versão sem desfecho
// ninguém está mandando (a importada à espera da consulta, a enviada que
// ficou sem resposta) é "Aguardando confirmação da SEFAZ", não "Transmitindo".
// O que está em transmitindo e cujo processo parou (a conexão dele caiu) diz
// que parou e o que fazer.
inline const QString EnvioInterrompido =
    QStringLiteral("Envio interrompido (a estação parou): Transmitir consulta a SEFAZ e retoma");
QString StatusAguardandoConfirmacao(const QString& alias, const QString& modelos);
QStringList ColunaStatus(const QString& alias, const QStringList& textos, const QString& antes = QString(),
                         const QString& comArquivo = QString());
// Condição e ordem da lista por período: a data (a primeira não nula das
// colunas `datas`) entre :DTINI e :DTFIM, as mais novas primeiro. A condição
// vem com "  AND " (quem chama põe o WHERE).
QString CondicaoPeriodo(const QString& alias, const QStringList& datas);
QString OrdemPeriodo(const QString& alias, const QStringList& datas);

// ---------------------------------------------------------------------------
// Mudanças de situação. Cada uma é um só comando condicional (UPDATE ...
// RETURNING ID) montado em q; quem chama põe os parâmetros a mais e roda com
// RodaCondicional (ou RodaMarca).

// Parâmetros de texto: NULL quando em branco.
void PoeTextoOuNulo(TQuorQuery& q, const QString& nome, const QString& valor);
void PoeDataHoraOuNulo(TQuorQuery& q, const QString& nome, const QDateTime& valor);
// Chave limpa (44), protocolo só com dígitos (60) e motivo em maiúsculas (255
// caracteres); NULL quando em branco depois de limpos.
QString ChaveLimpa(const QString& chave);
QString ProtocoloLimpo(const QString& protocolo);
void PoeChave(TQuorQuery& q, const QString& chave);
void PoeProtocolo(TQuorQuery& q, const QString& protocolo);
void PoeMotivo(TQuorQuery& q, const QString& motivo);

// O que a SEFAZ respondeu, nas colunas comuns aos três documentos.
struct TResposta {
    int Situacao = 0;
    int cStat = 0;
    QString xMotivo;
    QString Chave;
    QString nProt;
    QDateTime DataAutorizacao;
    QString XML;
    QString XMLCancelado;
    bool SemArquivo = false;
    QString nProtAutorizacao;
};

template <typename TRetorno>
TResposta RespostaDe(const TRetorno& r)
{
    return TResposta{r.Situacao,        r.cStat, r.xMotivo,      r.Chave,      r.nProt,
                     r.DataAutorizacao, r.XML,   r.XMLCancelado, r.SemArquivo, r.nProtAutorizacao};
}

// Rascunho ou rejeitado -> transmitindo (1), com a data e a hora de emissão;
// `conjunto` e `condicao` são trechos a mais do SET e do WHERE (ou vazios).
void MontaMarca(TQuorQuery& q, const QString& tabela, int id, const QDateTime& emissao, const QString& conjunto,
                const QString& condicao);
// Roda a marca montada em db.Query: true quando a linha casou. Outra estação
// marcando o mesmo documento ao mesmo tempo (conflito de trava) é false, como
// quem perde a marca; outro erro desfaz e lança.
bool RodaMarca(TQuorDB& db, const QString& classe, const QString& frase);

// Resposta da transmissão num documento 0, 1 ou 3: grava situação, cStat,
// motivo, chave, protocolo, data e XML (os em branco como NULL), mais as
// linhas `extras` do SET (cada uma começando por ", "). `condicao` entra no
// WHERE (começando por " AND ").
void MontaRetorno(TQuorQuery& q, const QString& tabela, int id, const TResposta& r, const QStringList& extras = {},
                  const QString& condicao = QString());

// Resposta de uma consulta ou de um evento: não apaga o que está gravado (uma
// chave ou um protocolo em branco não entram); o XML guardado sai quando a
// SEFAZ tem outra assinatura (SemArquivo). Rejeitado só parte de 1 ou 3 (um
// documento com resposta definitiva nunca volta a ser editável); as demais
// partem de `definitivas` ("(1, 2, 3, 4, 5)"). `extras` entram no SET,
// `condicao` no WHERE.
void MontaConsulta(TQuorQuery& q, const QString& tabela, int id, const TResposta& r, const QString& definitivas,
                   const QStringList& extras = {}, const QString& condicao = QString());

// ---------------------------------------------------------------------------
// Situação lida pelas travas de edição; -1 quando não há a linha.

// Texto da situação de um documento de nome masculino numa frase ("em
// rascunho", "autorizado", ...); de 0 a `ultima` (5 denegado, 6 encerrado).
QString SituacaoNaFrase(int situacao, int ultima);
// true para rascunho (0) e rejeitado (3); senão avisa com o local dado que
// "Este <nome> está <texto> e não pode mais ser alterado!".
bool LiberaEdicao(const QString& unidade, const QString& rotina, const QString& nome, int situacao,
                  const QString& texto);

// SITUACAO do documento `id` da tabela, lida com q (na transação de quem chama).
int SituacaoNaConsulta(TQuorQuery& q, const QString& tabela, int id);
// SITUACAO do documento numa conexão própria.
int SituacaoDoDocumento(const QString& tabela, int id);
// SITUACAO do documento dono da linha `id` de uma tabela filha (coluna pai
// `colunaPai`), numa conexão própria. Os nomes são constantes conferidas por
// quem chama.
int SituacaoPeloFilho(const QString& tabela, const QString& filha, const QString& colunaPai, int id);

// ---------------------------------------------------------------------------
// Gravação nas linhas de um documento (NF, CT-e, MDF-e) na mesma transação que
// confere se ele está editável: um UPDATE condicional prende a linha do
// documento até a confirmação e muda a versão dela, de modo que a
// transmissão que chegar junto esbarra nela (e nada sai), e a montagem feita
// antes perde a versão (nada sai sem a linha nova).

// O que cada documento diz da própria trava de edição.
struct TTravaDeEdicao {
    QString Tabela;   // "NF", "CTE", "MDFE" (constante do programa)
    QString Condicao; // o que mais o UPDATE confere (linhas "AND ...", sobre a tabela sem apelido)
    QString Unidade;  // local dos avisos
    QString Rotina;
    QString NaoExiste; // aviso quando a linha do documento não existe mais
    QString Mudou;     // aviso quando ele volta a estar editável logo depois da recusa
    // Situação lida depois da recusa: avisa por que não dá e devolve false
    // (true: editável).
    std::function<bool(int id, int situacao)> Libera;
};

// Prende a linha do documento `id` na transação do escopo quando ele está
// editável, roda `grava` nela e confirma; true quando gravou. Recusado
// (ou `grava` devolveu false): o escopo desfeito antes de qualquer aviso, e
// false. Esbarrando em outra estação, repete tudo (até o prazo da trava).
// Lança no erro do banco, para quem chama fazer a sua falha.
bool GravaNoDocumentoEmEdicao(TQuorDB& db, const TTravaDeEdicao& trava, int id,
                              const std::function<bool(TTransacao&)>& grava);
// O mesmo a partir de uma linha do documento: `dono` é o SELECT (com :ID) que
// dá o ID do documento da linha `id`, lido na transação; sem ele, o aviso
// `semDono` (no local da rotina dada) e false.
bool GravaNoDocumentoPelaLinha(TQuorDB& db, const TTravaDeEdicao& trava, const QStringList& dono, int id,
                               const QString& rotina, const QString& semDono,
                               const std::function<bool(TTransacao&, int idDoc)>& grava);
// Testes: chamada na transação da gravação, com a linha gravada e o documento
// preso, logo antes de confirmar (nula: nada).
void DefineAntesDeConfirmarNoDocumento(std::function<void(const QString& tabela, int id)> chamada);

// A situação (a mesma na NF, no CT-e e no MDF-e) do documento que a SEFAZ
// autorizou com outro conteúdo: nem autorizado com os valores que ele tem,
// nem contado, impresso ou exportado como tal.
inline constexpr int SituacaoOutroConteudo = 7;
// O motivo gravado nele: o da SEFAZ, com o digest que ela registrou.
QString MotivoOutroConteudo(const QString& xMotivo, const QString& digestSefaz);
// O que fazer com ele (as linhas da mensagem da consulta); doc é "esta NF",
// "este CT-e"...
QStringList AvisoOutroConteudo(const QString& doc, const QString& digestSefaz, const QString& digestLocal);

// O digest que a SEFAZ registrou (em hexadecimal, maiúsculas), lido do
// motivo gravado no documento com outro conteúdo; vazio sem ele.
QString DigestDoMotivoOutroConteudo(const QString& motivo);

// O arquivo autorizado de um documento com outro conteúdo: vazio quando ele
// é a versão que a SEFAZ registrou (a assinatura conferida tem o digest que
// ela disse na consulta, o protocolo ao lado dele é de autorização, com o
// mesmo digVal, e o número do protocolo é o gravado); senão, por que não
// (frase completa). doc é "da NF", "do CT-e"...
QString ConfereVersaoAutorizada(const QString& tabela, int id, const QString& digestArquivo, bool autorizado,
                                const QString& nProtArquivo, const QString& doc);

// Na transação de quem grava o cabeçalho importado: a linha `id` da tabela
// sai (com os filhos) se ainda está com outro conteúdo; senão lança. Usa q.
// Os eventos dele ficam, soltos: devolve os IDs deles para DevolveEventos.
[[nodiscard]] QList<int> TiraOutroConteudo(TQuorQuery& q, const QString& tabela, int id);
// Os eventos soltos por TiraOutroConteudo voltam ao documento `id` (o mesmo
// ID, já gravado de novo). Na transação de q.
void DevolveEventos(TQuorQuery& q, const QString& tabela, int id, const QList<int>& eventos);
// As versões do documento (CT-e ou MDF-e) enviadas daqui ainda sem desfecho
// ficam recusadas: a SEFAZ tem outra autorizada. Na transação de q.
void RecusaVersoesAbertas(TQuorQuery& q, int modelo, int id);
// A inclusão já posta em q ("INSERT INTO T (A, ...) VALUES (:A, ...)")
// passa a gravar também o ID (parâmetro :ID). Antes dos parâmetros.
void IncluiComID(TQuorQuery& q);

// O motivo gravado no documento importado cuja situação só o arquivo diz.
QString MotivoAConfirmar(int cStat, const QString& xMotivo);

// O documento importado cuja situação só o arquivo diz (a resposta da SEFAZ
// sem assinatura de uma autorizadora) entra em transmitindo, sem protocolo,
// com o motivo da espera: a consulta da chave dá a situação dele.
template <typename TDoc, typename TSituacao>
void AguardaConfirmacao(TDoc& doc, TSituacao& situacao, int cStat, const QString& xMotivo)
{
    situacao = TSituacao(1);
    doc.SetSITUACAO(int16_t(1));
    doc.SetCSTAT(0);
    doc.SetNPROT(QString());
    doc.SetDATA_AUTORIZACAO(QDateTime());
    doc.SetXMOTIVO(MotivoAConfirmar(cStat, xMotivo));
}

} // namespace DocumentoComum
