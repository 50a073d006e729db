#pragma once
// Enumerações do MDF-e e os seus códigos no XML, os serviços (leiautes) e os
// schemas do MDF-e, e as conversões de versão.
//
// Leitores StrTo<Tipo>(ok, texto): comparação sem distinguir maiúsculas e
// sem aparar, o primeiro código igual vence; sem achar, ok falso e o primeiro
// valor da enumeração. Nunca lançam. Escritores <Tipo>ToStr: o código do
// valor ("" fora da tabela).
#include "fiscal/engine/DoxDFeConversao.h"

#include <QString>
#include <cstdint>

namespace mdfe {

enum class TVersaoMDFe : uint8_t { ve100, ve300 };

enum class TTpEmitenteMDFe : uint8_t { teTransportadora, teTranspCargaPropria, teTranspCTeGlobalizado };
enum class TModalMDFe : uint8_t { moRodoviario, moAereo, moAquaviario, moFerroviario };
enum class TTransportadorMDFe : uint8_t { ttNenhum, ttETC, ttTAC, ttCTC };
enum class TRspSegMDFe : uint8_t { rsEmitente, rsTomadorServico };
enum class TCarga : uint8_t {
    tcGranelSolido, tcGranelLiquido, tcFrigorificada, tcConteinerizada, tcCargaGeral, tcNeogranel,
    tcPerigosaGranelSolido, tcPerigosaGranelLiquido, tcPerigosaCargaFrigorificada, tcPerigosaConteinerizada,
    tcPerigosaCargaGeral, tcGranelPressurizada,
};
enum class TIndPag : uint8_t { ipVista, ipPrazo };
enum class TComp : uint8_t { tcValePedagio, tcImpostos, tcDespesas, tcFrete, tcOutros };
enum class TIndAltoDesemp : uint8_t { iadSim, iadNao };
enum class TtpValePed : uint8_t { tvpNenhum, tvpTAG, tvpCupom, tvpCartao, tvpLeituraPlaca };
enum class TcategCombVeic : uint8_t {
    tcNenhum, tcVeicCom2Eixos, tcVeicCom3Eixos, tcVeicCom4Eixos, tcVeicCom5Eixos, tcVeicCom6Eixos,
    tcVeicCom7Eixos, tcVeicCom8Eixos, tcVeicCom9Eixos, tcVeicCom10Eixos, tcVeicComAcima10Eixos,
};
enum class TtpAntecip : uint8_t { taNenhum, taNaoPermiteAntecipar, taPermiteAntecipar, taPermiteAnteciparComConfirmacao };

// Mensagens dos serviços do MDF-e.
enum class TLayOutMDFe : uint8_t {
    LayMDFeRecepcao, LayMDFeRetRecepcao, LayMDFeConsulta, LayMDFeStatusServico, LayMDFeEvento,
    LayMDFeConsNaoEnc, LayMDFeDistDFeInt, LayMDFeRecepcaoSinc, LayMDFeURLQRCode, LayURLConsultaMDFe,
};

// Schemas (nome do arquivo = nome do valor sem "sch").
enum class TSchemaMDFe : uint8_t {
    schErro, schMDFe, schEventoMDFe, schconsReciMDFe, schconsSitMDFe, schconsStatServMDFe,
    schmdfeModalAereo, schmdfeModalAquaviario, schmdfeModalFerroviario, schmdfeModalRodoviario,
    schevCancMDFe, schevEncMDFe, schevIncCondutorMDFe, schdistDFeInt, schconsMDFeNaoEnc,
    schevInclusaoDFeMDFe, schevPagtoOperMDFe, schevConfirmaServMDFe, schevAlteracaoPagtoServMDFe,
};

QString TpEmitenteToStr(TTpEmitenteMDFe valor);
TTpEmitenteMDFe StrToTpEmitente(bool& ok, const QString& texto);
QString ModalMDFeToStr(TModalMDFe valor);
TModalMDFe StrToModalMDFe(bool& ok, const QString& texto);
QString TransportadorToStr(TTransportadorMDFe valor);
TTransportadorMDFe StrToTransportador(bool& ok, const QString& texto);
QString RspSegMDFeToStr(TRspSegMDFe valor);
TRspSegMDFe StrToRspSegMDFe(bool& ok, const QString& texto);
// "EMITENTE" / "TOMADOR SERVICO".
QString RspSegMDFeToDescStr(TRspSegMDFe valor);
QString CargaToStr(TCarga valor);
TCarga StrToCarga(bool& ok, const QString& texto);
QString IndPagToStr(TIndPag valor);
TIndPag StrToIndPag(bool& ok, const QString& texto);
QString CompToStr(TComp valor);
TComp StrToComp(bool& ok, const QString& texto);
QString IndAltoDesempToStr(TIndAltoDesemp valor);
TIndAltoDesemp StrToIndAltoDesemp(bool& ok, const QString& texto);
QString tpValePedToStr(TtpValePed valor);
TtpValePed StrTotpValePed(bool& ok, const QString& texto);
QString categCombVeicToStr(TcategCombVeic valor);
TcategCombVeic StrTocategCombVeic(bool& ok, const QString& texto);
QString tpAntecipToStr(TtpAntecip valor);
TtpAntecip StrTotpAntecip(bool& ok, const QString& texto);

// Nome do serviço do leiaute ("MDFeConsultaProtocolo"); "" para os dois de URL.
QString LayOutToServico(TLayOutMDFe valor);
TLayOutMDFe ServicoToLayOut(bool& ok, const QString& servico);
TSchemaMDFe LayOutToSchema(TLayOutMDFe valor);
// Nome do schema ("consSitMDFe", "mdfeModalRodoviario").
QString SchemaMDFeToStr(TSchemaMDFe valor);

// Código do evento -> tipo de evento (só os eventos do MDF-e).
TDoxTipoEvento StrToTpEventoMDFe(bool& ok, const QString& texto);

// Versão do grupo do modal: "1.00" / "3.00".
QString VersaoModalToStr(TVersaoMDFe versao, TModalMDFe modal);
double VersaoMDFeToDbl(TVersaoMDFe versao);
// Exatamente 1.0 ou 3.0; outro número: ok falso e ve100.
TVersaoMDFe DblToVersaoMDFe(bool& ok, double versao);

} // namespace mdfe
