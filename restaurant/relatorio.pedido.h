#pragma once
// Texto do modelo "pedido.lrf", ligado aos campos do conjunto de impressão de
// TPedidoModel.getImpressao; gravado em ".\report\" com os demais modelos
// do programa.
extern const char* const ModeloRelatorioPedido;
