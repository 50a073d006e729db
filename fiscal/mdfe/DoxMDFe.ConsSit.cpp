/*
 * Builds the request texts for two MDF-e queries, one by access key and one for manifests not yet
 * closed. Each is a single string with no XML declaration or line breaks, made from the object's
 * current fields without changing them.
 */
#include "fiscal/mdfe/DoxMDFe.ConsSit.h"

#include "fiscal/engine/DoxDFeConfiguracoes.h"
#include "fiscal/mdfe/DoxMDFe.Classes.h"

namespace mdfe {

QString TConsSitMDFe::GerarXML() const
{
    return QStringLiteral("<consSitMDFe xmlns=\"") + NAME_SPACE_MDFE + QStringLiteral("\" versao=\"") + versao
        + QStringLiteral("\"><tpAmb>") + TipoAmbienteToStr(tpAmb)
        + QStringLiteral("</tpAmb><xServ>CONSULTAR</xServ><chMDFe>") + chMDFe
        + QStringLiteral("</chMDFe></consSitMDFe>");
}

QString TConsMDFeNaoEnc::GerarXML() const
{
    const QString documento = SomenteLetrasDigitos(CNPJCPF);
    // The length is measured after punctuation is removed: 12.345.678/0001-95 has 18 characters as
    // typed but 14 once stripped, which selects CNPJ.
    const QString grupo = documento.size() == 14
        ? QStringLiteral("<CNPJ>") + documento + QStringLiteral("</CNPJ>")
        : QStringLiteral("<CPF>") + documento + QStringLiteral("</CPF>");
    return QStringLiteral("<consMDFeNaoEnc xmlns=\"") + NAME_SPACE_MDFE + QStringLiteral("\" versao=\"") + versao
        + QStringLiteral("\"><tpAmb>") + TipoAmbienteToStr(tpAmb)
        + QStringLiteral("</tpAmb><xServ>CONSULTAR NÃO ENCERRADOS</xServ>") + grupo
        + QStringLiteral("</consMDFeNaoEnc>");
}

} // namespace mdfe
