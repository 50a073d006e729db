/*
 * Finds the Firebird client, its tools and the OpenSSL libraries on a Linux machine.
 * NovoFirebirdFiles gives the object for a connection type, from the replacement factory when one
 * is set, else one that searches the system folders. Caminho sends each kind of file to one of
 * three searches (libraries, tools, installation roots), which return the first match or an empty
 * text. Presence, the missing list and completeness all rest on Caminho, so they search again on
 * each call and keep no result. The factory is shared by the whole process and is read and changed
 * under a mutex.
 */
#include "platform/ArquivosFirebird.h"

#include "platform/PastaPrograma.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <dlfcn.h>

namespace {

bool Arquivo(const QString& caminho)
{
    // QFileInfo follows links: a link such as libfbclient.so.2 counts when its target is a file,
    // and a broken link does not exist here.
    const QFileInfo fi(caminho);
    return fi.exists() && fi.isFile();
}

bool ArquivoExecutavel(const QString& caminho)
{
    const QFileInfo fi(caminho);
    return fi.exists() && fi.isFile() && fi.isExecutable();
}

// Arquivo da biblioteca em que está o símbolo já carregado, ou vazio.
QString BibliotecaDoSimbolo(const void* simbolo)
{
    if (!simbolo) return QString();
    // dladdr tells which loaded file holds the address. The name is then checked on disk, and if
    // it leads to no file the result is empty and the caller goes on to its folder search.
    Dl_info info{};
    if (dladdr(simbolo, &info) == 0 || !info.dli_fname) return QString();
    const QString caminho = QString::fromLocal8Bit(info.dli_fname);
    return Arquivo(caminho) ? QFileInfo(caminho).absoluteFilePath() : QString();
}

// Pastas de bibliotecas com o triplo do Debian (x86_64-linux-gnu, ...).
QStringList PastasMultiarch(const QString& raiz)
{
    QStringList pastas;
    const QDir dir(raiz);
    // The last * also lets in names with an ABI suffix, such as arm-linux-gnueabihf.
    for (const QString& nome : dir.entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        pastas << dir.filePath(nome);
    }
    return pastas;
}

// Instalações do Firebird abaixo de uma pasta "firebird" (uma por versão).
void AcrescentaInstalacoes(const QString& pastaFirebird, QStringList& saida)
{
    QDir dir(pastaFirebird);
    if (!dir.exists()) return;
    // Reverse order by name puts 4.0 before 3.0, so the search meets the higher one first. Only
    // names that start with a digit count as versions, and the base folder goes last, for an
    // installation without a version level.
    QStringList versoes = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& v : versoes) {
        if (!v.isEmpty() && v[0].isDigit()) saida << dir.filePath(v);
    }
    saida << dir.absolutePath();
}

} // namespace

QString NomeRecurso(TArquivoExterno arquivo)
{
    switch (arquivo) {
    case TArquivoExterno::ClienteFirebird: return QStringLiteral("fbclient");
    case TArquivoExterno::MensagensFirebird: return QStringLiteral("firebird");
    case TArquivoExterno::Gbak: return QStringLiteral("gbak");
    case TArquivoExterno::Gfix: return QStringLiteral("gfix");
    case TArquivoExterno::Isql: return QStringLiteral("isql");
    case TArquivoExterno::MotorEmbarcado: return QStringLiteral("engine");
    case TArquivoExterno::BibliotecaCrypto: return QStringLiteral("libcrypto-1_1");
    case TArquivoExterno::BibliotecaSsl: return QStringLiteral("libssl-1_1");
    }
    return QString();
}

QList<TArquivoExterno> ArquivosDaPartida()
{
    // This list does not depend on the connection type and leaves out the embedded engine, which
    // only Necessarios() asks for, with type 0.
    return {TArquivoExterno::ClienteFirebird, TArquivoExterno::MensagensFirebird, TArquivoExterno::Gbak,
            TArquivoExterno::Gfix, TArquivoExterno::Isql, TArquivoExterno::BibliotecaCrypto,
            TArquivoExterno::BibliotecaSsl};
}

QList<TArquivoExterno> IFirebirdFiles::Faltando() const
{
    QList<TArquivoExterno> faltam;
    for (TArquivoExterno a : Necessarios()) {
        if (!Presente(a)) faltam << a;
    }
    return faltam;
}

bool IFirebirdFiles::Completo() const
{
    const int tipo = TipoConexao();
    // The range test is needed because an unknown type requires no files: with type 7, Faltando()
    // is empty and would pass for complete.
    return tipo >= 0 && tipo <= 3 && Faltando().isEmpty();
}

