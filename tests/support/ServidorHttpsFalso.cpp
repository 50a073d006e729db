/*
 * Serves prepared answers over TLS on loopback and records what clients send. The constructor
 * loads certificates, opens the listening socket and last of all starts the thread that runs
 * Atende, which accepts connections and hands each to Conversa for one request and one answer.
 * Tests change answers and read records from their own threads, so these are kept under m_trava,
 * while counters and stop flags are atomic. User callbacks run with that lock released. Stopping
 * is cooperative: loops look at m_parar between short waits.
 */
#include "tests/support/ServidorHttpsFalso.h"

#include "tests/support/CertificadosTeste.h"
#include "tests/support/ServidorFalso.h"

#include <QFile>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <chrono>

namespace {

// Just the reason phrase of the status line; a code outside the list still works, 418 going out as
// "HTTP/1.1 418 Status".
const char* TextoStatus(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// RFC 2253 form puts the name on one line, separated by commas, last component first. Without
// ASN1_STRFLGS_ESC_MSB accented letters stay as UTF-8 instead of becoming escapes like \C3\87. The
// text belongs to the BIO, so it is copied before BIO_free.
QString NomeUmaLinha(X509_NAME* nome)
{
    BIO* bio = BIO_new(BIO_s_mem());
    X509_NAME_print_ex(bio, nome, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio, &dados);
    const QString texto = QString::fromUtf8(dados, static_cast<qsizetype>(n));
    BIO_free(bio);
    return texto;
}

// Espera o socket ficar legível por até ms; false se nada chegou.
bool Legivel(int socket, int ms)
{
    // A closed or broken connection also counts as readable; the read or accept that follows is
    // what finds out.
    pollfd pf{socket, POLLIN, 0};
    return ::poll(&pf, 1, ms) > 0;
}

} // namespace

TServidorHttpsFalso::TServidorHttpsFalso()
    : TServidorHttpsFalso(TOpcoes{})
{
}

// Each failure sets m_erro and returns before the thread exists. The fields then still hold values
// the destructor can deal with: no joinable thread, and a socket and context that are either unset
// or to be released.
TServidorHttpsFalso::TServidorHttpsFalso(const TOpcoes& opcoes)
    : m_opcoes(opcoes)
{
    const TCertificadosServidor& certs = TCertificadosServidor::Instancia();
    if (!certs.Ok()) {
        m_erro = certs.Erro;
        return;
    }
    const TCertificadosTeste& clientes = TCertificadosTeste::Instancia();
    if (m_opcoes.ExigirCertificadoCliente && !clientes.Ok()) {
        m_erro = clientes.Erro();
        return;
    }
    // The setting is for the whole process and stays after this object is gone.
    std::signal(SIGPIPE, SIG_IGN); // cliente que fecha no meio não derruba o teste

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // Stored before the checks, so the destructor frees it on the early returns too.
    m_ctx = ctx;
    // Sessões retomáveis, como numa autorizadora de verdade: a conexão nova
    // de um cliente que guardou a sessão pula a troca de certificados. O
    // guardado tem teto (as mais antigas saem), para um dia de vendas não
    // fazer a memória crescer por venda.
    if (ctx) {
        SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_SERVER);
        SSL_CTX_sess_set_cache_size(ctx, 256);
        // OpenSSL needs this context to resume sessions when client certificates are verified;
        // without it the resumption fails. The final zero is left out: 25 bytes, under the limit
        // of 32.
        static const unsigned char contexto[] = "balvex-autorizadora-falsa";
        SSL_CTX_set_session_id_context(ctx, contexto, sizeof(contexto) - 1);
    }
    const QString cert = m_opcoes.CertificadoNaoConfiavel ? certs.Estranho : certs.Certificado;
    const QString chave = m_opcoes.CertificadoNaoConfiavel ? certs.EstranhoChave : certs.Chave;
    // The key comes after the certificate, so OpenSSL also checks that the two belong together.
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, QFile::encodeName(cert).constData()) != 1
        || SSL_CTX_use_PrivateKey_file(ctx, QFile::encodeName(chave).constData(), SSL_FILETYPE_PEM) != 1) {
        m_erro = QStringLiteral("certificado do servidor HTTPS falso");
        return;
    }
    if (m_opcoes.ExigirCertificadoCliente) {
        const QByteArray ca = QFile::encodeName(clientes.CAPem);
        if (SSL_CTX_load_verify_locations(ctx, ca.constData(), nullptr) != 1) {
            m_erro = QStringLiteral("AC dos clientes do servidor HTTPS falso");
            return;
        }
        // This list is just the hint sent to the client for choosing a certificate; what is
        // accepted depends on the CA loaded above.
        SSL_CTX_set_client_CA_list(ctx, SSL_load_client_CA_file(ca.constData()));
        // SSL_VERIFY_PEER alone would let in a client that presents no certificate; the second
        // flag makes the handshake fail.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }

    m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    int um = 1;
    if (m_escuta >= 0) setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in end{};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname then writes the chosen number back into end.
    end.sin_port = 0;
    socklen_t tam = sizeof end;
    if (m_escuta < 0 || ::bind(m_escuta, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0
        || ::listen(m_escuta, 16) != 0 || ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&end), &tam) != 0) {
        m_erro = QStringLiteral("socket do servidor HTTPS falso");
        return;
    }
    m_porta = ntohs(end.sin_port);
    // Started last, when the context, socket and port it depends on are set. Clients may connect
    // as soon as the constructor returns, since the socket is already listening.
    m_thread = std::thread([this] { Atende(); });
}

