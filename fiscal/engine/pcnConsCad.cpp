/*
 * Builds the query as one string by plain concatenation, with the namespace fixed here and the
 * caller's values passed through CodificarEntidadesXml before they enter the markup.
 */
#include "fiscal/engine/pcnConsCad.h"

#include "fiscal/engine/DoxXmlBase.h"

namespace {
const QString NameSpaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// nome goes into both tags unescaped, so it must be a valid element name; an empty valor still
// produces the opening and closing tags.
QString Elemento(const QString& nome, const QString& valor)
{
    return QLatin1Char('<') + nome + QLatin1Char('>') + CodificarEntidadesXml(valor) + QStringLiteral("</") + nome
           + QLatin1Char('>');
}
} // namespace

QString TConsCad::GerarXML() const
{
    QString r = QStringLiteral("<ConsCad xmlns=\"") + NameSpaceNFe + QStringLiteral("\" versao=\"")
                + CodificarEntidadesXml(Versao) + QStringLiteral("\">");
    r += QStringLiteral("<infCons>");
    r += QStringLiteral("<xServ>CONS-CAD</xServ>");
    r += Elemento(QStringLiteral("UF"), UF);
    if (!IE.isEmpty())
        r += Elemento(QStringLiteral("IE"), IE);
    else if (!CNPJ.isEmpty())
        r += Elemento(QStringLiteral("CNPJ"), CNPJ);
    else
        r += Elemento(QStringLiteral("CPF"), CPF);
    r += QStringLiteral("</infCons></ConsCad>");
    return r;
}
