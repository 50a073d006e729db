#include "platform/Processos.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <vector>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool IdValido(int64_t pid)
{
    return pid > 0 && pid <= INT_MAX;
}

// Estado do processo em /proc/<pid>/stat: 'Z' (terminado, não recolhido) e
// 'X' contam como terminado. Sem /proc, responde que está vivo.
bool JaTerminou(int64_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray linha = f.readAll();
    // "pid (nome) E ..." — o nome pode ter parênteses: o estado vem depois do último.
    const qsizetype fecha = linha.lastIndexOf(')');
    if (fecha < 0 || fecha + 2 >= linha.size()) return false;
    const char estado = linha.at(fecha + 2);
    return estado == 'Z' || estado == 'X';
}

bool VivoPorKill(int64_t pid)
{
    if (::kill(pid_t(pid), 0) == 0) return !JaTerminou(pid);
    // EPERM: existe, mas é de outro usuário.
    return errno == EPERM && !JaTerminou(pid);
}

// Lê exatamente n bytes (false no fim do canal antes disso).
bool LeTudo(int fd, void* destino, size_t n)
{
    auto* p = static_cast<char*>(destino);
    size_t lidos = 0;
    while (lidos < n) {
        const ssize_t r = ::read(fd, p + lidos, n - lidos);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        lidos += size_t(r);
    }
    return true;
}

int AbrePidfd(int64_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

int64_t IdProcessoAtual()
{
    return int64_t(::getpid());
}

bool IniciaDesanexado(const QString& programa, const QStringList& argumentos, const QString& pastaTrabalho,
                      int64_t* pid)
{
    if (programa.isEmpty() || !QFileInfo(programa).isExecutable()) return false;

    // Tudo o que o filho usa é montado antes do fork: depois dele, no filho,
    // só chamadas seguras (o processo pode ter outras threads).
    const QByteArray caminho = QFile::encodeName(programa);
    std::vector<QByteArray> textos;
    textos.push_back(caminho);
    for (const QString& a : argumentos) textos.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& t : textos) argv.push_back(t.data());
    argv.push_back(nullptr);
    const QByteArray pasta = pastaTrabalho.isEmpty() ? QByteArray() : QFile::encodeName(pastaTrabalho);
    long maximo = ::sysconf(_SC_OPEN_MAX);
    if (maximo <= 0 || maximo > 65536) maximo = 65536;

    // Canal de volta: o intermediário manda o id do neto; o neto manda o
    // errno quando não consegue executar. O canal fecha sozinho no exec.
    int canal[2];
    if (::pipe2(canal, O_CLOEXEC) != 0) return false;

    const pid_t intermediario = ::fork();
    if (intermediario < 0) {
        ::close(canal[0]);
        ::close(canal[1]);
        return false;
    }
    if (intermediario == 0) {
        ::setsid();
        const pid_t neto = ::fork();
        if (neto == 0) {
            if (!pasta.isEmpty() && ::chdir(pasta.constData()) != 0) {
                const int e = errno;
                (void)!::write(canal[1], &e, sizeof e);
                ::_exit(127);
            }
            // O programa novo não herda arquivos nem soquetes deste processo
            // (o banco embarcado e as suas travas, conexões de rede): só a
            // entrada, a saída e a saída de erro.
            for (int fd = 3; fd < maximo; ++fd) {
                if (fd != canal[1]) ::close(fd);
            }
            sigset_t nenhum;
            sigemptyset(&nenhum);
            ::sigprocmask(SIG_SETMASK, &nenhum, nullptr);
            for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
            ::execv(caminho.constData(), argv.data());
            const int e = errno;
            (void)!::write(canal[1], &e, sizeof e);
            ::_exit(127);
        }
        const int64_t id = neto;
        (void)!::write(canal[1], &id, sizeof id);
        ::_exit(neto < 0 ? 1 : 0);
    }

    ::close(canal[1]);
    int estado = 0;
    while (::waitpid(intermediario, &estado, 0) < 0 && errno == EINTR) {
    }
    int64_t id = -1;
    bool ok = LeTudo(canal[0], &id, sizeof id) && id > 0;
    int erroExec = 0;
    if (ok && LeTudo(canal[0], &erroExec, sizeof erroExec)) ok = false; // o exec falhou
    ::close(canal[0]);
    if (ok && pid) *pid = id;
    return ok;
}

bool ProcessoExiste(int64_t pid)
{
    if (!IdValido(pid)) return false;
    return VivoPorKill(pid);
}

TEsperaProcesso EsperaProcesso(int64_t pid, int milissegundos)
{
    if (!IdValido(pid)) return TEsperaProcesso::NaoAberto;
    const int prazo = std::max(milissegundos, 0);

    const int fd = AbrePidfd(pid);
    if (fd >= 0) {
        QElapsedTimer relogio;
        relogio.start();
        TEsperaProcesso r = TEsperaProcesso::TempoEsgotado;
        for (;;) {
            const int resta = prazo - int(relogio.elapsed());
            pollfd p{fd, POLLIN, 0};
            const int n = ::poll(&p, 1, std::max(resta, 0));
            if (n > 0) {
                r = TEsperaProcesso::Terminou;
                break;
            }
            if (n < 0 && errno == EINTR && resta > 0) continue;
            break;
        }
        ::close(fd);
        return r;
    }
    if (errno == ESRCH) return TEsperaProcesso::NaoAberto;

    // Sem pidfd: consulta periódica.
    if (!VivoPorKill(pid)) return TEsperaProcesso::NaoAberto;
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < prazo) {
        QThread::msleep(ulong(std::min<qint64>(50, prazo - relogio.elapsed())));
        if (!VivoPorKill(pid)) return TEsperaProcesso::Terminou;
    }
    return VivoPorKill(pid) ? TEsperaProcesso::TempoEsgotado : TEsperaProcesso::Terminou;
}

bool TerminaProcesso(int64_t pid)
{
    if (!IdValido(pid)) return false;
    return ::kill(pid_t(pid), SIGKILL) == 0;
}

bool AbreNoProgramaPadrao(const QString& arquivoOuEndereco)
{
    const QString alvo = arquivoOuEndereco.trimmed();
    if (alvo.isEmpty()) return false;
    const QUrl url = QFileInfo::exists(alvo) ? QUrl::fromLocalFile(QFileInfo(alvo).absoluteFilePath())
                                             : QUrl::fromUserInput(alvo);
    return url.isValid() && QDesktopServices::openUrl(url);
}
