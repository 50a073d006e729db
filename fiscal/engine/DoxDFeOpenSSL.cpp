/*
 * Loads a company's PFX certificate, exposes its data and uses its key to hash, sign and verify
 * streams through OpenSSL. Library start-up runs once per process, and the paths that decipher,
 * hash or load a certificate check its result first. Deciphered PFX identities sit in a small
 * process-wide cache shared by the objects here; each object takes its own references to the
 * certificate and key and releases them on unload. Fetched digests are shared in the same way.
 * Failures mostly surface as exceptions carrying the first error in OpenSSL's queue, so that queue
 * is cleared before the work begins.
 */
#include "fiscal/engine/DoxDFeOpenSSL.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QStringList>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <list>
#include <map>
#include <mutex>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString ErroBibliotecas = QStringLiteral("Erro ao carregar bibliotecas do OpenSSL");

// "Error: %d - %s" com o primeiro erro da fila do OpenSSL.
QString ErroOpenSSL()
{
    // ERR_get_error takes the oldest entry, which is usually the root cause, and the rest are then
    // discarded so they cannot appear in a later message. With an empty queue the code is 0.
    const unsigned long codigo = ERR_get_error();
    char buf[1024] = {0};
    ERR_error_string_n(codigo, buf, sizeof(buf));
    ERR_clear_error();
    return QStringLiteral("Error: %1 - %2").arg(static_cast<int>(codigo)).arg(QString::fromUtf8(buf));
}

// Digests buscados uma vez por nome; vivem até o fim do processo.
struct TCacheDigests {
    std::map<QByteArray, EVP_MD*> itens;
    ~TCacheDigests()
    {
        for (auto& [nome, md] : itens) EVP_MD_free(md);
    }
};

// The returned pointer belongs to the cache, so callers must not free it. The lock covers both the
// search and the fetch, so two threads cannot fetch the same name twice. A failed fetch returns
// null and is not stored, so the next call tries again.
const EVP_MD* BuscarDigest(const QByteArray& nome)
{
    static std::mutex m;
    static TCacheDigests cache;
    std::lock_guard<std::mutex> g(m);
    auto it = cache.itens.find(nome);
    if (it != cache.itens.end()) return it->second;
    EVP_MD* md = EVP_MD_fetch(nullptr, nome.constData(), nullptr);
    if (md) cache.itens[nome] = md;
    return md;
}

QString Hexa(const unsigned char* dados, int tam)
{
    return QByteArray(reinterpret_cast<const char*>(dados), tam).toHex().toUpper();
}

QString NomeX509(X509_NAME* nome)
{
    if (!nome) return {};
    BIO* bio = BIO_new(BIO_s_mem());
    // The flags separate the name's parts with a comma and a space and convert each value to
    // UTF-8, which is what the fromUtf8 below relies on.
    X509_NAME_print_ex(bio, nome, 0, XN_FLAG_SEP_CPLUS_SPC | ASN1_STRFLGS_UTF8_CONVERT);
    QByteArray texto;
    char buf[1024];
    int n;
    while ((n = BIO_read(bio, buf, sizeof(buf))) > 0) texto.append(buf, n);
    BIO_free_all(bio);
    return QString::fromUtf8(texto);
}

// A null or unreadable time gives an invalid QDateTime. The tm fields count years from 1900 and
// months from 0, so tm_year 125 with tm_mon 0 becomes January 2025. The value is read as UTC and
// returned in local time.
QDateTime DataASN1(const ASN1_TIME* t)
{
    if (!t) return {};
    struct tm tm {};
    if (ASN1_TIME_to_tm(t, &tm) != 1) return {};
    const QDateTime utc(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
        Qt::UTC);
    return utc.toLocalTime();
}

// Alimenta o contexto com o stream, do início, em blocos de 32 KiB.
template <typename F>
void LerStream(QIODevice& s, F&& atualiza)
{
    // The whole array goes out in a single call whatever the buffer's current position, matching
    // the seek to 0 done for other devices.
    if (auto* b = qobject_cast<QBuffer*>(&s)) {
        // Buffer em memória: sem cópia.
        const QByteArray& d = b->data();
        atualiza(reinterpret_cast<const unsigned char*>(d.constData()), static_cast<size_t>(d.size()));
        return;
    }
    s.seek(0);
    const qint64 tamanho = s.size();
    qint64 lidos = 0;
    QByteArray bloco(32768, Qt::Uninitialized);
    // With 40000 bytes the callback gets 32768 and then 7232. The test on n keeps a device that
    // stops delivering data from looping forever.
    while (lidos < tamanho) {
        const qint64 n = s.read(bloco.data(), bloco.size());
        if (n <= 0) break;
        atualiza(reinterpret_cast<const unsigned char*>(bloco.constData()), static_cast<size_t>(n));
        lidos += n;
    }
}

