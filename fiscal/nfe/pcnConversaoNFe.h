/*
 * Declares the fixed-choice fields of the NF-e/NFC-e as small scoped enums, with functions that
 * turn them into layout codes and printed texts and read codes back. Writers take a value and
 * return text. Most readers report failure through ok while still returning a usable-looking
 * value, so a caller must test ok before storing the result; a few throw instead and have no ok
 * parameter. The request types and schemas further down link a service name to a layout and a
 * layout to a schema. The event XML writer relies on these converters for its coded fields.
 */
#pragma once
// Enumerações da NF-e/NFC-e e os seus conversores para os códigos do leiaute,
// os textos de impressão, e as tabelas que ligam cada tipo de requisição ao
// nome do serviço e ao esquema.
//
// Conversores comuns desta unidade (escritor <Elemento>ToStr e leitor
// StrTo<Elemento>(ok, texto)): o escritor dá o código da ÚLTIMA posição com o
// valor ("" quando o valor não está na lista); o leitor compara sem
// distinguir maiúsculas, o último código igual vence, e sem achar devolve o
// primeiro valor da lista com ok falso. Não lançam.
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/pcnConversao.h"

#include <QString>
#include <cstdint>

// ipNenhum comes last, with value 3, so a zero-initialised variable means ipVista and not "no
// indicator". Code that wants the absent state has to assign it explicitly.
enum class TpcnIndicadorPagamento : uint8_t {
    ipVista, ipPrazo, ipOutras, ipNenhum,
};


// Here the "none" entry simply follows the sequence and is 4, unlike the 255 used by TmodBCST. The
// two enums must not be cast into one another.
enum class TmodBC : uint8_t {
    modBC0, modBC1, modBC2, modBC3, modBCNenhum,
};

QString modBCToStr(TmodBC valor);
TmodBC StrTomodBC(bool& ok, const QString& texto);

// modBCSTNenhum is pinned to 255, the largest value a uint8_t holds, leaving a gap after modBCST6
// (6). Do not loop from first to last or size an array by the last value.
enum class TmodBCST : uint8_t {
    modBCST0, modBCST1, modBCST2, modBCST3, modBCST4, modBCST5, modBCST6, modBCSTNenhum = 255,
};

QString modBCSTToStr(TmodBCST valor);
TmodBCST StrTomodBCST(bool& ok, const QString& texto);

// The digits in a name are not its numeric value: motDesICMS1 is 0, motDesICMS12 is 11,
// motDesICMS16 is 12 and motDesICMS90 is 13. Use the converters instead of casts to obtain the
// code.
enum class TmotDesICMS : uint8_t {
    motDesICMS1, motDesICMS2, motDesICMS3, motDesICMS4, motDesICMS5, motDesICMS6, motDesICMS7,
    motDesICMS8, motDesICMS9, motDesICMS10, motDesICMS11, motDesICMS12, motDesICMS16, motDesICMS90,
    motDesICMSNenhum = 255,
};

QString motDesICMSToStr(TmotDesICMS valor);
TmotDesICMS StrTomotDesICMS(bool& ok, const QString& texto);

// The order is not numeric: ipi00, ipi49, ipi50 and ipi99 take 0 to 3, and ipi01 only comes next
// as 4. Comparing values with < therefore says nothing about the order of the codes.
enum class TCSTIPI : uint8_t {
    ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53, ipi54,
    ipi55,
};

QString CSTIPIToStr(TCSTIPI valor);
TCSTIPI StrToCSTIPI(bool& ok, const QString& texto);

enum class TCRT : uint8_t {
    crt1, crt2, crt3, crt4,
};


// The order is reversed against the names: indTot1 is 0 and indTot0 is 1. A cast to int gives the
// opposite digit, and a zero-initialised field means indTot1.
enum class TindTot : uint8_t {
    indTot1, indTot0,
};

QString indTotToStr(TindTot valor);
TindTot StrToindTot(bool& ok, const QString& texto);

enum class TISSQNcSitTrib : uint8_t {
    cSitTribNenhum, cSitTribN, cSitTribR, cSitTribS, cSitTribI,
};

QString ISSQNcSitTribToStr(TISSQNcSitTrib valor);
TISSQNcSitTrib StrToISSQNcSitTrib(bool& ok, const QString& texto);

enum class TindISS : uint8_t {
    indISS1, indISS2, indISS3, indISS4, indISS5, indISS6, indISS7,
};

QString indISSToStr(TindISS valor);
TindISS StrToindISS(bool& ok, const QString& texto);

