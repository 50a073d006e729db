#pragma once
// Ajuste de Tributações Interestaduais: janela modal que lista, grava e
// exclui os conjuntos de regras (interna, interestadual para consumidor final
// e interestadual para revenda). Escolher uma linha põe as três regras nos
// combos; mudar um combo e Adicionar troca o conjunto.
#include <QDialog>

class QComboBox;
class QLabel;
class QStandardItemModel;
class QTableView;
class TBotao;
class TTitulosColunas;

class TAjusteTribInterView : public QDialog {
    Q_OBJECT
public:
    explicit TAjusteTribInterView(QWidget* pai = nullptr);

    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QComboBox* ComboBoxInterno = nullptr;
    QComboBox* ComboBoxFinal = nullptr;
    QComboBox* ComboBoxRevenda = nullptr;
    TBotao* btnAdicionar = nullptr;
    TBotao* btnExcluir = nullptr;

    int IDAtual() const;
    void Recarrega();
    void AtualizaTitulo();
    // Linha sem alguma das três descrições: pintada de cinza.
    bool LinhaIncompleta(int linha) const;

public slots:
    void btnAdicionarClick();
    void btnExcluirClick();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void LinhaAtualMudou();
    void Posiciona(int interno);
    TTitulosColunas* FTitulos = nullptr;
};
