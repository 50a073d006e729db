/*
 * Loads digital certificates, signs and hashes content, and exchanges XML with web services
 * through interchangeable back ends. TDFeSSL holds the certificate source, the password and one
 * object each for cryptography, HTTP and XML signing; these objects point back to it and read its
 * settings. A certificate is loaded on first need, and a new source or password unloads it.
 * Requests share one mutex, whether they run directly or in a TDFeSendThread that the caller may
 * stop waiting for. The base classes fill the slots until a real back end is chosen.
 */
#include "fiscal/engine/DoxDFeSSL.h"

#include "fiscal/engine/DoxDFeOpenSSL.h"
#include "fiscal/engine/DoxDFeHttpOpenSSL.h"
#include "fiscal/engine/DoxDFeXsLibXml2.h"
#include "fiscal/engine/DoxXmlDocument.h"
#include "platform/ArquivoPrivado.h"
#include "platform/DocumentosBR.h"

#include <utility>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <libxml/tree.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString Aspas(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Function-local statics are built on first call, so a registration made during another source
// file's static initialisation still finds the mutex and the maps ready.
std::mutex& MutexFabricas()
{
    static std::mutex m;
    return m;
}
// The reference gives direct access to the shared map, so callers hold MutexFabricas while they
// search or change it.
std::map<TSSLCryptLib, TFabricaSSLCrypt>& FabricasCrypt()
{
    static std::map<TSSLCryptLib, TFabricaSSLCrypt> f;
    return f;
}
std::map<TSSLHttpLib, TFabricaSSLHttp>& FabricasHttp()
{
    static std::map<TSSLHttpLib, TFabricaSSLHttp> f;
    return f;
}

} // namespace

// ---------------------------------------------------------------- nomes

QString SSLHttpLibToStr(TSSLHttpLib v)
{
    // Indexed by the enum's numeric value with no range test: the order must follow the enum, and
    // a new value needs its name in the same position.
    static const char* nomes[] = {"httpNone", "httpWinINet", "httpWinHttp", "httpOpenSSL", "httpIndy"};
    return QString::fromLatin1(nomes[static_cast<int>(v)]);
}
QString SSLXmlSignLibToStr(TSSLXmlSignLib v)
{
    static const char* nomes[] = {"xsNone", "xsXmlSec", "xsMsXml", "xsMsXmlCapicom", "xsLibXml2"};
    return QString::fromLatin1(nomes[static_cast<int>(v)]);
}
QString SSLCryptLibToStr(TSSLCryptLib v)
{
    static const char* nomes[] = {"cryNone", "cryOpenSSL", "cryCapicom", "cryWinCrypt", "cryCNGCrypt"};
    return QString::fromLatin1(nomes[static_cast<int>(v)]);
}
QString SSLTypeToStr(TSSLType v)
{
    static const char* nomes[] = {"LT_all", "LT_SSLv2", "LT_SSLv3", "LT_TLSv1", "LT_TLSv1_1", "LT_TLSv1_2",
        "LT_TLSv1_3", "LT_SSHv2"};
    return QString::fromLatin1(nomes[static_cast<int>(v)]);
}

// Combines each byte with a repeating key by XOR, so the same call with the same key also reverses
// it, provided the text has no zero bytes. An empty text or key returns the text unchanged.
QByteArray StrCrypt(const QByteArray& texto, const QByteArray& chave)
{
    if (texto.isEmpty() || chave.isEmpty()) return texto;
    QByteArray r = texto;
    const int L = chave.size();
    for (int i = 1; i <= r.size(); ++i) {
        // The position counts from 1, and a remainder of 0 means the last key byte. With a
        // two-byte key, three text bytes use key bytes 1, 2 and 1.
        int p = i % L;
        if (p == 0) p = L;
        const char k = chave.at(p - 1);
        const char c = r.at(i - 1);
        // A byte equal to its key byte would become zero, so it stays as it is; the reverse pass
        // meets the same equality and leaves it too.
        if (c != k) r[i - 1] = static_cast<char>(c ^ k);
    }
    return r;
}

// ---------------------------------------------------------------- TDadosCertificado

void TDadosCertificado::Clear()
{
    m_ThumbPrint.clear();
    m_Certificadora.clear();
    m_CNPJ.clear();
    m_DataVenc = QDateTime();
    m_IssuerName.clear();
    m_NumeroSerie.clear();
    m_RazaoSocial.clear();
    m_SubjectName.clear();
    m_Tipo = TDFeTipoCertificado::tcDesconhecido;
    m_DERBase64.clear();
}

// The holder's name and document are derived from the subject here, so they change together with
// it. Setting the same subject again keeps the derived values.
void TDadosCertificado::SetSubjectName(const QString& v)
{
    if (v == m_SubjectName) return;
    m_SubjectName = v;
    m_RazaoSocial = RazaoSocialDoNome(v);
    m_CNPJ = CNPJDoNome(v);
}

void TDadosCertificado::SetIssuerName(const QString& v)
{
    if (v == m_IssuerName) return;
    m_IssuerName = v;
    m_Certificadora = CertificadoraDoNome(v);
}

// The name runs from "CN=" to the first colon after it; the comma is tried only when no colon
// follows. "CN=LOJA X:123,O=Y" gives "LOJA X", and a name without "CN=" gives an empty text.
QString TDadosCertificado::RazaoSocialDoNome(const QString& nome)
{
    const int p = nome.indexOf(QLatin1String("CN="));
    if (p < 0) return {};
    const int ini = p + 3;
    int fim = nome.indexOf(QLatin1Char(':'), ini);
    if (fim < 0) fim = nome.indexOf(QLatin1Char(','), ini);
    if (fim < 0) fim = nome.size();
    return nome.mid(ini, fim - ini);
}

// The document number follows the colon in the common name. Up to 14 characters are taken and
// cleaned, then accepted as a CNPJ with 14 characters or a CPF with 11, if valid. A missing colon
// or a number that fails its check gives an empty text.
QString TDadosCertificado::CNPJDoNome(const QString& nome)
{
    const int p = nome.indexOf(QLatin1String("CN="));
    if (p < 0) return {};
    const int dp = nome.indexOf(QLatin1Char(':'), p + 3);
    if (dp < 0) return {};
    const QString doc = SomenteCaracteresCNPJCPF(nome.mid(dp + 1, 14));
    if (CNPJEhValido(doc) && doc.size() == 14) return doc;
    if (doc.size() == 11 && CPFEhValido(doc)) return doc;
    return {};
}