// The leading "none" entry shifts the rest by one, so indSomaPISST0 is 1 and indSomaPISST1 is 2.
// TindSomaCOFINSST has the same shape but is a separate type, and the compiler rejects mixing
// them.
enum class TindSomaPISST : uint8_t {
    indSomaPISSTNenhum, indSomaPISST0, indSomaPISST1,
};

QString indSomaPISSTToStr(TindSomaPISST valor);
TindSomaPISST StrToindSomaPISST(bool& ok, const QString& texto);

enum class TindSomaCOFINSST : uint8_t {
    indSomaCOFINSSTNenhum, indSomaCOFINSST0, indSomaCOFINSST1,
};

QString indSomaCOFINSSTToStr(TindSomaCOFINSST valor);
TindSomaCOFINSST StrToindSomaCOFINSST(bool& ok, const QString& texto);

enum class TindImport : uint8_t {
    iiNacional, iiImportado,
};

QString indImportToStr(TindImport valor);
TindImport StrToindImport(bool& ok, const QString& texto);

enum class TmotRedAdRem : uint8_t {
    motTranspColetivo, motOutros,
};

QString motRedAdRemToStr(TmotRedAdRem valor);
TmotRedAdRem StrTomotRedAdRem(bool& ok, const QString& texto);

// The zero value is ieRelevante, not ieNenhum, which is 2. A field that was never informed must be
// set to ieNenhum by hand.
enum class TpcnIndEscala : uint8_t {
    ieRelevante, ieNaoRelevante, ieNenhum,
};

QString indEscalaToStr(TpcnIndEscala valor);
TpcnIndEscala StrToindEscala(bool& ok, const QString& texto);

// Values run without gaps while the names jump from 4 to 9, so indProc9 is 5. TindPres has the
// same jump, with indPres9 equal to 6.
enum class TindProc : uint8_t {
    indProc0, indProc1, indProc2, indProc3, indProc4, indProc9,
};

QString indProcToStr(TindProc valor);
TindProc StrToindProc(bool& ok, const QString& texto);

// Some prefixes repeat across enums: ta is also used by TpcnTipoArma and TAutorizacao. Scoped
// enums keep them apart, so every use needs the type name in front.
enum class TtpAto : uint8_t {
    taNenhum, taTermoAcordo, taRegimeEspecial, taAutorizacaoEspecifica, taAjusteSNIEF,
    taConvenioICMS,
};

QString tpAtoToStr(TtpAto valor);
TtpAto StrTotpAto(bool& ok, const QString& texto);

enum class TtpGuia : uint8_t {
    tpgNenhum, tpgGTA, tpgTTA, tpgDTA, tpgATV, tpgPTV, tpgGTV, tpgGuiaFlorestal,
};


enum class TCSTIS : uint8_t {
    cstisNenhum, cstis000, cstis100, cstis200, cstis300, cstis400, cstis500, cstis600,
};


enum class TidDest : uint8_t {
    idDest1, idDest2, idDest3,
};

QString idDestToStr(TidDest valor);
TidDest StrToidDest(bool& ok, const QString& texto);

enum class TindFinal : uint8_t {
    indFinal0, indFinal1,
};

QString indFinalToStr(TindFinal valor);
TindFinal StrToindFinal(bool& ok, const QString& texto);

enum class TindPres : uint8_t {
    indPres0, indPres1, indPres2, indPres3, indPres4, indPres5, indPres9,
};

QString indPresToStr(TindPres valor);
TindPres StrToindPres(bool& ok, const QString& texto);

enum class TindIntermed : uint8_t {
    iiSemOperacao, iiOperacaoSemIntermediador, iiOperacaoComIntermediador,
};

QString indIntermedToStr(TindIntermed valor);
TindIntermed StrToindIntermed(bool& ok, const QString& texto);

enum class TpcnFinalidadeNFe : uint8_t {
    fnNormal, fnComplementar, fnAjuste, fnDevolucao, fnCredito, fnDebito,
};

QString FinalidadeNFeToStr(TpcnFinalidadeNFe valor);
TpcnFinalidadeNFe StrToFinalidadeNFe(bool& ok, const QString& texto);

enum class TtpNFCredito : uint8_t {
    tcNenhum, tcMultaJuros, tcApropriacaoCreditoPresumido, tcRetorno, tcReducaoValores,
    tcTransferenciaCreditoSucessao, tcRetornoRecusaParcial,
};


enum class TECFModRef : uint8_t {
    ecfModRefNenhum, ecfModRef2B, ecfModRef2C, ecfModRef2D,
};

QString ECFModRefToStr(TECFModRef valor);
TECFModRef StrToECFModRef(bool& ok, const QString& texto);

enum class TpcnModeloDF : uint8_t {
    moNFe, moNFCe,
};


