/*
 * Runs a private Firebird server process and checks that the one answering on its port is its own.
 * Inicia builds a temporary root, creates the security database with isql before any server runs,
 * then repeats Configura and Parte, up to three times, until the port accepts this run's password.
 * Parte reads the port, password and folder that the earlier steps left in the object, so that
 * order matters. The functions at the end keep one instance for a whole test suite behind a mutex
 * and count the TCP answers this process has received.
 */
#include "tests/support/ServidorFirebird.h"
#include "tests/support/ProcessoFilho.h"

#include "data/FirebirdCliente.h"
#include "data/FirebirdStatus.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cstdlib>
#include <mutex>

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>

#include <arpa/inet.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace {

// The given folders are searched before PATH, so a copy there wins; /usr/sbin, for one, is often
// not in an ordinary user's PATH. An empty result means no name was found in either place.
QString AchaPrograma(const QStringList& nomes, const QStringList& pastas)
{
    for (const QString& nome : nomes) {
        QString p = QStandardPaths::findExecutable(nome, pastas);
        if (!p.isEmpty()) return p;
        p = QStandardPaths::findExecutable(nome);
        if (!p.isEmpty()) return p;
    }
    return {};
}

// Listening on port 0 makes the system pick a free one. The result is 0 when even that fails, and
// Configura turns it into an error.
int PortaLivre()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0)) return 0;
    const int porta = s.serverPort();
    s.close();
    return porta;
}

// Quem atende na porta: o servidor desta execução aceita o SYSDBA com a
// senha sorteada para ela; o de outro processo de teste que pegou a mesma
// porta recusa o usuário.
enum class TQuemAtende { Este, Outro, NaoSeSabe };

// Attaches to the service manager as SYSDBA. Only a login error proves that somebody else
// answered; other errors, such as a server still coming up, give NaoSeSabe, and Parte goes on
// polling.
TQuemAtende QuemAtende(int porta, const QString& senha)
{
    using namespace Firebird;
    const QByteArray servico = "127.0.0.1/" + QByteArray::number(porta) + ":service_mgr";
    const QByteArray chave = senha.toUtf8();
    TStatusFirebird st;
    IXpbBuilder* spb = UtilFirebird()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
    if (st.Erro()) return TQuemAtende::NaoSeSabe;
    spb->insertString(&st, isc_spb_user_name, "SYSDBA");
    spb->insertString(&st, isc_spb_password, chave.constData());
    IService* svc = MasterFirebird()->getDispatcher()->attachServiceManager(
        &st, servico.constData(), spb->getBufferLength(&st), spb->getBuffer(&st));
    TQuemAtende quem = TQuemAtende::Este;
    if (st.Erro()) {
        const intptr_t* v = (&st)->getErrors();
        // The status vector starts with a tag followed by its value, so v[1] is an error code only
        // when v[0] is isc_arg_gds.
        quem = v[0] == isc_arg_gds && v[1] == isc_login ? TQuemAtende::Outro : TQuemAtende::NaoSeSabe;
    }
    spb->dispose();
    if (svc) {
        TStatusFirebird fim;
        svc->detach(&fim);
        // A successful detach already releases the interface; releasing it again is right only
        // when detach failed.
        if (fim.Erro()) svc->release();
    }
    return quem;
}

// Truncating matters on a retry: Configura writes the same files again, and nothing of the
// previous port may remain.
bool GravaArquivo(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(conteudo) == conteudo.size();
}

} // namespace

// Para runs before the members are destroyed, so the server has been stopped by the time m_pasta
// removes the folder holding its files.
TServidorFirebird::~TServidorFirebird()
{
    Para();
}

QString TServidorFirebird::PastaDados() const
{
    return m_pasta ? m_pasta->filePath(QStringLiteral("dados")) : QString();
}

