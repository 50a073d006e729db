// Leitor da NF-e: grupo imposto do item e o grupo ICMS.
#include "fiscal/nfe/pcnNFeR.h"

namespace {

using T = TTipoCampoXml;

// Grupos do ICMS lidos, nesta ordem (o último presente vence).
const char* const kGruposICMS[] = {
    "ICMS00", "ICMS02", "ICMS10", "ICMS15", "ICMS20", "ICMS30", "ICMS40",
    "ICMS51", "ICMS53", "ICMS60", "ICMS61", "ICMS70", "ICMS90", "ICMSSN101",
    "ICMSSN102", "ICMSSN201", "ICMSSN202", "ICMSSN500", "ICMSSN900", "ICMSPart", "ICMSST",
};

} // namespace

// Entry point for an item's taxes. A null node leaves the item untouched; otherwise ICMS is loaded
// first, its CST is adjusted to the group it came in, and each remaining group goes to its own
// reader.
void TNFeXmlReader::LerDetImposto(TDetCollectionItem& item, const TDoxXmlNode* node)
{
    if (!node) return;
    TImposto& imp = item.Imposto;
    // Written on every call with a non-null node, so an absent tag sets the total to 0 rather than
    // keeping an earlier value.
    imp.vTotTrib = Moeda(node, QStringLiteral("vTotTrib"), T::tcDecimal2);

    const TDoxXmlNode* icms = Filho(node, QStringLiteral("ICMS"));
    // All 21 names are tried without stopping at a match. A missing ICMS node is harmless here,
    // because each call then finds no group and returns.
    for (const char* grupo : kGruposICMS) LerDetImpostoICMS(icms, QLatin1String(grupo), imp);

    // Partilha e repasse usam CST com o mesmo código das situações comuns:
    // o grupo em que vieram diz qual é.
    if (icms) {
        // A reference into the model, so the assignments below change the stored CST in place.
        // This has to run after the loop, which is what fills the field.
        TCSTIcms& cst = imp.ICMS.CST;
        // For example, CST 10 inside ICMSPart ends as cstPart10, while the same 10 inside ICMS10
        // stays cst10. A code other than 10 or 90 is left as read.
        if (icms->Children().FindAnyNs(QStringLiteral("ICMSPart"))) {
            if (cst == TCSTIcms::cst10) cst = TCSTIcms::cstPart10;
            else if (cst == TCSTIcms::cst90) cst = TCSTIcms::cstPart90;
        } else if (icms->Children().FindAnyNs(QStringLiteral("ICMSST"))) {
            // The same idea for ICMSST: 41 becomes cstRep41 and 60 becomes cstRep60, and other
            // codes keep their common value.
            if (cst == TCSTIcms::cst41) cst = TCSTIcms::cstRep41;
            else if (cst == TCSTIcms::cst60) cst = TCSTIcms::cstRep60;
        }
    }

    // From here on the result of Filho is passed without a test, since these readers accept null
    // and leave their object as it was.
    LerDetImpostoICMSUFDest(imp.ICMSUFDest, Filho(node, QStringLiteral("ICMSUFDest")));
    LerDetImpostoIPI(imp.IPI, Filho(node, QStringLiteral("IPI")));
    LerDetImpostoII(imp.II, Filho(node, QStringLiteral("II")));
    LerDetImpostoPIS(imp.PIS, Filho(node, QStringLiteral("PIS")));
    LerDetImpostoPISST(imp.PISST, Filho(node, QStringLiteral("PISST")));
    LerDetImpostoCOFINS(imp.COFINS, Filho(node, QStringLiteral("COFINS")));
    LerDetImpostoCOFINSST(imp.COFINSST, Filho(node, QStringLiteral("COFINSST")));
    LerDetImpostoISSQN(imp.ISSQN, Filho(node, QStringLiteral("ISSQN")));
    LerIS(Filho(node, QStringLiteral("IS")), imp.IS);
    LerIBSCBS(Filho(node, QStringLiteral("IBSCBS")), imp.IBSCBS);
}

