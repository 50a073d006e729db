// Escritor da NF-e: reforma tributária: IBS/CBS e IS do item, documentos referenciados, compras governamentais, pagamento antecipado e os totais.
//
// Nenhum valor é calculado aqui: tudo sai do modelo como está. Os grupos que
// o modelo traz zerados ficam de fora pelas regras de cada grupo; problemas de
// tamanho e presença só viram alertas.
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/nfe/pcnNFeW.h"
#include "fiscal/nfe/pcnNFeWApoio.h"

namespace {

using namespace nfe_escrita;

// Only the start of the message. The caller appends the limit, as GerargPagAntecipado does with
// "99", so the trailing space after "Máximo" has to stay.
const QString kMsgOcorrencias = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");
// These descriptions are shared by the item groups and the totals. They travel with each value
// into AddNode or an alert and are not written as element names, so rewording one changes the
// messages in several groups at once.
const QString dVIBS = QStringLiteral("Valor da IBS");
const QString dVCBS = QStringLiteral("Valor da CBS");
const QString dVDif = QStringLiteral("Valor do Diferimento");
const QString dVDevTrib = QStringLiteral("Valor do tributo devolvido");
const QString dVCredPres = QStringLiteral("Valor do Crédito Presumido");
const QString dVCredPresCondSus = QStringLiteral("Valor do Crédito Presumido em condição suspensiva.");
const QString dCST = QStringLiteral("Código da situação tributária");
const QString dCClassTrib = QStringLiteral("Código de Classificação Tributária do IBS e CBS");

// The presence test behind most optional groups. Zero, negative numbers and NaN all give false, so
// a group whose only content is a negative value is left out just like an empty one.
bool Positivo(double v)
{
    return v > 0;
}

// Mês de apuração como o leiaute pede ("2026-03"); data nula dá texto vazio.
QString Competencia(const QDate& data)
{
    // The day is dropped: 15 March 2026 gives "2026-03", the 7 characters competApur is declared
    // with. An invalid date, which includes a null QDate, gives empty text instead of a made-up
    // month.
    return data.isValid() ? data.toString(QStringLiteral("yyyy-MM")) : QString();
}

// Texto sem os brancos e caracteres de controle das pontas.
QString AparadoControle(const QString& texto)
{
    // ini and fim bound the half-open range that is kept. The first loop moves ini past leading
    // characters up to 0x20, the second pulls fim back over trailing ones. Unlike
    // QString::trimmed, this also drops control characters such as NUL, and it leaves a no-break
    // space in place.
    qsizetype ini = 0;
    qsizetype fim = texto.size();
    while (ini < fim && texto.at(ini).unicode() <= 0x20) ++ini;
    while (fim > ini && texto.at(fim - 1).unicode() <= 0x20) --fim;
    // For text made up only of blanks, ini reaches fim in the first loop, the second loop does not
    // run and the length is 0, so the result is empty. GerarDFeReferenciado relies on that to
    // treat a blank key as absent.
    return texto.mid(ini, fim - ini);
}

// Qual subgrupo o CST pede dentro de IBSCBS.
enum class TSubgrupoIBSCBS { Nenhum, gIBSCBS, gIBSCBSMono, gTransfCred, gAjusteCompet };

// Maps a CST to the one subgroup it allows, so two subgroups can never come out for the same item.
// The choice depends on the CST and the document model alone: values the model holds for another
// subgroup are ignored by GerarIBSCBS.
TSubgrupoIBSCBS SubgrupoDoCST(TCSTIBSCBS cst, bool nfce)
{
    using C = TCSTIBSCBS;
    switch (cst) {
    // CST 000 and 200 open the regular group in both document models, with no NFC-e exception.
    case C::cst000:
    case C::cst200: return TSubgrupoIBSCBS::gIBSCBS;
    // These four open the same regular group, but not in an NFC-e. There, CST 510 leaves the item
    // with CST, cClassTrib and whatever the later steps of GerarIBSCBS add.
    case C::cst510:
    case C::cst515:
    case C::cst550:
    case C::cst830: return nfce ? TSubgrupoIBSCBS::Nenhum : TSubgrupoIBSCBS::gIBSCBS;
    // Single-phase taxation is accepted in both models. The group can still be missing, because
    // GerargIBSCBSMono returns null when it finds nothing to write.
    case C::cst620: return TSubgrupoIBSCBS::gIBSCBSMono;
    // Credit transfer and, on the next line, the accrual-period adjustment are limited to
    // documents other than the NFC-e.
    case C::cst800: return nfce ? TSubgrupoIBSCBS::Nenhum : TSubgrupoIBSCBS::gTransfCred;
    case C::cst811: return nfce ? TSubgrupoIBSCBS::Nenhum : TSubgrupoIBSCBS::gAjusteCompet;
    // A CST not listed above gets no subgroup and no alert. A new CST that needs one has to be
    // added here, and a new kind of subgroup also needs its case in GerarIBSCBS.
    default: return TSubgrupoIBSCBS::Nenhum;
    }
}

// Decide um subgrupo dos totais pela configuração.
bool GerarGrupo(TNFeXmlWriter::TGerarGrupoTot modo, bool temValor)
{
    // The always mode ignores temValor and yields a group of zeros if need be, the automatic mode
    // follows temValor, and whatever other mode is configured suppresses the group even when it
    // has values.
    switch (modo) {
    case TNFeXmlWriter::TGerarGrupoTot::ggtSempre: return true;
    case TNFeXmlWriter::TGerarGrupoTot::ggtAutomatico: return temValor;
    default: return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Grupo IBSCBS do item

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarIBSCBS(const TIBSCBS& IBSCBS)
{
    // An item takes part only with both a CST and a cClassTrib. Leaving here, before the flag
    // below is set, keeps such an item from triggering the totals group.
    if (IBSCBS.CST == TCSTIBSCBS::cstNenhum || IBSCBS.cClassTrib.isEmpty()) return nullptr;

    // Shared state read by GerarIBSCBSTot, which returns null while it is false. The items
    // therefore have to be written before the totals, and one item with the group is enough to
    // enable them.
    IBSCBSGerado = true;
    // An NFC-e takes a reduced set of groups: this flag narrows the CST choice, removes the
    // stock-loss rule for the credit reversal and skips both presumed credit groups.
    const bool nfce = TipoDFe == TpcnModeloDF::moNFCe;
    // Children are appended in the order they must appear in the XML. The schema fixes the
    // sequence of elements, so moving a block in this method changes the document and not just the
    // code.
    No no = CreateElement(QStringLiteral("IBSCBS"));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("#1"), QStringLiteral("CST"), 3, 3, 1,
                            CSTIBSCBSToStr(IBSCBS.CST), dCST));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("#2"), QStringLiteral("cClassTrib"), 6, 6, 1,
                            IBSCBS.cClassTrib, dCClassTrib));
    // The indicator is written only for an explicit yes. A no, or no answer, leaves the element
    // out instead of writing another value.
    if (IBSCBS.indDoacao == TIndicadorEx::tieSim)
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("#3"), QStringLiteral("indDoacao"), 1, 1, 0,
                                QStringLiteral("1"), QStringLiteral("Informar quando doação")));

    // The CST alone picks the branch, whatever values are present. With CST 000 and all amounts at
    // zero, gIBSCBS still comes out with its zero base, rates and values.
    switch (SubgrupoDoCST(IBSCBS.CST, nfce)) {
    case TSubgrupoIBSCBS::gIBSCBS: no->AppendChild(GerargIBSCBS(IBSCBS.gIBSCBS)); break;
    // This generator may return null, when no single-phase quantity, value or deferral is filled
    // in, and that result goes straight to AppendChild.
    case TSubgrupoIBSCBS::gIBSCBSMono: no->AppendChild(GerargIBSCBSMono(IBSCBS.gIBSCBSMono)); break;
    case TSubgrupoIBSCBS::gTransfCred: no->AppendChild(GerargTransfCred(IBSCBS.gTransfCred)); break;
    case TSubgrupoIBSCBS::gAjusteCompet: no->AppendChild(GerargAjusteCompet(IBSCBS.gAjusteCompet)); break;
    case TSubgrupoIBSCBS::Nenhum: break;
    }

    // The reversal group does not depend on the CST. One positive amount is enough in either
    // model; in documents other than the NFC-e, a debit note for stock loss writes it even with
    // both amounts at zero.
    const TgEstornoCred& estorno = IBSCBS.gEstornoCred;
    if (Positivo(estorno.vIBSEstCred) || Positivo(estorno.vCBSEstCred)
        || (!nfce && tpNFDebito == TtpNFDebito::tdPerdaEmEstoque))
        no->AppendChild(GerargEstornoCred(estorno));

    // The two presumed credit groups exclude each other. When cCredPres is set, the operation
    // credit is written and the ZFM one is not looked at, even if its type is filled in too.
    if (!nfce) {
        if (IBSCBS.gCredPresOper.cCredPres != TcCredPres::cpNenhum)
            no->AppendChild(GerargCredPresOper(IBSCBS.gCredPresOper));
        else if (IBSCBS.gCredPresIBSZFM.tpCredPresIBSZFM != TTpCredPresIBSZFM::tcpNenhum)
            no->AppendChild(GerargCredPresIBSZFM(IBSCBS.gCredPresIBSZFM));
    }
    return no;
}

