#pragma once
// Lista das notas de compra importadas por XML (tela 36): período, situação e
// busca; importar XMLs, ver os itens de uma nota, imprimir o DANFE e excluir
// a nota que ainda não deu entrada. Verde: no estoque; vermelho: com item
// pendente; laranja: com item para conferir; amarelo: pronta para lançar.
#include "widgets/view.padrao.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TImportaEstoqueXmlView : public TPadraoView {
    Q_OBJECT
public:
    explicit TImportaEstoqueXmlView(QWidget* dono = nullptr);
    ~TImportaEstoqueXmlView() override;

    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    void Iniciar() override;

    void Carrega();
    // ID da nota da linha atual; 0 sem linhas.
    int IDAtual() const;

    void btnFiltrarClick();
    void btnImportarClick();
    void btnItensClick();
    void btnExcluirClick();
    void btnFechaClick();
    void btnDANFEClick();
    void btnConsultarClick();

    QLabel* LabelTitulo = nullptr;
    TBotao* btnFecha = nullptr;
    QGroupBox* GroupBoxPeriodo = nullptr;
    QDateEdit* dtpInicio = nullptr;
    QDateEdit* dtpFim = nullptr;
    QComboBox* ComboBoxSituacao = nullptr;
    QLineEdit* EditBusca = nullptr;
    TBotao* btnFiltrar = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLabel* LabelQtdReg = nullptr;
    QLabel* LabelTotal = nullptr;
    TBotao* btnImportar = nullptr;
    TBotao* btnItens = nullptr;
    TBotao* btnDanfe = nullptr;
    TBotao* btnExcluir = nullptr;
    TBotao* btnConsultar = nullptr;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void DefinePeriodo();
    void AtualizaBotoes();
    void AtualizaTitulo();
    void AjustaColunas();
    int FID = 0;
    bool FPronto = false;
};
