/*
 * Turns two web service replies, the situation of one MDF-e and the list of manifests not yet
 * closed, from the text the caller puts in XmlRetorno into plain fields. Each LerXml loads that
 * text, copies the header fields from the root and then walks the repeated groups. In the
 * situation reply, each processed event is cut out as its own XML and handed to
 * TRetEventoMDFe::LerXml. Empty text or an exception gives false, and fields filled before a
 * failure keep their new values.
 */
#include "fiscal/mdfe/DoxMDFe.RetConsSit.h"

#include "fiscal/engine/pcnLeituraDFe.h"
#include "fiscal/mdfe/DoxMDFe.Classes.h"

namespace mdfe {

using namespace DoxDFeLeitura;

namespace {

QString S(const char* texto)
{
    return QString::fromUtf8(texto);
}

} // namespace

TRetConsSitMDFe::TRetConsSitMDFe(const QString& versaoProtocolo)
    : protMDFe(versaoProtocolo, QStringLiteral("xmlns=\"") + NAME_SPACE_MDFE + QLatin1Char('"'),
          QStringLiteral("mdfeProc"), QStringLiteral("MDFe"))
{
}

bool TRetConsSitMDFe::LerXml()
{
    if (XmlRetorno.isEmpty()) return false;
    try {
        TDoxXmlDocument documento;
        documento.LoadFromXml(XmlRetorno);
        const TDoxXmlNode* raiz = documento.Root();
        // A document without a root counts as read: the result is true and the fields stay as they
        // were.
        if (!raiz) return true;

        versao = Atributo(raiz, S("versao"));
        verAplic = Texto(raiz, S("verAplic"));
        tpAmb = StrToTipoAmbiente(Texto(raiz, S("tpAmb")));
        cUF = Inteiro(raiz, S("cUF"));
        cStat = Inteiro(raiz, S("cStat"));
        xMotivo = Texto(raiz, S("xMotivo"));
        chMDFe = Texto(raiz, S("chMDFe"));

        const TDoxXmlNode* prot = Filho(raiz, S("protMDFe"));
        // The protocol is copied only for these three status codes. With another code, a protMDFe
        // present in the reply is skipped, and protMDFe, XMLprotMDFe and procInfraSA keep what
        // they held.
        if ((cStat == 100 || cStat == 101 || cStat == 132) && prot) {
            XMLprotMDFe = prot->OuterXml();
            if (const TDoxXmlNode* inf = Filho(prot, S("infProt"))) {
                protMDFe.tpAmb = StrToTipoAmbiente(Texto(inf, S("tpAmb")));
                protMDFe.verAplic = Texto(inf, S("verAplic"));
                protMDFe.chDFe = Texto(inf, S("chMDFe"));
                protMDFe.dhRecbto = DataHora(inf, S("dhRecbto"));
                protMDFe.nProt = Texto(inf, S("nProt"));
                protMDFe.digVal = Texto(inf, S("digVal"));
                protMDFe.cStat = Inteiro(inf, S("cStat"));
                protMDFe.xMotivo = Texto(inf, S("xMotivo"));
                if (const TDoxXmlNode* fisco = Filho(inf, S("infFisco"))) {
                    protMDFe.cMsg = Inteiro(fisco, S("cMsg"));
                    protMDFe.xMsg = Texto(fisco, S("xMsg"));
                }
            }
            if (const TDoxXmlNode* infra = Filho(prot, S("procInfraSA"))) {
                procInfraSA.nProt = Texto(infra, S("nProtDTe"));
                procInfraSA.dhProt = DataHora(infra, S("dhProt"));
            }
        }

        // Created even when the reply has no events, so after a complete read the pointer is set
        // and the list may be empty.
        procEventoMDFe = std::make_unique<TRetEventoMDFeCollection>();
        for (const TDoxXmlNode* proc : Filhos(raiz, S("procEventoMDFe"))) {
            TRetEventoMDFe& ret = procEventoMDFe->New().RetEventoMDFe;
            // No leiaute oficial cada procEventoMDFe da consulta traz um filho
            // só, o evento processado (outro procEventoMDFe); na forma antiga,
            // o evento e a resposta vêm direto nele. Guarda-se o processado.
            if (!Filho(proc, S("eventoMDFe")) && !Filho(proc, S("evento")))
                if (const TDoxXmlNode* dentro = Filho(proc, S("procEventoMDFe"))) proc = dentro;
            ret.XmlRetorno = proc->OuterXmlComNameSpace();
            ret.XML = ret.XmlRetorno;
            // The result is not checked: an event that cannot be read stays in the list with its
            // XML, and the query as a whole still succeeds.
            ret.LerXml();
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool TRetConsMDFeNaoEnc::LerXml()
{
    if (XmlRetorno.isEmpty()) return false;
    try {
        TDoxXmlDocument documento;
        documento.LoadFromXml(XmlRetorno);
        const TDoxXmlNode* raiz = documento.Root();
        if (!raiz) return true;

        versao = Atributo(raiz, S("versao"));
        verAplic = Texto(raiz, S("verAplic"));
        tpAmb = StrToTipoAmbiente(Texto(raiz, S("tpAmb")));
        cUF = Inteiro(raiz, S("cUF"));
        cStat = Inteiro(raiz, S("cStat"));
        xMotivo = Texto(raiz, S("xMotivo"));

        // A new list replaces the old one, so a second read does not add to the first.
        InfMDFe = std::make_unique<TRetInfMDFeCollection>();
        for (const TDoxXmlNode* inf : raiz->Children().FindAll(S("infMDFe"))) {
            auto& item = InfMDFe->New();
            item.chMDFe = Texto(inf, S("chMDFe"));
            item.nProt = Texto(inf, S("nProt"));
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace mdfe
