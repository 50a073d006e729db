/*
 * Registers the CT-e screens by identifier, pairing a creator with an optional setup step that
 * lets one view class serve two document models.
 */
#include "issuing/cte/CTeTelas.h"

#include "issuing/cte/view.cte.h"
#include "issuing/cte/view.cte_cadastro.h"
#include "issuing/cte/view.cte_eventos.h"
#include "widgets/QuorFabricaTelas.h"

void RegistraTelasCTe()
{
    // A lista e o cadastro servem aos dois modelos: 57 (CT-e) e 67 (CT-e OS).
    RegistraFabricaTela(TTelaId::CTe, CriaTela<TCTView>(), [](TPadraoView* t) { static_cast<TCTView*>(t)->SetModelo(57); });
    // The static_cast relies on CriaTela naming the same class; change both together.
    RegistraFabricaTela(TTelaId::CTeCadastro, CriaTela<TCTCadastroView>(),
                        [](TPadraoView* t) { static_cast<TCTCadastroView*>(t)->Modelo = 57; });
    RegistraFabricaTela(TTelaId::CTeOS, CriaTela<TCTView>(), [](TPadraoView* t) { static_cast<TCTView*>(t)->SetModelo(67); });
    RegistraFabricaTela(TTelaId::CTeOSCadastro, CriaTela<TCTCadastroView>(),
                        [](TPadraoView* t) { static_cast<TCTCadastroView*>(t)->Modelo = 67; });
    // No setup step here, so this registration sets no model on the events screen.
    RegistraFabricaTela(TTelaId::CTEventos, CriaTela<TCTEventosView>());
}
