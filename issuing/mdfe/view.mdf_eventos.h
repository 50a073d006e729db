#pragma once
// Eventos de um MDF-e (tela 46): o cancelamento e o encerramento que a SEFAZ
// registrou, com o protocolo e a resposta, o detalhe do selecionado (a
// justificativa ou os dados do encerramento e o motivo), a impressão do
// documento do evento e a exportação. Fechar volta à lista, no manifesto.
#include "widgets/view.padrao.h"

#include <QColor>

class QLabel;
class QStandardItemModel;
class QTableView;
class TBotao;

// Cores de uma linha de evento pelo tipo (fundo inválido: as da grade).
struct TCoresEventoMDF {
    QColor Fundo;
    QColor Texto;
};
TCoresEventoMDF CoresEventoMDF(int tipo);

class TMDFEventosView : public TPadraoView {
    Q_OBJECT
public:
    explicit TMDFEventosView(QWidget* dono = nullptr);
    ~TMDFEventosView() override;

    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    void Iniciar() override;

    void CarregaEventos();
    void MostraDetalhe();
    TCoresEventoMDF CoresLinha(int linha) const;

    void DataSourceDadosDataChange();
    void btnFechaClick();
    void btnImprimirClick();
    void btnExportarClick();

    QLabel* LabelTitulo = nullptr;
    TBotao* btnFecha = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLabel* LabelQtdReg = nullptr;
    QLabel* LabelDetalhe = nullptr;
    TBotao* btnImprimir = nullptr;
    TBotao* btnExportar = nullptr;

protected:
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void FrameResize();
    int Linha() const;
    int FID = 0;
    bool FPronto = false;
};
