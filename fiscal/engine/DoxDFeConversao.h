/*
 * Defines the value types shared by the fiscal documents and declares the conversions between
 * those values and their text codes. Text from a document goes through a StrTo or TryStrTo reader
 * into a scoped enumeration, and a ToStr writer turns the value back into text. Events and schemas
 * are kept as macro lists that expand into enumerations, so the order of a list fixes the numeric
 * values. Some event codes mean different events in different documents, so an event is read
 * through the converter registered for its document, which must be registered before
 * StrToTpEventoDFe is asked for that document. The two templates at the end search lists supplied
 * by the caller and report a miss through ok instead of an exception.
 */
#pragma once
// Vocabulário comum dos documentos fiscais (NF-e, CT-e, MDF-e): as
// enumerações, os conversores entre cada valor e o seu código no XML, os tipos
// de evento, os esquemas dos documentos distribuídos e o registro dos
// conversores de código de evento de cada tipo de documento.
//
// Leitores StrTo<Tipo>: comparação exata (maiúsculas contam, sem aparar), o
// primeiro código igual vence; texto sem código lança EDoxException com
// "Valor string inválido para <Tipo>: <texto>".
#include "fiscal/engine/DoxExcecao.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

// ---------------------------------------------------------------------------
// Enumerações com conversor de código

enum class TDoxTipoImpressao : uint8_t {
    // The numeric value is just the position in this list, so a zero-initialised variable holds
    // tiSemGeracao. Go through the converters for the XML code rather than casting the number.
    tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica,
    tiSimplificadoTipo2,
};

QString TipoImpressaoToStr(TDoxTipoImpressao valor);
// Use this reader where an unknown code must stop the work, since the failure leaves as an
// exception and no value is returned.
TDoxTipoImpressao StrToTipoImpressao(const QString& texto);
// The result comes back through valor and success through the return value. Test the return before
// using valor, because nothing here promises what it holds after a failure.
bool TryStrToTipoImpressao(const QString& texto, TDoxTipoImpressao& valor);

enum class TDoxTipoEmissao : uint8_t {
    // These names share the te prefix with TDoxTipoEvento, and both enumerations have an EPEC-like
    // or contingency-like vocabulary. Being scoped, they can't be mixed without a cast, so keep
    // the type name in front of the value.
    teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine,
};

QString TipoEmissaoToStr(TDoxTipoEmissao valor);
TDoxTipoEmissao StrToTipoEmissao(const QString& texto);
bool TryStrToTipoEmissao(const QString& texto, TDoxTipoEmissao& valor);

enum class TDoxTipoAmbiente : uint8_t {
    // taProducao is 0, so a zero-initialised variable means production. Code that intends
    // taHomologacao has to set it explicitly.
    taProducao, taHomologacao,
};

QString TipoAmbienteToStr(TDoxTipoAmbiente valor);
TDoxTipoAmbiente StrToTipoAmbiente(const QString& texto);
bool TryStrToTipoAmbiente(const QString& texto, TDoxTipoAmbiente& valor);

enum class TDoxProcessoEmissao : uint8_t {
    peAplicativoContribuinte, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco,
    peProvedorAssinaturaAutorizacao,
};

QString ProcessoEmissaoToStr(TDoxProcessoEmissao valor);
TDoxProcessoEmissao StrToProcessoEmissao(const QString& texto);
bool TryStrToProcessoEmissao(const QString& texto, TDoxProcessoEmissao& valor);

enum class TModal : uint8_t {
    mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal,
};

QString ModalToStr(TModal valor);
TModal StrToModal(const QString& texto);
bool TryStrToModal(const QString& texto, TModal& valor);

enum class TIndicador : uint8_t {
    // tiSim is 0 and tiNao is 1, the reverse of a bool. A cast would turn tiSim into false, so
    // compare with the enumerator instead.
    tiSim, tiNao,
};

QString IndicadorToStr(TIndicador valor);
TIndicador StrToIndicador(const QString& texto);
bool TryStrToIndicador(const QString& texto, TIndicador& valor);

enum class TIndicadorEx : uint8_t {
    // Adds a third state to the yes/no pair and puts it at 0. The numbers therefore differ from
    // TIndicador: tiSim is 0 there, while tieSim is 1 here, and casting one type to the other
    // gives the wrong answer.
    tieNenhum, tieSim, tieNao,
};

