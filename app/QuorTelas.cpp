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
#include "issuing/cte/view.cte.h"
#include "issuing/cte/view.cte_eventos.h"
#include "issuing/cte/view.cte_cadastro.h"
#include "issuing/mdfe/view.mdf.h"
#include "issuing/mdfe/view.mdf_cadastro.h"
#include "issuing/mdfe/view.mdf_eventos.h"
#include "issuing/nfe/view.nf_cadastro.h"
#include "issuing/nfe/view.nf_eventos.h"
#include "issuing/nfe/view.nf_lista.h"
#include "issuing/nfe/view.nf_relatorio_envio_xml.h"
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
#include "pos/view.balanco.h"
#include "pos/view.caixa.h"
#include "pos/view.caixa_fechar_venda.h"
#include "pos/view.caixa_movimento.h"
#include "pos/view.contas_pagar.h"
#include "pos/view.despesa.h"
#include "pos/view.despesa_grupo.h"
#include "pos/view.relatorio.h"
#include "pos/view.sangria.h"
#include "pos/view.venda.h"
#include "pos/view.venda_itens.h"
#include "pos/view.venda_pagamento.h"
#include "pos/view.venda_parcela.h"
#include "purchases/view.dfe_distribuicao.h"
#include "purchases/view.importa_estoque_xml.h"
#include "purchases/view.importa_estoque_xml_cadastro.h"
#include "restaurant/view.mesa.h"
#include "restaurant/view.mesa_item.h"
#include "restaurant/view.pedido.h"
#include "restaurant/view.pedido_lista.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace {

// Passos de cada tela depois do construtor.
enum Passos : unsigned {
    Nada = 0,
    ID = 1,       // SetID
    Modo = 2,     // SetModo
    Inicia = 4,   // Iniciar
    Enter = 8,    // a ação Enter volta a valer
};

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