// Builds the regular group in a fixed order: base, state IBS, municipal IBS, IBS total, CBS, then
// the two optional groups. The required elements are written even when zero, because GerarIBSCBS
// has already decided by CST that the group belongs to the item.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerargIBSCBS(const TgIBSCBS& g)
{
    No no = CreateElement(QStringLiteral("gIBSCBS"));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#4"), QStringLiteral("vBC"), 1, 15, 1, g.vBC,
                            QStringLiteral("Valor da Base de Calculo IBS/CBS")));

    // State, municipal and CBS blocks share one shape: rate, then the optional deferral, refund
    // and reduction groups, then the value. The call to GerarDifDevTribRed has to stay between the
    // two AddNode calls to keep that sequence.
    No uf = CreateElement(QStringLiteral("gIBSUF"));
    uf->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#6"), QStringLiteral("pIBSUF"), 1, 7, 1, g.gIBSUF.pIBSUF,
                            QStringLiteral("Alíquota do IBS de competência das UF")));
    GerarDifDevTribRed(uf.get(), g.gIBSUF.gDif, g.gIBSUF.gDevTrib, g.gIBSUF.gRed);
    uf->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#23"), QStringLiteral("vIBSUF"), 1, 15, 1,
                            g.gIBSUF.vIBSUF, QStringLiteral("Valor do IBS de competência da UF")));
    // uf is moved into the parent and is null from here on, so whatever goes inside gIBSUF has to
    // be appended before this line.
    no->AppendChild(std::move(uf));

    // The municipal share goes through the same helper with its own deferral, refund and reduction
    // data, so gDif may appear here and be missing from the state block.
    No mun = CreateElement(QStringLiteral("gIBSMun"));
    mun->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#6"), QStringLiteral("pIBSMun"), 1, 7, 1,
                             g.gIBSMun.pIBSMun, QStringLiteral("Alíquota do IBS de competência do Município")));
    GerarDifDevTribRed(mun.get(), g.gIBSMun.gDif, g.gIBSMun.gDevTrib, g.gIBSMun.gRed);
    mun->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#23"), QStringLiteral("vIBSMun"), 1, 15, 1,
                             g.gIBSMun.vIBSMun, QStringLiteral("Valor do IBS de competência do Município")));
    no->AppendChild(std::move(mun));

    // Taken from the model, not summed from the two shares above. If the state value is 6.00, the
    // municipal one 4.00 and the model says 9.00, then 9.00 is written and no alert is raised
    // here.
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#26a"), QStringLiteral("vIBS"), 1, 15, 1, g.vIBS, dVIBS));

    // The CBS has a single level, with no split by state and municipality, but it uses the same
    // helper and the same order as the two IBS shares.
    const TgCBSValores& c = g.gCBS;
    No cbs = CreateElement(QStringLiteral("gCBS"));
    cbs->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#44"), QStringLiteral("pCBS"), 1, 7, 1, c.pCBS,
                             QStringLiteral("Alíquota da CBS")));
    GerarDifDevTribRed(cbs.get(), c.gDif, c.gDevTrib, c.gRed);
    // gALCZFMCBS não existe no leiaute: valores nele viram alerta e não saem.
    if (Positivo(c.gALCZFMCBS.pAliqEfetRegCBS) || Positivo(c.gALCZFMCBS.vTribRegCBS))
        AdicionarAlerta(QStringLiteral("UB66a"), QStringLiteral("gALCZFMCBS"),
                        QStringLiteral("Grupo não existe no leiaute e não foi gerado"),
                        QStringLiteral("Alíquota zero da CBS na ZFM/ALC"));
    cbs->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#61"), QStringLiteral("vCBS"), 1, 15, 1, c.vCBS, dVCBS));
    no->AppendChild(std::move(cbs));

    // The regular taxation group hangs on CSTReg alone. Once that is set, all three rate and value
    // pairs are written, zeros included; without it, rates and values filled in the model are left
    // out.
    const TgTribRegular& r = g.gTribRegular;
    if (r.CSTReg != TCSTIBSCBS::cstNenhum) {
        const QString dAliq = QStringLiteral("Valor da alíquota");
        const QString dTrib = QStringLiteral("Valor do Tributo");
        No reg = CreateElement(QStringLiteral("gTribRegular"));
        reg->AppendChild(AddNode(T::tcTexto, QStringLiteral("#56"), QStringLiteral("CSTReg"), 3, 3, 1,
                                 CSTIBSCBSToStr(r.CSTReg), dCST));
        reg->AppendChild(AddNode(T::tcTexto, QStringLiteral("#57"), QStringLiteral("cClassTribReg"), 6, 6, 1,
                                 r.cClassTribReg, dCClassTrib));
        reg->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#58"), QStringLiteral("pAliqEfetRegIBSUF"), 1, 7, 1,
                                 r.pAliqEfetRegIBSUF, dAliq));
        reg->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#59"), QStringLiteral("vTribRegIBSUF"), 1, 15, 1,
                                 r.vTribRegIBSUF, dTrib));
        reg->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#60"), QStringLiteral("pAliqEfetRegIBSMun"), 1, 7, 1,
                                 r.pAliqEfetRegIBSMun, dAliq));
        reg->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#61"), QStringLiteral("vTribRegIBSMun"), 1, 15, 1,
                                 r.vTribRegIBSMun, dTrib));
        reg->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#62"), QStringLiteral("pAliqEfetRegCBS"), 1, 7, 1,
                                 r.pAliqEfetRegCBS, dAliq));
        reg->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#63"), QStringLiteral("vTribRegCBS"), 1, 15, 1,
                                 r.vTribRegCBS, dTrib));
        no->AppendChild(std::move(reg));
    }

    // Two conditions have to hold: a positive state IBS rate on the item, and a government entity
    // type stored earlier by GerargCompraGov. If that method has not run yet for this document,
    // the test uses whatever the member held before.
    const TgTribCompraGov& gov = g.gTribCompraGov;
    if (Positivo(gov.pAliqIBSUF) && tpEnteGovCompraGov != TtpEnteGov::tcgNenhum) {
        const QString id = QStringLiteral("#1");
        // Once the group is open, all six elements are written, so a municipal rate of zero comes
        // out as zero and is not omitted.
        No cg = CreateElement(QStringLiteral("gTribCompraGov"));
        cg->AppendChild(AddNode(T::tcDecimal4, id, QStringLiteral("pAliqIBSUF"), 1, 7, 1, gov.pAliqIBSUF,
                                QStringLiteral("Aliquota do IBS UF")));
        cg->AppendChild(AddNode(T::tcDecimal2, id, QStringLiteral("vTribIBSUF"), 1, 15, 1, gov.vTribIBSUF,
                                QStringLiteral("Valor da Tributação do IBS UF")));
        cg->AppendChild(AddNode(T::tcDecimal4, id, QStringLiteral("pAliqIBSMun"), 1, 7, 1, gov.pAliqIBSMun,
                                QStringLiteral("Aliquota do IBS Municipal")));
        cg->AppendChild(AddNode(T::tcDecimal2, id, QStringLiteral("vTribIBSMun"), 1, 15, 1, gov.vTribIBSMun,
                                QStringLiteral("Valor da Tributação do IBS Municipal")));
        cg->AppendChild(AddNode(T::tcDecimal4, id, QStringLiteral("pAliqCBS"), 1, 7, 1, gov.pAliqCBS,
                                QStringLiteral("Aliquota do CBS")));
        cg->AppendChild(AddNode(T::tcDecimal2, id, QStringLiteral("vTribCBS"), 1, 15, 1, gov.vTribCBS,
                                QStringLiteral("Valor da Tributação do CBS")));
        no->AppendChild(std::move(cg));
    }
    return no;
}

