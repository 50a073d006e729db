/*
 * Runs the payments screen of one sale: it lists the payments, shows the totals and lets the
 * operator add, refund, delete or restore a payment. The constructor builds the widgets, Iniciar
 * fills the combos, and CarregaDados reads the rows and the sale summary, then hands over to
 * AtualizaTotais. The sign of Descoberto decides the mode: above zero the main button takes a
 * payment, below zero it refunds the excess, and at zero the entry fields are locked. FIDVenda
 * must be set before Iniciar, since the queries go by it. Recorded changes go through the sale
 * controller and end in a fresh CarregaDados, so the labels and the grid come from stored data.
 */
#include "pos/view.venda_pagamento.h"

#include "data/QuorCodigosVenda.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "widgets/QuorNavegador.h"
#include "data/QuorDB.h"
#include "pos/controller.venda.h"
#include "pos/model.parcela.h"
#include "pos/model.pagamento.h"
#include "pos/model.venda.h"
#include "pos/view.vendas_bandeira.h"
#include "widgets/view.vendas_comum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace VendasTela;

namespace {

// Passed to Local together with the method name and line number to mark where the sale-not-found
// warning was raised.
const QString ClasseVendaPagamentoView = QStringLiteral("TVendaPagamentoView");

// One table feeds the delegate, ArrumaGrade and AjustaLarguras, so a column changed here changes
// in all three. The names must match the fields of the model, because VALOR, MULTA, JUROS, FORMA
// and DESCR are also read by name elsewhere. ID and ID_FORMA_PAGAMENTO are read from the model too
// but have no entry here.
const QList<TColunaGrade>& Colunas()
{
    // Built on the first call and kept for the life of the program, which is what makes returning
    // a reference valid. DESCR has width 0 because its width depends on the window; the other nine
    // add up to 825, a sum FrameResize relies on.
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("DATA"), QStringLiteral("Data"), {}, 85, true},
        {QStringLiteral("HORA"), QStringLiteral("Hora"), {}, 70, true},
        {QStringLiteral("FORMA"), QStringLiteral("Forma de Pagamento"), {}, 150, false},
        {QStringLiteral("BANDEIRA"), QStringLiteral("Bandeira"), {}, 110, true},
        {QStringLiteral("PARCELA"), QStringLiteral("Parcela"), {}, 70, true},
        {QStringLiteral("DESCR"), QStringLiteral("Identificação"), {}, 0, false},
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"), 90, true},
        {QStringLiteral("MULTA"), QStringLiteral("Multa"), QStringLiteral("#,##0.00"), 80, true},
        {QStringLiteral("JUROS"), QStringLiteral("Juros"), QStringLiteral("#,##0.00"), 80, true},
        {QStringLiteral("TROCO"), QStringLiteral("Troco"), QStringLiteral("#,##0.00"), 90, true},
    };
    return colunas;
}

} // namespace