// A tabela do programa, na ordem dos valores de TTelaId. Telas de subsistemas que ainda não estão no programa
// ficam sem fábrica; a linha ganha CriaTela<TClasse>() (e o ajuste da classe,
// quando há) quando a tela chega.
std::array<TTela, QuantidadeTelas> MontaTabela()
{
    return {
        Linha(TTelaId::Nenhuma, "", "Tela vazia", Enter),
        Linha(TTelaId::Login, "TLoginView", "Login", Inicia, CriaTela<TLoginView>()),
        // A tela inicial não recebe Iniciar: a troca chama AtualizaBotoes (ajuste da classe).
        Linha(TTelaId::Inicio, "TInicioView", "Início", Enter, CriaTela<TInicioView>(),
              [](TPadraoView* tela) { static_cast<TInicioView*>(tela)->AtualizaBotoes(); }),
        Linha(TTelaId::Usuarios, "TUsuarioView", "Usuários", Inicia, CriaTela<TUsuarioView>()),
        Linha(TTelaId::Clientes, "TClienteView", "Clientes", ID | Inicia | Enter, CriaTela<TClienteView>()),
        Linha(TTelaId::ClienteCadastro, "TClienteCadastroView", "Cadastro de cliente", ID | Modo | Inicia, CriaTela<TClienteCadastroView>()),
        Linha(TTelaId::Fornecedores, "TFornecedorView", "Fornecedores", ID | Inicia | Enter, CriaTela<TFornecedorView>()),
        Linha(TTelaId::FornecedorCadastro, "TFornecedorCadastroView", "Cadastro de fornecedor", ID | Modo | Inicia,
              CriaTela<TFornecedorCadastroView>()),
        Linha(TTelaId::Produtos, "TProdutoView", "Produtos", ID | Inicia | Enter, CriaTela<TProdutoView>()),
        Linha(TTelaId::ProdutoCadastro, "TProdutoCadastroView", "Cadastro de produto", ID | Modo | Inicia,
              CriaTela<TProdutoCadastroView>()),
        Linha(TTelaId::ProdutoGrupos, "TProdutoGrupoView", "Grupos de produtos", Inicia, CriaTela<TProdutoGrupoView>()),
        Linha(TTelaId::RegrasFiscais, "TTribView", "Regras fiscais", ID | Inicia | Enter, CriaTela<TTribView>()),
        Linha(TTelaId::RegraFiscalCadastro, "TTribCadastroView", "Cadastro de regra fiscal", ID | Modo | Inicia, CriaTela<TTribCadastroView>()),
        Linha(TTelaId::Configuracoes, "TConfigView", "Configurações", Inicia, CriaTela<TConfigView>()),
        Linha(TTelaId::DespesaGrupos, "TDespesaGrupoView", "Grupos de despesas", Inicia, CriaTela<TDespesaGrupoView>()),
        Linha(TTelaId::Despesas, "TDespesaView", "Despesas", Inicia | Enter, CriaTela<TDespesaView>()),
        Linha(TTelaId::Caixa, "TCaixaView", "Caixa", Inicia | Enter, CriaTela<TCaixaView>()),
        Linha(TTelaId::Vendedores, "TVendedorView", "Vendedores", Inicia, CriaTela<TVendedorView>()),
        Linha(TTelaId::Sangrias, "TSangriaView", "Sangrias", Inicia, CriaTela<TSangriaView>()),
        Linha(TTelaId::Vendas, "TVendasView", "Vendas", Inicia | Enter, CriaTela<TVendasView>()),
        Linha(TTelaId::FechamentoVenda, "TCaixaFecharVendaView", "Fechamento da venda", Inicia, CriaTela<TCaixaFecharVendaView>()),
        Linha(TTelaId::VendaItens, "TVendaItensView", "Itens da venda", ID | Inicia, CriaTela<TVendaItensView>()),
        Linha(TTelaId::VendaParcelas, "TVendaParcelaView", "Parcelas da venda", ID | Inicia, CriaTela<TVendaParcelaView>()),
        Linha(TTelaId::Auditoria, "TAuditoriaView", "Auditoria", Inicia | Enter, CriaTela<TAuditoriaView>()),
        Linha(TTelaId::VendaPagamentos, "TVendaPagamentoView", "Pagamentos da venda", ID | Inicia, CriaTela<TVendaPagamentoView>()),
        Linha(TTelaId::CaixaMovimento, "TCaixaMovimentoView", "Movimento do caixa", Inicia, CriaTela<TCaixaMovimentoView>()),
        // Ajuste da classe: Fechamento := true.
        Linha(TTelaId::CaixaFechamento, "TCaixaMovimentoView", "Fechamento de caixa", Inicia, CriaTela<TCaixaMovimentoView>(),
              [](TPadraoView* t) { static_cast<TCaixaMovimentoView*>(t)->ModoFechamento = true; }),
        Linha(TTelaId::Balanco, "TBalancoView", "Balanço", Inicia, CriaTela<TBalancoView>()),
        Linha(TTelaId::ContasPagar, "TContasPagarView", "Contas a pagar", Inicia | Enter, CriaTela<TContasPagarView>()),
        // 29 a 32: ajuste da classe SetModelo(65) ou SetModelo(55).
        Linha(TTelaId::NFCe, "TNFView", "NFC-e", Inicia | Enter, CriaTela<TNFView>(),
              [](TPadraoView* t) { static_cast<TNFView*>(t)->SetModelo(65); }),
        Linha(TTelaId::NFe, "TNFView", "NF-e", Inicia | Enter, CriaTela<TNFView>(),
              [](TPadraoView* t) { static_cast<TNFView*>(t)->SetModelo(55); }),
        Linha(TTelaId::NFCeCadastro, "TNFCadastroView", "Cadastro de NFC-e", ID | Modo | Inicia, CriaTela<TNFCadastroView>(),
              [](TPadraoView* t) { static_cast<TNFCadastroView*>(t)->SetModelo(65); }),
        Linha(TTelaId::NFeCadastro, "TNFCadastroView", "Cadastro de NF-e", ID | Modo | Inicia, CriaTela<TNFCadastroView>(),
              [](TPadraoView* t) { static_cast<TNFCadastroView*>(t)->SetModelo(55); }),
        Linha(TTelaId::NFEventos, "TNFEventosView", "Eventos da NF", ID | Inicia, CriaTela<TNFEventosView>()),
        Linha(TTelaId::CTEventos, "TCTEventosView", "Eventos do CT-e", ID | Inicia, CriaTela<TCTEventosView>()),
        Linha(TTelaId::Permissoes, "TPermissaoView", "Permissões do usuário", ID | Inicia, CriaTela<TPermissaoView>()),
        Linha(TTelaId::EntradasXml, "TImportaEstoqueXmlView", "Entradas de estoque pelo XML", ID | Inicia | Enter,
              CriaTela<TImportaEstoqueXmlView>()),
        Linha(TTelaId::EntradaXmlItens, "TImportaEstoqueXmlCadastroView", "Entrada de estoque pelo XML", ID | Inicia | Enter,
              CriaTela<TImportaEstoqueXmlCadastroView>()),
        Linha(TTelaId::RelatorioEnvioXml, "TNFRelatorioEnvioXmlView", "Relatório de envio de XML", Inicia,
              CriaTela<TNFRelatorioEnvioXmlView>()),
        // 39 a 42: ajuste da classe Modelo := 57 ou 67.
        Linha(TTelaId::CTe, "TCTView", "CT-e", Inicia, CriaTela<TCTView>(),
              [](TPadraoView* t) { static_cast<TCTView*>(t)->SetModelo(57); }),
        Linha(TTelaId::CTeCadastro, "TCTCadastroView", "Cadastro de CT-e", ID | Modo | Inicia, CriaTela<TCTCadastroView>(),
              [](TPadraoView* t) { static_cast<TCTCadastroView*>(t)->Modelo = 57; }),
        Linha(TTelaId::CTeOS, "TCTView", "CT-e OS", Inicia, CriaTela<TCTView>(),
              [](TPadraoView* t) { static_cast<TCTView*>(t)->SetModelo(67); }),
        Linha(TTelaId::CTeOSCadastro, "TCTCadastroView", "Cadastro de CT-e OS", ID | Modo | Inicia, CriaTela<TCTCadastroView>(),
              [](TPadraoView* t) { static_cast<TCTCadastroView*>(t)->Modelo = 67; }),
        Linha(TTelaId::Etiquetas, "TEtiquetaView", "Etiquetas", Inicia, CriaTela<TEtiquetaView>()),
        Linha(TTelaId::MDFe, "TMDFView", "MDF-e", Inicia, CriaTela<TMDFView>()),
        Linha(TTelaId::MDFeCadastro, "TMDFCadastroView", "Cadastro de MDF-e", ID | Modo | Inicia, CriaTela<TMDFCadastroView>()),
        Linha(TTelaId::MDFeEventos, "TMDFEventosView", "Eventos do MDF-e", ID | Inicia, CriaTela<TMDFEventosView>()),
        Linha(TTelaId::DFeDistribuicao, "TDFeView", "Utilidades DANFE", ID | Inicia | Enter, CriaTela<TDFeView>()),
        Linha(TTelaId::Mesas, "TMesaView", "Mesas", Inicia | Enter, CriaTela<TMesaView>()),
        Linha(TTelaId::MesaItens, "TMesaItemView", "Itens da mesa", ID | Inicia | Enter, CriaTela<TMesaItemView>()),
        // 50 e 51: ajuste da classe Tipo := 1 (pedidos) ou 0 (orçamentos).
        Linha(TTelaId::Pedidos, "TPedidoListaView", "Pedidos", Inicia | Enter, CriaTela<TPedidoListaView>(),
              [](TPadraoView* t) { static_cast<TPedidoListaView*>(t)->Tipo = 1; }),
        Linha(TTelaId::Orcamentos, "TPedidoListaView", "Orçamentos", Inicia | Enter, CriaTela<TPedidoListaView>(),
              [](TPadraoView* t) { static_cast<TPedidoListaView*>(t)->Tipo = 0; }),
        Linha(TTelaId::Pedido, "TPedidoView", "Pedido ou orçamento", ID | Inicia | Enter, CriaTela<TPedidoView>()),
        Linha(TTelaId::Relatorios, "TRelatorioView", "Relatórios", Inicia | Enter, CriaTela<TRelatorioView>()),
        Linha(TTelaId::Novidades, "TChangeLogView", "Novidades", Inicia, CriaTela<TChangeLogView>()),
    };
}