// Conteúdo do valor de um otherName ICP-Brasil, a partir do byte seguinte
// ao padrão (o tamanho do [0]).
QByteArray ValorOtherName(const QByteArray& dados, int posTamanho)
{
    // Example: for the bytes 10 04 0E followed by 14 digits, the size is 16, the tag is 04 and the
    // inner size is 14, so only the 14 digits remain. A position past the end gives an empty
    // value, and mid cuts a size that exceeds the data.
    if (posTamanho >= dados.size()) return {};
    const int tam = static_cast<unsigned char>(dados.at(posTamanho));
    QByteArray valor = dados.mid(posTamanho + 1, tam);
    if (valor.size() >= 2) {
        const unsigned char tag = static_cast<unsigned char>(valor.at(0));
        // OCTET STRING, e também as cadeias de texto usadas por algumas
        // autoridades (UTF8String, PrintableString, IA5String).
        if (tag == 0x04 || tag == 0x0C || tag == 0x13 || tag == 0x16) {
            const int t2 = static_cast<unsigned char>(valor.at(1));
            if (t2 < 0x80) valor = valor.mid(2, t2);
        }
    }
    // Sem caracteres abaixo de 33 nas pontas.
    int ini = 0, fim = valor.size();
    while (ini < fim && static_cast<unsigned char>(valor.at(ini)) < 33) ++ini;
    while (fim > ini && static_cast<unsigned char>(valor.at(fim - 1)) < 33) --fim;
    return valor.mid(ini, fim - ini);
}

} // namespace

// Can be called from several threads: the first does the work while the others wait in call_once.
// The result is kept, so a failed start is reported as failed for the rest of the process and not
// retried.
bool TDFeOpenSSL::IniciarOpenSSL()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG | OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS,
                 nullptr)
            == 1;
        if (!ok) return;
        // O "legacy" traz RC2, 3DES antigos e md4; carregá-lo desliga o carregamento
        // automático do "default", que então também é carregado.
        // Os provedores ficam carregados até o fim do processo e são
        // descarregados na saída, antes da limpeza do próprio OpenSSL.
        struct TProvedores {
            OSSL_PROVIDER* legado = nullptr;
            OSSL_PROVIDER* padrao = nullptr;
            ~TProvedores()
            {
                if (padrao) OSSL_PROVIDER_unload(padrao);
                if (legado) OSSL_PROVIDER_unload(legado);
            }
        };
        static TProvedores provedores;
        provedores.legado = OSSL_PROVIDER_load(nullptr, "legacy");
        provedores.padrao = OSSL_PROVIDER_load(nullptr, "default");
        // Only the default provider is required. Without the legacy one the start still succeeds,
        // and the error it queued is cleared so it does not show up in an unrelated message.
        ok = provedores.padrao != nullptr;
        ERR_clear_error();
    });
    return ok;
}

QString TDFeOpenSSL::NomeDigest(TSSLDgst d)
{
    switch (d) {
    case TSSLDgst::dgstMD2: return QStringLiteral("md2");
    case TSSLDgst::dgstMD4: return QStringLiteral("md4");
    case TSSLDgst::dgstMD5: return QStringLiteral("md5");
    case TSSLDgst::dgstRMD160: return QStringLiteral("rmd160");
    case TSSLDgst::dgstSHA: return QStringLiteral("sha");
    case TSSLDgst::dgstSHA1: return QStringLiteral("sha1");
    case TSSLDgst::dgstSHA256: return QStringLiteral("sha256");
    case TSSLDgst::dgstSHA512: return QStringLiteral("sha512");
    }
    return {};
}

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL* aDFeSSL)
    : TDFeSSLCryptClass(aDFeSSL)
{
    // Inside a constructor this call resolves to this class's own Clear, even when the object
    // being built is of a derived class.
    Clear();
}

TDFeOpenSSL::~TDFeOpenSSL()
{
    DescarregarCertificado();
}

// Runs when the last shared_ptr goes away. The certificate and key are reference counted, so an
// object that took its own reference can go on using them afterwards. The free functions accept
// null, which covers a PFX that was only partly read.
TIdentidadePFX::~TIdentidadePFX()
{
    X509_free(Certificado);
    EVP_PKEY_free(Chave);
    sk_X509_pop_free(Cadeia, X509_free);
}

