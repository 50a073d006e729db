/*
 * Reads the reply to a batch receipt query and formats its log text. LerXml takes the batch status
 * from the root, then adds one ProtDFe item per protocol, using Tag to form the element names. An
 * exception from loading or converting ends the reading with false, and what was read before it
 * stays in the object.
 */
#include "fiscal/engine/pcnRetConsReciDFe.h"

#include "fiscal/engine/DoxXmlDocument.h"
#include "fiscal/engine/pcnLeituraDFe.h"
#include "platform/EstadosBR.h"

using namespace DoxDFeLeitura;

bool TRetConsReciDFe::LerXml()
{
    if (XmlRetorno.isEmpty()) return false;
    try {
        TDoxXmlDocument doc;
        doc.LoadFromXml(XmlRetorno);
        const TDoxXmlNode* raiz = doc.Root();
        // A reply without a root counts as a failure here.
        if (!raiz) return false;
        versao = Atributo(raiz, QStringLiteral("versao"));
        // A missing or invalid tpAmb throws, so none of the fields below are read and the old
        // protocol list stays.
        tpAmb = StrToTipoAmbiente(Texto(raiz, QStringLiteral("tpAmb")));
        verAplic = Texto(raiz, QStringLiteral("verAplic"));
        nRec = Texto(raiz, QStringLiteral("nRec"));
        cStat = Inteiro(raiz, QStringLiteral("cStat"));
        xMotivo = Texto(raiz, QStringLiteral("xMotivo"));
        cUF = Inteiro(raiz, QStringLiteral("cUF"));
        cMsg = Inteiro(raiz, QStringLiteral("cMsg"));
        xMsg = Texto(raiz, QStringLiteral("xMsg"));

        ProtDFe.Clear();
        for (const TDoxXmlNode* prot : Filhos(raiz, QStringLiteral("prot") + Tag)) {
            TProtDFeCollectionItem& item = ProtDFe.New();
            // The protocol text is stored before infProt is looked for. A protocol without infProt
            // therefore still has an item with its XML, while the other fields keep their
            // defaults.
            item.XMLprotDFe = prot->OuterXml();
            const TDoxXmlNode* inf = Filho(prot, QStringLiteral("infProt"));
            if (!inf) continue;
            item.Id = Atributo(inf, QStringLiteral("Id"));
            item.tpAmb = StrToTipoAmbiente(Texto(inf, QStringLiteral("tpAmb")));
            item.verAplic = Texto(inf, QStringLiteral("verAplic"));
            item.chDFe = Texto(inf, QStringLiteral("ch") + Tag);
            item.dhRecbto = DataHora(inf, QStringLiteral("dhRecbto"));
            item.nProt = Texto(inf, QStringLiteral("nProt"));
            item.digVal = Texto(inf, QStringLiteral("digVal"));
            item.cStat = Inteiro(inf, QStringLiteral("cStat"));
            item.xMotivo = Texto(inf, QStringLiteral("xMotivo"));
            item.cMsg = Inteiro(inf, QStringLiteral("cMsg"));
            item.xMsg = Texto(inf, QStringLiteral("xMsg"));
        }
        return true;
    } catch (...) {
        return false;
    }
}

QString MsgLogRetornoRecibo(const TRetConsReciDFe& r)
{
    // The values go in through a single arg call, which replaces the markers in one pass. A "%1"
    // inside xMotivo, which comes from the reply, is then printed as it is and not taken for a
    // marker.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nRecibo: %4 \r\n"
                          "Status Código: %5 \r\nStatus Descrição: %6 \r\nUF: %7 \r\n")
        .arg(r.versao, TipoAmbienteToStr(r.tpAmb), r.verAplic, r.nRec, QString::number(r.cStat), r.xMotivo,
            CodigoIBGEParaUF(r.cUF));
}
