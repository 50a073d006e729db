#pragma once
// Objeto de segurança do componente fiscal: esconde três back ends trocáveis
// (criptografia/certificado, HTTP e assinatura XML) atrás de uma única
// interface; guarda a senha do certificado embaralhada em memória, calcula
// hashes e assinaturas, valida XML contra schema e envia envelopes SOAP.
#include "fiscal/engine/DoxExcecao.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QIODevice;
class TDFeSSL;

// Bibliotecas escolhidas juntas pelas configurações do componente.
enum class TSSLLib : uint8_t { libNone, libOpenSSL, libCapicom, libCapicomIndy, libWinCrypt, libCustom };
enum class TSSLCryptLib : uint8_t { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt, cryCNGCrypt };
enum class TSSLHttpLib : uint8_t { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum class TSSLXmlSignLib : uint8_t { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
// Protocolo TLS do transporte HTTP.
enum class TSSLType : uint8_t { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2 };
enum class TSSLDgst : uint8_t { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };
enum class TSSLC14NMode : uint8_t { cmC14N_1_0, cmC14N_EXCLUSIVE };
enum class TSSLStoreLocation : uint8_t { slMemory, slLocalMachine, slCurrentUser, slActiveDirectory, slSmartCard };
// Saída de CalcHash: hexadecimal maiúsculo, Base64 ou os bytes.
enum class TDFeSaidaHash : uint8_t { shHexa, shBase64, shBinario };
enum class TDFeTipoCertificado : uint8_t { tcDesconhecido, tcA1, tcA3 };

// Nome do valor ("httpIndy", "LT_TLSv1_2"...), para mensagens.
QString SSLHttpLibToStr(TSSLHttpLib valor);
QString SSLXmlSignLibToStr(TSSLXmlSignLib valor);
QString SSLCryptLibToStr(TSSLCryptLib valor);
QString SSLTypeToStr(TSSLType valor);

// Embaralhamento reversível por chave (XOR byte a byte, pulando os bytes
// iguais ao da chave). Texto ou chave vazios voltam o texto sem mudança.
QByteArray StrCrypt(const QByteArray& texto, const QByteArray& chave);

// Chamado antes de assinar; pode trocar o XML (e então nada é assinado).
using TDFeSSLAntesDeAssinar = std::function<void(QString& ConteudoXML, const QString& docElement,
    const QString& infElement, const QString& SignatureNode, const QString& SelectionNamespaces,
    const QString& IdSignature)>;

// Dados de um certificado.
class TDadosCertificado {
public:
    TDadosCertificado() = default;
    virtual ~TDadosCertificado() = default;

    // Esvazia tudo, menos DataInicioValidade.
    void Clear();

    QString ThumbPrint() const { return m_ThumbPrint; }
    void SetThumbPrint(const QString& v) { m_ThumbPrint = v; }
    QString Certificadora() const { return m_Certificadora; }
    void SetCertificadora(const QString& v) { m_Certificadora = v; }
    QString CNPJ() const { return m_CNPJ; }
    void SetCNPJ(const QString& v) { m_CNPJ = v; }
    QDateTime DataVenc() const { return m_DataVenc; }
    void SetDataVenc(const QDateTime& v) { m_DataVenc = v; }
    QString IssuerName() const { return m_IssuerName; }
    // Um emissor diferente recalcula Certificadora.
    void SetIssuerName(const QString& v);
    QString NumeroSerie() const { return m_NumeroSerie; }
    void SetNumeroSerie(const QString& v) { m_NumeroSerie = v; }
    QString RazaoSocial() const { return m_RazaoSocial; }
    void SetRazaoSocial(const QString& v) { m_RazaoSocial = v; }
    QString SubjectName() const { return m_SubjectName; }
    // Um titular diferente recalcula RazaoSocial e CNPJ.
    void SetSubjectName(const QString& v);
    TDFeTipoCertificado Tipo() const { return m_Tipo; }
    void SetTipo(TDFeTipoCertificado v) { m_Tipo = v; }
    QString DERBase64() const { return m_DERBase64; }
    void SetDERBase64(const QString& v) { m_DERBase64 = v; }
    QDateTime DataInicioValidade() const { return m_DataInicioValidade; }
    void SetDataInicioValidade(const QDateTime& v) { m_DataInicioValidade = v; }