// Shared by the state, municipal and CBS blocks. Each of the three groups is tested on its own and
// appended in the order gDif, gDevTrib, gRed. The caller keeps ownership of pai, which must not be
// null, since it is used without a check.
void TNFeXmlWriter::GerarDifDevTribRed(TDoxXmlNode* pai, const TgDif& dif, const TgDevTrib& dev, const TgRed& red)
{
    // The percentage opens the group, not the amount: pDif 0 with vDif 10.00 writes nothing, while
    // pDif 30 with vDif 0 writes both elements.
    if (Positivo(dif.pDif)) {
        No g = CreateElement(QStringLiteral("gDif"));
        g->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#10"), QStringLiteral("pDif"), 1, 7, 1, dif.pDif,
                               QStringLiteral("Percentual de diferimento")));
        g->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#11"), QStringLiteral("vDif"), 1, 15, 1, dif.vDif, dVDif));
        pai->AppendChild(std::move(g));
    }
    // The refund is the opposite case: the amount is what opens the group, and pDevTrib on its own
    // has no effect.
    if (Positivo(dev.vDevTrib)) {
        // O leiaute só tem o valor devolvido (pDevTrib não é escrito).
        No g = CreateElement(QStringLiteral("gDevTrib"));
        g->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#13"), QStringLiteral("vDevTrib"), 1, 15, 1,
                               dev.vDevTrib, dVDevTrib));
        pai->AppendChild(std::move(g));
    }
    // Em compra governamental com redutor todo item leva gRed.
    if (Positivo(red.pRedAliq) || Positivo(red.pAliqEfet) || Positivo(pRedutorCompraGov)) {
        // With a purchase reducer of 10 and an item with no reduction of its own, the group still
        // comes out, with pRedAliq and pAliqEfet at zero as the model has them. The reducer only
        // forces the group to exist; its value is not copied into it.
        No g = CreateElement(QStringLiteral("gRed"));
        g->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#15"), QStringLiteral("pRedAliq"), 1, 7, 1,
                               red.pRedAliq, QStringLiteral("Percentual da redução de alíquota")));
        g->AppendChild(AddNode(
            T::tcDecimal4, QStringLiteral("#16"), QStringLiteral("pAliqEfet"), 1, 7, 1, red.pAliqEfet,
            QStringLiteral("Aliquota Efetiva do IBS de competência das UF que será aplicada a Base de Cálculo")));
        pai->AppendChild(std::move(g));
    }
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerargTransfCred(const TgTransfCred& g)
{
    // Both values are written even when zero, because the group is chosen by CST 800 and not by
    // its amounts.
    No no = CreateElement(QStringLiteral("gTransfCred"));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB85"), QStringLiteral("vIBS"), 1, 15, 1, g.vIBS, dVIBS));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB86"), QStringLiteral("vCBS"), 1, 15, 1, g.vCBS, dVCBS));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerargAjusteCompet(const TgAjusteCompet& g)
{
    // Reached through CST 811, with no test on the values. An invalid date makes competApur empty
    // text, although the element is declared as required with exactly 7 characters.
    No no = CreateElement(QStringLiteral("gAjusteCompet"));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("UB112"), QStringLiteral("competApur"), 7, 7, 1,
                            Competencia(g.competApur)));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB113"), QStringLiteral("vIBS"), 1, 15, 1, g.vIBS, dVIBS));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB114"), QStringLiteral("vCBS"), 1, 15, 1, g.vCBS, dVCBS));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerargEstornoCred(const TgEstornoCred& g)
{
    // There is no test on the amounts here: GerarIBSCBS decides whether the group exists. That is
    // how a stock-loss debit note can come out with both amounts at zero.
    No no = CreateElement(QStringLiteral("gEstornoCred"));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#1"), QStringLiteral("vIBSEstCred"), 1, 7, 1,
                            g.vIBSEstCred, QStringLiteral("Valor do IBS a ser estornado")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#1"), QStringLiteral("vCBSEstCred"), 1, 15, 1,
                            g.vCBSEstCred, QStringLiteral("Valor do CBS a ser estornado")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerargCredPresOper(const TgCredPresOper& g)
{
    // The caller has already checked that cCredPres is set. The base and the code are always
    // written; the IBS and CBS parts below are each optional.
    No no = CreateElement(QStringLiteral("gCredPresOper"));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#1"), QStringLiteral("vBCCredPres"), 1, 15, 1,
                            g.vBCCredPres,
                            QStringLiteral("Valor da Base de Cálculo do Crédito Presumido da Operação")));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("#1"), QStringLiteral("cCredPres"), 2, 2, 1,
                            cCredPresToStr(g.cCredPres),
                            QStringLiteral("Código de Classificação do Crédito Presumido")));
    // Each tax is decided by its own percentage, so an operation may carry the credit for the IBS,
    // for the CBS, for both or for neither. A credit value without a percentage does not open its
    // part.
    if (Positivo(g.gIBSCredPres.pCredPres))
        no->AppendChild(GerargIBSCBSCredPres(QStringLiteral("gIBSCredPres"), g.gIBSCredPres));
    if (Positivo(g.gCBSCredPres.pCredPres))
        no->AppendChild(GerargIBSCBSCredPres(QStringLiteral("gCBSCredPres"), g.gCBSCredPres));
    return no;
}

