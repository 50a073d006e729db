#pragma once
// Faturamento dos itens marcados de uma mesa ou de um pedido no carrinho do
// caixa deste terminal, um item por vez e na ordem da lista.
//
// Cada item entra no carrinho, com a linha guardando de onde veio, e é
// baixado na origem (mesa ou pedido) pela gravação condicional da origem, as
// duas coisas numa transação só: ou o item está na mesa, ou está no carrinho.
// Quando a origem recusa (o item foi excluído ou faturado em outro terminal),
// nada fica, para o item não ser cobrado duas vezes. A primeira falha para a
// caminhada; o que já foi faturado fica no carrinho. Uma linha que sai do
// carrinho sem a venda fechar devolve o item à origem (modelo do carrinho).
#include "platform/Currency.h"
#include "restaurant/dbo.item_restaurante.h"

#include <QList>
#include <QString>

class QStandardItemModel;

struct TItemFaturar {
    int ID = 0;
    int ID_PRODUTO = 0;
    int ID_VENDEDOR = 0;
    QString DESCR;
    Currency VALOR;
    Currency QTD;
};

struct TResultadoFaturamento {
    int Faturados = 0;
    bool Parou = false;
};

// Linhas marcadas ("X" em SEL) do conjunto da tela, na ordem da lista.
QList<TItemFaturar> ItensMarcados(const QStandardItemModel& dados);

TResultadoFaturamento FaturaNoCaixa(TTipoItemRestaurante origem, const QList<TItemFaturar>& itens);
