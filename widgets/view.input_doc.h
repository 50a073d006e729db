#pragma once
// Janela de entrada de um CPF ou CNPJ.
#include <QDialog>

class QLabel;
class QLineEdit;
class TBotao;

class TInputDocView : public QDialog {
    Q_OBJECT
public:
    explicit TInputDocView(QWidget* pai = nullptr);

    void SetTitulo(const QString& texto);
    // Só dígitos e letras maiúsculas.
    QString GetDocumento() const;
    // Mostra o documento formatado.
    void SetDocumento(const QString& texto);

    bool Confirmado = false;
    bool Obrigatorio = false;
    bool SoCPF = false;

    QLabel* LabelDoc = nullptr;
    QLineEdit* EditDoc = nullptr;
    TBotao* btnOK = nullptr;

    void EditDocKeyPress(QObject* sender, QChar& tecla);
    void EditDocExit(QObject* sender);
    void btnOKClick();
};
