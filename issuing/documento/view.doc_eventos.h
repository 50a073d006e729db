#pragma once
// A tela de eventos de um documento fiscal (NF, CT-e, MDF-e): a grade dos
// eventos que a SEFAZ registrou, com a cor pelo tipo, o detalhe do
// selecionado (a descrição e a resposta), a contagem, Imprimir (F1) e
// Exportar (F2) o evento selecionado, e Fechar (ESC) de volta à lista. Cada
// tipo diz o documento, os eventos, as cores e para onde a tela volta.
#include "widgets/view.padrao.h"
#include "widgets/view.vendas_comum.h"

class QLabel;
class QStandardItemModel;
class QTableView;
class TBotao;

// O que cada tipo diz da sua tela de eventos.
struct TTelaEventos {
    QString Classe;          // o local dos avisos: "TCTEventosView"
    QString Nome;            // objectName da tela
    QString ColunaDescricao; // título da coluna DESCR: "Justificativa / Correção"
    // A tela do manifesto: Imprimir e Exportar antes da contagem (alinhada à
    // direita), o detalhe quebra a linha, os botões mostram o que fazem
    // enquanto trabalham e ficam ligados sem eventos (o clique avisa).
    bool RodapeDoManifesto = false;
};

class TDocEventosView : public TPadraoView {
    Q_OBJECT
public:
    TDocEventosView(TTelaEventos tela, QWidget* dono);
    ~TDocEventosView() override;

    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    void Iniciar() override;

    void CarregaEventos();
    void AtualizaDetalhe();
    VendasTela::TCoresLinha CoresLinha(int linha) const;
    int GetQtdEventos() const { return FQtdEventos; }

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
    // Acha o documento de FID e põe o título; false depois de avisar que não achou.
    virtual bool LeDocumento() = 0;
    virtual void LeEventos(QStandardItemModel& dados) = 0;
    virtual VendasTela::TCoresLinha CoresDoTipo(int tipo) const = 0;
    virtual void ImprimeEvento(int idEvento, int tipo) = 0;
    virtual void ExportaEvento(int idEvento, int tipo) = 0;
    virtual void VoltaParaLista() = 0;
    const TTelaEventos& Tela() const { return m_Tela; }

    void resizeEvent(QResizeEvent* evento) override;

    int FID = 0;

private:
    void FrameResize();
    int Linha() const;
    TTelaEventos m_Tela;
    QList<VendasTela::TColunaGrade> m_Colunas;
    int FQtdEventos = 0;
    bool FPronto = false;
};
