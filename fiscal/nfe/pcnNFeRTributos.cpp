// Leitor da NF-e: impostos do item além do ICMS, imposto devolvido, crédito presumido e observações do item.
#include "fiscal/nfe/pcnNFeR.h"

namespace {

using T = TTipoCampoXml;

} // namespace

// Reads the item's IPI group into IPI. A null node returns at once and leaves the target as it
// was, a rule each reader here follows. The CST is settled in three steps, so their order counts:
// the default by document direction, then IPITrib, then IPINT.
void TNFeXmlReader::LerDetImpostoIPI(TIPI& IPI, const TDoxXmlNode* node)
{
    if (!node) return;
    IPI.clEnq = Texto(node, QStringLiteral("clEnq"));
    IPI.CNPJProd = Texto(node, QStringLiteral("CNPJProd"));
    IPI.cSelo = Texto(node, QStringLiteral("cSelo"));
    IPI.qSelo = Inteiro(node, QStringLiteral("qSelo"));
    IPI.cEnq = Texto(node, QStringLiteral("cEnq"));
    // Sem IPITrib nem IPINT fica a situação de "não tributado" da direção do
    // documento.
    if (NFe) IPI.CST = NFe->Ide.tpNF == TTipoNFe::tnEntrada ? TCSTIPI::ipi03 : TCSTIPI::ipi53;
    // Only an out-parameter for the conversions below. Nothing reads it afterwards, so the CST
    // takes whatever StrToCSTIPI returns.
    bool ok = false;
    // Both ways of charging are read together, by rate (vBC with pIPI) and by unit (qUnid with
    // vUnid). No choice is made here between them.
    if (const TDoxXmlNode* trib = Filho(node, QStringLiteral("IPITrib"))) {
        IPI.CST = StrToCSTIPI(ok, Texto(trib, QStringLiteral("CST")));
        IPI.vBC = Moeda(trib, QStringLiteral("vBC"), T::tcDecimal2);
        IPI.qUnid = Moeda(trib, QStringLiteral("qUnid"), T::tcDecimal4);
        IPI.vUnid = Moeda(trib, QStringLiteral("vUnid"), T::tcDecimal4);
        IPI.pIPI = Moeda(trib, QStringLiteral("pIPI"), T::tcDecimal4);
        IPI.vIPI = Moeda(trib, QStringLiteral("vIPI"), T::tcDecimal2);
    }
    // Tested on its own and not as an else: if both groups came, the CST would be the one from
    // IPINT while the amounts from IPITrib stayed.
    if (const TDoxXmlNode* nt = Filho(node, QStringLiteral("IPINT")))
        IPI.CST = StrToCSTIPI(ok, Texto(nt, QStringLiteral("CST")));
}

// Flat group with no CST and no subgroups, so the four amounts come straight from the node.
void TNFeXmlReader::LerDetImpostoII(TII& II, const TDoxXmlNode* node)
{
    if (!node) return;
    II.vBC = Moeda(node, QStringLiteral("vBC"), T::tcDecimal2);
    II.vDespAdu = Moeda(node, QStringLiteral("vDespAdu"), T::tcDecimal2);
    II.vII = Moeda(node, QStringLiteral("vII"), T::tcDecimal2);
    II.vIOF = Moeda(node, QStringLiteral("vIOF"), T::tcDecimal2);
}

// The XML names the subgroup after the kind of taxation, so each possible name is tried in turn. A
// subgroup writes just the fields it carries; what it lacks keeps the value already in PIS.
// LerDetImpostoCOFINS follows the same pattern, so a change here usually belongs there too.
void TNFeXmlReader::LerDetImpostoPIS(TPIS& PIS, const TDoxXmlNode* node)
{
    if (!node) return;
    // Cada subgrupo presente é lido; um posterior sobrepõe o anterior.
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("PISAliq"))) {
        PIS.CST = StrToCSTPis(Texto(n, QStringLiteral("CST")));
        PIS.vBC = Moeda(n, QStringLiteral("vBC"), T::tcDecimal2);
        PIS.pPIS = Moeda(n, QStringLiteral("pPIS"), T::tcDecimal4);
        PIS.vPIS = Moeda(n, QStringLiteral("vPIS"), T::tcDecimal2);
    }
    // Taxation by quantity: qBCProd and vAliqProd take the place of vBC and pPIS, which are not
    // touched.
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("PISQtde"))) {
        PIS.CST = StrToCSTPis(Texto(n, QStringLiteral("CST")));
        PIS.qBCProd = Moeda(n, QStringLiteral("qBCProd"), T::tcDecimal4);
        PIS.vAliqProd = Moeda(n, QStringLiteral("vAliqProd"), T::tcDecimal4);
        PIS.vPIS = Moeda(n, QStringLiteral("vPIS"), T::tcDecimal2);
    }
    // Carries nothing but the CST, so base, rate and value stay as they were in PIS.
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("PISNT")))
        PIS.CST = StrToCSTPis(Texto(n, QStringLiteral("CST")));
    // Can be stated by rate or by quantity, hence both pairs of fields are read.
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("PISOutr"))) {
        PIS.CST = StrToCSTPis(Texto(n, QStringLiteral("CST")));
        PIS.vBC = Moeda(n, QStringLiteral("vBC"), T::tcDecimal2);
        PIS.pPIS = Moeda(n, QStringLiteral("pPIS"), T::tcDecimal4);
        PIS.qBCProd = Moeda(n, QStringLiteral("qBCProd"), T::tcDecimal4);
        PIS.vAliqProd = Moeda(n, QStringLiteral("vAliqProd"), T::tcDecimal4);
        PIS.vPIS = Moeda(n, QStringLiteral("vPIS"), T::tcDecimal2);
    }
}

