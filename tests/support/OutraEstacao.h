#pragma once
// A outra estação dos testes de duas estações num servidor Firebird: o teste
// roda o próprio binário como processo filho, só com um teste "filho", que se
// conecta ao mesmo banco do servidor e conversa com o pai por arquivos numa
// pasta combinada (o filho avisa que chegou a um ponto criando um arquivo; o
// pai manda seguir criando outro).
//     // no pai
//     TOutraEstacao outra(*servidor, banco.Parametros().LocalBanco);
//     outra.Variavel("ACAO", "exclui");
//     ASSERT_TRUE(outra.Inicia("Suite.Filho"));
//     ASSERT_TRUE(outra.Espera("segurando"));
//     outra.Avisa("confirma");
//     // no filho
//     if (!TOutraEstacao::ConectaComoFilho()) GTEST_SKIP() << "só roda como processo filho";
//     TOutraEstacao::Avisa("segurando"); TOutraEstacao::Espera("confirma");
#include "data/QuorDB.h"
#include "tests/support/ServidorFirebird.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// Enquanto existe, este processo espera a trava de outra estação por até
// `ms` (numa máquina carregada a outra pode demorar mais que o prazo de
// sempre); no fim, o prazo de sempre volta.
class TEsperaPelaTrava {
public:
    explicit TEsperaPelaTrava(int ms = 120000) { DefineLimiteEsperaTravaMs(ms); }
    ~TEsperaPelaTrava() { DefineLimiteEsperaTravaMs(0); }
    TEsperaPelaTrava(const TEsperaPelaTrava&) = delete;
    TEsperaPelaTrava& operator=(const TEsperaPelaTrava&) = delete;
};

class TOutraEstacao {
public:
    TOutraEstacao(const TServidorFirebird& servidor, const QString& banco);
    ~TOutraEstacao();
    TOutraEstacao(const TOutraEstacao&) = delete;
    TOutraEstacao& operator=(const TOutraEstacao&) = delete;

    // Uma variável do teste para o filho (lida lá com Variavel/Inteiro).
    void Variavel(const QString& nome, const QString& valor);
    void Variavel(const QString& nome, int valor) { Variavel(nome, QString::number(valor)); }
    // Roda o binário do teste só com o teste filho dado (Suite.Teste, ou um
    // filtro do gtest); a saída de erro vem junto da saída, ou à parte.
    bool Inicia(const QString& testeFilho, QProcess::ProcessChannelMode canais = QProcess::MergedChannels);
    // Como Inicia, num "outro computador": o filho roda noutro espaço de
    // processos (os pids dele e os deste computador não se veem: kill(pid, 0)
    // de um nunca acha o outro) e com o nome de máquina dado; a mesma rede
    // (o servidor do teste) e os mesmos arquivos. Precisa do unshare com
    // espaços de usuário (OutroComputadorDisponivel).
    bool IniciaEmOutroComputador(const QString& testeFilho, const QString& nomeMaquina);
    // O outro computador com mais do que o nome: o arranque do sistema que o
    // filho vê (o boot_id do kernel, "" o deste), uma pasta posta no lugar de
    // outra só para ele (o disco clonado: o mesmo caminho, o conteúdo da
    // cópia) e há quantos segundos ele ligou (pelo relógio desde o
    // arranque; -1 o deste).
    struct TComputador {
        QString NomeMaquina;
        QString Arranque;
        QString Caminho;     // o caminho que o filho vê com o conteúdo de PastaPosta
        QString PastaPosta;
        int SegundosLigado = -1;
    };
    bool IniciaEmOutroComputador(const QString& testeFilho, const TComputador& computador);
    static bool OutroComputadorDisponivel(QString& motivo);
    // Espera o filho criar o arquivo (até o limite, ou até o filho terminar).
    bool Espera(const QString& arquivo, int limiteMs = 120000);
    // Cria o arquivo que o filho espera.
    void Avisa(const QString& arquivo, const QByteArray& conteudo = {});
    // Espera o filho terminar; false quando ele não terminou bem. saida
    // recebe o que ele escreveu.
    bool Termina(QByteArray& saida, int limiteMs = 120000);
    // O conteúdo de um arquivo escrito pelo filho (vazio quando não existe).
    QByteArray Le(const QString& arquivo) const;
    QProcess& Processo() { return m_processo; }

    // --- no filho ---
    // Este processo é a outra estação de um teste (o pai o iniciou).
    static bool EhFilho();
    // Conecta ao banco do pai e inicia as configurações (usuário 1); false
    // quando este processo não é um filho (o teste pula).
    static bool ConectaComoFilho();
    // Só o banco do pai, sem as configurações (o filho que grava o Config.ini
    // dele antes de iniciá-las); false fora de um filho.
    static bool ConectaBancoComoFilho();
    // Desfaz o que ConectaComoFilho (ou ConectaBancoComoFilho) fez.
    static void Desconecta();
    static QString Variavel(const char* nome);
    static int Inteiro(const char* nome);
    // Cria o arquivo na pasta combinada (o pai espera por ele).
    static void AvisaPai(const QString& arquivo, const QByteArray& conteudo = {});
    // Espera o arquivo que o pai cria; false passado o limite.
    static bool EsperaPai(const QString& arquivo, int limiteMs = 120000);

    // Espera o arquivo aparecer, até o limite; com filho, para quando ele termina.
    static bool EsperaArquivo(const QString& caminho, int limiteMs, QProcess* filho = nullptr);
    // Cria o arquivo de uma vez (nome temporário e renomeação).
    static void CriaArquivo(const QString& caminho, const QByteArray& conteudo = {});

private:
    QTemporaryDir m_pasta;
    QProcessEnvironment m_ambiente;
    QProcess m_processo;
};

