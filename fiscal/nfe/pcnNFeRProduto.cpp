// Leitor da NF-e: grupos de detalhe do produto: importação, exportação, rastreabilidade, veículos, medicamentos, armas e combustíveis.
#include "fiscal/nfe/pcnNFeR.h"

namespace {

using T = TTipoCampoXml;

// Collects the repeated children with one name. A null node gives an empty vector, so a range-for
// over the result simply runs zero times.
std::vector<TDoxXmlNode*> Filhos(const TDoxXmlNode* node, const QString& nome)
{
    return node ? node->Children().FindAll(nome) : std::vector<TDoxXmlNode*>();
}

} // namespace

// Appends one import declaration per call. The list is not cleared here, because that would drop
// the declarations added by earlier calls; emptying prod.DI belongs to the caller, before the
// first DI element.
void TNFeXmlReader::LerDetProdDI(TProd& prod, const TDoxXmlNode* node)
{
    if (!node) return;
    bool ok = false;
    // Created only after the null test, so an absent node never leaves a blank entry in the list.
    TDICollectionItem& di = prod.DI.New();
    di.nDI = Texto(node, QStringLiteral("nDI"));
    di.dDI = Data(node, QStringLiteral("dDI"));
    di.xLocDesemb = Texto(node, QStringLiteral("xLocDesemb"));
    di.UFDesemb = Texto(node, QStringLiteral("UFDesemb"));
    di.dDesemb = Data(node, QStringLiteral("dDesemb"));
    // Lidos como número e voltados ao código ("01" vale "1").
    di.tpViaTransp = StrTotpViaTransp(ok, QString::number(Inteiro(node, QStringLiteral("tpViaTransp"))));
    di.vAFRMM = Moeda(node, QStringLiteral("vAFRMM"), T::tcDecimal2);
    // Because Inteiro gives 0 for an absent tag, the converter then receives "0" and not empty
    // text. The same holds for tpViaTransp.
    di.tpIntermedio = StrTotpIntermedio(ok, QString::number(Inteiro(node, QStringLiteral("tpIntermedio"))));
    // Receives the DI node itself, not a tag name as in the neighbouring lines.
    di.CNPJ = LerCNPJCPF(node);
    di.UFTerceiro = Texto(node, QStringLiteral("UFTerceiro"));
    di.cExportador = Texto(node, QStringLiteral("cExportador"));
    // No Clear is needed for this inner list: di was appended a few lines above, so its additions
    // belong to this node alone.
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("adi"))) {
        TAdiCollectionItem& a = di.adi.New();
        a.nAdicao = Inteiro(n, QStringLiteral("nAdicao"));
        a.nSeqAdic = Inteiro(n, QStringLiteral("nSeqAdic"));
        a.cFabricante = Texto(n, QStringLiteral("cFabricante"));
        a.vDescDI = Moeda(n, QStringLiteral("vDescDI"), T::tcDecimal2);
        a.nDraw = Texto(n, QStringLiteral("nDraw"));
    }
}

// Appends one export entry per call, under the same rule as LerDetProdDI: the caller empties the
// list beforehand.
void TNFeXmlReader::LerDetProddetExport(TProd& prod, const TDoxXmlNode* node)
{
    if (!node) return;
    TdetExportCollectionItem& e = prod.detExport.New();
    e.nDraw = Texto(node, QStringLiteral("nDraw"));
    // nRE, chNFe and qExport exist only inside exportInd. Without that group the new entry carries
    // just nDraw, and the other three keep the values New() gave them.
    if (const TDoxXmlNode* ind = Filho(node, QStringLiteral("exportInd"))) {
        e.nRE = Texto(ind, QStringLiteral("nRE"));
        e.chNFe = Texto(ind, QStringLiteral("chNFe"));
        e.qExport = Moeda(ind, QStringLiteral("qExport"), T::tcDecimal4);
    }
}

// Appends one batch per call, so several rastro elements give several entries in call order. An
// absent date is stored as a null date.
void TNFeXmlReader::LerDetProdRastro(TProd& prod, const TDoxXmlNode* node)
{
    if (!node) return;
    TRastroCollectionItem& r = prod.rastro.New();
    r.nLote = Texto(node, QStringLiteral("nLote"));
    r.qLote = Moeda(node, QStringLiteral("qLote"), T::tcDecimal3);
    r.dFab = Data(node, QStringLiteral("dFab"));
    r.dVal = Data(node, QStringLiteral("dVal"));
    r.cAgreg = Texto(node, QStringLiteral("cAgreg"));
}