// Only builds and wires the widgets, top to bottom: header, totals, grid, entry row, footer. No
// sale data is read here, as that waits for Iniciar. Signals are connected last so that the
// initial widget state does not set off the handlers.
TVendaPagamentoView::TVendaPagamentoView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("VendaPagamentoView"));
    auto* arranjo = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout();
    LabelTitulo = Titulo(this, QStringLiteral("Pagamentos:"));
    topo->addWidget(LabelTitulo);
    auto* ids = new QVBoxLayout();
    LabelCliente = new QLabel(QStringLiteral("Cliente Nº:"), this);
    LabelCliente->setObjectName(QStringLiteral("LabelCliente"));
    LabelVenda = new QLabel(QStringLiteral("Venda Nº:"), this);
    LabelVenda->setObjectName(QStringLiteral("LabelVenda"));
    // Numa janela de 1024 de largura o cliente e o cabeçalho da venda (com o
    // estorno) quebram a linha em vez de sair cortados.
    for (QLabel* l : {LabelCliente, LabelVenda}) {
        l->setWordWrap(true);
        ids->addWidget(l);
    }
    topo->addLayout(ids, 1);
    btnCalc = Botao(this, QStringLiteral("btnCalc"), QStringLiteral("Calculadora"), QStringLiteral("C - Calculadora"),
                    [this] { btnCalcClick(); });
    btnFechar = Botao(this, QStringLiteral("btnFechar"), QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"),
                      [this] { btnFecharClick(); });
    topo->addWidget(btnCalc);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    auto* totais = new QHBoxLayout();
    LabelTotalVenda = CaixaTotal(this, totais, QStringLiteral("Total da Venda"), QStringLiteral("LabelTotalVenda"));
    LabelTotalPago = CaixaTotal(this, totais, QStringLiteral("Total Pago"), QStringLiteral("LabelTotalPago"),
                                QColor(0x00, 0x80, 0x00));
    LabelTotalRestante = CaixaTotal(this, totais, QStringLiteral("Total Restante"),
                                    QStringLiteral("LabelTotalRestante"), QColor(0x80, 0x00, 0x00));
    LabelParcelasPendetes = CaixaTotal(this, totais, QStringLiteral("Parcelas Pendentes"),
                                       QStringLiteral("LabelParcelasPendetes"), QColor(0x00, 0x00, 0x80));
    LabelTotalMultas = CaixaTotal(this, totais, QStringLiteral("Total Multas"), QStringLiteral("LabelTotalMultas"));
    LabelTotalJuros = CaixaTotal(this, totais, QStringLiteral("Total Juros"), QStringLiteral("LabelTotalJuros"));
    arranjo->addLayout(totais);

    BufDados = new QStandardItemModel(this);
    DBGridDados = Grade(this, BufDados);
    auto* delegado = new TDelegadoVendas(DBGridDados, Colunas());
    // Estornos (valor negativo) nas cores de estorno.
    delegado->CorLinha = [this](int linha) {
        // The test is strict, so a row of exactly 0,00 keeps the default colours and only negative
        // values are highlighted.
        if (Valor(BufDados, linha, QStringLiteral("VALOR")) < Currency())
            return TCoresLinha{QColor(0xF5, 0xA9, 0xA9), QColor(0x80, 0x00, 0x00)};
        return TCoresLinha{};
    };
    DBGridDados->setItemDelegate(delegado);
    arranjo->addWidget(DBGridDados, 1);

    auto* painel = new QHBoxLayout();
    auto* caixaForma = new QGroupBox(QStringLiteral("Forma de Pagamento"), this);
    auto* aForma = new QVBoxLayout(caixaForma);
    ComboBoxFormaPagamento = new QComboBox(caixaForma);
    ComboBoxFormaPagamento->setObjectName(QStringLiteral("ComboBoxFormaPagamento"));
    aForma->addWidget(ComboBoxFormaPagamento);
    painel->addWidget(caixaForma);
    auto* caixaValor = new QGroupBox(QStringLiteral("Valor"), this);
    auto* aValor = new QVBoxLayout(caixaValor);
    // Holds an always positive amount, whether it will be paid or refunded; the direction comes
    // from the sign of Descoberto, not from this text.
    EditValor = new QLineEdit(caixaValor);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    EditValor->setAlignment(Qt::AlignRight);
    aValor->addWidget(EditValor);
    painel->addWidget(caixaValor);
    auto* caixaIdent = new QGroupBox(QStringLiteral("Identificação do Pagamento"), this);
    auto* aIdent = new QVBoxLayout(caixaIdent);
    EditIdentificacaoPagamento = new QLineEdit(caixaIdent);
    EditIdentificacaoPagamento->setObjectName(QStringLiteral("EditIdentificacaoPagamento"));
    aIdent->addWidget(EditIdentificacaoPagamento);
    painel->addWidget(caixaIdent, 1);
    auto* caixaBandeira = new QGroupBox(QStringLiteral("Bandeira do Cartão"), this);
    auto* aBandeira = new QVBoxLayout(caixaBandeira);
    ComboBoxBandeiraCartao = new QComboBox(caixaBandeira);
    ComboBoxBandeiraCartao->setObjectName(QStringLiteral("ComboBoxBandeiraCartao"));
    aBandeira->addWidget(ComboBoxBandeiraCartao);
    painel->addWidget(caixaBandeira);
    btnAdicionarPagamento = Botao(this, QStringLiteral("btnAdicionarPagamento"),
                                  QStringLiteral("Ctrl + Enter - Adicionar Pagamento"),
                                  QStringLiteral("Control + Enter - Adicionar Pagamento"),
                                  [this] { btnAdicionarPagamentoClick(); });
    btnAdicionarPagamento->SetImageIndex(0);
    LabelTroco = CaixaTotal(this, painel, QStringLiteral("Troco"), QStringLiteral("LabelTroco"), QColor(0x00, 0x00, 0xFF));
    arranjo->addLayout(painel);

    auto* rodape = new QHBoxLayout();
    LabelQtdReg = new QLabel(QStringLiteral("0 pagamentos encontrados"), this);
    LabelQtdReg->setObjectName(QStringLiteral("LabelQtdReg"));
    rodape->addWidget(LabelQtdReg, 1);
    btnExcluirPagamento = Botao(this, QStringLiteral("btnExcluirPagamento"),
                                QStringLiteral("F2 - Excluir Pagamento em Foco"),
                                QStringLiteral("F2 - Excluir Pagamento em Foco"), [this] { btnExcluirPagamentoClick(); });
    btnExcluirPagamento->SetImageIndex(5);
    // Legendas inteiras: numa tela de 1024 o "Adicionar" não cabe na faixa
    // dos campos e fica aqui, ao lado do "Excluir".
    for (TBotao* b : {btnCalc, btnFechar, btnAdicionarPagamento, btnExcluirPagamento}) b->AjustaLarguraALegenda();
    rodape->addWidget(btnAdicionarPagamento);
    rodape->addWidget(btnExcluirPagamento);
    CheckBoxAtivos = new QCheckBox(QStringLiteral("Ativos"), this);
    CheckBoxAtivos->setObjectName(QStringLiteral("CheckBoxAtivos"));
    // Set before toggled is connected further down, otherwise this line would already run
    // CarregaDados while the screen is still being built.
    CheckBoxAtivos->setChecked(true);
    rodape->addWidget(CheckBoxAtivos);
    arranjo->addLayout(rodape);

    LigaTecla(EditValor, &TPadraoView::PadraoValorKeyPress);
    ::LigaSaida(EditValor, [this](QObject*) { EditValorExit(); });
    LigaSaida(EditIdentificacaoPagamento, &TPadraoView::PadraoTextoExit);
    for (QComboBox* c : {ComboBoxFormaPagamento, ComboBoxBandeiraCartao}) {
        LigaEntrada(c, &TPadraoView::PadraoComboBoxEnter);
        LigaTecla(c, &TPadraoView::PadraoComboBoxKeyPress);
    }
    // The new index is ignored: the handler reads the combo itself, so it can also be called
    // directly, as Iniciar and AtualizaTotais do.
    connect(ComboBoxFormaPagamento, &QComboBox::currentIndexChanged, this, [this] { ComboBoxFormaPagamentoChange(); });
    connect(CheckBoxAtivos, &QCheckBox::toggled, this, [this] { CheckBoxAtivosChange(); });
    // Must stay last. A resize may reach FrameResize at other moments, and this flag tells it that
    // the grid exists and may be measured.
    FIniciado = true;
}