// The thread is joined first: it uses both the socket and the context released here.
TServidorHttpsFalso::~TServidorHttpsFalso()
{
    Parar();
    if (m_escuta >= 0) ::close(m_escuta);
    if (m_ctx) SSL_CTX_free(static_cast<SSL_CTX*>(m_ctx));
}

// Can be repeated. It returns after the current conversation ends, which may take some seconds if
// a client is silent. Do not call it from a callback: the server thread would be waiting for
// itself.
void TServidorHttpsFalso::Parar()
{
    m_parar = true;
    if (m_thread.joinable()) m_thread.join();
}

QString TServidorHttpsFalso::Endereco() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_porta); }

QString TServidorHttpsFalso::Url(const QString& rota) const { return Endereco() + rota; }

void TServidorHttpsFalso::Responde(const TRespostaHttps& resposta)
{
    std::lock_guard<std::mutex> t(m_trava);
    m_padrao = resposta;
}

void TServidorHttpsFalso::Responde(const QByteArray& rota, const TRespostaHttps& resposta)
{
    std::lock_guard<std::mutex> t(m_trava);
    m_respostas[rota] = resposta;
}

// Replaces what is left of an earlier sequence. An empty list turns the sequence off, and the
// route goes back to its own answer or the default.
void TServidorHttpsFalso::RespondeEmSequencia(const QByteArray& rota, const QList<TRespostaHttps>& respostas)
{
    std::lock_guard<std::mutex> t(m_trava);
    m_sequencias[rota] = respostas;
}

void TServidorHttpsFalso::AoConectar(std::function<void()> aviso)
{
    std::lock_guard<std::mutex> t(m_trava);
    m_aoConectar = std::move(aviso);
}

// The route is compared without its "?..." part. An empty function gives the turn back to the
// sequence and the fixed answers.
void TServidorHttpsFalso::RespondeCom(const QByteArray& rota,
                                      std::function<TRespostaHttps(const TRequisicaoHttps&)> resposta)
{
    std::lock_guard<std::mutex> t(m_trava);
    m_funcoes[rota] = std::move(resposta);
}

void TServidorHttpsFalso::NuncaResponder(bool nunca) { m_nuncaResponder = nunca; }

void TServidorHttpsFalso::ConfereCom(std::function<QString(const TRequisicaoHttps&)> conferir)
{
    std::lock_guard<std::mutex> t(m_trava);
    m_conferir = std::move(conferir);
}

QList<QString> TServidorHttpsFalso::Recusas() const
{
    std::lock_guard<std::mutex> t(m_trava);
    return m_recusas;
}

QList<TRequisicaoHttps> TServidorHttpsFalso::Requisicoes() const
{
    std::lock_guard<std::mutex> t(m_trava);
    return m_requisicoes;
}

TRequisicaoHttps TServidorHttpsFalso::UltimaRequisicao() const
{
    std::lock_guard<std::mutex> t(m_trava);
    return m_requisicoes.isEmpty() ? TRequisicaoHttps{} : m_requisicoes.last();
}

// Counted apart from the list, which shrinks when RequisicoesGuardadas sets a limit.
int TServidorHttpsFalso::QuantidadeRequisicoes() const
{
    std::lock_guard<std::mutex> t(m_trava);
    return m_totalRequisicoes;
}

double TServidorHttpsFalso::TempoAtendimentoMs() const
{
    return double(m_atendimentoNs.load()) / 1e6;
}