// veicProd is a single object in the product, not a list. A present node rewrites each field
// assigned below, blanking those whose tag is missing; a null node keeps what was there.
void TNFeXmlReader::LerDetProdVeicProd(TProd& prod, const TDoxXmlNode* node)
{
    if (!node) return;
    bool ok = false;
    TveicProd& v = prod.veicProd;
    v.tpOp = StrTotpOP(ok, Texto(node, QStringLiteral("tpOp")));
    v.chassi = Texto(node, QStringLiteral("chassi"));
    v.cCor = Texto(node, QStringLiteral("cCor"));
    v.xCor = Texto(node, QStringLiteral("xCor"));
    v.pot = Texto(node, QStringLiteral("pot"));
    v.cilin = Texto(node, QStringLiteral("cilin"));
    v.pesoL = Texto(node, QStringLiteral("pesoL"));
    v.pesoB = Texto(node, QStringLiteral("pesoB"));
    v.nSerie = Texto(node, QStringLiteral("nSerie"));
    // Kept as text, so a code such as "02" does not lose its leading zero.
    v.tpComb = Texto(node, QStringLiteral("tpComb"));
    v.nMotor = Texto(node, QStringLiteral("nMotor"));
    v.CMT = Texto(node, QStringLiteral("CMT"));
    v.dist = Texto(node, QStringLiteral("dist"));
    v.anoMod = Inteiro(node, QStringLiteral("anoMod"));
    v.anoFab = Inteiro(node, QStringLiteral("anoFab"));
    v.tpPint = Texto(node, QStringLiteral("tpPint"));
    // Read as a number, so "06" is stored as 6; code that writes the tag again has to restore the
    // leading zero if it is needed.
    v.tpVeic = Inteiro(node, QStringLiteral("tpVeic"));
    v.espVeic = Inteiro(node, QStringLiteral("espVeic"));
    v.VIN = Texto(node, QStringLiteral("VIN"));
    v.condVeic = StrTocondVeic(ok, Texto(node, QStringLiteral("condVeic")));
    v.cMod = Texto(node, QStringLiteral("cMod"));
    v.cCorDENATRAN = Texto(node, QStringLiteral("cCorDENATRAN"));
    v.lota = Inteiro(node, QStringLiteral("lota"));
    v.tpRest = Inteiro(node, QStringLiteral("tpRest"));
}

// Appends one medicine entry per call. Batch and expiry tags are read here too, independently of
// the rastro list, and nothing is copied between the two.
void TNFeXmlReader::LerDetProdMed(TProd& prod, const TDoxXmlNode* node)
{
    if (!node) return;
    TMedCollectionItem& m = prod.med.New();
    m.cProdANVISA = Texto(node, QStringLiteral("cProdANVISA"));
    m.xMotivoIsencao = Texto(node, QStringLiteral("xMotivoIsencao"));
    m.nLote = Texto(node, QStringLiteral("nLote"));
    m.qLote = Moeda(node, QStringLiteral("qLote"), T::tcDecimal3);
    m.dFab = Data(node, QStringLiteral("dFab"));
    m.dVal = Data(node, QStringLiteral("dVal"));
    m.vPMC = Moeda(node, QStringLiteral("vPMC"), T::tcDecimal2);
}

// Appends one weapon per call, so a product with three arma elements needs three calls to this
// method.
void TNFeXmlReader::LerDetProdArma(TProd& prod, const TDoxXmlNode* node)
{
    if (!node) return;
    bool ok = false;
    TArmaCollectionItem& a = prod.arma.New();
    a.tpArma = StrTotpArma(ok, Texto(node, QStringLiteral("tpArma")));
    a.nSerie = Texto(node, QStringLiteral("nSerie"));
    a.nCano = Texto(node, QStringLiteral("nCano"));
    a.descr = Texto(node, QStringLiteral("descr"));
}