enum class TpcnVersaoDF : uint8_t {
    ve200, ve300, ve310, ve400,
};


// The names start at 1 and the values at 0, so tpViaTransp13 is 12. A raw cast is one below the
// number in the name.
enum class TtpViaTransp : uint8_t {
    tpViaTransp1, tpViaTransp2, tpViaTransp3, tpViaTransp4, tpViaTransp5, tpViaTransp6,
    tpViaTransp7, tpViaTransp8, tpViaTransp9, tpViaTransp10, tpViaTransp11, tpViaTransp12,
    tpViaTransp13,
};

QString tpViaTranspToStr(TtpViaTransp valor);
TtpViaTransp StrTotpViaTransp(bool& ok, const QString& texto);

enum class TtpIntermedio : uint8_t {
    tpIntermedio1, tpIntermedio2, tpIntermedio3,
};

QString tpIntermedioToStr(TtpIntermedio valor);
TtpIntermedio StrTotpIntermedio(bool& ok, const QString& texto);

enum class TpcnTipoOperacao : uint8_t {
    toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros,
};

QString tpOPToStr(TpcnTipoOperacao valor);
TpcnTipoOperacao StrTotpOP(bool& ok, const QString& texto);

enum class TpcnCondicaoVeiculo : uint8_t {
    cvAcabado, cvInacabado, cvSemiAcabado,
};

QString condVeicToStr(TpcnCondicaoVeiculo valor);
TpcnCondicaoVeiculo StrTocondVeic(bool& ok, const QString& texto);

enum class TpcnTipoArma : uint8_t {
    taUsoPermitido, taUsoRestrito,
};

QString tpArmaToStr(TpcnTipoArma valor);
TpcnTipoArma StrTotpArma(bool& ok, const QString& texto);

enum class TpcnModalidadeFrete : uint8_t {
    mfContaEmitente, mfContaDestinatario, mfContaTerceiros, mfProprioRemetente,
    mfProprioDestinatario, mfSemFrete,
};

QString ModalidadeFreteToStr(TpcnModalidadeFrete valor);
TpcnModalidadeFrete StrToModalidadeFrete(bool& ok, const QString& texto);

// tpAutor9 was placed before tpAutor8, giving them 5 and 6. The event writer sends this field
// through tpAutorToStr only for some events; others write a fixed "1" and ignore it.
enum class TtpAutor : uint8_t {
    tpAutor1, tpAutor2, tpAutor3, tpAutor5, tpAutor6, tpAutor9, tpAutor8,
};

QString tpAutorToStr(TtpAutor valor);
TtpAutor StrTotpAutor(bool& ok, const QString& texto);

// In the interested-actor event, taPermite is the value that makes the writer add the xCondUso
// text; the other two leave it out.
enum class TAutorizacao : uint8_t {
    taNaoPermite, taPermite, taNaoInformar,
};

QString AutorizacaoToStr(TAutorizacao valor);
TAutorizacao StrToAutorizacao(bool& ok, const QString& texto);

// tmOutro is the one reason for which the failed-delivery event also writes the free-text
// xJustMotivo.
enum class TtpMotivo : uint8_t {
    tmNaoEncontrado, tmRecusa, tmInexistente, tmOutro,
};

QString tpMotivoToStr(TtpMotivo valor);
TtpMotivo StrTotpMotivo(bool& ok, const QString& texto);

enum class TindOp : uint8_t {
    indOp1, indOp2, indOp3,
};

QString indOpToStr(TindOp valor);
TindOp StrToindOp(bool& ok, const QString& texto);

// New entries were appended in blocks, so the order does not follow the codes: tPag99 is 17,
// tPag20 is 18, tPag91 is 21 and tPag23 is 22. Inserting in the middle would renumber everything
// after it.
enum class TtPag : uint8_t {
    tPag01, tPag02, tPag03, tPag04, tPag05, tPag10, tPag11, tPag12, tPag13, tPag14, tPag15, tPag16,
    tPag17, tPag18, tPag19, tPag90, tPag98, tPag99, tPag20, tPag21, tPag22, tPag91, tPag23, tPag24,
};

QString tPagToStr(TtPag valor);
TtPag StrTotPag(bool& ok, const QString& texto);

// tBand27 is 26, tBand99 is 27 and tBandNenhum jumps to 255. An index taken from the value must
// rule out tBandNenhum first.
enum class TtBand : uint8_t {
    tBand01, tBand02, tBand03, tBand04, tBand05, tBand06, tBand07, tBand08, tBand09, tBand10,
    tBand11, tBand12, tBand13, tBand14, tBand15, tBand16, tBand17, tBand18, tBand19, tBand20,
    tBand21, tBand22, tBand23, tBand24, tBand25, tBand26, tBand27, tBand99, tBandNenhum = 255,
};

