#pragma once
// Janela de entrada de um texto de várias linhas, com contador de caracteres.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class TBotao;

class TInputMemoView : public QDialog {
    Q_OBJECT
public:
    explicit TInputMemoView(QWidget* pai = nullptr);

    void SetTitulo(const QString& texto);
    QString GetTexto() const;
    void SetTexto(const QString& texto);

    bool Confirmado = false;
    int Minimo = 0;
    int Maximo = 1000;

    QLabel* LabelDescr = nullptr;
    QPlainTextEdit* MemoDescr = nullptr;
    QLabel* LabelContador = nullptr;
    TBotao* btnOK = nullptr;

    // Contador "n / Maximo", vermelho fora dos limites.
    void AtualizaContador();
    // O contador está vermelho.
    bool ContadorForaDoLimite() const;
    void MemoDescrChange();
    void btnOKClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void LimitaDigitacao(int posicao, int removidos, int inseridos);
    bool m_definindo = false;
    bool m_foraDoLimite = false;
};
