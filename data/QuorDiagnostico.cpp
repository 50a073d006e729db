/*
 * Runs a connection check from the loaded OpenSSL up to the database and writes it as report
 * lines, ending in one verdict plus independent warnings. DiagnosticoCompleto drives it: each
 * lettered block calls a Diag helper that appends its own lines and returns a fact, and the facts
 * pile up in one TDiagFatos. DiagVeredito and DiagAvisos do no testing of their own, they read
 * those facts, so they have to run after the blocks. The hosts, ports and folders to probe come
 * from DestinosDiagnostico, which returns either a mutex-guarded replacement or the defaults. The
 * probes block the calling thread, and DiagEtapa keeps the screen alive between them.
 */
#include "data/QuorDiagnostico.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "data/QuorTools.h"
#include "data/QuorApi.h"
#include "platform/PastaPrograma.h"
#include "data/QuorConfigPapel.h"

#include <curl/curl.h>
#include <ibase.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSysInfo>
#include <QTcpSocket>
#include <QUrl>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdlib>
#include <optional>

namespace {

// Nomes procurados no bloco [B]: os atuais e os antigos (1.0.x, que já não
// falam TLS 1.2 com todos os servidores).
const char* const NomesOpenSSL[] = {"libcrypto.so.3",     "libssl.so.3",     "libcrypto.so.1.1", "libssl.so.1.1",
                                    "libcrypto.so.1.0.0", "libssl.so.1.0.0", "libcrypto.so.1.0.2"};
bool NomeAntigo(const QString& nome)
{
    return nome.contains(QLatin1String(".so.1.0"));
}

// Guards g_destinos, which is read and replaced through the two functions below. An empty optional
// means the defaults apply.
QMutex g_travaDestinos;
std::optional<TDiagDestinos> g_destinos;

// Fixed day-first format, independent of the machine's locale, so reports from different machines
// read alike.
QString DataHora(const QDateTime& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Endereço de proxy sem usuário e senha (a senha nunca vai para o relatório).
QString SemCredenciais(const QString& endereco)
{
    // The last @ is the separator, because a password may itself contain one; cutting at the first
    // would leave the rest of the password in the report.
    const qsizetype arroba = endereco.lastIndexOf(QLatin1Char('@'));
    if (arroba < 0) return endereco;
    const qsizetype inicio = endereco.indexOf(QLatin1String("://"));
    const qsizetype de = inicio < 0 ? 0 : inicio + 3;
    return endereco.left(de) + QStringLiteral("***") + endereco.mid(arroba);
}

// Pastas de bibliotecas do sistema: o OpenSSL delas é o esperado no Linux.
bool PastaDoSistema(const QString& caminho)
{
    // The closing slash makes each entry match a whole folder name, which is why the lib64 folders
    // need entries of their own: /usr/lib/ is not a prefix of /usr/lib64/.
    for (const char* p : {"/usr/lib/", "/lib/", "/usr/lib64/", "/lib64/", "/usr/local/lib/"})
        if (caminho.startsWith(QLatin1String(p))) return true;
    return false;
}

// Body callback for curl: adds the size of each block to the qint64 behind dados and drops the
// content, so a large page costs no memory. It has to return the full size received, since curl
// treats another value as a write error and aborts the transfer.
size_t ContaBytes(char*, size_t tamanho, size_t n, void* dados)
{
    *static_cast<qint64*>(dados) += qint64(tamanho * n);
    return tamanho * n;
}

// Header callback for curl, called once per header line. It keeps the value of Date, whatever the
// case of its name, cut to 60 characters. After a redirect the headers of each response pass
// through here, so the last Date received is the one that stays.
size_t LeCabecalho(char* buffer, size_t tamanho, size_t n, void* dados)
{
    // The buffer curl passes has no terminating zero, so the length must be given.
    const QByteArray linha(buffer, qsizetype(tamanho * n));
    if (linha.size() > 5 && linha.left(5).toLower() == "date:") {
        *static_cast<QString*>(dados) = QString::fromLatin1(linha.mid(5)).trimmed().left(60);
    }
    return tamanho * n;
}

} // namespace

// Builds the default targets. The vendor host follows the address configured for the service, so
// the test probes the server this installation really uses. The ports are not assigned here and
// keep the values the type gives them.
TDiagDestinos TDiagDestinos::Padrao()
{
    TDiagDestinos d;
    d.Vendor = QUrl(TConfiguracaoApi::Atual().Endereco).host();
    // QUrl yields an empty host when the configured address is blank or has no scheme; the default
    // address then takes its place, otherwise the DNS and port tests would have no name to probe.
    if (d.Vendor.isEmpty()) d.Vendor = QUrl(TConfiguracaoApi::EnderecoPadrao()).host();
    d.Consulta = QStringLiteral("publica.cnpj.ws");
    d.NomeConsulta = QStringLiteral("CNPJ.WS");
    d.Referencia = QStringLiteral("www.google.com");
    d.ArquivoHosts = QStringLiteral("/etc/hosts");
    d.PastasOpenSSL = {QStringLiteral("/usr/lib/x86_64-linux-gnu"), QStringLiteral("/usr/lib"),
                       QStringLiteral("/usr/local/lib"), QStringLiteral("/lib/x86_64-linux-gnu")};
    return d;
}

// Replaces the targets with a copy of the given ones, so the caller may discard its object
// afterwards. A null pointer removes the replacement and brings the defaults back.
void DefineDestinosDiagnostico(const TDiagDestinos* destinos)
{
    QMutexLocker trava(&g_travaDestinos);
    if (destinos) g_destinos = *destinos;
    else g_destinos.reset();
}

// Returns a copy, so a diagnosis already running keeps its targets even if another thread replaces
// them meanwhile.
TDiagDestinos DestinosDiagnostico()
{
    {
        QMutexLocker trava(&g_travaDestinos);
        if (g_destinos) return *g_destinos;
    }
    // Reached with the mutex already released by the inner block, so the configuration is not read
    // while the lock is held.
    return TDiagDestinos::Padrao();
}

// Pads with spaces on the right to align the report columns and does not cut: with width 24, a
// 10-character host gets 14 spaces, and a 30-character one is returned whole, pushing its own line
// to the right.
QString DiagColuna(const QString& texto, int largura)
{
    return texto.size() >= largura ? texto : texto + QString(largura - texto.size(), QLatin1Char(' '));
}

// Shows the current step on the loading panel, when there is one. An empty text clears the step,
// which is how the diagnosis ends.
void DiagEtapa(const QString& texto)
{
    if (IPainelCarregando* painel = PainelCarregando())
        painel->MostraProgresso(0, 0, QStringLiteral("Verificando as conexões..."), texto);
    // The probes block this thread, so pending events are handled here for the panel to repaint.
    // User input is left out so that a click cannot start another action, or this same diagnosis,
    // in the middle of the run.
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Asks the dynamic loader which file contains the given address, which shows the library in use
// rather than the one expected. The text for a failed lookup is also a marker: DiagnosticoCompleto
// compares against it literally to know whether the Firebird client loaded, so both places must
// change together.
QString DiagCaminhoModulo(const void* endereco)
{
    Dl_info info{};
    if (!endereco || dladdr(endereco, &info) == 0 || !info.dli_fname) return QStringLiteral("(não carregado)");
    const QString nome = QFile::decodeName(info.dli_fname);
    // Follows symbolic links to the real file, whose name usually carries the complete version.
    // The canonical path is empty when the file cannot be found on disk, and then the name given
    // by the loader is kept.
    const QString canonico = QFileInfo(nome).canonicalFilePath();
    return canonico.isEmpty() ? nome : canonico;
}

// Returns the version text of one library file, or an empty string when the file does not exist,
// which DiagListaOpenSSL takes as nothing to list. A file that exists but cannot be loaded gets a
// text of its own, because that is useful to know in the report.
QString DiagVersaoOpenSSL(const QString& arquivo)
{
    if (!QFileInfo::exists(arquivo)) return QString();
    // Carregada à parte (só os símbolos dela), consultada e solta de novo.
    void* h = dlopen(QFile::encodeName(arquivo).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!h) return QStringLiteral("EXISTE mas não carrega");
    using TVersao = const char* (*)(int);
    // Stays as the answer when the library loads but exports neither version function.
    QString texto = QStringLiteral("presente");
    // OpenSSL 1.1 and later export OpenSSL_version, while 1.0 exports SSLeay_version. For a libssl
    // file the symbol is found through the libcrypto it depends on, since dlsym also searches the
    // dependencies of the handle.
    for (const char* nome : {"OpenSSL_version", "SSLeay_version"}) {
        if (auto f = reinterpret_cast<TVersao>(dlsym(h, nome))) {
            const char* v = f(0);
            // The text belongs to the library's memory, so it is copied into a QString before
            // dlclose can unmap it.
            texto = v ? QString::fromLatin1(v).trimmed() : QString();
            break;
        }
    }
    dlclose(h);
    return texto;
}

// Appends a line for each known OpenSSL name present in one folder. It can only turn
// OpenSSLNomesAntigos on, so calling it for several folders accumulates the finding instead of
// overwriting it.
void DiagListaOpenSSL(QStringList& linhas, const QString& pasta, TDiagFatos& fatos)
{
    const QString base = pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/');
    for (const char* n : NomesOpenSSL) {
        const QString nome = QString::fromLatin1(n);
        const QString caminho = base + nome;
        QString info = DiagVersaoOpenSSL(caminho);
        if (info.isEmpty()) continue;
        if (NomeAntigo(nome)) {
            fatos.OpenSSLNomesAntigos = true;
            info += QStringLiteral("   << NOME ANTIGO");
        }
        linhas << QStringLiteral("    ") + caminho + QStringLiteral("  ->  ") + info;
    }
}

// Resolves a name through the system resolver, which normally consults the hosts file as well as
// DNS. Returns true when there is at least one printable address; naMaquina tells whether the
// first one points back to this machine and is reset on each call, so the caller must save it
// before the next.
bool DiagResolveNome(QStringList& linhas, const QString& host, bool& naMaquina)
{
    naMaquina = false;
    const QString coluna = QStringLiteral("    ") + DiagColuna(host, 24) + QStringLiteral(" ->  ");
    addrinfo dicas{};
    dicas.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo repeats each address for stream, datagram and raw
    // sockets.
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    const int r = getaddrinfo(host.toUtf8().constData(), nullptr, &dicas, &lista);
    // These codes mean the query itself could not be made, so they are reported as an error with
    // the system's message. The remaining ones, such as an unknown name, fall into the next test
    // and are reported as not resolving.
    if (r == EAI_SYSTEM || r == EAI_MEMORY || r == EAI_BADFLAGS || r == EAI_FAMILY) {
        linhas << coluna + QStringLiteral("ERRO [getaddrinfo] ") + QString::fromUtf8(gai_strerror(r));
        return false;
    }
    if (r != 0 || !lista) {
        if (lista) freeaddrinfo(lista);
        linhas << coluna + QStringLiteral("NÃO RESOLVE (o DNS não devolveu endereço)");
        return false;
    }
    QStringList enderecos;
    for (addrinfo* a = lista; a; a = a->ai_next) {
        char texto[INET6_ADDRSTRLEN] = {};
        // An IPv4 address and an IPv6 one sit at different places in their structures, so the
        // pointer must be chosen by family before inet_ntop reads it.
        const void* dado = a->ai_family == AF_INET ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr)
                                                    : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr);
        if (inet_ntop(a->ai_family, dado, texto, sizeof texto)) {
            const QString e = QString::fromLatin1(texto);
            if (!enderecos.contains(e)) enderecos << e;
        }
    }
    // The list belongs to this function and is released once the texts are copied; each early
    // return above either has no list or frees it first.
    freeaddrinfo(lista);
    if (enderecos.isEmpty()) {
        linhas << coluna + QStringLiteral("NÃO RESOLVE (o DNS não devolveu endereço)");
        return false;
    }
    const QString primeiro = enderecos.first();
    naMaquina = primeiro.startsWith(QLatin1String("127.")) || primeiro == QLatin1String("0.0.0.0") ||
                primeiro == QLatin1String("::1");
    // With three distinct addresses the line shows the first followed by "(e mais 2)".
    const QString mais = enderecos.size() > 1 ? QStringLiteral(" (e mais %1)").arg(enderecos.size() - 1) : QString();
    linhas << coluna + primeiro + mais;
    return true;
}

