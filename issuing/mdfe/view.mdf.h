#pragma once
// Lista de MDF-e (tela 44): os manifestos do período, um por linha, com a cor
// da situação, e o ponto de partida de todas as ações de um manifesto: novo,
// editar, excluir, clonar, transmitir, consultar, cancelar, encerrar,
// imprimir, XMLs e eventos. A tela só confere a situação que cada botão
// exige; o resto (perguntas, progresso, respostas) é do controlador. Depois
// das ações que mudam o manifesto a lista é recarregada e volta a ele.
#include "widgets/view.padrao.h"

#include <QColor>

class QDateEdit;
class QLabel;
class QStandardItemModel;
class QTableView;
class TBotao;

// Cores de uma linha pela situação do MDF-e (fundo inválido: as da grade).
struct TCoresSituacaoMDF {
    QColor Fundo;
    QColor Texto;
};
TCoresSituacaoMDF CoresSituacaoMDF(int situacao);
// Cor do texto da linha de situação abaixo da grade.
QColor CorStatusMDF(int situacao);

class TMDFView : public TPadraoView {
    Q_OBJECT
public:
    explicit TMDFView(QWidget* dono = nullptr);
    ~TMDFView() override;

    // O MDF-e em que a lista para ao abrir (quando está no período).
    int GetID() override { return FIDTela; }
    void SetID(int id) override { FIDTela = id; }
    void Iniciar() override;

    void CarregaLista();
    void AtualizaStatus();
    // Cores da linha como a grade as pinta.
    TCoresSituacaoMDF CoresLinha(int linha) const;
    // ID do MDF-e selecionado (0 sem linhas).
    int IDSelecionado() const;

    void dtpPeriodoChange();
    // +1: mês seguinte; -1: mês anterior (a partir da data inicial).
    void UpDownPeriodoClick(int passo);
    void DataSourceDadosDataChange();
    void btnNovoClick();
    void btnEditarClick();
    void btnExcluirClick();
    void btnClonarClick();
    void btnTransmitirClick();
    void btnConsultarClick();
    void btnCancelarClick();
    void btnEncerrarClick();
    void btnImprimirClick();
    void btnXMLsClick();
    void btnEventosClick();
    void btnFechaClick();

    QLabel* LabelTitulo = nullptr;
    TBotao* btnFecha = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLabel* LabelQtdReg = nullptr;
    QLabel* LabelStatus = nullptr;
    TBotao* btnClonar = nullptr;
    TBotao* btnNovo = nullptr;
    TBotao* btnEditar = nullptr;
    TBotao* btnExcluir = nullptr;
    TBotao* btnImprimir = nullptr;
    TBotao* btnTransmitir = nullptr;
    TBotao* btnConsultar = nullptr;
    TBotao* btnCancelar = nullptr;
    TBotao* btnEncerrar = nullptr;
    TBotao* btnEventos = nullptr;
    TBotao* btnXMLs = nullptr;
    QDateEdit* dtpInicio = nullptr;
    QDateEdit* dtpFim = nullptr;
    TBotao* btnPeriodoAnterior = nullptr;
    TBotao* btnPeriodoProximo = nullptr;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void FrameResize();
    void DefinePeriodo(const QDate& dia);
    // Linha atual; -1 sem linhas.
    int Linha() const;
    int Situacao(int linha) const;
    QString TituloAviso(const char* tratador) const;
    // Avisa quando não há linha; true quando há.
    bool TemLinha(const char* tratador, const QString& aviso);

    bool FPronto = false;
    int FIDTela = 0;
};