// Works after Inicia has created the folder. Configura empties databases.conf and a new Inicia
// uses a new folder, so aliases do not carry over to another start.
bool TServidorFirebird::DefineApelido(const QString& apelido, const QString& arquivo)
{
    if (!m_pasta) return false;
    QFile f(m_pasta->filePath(QStringLiteral("raiz/databases.conf")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    // Read before the write, which changes the date itself. Earlier calls may have left it ahead
    // of the clock: with the clock at 100 and the file at 100 the new date is 101, and a second
    // call in that same second reads 101 and sets 102.
    const QDateTime antes = QFileInfo(f.fileName()).lastModified();
    const QByteArray linha = (apelido + QStringLiteral(" = ") + arquivo).toUtf8() + '\n';
    // The flush has to come before setFileTime: data still in the buffer would be written on close
    // and put the current time back.
    if (f.write(linha) != linha.size() || !f.flush()) return false;
    // O servidor relê o arquivo quando a data dele muda, em segundos: duas
    // gravações no mesmo segundo deixariam o apelido novo de fora.
    const qint64 segundos = std::max(antes.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch()) + 1;
    return f.setFileTime(QDateTime::fromSecsSinceEpoch(segundos), QFileDevice::FileModificationTime);
}

bool TServidorFirebird::Ativo() const
{
    return m_processo && m_processo->state() == QProcess::Running;
}

bool TServidorFirebird::Inicia(QString& erro, int portaInicial)
{
    const QStringList pastasServidor = {QStringLiteral("/usr/sbin"), QStringLiteral("/opt/firebird/bin"),
                                        QStringLiteral("/usr/local/sbin")};
    const QString binario = AchaPrograma({QStringLiteral("firebird")}, pastasServidor);
    if (binario.isEmpty()) {
        erro = QStringLiteral("binário do servidor Firebird (pacote firebird3.0-server) não encontrado");
        return false;
    }
    const QString isql = AchaPrograma({QStringLiteral("isql-fb")}, {QStringLiteral("/usr/bin"), QStringLiteral("/opt/firebird/bin")});
    if (isql.isEmpty()) {
        erro = QStringLiteral("isql-fb (pacote firebird3.0-utils) não encontrado");
        return false;
    }
    // The client library's root shows where the installed plugins and messages are; the links made
    // below point there.
    const QString raizCliente = QString::fromUtf8(MasterFirebird()->getConfigManager()->getRootDirectory());
    m_pasta = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/balvex-fbserv-XXXXXX"));
    if (!m_pasta->isValid()) {
        erro = QStringLiteral("não foi possível criar a pasta do servidor");
        return false;
    }
    const QString raiz = m_pasta->filePath(QStringLiteral("raiz"));
    const QString travas = m_pasta->filePath(QStringLiteral("travas"));
    const QString seguranca = m_pasta->filePath(QStringLiteral("security3.fdb"));
    QDir().mkpath(raiz);
    QDir().mkpath(travas);
    QDir().mkpath(PastaDados());
    // A raiz própria usa os plugins, mensagens e conjuntos de caracteres instalados.
    for (const char* item : {"plugins", "intl", "firebird.msg", "plugins.conf", "UDF"}) {
        // Items absent from this installation are skipped, so a missing UDF folder, for example,
        // does not stop the start.
        const QString origem = raizCliente + QLatin1Char('/') + QLatin1String(item);
        if (QFileInfo::exists(origem)) QFile::link(origem, raiz + QLatin1Char('/') + QLatin1String(item));
    }
    // A porta livre é sorteada pelo sistema e solta antes de o servidor a
    // abrir: outro processo de teste pode pegá-la nesse meio-tempo. O
    // servidor que termina ao iniciar tenta de novo com outra porta.
    if (!Configura(raiz, seguranca, portaInicial, erro)) return false;
    // Both isql and the server get this environment. FIREBIRD points them to the firebird.conf
    // just written, which is why Configura comes before isql: the security database path and the
    // Srp user manager are read from there. ISC_USER and ISC_PASSWORD are removed because the
    // client library would take them as default credentials.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("FIREBIRD"), raiz);
    ambiente.insert(QStringLiteral("FIREBIRD_LOCK"), travas);
    ambiente.remove(QStringLiteral("ISC_USER"));
    ambiente.remove(QStringLiteral("ISC_PASSWORD"));

    // Base de segurança com o SYSDBA e uma senha sorteada para esta execução.
    m_senha = QStringLiteral("T") + QString::number(QRandomGenerator::global()->bounded(10000000, 99999999));
    // The path has no host, so isql opens the database embedded, with no server running and no
    // password asked. The user is created with the Srp plugin, the same one firebird.conf names
    // for authentication, and exists only after the commit.
    const QByteArray script = "create database '" + seguranca.toUtf8() + "' user 'SYSDBA';\n"
                              "create user SYSDBA password '" + m_senha.toUtf8() + "' using plugin Srp;\n"
                              "commit;\nexit;\n";
    {
        QProcess p;
        p.setProcessEnvironment(ambiente);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(isql, {QStringLiteral("-q")});
        if (!p.waitForStarted(10000)) {
            erro = QStringLiteral("isql-fb não iniciou");
            return false;
        }
        p.write(script);
        // End of input makes isql finish even if it did not get as far as the exit command.
        p.closeWriteChannel();
        // The exit code is not enough on its own: the security database file must also be there.
        if (!p.waitForFinished(30000) || p.exitCode() != 0 || !QFileInfo::exists(seguranca)) {
            erro = QStringLiteral("falha ao criar a base de segurança: ") + QString::fromUtf8(p.readAll());
            p.kill();
            p.waitForFinished(2000);
            return false;
        }
    }

    // The first attempt uses the configuration written before isql ran. Later ones pass port 0, so
    // a busy portaInicial is tried once and then replaced by a drawn port. Terminou leads to
    // another attempt, up to the third; Falhou ends at once. The security database and password
    // are the same in all attempts, and erro keeps the last reason.
    for (int tentativa = 1;; ++tentativa) {
        if (tentativa > 1 && !Configura(raiz, seguranca, 0, erro)) return false;
        const TPartida partida = Parte(binario, ambiente, erro);
        if (partida == TPartida::Aberto) return true;
        if (partida == TPartida::Falhou || tentativa == 3) {
            Para();
            return false;
        }
    }
}

bool TServidorFirebird::Configura(const QString& raiz, const QString& seguranca, int porta, QString& erro)
{
    m_porta = porta > 0 ? porta : PortaLivre();
    if (m_porta <= 0) {
        erro = QStringLiteral("nenhuma porta livre em 127.0.0.1");
        return false;
    }
    // AuthServer and UserManager must stay on the plugin used in the create user command, or the
    // login made by QuemAtende would fail.
    const QByteArray conf = "RemoteServicePort = " + QByteArray::number(m_porta) +
                            "\nRemoteBindAddress = 127.0.0.1\n"
                            "SecurityDatabase = " + seguranca.toUtf8() +
                            "\nAuthServer = Srp\nUserManager = Srp\nServerMode = Super\n";
    if (!GravaArquivo(raiz + QStringLiteral("/firebird.conf"), conf) ||
        !GravaArquivo(raiz + QStringLiteral("/databases.conf"), "\n")) {
        erro = QStringLiteral("não foi possível gravar a configuração do servidor");
        return false;
    }
    return true;
}

// Terminou means that another port may help; Falhou means that it would not. When the time runs
// out the process is still held in m_processo, and Inicia ends it through Para; the other failures
// drop it here.
TServidorFirebird::TPartida TServidorFirebird::Parte(const QString& binario, const QProcessEnvironment& ambiente,
                                                     QString& erro)
{
    m_processo = std::make_unique<QProcess>();
    m_processo->setProcessEnvironment(ambiente);
    m_processo->setProcessChannelMode(QProcess::MergedChannels);
    m_processo->setWorkingDirectory(m_pasta->path());
    // O servidor não sobrevive a quem o iniciou: o teste derrubado pelo prazo
    // do ctest, o programa de medida interrompido por um sinal ou saído no
    // meio.
    MorreComOTeste(*m_processo);
    m_processo->start(binario, {});
    if (!m_processo->waitForStarted(10000)) {
        erro = QStringLiteral("o servidor Firebird não iniciou: ") + m_processo->errorString();
        m_processo.reset();
        return TPartida::Falhou;
    }
    // Espera a porta abrir: até 60 s, que numa máquina carregada a partida
    // demora; o servidor que termina antes disso não espera mais.
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < 60000) {
        if (m_processo->state() != QProcess::Running) {
            erro = QStringLiteral("o servidor Firebird terminou ao iniciar: ") + QString::fromUtf8(m_processo->readAll());
            m_processo.reset();
            return TPartida::Terminou;
        }
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(m_porta));
        if (s.waitForConnected(200)) {
            s.disconnectFromHost();
            // A porta aberta pode ser de outro processo de teste que a pegou
            // no meio-tempo (este servidor então não a abre e termina): só
            // vale o servidor que reconhece a senha desta execução.
            const TQuemAtende quem = QuemAtende(m_porta, m_senha);
            if (quem == TQuemAtende::Este) return TPartida::Aberto;
            // NaoSeSabe matches neither test and falls through to the pause: the port can accept
            // connections before logins work.
            if (quem == TQuemAtende::Outro) {
                erro = QStringLiteral("a porta %1 foi aberta por outro servidor").arg(m_porta);
                // This process must be gone before the next attempt, which starts in the same
                // folder with the same security database.
                m_processo->kill();
                m_processo->waitForFinished(5000);
                m_processo.reset();
                return TPartida::Terminou;
            }
        }
        // A porta costuma abrir em poucas centenas de milissegundos: um passo
        // curto não soma um passo inteiro à partida de cada teste.
        QThread::msleep(20);
    }
    erro = QStringLiteral("o servidor Firebird não abriu a porta ") + QString::number(m_porta);
    return TPartida::Falhou;
}

