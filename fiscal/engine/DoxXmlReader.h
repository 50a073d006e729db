#pragma once
// Base dos leitores de documentos fiscais.
#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/engine/DoxXmlDocument.h"

#include <QString>
#include <QVariant>
#include <memory>

class TDoxXmlReader {
public:
    TDoxXmlReader();
    virtual ~TDoxXmlReader();
    TDoxXmlReader(const TDoxXmlReader&) = delete;
    TDoxXmlReader& operator=(const TDoxXmlReader&) = delete;

    // Texto XML a ler, posto pelo chamador.
    QString Arquivo;
    TDoxXmlDocument& Document() { return *m_document; }
    const TDoxXmlDocument& Document() const { return *m_document; }

    // Carrega Arquivo em Document e preenche o objeto de destino.
    virtual bool LerXml() = 0;
    // O mesmo LerXml sobre a árvore já lida (e conferida) por quem chama, que
    // passa a ser do leitor: o documento vem dos nós dela, sem ler o texto de
    // novo. texto é o do arquivo (fica em Arquivo).
    bool LerDaArvore(_xmlDoc* arvore, const QString& texto);
    // Valor tipado do nó (ObterValorNode).
    virtual QVariant ObterConteudo(const TDoxXmlNode* node, TTipoCampoXml tipo) const;
    // Texto do filho "CNPJ", ou do filho "CPF" quando o primeiro está vazio.
    QString LerCNPJCPF(const TDoxXmlNode* node) const;

protected:
    // Põe em Document o texto de Arquivo, ou deixa a árvore dada a LerDaArvore.
    void CarregaDocumento();

private:
    std::unique_ptr<TDoxXmlDocument> m_document;
    bool m_arvoreDada = false;
};
