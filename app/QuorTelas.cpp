/*
 * Keeps one row per screen saying how to create it, which steps follow creation and whether the
 * Enter action is valid there. The table is built on the first lookup: the subsystems register
 * their factories, the fixed rows are laid out, and rows without a factory take the registered
 * one. Two copies result, a default that stays as built and a current one that lookups read and
 * DefineFabricaTela changes. A row still without a factory counts as pending, and TTelaPendente is
 * the plain notice screen made from such a row.
 */
#include "app/QuorTelas.h"

#include "data/QuorNavegacao.h"
#include "widgets/libBotao.h"

#include "app/view.auditoria.h"
#include "app/view.change_log.h"
#include "app/view.config.h"
#include "app/view.inicio.h"
#include "app/view.login.h"
#include "app/view.permissao.h"
#include "app/view.usuario.h"
#include "issuing/cte/CTeTelas.h"
#include "issuing/mdfe/MDFeTelas.h"
#include "issuing/nfe/NFTelas.h"
#include "masterdata/CadastrosTelas.h"
#include "pos/CaixaTelas.h"
#include "pos/controller.venda.h"
#include "issuing/nfe/view.nf_lista.h"
#include "purchases/ComprasTelas.h"
#include "restaurant/RestauranteTelas.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace {

// Passos de cada tela depois do construtor.
enum Passos : unsigned {
    // The values are distinct powers of two, so steps can be joined with | and tested one by one
    // with &.
    Nada = 0,
    ID = 1,       // SetID
    Modo = 2,     // SetModo
    Inicia = 4,   // Iniciar
    Enter = 8,    // a ação Enter volta a valer
};

// Builds one row by splitting the step mask into separate flags. For example, ID | Modo | Inicia
// is 1 + 2 + 4 = 7, so UsaID, UsaModo and Inicia become true, while AcaoEnter stays false because
// 7 & 8 is 0. Inicia defaults to true in TTela, but it is overwritten here, so a row given only
// Enter does not get Iniciar.
TTela Linha(TTelaId id, const char* classe, const char* descricao, unsigned passos,
            TCriaTela cria = {}, TAjustaTela ajusta = {})
{
    TTela t;
    t.Id = id;
    t.Classe = QString::fromUtf8(classe);
    t.Descricao = QString::fromUtf8(descricao);
    t.UsaID = passos & ID;
    t.UsaModo = passos & Modo;
    t.Inicia = passos & Inicia;
    t.AcaoEnter = passos & Enter;
    t.Cria = std::move(cria);
    t.Ajusta = std::move(ajusta);
    return t;
}