// One body serves both taxes; grupo supplies the element name, gIBSCredPres or gCBSCredPres. The
// callers test pCredPres first, so the percentage written here is positive.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerargIBSCBSCredPres(const QString& grupo, const TgIBSCBSCredPres& g)
{
    No no = CreateElement(grupo);
    no->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB57"), QStringLiteral("pCredPres"), 1, 7, 1, g.pCredPres,
                            QStringLiteral("Percentual do Crédito Presumido")));
    // Só um dos dois valores: o da condição suspensiva tem a preferência.
    if (Positivo(g.vCredPresCondSus))
        no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB59"), QStringLiteral("vCredPresCondSus"), 1, 15, 1,
                                g.vCredPresCondSus, dVCredPresCondSus));
    else
        no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB58"), QStringLiteral("vCredPres"), 1, 15, 1,
                                g.vCredPres, dVCredPres));
    // One value element is present in either case. With vCredPresCondSus 5.00 and vCredPres 20.00
    // only the 5.00 is written; with both at zero, vCredPres comes out as zero.
    return no;
}

// GerarIBSCBS calls this only when the credit type is set and no operation credit was chosen. The
// type is the whole condition, so a zero credit value is still written.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerargCredPresIBSZFM(const TCredPresIBSZFM& g)
{
    No no = CreateElement(QStringLiteral("gCredPresIBSZFM"));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("UB132"), QStringLiteral("competApur"), 7, 7, 1,
                            Competencia(g.competApur)));
    no->AppendChild(AddNode(
        T::tcTexto, QStringLiteral("UB133"), QStringLiteral("tpCredPresIBSZFM"), 1, 15, 1,
        TpCredPresIBSZFMToStr(g.tpCredPresIBSZFM),
        QStringLiteral(
            "Classificação de acordo com o art. 450, § 1º, da LC 214/25 para o cálculo do crédito presumido na ZFM")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB134"), QStringLiteral("vCredPresIBSZFM"), 1, 15, 1,
                            g.vCredPresIBSZFM,
                            QStringLiteral("Valor do crédito presumido calculado sobre o saldo devedor apurado")));
    return no;
}

// ---------------------------------------------------------------------------
// Monofasia (CST 620)
//
// O leiaute tem um só nível: gMonoPadrao, gMonoReten, gMonoRet e gMonoDif
// direto em gIBSCBSMono, cada um com o IBS e a CBS lado a lado, tributados
// pela quantidade (ad rem). O modelo guarda o IBS em gIBSMonoAdRem e a CBS em
// gCBSMonoAdRem; a quantidade é uma só (a do IBS, ou a da CBS quando a do IBS
// é zero). Os grupos ad valorem e de biocombustível não existem no leiaute:
// valores neles viram alerta e não são escritos.

