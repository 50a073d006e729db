/*
 * Runs a second copy of the test binary as another database client and keeps the two in step. The
 * parent gathers variables in m_ambiente and hands them over when it starts the process, so
 * anything set after that does not reach the child. The child reads them back from its environment
 * to fill in its connection parameters. Both sides then signal by creating files in the folder
 * owned by m_pasta and wait by polling for them, until the parent collects the output and exit
 * result.
 */
#include "tests/support/OutraEstacao.h"

#include "data/QuorCore.h"
#include "tests/support/ProcessoFilho.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <ctime>

namespace {

const char* const VarPasta = "BALVEX_OUTRA_ESTACAO_PASTA";

QString NomeVariavel(const QString& nome)
{
    return QStringLiteral("BALVEX_OUTRA_ESTACAO_") + nome;
}

QString PastaDoFilho()
{
    return qEnvironmentVariable(VarPasta);
}

} // namespace

TOutraEstacao::TOutraEstacao(const TServidorFirebird& servidor, const QString& banco)
    : m_ambiente(QProcessEnvironment::systemEnvironment())
{
    // This variable both carries the folder path and marks the process as a child, since EhFilho
    // only tests whether it is non-empty.
    m_ambiente.insert(QString::fromLatin1(VarPasta), m_pasta.path());
    m_ambiente.insert(NomeVariavel(QStringLiteral("PORTA")), QString::number(servidor.Porta()));
    m_ambiente.insert(NomeVariavel(QStringLiteral("BANCO")), banco);
    m_ambiente.insert(NomeVariavel(QStringLiteral("USUARIO")), servidor.Usuario());
    m_ambiente.insert(NomeVariavel(QStringLiteral("SENHA")), servidor.Senha());
    m_ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    FilhoSemBuscaDeVazamentos(m_ambiente);
}

// A child still running is killed and waited for here because m_pasta is removed after this body,
// and the child may still be writing there.
TOutraEstacao::~TOutraEstacao()
{
    if (m_processo.state() != QProcess::NotRunning) {
        m_processo.kill();
        m_processo.waitForFinished(10000);
    }
}

// The name gets the common prefix, so "ACAO" becomes BALVEX_OUTRA_ESTACAO_ACAO. PASTA, PORTA,
// BANCO, USUARIO and SENHA are taken by the constructor, and reusing one replaces its value.
void TOutraEstacao::Variavel(const QString& nome, const QString& valor)
{
    m_ambiente.insert(NomeVariavel(nome), valor);
}

bool TOutraEstacao::Inicia(const QString& testeFilho, QProcess::ProcessChannelMode canais)
{
    m_processo.setProcessEnvironment(m_ambiente);
    m_processo.setProcessChannelMode(canais);
    // Has to precede start(), because it installs a modifier that runs in the child process before
    // the binary is executed.
    MorreComOTeste(m_processo);
    m_processo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testeFilho});
    // True means only that the process started; use Espera to know that the test reached a given
    // point.
    return m_processo.waitForStarted(30000);
}

namespace {

// unshare: usuário (root só dentro, para trocar o nome e montar), pids (com
// o /proc dele, num espaço de montagens só dele), nome de máquina; o filho
// morre com o unshare.
QStringList OpcoesOutroComputador()
{
    return {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--pid"),
            QStringLiteral("--fork"), QStringLiteral("--kill-child"), QStringLiteral("--mount-proc"),
            QStringLiteral("--uts")};
}

} // namespace

bool TOutraEstacao::OutroComputadorDisponivel(QString& motivo)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Tries the same namespace options as the real start on the trivial command "true", so a
    // refusal by the system shows up as a non-zero exit code.
    p.start(QStringLiteral("unshare"), OpcoesOutroComputador() << QStringLiteral("true"));
    if (!p.waitForStarted(30000) || !p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        // When unshare ran and failed, its own message is in the merged output; when it could not
        // be started, only errorString explains why.
        motivo = QStringLiteral("unshare (espaços de usuário, de pids e de nome) não roda aqui: ") +
                 QString::fromUtf8(p.readAll()).trimmed() + p.errorString();
        return false;
    }
    return true;
}

bool TOutraEstacao::IniciaEmOutroComputador(const QString& testeFilho, const QString& nomeMaquina)
{
    TComputador computador;
    computador.NomeMaquina = nomeMaquina;
    return IniciaEmOutroComputador(testeFilho, computador);
}

