// Escritor do CT-e: valor da prestação (vPrest), impostos (imp com o ICMS,
// ICMSUFFim, infTribFed) e o grupo IBSCBS da reforma tributária.
#include "fiscal/cte/pcteCTeW.h"
#include "fiscal/cte/pcteCTeWApoio.h"

#include "platform/DocumentosBR.h"

namespace cte {

using namespace cte_escrita;

namespace {

// Builds the value and tax part of the CT-e tree from the CTe object the writer holds. A Gerar
// method creates one element, fills it from CTe or from the record passed in, and hands ownership
// to its caller, which attaches it to a parent; nullptr means that the group does not apply.
// GerarImp drives the tax side: ICMS first, then the optional total and text, ICMSUFFim, the
// federal taxes and, in 4.00, IBSCBS. Children follow the order in which they are appended, so the
// sequence of calls is part of the result. ModeloDF and the version tests decide which groups
// exist.
const QString dCST = QStringLiteral("Código da situação tributária ");
const QString dVBC = QStringLiteral("Valor da BC do ICMS");
// Shared by ICMS rates of several groups and also by pFCPUFFim and pICMSInter, so new wording here
// changes the description passed for all of them.
const QString dPICMS = QStringLiteral("Alíquota do imposto");
const QString dVICMS = QStringLiteral("Valor do ICMS");
const QString dPRedBC = QStringLiteral("Percentual da Redução de BC");

} // namespace

// ---------------------------------------------------------------------------
// vPrest

TListaElementos TCTeXmlWriter::GerarComp(const TCompCollection& lista)
{
    // Serves vPrest and also each det item of the simplified CT-e, which is why it takes the
    // collection as a parameter and returns loose elements. An empty collection gives an empty
    // list, and AnexarTodos then adds nothing.
    TListaElementos r;
    for (const TCompCollectionItem& c : lista) {
        // A component needs both a name and a value. Of ("FRETE", 100), ("", 50) and ("TAXA", 0)
        // just the first comes out; the other two are dropped with no alert here. A negative value
        // is not zero, so it passes.
        if (c.xNome.trimmed().isEmpty() || c.vComp.EhZero()) continue;
        No no = CreateElement(QStringLiteral("Comp"));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("#212"), QStringLiteral("xNome"), 1, 15, 1, c.xNome,
            QStringLiteral("Nome do Componente")));
        no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#213"), QStringLiteral("vComp"), 1, 15, 1, V(c.vComp),
            QStringLiteral("Valor do Componente")));
        r.push_back(std::move(no));
    }
    // The limit is tested on the source collection, so skipped items count too. Exceeding it cuts
    // nothing: with 991 entries, those that passed the filter are still returned and an alert is
    // added.
    if (lista.Count() > 990)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#211"), QStringLiteral("Comp"), QString(), 990);
    return r;
}

// The element is created even when the amounts are zero. The totals are taken as given and not
// compared with the components: a vTPrest of 150 with components of 100 and 40 is written as 150.
No TCTeXmlWriter::GerarVPrest()
{
    const TVPrest& v = CTe.vPrest;
    No no = CreateElement(QStringLiteral("vPrest"));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#209"), QStringLiteral("vTPrest"), 1, 15, 1, V(v.vTPrest),
        QStringLiteral("Valor total da prestação do serviço")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#210"), QStringLiteral("vRec"), 1, 15, 1, V(v.vRec),
        QStringLiteral("Valor a Receber")));
    AnexarTodos(no.get(), GerarComp(v.Comp));
    return no;
}

// ---------------------------------------------------------------------------
// imp

