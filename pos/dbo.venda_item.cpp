/*
 * Computes a line's total from price, quantity and discount, and repeats the calculation after
 * each accepted change, so the total has no setter of its own.
 */
#include "pos/dbo.venda_item.h"

#include "data/QuorCore.h"

Currency TotalLinha(Currency valor, Currency qtd, Currency desconto)
{
    const Currency bruto = valor * qtd;
    // Price 3, quantity 2 and discount 7 give 0, not -1; a discount of 6 also reaches 0, by
    // subtraction.
    if (desconto > bruto) return Currency();
    return bruto - desconto;
}

TVendaItem::TVendaItem() : FProduto(NovoProduto()), FVenda(NovoVenda()), FVendedor(NovoVendedor()) {}

void TVendaItem::Calcula()
{
    FTOTAL = TotalLinha(FVALOR, FQTD, FDESCONTO);
}

void TVendaItem::SetQTD(Currency valor)
{
    if (valor < Currency()) return;
    FQTD = valor;
    Calcula();
}

void TVendaItem::SetSEQ(int valor)
{
    // The field starts at 0, but once numbered it cannot return there.
    if (valor >= 1) FSEQ = valor;
}

void TVendaItem::SetDESCONTO(Currency valor)
{
    if (valor < Currency()) return;
    FDESCONTO = valor;
    Calcula();
}

void TVendaItem::SetVALOR(Currency valor)
{
    if (valor < Currency()) return;
    FVALOR = valor;
    Calcula();
}

void TVendaItem::SetDESCR(const QString& valor)
{
    FDESCR = Tools->LimpaTexto(valor, true, 120);
}

std::shared_ptr<IVendaItem> NovoVendaItem()
{
    return NovaInstancia<IVendaItem, TVendaItem>();
}