// Cuts the issuer's common name at "RFB", or at the comma when that is absent: "CN=AC TESTE RFB
// G5,O=X" gives "AC TESTE", with the space before the cut trimmed.
QString TDadosCertificado::CertificadoraDoNome(const QString& nome)
{
    const int p = nome.indexOf(QLatin1String("CN="));
    if (p < 0) return {};
    const int ini = p + 3;
    int fim = nome.indexOf(QLatin1String("RFB"), ini);
    if (fim < 0) fim = nome.indexOf(QLatin1Char(','), ini);
    if (fim < 0) fim = nome.size();
    return nome.mid(ini, fim - ini).trimmed();
}

// The list owns the item. Each one has its own allocation, so the returned pointer stays valid
// while the list grows, until that item is removed.
TDadosCertificado* TListaCertificados::New()
{
    m_itens.push_back(std::make_unique<TDadosCertificado>());
    return m_itens.back().get();
}

// ---------------------------------------------------------------- TDFeSSLCryptClass

TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL* aDFeSSL)
    : FpDFeSSL(aDFeSSL)
{
}

TDFeSSLCryptClass::~TDFeSSLCryptClass() = default;

// Throws on every call, which is why methods that return a value can end with it and have no
// return statement.
void TDFeSSLCryptClass::NaoSuportado(const QString& operacao) const
{
    throw EDoxDFeException(Aspas(operacao) + QStringLiteral(" não suportado em: ") + NomeClasse());
}

// Null is the answer of a back end that has no Windows certificate context, so callers must be
// ready for it.
void* TDFeSSLCryptClass::GetCertContextWinApi() { return nullptr; }

QByteArray TDFeSSLCryptClass::GetCertPFXData() { return FpDFeSSL->DadosPFX(); }

// Reads the whole file into DadosPFX and leaves the decoding to CarregarCertificadoDeDadosPFX,
// which the concrete class supplies. The path is copied first because storing the bytes clears
// ArquivoPFX.
void TDFeSSLCryptClass::CarregarCertificadoDeArquivoPFX()
{
    const QString arq = FpDFeSSL->ArquivoPFX();
    QFile f(arq);
    if (!QFileInfo::exists(arq) || !f.open(QIODevice::ReadOnly))
        throw EDoxDFeException(QStringLiteral("Arquivo: ") + arq + QStringLiteral(" não encontrado"));
    const QByteArray dados = f.readAll();
    f.close();
    // Once non-empty bytes are stored they become the source, so a later reload uses memory and
    // doesn't read the file again.
    FpDFeSSL->SetDadosPFX(dados);
    CarregarCertificadoDeDadosPFX();
}

// ArquivoPFX acts as a local cache for the URL. A readable cache is used while it is far from
// expiry or was written today; otherwise the certificate is downloaded, loaded and written over
// the cache. Failure to download or decode ends in an exception.
void TDFeSSLCryptClass::CarregarCertificadoDeURLPFX()
{
    // Cópias de entrada: atribuir DadosPFX esvazia ArquivoPFX e URLPFX.
    const QString url = FpDFeSSL->URLPFX();
    const QString arqCache = FpDFeSSL->ArquivoPFX();
    bool usarCache = false;
    bool leuCache = false;
    QString cnpjCache;

    if (!arqCache.isEmpty() && QFileInfo::exists(arqCache)) {
        try {
            CarregarCertificadoDeArquivoPFX();
            LerInfoCertificadoCarregado();
            leuCache = true;
            cnpjCache = m_DadosCertificado.CNPJ();
            const QDateTime venc = m_DadosCertificado.DataVenc();
            // Days left on the cached certificate, with an unreadable date counting as 0. With 20
            // days left the cache is used; with 10 it is used only if the file was modified today,
            // which avoids repeating the download on each load.
            const qint64 dias = venc.isValid() ? QDate::currentDate().daysTo(venc.date()) : 0;
            if (dias > 15)
                usarCache = true;
            else
                usarCache = QFileInfo(arqCache).lastModified().date() >= QDate::currentDate();
        } catch (const EDoxException&) {
            // Cache ilegível: baixa de novo.
            leuCache = false;
            usarCache = false;
        }
    }

    if (usarCache) return; // já carregado do cache (os bytes ficam em DadosPFX)

    QByteArray baixado;
    int codigo = 0;
    // Fetching the certificate must not depend on having one, so UseCertificateHTTP is switched
    // off for this request. The previous value is put back both after a normal return and before
    // the error is thrown.
    const bool usaCert = FpDFeSSL->UseCertificateHTTP();
    FpDFeSSL->SetUseCertificateHTTP(false);
    try {
        baixado = FpDFeSSL->HTTPGet(url);
        codigo = FpDFeSSL->HTTPResultCode();
    } catch (const std::exception&) {
        codigo = FpDFeSSL->HTTPResultCode();
        baixado.clear();
        FpDFeSSL->SetUseCertificateHTTP(usaCert);
        throw EDoxDFeException(QStringLiteral("Http erro %1, baixando Certificado de %2").arg(codigo).arg(url));
    }
    FpDFeSSL->SetUseCertificateHTTP(usaCert);

    if (codigo < 200 || codigo > 202)
        throw EDoxDFeException(QStringLiteral("Http erro %1, baixando Certificado de %2").arg(codigo).arg(url));
    if (baixado.isEmpty())
        throw EDoxDFeException(QStringLiteral("Certificado obtido de %1 é inválido").arg(url));

    try {
        FpDFeSSL->SetDadosPFX(baixado);
        // The setter unloads only a certificate marked as loaded, and that mark is still off
        // during a load. This explicit call removes what the cache attempt may have left.
        DescarregarCertificado();
        CarregarCertificadoDeDadosPFX();
    } catch (const std::exception&) {
        throw EDoxDFeException(QStringLiteral("Certificado obtido de %1 é inválido").arg(url));
    }

    if (leuCache && cnpjCache != m_DadosCertificado.CNPJ())
        throw EDoxDFeException(QStringLiteral("CNPJ do Certificado obtido de %1 é diferente do CNPJ atual").arg(url));

    // The cache is replaced only after the download has passed the steps above, so a bad download
    // leaves the earlier copy in place. The path comes from the local copy, since ArquivoPFX has
    // been cleared by now.
    if (!arqCache.isEmpty()) {
        // o certificado com a chave: só o dono lê
        QFile::remove(arqCache);
        GravarArquivoPrivado(arqCache, baixado);
    }
}