QString IndicadorExToStr(TIndicadorEx valor);
TIndicadorEx StrToIndicadorEx(const QString& texto);
bool TryStrToIndicadorEx(const QString& texto, TIndicadorEx& valor);

enum class TSituacaoDFe : uint8_t {
    snAutorizado, snDenegado, snCancelado, snEncerrado,
};

// This type has only readers declared, with no ToStr counterpart, so a situation goes from text to
// value and not back.
TSituacaoDFe StrToSituacaoDFe(const QString& texto);
bool TryStrToSituacaoDFe(const QString& texto, TSituacaoDFe& valor);

enum class TTipoNFe : uint8_t {
    tnEntrada, tnSaida,
};

QString TipoNFeToStr(TTipoNFe valor);
TTipoNFe StrToTipoNFe(const QString& texto);
bool TryStrToTipoNFe(const QString& texto, TTipoNFe& valor);

enum class TOrigemMercadoria : uint8_t {
    // The empty value oeVazio comes last, at 10, while oeNacional is 0. A zero-initialised
    // variable therefore means national origin, not a missing one; assign oeVazio when the origin
    // is absent.
    oeNacional, oeEstrangeiraImportacaoDireta, oeEstrangeiraAdquiridaBrasil,
    oeNacionalConteudoImportacaoSuperior40, oeNacionalProcessosBasicos,
    oeNacionalConteudoImportacaoInferiorIgual40, oeEstrangeiraImportacaoDiretaSemSimilar,
    oeEstrangeiraAdquiridaBrasilSemSimilar, oeNacionalConteudoImportacaoSuperior70,
    oeReservadoParaUsoFuturo, oeVazio,
};

QString OrigemMercadoriaToStr(TOrigemMercadoria valor);
TOrigemMercadoria StrToOrigemMercadoria(const QString& texto);
bool TryStrToOrigemMercadoria(const QString& texto, TOrigemMercadoria& valor);

enum class TCSOSNIcms : uint8_t {
    // Here the empty value comes first, so zero initialisation gives csosnVazio. The position is
    // unrelated to the code: csosn101 is 1 and csosn900 is 10.
    csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203, csosn300, csosn400,
    csosn500, csosn900,
};

QString CSOSNIcmsToStr(TCSOSNIcms valor);
TCSOSNIcms StrToCSOSNIcms(const QString& texto);
bool TryStrToCSOSNIcms(const QString& texto, TCSOSNIcms& valor);

enum class TCSTPis : uint8_t {
    // There is no empty value, so zero initialisation gives pis01. Positions run one behind the
    // code up to pis09, which is 8, and then jump: pis49 is 9 and pis50 is 10.
    pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09, pis49, pis50, pis51, pis52,
    pis53, pis54, pis55, pis56, pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67, pis70,
    pis71, pis72, pis73, pis74, pis75, pis98, pis99,
};

QString CSTPisToStr(TCSTPis valor);
TCSTPis StrToCSTPis(const QString& texto);
bool TryStrToCSTPis(const QString& texto, TCSTPis& valor);

enum class TCSTCofins : uint8_t {
    // Holds the same codes in the same order as TCSTPis, so equal positions stand for equal codes.
    // The types stay separate, and a change to one list breaks that match unless the other
    // follows.
    cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09, cof49, cof50, cof51, cof52,
    cof53, cof54, cof55, cof56, cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67, cof70,
    cof71, cof72, cof73, cof74, cof75, cof98, cof99,
};

QString CSTCofinsToStr(TCSTCofins valor);
TCSTCofins StrToCSTCofins(const QString& texto);
bool TryStrToCSTCofins(const QString& texto, TCSTCofins& valor);

enum class TTipoRodado : uint8_t {
    // Position 0 is the not-applicable value, so a variable that was zero-initialised and never
    // filled in doesn't claim a wheel type. TTipoCarroceria follows the same arrangement.
    trNaoAplicavel, trTruck, trToco, trCavaloMecanico, trVAN, trUtilitario, trOutros,
};

QString TipoRodadoToStr(TTipoRodado valor);
TTipoRodado StrToTipoRodado(const QString& texto);
bool TryStrToTipoRodado(const QString& texto, TTipoRodado& valor);

enum class TTipoCarroceria : uint8_t {
    tcNaoAplicavel, tcAberta, tcFechada, tcGraneleira, tcPortaContainer, tcSider,
};

