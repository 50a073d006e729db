#pragma once
// Back end de criptografia sobre OpenSSL: certificado e chave de um PFX
// (PKCS#12), dados do certificado, hashes e assinaturas RSA PKCS#1 v1.5.
#include "fiscal/engine/DoxDFeSSL.h"

#include <QByteArray>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;
struct stack_st_X509;

// Certificado, chave e cadeia de um PFX já decifrado; só na memória do
// processo (as referências são liberadas com o último dono).
struct TIdentidadePFX {
    X509* Certificado = nullptr;
    EVP_PKEY* Chave = nullptr;
    stack_st_X509* Cadeia = nullptr; // as AC que vieram no PFX (pode ser nula)
    TIdentidadePFX() = default;
    TIdentidadePFX(const TIdentidadePFX&) = delete;
    TIdentidadePFX& operator=(const TIdentidadePFX&) = delete;
    ~TIdentidadePFX();
};

class TDFeOpenSSL : public TDFeSSLCryptClass {
public:
    explicit TDFeOpenSSL(TDFeSSL* aDFeSSL);
    ~TDFeOpenSSL() override;

    QString NomeClasse() const override { return QStringLiteral("TDFeOpenSSL"); }

    void* GetCertContextWinApi() override;
    void CarregarCertificadoDeDadosPFX() override;
    void Clear() override;
    QString Versao() override;
    QByteArray CalcHash(QIODevice& AStream, TSSLDgst Digest, bool Assina) override;
    bool ValidarHash(QIODevice& AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado) override;
    void DescarregarCertificado() override;
    bool CarregarCertificadoPublico(const QString& DadosBase64) override;

    // Carrega os provedores "legacy" e "default" (uma vez por processo), para
    // abrir PFX antigos (RC2/3DES) e usar md4. Falso se OpenSSL não iniciou.
    static bool IniciarOpenSSL();
    // true quando a biblioteca é anterior à 1.1.0.
    bool OpenSSLAntigo();
    // Nome do digest no OpenSSL ("sha1", "sha256"...).
    static QString NomeDigest(TSSLDgst Digest);

    // O PFX decifrado, um por (conteúdo, senha) no processo: a assinatura e o
    // transporte não refazem o PKCS#12 (derivação da senha e decifragem) a
    // cada documento. Outro arquivo, outro conteúdo no mesmo arquivo ou outra
    // senha dão outra chave de busca, e o PFX é lido de novo. A busca é por
    // um resumo: nem o PFX nem a senha ficam guardados. Nulo quando o PFX não
    // abre (arquivo inválido ou senha errada), sem guardar nada.
    static std::shared_ptr<const TIdentidadePFX> IdentidadePFX(const QByteArray& pfx, const QByteArray& senha);
    // Quantas vezes um PFX foi decifrado neste processo.
    static quint64 PFXDecifrados();

    // Chave privada e certificado carregados (nulos sem certificado), para o
    // transporte TLS apresentar uma chave que não sai do cartão ou token.
    EVP_PKEY* ChavePrivada() const { return m_chavePrivada; }
    X509* Certificado() const { return m_certificado; }

protected:
    void LerInfoX509();

    EVP_PKEY* m_chavePrivada = nullptr;
    X509* m_certificado = nullptr;

private:
    QString ObterCNPJExtensao() const;
    void CalcularVersao();

    QString m_VersaoOpenSSL;
    bool m_OpenSSLAntigo = false;
};