    // Regras de extração a partir dos nomes (uma linha, "CN=...").
    static QString RazaoSocialDoNome(const QString& subjectName);
    static QString CNPJDoNome(const QString& subjectName);
    static QString CertificadoraDoNome(const QString& issuerName);

private:
    QString m_ThumbPrint;
    QString m_Certificadora;
    QString m_CNPJ;
    QDateTime m_DataVenc;
    QString m_IssuerName;
    QString m_NumeroSerie;
    QString m_RazaoSocial;
    QString m_SubjectName;
    TDFeTipoCertificado m_Tipo = TDFeTipoCertificado::tcDesconhecido;
    QString m_DERBase64;
    QDateTime m_DataInicioValidade;
};

// Lista (dona dos itens) de certificados.
class TListaCertificados {
public:
    TDadosCertificado* New();
    TDadosCertificado* Items(int i) const { return m_itens.at(static_cast<size_t>(i)).get(); }
    int Count() const { return static_cast<int>(m_itens.size()); }
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TDadosCertificado>> m_itens;
};

// Back end de criptografia: carrega o certificado, lê os seus dados,
// calcula hashes e assinaturas RSA. A base recusa o que não sabe fazer.
class TDFeSSLCryptClass {
public:
    explicit TDFeSSLCryptClass(TDFeSSL* aDFeSSL);
    virtual ~TDFeSSLCryptClass();
    TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
    TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

    virtual QString NomeClasse() const { return QStringLiteral("TDFeSSLCryptClass"); }

    // Contexto de certificado do Windows (nenhum fora do Windows).
    virtual void* GetCertContextWinApi();
    virtual QByteArray GetCertPFXData();
    virtual void CarregarCertificadoDeArquivoPFX();
    virtual void CarregarCertificadoDeURLPFX();
    virtual void CarregarCertificadoDeDadosPFX();
    virtual void CarregarCertificadoDeNumeroSerie();
    virtual void LerInfoCertificadoCarregado();
    virtual void Clear();
    virtual QString Versao();
    // Hash do stream inteiro, ou a sua assinatura RSA (PKCS#1 v1.5) com Assina.
    virtual QByteArray CalcHash(QIODevice& AStream, TSSLDgst Digest, bool Assina);
    virtual bool ValidarHash(QIODevice& AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado);
    virtual void DescarregarCertificado();
    virtual QString SelecionarCertificado();
    virtual void LerCertificadosStore();
    // Certificado (DER em Base64) sem chave privada, para conferir assinaturas.
    virtual bool CarregarCertificadoPublico(const QString& DadosBase64);

    void CarregarCertificado();
    void CarregarCertificadoSeNecessario();
    QDateTime CertDataVenc();
    QString CertNumeroSerie();
    QString CertRazaoSocial();
    QString CertCertificadora();
    QString CertCNPJ();

    TDadosCertificado& DadosCertificado() { return m_DadosCertificado; }
    TListaCertificados& ListaCertificados() { return m_ListaCertificados; }
    bool CertificadoLido() const { return m_CertificadoLido; }

protected:
    // "<Operação>" não suportado em: <classe>
    [[noreturn]] void NaoSuportado(const QString& operacao) const;
    void CarregarSeNaoLido();

    TDFeSSL* FpDFeSSL;
    TDadosCertificado m_DadosCertificado;
    TListaCertificados m_ListaCertificados;
    bool m_CertificadoLido = false;
};

// Contrato do transporte HTTP. A base não transmite nada.
class TDFeSSLHttpClass {
public:
    explicit TDFeSSLHttpClass(TDFeSSL* aDFeSSL);
    virtual ~TDFeSSLHttpClass();
    TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
    TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

    virtual void LimparResposta();
    virtual QString DescricaoUltimoErro();
    virtual void Execute();
    // Interrompe um Execute em andamento (chamado de outra thread).
    virtual void Abortar();

