/*
 * Declares the order screen as a set of overrides that TItensBaseView calls, plus the client
 * actions of the header. The overrides share FPedido, FID and FAtivos, and what they answer is
 * valid only after SetID and Iniciar have run.
 */
#pragma once
// Pedido ou orçamento (tela 52): o cliente, os itens abertos, o total e o
// total dos marcados; inclusão e mudanças dos itens como nas mesas, a
// impressão "pedido.lrf" e o faturamento dos marcados no carrinho do caixa.
#include "restaurant/dbo.pedido.h"
#include "restaurant/view.itens_base.h"

class QStandardItemModel;

class TPedidoView : public TItensBaseView {
    Q_OBJECT
public:
    explicit TPedidoView(QWidget* dono = nullptr);

    QLineEdit* EditIDCliente = nullptr;
    TBotao* btnBuscaCliente = nullptr;
    TBotao* btnLimpaCliente = nullptr;
    TBotao* btnCalc = nullptr;
    QLabel* LabelCliente = nullptr;
    QStandardItemModel* BufImpressao = nullptr;

    int GetID() override { return FID; }
    // Only stores the number; the order is read when Iniciar runs.
    void SetID(int id) override { FID = id; }
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    // Shares the current object. CarregaPedido swaps in another one, so callers should ask again
    // after a change and not keep the pointer.
    std::shared_ptr<IPedido> Pedido() const { return FPedido; }
    int QtdAtivos() const { return FAtivos; }

    void CarregaPedido();
    void MostraCliente();
    void SalvaCabecalho();
    Q_INVOKABLE void CarregaClientePorID(const QString& texto);
    Q_INVOKABLE void AlternaIDCliente();
    Q_INVOKABLE void btnBuscaClienteClick();
    Q_INVOKABLE void btnLimpaClienteClick();
    Q_INVOKABLE void btnCalcClick();
    Q_INVOKABLE void btnFecharClick();

protected:
    QString NomeClasse() const override { return QStringLiteral("TPedidoView"); }
    TTipoItemRestaurante TipoItens() const override { return TTipoItemRestaurante::Pedido; }
    void CarregaItens(QStandardItemModel& dados) override;
    QString TabelaAuditoria() const override { return QStringLiteral("PEDIDO_ITENS"); }
    QString Origem() const override;
    QString PerguntaExcluir(const QString& descr) const override;
    QString AvisoCaixaFechado(int pdv) const override;
    QString AvisoVendaEmAndamento() const override;
    QString TituloFaturar() const override { return QStringLiteral("Faturar"); }
    QString PerguntaFaturar(int qtd, const QString& total) const override;
    QString AvisoFaturamentoParou(int item, int faturados) const override;
    QString AuditoriaFaturamento(int faturados, int pdv) const override;
    void ImprimeItens() override;
    bool Editavel() const override;
    void MostraTitulo() override;
    // Reads the header again after an item change, so Editavel and the title work from the stored
    // flags.
    void AposMudanca() override { CarregaPedido(); }
    // Uses the count taken by CarregaItens, so it is only as recent as the last item load.
    bool PodeImprimir() const override { return FAtivos > 0; }
    void AjustaBotoes() override;

private:
    void DefineCliente(int id);
    QString Palavra() const;

    int FID = 0;
    // Item count from the model, refreshed on each CarregaItens; it may differ from the number of
    // grid rows.
    int FAtivos = 0;
    std::shared_ptr<IPedido> FPedido;
};
