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
// diz usar (o inventário de páginas, a tabela das páginas, e onde ela diz,
// o inventário de transações e as páginas dos geradores no lugar)? Vazio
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
// A verificação feita pelo servidor com outras estações conectadas é parcial
// (Parcial): ela não lê os inventários de páginas e de transações nem as
// páginas dos geradores, e pula as tabelas que outra estação grava. Os danos
// que ela acha são danos; do que ela não achou nada se sabe: não tira um
// veredito de danos nem faz da cópia a última cópia boa.
enum class TSituacaoVerificacao { NuncaFeita, SemDanos, Avisos, Danos, NaoExecutou, NaoTerminou, Parcial };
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
    QString Estacao; // o computador que fez a verificação (onde fica a última cópia boa)
    // Num servidor o veredito é do banco do veredito (ao lado do banco, no
    // servidor); o arquivo da estação só o guarda até o servidor recebê-lo
    // (a saída cortada antes, ou o servidor que não respondeu), e a partida
    // seguinte o entrega. VersaoNoServidor: a versão do veredito do servidor
    // lida antes desta verificação (0: nenhum; -1: não lida); um veredito do
    // servidor mudado desde então é mais novo e fica.
    bool PendenteNoServidor = false;
    qint64 VersaoNoServidor = -1;
    // O banco pelo que ele mesmo é, não pelo nome que a estação dá ao
    // servidor (o IP num dia, o nome do computador no outro): o arquivo que o
    // servidor diz ser o dele e a data em que o banco foi criado (que a cópia
    // do arquivo guarda, e que um banco restaurado tem nova). Vazio no banco
    // embarcado e quando o servidor não disse.
    QString Identidade;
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
// A conferência de um banco local que a partida ainda não abriu se conecta
// ao arquivo, e a conexão grava no cabeçalho (na primeira página, a geração
// da página e o número da próxima conexão; nada mais muda). Para que a
// partida que não abre o arquivo o deixe como o achou, a primeira página, o
// tamanho e a data de modificação ficam guardados antes da conferência, e a
// devolução põe a página e a data de antes de volta. Ela só grava quando
// nenhum processo desta máquina tem o arquivo aberto, nem antes da
// conferência nem depois dela (o Firebird trava o arquivo que abre; a trava
// fica com quem devolve até o fim), e quando a única mudança está naqueles
// campos: o mesmo tamanho e o resto da página igual (próxima transação, a
// mais antiga, a mais antiga ativa, marcas...). Senão nada é gravado e o
// motivo volta. O arquivo de um servidor em outro computador não se lê
// daqui: nada é guardado.
class TArquivoAntesDaConferencia {
public:
    explicit TArquivoAntesDaConferencia(const TParametrosConexao& p);
    // Vazio quando o arquivo está como estava (devolvido, ou sem mudança);
    // senão por que ele ficou como a conferência o deixou.
    QString Devolve() const;

private:
    QString m_arquivo;
    QByteArray m_pagina;
    qint64 m_tamanho = -1;
    qint64 m_segundos = 0, m_nanos = 0; // a data de modificação
    QString m_motivo;                   // por que nada foi guardado
};

// O resultado de uma verificação encerrada no limite.
QString ResumoVerificacaoNaoTerminou(qint64 limiteMs);
// O que dizer a quem abre o sistema: o que a verificação achou, quando, e o
// que fazer (com a última cópia boa, quando conhecida).
// lidoDoServidor: o veredito que outra estação anotou ao lado do banco no
// servidor; só a estação que verificou confere o arquivo de novo ao abrir.
QString MensagemVerificacaoBanco(const TVerificacaoBanco& v, bool lidoDoServidor = false);

