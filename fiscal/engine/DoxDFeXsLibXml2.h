#pragma once
// Assinatura XML (XML-DSig envelopada) e validação por schema sobre libxml2.
// Hashes e RSA ficam com o objeto de segurança dono (CalcHash/ValidarHash).
#include "fiscal/engine/DoxDFeSSL.h"

// O que a conferência de uma assinatura achou: valida só quando o digest e o
// valor da assinatura conferem; então o DigestValue (como está no arquivo) e
// o certificado (X509Certificate, em Base64) são os da assinatura conferida,
// a única que vale para o elemento.
struct TAssinaturaConferida {
    bool Valida = false;
    QString Erro; // vazio com Valida falso: o valor da assinatura não confere
    QString DigestValue;
    QString Certificado;
    // O elemento conferido, na árvore dada a ConferirAssinaturaNaArvore (na
    // conferência de um texto, a árvore some com a chamada: nulo).
    struct _xmlNode* Elemento = nullptr;
};

struct _xmlDoc;

// A árvore lida de um texto de fora pelo mesmo leitor da conferência (sem DTD,
// sem rede, sem entidades externas); o chamador a libera com xmlFreeDoc.
// nullptr com o motivo em erro.
_xmlDoc* LerXmlDeFora(const QString& ConteudoXML, QString& erro);

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
public:
    explicit TDFeSSLXmlSignLibXml2(TDFeSSL* aDFeSSL);
    ~TDFeSSLXmlSignLibXml2() override;

    QString NomeClasse() const override { return QStringLiteral("TDFeSSLXmlSignLibXml2"); }

    QByteArray AssinarUtf8(QByteArray ConteudoXML, const QString& docElement, const QString& infElement,
        const QString& SignatureNode, const QString& SelectionNamespaces, const QString& IdSignature,
        const QString& IdAttr, const QString& IdSignatureValue) override;
    bool Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro) override;
    // A mesma validação na árvore já lida (LerXmlDeFora), sem ler o texto de novo.
    bool ValidarArvore(_xmlDoc* doc, const QString& ArqSchema, QString& MsgErro);
    bool ValidarAssinatura(const QString& ConteudoXML, QString& MsgErro, const QString& infElement,
        const QString& SignatureNode = {}, const QString& SelectionNamespaces = {},
        const QString& IdSignature = {}, const QString& IdAttr = {}) override;

    // Confere a assinatura do elemento que o leitor lê (infElement: o nome,
    // ou o caminho de nomes locais a partir da raiz, em que cada passo é o
    // único filho com o nome e a assinatura está ao lado do elemento).
    TAssinaturaConferida ConferirAssinatura(const QString& ConteudoXML, const QString& infElement);
    // A mesma conferência na árvore já lida (LerXmlDeFora): quem lê o
    // documento depois lê o elemento que ela devolve, na mesma árvore.
    TAssinaturaConferida ConferirAssinaturaNaArvore(_xmlDoc* doc, const QString& infElement);

    // Assina direto sobre o texto quando ele já está na forma gravada pela
    // libxml2 (false: sempre pela árvore; o resultado é o mesmo).
    bool AtalhoDoTexto = true;

    virtual void VerificarValoresPadrao(QString& SignatureNode, QString& SelectionNamespaces);

    // Forma canônica (C14N 1.0, sem comentários) de um XML inteiro ou, com
    // elemento informado, só desse elemento no seu contexto de namespaces.
    QByteArray Canonizar(const QString& ConteudoXML, const QString& elemento = {});

    // O certificado (X509Certificate, em Base64) da assinatura que
    // ValidarAssinatura confere para infElement; vazio sem ela.
    QString CertificadoDaAssinatura(const QString& ConteudoXML, const QString& infElement);

    // O primeiro elemento com o nome local dado (depois de um elemento com o
    // nome local "depois", quando informado), como um documento só dele, com
    // as declarações de namespace herdadas postas nele; vazio sem ele.
    static QString ExtrairElemento(const QString& ConteudoXML, const QString& elemento, const QString& depois = {});

    // Esquece os schemas compilados guardados (são reaproveitados entre
    // chamadas enquanto o arquivo não muda).
    static void LimparCacheSchemas();

private:
    void Iniciar();
    bool m_LibXml2Iniciada = false;
};
