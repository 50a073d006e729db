/*
 * Copies the ticked rows of a screen into plain records, then moves those records to the cart one
 * at a time, so the second step no longer depends on the grid. The result tells the caller how
 * many items went through and whether a refusal cut the run short.
 */
#include "restaurant/controller.faturamento.h"

#include "data/QuorDB.h"
#include "pos/model.caixa_item.h"
#include "restaurant/model.item_restaurante.h"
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

TResultadoFaturamento FaturaNoCaixa(TTipoItemRestaurante origem, const QList<TItemFaturar>& itens)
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
        // Just one origin id is filled; a value other than Mesa counts as an order.
        if (origem == TTipoItemRestaurante::Mesa)
            linha->SetID_MESA_ITEM(i.ID);
        else
            linha->SetID_PEDIDO_ITEM(i.ID);
        // Opened inside the loop so each item commits alone: with three items and a refusal on the
        // second, Faturados is 1, Parou is true and the third is not tried.
        TQuorDB db;
        TTransacao transacao(db);
        int idCarrinho = 0;
        // Sem Confirma a transação desfaz a linha do carrinho e o estoque dela.
        if (!NovoCaixaItemModel()->DefinirConexao(&db).DefinirModo(1).DefinirItem(linha).salvar(idCarrinho) ||
            !BaixaItemFaturado(db, origem, i.ID)) {
            r.Parou = true;
            break;
        }
        transacao.Confirma();
        ++r.Faturados;
    }
    return r;
}