QString TipoCarroceriaToStr(TTipoCarroceria valor);
TTipoCarroceria StrToTipoCarroceria(const QString& texto);
bool TryStrToTipoCarroceria(const QString& texto, TTipoCarroceria& valor);

enum class TtpIntegra : uint8_t {
    // Zero initialisation gives tiNaoInformado, which keeps an unfilled field distinct from an
    // explicit tiPagNaoIntegrado.
    tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado,
};

QString tpIntegraToStr(TtpIntegra valor);
TtpIntegra StrTotpIntegra(const QString& texto);
bool TryStrTotpIntegra(const QString& texto, TtpIntegra& valor);

enum class TUnidTransp : uint8_t {
    // No value stands for a missing unit. Zero initialisation gives utRodoTracao, so the caller
    // has to track absence separately; utOutros is a real choice, not a marker for nothing.
    utRodoTracao, utRodoReboque, utNavio, utBalsa, utAeronave, utVagao, utOutros,
};

QString UnidTranspToStr(TUnidTransp valor);
TUnidTransp StrToUnidTransp(const QString& texto);
bool TryStrToUnidTransp(const QString& texto, TUnidTransp& valor);

enum class TUnidCarga : uint8_t {
    ucContainer, ucULD, ucPallet, ucOutros,
};

QString UnidCargaToStr(TUnidCarga valor);
TUnidCarga StrToUnidCarga(const QString& texto);
bool TryStrToUnidCarga(const QString& texto, TUnidCarga& valor);

enum class TtpProp : uint8_t {
    tpTACAgregado, tpTACIndependente, tpOutros,
};

QString tpPropToStr(TtpProp valor);
TtpProp StrTotpProp(const QString& texto);
bool TryStrTotpProp(const QString& texto, TtpProp& valor);

enum class TUnidMed : uint8_t {
    // There is no empty value here either, and a zero-initialised unit reads as uM3. Set it before
    // writing it out.
    uM3, uKG, uTON, uUNIDADE, uLITROS, uMMBTU,
};

QString UnidMedToStr(TUnidMed valor);
TUnidMed StrToUnidMed(const QString& texto);
bool TryStrToUnidMed(const QString& texto, TUnidMed& valor);

enum class TTipoNavegacao : uint8_t {
    tnInterior, tnCabotagem,
};

QString TipoNavegacaoToStr(TTipoNavegacao valor);
TTipoNavegacao StrToTipoNavegacao(const QString& texto);
bool TryStrToTipoNavegacao(const QString& texto, TTipoNavegacao& valor);

enum class TindIEDest : uint8_t {
    inContribuinte, inIsento, inNaoContribuinte,
};

QString indIEDestToStr(TindIEDest valor);
TindIEDest StrToindIEDest(const QString& texto);
bool TryStrToindIEDest(const QString& texto, TindIEDest& valor);

enum class TRegTribISSQN : uint8_t {
    // The none value is last, at 6, so a zero-initialised variable holds
    // RTISSMicroempresaMunicipal. Assign RTISSNenhum explicitly when no special regime applies.
    RTISSMicroempresaMunicipal, RTISSEstimativa, RTISSSociedadeProfissionais, RTISSCooperativa,
    RTISSMEI, RTISSMEEPP, RTISSNenhum,
};

QString RegTribISSQNToStr(TRegTribISSQN valor);
TRegTribISSQN StrToRegTribISSQN(const QString& texto);
bool TryStrToRegTribISSQN(const QString& texto, TRegTribISSQN& valor);

enum class TindIncentivo : uint8_t {
    // As in TIndicador, yes is 0 and no is 1, so a default-initialised value with braces means
    // iiSim. Don't convert to or from bool by casting.
    iiSim, iiNao,
};

QString indIncentivoToStr(TindIncentivo valor);
TindIncentivo StrToindIncentivo(const QString& texto);
bool TryStrToindIncentivo(const QString& texto, TindIncentivo& valor);

enum class TtpNFDebito : uint8_t {
    tdNenhum, tdTransferenciaCreditoCooperativa, tdAnulacao, tdDebitosNaoProcessadas, tdMultaJuros,
    tdTransferenciaCreditoSucessao, tdPagamentoAntecipado, tdPerdaEmEstoque, tdDesenquadramentodoSN,
};

QString tpNFDebitoToStr(TtpNFDebito valor);
// This type has no TryStrTo variant, so a caller that must tolerate an unknown code has to catch
// EDoxException.
TtpNFDebito StrTotpNFDebito(const QString& texto);