struct TTabelaTelas {
    std::array<TTela, QuantidadeTelas> Padrao = MontaTabela();
    std::array<TTela, QuantidadeTelas> Atual = Padrao;
};

TTabelaTelas& Tabela()
{
    static TTabelaTelas tabela;
    return tabela;
}

} // namespace

const TTela* Tela(TTelaId tela)
{
    const int numero = NumeroTela(tela);
    if (numero < 0 || numero >= QuantidadeTelas) return nullptr;
    return &Tabela().Atual[size_t(numero)];
}

void DefineFabricaTela(TTelaId tela, TCriaTela cria, TAjustaTela ajusta)
{
    const int numero = NumeroTela(tela);
    if (numero <= 0 || numero >= QuantidadeTelas) return;
    TTabelaTelas& t = Tabela();
    TTela& linha = t.Atual[size_t(numero)];
    if (cria) {
        linha.Cria = std::move(cria);
        linha.Ajusta = std::move(ajusta);
    } else {
        linha.Cria = t.Padrao[size_t(numero)].Cria;
        linha.Ajusta = t.Padrao[size_t(numero)].Ajusta;
    }
}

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
    setObjectName(QStringLiteral("TelaPendente%1").arg(NumeroTela(tela.Id)));
    auto* arranjo = new QVBoxLayout(this);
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
    voltar->OnClick = [] {
        if (INavegacao* nav = Navegacao()) nav->AbreTela(TTelaId::Inicio);
    };
    arranjo->addWidget(voltar, 0, Qt::AlignHCenter);
    arranjo->addStretch(2);
    setAutoFillBackground(true);
}

QString TTelaPendente::Texto() const
{
    return m_titulo->text() + QLatin1Char('\n') + m_aviso->text();
}
