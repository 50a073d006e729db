#pragma once
// Tela 43, Etiquetas: fila de etiquetas de gôndola, formato, impressora,
// papel do driver, ajuste de calibração, prévia da primeira página e
// impressão (formatos desenhados vão direto para a impressora de etiquetas;
// os de folha A4 vão pelo relatório).
#include "widgets/view.padrao.h"
#include "masterdata/QuorEtiqueta.h"
#include "data/QuorConfigPapel.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TEtiquetaView : public TPadraoView {
    Q_OBJECT
public:
    explicit TEtiquetaView(QWidget* dono = nullptr);
    ~TEtiquetaView() override;

    int GetID() override { return FIDPosicao; }
    void SetID(int id) override { FIDPosicao = id; }
    void Iniciar() override;

    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QStandardItemModel* BufImpressao = nullptr;
    QLineEdit* EditCodigo = nullptr;
    TBotao* btnBuscaProduto = nullptr;
    QLineEdit* EditDescricao = nullptr;
    QLineEdit* EditUnidade = nullptr;
    QLineEdit* EditValorUnit = nullptr;
    QLineEdit* EditValorPromo = nullptr;
    QLineEdit* EditQtd = nullptr;
    TBotao* btnAdd = nullptr;
    TBotao* btnExcluir = nullptr;
    TBotao* btnExcluirTodas = nullptr;
    TBotao* btnImprimir = nullptr;
    TBotao* btnCalibrar = nullptr;
    QComboBox* ComboBoxModelo = nullptr;
    QComboBox* ComboBoxImpressora = nullptr;
    QComboBox* ComboBoxPapel = nullptr;
    QDoubleSpinBox* SpinAjusteX = nullptr;
    QDoubleSpinBox* SpinAjusteY = nullptr;
    QCheckBox* CheckBoxAbaTopo = nullptr;
    QWidget* PaintBoxPreview = nullptr;
    TBotao* btnFecha = nullptr;

    int QtdRegistros = 0;

    TFormatoEtiqueta FormatoAtual() const;
    // Linhas da prévia de um formato de folha A4 (vazio para os desenhados).
    QStringList TextoPreview() const;
    void CarregaFila();
    void LimpaCampos();
    void HabilitaControles();
    void PreencheDoProduto(int id);
    void EditCodigoExit();
    // Enter com o código vazio abre a busca; true quando tratou a tecla.
    bool EditCodigoKeyDown(int tecla);
    void btnBuscaProdutoClick();
    void btnAddClick();
    void btnExcluirClick();
    void btnExcluirTodasClick();
    void btnImprimirClick();
    void btnCalibrarClick();
    void btnFechaClick();
    void ComboBoxModeloChange();
    void ComboBoxImpressoraChange();
    void ComboBoxPapelChange();
    void SpinAjusteChange();
    void CheckBoxAbaTopoChange();
    void PaintBoxPreviewPaint(QPainter& pintor, int largura, int altura);

    // A impressora das listas (a do sistema; os testes trocam).
    std::function<std::unique_ptr<IImpressoraEtiqueta>()> Impressoras;

protected:
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    std::shared_ptr<IEtiquetaDesenho> Desenho() const;
    void PreenchePapeis();
    void AjustaColunas();
    int IDLinhaAtual() const;

    bool FPronto = false;
    bool FOcupado = false;
    int FIDPosicao = 0;

    // Configurações que a tela lê (impressão); encobre o Config global.
    TConfigPapeis<IConfigImpressao> Config;
};