No TCTeXmlWriter::GerarImp()
{
    const TImp& imp = CTe.imp;
    No no = CreateElement(QStringLiteral("imp"));
    TDoxXmlNode* n = no.get();
    // GerarICMS returns an element in every case. GerarICMSUFFim and GerarInfTribFed below may
    // return nullptr, and their results go to AppendChild without a test here, unlike that of
    // GerarIBSCBS, on which a further field depends.
    n->AppendChild(GerarICMS());
    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#250"), QStringLiteral("vTotTrib"), 1, 15, 0, V(imp.vTotTrib),
        QStringLiteral("Valor Aproximado Total de Tributos")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#251"), QStringLiteral("infAdFisco"), 1, 2000, 0, imp.infAdFisco,
        QStringLiteral("Informações adicionais de interesse do Fisco")));
    n->AppendChild(GerarICMSUFFim());
    // GerarInfTribFed tests neither model nor version itself, so this condition has to stay with
    // the call.
    if (DesdeVersao300() && ModeloDF == TModeloCTe::moCTeOS) n->AppendChild(GerarInfTribFed());
    if (Versao400()) {
        // Held in a variable because vTotDFe depends on whether the group exists. The test must
        // come before std::move, which leaves ibscbs null.
        No ibscbs = GerarIBSCBS(imp.IBSCBS);
        if (ibscbs) {
            n->AppendChild(std::move(ibscbs));
            // Other models get no vTotDFe here; GerarTotal writes the same CTe.imp.vTotDFe field
            // inside total.
            if (ModeloDF == TModeloCTe::moCTe || ModeloDF == TModeloCTe::moCTeOS)
                n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#250"), QStringLiteral("vTotDFe"), 1, 15, 1,
                    imp.vTotDFe, QStringLiteral("Valor total do documento fiscal")));
        }
    }
    return no;
}

