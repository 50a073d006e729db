/*
 * Builds the admCscNFCe request as one string in a fixed element order, escaping the free text
 * values; nothing is validated here.
 */
#include "fiscal/nfe/pcnAdmCSCNFCe.h"

#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/nfe/pcnEventoNFe.h"

QString TAdmCSCNFCe::GerarXML() const
{
    QString texto = QStringLiteral("<admCscNFCe xmlns=\"") + NFeNameSpaceURI + QStringLiteral("\" versao=\"")
        + CodificarEntidadesXml(versao) + QStringLiteral("\"><tpAmb>") + TipoAmbienteToStr(tpAmb)
        + QStringLiteral("</tpAmb><indOp>") + indOpToStr(indOp) + QStringLiteral("</indOp><raizCNPJ>")
        + CodificarEntidadesXml(raizCNPJ) + QStringLiteral("</raizCNPJ>");
    // The identifier is padded to six digits, so 1 becomes 000001; a longer number is not cut.
    if (indOp == TindOp::indOp3)
        texto += QStringLiteral("<dadosCsc><idCsc>") + QString::number(idCsc).rightJustified(6, QLatin1Char('0'))
            + QStringLiteral("</idCsc><codigoCsc>") + CodificarEntidadesXml(codigoCsc)
            + QStringLiteral("</codigoCsc></dadosCsc>");
    texto += QStringLiteral("</admCscNFCe>");
    return texto;
}