TPastasFirebird TPastasFirebird::DoSistema()
{
    TPastasFirebird p;
    p.programa = PastaPrograma();

    QStringList libs;
    libs << PastasMultiarch(QStringLiteral("/usr/lib")) << PastasMultiarch(QStringLiteral("/lib"))
         << QStringLiteral("/usr/lib64") << QStringLiteral("/usr/lib") << QStringLiteral("/usr/local/lib")
         << QStringLiteral("/lib64") << QStringLiteral("/lib");
    p.bibliotecas = libs;

    QStringList fb;
    const QString variavel = qEnvironmentVariable("FIREBIRD");
    // The FIREBIRD variable goes ahead of the roots found below, so its installation wins over
    // them.
    if (!variavel.isEmpty()) fb << variavel;
    for (const QString& lib : PastasMultiarch(QStringLiteral("/usr/lib"))) {
        AcrescentaInstalacoes(lib + QStringLiteral("/firebird"), fb);
    }
    AcrescentaInstalacoes(QStringLiteral("/usr/lib64/firebird"), fb);
    AcrescentaInstalacoes(QStringLiteral("/usr/lib/firebird"), fb);
    fb << QStringLiteral("/opt/firebird");
    p.firebird = fb;

    p.bibliotecasCarregadas = true;
    // The list executaveis stays empty here, so the tools come from the program folder, then the
    // PATH, then bin/ of the Firebird roots.
    p.usarPath = true;
    return p;
}

TFirebirdFilesLinux::TFirebirdFilesLinux(int tipoConexao, TPastasFirebird pastas)
    : m_tipo(tipoConexao), m_pastas(std::move(pastas))
{
}

QList<TArquivoExterno> TFirebirdFilesLinux::Necessarios() const
{
    using A = TArquivoExterno;
    switch (m_tipo) {
    case 0: // embarcado: o motor roda dentro do programa, que também cria e copia o banco
        return {A::ClienteFirebird, A::MensagensFirebird, A::MotorEmbarcado, A::Gbak, A::Gfix, A::Isql};
    case 1: // servidor instalado nesta máquina
        return {A::ClienteFirebird, A::MensagensFirebird, A::Gbak, A::Gfix, A::Isql};
    case 2:
    case 3: // banco em outra máquina: só o cliente
        return {A::ClienteFirebird, A::MensagensFirebird};
    default:
        return {};
    }
}

QString TFirebirdFilesLinux::Biblioteca(const QStringList& nomes, const void* simboloCarregado) const
{
    for (const QString& nome : nomes) {
        const QString c = QDir(m_pastas.programa).filePath(nome);
        // An empty folder must be skipped: QDir("") means the current directory, and a file lying
        // there would be taken as the program's own.
        if (!m_pastas.programa.isEmpty() && Arquivo(c)) return c;
    }
    if (m_pastas.bibliotecasCarregadas) {
        // The library already loaded in the process comes before the folder search, so the path
        // given is that of the copy in use, even when another one is installed.
        const QString carregada = BibliotecaDoSimbolo(simboloCarregado);
        if (!carregada.isEmpty()) return carregada;
    }
    // The folder weighs more than the name: libcrypto.so.1.1 in the first folder wins over
    // libcrypto.so.3 in the second. The order of the names only decides within one folder.
    for (const QString& pasta : m_pastas.bibliotecas) {
        for (const QString& nome : nomes) {
            const QString c = QDir(pasta).filePath(nome);
            if (Arquivo(c)) return c;
        }
    }
    return QString();
}

QString TFirebirdFilesLinux::NaInstalacao(const QStringList& relativos) const
{
    QStringList raizes;
    if (!m_pastas.programa.isEmpty()) raizes << m_pastas.programa;
    raizes << m_pastas.firebird;
    // The root decides before the file name here too: with only libEngine12.so in the first root
    // and libEngine13.so in the second, the result is the 12.
    for (const QString& raiz : raizes) {
        for (const QString& rel : relativos) {
            const QString c = QDir(raiz).filePath(rel);
            if (Arquivo(c)) return c;
        }
    }
    return QString();
}