// Opens at most one child group, picked by SituTrib, and fills it from the matching record. The
// CST text comes from that record's own CST field and not from SituTrib, so whoever fills CTe must
// keep the two in step.
No TCTeXmlWriter::GerarICMS()
{
    const TICMS& icms = CTe.imp.ICMS;
    No no = CreateElement(QStringLiteral("ICMS"));
    TDoxXmlNode* n = no.get();
    // These helpers receive the target group as a parameter because each case creates a different
    // one. Ids and tags pass through QLatin1String, so accented UTF-8 literals do not belong
    // there.
    auto cst = [this](TDoxXmlNode* g, const char* id, TCSTIcms valor) {
        g->AppendChild(AddNode(T::tcTexto, QLatin1String(id), QStringLiteral("CST"), 2, 2, 1, CSTIcmsToStr(valor), dCST));
    };
    auto dec = [this](TDoxXmlNode* g, const char* id, const char* tag, int max, int occ, const Currency& valor,
                   const QString& descricao) {
        g->AppendChild(AddNode(T::tcDecimal2, QLatin1String(id), QLatin1String(tag), 1, max, occ, V(valor), descricao));
    };
    // vICMSDeson e cBenef só com desoneração acima de zero.
    auto desoneracao = [this](TDoxXmlNode* g, double vICMSDeson, const QString& cBenef) {
        // The negated comparison also turns away NaN, besides zero and negative amounts. Above
        // zero, both fields are requested with occurrence 1, so a vICMSDeson of 12.50 asks for
        // cBenef even when that code is empty.
        if (!(vICMSDeson > 0)) return;
        g->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#227"), QStringLiteral("vICMSDeson"), 1, 15, 1, vICMSDeson,
            QStringLiteral("Valor de ICMS de Desoneração")));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#228"), QStringLiteral("cBenef"), 8, 10, 1, cBenef,
            QStringLiteral("Código do Benefício Fiscal")));
    };

    switch (icms.SituTrib) {
    case TCSTIcms::cst00: {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("ICMS00"));
        cst(g, "#217", icms.ICMS00.CST);
        dec(g, "#218", "vBC", 15, 1, icms.ICMS00.vBC, dVBC);
        dec(g, "#219", "pICMS", 5, 1, icms.ICMS00.pICMS, dPICMS);
        dec(g, "#220", "vICMS", 15, 1, icms.ICMS00.vICMS, dVICMS);
        break;
    }
    case TCSTIcms::cst20: {
        const TCST20& i = icms.ICMS20;
        TDoxXmlNode* g = n->AddChild(QStringLiteral("ICMS20"));
        cst(g, "#217", i.CST);
        dec(g, "#223", "pRedBC", 5, 1, i.pRedBC, dPRedBC);
        dec(g, "#224", "vBC", 15, 1, i.vBC, dVBC);
        dec(g, "#225", "pICMS", 5, 1, i.pICMS, dPICMS);
        dec(g, "#226", "vICMS", 15, 1, i.vICMS, dVICMS);
        desoneracao(g, i.vICMSDeson, i.cBenef);
        break;
    }
    // Three situations share the ICMS45 element and its record. Just the CST text inside tells 40,
    // 41 and 51 apart; there is no separate element for each.
    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    case TCSTIcms::cst51: {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("ICMS45"));
        cst(g, "#228", icms.ICMS45.CST);
        desoneracao(g, icms.ICMS45.vICMSDeson, icms.ICMS45.cBenef);
        break;
    }
    case TCSTIcms::cst60: {
        const TCST60& i = icms.ICMS60;
        TDoxXmlNode* g = n->AddChild(QStringLiteral("ICMS60"));
        cst(g, "#230", i.CST);
        dec(g, "#231", "vBCSTRet", 15, 1, i.vBCSTRet, dVBC);
        dec(g, "#232", "vICMSSTRet", 15, 1, i.vICMSSTRet, dVICMS);
        dec(g, "#233", "pICMSSTRet", 5, 1, i.pICMSSTRet, dPICMS);
        dec(g, "#234", "vCred", 15, 0, i.vCred, QStringLiteral("Valor do Crédito outorgado/presumido"));
        desoneracao(g, i.vICMSDeson, i.cBenef);
        break;
    }
    case TCSTIcms::cst90: {
        const TCST90& i = icms.ICMS90;
        TDoxXmlNode* g = n->AddChild(QStringLiteral("ICMS90"));
        cst(g, "#236", i.CST);
        // The base reduction goes out with occurrence 0 here and in ICMSOutraUF, but with 1 in
        // ICMS20.
        dec(g, "#237", "pRedBC", 5, 0, i.pRedBC, dPRedBC);
        dec(g, "#238", "vBC", 15, 1, i.vBC, dVBC);
        dec(g, "#239", "pICMS", 5, 1, i.pICMS, dPICMS);
        dec(g, "#240", "vICMS", 15, 1, i.vICMS, dVICMS);
        dec(g, "#241", "vCred", 15, 0, i.vCred, QStringLiteral("Valor do Crédito outorgado/presumido"));
        desoneracao(g, i.vICMSDeson, i.cBenef);
        break;
    }
    case TCSTIcms::cstICMSOutraUF: {
        const TICMSOutraUF& i = icms.ICMSOutraUF;
        TDoxXmlNode* g = n->AddChild(QStringLiteral("ICMSOutraUF"));
        cst(g, "#243", i.CST);
        dec(g, "#244", "pRedBCOutraUF", 5, 0, i.pRedBCOutraUF, dPRedBC);
        dec(g, "#245", "vBCOutraUF", 15, 1, i.vBCOutraUF, dVBC);
        dec(g, "#246", "pICMSOutraUF", 5, 1, i.pICMSOutraUF, dPICMS);
        dec(g, "#247", "vICMSOutraUF", 15, 1, i.vICMSOutraUF, dVICMS);
        desoneracao(g, i.vICMSDeson, i.cBenef);
        break;
    }
    case TCSTIcms::cstICMSSN: {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("ICMSSN"));
        // The CST is the fixed text 90 and is not read from the record. Before 3.00 the group
        // holds indSN alone.
        if (DesdeVersao300())
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#248"), QStringLiteral("CST"), 2, 2, 1,
                QStringLiteral("90"), dCST));
        g->AppendChild(AddNode(T::tcInteiro, QStringLiteral("#249"), QStringLiteral("indSN"), 1, 1, 1,
            icms.ICMSSN.indSN, QStringLiteral("Indicador de Simples Nacional")));
        break;
    }
    // A situation without a case of its own leaves ICMS with no child, and no alert is raised
    // here.
    default: break;
    }
    return no;
}