bool TOutraEstacao::IniciaEmOutroComputador(const QString& testeFilho, const TComputador& computador)
{
    QStringList opcoes = OpcoesOutroComputador();
    if (computador.SegundosLigado >= 0) {
        // O relógio desde o arranque do filho começa em SegundosLigado (e
        // uma fração de segundo).
        timespec t{};
        clock_gettime(CLOCK_BOOTTIME, &t);
        // The time namespace takes an offset, not an absolute value. With SegundosLigado at 60 and
        // this machine up for 5000 s, the offset is -4940 and the child reads about 60 s.
        opcoes << QStringLiteral("--time") << QStringLiteral("--boottime")
               << QString::number(qint64(computador.SegundosLigado) - qint64(t.tv_sec));
    }
    // O boot_id do filho: um arquivo posto no lugar do do kernel, no /proc
    // só dele.
    QString arquivoArranque;
    if (!computador.Arranque.isEmpty()) {
        arquivoArranque = m_pasta.filePath(QStringLiteral("arranque-do-computador"));
        CriaArquivo(arquivoArranque, computador.Arranque.toLatin1() + '\n');
    }
    m_processo.setProcessEnvironment(m_ambiente);
    m_processo.setProcessChannelMode(QProcess::MergedChannels);
    // After the script, sh takes $0 as the test binary, $1 the machine name, $2 the gtest filter,
    // $3 the boot_id file, $4 the path to cover and $5 the folder placed over it. Unused values
    // are passed as empty strings so the positions hold, and the -n tests skip their mounts. With
    // set -e a failed hostname or mount ends the script before the test runs, and exec lets the
    // test's exit code become the shell's.
    m_processo.start(QStringLiteral("unshare"),
                     opcoes << QStringLiteral("sh") << QStringLiteral("-c")
                            << QStringLiteral("set -e; hostname \"$1\"; "
                                              "if [ -n \"$3\" ]; then mount --bind \"$3\" /proc/sys/kernel/random/boot_id; fi; "
                                              "if [ -n \"$4\" ]; then mount --bind \"$5\" \"$4\"; fi; "
                                              "exec \"$0\" \"$2\"")
                            << QCoreApplication::applicationFilePath() << computador.NomeMaquina
                            << QStringLiteral("--gtest_filter=") + testeFilho << arquivoArranque
                            << computador.Caminho << computador.PastaPosta);
    return m_processo.waitForStarted(30000);
}

bool TOutraEstacao::Espera(const QString& arquivo, int limiteMs)
{
    return EsperaArquivo(m_pasta.filePath(arquivo), limiteMs, &m_processo);
}

void TOutraEstacao::Avisa(const QString& arquivo, const QByteArray& conteudo)
{
    CriaArquivo(m_pasta.filePath(arquivo), conteudo);
}

bool TOutraEstacao::Termina(QByteArray& saida, int limiteMs)
{
    // The state is checked first because waitForFinished returns false for a process that has
    // already ended.
    const bool terminou = m_processo.state() == QProcess::NotRunning || m_processo.waitForFinished(limiteMs);
    saida = m_processo.readAll();
    return terminou && m_processo.exitStatus() == QProcess::NormalExit && m_processo.exitCode() == 0;
}

QByteArray TOutraEstacao::Le(const QString& arquivo) const
{
    QFile f(m_pasta.filePath(arquivo));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool TOutraEstacao::EhFilho()
{
    return !PastaDoFilho().isEmpty();
}

bool TOutraEstacao::ConectaComoFilho()
{
    if (!ConectaBancoComoFilho()) return false;
    IniciaConfig();
    Config->SetUsuarioID(1);
    return true;
}

bool TOutraEstacao::ConectaBancoComoFilho()
{
    if (!EhFilho()) return false;
    TParametrosConexao p;
    p.Tipo = TTipoConexao::tcRedeLinux;
    // Loopback also works from the "other computer", since its unshare options do not separate the
    // network.
    p.Servidor = QStringLiteral("127.0.0.1");
    p.Porta = Inteiro("PORTA");
    p.LocalBanco = Variavel("BANCO");
    p.Usuario = Variavel("USUARIO");
    p.Senha = Variavel("SENHA");
    DefineParametrosConexao(p);
    return true;
}

void TOutraEstacao::Desconecta()
{
    // Undone in the reverse order of ConectaComoFilho: the configuration goes first, then the
    // connection parameters.
    Config.reset();
    DefineParametrosConexao(std::nullopt);
}

QString TOutraEstacao::Variavel(const char* nome)
{
    return qEnvironmentVariable(NomeVariavel(QString::fromLatin1(nome)).toLatin1().constData());
}

// A missing variable or text that is not a number gives 0.
int TOutraEstacao::Inteiro(const char* nome)
{
    return Variavel(nome).toInt();
}

// Call only in a child: without the folder variable the path would start at the filesystem root.
void TOutraEstacao::AvisaPai(const QString& arquivo, const QByteArray& conteudo)
{
    CriaArquivo(PastaDoFilho() + QLatin1Char('/') + arquivo, conteudo);
}

bool TOutraEstacao::EsperaPai(const QString& arquivo, int limiteMs)
{
    return EsperaArquivo(PastaDoFilho() + QLatin1Char('/') + arquivo, limiteMs);
}

bool TOutraEstacao::EsperaArquivo(const QString& caminho, int limiteMs, QProcess* filho)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!QFile::exists(caminho)) {
        // Checked after the file test, so even a limit of 0 looks once.
        if (relogio.elapsed() > limiteMs) return false;
        if (filho && filho->state() == QProcess::NotRunning) return QFile::exists(caminho);
        QThread::msleep(10);
    }
    return true;
}

// The content is written and closed under the .tmp name before the rename, so a waiter that sees
// the final name can read the whole content. QFile::rename does not replace an existing file, so
// each signal needs its own name within a folder.
void TOutraEstacao::CriaArquivo(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho + QStringLiteral(".tmp"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(conteudo);
        f.close();
        QFile::rename(caminho + QStringLiteral(".tmp"), caminho);
    }
}
