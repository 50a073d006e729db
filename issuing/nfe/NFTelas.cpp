/*
 * Fills the screen table with the NF factories, registering the list and the form twice each,
 * under separate ids, with a setup step that sets the document model.
 */
#include "issuing/nfe/NFTelas.h"

#include "issuing/nfe/view.nf_cadastro.h"
#include "issuing/nfe/view.nf_eventos.h"
#include "issuing/nfe/view.nf_lista.h"
#include "issuing/nfe/view.nf_relatorio_envio_xml.h"
#include "widgets/QuorFabricaTelas.h"

void RegistraTelasNF()
{
    // A lista e o cadastro servem aos dois modelos: 65 (NFC-e) e 55 (NF-e).
    RegistraFabricaTela(TTelaId::NFCe, CriaTela<TNFView>(), [](TPadraoView* t) { static_cast<TNFView*>(t)->SetModelo(65); });
    // The cast relies on the factory in the same call creating exactly this class; change both
    // together. The setup is the only thing that tells the two entries apart.
    RegistraFabricaTela(TTelaId::NFe, CriaTela<TNFView>(), [](TPadraoView* t) { static_cast<TNFView*>(t)->SetModelo(55); });
    RegistraFabricaTela(TTelaId::NFCeCadastro, CriaTela<TNFCadastroView>(),
                        [](TPadraoView* t) { static_cast<TNFCadastroView*>(t)->SetModelo(65); });
    RegistraFabricaTela(TTelaId::NFeCadastro, CriaTela<TNFCadastroView>(),
                        [](TPadraoView* t) { static_cast<TNFCadastroView*>(t)->SetModelo(55); });
    RegistraFabricaTela(TTelaId::NFEventos, CriaTela<TNFEventosView>());
    RegistraFabricaTela(TTelaId::RelatorioEnvioXml, CriaTela<TNFRelatorioEnvioXmlView>());
}
