/*
 * Turns incoming text into the form the NF row stores. Each setter here passes its value through
 * one text helper and keeps the result, so the raw input is gone once the call returns. The
 * numeric argument is the size limit handed to the helper; it goes with the table column, so the
 * two have to change together. Setters that store a value untouched are inline in the header. A
 * caller comparing what it set with what it reads back must expect differences. NovoNF creates the
 * object these setters fill.
 */
#include "issuing/nfe/dbo.nf.h"

#include "issuing/nfe/dbo.nf_texto.h"

using namespace NFTexto;

void TNF::SetSERIE(const QString& valor) { FSERIE = Texto(valor, 3); }
void TNF::SetNATOP(const QString& valor) { FNATOP = Texto(valor, 60); }
// The limit of 14 is the length of a CNPJ; a CPF, with 11, fits under it too. Being text, the
// member can hold leading zeros that a number would drop.
void TNF::SetDEST_CNPJCPF(const QString& valor) { FDEST_CNPJCPF = Doc(valor, 14); }
// The recipient's IE goes through Digitos, while the delivery, pickup and carrier ones go through
// IEOuIsento. In the NF-e layout the recipient's exemption travels in a code of its own, here
// DEST_INDIEDEST, so the two kinds of setter are not interchangeable.
void TNF::SetDEST_IE(const QString& valor) { FDEST_IE = Digitos(valor, 20); }
void TNF::SetDEST_XNOME(const QString& valor) { FDEST_XNOME = Texto(valor, 60); }
void TNF::SetDEST_XLGR(const QString& valor) { FDEST_XLGR = Texto(valor, 60); }
void TNF::SetDEST_NRO(const QString& valor) { FDEST_NRO = Texto(valor, 60); }
void TNF::SetDEST_XCPL(const QString& valor) { FDEST_XCPL = Texto(valor, 60); }
void TNF::SetDEST_XBAIRRO(const QString& valor) { FDEST_XBAIRRO = Texto(valor, 60); }
void TNF::SetDEST_XMUN(const QString& valor) { FDEST_XMUN = Texto(valor, 60); }
void TNF::SetDEST_UF(const QString& valor) { FDEST_UF = Texto(valor, 2); }
void TNF::SetDEST_FONE(const QString& valor) { FDEST_FONE = Digitos(valor, 14); }
void TNF::SetDEST_EMAIL(const QString& valor) { FDEST_EMAIL = Email(valor); }
void TNF::SetENTREGA_CNPJCPF(const QString& valor) { FENTREGA_CNPJCPF = Doc(valor, 14); }
void TNF::SetENTREGA_XNOME(const QString& valor) { FENTREGA_XNOME = Texto(valor, 60); }
void TNF::SetENTREGA_XLGR(const QString& valor) { FENTREGA_XLGR = Texto(valor, 60); }
void TNF::SetENTREGA_NRO(const QString& valor) { FENTREGA_NRO = Texto(valor, 60); }
void TNF::SetENTREGA_XCPL(const QString& valor) { FENTREGA_XCPL = Texto(valor, 60); }
void TNF::SetENTREGA_XBAIRRO(const QString& valor) { FENTREGA_XBAIRRO = Texto(valor, 60); }
void TNF::SetENTREGA_XMUN(const QString& valor) { FENTREGA_XMUN = Texto(valor, 60); }
void TNF::SetENTREGA_UF(const QString& valor) { FENTREGA_UF = Texto(valor, 2); }
void TNF::SetENTREGA_FONE(const QString& valor) { FENTREGA_FONE = Digitos(valor, 14); }
void TNF::SetENTREGA_EMAIL(const QString& valor) { FENTREGA_EMAIL = Email(valor); }
void TNF::SetENTREGA_IE(const QString& valor) { FENTREGA_IE = NFTexto::IEOuIsento(valor, 14); }
void TNF::SetRETIRADA_CNPJCPF(const QString& valor) { FRETIRADA_CNPJCPF = Doc(valor, 14); }
void TNF::SetRETIRADA_XNOME(const QString& valor) { FRETIRADA_XNOME = Texto(valor, 60); }
void TNF::SetRETIRADA_XLGR(const QString& valor) { FRETIRADA_XLGR = Texto(valor, 60); }
void TNF::SetRETIRADA_NRO(const QString& valor) { FRETIRADA_NRO = Texto(valor, 60); }
void TNF::SetRETIRADA_XCPL(const QString& valor) { FRETIRADA_XCPL = Texto(valor, 60); }
void TNF::SetRETIRADA_XBAIRRO(const QString& valor) { FRETIRADA_XBAIRRO = Texto(valor, 60); }
void TNF::SetRETIRADA_XMUN(const QString& valor) { FRETIRADA_XMUN = Texto(valor, 60); }
void TNF::SetRETIRADA_UF(const QString& valor) { FRETIRADA_UF = Texto(valor, 2); }
void TNF::SetRETIRADA_FONE(const QString& valor) { FRETIRADA_FONE = Digitos(valor, 14); }
void TNF::SetRETIRADA_EMAIL(const QString& valor) { FRETIRADA_EMAIL = Email(valor); }
void TNF::SetRETIRADA_IE(const QString& valor) { FRETIRADA_IE = NFTexto::IEOuIsento(valor, 14); }
void TNF::SetTRANSP_CNPJCPF(const QString& valor) { FTRANSP_CNPJCPF = Doc(valor, 14); }
void TNF::SetTRANSP_IE(const QString& valor) { FTRANSP_IE = NFTexto::IEOuIsento(valor, 14); }
void TNF::SetTRANSP_XNOME(const QString& valor) { FTRANSP_XNOME = Texto(valor, 60); }
void TNF::SetTRANSP_XENDER(const QString& valor) { FTRANSP_XENDER = Texto(valor, 60); }
void TNF::SetTRANSP_XMUN(const QString& valor) { FTRANSP_XMUN = Texto(valor, 60); }
void TNF::SetTRANSP_UF(const QString& valor) { FTRANSP_UF = Texto(valor, 2); }
void TNF::SetVEIC_PLACA(const QString& valor) { FVEIC_PLACA = Texto(valor, 7); }
void TNF::SetVEIC_UF(const QString& valor) { FVEIC_UF = Texto(valor, 2); }
void TNF::SetVEIC_RNTC(const QString& valor) { FVEIC_RNTC = Texto(valor, 20); }
void TNF::SetFAT_NFAT(const QString& valor) { FFAT_NFAT = Texto(valor, 60); }
void TNF::SetINFADFISCO(const QString& valor) { FINFADFISCO = Texto(valor, 2000); }
void TNF::SetINFCPL(const QString& valor) { FINFCPL = Texto(valor, 5000); }
// An access key has exactly 44 positions. The limit cuts at that length but raises no error for a
// shorter key, so a caller that needs a complete one has to check the length it reads back.
void TNF::SetCHAVE(const QString& valor) { FCHAVE = Doc(valor, 44); }
void TNF::SetXMOTIVO(const QString& valor) { FXMOTIVO = Texto(valor, 255); }
void TNF::SetNPROT(const QString& valor) { FNPROT = Digitos(valor, 60); }

// Each call makes a new, independent note holding the defaults declared in TNF; nothing is cached
// or shared between calls.
std::shared_ptr<INF> NovoNF()
{
    return std::make_shared<TNF>();
}