// Returned when one of six figures is not zero, or when the trip crosses states for a
// non-contributor. From SP to RJ with inNaoContribuinte the group goes out even with zeros
// throughout; from SP to SP with zeros the result is nullptr.
No TCTeXmlWriter::GerarICMSUFFim()
{
    const TICMSUFFim& f = CTe.imp.ICMSUFFim;
    // pICMSInter is not part of the test, so a rate of 12 in that field alone does not open the
    // group. The test is for zero, not for sign, so a negative figure does open it.
    const bool valores = !f.vBCUFFim.EhZero() || !f.pFCPUFFim.EhZero() || !f.pICMSUFFim.EhZero()
        || !f.vFCPUFFim.EhZero() || !f.vICMSUFFim.EhZero() || !f.vICMSUFIni.EhZero();
    const bool naoContribuinteInterestadual =
        CTe.ide.UFIni != CTe.ide.UFFim && CTe.ide.indIEToma == TindIEDest::inNaoContribuinte;
    if (!valores && !naoContribuinteInterestadual) return nullptr;
    No no = CreateElement(QStringLiteral("ICMSUFFim"));
    TDoxXmlNode* n = no.get();
    auto dec = [this, n](const char* id, const char* tag, int max, const Currency& valor, const QString& d) {
        n->AppendChild(AddNode(T::tcDecimal2, QLatin1String(id), QLatin1String(tag), 1, max, 1, V(valor), d));
    };
    dec("#244", "vBCUFFim", 15, f.vBCUFFim, dVBC);
    dec("#245", "pFCPUFFim", 5, f.pFCPUFFim, dPICMS);
    dec("#246", "pICMSUFFim", 5, f.pICMSUFFim, dPICMS);
    dec("#247", "pICMSInter", 5, f.pICMSInter, dPICMS);
    dec("#247", "vFCPUFFim", 15, f.vFCPUFFim, dVICMS);
    dec("#247", "vICMSUFFim", 15, f.vICMSUFFim, dVICMS);
    dec("#247", "vICMSUFIni", 15, f.vICMSUFIni, dVICMS);
    return no;
}

// The group exists if one of the taxes is above zero or if the inss rule holds. With passenger
// transport, a 14-character CNPJ and all taxes at 0, it is still created and vINSS is requested as
// required. With an 11-digit CPF, country 1058 and the same zeros, the result is nullptr.
No TCTeXmlWriter::GerarInfTribFed()
{
    const TinfTribFed& t = CTe.imp.infTribFed;
    const TToma& toma = CTe.toma;
    const bool servicoComINSS = CTe.ide.tpServ == TpcteTipoServico::tsTranspPessoas
        || CTe.ide.tpServ == TpcteTipoServico::tsExcessoBagagem;
    // Length tells a company from a person: 14 characters after punctuation is removed mean a
    // CNPJ. A country code other than 1058, 0 included, meets the second half whatever the
    // document number.
    const bool tomadorPJouExterior =
        SomenteCaracteresCNPJCPF(toma.CNPJCPF.trimmed()).size() == 14 || toma.enderToma.cPais != 1058;
    const bool inss = servicoComINSS && tomadorPJouExterior;
    if (!(Positivo(t.vPIS) || Positivo(t.vCOFINS) || Positivo(t.vIR) || Positivo(t.vINSS) || inss
            || Positivo(t.vCSLL)))
        return nullptr;
    No no = CreateElement(QStringLiteral("infTribFed"));
    TDoxXmlNode* n = no.get();
    auto dec = [this, n](const char* tag, int occ, const Currency& valor, const char* d) {
        n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#244"), QLatin1String(tag), 1, 15, occ, V(valor),
            QString::fromUtf8(d)));
    };
    dec("vPIS", 0, t.vPIS, "Valor do PIS");
    dec("vCOFINS", 0, t.vCOFINS, "Valor do COFINS");
    dec("vIR", 0, t.vIR, "Valor do IR");
    dec("vINSS", inss ? 1 : 0, t.vINSS, "Valor do INSS");
    dec("vCSLL", 0, t.vCSLL, "Valor do CSLL");
    return no;
}

// ---------------------------------------------------------------------------
// IBSCBS

