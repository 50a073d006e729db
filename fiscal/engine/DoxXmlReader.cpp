#include "fiscal/engine/DoxXmlReader.h"

TDoxXmlReader::TDoxXmlReader()
    : m_document(std::make_unique<TDoxXmlDocument>())
{
}

TDoxXmlReader::~TDoxXmlReader() = default;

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
