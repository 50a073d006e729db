#pragma once
// Busca de fornecedor: janela modal que devolve o ID do fornecedor escolhido
// em IDFornecedorSelecionado (0 quando o usuário saiu sem escolher).
//
//   TBuscaFornecedorView busca(this);
//   busca.exec();
//   if (busca.IDFornecedorSelecionado > 0) ...
#include <QDialog>

class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QTimer;
class TBotao;

class TBuscaFornecedorView : public QDialog {
    Q_OBJECT
public:
    explicit TBuscaFornecedorView(QWidget* pai = nullptr);
    ~TBuscaFornecedorView() override;

    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLabel* LabelBusca = nullptr;
    QLineEdit* EditBusca = nullptr;
    TBotao* btnSelecionar = nullptr;
    QTimer* TimerBusca = nullptr;
    int IDFornecedorSelecionado = 0;

    void FormActivate();
    void EditBuscaChange();
    void TimerBuscaTimer();
    void Busca();
    // true quando tratou a tecla.
    bool FormKeyDown(int tecla);
    void btnSelecionarClick();

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void FormCreate();
    bool FAtivada = false;
};