// The file and URL loaders both end up here, so a back end that takes PFX data must override this
// method.
void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX()
{
    throw EDoxDFeException(Aspas(QStringLiteral("CarregarCertificadoDeDadosPFX"))
        + QStringLiteral(" não implementado em: ") + NomeClasse());
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie() { NaoSuportado(QStringLiteral("CarregarCertificadoDeNumeroSerie")); }

void TDFeSSLCryptClass::LerInfoCertificadoCarregado() {}

void TDFeSSLCryptClass::Clear()
{
    m_DadosCertificado.Clear();
    m_ListaCertificados.Clear();
}

QString TDFeSSLCryptClass::Versao() { return {}; }

QByteArray TDFeSSLCryptClass::CalcHash(QIODevice&, TSSLDgst, bool) { NaoSuportado(QStringLiteral("CalcHash")); }

bool TDFeSSLCryptClass::ValidarHash(QIODevice&, TSSLDgst, const QByteArray&, bool)
{
    NaoSuportado(QStringLiteral("ValidarHash"));
}

// Returns to the state before any load: data, list and flag. An override that holds keys or
// handles must still reach this part, or the loaded flag would stay on.
void TDFeSSLCryptClass::DescarregarCertificado()
{
    Clear();
    m_CertificadoLido = false;
}

QString TDFeSSLCryptClass::SelecionarCertificado() { NaoSuportado(QStringLiteral("SelecionarCertificado")); }

void TDFeSSLCryptClass::LerCertificadosStore() { NaoSuportado(QStringLiteral("LerCertificadosStore")); }

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const QString&)
{
    NaoSuportado(QStringLiteral("CarregarCertificadoPublico"));
}

// Starts from a clean state and picks a single source in a fixed order: URL, bytes, file, serial
// number. The URL comes before the file because both may be set at once, the file then being the
// URL's cache. Throws when no source is set.
void TDFeSSLCryptClass::CarregarCertificado()
{
    DescarregarCertificado();
    Clear();
    if (!FpDFeSSL->URLPFX().isEmpty())
        CarregarCertificadoDeURLPFX();
    else if (!FpDFeSSL->DadosPFX().isEmpty())
        CarregarCertificadoDeDadosPFX();
    else if (!FpDFeSSL->ArquivoPFX().isEmpty())
        CarregarCertificadoDeArquivoPFX();
    else if (!FpDFeSSL->NumeroSerie().isEmpty())
        CarregarCertificadoDeNumeroSerie();
    else
        throw EDoxDFeException(QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));
    LerInfoCertificadoCarregado();
    // Set as the last step: if a loader throws, the flag stays off and the next use tries the load
    // again.
    m_CertificadoLido = true;
}

void TDFeSSLCryptClass::CarregarCertificadoSeNecessario()
{
    if (!m_CertificadoLido) CarregarCertificado();
}

// Looser than CarregarCertificadoSeNecessario: data that already has a serial number is enough,
// even if no full load took place.
void TDFeSSLCryptClass::CarregarSeNaoLido()
{
    if (m_DadosCertificado.NumeroSerie().isEmpty() && !m_CertificadoLido) CarregarCertificado();
}

// Like the other Cert getters, this may load the certificate on first use, so a simple read can
// take time or throw the loader's errors.
QDateTime TDFeSSLCryptClass::CertDataVenc()
{
    CarregarSeNaoLido();
    return m_DadosCertificado.DataVenc();
}
QString TDFeSSLCryptClass::CertNumeroSerie()
{
    CarregarSeNaoLido();
    return m_DadosCertificado.NumeroSerie();
}
QString TDFeSSLCryptClass::CertRazaoSocial()
{
    CarregarSeNaoLido();
    return m_DadosCertificado.RazaoSocial();
}
QString TDFeSSLCryptClass::CertCertificadora()
{
    CarregarSeNaoLido();
    return m_DadosCertificado.Certificadora();
}
QString TDFeSSLCryptClass::CertCNPJ()
{
    CarregarSeNaoLido();
    return m_DadosCertificado.CNPJ();
}

// ---------------------------------------------------------------- TDFeSSLHttpClass

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL* aDFeSSL)
    : FpDFeSSL(aDFeSSL)
{
    Clear();
}

TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

// Clears the response side and keeps the request, which Enviar has already filled in when Execute
// calls this. Clear resets both sides.
void TDFeSSLHttpClass::LimparResposta()
{
    DataResp.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
}

QString TDFeSSLHttpClass::DescricaoUltimoErro() { return {}; }

// The base has no transport: it leaves the result code at 0, so Enviar with CheckResult on throws.
void TDFeSSLHttpClass::Execute() { LimparResposta(); }

void TDFeSSLHttpClass::Abortar() {}

void TDFeSSLHttpClass::Clear()
{
    DataResp.clear();
    DataReq.clear();
    HeaderReq.clear();
    HeaderResp.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
    URL.clear();
    Method.clear();
    SoapAction.clear();
    MimeType.clear();
}

// Motivo de uma falha SOAP (soap12:Reason/Text ou, no SOAP 1.1,
// faultstring) na resposta; vazio quando não há falha legível. Limitado para
// não levar uma resposta inteira para a mensagem.
static QString MotivoFalhaSoap(const QByteArray& resposta)
{
    // A cheap test before parsing: "ault" occurs in both "Fault" and "faultstring", whatever the
    // case of the first letter.
    if (resposta.isEmpty() || !resposta.contains("ault")) return QString();
    QString erro;
    // The reply comes from outside, so it is parsed without network access and with parser
    // messages silenced. A reply that isn't valid XML simply yields no reason.
    xmlDoc* doc = LerXmlSemDTD(resposta, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING, erro);
    if (!doc) return QString();
    QString motivo;
    // Busca em profundidade do primeiro elemento com o nome local dado.
    const std::function<xmlNode*(xmlNode*, const char*)> achar = [&achar](xmlNode* n, const char* nome) -> xmlNode* {
        // Visits the node, its descendants and its following siblings. Starting from an element's
        // children therefore keeps the search inside that element.
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            if (xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(nome))) return n;
            if (xmlNode* f = achar(n->children, nome)) return f;
        }
        return nullptr;
    };
    xmlNode* raiz = xmlDocGetRootElement(doc);
    if (xmlNode* fault = achar(raiz, "Fault")) {
        xmlNode* texto = nullptr;
        // SOAP 1.2 keeps the reason in Reason/Text; only if that is missing is the SOAP 1.1
        // faultstring looked for.
        if (xmlNode* reason = achar(fault->children, "Reason")) texto = achar(reason->children, "Text");
        if (!texto) texto = achar(fault->children, "faultstring");
        if (texto) {
            // libxml2 allocates this text for the caller, so it is released with xmlFree once
            // copied to the QString.
            xmlChar* c = xmlNodeGetContent(texto);
            motivo = QString::fromUtf8(reinterpret_cast<const char*>(c)).simplified();
            xmlFree(c);
        }
    }
    xmlFreeDoc(doc);
    constexpr int kMaximo = 500;
    // A reason of 700 characters becomes its first 500 followed by "...".
    if (motivo.size() > kMaximo) motivo = motivo.left(kMaximo) + QStringLiteral("...");
    return motivo;
}

