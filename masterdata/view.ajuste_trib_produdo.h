#pragma once
// Ajuste de Tributações de Produtos: janela modal que lista os produtos
// ativos por NCM + CEST ou pela regra fiscal que têm hoje e dá a todos os
// listados uma regra escolhida, de uma vez, com um registro na auditoria.
#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TAjusteTribProdView : public QDialog {
    Q_OBJECT
public:
    explicit TAjusteTribProdView(QWidget* pai = nullptr);

    QLabel* LabelNCM = nullptr;
    QLineEdit* EditNCM = nullptr;
    TBotao* btnBuscaNCM = nullptr;
    QLabel* LabelItemDescrNCM = nullptr;
    QLabel* LabelCEST = nullptr;
    QLineEdit* EditCEST = nullptr;
    TBotao* btnBuscaCest = nullptr;
    QLabel* LabelItemDescrCest = nullptr;
    QLabel* LabelTrib = nullptr;
    QComboBox* ComboBoxTrib = nullptr;
    TBotao* btnFiltrarNCMCEST = nullptr;
    TBotao* btnFiltrarTrib = nullptr;
    TBotao* btnAtribuir = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;

    void EditNCMExit();
    void EditCESTExit();
    void Recarrega();
    void AtualizaTitulo();
    QString DescricaoFiltro() const;
    QList<int> ListaIDs() const;

    // Janelas de busca abertas pelos botões (os testes trocam).
    std::function<QString(const QString& inicio)> EscolheNCM;
    std::function<QString(const QString& inicio)> EscolheCEST;

public slots:
    void btnBuscaNCMClick();
    void btnBuscaCestClick();
    void btnFiltrarNCMCESTClick();
    void btnFiltrarTribClick();
    void btnAtribuirClick();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    int FTipoFiltro = 0; // 0 nenhum, 1 NCM + CEST, 2 regra atual
    QString FFiltroNCM;
    QString FFiltroCEST;
    int FFiltroTrib = 0;
    QString FRotuloTrib;
};
