/*
 * Fills TRetInutNFe from the text in XmlRetorno, finding retInutNFe either as the root or as a
 * child of the root.
 */
#include "fiscal/nfe/pcnRetInutNFe.h"

#include "fiscal/nfe/pcnLeituraNFe.h"

using namespace DoxNFeLeitura;

bool TRetInutNFe::LerXml()
{
    if (XmlRetorno.isEmpty()) return false;
    try {
        TDoxXmlDocument documento;
        documento.LoadFromXml(XmlRetorno);
        const TDoxXmlNode* raiz = documento.Root();
        if (!raiz) return true;

        versao = Atributo(raiz, QStringLiteral("versao"));
        const TDoxXmlNode* ret = Filho(raiz, QStringLiteral("retInutNFe"));
        // When the root has no retInutNFe child, the root itself is taken to be that element and
        // infInut is looked up directly under it.
        const TDoxXmlNode* inf = Filho(ret ? ret : raiz, QStringLiteral("infInut"));
        if (!inf) return true;

        Id = Atributo(inf, QStringLiteral("Id"));
        // A conversion that throws here ends in the catch below: versao and Id are already
        // overwritten, while tpAmb and the later fields keep their previous values.
        tpAmb = StrToTipoAmbiente(Texto(inf, QStringLiteral("tpAmb")));
        verAplic = Texto(inf, QStringLiteral("verAplic"));
        cStat = Inteiro(inf, QStringLiteral("cStat"));
        xMotivo = Texto(inf, QStringLiteral("xMotivo"));
        cUF = Inteiro(inf, QStringLiteral("cUF"));
        ano = Inteiro(inf, QStringLiteral("ano"));
        CNPJ = CNPJCPF(inf);
        mod = Inteiro(inf, QStringLiteral("mod"));
        serie = Inteiro(inf, QStringLiteral("serie"));
        nNFIni = Inteiro(inf, QStringLiteral("nNFIni"));
        nNFFin = Inteiro(inf, QStringLiteral("nNFFin"));
        dhRecbto = DataHora(inf, QStringLiteral("dhRecbto"));
        nProt = Texto(inf, QStringLiteral("nProt"));
        xJust = Texto(inf, QStringLiteral("xJust"));
        return true;
    } catch (...) {
        return false;
    }
}
