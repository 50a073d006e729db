#include "restaurant/controller.faturamento.h"

#include "pos/model.caixa_item.h"
#include "restaurant/restaurante.comum.h"

#include <QStandardItemModel>

using namespace RestauranteComum;

QList<TItemFaturar> ItensMarcados(const QStandardItemModel& dados)
{
    QList<TItemFaturar> itens;
    for (int l = 0; l < dados.rowCount(); ++l) {
        if (!Marcada(dados, l)) continue;
        TItemFaturar i;
        i.ID = Inteiro(dados, l, QStringLiteral("ID"));
        i.ID_PRODUTO = Inteiro(dados, l, QStringLiteral("ID_PRODUTO"));
        i.ID_VENDEDOR = Inteiro(dados, l, QStringLiteral("ID_VENDEDOR"));
        i.DESCR = Texto(dados, l, QStringLiteral("DESCR"));
        i.VALOR = Dinheiro(dados, l, QStringLiteral("VALOR"));
        i.QTD = Dinheiro(dados, l, QStringLiteral("QTD"));
        itens << i;
    }
    return itens;
}

TResultadoFaturamento FaturaNoCaixa(const QList<TItemFaturar>& itens, const std::function<bool(int)>& baixaOrigem)
{
    TResultadoFaturamento r;
    for (const TItemFaturar& i : itens) {
        auto linha = NovoCaixaItem();
        linha->GetProduto()->SetID(i.ID_PRODUTO);
        linha->GetVendedor()->SetID(i.ID_VENDEDOR);
        linha->SetDESCR(i.DESCR);
        linha->SetVALOR(i.VALOR);
        linha->SetQTD(i.QTD);
        linha->SetDESCONTO(Currency());
        int idCarrinho = 0;
        if (!NovoCaixaItemModel()->DefinirModo(1).DefinirItem(linha).salvar(idCarrinho)) {
            r.Parou = true;
            break;
        }
        if (!baixaOrigem(i.ID)) {
            // A origem já não tinha o item aberto: a linha sai do carrinho.
            auto tirar = NovoCaixaItem();
            tirar->SetID(idCarrinho);
            NovoCaixaItemModel()->DefinirModo(3).DefinirItem(tirar).salvar();
            r.Parou = true;
            break;
        }
        ++r.Faturados;
    }
    return r;
}
