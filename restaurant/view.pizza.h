#pragma once
// Montagem da pizza (janela modal "Pizza"): de 1 a 4 sabores e uma borda,
// cada um pelo código do produto. O preço é o do sabor mais caro mais o da
// borda. Depois de fechada, quem abriu lê Confirmado, Descricao e Valor.
#include "platform/Currency.h"
#include "restaurant/pizza.montagem.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class TBotao;

class TPizzaView : public QDialog {
    Q_OBJECT
public:
    explicit TPizzaView(QWidget* pai = nullptr);

    QSpinBox* SpinEditQTD = nullptr;
    QPlainTextEdit* MemoDescr = nullptr;
    QLineEdit* EditBorda = nullptr;
    QLabel* LabelBordaDescr = nullptr;
    std::array<QLabel*, 4> LabelSabor{};
    std::array<QLineEdit*, 4> EditSabor{};
    std::array<QLabel*, 4> LabelSaborDescr{};
    QLabel* LabelTotal = nullptr;
    TBotao* btnAdicionar = nullptr;
    TBotao* btnImprimir = nullptr;

    // Mesa para a qual a pizza é montada (0 no caixa): sai no cupom.
    int Mesa = 0;

    bool Confirmado = false;
    QString Descricao;
    Currency Valor;
    const TMontagemPizza& Montagem() const { return m_pizza; }

    void SpinEditQTDChange();
    void BuscaCodigo(QLineEdit* caixa);
    void AbreBusca(QLineEdit* caixa);
    void Recalcula();
    void btnAdicionarClick();
    void btnImprimirClick();
    // true quando tratou a tecla.
    bool FormKeyDown(int tecla, QObject* alvo = nullptr);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void FormCreate();
    void MostraDescricao(QLabel* rotulo, int linha);
    // 0 para a borda, 1..4 para os sabores, -1 para outra caixa.
    int LinhaDaCaixa(const QObject* caixa) const;

    TMontagemPizza m_pizza;
    bool m_pronto = false;
    int m_passoLinha = 48;
    int m_alturaBase = 0;
};

struct TPizzaComposta;

// A janela de pizza na forma que o caixa pede (modal; não confirmada quando o
// usuário fechou sem adicionar). O início do programa a registra no caixa.
TPizzaComposta ComponhaPizza(QWidget* dono);