// Opens a plain TCP connection and closes it without sending data. It returns whether the port
// opened, while engolido separates silence from refusal and is reset on each call.
bool DiagTestaPorta(QStringList& linhas, const QString& host, int porta, bool& engolido)
{
    engolido = false;
    const QString alvo = host + QLatin1Char(':') + QString::number(porta);
    QElapsedTimer relogio;
    relogio.start();
    QTcpSocket s;
    s.connectToHost(host, quint16(porta));
    // Blocks for up to 8 seconds and needs no event loop. The time measured includes resolving the
    // name.
    const bool conectou = s.waitForConnected(8000);
    const qint64 ms = relogio.elapsed();
    const QString coluna = QStringLiteral("    ") + DiagColuna(alvo, 24) + QStringLiteral(" ->  ");
    if (conectou) {
        linhas << coluna + QStringLiteral("CONECTOU (porta aberta)   %1 ms").arg(ms);
        s.abort();
        return true;
    }
    // A closed port normally answers with a refusal within milliseconds, while a dropped packet
    // gets no answer and uses up the wait. The 7000 ms limit leaves one second of slack below the
    // 8000 ms timeout: a failure at 30 ms is a refusal, one at 8001 ms counts as swallowed.
    engolido = ms >= 7000;
    linhas << coluna + (engolido ? QStringLiteral("NÃO RESPONDEU (engolido)") : QStringLiteral("RECUSOU (porta fechada)")) +
                  QStringLiteral("   %1 ms   ").arg(ms) + s.errorString();
    s.abort();
    return false;
}

