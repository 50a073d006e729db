#pragma once
// Lista de vendas (tela 19): as vendas fechadas com filtros por cliente,
// período, tipo, situação, forma de pagamento e ativas/excluídas, os totais do
// que está listado e as ações sobre a venda em foco: itens (21), parcelas
// (22), pagamentos (24), excluir/restaurar com justificativa, imprimir (cupom
// ou folha A4), emitir NFC-e ou NF-e, ver a situação fiscal e, quando a lista
// de NF pediu, vincular a venda a uma NF. O filtro fica guardado na janela
// principal enquanto uma tela de detalhe está aberta.
#include "widgets/view.padrao.h"
#include "platform/Currency.h"

#include <functional>
#include <memory>

class ICliente;
class INF;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QButtonGroup;
class QStandardItemModel;
class QTableView;
class TBotao;
class TObjetoRelatorio;

class TVendasView : public TPadraoView {
    Q_OBJECT
public:
    explicit TVendasView(QWidget* dono = nullptr);
    ~TVendasView() override;

    int GetID() override { return FIDTela; }
    void SetID(int id) override { FIDTela = id; }
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    // Escolha do cliente na busca (ID; 0 quando o usuário não escolheu). Os
    // testes e a busca de clientes a trocam.
    static std::function<int()>& BuscaCliente();

    void CarregaDados();
    void MostraCliente();
    void FiltraPorCliente();
    void SalvaFiltro();
    bool RestauraFiltro();
    void LocalizaVenda(int idVenda);
    bool VoltaParaNF();
    // true quando a nota pode seguir; aceita diz se a venda estava
    // estornada e o usuário aceitou a nota assim mesmo.
    bool ConfirmaNotaDeVendaEstornada(int idVenda, int modelo, bool& aceita);
    void GeraNF(int modelo);
    // NF da venda sem desfecho: rascunho é transmitido; transmitindo ou
    // rejeitada é consultada e, continuando rejeitada, transmitida de novo
    // (sempre com a confirmação do usuário).
    void ResolveNFPendente(const std::shared_ptr<INF>& nf);
    void AtualizaStatusFiscal();
    // Entrada em cada objeto do relatório A4 (faixas "ShapeZebra").
    void ReportEnterRect(TObjetoRelatorio& objeto);
    QVariant ReportGetValue(const QString& nome);
    int IDVendaEmFoco();

public slots:
    // Rotinas das teclas.
    void CarregaClientePorID(const QString& texto);
    void AlternaIDCliente();
    void ProximoTipoVenda();
    void ProximaSituacao();

public:
    // Tratadores ligados aos controles.
    void btnFecharClick();
    void btnBuscaClienteClick();
    void btnLimpaClienteClick();
    void btnFiltrarClick();
    void btnItensVendaClick();
    void btnCalcClick();
    void btnParcelasClick();
    void CheckBoxAtivosChange();
    void btnPagamentosClick();
    void btnExcluirVendaClick();
    void btnImprimirClick();
    void btnVincularClick();
    void btnGerarNFCClick();
    void btnGerarNFEClick();
    void DataSourceDadosDataChange();

    // Estado da tela.
    std::shared_ptr<ICliente> Cliente;
    bool Iniciado = false;
    int QtdRegistros = 0;
    bool Zebra = false;
    TTelaId TelaRetorno = TTelaId::Nenhuma;
    int IDRetorno = 0;

    // Componentes.
    QLabel* LabelTitulo = nullptr;
    QLabel* LabelTotalVendas = nullptr;
    QLabel* LabelTotalPago = nullptr;
    QLabel* LabelTotalRestante = nullptr;
    QLineEdit* EditIDCliente = nullptr;
    TBotao* btnBuscaCliente = nullptr;
    TBotao* btnLimpaCliente = nullptr;
    QLabel* LabelCliente = nullptr;
    TBotao* btnCalc = nullptr;
    QDateEdit* dtpInicio = nullptr;
    QDateEdit* dtpFim = nullptr;
    QList<QRadioButton*> RadioGroupTipoVenda;
    QList<QRadioButton*> RadioGroupSituacao;
    QComboBox* ComboBoxFormaPagamento = nullptr;
    QCheckBox* CheckBoxAtivos = nullptr;
    TBotao* btnFiltrar = nullptr;
    QLabel* LabelQtd = nullptr;
    TBotao* btnImprimir = nullptr;
    TBotao* btnItensVenda = nullptr;
    TBotao* btnParcelas = nullptr;
    TBotao* btnPagamentos = nullptr;
    TBotao* btnExcluirVenda = nullptr;
    TBotao* btnGerarNFC = nullptr;
    TBotao* btnGerarNFE = nullptr;
    TBotao* btnVincular = nullptr;
    QLabel* LabelcStatNF = nullptr;
    TBotao* btnFechar = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QStandardItemModel* BufItens = nullptr;
    QStandardItemModel* BufParcelas = nullptr;
    QStandardItemModel* BufPagamentos = nullptr;

    int TipoVenda() const;
    int Situacao() const;
    void DefineTipoVenda(int indice);
    void DefineSituacao(int indice);

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void FrameResize();
    void PosicionaVenda(int idVenda);
    int FIDTela = 0;
    QButtonGroup* FGrupoTipo = nullptr;
    QButtonGroup* FGrupoSituacao = nullptr;
};
