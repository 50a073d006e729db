#pragma once
// Eventos de uma NF (tela 33): cancelamento, cartas de correção e
// inutilização que a SEFAZ registrou, com o detalhe do selecionado (a
// justificativa ou correção e a resposta), a impressão do documento do evento
// e a exportação do XML e do PDF. Fechar volta à lista de notas do modelo,
// na nota.
#include "widgets/view.padrao.h"

#include <QColor>

class QLabel;
class QStandardItemModel;
class QTableView;
class TBotao;

// Cores de uma linha de evento pelo tipo (fundo inválido: as da grade).
struct TCoresEventoNF {
    QColor Fundo;
    QColor Texto;
};
TCoresEventoNF CoresEventoNF(int tipo);

class TNFEventosView : public TPadraoView {
    Q_OBJECT
public:
    explicit TNFEventosView(QWidget* dono = nullptr);
    ~TNFEventosView() override;

    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    void Iniciar() override;

    void CarregaDados();
    void AtualizaDetalhe();
    TCoresEventoNF CoresLinha(int linha) const;
    int Modelo() const { return FModelo; }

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
    int FID = 0;
    int FModelo = 0;
    int FQtd = 0;
    bool FGradePronta = false;
};
