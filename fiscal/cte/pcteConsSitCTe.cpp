/*
 * Builds the consSitCTe query text by plain concatenation, with the two caller-supplied strings,
 * Versao and chCTe, escaped on the way in and the rest fixed.
 */
#include "fiscal/cte/pcteConsSitCTe.h"

#include "fiscal/cte/pcteConversaoCTe.h"
#include "fiscal/engine/DoxXmlBase.h"

namespace cte {

QString TConsSitCTe::GerarXML() const
{
    return QStringLiteral("<consSitCTe xmlns=\"") + NAME_SPACE_CTE + QStringLiteral("\" versao=\"") + CodificarEntidadesXml(Versao)
        + QStringLiteral("\"><tpAmb>") + TipoAmbienteToStr(tpAmb) + QStringLiteral("</tpAmb><xServ>CONSULTAR</xServ><chCTe>")
        + CodificarEntidadesXml(chCTe) + QStringLiteral("</chCTe></consSitCTe>");
}

} // namespace cte