enum class TtpEnteGov : uint8_t {
    tcgNenhum, tcgUniao, tcgEstados, tcgDistritoFederal, tcgMunicipios, tcgConsorcioPublico,
    tcgComiteGestorIBS,
};

QString tpEnteGovToStr(TtpEnteGov valor);
TtpEnteGov StrTotpEnteGov(const QString& texto);
bool TryStrTotpEnteGov(const QString& texto, TtpEnteGov& valor);

enum class TtpOperGov : uint8_t {
    togNenhum, togFornecimento, togRecebimentoPag, togFornecimentoPagRealizado,
    togRecebimentoPagFornecPosterior,
};

QString tpOperGovToStr(TtpOperGov valor);
TtpOperGov StrTotpOperGov(const QString& texto);
bool TryStrTotpOperGov(const QString& texto, TtpOperGov& valor);

enum class TCSTIBSCBS : uint8_t {
    // cstNenhum at 0 and cst000 at 1 are different states: the first is the absence of a code, the
    // second is a code in its own right. Don't test for absence by comparing with cst000.
    cstNenhum, cst000, cst010, cst011, cst200, cst220, cst221, cst222, cst400, cst410, cst510,
    cst515, cst550, cst620, cst800, cst810, cst811, cst820, cst830,
};

QString CSTIBSCBSToStr(TCSTIBSCBS valor);
TCSTIBSCBS StrToCSTIBSCBS(const QString& texto);
bool TryStrToCSTIBSCBS(const QString& texto, TCSTIBSCBS& valor);

enum class TcCredPres : uint8_t {
    // With cpNenhum at 0, cp01 to cp13 happen to sit at positions 1 to 13. Inserting a value in
    // the middle would end that match, so use the converters rather than the number.
    cpNenhum, cp01, cp02, cp03, cp04, cp05, cp06, cp07, cp08, cp09, cp10, cp11, cp12, cp13,
};

QString cCredPresToStr(TcCredPres valor);
TcCredPres StrTocCredPres(const QString& texto);
bool TryStrTocCredPres(const QString& texto, TcCredPres& valor);

enum class TIndAceitacao : uint8_t {
    // Here refusal is 0 and acceptance is 1, the opposite order from TIndicador and TindIncentivo.
    // Check the order of each type before sharing logic between them.
    iaNaoAceite, iaAceite,
};

QString IndAceitacaoToStr(TIndAceitacao valor);
TIndAceitacao StrToIndAceitacao(const QString& texto);
bool TryStrToIndAceitacao(const QString& texto, TIndAceitacao& valor);

enum class TTpCredPresIBSZFM : uint8_t {
    tcpNenhum, tcpSemCredito, tcpBensConsumoFinal, tcpBensCapital, tcpBensIntermediarios,
    tcpBensInformaticaOutros,
};

QString TpCredPresIBSZFMToStr(TTpCredPresIBSZFM valor);
// Only the throwing reader exists for this type, as with TtpNFDebito, so bad text can't be probed
// without handling the exception.
TTpCredPresIBSZFM StrToTpCredPresIBSZFM(const QString& texto);

enum class TtpALCZFMCBS : uint8_t {
    tpALCZFMCBSnOpInd, tpALCZFMCBSOpInd,
};

QString tpALCZFMCBSToStr(TtpALCZFMCBS valor);
TtpALCZFMCBS StrTotpALCZFMCBS(const QString& texto);
bool TryStrTotpALCZFMCBS(const QString& texto, TtpALCZFMCBS& valor);

// CST do ICMS: o código escrito e a chave lida diferem em seis valores, para
// que cada valor possa ser lido de volta ("10part", "90part", "41rep",
// "60rep", "20part", "91").
enum class TCSTIcms : uint8_t {
    // The list isn't in code order: cst02 and cst01 come after cst90. Comparisons with less-than
    // or ranges of values therefore don't follow the CST numbers; test the individual values.
    cstVazio, cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70, cst80,
    cst81, cst90, cstICMSOutraUF, cstICMSSN, cstPart10, cstPart90, cstRep41, cstRep60, cst02, cst15,
    cst53, cst61, cst01, cst12, cst13, cst14, cst21, cst72, cst73, cst74, cstPart20,
};

