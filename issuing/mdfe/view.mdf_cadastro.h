#pragma once
// Tela de edição de um MDF-e (tela 45): o cabeçalho da linha de MDFE nos
// controles das abas e as oito listas filhas (municípios de carregamento, UFs
// de percurso, condutores, reboques, municípios de descarga com as chaves dos
// documentos, seguros com as averbações). Um MDF-e novo já nasce gravado como
// rascunho quando a tela inicia, com o número reservado, para as listas
// sempre terem onde se pendurar; cada lista grava linha a linha pelo seu
// modelo, e o cabeçalho é gravado pelo Salvar e pelo Fechar.
//
// A classe é dividida em arquivos:
//   view.mdf_cadastro.cpp            moldura, abas, cabeçalho, início, tipo do
//                                    emitente, gravação e saída
//   view.mdf_cadastro_percurso.cpp   carregamentos, UFs de percurso,
//                                    condutores e reboques
//   view.mdf_cadastro_documentos.cpp municípios de descarga, chaves, seguros e
//                                    averbações
#include "widgets/view.padrao.h"
#include "data/QuorConfigPapel.h"

#include <QDateEdit>
#include <QTimeEdit>
#include <functional>
#include <memory>

class IMDF;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class TBotao;

// Data que pode ficar vazia: vazia fica em branco (a data mínima do controle
// é o vazio). Delete ou Backspace com tudo selecionado esvazia; as setas num
// controle vazio partem de hoje.
class TDataVaziaEdit : public QDateEdit {
public:
    explicit TDataVaziaEdit(QWidget* pai = nullptr);
    bool Vazia() const;
    void Limpa();
    void stepBy(int passos) override;

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    // O Tab sai do controle (não anda entre dia, mês e ano).
    bool focusNextPrevChild(bool seguinte) override { return QWidget::focusNextPrevChild(seguinte); }
};

// Hora que pode ficar vazia (00:00 é o vazio, e vale a meia-noite).
class THoraVaziaEdit : public QTimeEdit {
public:
    explicit THoraVaziaEdit(QWidget* pai = nullptr);
    bool Vazia() const;
    void Limpa();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    bool focusNextPrevChild(bool seguinte) override { return QWidget::focusNextPrevChild(seguinte); }
};

class TMDFCadastroView : public TPadraoView {
    Q_OBJECT
public:
    explicit TMDFCadastroView(QWidget* dono = nullptr);
    ~TMDFCadastroView() override;

    // Troca de tela: ID do MDF-e e modo (1 novo, 2 editar).
    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    int GetModo() override { return FModo; }
    void SetModo(int modo) override { FModo = modo; }
    void Iniciar() override;

    // --- cabeçalho (view.mdf_cadastro.cpp)
    void CarregaMDFExistente();
    std::shared_ptr<IMDF> MontaMDF();
    void MostraChave(const QString& chave);
    void PreencheCombos();
    void PreencheCombosUF();
    int TpEmitAtual() const { return FTpEmitAtual; }

    void ComboBoxTpEmitChange();
    void EditPlacaExit(QObject* sender);
    void btnSalvarClick();
    void btnFechaClick();

    // --- listas filhas (view.mdf_cadastro_percurso.cpp e _documentos.cpp)
    void MontaGradeCarrega();
    void MontaGradePercurso();
    void MontaGradeCondutor();
    void MontaGradeReboque();
    void MontaGradeDescarga();
    void MontaGradeDoc();
    void MontaGradeSeguro();
    void MontaGradeAverb();
    void CarregaListaCarrega();
    void CarregaListaPercurso();
    void CarregaListaCondutor();
    void CarregaListaReboque();
    // idPosiciona: a linha em que a lista para (0 = a primeira).
    void CarregaListaDescarga(int idPosiciona);
    void CarregaListaDoc();
    void CarregaListaSeguro(int idPosiciona);
    void CarregaListaAverb();

