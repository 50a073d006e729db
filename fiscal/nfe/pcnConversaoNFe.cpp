/*
 * Converts the enumerated fields of the NF-e and NFC-e documents to and from their text codes, and
 * gives some of them Portuguese labels for printing. Most fields have a constant ListaPcn that
 * pairs codes with values: the writer passes a value to Escreve, and the reader passes a text and
 * an ok flag to Le. A few fields, and most printed labels, use plain text tables looked up by the
 * value's position, so the order of those tables matters as much as their content. Versions,
 * layouts and schemas are mapped by switches or comparisons instead. While the program loads, the
 * code also registers its event reader under the name "NFe".
 */
#include "fiscal/nfe/pcnConversaoNFe.h"

#include <cmath>

// The list is built on the first call and later calls return the same object by reference; C++
// guarantees that concurrent first calls build it once. As a function-local static it can also be
// used by code that runs during static initialisation, when a list at namespace scope might not be
// constructed yet. The other list functions below work the same way.
static const ListaPcn<TmodBC>& LTmodBC()
{
    // The two brace lists are paired by position: "2" is the third code and modBC2 the third
    // value. A new code must go into both lists at the same place, because a shift in one of them
    // would give the later codes the wrong values while the program still compiles.
    static const ListaPcn<TmodBC> l{{"0", "1", "2", "3", ""},
        {TmodBC::modBC0, TmodBC::modBC1, TmodBC::modBC2, TmodBC::modBC3, TmodBC::modBCNenhum}};
    return l;
}
QString modBCToStr(TmodBC valor) { return LTmodBC().Escreve(valor); }
// The ok flag goes straight to Le, which reports through it whether the text was recognised.
// Callers have to look at it before they use the returned value, as StrToTpEvento does further
// down.
TmodBC StrTomodBC(bool& ok, const QString& texto) { return LTmodBC().Le(ok, texto); }

static const ListaPcn<TmodBCST>& LTmodBCST()
{
    static const ListaPcn<TmodBCST> l{{"0", "1", "2", "3", "4", "5", "6", ""},
        {TmodBCST::modBCST0, TmodBCST::modBCST1, TmodBCST::modBCST2, TmodBCST::modBCST3, TmodBCST::modBCST4, TmodBCST::modBCST5, TmodBCST::modBCST6, TmodBCST::modBCSTNenhum}};
    return l;
}
QString modBCSTToStr(TmodBCST valor) { return LTmodBCST().Escreve(valor); }
TmodBCST StrTomodBCST(bool& ok, const QString& texto) { return LTmodBCST().Le(ok, texto); }

static const ListaPcn<TmotDesICMS>& LTmotDesICMS()
{
    // The codes jump from 12 to 16 and then to 90, so a code can't be worked out from its
    // position: "16" is the thirteenth entry. That is why both directions go through the paired
    // list rather than through arithmetic.
    static const ListaPcn<TmotDesICMS> l{{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "16", "90", ""},
        {TmotDesICMS::motDesICMS1, TmotDesICMS::motDesICMS2, TmotDesICMS::motDesICMS3, TmotDesICMS::motDesICMS4, TmotDesICMS::motDesICMS5, TmotDesICMS::motDesICMS6, TmotDesICMS::motDesICMS7, TmotDesICMS::motDesICMS8, TmotDesICMS::motDesICMS9, TmotDesICMS::motDesICMS10, TmotDesICMS::motDesICMS11, TmotDesICMS::motDesICMS12, TmotDesICMS::motDesICMS16, TmotDesICMS::motDesICMS90, TmotDesICMS::motDesICMSNenhum}};
    return l;
}
QString motDesICMSToStr(TmotDesICMS valor) { return LTmotDesICMS().Escreve(valor); }
TmotDesICMS StrTomotDesICMS(bool& ok, const QString& texto) { return LTmotDesICMS().Le(ok, texto); }

static const ListaPcn<TCSTIPI>& LTCSTIPI()
{
    // The order is not numeric: "00", "49", "50" and "99" come first, so "01" is fifth and pairs
    // with ipi01, the fifth value. Sorting just one of the two lists would break the pairing. The
    // leading zero is part of the code.
    static const ListaPcn<TCSTIPI> l{{"00", "49", "50", "99", "01", "02", "03", "04", "05", "51", "52", "53", "54", "55"},
        {TCSTIPI::ipi00, TCSTIPI::ipi49, TCSTIPI::ipi50, TCSTIPI::ipi99, TCSTIPI::ipi01, TCSTIPI::ipi02, TCSTIPI::ipi03, TCSTIPI::ipi04, TCSTIPI::ipi05, TCSTIPI::ipi51, TCSTIPI::ipi52, TCSTIPI::ipi53, TCSTIPI::ipi54, TCSTIPI::ipi55}};
    return l;
}
QString CSTIPIToStr(TCSTIPI valor) { return LTCSTIPI().Escreve(valor); }
TCSTIPI StrToCSTIPI(bool& ok, const QString& texto) { return LTCSTIPI().Le(ok, texto); }

static const ListaPcn<TindTot>& LTindTot()
{
    // Here "1" comes before "0", so position and code run in opposite directions: position 0 holds
    // "1". Don't treat the position in this list as the code.
    static const ListaPcn<TindTot> l{{"1", "0"},
        {TindTot::indTot1, TindTot::indTot0}};
    return l;
}
QString indTotToStr(TindTot valor) { return LTindTot().Escreve(valor); }
TindTot StrToindTot(bool& ok, const QString& texto) { return LTindTot().Le(ok, texto); }

static const ListaPcn<TISSQNcSitTrib>& LTISSQNcSitTrib()
{
    static const ListaPcn<TISSQNcSitTrib> l{{"", "N", "R", "S", "I"},
        {TISSQNcSitTrib::cSitTribNenhum, TISSQNcSitTrib::cSitTribN, TISSQNcSitTrib::cSitTribR, TISSQNcSitTrib::cSitTribS, TISSQNcSitTrib::cSitTribI}};
    return l;
}
QString ISSQNcSitTribToStr(TISSQNcSitTrib valor) { return LTISSQNcSitTrib().Escreve(valor); }
TISSQNcSitTrib StrToISSQNcSitTrib(bool& ok, const QString& texto) { return LTISSQNcSitTrib().Le(ok, texto); }

static const ListaPcn<TindISS>& LTindISS()
{
    static const ListaPcn<TindISS> l{{"1", "2", "3", "4", "5", "6", "7"},
        {TindISS::indISS1, TindISS::indISS2, TindISS::indISS3, TindISS::indISS4, TindISS::indISS5, TindISS::indISS6, TindISS::indISS7}};
    return l;
}
QString indISSToStr(TindISS valor) { return LTindISS().Escreve(valor); }
TindISS StrToindISS(bool& ok, const QString& texto) { return LTindISS().Le(ok, texto); }