namespace {

// Counts attempts to decipher, including those that fail; a cache hit does not change it.
std::atomic<quint64> ContadorPFXDecifrados{0};

// PFX decifrados, os usados por último na frente.
class TCachePFX {
public:
    static TCachePFX& Instancia()
    {
        static TCachePFX cache;
        return cache;
    }

    std::shared_ptr<const TIdentidadePFX> Obter(const QByteArray& pfx, const QByteArray& senha)
    {
        // Resumo do tamanho, dos bytes e do resumo da senha.
        QCryptographicHash h(QCryptographicHash::Sha256);
        // The size and the separator mark where the PFX begins, and the password enters as a
        // fixed-size digest, so different pairs do not feed the same bytes. The list keeps only
        // the final digest as key, not the password.
        h.addData(QByteArray::number(pfx.size()) + ':');
        h.addData(pfx);
        h.addData(QCryptographicHash::hash(senha, QCryptographicHash::Sha256));
        const QByteArray chave = h.result();
        {
            std::lock_guard<std::mutex> g(m_trava);
            for (auto it = m_itens.begin(); it != m_itens.end(); ++it) {
                if (it->first != chave) continue;
                // splice relinks the node at the front without copying it, which keeps the list
                // ordered by last use, so that the one dropped at the limit is the one unused for
                // longest.
                m_itens.splice(m_itens.begin(), m_itens, it);
                return m_itens.front().second;
            }
        }
        // Decifrado fora da trava (a derivação da senha é a parte cara); dois
        // pedidos juntos do mesmo PFX decifram duas vezes e fica um.
        auto identidade = Ler(pfx, senha);
        // Failures are not stored, so a wrong password is tried from scratch on each call.
        if (!identidade) return nullptr;
        std::lock_guard<std::mutex> g(m_trava);
        // The lock was released during the deciphering, so another thread may have stored the same
        // key meanwhile. The stored identity wins and this copy is freed with its shared_ptr.
        for (auto it = m_itens.begin(); it != m_itens.end(); ++it)
            if (it->first == chave) return it->second;
        m_itens.emplace_front(chave, identidade);
        while (m_itens.size() > MaximoItens) m_itens.pop_back();
        return identidade;
    }

private:
    // A fifth identity pushes out the last in the list. It is destroyed only when no caller still
    // holds its shared_ptr.
    static constexpr size_t MaximoItens = 4;

    static std::shared_ptr<const TIdentidadePFX> Ler(const QByteArray& pfx, const QByteArray& senha)
    {
        auto id = std::make_shared<TIdentidadePFX>();
        ++ContadorPFXDecifrados;
        BIO* bio = BIO_new_mem_buf(pfx.constData(), static_cast<int>(pfx.size()));
        PKCS12* p12 = bio ? d2i_PKCS12_bio(bio, nullptr) : nullptr;
        // A PFX with no certificate counts as a failure, but one with no private key is accepted.
        // On failure the destructor of id frees whatever was filled in, and OpenSSL's errors stay
        // queued for the caller to report.
        const bool ok = p12 && PKCS12_parse(p12, senha.constData(), &id->Chave, &id->Certificado, &id->Cadeia) == 1
            && id->Certificado;
        PKCS12_free(p12);
        BIO_free(bio);
        return ok ? id : nullptr;
    }

    std::mutex m_trava;
    std::list<std::pair<QByteArray, std::shared_ptr<const TIdentidadePFX>>> m_itens;
};

} // namespace

// Null stands for both a library that did not start and a PFX that could not be read with this
// password.
std::shared_ptr<const TIdentidadePFX> TDFeOpenSSL::IdentidadePFX(const QByteArray& pfx, const QByteArray& senha)
{
    if (!IniciarOpenSSL()) return nullptr;
    return TCachePFX::Instancia().Obter(pfx, senha);
}

quint64 TDFeOpenSSL::PFXDecifrados()
{
    return ContadorPFXDecifrados.load();
}

void* TDFeOpenSSL::GetCertContextWinApi()
{
    CarregarCertificadoSeNecessario();
    return nullptr; // não há contexto do Windows nesta plataforma
}