    void ComboBoxCarregaUFExit();
    void btnCarregaAdicionarClick();
    void btnCarregaExcluirClick();
    void btnPercursoAdicionarClick();
    void btnPercursoExcluirClick();
    void btnPercursoSubirClick();
    void btnPercursoDescerClick();
    void btnCondutorAdicionarClick();
    void btnCondutorExcluirClick();
    void btnReboqueAdicionarClick();
    void btnReboqueExcluirClick();
    void ComboBoxDescargaUFExit();
    void DataSourceDescargaDataChange();
    void btnDescargaAdicionarClick();
    void btnDescargaExcluirClick();
    void EditDocChaveExit();
    void btnDocBuscarClick();
    void btnDocAdicionarClick();
    void btnDocExcluirClick();
    void DataSourceSeguroDataChange();
    void ComboBoxSeguroRespChange();
    void btnSeguroAdicionarClick();
    void btnSeguroExcluirClick();
    void btnAverbAdicionarClick();
    void btnAverbExcluirClick();

    // Contagens das listas.
    int QtdCarrega() const { return FQtdCarrega; }
    int QtdPercurso() const { return FQtdPercurso; }
    int QtdCondutor() const { return FQtdCondutor; }
    int QtdReboque() const { return FQtdReboque; }
    int QtdDescarga() const { return FQtdDescarga; }
    int QtdDoc() const { return FQtdDoc; }
    int QtdSeguro() const { return FQtdSeguro; }
    int QtdAverb() const { return FQtdAverb; }

    // Escolha da busca de chaves (vazia sem escolha). Os testes trocam.
    static std::function<QString(int idMDFe)>& BuscaChave();

    // --- componentes
    QLabel* LabelTitulo = nullptr;
    TBotao* btnFecha = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheetIde = nullptr;
    QWidget* TabSheetPercurso = nullptr;
    QWidget* TabSheetVeiculo = nullptr;
    QWidget* TabSheetDocumentos = nullptr;
    QWidget* TabSheetCarga = nullptr;

    // Identificação
    QLineEdit* EditSerie = nullptr;
    QLineEdit* EditNMDF = nullptr;
    QComboBox* ComboBoxTpEmit = nullptr;
    QComboBox* ComboBoxUFIni = nullptr;
    QComboBox* ComboBoxUFFim = nullptr;
    TDataVaziaEdit* dtpDhIniViagem = nullptr;
    THoraVaziaEdit* dtpHoraIniViagem = nullptr;
    QLineEdit* EditRNTRC = nullptr;
    QLineEdit* EditCIOT = nullptr;
    QLineEdit* EditCIOTCNPJCPF = nullptr;
    QLabel* LabelChave = nullptr;
    QLabel* LabelAmbiente = nullptr;
    QLabel* LabelModal = nullptr;
    QPlainTextEdit* MemoInfCpl = nullptr;
    QPlainTextEdit* MemoInfAdFisco = nullptr;
    TBotao* btnSalvar = nullptr;

    // Percurso
    QGroupBox* GroupBoxCarrega = nullptr;
    QComboBox* ComboBoxCarregaUF = nullptr;
    QComboBox* ComboBoxCarregaXMun = nullptr;
    TBotao* btnCarregaAdicionar = nullptr;
    TBotao* btnCarregaExcluir = nullptr;
    QTableView* DBGridCarrega = nullptr;
    QStandardItemModel* BufCarrega = nullptr;
    QGroupBox* GroupBoxPercurso = nullptr;
    QComboBox* ComboBoxPercursoUF = nullptr;
    TBotao* btnPercursoAdicionar = nullptr;
    TBotao* btnPercursoExcluir = nullptr;
    TBotao* btnPercursoSubir = nullptr;
    TBotao* btnPercursoDescer = nullptr;
    QTableView* DBGridPercurso = nullptr;
    QStandardItemModel* BufPercurso = nullptr;

    // Veículo
    QLineEdit* EditVeicCInt = nullptr;
    QLineEdit* EditVeicPlaca = nullptr;
    QLineEdit* EditVeicRenavam = nullptr;
    QLineEdit* EditVeicTara = nullptr;
    QLineEdit* EditVeicCapKG = nullptr;
    QLineEdit* EditVeicCapM3 = nullptr;
    QComboBox* ComboBoxVeicTpRod = nullptr;
    QComboBox* ComboBoxVeicTpCar = nullptr;
    QComboBox* ComboBoxVeicUF = nullptr;
    QGroupBox* GroupBoxCondutor = nullptr;
    QLineEdit* EditCondutorNome = nullptr;
    QLineEdit* EditCondutorCPF = nullptr;
    TBotao* btnCondutorAdicionar = nullptr;
    TBotao* btnCondutorExcluir = nullptr;
    QTableView* DBGridCondutor = nullptr;
    QStandardItemModel* BufCondutor = nullptr;
    QGroupBox* GroupBoxReboque = nullptr;
    QLineEdit* EditReboqueCInt = nullptr;
    QLineEdit* EditReboquePlaca = nullptr;
    QLineEdit* EditReboqueRenavam = nullptr;
    QLineEdit* EditReboqueTara = nullptr;
    QLineEdit* EditReboqueCapKG = nullptr;
    QLineEdit* EditReboqueCapM3 = nullptr;
    QComboBox* ComboBoxReboqueTpCar = nullptr;
    QComboBox* ComboBoxReboqueUF = nullptr;
    TBotao* btnReboqueAdicionar = nullptr;
    TBotao* btnReboqueExcluir = nullptr;
    QTableView* DBGridReboque = nullptr;
    QStandardItemModel* BufReboque = nullptr;

