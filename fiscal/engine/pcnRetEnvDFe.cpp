/*
 * Turns the raw reply to a batch submission, held in XmlRetorno, into typed fields. LerXml parses
 * the text, reads the status values straight from the root and then the receipt group when there
 * is one.
 */
#include "fiscal/engine/pcnRetEnvDFe.h"

#include "fiscal/engine/DoxXmlDocument.h"
#include "fiscal/engine/pcnLeituraDFe.h"

using namespace DoxDFeLeitura;

bool TretEnvDFe::LerXml()
{
    // Empty text returns before any field is touched, so values from an earlier read remain.
    if (XmlRetorno.isEmpty()) return false;
    try {
        TDoxXmlDocument doc;
        doc.LoadFromXml(XmlRetorno);
        const TDoxXmlNode* raiz = doc.Root();
        if (!raiz) return false;
        versao = Atributo(raiz, QStringLiteral("versao"));
        tpAmb = StrToTipoAmbiente(Texto(raiz, QStringLiteral("tpAmb")));
        cUF = Inteiro(raiz, QStringLiteral("cUF"));
        verAplic = Texto(raiz, QStringLiteral("verAplic"));
        cStat = Inteiro(raiz, QStringLiteral("cStat"));
        xMotivo = Texto(raiz, QStringLiteral("xMotivo"));
        // The receipt is optional: without infRec the reply still reads as successful and infRec
        // keeps the values it had.
        if (const TDoxXmlNode* rec = Filho(raiz, QStringLiteral("infRec"))) {
            infRec.nRec = Texto(rec, QStringLiteral("nRec"));
            infRec.dhRecbto = DataHora(rec, QStringLiteral("dhRecbto"));
            infRec.tMed = Inteiro(rec, QStringLiteral("tMed"));
        }
        return true;
    } catch (...) {
        // A failure midway does not undo the fields already assigned, so they count only when the
        // result is true.
        return false;
    }
}
