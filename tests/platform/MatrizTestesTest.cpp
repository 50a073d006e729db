// O lançador dos testes no ctest e a matriz do executável: o teste criado pela
// matriz recebe a pasta, o ambiente e as saídas do lançador; o lançador
// termina como o teste terminou (código ou sinal); morto o lançador (limite de
// tempo do ctest), o teste morre junto; sem a matriz ligada, o lançador roda o
// executável ele mesmo.
#include "tests/support/PastaTemporaria.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <signal.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace matriz_testes_test {

namespace {

constexpr const char* VarAcao = "BALVEX_MATRIZ_TESTE_ACAO";
constexpr const char* VarValor = "BALVEX_MATRIZ_TESTE_VALOR";
constexpr const char* VarArquivo = "BALVEX_MATRIZ_TESTE_ARQUIVO";

// O teste que o lançador roda nos casos abaixo; fora deles, não faz nada.
TEST(MatrizTestes, Filho)
{
    const QByteArray acao = qgetenv(VarAcao);
    if (acao.isEmpty()) GTEST_SKIP() << "só rodado pelos outros testes da matriz";
    std::printf("filho pid=%d pai=%d valor=%s pasta=%s\n", int(getpid()), int(getppid()), qgetenv(VarValor).constData(),
                QDir::currentPath().toUtf8().constData());
    std::fflush(stdout);
    if (acao == "sai") std::_Exit(3);
    if (acao == "morre") ::kill(getpid(), SIGKILL);
    if (acao == "dorme") {
        QFile f(QString::fromLocal8Bit(qgetenv(VarArquivo)));
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray::number(qint64(getpid())));
        f.close();
        // Limite de segurança, bem além do que o teste que o mata espera.
        for (int i = 0; i < 1800; ++i) QThread::msleep(100);
        std::_Exit(0);
    }
}

struct TRodada {
    QProcess::ExitStatus Status;
    int Codigo;
    qint64 Pid;
    QString Saida;
    int Filho() const { return Campo(QStringLiteral("pid")).toInt(); }
    int Pai() const { return Campo(QStringLiteral("pai")).toInt(); }
    QString Campo(const QString& nome) const
    {
        return QRegularExpression(nome + QStringLiteral("=(\\S*)")).match(Saida).captured(1);
    }
};