static const ListaPcn<TindSomaPISST>& LTindSomaPISST()
{
    static const ListaPcn<TindSomaPISST> l{{"", "0", "1"},
        {TindSomaPISST::indSomaPISSTNenhum, TindSomaPISST::indSomaPISST0, TindSomaPISST::indSomaPISST1}};
    return l;
}
QString indSomaPISSTToStr(TindSomaPISST valor) { return LTindSomaPISST().Escreve(valor); }
TindSomaPISST StrToindSomaPISST(bool& ok, const QString& texto) { return LTindSomaPISST().Le(ok, texto); }

static const ListaPcn<TindSomaCOFINSST>& LTindSomaCOFINSST()
{
    static const ListaPcn<TindSomaCOFINSST> l{{"", "0", "1"},
        {TindSomaCOFINSST::indSomaCOFINSSTNenhum, TindSomaCOFINSST::indSomaCOFINSST0, TindSomaCOFINSST::indSomaCOFINSST1}};
    return l;
}
QString indSomaCOFINSSTToStr(TindSomaCOFINSST valor) { return LTindSomaCOFINSST().Escreve(valor); }
TindSomaCOFINSST StrToindSomaCOFINSST(bool& ok, const QString& texto) { return LTindSomaCOFINSST().Le(ok, texto); }

static const ListaPcn<TindImport>& LTindImport()
{
    static const ListaPcn<TindImport> l{{"0", "1"},
        {TindImport::iiNacional, TindImport::iiImportado}};
    return l;
}
QString indImportToStr(TindImport valor) { return LTindImport().Escreve(valor); }
TindImport StrToindImport(bool& ok, const QString& texto) { return LTindImport().Le(ok, texto); }

static const ListaPcn<TmotRedAdRem>& LTmotRedAdRem()
{
    // Two codes only, "1" and "9", with nothing between them; the second entry is "9", not "2".
    static const ListaPcn<TmotRedAdRem> l{{"1", "9"},
        {TmotRedAdRem::motTranspColetivo, TmotRedAdRem::motOutros}};
    return l;
}
QString motRedAdRemToStr(TmotRedAdRem valor) { return LTmotRedAdRem().Escreve(valor); }
TmotRedAdRem StrTomotRedAdRem(bool& ok, const QString& texto) { return LTmotRedAdRem().Le(ok, texto); }

static const ListaPcn<TpcnIndEscala>& LTpcnIndEscala()
{
    static const ListaPcn<TpcnIndEscala> l{{"S", "N", ""},
        {TpcnIndEscala::ieRelevante, TpcnIndEscala::ieNaoRelevante, TpcnIndEscala::ieNenhum}};
    return l;
}
QString indEscalaToStr(TpcnIndEscala valor) { return LTpcnIndEscala().Escreve(valor); }
TpcnIndEscala StrToindEscala(bool& ok, const QString& texto) { return LTpcnIndEscala().Le(ok, texto); }

static const ListaPcn<TindProc>& LTindProc()
{
    // Code "9" is the sixth entry, at index 5. The label table in indProcToDescStr follows the
    // same order, so a code added here also needs a label at the matching index there.
    static const ListaPcn<TindProc> l{{"0", "1", "2", "3", "4", "9"},
        {TindProc::indProc0, TindProc::indProc1, TindProc::indProc2, TindProc::indProc3, TindProc::indProc4, TindProc::indProc9}};
    return l;
}
QString indProcToStr(TindProc valor) { return LTindProc().Escreve(valor); }
TindProc StrToindProc(bool& ok, const QString& texto) { return LTindProc().Le(ok, texto); }

static const ListaPcn<TtpAto>& LTtpAto()
{
    // Codes are two-character texts with gaps: after "08" come "10", "12", "14" and "15". As with
    // the other lists, only the pairing by position links a code to its value.
    static const ListaPcn<TtpAto> l{{"", "08", "10", "12", "14", "15"},
        {TtpAto::taNenhum, TtpAto::taTermoAcordo, TtpAto::taRegimeEspecial, TtpAto::taAutorizacaoEspecifica, TtpAto::taAjusteSNIEF, TtpAto::taConvenioICMS}};
    return l;
}
QString tpAtoToStr(TtpAto valor) { return LTtpAto().Escreve(valor); }
TtpAto StrTotpAto(bool& ok, const QString& texto) { return LTtpAto().Le(ok, texto); }

static const ListaPcn<TidDest>& LTidDest()
{
    static const ListaPcn<TidDest> l{{"1", "2", "3"},
        {TidDest::idDest1, TidDest::idDest2, TidDest::idDest3}};
    return l;
}
QString idDestToStr(TidDest valor) { return LTidDest().Escreve(valor); }
TidDest StrToidDest(bool& ok, const QString& texto) { return LTidDest().Le(ok, texto); }

static const ListaPcn<TindFinal>& LTindFinal()
{
    static const ListaPcn<TindFinal> l{{"0", "1"},
        {TindFinal::indFinal0, TindFinal::indFinal1}};
    return l;
}
QString indFinalToStr(TindFinal valor) { return LTindFinal().Escreve(valor); }
TindFinal StrToindFinal(bool& ok, const QString& texto) { return LTindFinal().Le(ok, texto); }

static const ListaPcn<TindPres>& LTindPres()
{
    static const ListaPcn<TindPres> l{{"0", "1", "2", "3", "4", "5", "9"},
        {TindPres::indPres0, TindPres::indPres1, TindPres::indPres2, TindPres::indPres3, TindPres::indPres4, TindPres::indPres5, TindPres::indPres9}};
    return l;
}
QString indPresToStr(TindPres valor) { return LTindPres().Escreve(valor); }
TindPres StrToindPres(bool& ok, const QString& texto) { return LTindPres().Le(ok, texto); }

static const ListaPcn<TindIntermed>& LTindIntermed()
{
    static const ListaPcn<TindIntermed> l{{"", "0", "1"},
        {TindIntermed::iiSemOperacao, TindIntermed::iiOperacaoSemIntermediador, TindIntermed::iiOperacaoComIntermediador}};
    return l;
}
QString indIntermedToStr(TindIntermed valor) { return LTindIntermed().Escreve(valor); }
TindIntermed StrToindIntermed(bool& ok, const QString& texto) { return LTindIntermed().Le(ok, texto); }

static const ListaPcn<TpcnFinalidadeNFe>& LTpcnFinalidadeNFe()
{
    static const ListaPcn<TpcnFinalidadeNFe> l{{"1", "2", "3", "4", "5", "6"},
        {TpcnFinalidadeNFe::fnNormal, TpcnFinalidadeNFe::fnComplementar, TpcnFinalidadeNFe::fnAjuste, TpcnFinalidadeNFe::fnDevolucao, TpcnFinalidadeNFe::fnCredito, TpcnFinalidadeNFe::fnDebito}};
    return l;
}
QString FinalidadeNFeToStr(TpcnFinalidadeNFe valor) { return LTpcnFinalidadeNFe().Escreve(valor); }
TpcnFinalidadeNFe StrToFinalidadeNFe(bool& ok, const QString& texto) { return LTpcnFinalidadeNFe().Le(ok, texto); }