// The old certificate and key are released before the new PFX is read, so a failure leaves the
// object with neither, and with its certificate data cleared, instead of keeping the previous
// company's.
void TDFeOpenSSL::CarregarCertificadoDeDadosPFX()
{
    if (!IniciarOpenSSL()) throw EDoxDFeException(ErroBibliotecas);

    QByteArray senha = FpDFeSSL->Senha().toUtf8();
    ERR_clear_error();

    if (m_chavePrivada) {
        EVP_PKEY_free(m_chavePrivada);
        m_chavePrivada = nullptr;
    }
    if (m_certificado) {
        X509_free(m_certificado);
        m_certificado = nullptr;
    }

    // O mesmo PFX com a mesma senha já decifrado neste processo serve
    // (certificado e chave com uma referência a mais).
    const std::shared_ptr<const TIdentidadePFX> id = IdentidadePFX(FpDFeSSL->DadosPFX(), senha);
    // Overwritten before the result is tested, so the success and failure paths both pass through
    // here.
    senha.fill('\0');
    if (!id) {
        const QString erro = ErroOpenSSL();
        m_DadosCertificado.Clear();
        throw EDoxDFeException(
            QStringLiteral("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada") + CRLF + erro);
    }
    // The cache may drop this identity at any time after id goes out of scope, so the object needs
    // a reference of its own. DescarregarCertificado gives it back.
    X509_up_ref(id->Certificado);
    m_certificado = id->Certificado;
    if (id->Chave) {
        EVP_PKEY_up_ref(id->Chave);
        m_chavePrivada = id->Chave;
    }
    LerInfoX509();
}

void TDFeOpenSSL::LerInfoX509()
{
    m_DadosCertificado.Clear();
    if (!m_certificado) return;

    const ASN1_INTEGER* serial = X509_get_serialNumber(m_certificado);
    // The serial number's bytes are written in order as upper-case hexadecimal, so 0A 1B becomes
    // "0A1B" with its leading zero kept.
    m_DadosCertificado.SetNumeroSerie(Hexa(ASN1_STRING_get0_data(serial), ASN1_STRING_length(serial)));

    unsigned char sha1[EVP_MAX_MD_SIZE];
    unsigned int tam = 0;
    if (X509_digest(m_certificado, EVP_sha1(), sha1, &tam) == 1)
        m_DadosCertificado.SetThumbPrint(Hexa(sha1, static_cast<int>(tam)));

    m_DadosCertificado.SetSubjectName(NomeX509(X509_get_subject_name(m_certificado)));
    // Must come after SetSubjectName: the extensions are searched only when the CNPJ is still
    // empty at this point.
    if (m_DadosCertificado.CNPJ().isEmpty()) m_DadosCertificado.SetCNPJ(ObterCNPJExtensao());

    m_DadosCertificado.SetDataVenc(DataASN1(X509_get0_notAfter(m_certificado)));
    m_DadosCertificado.SetDataInicioValidade(DataASN1(X509_get0_notBefore(m_certificado)));
    m_DadosCertificado.SetIssuerName(NomeX509(X509_get_issuer_name(m_certificado)));

    unsigned char* der = nullptr;
    // With der null, i2d_X509 allocates the buffer itself, which is why it is released with
    // OPENSSL_free. On error the size is not positive and there is nothing to free.
    const int tamDer = i2d_X509(m_certificado, &der);
    if (tamDer > 0) {
        m_DadosCertificado.SetDERBase64(
            QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(der), tamDer).toBase64()));
        OPENSSL_free(der);
    }
    m_DadosCertificado.SetTipo(TDFeTipoCertificado::tcA1);
}

QString TDFeOpenSSL::ObterCNPJExtensao() const
{
    if (!m_certificado) return {};
    // Searches the raw bytes of each extension instead of parsing its structure, and returns the
    // value after the first match. No match gives an empty value.
    auto procurar = [this](const QByteArray& padrao) -> QByteArray {
        const int n = X509_get_ext_count(m_certificado);
        for (int i = 0; i < n; ++i) {
            X509_EXTENSION* ext = X509_get_ext(m_certificado, i);
            const ASN1_OCTET_STRING* os = X509_EXTENSION_get_data(ext);
            if (!os) continue;
            const QByteArray dados(reinterpret_cast<const char*>(ASN1_STRING_get0_data(os)), ASN1_STRING_length(os));
            const int p = dados.indexOf(padrao);
            if (p >= 0) return ValorOtherName(dados, p + padrao.size());
        }
        return {};
    };
    // 2.16.76.1.3.3: CNPJ da pessoa jurídica.
    const QByteArray cnpj = procurar(QByteArray::fromHex("010303A0"));
    if (!cnpj.isEmpty()) return QString::fromLatin1(cnpj.left(14));
    // 2.16.76.1.3.1: dados da pessoa física (nascimento + CPF + ...).
    const QByteArray pf = procurar(QByteArray::fromHex("010301A0"));
    // Skips the 8 digits of the birth date and takes the 11 of the CPF. The result can therefore
    // have 11 digits instead of 14, despite the method's name.
    if (!pf.isEmpty()) return QString::fromLatin1(pf.mid(8, 11));
    return {};
}

