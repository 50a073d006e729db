/*
 * Runs the screen of one order or quote on top of TItensBaseView, adding the client row, the
 * wording, the report and the rules for closed orders. Iniciar loads FPedido from FID, and the
 * title, the item query and the enabled buttons then follow its ATIVO and FATURADO flags. Client
 * changes are made on FPedido, saved by SalvaCabecalho and read back, so the screen shows what is
 * stored. SetID must therefore come before Iniciar. Closing returns to the list that matches the
 * order's type.
 */
#include "restaurant/view.pedido.h"

#include "data/QuorCore.h"
#include "widgets/QuorRelatorio.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "masterdata/model.cliente.h"
#include "restaurant/libBuscasRestaurante.h"
#include "restaurant/libTelaRestaurante.h"
#include "restaurant/model.pedido.h"
#include "restaurant/model.item_restaurante.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

// FPedido starts as a blank order rather than null, so methods that read it have an object before
// Iniciar loads the real one.
TPedidoView::TPedidoView(QWidget* dono)
    : TItensBaseView(dono), FPedido(NovoPedido())
{
    setObjectName(QStringLiteral("PedidoView"));
    LabelTitulo->setText(QStringLiteral("Itens do Pedido:"));
    btnExcluir->SetCaption(QStringLiteral("F5 - Excluir"));
    GroupTotal->setTitle(QStringLiteral("Total do Pedido"));
    LabelTotal->setObjectName(QStringLiteral("LabelTotalPedido"));
    BufImpressao = new QStandardItemModel(this);

    auto* painel = new QHBoxLayout();
    painel->addWidget(new QLabel(QStringLiteral("F1 - Cód Cliente"), this));
    EditIDCliente = new QLineEdit(this);
    EditIDCliente->setObjectName(QStringLiteral("EditIDCliente"));
    EditIDCliente->setMaximumWidth(100);
    // The code field starts locked; AlternaIDCliente opens it, and choosing a client locks it
    // again.
    EditIDCliente->setEnabled(false);
    ::LigaTecla(EditIDCliente, [](QObject*, QChar& t) { t = Tools->FiltraTeclaNumero(t); });
    btnBuscaCliente = TelaRestaurante::CriaBotao(this, "btnBuscaCliente", QStringLiteral("F2 - Buscar"),
                                                 QStringLiteral("F2 - Buscar Cliente"));
    btnLimpaCliente = TelaRestaurante::CriaBotao(this, "btnLimpaCliente", QStringLiteral("F3 - Limpar"),
                                                 QStringLiteral("F3 - Limpar Cliente"));
    LabelCliente = new QLabel(QStringLiteral("Nenhum cliente selecionado"), this);
    LabelCliente->setObjectName(QStringLiteral("LabelCliente"));
    btnCalc = TelaRestaurante::CriaBotao(this, "btnCalc", QStringLiteral("C - Calculadora"),
                                         QStringLiteral("C - Calculadora"));
    painel->addWidget(EditIDCliente);
    painel->addWidget(btnBuscaCliente);
    painel->addWidget(btnLimpaCliente);
    painel->addWidget(LabelCliente, 1);
    painel->addWidget(btnCalc);
    // Index 1 places the client row right after the first entry of the base layout. The cast holds
    // only while TItensBaseView uses a box layout.
    static_cast<QBoxLayout*>(layout())->insertLayout(1, painel);

    btnBuscaCliente->OnClick = [this] { btnBuscaClienteClick(); };
    btnLimpaCliente->OnClick = [this] { btnLimpaClienteClick(); };
    btnCalc->OnClick = [this] { btnCalcClick(); };
    btnFechar->OnClick = [this] { btnFecharClick(); };
    FConstruida = true;
}

// Gives the order type in lower case for use inside a sentence, so "Pedido" becomes "pedido".
QString TPedidoView::Palavra() const
{
    return FPedido->GetTIPO_DESCR().toLower();
}

QString TPedidoView::Origem() const
{
    return QStringLiteral("%1 nº %2").arg(FPedido->GetTIPO_DESCR()).arg(FID);
}

void TPedidoView::Iniciar()
{
    CarregaPedido();
    // An ID that is not above zero means find brought no order; the screen then warns and goes to
    // the list instead of showing an empty order.
    if (FPedido->GetID() > 0) {
        MostraCliente();
        Atualiza();
        EditCod->setFocus();
        return;
    }
    Aviso(QStringLiteral("Iniciar"), __LINE__, QStringLiteral("O pedido nº %1 não foi encontrado!").arg(FID));
    TelaRestaurante::AbreTela(TTelaId::Pedidos, 0);
}