static const ListaPcn<TECFModRef>& LTECFModRef()
{
    static const ListaPcn<TECFModRef> l{{"", "2B", "2C", "2D"},
        {TECFModRef::ecfModRefNenhum, TECFModRef::ecfModRef2B, TECFModRef::ecfModRef2C, TECFModRef::ecfModRef2D}};
    return l;
}
QString ECFModRefToStr(TECFModRef valor) { return LTECFModRef().Escreve(valor); }
TECFModRef StrToECFModRef(bool& ok, const QString& texto) { return LTECFModRef().Le(ok, texto); }

static const ListaPcn<TtpViaTransp>& LTtpViaTransp()
{
    static const ListaPcn<TtpViaTransp> l{{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"},
        {TtpViaTransp::tpViaTransp1, TtpViaTransp::tpViaTransp2, TtpViaTransp::tpViaTransp3, TtpViaTransp::tpViaTransp4, TtpViaTransp::tpViaTransp5, TtpViaTransp::tpViaTransp6, TtpViaTransp::tpViaTransp7, TtpViaTransp::tpViaTransp8, TtpViaTransp::tpViaTransp9, TtpViaTransp::tpViaTransp10, TtpViaTransp::tpViaTransp11, TtpViaTransp::tpViaTransp12, TtpViaTransp::tpViaTransp13}};
    return l;
}
QString tpViaTranspToStr(TtpViaTransp valor) { return LTtpViaTransp().Escreve(valor); }
TtpViaTransp StrTotpViaTransp(bool& ok, const QString& texto) { return LTtpViaTransp().Le(ok, texto); }

static const ListaPcn<TtpIntermedio>& LTtpIntermedio()
{
    static const ListaPcn<TtpIntermedio> l{{"1", "2", "3"},
        {TtpIntermedio::tpIntermedio1, TtpIntermedio::tpIntermedio2, TtpIntermedio::tpIntermedio3}};
    return l;
}
QString tpIntermedioToStr(TtpIntermedio valor) { return LTtpIntermedio().Escreve(valor); }
TtpIntermedio StrTotpIntermedio(bool& ok, const QString& texto) { return LTtpIntermedio().Le(ok, texto); }

static const ListaPcn<TpcnTipoOperacao>& LTpcnTipoOperacao()
{
    // "0" is last, at index 3, and TipoOperacaoToDescStr keeps its "0-OUTROS" label at that same
    // index. Moving the code to the front to get numeric order would mean rearranging the label
    // table and checking the enumeration too.
    static const ListaPcn<TpcnTipoOperacao> l{{"1", "2", "3", "0"},
        {TpcnTipoOperacao::toVendaConcessionaria, TpcnTipoOperacao::toFaturamentoDireto, TpcnTipoOperacao::toVendaDireta, TpcnTipoOperacao::toOutros}};
    return l;
}
QString tpOPToStr(TpcnTipoOperacao valor) { return LTpcnTipoOperacao().Escreve(valor); }
TpcnTipoOperacao StrTotpOP(bool& ok, const QString& texto) { return LTpcnTipoOperacao().Le(ok, texto); }

static const ListaPcn<TpcnCondicaoVeiculo>& LTpcnCondicaoVeiculo()
{
    static const ListaPcn<TpcnCondicaoVeiculo> l{{"1", "2", "3"},
        {TpcnCondicaoVeiculo::cvAcabado, TpcnCondicaoVeiculo::cvInacabado, TpcnCondicaoVeiculo::cvSemiAcabado}};
    return l;
}
QString condVeicToStr(TpcnCondicaoVeiculo valor) { return LTpcnCondicaoVeiculo().Escreve(valor); }
TpcnCondicaoVeiculo StrTocondVeic(bool& ok, const QString& texto) { return LTpcnCondicaoVeiculo().Le(ok, texto); }

static const ListaPcn<TpcnTipoArma>& LTpcnTipoArma()
{
    static const ListaPcn<TpcnTipoArma> l{{"0", "1"},
        {TpcnTipoArma::taUsoPermitido, TpcnTipoArma::taUsoRestrito}};
    return l;
}
QString tpArmaToStr(TpcnTipoArma valor) { return LTpcnTipoArma().Escreve(valor); }
TpcnTipoArma StrTotpArma(bool& ok, const QString& texto) { return LTpcnTipoArma().Le(ok, texto); }

static const ListaPcn<TpcnModalidadeFrete>& LTpcnModalidadeFrete()
{
    // The codes run from "0" to "4" and then jump to "9", which sits at index 5. Both label tables
    // in ModalidadeFreteToDescStr use this order.
    static const ListaPcn<TpcnModalidadeFrete> l{{"0", "1", "2", "3", "4", "9"},
        {TpcnModalidadeFrete::mfContaEmitente, TpcnModalidadeFrete::mfContaDestinatario, TpcnModalidadeFrete::mfContaTerceiros, TpcnModalidadeFrete::mfProprioRemetente, TpcnModalidadeFrete::mfProprioDestinatario, TpcnModalidadeFrete::mfSemFrete}};
    return l;
}
QString ModalidadeFreteToStr(TpcnModalidadeFrete valor) { return LTpcnModalidadeFrete().Escreve(valor); }
TpcnModalidadeFrete StrToModalidadeFrete(bool& ok, const QString& texto) { return LTpcnModalidadeFrete().Le(ok, texto); }

static const ListaPcn<TtpAutor>& LTtpAutor()
{
    // There is no "4" or "7", and "9" stands before "8". The value list has the same swap, with
    // tpAutor9 sixth and tpAutor8 seventh, so both lists must be changed together.
    static const ListaPcn<TtpAutor> l{{"1", "2", "3", "5", "6", "9", "8"},
        {TtpAutor::tpAutor1, TtpAutor::tpAutor2, TtpAutor::tpAutor3, TtpAutor::tpAutor5, TtpAutor::tpAutor6, TtpAutor::tpAutor9, TtpAutor::tpAutor8}};
    return l;
}
QString tpAutorToStr(TtpAutor valor) { return LTtpAutor().Escreve(valor); }
TtpAutor StrTotpAutor(bool& ok, const QString& texto) { return LTtpAutor().Le(ok, texto); }

static const ListaPcn<TAutorizacao>& LTAutorizacao()
{
    static const ListaPcn<TAutorizacao> l{{"0", "1", ""},
        {TAutorizacao::taNaoPermite, TAutorizacao::taPermite, TAutorizacao::taNaoInformar}};
    return l;
}
QString AutorizacaoToStr(TAutorizacao valor) { return LTAutorizacao().Escreve(valor); }
TAutorizacao StrToAutorizacao(bool& ok, const QString& texto) { return LTAutorizacao().Le(ok, texto); }

static const ListaPcn<TtpMotivo>& LTtpMotivo()
{
    static const ListaPcn<TtpMotivo> l{{"1", "2", "3", "4"},
        {TtpMotivo::tmNaoEncontrado, TtpMotivo::tmRecusa, TtpMotivo::tmInexistente, TtpMotivo::tmOutro}};
    return l;
}
QString tpMotivoToStr(TtpMotivo valor) { return LTtpMotivo().Escreve(valor); }
TtpMotivo StrTotpMotivo(bool& ok, const QString& texto) { return LTtpMotivo().Le(ok, texto); }

static const ListaPcn<TindOp>& LTindOp()
{
    static const ListaPcn<TindOp> l{{"1", "2", "3"},
        {TindOp::indOp1, TindOp::indOp2, TindOp::indOp3}};
    return l;
}
QString indOpToStr(TindOp valor) { return LTindOp().Escreve(valor); }
TindOp StrToindOp(bool& ok, const QString& texto) { return LTindOp().Le(ok, texto); }

static const ListaPcn<TtPag>& LTtPag()
{
    // The order is not numeric: "99" is the eighteenth code and "20" follows it as the nineteenth,
    // while "91" stands between "22" and "23". kTPagDesc lists its labels in exactly this order,
    // so a new payment code has to be added at the same position in the codes, the values and the
    // labels.
    static const ListaPcn<TtPag> l{{"01", "02", "03", "04", "05", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "90", "98", "99", "20", "21", "22", "91", "23", "24"},
        {TtPag::tPag01, TtPag::tPag02, TtPag::tPag03, TtPag::tPag04, TtPag::tPag05, TtPag::tPag10, TtPag::tPag11, TtPag::tPag12, TtPag::tPag13, TtPag::tPag14, TtPag::tPag15, TtPag::tPag16, TtPag::tPag17, TtPag::tPag18, TtPag::tPag19, TtPag::tPag90, TtPag::tPag98, TtPag::tPag99, TtPag::tPag20, TtPag::tPag21, TtPag::tPag22, TtPag::tPag91, TtPag::tPag23, TtPag::tPag24}};
    return l;
}
QString tPagToStr(TtPag valor) { return LTtPag().Escreve(valor); }
TtPag StrTotPag(bool& ok, const QString& texto) { return LTtPag().Le(ok, texto); }

static const ListaPcn<TtBand>& LTtBand()
{
    // The codes "01" to "27" take indexes 0 to 26 and "99" takes index 27, which matches the 28
    // labels of kTBandDesc. The last value, tBandNenhum, has an entry here but no label there.
    static const ListaPcn<TtBand> l{{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "99", ""},
        {TtBand::tBand01, TtBand::tBand02, TtBand::tBand03, TtBand::tBand04, TtBand::tBand05, TtBand::tBand06, TtBand::tBand07, TtBand::tBand08, TtBand::tBand09, TtBand::tBand10, TtBand::tBand11, TtBand::tBand12, TtBand::tBand13, TtBand::tBand14, TtBand::tBand15, TtBand::tBand16, TtBand::tBand17, TtBand::tBand18, TtBand::tBand19, TtBand::tBand20, TtBand::tBand21, TtBand::tBand22, TtBand::tBand23, TtBand::tBand24, TtBand::tBand25, TtBand::tBand26, TtBand::tBand27, TtBand::tBand99, TtBand::tBandNenhum}};
    return l;
}
QString tBandToStr(TtBand valor) { return LTtBand().Escreve(valor); }
TtBand StrTotBand(bool& ok, const QString& texto) { return LTtBand().Le(ok, texto); }

namespace {

// Looked up by position, in both directions, by IndicadorPagamentoToStr and
// StrToIndicadorPagamento. LIndicadorPagamento holds the same codes in the same order for the
// other writer, so a change to one table must be made in the other or the two writers will
// disagree.
const char* const kIndicadorPagamento[] = {"0", "1", "2", ""};
// The first slot is not a numbered code, which puts each numbered code at the index equal to its
// number: "1" at index 1, up to "7" at index 7. Removing that slot would shift the whole table by
// one.
const char* const kTpGuia[] = {"", "1", "2", "3", "4", "5", "6", "7"};
// Laid out like kTpGuia, with the first slot reserved so that "01" is at index 1 and "06" at index
// 6. The codes here have two digits, so "1" is not an entry.
const char* const kTpNFCredito[] = {"", "01", "02", "03", "04", "05", "06"};

const ListaPcn<TpcnIndicadorPagamento>& LIndicadorPagamento()
{
    static const ListaPcn<TpcnIndicadorPagamento> l{{"0", "1", "2", ""},
        {TpcnIndicadorPagamento::ipVista, TpcnIndicadorPagamento::ipPrazo, TpcnIndicadorPagamento::ipOutras, TpcnIndicadorPagamento::ipNenhum}};
    return l;
}

// crt3 tem dois códigos: o vazio e "3" (o escritor dá o último, "3").
const ListaPcn<TCRT>& LCRT()
{
    // Five codes serve four values, so crt3 is repeated to keep both lists the same length and "4"
    // paired with crt4. The two crt3 entries must stay in this order, because the writer uses the
    // later one; swapping them would change what is written for crt3.
    static const ListaPcn<TCRT> l{{"1", "2", "", "3", "4"},
        {TCRT::crt1, TCRT::crt2, TCRT::crt3, TCRT::crt3, TCRT::crt4}};
    return l;
}

const ListaPcn<TpcnModeloDF>& LModeloDF()
{
    static const ListaPcn<TpcnModeloDF> l{{"55", "65"}, {TpcnModeloDF::moNFe, TpcnModeloDF::moNFCe}};
    return l;
}

const ListaPcn<TpcnVersaoDF>& LVersaoDF()
{
    // The codes keep two decimals: ve310 is "3.10" here, while VersaoDFToDbl gives the number 3.1.
    // The text form and the numeric form are maintained separately, so a new version has to be
    // added in both places and to the thresholds of DblToVersaoDF.
    static const ListaPcn<TpcnVersaoDF> l{{"2.00", "3.00", "3.10", "4.00"},
        {TpcnVersaoDF::ve200, TpcnVersaoDF::ve300, TpcnVersaoDF::ve310, TpcnVersaoDF::ve400}};
    return l;
}

const ListaPcn<TLayOut>& LLayOut()
{
    using enum TLayOut;
    // Several layouts share one service name: LayNFeCCe, LayNFeEvento and LayNFeEventoAN all have
    // "RecepcaoEvento". Writing works for each of them, but reading that name back can't tell
    // which of the three was meant, so a layout doesn't survive a round trip through its service
    // name. Code that needs the exact layout has to keep the TLayOut value.
    static const ListaPcn<TLayOut> l{
        {"NfeRecepcao", "NfeRetRecepcao", "NfeCancelamento", "NfeInutilizacao", "NfeConsultaProtocolo",
            "NfeStatusServico", "NfeConsultaCadastro", "RecepcaoEvento", "RecepcaoEvento", "RecepcaoEvento",
            "NfeConsultaDest", "NfeDownloadNF", "NfeAutorizacao", "NfeRetAutorizacao", "AdministrarCSCNFCe",
            "NFeDistribuicaoDFe", "EventoEPEC", "", "", ""},
        {LayNfeRecepcao, LayNfeRetRecepcao, LayNfeCancelamento, LayNfeInutilizacao, LayNfeConsulta,
            LayNfeStatusServico, LayNfeCadastro, LayNFeCCe, LayNFeEvento, LayNFeEventoAN, LayNFeConsNFeDest,
            LayNFeDownloadNFe, LayNfeAutorizacao, LayNfeRetAutorizacao, LayAdministrarCSCNFCe, LayDistDFeInt,
            LayNFCeEPEC, LayNFeURLQRCode, LayURLConsultaNFe, LayURLConsultaNFCe}};
    return l;
}

const ListaPcn<TDoxTipoEvento>& LEventosNFe()
{
    // The codes are grouped neither by number nor by kind, and the values below follow the same
    // order, one per line, so count positions when you insert: "110180" is the nineteenth code and
    // teComprEntrega the nineteenth value. An event that has its own schema also needs a case in
    // SchemaEventoToStr, which repeats the code with an "e" in front.
    static const ListaPcn<TDoxTipoEvento> l{{"-99999", "110110", "110111", "110112", "110140", "111500", "111501", "111502", "111503", "210200", "210210", "210220", "210240", "610600", "610614", "790700", "990900", "990910", "110180", "610554", "610510", "610615", "610610", "110130", "110131", "110150", "610130", "610131", "610601", "110192", "110193", "610514", "610500", "110750", "110751", "510630", "110001", "112110", "112120", "112130", "112140", "211110", "211120", "211124", "211128", "211130", "211140", "211150", "212110", "212120", "112150"},
        {TDoxTipoEvento::teNaoMapeado,
        TDoxTipoEvento::teCCe,
        TDoxTipoEvento::teCancelamento,
        TDoxTipoEvento::teCancSubst,
        TDoxTipoEvento::teEPECNFe,
        TDoxTipoEvento::tePedProrrog1,
        TDoxTipoEvento::tePedProrrog2,
        TDoxTipoEvento::teCanPedProrrog1,
        TDoxTipoEvento::teCanPedProrrog2,
        TDoxTipoEvento::teManifDestConfirmacao,
        TDoxTipoEvento::teManifDestCiencia,
        TDoxTipoEvento::teManifDestDesconhecimento,
        TDoxTipoEvento::teManifDestOperNaoRealizada,
        TDoxTipoEvento::teRegistroCTe,
        TDoxTipoEvento::teMDFeAutorizadoComCTe,
        TDoxTipoEvento::teAverbacaoExportacao,
        TDoxTipoEvento::teVistoriaSuframa,
        TDoxTipoEvento::teConfInternalizacao,
        TDoxTipoEvento::teComprEntrega,
        TDoxTipoEvento::teRegPasAutMDFeComCte,
        TDoxTipoEvento::teRegPasNfeProMDFe,
        TDoxTipoEvento::teCancelamentoMDFeAutComCTe,
        TDoxTipoEvento::teMDFeAutorizado,
        TDoxTipoEvento::teComprEntregaNFe,
        TDoxTipoEvento::teCancComprEntregaNFe,
        TDoxTipoEvento::teAtorInteressadoNFe,
        TDoxTipoEvento::teComprEntregaCTe,
        TDoxTipoEvento::teCancComprEntregaCTe,
        TDoxTipoEvento::teCTeCancelado,
        TDoxTipoEvento::teInsucessoEntregaNFe,
        TDoxTipoEvento::teCancInsucessoEntregaNFe,
        TDoxTipoEvento::teRegPasNfeProMDFeCte,
        TDoxTipoEvento::teRegistroPassagemNFe,
        TDoxTipoEvento::teConcFinanceira,
        TDoxTipoEvento::teCancConcFinanceira,
        TDoxTipoEvento::teRegistroPassagemMDFe,
        TDoxTipoEvento::teCancGenerico,
        TDoxTipoEvento::tePagIntegLibCredPresAdq,
        TDoxTipoEvento::teImporALCZFM,
        TDoxTipoEvento::tePerecPerdaRouboFurtoTranspContratFornec,
        TDoxTipoEvento::teFornecNaoRealizPagAntec,
        TDoxTipoEvento::teSolicApropCredPres,
        TDoxTipoEvento::teDestItemConsPessoal,
        TDoxTipoEvento::tePerecPerdaRouboFurtoTranspContratAqu,
        TDoxTipoEvento::teAceiteDebitoApuracaoNotaCredito,
        TDoxTipoEvento::teImobilizacaoItem,
        TDoxTipoEvento::teSolicApropCredCombustivel,
        TDoxTipoEvento::teSolicApropCredBensServicos,
        TDoxTipoEvento::teManifPedTransfCredIBSSucessao,
        TDoxTipoEvento::teManifPedTransfCredCBSSucessao,
        TDoxTipoEvento::teAtualizacaoDataPrevisaoEntrega}};
    return l;
}

// DOX_SCHEMAS_NFE applies the macro to each schema name, and the # operator turns the name into
// text. The table therefore follows the names and the order of that list, and it matches
// TSchemaNFe by position only while the enumeration has the same order. The macro is undefined
// straight afterwards so that it can't leak into later code.
const char* const kSchemasNFe[] = {
#define DOX_SCHNFE_NOME(nome) #nome,
    DOX_SCHEMAS_NFE(DOX_SCHNFE_NOME)
#undef DOX_SCHNFE_NOME
};

// One label for each entry of LTtPag, in that list's order and not by code number. For example,
// "90" is the sixteenth code and "Sem Pagamento" the sixteenth label; "Outro", for "99", is
// eighteenth and comes before the label for "20".
const char* const kTPagDesc[] = {
    "Dinheiro",
    "Cheque",
    "Cartão de Crédito",
    "Cartão de Débito",
    "Cartão da Loja (Private Label)",
    "Vale Alimentação",
    "Vale Refeição",
    "Vale Presente",
    "Vale Combustível",
    "Duplicata Mercantil",
    "Boleto Bancário",
    "Deposito Bancário",
    "PIX - Dinâmico",
    "Transferência Bancária",
    "Programa Fidelidade",
    "Sem Pagamento",
    "Regime Especial NFF",
    "Outro",
    "PIX - Estático",
    "Crédito em Loja",
    "Falha de hardware do sistema emissor",
    "Pagamento Posterior",
    "PIX - Automatico",
    "TEF - Book Transfer"};

// Follows the order of the codes in LTtBand. The last label, "Outros", is at index 27 and belongs
// to code "99", so a new numbered code must be inserted before it, here and in the list alike.
const char* const kTBandDesc[] = {
    "Visa",
    "MasterCard",
    "AmericanExpress",
    "Sorocred",
    "Diners Club",
    "Elo",
    "Hipercard",
    "Aura",
    "Cabal",
    "Alelo",
    "BanesCard",
    "CalCard",
    "Credz",
    "Discover",
    "GoodCard",
    "GreenCard",
    "Hiper",
    "JcB",
    "Mais",
    "MaxVan",
    "Policard",
    "RedeCompras",
    "Sodexo",
    "ValeCard",
    "Verocheque",
    "VR",
    "Ticket",
    "Outros"};

// Registro do conversor de eventos da NF-e ao carregar o programa.
const bool kRegistrado = [] {
    // Runs during static initialisation, before main, so the registry behind
    // RegistrarConversorEvento must already be usable then; C++ doesn't fix the initialisation
    // order between source files. The constant carries no information: it exists so that the call
    // can sit in an initialiser. Only the address of StrToTpEvento is handed over, and its event
    // list is built when the reader is first called.
    RegistrarConversorEventoNFe();
    return true;
}();

} // namespace

QString IndicadorPagamentoToStr(TpcnIndicadorPagamento valor) { return PorIndice(valor, kIndicadorPagamento); }
QString IndicadorPagamentoToStrPcn(TpcnIndicadorPagamento valor) { return LIndicadorPagamento().Escreve(valor); }
// Unlike most readers here, this one has no ok argument, so the caller can't learn of an unknown
// code from a flag. StrTotpGuia and StrTotpNFCredito have the same form, and all three pass the
// type name along with the table.
TpcnIndicadorPagamento StrToIndicadorPagamento(const QString& texto)
{
    return LeExatoOuLanca<TpcnIndicadorPagamento>(texto, kIndicadorPagamento, "TpcnIndicadorPagamento");
}

QString CRTToStr(TCRT valor) { return LCRT().Escreve(valor); }
TCRT StrToCRT(bool& ok, const QString& texto) { return LCRT().Le(ok, texto); }

QString tpGuiaToStr(TtpGuia valor) { return PorIndice(valor, kTpGuia); }
TtpGuia StrTotpGuia(const QString& texto) { return LeExatoOuLanca<TtpGuia>(texto, kTpGuia, "TtpGuia"); }
QString tpNFCreditoToStr(TtpNFCredito valor) { return PorIndice(valor, kTpNFCredito); }
TtpNFCredito StrTotpNFCredito(const QString& texto)
{
    return LeExatoOuLanca<TtpNFCredito>(texto, kTpNFCredito, "TtpNFCredito");
}

QString ModeloDFToStr(TpcnModeloDF valor) { return LModeloDF().Escreve(valor); }
TpcnModeloDF StrToModeloDF(bool& ok, const QString& texto) { return LModeloDF().Le(ok, texto); }
QString ModeloDFToPrefixo(TpcnModeloDF valor)
{
    // Every value other than moNFCe gives "NFe". A further model would silently get that prefix
    // unless it is handled here.
    return valor == TpcnModeloDF::moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

QString VersaoDFToStr(TpcnVersaoDF valor) { return LVersaoDF().Escreve(valor); }

double VersaoDFToDbl(TpcnVersaoDF valor)
{
    // With no default case, compilers that check switches over enumerations can warn when a new
    // version is missing here. The 0 after the switch is reached only by a value that is none of
    // the four enumerators.
    switch (valor) {
    case TpcnVersaoDF::ve200: return 2.0;
    case TpcnVersaoDF::ve300: return 3.0;
    case TpcnVersaoDF::ve310: return 3.1;
    case TpcnVersaoDF::ve400: return 4.0;
    }
    return 0;
}

// Picks the version by range rather than by exact match, so any number gives a version and ok is
// true for all of them: 2.5 gives ve200, 3.05 gives ve300, 3.5 gives ve310 and 7 gives ve400.
// Callers who must reject unknown versions can't rely on ok for that, since it turns false only
// for NaN.
TpcnVersaoDF DblToVersaoDF(bool& ok, double versao)
{
    // NaN has to be caught first. Each comparison with it is false, so it would pass all three
    // tests below and come out as ve400 with ok true.
    if (std::isnan(versao)) {
        ok = false;
        return TpcnVersaoDF::ve310;
    }
    ok = true;
    // Comparação com tolerância: 3.1 lido de texto pode vir como 3.0999999...
    constexpr double eps = 1e-9;
    // The tests must run from the lowest limit to the highest, because each relies on the earlier
    // ones having failed. Subtracting eps moves each limit slightly down: 2.9999999999 is not
    // below 2.999999999, so it counts as 3.0 and gives ve300.
    if (versao < 3 - eps)
        return TpcnVersaoDF::ve200;
    // The limit is 3.099999999, so 3.0999999999 is not below it and goes on to ve310, just as 3.1
    // does. Without the tolerance it would be taken for version 3.00.
    if (versao < 3.1 - eps)
        return TpcnVersaoDF::ve300;
    if (versao < 4 - eps)
        return TpcnVersaoDF::ve310;
    return TpcnVersaoDF::ve400;
}

QString LayOutToServico(TLayOut valor) { return LLayOut().Escreve(valor); }
TLayOut ServicoToLayOut(bool& ok, const QString& texto) { return LLayOut().Le(ok, texto); }

// Several layouts lead to the same schema: both sending layouts give schNfe and the three event
// layouts give schenvEvento, so the layout can't be recovered from the result. There is no default
// case, which lets a compiler point out a layout that was added to the enumeration but not here.
TSchemaNFe LayOutToSchema(TLayOut valor)
{
    using enum TLayOut;
    switch (valor) {
    case LayNfeRecepcao:
    case LayNfeAutorizacao: return TSchemaNFe::schNfe;
    case LayNfeRetRecepcao: return TSchemaNFe::schconsReciNFe;
    case LayNfeCancelamento: return TSchemaNFe::schcancNFe;
    case LayNfeInutilizacao: return TSchemaNFe::schInutNFe;
    case LayNfeConsulta: return TSchemaNFe::schconsSitNFe;
    case LayNfeStatusServico: return TSchemaNFe::schconsStatServ;
    case LayNfeCadastro: return TSchemaNFe::schconsCad;
    case LayNFeCCe:
    case LayNFeEvento:
    case LayNFeEventoAN: return TSchemaNFe::schenvEvento;
    case LayNFeConsNFeDest: return TSchemaNFe::schconsNFeDest;
    case LayNFeDownloadNFe: return TSchemaNFe::schdownloadNFe;
    case LayNfeRetAutorizacao: return TSchemaNFe::schretEnviNFe;
    case LayAdministrarCSCNFCe: return TSchemaNFe::schadmCscNFCe;
    case LayDistDFeInt: return TSchemaNFe::schdistDFeInt;
    case LayNFCeEPEC: return TSchemaNFe::scheventoEPEC;
    // These three layouts are web addresses rather than messages with a schema. They are listed
    // explicitly so that the switch stays complete, and they leave it to return schErro.
    case LayNFeURLQRCode:
    case LayURLConsultaNFe:
    case LayURLConsultaNFCe: break;
    }
    return TSchemaNFe::schErro;
}

QString SchemaNFeToStr(TSchemaNFe valor)
{
    // Drops the first three characters, the "sch" that starts the schema names, so schNfe becomes
    // "Nfe". A name added without that prefix would lose three significant letters.
    return PorIndice(valor, kSchemasNFe).mid(3);
}

// Gives the event code with an "e" in front, as in "e110110" for schEnvCCe, whose event teCCe has
// code "110110" in LEventosNFe. The codes are written out again here rather than taken from that
// list, so both places must agree.
QString SchemaEventoToStr(TSchemaNFe valor)
{
    switch (valor) {
    case TSchemaNFe::schCancGenerico: return QStringLiteral("e110001");
    case TSchemaNFe::schEnvCCe: return QStringLiteral("e110110");
    // schcancNFe is also what LayOutToSchema returns for LayNfeCancelamento, so the same schema
    // value serves the cancellation layout and the cancellation event.
    case TSchemaNFe::schcancNFe: return QStringLiteral("e110111");
    case TSchemaNFe::schCancSubst: return QStringLiteral("e110112");
    case TSchemaNFe::schEnvEPEC: return QStringLiteral("e110140");
    case TSchemaNFe::schPedProrrog1: return QStringLiteral("e111500");
    case TSchemaNFe::schPedProrrog2: return QStringLiteral("e111501");
    case TSchemaNFe::schCanPedProrrog1: return QStringLiteral("e111502");
    case TSchemaNFe::schCanPedProrrog2: return QStringLiteral("e111503");
    case TSchemaNFe::schManifDestConfirmacao: return QStringLiteral("e210200");
    case TSchemaNFe::schManifDestCiencia: return QStringLiteral("e210210");
    case TSchemaNFe::schManifDestDesconhecimento: return QStringLiteral("e210220");
    case TSchemaNFe::schManifDestOperNaoRealizada: return QStringLiteral("e210240");
    case TSchemaNFe::schCompEntrega: return QStringLiteral("e110130");
    case TSchemaNFe::schCancCompEntrega: return QStringLiteral("e110131");
    case TSchemaNFe::schAtorInteressadoNFe: return QStringLiteral("e110150");
    case TSchemaNFe::schInsucessoEntregaNFe: return QStringLiteral("e110192");
    case TSchemaNFe::schCancInsucessoEntregaNFe: return QStringLiteral("e110193");
    case TSchemaNFe::schConcFinanceira: return QStringLiteral("e110750");
    case TSchemaNFe::schCancConcFinanceira: return QStringLiteral("e110751");
    case TSchemaNFe::schPagIntegLibCredPresAdq: return QStringLiteral("e112110");
    case TSchemaNFe::schImporALCZFM: return QStringLiteral("e112120");
    case TSchemaNFe::schPerecPerdaRouboFurtoTranspContratFornec: return QStringLiteral("e112130");
    case TSchemaNFe::schFornecNaoRealizPagAntec: return QStringLiteral("e112140");
    case TSchemaNFe::schSolicApropCredPres: return QStringLiteral("e211110");
    case TSchemaNFe::schDestItemConsPessoal: return QStringLiteral("e211120");
    case TSchemaNFe::schPerecPerdaRouboFurtoTranspContratAqu: return QStringLiteral("e211124");
    case TSchemaNFe::schAceiteDebitoApuracaoNotaCredito: return QStringLiteral("e211128");
    case TSchemaNFe::schImobilizacaoItem: return QStringLiteral("e211130");
    case TSchemaNFe::schSolicApropCredCombustivel: return QStringLiteral("e211140");
    case TSchemaNFe::schSolicApropCredBensServicos: return QStringLiteral("e211150");
    case TSchemaNFe::schManifPedTransfCredIBSSucessao: return QStringLiteral("e212110");
    case TSchemaNFe::schManifPedTransfCredCBSSucessao: return QStringLiteral("e212120");
    case TSchemaNFe::schAtualizacaoDataPrevisaoEntrega: return QStringLiteral("e112150");
    // Schemas that don't belong to one specific event end up here and give a null QString. This
    // includes schenvEvento, which LayOutToSchema returns for the event layouts: it doesn't say
    // which event is being sent, so the caller needs the specific schema value to get a code.
    default: break;
    }
    return QString();
}

double VersaoQrCodeToDbl(TpcnVersaoQrCode valor)
{
    // The result is simply the enumerator's integer value, so it is a whole number, and
    // renumbering TpcnVersaoQrCode would change what this returns.
    return double(int(valor));
}

TDoxTipoEvento StrToTpEvento(bool& ok, const QString& texto)
{
    const TDoxTipoEvento e = LEventosNFe().Le(ok, texto);
    // On failure the value from Le is discarded and replaced by teNaoMapeado, so callers get a
    // defined value even if they ignore ok. The value alone doesn't prove a failure, though:
    // teNaoMapeado has its own code in the list, "-99999", so only ok tells the two cases apart.
    return ok ? e : TDoxTipoEvento::teNaoMapeado;
}

void RegistrarConversorEventoNFe()
{
    // Passes the address of StrToTpEvento, so that function must keep the signature the registry
    // expects: the ok flag first, then the text, with a TDoxTipoEvento as the result.
    RegistrarConversorEvento(&StrToTpEvento, QStringLiteral("NFe"));
}

// ---------------------------------------------------------------------------
// Textos de impressão

QString tPagToDescStr(TtPag valor, const QString& xPag)
{
    // The free text replaces the label only for tPag99; with any other payment type xPag is
    // ignored. If it is empty, tPag99 falls back to its table label, "Outro". A text of blanks
    // alone is not empty and would be returned as it stands.
    if (valor == TtPag::tPag99 && !xPag.isEmpty())
        return xPag;
    return PorIndice(valor, kTPagDesc);
}

QString tBandToDescStr(TtBand valor)
{
    // tBandNenhum (255) e valores fora das 28 bandeiras: texto vazio.
    return PorIndice(valor, kTBandDesc);
}

QString indProcToDescStr(TindProc valor)
{
    // Indexed by position, not by code: "OUTROS" is at index 5 although its code in LTindProc is
    // "9".
    static const char* const d[] = {"SEFAZ", "JUSTIÇA FEDERAL", "JUSTIÇA ESTADUAL", "SECEX / RFB", "CONFAZ", "OUTROS"};
    return PorIndice(valor, d);
}

QString ModalidadeFreteToDescStr(TpcnModalidadeFrete valor, TpcnVersaoDF versao)
{
    // The two tables differ only in their first two labels: index 0 is EMITENTE or REMETENTE, and
    // index 1 is DEST/REM or DESTINATARIO. The other four texts are repeated and should be changed
    // in both. Index 5 holds the label for code "9".
    static const char* const antigo[] = {"0 - EMITENTE", "1 - DEST/REM", "2 - TERCEIROS", "3 - PROP/REMT",
        "4 - PROP/DEST", "9 - SEM FRETE"};
    static const char* const v400[] = {"0 - REMETENTE", "1 - DESTINATARIO", "2 - TERCEIROS", "3 - PROP/REMT",
        "4 - PROP/DEST", "9 - SEM FRETE"};
    // Only ve400 selects the newer labels; every other version, including one added later, gets
    // the older table.
    return versao == TpcnVersaoDF::ve400 ? PorIndice(valor, v400) : PorIndice(valor, antigo);
}

QString TipoOperacaoToDescStr(TpcnTipoOperacao valor)
{
    // The digit in each label is the code, not the index: "1-VENDA CONCESSIONÁRIA" is at index 0
    // and "0-OUTROS" at index 3, as in LTpcnTipoOperacao.
    static const char* const d[] = {"1-VENDA CONCESSIONÁRIA", "2-FAT. DIRETO CONS. FINAL", "3-VENDA DIRETA", "0-OUTROS"};
    return PorIndice(valor, d);
}

QString CondicaoVeiculoToDescStr(TpcnCondicaoVeiculo valor)
{
    static const char* const d[] = {"1-ACABADO", "2-INACABADO", "3-SEMI-ACABADO"};
    return PorIndice(valor, d);
}

QString TipoArmaToDescStr(TpcnTipoArma valor)
{
    static const char* const d[] = {"0-USO PERMITIDO", "1-USO RESTRITO"};
    return PorIndice(valor, d);
}

QString RestricaoVeiculoToDescStr(int valor)
{
    // The value is a plain integer and the codes jump from 4 to 9, so a switch is used instead of
    // a table. The values 5 to 8, negative numbers and anything above 9 take the fallback after
    // it, which keeps the number in the text.
    switch (valor) {
    case 0: return QStringLiteral("0-NÃO HÁ");
    case 1: return QStringLiteral("1-ALIENAÇÃO FIDUCIÁRIA");
    case 2: return QStringLiteral("2-RESERVA DE DOMICÍLIO");
    case 3: return QStringLiteral("3-RESERVA DE DOMÍNIO");
    case 4: return QStringLiteral("4-PENHOR DE VEÍCULOS");
    case 9: return QStringLiteral("9-OUTRAS");
    }
    return QString::number(valor) + QStringLiteral("NÃO DEFINIDO");
}

namespace {
// Texto lido como número inteiro; 0 quando não é um.
int InteiroOuZero(const QString& texto)
{
    bool ok = false;
    // toInt reads base 10, so leading zeros do no harm: "08" gives 8. Text with letters, empty
    // text and numbers too large for an int all set ok to false and give 0. The callers' tables
    // start at 1, so 0 always leads them to their fallback, and a genuine "0" is treated the same
    // way.
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}
} // namespace

QString CorDenatranToDescStr(const QString& valor)
{
    static const char* const d[] = {"01-AMARELO", "02-AZUL", "03-BEGE", "04-BRANCA", "05-CINZA", "06-DOURADA",
        "07-GRENÁ", "08-LARANJA", "09-MARROM", "10-PRATA", "11-PRETA", "12-ROSA", "13-ROXA", "14-VERDE",
        "15-VERMELHA", "16-FANTASIA"};
    const int n = InteiroOuZero(valor);
    // The codes start at 1 and the array at 0, hence n - 1: "4" and "04" both give n = 4 and d[3],
    // "04-BRANCA". The limit 16 is the number of labels and must grow with the table, or a new
    // label would never be reached. fromUtf8 is needed because the labels contain accented
    // letters.
    if (n >= 1 && n <= 16)
        return QString::fromUtf8(d[n - 1]);
    // Uses the text as received, not the parsed number, so an unreadable code still shows up in
    // the printout.
    return valor + QStringLiteral("NÃO DEFINIDA");
}

// The comparison is exact and case-sensitive: "r" or "R " with a trailing blank gives the
// fallback. That fallback doesn't include the received text, unlike those for colour and fuel.
QString VinToDescStr(const QString& valor)
{
    if (valor == QLatin1String("R"))
        return QStringLiteral("R-REMARCADO");
    if (valor == QLatin1String("N"))
        return QStringLiteral("N-NORMAL");
    return QStringLiteral("NÃO DEFINIDA");
}

QString EspecieVeiculoToDescStr(int valor)
{
    static const char* const d[] = {"01-PASSAGEIRO", "02-CARGA", "03-MISTO", "04-CORRIDA", "05-TRAÇÃO",
        "06-ESPECIAL", "07-COLEÇÃO"};
    // The range test protects the array access, because valor is a plain int and 0 or 8 would read
    // outside the seven labels. For example, 3 gives d[2], "03-MISTO". The limit has to follow the
    // size of the table.
    if (valor >= 1 && valor <= 7)
        return QString::fromUtf8(d[valor - 1]);
    return QString::number(valor) + QStringLiteral("NÃO DEFINIDA");
}

QString TipoVeiculoToDescStr(int valor)
{
    static const char* const d[] = {"01-BICICLETA", "02-CICLOMOTOR", "03-MOTONETA", "04-MOTOCICLETA",
        "05-TRICICLO", "06-AUTOMÓVEL", "07-MICROONIBUS", "08-ONIBUS", "09-BONDE", "10-REBOQUE",
        "11-SEMI-REBOQUE", "12-CHARRETE", "13-CAMIONETA", "14-CAMINHÃO", "15-CARROÇA", "16-CARRO DE MÃO",
        "17-CAMINHÃO TRATOR", "18-TRATOR DE RODAS", "19-TRATOR DE ESTEIRAS", "20-TRATOR MISTO",
        "21-QUADRICICLO", "22-CHASSI/PLATAFORMA", "23-CAMINHONETE", "24-SIDE-CAR", "25-UTILITÁRIO",
        "26-MOTOR-CASA"};
    // Same scheme as EspecieVeiculoToDescStr, with 26 labels: 14 gives d[13], "14-CAMINHÃO", while
    // 0 and 27 take the fallback. The labels carry their own number, so one inserted in the middle
    // would no longer match the index.
    if (valor >= 1 && valor <= 26)
        return QString::fromUtf8(d[valor - 1]);
    return QString::number(valor) + QStringLiteral("NÃO DEFINIDO");
}

QString CombustivelToDescStr(const QString& valor)
{
    static const char* const d[] = {"01-ÁLCOOL", "02-GASOLINA", "03-DIESEL", "04-GASOGÊNIO", "05-GÁS METANO",
        "06-ELETRICO/F INTERNA", "07-ELETRICO/F EXTERNA", "08-GASOLINA/GNC", "09-ÁLCOOL/GNC",
        "10-DIESEL / GNC", "11-VIDE CAMPO OBSERVAÇÃO", "12-ÁLCOOL/GNV", "13-GASOLINA/GNV", "14-DIESEL/GNV",
        "15-GÁS NATURAL VEICULAR", "16-ÁLCOOL/GASOLINA", "17-GASOLINA/ÁLCOOL/GNV", "18-GASOLINA/ELÉTRICO",
        "19-GASOLINA/ÁLCOOL/ELÉTRICO", "20-GÁS/NATURAL/LIQUEFEITO", "21-DIESEL/ELÉTRICO", "22-HÍBRIDO",
        "23-HÍBRIDO PLUG-IN", "24-ELÉTRICO", "25-CÉLULA COMBUSTÍVEL", "26-HÍBRIDO/GÁS NATURAL VEICULAR",
        "27-ETANOL/ELÉTRICO"};
    // The code arrives as text and is compared as a number, so "2" and "02" both select d[1],
    // "02-GASOLINA". Text that isn't a number becomes 0, fails the range test below and is printed
    // as received with the fallback wording.
    const int n = InteiroOuZero(valor);
    if (n >= 1 && n <= 27)
        return QString::fromUtf8(d[n - 1]);
    return valor + QStringLiteral("NÃO DEFINIDO");
}