// Unlike PIS, the ST group has no subgroup and no CST. Its fields hang directly from the node,
// with the rate pair and the quantity pair side by side.
void TNFeXmlReader::LerDetImpostoPISST(TPISST& PISST, const TDoxXmlNode* node)
{
    if (!node) return;
    PISST.vBC = Moeda(node, QStringLiteral("vBC"), T::tcDecimal2);
    PISST.pPIS = Moeda(node, QStringLiteral("pPIS"), T::tcDecimal4);
    PISST.qBCProd = Moeda(node, QStringLiteral("qBCProd"), T::tcDecimal4);
    PISST.vAliqProd = Moeda(node, QStringLiteral("vAliqProd"), T::tcDecimal4);
    PISST.vPIS = Moeda(node, QStringLiteral("vPIS"), T::tcDecimal2);
    bool ok = false;
    PISST.indSomaPISST = StrToindSomaPISST(ok, Texto(node, QStringLiteral("indSomaPISST")));
}

// Same four-way reading as LerDetImpostoPIS, in the same order: Aliq, Qtde, NT, Outr. With
// COFINSNT alone, only the CST changes.
void TNFeXmlReader::LerDetImpostoCOFINS(TCOFINS& COFINS, const TDoxXmlNode* node)
{
    if (!node) return;
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("COFINSAliq"))) {
        COFINS.CST = StrToCSTCofins(Texto(n, QStringLiteral("CST")));
        COFINS.vBC = Moeda(n, QStringLiteral("vBC"), T::tcDecimal2);
        COFINS.pCOFINS = Moeda(n, QStringLiteral("pCOFINS"), T::tcDecimal4);
        COFINS.vCOFINS = Moeda(n, QStringLiteral("vCOFINS"), T::tcDecimal2);
    }
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("COFINSQtde"))) {
        COFINS.CST = StrToCSTCofins(Texto(n, QStringLiteral("CST")));
        COFINS.qBCProd = Moeda(n, QStringLiteral("qBCProd"), T::tcDecimal4);
        COFINS.vAliqProd = Moeda(n, QStringLiteral("vAliqProd"), T::tcDecimal4);
        COFINS.vCOFINS = Moeda(n, QStringLiteral("vCOFINS"), T::tcDecimal2);
    }
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("COFINSNT")))
        COFINS.CST = StrToCSTCofins(Texto(n, QStringLiteral("CST")));
    // Last in the order, so its CST prevails over that of an earlier subgroup, and it fills both
    // the rate and the quantity fields.
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("COFINSOutr"))) {
        COFINS.CST = StrToCSTCofins(Texto(n, QStringLiteral("CST")));
        COFINS.vBC = Moeda(n, QStringLiteral("vBC"), T::tcDecimal2);
        COFINS.pCOFINS = Moeda(n, QStringLiteral("pCOFINS"), T::tcDecimal4);
        COFINS.qBCProd = Moeda(n, QStringLiteral("qBCProd"), T::tcDecimal4);
        COFINS.vAliqProd = Moeda(n, QStringLiteral("vAliqProd"), T::tcDecimal4);
        COFINS.vCOFINS = Moeda(n, QStringLiteral("vCOFINS"), T::tcDecimal2);
    }
}

// Twin of LerDetImpostoPISST: flat group, amounts with 2 decimals, rates and quantities with 4.
void TNFeXmlReader::LerDetImpostoCOFINSST(TCOFINSST& COFINSST, const TDoxXmlNode* node)
{
    if (!node) return;
    COFINSST.vBC = Moeda(node, QStringLiteral("vBC"), T::tcDecimal2);
    COFINSST.pCOFINS = Moeda(node, QStringLiteral("pCOFINS"), T::tcDecimal4);
    COFINSST.qBCProd = Moeda(node, QStringLiteral("qBCProd"), T::tcDecimal4);
    COFINSST.vAliqProd = Moeda(node, QStringLiteral("vAliqProd"), T::tcDecimal4);
    COFINSST.vCOFINS = Moeda(node, QStringLiteral("vCOFINS"), T::tcDecimal2);
    bool ok = false;
    COFINSST.indSomaCOFINSST = StrToindSomaCOFINSST(ok, Texto(node, QStringLiteral("indSomaCOFINSST")));
}

