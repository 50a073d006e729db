#pragma once
// Tela das contas à pagar (tela 28): as contas do período (mês a mês) ou as
// vencidas, com busca, total da lista e das marcadas; inclusão (com
// repetição mensal), edição, exclusão, detalhes, pagamento (vira despesa do
// caixa aberto) e impressão da lista.
#include "widgets/view.padrao.h"
#include "data/QuorConfigPapel.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TContasPagarView : public TPadraoView {
    Q_OBJECT
public:
    explicit TContasPagarView(QWidget* dono = nullptr);
    ~TContasPagarView() override;

    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    int GetModo() override { return FModo; }
    void SetModo(int modo) override { FModo = modo; }
    void Iniciar() override;

    // Janela de detalhes de uma conta: true quando algo mudou (os testes trocam).
    static std::function<bool(int idConta)>& Detalha();
    // Comprovante da despesa criada pelo pagamento (os testes trocam).
    static std::function<void(int idDespesa)>& ImprimeComprovante();

public slots:
    void DetalhaSelecionada();

public:
    void FiltroChange();
    void MarcaLinha(int linha);
    void btnPeriodoClick();
    void btnVencidasClick();
    void btnAnteriorClick();
    void btnAtualClick();
    void btnProximoClick();
    void btnNovoClick();
    void btnEditarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void btnImprimirClick();
    void btnDetalharClick();
    void btnPagarClick();
    void btnFecharClick();

    int QtdRegistros = 0;
    bool Vencidas = false;

    QLabel* LabelTitulo = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QWidget* PanelFiltros = nullptr;
    QDateEdit* dtpInicio = nullptr;
    QDateEdit* dtpFim = nullptr;
    QLineEdit* EditBusca = nullptr;
    QLabel* LabelTotal = nullptr;
    QLabel* LabelSelecionado = nullptr;
    QWidget* PanelCampos = nullptr;
    QLineEdit* EditDescr = nullptr;
    QLineEdit* EditValor = nullptr;
    QDateEdit* dtpVencimento = nullptr;
    QComboBox* ComboBoxRepetir = nullptr;
    QDateEdit* dtpOperacao = nullptr;
    QWidget* PanelNav = nullptr;
    TBotao *btnNovo = nullptr, *btnEditar = nullptr, *btnSalvar = nullptr, *btnCancelar = nullptr,
           *btnExcluir = nullptr, *btnImprimir = nullptr, *btnDetalhar = nullptr, *btnPagar = nullptr,
           *btnFechar = nullptr;
    TBotao *btnPeriodo = nullptr, *btnVencidas = nullptr, *btnAnterior = nullptr, *btnAtual = nullptr,
           *btnProximo = nullptr;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void HabilitaEdicao(bool editando);
    void CarregaDados();
    void AtualizaTotais();
    void MudaMes(const QDate& base);
    void FrameResize();
    int FModo = 0;
    int FID = 0;
    bool FIniciado = false;

    // Configurações que a tela lê (caixa); encobre o Config global.
    TConfigPapeis<IConfigCaixa> Config;
};
