#pragma once
// Janela de escolha de um documento transportado pelo MDF-e: lista as NF-e
// (ou os CT-e, no MDF-e de transportadora) autorizados do período que ainda
// não estão no manifesto e devolve a chave escolhida. Cada mudança da busca
// ou das datas reinicia o relógio de 300 ms; quando ele dispara, a lista é
// recarregada. Enter faz a busca pendente na hora e seleciona; Esc fecha sem
// escolha; as setas andam na grade com o foco na caixa de busca.
//
// Quem chama cria a janela, põe IdMDFe, mostra modal e lê ChaveSelecionada
// (vazia quando o usuário saiu sem escolher).
#include <QDialog>
#include <QString>

class QDateEdit;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QTimer;
class QWidget;
class TBotao;

class TBuscaChaveView : public QDialog {
public:
    explicit TBuscaChaveView(QWidget* pai = nullptr);
    ~TBuscaChaveView() override;

    int IdMDFe = 0;
    QString ChaveSelecionada;

    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QWidget* PanelCampos = nullptr;
    QLabel* LabelBusca = nullptr;
    QLineEdit* EditBusca = nullptr;
    QLabel* LabelDe = nullptr;
    QDateEdit* dtpDe = nullptr;
    QLabel* LabelAte = nullptr;
    QDateEdit* dtpAte = nullptr;
    TBotao* btnSelecionar = nullptr;
    QTimer* TimerBusca = nullptr;

    void CarregaDados();
    void FormActivate();
    void EditBuscaChange();
    void dtpPeriodoChange();
    void TimerBuscaTimer();
    // true quando tratou a tecla.
    bool FormKeyDown(int tecla);
    void btnSelecionarClick();

protected:
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void MostraColunas();
    void EsvaziaLista();
    bool m_ativada = false;
};
