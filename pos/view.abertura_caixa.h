#pragma once
// Abrir Caixa: janela que pede o valor inicial de troco. Depois de fechada,
// quem chamou lê Confirmado e Valor e abre o caixa com o modelo de aberturas.
#include "platform/Currency.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class TBotao;

class TAberturaCaixaView : public QDialog {
    Q_OBJECT
public:
    explicit TAberturaCaixaView(QWidget* pai = nullptr);

    Currency Valor;
    bool Confirmado = false;

    QLabel* LabelValor = nullptr;
    QLineEdit* EditValor = nullptr;
    TBotao* btnConfirmar = nullptr;

    void btnConfirmarClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
};
