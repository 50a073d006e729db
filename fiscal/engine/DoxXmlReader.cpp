/*
 * Holds the document that derived readers fill from, either parsed out of Arquivo or adopted from
 * a tree the caller has already read. LerDaArvore raises a one-shot flag before LerXml, and
 * CarregaDocumento consumes it to keep the adopted nodes instead of parsing again.
 */
#include "fiscal/engine/DoxXmlReader.h"

TDoxXmlReader::TDoxXmlReader()
    : m_document(std::make_unique<TDoxXmlDocument>())
{
}

TDoxXmlReader::~TDoxXmlReader() = default;

bool TDoxXmlReader::LerDaArvore(_xmlDoc* arvore, const QString& texto)
{
    Arquivo = texto;
    m_document->AdotarArvore(arvore);
    m_arvoreDada = true;
    // Lowers the flag on every exit, even if LerXml throws or never loads.
    struct TVolta {
        bool& dada;
        ~TVolta() { dada = false; }
    } volta{m_arvoreDada};
    return LerXml();
}

void TDoxXmlReader::CarregaDocumento()
{
    if (m_arvoreDada) {
        m_arvoreDada = false;
        return;
    }
    m_document->Clear();
    m_document->LoadFromXml(Arquivo);
}

QVariant TDoxXmlReader::ObterConteudo(const TDoxXmlNode* node, TTipoCampoXml tipo) const
{
    return ObterValorNode(node, tipo);
}

QString TDoxXmlReader::LerCNPJCPF(const TDoxXmlNode* node) const
{
    if (!node) return QString();
    QString r = ObterConteudo(node->Children().FindAnyNs(QStringLiteral("CNPJ")), TTipoCampoXml::tcTexto).toString();
    if (r.trimmed().isEmpty())
        r = ObterConteudo(node->Children().FindAnyNs(QStringLiteral("CPF")), TTipoCampoXml::tcTexto).toString();
    return r;
}
