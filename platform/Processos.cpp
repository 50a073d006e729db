#include "platform/Processos.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <poll.h>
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
    qint64 id = 0;
    const bool ok = QProcess::startDetached(programa, argumentos, pastaTrabalho, &id);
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