namespace {

const QString dQBCMono = QStringLiteral("Quantidade tributada na monofasia");

// Picks a when it is positive and b otherwise: (30, 50) gives 30, (0, 50) gives 50 and (0, 0)
// gives 0. The two are never added or compared, so a differing CBS quantity is silently ignored
// when the IBS one is filled in.
double Primeira(double a, double b)
{
    return a > 0 ? a : b;
}

// Serves only to raise the alert in GerargIBSCBSMono. It looks at bases and tax values, so an ad
// valorem rate filled in alone does not count.
bool TemValorAdValorem(const TgIBSCBSMono& m)
{
    const TgIBSMonoAdValorem& i = m.gIBSMonoAdValorem;
    const TgCBSMonoAdValorem& c = m.gCBSMonoAdValorem;
    return Positivo(i.gMonoPadrao.vBCMono) || Positivo(i.gMonoPadrao.vIBSMono) || Positivo(i.gMonoReten.vBCMonoReten)
           || Positivo(i.gMonoRet.vIBSMonoRet) || Positivo(c.gMonoPadrao.vBCMono) || Positivo(c.gMonoPadrao.vCBSMono)
           || Positivo(c.gMonoReten.vBCMonoReten) || Positivo(c.gMonoRet.vCBSMonoRet);
}

// Looks at the biofuel quantity in all four places the model can hold it, IBS and CBS, ad rem and
// ad valorem. One positive quantity is enough for the alert.
bool TemBiocombustivel(const TgIBSCBSMono& m)
{
    return Positivo(m.gIBSMonoAdRem.gpBioDiferenca.qBCBioComb) || Positivo(m.gIBSMonoAdValorem.gpBioDiferenca.qBCBioComb)
           || Positivo(m.gCBSMonoAdRem.gpBioDiferenca.qBCBioComb)
           || Positivo(m.gCBSMonoAdValorem.gpBioDiferenca.qBCBioComb);
}

} // namespace