// Makes a complete GET and returns true when the exchange finishes, whatever the HTTP status: a
// 404 or 500 still proves that network, TLS and server talk to each other. data receives the
// server's Date header, and stays empty on failure or when the header is missing.
bool DiagTestaHTTP(QStringList& linhas, const QString& endereco, QString& data)
{
    data.clear();
    QElapsedTimer relogio;
    relogio.start();
    const QString coluna = QStringLiteral("    ") + DiagColuna(endereco, 46) + QStringLiteral(" ->  ");
    CURL* c = curl_easy_init();
    if (!c) {
        linhas << coluna + QStringLiteral("FALHOU   0 ms   [ECurl] biblioteca de HTTP indisponível");
        return false;
    }
    const QByteArray url = endereco.toUtf8();
    qint64 bytes = 0;
    QString dataLida;
    // curl writes its detailed message here during the transfer, so the buffer must outlive the
    // handle. It starts zeroed so that an untouched buffer can be recognised below.
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Redirects are followed up to five times and only to http or https, so a server cannot lead
    // the test to a local file or another protocol.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Limit for the connection phase, which in curl covers name resolution and the TLS handshake
    // too. It is separate from the reading limits that follow.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 12000L);
    // Leitura: 12 s de silêncio encerram; o total nunca passa de 24 s.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 12L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 24000L);
    // Keeps curl from using signals for its timeouts, which would affect the whole process when
    // other threads are running.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &ContaBytes);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &bytes);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &LeCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &dataLida);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    const CURLcode r = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    const qint64 ms = relogio.elapsed();
    if (r != CURLE_OK) {
        // curl does not fill the buffer for every error; the generic text of the code covers that
        // case.
        const QString msg = erro[0] ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(r));
        linhas << coluna + QStringLiteral("FALHOU   %1 ms   [ECurl] ").arg(ms) + msg;
        return false;
    }
    data = dataLida;
    linhas << coluna + QStringLiteral("HTTP %1, %2 bytes   %3 ms").arg(status).arg(bytes).arg(ms);
    return true;
}

