#pragma once
// Camada fina sobre a biblioteca cliente do Firebird (fbclient, interface OO):
// ambiente do servidor embarcado, erros do banco, criação de bancos e o
// reaproveitamento de anexos físicos (attachments) entre objetos TQuorDB.
//
// Cada TQuorDB pega um anexo com PegaAnexo e o devolve com DevolveAnexo ao ser
// liberado; a transação de escrita é sempre do objeto, nunca do anexo (só a
// de leitura, TransacaoDeLeitura, fica com o anexo). Os comandos
// preparados ficam guardados com o anexo (PreparaComando) e servem aos
// objetos seguintes que o pegarem. Antes de rodar
// gbak/gfix, de restaurar ou de apagar o arquivo do banco, chame
// LiberaConexoesOciosas: o servidor embarcado abre o arquivo com exclusividade
// enquanto houver anexo aberto no processo.
#include "data/QuorTypes.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace Firebird {
class IAttachment;
class IMaster;
class IStatement;
class IStatus;
class ITransaction;
class IUtil;
}

// Erro vindo do banco: a mensagem traz os códigos do Firebird entre
// parênteses e as linhas do erro unidas por "; ".
class EBanco : public EQuor {
public:
    EBanco(const QString& mensagem, QList<qint64> codigos)
        : EQuor(mensagem), m_codigos(std::move(codigos)) {}
    const QList<qint64>& Codigos() const { return m_codigos; }
    bool TemCodigo(qint64 codigo) const { return m_codigos.contains(codigo); }
    // Outra transação mexe (ou mexeu) na mesma linha: bloqueio, deadlock ou
    // atualização concorrente. Quem chama decide se a linha "é de outro".
    bool EhConflito() const;

private:
    QList<qint64> m_codigos;
};

// O banco embarcado já está aberto em outro processo; a mensagem já é a do
// usuário (MensagemBancoEmUso) e passa adiante sem moldura.
class EBancoEmUso : public EBanco {
public:
    using EBanco::EBanco;
};

// Códigos de erro do Firebird que o programa trata pelo número.
namespace CodigoFirebird {
constexpr qint64 ErroRede = 335544721;        // isc_network_error
constexpr qint64 ErroConexaoRede = 335544722; // isc_net_connect_err
constexpr qint64 ConflitoBloqueio = 335544345; // isc_lock_conflict
constexpr qint64 Deadlock = 335544336;        // isc_deadlock
constexpr qint64 ConflitoAtualizacao = 335544451; // isc_update_conflict
constexpr qint64 ViolacaoUnica = 335544665;   // isc_unique_key_violation
constexpr qint64 ValorRepetido = 335544349;   // isc_no_dup (índice único, também o do catálogo)
constexpr qint64 BancoInvalido = 335544323;   // isc_bad_db_format ("not a valid database")
constexpr qint64 ViolacaoChaveEstrangeira = 335544466; // isc_foreign_key
constexpr qint64 BancoNaoEncontrado = 335544344; // isc_io_error
} // namespace CodigoFirebird

inline bool EBanco::EhConflito() const
{
    return TemCodigo(CodigoFirebird::ConflitoAtualizacao) || TemCodigo(CodigoFirebird::Deadlock) ||
           TemCodigo(CodigoFirebird::ConflitoBloqueio);
}

// Interfaces do cliente; a primeira chamada prepara o ambiente (pasta de travas).
Firebird::IMaster* MasterFirebird();
Firebird::IUtil* UtilFirebird();

// Prepara o ambiente da biblioteca (a pasta de travas do servidor embarcado,
// dentro da pasta do programa, ocupada por este processo enquanto ele vive):
// antes da primeira conexão e de qualquer ferramenta do Firebird (isql, gbak,
// gfix, que a herdam). A primeira chamada faz; as outras não fazem nada.
void PreparaAmbienteFirebird();
// Pasta de travas do servidor embarcado em uso por este processo.
QString PastaTravasFirebird();