// Works in three steps: merge the IBS and CBS quantities and decide which subgroups exist, raise
// alerts for data that cannot be written, then build the subgroups in layout order. It returns
// null when no subgroup applies, even if the item totals are filled in.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerargIBSCBSMono(const TgIBSCBSMono& mono)
{
    const TgIBSMonoAdRem& ibs = mono.gIBSMonoAdRem;
    const TgCBSMonoAdRem& cbs = mono.gCBSMonoAdRem;
    const TgMonoDif& dif = mono.gMonoDif;

    // One quantity has to stand for both taxes because each subgroup has a single quantity
    // element. With the IBS at 0 and the CBS at 120, 120 is written and the IBS rate and value
    // beside it come out as the model has them.
    const double qBCMono = Primeira(ibs.gMonoPadrao.qBCMono, cbs.gMonoPadrao.qBCMono);
    const double qBCMonoReten = Primeira(ibs.gMonoReten.qBCMonoReten, cbs.gMonoReten.qBCMonoReten);
    const double qBCMonoRet = Primeira(ibs.gMonoRet.qBCMonoRet, cbs.gMonoRet.qBCMonoRet);
    // The standard and withholding subgroups depend on quantity alone. A tax value without a
    // quantity does not open them.
    const bool padrao = Positivo(qBCMono);
    const bool reten = Positivo(qBCMonoReten);
    // Tax withheld earlier is more lenient: a value without a quantity is enough. With vIBSMonoRet
    // 8.00 and no quantity, the subgroup is written with qBCMonoRet at zero.
    const bool ret = Positivo(qBCMonoRet) || Positivo(ibs.gMonoRet.vIBSMonoRet) || Positivo(cbs.gMonoRet.vCBSMonoRet);
    // Deferral has no quantity of its own, so a percentage or an amount of either tax opens it.
    const bool diferido = Positivo(dif.pDifIBS) || Positivo(dif.pDifCBS) || Positivo(dif.vIBSMonoDif)
                          || Positivo(dif.vCBSMonoDif);

    const QString dGrupo = QStringLiteral("Grupo de informações da Tributação Monofásica");
    // Both alerts come before the return below on purpose of order: an item that has nothing but
    // ad valorem or biofuel values produces no group, and the alert is then the only sign that
    // those values were dropped.
    if (TemValorAdValorem(mono))
        AdicionarAlerta(QStringLiteral("UB84"), QStringLiteral("gIBSCBSMono"),
                        QStringLiteral("Monofasia ad valorem não existe no leiaute: informe a quantidade "
                                       "e a alíquota ad rem"),
                        dGrupo);
    if (TemBiocombustivel(mono))
        AdicionarAlerta(QStringLiteral("UB84"), QStringLiteral("gpBioDiferenca"),
                        QStringLiteral("Grupo de diferença de biocombustível não existe no leiaute"), dGrupo);
    // Leaving before the element is created avoids a gIBSCBSMono holding only the two item totals.
    if (!padrao && !reten && !ret && !diferido) return nullptr;

    No no = CreateElement(QStringLiteral("gIBSCBSMono"));
    // The subgroups are independent and may appear together. Inside each one every element is
    // written, so a tax with no rate or value comes out as zero next to the other.
    if (padrao) {
        No p = CreateElement(QStringLiteral("gMonoPadrao"));
        p->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB85"), QStringLiteral("qBCMono"), 1, 15, 1, qBCMono,
                               dQBCMono));
        p->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB86"), QStringLiteral("adRemIBS"), 1, 7, 1,
                               ibs.gMonoPadrao.adRemIBS, QStringLiteral("Alíquota ad rem do IBS")));
        p->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB87"), QStringLiteral("adRemCBS"), 1, 7, 1,
                               cbs.gMonoPadrao.adRemCBS, QStringLiteral("Alíquota ad rem da CBS")));
        p->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB88"), QStringLiteral("vIBSMono"), 1, 15, 1,
                               ibs.gMonoPadrao.vIBSMono, QStringLiteral("Valor do IBS monofásico")));
        p->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB89"), QStringLiteral("vCBSMono"), 1, 15, 1,
                               cbs.gMonoPadrao.vCBSMono, QStringLiteral("Valor da CBS monofásica")));
        no->AppendChild(std::move(p));
    }
    // The sequence differs from gMonoPadrao: here rate and value go together, first for the IBS
    // and then for the CBS, while above both rates come before both values. Copying one block over
    // the other would break the element order.
    if (reten) {
        No r = CreateElement(QStringLiteral("gMonoReten"));
        r->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB91"), QStringLiteral("qBCMonoReten"), 1, 15, 1,
                               qBCMonoReten, QStringLiteral("Quantidade tributada sujeita a retenção")));
        r->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB92"), QStringLiteral("adRemIBSReten"), 1, 7, 1,
                               ibs.gMonoReten.adRemIBSReten,
                               QStringLiteral("Alíquota ad rem do IBS sujeito a retenção")));
        r->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB93"), QStringLiteral("vIBSMonoReten"), 1, 15, 1,
                               ibs.gMonoReten.vIBSMonoReten,
                               QStringLiteral("Valor do IBS monofásico sujeito a retenção")));
        r->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB94"), QStringLiteral("adRemCBSReten"), 1, 7, 1,
                               cbs.gMonoReten.adRemCBSReten,
                               QStringLiteral("Alíquota ad rem da CBS sujeita a retenção")));
        r->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB95"), QStringLiteral("vCBSMonoReten"), 1, 15, 1,
                               cbs.gMonoReten.vCBSMonoReten,
                               QStringLiteral("Valor da CBS monofásica sujeita a retenção")));
        no->AppendChild(std::move(r));
    }
    if (ret) {
        No r = CreateElement(QStringLiteral("gMonoRet"));
        r->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB96"), QStringLiteral("qBCMonoRet"), 1, 15, 1,
                               qBCMonoRet, QStringLiteral("Quantidade tributada retida anteriormente")));
        r->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB97"), QStringLiteral("adRemIBSRet"), 1, 7, 1,
                               ibs.gMonoRet.adRemIBSRet, QStringLiteral("Alíquota ad rem do IBS retido anteriormente")));
        r->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB98"), QStringLiteral("vIBSMonoRet"), 1, 15, 1,
                               ibs.gMonoRet.vIBSMonoRet, QStringLiteral("Valor do IBS retido anteriormente")));
        r->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB99"), QStringLiteral("adRemCBSRet"), 1, 7, 1,
                               cbs.gMonoRet.adRemCBSRet, QStringLiteral("Alíquota ad rem da CBS retida anteriormente")));
        r->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB100"), QStringLiteral("vCBSMonoRet"), 1, 15, 1,
                               cbs.gMonoRet.vCBSMonoRet, QStringLiteral("Valor da CBS retida anteriormente")));
        no->AppendChild(std::move(r));
    }
    // Percentage and amount are written for both taxes even when only one is deferred: pDifIBS 10
    // with no CBS deferral gives pDifCBS and vCBSMonoDif at zero.
    if (diferido) {
        const QString dPDif = QStringLiteral("Percentual do diferimento do imposto monofásico");
        No d = CreateElement(QStringLiteral("gMonoDif"));
        d->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB101"), QStringLiteral("pDifIBS"), 1, 7, 1, dif.pDifIBS,
                               dPDif));
        d->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB102"), QStringLiteral("vIBSMonoDif"), 1, 15, 1,
                               dif.vIBSMonoDif, QStringLiteral("Valor do IBS monofásico diferido")));
        d->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB102a"), QStringLiteral("pDifCBS"), 1, 7, 1, dif.pDifCBS,
                               dPDif));
        d->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB103"), QStringLiteral("vCBSMonoDif"), 1, 15, 1,
                               dif.vCBSMonoDif, QStringLiteral("Valor da CBS monofásica diferida")));
        no->AppendChild(std::move(d));
    }
    // The item totals close the group whenever at least one subgroup was written. They are copied
    // from the model, not added up from the subgroups.
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB104"), QStringLiteral("vTotIBSMonoItem"), 1, 15, 1,
                            mono.vTotIBSMonoItem, QStringLiteral("Total de IBS Monofásico.")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB105"), QStringLiteral("vTotCBSMonoItem"), 1, 15, 1,
                            mono.vTotCBSMonoItem, QStringLiteral("Total da CBS Monofásica")));
    return no;
}

// ---------------------------------------------------------------------------
// Imposto seletivo do item

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarIS(const TgIS& IS)
{
    // Always returns an element, with both codes, even when they are empty. Unlike GerarIBSCBS
    // there is no null result, so whether the item has the selective tax at all has to be decided
    // by the caller.
    No no = CreateElement(QStringLiteral("IS"));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("UB03"), QStringLiteral("CSTIS"), 3, 3, 1, IS.CSTIS, dCST));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("UB04"), QStringLiteral("cClassTribIS"), 6, 6, 1,
                            IS.cClassTribIS, dCClassTrib));
    // Só os códigos quando não há base, alíquota, quantidade, valor nem
    // unidade (a alíquota específica sozinha não conta).
    const bool temUnidade = !IS.uTrib.isEmpty();
    // With CSTIS and cClassTribIS filled in and adRemIS at 1.50 but everything else empty, the
    // element ends here and the 1.50 is not written. Dropping the unit from the test would cut
    // short an item that only states uTrib.
    if (!Positivo(IS.vBCIS) && !Positivo(IS.pIS) && !Positivo(IS.qTrib) && !Positivo(IS.vIS) && !temUnidade)
        return no;

    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB06"), QStringLiteral("vBCIS"), 1, 15, 1, IS.vBCIS,
                            QStringLiteral("Valor da Base de Cálculo do Imposto Seletivo")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB07"), QStringLiteral("pIS"), 1, 5, 1, IS.pIS,
                            QStringLiteral("Alíquota do Imposto Seletivo (percentual)")));
    // Passed with 0 in the place where the neighbouring elements pass 1, as is qTrib below: these
    // are the optional ones, while base, rate and value are required from this point on.
    no->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB08"), QStringLiteral("pISEspec"), 1, 7, 0, IS.adRemIS,
                            QStringLiteral("Alíquota específica por unidade de medida apropriada")));
    // Unit and quantity are handled as a pair. Either one opens the block, so a quantity of 3 with
    // no unit still hands the empty uTrib to AddNode as a required element.
    if (temUnidade || Positivo(IS.qTrib)) {
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("UB09"), QStringLiteral("uTrib"), 1, 6, 1, IS.uTrib,
                                QStringLiteral("Unidade Tributável")));
        no->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("UB10"), QStringLiteral("qTrib"), 1, 15, 0, IS.qTrib,
                                QStringLiteral("Quantidade Tributável")));
    }
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("UB11"), QStringLiteral("vIS"), 1, 15, 1, IS.vIS,
                            QStringLiteral("Valor do Imposto Seletivo")));
    return no;
}

