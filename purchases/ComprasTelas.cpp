/*
 * Ties three purchase screen ids to factories for their views, so that a screen can be built from
 * its id alone.
 */
#include "purchases/ComprasTelas.h"

#include "purchases/view.dfe_distribuicao.h"
#include "purchases/view.importa_estoque_xml.h"
#include "purchases/view.importa_estoque_xml_cadastro.h"
#include "widgets/QuorFabricaTelas.h"

void RegistraTelasCompras()
{
    RegistraFabricaTela(TTelaId::EntradasXml, CriaTela<TImportaEstoqueXmlView>());
    RegistraFabricaTela(TTelaId::EntradaXmlItens, CriaTela<TImportaEstoqueXmlCadastroView>());
    RegistraFabricaTela(TTelaId::DFeDistribuicao, CriaTela<TDFeView>());
}