// Flat group. Municipality and country codes are read as integers, while cListServ, cServico and
// nProcesso stay as text, which keeps dots and leading zeros.
void TNFeXmlReader::LerDetImpostoISSQN(TISSQN& ISSQN, const TDoxXmlNode* node)
{
    if (!node) return;
    bool ok = false;
    ISSQN.vBC = Moeda(node, QStringLiteral("vBC"), T::tcDecimal2);
    ISSQN.vAliq = Moeda(node, QStringLiteral("vAliq"), T::tcDecimal4);
    ISSQN.vISSQN = Moeda(node, QStringLiteral("vISSQN"), T::tcDecimal2);
    ISSQN.cMunFG = Inteiro(node, QStringLiteral("cMunFG"));
    ISSQN.cListServ = Texto(node, QStringLiteral("cListServ"));
    ISSQN.cSitTrib = StrToISSQNcSitTrib(ok, Texto(node, QStringLiteral("cSitTrib")));
    ISSQN.vDeducao = Moeda(node, QStringLiteral("vDeducao"), T::tcDecimal2);
    ISSQN.vOutro = Moeda(node, QStringLiteral("vOutro"), T::tcDecimal2);
    ISSQN.vDescIncond = Moeda(node, QStringLiteral("vDescIncond"), T::tcDecimal2);
    ISSQN.vDescCond = Moeda(node, QStringLiteral("vDescCond"), T::tcDecimal2);
    ISSQN.vISSRet = Moeda(node, QStringLiteral("vISSRet"), T::tcDecimal2);
    ISSQN.indISS = StrToindISS(ok, Texto(node, QStringLiteral("indISS")));
    ISSQN.cServico = Texto(node, QStringLiteral("cServico"));
    ISSQN.cMun = Inteiro(node, QStringLiteral("cMun"));
    ISSQN.cPais = Inteiro(node, QStringLiteral("cPais"));
    ISSQN.nProcesso = Texto(node, QStringLiteral("nProcesso"));
    // Os leiautes antes da 3.10 não têm indIncentivo: ausente fica o primeiro
    // valor; um código desconhecido lança.
    const QString incentivo = Texto(node, QStringLiteral("indIncentivo"));
    // The empty test has to come before the conversion, because this conversion has no ok flag and
    // reports an unknown code by throwing.
    ISSQN.indIncentivo = incentivo.isEmpty() ? TindIncentivo::iiSim : StrToindIncentivo(incentivo);
}

// Flat group. Percentages are read with 4 decimals except pICMSInter, which is read with 2; keep
// that difference when adding fields.
void TNFeXmlReader::LerDetImpostoICMSUFDest(TICMSUFDest& ICMSUFDest, const TDoxXmlNode* node)
{
    if (!node) return;
    ICMSUFDest.vBCUFDest = Moeda(node, QStringLiteral("vBCUFDest"), T::tcDecimal2);
    ICMSUFDest.vBCFCPUFDest = Moeda(node, QStringLiteral("vBCFCPUFDest"), T::tcDecimal2);
    ICMSUFDest.pFCPUFDest = Moeda(node, QStringLiteral("pFCPUFDest"), T::tcDecimal4);
    ICMSUFDest.pICMSUFDest = Moeda(node, QStringLiteral("pICMSUFDest"), T::tcDecimal4);
    ICMSUFDest.pICMSInter = Moeda(node, QStringLiteral("pICMSInter"), T::tcDecimal2);
    ICMSUFDest.pICMSInterPart = Moeda(node, QStringLiteral("pICMSInterPart"), T::tcDecimal4);
    ICMSUFDest.vFCPUFDest = Moeda(node, QStringLiteral("vFCPUFDest"), T::tcDecimal2);
    ICMSUFDest.vICMSUFDest = Moeda(node, QStringLiteral("vICMSUFDest"), T::tcDecimal2);
    ICMSUFDest.vICMSUFRemet = Moeda(node, QStringLiteral("vICMSUFRemet"), T::tcDecimal2);
}

// obsItem: o atributo xCampo só troca o campo quando existe.
void TNFeXmlReader::LerDetObsItem(TDetCollectionItem& item, const TDoxXmlNode* node)
{
    if (!node) return;
    // One routine for both kinds of note. A missing node leaves the target untouched; a present
    // node sets xTexto even when the attribute is absent.
    auto ler = [this](const TDoxXmlNode* obs, TobsItem& destino) {
        if (!obs) return;
        // The pointer is tested because the attribute is optional; without it the previous xCampo
        // remains.
        if (const TDoxXmlAttribute* a = obs->Attributes().Items(QStringLiteral("xCampo")))
            destino.xCampo = ObterTextoNode(a);
        destino.xTexto = Texto(obs, QStringLiteral("xTexto"));
    };
    // An item holds a single note of each kind, not a list, so one lookup per name is enough.
    ler(Filho(node, QStringLiteral("obsCont")), item.obsCont);
    ler(Filho(node, QStringLiteral("obsFisco")), item.obsFisco);
}
