#include "masterdata/dbo.trib.h"

#include "app/QuorCore.h"

namespace {

QString Texto(const QString& valor, int tamanho)
{
    return Tools->LimpaTexto(valor, true, tamanho);
}

} // namespace

void TTrib::SetCCLASSTRIB(const QString& valor) { FCCLASSTRIB = Texto(valor, 6); }
void TTrib::SetCCLASSTRIB_IS(const QString& valor) { FCCLASSTRIB_IS = Texto(valor, 6); }
void TTrib::SetCFOP(const QString& valor) { FCFOP = Tools->SoNumeros(valor, true).left(4); }
void TTrib::SetCOMB_CODIF(const QString& valor) { FCOMB_CODIF = Texto(valor, 21); }
void TTrib::SetCOMB_CPRODANP(const QString& valor) { FCOMB_CPRODANP = Texto(valor, 9); }
void TTrib::SetCOMB_UFCONS(const QString& valor) { FCOMB_UFCONS = Texto(valor, 2); }
void TTrib::SetDESCR(const QString& valor) { FDESCR = Texto(valor, 128); }
void TTrib::SetIPI_CENQ(const QString& valor) { FIPI_CENQ = Texto(valor, 3); }

std::shared_ptr<ITrib> NovoTrib()
{
    return NovaInstancia<ITrib, TTrib>();
}
