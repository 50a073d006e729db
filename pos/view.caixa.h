#pragma once
// Tela do caixa do terminal: lança os itens no carrinho (código, código de
// barras, quantidade com "*", etiqueta de balança, busca de produto e pizza),
// mostra o carrinho e o total, e roda os comandos das teclas: desconto e
// acréscimo, excluir item, limpar a venda, descrição, quantidade e valor
// unitário da linha, vendedor, fundo de troco, gaveta, reimpressão, abrir e
// fechar o caixa e o caminho para as outras telas do caixa.
#include "widgets/view.padrao.h"
#include "platform/Currency.h"
#include "data/QuorConfigPapel.h"

#include <memory>

class IProduto;
class IVendedor;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QStandardItemModel;
class QTableView;
class TQuorDB;
class TBotao;
struct TConexaoCaixa;

class TCaixaView : public TPadraoView {
    Q_OBJECT
public:
    explicit TCaixaView(QWidget* dono = nullptr);
    ~TCaixaView() override;

    int GetID() override { return 0; }
    void SetID(int) override {}
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    // --- componentes ---
    QLabel* LabelTitulo = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLabel* LabelQtd = nullptr;
    QLineEdit* EditCod = nullptr;
    QLabel* LabelQtdItens = nullptr;
    QGroupBox* GroupBoxTotalVenda = nullptr;
    QLabel* LabelTotalVenda = nullptr;
    QWidget* PanelBtn = nullptr;
    TBotao *btnDesconto = nullptr, *btnAcrescimo = nullptr, *btnExcluirItem = nullptr, *btnLimparVenda = nullptr,
           *btnDespesas = nullptr, *btnSangria = nullptr, *btnReimprimir = nullptr, *btnOcultarBotoes = nullptr,
           *btnVendas = nullptr, *btnNF = nullptr, *btnMovimento = nullptr, *btnFecharCaixa = nullptr,
           *btnFecharVenda = nullptr, *btnDescr = nullptr, *btnQtdItem = nullptr, *btnValorUn = nullptr,
           *btnBalanca = nullptr, *btnGaveta = nullptr, *btnVendedor = nullptr, *btnTroco = nullptr, *btnMesas = nullptr,
           *btnFechar = nullptr, *btnCalc = nullptr;
    QMenu* PopupMenuGrade = nullptr;
    QAction *MenuTrocarVendedor = nullptr, *MenuColunaVendedor = nullptr, *MenuExcluirItem = nullptr;

    // --- estado ---
    Currency Qtd;
    std::shared_ptr<IVendedor> Vendedor;
    bool Pronto = false;
    bool Ocupado = false;
    QString UltimaDescricao;

    // --- operações ---
    // Lê o carrinho (e, pedido, se há caixa aberto) numa leitura só da
    // conexão da tela e mostra a grade.
    void CarregaCarrinho(int id, bool* caixaAberto = nullptr);
    void HabilitaCaixa(bool aberto);
    void AdicionaProdutoAoCarrinho(std::shared_ptr<IProduto> produto, const QString& descr, Currency valor, Currency q);
    void CarregaVendedorPadrao(std::shared_ptr<IVendedor>& vendedor);
    void AbreBuscaProduto(const QString& texto);
    void TrocaVendedorItem(int idLinha, std::shared_ptr<IVendedor> vendedor, const QString& motivo,
                           const QString& nomeAntigo);
    // ID da linha selecionada (0 sem linhas).
    int LinhaSelecionada() const;
    void PopupMenuGradePopup();

    // --- tratadores ---
    void FrameResize();
    void btnFecharClick();
    void btnFecharVendaClick();
    void btnDescontoClick();
    void btnAcrescimoClick();
    void btnExcluirItemClick();
    void btnLimparVendaClick();
    void btnDespesasClick();
    void btnSangriaClick();
    void btnReimprimirClick();
    void btnOcultarBotoesClick();
    void btnVendasClick();
    void btnNFClick();
    void btnMovimentoClick();
    void btnFecharCaixaClick();
    void btnDescrClick();
    void btnQtdItemClick();
    void btnValorUnClick();
    void btnBalancaClick();
    void btnGavetaClick();
    void btnVendedorClick();
    void btnTrocoClick();
    void btnMesasClick();
    void btnCalcClick();
    void MenuTrocarVendedorClick();
    void MenuColunaVendedorClick();

public slots:
    // Chamados pelo roteamento das teclas da janela principal.
    void DigitaCodigo(QChar caractere);
    void DefineQuantidade(const QString& texto);
    void AdicionaItemPorCodigo(const QString& codigo);
    void AbrePizza();

protected:
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    TBotao* NovoBotao(const QString& nome, const QString& legenda, const QString& dica, void (TCaixaView::*tratador)());
    void Recarrega(int id);
    void AjustaPreco(int tipo);
    void AbreTelaVoltando(TTelaId tela, bool voltar);
    void MostraVendedorNaBarra();
    int Terminal() const;
    // Conexão da tela (aberta no primeiro uso, guardada até a tela sair): a
    // leitura de um código, a gravação da linha com o estoque e a recarga do
    // carrinho rodam nela numa só transação, com os comandos preparados uma
    // vez.
    TQuorDB& Banco();
    // Fim do passo: confirma o que rodou na conexão da tela.
    void ConfirmaPasso();
    // Falha no meio do passo: desfaz e solta a conexão (a próxima é nova).
    void DescartaConexao() noexcept;
    // A grade mostra o que está em BufDados: linhas iguais ficam, as mudadas
    // são reescritas, as novas entram no fim e as que sobram saem.
    void MostraCarrinho(int id);
    bool m_colunaVendedor = false;
    std::unique_ptr<TConexaoCaixa> m_conexao;

    // Configurações que a tela lê (estoque, emissão fiscal, restaurante, usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigEstoque, IConfigFiscal, IConfigRestaurante, IConfigSessao> Config;
};
