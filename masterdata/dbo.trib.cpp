/*
 * Fills a tax rule from a TRIB row and keeps its text fields within fixed sizes. PreencheTrib asks
 * one of the three readers in TLeitorColunasTrib for each column, picked by the column's type, and
 * hands the result to the matching ITrib setter. Text read from the database therefore goes
 * through the same cleaning and cut as text set by any other caller. The query behind the readers
 * has to carry the columns named there.
 */
#include "masterdata/dbo.trib.h"
#include "masterdata/dbo.trib_colunas.h"

#include "data/QuorCore.h"

namespace {

// Common path of the text setters other than CFOP: they differ only in the length limit, and true
// asks LimpaTexto for upper case.
QString Texto(const QString& valor, int tamanho)
{
    return Tools->LimpaTexto(valor, true, tamanho);
}

} // namespace

void TTrib::SetCCLASSTRIB(const QString& valor) { FCCLASSTRIB = Texto(valor, 6); }
void TTrib::SetCCLASSTRIB_IS(const QString& valor) { FCCLASSTRIB_IS = Texto(valor, 6); }
// Separators must go before the cut: "5.102" becomes "5102", while cutting first would leave
// "5.10" and lose the last digit.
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

// Fields without a line here, VERSAO among them, keep the value the object already had.
void PreencheTrib(ITrib& t, const TLeitorColunasTrib& c)
{
    // Column names are matched at run time, so the compiler does not notice a misspelt one.
    t.SetCFOP(c.Texto("CFOP"));
    t.SetICMS_ORIGEM(c.Curto("ICMS_ORIGEM"));
    t.SetICMS_CST(c.Curto("ICMS_CST"));
    t.SetICMS_PORCENT(c.Valor("ICMS_PORCENT"));
    t.SetICMS_MVA(c.Valor("ICMS_MVA"));
    t.SetICMS_RED_BC(c.Valor("ICMS_RED_BC"));
    t.SetICMS_ADREM_RET(c.Valor("ICMS_ADREM_RET"));
    t.SetICMS_ST_PORCENT(c.Valor("ICMS_ST_PORCENT"));
    t.SetFCP_PORCENT(c.Valor("FCP_PORCENT"));
    t.SetFCP_ST_PORCENT(c.Valor("FCP_ST_PORCENT"));
    t.SetIPI_CST(c.Curto("IPI_CST"));
    t.SetIPI_CENQ(c.Texto("IPI_CENQ"));
    t.SetIPI_PORCENT(c.Valor("IPI_PORCENT"));
    t.SetPIS_CST(c.Curto("PIS_CST"));
    t.SetPIS_PORCENT(c.Valor("PIS_PORCENT"));
    t.SetCOFINS_CST(c.Curto("COFINS_CST"));
    t.SetCOFINS_PORCENT(c.Valor("COFINS_PORCENT"));
    t.SetIBSCBS_CST(c.Curto("IBSCBS_CST"));
    t.SetCCLASSTRIB(c.Texto("CCLASSTRIB"));
    t.SetIBS_PORCENT(c.Valor("IBS_PORCENT"));
    t.SetIBS_MUN_PORCENT(c.Valor("IBS_MUN_PORCENT"));
    t.SetIBS_PREDALIQ(c.Valor("IBS_PREDALIQ"));
    t.SetCBS_PREDALIQ(c.Valor("CBS_PREDALIQ"));
    t.SetCBS_PORCENT(c.Valor("CBS_PORCENT"));
    t.SetIS_CST(c.Curto("IS_CST"));
    t.SetCCLASSTRIB_IS(c.Texto("CCLASSTRIB_IS"));
    t.SetIS_PORCENT(c.Valor("IS_PORCENT"));
    t.SetCOMB_CPRODANP(c.Texto("COMB_CPRODANP"));
    t.SetCOMB_PMIXGN(c.Valor("COMB_PMIXGN"));
    t.SetCOMB_CODIF(c.Texto("COMB_CODIF"));
    t.SetCOMB_QTEMP(c.Valor("COMB_QTEMP"));
    t.SetCOMB_UFCONS(c.Texto("COMB_UFCONS"));
    t.SetCOMB_PGLP(c.Valor("COMB_PGLP"));
    t.SetCOMB_PGNN(c.Valor("COMB_PGNN"));
    t.SetCOMB_PGNI(c.Valor("COMB_PGNI"));
    t.SetCOMB_VPART(c.Valor("COMB_VPART"));
    t.SetCIDE_PORCENT(c.Valor("CIDE_PORCENT"));
}
