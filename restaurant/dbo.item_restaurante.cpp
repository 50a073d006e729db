/*
 * Holds one item of a restaurant table or of an order in memory, with setters that filter input
 * and keep TOTAL in step with VALOR and QTD.
 */
#include "restaurant/dbo.item_restaurante.h"

#include "data/QuorCore.h"

TItemRestaurante::TItemRestaurante(TTipoItemRestaurante tipo)
    : FTipo(tipo),
      FUsuario(NovoUsuario()),
      FVendedor(NovoVendedor()),
      FProduto(NovoProduto()),
      FDATA(QDate::currentDate()),
      FHORA(QTime::currentTime())
{
}

void TItemRestaurante::SetDONO(int valor)
{
    if (valor > 0) FDONO = valor;
}

void TItemRestaurante::SetPDV(int valor)
{
    if (valor > 0) FPDV = valor;
}

void TItemRestaurante::SetDESCR(const QString& valor)
{
    FDESCR = Tools->LimpaTexto(valor, true, 120);
}

void TItemRestaurante::SetVALOR(Currency valor)
{
    // negativo fica como veio: quem grava recusa com o nome do item
    FVALOR = valor;
    // Recomputed here and in SetQTD, so either can be called first: VALOR 10 with QTD unset gives
    // 0, then QTD 2 gives 20.
    FTOTAL = FVALOR * FQTD;
}

void TItemRestaurante::SetQTD(Currency valor)
{
    if (valor < Currency()) return;
    FQTD = valor;
    FTOTAL = FVALOR * FQTD;
}

std::shared_ptr<IItemRestaurante> NovoItemRestaurante(TTipoItemRestaurante tipo)
{
    return std::make_shared<TItemRestaurante>(tipo);
}