    void Clear();
    QByteArray Enviar(const QString& ConteudoXML, const QString& aURL, const QString& aSoapAction,
        const QString& aMimeType, const QString& AuthorizationHeader, bool CheckResult);

    QByteArray DataResp;
    QByteArray DataReq;
    QStringList HeaderReq;  // "Nome: valor"
    QStringList HeaderResp; // "Nome: valor"
    QString URL;
    QString Method;
    QString MimeType;
    QString SoapAction;
    int HTTPResultCode = 0;
    int InternalErrorCode = 0;

protected:
    TDFeSSL* FpDFeSSL;
};

// Contrato da assinatura XML e da validação por schema.
class TDFeSSLXmlSignClass {
public:
    explicit TDFeSSLXmlSignClass(TDFeSSL* aDFeSSL);
    virtual ~TDFeSSLXmlSignClass();
    TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
    TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

    virtual QString NomeClasse() const { return QStringLiteral("TDFeSSLXmlSignClass"); }

    // O texto em UTF-16: o mesmo que AssinarUtf8, convertido na entrada e na saída.
    virtual QString Assinar(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
        const QString& SignatureNode, const QString& SelectionNamespaces, const QString& IdSignature,
        const QString& IdAttr, const QString& IdSignatureValue);
    // Assina o texto UTF-8 e devolve o assinado, também em UTF-8. O texto
    // vem por valor: quem o passa com std::move não guarda cópia dele.
    virtual QByteArray AssinarUtf8(QByteArray ConteudoXML, const QString& docElement, const QString& infElement,
        const QString& SignatureNode, const QString& SelectionNamespaces, const QString& IdSignature,
        const QString& IdAttr, const QString& IdSignatureValue);
    virtual bool Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro);
    virtual bool ValidarAssinatura(const QString& ConteudoXML, QString& MsgErro, const QString& infElement,
        const QString& SignatureNode = {}, const QString& SelectionNamespaces = {},
        const QString& IdSignature = {}, const QString& IdAttr = {});

    // Algoritmo de digest nomeado em SignatureMethod.
    TSSLDgst ObterDigestDoXML(const QString& ConteudoXML) const;

protected:
    [[noreturn]] void NaoSuportado(const QString& operacao) const;

    TDFeSSL* FpDFeSSL;
};

// Fábricas dos back ends (permitem registrar implementações de outras
// plataformas, p.ex. um repositório de certificados PKCS#11).
using TFabricaSSLCrypt = std::function<std::unique_ptr<TDFeSSLCryptClass>(TDFeSSL*)>;
using TFabricaSSLHttp = std::function<std::unique_ptr<TDFeSSLHttpClass>(TDFeSSL*)>;

class TDFeSendThread;

class TDFeSSL {
public:
    TDFeSSL();
    virtual ~TDFeSSL();
    TDFeSSL(const TDFeSSL&) = delete;
    TDFeSSL& operator=(const TDFeSSL&) = delete;

    // Registra a fábrica usada para um valor de SSLCryptLib/SSLHttpLib.
    // Sem registro, cryOpenSSL usa TDFeOpenSSL e os transportes HTTP usam o
    // transporte libcurl com OpenSSL (TDFeHttpOpenSSL); cryWinCrypt e cryCNGCrypt são recusados.
    static void RegistrarCryptLib(TSSLCryptLib lib, TFabricaSSLCrypt fabrica);
    static void RegistrarHttpLib(TSSLHttpLib lib, TFabricaSSLHttp fabrica);

