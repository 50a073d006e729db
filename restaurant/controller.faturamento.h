#pragma once
// Faturamento dos itens marcados de uma mesa ou de um pedido no carrinho do
// caixa deste terminal, um item por vez e na ordem da lista.
//
// Cada item entra no carrinho e depois é baixado na origem (mesa ou pedido)
// pela gravação condicional da origem. Quando a origem recusa (o item foi
// excluído ou faturado em outro terminal), a linha recém-posta no carrinho é
// tirada de novo, para o item não ser cobrado duas vezes. A primeira falha
// para a caminhada; o que já foi faturado fica faturado.
#include "platform/Currency.h"

#include <QList>
#include <QString>
#include <functional>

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

// baixaOrigem(ID do item): true quando a origem marcou o item faturado.
TResultadoFaturamento FaturaNoCaixa(const QList<TItemFaturar>& itens, const std::function<bool(int)>& baixaOrigem);