// Replaces FPedido with a fresh object, so a pointer taken earlier from Pedido() keeps the old
// data. When the order has a client, that client is read again through its own model, which
// supplies the name and document MostraCliente displays.
void TPedidoView::CarregaPedido()
{
    FPedido = NovoPedidoModel()->find(FID);
    if (FPedido->GetCliente()->GetID() > 0) FPedido->SetCliente(NovoClienteModel()->find(FPedido->GetCliente()->GetID()));
}

void TPedidoView::MostraCliente()
{
    auto c = FPedido->GetCliente();
    if (c && c->GetID() > 0) {
        LabelCliente->setText(c->GetNOME_DOCUMENTO());
        EditIDCliente->setText(QString::number(c->GetID()));
    } else {
        LabelCliente->setText(QStringLiteral("Nenhum cliente selecionado"));
        EditIDCliente->clear();
    }
}

// Saves the header with operation 2 and reloads it whether or not the save worked. On failure the
// reload also discards the client that DefineCliente or CarregaClientePorID had already put into
// FPedido.
void TPedidoView::SalvaCabecalho()
{
    if (!NovoPedidoModel()->DefinirOperacao(2).DefinirPedido(FPedido).salvar()) {
        // O que ficou gravado é o que vale.
        CarregaPedido();
        MostraCliente();
        AtualizaEstado();
        return;
    }
    CarregaPedido();
    MostraCliente();
    AtualizaEstado();
}

void TPedidoView::DefineCliente(int id)
{
    auto c = NovoClienteModel()->find(id);
    // An unknown client leaves the order as it was, since nothing has been set or saved yet.
    if (c->GetID() == 0) return;
    FPedido->SetCliente(c);
    EditIDCliente->setEnabled(false);
    SalvaCabecalho();
    EditCod->setFocus();
}

// Accepts a typed client code. Blank text, a number that is not positive or a code without a
// client opens the client search instead, so the user can still pick one.
void TPedidoView::CarregaClientePorID(const QString& texto)
{
    const int n = TelaRestaurante::Numero(texto);
    if (!texto.trimmed().isEmpty() && n > 0) {
        auto c = NovoClienteModel()->find(n);
        if (c->GetID() != 0) {
            FPedido->SetCliente(c);
            EditIDCliente->setEnabled(false);
            SalvaCabecalho();
            EditCod->setFocus();
            return;
        }
    }
    btnBuscaClienteClick();
}

void TPedidoView::AlternaIDCliente()
{
    // The search button doubles as the edit permission: AjustaBotoes disables it for a closed
    // order, which also keeps the code field from being opened.
    if (!btnBuscaCliente->isEnabled()) return;
    EditIDCliente->setEnabled(!EditIDCliente->isEnabled());
    if (EditIDCliente->isEnabled())
        EditIDCliente->setFocus();
    else
        EditCod->setFocus();
}

void TPedidoView::btnBuscaClienteClick()
{
    if (!btnBuscaCliente->isEnabled()) return;
    const int id = BuscasRestaurante::BuscaCliente(this);
    // A result of 0 keeps the current client, unlike the order list, where it clears the filter.
    if (id != 0) DefineCliente(id);
}

void TPedidoView::btnLimpaClienteClick()
{
    if (!btnLimpaCliente->isEnabled()) return;
    // Clearing does not leave the order without a client: it assigns client 1, the same one the
    // order list gives to a new order.
    DefineCliente(1);
}

void TPedidoView::btnCalcClick()
{
    Tools->Calculadora();
}

// Fills the grid from one of two queries and then counts the items in either case. FAtivos comes
// from the model and not from the rows shown, and PodeImprimir depends on it, so the count must
// run after each load. A cancelled order takes the base query even if it is flagged as invoiced.
void TPedidoView::CarregaItens(QStandardItemModel& dados)
{
    // O faturado mostra o que foi cobrado; o aberto, o que falta.
    if (FPedido->GetATIVO() && FPedido->GetFATURADO())
        NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->getFaturados(dados, FID);
    else
        TItensBaseView::CarregaItens(dados);
    FAtivos = NovoItemRestauranteModel(TTipoItemRestaurante::Pedido)->Count(FID);
}

QString TPedidoView::PerguntaExcluir(const QString& descr) const
{
    return QStringLiteral("Deseja realmente excluir o item \"%1\" do %2 nº %3?").arg(descr, Palavra()).arg(FID);
}

QString TPedidoView::AvisoCaixaFechado(int pdv) const
{
    return QStringLiteral("Não há caixa aberto no terminal (PDV %1). Abra o caixa antes de faturar!").arg(pdv);
}

