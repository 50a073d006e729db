/*
 * Keeps a cart line's total in step with its price, quantity and discount. Each of those three
 * setters refuses negatives, stores the value and recomputes through TotalLinha, the same rule
 * sale items use.
 */
#include "pos/dbo.caixa_item.h"

#include "data/QuorCore.h"
#include "pos/dbo.venda_item.h"
#include "pos/model.pos_comum.h"

TCaixaItem::TCaixaItem() : FUsuario(NovoUsuario()), FVendedor(NovoVendedor()), FProduto(NovoProduto())
{
    // Começa no agora do estado da empresa, o mesmo relógio do item gravado.
    const QDateTime agora = PosComum::AgoraDoCaixa();
    FDATA = agora.date();
    FHORA = agora.time();
}

void TCaixaItem::SetPDV(int valor)
{
    // Zero or less keeps the previous terminal number.
    if (valor > 0) FPDV = valor;
}

void TCaixaItem::SetDESCR(const QString& valor)
{
    FDESCR = Tools->LimpaTexto(valor, true, 120);
}

void TCaixaItem::SetVALOR(Currency valor)
{
    if (valor < Currency()) return;
    FVALOR = valor;
    // Price 10, quantity 2 and discount 5 end at 15 whatever the order of the setters.
    FTOTAL = TotalLinha(FVALOR, FQTD, FDESCONTO);
}

void TCaixaItem::SetQTD(Currency valor)
{
    if (valor < Currency()) return;
    FQTD = valor;
    FTOTAL = TotalLinha(FVALOR, FQTD, FDESCONTO);
}

void TCaixaItem::SetDESCONTO(Currency valor)
{
    if (valor < Currency()) return;
    FDESCONTO = valor;
    FTOTAL = TotalLinha(FVALOR, FQTD, FDESCONTO);
}

std::shared_ptr<ICaixaItem> NovoCaixaItem()
{
    return NovaInstancia<ICaixaItem, TCaixaItem>();
}
