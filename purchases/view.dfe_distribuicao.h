#pragma once
// Documentos que a SEFAZ distribuiu contra o CNPJ da empresa (tela 47): lista
// com período, filtro e busca, marcação de várias linhas, e as ações de busca
// na SEFAZ, manifestação, XML completo, importação para a entrada de XML,
// documento pela chave, exclusão, DANFE e exportação. Mostra a posição da
// fila de NSU e, enquanto a regra de uma consulta por hora segura a busca, a
// hora em que ela volta.
#include "widgets/view.padrao.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QTimer;
class TBotao;

class TDFeView : public TPadraoView {
    Q_OBJECT
public:
    explicit TDFeView(QWidget* dono = nullptr);
    ~TDFeView() override;

    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    void Iniciar() override;

    void Filtra();
    void Manifesta(int manifestacao);
    // Id da linha atual; 0 sem linhas.
    int IDAtual() const;
    // Ids (texto) das linhas marcadas; sem marca, o da linha atual.
    QStringList Marcados() const;
    int ContaMarcados();
    void AtualizaNSU();

    void btnFiltrarClick();
    void btnBuscarClick();
    void btnCienciaClick();
    void btnImportarClick();
    void btnDanfeClick();
    void btnConfirmarClick();
    void btnRejeitarClick();
    void btnChaveClick();
    void btnExcluirClick();
    void btnBaixarXMLClick();
    void btnExportarSelecionadaClick();
    void btnFecharClick();

public Q_SLOTS:
    // Marca ou desmarca a linha atual (Enter, ou clique na coluna X).
    void MarcaLinha();

public:
    QLabel* LabelTitulo = nullptr;
    TBotao* btnFechar = nullptr;
    QGroupBox* GroupBoxPeriodo = nullptr;
    QDateEdit* dtpInicio = nullptr;
    QDateEdit* dtpFim = nullptr;
    QComboBox* ComboBoxSituacao = nullptr;
    QLineEdit* EditBusca = nullptr;
    TBotao* btnFiltrar = nullptr;
    QGroupBox* GroupBoxNSU = nullptr;
    QLabel* LabelNSU = nullptr;
    QGroupBox* GroupBoxMarcados = nullptr;
    QLabel* LabelMarcados = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLabel* LabelQtdReg = nullptr;
    QLabel* LabelEspera = nullptr;
    QTimer* TimerEspera = nullptr;
    TBotao* btnBuscar = nullptr;
    TBotao* btnCiencia = nullptr;
    TBotao* btnImportar = nullptr;
    TBotao* btnDanfe = nullptr;
    TBotao* btnConfirmar = nullptr;
    TBotao* btnRejeitar = nullptr;
    TBotao* btnChave = nullptr;
    TBotao* btnExcluir = nullptr;
    TBotao* btnBaixarXML = nullptr;
    TBotao* btnExportarSelecionada = nullptr;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void AtualizaBotoes();
    void AtualizaTitulo();
    void AjustaColunas();
    int FID = 0;
    bool FPronto = false;
    int FLinhas = 0;
};