class MatrizTestesLancador : public ::testing::Test {
protected:
    // Cada teste com a sua matriz (o ambiente faz parte do nome dela), que sai
    // logo depois de ficar sem pedidos.
    QProcessEnvironment Ambiente(const QString& acao, bool matriz = true) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("BALVEX_MATRIZ_SERVE"));
        env.insert(QStringLiteral("BALVEX_TESTE_MATRIZ"), matriz ? QStringLiteral("1") : QStringLiteral("0"));
        env.insert(QStringLiteral("BALVEX_MATRIZ_OCIOSA_MS"), QStringLiteral("2000"));
        env.insert(QString::fromLatin1(VarAcao), acao);
        env.insert(QString::fromLatin1(VarValor), valor);
        env.insert(QString::fromLatin1(VarArquivo), pasta.filePath(QStringLiteral("pid")));
        return env;
    }

    void Inicia(QProcess& p, const QProcessEnvironment& env) const
    {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(pasta.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(BALVEX_BINARY_DIR "/balvex_lanca_teste"),
                {QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=MatrizTestes.Filho")});
    }

    TRodada Roda(const QProcessEnvironment& env) const
    {
        QProcess p;
        Inicia(p, env);
        EXPECT_TRUE(p.waitForStarted(30000));
        const qint64 pid = p.processId();
        // Limite de segurança: o filho termina logo.
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitStatus(), p.exitCode(), pid, QString::fromUtf8(p.readAll())};
    }

    QTemporaryDir pasta;
    const QString valor = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

// Quem tomou o nome da matriz (num processo filho, como outro usuário ou não):
// atende o pedido como a matriz, lendo-o inteiro, e responde "teste <pid>,
// terminou com 0". Devolve o pid do filho (0 quando não subiu).
pid_t FalsaMatriz(const QByteArray& nome, uid_t usuario, int32_t pidDoTeste)
{
    int pronto[2];
    if (::pipe(pronto) != 0) return 0;
    const pid_t filho = ::fork();
    if (filho != 0) {
        ::close(pronto[1]);
        char c = 0;
        const bool subiu = filho > 0 && ::read(pronto[0], &c, 1) == 1;
        ::close(pronto[0]);
        if (!subiu && filho > 0) {
            ::kill(filho, SIGKILL);
            ::waitpid(filho, nullptr, 0);
        }
        return subiu ? filho : 0;
    }
    // Filho: só chamadas do sistema; limite de segurança de um minuto.
    ::close(pronto[0]);
    ::alarm(60);
    if (usuario != ::getuid() && (::setgid(usuario) != 0 || ::setuid(usuario) != 0)) ::_exit(1);
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un end{};
    end.sun_family = AF_UNIX;
    std::memcpy(end.sun_path + 1, nome.constData(), size_t(nome.size()));
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&end), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + nome.size())) != 0 ||
        ::listen(s, 4) != 0)
        ::_exit(1);
    if (::write(pronto[1], "1", 1) != 1) ::_exit(1);
    const int c = ::accept(s, nullptr, nullptr);
    if (c < 0) ::_exit(1);
    uint32_t tamanho = 0;
    char controle[CMSG_SPACE(3 * sizeof(int))];
    iovec iov{&tamanho, sizeof tamanho};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = controle;
    msg.msg_controllen = sizeof controle;
    if (::recvmsg(c, &msg, 0) != ssize_t(sizeof tamanho)) ::_exit(0);
    char lixo[4096];
    for (uint32_t lido = 0; lido < tamanho;) {
        const ssize_t k = ::read(c, lixo, std::min<size_t>(sizeof lixo, tamanho - lido));
        if (k <= 0) ::_exit(0);
        lido += uint32_t(k);
    }
    const int32_t resposta[2] = {pidDoTeste > 0 ? pidDoTeste : int32_t(::getpid()), 0};
    if (::write(c, resposta, sizeof resposta) != ssize_t(sizeof resposta)) ::_exit(0);
    while (::read(c, lixo, sizeof lixo) > 0) {}
    ::_exit(0);
}