No TCTeXmlWriter::GerarIBSCBS(const TIBSCBS& ibscbs)
{
    // Without both the CST and the class code nothing else in the record is looked at, even if its
    // amounts are filled.
    if (ibscbs.CST == TCSTIBSCBS::cstNenhum || ibscbs.cClassTrib.isEmpty()) return nullptr;
    No no = CreateElement(QStringLiteral("IBSCBS"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#1"), QStringLiteral("CST"), 3, 3, 1, CSTIBSCBSToStr(ibscbs.CST),
        dCST));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#2"), QStringLiteral("cClassTrib"), 6, 6, 1, ibscbs.cClassTrib,
        QStringLiteral("Código de Classificação Tributária do IBS e CBS")));
    if (ibscbs.indDoacao == TIndicadorEx::tieSim)
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#3"), QStringLiteral("indDoacao"), 1, 1, 0,
            QStringLiteral("1"), QStringLiteral("Informar quando doação")));

    const TCSTIBSCBS c = ibscbs.CST;
    // Decides which CSTs carry amounts: 000 and 200 in all models, 222 just in the CT-e OS. For
    // another CST a filled gIBSCBS record is ignored, so a newly supported code must be added here
    // or its values stay out of the XML.
    bool comValores = c == TCSTIBSCBS::cst000 || c == TCSTIBSCBS::cst200;
    if (ModeloDF == TModeloCTe::moCTeOS && c == TCSTIBSCBS::cst222) comValores = true;
    if (comValores) n->AppendChild(GerarGIBSCBS(ibscbs));
    const TgEstornoCred& e = ibscbs.gEstornoCred;
    // Credit reversal does not depend on comValores. One amount above zero is enough, and then
    // both fields are written.
    if (e.vIBSEstCred > 0 || e.vCBSEstCred > 0) n->AppendChild(GerarGEstornoCred(e));
    return no;
}

