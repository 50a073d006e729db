/*
 * Cleans customer data as it is stored. Each text setter passes its value through a
 * NormalizaCadastro helper that also limits its length, so the fields hold the cleaned form and
 * the getters build the display name and document from it.
 */
#include "masterdata/dbo.cliente.h"

#include "data/QuorCore.h"
#include "platform/DocumentosBR.h"

namespace NormalizaCadastro {

QString Texto(const QString& valor, bool maiusculo, int tamanho)
{
    return Tools->LimpaTexto(valor, maiusculo, tamanho);
}

// The cut comes after the other characters are removed, so punctuation does not use up the length:
// "12-34.56" with tamanho 4 gives "1234".
QString Digitos(const QString& valor, int tamanho)
{
    return SomenteDigitos(valor).left(tamanho);
}

QString CNPJ(const QString& valor)
{
    return Tools->LimpaDoc(valor).left(14);
}

// Case is kept by LimpaTexto and then lowered here for A to Z only, by adding 32: 'J' (74) becomes
// 'j' (106).
QString Email(const QString& valor)
{
    QString r = Tools->LimpaTexto(valor, false, 60);
    for (QChar& c : r) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(char16_t(c.unicode() + 32));
    }
    return r;
}

// The CPF is the fallback whenever the CNPJ does not pass validation, so the result is empty if
// the CPF is empty too.
QString Documento(const QString& cnpj, const QString& cpf)
{
    return ValidaCNPJCPF(cnpj, false) ? cnpj : cpf;
}

QString Nome(const QString& razao, const QString& fantasia)
{
    return razao.isEmpty() ? fantasia : razao;
}

} // namespace NormalizaCadastro

using namespace NormalizaCadastro;

namespace {
// Limite de crédito aceito: abaixo de 10.000.000.000,00.
constexpr Currency LimiteMaximo = Currency(10000000000LL);
}

QString TCliente::GetDOCUMENTO() const
{
    return Documento(FCNPJ, FCPF);
}

QString TCliente::GetNOME() const
{
    return Nome(FRAZAO, FFANTASIA);
}

// The length of the cleaned document picks the label: 14 characters give CNPJ, 11 give CPF.
// Another length is shown without a label, as stored, and an empty one leaves the name alone.
QString TCliente::GetNOME_DOCUMENTO() const
{
    const QString doc = GetDOCUMENTO();
    const QString d = Tools->LimpaDoc(doc);
    QString r = GetNOME();
    if (d.isEmpty()) return r;
    if (d.size() == 14) return r + QStringLiteral(" - CNPJ: ") + Tools->FormataCNPJCPF(d);
    if (d.size() == 11) return r + QStringLiteral(" - CPF: ") + Tools->FormataCNPJCPF(d);
    return r + QStringLiteral(" - ") + doc;
}

void TCliente::SetBAIRRO(const QString& valor) { FBAIRRO = Texto(valor, true, 60); }
void TCliente::SetCNPJ(const QString& valor) { FCNPJ = CNPJ(valor); }
void TCliente::SetCOMPLEMENTO(const QString& valor) { FCOMPLEMENTO = Texto(valor, true, 60); }
void TCliente::SetCPF(const QString& valor) { FCPF = Digitos(valor, 11); }
void TCliente::SetEMAIL(const QString& valor) { FEMAIL = Email(valor); }
void TCliente::SetESTADO_CIVIL(const QString& valor) { FESTADO_CIVIL = Texto(valor, true, 30); }
void TCliente::SetFANTASIA(const QString& valor) { FFANTASIA = Texto(valor, true, 60); }
void TCliente::SetIE(const QString& valor) { FIE = Digitos(valor, 20); }
void TCliente::SetLOGRADOURO(const QString& valor) { FLOGRADOURO = Texto(valor, true, 60); }
void TCliente::SetMUNICIPIO(const QString& valor) { FMUNICIPIO = Texto(valor, true, 60); }
void TCliente::SetNUMERO(const QString& valor) { FNUMERO = Texto(valor, true, 60); }
void TCliente::SetOBS(const QString& valor) { FOBS = Texto(valor, false, 1024); }
void TCliente::SetRAZAO(const QString& valor) { FRAZAO = Texto(valor, true, 60); }
void TCliente::SetTEL1(const QString& valor) { FTEL1 = Digitos(valor, 14); }
void TCliente::SetTEL2(const QString& valor) { FTEL2 = Digitos(valor, 14); }
void TCliente::SetUF(const QString& valor) { FUF = Texto(valor, true, 2); }

// A value at or above the limit is ignored without an error and the earlier one stays:
// 9,999,999,999.99 is stored, 10,000,000,000.00 is not.
void TCliente::SetLIMITE(Currency valor)
{
    if (valor < LimiteMaximo) FLIMITE = valor;
}

std::shared_ptr<ICliente> NovoCliente()
{
    return NovaInstancia<ICliente, TCliente>();
}
