#pragma once
// Tela das parcelas de uma venda (tela 22), ou de todas as vendas ativas do
// cliente da venda: multa e juros de atraso calculados para uma data,
// marcação das parcelas a receber e o recebimento com uma forma de
// pagamento, exclusão e restauração com justificativa, criação de parcelas
// sobre o valor ainda sem parcela e o carnê. Volta sempre à lista de vendas.
#include "widgets/view.padrao.h"
#include "platform/Currency.h"
#include "data/QuorConfigPapel.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TVendaParcelaView : public TPadraoView {
    Q_OBJECT
public:
    explicit TVendaParcelaView(QWidget* dono = nullptr);
    ~TVendaParcelaView() override;

    int GetID() override { return FIDVenda; }
    void SetID(int id) override { FIDVenda = id; }
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    void CarregaDados();
    void CalculaAcrescimo();
    void AtualizaTotais();
    // Marca ou desmarca a linha (o clique na coluna "X").
    void MarcaLinha(int linha);

    // Tratadores ligados aos controles.
    void btnRecalcularClick();
    void CheckBoxCobrarAcrescimoChange();
    void CheckBoxTodasVendasChange();
    void CheckBoxAtivosChange();
    void ComboBoxFormaPagamentoChange();
    void EditValorExit();
    void btnReceberParcelasSelecionadasClick();
    void btnExcluirParcelaClick();
    void btnCriarParcelasClick();
    void btnGerarCarneClick();
    void btnCalcClick();
    void btnFecharClick();

    // Estado da tela.
    int QtdRegistros = 0;
    int QtdSelecionadas = 0;
    Currency TotalVenda;
    Currency TotalPago;
    // A venda mostrada foi devolvida inteira: nada resta a pagar (as vendas
    // do cliente, todas, já vêm sem as devolvidas).
    bool Devolvida = false;
    Currency TotalParcelas;
    Currency TotalSelecionado;
    Currency ValorSemParcela;
    bool HaPendentes = false;

    // Componentes.
    QLabel* LabelTitulo = nullptr;
    QLabel* LabelCliente = nullptr;
    QLabel* LabelVenda = nullptr;
    QLabel* LabelTotalVenda = nullptr;
    QLabel* LabelTotalPago = nullptr;
    QLabel* LabelTotalRestante = nullptr;
    QLabel* LabelTotalParcelas = nullptr;
    QLabel* LabelValorSemParcela = nullptr;
    QLabel* LabelTotalSelecionado = nullptr;
    QLabel* LabelMultaJuros = nullptr;
    QLabel* LabelTroco = nullptr;
    QLabel* LabelQtdReg = nullptr;
    QLabel* LabelQtdSelecionadas = nullptr;
    QCheckBox* CheckBoxTodasVendas = nullptr;
    QCheckBox* CheckBoxPendentes = nullptr;
    QCheckBox* CheckBoxAtivos = nullptr;
    QCheckBox* CheckBoxCobrarAcrescimo = nullptr;
    QDateEdit* dtpDataCalculo = nullptr;
    QLineEdit* EditMulta = nullptr;
    QLineEdit* EditJuros = nullptr;
    QComboBox* ComboBoxFormaPagamento = nullptr;
    QComboBox* ComboBoxBandeiraCartao = nullptr;
    QLineEdit* EditValor = nullptr;
    QLineEdit* EditIdentificacaoPagamento = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    TBotao* btnRecalcular = nullptr;
    TBotao* btnReceberParcelasSelecionadas = nullptr;
    TBotao* btnExcluirParcela = nullptr;
    TBotao* btnCriarParcelas = nullptr;
    TBotao* btnGerarCarne = nullptr;
    TBotao* btnCalc = nullptr;
    TBotao* btnFechar = nullptr;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void FrameResize();
    int FIDVenda = 0;
    bool FIniciado = false;
    bool FCarregando = false;

    // Configurações que a tela lê (caixa, financeiro); encobre o Config global.
    TConfigPapeis<IConfigCaixa, IConfigFinanceiro> Config;
};