QString tBandToStr(TtBand valor);
TtBand StrTotBand(bool& ok, const QString& texto);

// Indicador de pagamento: StrToIndicadorPagamento compara exatamente e lança
// "Valor string inválido para TpcnIndicadorPagamento: %s".
QString IndicadorPagamentoToStr(TpcnIndicadorPagamento valor);
// Second writer for the same enum; the detPag group of the financial conciliation event uses this
// one for indPag.
QString IndicadorPagamentoToStrPcn(TpcnIndicadorPagamento valor);
// With no ok parameter, a bad text reaches the caller only as an exception. Code that reads
// unchecked input must be ready to catch it.
TpcnIndicadorPagamento StrToIndicadorPagamento(const QString& texto);

// Regime tributário: o leitor aceita também o texto vazio, como crt3.
QString CRTToStr(TCRT valor);
TCRT StrToCRT(bool& ok, const QString& texto);

// Guia de trânsito e tipo de nota de crédito: leitores exatos que lançam.
QString tpGuiaToStr(TtpGuia valor);
// The signature tells the two reader styles apart: no ok argument means a text outside the list
// throws.
TtpGuia StrTotpGuia(const QString& texto);
QString tpNFCreditoToStr(TtpNFCredito valor);
TtpNFCredito StrTotpNFCredito(const QString& texto);

// Modelo: "55"/"65"; prefixo "NFCe" para moNFCe e "NFe" para os demais.
QString ModeloDFToStr(TpcnModeloDF valor);
TpcnModeloDF StrToModeloDF(bool& ok, const QString& texto);
QString ModeloDFToPrefixo(TpcnModeloDF valor);

// Versão do leiaute.
QString VersaoDFToStr(TpcnVersaoDF valor);
double VersaoDFToDbl(TpcnVersaoDF valor);
// <3 ve200; [3, 3.1) ve300; [3.1, 4) ve310; >=4 ve400; só NaN dá ok falso (ve310).
TpcnVersaoDF DblToVersaoDF(bool& ok, double versao);

// Tipos de requisição (leiautes).
enum class TLayOut : uint8_t {
    // Going to a service name and back may not return the starting layout, because several layouts
    // can share a name and the last one wins. Keep the TLayOut value itself when the distinction
    // matters.
    LayNfeRecepcao, LayNfeRetRecepcao, LayNfeCancelamento, LayNfeInutilizacao, LayNfeConsulta,
    LayNfeStatusServico, LayNfeCadastro, LayNFeCCe, LayNFeEvento, LayNFeEventoAN, LayNFeConsNFeDest,
    LayNFeDownloadNFe, LayNfeAutorizacao, LayNfeRetAutorizacao, LayAdministrarCSCNFCe,
    LayDistDFeInt, LayNFCeEPEC, LayNFeURLQRCode, LayURLConsultaNFe, LayURLConsultaNFCe,
};

// Single list of schema names, expanded through the macro passed as X. The spelling matters beyond
// the code, since SchemaNFeToStr returns the name without "sch". Position matters too: schErro is
// 0, and an entry added in the middle shifts the numbers of those below it.
#define DOX_SCHEMAS_NFE(X) \
    X(schErro) \
    X(schNfe) \
    X(schcancNFe) \
    X(schInutNFe) \
    X(schEnvCCe) \
    X(schEnvEventoCancNFe) \
    X(schEnvConfRecebto) \
    X(schEnvEPEC) \
    X(schconsReciNFe) \
    X(schconsSitNFe) \
    X(schconsStatServ) \
    X(schconsCad) \
    X(schenvEvento) \
    X(schconsNFeDest) \
    X(schdownloadNFe) \
    X(schretEnviNFe) \
    X(schadmCscNFCe) \
    X(schdistDFeInt) \
    X(scheventoEPEC) \
    X(schCancSubst) \
    X(schPedProrrog1) \
    X(schPedProrrog2) \
    X(schCanPedProrrog1) \
    X(schCanPedProrrog2) \
    X(schManifDestConfirmacao) \
    X(schManifDestCiencia) \
    X(schManifDestDesconhecimento) \
    X(schManifDestOperNaoRealizada) \
    X(schCompEntrega) \
    X(schCancCompEntrega) \
    X(schAtorInteressadoNFe) \
    X(schInsucessoEntregaNFe) \
    X(schCancInsucessoEntregaNFe) \
    X(schConcFinanceira) \
    X(schCancConcFinanceira) \
    X(schCancGenerico) \
    X(schPagIntegLibCredPresAdq) \
    X(schImporALCZFM) \
    X(schPerecPerdaRouboFurtoTranspContratFornec) \
    X(schFornecNaoRealizPagAntec) \
    X(schSolicApropCredPres) \
    X(schDestItemConsPessoal) \
    X(schPerecPerdaRouboFurtoTranspContratAqu) \
    X(schAceiteDebitoApuracaoNotaCredito) \
    X(schImobilizacaoItem) \
    X(schSolicApropCredCombustivel) \
    X(schSolicApropCredBensServicos) \
    X(schManifPedTransfCredIBSSucessao) \
    X(schManifPedTransfCredCBSSucessao) \
    X(schAtualizacaoDataPrevisaoEntrega)

