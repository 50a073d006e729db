/*
 * Builds an order with fresh related objects and the current date, and guards the TIPO and PDV
 * setters.
 */
#include "restaurant/dbo.pedido.h"

#include "data/QuorCore.h"

TPedido::TPedido()
    : FCliente(NovoCliente()),
      FUsuario(NovoUsuario()),
      FVendedor(NovoVendedor()),
      FDATA(QDate::currentDate()),
      FHORA(QTime::currentTime())
{
}

QString TPedido::GetTIPO_DESCR() const
{
    return FTIPO != 0 ? QStringLiteral("Pedido") : QStringLiteral("Orçamento");
}

void TPedido::SetTIPO(int16_t valor)
{
    // Other values are dropped, so TIPO keeps what it had, initially 1.
    if (valor == 0 || valor == 1) FTIPO = valor;
}

void TPedido::SetPDV(int valor)
{
    if (valor > 0) FPDV = valor;
}

std::shared_ptr<IPedido> NovoPedido()
{
    return NovaInstancia<IPedido, TPedido>();
}
