/*
 * Runs a small HTTPS server on the loopback address inside the test process, plus the
 * certificates, Config.ini keys and zip files that tests need around it. The certificates are made
 * once through the openssl command and shared by the servers of the process. Each server has its
 * own thread, which takes one connection, reads one request, records it, answers from a table of
 * routes and closes. The test's thread fills that table and reads the record, so both are guarded
 * by m_trava. Construction failures are kept as text, to be checked through Ok() before use.
 */
#include "tests/support/ServidorFalso.h"

#include "platform/ArquivoIni.h"
#include "platform/PastaPrograma.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/PastaTemporaria.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace {

bool GravaArquivo(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(conteudo) == conteudo.size();
}

// Empty means success; otherwise the text holds the full command and what openssl printed, so
// callers can store the result straight in Erro.
QString Openssl(const QStringList& args)
{
    QByteArray saida;
    const int r = TCertificadosTeste::Rodar(QStringLiteral("openssl"), args, &saida, 60000);
    if (r != 0) return QStringLiteral("openssl ") + args.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::fromUtf8(saida);
    return {};
}

// A status outside this list still gets a reason phrase, so the status line stays well formed: 503
// goes out as "503 Status".
const char* TextoStatus(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

// ---------------------------------------------------------------------------

const TCertificadosServidor& TCertificadosServidor::Instancia()
{
    // A local static is built on first use, and the language makes concurrent first calls wait for
    // that single construction.
    static const TCertificadosServidor instancia;
    return instancia;
}

TCertificadosServidor::TCertificadosServidor()
{
    // Válidos por dois ou três dias: na rodada do ctest, feitos uma vez por dia.
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // The callback runs Gera on the folder it receives and reports failure through the returned
    // text. An empty path coming back sends the constructor to the private folder below.
    const QString compartilhada = PastaApoioCompartilhado(QStringLiteral("servidor"), hoje, [this](const QString& pasta) {
        Gera(pasta + QLatin1Char('/'));
        return Erro;
    });
    // The callback writes to this same object, so its error and paths may be left over from the
    // attempt. Both are set again from here on.
    Erro.clear();
    if (!compartilhada.isEmpty()) {
        DefineCaminhos(compartilhada + QLatin1Char('/'));
        return;
    }
    // Static so that the folder outlives the constructor: the paths stored in this object point
    // into it until the process ends.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/balvex-servidor-XXXXXX"));
    if (!dir.isValid()) {
        Erro = QStringLiteral("pasta temporária");
        return;
    }
    Gera(dir.path() + QLatin1Char('/'));
}

// Only fills in the names and creates nothing, so it serves both a folder about to be generated
// and one that already holds the files.
void TCertificadosServidor::DefineCaminhos(const QString& p)
{
    CA = p + QStringLiteral("ca.pem");
    Certificado = p + QStringLiteral("servidor.pem");
    Chave = p + QStringLiteral("servidor.key");
    OutroNome = p + QStringLiteral("outro.pem");
    OutroNomeChave = p + QStringLiteral("outro.key");
    Estranho = p + QStringLiteral("estranho.pem");
    EstranhoChave = p + QStringLiteral("estranho.key");
}

// The order matters: the CA must exist before it can sign. Each step stops the sequence on error,
// leaving in Erro the message of the first command that failed.
void TCertificadosServidor::Gera(const QString& p)
{
    DefineCaminhos(p);
    const QString caChave = p + QStringLiteral("ca.key");
    // Shared by every key made here: P-256 and, through -nodes, no passphrase, so the server can
    // load the key without a prompt.
    const QStringList curva = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

    // CA:TRUE and keyCertSign are what let this certificate sign others. Its three days outlast
    // the two days of the certificates it issues.
    Erro = Openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + curva +
                   QStringList{QStringLiteral("-keyout"), caChave, QStringLiteral("-out"), CA, QStringLiteral("-days"),
                               QStringLiteral("3"), QStringLiteral("-subj"), QStringLiteral("/CN=AC Teste Servico Velmarde"),
                               QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                               QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
    if (!Erro.isEmpty()) return;

    // Issues a certificate in three steps: the extensions file, a new key with its request, then
    // the CA's signature. The subjectAltName goes in at the signing step through -extfile, and
    // clients match the host against it.
    auto assinado = [&](const QString& nome, const QString& cert, const QString& chave, const QString& san) -> QString {
        const QString csr = p + nome + QStringLiteral(".csr");
        const QString ext = p + nome + QStringLiteral(".ext");
        if (!GravaArquivo(ext, ("subjectAltName=" + san + "\nbasicConstraints=CA:FALSE\n"
                                "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n").toUtf8())) {
            return QStringLiteral("gravar ") + ext;
        }
        QString e = Openssl(QStringList{QStringLiteral("req")} + curva +
                            QStringList{QStringLiteral("-keyout"), chave, QStringLiteral("-out"), csr,
                                        QStringLiteral("-subj"), QStringLiteral("/CN=") + nome});
        if (!e.isEmpty()) return e;
        return Openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr, QStringLiteral("-CA"), CA,
                        QStringLiteral("-CAkey"), caChave, QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), cert,
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), ext});
    };
    Erro = assinado(QStringLiteral("servidor"), Certificado, Chave, QStringLiteral("IP:127.0.0.1,DNS:localhost"));
    if (!Erro.isEmpty()) return;
    // Signed by the same CA but for another host, so a client that checks properly must refuse it
    // for the name alone.
    Erro = assinado(QStringLiteral("outro"), OutroNome, OutroNomeChave, QStringLiteral("DNS:outro.exemplo"));
    if (!Erro.isEmpty()) return;
    Erro = Openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + curva +
                   QStringList{QStringLiteral("-keyout"), EstranhoChave, QStringLiteral("-out"), Estranho,
                               QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                               QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                               QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
}

