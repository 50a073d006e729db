/*
 * Gives a process an exclusive hold on a lock file and shares that hold among its callers. Pega
 * looks in the table g_travas first, then opens the file and retries the system lock until it
 * succeeds, time runs out or the caller gives up. The mutex guards the table and is released only
 * while sleeping between attempts.
 */
#include "platform/TravaPasta.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <map>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// As travas que este processo tem, por arquivo.
QMutex g_travaTabela;
// Weak pointers keep the table from holding a lock alive: it ends with the last copy held by a
// caller.
std::map<QString, std::weak_ptr<TTravaPasta>> g_travas;

constexpr int IntervaloTentativasMs = 100;

QString Normaliza(const QString& arquivo)
{
    const QFileInfo fi(arquivo);
    // Only the folder is resolved, since the lock file may not exist yet; two paths to one folder
    // through a symbolic link then give the same key.
    const QString pasta = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((pasta.isEmpty() ? fi.absolutePath() : pasta) + QLatin1Char('/') + fi.fileName());
}

// Abre o arquivo de trava; -1 e o motivo em erro quando não abriu.
intptr_t Abre(const QString& arquivo, QString& erro)
{
#ifdef _WIN32
    // Full sharing lets other processes open the file too, so a dispute shows up in LockFileEx and
    // not as a failure to open.
    HANDLE h = ::CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(arquivo).utf16()),
                             GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        erro = QStringLiteral("erro %1 do Windows").arg(::GetLastError());
        return -1;
    }
    return reinterpret_cast<intptr_t>(h);
#else
    const int fd = ::open(QFile::encodeName(arquivo).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) erro = QString::fromLocal8Bit(std::strerror(errno));
    return fd;
#endif
}

void Fecha(intptr_t descritor)
{
#ifdef _WIN32
    ::CloseHandle(reinterpret_cast<HANDLE>(descritor));
#else
    ::close(int(descritor));
#endif
}

// Uma tentativa, sem esperar: true quando pegou.
bool Tenta(intptr_t descritor)
{
#ifdef _WIN32
    OVERLAPPED o = {};
    return ::LockFileEx(reinterpret_cast<HANDLE>(descritor), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                        MAXDWORD, MAXDWORD, &o) != 0;
#else
    // A signal can interrupt the call without meaning that the lock is taken, so EINTR tries
    // again.
    int r;
    do {
        r = ::flock(int(descritor), LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    return r == 0;
#endif
}

} // namespace

TTravaPasta::~TTravaPasta()
{
    // Fechar o arquivo solta a trava.
    if (m_descritor >= 0) Fecha(m_descritor);
}

std::shared_ptr<TTravaPasta> TTravaPasta::Pega(const QString& arquivo, int esperaMs,
                                               const std::function<bool()>& desistir, QString* erro)
{
    if (erro) erro->clear();
    const QString chave = Normaliza(arquivo);
    QMutexLocker trava(&g_travaTabela);
    if (auto existente = g_travas[chave].lock()) return existente;

    QString motivo;
    const intptr_t descritor = Abre(chave, motivo);
    if (descritor < 0) {
        if (erro) *erro = motivo;
        return nullptr;
    }
    QElapsedTimer relogio;
    relogio.start();
    while (!Tenta(descritor)) {
        // Tested after a failed attempt, so esperaMs 0 still tries once; erro stays empty here.
        if (relogio.elapsed() >= esperaMs || (desistir && desistir())) {
            Fecha(descritor);
            return nullptr;
        }
        // Outro processo tem a trava: espera fora da tabela deste processo.
        trava.unlock();
        QThread::msleep(IntervaloTentativasMs);
        trava.relock();
        // Another thread may have got the lock during the sleep. Without this check, this one
        // would keep competing with its own process through a second descriptor.
        if (auto existente = g_travas[chave].lock()) {
            Fecha(descritor);
            return existente;
        }
    }
    std::shared_ptr<TTravaPasta> nova(new TTravaPasta(chave));
    nova->m_descritor = descritor;
    g_travas[chave] = nova;
    return nova;
}