// Writes the base, the state share, the municipal share, their total vIBS and then the CBS. The
// amounts come ready from the record: vIBS is not summed from vIBSUF and vIBSMun, so the caller
// must have them agree.
No TCTeXmlWriter::GerarGIBSCBS(const TIBSCBS& ibscbs)
{
    const TgIBSCBS& g = ibscbs.gIBSCBS;
    const double pRedutor = CTe.ide.gCompraGov.pRedutor;
    No no = CreateElement(QStringLiteral("gIBSCBS"));
    TDoxXmlNode* n = no.get();

    // gDif, gDevTrib e gRed de cada esfera.
    auto subgrupos = [this, pRedutor](TDoxXmlNode* esfera, const TgDif& dif, const TgDevTrib& dev, const TgRed& red) {
        // Each subgroup hangs on its own trigger. gDif looks at the percentage, so a vDif of 30
        // with pDif 0 writes nothing, while gDevTrib looks at the amount returned.
        if (dif.pDif > 0) {
            TDoxXmlNode* d = esfera->AddChild(QStringLiteral("gDif"));
            d->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#10"), QStringLiteral("pDif"), 1, 7, 1, dif.pDif,
                QStringLiteral("Percentual de diferimento")));
            d->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#11"), QStringLiteral("vDif"), 1, 15, 1, dif.vDif,
                QStringLiteral("Valor do Diferimento")));
        }
        if (dev.vDevTrib > 0) {
            TDoxXmlNode* d = esfera->AddChild(QStringLiteral("gDevTrib"));
            d->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#12"), QStringLiteral("pDevTrib"), 1, 15, 0,
                dev.pDevTrib, QStringLiteral("Percentual de devolução do IBS")));
            d->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#13"), QStringLiteral("vDevTrib"), 1, 15, 1,
                dev.vDevTrib, QStringLiteral("Valor do tributo devolvido")));
        }
        // pRedutor comes from the purchase data of the whole document, so a value of 10 there
        // opens gRed in all three spheres, even where pRedAliq and pAliqEfet are both 0.
        if (red.pRedAliq > 0 || red.pAliqEfet > 0 || pRedutor > 0) {
            TDoxXmlNode* d = esfera->AddChild(QStringLiteral("gRed"));
            d->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#15"), QStringLiteral("pRedAliq"), 1, 7, 1,
                red.pRedAliq, QStringLiteral("Percentual da redução de alíquota")));
            d->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#16"), QStringLiteral("pAliqEfet"), 1, 7, 1,
                red.pAliqEfet,
                QStringLiteral("Aliquota Efetiva do IBS de competência das UF que será aplicada a Base de Cálculo")));
        }
    };

    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#4"), QStringLiteral("vBC"), 1, 15, 1, g.vBC, dVBC));

    TDoxXmlNode* uf = n->AddChild(QStringLiteral("gIBSUF"));
    uf->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#6"), QStringLiteral("pIBSUF"), 1, 7, 1, g.gIBSUF.pIBSUF,
        QStringLiteral("Alíquota do IBS de competência das UF")));
    subgrupos(uf, g.gIBSUF.gDif, g.gIBSUF.gDevTrib, g.gIBSUF.gRed);
    uf->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#23"), QStringLiteral("vIBSUF"), 1, 15, 1, g.gIBSUF.vIBSUF,
        QStringLiteral("Valor do IBS de competência da UF")));

    TDoxXmlNode* mun = n->AddChild(QStringLiteral("gIBSMun"));
    mun->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#6"), QStringLiteral("pIBSMun"), 1, 7, 1,
        g.gIBSMun.pIBSMun, QStringLiteral("Alíquota do IBS de competência do Município")));
    subgrupos(mun, g.gIBSMun.gDif, g.gIBSMun.gDevTrib, g.gIBSMun.gRed);
    mun->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#23"), QStringLiteral("vIBSMun"), 1, 15, 1,
        g.gIBSMun.vIBSMun, QStringLiteral("Valor do IBS de competência do Município")));

    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#26a"), QStringLiteral("vIBS"), 1, 15, 1, g.vIBS,
        QStringLiteral("Valor da IBS")));

    TDoxXmlNode* cbs = n->AddChild(QStringLiteral("gCBS"));
    cbs->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#44"), QStringLiteral("pCBS"), 1, 7, 1, g.gCBS.pCBS,
        QStringLiteral("Alíquota da CBS")));
    subgrupos(cbs, g.gCBS.gDif, g.gCBS.gDevTrib, g.gCBS.gRed);
    const TgALCZFMCBS& zfm = g.gCBS.gALCZFMCBS;
    // This group exists just under gCBS. A filled type or Suframa process number does not open it;
    // a rate or an amount above zero is needed.
    if (zfm.pAliqEfetRegCBS > 0 || zfm.vTribRegCBS > 0) {
        TDoxXmlNode* z = cbs->AddChild(QStringLiteral("gALCZFMCBS"));
        z->AppendChild(AddNode(T::tcTexto, QStringLiteral("UB66b"), QStringLiteral("tpALCZFMCBS"), 1, 1, 1,
            tpALCZFMCBSToStr(zfm.tpALCZFMCBS), QStringLiteral("Tipo de aplicação da alíquota zero da CBS")));
        z->AppendChild(AddNode(T::tcTexto, QStringLiteral("UB66c"), QStringLiteral("nProcSuframa"), 8, 12, 0,
            zfm.nProcSuframa, QStringLiteral("Número do processo na Suframa para o item comercializado")));
        z->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB66d"), QStringLiteral("pAliqEfetRegCBS"), 1, 7, 1,
            zfm.pAliqEfetRegCBS, QStringLiteral("Percentual efetivo sem a redução")));
        z->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB66e"), QStringLiteral("vTribRegCBS"), 1, 15, 1,
            zfm.vTribRegCBS, QStringLiteral("Valor efetivo sem a redução")));
    }
    cbs->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#61"), QStringLiteral("vCBS"), 1, 15, 1, g.gCBS.vCBS,
        QStringLiteral("Valor da CBS")));

    if (g.gTribRegular.CSTReg != TCSTIBSCBS::cstNenhum) n->AppendChild(GerarGTribRegular(g.gTribRegular));
    // Two conditions must hold: a state rate above zero and a government body chosen in ide. The
    // municipal and CBS rates are not consulted.
    if (g.gTribCompraGov.pAliqIBSUF > 0 && CTe.ide.gCompraGov.tpEnteGov != TtpEnteGov::tcgNenhum)
        n->AppendChild(GerarGTribCompraGov(g.gTribCompraGov));
    return no;
}

