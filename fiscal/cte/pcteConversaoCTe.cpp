/*
 * Translates CT-e enumerations to and from their layout codes, and gives the printed texts,
 * service names and schema names tied to them. Most pairs go through a function-local ListaPcn
 * table, where Escreve turns a value into a code and Le turns a text into a value and sets ok.
 * Printed texts and three small code sets sit in plain arrays indexed by the enumeration's
 * ordinal, so their order has to follow the enum in the header. Loading the program also registers
 * StrToTpEventoCTe as the event converter for "CTe". The tables are not changed after they are
 * built.
 */
#include "fiscal/cte/pcteConversaoCTe.h"

namespace cte {

namespace {

// Textos de impressão na ordem dos valores; "" fora da tabela.
template <typename E, size_t N>
QString Descricao(E valor, const char* const (&textos)[N])
{
    // The enum value itself is the index, so the array needs one text per enumerator, in
    // declaration order.
    return PorIndice(valor, textos);
}

// Tabelas de códigos (escrita e leitura com as buscas paralelas).
#define CTE_LISTA(Tipo, Func, ...)                          \
    const ListaPcn<Tipo>& Func()                            \
    {                                                       \
        using enum Tipo;                                    \
        static const ListaPcn<Tipo> l{__VA_ARGS__};         \
        return l;                                           \
    }

// In each table the code at position i belongs to the value at position i, so both lists must grow
// together. In LTipoServico the sixth code is "6" and pairs with tsTranspPessoas, because there is
// no "5". The first entry is also what a failed read returns. The braces are passed as variadic
// arguments because the preprocessor splits them at their commas and __VA_ARGS__ joins them again.
CTE_LISTA(TpcteTipoCTe, LTipoCTe, {"0", "1", "2", "3", "4", "5", "6"},
    {tcNormal, tcComplemento, tcAnulacao, tcSubstituto, tcGTVe, tcCTeSimp, tcSubstCTeSimpl})
CTE_LISTA(TpcteFormaPagamento, LFormaPagamento, {"0", "1", "2"}, {fpPago, fpAPagar, fpOutros})
CTE_LISTA(TpcteTipoServico, LTipoServico, {"0", "1", "2", "3", "4", "6", "7", "8", "9"},
    {tsNormal, tsSubcontratacao, tsRedespacho, tsIntermediario, tsMultimodal, tsTranspPessoas,
        tsTranspValores, tsExcessoBagagem, tsGTV})
CTE_LISTA(TpcteRetira, LRetira, {"0", "1"}, {rtSim, rtNao})
CTE_LISTA(TpcteTomador, LTomador, {"0", "1", "2", "3", "4"},
    {tmRemetente, tmExpedidor, tmRecebedor, tmDestinatario, tmOutros})
CTE_LISTA(TpcteLotacao, LLotacao, {"0", "1"}, {ltNao, ltSim})
CTE_LISTA(TpcteDirecao, LDirecao, {"N", "L", "S", "O"}, {drNorte, drLeste, drSul, drOeste})
CTE_LISTA(TpcteTipoTrafego, LTipoTrafego, {"0", "1", "2", "3"},
    {ttProprio, ttMutuo, ttRodoferroviario, ttRodoviario})
CTE_LISTA(TpcteTipoDataPeriodo, LTipoDataPeriodo, {"0", "1", "2", "3", "4", "-1"},
    {tdSemData, tdNaData, tdAteData, tdApartirData, tdNoPeriodo, tdNaoInformado})
CTE_LISTA(TpcteTipoHorarioIntervalo, LTipoHorarioIntervalo, {"0", "1", "2", "3", "4", "-1"},
    {thSemHorario, thNoHorario, thAteHorario, thApartirHorario, thNoIntervalo, thNaoInformado})
CTE_LISTA(TpcteTipoDocumento, LTipoDocumento, {"00", "10", "59", "65", "99"},
    {tdDeclaracao, tdDutoviario, tdCFeSAT, tdNFCe, tdOutros})
CTE_LISTA(TpcteTipoDocumentoAnterior, LTipoDocumentoAnterior,
    {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "99"},
    {daCTRC, daCTAC, daACT, daNF7, daNF27, daCAN, daCTMC, daATRE, daDTA, daCAI, daCCPI, daCA, daTIF, daBL,
        daOutros})
CTE_LISTA(TpcteTipoPropriedade, LTipoPropriedade, {"P", "T"}, {tpProprio, tpTerceiro})
CTE_LISTA(TpcteTrafegoMutuo, LTrafegoMutuo, {"1", "2"}, {tmOrigem, tmDestino})
CTE_LISTA(TpcnindNegociavel, LIndNegociavel, {"0", "1"}, {inNaoNegociavel, inNegociavel})
CTE_LISTA(TpcteTipoVeiculo, LTipoVeiculo, {"0", "1"}, {tvTracao, tvReboque})
CTE_LISTA(TpcteRspSeg, LRspSeg, {"0", "1", "2", "3", "4", "5"},
    {rsRemetente, rsExpedidor, rsRecebedor, rsDestinatario, rsEmitenteCTe, rsTomadorServico})
CTE_LISTA(TEspecie, LEspecie, {"1", "2", "3", "4"}, {teNumerario, teCheque, teMoeda, teOutros})
CTE_LISTA(TpUniMed, LUniMed, {"1", "2", "3", "4", "5"}, {umKG, umKGG, umLitros, umTI, umUnidades})
CTE_LISTA(TtpFretamento, LTpFretamento, {"", "1", "2"}, {tfNenhum, tfEventual, tpContinuo})
CTE_LISTA(TtpComp, LTpComp, {"1", "2", "3", "4", "5", "6"},
    {tcCustodia, tcEmbarque, tcTempodeespera, tcMalote, tcAdValorem, tcOutros})
CTE_LISTA(TtpNumerario, LTpNumerario, {"1", "2"}, {tnNacional, tnEstrangeiro})
CTE_LISTA(TCRT, LCRT, {"", "1", "2", "3", "4"},
    {crtNenhum, crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal, crtSimplesNacionalMEI})
CTE_LISTA(TtpMotivo, LTpMotivo, {"1", "2", "3", "4"}, {tmNaoEncontrado, tmRecusa, tmInexistente, tmOutro})
CTE_LISTA(TtpPrest, LTpPrest, {"1", "2"}, {tpTotal, tpParcial})
CTE_LISTA(TModeloCTe, LModeloEscrita, {"57", "64", "67", "57"}, {moCTe, moGTVe, moCTeOS, moCTeSimp})
CTE_LISTA(TModeloCTe, LModeloLeitura, {"57", "64", "67"}, {moCTe, moGTVe, moCTeOS})
CTE_LISTA(TVersaoCTe, LVersao, {"2.00", "3.00", "4.00"}, {ve200, ve300, ve400})
CTE_LISTA(TpInfManu, LInfManuEscrita, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "99"},
    {imCEEAV, imAPCDEA, imSAC, imAPDENR, imAPQI, imGSR, imNR, imAPCC, imAAGA, imOUTRO})
CTE_LISTA(TpInfManu, LInfManuLeitura,
    {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14", "15", "99"},
    {imCEEAV, imAPCDEA, imSAC, imAPDENR, imAPQI, imGSR, imNR, imAPCC, imAAGA, imPI965, imPI966, imPI967,
        imPI968, imPI969, imPI970, imOUTRO})
CTE_LISTA(TLayOutCTe, LServicos,
    {"CTeRecepcao", "CTeRetRecepcao", "CTeCancelamento", "CTeInutilizacao", "CTeConsultaProtocolo",
        "CTeStatusServico", "CTeConsultaCadastro", "RecepcaoEvento", "RecepcaoEventoAN", "CTeDistribuicaoDFe",
        "CTeRecepcaoOS", "CTeRecepcaoSinc", "CTeRecepcaoGTVe", "CTeRecepcaoSimp"},
    {LayCTeRecepcao, LayCTeRetRecepcao, LayCTeCancelamento, LayCTeInutilizacao, LayCTeConsulta,
        LayCTeStatusServico, LayCTeCadastro, LayCTeEvento, LayCTeEventoAN, LayCTeDistDFeInt, LayCTeRecepcaoOS,
        LayCTeRecepcaoSinc, LayCTeRecepcaoGTVe, LayCTeRecepcaoSimp})

#undef CTE_LISTA

const ListaPcn<TDoxTipoEvento>& LEventos()
{
    using enum TDoxTipoEvento;
    // Seventeen codes face seventeen event types; for example "610110", ninth in its list, pairs
    // with tePrestDesacordo, ninth in the other. Being a local static, the table is built on first
    // use, so it is ready even when another unit reads an event while the program is still
    // loading. teNaoMapeado comes first because Le falls back to the first entry.
    static const ListaPcn<TDoxTipoEvento> l{
        {"-99999", "110110", "110111", "110113", "110160", "110170", "110180", "110181", "610110", "310610",
            "310611", "610111", "110190", "110191", "510630", "110300", "110301"},
        {teNaoMapeado, teCCe, teCancelamento, teEPEC, teMultiModal, teGTV, teComprEntrega, teCancComprEntrega,
            tePrestDesacordo, teMDFeAutorizado2, teMDFeCancelado2, teCancPrestDesacordo, teInsucessoEntregaCTe,
            teCancInsucessoEntregaCTe, teRegistroPassagemMDFe, teVinculoPgto, teCancVinculoPgto}};
    return l;
}

// Indexed by ordinal through Descricao: tcGTVe is 4 and gives "GTVe". Inserting an enumerator in
// the middle without inserting its text here would shift the printed texts after it.
const char* const kDescTipoCTe[] = {"NORMAL", "COMPLEMENTO", "ANULAÇÃO", "SUBSTITUTO", "GTVe", "CTe Simplificado",
    "CTe Simplificado Substituto"};
const char* const kDescFormaPagamento[] = {"PAGO", "A PAGAR", "OUTROS"};
// The index is the ordinal and not the layout code: tsTranspPessoas has code "6" but ordinal 5,
// which gives "TRANSP. PESSOAS".
const char* const kDescTipoServico[] = {"NORMAL", "SUBCONTRATAÇÃO", "REDESPACHO", "REDESP. INTERMEDIÁRIO",
    "VINC. A MULTIMODAL", "TRANSP. PESSOAS", "TRANSP. VALORES", "EXCESSO BAGAGEM", "GTV"};
const char* const kDescTomador[] = {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "OUTROS"};
// Follows TpcteRspSeg, whose fifth and sixth values are the issuer and the service taker, unlike
// the tomador list above, which ends in "OUTROS".
const char* const kDescRspSeg[] = {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "EMITENTE",
    "TOMADOR SERVICO"};
const char* const kDescTpMotivo[] = {"Não Encontrado", "Recusa", "Inexistente", "Outro"};

// Serves both directions: PorIndice writes from it and LeExatoOuLanca searches it. It has no empty
// entry, so an empty text is rejected on reading.
const char* const kModeloNF[] = {"01", "04"};
// The empty first entry stands for tcdNenhum, so that value is written as "" and an empty text
// reads back as tcdNenhum instead of throwing.
const char* const kClassDuto[] = {"", "1", "2", "3"};
// Same arrangement as kClassDuto, with tcNenhum as the empty entry.
const char* const kTpContratacao[] = {"", "1", "2", "3"};

// Expanded from the same CTE_SCHEMAS list that produces TSchemaCTe, so names and ordinals cannot
// drift apart; a new schema is added once, in that macro.
const char* const kNomesSchema[] = {
#define CTE_SCH_NOME(nome) #nome,
    CTE_SCHEMAS(CTE_SCH_NOME)
#undef CTE_SCH_NOME
};

// Registro do conversor de eventos do CT-e ao carregar o programa.
const bool kRegistrado = [] {
    // Runs during the static initialisation of this unit. It depends on LEventos being built
    // lazily, not on the order of the other constants here.
    RegistrarConversorEventoCTe();
    // The value carries no information; it gives the constant an initialiser, which is what makes
    // the registration run.
    return true;
}();

} // namespace

// tcSubstituto, fourth in the table, is written as "3".
QString TipoCTeToStr(TpcteTipoCTe valor) { return LTipoCTe().Escreve(valor); }
// Second name for the same conversion; it forwards, so both give the same code.
QString tpCTeToStr(TpcteTipoCTe valor) { return TipoCTeToStr(valor); }
TpcteTipoCTe StrToTipoCTe(bool& ok, const QString& texto) { return LTipoCTe().Le(ok, texto); }
QString TipoCTeToDescStr(TpcteTipoCTe valor) { return Descricao(valor, kDescTipoCTe); }

QString FormaPagamentoCTeToStr(TpcteFormaPagamento valor) { return LFormaPagamento().Escreve(valor); }
// An unknown text such as "9" returns fpPago with ok false, so the caller has to test ok before
// using the value.
TpcteFormaPagamento StrToFormaPagamentoCTe(bool& ok, const QString& texto) { return LFormaPagamento().Le(ok, texto); }
QString FormaPagamentoCTeToDescStr(TpcteFormaPagamento valor) { return Descricao(valor, kDescFormaPagamento); }

QString TipoServicoCTeToStr(TpcteTipoServico valor) { return LTipoServico().Escreve(valor); }
TpcteTipoServico StrToTipoServicoCTe(bool& ok, const QString& texto) { return LTipoServico().Le(ok, texto); }
QString TipoServicoCTeToDescStr(TpcteTipoServico valor) { return Descricao(valor, kDescTipoServico); }

// The codes run against the usual reading of a flag: rtSim is "0" and rtNao is "1".
QString RetiraCTeToStr(TpcteRetira valor) { return LRetira().Escreve(valor); }
TpcteRetira StrToRetiraCTe(bool& ok, const QString& texto) { return LRetira().Le(ok, texto); }

QString TomadorCTeToStr(TpcteTomador valor) { return LTomador().Escreve(valor); }
TpcteTomador StrToTomadorCTe(bool& ok, const QString& texto) { return LTomador().Le(ok, texto); }
QString TomadorCTeToDescStr(TpcteTomador valor) { return Descricao(valor, kDescTomador); }

// Here the negative value comes first: ltNao is "0" and ltSim is "1", the reverse of TpcteRetira.
QString LotacaoCTeToStr(TpcteLotacao valor) { return LLotacao().Escreve(valor); }
TpcteLotacao StrToLotacaoCTe(bool& ok, const QString& texto) { return LLotacao().Le(ok, texto); }

// The codes are letters: drLeste is "L" and drOeste is "O". Reading ignores case, so "l" is also
// drLeste.
QString DirecaoCTeToStr(TpcteDirecao valor) { return LDirecao().Escreve(valor); }
TpcteDirecao StrToDirecaoCTe(bool& ok, const QString& texto) { return LDirecao().Le(ok, texto); }

QString TipoTrafegoCTeToStr(TpcteTipoTrafego valor) { return LTipoTrafego().Escreve(valor); }
TpcteTipoTrafego StrToTipoTrafegoCTe(bool& ok, const QString& texto) { return LTipoTrafego().Le(ok, texto); }

// tdNaoInformado has a code of its own, "-1", so it can be written and read like the others.
QString TipoDataPeriodoCTeToStr(TpcteTipoDataPeriodo valor) { return LTipoDataPeriodo().Escreve(valor); }
TpcteTipoDataPeriodo StrToTipoDataPeriodoCTe(bool& ok, const QString& texto)
{
    // An unknown text comes back as tdSemData with ok false, not as tdNaoInformado, because the
    // fallback is the first entry.
    return LTipoDataPeriodo().Le(ok, texto);
}

QString TipoHorarioIntervaloCTeToStr(TpcteTipoHorarioIntervalo valor) { return LTipoHorarioIntervalo().Escreve(valor); }
TpcteTipoHorarioIntervalo StrToTipoHorarioIntervaloCTe(bool& ok, const QString& texto)
{
    // Works like the date version: the fallback is thSemHorario, and thNaoInformado results from
    // reading "-1".
    return LTipoHorarioIntervalo().Le(ok, texto);
}

// The codes are not ordinals: tdNFCe is the fourth value and is written as "65".
QString TipoDocumentoCTeToStr(TpcteTipoDocumento valor) { return LTipoDocumento().Escreve(valor); }
TpcteTipoDocumento StrToTipoDocumentoCTe(bool& ok, const QString& texto) { return LTipoDocumento().Le(ok, texto); }

QString TipoDocumentoAnteriorCTeToStr(TpcteTipoDocumentoAnterior valor)
{
    // Codes run from "00" to "13" in step with the ordinals, then daOutros, ordinal 14, jumps to
    // "99".
    return LTipoDocumentoAnterior().Escreve(valor);
}
TpcteTipoDocumentoAnterior StrToTipoDocumentoAnteriorCTe(bool& ok, const QString& texto)
{
    // Codes are compared as text, so "7" does not match "07"; it gives daCTRC with ok false.
    return LTipoDocumentoAnterior().Le(ok, texto);
}

QString TipoPropriedadeCTeToStr(TpcteTipoPropriedade valor) { return LTipoPropriedade().Escreve(valor); }
TpcteTipoPropriedade StrToTipoPropriedadeCTe(bool& ok, const QString& texto)
{
    return LTipoPropriedade().Le(ok, texto);
}

// Codes start at "1", so tmOrigem, ordinal 0, is written as "1"; casting the ordinal would give
// the wrong code.
QString TrafegoMutuoCTeToStr(TpcteTrafegoMutuo valor) { return LTrafegoMutuo().Escreve(valor); }
TpcteTrafegoMutuo StrToTrafegoMutuoCTe(bool& ok, const QString& texto) { return LTrafegoMutuo().Le(ok, texto); }

QString IndNegociavelCTeToStr(TpcnindNegociavel valor) { return LIndNegociavel().Escreve(valor); }
TpcnindNegociavel StrToIndNegociavelCTe(bool& ok, const QString& texto) { return LIndNegociavel().Le(ok, texto); }

QString TipoVeiculoCTeToStr(TpcteTipoVeiculo valor) { return LTipoVeiculo().Escreve(valor); }
TpcteTipoVeiculo StrToTipoVeiculoCTe(bool& ok, const QString& texto) { return LTipoVeiculo().Le(ok, texto); }

// rsEmitenteCTe is "4" and rsTomadorServico is "5"; here the codes do equal the ordinals.
QString RspSegCTeToStr(TpcteRspSeg valor) { return LRspSeg().Escreve(valor); }
TpcteRspSeg StrToRspSegCTe(bool& ok, const QString& texto) { return LRspSeg().Le(ok, texto); }
QString RspSegCTeToDescStr(TpcteRspSeg valor) { return Descricao(valor, kDescRspSeg); }

// One-based codes: teNumerario is "1" and teOutros is "4".
QString EspecieCTeToStr(TEspecie valor) { return LEspecie().Escreve(valor); }
TEspecie StrToEspecieCTe(bool& ok, const QString& texto) { return LEspecie().Le(ok, texto); }

QString UniMedCTeToStr(TpUniMed valor) { return LUniMed().Escreve(valor); }
TpUniMed StrToUniMedCTe(bool& ok, const QString& texto) { return LUniMed().Le(ok, texto); }

QString TpFretamentoCTeToStr(TtpFretamento valor) { return LTpFretamento().Escreve(valor); }
// An empty text is a real entry and gives tfNenhum with ok true; an unknown text also gives
// tfNenhum, but with ok false. The flag is the one way to tell them apart.
TtpFretamento StrToTpFretamentoCTe(bool& ok, const QString& texto) { return LTpFretamento().Le(ok, texto); }

QString TpCompCTeToStr(TtpComp valor) { return LTpComp().Escreve(valor); }
TtpComp StrToTpCompCTe(bool& ok, const QString& texto) { return LTpComp().Le(ok, texto); }

QString TpNumerarioCTeToStr(TtpNumerario valor) { return LTpNumerario().Escreve(valor); }
TtpNumerario StrToTpNumerarioCTe(bool& ok, const QString& texto) { return LTpNumerario().Le(ok, texto); }

QString CRTCTeToStr(TCRT valor) { return LCRT().Escreve(valor); }
// crtNenhum pairs with "", so a missing regime reads as valid, as with TtpFretamento.
TCRT StrToCRTCTe(bool& ok, const QString& texto) { return LCRT().Le(ok, texto); }

QString tpMotivoCTeToStr(TtpMotivo valor) { return LTpMotivo().Escreve(valor); }
TtpMotivo StrTotpMotivoCTe(bool& ok, const QString& texto) { return LTpMotivo().Le(ok, texto); }
QString tpMotivoCTeToDescStr(TtpMotivo valor) { return Descricao(valor, kDescTpMotivo); }

QString TpPrestCTeToStr(TtpPrest valor) { return LTpPrest().Escreve(valor); }
TtpPrest StrToTpPrestCTe(bool& ok, const QString& texto) { return LTpPrest().Le(ok, texto); }

// Writing and reading use separate tables because moCTe and moCTeSimp share "57". Reading that
// code back gives moCTe, so a simplified CT-e cannot be recognised from its model code alone.
QString ModeloCTeToStr(TModeloCTe valor) { return LModeloEscrita().Escreve(valor); }
TModeloCTe StrToModeloCTe(bool& ok, const QString& texto) { return LModeloLeitura().Le(ok, texto); }

// Unlike the model code, the prefix does tell moCTeSimp from moCTe.
QString ModeloCTeToPrefixo(TModeloCTe valor)
{
    switch (valor) {
    case TModeloCTe::moGTVe: return QStringLiteral("GTVe");
    case TModeloCTe::moCTeOS: return QStringLiteral("CTeOS");
    case TModeloCTe::moCTeSimp: return QStringLiteral("CTeSimp");
    // Covers moCTe and also a value outside the enumeration, so the prefix is never empty.
    default: return QStringLiteral("CTe");
    }
}

QString VersaoCTeToStr(TVersaoCTe valor) { return LVersao().Escreve(valor); }
// The full text is needed: "4.00" gives ve400, while "4" gives ve200 with ok false.
TVersaoCTe StrToVersaoCTe(bool& ok, const QString& texto) { return LVersao().Le(ok, texto); }

double VersaoCTeToDbl(TVersaoCTe valor)
{
    switch (valor) {
    case TVersaoCTe::ve200: return 2;
    case TVersaoCTe::ve300: return 3;
    case TVersaoCTe::ve400: return 4;
    }
    // Reached by a value cast from outside the enumeration; the switch has no default, which lets
    // compilers warn when a new version has no case.
    return 0;
}

TVersaoCTe DblToVersaoCTe(bool& ok, double valor)
{
    // Set first for the two early returns; the last lines set it again for the remaining case.
    ok = true;
    // Exact comparison of doubles works here because 2, 3 and 4 are represented exactly.
    if (valor == 3) return TVersaoCTe::ve300;
    if (valor == 4) return TVersaoCTe::ve400;
    // A value of 2 gives ve200 with ok true; 3.5 also gives ve200, but with ok false.
    ok = valor == 2;
    return TVersaoCTe::ve200;
}

QString VersaoModalCTeToStr(TVersaoCTe versao, TModal modal)
{
    // Relies on mdMultimodal having the highest ordinal in TModal; a modal added after it would
    // get an empty version.
    if (uint8_t(modal) > uint8_t(TModal::mdMultimodal)) return QString();
    switch (versao) {
    case TVersaoCTe::ve300: return QStringLiteral("3.00");
    case TVersaoCTe::ve400: return QStringLiteral("4.00");
    // Takes ve200 and also an out-of-range version, where VersaoCTeToStr would give an empty text.
    default: return QStringLiteral("2.00");
    }
}

// The two directions use different tables: imSAC is written as "3" and read from "03", while
// imOUTRO is "99" in both.
QString InfManuCTeToStr(TpInfManu valor) { return LInfManuEscrita().Escreve(valor); }
TpInfManu StrToInfManuCTe(bool& ok, const QString& texto) { return LInfManuLeitura().Le(ok, texto); }

QString ModeloNFCTeToStr(TpcteModeloNF valor) { return PorIndice(valor, kModeloNF); }
TpcteModeloNF StrToModeloNFCTe(const QString& texto)
{
    // There is no ok flag and no fallback value, so a caller that may receive foreign text has to
    // handle the exception.
    return LeExatoOuLanca<TpcteModeloNF>(texto, kModeloNF, "TpcteModeloNF");
}

QString ClassDutoCTeToStr(TclassDuto valor) { return PorIndice(valor, kClassDuto); }
TclassDuto StrToClassDutoCTe(const QString& texto)
{
    // The empty entry of kClassDuto makes an absent class acceptable; other unknown texts throw.
    return LeExatoOuLanca<TclassDuto>(texto, kClassDuto, "TclassDuto");
}

QString TpContratacaoCTeToStr(TtpContratacao valor) { return PorIndice(valor, kTpContratacao); }
TtpContratacao StrToTpContratacaoCTe(const QString& texto)
{
    return LeExatoOuLanca<TtpContratacao>(texto, kTpContratacao, "TtpContratacao");
}

// The search goes by value, not by ordinal: LayCTeRecepcaoSimp has ordinal 15 but is the
// fourteenth entry, because the two URL layouts before it are left out.
QString LayOutToServico(TLayOutCTe valor) { return LServicos().Escreve(valor); }
// An unknown service name returns LayCTeRecepcao, a real service, so ok must be checked before the
// result is used.
TLayOutCTe ServicoToLayOut(bool& ok, const QString& servico) { return LServicos().Le(ok, servico); }

TSchemaCTe LayOutToSchema(TLayOutCTe valor)
{
    using enum TLayOutCTe;
    switch (valor) {
    case LayCTeRecepcao:
    // Both forms of sending a CT-e, LayCTeRecepcao and LayCTeRecepcaoSinc, share one schema.
    case LayCTeRecepcaoSinc: return TSchemaCTe::schCTe;
    case LayCTeRetRecepcao: return TSchemaCTe::schconsReciCTe;
    case LayCTeCancelamento: return TSchemaCTe::schcancCTe;
    case LayCTeInutilizacao: return TSchemaCTe::schInutCTe;
    case LayCTeConsulta: return TSchemaCTe::schconsSitCTe;
    case LayCTeStatusServico: return TSchemaCTe::schconsStatServCTe;
    case LayCTeCadastro: return TSchemaCTe::schconsCad;
    case LayCTeEvento:
    // The two event services share the general event schema; the schemas with the "schev" prefix
    // are not chosen here.
    case LayCTeEventoAN: return TSchemaCTe::schEventoCTe;
    case LayCTeDistDFeInt: return TSchemaCTe::schdistDFeInt;
    case LayCTeRecepcaoOS: return TSchemaCTe::schCTeOS;
    case LayCTeRecepcaoGTVe: return TSchemaCTe::schGTVe;
    case LayCTeRecepcaoSimp: return TSchemaCTe::schCTeSimp;
    // The two URL layouts, which have no schema, end here.
    default: return TSchemaCTe::schErro;
    }
}

QString SchemaCTeToStr(TSchemaCTe valor)
{
    // Drops the three letters "sch", so schErro becomes "Erro". For a value outside the list the
    // text is already empty, and mid(3) of an empty string stays empty.
    return PorIndice(valor, kNomesSchema).mid(3);
}

TDoxTipoEvento StrToTpEventoCTe(bool& ok, const QString& codigo)
{
    const TDoxTipoEvento e = LEventos().Le(ok, codigo);
    // States the result of a failed read explicitly, so it does not depend on teNaoMapeado staying
    // first in the table. The code "-99999" gives the same value with ok true.
    return ok ? e : TDoxTipoEvento::teNaoMapeado;
}

void RegistrarConversorEventoCTe()
{
    // Hands over the function's address, so later event lookups for "CTe" use the table in
    // LEventos.
    RegistrarConversorEvento(&StrToTpEventoCTe, QStringLiteral("CTe"));
}

} // namespace cte
