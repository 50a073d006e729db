/*
 * Builds the receipt query as one string: with Tag "NFe" the root element is consReciNFe.
 */
#include "fiscal/engine/DoxDFeConsReciDFe.h"

#include "fiscal/engine/DoxXmlBase.h"

TConsReciDFe::TConsReciDFe(const QString& versao, const QString& nameSpace, const QString& tag)
    : Versao(versao), NameSpace(nameSpace), Tag(tag)
{
}

QString TConsReciDFe::GerarXML() const
{
    // NameSpace, Versao and Tag are inserted as given, so they must already be valid markup.
    return QStringLiteral("<consReci") + Tag + QLatin1Char(' ') + NameSpace + QStringLiteral(" versao=\"") + Versao
           + QStringLiteral("\">") + QStringLiteral("<tpAmb>") + TipoAmbienteToStr(tpAmb) + QStringLiteral("</tpAmb>")
           + QStringLiteral("<nRec>") + CodificarEntidadesXml(nRec) + QStringLiteral("</nRec>")
           + QStringLiteral("</consReci") + Tag + QLatin1Char('>');
}
