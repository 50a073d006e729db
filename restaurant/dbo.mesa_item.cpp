/*
 * Keeps one table item in memory; the setters drop values out of range and recompute TOTAL from
 * VALOR and QTD.
 */
#include "restaurant/dbo.mesa_item.h"

#include "data/QuorCore.h"

TMesaItem::TMesaItem()
    : FUsuario(NovoUsuario()),
      FVendedor(NovoVendedor()),
      FProduto(NovoProduto()),
      FDATA(QDate::currentDate()),
      FHORA(QTime::currentTime())
{
}

void TMesaItem::SetMESA(int valor)
{
    if (valor > 0) FMESA = valor;
}

void TMesaItem::SetPDV(int valor)
{
    if (valor > 0) FPDV = valor;
}

void TMesaItem::SetDESCR(const QString& valor)
{
    FDESCR = Tools->LimpaTexto(valor, true, 120);
}

void TMesaItem::SetVALOR(Currency valor)
{
    // A negative value returns before both assignments, so VALOR and TOTAL keep their matching
    // amounts: 10 x 2 stays 20 after SetVALOR(-1).
    if (valor < Currency()) return;
    FVALOR = valor;
    FTOTAL = FVALOR * FQTD;
}

void TMesaItem::SetQTD(Currency valor)
{
    if (valor < Currency()) return;
    FQTD = valor;
    FTOTAL = FVALOR * FQTD;
}

std::shared_ptr<IMesaItem> NovoMesaItem()
{
    return NovaInstancia<IMesaItem, TMesaItem>();
}