// Each list entry expands to its name plus a comma, so the enum cannot drift from DOX_SCHEMAS_NFE.
// The helper macro is undefined right after use so that its name does not leak into files that
// include this header.
enum class TSchemaNFe : uint8_t {
#define DOX_SCHNFE_VALOR(nome) nome,
    DOX_SCHEMAS_NFE(DOX_SCHNFE_VALOR)
#undef DOX_SCHNFE_VALOR
};

// Nome do serviço nas tabelas de serviços ("NfeStatusServico"); "" para os
// leiautes de URL.
QString LayOutToServico(TLayOut valor);
// Nome do serviço -> leiaute (última ocorrência: "RecepcaoEvento" dá LayNFeEventoAN).
TLayOut ServicoToLayOut(bool& ok, const QString& texto);
TSchemaNFe LayOutToSchema(TLayOut valor);
// Nome do valor sem "sch" ("Nfe", "consStatServ", "EnvCCe").
QString SchemaNFeToStr(TSchemaNFe valor);
// "e" + código do evento ("e110111") para os esquemas de evento; "" nos demais.
QString SchemaEventoToStr(TSchemaNFe valor);

// Versão do QR Code da NFC-e.
enum class TpcnVersaoQrCode : uint8_t { veqr000, veqr100, veqr200, veqr300 };
double VersaoQrCodeToDbl(TpcnVersaoQrCode valor);

// Opções de configuração e de impressão (sem forma em texto).
enum class TpcnPercentualTributos : uint8_t { ptValorProdutos, ptValorNF, ptPersonalizado };
enum class TpcnImprimeDescAcrescItem : uint8_t { idaiSempre, idaiNunca, idaiComValor };
enum class TImprimirUnidQtdeValor : uint8_t { iuComercial, iuTributavel, iuComercialETributavel };
// For these option enums the first entry is the zero value, which is what a value-initialised
// setting takes: here fgtNunca, and likewise idaiSempre, eipNunca or inTodas. Moving the first
// entry changes that default.
enum class TForcarGeracaoTag : uint8_t { fgtNunca, fgtSomenteProducao, fgtSomenteHomologacao, fgtSempre };
enum class TpcnInformacoesDePagamento : uint8_t { eipNunca, eipAdicionais, eipQuadro };
enum class TpcnIndicadorNFe : uint8_t { inTodas, inSemManifestacaoComCiencia, inSemManifestacaoSemCiencia };

// Códigos de evento da NF-e (51); código fora da lista: teNaoMapeado, ok falso.
// "110112" é teCancSubst.
TDoxTipoEvento StrToTpEvento(bool& ok, const QString& texto);
// Registra StrToTpEvento no registro de conversores de evento sob "NFe"
// (também feito ao carregar o programa; chamar de novo não muda nada).
void RegistrarConversorEventoNFe();

// Textos de impressão.
QString tPagToDescStr(TtPag valor, const QString& xPag = QString());
QString tBandToDescStr(TtBand valor);
QString indProcToDescStr(TindProc valor);
QString ModalidadeFreteToDescStr(TpcnModalidadeFrete valor, TpcnVersaoDF versao);
QString TipoOperacaoToDescStr(TpcnTipoOperacao valor);
QString CondicaoVeiculoToDescStr(TpcnCondicaoVeiculo valor);
QString TipoArmaToDescStr(TpcnTipoArma valor);
QString RestricaoVeiculoToDescStr(int valor);
// This code stays text, as in VinToDescStr and CombustivelToDescStr, so "1" and "01" arrive as
// different inputs. The neighbours that take int lose any leading zero before the call.
QString CorDenatranToDescStr(const QString& valor);
QString VinToDescStr(const QString& valor);
QString EspecieVeiculoToDescStr(int valor);
QString TipoVeiculoToDescStr(int valor);
QString CombustivelToDescStr(const QString& valor);
