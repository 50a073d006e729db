/*
 * Links the identifier of each master-data screen to a factory for its view class, so that a
 * screen can be asked for by TTelaId without including its header.
 */
#include "masterdata/CadastrosTelas.h"

#include "masterdata/view.cliente.h"
#include "masterdata/view.cliente_cadastro.h"
#include "masterdata/view.etiqueta.h"
#include "masterdata/view.fornecedor.h"
#include "masterdata/view.fornecedor_cadastro.h"
#include "masterdata/view.produto.h"
#include "masterdata/view.produto_cadastro.h"
#include "masterdata/view.produto_grupo.h"
#include "masterdata/view.trib.h"
#include "masterdata/view.trib_cadastro.h"
#include "masterdata/view.vendedor.h"
#include "widgets/QuorFabricaTelas.h"

// List screens and their edit forms are registered under separate identifiers, because navigation
// opens them as separate screens. A new screen of this group needs its header above and a line
// here; the identifier and the view class must match, since the compiler does not notice a swapped
// pair.
void RegistraTelasCadastros()
{
    RegistraFabricaTela(TTelaId::Clientes, CriaTela<TClienteView>());
    RegistraFabricaTela(TTelaId::ClienteCadastro, CriaTela<TClienteCadastroView>());
    RegistraFabricaTela(TTelaId::Fornecedores, CriaTela<TFornecedorView>());
    RegistraFabricaTela(TTelaId::FornecedorCadastro, CriaTela<TFornecedorCadastroView>());
    RegistraFabricaTela(TTelaId::Produtos, CriaTela<TProdutoView>());
    RegistraFabricaTela(TTelaId::ProdutoCadastro, CriaTela<TProdutoCadastroView>());
    RegistraFabricaTela(TTelaId::ProdutoGrupos, CriaTela<TProdutoGrupoView>());
    RegistraFabricaTela(TTelaId::RegrasFiscais, CriaTela<TTribView>());
    RegistraFabricaTela(TTelaId::RegraFiscalCadastro, CriaTela<TTribCadastroView>());
    RegistraFabricaTela(TTelaId::Vendedores, CriaTela<TVendedorView>());
    RegistraFabricaTela(TTelaId::Etiquetas, CriaTela<TEtiquetaView>());
}