// Looks for a proxy in the environment and stops at the first variable with content, so the HTTPS
// names win over the HTTP and general ones. Blank values count as absent. The text leaves here
// with the credentials already masked, as it is printed in block [C] and again in the warning.
bool DiagLeProxy(QString& texto)
{
    texto.clear();
    for (const char* nome : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        const QString v = QString::fromLocal8Bit(qgetenv(nome)).trimmed();
        if (v.isEmpty()) continue;
        texto = QString::fromLatin1(nome) + QLatin1Char('=') + SemCredenciais(v);
        return true;
    }
    return false;
}

// Returns true only when an active line of the hosts file mentions a watched name. A missing or
// unreadable file gets its line in the report and returns false, so by itself it does not lead to
// a verdict.
bool DiagConfereHosts(QStringList& linhas, const QString& arquivo, const QString& nomeConsulta)
{
    if (!QFileInfo::exists(arquivo)) {
        linhas << QStringLiteral("    hosts..........: não encontrado (") + arquivo + QLatin1Char(')');
        return false;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        linhas << QStringLiteral("    hosts..........: não deu para ler [QFile] ") + f.errorString();
        return false;
    }
    const QStringList vigiados = {QStringLiteral("VELMARDE"), nomeConsulta.toUpper(), QStringLiteral("FAZENDA")};
    bool achou = false;
    // Lines are compared in upper case and by containment, so subdomains are caught too. Only
    // lines that begin with # are skipped; a remark after an address is still part of the text
    // compared.
    const QStringList conteudo = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& bruta : conteudo) {
        const QString linha = bruta.trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#'))) continue;
        const QString maiuscula = linha.toUpper();
        bool vigiado = false;
        // The empty-name test matters because every text contains the empty string: a blank
        // nomeConsulta would otherwise mark each active line of the file as watched.
        for (const QString& v : vigiados)
            if (!v.isEmpty() && maiuscula.contains(v)) vigiado = true;
        if (!vigiado) continue;
        linhas << QStringLiteral("    hosts..........: >>> ") + linha;
        achou = true;
    }
    if (!achou) linhas << QStringLiteral("    hosts..........: sem linha para os nossos endereços (correto)");
    return achou;
}

// Reads the server's Date header by fixed positions and returns in minutos the absolute difference
// to this machine's clock. Returns false with minutos at zero when the text does not have the
// expected form.
bool DiagDiferencaRelogio(const QString& data, int& minutos)
{
    minutos = 0;
    QString t = data.trimmed();
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    // Drops the weekday and its comma. What is left has the day at 0, month at 3, year at 7, hour
    // at 12, minute at 15 and second at 18, so at least 20 characters are needed to reach the last
    // digit.
    if (virgula >= 0) t = t.mid(virgula + 1).trimmed();
    if (t.size() <= 19) return false;
    // HTTP dates use English month names whatever the machine's language, hence a fixed list
    // instead of the locale's names.
    static const QStringList meses = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    bool ok[5] = {};
    const int dia = t.mid(0, 2).toInt(&ok[0]);
    // An unknown month gives index -1, which becomes 0 here and is refused by the mes < 1 test
    // below.
    const int mes = int(meses.indexOf(t.mid(3, 3).toUpper())) + 1;
    const int ano = t.mid(7, 4).toInt(&ok[1]);
    const int hora = t.mid(12, 2).toInt(&ok[2]);
    const int minuto = t.mid(15, 2).toInt(&ok[3]);
    const int segundo = t.mid(18, 2).toInt(&ok[4]);
    for (bool b : ok)
        if (!b) return false;
    if (dia < 1 || dia > 31 || mes < 1 || ano < 2000 || hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 ||
        segundo > 59)
        return false;
    // Catches days that pass the 1 to 31 range but do not exist in that month, such as the 31st of
    // April.
    const QDate d(ano, mes, dia);
    if (!d.isValid()) return false;
    const QDateTime servidor(d, QTime(hora, minuto, segundo), Qt::UTC);
    // Both sides are in UTC, so the time zone set on the machine does not enter the difference.
    // The direction is lost by abs, and the division drops the seconds: 359 seconds become 5
    // minutes, which does not exceed the limit of 5 used by the verdict and the warning, while 360
    // become 6.
    const qint64 segundos = std::abs(servidor.secsTo(QDateTime::currentDateTimeUtc()));
    minutos = int(segundos / 60);
    return true;
}

