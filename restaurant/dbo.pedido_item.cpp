/*
 * Keeps one order item in memory, dropping out-of-range input and recomputing TOTAL whenever VALOR
 * or QTD is accepted.
 */
#include "restaurant/dbo.pedido_item.h"

#include "data/QuorCore.h"

TPedidoItem::TPedidoItem()
    : FUsuario(NovoUsuario()),
      FVendedor(NovoVendedor()),
      FProduto(NovoProduto()),
      FDATA(QDate::currentDate()),
      FHORA(QTime::currentTime())
{
}

void TPedidoItem::SetID_PEDIDO(int valor)
{
    if (valor > 0) FID_PEDIDO = valor;
}

void TPedidoItem::SetPDV(int valor)
{
    if (valor > 0) FPDV = valor;
}

void TPedidoItem::SetDESCR(const QString& valor)
{
    FDESCR = Tools->LimpaTexto(valor, true, 120);
}

void TPedidoItem::SetVALOR(Currency valor)
{
    if (valor < Currency()) return;
    FVALOR = valor;
    FTOTAL = FVALOR * FQTD;
}

void TPedidoItem::SetQTD(Currency valor)
{
    // Zero passes and brings TOTAL to 0; a negative quantity leaves both QTD and TOTAL as they
    // were.
    if (valor < Currency()) return;
    FQTD = valor;
    FTOTAL = FVALOR * FQTD;
}

std::shared_ptr<IPedidoItem> NovoPedidoItem()
{
    return NovaInstancia<IPedidoItem, TPedidoItem>();
}