// The count is looked at before the deadline, so ms = 0 still succeeds if n was already reached. A
// request is counted before its answer is written: true does not mean that the client has the
// answer.
bool TServidorHttpsFalso::EsperaRequisicoes(int n, int ms) const
{
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (QuantidadeRequisicoes() < n) {
        if (std::chrono::steady_clock::now() >= fim) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

QString TServidorHttpsFalso::ArquivoCAServidor() { return TCertificadosServidor::Instancia().CA; }

QString TServidorHttpsFalso::ArquivoCAClientes() { return TCertificadosTeste::Instancia().CAPem; }

void TServidorHttpsFalso::Atende()
{
    const bool semLimite = m_opcoes.LimiteSegundos <= 0;
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(m_opcoes.LimiteSegundos);
    while (!m_parar && (semLimite || std::chrono::steady_clock::now() < fim)) {
        // The 50 ms limit is what lets the loop notice m_parar and the end of its lifetime when no
        // client comes.
        if (!Legivel(m_escuta, 50)) continue;
        const int s = ::accept(m_escuta, nullptr, nullptr);
        if (s < 0) continue;
        ++m_conexoes;
        std::function<void()> aviso;
        {
            // Copied under the lock and called outside it: m_trava is not recursive, and a
            // callback that used Responde would otherwise block itself.
            std::lock_guard<std::mutex> t(m_trava);
            aviso = m_aoConectar;
        }
        if (aviso) aviso();
        // Folga para o aperto de mão TLS numa máquina carregada ou com sanitizador:
        // só pesa quando o cliente trava, e aí o teste já está falhando.
        timeval limite{10, 0};
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
        setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limite, sizeof limite);
        if (m_opcoes.Simultaneas) {
            // These threads are joined only when Atende ends, so the vector grows with each
            // connection until then.
            m_conversas.emplace_back([this, s] {
                Conversa(s);
                ::close(s);
            });
            continue;
        }
        Conversa(s);
        ::close(s);
    }
    // Also needed when the lifetime ran out by itself: it makes held conversations leave their
    // loops, or the joins below would wait for their clients.
    m_parar = true;
    for (std::thread& t : m_conversas) t.join();
    m_conversas.clear();
}

// Frees its SSL object on each way out; the socket belongs to the caller, which closes it
// afterwards.
void TServidorHttpsFalso::Conversa(int socket)
{
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_ctx));
    SSL_set_fd(ssl, socket);
    if (SSL_accept(ssl) != 1) {
        // OpenSSL's error queue belongs to the thread, and errors left here could be mistaken for
        // errors of the next connection it serves.
        ERR_clear_error();
        SSL_free(ssl);
        return;
    }
    TRequisicaoHttps req;
    if (X509* cliente = SSL_get1_peer_certificate(ssl)) {
        req.ComCertificadoCliente = true;
        req.SujeitoCertificadoCliente = NomeUmaLinha(X509_get_subject_name(cliente));
        X509_free(cliente);
    }

    QByteArray dados;
    char bloco[16384];
    qsizetype fim = -1;
    while ((fim = dados.indexOf("\r\n\r\n")) < 0) {
        // Bytes already decrypted inside OpenSSL do not show up in poll; without SSL_pending the
        // loop could wait 2 s for data it already has.
        if (m_parar || (SSL_pending(ssl) == 0 && !Legivel(socket, 2000))) break;
        const int n = SSL_read(ssl, bloco, sizeof bloco);
        if (n <= 0) break;
        dados.append(bloco, n);
    }
    // Without the end of the headers the connection is dropped and nothing is recorded.
    if (fim < 0) {
        SSL_free(ssl);
        return;
    }
    const qint64 tamanho = LeCabecalhoHttp(ssl, dados.left(fim), req.Metodo, req.Rota, req.Cabecalhos);
    // The last read may have brought part of the body. In "POST / HTTP/1.1\r\nHost: a\r\n\r\nabc"
    // the blank line is found at 24, and the body starts at 28 with "abc".
    req.Corpo = dados.mid(fim + 4);
    // If the client stops early, the part received is still recorded and answered.
    while (req.Corpo.size() < tamanho && !m_parar) {
        if (SSL_pending(ssl) == 0 && !Legivel(socket, 2000)) break;
        const int n = SSL_read(ssl, bloco, sizeof bloco);
        if (n <= 0) break;
        req.Corpo.append(bloco, n);
    }

    const auto lida = std::chrono::steady_clock::now();
    TRespostaHttps resp;
    std::function<TRespostaHttps(const TRequisicaoHttps&)> funcao;
    {
        std::lock_guard<std::mutex> t(m_trava);
        ++m_totalRequisicoes;
        m_requisicoes << req;
        // With a limit of 2, the third request pushes out the first; with 0 none is kept, and
        // UltimaRequisicao returns an empty one.
        if (m_opcoes.RequisicoesGuardadas >= 0)
            while (m_requisicoes.size() > m_opcoes.RequisicoesGuardadas) m_requisicoes.removeFirst();
        const qsizetype q = req.Rota.indexOf('?');
        const QByteArray rota = q >= 0 ? req.Rota.left(q) : req.Rota;
        // Order of choice: function, sequence, route answer, default. A sequence A, B gives A and
        // shrinks to B, which is then read without being removed. The reference is valid only
        // under this lock.
        QList<TRespostaHttps>& seq = m_sequencias[rota];
        funcao = m_funcoes.value(rota);
        if (!funcao && !seq.isEmpty())
            resp = seq.size() > 1 ? seq.takeFirst() : seq.first();
        else if (!funcao)
            resp = m_respostas.contains(rota) ? m_respostas.value(rota) : m_padrao;
    }
    // Outside the lock, so the function may call Responde or read Requisicoes, where this request
    // already appears. With Simultaneas it can run in several threads at once and must protect its
    // own state.
    if (funcao) resp = funcao(req);
    std::function<QString(const TRequisicaoHttps&)> conferir;
    {
        std::lock_guard<std::mutex> t(m_trava);
        conferir = m_conferir;
    }
    // Checked even when a function made the answer. A refusal replaces the whole answer, including
    // FecharSemResposta and Segurar, but NuncaResponder still applies. The reason is escaped so
    // that a "<" in it does not break the XML.
    if (const QString motivo = conferir ? conferir(req) : QString(); !motivo.isEmpty()) {
        {
            std::lock_guard<std::mutex> t(m_trava);
            m_recusas << motivo;
        }
        TRespostaHttps recusa;
        recusa.Status = 500;
        recusa.Corpo = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
                       "<soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"pt\">"
            + motivo.toHtmlEscaped().toUtf8() + "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
        resp = recusa;
    }
    // No SSL_shutdown here: the client sees the connection cut, not a proper TLS close.
    if (resp.FecharSemResposta) {
        ERR_clear_error();
        SSL_free(ssl);
        return;
    }

    if (m_nuncaResponder || resp.Segurar) {
        // Segura a conexão calado até o cliente desistir (ou o servidor parar).
        while (!m_parar) {
            if (!Legivel(socket, 50)) continue;
            // What the client sends meanwhile is read and thrown away; the loop ends when the read
            // fails or the client closes.
            const int n = SSL_read(ssl, bloco, sizeof bloco);
            if (n <= 0) break;
        }
        ERR_clear_error();
        SSL_free(ssl);
        return;
    }

    QByteArray saida = "HTTP/1.1 " + QByteArray::number(resp.Status) + ' ' + TextoStatus(resp.Status) + "\r\n";
    if (!resp.TipoConteudo.isEmpty()) saida += "Content-Type: " + resp.TipoConteudo + "\r\n";
    for (const auto& c : resp.Cabecalhos) saida += c.first + ": " + c.second + "\r\n";
    if (resp.BytesGerados == 0) saida += "Content-Length: " + QByteArray::number(resp.Corpo.size()) + "\r\n";
    saida += "Connection: close\r\n\r\n";
    // BytesGerados wins over GotejarMs. A dripped body still announces its Content-Length, so the
    // client knows that more is to come.
    const bool gotejar = resp.GotejarMs > 0 && resp.BytesGerados == 0;
    if (!gotejar && resp.BytesGerados == 0) saida += resp.Corpo;
    // Writes in pieces of at most 65536 bytes, so m_parar is looked at between them. Stopping
    // halfway returns false, like a write error.
    auto escrever = [&](const char* p, qsizetype tam) {
        qsizetype enviados = 0;
        while (enviados < tam && !m_parar) {
            const int n = SSL_write(ssl, p + enviados, static_cast<int>(std::min<qsizetype>(tam - enviados, 65536)));
            if (n <= 0) return false;
            enviados += n;
        }
        return enviados == tam;
    };
    bool ok = escrever(saida.constData(), saida.size());
    if (ok && gotejar) {
        // The pause follows every byte: 100 bytes at 20 ms take about 2 s.
        for (qsizetype i = 0; ok && i < resp.Corpo.size() && !m_parar; ++i) {
            ok = escrever(resp.Corpo.constData() + i, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(resp.GotejarMs));
        }
    }
    if (ok && resp.BytesGerados > 0) {
        const QByteArray bloco64(65536, 'x');
        // For 150000 bytes it writes 65536, 65536 and 18928; falta then drops below zero and the
        // loop ends.
        for (qint64 falta = resp.BytesGerados; ok && falta > 0; falta -= bloco64.size())
            ok = escrever(bloco64.constData(), std::min<qint64>(falta, bloco64.size()));
    }
    // Dripped and generated bodies stay out of the measure, as do answers cut short. The time
    // counted includes the test's own functions that make or check the answer.
    if (ok && !gotejar && resp.BytesGerados == 0) {
        m_atendimentoNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - lida).count();
        ++m_atendidas;
    }
    // Sends the TLS close notice, which lets the client tell a finished body without
    // Content-Length from a cut one.
    SSL_shutdown(ssl);
    ERR_clear_error();
    SSL_free(ssl);
}