// ---------------------------------------------------------------------------

TServidorFalso::TServidorFalso()
    : TServidorFalso(TCertificadosServidor::Instancia().Certificado, TCertificadosServidor::Instancia().Chave)
{
}

TServidorFalso::TServidorFalso(const QString& certificado, const QString& chave)
{
    // Checked even when the caller passes its own paths, since those normally come from this same
    // set. On any early return the thread is not started, and the destructor copes with what is
    // left unset.
    if (!TCertificadosServidor::Instancia().Ok()) {
        m_erro = TCertificadosServidor::Instancia().Erro;
        return;
    }
    std::signal(SIGPIPE, SIG_IGN); // cliente que fecha no meio não derruba o teste
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    m_ctx = ctx;
    // The certificate is loaded first, so that loading the key also checks that the two belong
    // together.
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, QFile::encodeName(certificado).constData()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, QFile::encodeName(chave).constData(), SSL_FILETYPE_PEM) != 1) {
        m_erro = QStringLiteral("certificado do servidor falso");
        return;
    }
    m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    int um = 1;
    setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in end{};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free one; getsockname below reads which was given. The socket
    // is already listening when the thread starts, so a client may connect as soon as the
    // constructor returns.
    end.sin_port = 0;
    socklen_t tam = sizeof end;
    if (m_escuta < 0 || ::bind(m_escuta, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 ||
        ::listen(m_escuta, 16) != 0 || ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&end), &tam) != 0) {
        m_erro = QStringLiteral("socket do servidor falso");
        return;
    }
    m_porta = ntohs(end.sin_port);
    m_thread = std::thread([this] { Atende(); });
}

TServidorFalso::~TServidorFalso()
{
    // The thread must end before the socket and the context are released, because it uses both. An
    // idle loop notices the flag within about 50 ms; a conversation in progress is finished first.
    m_parar = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_escuta >= 0) ::close(m_escuta);
    if (m_ctx) SSL_CTX_free(static_cast<SSL_CTX*>(m_ctx));
}

QString TServidorFalso::Endereco() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_porta);
}

// May be called while the server is running. A second call for the same route replaces the answer,
// and the route must be given without a query string, since Conversa removes it before looking up.
void TServidorFalso::Responde(const QByteArray& rota, const TRespostaFalsa& resposta)
{
    std::lock_guard<std::mutex> t(m_trava);
    m_respostas[rota] = resposta;
}