// Emptying the version text makes the next CalcularVersao work it out again, since that method
// returns at once when the text is filled.
void TDFeOpenSSL::Clear()
{
    TDFeSSLCryptClass::Clear();
    m_VersaoOpenSSL.clear();
    m_OpenSSLAntigo = false;
}

void TDFeOpenSSL::CalcularVersao()
{
    if (!m_VersaoOpenSSL.isEmpty()) return;
    const unsigned long num = OpenSSL_version_num();
    if (num < 1) {
        const QString texto = QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION));
        m_VersaoOpenSSL = texto.section(QLatin1Char(' '), 1, 1).trimmed();
    } else {
        const QString h = QStringLiteral("%1").arg(num, 9, 16, QLatin1Char('0'));
        m_VersaoOpenSSL = QStringLiteral("%1.%2.%3.%4")
                              .arg(h.mid(0, 2).toInt(nullptr, 16))
                              .arg(h.mid(2, 2).toInt(nullptr, 16))
                              .arg(h.mid(4, 2).toInt(nullptr, 16))
                              .arg(h.mid(6, 3).toInt(nullptr, 16));
    }
    // Comparação numérica por partes com "1.1.0".
    const QStringList partes = m_VersaoOpenSSL.split(QLatin1Char('.'));
    const int ref[3] = {1, 1, 0};
    m_OpenSSLAntigo = false;
    // The first part that differs decides: 1.0.2 is old because 0 is below 1 in the second part,
    // while 1.1.0 itself is not. A missing part counts as 0 and the fourth is ignored.
    for (int i = 0; i < 3; ++i) {
        const int v = i < partes.size() ? partes.at(i).toInt() : 0;
        if (v != ref[i]) {
            m_OpenSSLAntigo = v < ref[i];
            break;
        }
    }
}

bool TDFeOpenSSL::OpenSSLAntigo()
{
    CalcularVersao();
    return m_OpenSSLAntigo;
}

// Returns the library's own descriptive text, not the numeric version, which is only stored for
// OpenSSLAntigo. A failed start comes back as the error text instead of an exception.
QString TDFeOpenSSL::Versao()
{
    if (!IniciarOpenSSL()) return ErroBibliotecas;
    CalcularVersao();
    return QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION));
}

QByteArray TDFeOpenSSL::CalcHash(QIODevice& AStream, TSSLDgst Digest, bool Assina)
{
    if (!IniciarOpenSSL()) throw EDoxDFeException(ErroBibliotecas);
    const QString nome = NomeDigest(Digest);
    // Signing loads the certificate on demand. The key is tested again afterwards because a
    // certificate can load without one; a plain digest needs neither.
    if (Assina && !m_chavePrivada) CarregarCertificado();
    if (Assina && !m_chavePrivada) throw EDoxDFeExceptionNoPrivateKey(QStringLiteral("Certificado sem chave privada"));

    ERR_clear_error();
    const EVP_MD* md = BuscarDigest(nome.toLatin1());
    if (!md) throw EDoxDFeException(QStringLiteral("Erro ao carregar Digest: ") + nome + CRLF + ErroOpenSSL());

    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    QByteArray resultado;
    bool ok;
    if (Assina) {
        // assinatura feita uma vez só: o contexto é finalizado no lugar, sem
        // a cópia que a OpenSSL faria para permitir continuar depois
        EVP_MD_CTX_set_flags(ctx, EVP_MD_CTX_FLAG_FINALISE);
        ok = EVP_DigestSignInit(ctx, nullptr, md, nullptr, m_chavePrivada) == 1;
        // Once an update fails, ok stays false and the remaining blocks are read but no longer
        // processed.
        if (ok)
            LerStream(AStream, [&](const unsigned char* d, size_t n) { ok = ok && EVP_DigestSignUpdate(ctx, d, n) == 1; });
        size_t tam = 0;
        // The first call, with a null buffer, only asks for the maximum size. The second writes
        // the signature and sets the real size, which can be smaller with some key types such as
        // ECDSA, hence the second resize.
        if (ok) ok = EVP_DigestSignFinal(ctx, nullptr, &tam) == 1;
        if (ok) {
            resultado.resize(static_cast<qsizetype>(tam));
            ok = EVP_DigestSignFinal(ctx, reinterpret_cast<unsigned char*>(resultado.data()), &tam) == 1;
            resultado.resize(static_cast<qsizetype>(tam));
        }
    } else {
        ok = EVP_DigestInit_ex(ctx, md, nullptr) == 1;
        if (ok)
            LerStream(AStream, [&](const unsigned char* d, size_t n) { ok = ok && EVP_DigestUpdate(ctx, d, n) == 1; });
        unsigned char buf[EVP_MAX_MD_SIZE];
        unsigned int tam = 0;
        if (ok) ok = EVP_DigestFinal_ex(ctx, buf, &tam) == 1;
        if (ok) resultado = QByteArray(reinterpret_cast<const char*>(buf), static_cast<qsizetype>(tam));
    }
    // Freed before the test below, so the exception does not leak the context.
    EVP_MD_CTX_free(ctx);
    if (!ok) throw EDoxDFeException(QStringLiteral("Erro ao calcular Hash: ") + nome + CRLF + ErroOpenSSL());
    return resultado;
}

