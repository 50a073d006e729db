/*
 * Implements the supplier's derived reads and its text setters by handing the work to the
 * NormalizaCadastro functions, so the rules stay in one place. Each setter replaces its field with
 * the cleaned and cut result, even when that result is empty.
 */
#include "masterdata/dbo.fornecedor.h"

#include "data/QuorCore.h"
#include "masterdata/dbo.cliente.h"

using namespace NormalizaCadastro;

// Worked out on each call, so it follows the latest SetCNPJ or SetCPF.
QString TFornecedor::GetDOCUMENTO() const
{
    return Documento(FCNPJ, FCPF);
}

QString TFornecedor::GetNOME() const
{
    return Nome(FRAZAO, FFANTASIA);
}

void TFornecedor::SetBAIRRO(const QString& valor) { FBAIRRO = Texto(valor, true, 60); }
void TFornecedor::SetCNPJ(const QString& valor) { FCNPJ = CNPJ(valor); }
void TFornecedor::SetCOMPLEMENTO(const QString& valor) { FCOMPLEMENTO = Texto(valor, true, 60); }
// "123.456.789-09" is stored as "12345678909".
void TFornecedor::SetCPF(const QString& valor) { FCPF = Digitos(valor, 11); }
void TFornecedor::SetEMAIL(const QString& valor) { FEMAIL = Email(valor); }
void TFornecedor::SetFANTASIA(const QString& valor) { FFANTASIA = Texto(valor, true, 60); }
// Only digits survive, so a text such as "ISENTO" leaves the field empty.
void TFornecedor::SetIE(const QString& valor) { FIE = Digitos(valor, 14); }
void TFornecedor::SetLOGRADOURO(const QString& valor) { FLOGRADOURO = Texto(valor, true, 60); }
void TFornecedor::SetMUNICIPIO(const QString& valor) { FMUNICIPIO = Texto(valor, true, 60); }
void TFornecedor::SetNUMERO(const QString& valor) { FNUMERO = Texto(valor, true, 60); }
// Passing false keeps the letter case as typed, unlike the other Texto calls here.
void TFornecedor::SetOBS(const QString& valor) { FOBS = Texto(valor, false, 1024); }
void TFornecedor::SetRAZAO(const QString& valor) { FRAZAO = Texto(valor, true, 60); }
void TFornecedor::SetTEL1(const QString& valor) { FTEL1 = Digitos(valor, 14); }
void TFornecedor::SetTEL2(const QString& valor) { FTEL2 = Digitos(valor, 14); }
void TFornecedor::SetUF(const QString& valor) { FUF = Texto(valor, true, 2); }

std::shared_ptr<IFornecedor> NovoFornecedor()
{
    return NovaInstancia<IFornecedor, TFornecedor>();
}