// A tabela do programa, na ordem dos valores de TTelaId: o que a troca de
// tela faz com cada uma. As telas do próprio programa trazem a fábrica aqui;
// as dos subsistemas recebem a fábrica que o subsistema registrou. Uma tela
// sem fábrica aparece como pendente.
std::array<TTela, QuantidadeTelas> MontaTabela()
{
    // Position matters: Tela uses the number of the TTelaId as the index, so a row added or moved
    // out of step with the enum makes lookups return another screen's row. A row left out at the
    // end compiles and leaves a default one, whose Id is Nenhuma and which is therefore not
    // reported as pending. Classe is not a unique key: NFCe and NFe both name TNFView, and only Id
    // tells them apart.
    return {
        Linha(TTelaId::Nenhuma, "", "Tela vazia", Enter),
        Linha(TTelaId::Login, "TLoginView", "Login", Inicia, CriaTela<TLoginView>()),
        // A tela inicial não recebe Iniciar: a troca chama AtualizaBotoes (ajuste da classe).
        Linha(TTelaId::Inicio, "TInicioView", "Início", Enter, CriaTela<TInicioView>(),
              [](TPadraoView* tela) { static_cast<TInicioView*>(tela)->AtualizaBotoes(); }),
        Linha(TTelaId::Usuarios, "TUsuarioView", "Usuários", Inicia, CriaTela<TUsuarioView>()),
        Linha(TTelaId::Clientes, "TClienteView", "Clientes", ID | Inicia | Enter),
        Linha(TTelaId::ClienteCadastro, "TClienteCadastroView", "Cadastro de cliente", ID | Modo | Inicia),
        Linha(TTelaId::Fornecedores, "TFornecedorView", "Fornecedores", ID | Inicia | Enter),
        Linha(TTelaId::FornecedorCadastro, "TFornecedorCadastroView", "Cadastro de fornecedor", ID | Modo | Inicia),
        Linha(TTelaId::Produtos, "TProdutoView", "Produtos", ID | Inicia | Enter),
        Linha(TTelaId::ProdutoCadastro, "TProdutoCadastroView", "Cadastro de produto", ID | Modo | Inicia),
        Linha(TTelaId::ProdutoGrupos, "TProdutoGrupoView", "Grupos de produtos", Inicia),
        Linha(TTelaId::RegrasFiscais, "TTribView", "Regras fiscais", ID | Inicia | Enter),
        Linha(TTelaId::RegraFiscalCadastro, "TTribCadastroView", "Cadastro de regra fiscal", ID | Modo | Inicia),
        Linha(TTelaId::Configuracoes, "TConfigView", "Configurações", Inicia, CriaTela<TConfigView>()),
        Linha(TTelaId::DespesaGrupos, "TDespesaGrupoView", "Grupos de despesas", Inicia),
        Linha(TTelaId::Despesas, "TDespesaView", "Despesas", Inicia | Enter),
        Linha(TTelaId::Caixa, "TCaixaView", "Caixa", Inicia | Enter),
        Linha(TTelaId::Vendedores, "TVendedorView", "Vendedores", Inicia),
        Linha(TTelaId::Sangrias, "TSangriaView", "Sangrias", Inicia),
        Linha(TTelaId::Vendas, "TVendasView", "Vendas", Inicia | Enter),
        Linha(TTelaId::FechamentoVenda, "TCaixaFecharVendaView", "Fechamento da venda", Inicia),
        Linha(TTelaId::VendaItens, "TVendaItensView", "Itens da venda", ID | Inicia),
        Linha(TTelaId::VendaParcelas, "TVendaParcelaView", "Parcelas da venda", ID | Inicia),
        Linha(TTelaId::Auditoria, "TAuditoriaView", "Auditoria", Inicia | Enter, CriaTela<TAuditoriaView>()),
        Linha(TTelaId::VendaPagamentos, "TVendaPagamentoView", "Pagamentos da venda", ID | Inicia),
        Linha(TTelaId::CaixaMovimento, "TCaixaMovimentoView", "Movimento do caixa", Inicia),
        Linha(TTelaId::CaixaFechamento, "TCaixaMovimentoView", "Fechamento de caixa", Inicia),
        Linha(TTelaId::Balanco, "TBalancoView", "Balanço", Inicia),
        Linha(TTelaId::ContasPagar, "TContasPagarView", "Contas a pagar", Inicia | Enter),
        Linha(TTelaId::NFCe, "TNFView", "NFC-e", Inicia | Enter),
        Linha(TTelaId::NFe, "TNFView", "NF-e", Inicia | Enter),
        Linha(TTelaId::NFCeCadastro, "TNFCadastroView", "Cadastro de NFC-e", ID | Modo | Inicia),
        Linha(TTelaId::NFeCadastro, "TNFCadastroView", "Cadastro de NF-e", ID | Modo | Inicia),
        Linha(TTelaId::NFEventos, "TNFEventosView", "Eventos da NF", ID | Inicia),
        Linha(TTelaId::CTEventos, "TCTEventosView", "Eventos do CT-e", ID | Inicia),
        Linha(TTelaId::Permissoes, "TPermissaoView", "Permissões do usuário", ID | Inicia, CriaTela<TPermissaoView>()),
        Linha(TTelaId::EntradasXml, "TImportaEstoqueXmlView", "Entradas de estoque pelo XML", ID | Inicia | Enter),
        Linha(TTelaId::EntradaXmlItens, "TImportaEstoqueXmlCadastroView", "Entrada de estoque pelo XML", ID | Inicia | Enter),
        Linha(TTelaId::RelatorioEnvioXml, "TNFRelatorioEnvioXmlView", "Relatório de envio de XML", Inicia),
        Linha(TTelaId::CTe, "TCTView", "CT-e", Inicia),
        Linha(TTelaId::CTeCadastro, "TCTCadastroView", "Cadastro de CT-e", ID | Modo | Inicia),
        Linha(TTelaId::CTeOS, "TCTView", "CT-e OS", Inicia),
        Linha(TTelaId::CTeOSCadastro, "TCTCadastroView", "Cadastro de CT-e OS", ID | Modo | Inicia),
        Linha(TTelaId::Etiquetas, "TEtiquetaView", "Etiquetas", Inicia),
        Linha(TTelaId::MDFe, "TMDFView", "MDF-e", Inicia),
        Linha(TTelaId::MDFeCadastro, "TMDFCadastroView", "Cadastro de MDF-e", ID | Modo | Inicia),
        Linha(TTelaId::MDFeEventos, "TMDFEventosView", "Eventos do MDF-e", ID | Inicia),
        Linha(TTelaId::DFeDistribuicao, "TDFeView", "Utilidades DANFE", ID | Inicia | Enter),
        Linha(TTelaId::Mesas, "TMesaView", "Mesas", Inicia | Enter),
        Linha(TTelaId::MesaItens, "TMesaItemView", "Itens da mesa", ID | Inicia | Enter),
        Linha(TTelaId::Pedidos, "TPedidoListaView", "Pedidos", Inicia | Enter),
        Linha(TTelaId::Orcamentos, "TPedidoListaView", "Orçamentos", Inicia | Enter),
        Linha(TTelaId::Pedido, "TPedidoView", "Pedido ou orçamento", ID | Inicia | Enter),
        Linha(TTelaId::Relatorios, "TRelatorioView", "Relatórios", Inicia | Enter),
        Linha(TTelaId::Novidades, "TChangeLogView", "Novidades", Inicia, CriaTela<TChangeLogView>()),
    };
}

