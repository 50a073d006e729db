/*
 * Builds a product with its linked objects and dates filled in, and normalises what the setters
 * receive. Codes and descriptions are cleaned as text, fiscal codes are reduced to digits, and
 * some amounts refuse negatives by keeping the earlier value.
 */
#include "masterdata/dbo.produto.h"

#include "data/QuorCore.h"
#include "platform/DocumentosBR.h"

namespace {

// Always asks for upper case, so callers give only the maximum length.
QString Texto(const QString& valor, int tamanho)
{
    return Tools->LimpaTexto(valor, true, tamanho);
}

// Valores que não aceitam negativo: o negativo é ignorado.
void GuardaNaoNegativo(Currency& campo, Currency valor)
{
    // Zero is accepted. With 5 stored, -1 leaves 5 and 0 replaces it.
    if (valor >= Currency()) campo = valor;
}

} // namespace

TProduto::TProduto()
    : FFornecedor(NovoFornecedor()), FGrupo(NovoProdutoGrupo()), FTrib(NovoTrib())
{
    // The clock is read once so that date and time belong together; two reads around midnight
    // could pair one day's date with the next day's time.
    const QDateTime agora = QDateTime::currentDateTime();
    FDATA_CADASTRO = agora.date();
    FHORA_CADASTRO = agora.time();
    FDATA_ALTERACAO = agora.date();
    FHORA_ALTERACAO = agora.time();
    FCATALOG_INI = agora.date();
    FCATALOG_FIM = agora.date();
}

void TProduto::SetCPROD(const QString& valor) { FCPROD = Texto(valor, 60); }
void TProduto::SetCBARRA(const QString& valor) { FCBARRA = Texto(valor, 30); }
void TProduto::SetCBARRATRIB(const QString& valor) { FCBARRATRIB = Texto(valor, 30); }
// Separators are removed before the cut, so they do not use up the 14 places.
void TProduto::SetCEAN(const QString& valor) { FCEAN = SomenteDigitos(valor).left(14); }
void TProduto::SetVALOR_PROMO(Currency valor) { FVALOR_PROMO = valor; }
void TProduto::SetCEANTRIB(const QString& valor) { FCEANTRIB = SomenteDigitos(valor).left(14); }
void TProduto::SetXPROD(const QString& valor) { FXPROD = Texto(valor, 120); }
void TProduto::SetNCM(const QString& valor) { FNCM = SomenteDigitos(valor).left(8); }
void TProduto::SetINFADPROD(const QString& valor) { FINFADPROD = Texto(valor, 500); }
void TProduto::SetCEST(const QString& valor) { FCEST = SomenteDigitos(valor).left(7); }
void TProduto::SetUCOM(const QString& valor) { FUCOM = Texto(valor, 6); }
void TProduto::SetUTRIB(const QString& valor) { FUTRIB = Texto(valor, 6); }
void TProduto::SetQTRIB(Currency valor) { GuardaNaoNegativo(FQTRIB, valor); }
void TProduto::SetCUSTO(Currency valor) { FCUSTO = valor; }
void TProduto::SetLUCRO(Currency valor) { GuardaNaoNegativo(FLUCRO, valor); }
void TProduto::SetVENDA(Currency valor) { FVENDA = valor; }
void TProduto::SetMINIMO(Currency valor) { GuardaNaoNegativo(FMINIMO, valor); }

void TProduto::SetCATALOG_FIM(const QDate& valor)
{
    // The same day is accepted. The check uses the current CATALOG_INI, so set the start first: on
    // a new product, whose start is today, an end in the past is dropped.
    if (valor < FCATALOG_INI) return;
    FCATALOG_FIM = valor;
}

std::shared_ptr<IProduto> NovoProduto()
{
    return NovaInstancia<IProduto, TProduto>();
}
