// Leitor da NF-e: reforma tributária: IBS/CBS e IS do item, documentos referenciados, compras governamentais, pagamento antecipado e os totais.
//
// Lê todo grupo presente, sem olhar o modelo do documento nem o CST; grupo
// ausente deixa o objeto como estava. Código desconhecido lança a exceção do
// conversor.
#include "fiscal/nfe/pcnNFeR.h"

namespace {

using T = TTipoCampoXml;

// Shared by the lookup and the error text in LerCompetencia, so the message always names the tag
// that was searched.
const QString kCompetApur = QStringLiteral("competApur");

} // namespace

// Mês de apuração "AAAA-MM": o primeiro dia do mês. Ausente ou fora do
// formato interrompe a leitura.
static QDate LerCompetencia(const TDoxXmlNode* grupo)
{
    // The group is dereferenced without a test, so callers must have found it first; both calls in
    // LerIBSCBS sit inside such a check.
    const QString texto = ObterTextoNode(grupo->Children().Find(kCompetApur));
    // "2026-03" becomes "2026-03-01" and gives 1 March 2026. "2026-13" fails because there is no
    // such month, and a full date such as "2026-03-15" fails because the added "-01" no longer
    // fits the format.
    const QDate data = QDate::fromString(texto + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    // The offending text goes into the message, which lets the bad value be found in the document.
    if (!data.isValid())
        throw EDoxXmlException(QStringLiteral("Node <") + kCompetApur + QStringLiteral("> com conteúdo inválido. ")
                               + texto);
    return data;
}

// ---------------------------------------------------------------------------
// Grupo IBSCBS do item

void TNFeXmlReader::LerIBSCBS(const TDoxXmlNode* node, TIBSCBS& IBSCBS)
{
    // Values go straight into the model as they are read, so an exception from a converter or from
    // LerCompetencia leaves the fields above it already changed.
    if (!node) return;
    IBSCBS.CST = StrToCSTIBSCBS(Texto(node, QStringLiteral("CST")));
    IBSCBS.cClassTrib = Texto(node, QStringLiteral("cClassTrib"));
    IBSCBS.indDoacao = StrToIndicadorEx(Texto(node, QStringLiteral("indDoacao")));

    // Groups with their own reader are passed unchecked, because those readers return on null. The
    // groups read inline below need the if, since reading through a null node would store zeros
    // over existing values.
    LergIBSCBS(Filho(node, QStringLiteral("gIBSCBS")), IBSCBS.gIBSCBS);
    LergIBSCBSMono(Filho(node, QStringLiteral("gIBSCBSMono")), IBSCBS.gIBSCBSMono);

    if (const TDoxXmlNode* g = Filho(node, QStringLiteral("gTransfCred"))) {
        IBSCBS.gTransfCred.vIBS = Decimal(g, QStringLiteral("vIBS"), T::tcDecimal2);
        IBSCBS.gTransfCred.vCBS = Decimal(g, QStringLiteral("vCBS"), T::tcDecimal2);
    }
    if (const TDoxXmlNode* g = Filho(node, QStringLiteral("gAjusteCompet"))) {
        // Read first in the group: if the month is invalid, the exception comes before vIBS and
        // vCBS are changed.
        IBSCBS.gAjusteCompet.competApur = LerCompetencia(g);
        IBSCBS.gAjusteCompet.vIBS = Decimal(g, QStringLiteral("vIBS"), T::tcDecimal2);
        IBSCBS.gAjusteCompet.vCBS = Decimal(g, QStringLiteral("vCBS"), T::tcDecimal2);
    }
    // The same reader also serves the totals in LerIBSCBSTot, so a change to it affects both the
    // item and the document total.
    LergEstornoCred(Filho(node, QStringLiteral("gEstornoCred")), IBSCBS.gEstornoCred);

    if (const TDoxXmlNode* g = Filho(node, QStringLiteral("gCredPresOper"))) {
        TgCredPresOper& c = IBSCBS.gCredPresOper;
        c.vBCCredPres = Decimal(g, QStringLiteral("vBCCredPres"), T::tcDecimal2);
        c.cCredPres = StrTocCredPres(Texto(g, QStringLiteral("cCredPres")));
        // The IBS and CBS halves share one structure and one reader; they differ only in the tag
        // searched and the destination object. Either half may be missing without affecting the
        // other.
        LergIBSCBSCredPres(Filho(g, QStringLiteral("gIBSCredPres")), c.gIBSCredPres);
        LergIBSCBSCredPres(Filho(g, QStringLiteral("gCBSCredPres")), c.gCBSCredPres);
    }
    if (const TDoxXmlNode* g = Filho(node, QStringLiteral("gCredPresIBSZFM"))) {
        TCredPresIBSZFM& z = IBSCBS.gCredPresIBSZFM;
        // The month is as mandatory here as in gAjusteCompet: once the group exists, a missing
        // competApur stops the whole reading.
        z.competApur = LerCompetencia(g);
        z.tpCredPresIBSZFM = StrToTpCredPresIBSZFM(Texto(g, QStringLiteral("tpCredPresIBSZFM")));
        z.vCredPresIBSZFM = Decimal(g, QStringLiteral("vCredPresIBSZFM"), T::tcDecimal2);
    }
}

// Reads the regular IBS and CBS taxation of the item. The state, municipal and CBS parts follow
// one pattern: the rate, then the shared adjustments through LerDifDevTribRed, then the amount.
void TNFeXmlReader::LergIBSCBS(const TDoxXmlNode* node, TgIBSCBS& g)
{
    if (!node) return;
    g.vBC = Decimal(node, QStringLiteral("vBC"), T::tcDecimal2);
    // Taken as written in the document, not added up from vIBSUF and vIBSMun, so a divergence
    // between them reaches the model unchanged.
    g.vIBS = Decimal(node, QStringLiteral("vIBS"), T::tcDecimal2);

    if (const TDoxXmlNode* uf = Filho(node, QStringLiteral("gIBSUF"))) {
        g.gIBSUF.pIBSUF = Decimal(uf, QStringLiteral("pIBSUF"), T::tcDecimal4);
        // The three adjustment objects belong to this part alone; the municipal and CBS branches
        // pass their own, so a deferral in one does not leak into another.
        LerDifDevTribRed(uf, g.gIBSUF.gDif, g.gIBSUF.gDevTrib, g.gIBSUF.gRed);
        g.gIBSUF.vIBSUF = Decimal(uf, QStringLiteral("vIBSUF"), T::tcDecimal2);
    }
    if (const TDoxXmlNode* mun = Filho(node, QStringLiteral("gIBSMun"))) {
        g.gIBSMun.pIBSMun = Decimal(mun, QStringLiteral("pIBSMun"), T::tcDecimal4);
        LerDifDevTribRed(mun, g.gIBSMun.gDif, g.gIBSMun.gDevTrib, g.gIBSMun.gRed);
        g.gIBSMun.vIBSMun = Decimal(mun, QStringLiteral("vIBSMun"), T::tcDecimal2);
    }
    if (const TDoxXmlNode* cbs = Filho(node, QStringLiteral("gCBS"))) {
        g.gCBS.pCBS = Decimal(cbs, QStringLiteral("pCBS"), T::tcDecimal4);
        LerDifDevTribRed(cbs, g.gCBS.gDif, g.gCBS.gDevTrib, g.gCBS.gRed);
        // Searched only under gCBS; the two IBS parts have no counterpart in this reader.
        if (const TDoxXmlNode* z = Filho(cbs, QStringLiteral("gALCZFMCBS"))) {
            TgALCZFMCBS& a = g.gCBS.gALCZFMCBS;
            a.tpALCZFMCBS = StrTotpALCZFMCBS(Texto(z, QStringLiteral("tpALCZFMCBS")));
            a.nProcSuframa = Texto(z, QStringLiteral("nProcSuframa"));
            a.pAliqEfetRegCBS = Decimal(z, QStringLiteral("pAliqEfetRegCBS"), T::tcDecimal4);
            a.vTribRegCBS = Decimal(z, QStringLiteral("vTribRegCBS"), T::tcDecimal2);
        }
        g.gCBS.vCBS = Decimal(cbs, QStringLiteral("vCBS"), T::tcDecimal2);
    }
    // Holds a second classification beside the item's main one. CSTReg uses the same converter as
    // CST, so once the group is present its code has to be one that converter accepts.
    if (const TDoxXmlNode* reg = Filho(node, QStringLiteral("gTribRegular"))) {
        TgTribRegular& r = g.gTribRegular;
        r.CSTReg = StrToCSTIBSCBS(Texto(reg, QStringLiteral("CSTReg")));
        r.cClassTribReg = Texto(reg, QStringLiteral("cClassTribReg"));
        r.pAliqEfetRegIBSUF = Decimal(reg, QStringLiteral("pAliqEfetRegIBSUF"), T::tcDecimal4);
        r.vTribRegIBSUF = Decimal(reg, QStringLiteral("vTribRegIBSUF"), T::tcDecimal2);
        r.pAliqEfetRegIBSMun = Decimal(reg, QStringLiteral("pAliqEfetRegIBSMun"), T::tcDecimal4);
        r.vTribRegIBSMun = Decimal(reg, QStringLiteral("vTribRegIBSMun"), T::tcDecimal2);
        r.pAliqEfetRegCBS = Decimal(reg, QStringLiteral("pAliqEfetRegCBS"), T::tcDecimal4);
        r.vTribRegCBS = Decimal(reg, QStringLiteral("vTribRegCBS"), T::tcDecimal2);
    }
    // Rates and amounts are stored apart from those in gIBSUF, gIBSMun and gCBS; reading this
    // group does not alter them.
    if (const TDoxXmlNode* gov = Filho(node, QStringLiteral("gTribCompraGov"))) {
        TgTribCompraGov& c = g.gTribCompraGov;
        c.pAliqIBSUF = Decimal(gov, QStringLiteral("pAliqIBSUF"), T::tcDecimal4);
        c.vTribIBSUF = Decimal(gov, QStringLiteral("vTribIBSUF"), T::tcDecimal2);
        c.pAliqIBSMun = Decimal(gov, QStringLiteral("pAliqIBSMun"), T::tcDecimal4);
        c.vTribIBSMun = Decimal(gov, QStringLiteral("vTribIBSMun"), T::tcDecimal2);
        c.pAliqCBS = Decimal(gov, QStringLiteral("pAliqCBS"), T::tcDecimal4);
        c.vTribCBS = Decimal(gov, QStringLiteral("vTribCBS"), T::tcDecimal2);
    }
}

// Shared by the three parts in LergIBSCBS, each of which has already checked that the parent
// exists. The three groups are independent: for instance, with only gRed present, dif and dev keep
// their earlier content.
void TNFeXmlReader::LerDifDevTribRed(const TDoxXmlNode* pai, TgDif& dif, TgDevTrib& dev, TgRed& red)
{
    if (const TDoxXmlNode* g = Filho(pai, QStringLiteral("gDif"))) {
        dif.pDif = Decimal(g, QStringLiteral("pDif"), T::tcDecimal4);
        dif.vDif = Decimal(g, QStringLiteral("vDif"), T::tcDecimal2);
    }
    if (const TDoxXmlNode* g = Filho(pai, QStringLiteral("gDevTrib"))) {
        dev.pDevTrib = Decimal(g, QStringLiteral("pDevTrib"), T::tcDecimal2);
        dev.vDevTrib = Decimal(g, QStringLiteral("vDevTrib"), T::tcDecimal2);
    }
    if (const TDoxXmlNode* g = Filho(pai, QStringLiteral("gRed"))) {
        red.pRedAliq = Decimal(g, QStringLiteral("pRedAliq"), T::tcDecimal4);
        red.pAliqEfet = Decimal(g, QStringLiteral("pAliqEfet"), T::tcDecimal4);
    }
}

// Called for the item and for the totals. A null node changes nothing, while a present node
// rewrites both amounts, with 0 for a missing tag.
void TNFeXmlReader::LergEstornoCred(const TDoxXmlNode* node, TgEstornoCred& g)
{
    if (!node) return;
    g.vIBSEstCred = Decimal(node, QStringLiteral("vIBSEstCred"), T::tcDecimal2);
    g.vCBSEstCred = Decimal(node, QStringLiteral("vCBSEstCred"), T::tcDecimal2);
}

// Called twice from gCredPresOper, once for IBS and once for CBS. Both amounts, vCredPres and
// vCredPresCondSus, are read whenever the group exists, without choosing between them.
void TNFeXmlReader::LergIBSCBSCredPres(const TDoxXmlNode* node, TgIBSCBSCredPres& g)
{
    if (!node) return;
    g.pCredPres = Decimal(node, QStringLiteral("pCredPres"), T::tcDecimal4);
    g.vCredPres = Decimal(node, QStringLiteral("vCredPres"), T::tcDecimal2);
    g.vCredPresCondSus = Decimal(node, QStringLiteral("vCredPresCondSus"), T::tcDecimal2);
}

// ---------------------------------------------------------------------------
// Monofasia (CST 620)

void TNFeXmlReader::LergIBSCBSMono(const TDoxXmlNode* node, TgIBSCBSMono& mono)
{
    // Accepts two shapes of the same data: groups separated by tax and kind of rate, and groups
    // placed directly under the node. The separated ones are read first, so where both fill the
    // same field the direct form prevails.
    if (!node) return;
    // These helpers take the node as a parameter, because values come from many different groups
    // in this method.
    const auto d2 = [this](const TDoxXmlNode* n, const char* tag) {
        return Decimal(n, QLatin1String(tag), T::tcDecimal2);
    };
    const auto d4 = [this](const TDoxXmlNode* n, const char* tag) {
        return Decimal(n, QLatin1String(tag), T::tcDecimal4);
    };
    // These names repeat at several levels: the first three are searched in the four separated
    // groups and again directly under the node, while gpBioDiferenca is searched only in the
    // separated ones.
    const QString padrao = QStringLiteral("gMonoPadrao");
    const QString reten = QStringLiteral("gMonoReten");
    const QString ret = QStringLiteral("gMonoRet");
    const QString bio = QStringLiteral("gpBioDiferenca");

    // Specific rate per quantity: the bases and rates use four decimals and the amounts two.
    // Nothing is multiplied here; each amount is the one in the document.
    if (const TDoxXmlNode* g = Filho(node, QStringLiteral("gIBSMonoAdRem"))) {
        TgIBSMonoAdRem& o = mono.gIBSMonoAdRem;
        if (const TDoxXmlNode* p = Filho(g, padrao)) {
            o.gMonoPadrao.qBCMono = d4(p, "qBCMono");
            o.gMonoPadrao.adRemIBS = d4(p, "adRemIBS");
            o.gMonoPadrao.vIBSMono = d2(p, "vIBSMono");
        }
        if (const TDoxXmlNode* r = Filho(g, reten)) {
            o.gMonoReten.qBCMonoReten = d4(r, "qBCMonoReten");
            o.gMonoReten.adRemIBSReten = d4(r, "adRemIBSReten");
            o.gMonoReten.vIBSMonoReten = d2(r, "vIBSMonoReten");
        }
        // In this shape only the amount is read. The matching quantity and rate are filled only by
        // the direct form further down.
        if (const TDoxXmlNode* r = Filho(g, ret)) o.gMonoRet.vIBSMonoRet = d2(r, "vIBSMonoRet");
        if (const TDoxXmlNode* b = Filho(g, bio)) {
            o.gpBioDiferenca.qBCBioComb = d4(b, "qBCBioComb");
            o.gpBioDiferenca.vIBSDiferenca = d2(b, "vIBSDiferenca");
        }
    }
    // Percentage rate over a value, so the base is vBCMono with two decimals instead of a quantity
    // with four.
    if (const TDoxXmlNode* g = Filho(node, QStringLiteral("gIBSMonoAdValorem"))) {
        TgIBSMonoAdValorem& o = mono.gIBSMonoAdValorem;
        if (const TDoxXmlNode* p = Filho(g, padrao)) {
            o.gMonoPadrao.vBCMono = d2(p, "vBCMono");
            o.gMonoPadrao.pAliqMonoUF = d4(p, "pAliqMonoUF");
            o.gMonoPadrao.vIBSMonoUF = d2(p, "vIBSMonoUF");
            o.gMonoPadrao.pAliqMonoMun = d4(p, "pAliqMonoMun");
            o.gMonoPadrao.vIBSMonoMun = d2(p, "vIBSMonoMun");
            // The total is read from its own tag beside the state and municipal amounts, and is
            // not derived from them.
            o.gMonoPadrao.vIBSMono = d2(p, "vIBSMono");
        }
        if (const TDoxXmlNode* r = Filho(g, reten)) {
            o.gMonoReten.vBCMonoReten = d2(r, "vBCMonoReten");
            o.gMonoReten.pAliqMonoReten = d4(r, "pAliqMonoReten");
            o.gMonoReten.vIBSMonoReten = d2(r, "vIBSMonoReten");
        }
        if (const TDoxXmlNode* r = Filho(g, ret)) o.gMonoRet.vIBSMonoRet = d2(r, "vIBSMonoRet");
        // O escritor põe gpBioDiferenca também no ad valorem: lido para não
        // perder o valor na volta.
        if (const TDoxXmlNode* b = Filho(g, bio)) {
            o.gpBioDiferenca.qBCBioComb = d4(b, "qBCBioComb");
            o.gpBioDiferenca.vIBSDiferenca = d2(b, "vIBSDiferenca");
        }
    }
    // The CBS counterpart of gIBSMonoAdRem. The quantity is read again from this group, so in this
    // shape the IBS and CBS quantities may differ.
    if (const TDoxXmlNode* g = Filho(node, QStringLiteral("gCBSMonoAdRem"))) {
        TgCBSMonoAdRem& o = mono.gCBSMonoAdRem;
        if (const TDoxXmlNode* p = Filho(g, padrao)) {
            o.gMonoPadrao.qBCMono = d4(p, "qBCMono");
            o.gMonoPadrao.adRemCBS = d4(p, "adRemCBS");
            o.gMonoPadrao.vCBSMono = d2(p, "vCBSMono");
        }
        if (const TDoxXmlNode* r = Filho(g, reten)) {
            o.gMonoReten.qBCMonoReten = d4(r, "qBCMonoReten");
            o.gMonoReten.adRemCBSReten = d4(r, "adRemCBSReten");
            o.gMonoReten.vCBSMonoReten = d2(r, "vCBSMonoReten");
        }
        if (const TDoxXmlNode* r = Filho(g, ret)) o.gMonoRet.vCBSMonoRet = d2(r, "vCBSMonoRet");
        if (const TDoxXmlNode* b = Filho(g, bio)) {
            o.gpBioDiferenca.qBCBioComb = d4(b, "qBCBioComb");
            o.gpBioDiferenca.vCBSDiferenca = d2(b, "vCBSDiferenca");
        }
    }
    // The CBS counterpart of the percentage form. It has one rate and one amount, with no split
    // between state and municipality.
    if (const TDoxXmlNode* g = Filho(node, QStringLiteral("gCBSMonoAdValorem"))) {
        TgCBSMonoAdValorem& o = mono.gCBSMonoAdValorem;
        if (const TDoxXmlNode* p = Filho(g, padrao)) {
            o.gMonoPadrao.vBCMono = d2(p, "vBCMono");
            o.gMonoPadrao.pAliqMonoCBS = d4(p, "pAliqMonoCBS");
            o.gMonoPadrao.vCBSMono = d2(p, "vCBSMono");
        }
        if (const TDoxXmlNode* r = Filho(g, reten)) {
            o.gMonoReten.vBCMonoReten = d2(r, "vBCMonoReten");
            o.gMonoReten.pAliqMonoReten = d4(r, "pAliqMonoReten");
            o.gMonoReten.vCBSMonoReten = d2(r, "vCBSMonoReten");
        }
        if (const TDoxXmlNode* r = Filho(g, ret)) o.gMonoRet.vCBSMonoRet = d2(r, "vCBSMonoRet");
        if (const TDoxXmlNode* b = Filho(g, bio)) {
            o.gpBioDiferenca.qBCBioComb = d4(b, "qBCBioComb");
            o.gpBioDiferenca.vCBSDiferenca = d2(b, "vCBSDiferenca");
        }
    }

    // Forma do leiaute: gMonoPadrao, gMonoReten, gMonoRet e gMonoDif direto em
    // gIBSCBSMono, com IBS e CBS lado a lado (a quantidade vale para os dois).
    TgIBSMonoAdRem& ibs = mono.gIBSMonoAdRem;
    // These references name the same objects the separated groups fill, so code that uses the
    // model finds the specific-rate data in one place whichever shape the XML had.
    TgCBSMonoAdRem& cbs = mono.gCBSMonoAdRem;
    if (const TDoxXmlNode* p = Filho(node, padrao)) {
        // The tag is read once and stored in both objects: a qBCMono of 100 gives 100 for IBS and
        // 100 for CBS.
        ibs.gMonoPadrao.qBCMono = cbs.gMonoPadrao.qBCMono = d4(p, "qBCMono");
        // Inside a present group the assignments are unconditional, so a missing tag writes 0 even
        // over a value read from the separated form.
        ibs.gMonoPadrao.adRemIBS = d4(p, "adRemIBS");
        cbs.gMonoPadrao.adRemCBS = d4(p, "adRemCBS");
        ibs.gMonoPadrao.vIBSMono = d2(p, "vIBSMono");
        cbs.gMonoPadrao.vCBSMono = d2(p, "vCBSMono");
    }
    // Follows the pattern of gMonoPadrao: one shared quantity, then a rate and an amount for each
    // tax.
    if (const TDoxXmlNode* r = Filho(node, reten)) {
        ibs.gMonoReten.qBCMonoReten = cbs.gMonoReten.qBCMonoReten = d4(r, "qBCMonoReten");
        ibs.gMonoReten.adRemIBSReten = d4(r, "adRemIBSReten");
        ibs.gMonoReten.vIBSMonoReten = d2(r, "vIBSMonoReten");
        cbs.gMonoReten.adRemCBSReten = d4(r, "adRemCBSReten");
        cbs.gMonoReten.vCBSMonoReten = d2(r, "vCBSMonoReten");
    }
    if (const TDoxXmlNode* r = Filho(node, ret)) {
        // Unlike the separated form, which reads only the amount, this one also fills the quantity
        // and the rate of each tax.
        ibs.gMonoRet.qBCMonoRet = cbs.gMonoRet.qBCMonoRet = d4(r, "qBCMonoRet");
        ibs.gMonoRet.adRemIBSRet = d4(r, "adRemIBSRet");
        ibs.gMonoRet.vIBSMonoRet = d2(r, "vIBSMonoRet");
        cbs.gMonoRet.adRemCBSRet = d4(r, "adRemCBSRet");
        cbs.gMonoRet.vCBSMonoRet = d2(r, "vCBSMonoRet");
    }
    // Deferral has its own object in mono, holding both taxes, and is read only in this direct
    // form.
    if (const TDoxXmlNode* d = Filho(node, QStringLiteral("gMonoDif"))) {
        mono.gMonoDif.pDifIBS = d4(d, "pDifIBS");
        mono.gMonoDif.vIBSMonoDif = d2(d, "vIBSMonoDif");
        mono.gMonoDif.pDifCBS = d4(d, "pDifCBS");
        mono.gMonoDif.vCBSMonoDif = d2(d, "vCBSMonoDif");
    }
    // The item totals sit directly under the node in both shapes, so they are read outside the
    // group checks, and an absent tag sets them to 0.
    mono.vTotIBSMonoItem = d2(node, "vTotIBSMonoItem");
    mono.vTotCBSMonoItem = d2(node, "vTotCBSMonoItem");
}

// ---------------------------------------------------------------------------
// Imposto seletivo do item

void TNFeXmlReader::LerIS(const TDoxXmlNode* node, TgIS& IS)
{
    // A null node keeps the object as it was; with a node present, each field below is rewritten.
    if (!node) return;
    // Kept as text, unlike the CST of IBSCBS, so an unknown code is stored as it came and raises
    // no exception.
    IS.CSTIS = Texto(node, QStringLiteral("CSTIS"));
    IS.cClassTribIS = Texto(node, QStringLiteral("cClassTribIS"));
    IS.vBCIS = Decimal(node, QStringLiteral("vBCIS"), T::tcDecimal2);
    IS.pIS = Decimal(node, QStringLiteral("pIS"), T::tcDecimal2);
    // Alíquota específica: pISEspec no leiaute; adRemIS em XML mais antigo.
    const QString espec = Filho(node, QStringLiteral("pISEspec")) ? QStringLiteral("pISEspec") : QStringLiteral("adRemIS");
    // Both tags end in the same field, and the choice depends on presence, not on value: a
    // pISEspec of 0 still wins over an adRemIS of 1.5. With neither tag, the lookup of adRemIS
    // finds nothing and gives 0.
    IS.adRemIS = Decimal(node, espec, T::tcDecimal4);
    IS.uTrib = Texto(node, QStringLiteral("uTrib"));
    IS.qTrib = Decimal(node, QStringLiteral("qTrib"), T::tcDecimal4);
    IS.vIS = Decimal(node, QStringLiteral("vIS"), T::tcDecimal2);
}

// ---------------------------------------------------------------------------
// Grupos do fim de ide e do item

void TNFeXmlReader::LergCompraGov(const TDoxXmlNode* node, TgCompraGov& gCompraGov)
{
    // Returns before the Clear below, so an absent group keeps the references already in the
    // model.
    if (!node) return;
    gCompraGov.tpEnteGov = StrTotpEnteGov(Texto(node, QStringLiteral("tpEnteGov")));
    gCompraGov.pRedutor = Decimal(node, QStringLiteral("pRedutor"), T::tcDecimal4);
    gCompraGov.tpOperGov = StrTotpOperGov(Texto(node, QStringLiteral("tpOperGov")));
    // Makes a repeated reading give the same list: two refDFeAnt elements read twice leave two
    // entries. It comes after the converters, so a rejected code leaves the old list in place.
    gCompraGov.DFeref.Clear();
    // Each node found is itself the value, hence ObterTextoNode on it instead of Texto, which
    // would look for a child with that name.
    for (const TDoxXmlNode* ref : node->Children().FindAll(QStringLiteral("refDFeAnt")))
        gCompraGov.DFeref.New().refDFeAnt = ObterTextoNode(ref);
}

void TNFeXmlReader::LergPagAntecipado(const TDoxXmlNode* node, TgPagAntecipado& gPagAntecipado)
{
    // As in LergCompraGov, an absent group does not empty the list; only a present one replaces
    // it.
    if (!node) return;
    // Como as demais listas do modelo: esvaziada antes, para que ler de novo
    // não duplique as chaves.
    gPagAntecipado.refNFe.Clear();
    // A group with no refNFe inside leaves the list empty, since it has already been cleared at
    // this point.
    for (const TDoxXmlNode* ref : node->Children().FindAll(QStringLiteral("refNFe")))
        gPagAntecipado.refNFe.New().refNFe = ObterTextoNode(ref);
}

// Fills one reference to another document. The key stays as text because its 44 digits do not fit
// an integer type; an nItem of 0 means that the tag was absent or held zero.
void TNFeXmlReader::LerDFeReferenciado(const TDoxXmlNode* node, TDFeReferenciado& referenciado)
{
    if (!node) return;
    referenciado.chaveAcesso = Texto(node, QStringLiteral("chaveAcesso"));
    referenciado.nItem = Inteiro(node, QStringLiteral("nItem"));
}

// ---------------------------------------------------------------------------
// Totais

void TNFeXmlReader::LerISTot(const TDoxXmlNode* node, TISTot& ISTot)
{
    // With the group present but vIS missing, the total becomes 0; with the group absent, the
    // earlier total stays.
    if (!node) return;
    ISTot.vIS = Decimal(node, QStringLiteral("vIS"), T::tcDecimal2);
}

// Copies the document's IBS and CBS totals as stated, without adding up the items or comparing
// against them. The base is rewritten whenever the node exists, and each group below only when it
// is present.
void TNFeXmlReader::LerIBSCBSTot(const TDoxXmlNode* node, TIBSCBSTot& IBSCBSTot)
{
    if (!node) return;
    const auto d2 = [this](const TDoxXmlNode* n, const char* tag) {
        return Decimal(n, QLatin1String(tag), T::tcDecimal2);
    };
    IBSCBSTot.vBCIBSCBS = d2(node, "vBCIBSCBS");
    // Here the state and municipal parts are nested in gIBS, whereas in the item they sit directly
    // under gIBSCBS.
    if (const TDoxXmlNode* g = Filho(node, QStringLiteral("gIBS"))) {
        TgIBS& ibs = IBSCBSTot.gIBS;
        if (const TDoxXmlNode* uf = Filho(g, QStringLiteral("gIBSUF"))) {
            // In the totals vDif and vDevTrib are direct children, not wrapped in gDif and
            // gDevTrib as in the item, so LerDifDevTribRed cannot be reused here.
            ibs.gIBSUF.vDif = d2(uf, "vDif");
            ibs.gIBSUF.vDevTrib = d2(uf, "vDevTrib");
            ibs.gIBSUF.vIBSUF = d2(uf, "vIBSUF");
        }
        if (const TDoxXmlNode* mun = Filho(g, QStringLiteral("gIBSMun"))) {
            ibs.gIBSMun.vDif = d2(mun, "vDif");
            ibs.gIBSMun.vDevTrib = d2(mun, "vDevTrib");
            ibs.gIBSMun.vIBSMun = d2(mun, "vIBSMun");
        }
        // Read from gIBS itself and not from its parts, so these three are filled even when gIBSUF
        // and gIBSMun are absent.
        ibs.vIBS = d2(g, "vIBS");
        ibs.vCredPres = d2(g, "vCredPres");
        ibs.vCredPresCondSus = d2(g, "vCredPresCondSus");
    }
    // CBS has no inner division, so its deferral, refund, amount and presumed credits all come
    // from this one level.
    if (const TDoxXmlNode* g = Filho(node, QStringLiteral("gCBS"))) {
        TgCBS& cbs = IBSCBSTot.gCBS;
        cbs.vDif = d2(g, "vDif");
        cbs.vDevTrib = d2(g, "vDevTrib");
        cbs.vCBS = d2(g, "vCBS");
        cbs.vCredPres = d2(g, "vCredPres");
        cbs.vCredPresCondSus = d2(g, "vCredPresCondSus");
    }
    // Totals of the single-phase taxation, with an IBS and CBS pair for each of the standard,
    // Reten and Ret groups. They are independent of the vTotIBSMonoItem and vTotCBSMonoItem values
    // read in each item.
    if (const TDoxXmlNode* g = Filho(node, QStringLiteral("gMono"))) {
        TgMono& m = IBSCBSTot.gMono;
        m.vIBSMono = d2(g, "vIBSMono");
        m.vCBSMono = d2(g, "vCBSMono");
        m.vIBSMonoReten = d2(g, "vIBSMonoReten");
        m.vCBSMonoReten = d2(g, "vCBSMonoReten");
        m.vIBSMonoRet = d2(g, "vIBSMonoRet");
        m.vCBSMonoRet = d2(g, "vCBSMonoRet");
    }
    // gEstornoCred is a sibling of gIBS and gCBS, not a child of either, so it is searched in the
    // totals node itself. When absent, the reader receives null and nothing changes.
    LergEstornoCred(Filho(node, QStringLiteral("gEstornoCred")), IBSCBSTot.gEstornoCred);
}