// May be called again or without a start. It asks the process to end, waits 10 s, then kills it
// and waits up to 5 s more. Folder, port and password stay, so PastaDados still answers
// afterwards.
void TServidorFirebird::Para()
{
    if (!m_processo) return;
    LiberaConexoesOciosas();
    if (m_processo->state() != QProcess::NotRunning) {
        m_processo->terminate();
        if (!m_processo->waitForFinished(10000)) {
            m_processo->kill();
            m_processo->waitForFinished(5000);
        }
    }
    m_processo.reset();
}

namespace {
std::mutex g_travaServidor;
TServidorFirebird* g_servidor = nullptr;
// Set even when the start fails: later tests get g_motivo at once instead of waiting through
// another failed start.
bool g_tentou = false;
QString g_motivo;
} // namespace

// The lock is held during the whole start, so a second caller waits and receives the same server.
TServidorFirebird* ServidorFirebirdDosTestes(QString& motivo)
{
    std::lock_guard<std::mutex> trava(g_travaServidor);
    if (!g_servidor && !g_tentou) {
        g_tentou = true;
        auto* s = new TServidorFirebird();
        QString erro;
        if (s->Inicia(erro)) {
            g_servidor = s;
        } else {
            g_motivo = erro;
            delete s;
        }
    }
    motivo = g_motivo;
    return g_servidor;
}

// Pointers handed out earlier are invalid after this. Clearing g_tentou lets the next suite try
// again, also after a failure.
void ParaServidorFirebirdDosTestes()
{
    std::lock_guard<std::mutex> trava(g_travaServidor);
    delete g_servidor;
    g_servidor = nullptr;
    g_tentou = false;
}

// Walks the process's open descriptors. The counters are cumulative per connection, so an
// operation is measured by the difference between two calls while the same connections stay open.
quint64 IdasAoServidor(int porta)
{
    quint64 total = 0;
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    for (const QString& nome : fds) {
        const int fd = nome.toInt();
        sockaddr_in par{};
        socklen_t tam = sizeof par;
        // Plain files and unconnected sockets fail in getpeername and are skipped. The peer's port
        // comes in network order, hence ntohs.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&par), &tam) != 0 || par.sin_family != AF_INET ||
            ntohs(par.sin_port) != porta)
            continue;
        tcp_info info{};
        socklen_t tamInfo = sizeof info;
        // Connections are added up: two with 12 and 5 data segments received give 17.
        if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &tamInfo) == 0) total += info.tcpi_data_segs_in;
    }
    return total;
}