bool TDFeOpenSSL::ValidarHash(QIODevice& AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado)
{
    if (!IniciarOpenSSL()) throw EDoxDFeException(ErroBibliotecas);
    if (!Assinado) {
        // O digest tem de ser exatamente o informado (nem mais nem menos bytes).
        return CalcHash(AStream, Digest, false) == Hash;
    }
    const QString nome = NomeDigest(Digest);
    // A certificate that is already loaded is used as it is, including one set by
    // CarregarCertificadoPublico, since verifying needs only the public key.
    if (!m_certificado) CarregarCertificado();
    ERR_clear_error();
    const EVP_MD* md = BuscarDigest(nome.toLatin1());
    if (!md) throw EDoxDFeException(QStringLiteral("Erro ao carregar Digest: ") + nome + CRLF + ErroOpenSSL());

    // X509_get_pubkey hands over a new reference, so it has to be freed below even though the
    // certificate stays loaded.
    EVP_PKEY* chavePublica = X509_get_pubkey(m_certificado);
    if (!chavePublica) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = EVP_DigestVerifyInit(ctx, nullptr, md, nullptr, chavePublica) == 1;
    if (ok)
        LerStream(AStream, [&](const unsigned char* d, size_t n) { ok = ok && EVP_DigestVerifyUpdate(ctx, d, n) == 1; });
    if (ok)
        ok = EVP_DigestVerifyFinal(ctx, reinterpret_cast<const unsigned char*>(Hash.constData()),
                 static_cast<size_t>(Hash.size()))
            == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(chavePublica);
    // A signature that does not match is a normal answer here, returned as false, so the errors it
    // leaves in the queue are dropped.
    ERR_clear_error();
    return ok;
}

// The pointers are set to null after being freed, so calling this again, as the destructor does,
// releases nothing twice.
void TDFeOpenSSL::DescarregarCertificado()
{
    if (m_chavePrivada) {
        EVP_PKEY_free(m_chavePrivada);
        m_chavePrivada = nullptr;
    }
    if (m_certificado) {
        X509_free(m_certificado);
        m_certificado = nullptr;
    }
    TDFeSSLCryptClass::DescarregarCertificado();
}

// Unloads first, so a failure leaves no certificate loaded. Empty or unreadable data returns
// false, while a library that did not start throws. No private key is set: the object can verify
// with this certificate but has no key from it to sign with.
bool TDFeOpenSSL::CarregarCertificadoPublico(const QString& DadosBase64)
{
    DescarregarCertificado();
    if (!IniciarOpenSSL()) throw EDoxDFeException(ErroBibliotecas);
    const QByteArray der = QByteArray::fromBase64(DadosBase64.toLatin1());
    if (der.isEmpty()) return false;
    BIO* bio = BIO_new(BIO_s_mem());
    BIO_write(bio, der.constData(), static_cast<int>(der.size()));
    m_certificado = d2i_X509_bio(bio, nullptr);
    BIO_free_all(bio);
    ERR_clear_error();
    if (!m_certificado) return false;
    LerInfoX509();
    return true;
}