QByteArray TServidorFalso::Sha1(const QByteArray& dados)
{
    return QCryptographicHash::hash(dados, QCryptographicHash::Sha1).toHex();
}

void TServidorFalso::Publica(const QString& nome, const QByteArray& conteudo, const QByteArray& hash)
{
    TRespostaFalsa arquivo;
    arquivo.Corpo = conteudo;
    arquivo.TipoConteudo = QByteArrayLiteral("application/octet-stream");
    Responde("/api/download/" + nome.toUtf8(), arquivo);
    TRespostaFalsa h;
    // An empty hash means "compute it". A given one is placed in the JSON as it is, without
    // escaping.
    h.Corpo = "{\"hash\":\"" + (hash.isEmpty() ? Sha1(conteudo) : hash) + "\"}";
    Responde("/api/download/hash/" + nome.toUtf8(), h);
}

QList<TRequisicaoFalsa> TServidorFalso::Requisicoes() const
{
    // Returns a copy taken under the lock, so the caller can go through it while new requests
    // arrive.
    std::lock_guard<std::mutex> t(m_trava);
    return m_requisicoes;
}

int TServidorFalso::Contagem(const QByteArray& rota) const
{
    std::lock_guard<std::mutex> t(m_trava);
    int n = 0;
    // Compares the route as received, query included: a request for "/x?a=1" is answered by the
    // entry "/x" but is not counted under "/x".
    for (const TRequisicaoFalsa& r : m_requisicoes) n += r.Rota == rota ? 1 : 0;
    return n;
}

void TServidorFalso::ConfiguraPrograma() const
{
    GravaConfigIni({{QStringLiteral("Api Endereco"), Endereco()},
                    {QStringLiteral("Api CA"), TCertificadosServidor::Instancia().CA}});
}

void TServidorFalso::Atende()
{
    while (!m_parar) {
        pollfd pf{m_escuta, POLLIN, 0};
        // The short wait exists so that m_parar is looked at regularly even when nobody connects.
        if (::poll(&pf, 1, 50) <= 0) continue;
        const int s = ::accept(m_escuta, nullptr, nullptr);
        if (s < 0) continue;
        // Five seconds for each blocking read or write, not for the whole conversation. With a
        // single thread, a silent client would otherwise hold up the next connections and the
        // destructor.
        timeval limite{5, 0};
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
        setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limite, sizeof limite);
        Conversa(s);
        ::close(s);
    }
}

void TServidorFalso::Conversa(int socket)
{
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_ctx));
    SSL_set_fd(ssl, socket);
    // A client that refuses the certificate ends here, so it leaves no entry in Requisicoes. The
    // error queue belongs to the thread, which goes on to other connections, hence the cleanup.
    if (SSL_accept(ssl) != 1) {
        ERR_clear_error();
        SSL_free(ssl);
        return;
    }
    QByteArray dados;
    char bloco[16384];
    auto le = [&]() -> bool {
        const int n = SSL_read(ssl, bloco, sizeof bloco);
        if (n <= 0) return false;
        dados.append(bloco, n);
        return true;
    };
    qsizetype fim = -1;
    // The header may arrive split over several reads, so the search is repeated after each one
    // until the blank line appears.
    while ((fim = dados.indexOf("\r\n\r\n")) < 0) {
        if (!le()) {
            SSL_free(ssl);
            return;
        }
    }
    TRequisicaoFalsa req;
    const qint64 tamanho = LeCabecalhoHttp(ssl, dados.left(fim), req.Metodo, req.Rota, req.Cabecalhos);
    // The last read may already have brought part of the body. With the blank line at 120, the
    // body starts at 124; if 4 of 10 bytes came along, the loop below reads the other 6. A
    // connection cut short still gets recorded with what arrived.
    req.Corpo = dados.mid(fim + 4);
    while (req.Corpo.size() < tamanho) {
        const int n = SSL_read(ssl, bloco, sizeof bloco);
        if (n <= 0) break;
        req.Corpo.append(bloco, n);
    }

    TRespostaFalsa resp;
    {
        // The request is recorded before the answer is sent, so a test that has its answer already
        // finds the request in the list. The lock ends before the writing, so a slow client does
        // not block the test's calls.
        std::lock_guard<std::mutex> t(m_trava);
        m_requisicoes << req;
        const QByteArray rota = req.Rota.left(req.Rota.indexOf('?') >= 0 ? req.Rota.indexOf('?') : req.Rota.size());
        if (m_respostas.contains(rota)) {
            resp = m_respostas.value(rota);
        } else {
            resp.Status = 404;
            resp.Corpo = "{\"erro\":\"rota desconhecida\"}";
        }
    }
    QByteArray saida = "HTTP/1.1 " + QByteArray::number(resp.Status) + ' ' + TextoStatus(resp.Status) + "\r\n";
    saida += "Content-Type: " + resp.TipoConteudo + "\r\n";
    if (!resp.SemTamanho) saida += "Content-Length: " + QByteArray::number(resp.Corpo.size()) + "\r\n";
    saida += "Connection: close\r\n\r\n";
    saida += resp.Corpo;
    qsizetype enviados = 0;
    // SSL_write takes an int and may accept less than asked, so the answer goes out in pieces of
    // at most 65536 bytes.
    while (enviados < saida.size()) {
        const int n = SSL_write(ssl, saida.constData() + enviados, int(std::min<qsizetype>(saida.size() - enviados, 65536)));
        if (n <= 0) break;
        enviados += n;
    }
    // Sends the TLS closing notice, which marks the real end of a body sent without
    // Content-Length.
    SSL_shutdown(ssl);
    SSL_free(ssl);
}

