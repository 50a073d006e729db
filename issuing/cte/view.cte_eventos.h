#pragma once
// Eventos de um CT-e ou CT-e OS (tela 34): cancelamento e cartas de correção
// que a SEFAZ registrou, com o detalhe do selecionado (a justificativa ou
// correção e a resposta), a impressão do documento do evento e a exportação.
// Fechar volta à lista do modelo do CT-e, no CT-e.
#include "widgets/view.padrao.h"

#include <QColor>

class QLabel;
class QStandardItemModel;
class QTableView;
class TBotao;

// Cores de uma linha de evento pelo tipo (fundo inválido: as da grade).
struct TCoresEventoCT {
    QColor Fundo;
    QColor Texto;
};
TCoresEventoCT CoresEventoCT(int tipo);

class TCTEventosView : public TPadraoView {
    Q_OBJECT
public:
    explicit TCTEventosView(QWidget* dono = nullptr);
    ~TCTEventosView() override;

    int GetID() override { return IDCT; }
    void SetID(int id) override { IDCT = id; }
    void Iniciar() override;

    void CarregaEventos();
    void AtualizaDetalhe();
    TCoresEventoCT CoresLinha(int linha) const;
    int GetModelo() const { return Modelo; }
    int GetQtdEventos() const { return QtdEventos; }

    void btnImprimirClick();
    void btnExportarClick();
    void btnFechaClick();

    QLabel* LabelTitulo = nullptr;
    TBotao* btnFecha = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLabel* LabelDetalhe = nullptr;
    QLabel* LabelQtdReg = nullptr;
    TBotao* btnImprimir = nullptr;
    TBotao* btnExportar = nullptr;

protected:
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void FrameResize();
    int Linha() const;
    int IDCT = 0;
    int Modelo = 0;
    int QtdEventos = 0;
    bool Carregado = false;
};