// O veredito no servidor. Num banco de servidor o dono do veredito é um banco
// pequeno ao lado do principal, no mesmo servidor e com o mesmo acesso
// ("<nome do banco>-VERIFICACAO.fdb", na mesma pasta), criado pela estação
// que verifica quando acha danos; nada grava no banco principal. Toda estação
// de um servidor, a que verificou também, decide por ele na partida, antes de
// abrir o principal; o VerificacaoBanco.txt da estação só guarda o que é dela
// (a última cópia boa, o arquivo como ela o viu, uma verificação que não
// terminou) e o veredito que o servidor ainda não recebeu. Uma verificação
// que terminou sem danos tira o veredito.
// O arquivo do banco no servidor é o que o próprio servidor diz (o cabeçalho
// lido pelo gerenciador de serviços, sem abrir o banco, também o de um
// apelido); quando ele não diz, o que disse da última vez (anotado) ou o
// caminho configurado.
// O caminho do banco do veredito no servidor pelo que esta estação já sabe
// (sem perguntar ao servidor); vazio quando não se sabe (um apelido de que o
// servidor ainda não disse o arquivo) ou no banco embarcado.
QString BancoDoVeredito(const TParametrosConexao& p);
// Guarda o arquivo que o servidor diz ser o do banco de p (o de um apelido),
// lido numa abertura que deu certo.
void AnotaArquivoNoServidor(const TParametrosConexao& p, const QString& arquivo);
enum class TLeituraVeredito {
    SemVeredito,  // nenhum veredito de danos (o banco do veredito não existe, ou está vazio)
    Danos,        // uma verificação que terminou achou danos
    NaoConsultado,// o servidor não respondeu ou recusou o acesso: a abertura do principal diz a causa
    Ilegivel      // o banco do veredito existe e não se lê: Motivo diz por quê
};
struct TVereditoServidor {
    TLeituraVeredito Leitura = TLeituraVeredito::SemVeredito;
    TVerificacaoBanco Verificacao;
    QString Motivo;  // em português, para a caixa
    QString Detalhe; // o texto do servidor, para o Erros.log
    qint64 Versao = 0; // a versão do veredito guardado (0: nenhum)
    QString Identidade; // a do banco, quando o servidor a disse
};
TVereditoServidor LeVereditoNoServidor(const TParametrosConexao& p);
// Grava o resultado de uma verificação que terminou: danos ficam (o banco do
// veredito é criado quando falta); sem danos ou só avisos, o veredito sai.
// As outras situações não mudam nada. Só grava se o veredito do servidor ainda
// é o da versão esperada, lida antes da verificação (senão *superado fica
// true: um mais novo fica, e nada é gravado). Sem a versão lida (-1), só danos
// são gravados: um "sem danos" não tira o que não se sabe se existe. false na
// falha, com o motivo em `erro`.
bool GravaVereditoNoServidor(const TParametrosConexao& p, const TVerificacaoBanco& v, QString* erro = nullptr,
                             qint64 versaoEsperada = -1, bool* superado = nullptr);
// Guarda o resultado de uma verificação (a da saída, ou a da partida que
// confere de novo) nos dois lugares: no arquivo da estação e, num servidor,
// no banco do veredito. O arquivo fica com o veredito pendente até o
// servidor recebê-lo. A gravação no servidor é a mesma de sempre: só sobre a
// versão lida antes da verificação (v.VersaoNoServidor); um veredito mais
// novo fica (*superado). Uma verificação sem veredito (parcial, que não
// terminou) não cobre no arquivo da estação os danos ainda não entregues.
// false quando o arquivo da estação não pôde ser gravado; `erroServidor`
// recebe o motivo quando o servidor não recebeu o veredito.
bool GuardaVerificacao(const TParametrosConexao& p, TVerificacaoBanco& v, QString* erroServidor = nullptr,
                       bool* superado = nullptr);
// O veredito do servidor lido na partida (ou antes da verificação da saída):
// primeiro o veredito pendente desta estação vai ao servidor (se o do
// servidor não mudou desde a verificação dele), depois o do servidor é lido.
TVereditoServidor LeVereditoEntregandoOPendente(const TParametrosConexao& p);
// O que vale na partida de um banco de servidor: os danos do servidor (com o
// tamanho e a data do arquivo quando o veredito é o desta estação, que o viu;
// desconhecidos quando de outra); sem veredito no servidor, só as notas desta
// estação sobre a própria verificação (avisos, não terminou). O servidor que
// não se lê: os danos que esta estação achou e ainda não entregou valem.
TVerificacaoBanco VerificacaoQueVale(const TParametrosConexao& p, const TVerificacaoBanco& local,
                                     const TVereditoServidor& servidor);
// A mensagem da partida de uma estação que não pôde ler o veredito.
QString MensagemVereditoIlegivel(const TParametrosConexao& p, const TVereditoServidor& r);

// A criação do banco (isql) é encerrada no meio quando o indicador dado fica
// verdadeiro (o programa sendo fechado pelo sistema); nulo: nunca.
void DefineInterrupcaoCriacao(const std::atomic<bool>* interromper);
