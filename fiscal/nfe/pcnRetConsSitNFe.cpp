/*
 * Turns the XML text in XmlRetorno into the fields of a status query response. The general fields
 * are read first because the root's cStat then decides whether the protocol and the old
 * cancellation group are looked at. Events do not depend on cStat: each one is cut out as text and
 * handed to its own TRetEventoNFe, which parses it again. XmlRetorno must be set before LerXml is
 * called.
 */
#include "fiscal/nfe/pcnRetConsSitNFe.h"

#include "fiscal/nfe/pcnEventoNFe.h"
#include "fiscal/nfe/pcnLeituraNFe.h"

using namespace DoxNFeLeitura;

TRetConsSitNFe::TRetConsSitNFe(const QString& versaoServico)
    : protNFe(versaoServico, QStringLiteral("xmlns=\"") + NFeNameSpaceURI + QLatin1Char('"'), QStringLiteral("nfeProc"),
              QStringLiteral("NFe"))
{
}

bool TRetConsSitNFe::LerXml()
{
    if (XmlRetorno.isEmpty()) return false;
    try {
        TDoxXmlDocument documento;
        documento.LoadFromXml(XmlRetorno);
        const TDoxXmlNode* raiz = documento.Root();
        if (!raiz) return false;

        versao = Atributo(raiz, QStringLiteral("versao"));
        verAplic = Texto(raiz, QStringLiteral("verAplic"));
        tpAmb = StrToTipoAmbiente(Texto(raiz, QStringLiteral("tpAmb")));
        cUF = Inteiro(raiz, QStringLiteral("cUF"));
        nRec = Texto(raiz, QStringLiteral("nRec"));
        cStat = Inteiro(raiz, QStringLiteral("cStat"));
        xMotivo = Texto(raiz, QStringLiteral("xMotivo"));
        dhRecbto = DataHora(raiz, QStringLiteral("dhRecbto"));
        chNFe = Texto(raiz, QStringLiteral("chNFe"));

        // These codes let the protocol be read. The cancellation codes 101, 151 and 155 are among
        // them, so such a response can fill both protNFe and retCancNFe; with any other code
        // protNFe is not touched.
        if (cStat == 100 || cStat == 101 || cStat == 104 || cStat == 150 || cStat == 151 || cStat == 155) {
            if (const TDoxXmlNode* prot = Filho(raiz, QStringLiteral("protNFe"))) {
                XMLprotNFe = prot->OuterXml();
                if (const TDoxXmlNode* inf = Filho(prot, QStringLiteral("infProt"))) {
                    protNFe.tpAmb = StrToTipoAmbiente(Texto(inf, QStringLiteral("tpAmb")));
                    protNFe.verAplic = Texto(inf, QStringLiteral("verAplic"));
                    protNFe.chDFe = Texto(inf, QStringLiteral("chNFe"));
                    protNFe.dhRecbto = DataHora(inf, QStringLiteral("dhRecbto"));
                    protNFe.nProt = Texto(inf, QStringLiteral("nProt"));
                    protNFe.digVal = Texto(inf, QStringLiteral("digVal"));
                    protNFe.cStat = Inteiro(inf, QStringLiteral("cStat"));
                    protNFe.xMotivo = Texto(inf, QStringLiteral("xMotivo"));
                    protNFe.cMsg = Inteiro(inf, QStringLiteral("cMsg"));
                    protNFe.xMsg = Texto(inf, QStringLiteral("xMsg"));
                }
            }
        }

        // Reset before the test, so that an object read twice does not show the cancellation
        // status of the earlier response. The 0 also stays when cStat is 101 but the group is
        // missing.
        retCancNFe.cStat = 0;
        if (cStat == 101 || cStat == 151 || cStat == 155) {
            const TDoxXmlNode* canc = Filho(raiz, QStringLiteral("retCancNFe"));
            if (const TDoxXmlNode* inf = Filho(canc, QStringLiteral("infCanc"))) {
                retCancNFe.tpAmb = StrToTipoAmbiente(Texto(inf, QStringLiteral("tpAmb")));
                retCancNFe.verAplic = Texto(inf, QStringLiteral("verAplic"));
                retCancNFe.cStat = Inteiro(inf, QStringLiteral("cStat"));
                retCancNFe.xMotivo = Texto(inf, QStringLiteral("xMotivo"));
                retCancNFe.cUF = Inteiro(inf, QStringLiteral("cUF"));
                retCancNFe.chNFe = Texto(inf, QStringLiteral("chNFe"));
                retCancNFe.dhRecbto = DataHora(inf, QStringLiteral("dhRecbto"));
                retCancNFe.nProt = Texto(inf, QStringLiteral("nProt"));
            }
        }

        procEventoNFe.Clear();
        for (const TDoxXmlNode* proc : Filhos(raiz, QStringLiteral("procEventoNFe"))) {
            // The reference points into the item just added to the list, so the nested read fills
            // that item in place.
            TRetEventoNFe& evento = procEventoNFe.New().RetEventoNFe;
            evento.XML = proc->OuterXmlComNameSpace();
            evento.XmlRetorno = evento.XML;
            // XmlRetorno has to be filled by now, since LerXml parses nothing else. The result is
            // not used: an event that cannot be read stays in the list with its XML, and the query
            // still returns true.
            evento.LerXml();
        }
        return true;
    } catch (...) {
        return false;
    }
}