// ---------------------------------------------------------------------------
// Grupos do fim de ide e do item

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerargCompraGov(const TgCompraGov& gCompraGov)
{
    // Guardados sempre: governam gRed e gTribCompraGov dos itens.
    pRedutorCompraGov = gCompraGov.pRedutor;
    tpEnteGovCompraGov = gCompraGov.tpEnteGov;
    // Without a reducer the group is not written, but the entity type stored above remains in
    // force. Items can then still get gTribCompraGov, while gRed goes back to depending on their
    // own reduction. Returning before the two assignments would leave values from an earlier call
    // governing the items.
    if (!Positivo(gCompraGov.pRedutor)) return nullptr;

    // The return above looks at the reducer alone, so here the entity and operation types are
    // written as they are, with no check that they were filled in.
    No no = CreateElement(QStringLiteral("gCompraGov"));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("B32"), QStringLiteral("tpEnteGov"), 1, 1, 1,
                            tpEnteGovToStr(gCompraGov.tpEnteGov), QStringLiteral("Tipo de Ente governamental")));
    no->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("B33"), QStringLiteral("pRedutor"), 1, 7, 1,
                            gCompraGov.pRedutor,
                            QStringLiteral("Percentual de redução de aliquota em compra governamental")));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("B34"), QStringLiteral("tpOperGov"), 1, 1, 1,
                            tpOperGovToStr(gCompraGov.tpOperGov),
                            QStringLiteral("Tipo de Operação com o ente governamental")));
    // refDFeAnt não existe no leiaute: as chaves ficam só no modelo.
    if (gCompraGov.DFeref.Count() > 0)
        AdicionarAlerta(QStringLiteral("B35"), QStringLiteral("refDFeAnt"),
                        QStringLiteral("Elemento não existe no leiaute e não foi gerado"), QStringLiteral("Chave do DFe"));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerargPagAntecipado(const TgPagAntecipado& gPagAntecipado)
{
    const TrefDFePagAntCollection& lista = gPagAntecipado.refNFe;
    // An empty list gives no group, since the element would have no refNFe inside.
    if (lista.Count() == 0) return nullptr;

    const QString d = QStringLiteral("NFe Referenciada");
    No no = CreateElement(QStringLiteral("gPagAntecipado"));
    // One refNFe per entry, in list order and with duplicates kept. The loop does not stop at the
    // limit: with 100 references all 100 are written, and the check that follows adds an alert
    // without truncating the list.
    for (int i = 0; i < lista.Count(); ++i)
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("BC02"), QStringLiteral("refNFe"), 44, 44, 1,
                                lista.Items(i).refNFe, d));
    if (lista.Count() > 99)
        AdicionarAlerta(QStringLiteral("BB02"), QStringLiteral("refNFe"), kMsgOcorrencias + QStringLiteral("99"), d);
    return no;
}

// indice is the zero-based position of the item in NFe.Det, not its nItem number. It goes straight
// to Items with no check here, so the caller has to pass an existing position.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDFeReferenciado(int indice)
{
    const TDFeReferenciado& ref = NFe.Det.Items(indice).DFeReferenciado;
    // A trimmed copy, used to decide whether the group exists and to validate the key. A key of
    // only spaces counts as absent and gives null, with no alert.
    const QString chave = AparadoControle(ref.chaveAcesso);
    if (chave.isEmpty()) return nullptr;

    const QString d = QStringLiteral("Chave de acesso do DF-e referenciado");
    No no = CreateElement(QStringLiteral("DFeReferenciado"));
    no->AppendChild(
        AddNode(T::tcTexto, QStringLiteral("VB02"), QStringLiteral("chaveAcesso"), 44, 44, 1, ref.chaveAcesso, d));
    // Confere a chave como ela sai no elemento (sem os brancos das pontas).
    if (!ChaveAcessoValida(chave))
        AdicionarAlerta(QStringLiteral("VB02"), QStringLiteral("chaveAcesso"), ERR_MSG_INVALIDO, d);
    // An invalid key does not stop the group: the alert is raised and the element is still
    // completed. nItem is passed as optional, so a reference to a whole document can do without
    // it.
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("VB03"), QStringLiteral("nItem"), 1, 3, 0, ref.nItem,
                            QStringLiteral("Numero do item")));
    return no;
}