// Fills in the request fields, runs the virtual Execute and returns DataResp. The body decides the
// method: empty content makes a GET, anything else a POST in UTF-8. With CheckResult off, the
// reply is returned whatever its status code.
QByteArray TDFeSSLHttpClass::Enviar(const QString& ConteudoXML, const QString& aURL, const QString& aSoapAction,
    const QString& aMimeType, const QString& AuthorizationHeader, bool CheckResult)
{
    DataReq.clear();
    QString metodo = QStringLiteral("GET");
    if (!ConteudoXML.isEmpty()) {
        DataReq = ConteudoXML.toUtf8();
        metodo = QStringLiteral("POST");
    }
    HeaderReq.clear();
    if (!AuthorizationHeader.isEmpty()) HeaderReq << QStringLiteral("Authorization: ") + AuthorizationHeader;
    SoapAction = aSoapAction;
    MimeType = aMimeType;
    Method = metodo;
    URL = aURL;
    Execute();
    if (CheckResult && (HTTPResultCode < 200 || HTTPResultCode > 202)) {
        // A falha SOAP que veio junto diz o motivo: vai ao lado do texto.
        QString msg = QStringLiteral("Retorno diferente de 200-202");
        const QString motivo = MotivoFalhaSoap(DataResp);
        if (!motivo.isEmpty()) msg += QStringLiteral("\r\nHTTP %1 - Falha SOAP: %2").arg(HTTPResultCode).arg(motivo);
        throw EDoxDFeException(msg);
    }
    return DataResp;
}

// ---------------------------------------------------------------- TDFeSSLXmlSignClass

TDFeSSLXmlSignClass::TDFeSSLXmlSignClass(TDFeSSL* aDFeSSL)
    : FpDFeSSL(aDFeSSL)
{
}

TDFeSSLXmlSignClass::~TDFeSSLXmlSignClass() = default;

void TDFeSSLXmlSignClass::NaoSuportado(const QString& operacao) const
{
    throw EDoxDFeException(Aspas(operacao) + QStringLiteral(" não suportado em: ") + NomeClasse());
}

// Text wrapper: the work happens in AssinarUtf8, which is the one a signing back end overrides.
QString TDFeSSLXmlSignClass::Assinar(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
    const QString& SignatureNode, const QString& SelectionNamespaces, const QString& IdSignature,
    const QString& IdAttr, const QString& IdSignatureValue)
{
    return QString::fromUtf8(AssinarUtf8(ConteudoXML.toUtf8(), docElement, infElement, SignatureNode,
        SelectionNamespaces, IdSignature, IdAttr, IdSignatureValue));
}

QByteArray TDFeSSLXmlSignClass::AssinarUtf8(QByteArray, const QString&, const QString&, const QString&,
    const QString&, const QString&, const QString&, const QString&)
{
    throw EDoxDFeException(NomeClasse() + QStringLiteral(".Assinar, não implementado"));
}

bool TDFeSSLXmlSignClass::Validar(const QString&, const QString&, QString&) { NaoSuportado(QStringLiteral("Validar")); }

bool TDFeSSLXmlSignClass::ValidarAssinatura(const QString&, QString&, const QString&, const QString&, const QString&,
    const QString&, const QString&)
{
    NaoSuportado(QStringLiteral("ValidarAssinatura"));
}

// Finds the signature algorithm by searching the text, not by parsing, so the attribute must
// follow "SignatureMethod" after one space and use double quotes. Throws when nothing is found or
// the algorithm isn't one of the three listed.
TSSLDgst TDFeSSLXmlSignClass::ObterDigestDoXML(const QString& xml) const
{
    // Returns what lies between the given prefix and the next double quote, or an empty text if
    // either is missing.
    auto entre = [&xml](const QString& ini) -> QString {
        const int p = xml.indexOf(ini);
        if (p < 0) return {};
        const int a = p + ini.size();
        const int f = xml.indexOf(QLatin1Char('"'), a);
        if (f < 0) return {};
        return xml.mid(a, f - a);
    };
    QString alg = entre(QStringLiteral("SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#"));
    // The older namespace is tried first and this one second. A value ending in "#rsa-sha256"
    // leaves "rsa-sha256", which becomes dgstSHA256.
    if (alg.isEmpty()) alg = entre(QStringLiteral("SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#"));
    alg = alg.toLower();
    if (alg.isEmpty())
        throw EDoxDFeException(QStringLiteral("Não foi possivel recuperar o ") + Aspas(QStringLiteral("Digest Algorithm"))
            + QStringLiteral(" do XML"));
    if (alg == QLatin1String("rsa-sha1")) return TSSLDgst::dgstSHA1;
    if (alg == QLatin1String("rsa-sha256")) return TSSLDgst::dgstSHA256;
    if (alg == QLatin1String("rsa-sha512")) return TSSLDgst::dgstSHA512;
    throw EDoxDFeException(QStringLiteral("Digest Algorithm, ") + Aspas(alg) + QStringLiteral(" não suportado"));
}

// ---------------------------------------------------------------- TDFeSendThread

// Envio numa thread própria, com transporte próprio, para o prazo rígido de
// TimeOutPorThread. Uma thread abandonada segue até o transporte voltar.
class TDFeSendThread {
public:
    // Prepares a send without starting it. The texts are held by value, so they outlive the
    // caller's variables, and the transport is the thread's own; the mutex is shared with the
    // TDFeSSL that created it.
    TDFeSendThread(TDFeSSL* aDFeSSL, const TFabricaSSLHttp& fabrica, std::shared_ptr<std::mutex> secao,
        const QString& conteudoXML, const QString& aURL, const QString& aSoapAction, const QString& aMimeType)
    {
        if (!aDFeSSL || conteudoXML.isEmpty() || aURL.isEmpty())
            throw EDoxDFeException(QStringLiteral("TDFeSendThread, parâmetros inválidos"));
        // With no factory chosen yet the base transport is used, whose send ends in an error
        // because its result code is 0.
        m_http = fabrica ? fabrica(aDFeSSL) : std::make_unique<TDFeSSLHttpClass>(aDFeSSL);
        m_secao = std::move(secao);
        m_conteudo = conteudoXML;
        m_url = aURL;
        m_soapAction = aSoapAction;
        m_mimeType = aMimeType;
    }
    // Blocks until the thread ends, so whoever drops the last reference waits for the transport to
    // return.
    ~TDFeSendThread()
    {
        if (m_thread.joinable()) m_thread.join();
    }

    // Call once per object: assigning to a std::thread that is still joinable terminates the
    // program.
    void Start()
    {
        m_thread = std::thread([this] { Execute(); });
    }

