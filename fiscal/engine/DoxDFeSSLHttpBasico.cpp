/*
 * Sends one HTTP or HTTPS request through libcurl and leaves the result in fields of the base
 * class. The caller fills URL, Method, DataReq and the header fields, then calls Execute, which
 * blocks until the transfer ends. Meanwhile libcurl calls back into the small functions below,
 * which append the body to DataResp, gather header lines in HeaderResp and poll the abort flag.
 * Transfer failures are reported through InternalErrorCode and DescricaoUltimoErro.
 */
#include "fiscal/engine/DoxDFeSSLHttpBasico.h"

#include <curl/curl.h>

#include <mutex>

namespace {

void IniciaCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl may deliver the body in many pieces, so each one is appended. Returning a count other
// than the one received would make libcurl stop with a write error.
size_t GravaCorpo(char* dados, size_t tam, size_t n, void* destino)
{
    static_cast<QByteArray*>(destino)->append(dados, static_cast<qsizetype>(tam * n));
    return tam * n;
}

size_t GravaCabecalho(char* dados, size_t tam, size_t n, void* destino)
{
    const QString linha = QString::fromLatin1(dados, static_cast<qsizetype>(tam * n)).trimmed();
    auto* lista = static_cast<QStringList*>(destino);
    if (linha.startsWith(QLatin1String("HTTP/"))) lista->clear(); // nova resposta (redirecionamento)
    else if (!linha.isEmpty()) lista->append(linha);
    return tam * n;
}

// A non-zero return makes libcurl end the transfer. The flag is atomic because Execute blocks its
// own thread, so Abortar may come from another one.
int Progresso(void* abortar, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic<bool>*>(abortar)->load() ? 1 : 0;
}

} // namespace

TDFeSSLHttpBasico::TDFeSSLHttpBasico(TDFeSSL* aDFeSSL)
    : TDFeSSLHttpClass(aDFeSSL)
{
    IniciaCurl();
}

TDFeSSLHttpBasico::~TDFeSSLHttpBasico() = default;

QString TDFeSSLHttpBasico::DescricaoUltimoErro() { return m_ultimoErro; }

void TDFeSSLHttpBasico::Abortar() { m_abortar = true; }

void TDFeSSLHttpBasico::Execute()
{
    LimparResposta();
    HeaderResp.clear();
    m_ultimoErro.clear();
    // An abort requested before this point is forgotten; only one made during the transfer counts.
    m_abortar = false;

    CURL* curl = curl_easy_init();
    if (!curl) {
        InternalErrorCode = -1;
        m_ultimoErro = QStringLiteral("Falha ao iniciar libcurl");
        return;
    }
    // Zeroed so that erro[0] can tell later whether libcurl wrote a message.
    char erro[CURL_ERROR_SIZE] = {0};
    const QByteArray url = URL.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Synapse OpenSSL Dox/1.0");
    // In milliseconds; for libcurl 0 means no overall time limit.
    const long tempo = FpDFeSSL && FpDFeSSL->TimeOut() > 0 ? FpDFeSSL->TimeOut() : 0;
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, tempo);
    // Without this libcurl never calls Progresso, and Abortar would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progresso);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &m_abortar);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, GravaCorpo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &DataResp);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, GravaCabecalho);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &HeaderResp);

    QByteArray proxy, proxyUser, proxyPass;
    if (FpDFeSSL && !FpDFeSSL->ProxyHost().isEmpty()) {
        proxy = FpDFeSSL->ProxyHost().toUtf8();
        if (!FpDFeSSL->ProxyPort().isEmpty()) proxy += ':' + FpDFeSSL->ProxyPort().toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
        if (!FpDFeSSL->ProxyUser().isEmpty()) {
            proxyUser = FpDFeSSL->ProxyUser().toUtf8();
            proxyPass = FpDFeSSL->ProxyPass().toUtf8();
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPass.constData());
        }
    }

    curl_slist* cabecalhos = nullptr;
    std::vector<QByteArray> guarda;
    auto adiciona = [&](const QString& h) {
        guarda.push_back(h.toUtf8());
        cabecalhos = curl_slist_append(cabecalhos, guarda.back().constData());
    };
    for (const QString& h : HeaderReq) adiciona(h);
    if (!MimeType.isEmpty()) {
        // SOAP 1.2 carries the action as a parameter of the content type, as in
        // application/soap+xml;action="x".
        QString tipo = MimeType;
        if (!SoapAction.isEmpty() && tipo.startsWith(QLatin1String("application/soap+xml")))
            tipo += QStringLiteral(";action=\"") + SoapAction + QLatin1Char('"');
        adiciona(QStringLiteral("Content-Type: ") + tipo);
    }
    if (!SoapAction.isEmpty()) adiciona(QStringLiteral("SOAPAction: \"") + SoapAction + QLatin1Char('"'));
    // A header name with no value removes the "Expect: 100-continue" that libcurl may add to a
    // POST by itself.
    adiciona(QStringLiteral("Expect:"));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos);

    if (Method.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer and does not copy the body, so DataReq must stay unchanged
        // until curl_easy_perform returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, DataReq.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(DataReq.size()));
    } else if (Method.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0 && !Method.isEmpty()) {
        const QByteArray m = Method.toUtf8();
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, m.constData());
    }

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // Read even after a failure: a timeout in mid-body can leave status 200 next to code 10060. An
    // HTTP 404 or 500 is no libcurl error, so callers must check both codes.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    HTTPResultCode = static_cast<int>(status);
    if (rc != CURLE_OK) {
        InternalErrorCode = rc == CURLE_OPERATION_TIMEDOUT ? CodigoTempoEsgotado : static_cast<int>(rc);
        m_ultimoErro = QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(rc));
    }
    curl_slist_free_all(cabecalhos);
    curl_easy_cleanup(curl);
}