    // Documentos
    QGroupBox* GroupBoxDescarga = nullptr;
    QComboBox* ComboBoxDescargaUF = nullptr;
    QComboBox* ComboBoxDescargaXMun = nullptr;
    TBotao* btnDescargaAdicionar = nullptr;
    TBotao* btnDescargaExcluir = nullptr;
    QTableView* DBGridDescarga = nullptr;
    QStandardItemModel* BufDescarga = nullptr;
    QGroupBox* GroupBoxDoc = nullptr;
    QLineEdit* EditDocChave = nullptr;
    TBotao* btnDocBuscar = nullptr;
    TBotao* btnDocAdicionar = nullptr;
    TBotao* btnDocExcluir = nullptr;
    QTableView* DBGridDoc = nullptr;
    QStandardItemModel* BufDoc = nullptr;

    // Carga e seguro
    QComboBox* ComboBoxCUnid = nullptr;
    QLineEdit* EditQCarga = nullptr;
    QLineEdit* EditVCarga = nullptr;
    QGroupBox* GroupBoxSeguro = nullptr;
    QLineEdit* EditSeguroXSeg = nullptr;
    QLineEdit* EditSeguroCNPJ = nullptr;
    QLineEdit* EditSeguroNApol = nullptr;
    QComboBox* ComboBoxSeguroResp = nullptr;
    QLineEdit* EditSeguroRespDoc = nullptr;
    TBotao* btnSeguroAdicionar = nullptr;
    TBotao* btnSeguroExcluir = nullptr;
    QTableView* DBGridSeguro = nullptr;
    QStandardItemModel* BufSeguro = nullptr;
    QGroupBox* GroupBoxAverb = nullptr;
    QLineEdit* EditAverbNAver = nullptr;
    TBotao* btnAverbAdicionar = nullptr;
    TBotao* btnAverbExcluir = nullptr;
    QTableView* DBGridAverb = nullptr;
    QStandardItemModel* BufAverb = nullptr;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    QWidget* MontaIdentificacao();
    QWidget* MontaPercurso();
    QWidget* MontaVeiculo();
    QWidget* MontaDocumentos();
    QWidget* MontaCarga();
    void AplicaHints();
    void LimpaCampos();
    // Seleciona o tipo do emitente sem o tratador da troca.
    void AjustaTpEmit(int codigo);
    // Título dos avisos ("TMDFCadastroView - rotina").
    QString TituloAviso(const char* rotina) const;
    // Com ID: true; sem ID avisa com o texto e devolve false.
    bool ExigeMDF(const char* rotina, const QString& aviso);
    // Larguras das grades (as colunas de largura 0 ficam com o resto).
    void AjustaGrades();
    // ID da linha atual da grade (0 sem linhas).
    static int IDLinha(QStandardItemModel* dados, QTableView* grade);

    int FID = 0;
    int FModo = 0;
    int FTpEmitAtual = 0;
    bool FAjustandoTpEmit = false;
    int FQtdCarrega = 0;
    int FQtdPercurso = 0;
    int FQtdCondutor = 0;
    int FQtdReboque = 0;
    int FQtdDescarga = 0;
    int FQtdDoc = 0;
    int FQtdSeguro = 0;
    int FQtdAverb = 0;
    bool FCarregandoDescarga = false;
    bool FCarregandoSeguro = false;
    bool FPronto = false;

    // Configurações que a tela lê (dados da empresa, emissão fiscal); encobre o Config global.
    TConfigPapeis<IConfigEmpresa, IConfigFiscal> Config;
};
