/*
 * Reads a service status reply into typed fields. LerXml loads XmlRetorno and takes each value
 * from a direct child of the root, whatever the root is called.
 */
#include "fiscal/engine/pcnRetConsStatServ.h"

#include "fiscal/engine/DoxXmlDocument.h"
#include "fiscal/engine/pcnLeituraDFe.h"

using namespace DoxDFeLeitura;

bool TRetConsStatServ::LerXml()
{
    if (XmlRetorno.isEmpty()) return false;
    try {
        TDoxXmlDocument doc;
        doc.LoadFromXml(XmlRetorno);
        const TDoxXmlNode* raiz = doc.Root();
        if (!raiz) return false;
        versao = Atributo(raiz, QStringLiteral("versao"));
        // Order matters on failure: when tpAmb does not convert, versao is already new while the
        // fields below keep their previous values.
        tpAmb = StrToTipoAmbiente(Texto(raiz, QStringLiteral("tpAmb")));
        verAplic = Texto(raiz, QStringLiteral("verAplic"));
        cStat = Inteiro(raiz, QStringLiteral("cStat"));
        xMotivo = Texto(raiz, QStringLiteral("xMotivo"));
        cUF = Inteiro(raiz, QStringLiteral("cUF"));
        dhRecbto = DataHora(raiz, QStringLiteral("dhRecbto"));
        tMed = Inteiro(raiz, QStringLiteral("tMed"));
        dhRetorno = DataHora(raiz, QStringLiteral("dhRetorno"));
        xObs = Texto(raiz, QStringLiteral("xObs"));
        return true;
    } catch (...) {
        return false;
    }
}
