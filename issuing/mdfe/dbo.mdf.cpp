/*
 * Cleans and cuts the text values of a manifest record before they are kept, and creates new
 * records. The text setters go through one of the small helpers below, so a getter returns what
 * fits the column, not what was typed. Text beyond the limit is dropped without notice.
 */
#include "issuing/mdfe/dbo.mdf.h"

#include "data/QuorCore.h"

namespace {

// Texto em maiúsculas, limpo e cortado no tamanho da coluna.
QString Texto(const QString& valor, int tamanho)
{
    return Tools->LimpaTexto(valor, true, tamanho);
}

// Só os dígitos (vazio quando não há nenhum), cortados no tamanho.
QString Digitos(const QString& valor, int tamanho)
{
    return Tools->SoNumeros(valor, true).left(tamanho);
}

// Só 0-9 e A-Z, cortado no tamanho.
QString Doc(const QString& valor, int tamanho)
{
    // The cut comes after the cleaning, so punctuation takes no room: "12.345.678/0001-95" becomes
    // "12345678000195" and fits the 14 places of CIOT_CNPJCPF.
    return Tools->LimpaDoc(valor).left(tamanho);
}

} // namespace

void TMDF::SetCHAVE(const QString& valor) { FCHAVE = Doc(valor, 44); }
void TMDF::SetUFINI(const QString& valor) { FUFINI = Texto(valor, 2); }
void TMDF::SetUFFIM(const QString& valor) { FUFFIM = Texto(valor, 2); }
void TMDF::SetRNTRC(const QString& valor) { FRNTRC = Digitos(valor, 8); }
void TMDF::SetCIOT(const QString& valor) { FCIOT = Digitos(valor, 12); }
void TMDF::SetCIOT_CNPJCPF(const QString& valor) { FCIOT_CNPJCPF = Doc(valor, 14); }
void TMDF::SetVEIC_CINT(const QString& valor) { FVEIC_CINT = Texto(valor, 10); }
void TMDF::SetVEIC_PLACA(const QString& valor) { FVEIC_PLACA = Tools->LimpaPlaca(valor).left(7); }
void TMDF::SetVEIC_RENAVAM(const QString& valor) { FVEIC_RENAVAM = Digitos(valor, 11); }
void TMDF::SetVEIC_UF(const QString& valor) { FVEIC_UF = Texto(valor, 2); }
void TMDF::SetINFADFISCO(const QString& valor) { FINFADFISCO = Texto(valor, 2000); }
void TMDF::SetINFCPL(const QString& valor) { FINFCPL = Texto(valor, 5000); }
void TMDF::SetNPROT(const QString& valor) { FNPROT = Digitos(valor, 60); }
void TMDF::SetXMOTIVO(const QString& valor) { FXMOTIVO = Texto(valor, 255); }
void TMDF::SetENC_UF(const QString& valor) { FENC_UF = Texto(valor, 2); }

std::shared_ptr<IMDF> NovoMDF()
{
    // Each call gives a separate record with the default values of TMDF, owned by whoever holds
    // the pointer.
    return std::make_shared<TMDF>();
}