TVendaPagamentoView::~TVendaPagamentoView() = default;

// Call after SetID. The combos are filled before CarregaDados because AtualizaTotais looks at the
// chosen payment form to decide on the card brand.
void TVendaPagamentoView::Iniciar()
{
    {
        // The inner block destroys this object before CarregaDados starts its own queries through
        // the models.
        TQuorDB db;
        PoeNoCombo(ComboBoxFormaPagamento, db.CarregaComboBoxFormaPagamento(1));
        PoeNoCombo(ComboBoxBandeiraCartao, db.CarregaComboBoxBandeiraCartao());
    }
    // Called explicitly because any index change raised while the payment forms were being loaded
    // came before the card brands were in their combo.
    ComboBoxFormaPagamentoChange();
    LabelTroco->setText(QStringLiteral("R$ 0,00"));
    CarregaDados();
    FrameResize();
}

// Rereads everything from the database and is the common way back after a recorded, refused or
// outdated operation. It resets the value field and the change label, so callers that want to show
// something there must do it afterwards.
void TVendaPagamentoView::CarregaDados()
{
    // Lives until the function returns, so it covers the early exit as well as the normal one.
    TPinturaSuspensa pintura(DBGridDados);

    // The state of the Ativos box selects which rows are listed; the totals taken from the grid
    // later follow the same selection.
    NovoPagamentoModel()->get(*BufDados, FIDVenda, CheckBoxAtivos->isChecked());
    ArrumaGrade(DBGridDados, BufDados, Colunas());
    QtdRegistros = BufDados->rowCount();

    std::shared_ptr<ICliente> cliente;
    // Fills the customer and both totals in one call. When the sale is not found, the user is
    // warned and the screen closes through the button, before any label is updated with leftover
    // figures.
    if (!NovoVendaModel()->resumo(FIDVenda, cliente, TotalVenda, TotalPago)) {
        Tools->Aviso(Local(ClasseVendaPagamentoView, QStringLiteral("CarregaDados"), __LINE__), QStringLiteral("Venda não encontrada!"));
        btnFechar->Click();
        return;
    }
    // A venda estornada diz isso no cabeçalho, com quanto voltou ao cliente.
    TEstornoDaVenda estorno;
    NovoVendaModel()->dadosEstorno(FIDVenda, estorno);
    LabelVenda->setText(CabecalhoDaVenda(FIDVenda, estorno));
    // Kept in a field because AtualizaTotais needs the returned amount to work out what remains.
    Devolvida = estorno.Devolvida;
    // A sale may come without a customer; it is then shown with number 0 and an empty name, and
    // that 0 is what the credit check receives.
    IDCliente = cliente ? cliente->GetID() : 0;
    LabelCliente->setText(QStringLiteral("Cliente: Nº %1 - %2").arg(IDCliente).arg(cliente ? cliente->GetNOME_DOCUMENTO() : QString()));
    AtualizaTotais();
    // With no rows there is nothing to delete or restore, and btnExcluirPagamentoClick tests this
    // same state.
    btnExcluirPagamento->setEnabled(QtdRegistros > 0);
    PosicionaLinha(DBGridDados, 0);
    FrameResize();
}

