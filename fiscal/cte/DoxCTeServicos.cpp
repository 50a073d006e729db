// Gerado por scripts/gera-servicos-cte.py a partir de cte-4.00-mg-ms-mt-pr.csv; não editar à mão.
#include "fiscal/cte/DoxCTeServicos.h"

namespace cte {

namespace {

// INI text with two kinds of section. Some hold the service addresses, the others hold only a Usar
// key naming the section to use instead: CTeOS_MG_P names CTe_MG_P, and CTe_AC_H names CTe_SVRS_H.
// Each Usar target holds addresses itself, so one hop is enough; keep it so when adding sections.
// Names join a document prefix, a state or authority, and P or H, where H is homologation. Service
// keys end in the version, such as _4.00, while URL-QRCode and SOAP carry none. The DOXINI
// delimiter lets quotes and parentheses appear in the text without ending the literal.
const char Tabela[] = R"DOXINI(
; Tabela de serviços do CT-e (modelos 57, 64 e 67).
; Gerada por scripts/gera-servicos-cte.py; não editar à mão.

[CTe_AC_P]
Usar=CTe_SVRS_P

[CTe_AC_H]
Usar=CTe_SVRS_H

[CTe_AL_P]
Usar=CTe_SVRS_P

[CTe_AL_H]
Usar=CTe_SVRS_H

[CTe_AM_P]
Usar=CTe_SVRS_P

[CTe_AM_H]
Usar=CTe_SVRS_H

[CTe_AP_P]
Usar=CTe_SVRS_P

[CTe_AP_H]
Usar=CTe_SVRS_H

[CTe_BA_P]
Usar=CTe_SVRS_P

[CTe_BA_H]
Usar=CTe_SVRS_H

[CTe_CE_P]
Usar=CTe_SVRS_P

[CTe_CE_H]
Usar=CTe_SVRS_H

[CTe_DF_P]
Usar=CTe_SVRS_P

[CTe_DF_H]
Usar=CTe_SVRS_H

[CTe_ES_P]
Usar=CTe_SVRS_P

[CTe_ES_H]
Usar=CTe_SVRS_H

[CTe_GO_P]
Usar=CTe_SVRS_P

[CTe_GO_H]
Usar=CTe_SVRS_H

[CTe_MA_P]
Usar=CTe_SVRS_P

[CTe_MA_H]
Usar=CTe_SVRS_H

[CTe_PA_P]
Usar=CTe_SVRS_P

[CTe_PA_H]
Usar=CTe_SVRS_H

[CTe_PB_P]
Usar=CTe_SVRS_P

[CTe_PB_H]
Usar=CTe_SVRS_H

[CTe_PE_P]
Usar=CTe_SVRS_P

[CTe_PE_H]
Usar=CTe_SVRS_H

[CTe_PI_P]
Usar=CTe_SVRS_P

[CTe_PI_H]
Usar=CTe_SVRS_H

[CTe_RJ_P]
Usar=CTe_SVRS_P

[CTe_RJ_H]
Usar=CTe_SVRS_H

[CTe_RN_P]
Usar=CTe_SVRS_P

[CTe_RN_H]
Usar=CTe_SVRS_H

[CTe_RO_P]
Usar=CTe_SVRS_P

[CTe_RO_H]
Usar=CTe_SVRS_H

[CTe_RR_P]
Usar=CTe_SVRS_P

[CTe_RR_H]
Usar=CTe_SVRS_H

[CTe_RS_P]
Usar=CTe_SVRS_P

[CTe_RS_H]
Usar=CTe_SVRS_H

[CTe_SC_P]
Usar=CTe_SVRS_P

[CTe_SC_H]
Usar=CTe_SVRS_H

[CTe_SE_P]
Usar=CTe_SVRS_P

[CTe_SE_H]
Usar=CTe_SVRS_H

[CTe_TO_P]
Usar=CTe_SVRS_P

[CTe_TO_H]
Usar=CTe_SVRS_H

[CTe_SVC-RS_P]
Usar=CTe_SVRS_P

[CTe_SVC-RS_H]
Usar=CTe_SVRS_H

[CTe_SVC-SP_P]
Usar=CTe_SP_P

[CTe_SVC-SP_H]
Usar=CTe_SP_H

[CTeOS_AC_P]
Usar=CTe_SVRS_P

[CTeOS_AC_H]
Usar=CTe_SVRS_H

[CTeOS_AL_P]
Usar=CTe_SVRS_P

[CTeOS_AL_H]
Usar=CTe_SVRS_H

[CTeOS_AM_P]
Usar=CTe_SVRS_P

[CTeOS_AM_H]
Usar=CTe_SVRS_H

[CTeOS_AP_P]
Usar=CTe_SVRS_P

[CTeOS_AP_H]
Usar=CTe_SVRS_H

[CTeOS_BA_P]
Usar=CTe_SVRS_P

[CTeOS_BA_H]
Usar=CTe_SVRS_H

[CTeOS_CE_P]
Usar=CTe_SVRS_P

[CTeOS_CE_H]
Usar=CTe_SVRS_H

[CTeOS_DF_P]
Usar=CTe_SVRS_P

[CTeOS_DF_H]
Usar=CTe_SVRS_H

[CTeOS_ES_P]
Usar=CTe_SVRS_P

[CTeOS_ES_H]
Usar=CTe_SVRS_H

[CTeOS_GO_P]
Usar=CTe_SVRS_P

[CTeOS_GO_H]
Usar=CTe_SVRS_H

[CTeOS_MA_P]
Usar=CTe_SVRS_P

[CTeOS_MA_H]
Usar=CTe_SVRS_H

[CTeOS_MG_P]
Usar=CTe_MG_P

[CTeOS_MG_H]
Usar=CTe_MG_H

[CTeOS_MS_P]
Usar=CTe_MS_P

[CTeOS_MS_H]
Usar=CTe_MS_H

[CTeOS_MT_P]
Usar=CTe_MT_P

[CTeOS_MT_H]
Usar=CTe_MT_H

[CTeOS_PA_P]
Usar=CTe_SVRS_P

[CTeOS_PA_H]
Usar=CTe_SVRS_H

[CTeOS_PB_P]
Usar=CTe_SVRS_P

[CTeOS_PB_H]
Usar=CTe_SVRS_H

[CTeOS_PE_P]
Usar=CTe_SVRS_P

[CTeOS_PE_H]
Usar=CTe_SVRS_H

[CTeOS_PI_P]
Usar=CTe_SVRS_P

[CTeOS_PI_H]
Usar=CTe_SVRS_H

[CTeOS_PR_P]
Usar=CTe_PR_P

[CTeOS_PR_H]
Usar=CTe_PR_H

[CTeOS_RJ_P]
Usar=CTe_SVRS_P

[CTeOS_RJ_H]
Usar=CTe_SVRS_H

[CTeOS_RN_P]
Usar=CTe_SVRS_P

[CTeOS_RN_H]
Usar=CTe_SVRS_H

[CTeOS_RO_P]
Usar=CTe_SVRS_P

[CTeOS_RO_H]
Usar=CTe_SVRS_H

[CTeOS_RR_P]
Usar=CTe_SVRS_P

[CTeOS_RR_H]
Usar=CTe_SVRS_H

[CTeOS_RS_P]
Usar=CTe_SVRS_P

[CTeOS_RS_H]
Usar=CTe_SVRS_H

[CTeOS_SC_P]
Usar=CTe_SVRS_P

[CTeOS_SC_H]
Usar=CTe_SVRS_H

[CTeOS_SE_P]
Usar=CTe_SVRS_P

[CTeOS_SE_H]
Usar=CTe_SVRS_H

[CTeOS_SP_P]
Usar=CTe_SP_P

[CTeOS_SP_H]
Usar=CTe_SP_H

[CTeOS_TO_P]
Usar=CTe_SVRS_P

[CTeOS_TO_H]
Usar=CTe_SVRS_H

[CTeOS_SVC-RS_P]
Usar=CTe_SVRS_P

[CTeOS_SVC-RS_H]
Usar=CTe_SVRS_H

[CTeOS_SVC-SP_P]
Usar=CTe_SP_P

[CTeOS_SVC-SP_H]
Usar=CTe_SP_H

[CTeOS_AN_P]
Usar=CTe_AN_P

[CTeOS_AN_H]
Usar=CTe_AN_H

[GTVe_AC_P]
Usar=CTe_SVRS_P

[GTVe_AC_H]
Usar=CTe_SVRS_H

[GTVe_AL_P]
Usar=CTe_SVRS_P

[GTVe_AL_H]
Usar=CTe_SVRS_H

[GTVe_AM_P]
Usar=CTe_SVRS_P

[GTVe_AM_H]
Usar=CTe_SVRS_H

[GTVe_AP_P]
Usar=CTe_SVRS_P

[GTVe_AP_H]
Usar=CTe_SVRS_H

[GTVe_BA_P]
Usar=CTe_SVRS_P

[GTVe_BA_H]
Usar=CTe_SVRS_H

[GTVe_CE_P]
Usar=CTe_SVRS_P

[GTVe_CE_H]
Usar=CTe_SVRS_H

[GTVe_DF_P]
Usar=CTe_SVRS_P

[GTVe_DF_H]
Usar=CTe_SVRS_H

[GTVe_ES_P]
Usar=CTe_SVRS_P

[GTVe_ES_H]
Usar=CTe_SVRS_H

[GTVe_GO_P]
Usar=CTe_SVRS_P

[GTVe_GO_H]
Usar=CTe_SVRS_H

[GTVe_MA_P]
Usar=CTe_SVRS_P

[GTVe_MA_H]
Usar=CTe_SVRS_H

[GTVe_MG_P]
Usar=CTe_MG_P

[GTVe_MG_H]
Usar=CTe_MG_H

[GTVe_MS_P]
Usar=CTe_MS_P

[GTVe_MS_H]
Usar=CTe_MS_H

[GTVe_MT_P]
Usar=CTe_MT_P

[GTVe_MT_H]
Usar=CTe_MT_H

[GTVe_PA_P]
Usar=CTe_SVRS_P

[GTVe_PA_H]
Usar=CTe_SVRS_H

[GTVe_PB_P]
Usar=CTe_SVRS_P

[GTVe_PB_H]
Usar=CTe_SVRS_H

[GTVe_PE_P]
Usar=CTe_SVRS_P

[GTVe_PE_H]
Usar=CTe_SVRS_H

[GTVe_PI_P]
Usar=CTe_SVRS_P

[GTVe_PI_H]
Usar=CTe_SVRS_H

[GTVe_PR_P]
Usar=CTe_PR_P

[GTVe_PR_H]
Usar=CTe_PR_H

[GTVe_RJ_P]
Usar=CTe_SVRS_P

[GTVe_RJ_H]
Usar=CTe_SVRS_H

[GTVe_RN_P]
Usar=CTe_SVRS_P

[GTVe_RN_H]
Usar=CTe_SVRS_H

[GTVe_RO_P]
Usar=CTe_SVRS_P

[GTVe_RO_H]
Usar=CTe_SVRS_H

[GTVe_RR_P]
Usar=CTe_SVRS_P

[GTVe_RR_H]
Usar=CTe_SVRS_H

[GTVe_RS_P]
Usar=CTe_SVRS_P

[GTVe_RS_H]
Usar=CTe_SVRS_H

[GTVe_SC_P]
Usar=CTe_SVRS_P

[GTVe_SC_H]
Usar=CTe_SVRS_H

[GTVe_SE_P]
Usar=CTe_SVRS_P

[GTVe_SE_H]
Usar=CTe_SVRS_H

[GTVe_SP_P]
Usar=CTe_SP_P

[GTVe_SP_H]
Usar=CTe_SP_H

[GTVe_TO_P]
Usar=CTe_SVRS_P

[GTVe_TO_H]
Usar=CTe_SVRS_H

[GTVe_SVC-RS_P]
Usar=CTe_SVRS_P

[GTVe_SVC-RS_H]
Usar=CTe_SVRS_H

[GTVe_SVC-SP_P]
Usar=CTe_SP_P

[GTVe_SVC-SP_H]
Usar=CTe_SP_H

[GTVe_AN_P]
Usar=CTe_AN_P

[GTVe_AN_H]
Usar=CTe_AN_H

[CTeSimp_AC_P]
Usar=CTe_SVRS_P

[CTeSimp_AC_H]
Usar=CTe_SVRS_H

[CTeSimp_AL_P]
Usar=CTe_SVRS_P

[CTeSimp_AL_H]
Usar=CTe_SVRS_H

[CTeSimp_AM_P]
Usar=CTe_SVRS_P

[CTeSimp_AM_H]
Usar=CTe_SVRS_H

[CTeSimp_AP_P]
Usar=CTe_SVRS_P

[CTeSimp_AP_H]
Usar=CTe_SVRS_H

[CTeSimp_BA_P]
Usar=CTe_SVRS_P

[CTeSimp_BA_H]
Usar=CTe_SVRS_H

[CTeSimp_CE_P]
Usar=CTe_SVRS_P

[CTeSimp_CE_H]
Usar=CTe_SVRS_H

[CTeSimp_DF_P]
Usar=CTe_SVRS_P

[CTeSimp_DF_H]
Usar=CTe_SVRS_H

[CTeSimp_ES_P]
Usar=CTe_SVRS_P

[CTeSimp_ES_H]
Usar=CTe_SVRS_H

[CTeSimp_GO_P]
Usar=CTe_SVRS_P

[CTeSimp_GO_H]
Usar=CTe_SVRS_H

[CTeSimp_MA_P]
Usar=CTe_SVRS_P

[CTeSimp_MA_H]
Usar=CTe_SVRS_H

[CTeSimp_MG_P]
Usar=CTe_MG_P

[CTeSimp_MG_H]
Usar=CTe_MG_H

[CTeSimp_MS_P]
Usar=CTe_MS_P

[CTeSimp_MS_H]
Usar=CTe_MS_H

[CTeSimp_MT_P]
Usar=CTe_MT_P

[CTeSimp_MT_H]
Usar=CTe_MT_H

[CTeSimp_PA_P]
Usar=CTe_SVRS_P

[CTeSimp_PA_H]
Usar=CTe_SVRS_H

[CTeSimp_PB_P]
Usar=CTe_SVRS_P

[CTeSimp_PB_H]
Usar=CTe_SVRS_H

[CTeSimp_PE_P]
Usar=CTe_SVRS_P

[CTeSimp_PE_H]
Usar=CTe_SVRS_H

[CTeSimp_PI_P]
Usar=CTe_SVRS_P

[CTeSimp_PI_H]
Usar=CTe_SVRS_H

[CTeSimp_PR_P]
Usar=CTe_PR_P

[CTeSimp_PR_H]
Usar=CTe_PR_H

[CTeSimp_RJ_P]
Usar=CTe_SVRS_P

[CTeSimp_RJ_H]
Usar=CTe_SVRS_H

[CTeSimp_RN_P]
Usar=CTe_SVRS_P

[CTeSimp_RN_H]
Usar=CTe_SVRS_H

[CTeSimp_RO_P]
Usar=CTe_SVRS_P

[CTeSimp_RO_H]
Usar=CTe_SVRS_H

[CTeSimp_RR_P]
Usar=CTe_SVRS_P

[CTeSimp_RR_H]
Usar=CTe_SVRS_H

[CTeSimp_RS_P]
Usar=CTe_SVRS_P

[CTeSimp_RS_H]
Usar=CTe_SVRS_H

[CTeSimp_SC_P]
Usar=CTe_SVRS_P

[CTeSimp_SC_H]
Usar=CTe_SVRS_H

[CTeSimp_SE_P]
Usar=CTe_SVRS_P

[CTeSimp_SE_H]
Usar=CTe_SVRS_H

[CTeSimp_SP_P]
Usar=CTe_SP_P

[CTeSimp_SP_H]
Usar=CTe_SP_H

[CTeSimp_TO_P]
Usar=CTe_SVRS_P

[CTeSimp_TO_H]
Usar=CTe_SVRS_H

[CTeSimp_SVC-RS_P]
Usar=CTe_SVRS_P

[CTeSimp_SVC-RS_H]
Usar=CTe_SVRS_H

[CTeSimp_SVC-SP_P]
Usar=CTe_SP_P

[CTeSimp_SVC-SP_H]
Usar=CTe_SP_H

[CTeSimp_AN_P]
Usar=CTe_AN_P

[CTeSimp_AN_H]
Usar=CTe_AN_H

[CTe_SVRS_P]
CTeStatusServico_4.00=https://cte.svrs.rs.gov.br/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx
CTeRecepcaoSinc_4.00=https://cte.svrs.rs.gov.br/ws/CTeRecepcaoSincV4/CTeRecepcaoSincV4.asmx
CTeRecepcaoOS_4.00=https://cte.svrs.rs.gov.br/ws/CTeRecepcaoOSV4/CTeRecepcaoOSV4.asmx
CTeRecepcaoGTVe_4.00=https://cte.svrs.rs.gov.br/ws/CTeRecepcaoGTVeV4/CTeRecepcaoGTVeV4.asmx
CTeRecepcaoSimp_4.00=https://cte.svrs.rs.gov.br/ws/CTeRecepcaoSimpV4/CTeRecepcaoSimpV4.asmx
CTeConsultaProtocolo_4.00=https://cte.svrs.rs.gov.br/ws/CTeConsultaV4/CTeConsultaV4.asmx
RecepcaoEvento_4.00=https://cte.svrs.rs.gov.br/ws/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx
URL-QRCode=https://dfe-portal.svrs.rs.gov.br/cte/qrCode

[CTe_SVRS_H]
CTeStatusServico_4.00=https://cte-homologacao.svrs.rs.gov.br/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx
CTeRecepcaoSinc_4.00=https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoSincV4/CTeRecepcaoSincV4.asmx
CTeRecepcaoOS_4.00=https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoOSV4/CTeRecepcaoOSV4.asmx
CTeRecepcaoGTVe_4.00=https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoGTVeV4/CTeRecepcaoGTVeV4.asmx
CTeRecepcaoSimp_4.00=https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoSimpV4/CTeRecepcaoSimpV4.asmx
CTeConsultaProtocolo_4.00=https://cte-homologacao.svrs.rs.gov.br/ws/CTeConsultaV4/CTeConsultaV4.asmx
RecepcaoEvento_4.00=https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx
URL-QRCode=https://dfe-portal.svrs.rs.gov.br/cte/qrCode

[CTe_SP_P]
CTeStatusServico_4.00=https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeStatusServicoV4.asmx
CTeRecepcaoSinc_4.00=https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoSincV4.asmx
CTeRecepcaoOS_4.00=https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoOSV4.asmx
CTeRecepcaoGTVe_4.00=https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoGTVeV4.asmx
CTeConsultaProtocolo_4.00=https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeConsultaV4.asmx
RecepcaoEvento_4.00=https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoEventoV4.asmx
URL-QRCode=https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode

[CTe_SP_H]
CTeStatusServico_4.00=https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeStatusServicoV4.asmx
CTeRecepcaoSinc_4.00=https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoSincV4.asmx
CTeRecepcaoOS_4.00=https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoOSV4.asmx
CTeRecepcaoGTVe_4.00=https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoGTVeV4.asmx
CTeConsultaProtocolo_4.00=https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeConsultaV4.asmx
RecepcaoEvento_4.00=https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoEventoV4.asmx
URL-QRCode=https://homologacao.nfe.fazenda.sp.gov.br/CTeConsulta/qrCode

[CTe_AN_P]
RecepcaoEventoAN_4.00=https://www1.cte.fazenda.gov.br/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx
CTeDistribuicaoDFe_1.00=https://www1.cte.fazenda.gov.br/CTeDistribuicaoDFe/CTeDistribuicaoDFe.asmx

[CTe_AN_H]
RecepcaoEventoAN_4.00=https://hom1.cte.fazenda.gov.br/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx
CTeDistribuicaoDFe_1.00=https://hom1.cte.fazenda.gov.br/CTeDistribuicaoDFe/CTeDistribuicaoDFe.asmx

[CTe_MG_P]
CTeStatusServico_4.00=https://cte.fazenda.mg.gov.br/cte/services/CTeStatusServicoV4
CTeRecepcaoSinc_4.00=https://cte.fazenda.mg.gov.br/cte/services/CTeRecepcaoSincV4
CTeRecepcaoOS_4.00=https://cte.fazenda.mg.gov.br/cte/services/CTeRecepcaoOSV4
CTeRecepcaoGTVe_4.00=https://cte.fazenda.mg.gov.br/cte/services/CTeRecepcaoGTVeV4
CTeRecepcaoSimp_4.00=https://cte.fazenda.mg.gov.br/cte/services/CTeRecepcaoSimpV4
CTeConsultaProtocolo_4.00=https://cte.fazenda.mg.gov.br/cte/services/CTeConsultaV4
RecepcaoEvento_4.00=https://cte.fazenda.mg.gov.br/cte/services/CTeRecepcaoEventoV4
URL-QRCode=https://portalcte.fazenda.mg.gov.br/portalcte/sistema/qrcode.xhtml

[CTe_MG_H]
CTeStatusServico_4.00=https://hcte.fazenda.mg.gov.br/cte/services/CTeStatusServicoV4
CTeRecepcaoSinc_4.00=https://hcte.fazenda.mg.gov.br/cte/services/CTeRecepcaoSincV4
CTeRecepcaoOS_4.00=https://hcte.fazenda.mg.gov.br/cte/services/CTeRecepcaoOSV4
CTeRecepcaoGTVe_4.00=https://hcte.fazenda.mg.gov.br/cte/services/CTeRecepcaoGTVeV4
CTeRecepcaoSimp_4.00=https://hcte.fazenda.mg.gov.br/cte/services/CTeRecepcaoSimpV4
CTeConsultaProtocolo_4.00=https://hcte.fazenda.mg.gov.br/cte/services/CTeConsultaV4
RecepcaoEvento_4.00=https://hcte.fazenda.mg.gov.br/cte/services/CTeRecepcaoEventoV4
URL-QRCode=https://portalcte.fazenda.mg.gov.br/portalcte/sistema/qrcode.xhtml

[CTe_MS_P]
CTeStatusServico_4.00=https://producao.cte.ms.gov.br/ws/CTeStatusServicoV4
CTeRecepcaoSinc_4.00=https://producao.cte.ms.gov.br/ws/CTeRecepcaoSincV4
CTeRecepcaoOS_4.00=https://producao.cte.ms.gov.br/ws/CTeRecepcaoOSV4
CTeRecepcaoGTVe_4.00=https://producao.cte.ms.gov.br/ws/CTeRecepcaoGTVeV4
CTeRecepcaoSimp_4.00=https://producao.cte.ms.gov.br/ws/CTeRecepcaoSimpV4
CTeConsultaProtocolo_4.00=https://producao.cte.ms.gov.br/ws/CTeConsultaV4
RecepcaoEvento_4.00=https://producao.cte.ms.gov.br/ws/CTeRecepcaoEventoV4
URL-QRCode=http://www.dfe.ms.gov.br/cte/qrcode
SOAP=1.1

[CTe_MS_H]
CTeStatusServico_4.00=https://homologacao.cte.ms.gov.br/ws/CTeStatusServicoV4
CTeRecepcaoSinc_4.00=https://homologacao.cte.ms.gov.br/ws/CTeRecepcaoSincV4
CTeRecepcaoOS_4.00=https://homologacao.cte.ms.gov.br/ws/CTeRecepcaoOSV4
CTeRecepcaoGTVe_4.00=https://homologacao.cte.ms.gov.br/ws/CTeRecepcaoGTVeV4
CTeRecepcaoSimp_4.00=https://homologacao.cte.ms.gov.br/ws/CTeRecepcaoSimpV4
CTeConsultaProtocolo_4.00=https://homologacao.cte.ms.gov.br/ws/CTeConsultaV4
RecepcaoEvento_4.00=https://homologacao.cte.ms.gov.br/ws/CTeRecepcaoEventoV4
URL-QRCode=http://www.dfe.ms.gov.br/cte/qrcode
SOAP=1.1

[CTe_MT_P]
CTeStatusServico_4.00=https://cte.sefaz.mt.gov.br/ctews2/services/CTeStatusServicoV4
CTeRecepcaoSinc_4.00=https://cte.sefaz.mt.gov.br/ctews2/services/CTeRecepcaoSincV4
CTeRecepcaoOS_4.00=https://cte.sefaz.mt.gov.br/ctews/services/CTeRecepcaoOSV4
CTeRecepcaoGTVe_4.00=https://cte.sefaz.mt.gov.br/ctews2/services/CTeRecepcaoGTVeV4
CTeRecepcaoSimp_4.00=https://cte.sefaz.mt.gov.br/cte-ws/services/CTeRecepcaoSimpV4
CTeConsultaProtocolo_4.00=https://cte.sefaz.mt.gov.br/ctews2/services/CTeConsultaV4
RecepcaoEvento_4.00=https://cte.sefaz.mt.gov.br/ctews2/services/CTeRecepcaoEventoV4
URL-QRCode=https://www.sefaz.mt.gov.br/cte/qrcode
SOAP=1.1

[CTe_MT_H]
CTeStatusServico_4.00=https://homologacao.sefaz.mt.gov.br/ctews2/services/CTeStatusServicoV4
CTeRecepcaoSinc_4.00=https://homologacao.sefaz.mt.gov.br/ctews2/services/CTeRecepcaoSincV4
CTeRecepcaoOS_4.00=https://homologacao.sefaz.mt.gov.br/ctews/services/CTeRecepcaoOSV4
CTeRecepcaoGTVe_4.00=https://homologacao.sefaz.mt.gov.br/ctews2/services/CTeRecepcaoGTVeV4
CTeRecepcaoSimp_4.00=https://homologacao.sefaz.mt.gov.br/cte-ws/services/CTeRecepcaoSimpV4
CTeConsultaProtocolo_4.00=https://homologacao.sefaz.mt.gov.br/ctews2/services/CTeConsultaV4
RecepcaoEvento_4.00=https://homologacao.sefaz.mt.gov.br/ctews2/services/CTeRecepcaoEventoV4
URL-QRCode=https://homologacao.sefaz.mt.gov.br/cte/qrcode
SOAP=1.1

[CTe_PR_P]
CTeStatusServico_4.00=https://cte.fazenda.pr.gov.br/cte4/CTeStatusServicoV4
CTeRecepcaoSinc_4.00=https://cte.fazenda.pr.gov.br/cte4/CTeRecepcaoSincV4
CTeRecepcaoOS_4.00=https://cte.fazenda.pr.gov.br/cte4/CTeRecepcaoOSV4
CTeRecepcaoGTVe_4.00=https://cte.fazenda.pr.gov.br/cte4/CTeRecepcaoGTVeV4
CTeRecepcaoSimp_4.00=https://cte.fazenda.pr.gov.br/cte4/CTeRecepcaoSimpV4
CTeConsultaProtocolo_4.00=https://cte.fazenda.pr.gov.br/cte4/CTeConsultaV4
RecepcaoEvento_4.00=https://cte.fazenda.pr.gov.br/cte4/CTeRecepcaoEventoV4
URL-QRCode=http://www.fazenda.pr.gov.br/cte/qrcode

[CTe_PR_H]
CTeStatusServico_4.00=https://homologacao.cte.fazenda.pr.gov.br/cte4/CTeStatusServicoV4
CTeRecepcaoSinc_4.00=https://homologacao.cte.fazenda.pr.gov.br/cte4/CTeRecepcaoSincV4
CTeRecepcaoOS_4.00=https://homologacao.cte.fazenda.pr.gov.br/cte4/CTeRecepcaoOSV4
CTeRecepcaoGTVe_4.00=https://homologacao.cte.fazenda.pr.gov.br/cte4/CTeRecepcaoGTVeV4
CTeRecepcaoSimp_4.00=https://homologacao.cte.fazenda.pr.gov.br/cte4/CTeRecepcaoSimpV4
CTeConsultaProtocolo_4.00=https://homologacao.cte.fazenda.pr.gov.br/cte4/CTeConsultaV4
RecepcaoEvento_4.00=https://homologacao.cte.fazenda.pr.gov.br/cte4/CTeRecepcaoEventoV4
URL-QRCode=http://www.fazenda.pr.gov.br/cte/qrcode
)DOXINI";

} // namespace

// The only way to reach the table from outside, since the array sits in an unnamed namespace.
// QByteArray copies the characters up to the terminating zero, so each call builds its own copy of
// the whole text and the caller may change or keep it without touching the table. A caller that
// looks up many sections does better to hold on to one result. Adding 1 relies on the literal
// opening with a line break: the result then starts at the semicolon of the first INI comment. If
// the text began right after the opening parenthesis, that semicolon would be lost instead.
QByteArray DoxCTeServicosIni()
{
    // Sem a quebra de linha que abre o literal.
    return QByteArray(Tabela + 1);
}

} // namespace cte