// Picks a single cause and returns true when it finds one. The order is the logic: it goes from
// the lowest layer up and stops at the first match, since a failure below makes the tests above
// fail too. Moving a case changes which cause is named; without OpenSSL, for example, the HTTPS
// tests fail even on a perfect network.
bool DiagVeredito(QStringList& linhas, const TDiagFatos& f, const QString& vendor)
{
    const QString aspas = QStringLiteral("\"");
    if (!f.OpenSSLCarregado) {
        linhas << QStringLiteral("PROBLEMA: o OpenSSL não carregou — o sistema não fala HTTPS nenhum.")
               << QStringLiteral("  A biblioteca libssl.so.3 / libcrypto.so.3 não foi encontrada ou não")
               << QStringLiteral("  carrega (o bloco [B] mostra o que existe): reinstalar o pacote libssl3")
               << QStringLiteral("  da distribuição.");
        return true;
    }
    if (f.OpenSSLAntigo) {
        linhas << QStringLiteral("PROBLEMA: o OpenSSL carregado é velho demais para os servidores de hoje.")
               << QStringLiteral("  Em uso..: ") + f.VersaoOpenSSL << QStringLiteral("  Arquivo.: ") + f.CaminhoLibcrypto
               << QStringLiteral("  Só a 1.1 e a 3.x falam TLS 1.2. Atualizar o pacote libssl3 da distribuição.")
               << QStringLiteral("  NÃO apagar a biblioteca antiga: ela é de outro programa, que provavelmente")
               << QStringLiteral("  precisa dela.");
        return true;
    }
    // Comes before the DNS cases because a name pinned to this machine does resolve. It would pass
    // those tests and then show up as closed ports, hiding the real cause.
    if (f.HostsComLinha || f.NomeNaMaquina) {
        linhas << QStringLiteral("PROBLEMA: o nome do servidor está PRESO nesta máquina.");
        if (f.HostsComLinha) linhas << QStringLiteral("  O arquivo hosts (bloco [C]) tem linha para os nossos endereços.");
        if (f.NomeNaMaquina) linhas << QStringLiteral("  O nome resolveu para a própria máquina (bloco [D]).");
        linhas << QStringLiteral("  Quem faz isso é filtro de site do antivírus, ") + aspas + QStringLiteral("otimizador") + aspas +
                      QStringLiteral(" de internet, ou")
               << QStringLiteral("  alguém que editou o hosts à mão. A internet funciona; o nosso nome é que não.");
        return true;
    }
    // The other names serve as control: when none of them resolves either, the trouble is in the
    // machine's DNS as a whole. The next case is the opposite, with DNS working and only the
    // vendor's name failing.
    if (!f.NomeVendorResolve && !f.OutroNomeResolve) {
        linhas << QStringLiteral("PROBLEMA: o DNS não resolve nome nenhum.")
               << QStringLiteral("  Nem o nosso, nem o do Google. Conferir o DNS da placa de rede e o roteador.")
               << QStringLiteral("  Não é o sistema, e não adianta mexer em firewall.");
        return true;
    }
    if (f.OutroNomeResolve && !f.NomeVendorResolve) {
        linhas << QStringLiteral("PROBLEMA: só o NOSSO nome não resolve.")
               << QStringLiteral("  Os outros nomes viraram endereço e o ") + vendor + QStringLiteral(" não (bloco [D]), então o")
               << QStringLiteral("  DNS desta máquina funciona. Ou o DNS do provedor está filtrando o nosso")
               << QStringLiteral("  domínio, ou o antivírus está barrando o nome antes de a rede ser usada.");
        return true;
    }
    // Needs all three ports closed, including the one on the reference server; a single open port
    // proves that the machine reaches the internet.
    if (!f.Porta80Vendor && !f.Porta443Vendor && !f.Porta443Referencia) {
        linhas << QStringLiteral("PROBLEMA: a máquina não sai para a internet.")
               << QStringLiteral("  Nenhuma porta abriu, em nenhum destino. É rede/roteador, não é o sistema.");
        if (f.ProxyLigado)
            linhas << QStringLiteral("  Atenção: esta máquina tem PROXY configurado (bloco [C]) — ver o aviso abaixo.");
        return true;
    }
    // Port 80 on the same server is the control here: if it opens, the route and the server are
    // reachable, and what remains is a filter on 443. The swallowed packet and the reference's
    // port 443 then refine the explanation.
    if (f.Porta80Vendor && !f.Porta443Vendor) {
        linhas << QStringLiteral("PROBLEMA: a porta 443 está bloqueada para este programa.")
               << QStringLiteral("  A porta 80 abre e a 443 não — isso é firewall ou ANTIVÍRUS, não é a internet.");
        if (f.Porta443Engolida)
            linhas << QStringLiteral("  O pacote foi ENGOLIDO (nem resposta veio), que é a assinatura de bloqueio.");
        if (f.Porta443Referencia)
            linhas << QStringLiteral("  A 443 do Google abriu -> o bloqueio é por DESTINO, não pela porta.");
        linhas << QStringLiteral("  Atenção: antivírus com firewall próprio tem lista SEPARADA — liberar no")
               << QStringLiteral("  firewall do sistema não vale para ele. Liberar o Balvex nos dois.");
        return true;
    }
    // From here on the port opens and the conversation fails. The reference server tells the two
    // cases apart: if its HTTPS works, this machine's TLS is good and the cause lies with the one
    // destination; if it fails too, the cause is on this side.
    if (f.Porta443Vendor && !f.HTTPSVendor && f.HTTPSReferencia) {
        linhas << QStringLiteral("PROBLEMA: a porta abre, mas a conversa com o NOSSO servidor não fecha.")
               << QStringLiteral("  O HTTPS do Google funcionou e o nosso não, então a máquina e o TLS estão bons:")
               << QStringLiteral("  ou o servidor da Velmarde está fora do ar, ou este destino está filtrado.");
        return true;
    }
    if (f.Porta443Vendor && !f.HTTPSVendor && !f.HTTPSReferencia) {
        linhas << QStringLiteral("PROBLEMA: a porta 443 abre, mas nenhum HTTPS fecha o handshake.")
               << QStringLiteral("  OpenSSL em uso: ") + f.VersaoOpenSSL;
        // A wrong clock alone makes valid certificates look expired or not yet valid, so it is
        // named before antivirus or proxy. HoraLida is required because without it the difference
        // is just zero, not a measurement.
        if (f.HoraLida && f.DiferencaMinutos > 5) {
            linhas << QStringLiteral("  Primeiro suspeito: o RELÓGIO desta máquina (bloco [G]) — corrigir e repetir.");
            return true;
        }
        linhas << QStringLiteral("  Suspeita: antivírus interceptando HTTPS (") + aspas + QStringLiteral("SSL scanning") + aspas +
                      QStringLiteral(" / ") + aspas + QStringLiteral("web shield") + aspas + QStringLiteral("), ou")
               << QStringLiteral("  proxy na rede. Desligar a suíte de segurança inteira por 5 minutos e repetir")
               << QStringLiteral("  este teste é o que separa as duas coisas.");
        return true;
    }
    return false;
}

