#pragma once
// Partes iguais dos modelos da NF, do CT-e e do MDF-e: o comando condicional
// que muda a situação (UPDATE ... RETURNING ID), a montagem do SQL em linhas,
// a procura do documento pela chave de acesso, as cópias da clonagem, a
// reserva do número pelo contador do CONFIG, as conferências e o avanço dos
// contadores da importação, as mudanças de situação da transmissão e a
// situação lida pelas travas de edição. Cada modelo passa o que é só dele:
// a tabela, a coluna do número, as frases e as colunas a mais.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class TQuorDB;
class TQuorQuery;

namespace DocumentoComum {

// Roda o comando condicional já montado em db.Query e confirma; true quando
// o RETURNING devolveu a linha. No erro do banco desfaz e lança com a classe,
// o método, a linha e a frase.
bool RodaCondicional(TQuorDB& db, const QString& classe, const QString& metodo, int linha, const QString& frase);

// Troca o SQL de q pelas linhas dadas.
void PoeSQL(TQuorQuery& q, const QStringList& linhas);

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

// Reserva o próximo número do contador na transação do db (a linha fica presa
// até ela terminar: outra estação espera, e o número nunca é o mesmo). Um
// número que `tomado` diz já existir na série (documento importado ou
// renumerado à mão em cima do contador) é pulado, até 1000 seguidos. 0 quando
// o contador não existe ou não tem número. Usa db.Query.
int ReservaNumero(TQuorDB& db, const QString& campo, const std::function<bool(int numero)>& tomado);

// Já existe outro documento da tabela com o modelo, a série e o número (fora o
// ID idIgnorado)? Usa db.Query2.
bool ExisteNumero(TQuorDB& db, const QString& tabela, const QString& colunaNumero, int modelo, int serie, int numero,
                  int idIgnorado);

// Roda a tentativa de novo enquanto ela esbarrar numa linha presa por outra
// estação (pausas curtas da TEsperaConflito, até o prazo dela); outro erro, ou
// o prazo vencido, sobe. A tentativa abre a sua própria TTransacao, para que
// o conflito a desfaça antes da espera. Devolve o que a tentativa devolveu.
int RepeteNoConflito(const std::function<int()>& tentativa);

// ---------------------------------------------------------------------------
// Importação de um documento que já existe na SEFAZ.

enum class TCadastrado { Nao, MesmaChave, MesmoNumero };

// O documento já está na tabela, pela chave ou pelo modelo, série e número?
// Lê com q, na transação de quem chama.
TCadastrado JaCadastrado(TQuorQuery& q, const QString& tabela, const QString& colunaNumero, const QString& chave,
                         int modelo, int serie, int numero);

// Contadores depois de um documento importado: só andam para a frente. Na
// mesma série o número sobe por um comando condicional (uma reserva feita
// agora por outra estação nunca é rebaixada); uma série acima da configurada
// passa a valer com o número seguinte ao importado; um contador sem número
// nasce com ele. Comandos simples, na transação do db (o setConfig confirmaria
// no meio). true quando andou; proximo = o contador de números depois disso.
bool AvancaContadores(TQuorDB& db, const QString& campoSerie, const QString& campoNumero, int serie, int numero,
                      int& proximo);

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
};

template <typename TRetorno>
TResposta RespostaDe(const TRetorno& r)
{
    return TResposta{r.Situacao,        r.cStat, r.xMotivo,      r.Chave,     r.nProt,
                     r.DataAutorizacao, r.XML,   r.XMLCancelado, r.SemArquivo};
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
// linhas `extras` do SET (cada uma começando por ", ").
void MontaRetorno(TQuorQuery& q, const QString& tabela, int id, const TResposta& r, const QStringList& extras = {});

// Resposta de uma consulta ou de um evento: não apaga o que está gravado (uma
// chave ou um protocolo em branco não entram); o XML guardado sai quando a
// SEFAZ tem outra assinatura (SemArquivo). Rejeitado só parte de 1 ou 3 (um
// documento com resposta definitiva nunca volta a ser editável); as demais
// partem de `definitivas` ("(1, 2, 3, 4, 5)"). `extras` entram no SET.
void MontaConsulta(TQuorQuery& q, const QString& tabela, int id, const TResposta& r, const QString& definitivas,
                   const QStringList& extras = {});

// ---------------------------------------------------------------------------
// Situação lida pelas travas de edição; -1 quando não há a linha.

// SITUACAO do documento `id` da tabela, lida com q (na transação de quem chama).
int SituacaoNaConsulta(TQuorQuery& q, const QString& tabela, int id);
// SITUACAO do documento numa conexão própria.
int SituacaoDoDocumento(const QString& tabela, int id);
// SITUACAO do documento dono da linha `id` de uma tabela filha (coluna pai
// `colunaPai`), numa conexão própria. Os nomes são constantes conferidas por
// quem chama.
int SituacaoPeloFilho(const QString& tabela, const QString& filha, const QString& colunaPai, int id);

} // namespace DocumentoComum
