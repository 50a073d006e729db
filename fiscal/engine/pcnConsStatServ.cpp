/*
 * Joins the status request by concatenation; Versao, NameSpace and Tag go in without entity
 * encoding, so they must already be valid at their place in the markup.
 */
#include "fiscal/engine/pcnConsStatServ.h"

TConsStatServ::TConsStatServ(const QString& versao, const QString& nameSpace, const QString& tag, bool gerarcUF)
    : Versao(versao), NameSpace(nameSpace), Tag(tag), GerarcUF(gerarcUF)
{
}

QString TConsStatServ::GerarXML() const
{
    QString r = QStringLiteral("<consStatServ") + Tag + QLatin1Char(' ') + NameSpace + QStringLiteral(" versao=\"")
                + Versao + QStringLiteral("\">");
    r += QStringLiteral("<tpAmb>") + TipoAmbienteToStr(tpAmb) + QStringLiteral("</tpAmb>");
    // With GerarcUF on, cUF is written even at its default of 0.
    if (GerarcUF) r += QStringLiteral("<cUF>") + QString::number(cUF) + QStringLiteral("</cUF>");
    r += QStringLiteral("<xServ>STATUS</xServ>");
    r += QStringLiteral("</consStatServ") + Tag + QLatin1Char('>');
    return r;
}
