#pragma once
// Base das janelas de busca com digitação adiantada (NCM, CEST, cliente):
// caixa de busca, grade de resultado e o botão "Selecionar". Cada mudança da
// caixa reinicia o relógio de 300 ms; quando ele dispara, busca. Enter busca
// na hora quando há busca pendente e seleciona; Esc fecha sem escolha; as
// setas andam na grade mesmo com o foco na caixa.
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QTimer;
class TBotao;

class TBuscaBaseView : public QDialog {
    Q_OBJECT
public:
    ~TBuscaBaseView() override;

    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLabel* LabelBusca = nullptr;
    // Aviso de que a tabela pesquisada está vazia (escondido quando não está).
    QLabel* LabelTabelaVazia = nullptr;
    QLineEdit* EditBusca = nullptr;
    TBotao* btnSelecionar = nullptr;
    QTimer* TimerBusca = nullptr;

    void FormActivate();
    void EditBuscaChange();
    void TimerBuscaTimer();
    void Busca();
    // true quando tratou a tecla.
    bool FormKeyDown(int tecla);
    void btnSelecionarClick();

protected:
    // Coluna da grade: campo, título, largura (negativa: a largura útil da
    // grade menos o valor) e se o texto fica centralizado.
    struct TColunaBusca {
        QString Campo;
        QString Titulo;
        int Largura = 0;
        bool Centro = false;
    };
    TBuscaBaseView(QWidget* pai, const QString& nome, const QString& titulo, int limite,
                   const QList<TColunaBusca>& colunas, bool minimoDoisBytes);

    // Enche BufDados com o resultado da busca do texto da caixa.
    virtual void Pesquisa(const QString& texto) = 0;
    // Guarda a escolha da linha atual da grade.
    virtual void GuardaEscolha(int linha) = 0;
    // Texto que explica que a tabela pesquisada está vazia; vazio quando ela
    // tem linhas (ou a busca não é numa tabela de referência).
    virtual QString AvisoTabelaVazia() { return QString(); }
    // Texto da coluna do campo na linha.
    QString Valor(int linha, const QString& campo) const;
    // Tamanho da grade (e com ela o da janela, que tem o tamanho do
    // conteúdo), sem passar da largura da tela.
    void DefineTamanhoGrade(int largura, int altura);

    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void AjustaColunas();
    QList<TColunaBusca> m_colunas;
    bool m_minimoDoisBytes = false;
    bool m_ativada = false;
};
