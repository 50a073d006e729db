/*
 * Binds restaurant screen ids to factories that build their views. Five ids share four view
 * classes: orders and quotes use one list view, told apart by the callback that sets Tipo.
 */
#include "restaurant/RestauranteTelas.h"

#include "restaurant/view.mesa.h"
#include "restaurant/view.mesa_item.h"
#include "restaurant/view.pedido.h"
#include "restaurant/view.pedido_lista.h"
#include "widgets/QuorFabricaTelas.h"

void RegistraTelasRestaurante()
{
    RegistraFabricaTela(TTelaId::Mesas, CriaTela<TMesaView>());
    RegistraFabricaTela(TTelaId::MesaItens, CriaTela<TMesaItemView>());
    // A mesma lista mostra os pedidos (Tipo 1) ou os orçamentos (Tipo 0).
    RegistraFabricaTela(TTelaId::Pedidos, CriaTela<TPedidoListaView>(),
                        [](TPadraoView* t) { static_cast<TPedidoListaView*>(t)->Tipo = 1; });
    // The cast is unchecked, so its class must match the one given to CriaTela.
    RegistraFabricaTela(TTelaId::Orcamentos, CriaTela<TPedidoListaView>(),
                        [](TPadraoView* t) { static_cast<TPedidoListaView*>(t)->Tipo = 0; });
    RegistraFabricaTela(TTelaId::Pedido, CriaTela<TPedidoView>());
}