// Fills the single comb object. Fields directly under the node are rewritten on every call, while
// the subgroups CIDE, encerrante, ICMSComb, ICMSInter and ICMSCons are touched only when present
// and otherwise keep their earlier content.
void TNFeXmlReader::LerDetProdComb(TProd& prod, const TDoxXmlNode* node)
{
    if (!node) return;
    bool ok = false;
    TComb& c = prod.comb;
    c.cProdANP = Inteiro(node, QStringLiteral("cProdANP"));
    c.pMixGN = Moeda(node, QStringLiteral("pMixGN"), T::tcDecimal4);
    c.descANP = Texto(node, QStringLiteral("descANP"));
    c.pGLP = Moeda(node, QStringLiteral("pGLP"), T::tcDecimal4);
    c.pGNn = Moeda(node, QStringLiteral("pGNn"), T::tcDecimal4);
    c.pGNi = Moeda(node, QStringLiteral("pGNi"), T::tcDecimal4);
    c.vPart = Moeda(node, QStringLiteral("vPart"), T::tcDecimal2);
    // Goes through ObterConteudo with tcDigitos instead of Texto, and the result is stored as
    // text, not as a number.
    c.CODIF = ObterConteudo(Filho(node, QStringLiteral("CODIF")), T::tcDigitos).toString();
    c.qTemp = Moeda(node, QStringLiteral("qTemp"), T::tcDecimal4);
    // Child names are matched exactly, so this "UFCons" and the "UFcons" read next are two
    // different tags with two different destinations.
    c.UFCons = Texto(node, QStringLiteral("UFCons"));
    // Lugar antigo da UF de consumo (com "c" minúsculo).
    c.ICMSCons.UFcons = Texto(node, QStringLiteral("UFcons"));
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("CIDE"))) {
        c.CIDE.qBCProd = Moeda(n, QStringLiteral("qBCProd"), T::tcDecimal4);
        c.CIDE.vAliqProd = Moeda(n, QStringLiteral("vAliqProd"), T::tcDecimal4);
        c.CIDE.vCIDE = Moeda(n, QStringLiteral("vCIDE"), T::tcDecimal2);
    }
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("encerrante"))) {
        c.encerrante.nBico = Inteiro(n, QStringLiteral("nBico"));
        c.encerrante.nBomba = Inteiro(n, QStringLiteral("nBomba"));
        c.encerrante.nTanque = Inteiro(n, QStringLiteral("nTanque"));
        c.encerrante.vEncIni = Moeda(n, QStringLiteral("vEncIni"), T::tcDecimal3);
        c.encerrante.vEncFin = Moeda(n, QStringLiteral("vEncFin"), T::tcDecimal3);
    }
    c.pBio = Moeda(node, QStringLiteral("pBio"), T::tcDecimal4);
    // Cleared here, unlike the DI or rastro lists, because this one call fills the whole list:
    // reading a node with two origComb elements twice leaves two entries, not four.
    c.origComb.Clear();
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("origComb"))) {
        TorigCombCollectionItem& o = c.origComb.New();
        o.indImport = StrToindImport(ok, Texto(n, QStringLiteral("indImport")));
        o.cUFOrig = Inteiro(n, QStringLiteral("cUFOrig"));
        o.pOrig = Moeda(n, QStringLiteral("pOrig"), T::tcDecimal4);
    }
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("ICMSComb"))) {
        c.ICMSComb.vBCICMS = Moeda(n, QStringLiteral("vBCICMS"), T::tcDecimal2);
        c.ICMSComb.vICMS = Moeda(n, QStringLiteral("vICMS"), T::tcDecimal2);
        c.ICMSComb.vBCICMSST = Moeda(n, QStringLiteral("vBCICMSST"), T::tcDecimal2);
        c.ICMSComb.vICMSST = Moeda(n, QStringLiteral("vICMSST"), T::tcDecimal2);
    }
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("ICMSInter"))) {
        c.ICMSInter.vBCICMSSTDest = Moeda(n, QStringLiteral("vBCICMSSTDest"), T::tcDecimal2);
        c.ICMSInter.vICMSSTDest = Moeda(n, QStringLiteral("vICMSSTDest"), T::tcDecimal2);
    }
    // Must come after the read of the old UFcons tag, as both write the same field. With "SP" in
    // the old place and "PR" in this group, "PR" remains; without the group, "SP" stays. A group
    // that lacks UFCons leaves the field empty.
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("ICMSCons"))) {
        c.ICMSCons.vBCICMSSTCons = Moeda(n, QStringLiteral("vBCICMSSTCons"), T::tcDecimal2);
        c.ICMSCons.vICMSSTCons = Moeda(n, QStringLiteral("vICMSSTCons"), T::tcDecimal2);
        c.ICMSCons.UFcons = Texto(n, QStringLiteral("UFCons"));
    }
}
