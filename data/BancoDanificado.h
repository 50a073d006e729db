#pragma once
// O banco que não se abre ou não se lê inteiro (arquivo que não é banco,
// arquivo menor do que o banco diz ter, página estragada): como reconhecer o
// erro em qualquer leitura e o que dizer ao usuário.
#include "data/QuorDB.h"

#include <QDateTime>

#include <atomic>
#include <exception>

// A mensagem já é a do usuário (o que houve e o que fazer) e passa adiante
// sem outra moldura; o detalhe técnico (onde, o texto do servidor) é para o
// Erros.log.
class EBancoDanificado : public EQuor {
public:
    explicit EBancoDanificado(const QString& mensagem, QString detalhe = {})
        : EQuor(mensagem), m_detalhe(std::move(detalhe)) {}
    const QString& Detalhe() const noexcept { return m_detalhe; }

private:
    QString m_detalhe;
};

// O erro é de um banco danificado (em qualquer leitura, não só na abertura)?
bool BancoDanificado(const std::exception& e);

// O que dizer do banco danificado: o que houve e o que fazer. Numa pasta que
// guarda uma loja (backups, ou dados lançados no banco `db`, quando ele ainda
// responde) a mensagem começa por não apagar, chamar o suporte e onde estão
// os backups; num servidor, nunca manda apagar. Sem `db`, o arquivo nem abriu.
QString MensagemBancoDanificado(const TParametrosConexao& p, const std::exception& e, TQuorDB* db = nullptr);

// Antes de o Firebird abrir um banco local (a abertura já grava no cabeçalho
// do arquivo): o arquivo tem o cabeçalho de um banco que o Firebird deste
// programa abre, páginas inteiras, e nele estão as páginas que o próprio banco
// diz usar (o inventário de páginas e a tabela das páginas no lugar)? Vazio
// quando sim (ou quando o arquivo não se lê daqui, como o de um servidor em
// outro computador ou o do serviço do Firebird de outro usuário: aí quem
// decide é o servidor, na conexão); senão a mensagem para o usuário, com o
// que fazer. Só lê: nada é gravado no arquivo.
QString ConfereCabecalhoBanco(const TParametrosConexao& p);

// A causa de uma falha da abertura do banco em palavras do usuário, com o
// que fazer (o título da caixa e o texto); vazia quando o erro não é um
// destes: usuário e senha recusados pelo servidor, servidor que não atende
// (qual computador, qual porta, o que conferir), porta atendida por outro
// programa, estrutura em disco mais nova do que a que o Firebird do
// programa lê.
struct TCausaAbertura {
    QString Titulo;
    QString Mensagem;
    bool SenhaRecusada = false; // o servidor recusou o usuário e a senha
};
TCausaAbertura CausaFalhaAbertura(const TParametrosConexao& p, const std::exception& e);

// Verificação do banco. Cada backup de saída confere as páginas do banco com
// o gfix (-v -full, só leitura) antes de copiá-lo, e guarda o resultado na
// pasta do programa ("VerificacaoBanco.txt", ao lado do Backup.log): a próxima partida mostra os
// danos achados e o que fazer. Enquanto o banco tiver danos o rodízio não
// apaga cópia nenhuma: a última cópia boa (de um banco sem danos, conferida
// pela restauração de teste) fica até outra cópia boa a substituir.
// A verificação tem um tempo limite pelo tamanho do arquivo; a que não
// termina nele (uma página estragada pode prender o gfix por muitos minutos)
// é encerrada (NaoTerminou): não se sabe se o banco tem danos, e a partida
// seguinte o confere de novo. Só uma verificação que terminou dá o veredito.
enum class TSituacaoVerificacao { NuncaFeita, SemDanos, Avisos, Danos, NaoExecutou, NaoTerminou };
struct TVerificacaoBanco {
    TSituacaoVerificacao Situacao = TSituacaoVerificacao::NuncaFeita;
    QDateTime Quando;       // quando a verificação rodou
    QString Banco;          // o arquivo verificado
    QString UltimaCopiaBoa; // caminho da última cópia boa (vazio: nenhuma conhecida)
    QString Resumo;         // o resumo do gfix quando achou algo
    // Tamanho e modificação do arquivo quando os danos foram achados: um
    // arquivo que mudou desde então (consertado ou trocado) é conferido de novo.
    qint64 Tamanho = -1;
    QDateTime Modificado;
};
// A situação pela saída do gfix -v (ele termina com 0 também quando acha
// danos: o que diz é o "Summary of validation errors").
TSituacaoVerificacao SituacaoDaVerificacao(const QString& saidaGfix);
// O resumo do gfix sem linhas vazias, numa linha só.
QString ResumoDaVerificacao(const QString& saidaGfix);
TVerificacaoBanco LeVerificacaoBanco();
// Grava inteira (nome provisório, trocado quando completa); false na falha.
bool GravaVerificacaoBanco(const TVerificacaoBanco& v);
// A verificação que parou porque o banco não se lê (uma página de tipo
// errado, ou que parece cifrada, um arquivo menor do que o banco diz ter): é
// um dano, como o que o resumo do gfix aponta.
bool VerificacaoNaoLeuOBanco(const TResultadoFerramenta& r);
// Danos achados por uma verificação que terminou: o banco não é aberto.
bool VerificacaoAchouDanos(TSituacaoVerificacao s);
// Tempo limite da verificação de um banco de `bytes` bytes (negativo: tamanho
// desconhecido): uma base fixa mais um tanto por MB, com folga para uma
// máquina ocupada, bem acima do que um banco sem danos leva.
qint64 LimiteVerificacaoMs(qint64 bytes);
// Ponto de troca para testes: o limite fixo (ms > 0), no lugar do calculado.
void DefineLimiteVerificacao(qint64 ms);
// O tempo limite em palavras ("12 minutos", "15 segundos").
QString TextoDuracao(qint64 ms);
// Roda a verificação (gfix -v -full -n) no banco de p, encerrada no tempo
// limite pelo tamanho do arquivo (TempoEsgotado); a saída classificada por
// SituacaoDaVerificacao. `limiteMs` (opcional) recebe o limite usado.
TResultadoFerramenta ExecutaVerificacaoBanco(const TParametrosConexao& p,
                                             const std::atomic<bool>* interromper = nullptr,
                                             qint64* limiteMs = nullptr);
// O resultado de uma verificação encerrada no limite.
QString ResumoVerificacaoNaoTerminou(qint64 limiteMs);
// O que dizer a quem abre o sistema: o que a verificação achou, quando, e o
// que fazer (com a última cópia boa, quando conhecida).
QString MensagemVerificacaoBanco(const TVerificacaoBanco& v);

// A criação do banco (isql) é encerrada no meio quando o indicador dado fica
// verdadeiro (o programa sendo fechado pelo sistema); nulo: nunca.
void DefineInterrupcaoCriacao(const std::atomic<bool>* interromper);