// ---------------------------------------------------------------------------
// Totais

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarISTot(const TISTot& ISTot)
{
    // A zero or negative total gives no group at all, which is the usual case of a document
    // without the selective tax.
    if (!Positivo(ISTot.vIS)) return nullptr;
    No no = CreateElement(QStringLiteral("ISTot"));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("W35"), QStringLiteral("vIS"), 1, 15, 1, ISTot.vIS,
                            QStringLiteral("Valor Total do Imposto Seletivo")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarIBSCBSTot(const TIBSCBSTot& IBSCBSTot)
{
    // Depends on the flag GerarIBSCBS sets, not on the totals. Totals filled in the model are left
    // out when no item had the group, and a document whose items had it gets at least vBCIBSCBS,
    // even at zero.
    if (!IBSCBSGerado) return nullptr;

    // Shortens the many calls below that differ only in id, name and value. Every total goes out
    // with two decimals and as required, so once a group is open its zero fields are written too.
    // It captures this to reach AddNode, and pai remains owned by the caller.
    auto valor = [this](TDoxXmlNode* pai, const char* id, const char* tag, double v, const QString& descricao,
                        int max = 15) {
        pai->AppendChild(AddNode(T::tcDecimal2, Fixo(id), Fixo(tag), 1, max, 1, v, descricao));
    };

    No no = CreateElement(QStringLiteral("IBSCBSTot"));
    valor(no.get(), "#1", "vBCIBSCBS", IBSCBSTot.vBCIBSCBS, QStringLiteral("Total da Base de cálculo do IBS/CBS"));

    const TgIBS& ibs = IBSCBSTot.gIBS;
    // Feeds the automatic mode only. A single positive field is enough: a document with all its
    // state IBS deferred, vIBS 0 and vDif 25.00, still gets the group, with vIBS written as zero.
    const bool temIBS = Positivo(ibs.vIBS) || Positivo(ibs.vCredPres) || Positivo(ibs.vCredPresCondSus)
        || Positivo(ibs.gIBSUF.vDif) || Positivo(ibs.gIBSUF.vDevTrib) || Positivo(ibs.gIBSMun.vDif)
        || Positivo(ibs.gIBSMun.vDevTrib);
    // The setting has the last word. In automatic mode a document with zero IBS has no gIBS, in
    // the always mode it has one full of zeros, and otherwise the group is suppressed even with
    // values.
    if (GerarGrupo(GerarTotgIBS, temIBS)) {
        // The state and municipal blocks are always written together inside gIBS, even when one of
        // them is all zeros, and come before the overall IBS values.
        No g = CreateElement(QStringLiteral("gIBS"));
        No uf = CreateElement(QStringLiteral("gIBSUF"));
        valor(uf.get(), "#4", "vDif", ibs.gIBSUF.vDif, dVDif);
        valor(uf.get(), "#5", "vDevTrib", ibs.gIBSUF.vDevTrib, dVDevTrib);
        valor(uf.get(), "#7", "vIBSUF", ibs.gIBSUF.vIBSUF, QStringLiteral("Valor do IBS de competência da UF"));
        g->AppendChild(std::move(uf));
        No mun = CreateElement(QStringLiteral("gIBSMun"));
        valor(mun.get(), "#9", "vDif", ibs.gIBSMun.vDif, dVDif);
        valor(mun.get(), "#10", "vDevTrib", ibs.gIBSMun.vDevTrib, dVDevTrib);
        valor(mun.get(), "#12", "vIBSMun", ibs.gIBSMun.vIBSMun,
              QStringLiteral("Valor do IBS de competência do Município"));
        g->AppendChild(std::move(mun));
        valor(g.get(), "#15", "vIBS", ibs.vIBS, QStringLiteral("Total do IBS (IBS UF + IBS Mun)"));
        valor(g.get(), "#15", "vCredPres", ibs.vCredPres, dVCredPres);
        valor(g.get(), "#15", "vCredPresCondSus", ibs.vCredPresCondSus, dVCredPresCondSus);
        no->AppendChild(std::move(g));
    }

    const TgCBS& cbs = IBSCBSTot.gCBS;
    // The CBS has its own test and its own setting, so gCBS may be present while gIBS is not, and
    // the other way round.
    const bool temCBS = Positivo(cbs.vDif) || Positivo(cbs.vDevTrib) || Positivo(cbs.vCBS) || Positivo(cbs.vCredPres)
        || Positivo(cbs.vCredPresCondSus);
    if (GerarGrupo(GerarTotgCBS, temCBS)) {
        No g = CreateElement(QStringLiteral("gCBS"));
        valor(g.get(), "#17", "vDif", cbs.vDif, dVDif);
        valor(g.get(), "#18", "vDevTrib", cbs.vDevTrib, dVDevTrib);
        valor(g.get(), "#21", "vCBS", cbs.vCBS, dVCBS);
        valor(g.get(), "#15", "vCredPres", cbs.vCredPres, dVCredPres);
        valor(g.get(), "#15", "vCredPresCondSus", cbs.vCredPresCondSus, dVCredPresCondSus);
        no->AppendChild(std::move(g));
    }

    const TgMono& mono = IBSCBSTot.gMono;
    // Covers the standard, withholding and previously withheld amounts. Deferred single-phase tax
    // has no total in this group, so a document with deferral alone does not open it in automatic
    // mode.
    const bool temMono = Positivo(mono.vIBSMono) || Positivo(mono.vCBSMono) || Positivo(mono.vIBSMonoReten)
        || Positivo(mono.vCBSMonoReten) || Positivo(mono.vIBSMonoRet) || Positivo(mono.vCBSMonoRet);
    if (GerarGrupo(GerarTotgMono, temMono)) {
        // The order is by stage, and within each stage the IBS comes before the CBS. The ids
        // repeat between stages, so the element name is what tells two messages apart.
        No g = CreateElement(QStringLiteral("gMono"));
        valor(g.get(), "W58", "vIBSMono", mono.vIBSMono, QStringLiteral("Valor do IBS monofásico"));
        valor(g.get(), "W59", "vCBSMono", mono.vCBSMono, QStringLiteral("Valor da CBS monofásica"));
        valor(g.get(), "W58", "vIBSMonoReten", mono.vIBSMonoReten,
              QStringLiteral("Valor do IBS monofásico sujeito a retenção"));
        valor(g.get(), "W59", "vCBSMonoReten", mono.vCBSMonoReten,
              QStringLiteral("Valor total da CBS monofásica sujeita a retenção"));
        valor(g.get(), "W58", "vIBSMonoRet", mono.vIBSMonoRet,
              QStringLiteral("Valor do IBS monofásico retido anteriormente"));
        valor(g.get(), "W59", "vCBSMonoRet", mono.vCBSMonoRet,
              QStringLiteral("Valor da CBS monofásica retida anteriormente"));
        no->AppendChild(std::move(g));
    }

    const TgEstornoCred& est = IBSCBSTot.gEstornoCred;
    // No setting applies here: the reversal total depends only on its amounts. A stock-loss debit
    // note may therefore have a zero gEstornoCred in its items and none in the totals.
    if (Positivo(est.vIBSEstCred) || Positivo(est.vCBSEstCred)) {
        No g = CreateElement(QStringLiteral("gEstornoCred"));
        valor(g.get(), "#1", "vIBSEstCred", est.vIBSEstCred, QStringLiteral("Valor do IBS a ser estornado"), 7);
        valor(g.get(), "#1", "vCBSEstCred", est.vCBSEstCred, QStringLiteral("Valor do CBS a ser estornado"));
        no->AppendChild(std::move(g));
    }
    return no;
}