    // True once there is a reply, an error or an abort. It tells the caller to stop waiting, not
    // that the thread has ended; Terminou tells that.
    bool Finalizado()
    {
        std::lock_guard<std::mutex> g(m_estado);
        return m_finalizado || !m_resposta.isEmpty() || !m_msgErro.isEmpty();
    }
    QString Resposta()
    {
        std::lock_guard<std::mutex> g(m_estado);
        return m_resposta;
    }
    QString MsgErro()
    {
        std::lock_guard<std::mutex> g(m_estado);
        return m_msgErro;
    }
    // A falha foi de um pedido que sabidamente não saiu da máquina.
    bool NaoEnviado()
    {
        std::lock_guard<std::mutex> g(m_estado);
        return m_naoEnviado;
    }
    bool Terminou() const { return m_terminou.load(); }

    // Marks the send as finished and asks the transport to stop. Does nothing after a reply or an
    // earlier abort.
    void Abortar()
    {
        {
            std::lock_guard<std::mutex> g(m_estado);
            if (m_finalizado) return;
            m_finalizado = true;
        }
        // Called after releasing m_estado, so the thread can still record its outcome while the
        // transport is being stopped.
        m_http->Abortar();
    }

private:
    void Execute()
    {
        {
            std::lock_guard<std::mutex> g(m_estado);
            m_finalizado = false;
            m_resposta.clear();
            m_msgErro.clear();
        }
        // An exception that leaves a thread's function ends the program, so errors are stored here
        // for the caller to pick up.
        try {
            // One request at a time across the owning TDFeSSL. Time spent waiting here counts
            // against the caller's deadline, and an abandoned thread keeps the mutex until its
            // transport returns.
            std::lock_guard<std::mutex> secao(*m_secao);
            const QByteArray r = m_http->Enviar(m_conteudo, m_url, m_soapAction, m_mimeType, QString(), true);
            std::lock_guard<std::mutex> g(m_estado);
            m_resposta = QString::fromUtf8(r);
            m_finalizado = true;
        } catch (const EDoxException& e) {
            std::lock_guard<std::mutex> g(m_estado);
            m_msgErro = e.Mensagem();
            // The exception's type would be lost between threads, so this flag keeps the one
            // distinction that TDFeSSL::Enviar rebuilds on its side.
            m_naoEnviado = dynamic_cast<const EDoxDFeExceptionNaoEnviado*>(&e) != nullptr;
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> g(m_estado);
            m_msgErro = QString::fromUtf8(e.what());
        }
        // The last step of the thread, after which joining it takes practically no time.
        // LimparThreadsAbandonadas relies on this order.
        m_terminou = true;
    }

    std::unique_ptr<TDFeSSLHttpClass> m_http;
    // Shared ownership keeps the mutex alive for as long as this object may lock it.
    std::shared_ptr<std::mutex> m_secao;
    QString m_conteudo, m_url, m_soapAction, m_mimeType;
    std::mutex m_estado;
    bool m_finalizado = false;
    bool m_naoEnviado = false;
    QString m_resposta, m_msgErro;
    std::atomic<bool> m_terminou{false};
    std::thread m_thread;
};

// ---------------------------------------------------------------- TDFeSSL

void TDFeSSL::RegistrarCryptLib(TSSLCryptLib lib, TFabricaSSLCrypt fabrica)
{
    std::lock_guard<std::mutex> g(MutexFabricas());
    // Replaces any earlier factory for the same library. Objects already created keep their back
    // end; the new factory is used when SetSSLCryptLib next changes to this value.
    FabricasCrypt()[lib] = std::move(fabrica);
}

void TDFeSSL::RegistrarHttpLib(TSSLHttpLib lib, TFabricaSSLHttp fabrica)
{
    std::lock_guard<std::mutex> g(MutexFabricas());
    FabricasHttp()[lib] = std::move(fabrica);
}

TDFeSSL::TDFeSSL()
    : m_CriticalSection(std::make_shared<std::mutex>())
{
    // The slots start with the base classes, so calls made before a library is chosen meet a clear
    // exception or an empty result, not a null pointer.
    m_SSLCryptClass = std::make_unique<TDFeSSLCryptClass>(this);
    m_SSLHttpClass = std::make_unique<TDFeSSLHttpClass>(this);
    m_SSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(this);
}

TDFeSSL::~TDFeSSL()
{
    // Must come first: the abandoned threads use transports that point to this object, so they are
    // aborted and joined before its members go away.
    LimparThreadsAbandonadas(true);
    if (m_SSLCryptClass) m_SSLCryptClass->DescarregarCertificado();
}

// With false, removes only the threads that have ended and so doesn't hold the caller. With true,
// aborts each one and waits for it in turn.
void TDFeSSL::LimparThreadsAbandonadas(bool esperarTodas)
{
    for (auto it = m_ThreadsAbandonadas.begin(); it != m_ThreadsAbandonadas.end();) {
        if (esperarTodas) (*it)->Abortar();
        if (esperarTodas || (*it)->Terminou())
            it = m_ThreadsAbandonadas.erase(it); // o destrutor espera a thread acabar
        else
            ++it;
    }
}

// A registered factory takes precedence over the built-in choice, which is how cryWinCrypt and
// cryCNGCrypt can work on this platform. An unsupported value throws before the current back end
// is touched.
void TDFeSSL::SetSSLCryptLib(TSSLCryptLib valor)
{
    if (valor == m_SSLCryptLib) return;
    TFabricaSSLCrypt fabrica;
    {
        // The lock covers only the copy of the factory, which later runs without it.
        std::lock_guard<std::mutex> g(MutexFabricas());
        auto it = FabricasCrypt().find(valor);
        if (it != FabricasCrypt().end()) fabrica = it->second;
    }
    if (!fabrica) {
        switch (valor) {
        case TSSLCryptLib::cryNone:
            fabrica = [](TDFeSSL* s) { return std::make_unique<TDFeSSLCryptClass>(s); };
            break;
        case TSSLCryptLib::cryOpenSSL:
            fabrica = [](TDFeSSL* s) { return std::make_unique<TDFeOpenSSL>(s); };
            break;
        case TSSLCryptLib::cryCapicom:
            throw EDoxDFeException(
                QStringLiteral("Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}"));
        case TSSLCryptLib::cryWinCrypt:
        case TSSLCryptLib::cryCNGCrypt:
            // Repositório de certificados do Windows: nada registrado nesta plataforma.
            throw EDoxDFeException(QStringLiteral("Suporte a ") + Aspas(SSLCryptLibToStr(valor))
                + QStringLiteral(" disponível apenas em MSWINDOWS"));
        }
    }
    if (m_SSLCryptClass) m_SSLCryptClass->DescarregarCertificado();
    m_SSLCryptClass.reset();
    try {
        m_SSLCryptClass = fabrica(this);
    } catch (...) {
        // If the factory throws, the base class takes the slot and the library goes back to
        // cryNone, so the stored value matches the object in place.
        m_SSLCryptClass = std::make_unique<TDFeSSLCryptClass>(this);
        m_SSLCryptLib = TSSLCryptLib::cryNone;
        throw;
    }
    m_SSLCryptLib = valor;
}

