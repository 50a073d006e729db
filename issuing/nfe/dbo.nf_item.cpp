/*
 * Holds the parts of the item records that need more than a plain assignment: the text setters,
 * the range rule for REF_NITEM, the TNFItem constructor and the factories. Each text setter sends
 * its argument through Texto or Digitos with a number fixed for that field, and stores what comes
 * back. The factories are the one place here that chooses which concrete class is built for each
 * interface.
 */
#include "issuing/nfe/dbo.nf_item.h"

#include "issuing/nfe/dbo.nf_texto.h"

using namespace NFTexto;

namespace {

// Número do item no documento de origem de uma devolução: 1 a 990; fora
// disso, 0 (não informado).
int RefNItem(int valor)
{
    // An out-of-range value is dropped, not clamped: 990 stays 990, while 991 and -1 both become
    // 0.
    return (valor >= 1 && valor <= 990) ? valor : 0;
}

} // namespace

void TNFItemIBSCBS::SetCCLASSTRIB(const QString& valor) { FCCLASSTRIB = Texto(valor, 6); }
void TNFItemIBSCBS::SetIS_CCLASSTRIB(const QString& valor) { FIS_CCLASSTRIB = Texto(valor, 6); }

void TNFItemComb::SetDESCANP(const QString& valor) { FDESCANP = Texto(valor, 95); }
void TNFItemComb::SetCODIF(const QString& valor) { FCODIF = Texto(valor, 21); }
void TNFItemComb::SetUFCONS(const QString& valor) { FUFCONS = Texto(valor, 2); }

// The five groups come from their own factories, so each new item gets fresh records that no other
// item shares.
TNFItem::TNFItem()
    : FProduto(NovoProduto()), FICMS(NovoNFItemICMS()), FPIS(NovoNFItemPIS()), FCOFINS(NovoNFItemCOFINS()),
      FIBSCBS(NovoNFItemIBSCBS()), FComb(NovoNFItemComb())
{
}

// A rejected value still overwrites the old one: 5 followed by 991 leaves 0, not 5.
void TNFItem::SetREF_NITEM(int valor) { FREF_NITEM = RefNItem(valor); }
void TNFItem::SetCPROD(const QString& valor) { FCPROD = Texto(valor, 60); }
void TNFItem::SetCEAN(const QString& valor) { FCEAN = Digitos(valor, 14); }
void TNFItem::SetCBARRA(const QString& valor) { FCBARRA = Texto(valor, 30); }
void TNFItem::SetXPROD(const QString& valor) { FXPROD = Texto(valor, 120); }
void TNFItem::SetNCM(const QString& valor) { FNCM = Digitos(valor, 8); }
void TNFItem::SetCEST(const QString& valor) { FCEST = Digitos(valor, 7); }
void TNFItem::SetCBENEF(const QString& valor) { FCBENEF = Texto(valor, 10); }
void TNFItem::SetCFOP(const QString& valor) { FCFOP = Digitos(valor, 4); }
void TNFItem::SetUCOM(const QString& valor) { FUCOM = Texto(valor, 6); }
void TNFItem::SetCEANTRIB(const QString& valor) { FCEANTRIB = Digitos(valor, 14); }
void TNFItem::SetUTRIB(const QString& valor) { FUTRIB = Texto(valor, 6); }
void TNFItem::SetXPED(const QString& valor) { FXPED = Texto(valor, 15); }
void TNFItem::SetINFADPROD(const QString& valor) { FINFADPROD = Texto(valor, 500); }
void TNFItem::SetIPI_CENQ(const QString& valor) { FIPI_CENQ = Texto(valor, 3); }

std::shared_ptr<INFItemICMS> NovoNFItemICMS() { return std::make_shared<TNFItemICMS>(); }
std::shared_ptr<INFItemPIS> NovoNFItemPIS() { return std::make_shared<TNFItemPIS>(); }
std::shared_ptr<INFItemCOFINS> NovoNFItemCOFINS() { return std::make_shared<TNFItemCOFINS>(); }
std::shared_ptr<INFItemIBSCBS> NovoNFItemIBSCBS() { return std::make_shared<TNFItemIBSCBS>(); }
std::shared_ptr<INFItemComb> NovoNFItemComb() { return std::make_shared<TNFItemComb>(); }
std::shared_ptr<INFItem> NovoNFItem() { return std::make_shared<TNFItem>(); }