// Expects CarregaDados to have just set TotalVenda, TotalPago, Devolvida and QtdRegistros. Fines
// and interest are summed from the listed rows, whereas the uncovered amount is asked of the
// model. The result then decides which fields and which button caption are active.
void TVendaPagamentoView::AtualizaTotais()
{
    const Currency multas = Soma(BufDados, QStringLiteral("MULTA"));
    const Currency juros = Soma(BufDados, QStringLiteral("JUROS"));
    // Positive means an amount still to be paid, negative means the customer paid too much, zero
    // means nothing to do. EditValorExit and btnAdicionarPagamentoClick use this stored copy.
    Descoberto = NovoVendaModel()->descoberto(FIDVenda, false);

    LabelTotalVenda->setText(Dinheiro(TotalVenda));
    LabelTotalPago->setText(Dinheiro(TotalPago));
    TEstornoDaVenda estorno;
    // RestanteDaVenda takes the whole structure, so one is rebuilt with just the returned amount;
    // the other members keep their defaults.
    estorno.Devolvida = Devolvida;
    // Clamped at zero, so an overpaid sale shows R$ 0,00 remaining instead of a negative figure.
    LabelTotalRestante->setText(Dinheiro(std::max(RestanteDaVenda(TotalVenda, TotalPago, estorno), Currency())));
    LabelParcelasPendetes->setText(Dinheiro(NovoParcelaModel()->totalRestante(FIDVenda)));
    LabelTotalMultas->setText(Dinheiro(multas));
    LabelTotalJuros->setText(Dinheiro(juros));
    LabelQtdReg->setText(QStringLiteral("%1 pagamentos encontrados").arg(QtdRegistros));
    // Suggests the full amount without its sign: with Descoberto at -30 the field shows 30 and the
    // button below turns into the refund.
    EditValor->setText(ValorCaixa(Descoberto < Currency() ? -Descoberto : Descoberto));
    LabelTroco->setText(QStringLiteral("R$ 0,00"));

    // Zero falls on the payment side, so a settled sale shows the usual caption, only disabled.
    if (Descoberto >= Currency()) {
        btnAdicionarPagamento->SetCaption(QStringLiteral("Ctrl + Enter - Adicionar Pagamento"));
        btnAdicionarPagamento->setToolTip(QStringLiteral("Ctrl + Enter - Adicionar Pagamento"));
        btnAdicionarPagamento->SetImageIndex(0);
    } else {
        btnAdicionarPagamento->SetCaption(QStringLiteral("Ctrl + Enter - Estornar Diferença"));
        btnAdicionarPagamento->setToolTip(QStringLiteral("Ctrl + Enter - Estorna ao cliente o valor pago a maior"));
        btnAdicionarPagamento->SetImageIndex(17);
    }
    const bool algo = !Descoberto.EhZero();
    EditValor->setEnabled(algo);
    btnAdicionarPagamento->setEnabled(algo);
    ComboBoxFormaPagamento->setEnabled(algo);
    // Stricter than the other fields: a refund sends a justification and no identification, so
    // this one opens only when there is something to pay.
    EditIdentificacaoPagamento->setEnabled(Descoberto > Currency());
    // With an amount pending, the payment form decides whether the brand applies. Otherwise the
    // brand is switched off directly, since asking the form could enable it again.
    if (algo)
        ComboBoxFormaPagamentoChange();
    else
        ComboBoxBandeiraCartao->setEnabled(false);
}

