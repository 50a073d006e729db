#pragma once
// Janela de entrada de um texto de uma linha.
#include <QDialog>

class QLabel;
class QLineEdit;
class QStyle;
class TBotao;

class TInputTextoView : public QDialog {
    Q_OBJECT
public:
    explicit TInputTextoView(QWidget* pai = nullptr);
    ~TInputTextoView() override;

    // Legenda da janela e texto do rótulo.
    void SetTitulo(const QString& texto);
    // Caixa das letras: minúsculas com true, maiúsculas com false.
    void SetMinusculas(bool minusculas);
    // Mostra "#" no lugar de cada caractere.
    void SetSenha(bool senha);
    QString GetTexto() const;
    void SetTexto(const QString& texto);

    bool Confirmado = false;
    bool Obrigatorio = true;

    QLabel* LabelDescr = nullptr;
    QLineEdit* EditDescr = nullptr;
    TBotao* btnOK = nullptr;

    void EditDescrExit(QObject* sender);
    void btnOKClick();

private:
    bool m_minusculas = false;
    QStyle* m_estiloSenha = nullptr;
};