// Adds warnings that do not change the result. Unlike the verdict, the tests are independent and
// several may come out in the same report, even next to a problem already named above.
void DiagAvisos(QStringList& linhas, const TDiagFatos& f)
{
    bool algum = false;
    // Each warning goes through here, so it gets its blank line before it and marks that something
    // was said; the closing all-in-order line depends on that mark.
    auto bloco = [&](const QStringList& texto) {
        linhas << QString() << texto;
        algum = true;
    };
    if (f.HoraLida && f.DiferencaMinutos > 5)
        bloco({QStringLiteral("AVISO: o relógio desta máquina está %1 minutos fora do horário real.").arg(f.DiferencaMinutos),
               QStringLiteral("  Relógio errado vence certificado antes da hora e derruba o HTTPS sozinho."),
               QStringLiteral("  Acertar data/hora e fuso (e ligar a sincronização de horário, NTP).")});
    if (f.ProxyLigado)
        bloco({QStringLiteral("AVISO: esta máquina tem PROXY configurado no ambiente."), QStringLiteral("  Proxy: ") + f.ProxyTexto,
               QStringLiteral("  O serviço da Velmarde usa este proxy; a comunicação com a SEFAZ usa só o"),
               QStringLiteral("  proxy das configurações fiscais. Numa rede que só sai por proxy, configure-o"),
               QStringLiteral("  também lá, ou libere o Balvex direto no firewall da rede.")});
    if (f.OpenSSLForaDaPasta)
        bloco({QStringLiteral("AVISO: o OpenSSL em uso NÃO é o do sistema nem o da pasta do programa."),
               QStringLiteral("  Arquivo: ") + f.CaminhoLibcrypto,
               QStringLiteral("  Funciona hoje, mas quem manda na versão passa a ser outro programa. Se um dia"),
               QStringLiteral("  esse arquivo mudar, o sistema para sem ter sido tocado.")});
    if (f.OpenSSLNomesAntigos)
        bloco({QStringLiteral("AVISO: existe OpenSSL ANTIGO (1.0.x) instalado nesta máquina."),
               QStringLiteral("  Está no bloco [B]. Hoje ele NÃO atrapalha: o sistema usa a biblioteca da"),
               QStringLiteral("  versão 3. Não apagar nem renomear — é de outro programa.")});
    // The two database warnings exclude each other: a network database is judged by its port and a
    // local one by its file, because the other fact is not measured in each case.
    if (f.BancoEmRede && !f.PortaBancoAberta)
        bloco({QStringLiteral("AVISO: o servidor do BANCO não respondeu na porta configurada (bloco [H])."),
               QStringLiteral("  Este terminal está rodando com a conexão que já estava aberta. Ao reiniciar,"),
               QStringLiteral("  o sistema não vai abrir. Conferir se o servidor está ligado, se o serviço do"),
               QStringLiteral("  Firebird está rodando nele e se a porta está liberada no firewall DELE.")});
    if (!f.BancoEmRede && !f.ArquivoBancoExiste)
        bloco({QStringLiteral("AVISO: o arquivo do banco não foi encontrado no caminho configurado (bloco [H]).")});
    if (!f.FbclientNaPasta)
        bloco({QStringLiteral("AVISO: a biblioteca cliente do Firebird (libfbclient.so.2) não carregou (bloco [H]).")});
    if (!algum) linhas << QStringLiteral("  Nenhum aviso: OpenSSL, relógio, proxy, hosts e banco estão todos em ordem.");
}

