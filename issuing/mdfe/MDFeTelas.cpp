/*
 * Ties each of the three MDF-e screen identifiers to the factory made for its view class, in a
 * single registration call.
 */
#include "issuing/mdfe/MDFeTelas.h"

#include "issuing/mdfe/view.mdf.h"
#include "issuing/mdfe/view.mdf_cadastro.h"
#include "issuing/mdfe/view.mdf_eventos.h"
#include "widgets/QuorFabricaTelas.h"

void RegistraTelasMDFe()
{
    RegistraFabricaTela(TTelaId::MDFe, CriaTela<TMDFView>());
    RegistraFabricaTela(TTelaId::MDFeCadastro, CriaTela<TMDFCadastroView>());
    RegistraFabricaTela(TTelaId::MDFeEventos, CriaTela<TMDFEventosView>());
}
