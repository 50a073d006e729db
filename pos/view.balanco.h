#pragma once
// Tela 27, Balanço: receitas, estornos e despesas de um período, de um
// terminal ou de todos, e de uma forma de pagamento ou de todas, com os totais
// e o saldo.
#include "widgets/view.padrao.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QStandardItemModel;
class QTableView;
class TBotao;

class TBalancoView : public TPadraoView {
    Q_OBJECT
public:
    explicit TBalancoView(QWidget* dono = nullptr);
    ~TBalancoView() override;

    int GetID() override { return 0; }
    void SetID(int) override {}
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    QLabel *LabelReceitas = nullptr, *LabelDespesas = nullptr, *LabelEstornos = nullptr, *LabelSaldo = nullptr;
    QTableView *DBGridReceitas = nullptr, *DBGridEstornos = nullptr, *DBGridDespesas = nullptr;
    QStandardItemModel *BufReceitas = nullptr, *BufEstornos = nullptr, *BufDespesas = nullptr;
    QDateEdit *dtpInicio = nullptr, *dtpFim = nullptr;
    QComboBox *ComboBoxFormaPagamento = nullptr, *ComboBoxTerminais = nullptr;
    TBotao *btnFiltrar = nullptr, *btnImprimir = nullptr, *btnFechar = nullptr;

    void CarregaDados();
    void btnFecharClick();
    void btnImprimirClick();
    // Variáveis do relatório A4: o período e os quatro totais da tela.
    QVariant ReportGetValue(const QString& nome) const;

private:
    bool FIniciado = false;
};