// O erro de abrir um banco embarcado que outro processo já tem aberto (o
// motor embarcado trava o arquivo para um processo só).
bool BancoEmUsoPorOutroPrograma(const QString& texto, const QList<qint64>& codigos);
// A mensagem para o usuário nesse caso: o banco está aberto em outro
// programa, e várias estações precisam de um servidor Firebird (onde
// configurar).
QString MensagemBancoEmUso(const QString& banco);

// Lança EBanco com o texto e os códigos do status.
[[noreturn]] void LancaErroFirebird(Firebird::IStatus* status);
// Texto e códigos de um status (sem lançar).
QString TextoErroFirebird(Firebird::IStatus* status, QList<qint64>* codigos = nullptr);

// Dados de acesso de um banco: texto de conexão do Firebird ("caminho" para o
// embarcado, "servidor/porta:caminho" para um servidor), usuário e senha.
struct TAcessoBanco {
    QString Banco;
    QString Usuario;
    QString Senha;
    bool Embarcado = true;

    QString Chave() const;
};

// Anexo para o banco: do reservatório quando houver um ocioso (reaproveitado
// fica true), senão um novo.
Firebird::IAttachment* PegaAnexo(const TAcessoBanco& acesso, bool& reaproveitado);
// Devolve o anexo. Com saudavel false (erro de rede, desconexão) ele é fechado
// (com a transação de leitura dele). Nenhuma outra transação pode estar
// aberta nele.
void DevolveAnexo(const TAcessoBanco& acesso, Firebird::IAttachment* anexo, bool saudavel);
// Fecha um anexo sem devolvê-lo ao reservatório.
void FechaAnexo(Firebird::IAttachment* anexo);
// A transação de leitura do anexo: só leitura, read committed, começada no
// primeiro pedido e guardada com ele enquanto ele vive (no reservatório
// também), servindo a todo objeto de leitura que o pegar depois. O Firebird
// a começa já confirmada: usá-la não grava nada no banco, ela não segura a
// coleta de lixo e cada comando nela vê o que já estava confirmado quando
// ele rodou. Uma mudança de estrutura (LiberaComandosGuardados) a troca por
// outra no pedido seguinte; ela sai com o anexo. A guardada não passa pelo
// servidor: um anexo reaproveitado que morreu só aparece no primeiro comando
// (TQuorConexao leva a leitura a outro). Lança EBanco na falha.
Firebird::ITransaction* TransacaoDeLeitura(Firebird::IAttachment* anexo);
// Transações de leitura guardadas agora (testes e diagnóstico).
int TransacoesDeLeituraGuardadas();
// O anexo de vida do processo com o banco: um só, fora do reservatório,
// aberto no primeiro pedido e mantido enquanto o processo vive (o servidor o
// lista, com os textos gravados nele, enquanto o processo existe, e o tira
// quando ele some, de qualquer jeito). A cada pedido os textos (nome e
// valor, RDB$SET_CONTEXT em USER_SESSION: MON$CONTEXT_VARIABLES para as
// outras conexões) são gravados nele quando mudam (os mesmos de antes ficam
// lá: o pedido só confere, numa ida ao servidor, que o anexo vive); o anexo que se perdeu (rede,
// servidor reiniciado) é trocado por outro, e um pedido com outro banco
// fecha o de antes. `textos` recebe a marca do anexo (aleatória, nova a cada
// anexo aberto). Devolve a marca; vazia quando o banco não respondeu (o
// motivo em `erro`).
QString MarcaDoAnexoDeVida(const TAcessoBanco& acesso,
                           const std::function<QList<QPair<QString, QString>>(const QString& marca)>& textos,
                           QString* erro = nullptr);
