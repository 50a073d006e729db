/*
 * Holds the table of MDF-e service addresses as INI text inside the program and hands it out as
 * bytes. Each of the 27 state codes has one section ending in _P and one ending in _H, and these
 * hold just a Usar entry naming the shared SVRS section with the same ending. The two SVRS
 * sections carry the real addresses, so a change of address is made there and not state by state.
 */
#include "fiscal/mdfe/DoxMDFeServicos.h"

namespace mdfe {

namespace {

// The keys in the SVRS sections join a service name and a layout version with two decimals, as in
// MDFeStatusServico_3.00; the web service code writes its version in that same form.
// MDFeRecepcaoSinc is listed for 3.00 and not for 1.00, while the two URL- entries have no
// version. The _H section points at the homologation hosts for its services, but its URL- entries
// equal those of _P. All that stands between the delimiters is data, so a C++ comment placed there
// would become part of the INI text; notes inside it use the INI form with a semicolon.
const char Tabela[] = R"DOXINI(
; Tabela de serviços do MDF-e (modelo 58): cada estado usa o ambiente da SVRS.

[MDFe_AC_P]
Usar=MDFe_SVRS_P

[MDFe_AC_H]
Usar=MDFe_SVRS_H

[MDFe_AL_P]
Usar=MDFe_SVRS_P

[MDFe_AL_H]
Usar=MDFe_SVRS_H

[MDFe_AM_P]
Usar=MDFe_SVRS_P

[MDFe_AM_H]
Usar=MDFe_SVRS_H

[MDFe_AP_P]
Usar=MDFe_SVRS_P

[MDFe_AP_H]
Usar=MDFe_SVRS_H

[MDFe_BA_P]
Usar=MDFe_SVRS_P

[MDFe_BA_H]
Usar=MDFe_SVRS_H

[MDFe_CE_P]
Usar=MDFe_SVRS_P

[MDFe_CE_H]
Usar=MDFe_SVRS_H

[MDFe_DF_P]
Usar=MDFe_SVRS_P

[MDFe_DF_H]
Usar=MDFe_SVRS_H

[MDFe_ES_P]
Usar=MDFe_SVRS_P

[MDFe_ES_H]
Usar=MDFe_SVRS_H

[MDFe_GO_P]
Usar=MDFe_SVRS_P

[MDFe_GO_H]
Usar=MDFe_SVRS_H

[MDFe_MA_P]
Usar=MDFe_SVRS_P

[MDFe_MA_H]
Usar=MDFe_SVRS_H

[MDFe_MG_P]
Usar=MDFe_SVRS_P

[MDFe_MG_H]
Usar=MDFe_SVRS_H

[MDFe_MS_P]
Usar=MDFe_SVRS_P

[MDFe_MS_H]
Usar=MDFe_SVRS_H

[MDFe_MT_P]
Usar=MDFe_SVRS_P

[MDFe_MT_H]
Usar=MDFe_SVRS_H

[MDFe_PA_P]
Usar=MDFe_SVRS_P

[MDFe_PA_H]
Usar=MDFe_SVRS_H

[MDFe_PB_P]
Usar=MDFe_SVRS_P

[MDFe_PB_H]
Usar=MDFe_SVRS_H

[MDFe_PE_P]
Usar=MDFe_SVRS_P

[MDFe_PE_H]
Usar=MDFe_SVRS_H

[MDFe_PI_P]
Usar=MDFe_SVRS_P

[MDFe_PI_H]
Usar=MDFe_SVRS_H

[MDFe_PR_P]
Usar=MDFe_SVRS_P

[MDFe_PR_H]
Usar=MDFe_SVRS_H

[MDFe_RJ_P]
Usar=MDFe_SVRS_P

[MDFe_RJ_H]
Usar=MDFe_SVRS_H

[MDFe_RN_P]
Usar=MDFe_SVRS_P

[MDFe_RN_H]
Usar=MDFe_SVRS_H

[MDFe_RO_P]
Usar=MDFe_SVRS_P

[MDFe_RO_H]
Usar=MDFe_SVRS_H

[MDFe_RR_P]
Usar=MDFe_SVRS_P

[MDFe_RR_H]
Usar=MDFe_SVRS_H

[MDFe_RS_P]
Usar=MDFe_SVRS_P

[MDFe_RS_H]
Usar=MDFe_SVRS_H

[MDFe_SC_P]
Usar=MDFe_SVRS_P

[MDFe_SC_H]
Usar=MDFe_SVRS_H

[MDFe_SE_P]
Usar=MDFe_SVRS_P

[MDFe_SE_H]
Usar=MDFe_SVRS_H

[MDFe_SP_P]
Usar=MDFe_SVRS_P

[MDFe_SP_H]
Usar=MDFe_SVRS_H

[MDFe_TO_P]
Usar=MDFe_SVRS_P

[MDFe_TO_H]
Usar=MDFe_SVRS_H

[MDFe_SVRS_P]
RecepcaoEvento_1.00=https://mdfe.svrs.rs.gov.br/ws/MDFeRecepcaoEvento/MDFeRecepcaoEvento.asmx
MDFeRecepcao_1.00=https://mdfe.svrs.rs.gov.br/ws/MDFeRecepcao/MDFeRecepcao.asmx
MDFeRetRecepcao_1.00=https://mdfe.svrs.rs.gov.br/ws/MDFeRetRecepcao/MDFeRetRecepcao.asmx
MDFeConsultaProtocolo_1.00=https://mdfe.svrs.rs.gov.br/ws/MDFeConsulta/MDFeConsulta.asmx
MDFeStatusServico_1.00=https://mdfe.svrs.rs.gov.br/ws/MDFeStatusServico/MDFeStatusServico.asmx
MDFeConsNaoEnc_1.00=https://mdfe.svrs.rs.gov.br/ws/MDFeConsNaoEnc/MDFeConsNaoEnc.asmx
MDFeDistDFeInt_1.00=https://mdfe.svrs.rs.gov.br/ws/MDFeDistribuicaoDFe/MDFeDistribuicaoDFe.asmx
RecepcaoEvento_3.00=https://mdfe.svrs.rs.gov.br/ws/MDFeRecepcaoEvento/MDFeRecepcaoEvento.asmx
MDFeRecepcao_3.00=https://mdfe.svrs.rs.gov.br/ws/MDFeRecepcao/MDFeRecepcao.asmx
MDFeRetRecepcao_3.00=https://mdfe.svrs.rs.gov.br/ws/MDFeRetRecepcao/MDFeRetRecepcao.asmx
MDFeConsultaProtocolo_3.00=https://mdfe.svrs.rs.gov.br/ws/MDFeConsulta/MDFeConsulta.asmx
MDFeStatusServico_3.00=https://mdfe.svrs.rs.gov.br/ws/MDFeStatusServico/MDFeStatusServico.asmx
MDFeConsNaoEnc_3.00=https://mdfe.svrs.rs.gov.br/ws/MDFeConsNaoEnc/MDFeConsNaoEnc.asmx
MDFeDistDFeInt_3.00=https://mdfe.svrs.rs.gov.br/ws/MDFeDistribuicaoDFe/MDFeDistribuicaoDFe.asmx
MDFeRecepcaoSinc_3.00=https://mdfe.svrs.rs.gov.br/ws/MDFeRecepcaoSinc/MDFeRecepcaoSinc.asmx
URL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode
URL-ConsultaMDFe=https://dfe-portal.svrs.rs.gov.br/MDFE/Consulta

[MDFe_SVRS_H]
RecepcaoEvento_1.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeRecepcaoEvento/MDFeRecepcaoEvento.asmx
MDFeRecepcao_1.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeRecepcao/MDFeRecepcao.asmx
MDFeRetRecepcao_1.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeRetRecepcao/MDFeRetRecepcao.asmx
MDFeConsultaProtocolo_1.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeConsulta/MDFeConsulta.asmx
MDFeStatusServico_1.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeStatusServico/MDFeStatusServico.asmx
MDFeConsNaoEnc_1.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeConsNaoEnc/MDFeConsNaoEnc.asmx
MDFeDistDFeInt_1.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeDistribuicaoDFe/MDFeDistribuicaoDFe.asmx
RecepcaoEvento_3.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeRecepcaoEvento/MDFeRecepcaoEvento.asmx
MDFeRecepcao_3.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeRecepcao/MDFeRecepcao.asmx
MDFeRetRecepcao_3.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeRetRecepcao/MDFeRetRecepcao.asmx
MDFeConsultaProtocolo_3.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeConsulta/MDFeConsulta.asmx
MDFeStatusServico_3.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeStatusServico/MDFeStatusServico.asmx
MDFeConsNaoEnc_3.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeConsNaoEnc/MDFeConsNaoEnc.asmx
MDFeDistDFeInt_3.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeDistribuicaoDFe/MDFeDistribuicaoDFe.asmx
MDFeRecepcaoSinc_3.00=https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeRecepcaoSinc/MDFeRecepcaoSinc.asmx
URL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode
URL-ConsultaMDFe=https://dfe-portal.svrs.rs.gov.br/MDFE/Consulta
)DOXINI";

} // namespace

QByteArray DoxMDFeServicosIni()
{
    // The constructor copies the characters up to the terminating null, so callers get their own
    // bytes and may change them without touching the table. The text begins with a line break,
    // because the raw string starts right after its opening delimiter, and whoever parses it has
    // to accept an empty first line.
    return QByteArray(Tabela);
}

} // namespace mdfe