QString TPedidoView::AvisoVendaEmAndamento() const
{
    return QStringLiteral("Já existe uma venda em andamento no caixa deste terminal! Feche ou limpe essa venda antes de "
                          "faturar, senão os itens dos dois sairiam no mesmo cupom.");
}

QString TPedidoView::PerguntaFaturar(int qtd, const QString& total) const
{
    // Each arg call fills the lowest marker still open, so the calls must keep this order: 3 items
    // of order 12 worth 45,00 give "os 3 item(ns) marcados do pedido nº 12 (R$ 45,00)".
    return QStringLiteral("Deseja retirar os %1 item(ns) marcados do %2 nº %3 (R$ %4) e mandá-los para o caixa?")
        .arg(qtd)
        .arg(Palavra())
        .arg(FID)
        .arg(total);
}

QString TPedidoView::AvisoFaturamentoParou(int item, int faturados) const
{
    return QStringLiteral("O faturamento parou no item %1: %2 item(ns) já foram para o caixa e o resto continua no "
                          "pedido. Confira o carrinho do caixa antes de tentar de novo.")
        .arg(item)
        .arg(faturados);
}

QString TPedidoView::AuditoriaFaturamento(int faturados, int pdv) const
{
    return QStringLiteral("%1 item(ns) do %2 nº %3 faturados no caixa (PDV %4)").arg(faturados).arg(Palavra()).arg(FID).arg(pdv);
}

void TPedidoView::ImprimeItens()
{
    NovoPedidoModel()->getImpressao(*BufImpressao, FID);
    // The check comes after the query because only the filled buffer tells whether there is
    // something to print.
    if (BufImpressao->rowCount() == 0) {
        Aviso(QStringLiteral("btnImprimirClick"), __LINE__,
              QStringLiteral("O %1 nº %2 não tem item nenhum para imprimir!").arg(Palavra()).arg(FID));
        return;
    }
    // The report goes through the AvisosJanela object when there is one, and straight to
    // ImprimeRelatorio otherwise; both get the same buffer.
    if (IAvisosJanela* avisos = AvisosJanela())
        avisos->ImprimeRelatorio(QStringLiteral("pedido.lrf"), BufImpressao, 0, 0);
    else
        ImprimeRelatorio(QStringLiteral("pedido.lrf"), BufImpressao, 0, 0);
    EditCod->setFocus();
}

bool TPedidoView::Editavel() const
{
    // Faturado ou cancelado: fechado para mudanças.
    return FPedido && FPedido->GetATIVO() && !FPedido->GetFATURADO();
}

void TPedidoView::AjustaBotoes()
{
    const bool aberto = Editavel();
    btnBuscaCliente->setEnabled(aberto);
    btnLimpaCliente->setEnabled(aberto);
    // Only ever switches the button off here; for an open order the state it already has is kept.
    if (!aberto) btnSelecionarTodos->setEnabled(false);
}

void TPedidoView::MostraTitulo()
{
    const QString prefixo = Origem();
    // Cancellation is tested before invoicing, so an order with both marks is titled CANCELADO.
    if (!FPedido->GetATIVO()) {
        LabelTitulo->setText(prefixo + QStringLiteral(" - CANCELADO"));
        LabelTitulo->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        return;
    }
    if (FPedido->GetFATURADO()) {
        // The arg call belongs to the suffix literal alone, so the prefix is joined afterwards and
        // its text is never searched for markers.
        LabelTitulo->setText(prefixo + QStringLiteral(" - FATURADO em %1 às %2: só para consulta e impressão")
                                           .arg(FPedido->GetDATA_BAIXA().toString(QStringLiteral("dd/MM/yyyy")),
                                                FPedido->GetHORA_BAIXA().toString(QStringLiteral("HH:mm"))));
        LabelTitulo->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0);"));
        return;
    }
    TituloEstado(prefixo);
}

void TPedidoView::btnFecharClick()
{
    // The question is asked only for an open order with an empty grid; the conditions before
    // Confirma stop the evaluation otherwise.
    if (FPedido->GetATIVO() && !FPedido->GetFATURADO() && BufDados->rowCount() == 0 &&
        Tools->Confirma(FPedido->GetTIPO_DESCR(),
                        QStringLiteral("Este %1 está sem itens. Deseja cancelá-lo?").arg(Palavra()))) {
        // Cancelling with operation 3 uses a blank order that carries just the ID, so the loaded
        // FPedido is left unchanged.
        auto p = NovoPedido();
        p->SetID(FID);
        NovoPedidoModel()->DefinirOperacao(3).DefinirPedido(p).salvar();
    }
    // Passing FID lets the list select this order again if its filters still include it.
    TelaRestaurante::AbreTela(FPedido->GetTIPO() != 0 ? TTelaId::Pedidos : TTelaId::Orcamentos, FID);
}
