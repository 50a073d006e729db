#pragma once
// Ajuste de preço: janela modal em que o caixa escolhe desconto ou acréscimo,
// na linha selecionada ou na venda toda, em valor ou porcentagem, ou a
// limpeza dos ajustes. Só recolhe a escolha; quem chamou lê Confirmado,
// Forma e Valor depois de fechada e aplica no carrinho.
#include "platform/Currency.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QRadioButton;
class QGroupBox;
class TBotao;

class TAjustePrecoView : public QDialog {
    Q_OBJECT
public:
    explicit TAjustePrecoView(QWidget* pai = nullptr);

    bool Confirmado = false;
    int Tipo = 0;  // 0 desconto, 1 acréscimo
    int Forma = 0; // 0 a 5
    Currency Valor;

    QGroupBox* RadioGroupDesconto = nullptr;
    QList<QRadioButton*> Opcoes;
    QLabel* LabelValor = nullptr;
    QLineEdit* EditValor = nullptr;
    TBotao* btnAplicar = nullptr;

    void DefineTipo(int tipo);
    // Frase da escolha aplicada (usada na auditoria).
    void DescricaoAjuste(QString& texto) const;
    // Linha escolhida no grupo (-1: nenhuma).
    int ItemSelecionado() const;
    void SelecionaItem(int indice);

    void btnAplicarClick();
    // F1 a F6: escolhe a linha e leva o foco ao valor.
    void ActionSelecionadoValorUnitarioExecute(int indice);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    QString Palavra() const;
};