QString CSTIcmsToStr(TCSTIcms valor);
// Because six values are read by a key that differs from their written code, passing the output of
// CSTIcmsToStr back in doesn't restore those six. For example, the part variant of 10 is read from
// the key 10part, and the match is exact.
TCSTIcms StrToCSTIcms(const QString& texto);
bool TryStrToCSTIcms(const QString& texto, TCSTIcms& valor);

// Grupo do ICMS do Simples Nacional que leva a situação ("102" para 102, 103,
// 300 e 400...); "" para csosnVazio.
QString CSOSNIcmsToGrupo(TCSOSNIcms valor);
// A mesma conversão escrevendo em texto; csosnVazio deixa o texto como está.
void CSOSNIcmsToGrupo(TCSOSNIcms valor, QString& texto);

// ---------------------------------------------------------------------------
// Tipos de evento (todos os documentos). Sete códigos aparecem duas vezes;
// não há conversor comum de código para evento: cada documento registra o seu
// (RegistrarConversorEvento).

#define DOX_TIPOS_EVENTO(X) \
    X(teNaoMapeado, "-99999") \
    X(teCCe, "110110") \
    X(teCancelamento, "110111") \
    X(teManifDestConfirmacao, "210200") \
    X(teManifDestCiencia, "210210") \
    X(teManifDestDesconhecimento, "210220") \
    X(teManifDestOperNaoRealizada, "210240") \
    X(teEncerramento, "110112") \
    X(teEPEC, "110113") \
    X(teInclusaoCondutor, "110114") \
    X(teMultiModal, "110160") \
    X(teRegistroPassagem, "310620") \
    X(teRegistroPassagemBRId, "510620") \
    X(teEPECNFe, "110140") \
    X(teRegistroCTe, "610600") \
    X(teRegistroPassagemNFeCancelado, "610501") \
    X(teRegistroPassagemNFeRFID, "610550") \
    X(teCTeCancelado, "610601") \
    X(teMDFeCancelado, "610611") \
    X(teVistoriaSuframa, "990900") \
    X(tePedProrrog1, "111500") \
    X(tePedProrrog2, "111501") \
    X(teCanPedProrrog1, "111502") \
    X(teCanPedProrrog2, "111503") \
    X(teEventoFiscoPP1, "411500") \
    X(teEventoFiscoPP2, "411501") \
    X(teEventoFiscoCPP1, "411502") \
    X(teEventoFiscoCPP2, "411503") \
    X(teRegistroPassagemNFe, "610500") \
    X(teConfInternalizacao, "990910") \
    X(teCTeAutorizado, "000000") \
    X(teMDFeAutorizado, "610610") \
    X(tePrestDesacordo, "610110") \
    X(teGTV, "110170") \
    X(teMDFeAutorizado2, "310610") \
    X(teNaoEmbarque, "110115") \
    X(teMDFeCancelado2, "310611") \
    X(teMDFeAutorizadoComCTe, "610614") \
    X(teRegPasNfeProMDFe, "610510") \
    X(teRegPasNfeProMDFeCte, "610514") \
    X(teRegPasAutMDFeComCte, "610554") \
    X(teCancelamentoMDFeAutComCTe, "610615") \
    X(teAverbacaoExportacao, "790700") \
    X(teAutCteComplementar, "240130") \
    X(teCancCteComplementar, "240131") \
    X(teCTeSubstituicao, "240140") \
    X(teCTeAnulacao, "240150") \
    X(teLiberacaoEPEC, "240160") \
    X(teLiberacaoPrazoCanc, "240170") \
    X(teAutorizadoRedespacho, "440130") \
    X(teautorizadoRedespIntermed, "440140") \
    X(teAutorizadoSubcontratacao, "440150") \
    X(teautorizadoServMultimodal, "440160") \
    X(teCancSubst, "110112") \
    X(teAlteracaoPoltrona, "110116") \
    X(teComprEntrega, "110180") \
    X(teCancComprEntrega, "110181") \
    X(teInclusaoDFe, "110115") \
    X(teAutorizadoSubstituicao, "240140") \
    X(teAutorizadoAjuste, "240150") \
    X(teLiberacaoPrazoCancelado, "240170") \
    X(tePagamentoOperacao, "110116") \
    X(teExcessoBagagem, "110117") \
    X(teEncerramentoFisco, "310112") \
    X(teComprEntregaNFe, "110130") \
    X(teCancComprEntregaNFe, "110131") \
    X(teAtorInteressadoNFe, "110150") \
    X(teComprEntregaCTe, "610130") \
    X(teCancComprEntregaCTe, "610131") \
    X(teConfirmaServMDFe, "110117") \
    X(teAlteracaoPagtoServMDFe, "110118") \
    X(teCancPrestDesacordo, "610111") \
    X(teInsucessoEntregaCTe, "110190") \
    X(teCancInsucessoEntregaCTe, "110191") \
    X(teInsucessoEntregaNFe, "110192") \
    X(teCancInsucessoEntregaNFe, "110193") \
    X(teConcFinanceira, "110750") \
    X(teCancConcFinanceira, "110751") \
    X(teRegistroPassagemMDFe, "510630") \
    X(teCancGenerico, "110001") \
    X(tePagIntegLibCredPresAdq, "112110") \
    X(teImporALCZFM, "112120") \
    X(tePerecPerdaRouboFurtoTranspContratFornec, "112130") \
    X(teFornecNaoRealizPagAntec, "112140") \
    X(teSolicApropCredPres, "211110") \
    X(teDestItemConsPessoal, "211120") \
    X(tePerecPerdaRouboFurtoTranspContratAqu, "211124") \
    X(teAceiteDebitoApuracaoNotaCredito, "211128") \
    X(teImobilizacaoItem, "211130") \
    X(teSolicApropCredCombustivel, "211140") \
    X(teSolicApropCredBensServicos, "211150") \
    X(teManifPedTransfCredIBSSucessao, "212110") \
    X(teManifPedTransfCredCBSSucessao, "212120") \
    X(teAtualizacaoDataPrevisaoEntrega, "112150") \
    X(teVinculoPgto, "110300") \
    X(teCancVinculoPgto, "110301")