void GravaConfigIni(const QList<QPair<QString, QString>>& chaves)
{
    TArquivoIni ini(CaminhoPrograma(QStringLiteral(".\\Config.ini")));
    for (const auto& c : chaves) ini.GravaTexto(QStringLiteral("DADOS"), c.first, c.second);
    ini.Salva();
}

bool CriaZipTeste(const QString& caminho, const QList<QPair<QString, QByteArray>>& entradas)
{
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z) return false;
    for (const auto& e : entradas) {
        // A fonte guarda o ponteiro até o zip_close: copia os dados para ela.
        void* copia = malloc(size_t(std::max<qsizetype>(e.second.size(), 1)));
        memcpy(copia, e.second.constData(), size_t(e.second.size()));
        // The final 1 hands the buffer to the source, which releases it with free; that is why it
        // comes from malloc. An empty entry gets a one-byte buffer, but its declared length stays
        // 0.
        zip_source_t* fonte = zip_source_buffer(z, copia, zip_uint64_t(e.second.size()), 1);
        // Once added, the source belongs to the archive; only when adding fails must it be freed
        // here. A repeated name replaces the earlier entry.
        if (!fonte || zip_file_add(z, e.first.toUtf8().constData(), fonte, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (fonte) zip_source_free(fonte);
            zip_discard(z);
            return false;
        }
    }
    // libzip writes the file only at this point, so disk errors show up in this result.
    return zip_close(z) == 0;
}

qint64 LeCabecalhoHttp(ssl_st* ssl, const QByteArray& cabecalho, QByteArray& metodo, QByteArray& rota,
                       QMap<QByteArray, QByteArray>& cabecalhos)
{
    // Splits at the line feed and lets trimmed() drop the carriage return. "POST /api/x HTTP/1.1"
    // gives the method "POST" and the route "/api/x".
    const QList<QByteArray> linhas = cabecalho.split('\n');
    const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
    metodo = primeira.value(0);
    rota = primeira.value(1);
    for (int i = 1; i < linhas.size(); ++i) {
        const qsizetype dp = linhas[i].indexOf(':');
        if (dp > 0) cabecalhos[linhas[i].left(dp).trimmed().toLower()] = linhas[i].mid(dp + 1).trimmed();
    }
    // Such a client holds back the body until it gets this reply, so it must go out before
    // Conversa starts waiting for the body.
    if (cabecalhos.value("expect").toLower() == "100-continue") {
        const QByteArray c = "HTTP/1.1 100 Continue\r\n\r\n";
        SSL_write(ssl, c.constData(), int(c.size()));
    }
    return cabecalhos.value("content-length", "0").toLongLong();
}