    // Propriedades
    TSSLCryptLib SSLCryptLib() const { return m_SSLCryptLib; }
    void SetSSLCryptLib(TSSLCryptLib valor);
    TSSLHttpLib SSLHttpLib() const { return m_SSLHttpLib; }
    void SetSSLHttpLib(TSSLHttpLib valor);
    TSSLXmlSignLib SSLXmlSignLib() const { return m_SSLXmlSignLib; }
    void SetSSLXmlSignLib(TSSLXmlSignLib valor);
    TSSLType SSLType() const { return m_SSLType; }
    void SetSSLType(TSSLType v) { m_SSLType = v; }
    TSSLDgst SSLDgst() const { return m_SSLDgst; }
    void SetSSLDgst(TSSLDgst v) { m_SSLDgst = v; }
    TSSLC14NMode SSLC14NMode() const { return m_SSLC14NMode; }
    void SetSSLC14NMode(TSSLC14NMode v) { m_SSLC14NMode = v; }
    TSSLStoreLocation StoreLocation() const { return m_StoreLocation; }
    void SetStoreLocation(TSSLStoreLocation v) { m_StoreLocation = v; }
    QString StoreName() const { return m_StoreName; }
    void SetStoreName(const QString& v) { m_StoreName = v; }
    QString ArquivoPFX() const { return m_ArquivoPFX; }
    void SetArquivoPFX(const QString& valor);
    QByteArray DadosPFX() const { return m_DadosPFX; }
    void SetDadosPFX(const QByteArray& valor);
    QString URLPFX() const { return m_URLPFX; }
    void SetURLPFX(const QString& valor);
    QString NumeroSerie() const { return m_NumeroSerie; }
    void SetNumeroSerie(const QString& valor);
    // A senha nunca fica em claro na memória do objeto.
    QString Senha() const;
    void SetSenha(const QString& valor);
    QString ProxyHost() const { return m_ProxyHost; }
    void SetProxyHost(const QString& v) { m_ProxyHost = v; }
    QString ProxyPort() const { return m_ProxyPort; }
    void SetProxyPort(const QString& v) { m_ProxyPort = v; }
    QString ProxyUser() const { return m_ProxyUser; }
    void SetProxyUser(const QString& v) { m_ProxyUser = v; }
    QString ProxyPass() const { return m_ProxyPass; }
    void SetProxyPass(const QString& v) { m_ProxyPass = v; }
    int32_t TimeOut() const { return m_TimeOut; }
    void SetTimeOut(int32_t v) { m_TimeOut = v; }
    bool TimeOutPorThread() const { return m_TimeOutPorThread; }
    void SetTimeOutPorThread(bool v) { m_TimeOutPorThread = v; }
    QString NameSpaceURI() const { return m_NameSpaceURI; }
    void SetNameSpaceURI(const QString& v) { m_NameSpaceURI = v; }
    bool UseCertificateHTTP() const { return m_UseCertificateHTTP; }
    void SetUseCertificateHTTP(bool v) { m_UseCertificateHTTP = v; }
    // --- Confiança do transporte HTTPS ---
    // AC confiáveis além das da ICP-Brasil distribuídas com o programa e das
    // do sistema: um arquivo PEM (uma ou mais AC) ou uma pasta de arquivos de
    // certificado. Vazio = só as distribuídas e as do sistema. O servidor é
    // sempre verificado; isto só acrescenta AC.
    QString ArquivoCA() const { return m_ArquivoCA; }
    void SetArquivoCA(const QString& v) { m_ArquivoCA = v; }
    TDFeSSLAntesDeAssinar AntesDeAssinar() const { return m_AntesDeAssinar; }
    void SetAntesDeAssinar(TDFeSSLAntesDeAssinar v) { m_AntesDeAssinar = std::move(v); }

    // Operações
    QString Assinar(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
        const QString& SignatureNode = {}, const QString& SelectionNamespaces = {},
        const QString& IdSignature = {}, const QString& IdAttr = {}, const QString& IdSignatureValue = {});
    // O mesmo sobre texto UTF-8, sem cópias em UTF-16 do documento (o
    // caminho de quem gera e assina: o texto do escritor vai com std::move).
    QByteArray AssinarUtf8(QByteArray ConteudoXML, const QString& docElement, const QString& infElement,
        const QString& SignatureNode = {}, const QString& SelectionNamespaces = {},
        const QString& IdSignature = {}, const QString& IdAttr = {}, const QString& IdSignatureValue = {});
    QString Enviar(QString& ConteudoXML, const QString& aURL, const QString& aSoapAction,
        const QString& aMimeType = {}, const QString& AuthorizationHeader = {}, bool CheckResult = true);
    QByteArray HTTPGet(const QString& aURL);
    bool Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro);

