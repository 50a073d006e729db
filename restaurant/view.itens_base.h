#pragma once
// Base das telas de itens do restaurante (itens da mesa e itens do pedido ou
// orçamento): a grade dos itens abertos com a coluna de marcas X, a inclusão
// por código, código de barras, etiqueta de balança ou busca, o prefixo de
// quantidade ("3*"), as mudanças do item atual com auditoria, as marcas e o
// faturamento dos marcados no carrinho do caixa deste terminal.
//
// Cada tela diz de onde vêm e para onde vão os itens (mesa ou pedido) e os
// seus textos; o resto é igual nas duas.
#include "widgets/view.padrao.h"
#include "masterdata/dbo.produto.h"
#include "masterdata/dbo.vendedor.h"
#include "restaurant/dbo.item_restaurante.h"
#include "platform/Currency.h"
#include "data/QuorConfigPapel.h"

#include <QList>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QStandardItemModel;
class QTableView;
class TBotao;

// Os campos de um item que as mudanças da tela tocam.
struct TItemTela {
    int ID = 0;
    int IDVendedor = 0;
    QString DESCR;
    Currency QTD;
    Currency VALOR;
};

class TItensBaseView : public TPadraoView {
    Q_OBJECT
public:
    explicit TItensBaseView(QWidget* dono = nullptr);
    ~TItensBaseView() override;

    QLabel* LabelTitulo = nullptr;
    TBotao* btnFechar = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    TBotao* btnExcluir = nullptr;
    TBotao* btnImprimir = nullptr;
    TBotao* btnDescr = nullptr;
    TBotao* btnQtd = nullptr;
    TBotao* btnValorUnitario = nullptr;
    TBotao* btnFaturar = nullptr;
    TBotao* btnSelecionarTodos = nullptr;
    QLabel* LabelQtd = nullptr;
    QLabel* LabelQtdProd = nullptr;
    QLineEdit* EditCod = nullptr;
    QGroupBox* GroupTotal = nullptr;
    QLabel* LabelTotal = nullptr; // LabelTotalMesa / LabelTotalPedido
    QLabel* LabelTotalSelecionado = nullptr;
    QMenu* PopupMenuGrade = nullptr;
    QAction* MenuTrocarVendedor = nullptr;
    QAction* MenuColunaVendedor = nullptr;
    QAction* MenuExcluirItem = nullptr;

    // Estado.
    Currency ProximaQuantidade() const { return FQtd; }
    std::shared_ptr<IVendedor> VendedorAtual() const { return FVendedor; }
    bool CaixaAberto() const { return FCaixaAberto; }
    bool VendaEmAndamento() const { return FVendaEmAndamento; }
    int QtdMarcados() const { return FQtdMarcados; }
    Currency TotalMarcados() const { return FTotalMarcados; }
    Currency TotalItens() const { return FTotal; }
    // ID do item da linha atual (0 sem linhas).
    int IDAtual() const;
    void PosicionaLinha(int linha);

    void Atualiza(int id = 0);
    void AtualizaEstado();
    void SomaMarcados();
    void MarcaTodos();
    // Inverte a marca da linha (clique na coluna X).
    void AlternaMarca(int linha);
    bool CaractereValido(QChar& tecla) const;

    Q_INVOKABLE void DigitaCodigo(QChar tecla);
    Q_INVOKABLE void DefineQuantidade(const QString& texto);
    Q_INVOKABLE void AdicionaItemPorCodigo(const QString& codigo);
    void AbreBuscaProduto(const QString& texto);
    // Preço ou quantidade -1: não dados (vêm do produto e da próxima quantidade).
    bool AdicionaItem(std::shared_ptr<IProduto> produto, const QString& descr, Currency preco, Currency qtd);
    bool ResolveVendedor();

    void btnDescrClick();
    void btnQtdClick();
    void btnValorUnitarioClick();
    void MenuTrocarVendedorClick();
    void btnExcluirClick();
    void btnImprimirClick();
    void btnFaturarClick();
    void btnSelecionarTodosClick();
    void MenuColunaVendedorClick();
    void PopupMenuGradePopup();
    bool ColunaVendedorVisivel() const { return FColunaVendedor; }
    void AjustaColunas();

protected:
    // --- o que cada tela define ---
    virtual QString NomeClasse() const = 0;
    // De quem são os itens (mesa ou pedido); o dono é o GetID() da tela.
    virtual TTipoItemRestaurante TipoItens() const = 0;
    // Os itens abertos do dono (o pedido conta também os ativos).
    virtual void CarregaItens(QStandardItemModel& dados);
    // Tabela da auditoria ("MESA_ITENS") e o fim das identificações ("Mesa 05").
    virtual QString TabelaAuditoria() const = 0;
    virtual QString Origem() const = 0;
    virtual QString PerguntaExcluir(const QString& descr) const = 0;
    // Avisos e textos do faturamento.
    virtual QString AvisoCaixaFechado(int pdv) const = 0;
    virtual QString AvisoVendaEmAndamento() const = 0;
    virtual QString TituloFaturar() const = 0;
    virtual QString PerguntaFaturar(int qtd, const QString& total) const = 0;
    virtual QString AvisoFaturamentoParou(int item, int faturados) const = 0;
    virtual QString AuditoriaFaturamento(int faturados, int pdv) const = 0;
    virtual void ImprimeItens() = 0;
    // O item pode ser incluído e mudado (o pedido cancelado não pode).
    virtual bool Editavel() const { return true; }
    // Título e cor pelo estado; a base põe os botões.
    virtual void MostraTitulo() = 0;
    // Depois de uma inclusão, exclusão ou faturamento (o pedido relê o cabeçalho).
    virtual void AposMudanca() {}
    // Linha do botão Imprimir habilitado.
    virtual bool PodeImprimir() const;
    // Ajuste final dos botões (o pedido restringe pelo estado do documento).
    virtual void AjustaBotoes() {}

    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void Aviso(const QString& metodo, int linha, const QString& texto) const;
    void Audita(const QString& campo, const QString& antigo, const QString& novo, const QString& identificacao) const;
    void TituloEstado(const QString& prefixo);
    int PDV() const;

    bool FConstruida = false;
    // Uma inclusão (ou a pizza) em andamento: outro pedido nesse meio é ignorado.
    bool FOcupado = false;

private:
    // Leitura e gravação dos itens do dono pelo modelo do tipo.
    bool IncluiItem(std::shared_ptr<IProduto> produto, std::shared_ptr<IVendedor> vendedor, const QString& descr,
                    Currency valor, Currency qtd);
    TItemTela LeItem(int id);
    bool GravaItem(const TItemTela& item);
    bool ExcluiItem(int id);
    void AlteraItem(const QString& metodo, int linha, const QString& semItem,
                    const std::function<bool(TItemTela&, QString& campo, QString& antigo, QString& novo,
                                             QString& identificacao)>& muda);
    QList<int> GuardaMarcados() const;

    Currency FQtd = Currency(1);
    std::shared_ptr<IVendedor> FVendedor;
    bool FCaixaAberto = false;
    bool FVendaEmAndamento = false;
    int FQtdMarcados = 0;
    Currency FTotalMarcados;
    Currency FTotal;
    bool FColunaVendedor = false;

    // Configurações que a tela lê (usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigSessao> Config;
};
