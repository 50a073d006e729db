#pragma once
// Fechamento da venda: último passo da venda no caixa. Mostra o total do
// carrinho, recebe o cliente, o tipo de venda, os pagamentos e as parcelas,
// escolhe o documento (nenhum, cupom não fiscal, NFC-e ou NF-e) e, com
// Ctrl+Enter, fecha o carrinho numa venda pelo controlador de vendas.
#include "widgets/view.padrao.h"
#include "platform/Currency.h"
#include "data/QuorConfigPapel.h"

#include <memory>

class ICliente;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class TBotao;

class TCaixaFecharVendaView : public TPadraoView {
    Q_OBJECT
public:
    explicit TCaixaFecharVendaView(QWidget* dono = nullptr);
    ~TCaixaFecharVendaView() override;

    int GetID() override { return 0; }
    void SetID(int) override {}
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    // --- componentes ---
    QLabel *LabelTotalVenda = nullptr, *LabelTotalPago = nullptr, *LabelTroco = nullptr,
           *LabelTotalDescontos = nullptr, *LabelRestante = nullptr, *LabelCliente = nullptr;
    QLineEdit *EditIDCliente = nullptr, *EditValor = nullptr, *EditIdentificacaoPagamento = nullptr,
              *EditDocCliente = nullptr;
    QComboBox *ComboBoxTipoVenda = nullptr, *ComboBoxFormaPagamento = nullptr, *ComboBoxNumParcelas = nullptr,
              *ComboBoxBandeiraCartao = nullptr;
    TBotao *btnBuscaCliente = nullptr, *btnLimpaCliente = nullptr, *btnEditaDadosCliente = nullptr,
           *btnRegistrarPagamento = nullptr, *btnExcluirPagamento = nullptr, *btnLimparParcelas = nullptr,
           *btnFecharVenda = nullptr, *btnFechar = nullptr;
    QCheckBox* CheckBoxGerarCarne = nullptr;
    QGroupBox *GroupBoxPagamentos = nullptr, *GroupBoxParcelas = nullptr, *RadioGroupEmitir = nullptr;
    QList<QRadioButton*> OpcoesEmitir;
    QTableView *DBGridPagamentos = nullptr, *DBGridParcelas = nullptr;
    QStandardItemModel *BufPagamentos = nullptr, *BufParcelas = nullptr;

    // --- estado ---
    std::shared_ptr<ICliente> Cliente;
    Currency TotalVenda;
    // Linhas do carrinho: uma venda de R$ 0,00 com itens fecha sem pagamento.
    int ItensNoCarrinho = 0;
    Currency TotalDescontos;
    Currency Restante;
    bool GradesProntas = false;
    bool MudandoEmitir = false;
    bool Fechando = false;

    // --- operações ---
    void CarregaTotais();
    void CarregaTiposVenda();
    void AtualizaTotais();
    void PreencheValor();
    void HabilitaFecharVenda();
    // Carrinho com itens e total R$ 0,00: fecha sem pagamento e sem nota.
    bool VendaSemValor() const;
    void AvisaVendaSemValor();
    void HabilitaControles();
    void DefineFoco();
    void ReiniciaTipoVenda();
    Currency ValorALancar() const;
    void RegistraPagamento();
    void GeraCrediario();
    void GeraParcelas(int n, const QDate& primeiro, Currency valor);
    void MostraCliente();
    bool DocumentoHabilitado(int indice) const;
    void HabilitaEmitir();
    void SelecionaEmitirPadrao();
    void PerguntaEmitirPadrao();
    int EmitirSelecionado() const;
    int TipoVenda() const;
    int FormaPagamento() const;

    // --- tratadores ---
    void FrameResize();
    void ComboBoxTipoVendaChange();
    void ComboBoxFormaPagamentoChange();
    void EditValorExit();
    void btnRegistrarPagamentoClick();
    void btnExcluirPagamentoClick();
    void btnLimparParcelasClick();
    void btnBuscaClienteClick();
    void btnLimpaClienteClick();
    void btnEditaDadosClienteClick();
    void btnFecharClick();
    void btnFecharVendaClick();
    void RadioGroupEmitirClick();

public slots:
    // Chamados pelo roteamento das teclas da janela principal.
    void AlternaIDCliente();
    void DefineEmitir(int indice);
    void CarregaClientePorID(const QString& texto);

protected:
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void MontaGrades();
    void DefineCliente(std::shared_ptr<ICliente> cliente);
    QString Dinheiro(Currency v) const;

    // Configurações que a tela lê (caixa, emissão fiscal, impressão, usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigCaixa, IConfigFiscal, IConfigImpressao, IConfigSessao> Config;
};