// Cada subsistema registra as fábricas das suas telas.
void RegistraTelasSubsistemas()
{
    // These calls must come before FabricaRegistrada is consulted; a factory registered after the
    // table is built does not reach it by itself.
    RegistraTelasCadastros();
    RegistraTelasCaixa();
    RegistraTelasRestaurante();
    RegistraTelasCompras();
    RegistraTelasNF();
    // A nota cancelada de uma venda de caixa fechado: o estorno dela no caixa
    // aberto é oferecido ali mesmo.
    TNFView::DepoisDeCancelarNotaDaVenda() = [](int venda) {
        // The lambda captures nothing, so it can be kept and run long after this function returns.
        NovoVendaController()->OfereceEstorno(venda, QStringLiteral("Cancelar NF"));
    };
    RegistraTelasCTe();
    RegistraTelasMDFe();
}

// Joins the fixed rows with the registered factories, in that order of precedence: a factory
// written in the table wins over a registered one.
std::array<TTela, QuantidadeTelas> MontaTabelaRegistrada()
{
    RegistraTelasSubsistemas();
    std::array<TTela, QuantidadeTelas> tabela = MontaTabela();
    for (TTela& linha : tabela) {
        // Skips rows that brought their own factory and the empty screen, which has no class to
        // create.
        if (linha.Cria || !linha.TemTela()) continue;
        // A null result leaves Cria empty, and that is what makes Pendente() true for the row.
        if (const TFabricaTela* f = FabricaRegistrada(linha.Id)) {
            // Factory and adjustment are copied, since f points to const, so the registry keeps
            // its own for later use.
            linha.Cria = f->Cria;
            linha.Ajusta = f->Ajusta;
        }
    }
    return tabela;
}

// Montada no primeiro uso, na partida: os registros dos subsistemas vêm antes.
struct TTabelaTelas {
    // Padrao must stay declared before Atual: members are initialised in declaration order, and
    // Atual is copied from it. Padrao is not changed afterwards, so it can restore a row.
    std::array<TTela, QuantidadeTelas> Padrao = MontaTabelaRegistrada();
    std::array<TTela, QuantidadeTelas> Atual = Padrao;
};

