#include "app/QuorTelas.h"

#include "app/QuorNavegacao.h"
#include "app/libBotao.h"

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

TTela Linha(int numero, const char* classe, const char* descricao, unsigned passos,
            TCriaTela cria = {}, TAjustaTela ajusta = {})
{
    TTela t;
    t.Numero = numero;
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

// A tabela do programa. Telas de subsistemas que ainda não estão no programa
// ficam sem fábrica; a linha ganha CriaTela<TClasse>() (e o ajuste da classe,
// quando há) quando a tela chega.
std::array<TTela, QuantidadeTelas> MontaTabela()
{
    return {
        Linha(0, "", "Tela vazia", Enter),
        Linha(1, "TLoginView", "Login", Inicia, CriaTela<TLoginView>()),
        // A tela inicial não recebe Iniciar: a troca chama AtualizaBotoes (ajuste da classe).
        Linha(2, "TInicioView", "Início", Enter, CriaTela<TInicioView>(),
              [](TPadraoView* tela) { static_cast<TInicioView*>(tela)->AtualizaBotoes(); }),
        Linha(3, "TUsuarioView", "Usuários", Inicia, CriaTela<TUsuarioView>()),
        Linha(4, "TClienteView", "Clientes", ID | Inicia | Enter, CriaTela<TClienteView>()),
        Linha(5, "TClienteCadastroView", "Cadastro de cliente", ID | Modo | Inicia, CriaTela<TClienteCadastroView>()),
        Linha(6, "TFornecedorView", "Fornecedores", ID | Inicia | Enter, CriaTela<TFornecedorView>()),
        Linha(7, "TFornecedorCadastroView", "Cadastro de fornecedor", ID | Modo | Inicia,
              CriaTela<TFornecedorCadastroView>()),
        Linha(8, "TProdutoView", "Produtos", ID | Inicia | Enter, CriaTela<TProdutoView>()),
        Linha(9, "TProdutoCadastroView", "Cadastro de produto", ID | Modo | Inicia,
              CriaTela<TProdutoCadastroView>()),
        Linha(10, "TProdutoGrupoView", "Grupos de produtos", Inicia, CriaTela<TProdutoGrupoView>()),
        Linha(11, "TTribView", "Regras fiscais", ID | Inicia | Enter, CriaTela<TTribView>()),
        Linha(12, "TTribCadastroView", "Cadastro de regra fiscal", ID | Modo | Inicia, CriaTela<TTribCadastroView>()),
        Linha(13, "TConfigView", "Configurações", Inicia, CriaTela<TConfigView>()),
        Linha(14, "TDespesaGrupoView", "Grupos de despesas", Inicia, CriaTela<TDespesaGrupoView>()),
        Linha(15, "TDespesaView", "Despesas", Inicia | Enter, CriaTela<TDespesaView>()),
        Linha(16, "TCaixaView", "Caixa", Inicia | Enter, CriaTela<TCaixaView>()),
        Linha(17, "TVendedorView", "Vendedores", Inicia, CriaTela<TVendedorView>()),
        Linha(18, "TSangriaView", "Sangrias", Inicia, CriaTela<TSangriaView>()),
        Linha(19, "TVendasView", "Vendas", Inicia | Enter, CriaTela<TVendasView>()),
        Linha(20, "TCaixaFecharVendaView", "Fechamento da venda", Inicia, CriaTela<TCaixaFecharVendaView>()),
        Linha(21, "TVendaItensView", "Itens da venda", ID | Inicia, CriaTela<TVendaItensView>()),
        Linha(22, "TVendaParcelaView", "Parcelas da venda", ID | Inicia, CriaTela<TVendaParcelaView>()),
        Linha(23, "TAuditoriaView", "Auditoria", Inicia | Enter, CriaTela<TAuditoriaView>()),
        Linha(24, "TVendaPagamentoView", "Pagamentos da venda", ID | Inicia, CriaTela<TVendaPagamentoView>()),
        Linha(25, "TCaixaMovimentoView", "Movimento do caixa", Inicia, CriaTela<TCaixaMovimentoView>()),
        // Ajuste da classe: Fechamento := true.
        Linha(26, "TCaixaMovimentoView", "Fechamento de caixa", Inicia, CriaTela<TCaixaMovimentoView>(),
              [](TPadraoView* t) { static_cast<TCaixaMovimentoView*>(t)->ModoFechamento = true; }),
        Linha(27, "TBalancoView", "Balanço", Inicia, CriaTela<TBalancoView>()),
        Linha(28, "TContasPagarView", "Contas a pagar", Inicia | Enter, CriaTela<TContasPagarView>()),
        // 29 a 32: ajuste da classe SetModelo(65) ou SetModelo(55).
        Linha(29, "TNFView", "NFC-e", Inicia | Enter, CriaTela<TNFView>(),
              [](TPadraoView* t) { static_cast<TNFView*>(t)->SetModelo(65); }),
        Linha(30, "TNFView", "NF-e", Inicia | Enter, CriaTela<TNFView>(),
              [](TPadraoView* t) { static_cast<TNFView*>(t)->SetModelo(55); }),
        Linha(31, "TNFCadastroView", "Cadastro de NFC-e", ID | Modo | Inicia, CriaTela<TNFCadastroView>(),
              [](TPadraoView* t) { static_cast<TNFCadastroView*>(t)->SetModelo(65); }),
        Linha(32, "TNFCadastroView", "Cadastro de NF-e", ID | Modo | Inicia, CriaTela<TNFCadastroView>(),
              [](TPadraoView* t) { static_cast<TNFCadastroView*>(t)->SetModelo(55); }),
        Linha(33, "TNFEventosView", "Eventos da NF", ID | Inicia, CriaTela<TNFEventosView>()),
        Linha(34, "TCTEventosView", "Eventos do CT-e", ID | Inicia, CriaTela<TCTEventosView>()),
        Linha(35, "TPermissaoView", "Permissões do usuário", ID | Inicia, CriaTela<TPermissaoView>()),
        Linha(36, "TImportaEstoqueXmlView", "Entradas de estoque pelo XML", ID | Inicia | Enter,
              CriaTela<TImportaEstoqueXmlView>()),
        Linha(37, "TImportaEstoqueXmlCadastroView", "Entrada de estoque pelo XML", ID | Inicia | Enter,
              CriaTela<TImportaEstoqueXmlCadastroView>()),
        Linha(38, "TNFRelatorioEnvioXmlView", "Relatório de envio de XML", Inicia,
              CriaTela<TNFRelatorioEnvioXmlView>()),
        // 39 a 42: ajuste da classe Modelo := 57 ou 67.
        Linha(39, "TCTView", "CT-e", Inicia, CriaTela<TCTView>(),
              [](TPadraoView* t) { static_cast<TCTView*>(t)->SetModelo(57); }),
        Linha(40, "TCTCadastroView", "Cadastro de CT-e", ID | Modo | Inicia, CriaTela<TCTCadastroView>(),
              [](TPadraoView* t) { static_cast<TCTCadastroView*>(t)->Modelo = 57; }),
        Linha(41, "TCTView", "CT-e OS", Inicia, CriaTela<TCTView>(),
              [](TPadraoView* t) { static_cast<TCTView*>(t)->SetModelo(67); }),
        Linha(42, "TCTCadastroView", "Cadastro de CT-e OS", ID | Modo | Inicia, CriaTela<TCTCadastroView>(),
              [](TPadraoView* t) { static_cast<TCTCadastroView*>(t)->Modelo = 67; }),
        Linha(43, "TEtiquetaView", "Etiquetas", Inicia, CriaTela<TEtiquetaView>()),
        Linha(44, "TMDFView", "MDF-e", Inicia, CriaTela<TMDFView>()),
        Linha(45, "TMDFCadastroView", "Cadastro de MDF-e", ID | Modo | Inicia, CriaTela<TMDFCadastroView>()),
        Linha(46, "TMDFEventosView", "Eventos do MDF-e", ID | Inicia, CriaTela<TMDFEventosView>()),
        Linha(47, "TDFeView", "Utilidades DANFE", ID | Inicia | Enter, CriaTela<TDFeView>()),
        Linha(48, "TMesaView", "Mesas", Inicia | Enter, CriaTela<TMesaView>()),
        Linha(49, "TMesaItemView", "Itens da mesa", ID | Inicia | Enter, CriaTela<TMesaItemView>()),
        // 50 e 51: ajuste da classe Tipo := 1 (pedidos) ou 0 (orçamentos).
        Linha(50, "TPedidoListaView", "Pedidos", Inicia | Enter, CriaTela<TPedidoListaView>(),
              [](TPadraoView* t) { static_cast<TPedidoListaView*>(t)->Tipo = 1; }),
        Linha(51, "TPedidoListaView", "Orçamentos", Inicia | Enter, CriaTela<TPedidoListaView>(),
              [](TPadraoView* t) { static_cast<TPedidoListaView*>(t)->Tipo = 0; }),
        Linha(52, "TPedidoView", "Pedido ou orçamento", ID | Inicia | Enter, CriaTela<TPedidoView>()),
        Linha(53, "TRelatorioView", "Relatórios", Inicia | Enter, CriaTela<TRelatorioView>()),
        Linha(54, "TChangeLogView", "Novidades", Inicia, CriaTela<TChangeLogView>()),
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

const TTela* Tela(int numero)
{
    if (numero < 0 || numero >= QuantidadeTelas) return nullptr;
    return &Tabela().Atual[size_t(numero)];
}

void DefineFabricaTela(int numero, TCriaTela cria, TAjustaTela ajusta)
{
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

QList<int> TelasPendentes()
{
    QList<int> r;
    for (const TTela& t : Tabela().Atual) {
        if (t.Pendente()) r << t.Numero;
    }
    return r;
}

// --- TTelaPendente ------------------------------------------------------------

TTelaPendente::TTelaPendente(const TTela& tela, QWidget* dono)
    : TPadraoView(dono)
    , m_numero(tela.Numero)
{
    setObjectName(QStringLiteral("TelaPendente%1").arg(tela.Numero));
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
        if (INavegacao* nav = Navegacao()) nav->AbreTela(2);
    };
    arranjo->addWidget(voltar, 0, Qt::AlignHCenter);
    arranjo->addStretch(2);
    setAutoFillBackground(true);
}

QString TTelaPendente::Texto() const
{
    return m_titulo->text() + QLatin1Char('\n') + m_aviso->text();
}
