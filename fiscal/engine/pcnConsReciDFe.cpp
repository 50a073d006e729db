/*
 * Writes the receipt query through Gerador, which holds both the XML text and the alerts; GerarXML
 * clears both first, so callers read them after it returns.
 */
#include "fiscal/engine/pcnConsReciDFe.h"

namespace pcnConsReciDFe {

TConsReciDFe::TConsReciDFe(const QString& versao, const QString& nameSpace, const QString& tag)
    : Versao(versao), NameSpace(nameSpace), Tag(tag)
{
}

bool TConsReciDFe::GerarXML()
{
    // cada geração começa do zero, alertas incluídos
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();

    // The opening call carries the attributes after the name, while the closing one takes only a
    // slash and the name: with Tag "NFe", consReciNFe and later /consReciNFe.
    Gerador.GerarGrupo(QStringLiteral("consReci") + Tag + QLatin1Char(' ') + NameSpace
                       + QStringLiteral(" versao=\"") + Versao + QLatin1Char('"'));
    Gerador.GerarCampo(TTipoCampoPcn::tpTexto, QStringLiteral("BP03"), QStringLiteral("tpAmb"), 1, 1, 1,
                       TipoAmbienteToStr(tpAmb), QStringLiteral("Identificação do Ambiente"));
    Gerador.GerarCampo(TTipoCampoPcn::tpDigitos, QStringLiteral("BP04"), QStringLiteral("nRec"), 15, 15, 1,
                       nRec, QStringLiteral("Numero do recibo"));
    Gerador.GerarGrupo(QStringLiteral("/consReci") + Tag);
    return Gerador.ListaDeAlertas.isEmpty();
}

} // namespace pcnConsReciDFe