void TVendaPagamentoView::ComboBoxFormaPagamentoChange()
{
    AjustaBandeira(ComboBoxFormaPagamento, ComboBoxBandeiraCartao);
}

// Previews the change while the operator fills in the payment. It compares with the stored
// Descoberto, and the real change is worked out again on confirmation.
void TVendaPagamentoView::EditValorExit()
{
    Currency troco;
    const Currency valor = LeValor(EditValor->text());
    // Only cash on a sale with an open amount gives change. With 37,50 uncovered and 50,00 typed
    // the result is 12,50; with 30,00 typed the difference is negative and is held at zero.
    if (Descoberto > Currency() && IDCombo(ComboBoxFormaPagamento) == FormasPagamento::Dinheiro)
        troco = std::max(valor - Descoberto, Currency());
    EditValor->setText(valor.ParaTextoBR(2, false));
    LabelTroco->setText(Dinheiro(troco));
}

// Checks run from cheapest to most binding: typed value, current uncovered amount, change rule,
// open cash register, user confirmation and finally the write. Any refusal before the write leaves
// nothing recorded.
void TVendaPagamentoView::btnAdicionarPagamentoClick()
{
    // The method can be called without a click, so the disabled state, which AtualizaTotais sets
    // when nothing is uncovered, has to be respected here too.
    if (!btnAdicionarPagamento->isEnabled()) return;
    // The stored sign only chooses the path; each path reads the uncovered amount again before
    // acting on it.
    if (Descoberto < Currency()) {
        EstornarDiferenca();
        return;
    }
    const QString titulo = QStringLiteral("Adicionar Pagamento");
    // Rounded to cents before the comparison, so a fraction such as 0,004 becomes zero and is
    // refused.
    const Currency valor = LeValor(EditValor->text()).ArredondaPar(2);
    if (valor <= Currency()) {
        Tools->Aviso(titulo, QStringLiteral("Informe um valor de pagamento maior que zero."));
        EditValor->setFocus();
        return;
    }
    // A fresh reading, because the figure on the screen may have aged since the last load. This
    // local value, not the field, is used from here to the write.
    const Currency descoberto = NovoVendaModel()->descoberto(FIDVenda, false);
    if (descoberto <= Currency()) {
        Tools->Aviso(titulo, QStringLiteral("A venda não possui valor descoberto a pagar.\r\n"
                                            "O que falta está vinculado a parcelas — receba pela tela de Parcelas."));
        CarregaDados();
        return;
    }
    const int forma = IDCombo(ComboBoxFormaPagamento);
    Currency quantia = valor;
    Currency troco;
    // Overpayment is accepted in cash alone. With 80 uncovered and 100 handed over, quantia
    // becomes 80 and troco 20, so the sale is never credited with more than it lacks; another
    // payment form with the same 100 is refused.
    if (valor > descoberto) {
        if (forma != FormasPagamento::Dinheiro) {
            Tools->Aviso(titulo, QStringLiteral("O valor informado (R$ ") + valor.ParaTextoBR() +
                                     QStringLiteral(") excede o valor descoberto da venda (R$ ") +
                                     descoberto.ParaTextoBR() +
                                     QStringLiteral(").\r\nO que falta além disso está em parcelas (receba pela tela "
                                                    "de Parcelas).\r\nSomente DINHEIRO permite troco."));
            EditValor->setFocus();
            return;
        }
        quantia = descoberto;
        troco = valor - descoberto;
    }
    // Sem caixa aberto no terminal não há onde lançar: dito antes da pergunta.
    if (!NovoVendaController()->PodeLancarNoCaixa(titulo, QStringLiteral("registrar"))) return;
    // The question shows the amount handed over, change included, and not the smaller quantia that
    // goes to the sale.
    if (!Tools->Confirma(titulo, QStringLiteral("Confirma o pagamento de R$ %1 (%2) na Venda Nº %3?")
                                     .arg(valor.ParaTextoBR(), ComboBoxFormaPagamento->currentText())
                                     .arg(FIDVenda)))
        return;
    QString ident = EditIdentificacaoPagamento->text().trimmed();
    // An identification left blank, or holding only spaces, is replaced by the name of the payment
    // form.
    if (ident.isEmpty()) ident = ComboBoxFormaPagamento->currentText();
    // O que falta foi lido aqui: outra estação que pague a mesma venda nesse
    // meio faz o pagamento ser recusado, com nada gravado.
    if (!NovoVendaController()->AdicionarPagamento(FIDVenda, forma, IDCombo(ComboBoxBandeiraCartao), quantia, troco,
                                                   ident, descoberto)) {
        CarregaDados();
        return;
    }
    EditIdentificacaoPagamento->clear();
    CarregaDados();
    // Has to follow CarregaDados, which sets this label back to R$ 0,00.
    LabelTroco->setText(Dinheiro(troco));
    QString msg = QStringLiteral("Pagamento registrado!");
    if (troco > Currency()) msg += QStringLiteral("\r\nTroco: ") + Dinheiro(troco);
    Tools->Sucesso(msg);
}

