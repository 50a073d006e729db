#pragma once
// Busca de vendedor: janela modal com que o caixa e as telas de mesa, pedido e
// orçamento escolhem o vendedor. Depois de fechada, VendedorSelecionado dá o
// vendedor escolhido; saindo com Esc (sem escolher) dá um vendedor com ID 0.
#include "masterdata/dbo.vendedor.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TBuscaVendedorView : public QDialog {
    Q_OBJECT
public:
    explicit TBuscaVendedorView(QWidget* pai = nullptr);
    ~TBuscaVendedorView() override;

    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLabel* LabelBusca = nullptr;
    QLineEdit* EditBusca = nullptr;
    TBotao* btnSelecionar = nullptr;

    void VendedorSelecionado(std::shared_ptr<IVendedor>& vendedor) const;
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
    int FIDSelecionado = 0;
    QString FNomeSelecionado;
};
