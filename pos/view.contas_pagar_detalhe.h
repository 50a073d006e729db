#pragma once
// Janela dos detalhes de uma conta à pagar: a linha da própria conta e os
// detalhes que somam a ela; inclui, edita e exclui detalhes e diz a quem
// chamou se algo mudou. A conta em si é editada na tela de contas à pagar.
#include <QDialog>

class QDateEdit;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TContasPagarDetalheView : public QDialog {
    Q_OBJECT
public:
    explicit TContasPagarDetalheView(QWidget* pai = nullptr);
    ~TContasPagarDetalheView() override;

    int IDConta = 0;
    bool Alterou = false;
    int QtdRegistros = 0;

    void CarregaDados();
    bool LinhaDaConta();
    void btnNovoClick();
    void btnEditarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();

    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLineEdit* EditDescr = nullptr;
    QLineEdit* EditValor = nullptr;
    QDateEdit* dtpOperacao = nullptr;
    TBotao *btnNovo = nullptr, *btnEditar = nullptr, *btnSalvar = nullptr, *btnCancelar = nullptr,
           *btnExcluir = nullptr;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void HabilitaEdicao(bool editando);
    int FModo = 0;
    int FIDDetalhe = 0;
    bool FMostrada = false;
};
