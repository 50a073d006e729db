#pragma once
// Back end de criptografia sobre OpenSSL: certificado e chave de um PFX
// (PKCS#12), dados do certificado, hashes e assinaturas RSA PKCS#1 v1.5.
#include "fiscal/engine/DoxDFeSSL.h"

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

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

    void LimparCachePFX();

    QString m_VersaoOpenSSL;
    bool m_OpenSSLAntigo = false;
    // Último PFX lido (resumo dos bytes e da senha): recarregar o mesmo
    // certificado não refaz o PKCS#12 nem a preparação da chave RSA.
    QByteArray m_idCachePFX;
    EVP_PKEY* m_chaveCache = nullptr;
    X509* m_certCache = nullptr;
};