QString TFirebirdFilesLinux::Executavel(const QStringList& nomesPrograma, const QStringList& nomesPath,
                                        const QStringList& nomesFirebird) const
{
    if (!m_pastas.programa.isEmpty()) {
        for (const QString& nome : nomesPrograma) {
            const QString c = QDir(m_pastas.programa).filePath(nome);
            if (ArquivoExecutavel(c)) return c;
        }
    }
    // Here the name is the outer loop: each name is tried in the given folders and then in the
    // PATH before the next name gets its turn.
    for (const QString& nome : nomesPath) {
        for (const QString& pasta : m_pastas.executaveis) {
            const QString c = QDir(pasta).filePath(nome);
            if (ArquivoExecutavel(c)) return c;
        }
        if (m_pastas.usarPath) {
            const QString c = QStandardPaths::findExecutable(nome);
            if (!c.isEmpty()) return c;
        }
    }
    // Instalações fora do PATH (/opt/firebird/bin): aí o isql tem o nome original.
    for (const QString& raiz : m_pastas.firebird) {
        for (const QString& nome : nomesFirebird) {
            const QString c = QDir(raiz).filePath(QStringLiteral("bin/") + nome);
            if (ArquivoExecutavel(c)) return c;
        }
    }
    return QString();
}

QString TFirebirdFilesLinux::Caminho(TArquivoExterno arquivo) const
{
    switch (arquivo) {
    case TArquivoExterno::ClienteFirebird: {
        QStringList nomes{QStringLiteral("libfbclient.so.2"), QStringLiteral("libfbclient.so")};
        // The symbol is looked up by name at run time, so this code does not need to be linked to
        // the Firebird client. When no loaded library exports it, dlsym gives null, which
        // BibliotecaDoSimbolo turns into an empty path.
        QString c = Biblioteca(nomes, dlsym(RTLD_DEFAULT, "isc_attach_database"));
        // Covers an installation that keeps the client in its own lib/ folder, such as
        // /opt/firebird, outside the system library folders.
        if (c.isEmpty()) c = NaInstalacao({QStringLiteral("lib/libfbclient.so.2"), QStringLiteral("lib/libfbclient.so")});
        return c;
    }
    case TArquivoExterno::MensagensFirebird:
        return NaInstalacao({QStringLiteral("firebird.msg")});
    case TArquivoExterno::Gbak:
        return Executavel({QStringLiteral("gbak")}, {QStringLiteral("gbak")}, {QStringLiteral("gbak")});
    case TArquivoExterno::Gfix:
        return Executavel({QStringLiteral("gfix")}, {QStringLiteral("gfix")}, {QStringLiteral("gfix")});
    case TArquivoExterno::Isql:
        // No PATH, "isql" sozinho pode ser o do unixODBC: só o isql-fb do Debian.
        return Executavel({QStringLiteral("isql-fb"), QStringLiteral("isql")}, {QStringLiteral("isql-fb")},
                          {QStringLiteral("isql")});
    case TArquivoExterno::MotorEmbarcado:
        return NaInstalacao({QStringLiteral("plugins/libEngine13.so"), QStringLiteral("plugins/libEngine12.so")});
    case TArquivoExterno::BibliotecaCrypto:
        // Unlike the Firebird client, OpenSSL is linked to the program, so the address of one of
        // its functions is enough to find the loaded file.
        return Biblioteca({QStringLiteral("libcrypto.so.3"), QStringLiteral("libcrypto.so.1.1")},
                          reinterpret_cast<const void*>(&OpenSSL_version));
    case TArquivoExterno::BibliotecaSsl:
        return Biblioteca({QStringLiteral("libssl.so.3"), QStringLiteral("libssl.so.1.1")},
                          reinterpret_cast<const void*>(&SSL_CTX_new));
    }
    return QString();
}

namespace {
QMutex g_travaFabrica;
TFabricaFirebirdFiles g_fabrica;
} // namespace

void DefineFabricaFirebirdFiles(TFabricaFirebirdFiles fabrica)
{
    QMutexLocker trava(&g_travaFabrica);
    g_fabrica = std::move(fabrica);
}

std::shared_ptr<IFirebirdFiles> NovoFirebirdFiles(int tipoConexao)
{
    TFabricaFirebirdFiles fabrica;
    {
        // The factory is copied under the lock and called after it is released. A factory that
        // itself calls DefineFabricaFirebirdFiles would otherwise block on this mutex, which is
        // not recursive.
        QMutexLocker trava(&g_travaFabrica);
        fabrica = g_fabrica;
    }
    if (fabrica) return fabrica(tipoConexao);
    return std::make_shared<TFirebirdFilesLinux>(tipoConexao, TPastasFirebird::DoSistema());
}