    QByteArray CalcHash(QIODevice* AStream, TSSLDgst Digest, TDFeSaidaHash Saida = TDFeSaidaHash::shBinario,
        bool Assinar = false);
    QByteArray CalcHash(const QByteArray& AText, TSSLDgst Digest, TDFeSaidaHash Saida = TDFeSaidaHash::shBinario,
        bool Assinar = false);
    QByteArray CalcHash(const QString& AText, TSSLDgst Digest, TDFeSaidaHash Saida = TDFeSaidaHash::shBinario,
        bool Assinar = false);
    bool ValidarHash(QIODevice* AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado = false);
    bool ValidarHash(const QByteArray& AText, TSSLDgst Digest, const QByteArray& Hash, bool Assinado = false);
    bool ValidarHash(const QString& AText, TSSLDgst Digest, const QByteArray& Hash, bool Assinado = false);

    void CarregarCertificado();
    void CarregarCertificadoSeNecessario();
    void DescarregarCertificado();
    virtual bool CarregarCertificadoPublico(const QString& DadosBase64);
    void LerCertificadosStore();
    void ValidarCNPJCertificado(const QString& CNPJDocumento);
    bool CertificadoLido() const;

    QDateTime CertDataVenc();
    QString CertNumeroSerie();
    QString CertRazaoSocial();
    QString CertCertificadora();
    QString CertCNPJ();
    TDadosCertificado& DadosCertificado();
    TListaCertificados& ListaCertificados();
    void* CertContextWinApi();
    int HTTPResultCode() const;
    int InternalErrorCode() const;

    // Os back ends atuais (nunca nulos).
    TDFeSSLCryptClass* SSLCryptClass() const { return m_SSLCryptClass.get(); }
    TDFeSSLHttpClass* SSLHttpClass() const { return m_SSLHttpClass.get(); }
    TDFeSSLXmlSignClass* SSLXmlSignClass() const { return m_SSLXmlSignClass.get(); }

private:
    void DescarregarSeLido();
    void LimparThreadsAbandonadas(bool esperarTodas);

    TSSLCryptLib m_SSLCryptLib = TSSLCryptLib::cryNone;
    TSSLHttpLib m_SSLHttpLib = TSSLHttpLib::httpNone;
    TSSLXmlSignLib m_SSLXmlSignLib = TSSLXmlSignLib::xsNone;
    TSSLType m_SSLType = TSSLType::LT_TLSv1_2;
    TSSLDgst m_SSLDgst = TSSLDgst::dgstSHA1;
    TSSLC14NMode m_SSLC14NMode = TSSLC14NMode::cmC14N_1_0;
    TSSLStoreLocation m_StoreLocation = TSSLStoreLocation::slCurrentUser;
    QString m_StoreName = QStringLiteral("My");
    QString m_ArquivoPFX;
    QByteArray m_DadosPFX;
    QString m_URLPFX;
    QString m_NumeroSerie;
    QString m_ProxyHost, m_ProxyPort, m_ProxyUser, m_ProxyPass;
    int32_t m_TimeOut = 5000;
    bool m_TimeOutPorThread = false;
    QString m_NameSpaceURI;
    bool m_UseCertificateHTTP = true;
    QString m_ArquivoCA; // confiança do transporte HTTPS
    TDFeSSLAntesDeAssinar m_AntesDeAssinar;

    QByteArray m_SenhaCrypt;
    QByteArray m_ChaveCrypt;

    std::unique_ptr<TDFeSSLCryptClass> m_SSLCryptClass;
    std::unique_ptr<TDFeSSLHttpClass> m_SSLHttpClass;
    std::unique_ptr<TDFeSSLXmlSignClass> m_SSLXmlSignClass;
    TFabricaSSLHttp m_FabricaHttpAtual;
    // Seção crítica dos envios HTTP; compartilhada com as threads de envio,
    // que podem sobreviver a um envio abandonado por tempo esgotado.
    std::shared_ptr<std::mutex> m_CriticalSection;
    std::vector<std::shared_ptr<TDFeSendThread>> m_ThreadsAbandonadas;
};