// One flat list of tags serves every ICMS group. Tags that the group does not carry come back as
// empty or 0, so a group without vBC stores 0 there and no value from an earlier group survives in
// that field.
void TNFeXmlReader::LerDetImpostoICMS(const TDoxXmlNode* icms, const QString& grupo, TImposto& imposto)
{
    const TDoxXmlNode* n = Filho(icms, grupo);
    // This return keeps the loop in LerDetImposto correct: without it, each absent group tried
    // after the present one would overwrite the loaded fields with blanks.
    if (!n) return;
    TICMS& c = imposto.ICMS;
    bool ok = false;
    auto dec2 = [&](const char* tag) { return Moeda(n, QLatin1String(tag), T::tcDecimal2); };
    // Used for pDif, pST, pFCPDif and the four adRem rates; the other numeric fields go through
    // dec2.
    auto dec4 = [&](const char* tag) { return Moeda(n, QLatin1String(tag), T::tcDecimal4); };
    auto texto = [&](const char* tag) { return Texto(n, QLatin1String(tag)); };

    c.orig = StrToOrigemMercadoria(texto("orig"));
    c.CST = StrToCSTIcms(texto("CST"));
    // CST and CSOSN are both read whichever group is present, so the converter of the missing one
    // receives empty text and must accept it.
    c.CSOSN = StrToCSOSNIcms(texto("CSOSN"));
    c.modBC = StrTomodBC(ok, texto("modBC"));
    c.pRedBC = dec2("pRedBC");
    c.vBC = dec2("vBC");
    c.pICMS = dec2("pICMS");
    c.vICMSOp = dec2("vICMSOp");
    c.pDif = dec4("pDif");
    c.vICMSDif = dec2("vICMSDif");
    c.vICMS = dec2("vICMS");
    c.vBCFCP = dec2("vBCFCP");
    c.pFCP = dec2("pFCP");
    c.vFCP = dec2("vFCP");
    c.modBCST = StrTomodBCST(ok, texto("modBCST"));
    c.pMVAST = dec2("pMVAST");
    c.pRedBCST = dec2("pRedBCST");
    c.vBCST = dec2("vBCST");
    c.pICMSST = dec2("pICMSST");
    c.vICMSST = dec2("vICMSST");
    c.vBCFCPST = dec2("vBCFCPST");
    c.pFCPST = dec2("pFCPST");
    c.vFCPST = dec2("vFCPST");
    c.UFST = texto("UFST");
    c.pBCOp = dec2("pBCOp");
    c.vBCSTRet = dec2("vBCSTRet");
    c.vICMSSTRet = dec2("vICMSSTRet");
    c.vICMSDeson = dec2("vICMSDeson");
    c.vBCFCPSTRet = dec2("vBCFCPSTRet");
    c.pFCPSTRet = dec2("pFCPSTRet");
    c.vFCPSTRet = dec2("vFCPSTRet");
    c.pST = dec4("pST");
    c.motDesICMS = StrTomotDesICMS(ok, texto("motDesICMS"));
    c.pCredSN = dec2("pCredSN");
    c.vCredICMSSN = dec2("vCredICMSSN");
    c.vBCSTDest = dec2("vBCSTDest");
    c.vICMSSTDest = dec2("vICMSSTDest");
    c.pRedBCEfet = dec2("pRedBCEfet");
    c.vBCEfet = dec2("vBCEfet");
    c.pICMSEfet = dec2("pICMSEfet");
    c.vICMSEfet = dec2("vICMSEfet");
    c.vICMSSubstituto = dec2("vICMSSubstituto");
    c.vICMSSTDeson = dec2("vICMSSTDeson");
    c.motDesICMSST = StrTomotDesICMS(ok, texto("motDesICMSST"));
    c.pFCPDif = dec4("pFCPDif");
    c.vFCPDif = dec2("vFCPDif");
    c.vFCPEfet = dec2("vFCPEfet");
    c.adRemICMS = dec4("adRemICMS");
    c.vICMSMono = dec2("vICMSMono");
    c.adRemICMSReten = dec4("adRemICMSReten");
    c.vICMSMonoReten = dec2("vICMSMonoReten");
    c.vICMSMonoDif = dec2("vICMSMonoDif");
    c.adRemICMSRet = dec4("adRemICMSRet");
    c.vICMSMonoRet = dec2("vICMSMonoRet");
    c.qBCMono = dec2("qBCMono");
    c.qBCMonoReten = dec2("qBCMonoReten");
    // Must be stored before the test below, which looks at the model field. When it is zero or
    // absent, motRedAdRem is not assigned and keeps its previous value.
    c.pRedAdRem = dec2("pRedAdRem");
    // O motivo só vale com a redução informada.
    if (!c.pRedAdRem.EhZero()) c.motRedAdRem = StrTomotRedAdRem(ok, texto("motRedAdRem"));
    c.qBCMonoRet = dec2("qBCMonoRet");
    c.vICMSMonoOp = dec2("vICMSMonoOp");
    c.qBCMonoDif = dec2("qBCMonoDif");
    c.adRemICMSDif = dec4("adRemICMSDif");
    // Three states, so that "not informed" stays distinct from "no": "1" gives tieSim, "0" gives
    // tieNao, and an absent tag or other text gives tieNenhum.
    const QString deduz = texto("indDeduzDeson");
    c.indDeduzDeson = deduz == QLatin1String("1")   ? TIndicadorEx::tieSim
        : deduz == QLatin1String("0")               ? TIndicadorEx::tieNao
                                                    : TIndicadorEx::tieNenhum;
    c.cBenefRBC = texto("cBenefRBC");
}