// Gives access to the single table, created by the first call. The registration functions run
// inside that creation, so they must not call Tela, DefineFabricaTela or TelasPendentes: entering
// the initialisation of the same static again is undefined behaviour.
TTabelaTelas& Tabela()
{
    static TTabelaTelas tabela;
    return tabela;
}

} // namespace

// The pointer leads into the static table, so it stays valid while the program runs and shows
// later factory changes. Nenhuma is a valid entry and gives the empty row, not null.
const TTela* Tela(TTelaId tela)
{
    const int numero = NumeroTela(tela);
    if (numero < 0 || numero >= QuantidadeTelas) return nullptr;
    return &Tabela().Atual[size_t(numero)];
}

void DefineFabricaTela(TTelaId tela, TCriaTela cria, TAjustaTela ajusta)
{
    const int numero = NumeroTela(tela);
    // Unlike Tela, this also refuses number 0, the empty screen's row, so that one cannot gain a
    // factory.
    if (numero <= 0 || numero >= QuantidadeTelas) return;
    TTabelaTelas& t = Tabela();
    TTela& linha = t.Atual[size_t(numero)];
    // Factory and adjustment change together, even when the new adjustment is empty. The one for
    // Inicio casts to TInicioView without checking, so leaving it beside a factory of another
    // class would run it on the wrong type.
    if (cria) {
        linha.Cria = std::move(cria);
        linha.Ajusta = std::move(ajusta);
    } else {
        // An empty factory restores both defaults, including those a subsystem registered, and
        // ignores the ajusta argument. If the default is empty too, the screen becomes pending
        // again.
        linha.Cria = t.Padrao[size_t(numero)].Cria;
        linha.Ajusta = t.Padrao[size_t(numero)].Ajusta;
    }
}

// Reads the current rows, so a screen given a factory at run time leaves the list and one restored
// to an empty default returns to it.
QList<TTelaId> TelasPendentes()
{
    QList<TTelaId> r;
    for (const TTela& t : Tabela().Atual) {
        if (t.Pendente()) r << t.Id;
    }
    return r;
}

// --- TTelaPendente ------------------------------------------------------------

TTelaPendente::TTelaPendente(const TTela& tela, QWidget* dono)
    : TPadraoView(dono)
    , m_tela(tela.Id)
{
    // The number makes the name distinct per screen; number 5 gives TelaPendente5.
    setObjectName(QStringLiteral("TelaPendente%1").arg(NumeroTela(tela.Id)));
    auto* arranjo = new QVBoxLayout(this);
    // With stretch 1 here and 2 at the end, a third of the spare height stays above the content
    // and two thirds below.
    arranjo->addStretch(1);
    m_titulo = new QLabel(tela.Descricao, this);
    QFont f = m_titulo->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    m_titulo->setFont(f);
    m_titulo->setAlignment(Qt::AlignCenter);
    arranjo->addWidget(m_titulo);
    m_aviso = new QLabel(QStringLiteral("Esta tela ainda não está disponível nesta versão do sistema."), this);
    m_aviso->setAlignment(Qt::AlignCenter);
    arranjo->addWidget(m_aviso);
    // Sem os botões da tela de verdade: "Voltar" (e o Esc) leva ao início.
    auto* voltar = new TBotao(this);
    voltar->setObjectName(QStringLiteral("btnVoltar"));
    voltar->SetCaption(QStringLiteral("Voltar"));
    // Navigation is looked up at the click, not when the screen is built; if there is none, the
    // click does nothing.
    voltar->OnClick = [] {
        if (INavegacao* nav = Navegacao()) nav->AbreTela(TTelaId::Inicio);
    };
    arranjo->addWidget(voltar, 0, Qt::AlignHCenter);
    arranjo->addStretch(2);
    setAutoFillBackground(true);
}

// Reads the labels themselves, so the result matches what is displayed: the title, a line break,
// then the notice.
QString TTelaPendente::Texto() const
{
    return m_titulo->text() + QLatin1Char('\n') + m_aviso->text();
}