// Unlike SetSSLCryptLib, the new value is stored before the transport is created and remains even
// when the call throws.
void TDFeSSL::SetSSLHttpLib(TSSLHttpLib valor)
{
    if (valor == m_SSLHttpLib) return;
    // O transporte antigo sai e o valor fica guardado antes da criação.
    m_SSLHttpClass.reset();
    m_SSLHttpLib = valor;
    TFabricaSSLHttp fabrica;
    {
        std::lock_guard<std::mutex> g(MutexFabricas());
        auto it = FabricasHttp().find(valor);
        if (it != FabricasHttp().end()) fabrica = it->second;
    }
    if (!fabrica) {
        switch (valor) {
        case TSSLHttpLib::httpWinINet:
        case TSSLHttpLib::httpWinHttp:
        case TSSLHttpLib::httpOpenSSL:
            // Fora do Windows, WinINet e WinHTTP também vão pelo libcurl com OpenSSL.
            fabrica = [](TDFeSSL* s) { return std::make_unique<TDFeHttpOpenSSL>(s); };
            break;
        case TSSLHttpLib::httpIndy:
            // Nunca deixa a vaga vazia: a base fica no lugar.
            m_FabricaHttpAtual = [](TDFeSSL* s) { return std::make_unique<TDFeSSLHttpClass>(s); };
            m_SSLHttpClass = m_FabricaHttpAtual(this);
            throw EDoxDFeException(QStringLiteral("Suporte a ") + Aspas(QStringLiteral("httpIndy"))
                + QStringLiteral(" disponível quando: {$DEFINE DFE_SEM_OPENSSL} não definido, e {$DEFINE USE_INDY} definido"));
        case TSSLHttpLib::httpNone:
            fabrica = [](TDFeSSL* s) { return std::make_unique<TDFeSSLHttpClass>(s); };
            break;
        }
    }
    // Kept so that TDFeSendThread can build a separate transport of the same kind for each
    // threaded send.
    m_FabricaHttpAtual = fabrica;
    m_SSLHttpClass = fabrica(this);
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib valor)
{
    if (valor == m_SSLXmlSignLib) return;
    m_SSLXmlSignClass.reset();
    // Puts the base class in the slot; the unsupported cases call it before throwing, so the
    // pointer isn't left null.
    auto base = [this] { m_SSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(this); };
    switch (valor) {
    case TSSLXmlSignLib::xsLibXml2:
        m_SSLXmlSignClass = std::make_unique<TDFeSSLXmlSignLibXml2>(this);
        break;
    case TSSLXmlSignLib::xsNone:
        base();
        break;
    case TSSLXmlSignLib::xsXmlSec:
        base();
        throw EDoxDFeException(QStringLiteral("Suporte a ") + Aspas(QStringLiteral("xsXmlSec"))
            + QStringLiteral(" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou {$DEFINE DFE_SEM_XMLSEC}"));
    case TSSLXmlSignLib::xsMsXml:
        base();
        throw EDoxDFeException(QStringLiteral("Suporte a ") + Aspas(QStringLiteral("xsMsXml"))
            + QStringLiteral(" foi desativado por compilação {$DEFINE DFE_SEM_MSXML}"));
    case TSSLXmlSignLib::xsMsXmlCapicom:
        base();
        throw EDoxDFeException(QStringLiteral("Suporte a ") + Aspas(QStringLiteral("xsMsXmlCapicom"))
            + QStringLiteral(" disponível apenas em MSWINDOWS, e sem a diretiva de compilação {$DEFINE DFE_SEM_MSXML}"));
    }
    m_SSLXmlSignLib = valor;
}

// Acts only on a completed load. The loaders call SetDadosPFX while the flag is still off, and
// this test keeps that from wiping data in the middle of a load.
void TDFeSSL::DescarregarSeLido()
{
    if (m_SSLCryptClass && m_SSLCryptClass->CertificadoLido()) m_SSLCryptClass->DescarregarCertificado();
}

// A non-empty path drops the serial number and the bytes but leaves URLPFX, because the file may
// be the URL's cache. An empty path just clears this field.
void TDFeSSL::SetArquivoPFX(const QString& valor)
{
    if (valor == m_ArquivoPFX) return;
    m_ArquivoPFX = valor;
    if (!valor.isEmpty()) {
        m_NumeroSerie.clear();
        m_DadosPFX.clear();
        DescarregarSeLido();
    }
}

// Non-empty bytes replace the other three sources, the URL included, so later loads come from
// memory.
void TDFeSSL::SetDadosPFX(const QByteArray& valor)
{
    if (valor == m_DadosPFX) return;
    m_DadosPFX = valor;
    if (!valor.isEmpty()) {
        m_ArquivoPFX.clear();
        m_URLPFX.clear();
        m_NumeroSerie.clear();
        DescarregarSeLido();
    }
}

// Leaves ArquivoPFX alone, as SetArquivoPFX does with the URL, so the address and its cache can be
// set in either order.
void TDFeSSL::SetURLPFX(const QString& valor)
{
    if (valor == m_URLPFX) return;
    m_URLPFX = valor;
    if (!valor.isEmpty()) {
        m_NumeroSerie.clear();
        m_DadosPFX.clear();
        DescarregarSeLido();
    }
}

void TDFeSSL::SetNumeroSerie(const QString& valor)
{
    if (valor == m_NumeroSerie) return;
    QString n = valor;
    // Spaces are removed and letters raised: "1a 2b" is stored as "1A2B".
    n.remove(QLatin1Char(' '));
    m_NumeroSerie = n.toUpper().trimmed();
    if (!m_NumeroSerie.isEmpty()) {
        m_ArquivoPFX.clear();
        m_DadosPFX.clear();
        m_URLPFX.clear();
        DescarregarSeLido();
    }
}

QString TDFeSSL::Senha() const
{
    return QString::fromUtf8(StrCrypt(m_SenhaCrypt, m_ChaveCrypt));
}

void TDFeSSL::SetSenha(const QString& valor)
{
    const QByteArray claro = valor.toUtf8();
    // Encodes the given password with the current key and compares the results, so setting the
    // same password again keeps the certificate loaded.
    if (!m_ChaveCrypt.isEmpty() && StrCrypt(claro, m_ChaveCrypt) == m_SenhaCrypt) return;
    m_ChaveCrypt = QTime::currentTime().toString(QStringLiteral("hhmmsszzz")).toLatin1();
    m_SenhaCrypt = StrCrypt(claro, m_ChaveCrypt);
    DescarregarSeLido();
}