// O nome abstrato da matriz tomado por outro processo: de outro usuário, ou
// que manda um pid de teste que não é de um processo (1: o init; repassar um
// sinal a ele ou a 0 seria mandá-lo a todos). O lançador não aceita: roda o
// teste ele mesmo, e o resultado é o do teste, não o que o outro disse.
TEST_F(MatrizTestesLancador, NomeDaMatrizTomadoPorOutroNaoDizOResultado)
{
    ASSERT_TRUE(pasta.isValid());
    struct Caso {
        const char* nome;
        uid_t usuario;
        int32_t pidDoTeste; // 0: o do processo que tomou o nome
    };
    const Caso casos[] = {
        {"outro usuário", 65534, 0},
        {"pid 1 como teste", ::getuid(), 1},
    };
    int rodados = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Tomar o nome como outro usuário pede o administrador.
        if (c.usuario != ::getuid() && ::geteuid() != 0) {
            std::printf("caso \"%s\" não rodado: pede o usuário root\n", c.nome);
            continue;
        }
        ++rodados;
        const QProcessEnvironment env = Ambiente(QStringLiteral("sai"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(BALVEX_BINARY_DIR "/balvex_lanca_teste"),
                {QCoreApplication::applicationFilePath(), QStringLiteral("--nome-da-matriz")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QByteArray nome = p.readAllStandardOutput().trimmed();
        ASSERT_TRUE(nome.startsWith("balvex-matriz-")) << nome.toStdString();
        const pid_t falsa = FalsaMatriz(nome, c.usuario, c.pidDoTeste);
        ASSERT_GT(falsa, 0) << "o nome da matriz não pôde ser tomado";
        const TRodada r = Roda(env);
        ::kill(falsa, SIGKILL);
        ::waitpid(falsa, nullptr, 0);
        SCOPED_TRACE(r.Saida.toStdString());
        EXPECT_EQ(r.Status, QProcess::NormalExit);
        EXPECT_EQ(r.Codigo, 3);
        EXPECT_EQ(r.Campo(QStringLiteral("valor")), valor);
        EXPECT_EQ(r.Filho(), r.Pid);
    }
    EXPECT_GT(rodados, 0);
}

TEST_F(MatrizTestesLancador, TesteCriadoPelaMatrizComPastaAmbienteSaidaECodigoDoLancador)
{
    ASSERT_TRUE(pasta.isValid());
    const TRodada primeira = Roda(Ambiente(QStringLiteral("sai")));
    const TRodada segunda = Roda(Ambiente(QStringLiteral("sai")));
    for (const TRodada& r : {primeira, segunda}) {
        SCOPED_TRACE(r.Saida.toStdString());
        EXPECT_EQ(r.Status, QProcess::NormalExit);
        EXPECT_EQ(r.Codigo, 3);
        EXPECT_EQ(r.Campo(QStringLiteral("valor")), valor);
        EXPECT_EQ(QDir(r.Campo(QStringLiteral("pasta"))).canonicalPath(), QDir(pasta.path()).canonicalPath());
        // Criado pela matriz, não pelo lançador.
        EXPECT_NE(r.Filho(), r.Pid);
        EXPECT_NE(r.Pai(), r.Pid);
    }
    // A segunda rodada usou a matriz que a primeira subiu.
    EXPECT_EQ(primeira.Pai(), segunda.Pai());
    EXPECT_NE(primeira.Filho(), segunda.Filho());
}

TEST_F(MatrizTestesLancador, SemMatrizLigadaOLancadorViraOTeste)
{
    ASSERT_TRUE(pasta.isValid());
    const TRodada r = Roda(Ambiente(QStringLiteral("sai"), false));
    SCOPED_TRACE(r.Saida.toStdString());
    EXPECT_EQ(r.Codigo, 3);
    EXPECT_EQ(r.Campo(QStringLiteral("valor")), valor);
    EXPECT_EQ(r.Filho(), r.Pid);
}

TEST_F(MatrizTestesLancador, TesteQueCaiDerrubaOLancadorComOMesmoSinal)
{
    ASSERT_TRUE(pasta.isValid());
    const TRodada r = Roda(Ambiente(QStringLiteral("morre")));
    SCOPED_TRACE(r.Saida.toStdString());
    EXPECT_NE(r.Filho(), r.Pid);
    EXPECT_EQ(r.Status, QProcess::CrashExit);
}

TEST_F(MatrizTestesLancador, LancadorMortoLevaOTesteJunto)
{
    ASSERT_TRUE(pasta.isValid());
    QProcess p;
    Inicia(p, Ambiente(QStringLiteral("dorme")));
    ASSERT_TRUE(p.waitForStarted(30000));
    // O filho grava o pid quando já está rodando (limite de segurança).
    const QString arquivo = pasta.filePath(QStringLiteral("pid"));
    for (int i = 0; i < 600 && QFile(arquivo).size() == 0; ++i) QThread::msleep(50);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t filho = pid_t(f.readAll().toLongLong());
    ASSERT_GT(filho, 0);
    ASSERT_NE(qint64(filho), p.processId());
    ASSERT_EQ(::kill(filho, 0), 0);

    // Como o ctest no limite de tempo.
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(30000));
    // A matriz recolhe o filho morto; limite de segurança de um minuto.
    bool foi = false;
    for (int i = 0; i < 1200 && !foi; ++i) {
        foi = ::kill(filho, 0) != 0;
        if (!foi) QThread::msleep(50);
    }
    EXPECT_TRUE(foi) << "o teste " << filho << " continuou rodando sem o lançador";
}

} // namespace

} // namespace matriz_testes_test