// Makes no check of its own, since GerarGIBSCBS has already made sure that CSTReg is set. Rates
// use tcDecimal4 and amounts tcDecimal2, in pairs for state, city and CBS.
No TCTeXmlWriter::GerarGTribRegular(const TgTribRegular& g)
{
    No no = CreateElement(QStringLiteral("gTribRegular"));
    TDoxXmlNode* n = no.get();
    const QString dAliq = QStringLiteral("Valor da alíquota");
    const QString dTrib = QStringLiteral("Valor do Tributo");
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#56"), QStringLiteral("CSTReg"), 3, 3, 1, CSTIBSCBSToStr(g.CSTReg),
        dCST));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#57"), QStringLiteral("cClassTribReg"), 6, 6, 1, g.cClassTribReg,
        QStringLiteral("Código de Classificação Tributária do IBS e CBS")));
    n->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#58"), QStringLiteral("pAliqEfetRegIBSUF"), 1, 7, 1,
        g.pAliqEfetRegIBSUF, dAliq));
    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#59"), QStringLiteral("vTribRegIBSUF"), 1, 15, 1,
        g.vTribRegIBSUF, dTrib));
    n->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#60"), QStringLiteral("pAliqEfetRegIBSMun"), 1, 7, 1,
        g.pAliqEfetRegIBSMun, dAliq));
    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#61"), QStringLiteral("vTribRegIBSMun"), 1, 15, 1,
        g.vTribRegIBSMun, dTrib));
    n->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#62"), QStringLiteral("pAliqEfetRegCBS"), 1, 7, 1,
        g.pAliqEfetRegCBS, dAliq));
    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#63"), QStringLiteral("vTribRegCBS"), 1, 15, 1, g.vTribRegCBS,
        dTrib));
    return no;
}

No TCTeXmlWriter::GerarGTribCompraGov(const TgTribCompraGov& g)
{
    No no = CreateElement(QStringLiteral("gTribCompraGov"));
    TDoxXmlNode* n = no.get();
    const QString id = QStringLiteral("#1");
    n->AppendChild(AddNode(T::tcDecimal4, id, QStringLiteral("pAliqIBSUF"), 1, 7, 1, g.pAliqIBSUF,
        QStringLiteral("Aliquota do IBS UF")));
    n->AppendChild(AddNode(T::tcDecimal2, id, QStringLiteral("vTribIBSUF"), 1, 15, 1, g.vTribIBSUF,
        QStringLiteral("Valor da Tributação do IBS UF")));
    n->AppendChild(AddNode(T::tcDecimal4, id, QStringLiteral("pAliqIBSMun"), 1, 7, 1, g.pAliqIBSMun,
        QStringLiteral("Aliquota do IBS Municipal")));
    n->AppendChild(AddNode(T::tcDecimal2, id, QStringLiteral("vTribIBSMun"), 1, 15, 1, g.vTribIBSMun,
        QStringLiteral("Valor da Tributação do IBS Municipal")));
    n->AppendChild(AddNode(T::tcDecimal4, id, QStringLiteral("pAliqCBS"), 1, 7, 1, g.pAliqCBS,
        QStringLiteral("Aliquota do CBS")));
    n->AppendChild(AddNode(T::tcDecimal2, id, QStringLiteral("vTribCBS"), 1, 15, 1, g.vTribCBS,
        QStringLiteral("Valor da Tributação do CBS")));
    return no;
}

No TCTeXmlWriter::GerarGEstornoCred(const TgEstornoCred& g)
{
    No no = CreateElement(QStringLiteral("gEstornoCred"));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#1"), QStringLiteral("vIBSEstCred"), 1, 7, 1, g.vIBSEstCred,
        QStringLiteral("Valor do IBS a ser estornado")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#1"), QStringLiteral("vCBSEstCred"), 1, 15, 1, g.vCBSEstCred,
        QStringLiteral("Valor do CBS a ser estornado")));
    return no;
}

} // namespace cte