// Reached only from btnAdicionarPagamentoClick when the customer has paid too much. It follows the
// same sequence as a payment, with a mandatory step more: the justification is asked after the
// confirmation, and giving up on it ends the refund with nothing recorded.
void TVendaPagamentoView::EstornarDiferenca()
{
    const QString titulo = QStringLiteral("Estornar Diferença");
    const Currency valor = LeValor(EditValor->text()).ArredondaPar(2);
    if (valor <= Currency()) {
        Tools->Aviso(titulo, QStringLiteral("Informe um valor de estorno maior que zero."));
        EditValor->setFocus();
        return;
    }
    // The sign is inverted so the rest can compare positive amounts: an uncovered amount of -30
    // becomes 30 available to refund.
    const Currency pagoAMaior = -NovoVendaModel()->descoberto(FIDVenda, false);
    if (pagoAMaior <= Currency()) {
        Tools->Aviso(titulo, QStringLiteral("A venda não possui pagamento a maior para estornar."));
        CarregaDados();
        return;
    }
    // A smaller amount is accepted, so the difference may be returned in parts: out of 30, a
    // refund of 20 goes ahead and one of 40 is refused.
    if (valor > pagoAMaior) {
        Tools->Aviso(titulo, QStringLiteral("O valor do estorno (R$ ") + valor.ParaTextoBR() +
                                 QStringLiteral(") excede o pago a maior (R$ ") + pagoAMaior.ParaTextoBR() +
                                 QStringLiteral(")."));
        EditValor->setFocus();
        return;
    }
    if (!NovoVendaController()->PodeLancarNoCaixa(titulo, QStringLiteral("estornar"))) return;
    if (!Tools->Confirma(titulo, QStringLiteral("Confirma o ESTORNO de R$ %1 (%2) ao cliente na Venda Nº %3?")
                                     .arg(valor.ParaTextoBR(), ComboBoxFormaPagamento->currentText())
                                     .arg(FIDVenda)))
        return;
    QString justificativa;
    if (!Tools->InputTexto(QStringLiteral("Justificativa do Estorno"), justificativa, true, false, false)) return;
    if (!NovoVendaController()->EstornarPagamento(FIDVenda, IDCombo(ComboBoxFormaPagamento),
                                                  IDCombo(ComboBoxBandeiraCartao), valor, justificativa)) {
        CarregaDados();
        return;
    }
    CarregaDados();
    Tools->Sucesso(QStringLiteral("Estorno registrado!"));
}

