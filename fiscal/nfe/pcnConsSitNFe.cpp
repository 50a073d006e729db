/*
 * Turns environment, key and layout version into the text of the consSitNFe query; an empty key
 * still produces a chNFe element, without content.
 */
#include "fiscal/nfe/pcnConsSitNFe.h"

#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/nfe/pcnEventoNFe.h"

QString TConsSitNFe::GerarXML() const
{
    return QStringLiteral("<consSitNFe xmlns=\"") + NFeNameSpaceURI + QStringLiteral("\" versao=\"")
        + CodificarEntidadesXml(versao) + QStringLiteral("\"><tpAmb>") + TipoAmbienteToStr(tpAmb)
        + QStringLiteral("</tpAmb><xServ>CONSULTAR</xServ><chNFe>") + CodificarEntidadesXml(chNFe)
        + QStringLiteral("</chNFe></consSitNFe>");
}