QString TDFeSSL::Assinar(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
    const QString& SignatureNode, const QString& SelectionNamespaces, const QString& IdSignature,
    const QString& IdAttr, const QString& IdSignatureValue)
{
    return QString::fromUtf8(AssinarUtf8(ConteudoXML.toUtf8(), docElement, infElement, SignatureNode,
        SelectionNamespaces, IdSignature, IdAttr, IdSignatureValue));
}

// Signs through the chosen back end and gives the document back with the XML declaration it came
// with, when that declaration names UTF-8. The content is taken by value so it can be moved on
// instead of copied.
QByteArray TDFeSSL::AssinarUtf8(QByteArray ConteudoXML, const QString& docElement, const QString& infElement,
    const QString& SignatureNode, const QString& SelectionNamespaces, const QString& IdSignature,
    const QString& IdAttr, const QString& IdSignatureValue)
{
    // Declaração XML que diz UTF-8, para devolvê-la igual.
    QByteArray declaracao;
    {
        // Only the first 50 bytes are examined, in lower case, so "UTF-8" and "utf-8" both match.
        // The declaration itself is copied from the original bytes, with its case and spacing
        // intact.
        const QByteArray ini = ConteudoXML.left(50).toLower();
        const qsizetype e = ini.indexOf("encoding");
        if (e >= 0 && ini.indexOf("utf-8", e) > e) {
            const qsizetype p = ConteudoXML.indexOf("<?xml");
            const qsizetype f = p >= 0 ? ConteudoXML.indexOf("?>", p) : -1;
            if (p >= 0 && f > p) declaracao = ConteudoXML.mid(p, f + 2 - p);
        }
    }

    if (m_AntesDeAssinar) {
        const QString original = QString::fromUtf8(ConteudoXML);
        QString copia = original;
        m_AntesDeAssinar(copia, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature);
        // A callback that changes the text is taken to have signed it: its text is returned as the
        // result and the back end isn't called. One that leaves it equal falls through to normal
        // signing.
        if (copia != original) return copia.toUtf8();
    }

    // O texto passa adiante sem cópia: quem assina o solta assim que o
    // assinado existe.
    QByteArray assinado = m_SSLXmlSignClass->AssinarUtf8(std::move(ConteudoXML), docElement, infElement,
        SignatureNode, SelectionNamespaces, IdSignature, IdAttr, IdSignatureValue);
    if (!declaracao.isEmpty()) {
        if (!assinado.startsWith("<?xml")) {
            assinado.prepend(declaracao);
        } else {
            // The signer may write its own declaration. It is replaced up to and including "?>",
            // and only when it differs from the original one.
            const qsizetype f = assinado.indexOf("?>");
            if (f > 0 && QByteArrayView(assinado).first(f + 2) != declaracao) assinado.replace(0, f + 2, declaracao);
        }
    }
    return assinado;
}

// Sends directly, or through a thread when TimeOutPorThread is on. The direct way lets the
// transport's exceptions through as they are; the threaded way turns its errors and the missed
// deadline into communication exceptions.
QString TDFeSSL::Enviar(QString& ConteudoXML, const QString& aURL, const QString& aSoapAction,
    const QString& aMimeType, const QString& AuthorizationHeader, bool CheckResult)
{
    QString resultado;
    // Must happen before the mutex is taken: loading from a URL calls HTTPGet, which locks the
    // same non-recursive mutex and would deadlock.
    if (m_UseCertificateHTTP) CarregarCertificadoSeNecessario();
    const QString mime = aMimeType.isEmpty() ? QStringLiteral("application/soap+xml; charset=utf-8") : aMimeType;

    if (!m_TimeOutPorThread) {
        std::lock_guard<std::mutex> g(*m_CriticalSection);
        return QString::fromUtf8(
            m_SSLHttpClass->Enviar(ConteudoXML, aURL, aSoapAction, mime, AuthorizationHeader, CheckResult));
    }

    LimparThreadsAbandonadas(false);
    using Relogio = std::chrono::steady_clock;
    // The timeout is in milliseconds and is cut to whole seconds: 5500 gives a deadline of 5
    // seconds. The steady clock keeps it unaffected by changes to the system time.
    const auto prazo = Relogio::now() + std::chrono::seconds(m_TimeOut / 1000);
    auto th = std::make_shared<TDFeSendThread>(this, m_FabricaHttpAtual, m_CriticalSection, ConteudoXML, aURL,
        aSoapAction, mime);
    th->Start();
    // Checks every 50 ms, so a finished send may be noticed up to about that much later.
    while (!th->Finalizado() && Relogio::now() < prazo)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    resultado = th->Resposta();
    const QString msgErro = th->MsgErro();
    const bool naoEnviado = th->NaoEnviado();
    // Both tests are needed: a reply can be ready while the thread is still leaving Execute.
    // Destroying the object then would join it, so an unfinished thread goes to the abandoned
    // list, where a later send removes it.
    if (th->Finalizado() && th->Terminou()) {
        th.reset(); // espera o fim (já terminou)
    } else {
        th->Abortar();
        m_ThreadsAbandonadas.push_back(th);
    }
    // A request known not to have left the machine keeps its own exception type, so the caller can
    // tell it from one whose outcome at the server is unknown.
    if (!msgErro.isEmpty() && naoEnviado)
        throw EDoxDFeExceptionNaoEnviado(QStringLiteral("Erro na thread de envio: ") + msgErro, InternalErrorCode());
    if (!msgErro.isEmpty())
        throw EDoxDFeExceptionComunicacao(QStringLiteral("Erro na thread de envio: ") + msgErro, InternalErrorCode());
    // Neither error nor reply normally means the deadline passed; an accepted but empty reply ends
    // here too.
    if (resultado.isEmpty())
        throw EDoxDFeExceptionComunicacao(QStringLiteral("Timeout - Não foi possível obter a resposta do servidor"),
                                          TDFeHttpOpenSSL::CodigoTempoEsgotado);
    return resultado;
}

QByteArray TDFeSSL::HTTPGet(const QString& aURL)
{
    std::lock_guard<std::mutex> g(*m_CriticalSection);
    // Removes headers, body and SOAP action left by an earlier Enviar, which would otherwise go
    // along with this GET.
    m_SSLHttpClass->Clear();
    m_SSLHttpClass->URL = aURL;
    m_SSLHttpClass->Method = QStringLiteral("GET");
    m_SSLHttpClass->Execute();
    // The status code isn't checked here: callers read HTTPResultCode, as the certificate download
    // does.
    return m_SSLHttpClass->DataResp;
}

