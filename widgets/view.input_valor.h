#pragma once
// Janela de entrada de um valor (dinheiro ou quantidade), maior que zero; o
// zero também vale quando quem pede diz (AceitaZero).
#include "platform/Currency.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class TBotao;

class TInputValorView : public QDialog {
    Q_OBJECT
public:
    explicit TInputValorView(QWidget* pai = nullptr);

    void SetTitulo(const QString& texto);
    // O texto da caixa lido como valor; 0 quando não é número.
    Currency GetValor() const;
    // Mostra o valor com Decimais casas, sem separador de milhar.
    void SetValor(Currency valor);

    bool Confirmado = false;
    int Decimais = 2;
    // O OK aceita 0 (um número de item em que 0 quer dizer "nenhum").
    bool AceitaZero = false;

    QLabel* LabelValor = nullptr;
    QLineEdit* EditValor = nullptr;
    TBotao* btnOK = nullptr;

    void EditValorKeyPress(QObject* sender, QChar& tecla);
    void EditValorExit(QObject* sender);
    void btnOKClick();
};