// One byte limits the list to 256 events. Positions come from the macro order, with teNaoMapeado
// at 0 and teCCe at 1, so inserting an entry in the middle renumbers those after it; append new
// ones if the numbers are kept anywhere.
enum class TDoxTipoEvento : uint8_t {
// Takes the name from each pair in the list and drops the code. A repeated name would fail to
// compile, but a repeated code passes unnoticed: teEncerramento and teCancSubst both carry 110112
// and remain distinct values.
#define DOX_TE_VALOR(nome, codigo) nome,
    DOX_TIPOS_EVENTO(DOX_TE_VALOR)
#undef DOX_TE_VALOR
};

// Código do evento ("110111"); "-99999" para teNaoMapeado.
QString TipoEventoToStr(TDoxTipoEvento valor);
// Nome do evento (nome do valor sem "te"; usado nas pastas dos eventos salvos).
QString TipoEventoToNome(TDoxTipoEvento valor);
// Todos os tipos de evento, na ordem.
const std::vector<TDoxTipoEvento>& TodosTiposEvento();

// ---------------------------------------------------------------------------
// Esquemas dos documentos entregues pela distribuição de DF-e.

#define DOX_SCHEMAS_DFE(X) \
    X(schresNFe) \
    X(schresEvento) \
    X(schprocNFe) \
    X(schprocEventoNFe) \
    X(schresCTe) \
    X(schprocCTe) \
    X(schprocCTeOS) \
    X(schprocEventoCTe) \
    X(schresMDFe) \
    X(schprocMDFe) \
    X(schprocEventoMDFe) \
    X(schresBPe) \
    X(schprocBPe) \
    X(schprocEventoBPe) \
    X(schprocGTVe) \
    X(schprocCTeSimp)

enum class TSchemaDFe : uint8_t {
// The schema list has names only, with no code, so the enumerator name is also what gets matched
// and shown as text. Renaming an entry changes which schema names can be recognised.
#define DOX_SCH_VALOR(nome) nome,
    // The first entry, schresNFe, takes 0 and there is no unknown value. A zero-initialised
    // variable therefore looks like a real schema, and a failed read can be signalled only outside
    // the value.
    DOX_SCHEMAS_DFE(DOX_SCH_VALOR)
#undef DOX_SCH_VALOR
};

// "resNFe_v1.01.xsd" -> schresNFe; lança EDoxException
// ("\"schxyz\" não é um valor TSchemaDFe válido.") para nome desconhecido.
TSchemaDFe StrToSchemaDFe(const QString& texto);
// Nome do valor ("schresNFe").
QString SchemaDFeToNome(TSchemaDFe valor);

// ---------------------------------------------------------------------------
// Enumerações sem conversor de código.