bool TDFeSSL::Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro)
{
    if (ArqSchema.isEmpty()) throw EDoxDFeException(QStringLiteral("Arquivo de Schema não especificado"));
    if (!QFileInfo::exists(ArqSchema))
        throw EDoxDFeException(QStringLiteral("Arquivo ") + CRLF + ArqSchema + CRLF + QStringLiteral("Não encontrado"));
    return m_SSLXmlSignClass->Validar(ConteudoXML, ArqSchema, MsgErro);
}

// The back end returns raw bytes, and Saida only changes how they are written: the single byte
// 0x0A is "0A" in hexadecimal and "Cg==" in Base64. A null or empty stream is refused before the
// back end is called.
QByteArray TDFeSSL::CalcHash(QIODevice* AStream, TSSLDgst Digest, TDFeSaidaHash Saida, bool Assinar)
{
    if (!AStream) throw EDoxDFeException(QStringLiteral("Stream inválido"));
    if (AStream->size() <= 0) throw EDoxDFeException(QStringLiteral("Stream vazio"));
    const QByteArray bytes = m_SSLCryptClass->CalcHash(*AStream, Digest, Assinar);
    switch (Saida) {
    case TDFeSaidaHash::shHexa:
        return bytes.toHex().toUpper();
    case TDFeSaidaHash::shBase64:
        return bytes.toBase64().trimmed();
    case TDFeSaidaHash::shBinario:
        break;
    }
    return bytes;
}

QByteArray TDFeSSL::CalcHash(const QByteArray& AText, TSSLDgst Digest, TDFeSaidaHash Saida, bool Assinar)
{
    // QBuffer wants a pointer to a non-const array, hence the copy; Qt shares the data, so the
    // bytes aren't duplicated.
    QByteArray copia = AText;
    QBuffer buf(&copia);
    buf.open(QIODevice::ReadOnly);
    return CalcHash(&buf, Digest, Saida, Assinar);
}

QByteArray TDFeSSL::CalcHash(const QString& AText, TSSLDgst Digest, TDFeSaidaHash Saida, bool Assinar)
{
    // The hash is taken over the UTF-8 form of the text, so it matches a hash of the same
    // document's UTF-8 bytes.
    return CalcHash(AText.toUtf8(), Digest, Saida, Assinar);
}

bool TDFeSSL::ValidarHash(QIODevice* AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado)
{
    if (!AStream) throw EDoxDFeException(QStringLiteral("Stream inválido"));
    if (AStream->size() <= 0) throw EDoxDFeException(QStringLiteral("Stream vazio"));
    if (Hash.isEmpty()) throw EDoxDFeException(QStringLiteral("Hash vazio"));
    // The hash is passed on as given: a hexadecimal or Base64 result from CalcHash isn't decoded
    // here.
    return m_SSLCryptClass->ValidarHash(*AStream, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const QByteArray& AText, TSSLDgst Digest, const QByteArray& Hash, bool Assinado)
{
    QByteArray copia = AText;
    QBuffer buf(&copia);
    buf.open(QIODevice::ReadOnly);
    return ValidarHash(&buf, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const QString& AText, TSSLDgst Digest, const QByteArray& Hash, bool Assinado)
{
    return ValidarHash(AText.toUtf8(), Digest, Hash, Assinado);
}

void TDFeSSL::CarregarCertificado() { m_SSLCryptClass->CarregarCertificado(); }

void TDFeSSL::CarregarCertificadoSeNecessario() { m_SSLCryptClass->CarregarCertificadoSeNecessario(); }

void TDFeSSL::DescarregarCertificado()
{
    if (m_SSLCryptClass) m_SSLCryptClass->DescarregarCertificado();
}

// The current certificate is unloaded in any case, so an empty argument leaves none loaded and
// returns false.
bool TDFeSSL::CarregarCertificadoPublico(const QString& DadosBase64)
{
    DescarregarCertificado();
    if (DadosBase64.isEmpty()) return false;
    return m_SSLCryptClass->CarregarCertificadoPublico(DadosBase64);
}

void TDFeSSL::LerCertificadosStore() { m_SSLCryptClass->LerCertificadosStore(); }

// Compares the document's CNPJ with the certificate's and throws when they belong to different
// companies. If either doesn't have 14 characters, as with a CPF, there is nothing to compare and
// it returns quietly.
void TDFeSSL::ValidarCNPJCertificado(const QString& CNPJDocumento)
{
    const QString doc = SomenteCaracteresCNPJCPF(CNPJDocumento);
    if (doc.size() != 14) return;
    // Reading the certificate's CNPJ may trigger a load, so this comes after the cheap test on the
    // document.
    const QString cert = SomenteCaracteresCNPJCPF(CertCNPJ());
    if (cert.size() != 14) return;
    const QString erro = ValidarCNPJ(doc);
    if (!erro.isEmpty()) throw EDoxDFeException(QStringLiteral("Erro CNPJ Documento: ") + erro);
    // The first 8 characters identify the company and the rest the branch, so 12345678/0001 and
    // 12345678/0002 match.
    if (doc.left(8) != cert.left(8))
        throw EDoxDFeException(QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
}

bool TDFeSSL::CertificadoLido() const { return m_SSLCryptClass && m_SSLCryptClass->CertificadoLido(); }

QDateTime TDFeSSL::CertDataVenc() { return m_SSLCryptClass->CertDataVenc(); }
QString TDFeSSL::CertNumeroSerie() { return m_SSLCryptClass->CertNumeroSerie(); }
QString TDFeSSL::CertRazaoSocial() { return m_SSLCryptClass->CertRazaoSocial(); }
QString TDFeSSL::CertCertificadora() { return m_SSLCryptClass->CertCertificadora(); }
QString TDFeSSL::CertCNPJ() { return m_SSLCryptClass->CertCNPJ(); }
// Unlike the Cert getters, this doesn't load anything. The reference belongs to the current back
// end and becomes invalid when SetSSLCryptLib replaces it.
TDadosCertificado& TDFeSSL::DadosCertificado() { return m_SSLCryptClass->DadosCertificado(); }
TListaCertificados& TDFeSSL::ListaCertificados() { return m_SSLCryptClass->ListaCertificados(); }

void* TDFeSSL::CertContextWinApi()
{
    CarregarCertificadoSeNecessario();
    return m_SSLCryptClass->GetCertContextWinApi();
}

// The slot is empty if a transport factory threw in SetSSLHttpLib; the code then reads as 0.
int TDFeSSL::HTTPResultCode() const { return m_SSLHttpClass ? m_SSLHttpClass->HTTPResultCode : 0; }
int TDFeSSL::InternalErrorCode() const { return m_SSLHttpClass ? m_SSLHttpClass->InternalErrorCode : 0; }
