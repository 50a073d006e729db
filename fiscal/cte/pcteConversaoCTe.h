#pragma once
// Enumerações do CT-e (CT-e, CT-e OS, GTV-e e CT-e simplificado) e os seus
// conversores: código do leiaute, texto impresso no DACTE e, para a camada de
// serviços, nome do serviço, nome do esquema, versão e prefixo do modelo.
//
// Conversores desta unidade:
// - <Assunto>CTeToStr: valor -> código; valor fora da tabela dá "".
// - StrTo<Assunto>CTe(ok, texto): compara sem distinguir maiúsculas; sem
//   achar, ok falso e o primeiro valor da tabela. Não lançam.
// - <Assunto>CTeToDescStr: valor -> texto do DACTE; "" fora da tabela.
// - As três tabelas constantes (modelo da NF, classe do duto e contratação)
//   leem com comparação exata e lançam EDoxException sem achar.
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/pcnConversao.h"

#include <QString>
#include <cstdint>

namespace cte {

// Namespace dos documentos do CT-e.
inline const QString NAME_SPACE_CTE = QStringLiteral("http://www.portalfiscal.inf.br/cte");

enum class TpcteTipoCTe : uint8_t {
    tcNormal, tcComplemento, tcAnulacao, tcSubstituto, tcGTVe, tcCTeSimp, tcSubstCTeSimpl,
};
QString TipoCTeToStr(TpcteTipoCTe valor);
QString tpCTeToStr(TpcteTipoCTe valor);
TpcteTipoCTe StrToTipoCTe(bool& ok, const QString& texto);
QString TipoCTeToDescStr(TpcteTipoCTe valor);

enum class TpcteFormaPagamento : uint8_t { fpPago, fpAPagar, fpOutros };
QString FormaPagamentoCTeToStr(TpcteFormaPagamento valor);
TpcteFormaPagamento StrToFormaPagamentoCTe(bool& ok, const QString& texto);
QString FormaPagamentoCTeToDescStr(TpcteFormaPagamento valor);

enum class TpcteTipoServico : uint8_t {
    tsNormal, tsSubcontratacao, tsRedespacho, tsIntermediario, tsMultimodal, tsTranspPessoas,
    tsTranspValores, tsExcessoBagagem, tsGTV,
};
QString TipoServicoCTeToStr(TpcteTipoServico valor);
TpcteTipoServico StrToTipoServicoCTe(bool& ok, const QString& texto);
QString TipoServicoCTeToDescStr(TpcteTipoServico valor);

enum class TpcteRetira : uint8_t { rtSim, rtNao };
QString RetiraCTeToStr(TpcteRetira valor);
TpcteRetira StrToRetiraCTe(bool& ok, const QString& texto);

enum class TpcteTomador : uint8_t { tmRemetente, tmExpedidor, tmRecebedor, tmDestinatario, tmOutros };
QString TomadorCTeToStr(TpcteTomador valor);
TpcteTomador StrToTomadorCTe(bool& ok, const QString& texto);
QString TomadorCTeToDescStr(TpcteTomador valor);

enum class TpcteLotacao : uint8_t { ltNao, ltSim };
QString LotacaoCTeToStr(TpcteLotacao valor);
TpcteLotacao StrToLotacaoCTe(bool& ok, const QString& texto);

enum class TpcteDirecao : uint8_t { drNorte, drLeste, drSul, drOeste };
QString DirecaoCTeToStr(TpcteDirecao valor);
TpcteDirecao StrToDirecaoCTe(bool& ok, const QString& texto);

enum class TpcteTipoTrafego : uint8_t { ttProprio, ttMutuo, ttRodoferroviario, ttRodoviario };
QString TipoTrafegoCTeToStr(TpcteTipoTrafego valor);
TpcteTipoTrafego StrToTipoTrafegoCTe(bool& ok, const QString& texto);

enum class TpcteTipoDataPeriodo : uint8_t {
    tdSemData, tdNaData, tdAteData, tdApartirData, tdNoPeriodo, tdNaoInformado,
};
QString TipoDataPeriodoCTeToStr(TpcteTipoDataPeriodo valor);
TpcteTipoDataPeriodo StrToTipoDataPeriodoCTe(bool& ok, const QString& texto);

enum class TpcteTipoHorarioIntervalo : uint8_t {
    thSemHorario, thNoHorario, thAteHorario, thApartirHorario, thNoIntervalo, thNaoInformado,
};
QString TipoHorarioIntervaloCTeToStr(TpcteTipoHorarioIntervalo valor);
TpcteTipoHorarioIntervalo StrToTipoHorarioIntervaloCTe(bool& ok, const QString& texto);

enum class TpcteTipoDocumento : uint8_t { tdDeclaracao, tdDutoviario, tdCFeSAT, tdNFCe, tdOutros };
QString TipoDocumentoCTeToStr(TpcteTipoDocumento valor);
TpcteTipoDocumento StrToTipoDocumentoCTe(bool& ok, const QString& texto);

enum class TpcteTipoDocumentoAnterior : uint8_t {
    daCTRC, daCTAC, daACT, daNF7, daNF27, daCAN, daCTMC, daATRE, daDTA, daCAI, daCCPI, daCA, daTIF,
    daBL, daOutros,
};
QString TipoDocumentoAnteriorCTeToStr(TpcteTipoDocumentoAnterior valor);
TpcteTipoDocumentoAnterior StrToTipoDocumentoAnteriorCTe(bool& ok, const QString& texto);

enum class TpcteTipoPropriedade : uint8_t { tpProprio, tpTerceiro };
QString TipoPropriedadeCTeToStr(TpcteTipoPropriedade valor);
TpcteTipoPropriedade StrToTipoPropriedadeCTe(bool& ok, const QString& texto);

enum class TpcteTrafegoMutuo : uint8_t { tmOrigem, tmDestino };
QString TrafegoMutuoCTeToStr(TpcteTrafegoMutuo valor);
TpcteTrafegoMutuo StrToTrafegoMutuoCTe(bool& ok, const QString& texto);

enum class TpcnindNegociavel : uint8_t { inNaoNegociavel, inNegociavel };
QString IndNegociavelCTeToStr(TpcnindNegociavel valor);
TpcnindNegociavel StrToIndNegociavelCTe(bool& ok, const QString& texto);

enum class TpcteTipoVeiculo : uint8_t { tvTracao, tvReboque };
QString TipoVeiculoCTeToStr(TpcteTipoVeiculo valor);
TpcteTipoVeiculo StrToTipoVeiculoCTe(bool& ok, const QString& texto);

enum class TpcteRspSeg : uint8_t {
    rsRemetente, rsExpedidor, rsRecebedor, rsDestinatario, rsEmitenteCTe, rsTomadorServico,
};
QString RspSegCTeToStr(TpcteRspSeg valor);
TpcteRspSeg StrToRspSegCTe(bool& ok, const QString& texto);
QString RspSegCTeToDescStr(TpcteRspSeg valor);

enum class TEspecie : uint8_t { teNumerario, teCheque, teMoeda, teOutros };
QString EspecieCTeToStr(TEspecie valor);
TEspecie StrToEspecieCTe(bool& ok, const QString& texto);

enum class TpUniMed : uint8_t { umKG, umKGG, umLitros, umTI, umUnidades };
QString UniMedCTeToStr(TpUniMed valor);
TpUniMed StrToUniMedCTe(bool& ok, const QString& texto);

enum class TtpFretamento : uint8_t { tfNenhum, tfEventual, tpContinuo };
QString TpFretamentoCTeToStr(TtpFretamento valor);
TtpFretamento StrToTpFretamentoCTe(bool& ok, const QString& texto);

enum class TtpComp : uint8_t { tcCustodia, tcEmbarque, tcTempodeespera, tcMalote, tcAdValorem, tcOutros };
QString TpCompCTeToStr(TtpComp valor);
TtpComp StrToTpCompCTe(bool& ok, const QString& texto);

enum class TtpNumerario : uint8_t { tnNacional, tnEstrangeiro };
QString TpNumerarioCTeToStr(TtpNumerario valor);
TtpNumerario StrToTpNumerarioCTe(bool& ok, const QString& texto);

// Regime tributário do emitente do CT-e (a NF-e tem o seu próprio TCRT).
enum class TCRT : uint8_t {
    crtNenhum, crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal, crtSimplesNacionalMEI,
};
QString CRTCTeToStr(TCRT valor);
TCRT StrToCRTCTe(bool& ok, const QString& texto);

enum class TtpMotivo : uint8_t { tmNaoEncontrado, tmRecusa, tmInexistente, tmOutro };
QString tpMotivoCTeToStr(TtpMotivo valor);
TtpMotivo StrTotpMotivoCTe(bool& ok, const QString& texto);
QString tpMotivoCTeToDescStr(TtpMotivo valor);

enum class TtpPrest : uint8_t { tpTotal, tpParcial };
QString TpPrestCTeToStr(TtpPrest valor);
TtpPrest StrToTpPrestCTe(bool& ok, const QString& texto);

enum class TModeloCTe : uint8_t { moCTe, moGTVe, moCTeOS, moCTeSimp };
QString ModeloCTeToStr(TModeloCTe valor);
// Lê só "57", "64" e "67" (o CT-e simplificado também é 57).
TModeloCTe StrToModeloCTe(bool& ok, const QString& texto);
QString ModeloCTeToPrefixo(TModeloCTe valor);

enum class TVersaoCTe : uint8_t { ve200, ve300, ve400 };
QString VersaoCTeToStr(TVersaoCTe valor);
TVersaoCTe StrToVersaoCTe(bool& ok, const QString& texto);
double VersaoCTeToDbl(TVersaoCTe valor);
TVersaoCTe DblToVersaoCTe(bool& ok, double valor);
// Versão do bloco do modal; "" para um modal fora da enumeração.
QString VersaoModalCTeToStr(TVersaoCTe versao, TModal modal);

// Informação de manuseio do modal aéreo: a escrita dá "1".."9" e "99" (os
// valores imPI965..imPI970 não têm código de escrita); a leitura aceita
// "01".."15" e "99".
enum class TpInfManu : uint8_t {
    imCEEAV, imAPCDEA, imSAC, imAPDENR, imAPQI, imGSR, imNR, imAPCC, imAAGA, imPI965, imPI966,
    imPI967, imPI968, imPI969, imPI970, imOUTRO,
};
QString InfManuCTeToStr(TpInfManu valor);
TpInfManu StrToInfManuCTe(bool& ok, const QString& texto);

enum class TpcteModeloNF : uint8_t { moNF011AAvulsa, moNFProdutor };
QString ModeloNFCTeToStr(TpcteModeloNF valor);
TpcteModeloNF StrToModeloNFCTe(const QString& texto);

enum class TclassDuto : uint8_t { tcdNenhum, tcdGasoduto, tcdMineroduto, tcdOleoduto };
QString ClassDutoCTeToStr(TclassDuto valor);
TclassDuto StrToClassDutoCTe(const QString& texto);

enum class TtpContratacao : uint8_t { tcNenhum, tcPontaPonto, tcCapacidadeEntrada, tcCapacidadeSaida };
QString TpContratacaoCTeToStr(TtpContratacao valor);
TtpContratacao StrToTpContratacaoCTe(const QString& texto);

// ---------------------------------------------------------------------------
// Camada de serviços e impressão

enum class TLayOutCTe : uint8_t {
    LayCTeRecepcao, LayCTeRetRecepcao, LayCTeCancelamento, LayCTeInutilizacao, LayCTeConsulta,
    LayCTeStatusServico, LayCTeCadastro, LayCTeEvento, LayCTeEventoAN, LayCTeDistDFeInt,
    LayCTeRecepcaoOS, LayCTeRecepcaoSinc, LayCTeRecepcaoGTVe, LayCTeURLQRCode, LayURLConsultaCTe,
    LayCTeRecepcaoSimp,
};

#define CTE_SCHEMAS(X) \
    X(schErro) X(schCTe) X(schCTeOS) X(schGTVe) X(schcancCTe) X(schInutCTe) X(schEventoCTe) \
    X(schCTeSimp) X(schconsReciCTe) X(schconsSitCTe) X(schconsStatServCTe) X(schconsCad) \
    X(schcteModalAereo) X(schcteModalAquaviario) X(schcteModalDutoviario) X(schcteModalFerroviario) \
    X(schcteModalRodoviario) X(schcteMultiModal) X(schevEPECCTe) X(schevCancCTe) \
    X(schevRegMultimodal) X(schevCCeCTe) X(schdistDFeInt) X(schcteModalRodoviarioOS) \
    X(schevPrestDesacordo) X(schevGTV) X(schevCECTe) X(schevCancCECTe) X(schevCancPrestDesacordo) \
    X(schevIECTe) X(schevCancIECTe) X(schevVincPgto) X(schevCancVincPgto)

enum class TSchemaCTe : uint8_t {
#define CTE_SCH_VALOR(nome) nome,
    CTE_SCHEMAS(CTE_SCH_VALOR)
#undef CTE_SCH_VALOR
};

enum class TpcnTamanhoPapel : uint8_t { tpA4, tpA4_2vias, tpA5 };
enum class TpcteRspPagPedagio : uint8_t {
    rpEmitente, rpRemetente, rpExpedidor, rpRecebedor, rpDestinatario, rpTomadorServico,
};
enum class TpcteTipoDispositivo : uint8_t { tdCartaoMagnetico, tdTAG, tdTicket };

// Nome do serviço na tabela de endereços; "" para o QR code e a consulta.
QString LayOutToServico(TLayOutCTe valor);
TLayOutCTe ServicoToLayOut(bool& ok, const QString& servico);
TSchemaCTe LayOutToSchema(TLayOutCTe valor);
// Nome do esquema: o nome do valor sem "sch" (schcancCTe -> "cancCTe").
QString SchemaCTeToStr(TSchemaCTe valor);

// Códigos de evento do CT-e -> tipos de evento comuns; sem achar,
// teNaoMapeado com ok falso.
TDoxTipoEvento StrToTpEventoCTe(bool& ok, const QString& codigo);
// Registra o conversor acima para o documento "CTe" (feito ao carregar o
// programa; chamar de novo não faz nada).
void RegistrarConversorEventoCTe();

} // namespace cte
