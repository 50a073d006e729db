#pragma once
// Tela dos pagamentos de uma venda (tela 24): a lista dos pagamentos ativos ou
// desligados, os totais da venda, o pagamento da parte ainda descoberta (com
// troco só em dinheiro), o estorno do que o cliente pagou a mais e a exclusão
// ou restauração de um pagamento com justificativa. Volta sempre à lista de
// vendas (tela 19).
#include "widgets/view.padrao.h"
#include "platform/Currency.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TVendaPagamentoView : public TPadraoView {
    Q_OBJECT
public:
    explicit TVendaPagamentoView(QWidget* dono = nullptr);
    ~TVendaPagamentoView() override;

    int GetID() override { return FIDVenda; }
    void SetID(int id) override { FIDVenda = id; }
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    void CarregaDados();
    void AtualizaTotais();
    void EstornarDiferenca();

    // Tratadores ligados aos controles.
    void CheckBoxAtivosChange();
    void ComboBoxFormaPagamentoChange();
    void EditValorExit();
    void btnAdicionarPagamentoClick();
    void btnExcluirPagamentoClick();
    void btnCalcClick();
    void btnFecharClick();

    // Estado da tela.
    int QtdRegistros = 0;
    Currency TotalVenda;
    Currency TotalPago;
    // A venda foi devolvida inteira: nada resta a pagar.
    bool Devolvida = false;
    Currency Descoberto;
    int IDCliente = 0;

    // Componentes.
    QLabel* LabelTitulo = nullptr;
    QLabel* LabelCliente = nullptr;
    QLabel* LabelVenda = nullptr;
    QLabel* LabelTotalVenda = nullptr;
    QLabel* LabelTotalPago = nullptr;
    QLabel* LabelTotalRestante = nullptr;
    QLabel* LabelParcelasPendetes = nullptr;
    QLabel* LabelTotalMultas = nullptr;
    QLabel* LabelTotalJuros = nullptr;
    QLabel* LabelTroco = nullptr;
    QLabel* LabelQtdReg = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QComboBox* ComboBoxFormaPagamento = nullptr;
    QComboBox* ComboBoxBandeiraCartao = nullptr;
    QLineEdit* EditValor = nullptr;
    QLineEdit* EditIdentificacaoPagamento = nullptr;
    QCheckBox* CheckBoxAtivos = nullptr;
    TBotao* btnAdicionarPagamento = nullptr;
    TBotao* btnExcluirPagamento = nullptr;
    TBotao* btnCalc = nullptr;
    TBotao* btnFechar = nullptr;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void FrameResize();
    int FIDVenda = 0;
    bool FIniciado = false;
};
