// Reinício com usuário logado: o processo novo não herda arquivos nem
// soquetes deste, e abre o mesmo banco embarcado até a tela de login.
#include "data/QuorCore.h"
#include "app/view.login.h"
#include "data/QuorDB.h"
#include "platform/Processos.h"
#include "tests/support/BancoTeste.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace reinicio_test {

namespace {

const char* const VarBanco = "BALVEX_TESTE_FILHO_BANCO";
const char* const VarPasta = "BALVEX_TESTE_FILHO_PASTA";
const char* const VarSaida = "BALVEX_TESTE_FILHO_SAIDA";

// Alvos dos descritores abertos de um processo (/proc/<pid>/fd).
QStringList AlvosDosDescritores(const QString& pastaFd)
{
    QStringList alvos;
    for (const QFileInfo& f : QDir(pastaFd).entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
        alvos << f.symLinkTarget();
    return alvos;
}

// Espera o arquivo aparecer com conteúdo (o filho grava no fim).
QByteArray EsperaArquivo(const QString& caminho, int segundos)
{
    for (int i = 0; i < segundos * 10; ++i) {
        QFile f(caminho);
        if (f.exists() && f.open(QIODevice::ReadOnly)) {
            const QByteArray dados = f.readAll();
            if (dados.endsWith('\n')) return dados;
        }
        usleep(100 * 1000);
    }
    return {};
}

} // namespace

TEST(Reinicio, FilhoNaoHerdaOsArquivosDoPrograma)
{
    TPastaTemporaria pasta;
    // Um arquivo aberto sem O_CLOEXEC, como o banco embarcado abre os seus.
    const QString nosso = pasta.Arquivo(QStringLiteral("aberto.dat"));
    const int fd = ::open(QFile::encodeName(nosso).constData(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    const QString saida = pasta.Arquivo(QStringLiteral("fds.txt"));
    int64_t pid = 0;
    ASSERT_TRUE(IniciaDesanexado(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"), QStringLiteral("ls -l /proc/$$/fd > \"$0.tmp\"; mv \"$0.tmp\" \"$0\""),
                                  saida},
                                 pasta.Caminho(), &pid));
    EXPECT_GT(pid, 0);
    EsperaProcesso(pid, 20000);
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "o filho não gravou a lista";
    const QString lista = QString::fromLocal8Bit(f.readAll());
    ::close(fd);
    EXPECT_FALSE(lista.contains(nosso)) << lista.toStdString();
    // Só a entrada, a saída e a saída de erro passam (e o que o shell abriu).
    EXPECT_TRUE(lista.contains(QStringLiteral(" 0 -> "))) << lista.toStdString();
}

TEST(Reinicio, ProgramaInexistenteNaoInicia)
{
    EXPECT_FALSE(IniciaDesanexado(QStringLiteral("/nao/existe/balvex"), {}, QString()));
    TPastaTemporaria pasta;
    pasta.Grava(QStringLiteral("nao_executa"), "#!/nao/existe/interpretador\n");
    QFile::setPermissions(pasta.Arquivo(QStringLiteral("nao_executa")), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(IniciaDesanexado(pasta.Arquivo(QStringLiteral("nao_executa")), {}, QString()))
        << "o exec falhou no filho: a chamada diz que não iniciou";
}

// O processo reiniciado (rodado pelo teste abaixo como filho): abre o banco
// que o anterior usava e mostra a tela de login com os usuários dele.
TEST(Reinicio, ProcessoReiniciadoAbreOBanco)
{
    const QString banco = qEnvironmentVariable(VarBanco);
    if (banco.isEmpty()) GTEST_SKIP() << "só roda como o processo filho do teste de reinício";
    const QString saida = qEnvironmentVariable(VarSaida);
    DefinePastaPrograma(qEnvironmentVariable(VarPasta));
    // Antes de tocar no banco: nenhum descritor do arquivo veio do anterior.
    int herdados = 0;
    for (const QString& alvo : AlvosDosDescritores(QStringLiteral("/proc/self/fd")))
        if (alvo == banco) ++herdados;
    QString resultado;
    try {
        TParametrosConexao p;
        p.Tipo = TTipoConexao::tcEmbarcado;
        p.LocalBanco = banco;
        p.Usuario = QStringLiteral("SYSDBA");
        DefineParametrosConexao(p);
        IniciaQuor();
        IniciaConfig();
        {
            TLoginView login;
            login.Iniciar();
            resultado = QStringLiteral("login %1").arg(login.ComboBoxUsuario->count());
        }
        resultado += QStringLiteral(" herdados %1").arg(herdados);
        LiberaConexoesBanco();
        FinalizaQuorCore();
        DefineParametrosConexao(std::nullopt);
    } catch (const std::exception& e) {
        resultado = QStringLiteral("erro ") + TextoErro(e).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    QFile f(saida + QStringLiteral(".tmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(resultado.toUtf8() + '\n');
    f.close();
    QFile::rename(saida + QStringLiteral(".tmp"), saida);
}

class ReinicioLogado : public TesteComSchema {};

TEST_F(ReinicioLogado, ProcessoNovoAbreOMesmoBancoEChegaAoLogin)
{
    IniciaQuor();
    // Usuário logado: o programa tem o banco aberto.
    {
        TQuorDB db;
        db.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM USUARIOS"));
        ASSERT_FALSE(db.Query.Eof());
    }
    const QString saida = pasta.Arquivo(QStringLiteral("filho.txt"));
    qputenv(VarBanco, banco.Caminho().toLocal8Bit());
    qputenv(VarPasta, pasta.Caminho().toLocal8Bit());
    qputenv(VarSaida, saida.toLocal8Bit());
    // O que a janela faz antes de reiniciar: solta os anexos do banco.
    LiberaConexoesBanco();
    int64_t pid = 0;
    const bool iniciou = IniciaDesanexado(QCoreApplication::applicationFilePath(),
                                          {QStringLiteral("--gtest_filter=Reinicio.ProcessoReiniciadoAbreOBanco"),
                                           QStringLiteral("--velmarde-reinicio=%1").arg(IdProcessoAtual())},
                                          pasta.Caminho(), &pid);
    qunsetenv(VarBanco);
    qunsetenv(VarPasta);
    qunsetenv(VarSaida);
    ASSERT_TRUE(iniciou);
    const QByteArray resposta = EsperaArquivo(saida, 120);
    EsperaProcesso(pid, 10000);
    EXPECT_EQ(resposta.trimmed(), QByteArray("login 1 herdados 0")) << resposta.toStdString();
    Tools.reset();
}

}  // namespace reinicio_test