// Runs the blocks in order and appends to linhas without clearing it. Returns true when the
// verdict finds no problem, even if there are warnings. It may take long on a blocked network:
// each port that swallows packets costs about 8 seconds and each HTTP test up to 24.
bool DiagnosticoCompleto(QStringList& linhas)
{
    // Configurações que a função lê (conexão com o banco); encobre o Config global.
    const TConfigPapeis<IConfigBanco> Config;
    TDiagFatos f;
    const TDiagDestinos destinos = DestinosDiagnostico();
    const QString pasta = PastaPrograma() + QLatin1Char('/');
    auto secao = [&](const QString& titulo) { linhas << QString() << titulo; };

    // 1. Cabeçalho
    linhas << QStringLiteral("==================== DIAGNÓSTICO DE CONEXÃO ====================")
           << QStringLiteral("Sistema....: Velmarde Balvex ") + (Tools ? Tools->VersaoSistema() : QString())
           << QStringLiteral("Pasta......: ") + pasta
           << QStringLiteral("Máquina....: ") + QSysInfo::machineHostName() + QStringLiteral("     Usuário: ") +
                  QString::fromLocal8Bit(qgetenv("USER"))
           << QStringLiteral("Linux......: ") + QSysInfo::prettyProductName() + QStringLiteral(" kernel ") +
                  QSysInfo::kernelVersion() + QStringLiteral("     Programa de %1 bits").arg(QSysInfo::WordSize)
           << QStringLiteral("Data/hora..: ") + DataHora(QDateTime::currentDateTime());

    // [A]
    secao(QStringLiteral("[A] OpenSSL - qual biblioteca o sistema carregou DE VERDADE"));
    DiagEtapa(QStringLiteral("Conferindo o OpenSSL..."));
    // Initialising more than once has no effect, so this works even when the program has already
    // used TLS. The result 1 is success.
    f.OpenSSLCarregado = OPENSSL_init_ssl(0, nullptr) == 1;
    linhas << QStringLiteral("    Carregou.......: ") + (f.OpenSSLCarregado ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
    if (f.OpenSSLCarregado) {
        // The address of a function the program really calls leads to the libcrypto file in use,
        // which may differ from the ones found on disk in block [B].
        f.CaminhoLibcrypto = DiagCaminhoModulo(reinterpret_cast<const void*>(&OpenSSL_version));
        const char* v = OpenSSL_version(OPENSSL_VERSION);
        f.VersaoOpenSSL = v ? QString::fromLatin1(v).trimmed() : QString();
        f.OpenSSLAntigo = f.VersaoOpenSSL.isEmpty();
        // With no version from the loaded library, the file itself is asked, so the report and the
        // verdict still have a text to show.
        if (f.OpenSSLAntigo) f.VersaoOpenSSL = DiagVersaoOpenSSL(f.CaminhoLibcrypto);
        // No Linux o esperado é a biblioteca do sistema (ou uma posta na pasta do programa).
        f.OpenSSLForaDaPasta = !f.CaminhoLibcrypto.toUpper().contains(PastaPrograma().toUpper()) &&
                               !PastaDoSistema(f.CaminhoLibcrypto);
        // Located separately because libssl and libcrypto are two files and may come from
        // different folders.
        const QString libssl = DiagCaminhoModulo(reinterpret_cast<const void*>(&SSL_CTX_new));
        linhas << QStringLiteral("    Versão.........: ") + f.VersaoOpenSSL
               << QStringLiteral("    libcrypto de...: ") + f.CaminhoLibcrypto << QStringLiteral("    libssl de......: ") + libssl
               << QStringLiteral("    Nome fixado....: ") + QFileInfo(f.CaminhoLibcrypto).fileName() + QStringLiteral(" / ") +
                      QFileInfo(libssl).fileName();
        if (f.OpenSSLAntigo) linhas << QStringLiteral("    >>> versão antiga demais para TLS 1.2 <<<");
    }

    // [B]
    secao(QStringLiteral("[B] Todo OpenSSL que existe nesta máquina"));
    DiagEtapa(QStringLiteral("Procurando outras versões do OpenSSL..."));
    QStringList vistas;
    for (const QString& p : QStringList{PastaPrograma()} + destinos.PastasOpenSSL) {
        // Folders are compared by their real path. On many distributions /lib is a link to
        // /usr/lib, and without this the same libraries would be listed twice. A folder that does
        // not exist has an empty canonical path and is skipped.
        const QString canonica = QFileInfo(p).canonicalFilePath();
        if (canonica.isEmpty() || vistas.contains(canonica)) continue;
        vistas << canonica;
        DiagListaOpenSSL(linhas, p, f);
    }

    // [C]
    secao(QStringLiteral("[C] Proxy e arquivo hosts"));
    DiagEtapa(QStringLiteral("Conferindo proxy e arquivo hosts..."));
    f.ProxyLigado = DiagLeProxy(f.ProxyTexto);
    linhas << (f.ProxyLigado ? QStringLiteral("    Proxy..........: LIGADO -> ") + f.ProxyTexto
                             : QStringLiteral("    Proxy..........: desligado (o sistema fala direto, como tem de ser)"));
    f.HostsComLinha = DiagConfereHosts(linhas, destinos.ArquivoHosts, destinos.NomeConsulta);

    // [D]
    secao(QStringLiteral("[D] DNS - os nomes viram endereço?"));
    DiagEtapa(QStringLiteral("Resolvendo os nomes (DNS)..."));
    bool local = false;
    f.NomeVendorResolve = DiagResolveNome(linhas, destinos.Vendor, local);
    // local is rewritten by each call, so its value is stored here and merged after the second
    // name. The reference name's result is not merged: only the first two names can mark the name
    // as pinned.
    f.NomeNaMaquina = local;
    if (DiagResolveNome(linhas, destinos.Consulta, local)) f.OutroNomeResolve = true;
    f.NomeNaMaquina = f.NomeNaMaquina || local;
    if (DiagResolveNome(linhas, destinos.Referencia, local)) f.OutroNomeResolve = true;

    // [E]
    secao(QStringLiteral("[E] Rede - TCP puro, SEM TLS (é o que separa firewall de handshake)"));
    DiagEtapa(QStringLiteral("Testando as portas (TCP)..."));
    bool engolido = false;
    f.Porta80Vendor = DiagTestaPorta(linhas, destinos.Vendor, destinos.PortaHTTP, engolido);
    f.Porta443Vendor = DiagTestaPorta(linhas, destinos.Vendor, destinos.PortaHTTPS, engolido);
    // Saved before the next test, which resets engolido for the reference server.
    f.Porta443Engolida = engolido;
    f.Porta443Referencia = DiagTestaPorta(linhas, destinos.Referencia, destinos.PortaHTTPS, engolido);

    // [F]
    secao(QStringLiteral("[F] HTTPS - a conversa completa, do jeito que o sistema faz"));
    DiagEtapa(QStringLiteral("Falando com os servidores (HTTPS)..."));
    // Leaves the port out when it is the scheme's default: 443 with https adds nothing, while 8443
    // adds ":8443".
    auto endereco = [](const QString& esquema, const QString& host, int porta, int padrao, const QString& caminho) {
        return esquema + QStringLiteral("://") + host + (porta == padrao ? QString() : QStringLiteral(":%1").arg(porta)) + caminho;
    };
    QString dataServidor, data;
    f.HTTPVendor = DiagTestaHTTP(linhas, endereco(QStringLiteral("http"), destinos.Vendor, destinos.PortaHTTP, 80, QStringLiteral("/")), data);
    // DiagTestaHTTP empties data on failure, so the test for empty keeps the last date a server
    // gave. The plain HTTP request can supply the time even when a wrong clock makes the HTTPS
    // ones fail on the certificate.
    if (!data.isEmpty()) dataServidor = data;
    f.HTTPSVendor = DiagTestaHTTP(linhas, endereco(QStringLiteral("https"), destinos.Vendor, destinos.PortaHTTPS, 443, QStringLiteral("/")), data);
    if (!data.isEmpty()) dataServidor = data;
    // The result goes only to the report: neither the verdict nor the clock check uses this
    // server.
    DiagTestaHTTP(linhas, endereco(QStringLiteral("https"), destinos.Consulta, destinos.PortaHTTPS, 443, QStringLiteral("/v1/cnpj/00000000000191")), data);
    f.HTTPSReferencia = DiagTestaHTTP(linhas, endereco(QStringLiteral("https"), destinos.Referencia, destinos.PortaHTTPS, 443, QStringLiteral("/")), data);
    if (!data.isEmpty()) dataServidor = data;

    // [G]
    secao(QStringLiteral("[G] Relógio da máquina (certificado vence pela hora da máquina)"));
    if (dataServidor.isEmpty()) {
        linhas << QStringLiteral("    Não deu para conferir: nenhum servidor respondeu para dizer a hora.");
    } else {
        // On an unreadable date HoraLida stays false, and that keeps the clock out of both the
        // verdict and the warnings.
        f.HoraLida = DiagDiferencaRelogio(dataServidor, f.DiferencaMinutos);
        linhas << QStringLiteral("    Hora do servidor: ") + dataServidor
               << QStringLiteral("    Hora desta máq..: ") + DataHora(QDateTime::currentDateTimeUtc()) + QStringLiteral(" GMT")
               << (f.HoraLida ? QStringLiteral("    Diferença.......: %1 minuto(s)").arg(f.DiferencaMinutos)
                              : QStringLiteral("    Diferença.......: não deu para ler a hora que o servidor mandou"));
    }

    // [H]
    secao(QStringLiteral("[H] Banco de dados"));
    DiagEtapa(QStringLiteral("Conferindo o banco de dados..."));
    // The address of a Firebird client function reveals which libfbclient is loaded; the literal
    // compared next is the one DiagCaminhoModulo returns when it finds no file.
    const QString fbclient = DiagCaminhoModulo(reinterpret_cast<const void*>(&isc_attach_database));
    f.FbclientNaPasta = fbclient != QLatin1String("(não carregado)");
    const TTipoConexao tipo = Config ? Config->GetTipoConexao() : TTipoConexao::tcEmbarcado;
    f.BancoEmRede = Config ? Config->ConexaoEmRede() : false;
    linhas << QStringLiteral("    Tipo...........: ") + (Config ? Config->TipoConexaoParaTexto(tipo) : QString())
           << QStringLiteral("    libfbclient....: ") + (f.FbclientNaPasta ? fbclient : QStringLiteral("NÃO CARREGADA"));
    const QString localBanco = Config ? Config->GetLocalBanco() : QString();
    if (f.BancoEmRede) {
        // Config needs no null test in this branch, because BancoEmRede is only true when Config
        // exists. A port below 1 means none was set, and 3050 is Firebird's default.
        int porta = Config->GetPortaBanco();
        if (porta < 1) porta = 3050;
        linhas << QStringLiteral("    Servidor.......: ") + Config->GetIPServidorBanco() + QStringLiteral(":%1").arg(porta)
               << QStringLiteral("    Banco no srv...: ") + localBanco;
        f.PortaBancoAberta = DiagTestaPorta(linhas, Config->GetIPServidorBanco(), porta, engolido);
    } else {
        // Spaces around the configured path are removed and the result is normalised, so the
        // report shows the same path that is tested for existence.
        const QString arquivo = QDir::cleanPath(CaminhoPrograma(localBanco.trimmed()));
        f.ArquivoBancoExiste = QFileInfo::exists(arquivo);
        linhas << QStringLiteral("    Arquivo........: ") + arquivo
               << QStringLiteral("    Existe.........: ") + (f.ArquivoBancoExiste ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
    }

    // Veredito e avisos
    secao(QStringLiteral("=========================== VEREDITO ==========================="));
    // The verdict comes first and alone decides the return value; the warnings are added after it.
    const bool problema = DiagVeredito(linhas, f, destinos.Vendor);
    if (!problema) linhas << QStringLiteral("NADA ERRADO. As conexões do sistema estão funcionando por completo.");
    DiagAvisos(linhas, f);
    DiagEtapa(QString());
    return !problema;
}

// Entry point for the rest of the program: the caller receives the report in relatorio, added to
// whatever the list already held, and true when no problem was named.
bool TQuor::DiagnosticoConexao(QStringList& relatorio)
{
    return DiagnosticoCompleto(relatorio);
}