// Fecha todos os anexos ociosos (de todos os bancos), o de vida também, e
// libera os comandos guardados. Os anexos em uso por objetos vivos ficam
// abertos.
void LiberaConexoesOciosas();
// Fim do uso do banco pelo processo, a última coisa antes de ele terminar:
// fecha os anexos ociosos e encerra a biblioteca do Firebird (o motor
// embarcado inclusive). Depois disto nenhuma conexão abre (a tentativa dá
// erro) e nada mais chama a biblioteca; uma segunda chamada não faz nada.
void EncerraClienteFirebird();
// Quantidade de anexos ociosos no reservatório (testes e diagnóstico).
int ConexoesOciosas();
// Anexos entregues por PegaAnexo e ainda não devolvidos nem fechados: objetos
// TQuorDB conectados agora, em qualquer thread do processo.
int AnexosEmUso();

// Comando preparado para o texto SQL (dialeto 3) no anexo: um guardado do
// mesmo texto que esteja livre, ou um novo, que passa a ser guardado com o
// anexo (até 96 por anexo, os menos usados saem). A transação só serve à
// preparação: o comando roda em qualquer transação do anexo. Um comando de
// estrutura (CREATE, ALTER, DROP...) não é guardado e, antes de voltar,
// libera os guardados de todos os anexos do processo. Quem pega devolve com
// DevolveComando; reutilizavel false (a execução falhou) o libera.
// reaproveitado (quando dado) diz se o comando veio do guardado.
Firebird::IStatement* PreparaComando(Firebird::IAttachment* anexo, Firebird::ITransaction* transacao,
                                     const QByteArray& texto, bool* reaproveitado = nullptr);
void DevolveComando(Firebird::IAttachment* anexo, Firebird::IStatement* comando, bool reutilizavel);
// O que quem executa tirou do comando guardado e que vale enquanto ele vive
// (os nomes das colunas da saída, que o Firebird fixa na preparação): fica
// com o comando e sai com ele. Nulo para um comando que não é guardado ou
// que ainda não tem nada.
std::shared_ptr<const void> DadosDoComando(Firebird::IAttachment* anexo, Firebird::IStatement* comando);
void GuardaDadosDoComando(Firebird::IAttachment* anexo, Firebird::IStatement* comando, std::shared_ptr<const void> dados);
// Libera os comandos guardados de todos os anexos (os em uso, ao serem
// devolvidos). Chamada antes de mudar a estrutura do banco; também por
// LiberaConexoesOciosas.
void LiberaComandosGuardados();
// Comandos guardados (testes e diagnóstico).
int ComandosGuardados();
// Comandos preparados pelo processo desde o início (testes e diagnóstico).
quint64 ComandosPreparados();
// Anexos novos abertos ao banco e transações iniciadas pelo processo desde o
// início (testes e diagnóstico: quanto custa ao banco cada operação).
quint64 AnexosAbertos();
// Pedidos de anexo ao banco que tiveram resposta (aberto ou recusado) desde
// o início: quem vigia uma conexão que não responde compara dois valores.
quint64 AnexosRespondidos();
quint64 TransacoesIniciadas();
void ContaTransacaoIniciada();
// Transações confirmadas (commit) pelo processo desde o início.
quint64 TransacoesConfirmadas();
void ContaTransacaoConfirmada();
// Comandos SQL executados pelo processo desde o início (cada execução de uma
// consulta ou comando; testes e medidas).
quint64 ComandosExecutados();
void ContaComandoExecutado();
// Execuções de comandos que leem as tabelas de monitoramento (MON$) desde o
// início. A primeira leitura delas numa transação faz o servidor Firebird
// fotografar todas as conexões do banco, o que custa caro e cresce com elas
// (testes e medidas).
quint64 ConsultasAoMonitoramento();
void ContaConsultaAoMonitoramento();
// Páginas gravadas no arquivo do banco pelo motor deste processo desde que
// ele abriu o banco (todas as conexões; com gravação forçada, cada uma é uma
// gravação síncrona). Consulta o anexo sem abrir transação (medidas e testes).
quint64 PaginasGravadas(Firebird::IAttachment* anexo);

// Cria um banco vazio (dialeto 3, conjunto de caracteres UTF8) e fecha o anexo.
// Páginas de 8 KiB, ou o tamanho pedido.
void CriaBancoFirebird(const TAcessoBanco& acesso, int tamanhoPagina = 8192);