enum class TPosRecibo : uint8_t {
    prCabecalho, prRodape, prEsquerda,
};
enum class TPosReciboLayout : uint8_t {
    prlPadrao, prlBarra,
};
enum class TRegTrib : uint8_t {
    RTRegimeNormal, RTSimplesNacional,
};
enum class TindRatISSQN : uint8_t {
    // irSim is 0 and irNao is 1, so a cast to bool inverts the meaning. TindRegra uses the same ir
    // prefix, and the scoped types keep the two apart.
    irSim, irNao,
};
enum class TindRegra : uint8_t {
    irArredondamento, irTruncamento,
};
enum class TCodigoMP : uint8_t {
    // Positions start at 0 with mpDinheiro and end at 15 with mpOutros. They are internal numbers,
    // so don't write them to a document as the payment code.
    mpDinheiro, mpCheque, mpCartaodeCredito, mpCartaodeDebito, mpCreditoLoja, mpValeAlimentacao,
    mpValeRefeicao, mpValePresente, mpValeCombustivel, mpBoletoBancario, mpDepositoBancario,
    mpPagamentoInstantaneo, mpTransfBancario, mpProgramaFidelidade, mpSemPagamento, mpOutros,
};
enum class TtpPagAnt : uint8_t {
    // Zero initialisation gives tpaNenhum, so an unfilled field doesn't claim a prepayment.
    tpaNenhum, tpaPagServicoNaoContinuado, tpaPagServicoContinuado,
    tpaFornecimentoComPagRealizadoAnteriormente,
};

// ---------------------------------------------------------------------------
// Registro dos conversores de código de evento, um por tipo de documento
// ("NFE", "MDFE"). Pode ser usado de várias threads.

using TConversorTpEvento = std::function<TDoxTipoEvento(bool& ok, const QString& codigo)>;

// Acrescenta o conversor do documento (nome passado para maiúsculas); um nome
// já registrado é ignorado (fica o primeiro).
void RegistrarConversorEvento(TConversorTpEvento conversor, const QString& nomeDFe);
// Converte o código com o conversor registrado para o documento; sem
// conversor: teNaoMapeado com ok falso.
TDoxTipoEvento StrToTpEventoDFe(bool& ok, const QString& codigo, const QString& nomeDFe);

// ---------------------------------------------------------------------------
// Buscas genéricas sobre duas listas paralelas (textos e valores), usadas por
// conversores de outros documentos. O texto é comparado sem distinguir
// maiúsculas; o primeiro texto igual vence. Sem achar: o primeiro valor da
// lista de valores, ok falso.
template <typename T>
T StrToValorLista(bool& ok, const QString& texto, const QStringList& textos, const std::vector<T>& valores)
{
    // Cleared before the search so that a true left over from an earlier call can't survive a
    // miss.
    ok = false;
    // Stops at the end of the shorter list, so unequal lengths never read out of bounds. With
    // three texts and two values the third text is never compared and counts as not found. The
    // casts bridge the unsigned vector size and Qt's signed index.
    for (size_t i = 0; i < valores.size() && qsizetype(i) < textos.size(); ++i) {
        // Only case is ignored; spaces still count. The text abc matches ABC, but abc followed by
        // a space does not.
        if (QString::compare(texto, textos.at(qsizetype(i)), Qt::CaseInsensitive) == 0) {
            ok = true;
            return valores[i];
        }
    }
    // The first value returned on a miss looks the same as a genuine match at position 0, so
    // callers must check ok. The empty test matters because front() on an empty vector is
    // undefined behaviour; T must be default-constructible for T{}.
    return valores.empty() ? T{} : valores.front();
}

// Valor -> texto: o texto da ÚLTIMA posição cujo valor é igual; "" quando o
// valor não está na lista.
template <typename T>
QString ValorListaToStr(const T& valor, const QStringList& textos, const std::vector<T>& valores)
{
    // Starts as a null string, which is what a miss returns. There is no ok flag here, so a value
    // whose listed text is empty can't be told from one that is not listed by testing isEmpty().
    QString r;
    // Runs to the end without breaking, so a later match overwrites an earlier one. If the texts 1
    // and 01 both map to the same value, StrToValorLista accepts either, but this returns 01, so
    // text read as 1 comes back as 01. Put the preferred written form last.
    for (size_t i = 0; i < valores.size() && qsizetype(i) < textos.size(); ++i)
        if (valores[i] == valor)
            r = textos.at(qsizetype(i));
    return r;
}