// One button serves two opposite actions. The row data is copied before the dialogs open, and the
// checks come before the questions so the user does not type a justification for something that
// would be refused.
void TVendaPagamentoView::btnExcluirPagamentoClick()
{
    if (!btnExcluirPagamento->isEnabled() || BufDados->rowCount() == 0) return;
    // The Ativos box defines the action: checked, the grid lists active payments and the button
    // deletes; unchecked, it restores.
    const bool excluir = CheckBoxAtivos->isChecked();
    const QString titulo = excluir ? QStringLiteral("Excluir Pagamento") : QStringLiteral("Restaurar Pagamento");
    const int linha = LinhaAtual(DBGridDados);
    const int id = Inteiro(BufDados, linha, QStringLiteral("ID"));
    const QString descr = Texto(BufDados, linha, QStringLiteral("DESCR"));
    const Currency valor = Valor(BufDados, linha, QStringLiteral("VALOR"));
    // This row marks a consigned sale instead of money received, so neither deletion nor
    // restoration applies to it.
    if (Inteiro(BufDados, linha, QStringLiteral("ID_FORMA_PAGAMENTO")) == FormasPagamento::SemPagamento) {
        Tools->Aviso(titulo, QStringLiteral("O registro em foco é o marcador de venda consignada e não pode ser "
                                            "alterado por aqui."));
        return;
    }
    // A nota em vigor e o caixa fechado recusam antes de perguntar qualquer
    // coisa ao usuário; a gravação confere de novo.
    auto controle = NovoVendaController();
    if (!controle->PodeExcluirRestaurarPagamento(id, FIDVenda, excluir, descr)) return;
    if (!Tools->Confirma(titulo, QStringLiteral("Confirma %1 do pagamento %2 - %3 (Venda Nº %4) no valor de R$ %5?")
                                     .arg(excluir ? QStringLiteral("a EXCLUSÃO") : QStringLiteral("a RESTAURAÇÃO"),
                                          Texto(BufDados, linha, QStringLiteral("FORMA")), descr)
                                     .arg(FIDVenda)
                                     .arg(valor.ParaTextoBR())))
        return;
    QString justificativa;
    if (!Tools->InputTexto(excluir ? QStringLiteral("Justificativa da Exclusão")
                                   : QStringLiteral("Justificativa da Restauração"),
                           justificativa, true, false, false))
        return;
    // Deleting a payment raises what the customer owes by its value, hence the credit check.
    // Restoring lowers the debt and skips it.
    if (excluir && !controle->VerificaCredito(IDCliente, titulo, valor)) return;
    if (!controle->ExcluirRestaurarPagamento(id, FIDVenda, excluir, descr, valor, justificativa)) return;
    CarregaDados();
    Tools->Sucesso(excluir ? QStringLiteral("Pagamento excluído!") : QStringLiteral("Pagamento restaurado!"));
}

void TVendaPagamentoView::CheckBoxAtivosChange()
{
    // The caption changes together with the list, because the same button now does the opposite
    // action on the rows about to be loaded.
    LegendaExcluir(btnExcluirPagamento, CheckBoxAtivos->isChecked(), QStringLiteral("F2 - Excluir Pagamento em Foco"),
                   QStringLiteral("F2 - Excluir Pagamento em Foco"), QStringLiteral("F2 - Restaurar Pagamento em Foco"),
                   QStringLiteral("F2 - Restaurar Pagamento em Foco"));
    CarregaDados();
}

void TVendaPagamentoView::btnCalcClick()
{
    // C is the calculator shortcut, but in the identification field it is an ordinary letter and
    // must not open the calculator in the middle of typing.
    if (EditIdentificacaoPagamento->hasFocus()) return;
    Tools->Calculadora();
}

void TVendaPagamentoView::btnFecharClick()
{
    // Goes back to the sales list; without a navigator the click does nothing.
    if (INavegador* nav = Navegador()) nav->AbreTela(TTelaId::Vendas);
}

void TVendaPagamentoView::resizeEvent(QResizeEvent* evento)
{
    // The base class handles the event first, and the column widths are then fitted to the grid.
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

void TVendaPagamentoView::FrameResize()
{
    if (!FIniciado) return;
    // The 848 covers the 825 pixels of the other columns plus 23 of slack, and the rest goes to
    // the flexible column. A viewport of 1100 gives 252; one of 900 would give 52, so the minimum
    // of 100 applies. Changing a width in Colunas calls for adjusting this number.
    AjustaLarguras(DBGridDados, Colunas(), std::max(DBGridDados->viewport()->width() - 848, 100));
}
