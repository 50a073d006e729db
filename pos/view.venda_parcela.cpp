/*
 * Screen for the instalments of one sale, or of all sales of its customer: it lists them, adds
 * fine and interest to overdue ones, receives payment for the marked rows, deletes or restores an
 * instalment, creates new ones and prints the payment booklet. BufDados is the shared state:
 * CarregaDados fills it from the models, CalculaAcrescimo writes the surcharge columns, and
 * AtualizaTotais derives the selection, the labels and the enabled buttons. They must run in that
 * order, since each reads what the one before wrote. Iniciar needs FIDVenda set beforehand.
 * Changes to the database go through the sale controller, and on success the data is loaded again.
 */
#include "pos/view.venda_parcela.h"

#include "data/QuorCodigosVenda.h"
#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "widgets/QuorRelatorio.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "widgets/QuorNavegador.h"
#include "data/QuorDB.h"
#include "pos/controller.cupom.h"
#include "pos/controller.venda.h"
#include "pos/model.parcela.h"
#include "pos/model.venda.h"
#include "pos/view.vendas_bandeira.h"
#include "pos/model.pos_comum.h"
#include "widgets/view.vendas_comum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

using namespace VendasTela;

namespace {

const QString ClasseVendaParcelaView = QStringLiteral("TVendaParcelaView");

// The list is built on the first call and then shared by the delegate, ArrumaGrade and
// AjustaLarguras, so titles, masks and widths agree. Other methods find cells by these same names,
// so renaming one here means renaming it there. DESCR has width 0 because FrameResize gives it the
// space that is left over.
const QList<TColunaGrade>& Colunas()
{
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("SEL"), QStringLiteral("X"), {}, 30, true},
        {QStringLiteral("ID_VENDA"), QStringLiteral("Venda"), {}, 60, true},
        {QStringLiteral("DATA"), QStringLiteral("Data"), {}, 85, true},
        {QStringLiteral("DESCR"), QStringLiteral("Parcela"), {}, 0, true},
        {QStringLiteral("VENCIMENTO"), QStringLiteral("Vencimento"), {}, 85, true},
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"), 90, true},
        {QStringLiteral("PAGO"), QStringLiteral("Pago"), QStringLiteral("#,##0.00"), 90, true},
        {QStringLiteral("RESTANTE"), QStringLiteral("Restante"), QStringLiteral("#,##0.00"), 90, true},
        {QStringLiteral("ATRASO"), QStringLiteral("Atraso"), {}, 55, true},
        {QStringLiteral("MULTA"), QStringLiteral("Multa"), QStringLiteral("#,##0.00"), 80, true},
        {QStringLiteral("JUROS"), QStringLiteral("Juros"), QStringLiteral("#,##0.00"), 80, true},
        {QStringLiteral("TOTAL"), QStringLiteral("Total"), QStringLiteral("#,##0.00"), 100, true},
    };
    return colunas;
}

// Valor em texto para a célula (como o modelo entrega: ponto decimal).
QVariant Celula4(Currency v)
{
    // Four places are kept, so 2.5 is stored as 2.5000. The #,##0.00 mask of the columns shows
    // two, while sums over the cells still work with the stored text.
    return v.ParaTextoFixo(4);
}

} // namespace

// Builds the controls first and connects the signals last, so the initial states set on the way do
// not trigger handlers. No sale data is read here; that waits for Iniciar.
TVendaParcelaView::TVendaParcelaView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("VendaParcelaView"));
    auto* arranjo = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout();
    LabelTitulo = Titulo(this, QStringLiteral("Parcelas:"));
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
    CheckBoxTodasVendas = new QCheckBox(QStringLiteral("Todas Vendas"), this);
    CheckBoxTodasVendas->setObjectName(QStringLiteral("CheckBoxTodasVendas"));
    CheckBoxPendentes = new QCheckBox(QStringLiteral("Mostrar Apenas Pendentes"), this);
    CheckBoxPendentes->setObjectName(QStringLiteral("CheckBoxPendentes"));
    // Set before toggled is connected further down, so it does not start a load while no sale has
    // been chosen.
    CheckBoxPendentes->setChecked(true);
    CheckBoxAtivos = new QCheckBox(QStringLiteral("Ativas"), this);
    CheckBoxAtivos->setObjectName(QStringLiteral("CheckBoxAtivos"));
    CheckBoxAtivos->setChecked(true);
    topo->addWidget(CheckBoxTodasVendas);
    topo->addWidget(CheckBoxPendentes);
    topo->addWidget(CheckBoxAtivos);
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
    LabelTotalParcelas = CaixaTotal(this, totais, QStringLiteral("Total das Parcelas"),
                                    QStringLiteral("LabelTotalParcelas"), QColor(0x00, 0x00, 0x80));
    LabelValorSemParcela = CaixaTotal(this, totais, QStringLiteral("Valor Sem Parcela"),
                                      QStringLiteral("LabelValorSemParcela"), QColor(0xFF, 0x00, 0x00));
    LabelTotalSelecionado = CaixaTotal(this, totais, QStringLiteral("Total Selecionado"),
                                       QStringLiteral("LabelTotalSelecionado"), QColor(0x00, 0xFF, 0x00));
    LabelMultaJuros = CaixaTotal(this, totais, QStringLiteral("Multa + Juros"), QStringLiteral("LabelMultaJuros"));
    arranjo->addLayout(totais);

    BufDados = new QStandardItemModel(this);
    DBGridDados = Grade(this, BufDados);
    auto* delegado = new TDelegadoVendas(DBGridDados, Colunas());
    // The order of the tests sets the priority: settled is green, overdue is red, partly paid is
    // amber, and the rest keep the default colours. A row with 40,00 paid, 60,00 open and 5 days
    // of delay therefore shows as overdue, not as partly paid.
    delegado->CorLinha = [this](int linha) {
        if (Valor(BufDados, linha, QStringLiteral("RESTANTE")) <= Currency())
            return TCoresLinha{QColor(0xEF, 0xFB, 0xEF), QColor(0x00, 0x80, 0x00)};
        // ATRASO is filled by CalculaAcrescimo even when no surcharge is charged, so overdue rows
        // stay red with the check box off.
        if (Inteiro(BufDados, linha, QStringLiteral("ATRASO")) > 0)
            return TCoresLinha{QColor(0xF5, 0xA9, 0xA9), QColor(0x80, 0x00, 0x00)};
        if (Valor(BufDados, linha, QStringLiteral("PAGO")) > Currency())
            return TCoresLinha{QColor(0xF5, 0xE9, 0xA9), QColor(0xC0, 0x60, 0x00)};
        return TCoresLinha{};
    };
    DBGridDados->setItemDelegate(delegado);
    arranjo->addWidget(DBGridDados, 1);
    // A click toggles the mark in the X column alone; a click on another cell leaves the selection
    // for payment untouched. The column is looked up by name, so its position in the grid may
    // change.
    connect(DBGridDados, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && i.column() == Coluna(BufDados, QStringLiteral("SEL"))) MarcaLinha(i.row());
    });

    // O acréscimo e o recebimento um embaixo do outro: lado a lado não cabem
    // numa tela de 1024 pontos.
    auto* paineis = new QVBoxLayout();
    auto* acrescimo = new QGroupBox(QStringLiteral("Acréscimo"), this);
    auto* aAcr = new QHBoxLayout(acrescimo);
    CheckBoxCobrarAcrescimo = new QCheckBox(QStringLiteral("Cobrar Acréscimo"), acrescimo);
    CheckBoxCobrarAcrescimo->setObjectName(QStringLiteral("CheckBoxCobrarAcrescimo"));
    aAcr->addWidget(CheckBoxCobrarAcrescimo);
    aAcr->addWidget(new QLabel(QStringLiteral("Data do Cálculo"), acrescimo));
    dtpDataCalculo = new QDateEdit(acrescimo);
    dtpDataCalculo->setObjectName(QStringLiteral("dtpDataCalculo"));
    dtpDataCalculo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpDataCalculo->setCalendarPopup(true);
    aAcr->addWidget(dtpDataCalculo);
    aAcr->addWidget(new QLabel(QStringLiteral("Multa R$"), acrescimo));
    EditMulta = new QLineEdit(acrescimo);
    EditMulta->setObjectName(QStringLiteral("EditMulta"));
    aAcr->addWidget(EditMulta);
    aAcr->addWidget(new QLabel(QStringLiteral("Juros %"), acrescimo));
    EditJuros = new QLineEdit(acrescimo);
    EditJuros->setObjectName(QStringLiteral("EditJuros"));
    aAcr->addWidget(EditJuros);
    btnRecalcular = Botao(acrescimo, QStringLiteral("btnRecalcular"), QStringLiteral("F1 - Recalcular"),
                          QStringLiteral("F1 - Recalcular as parcelas com ou sem juros e multa"),
                          [this] { btnRecalcularClick(); });
    aAcr->addWidget(btnRecalcular);
    aAcr->addStretch(1);
    paineis->addWidget(acrescimo);

    auto* recebe = new QGroupBox(QStringLiteral("Recebimento"), this);
    // Os campos numa linha; o botão de receber, de legenda comprida, embaixo.
    auto* colunaRec = new QVBoxLayout(recebe);
    auto* aRec = new QHBoxLayout();
    colunaRec->addLayout(aRec);
    auto rotulado = [&](const QString& rotulo, QWidget* w) {
        auto* v = new QVBoxLayout();
        v->addWidget(new QLabel(rotulo, recebe));
        v->addWidget(w);
        aRec->addLayout(v);
    };
    ComboBoxFormaPagamento = new QComboBox(recebe);
    ComboBoxFormaPagamento->setObjectName(QStringLiteral("ComboBoxFormaPagamento"));
    rotulado(QStringLiteral("Forma de Pagamento"), ComboBoxFormaPagamento);
    EditValor = new QLineEdit(recebe);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    EditValor->setAlignment(Qt::AlignRight);
    rotulado(QStringLiteral("Valor"), EditValor);
    EditIdentificacaoPagamento = new QLineEdit(recebe);
    EditIdentificacaoPagamento->setObjectName(QStringLiteral("EditIdentificacaoPagamento"));
    rotulado(QStringLiteral("Identificação do Pagamento"), EditIdentificacaoPagamento);
    ComboBoxBandeiraCartao = new QComboBox(recebe);
    ComboBoxBandeiraCartao->setObjectName(QStringLiteral("ComboBoxBandeiraCartao"));
    rotulado(QStringLiteral("Bandeira do Cartão"), ComboBoxBandeiraCartao);
    btnReceberParcelasSelecionadas =
        Botao(recebe, QStringLiteral("btnReceberParcelasSelecionadas"),
              QStringLiteral("Ctrl + Enter - Receber Parcelas Selecionadas"),
              QStringLiteral("Ctrl + Enter - Receber Parcelas Selecionadas"),
              [this] { btnReceberParcelasSelecionadasClick(); });
    LabelTroco = CaixaTotal(recebe, aRec, QStringLiteral("Troco"), QStringLiteral("LabelTroco"), QColor(0x00, 0x00, 0xFF));
    auto* linhaReceber = new QHBoxLayout();
    linhaReceber->addStretch(1);
    linhaReceber->addWidget(btnReceberParcelasSelecionadas);
    colunaRec->addLayout(linhaReceber);
    paineis->addWidget(recebe);
    arranjo->addLayout(paineis);

    auto* rodape = new QHBoxLayout();
    btnExcluirParcela = Botao(this, QStringLiteral("btnExcluirParcela"), QStringLiteral("F2 - Excluir Parcela em Foco"),
                              QStringLiteral("F2 - Excluir Parcela em foco (Parcela única)"),
                              [this] { btnExcluirParcelaClick(); });
    btnExcluirParcela->SetImageIndex(5);
    btnCriarParcelas = Botao(this, QStringLiteral("btnCriarParcelas"), QStringLiteral("F3 - Criar Novas Parcelas"),
                             QStringLiteral("F3 - Criar novas parcelas referente ao valor sem parcelas"),
                             [this] { btnCriarParcelasClick(); });
    btnGerarCarne = Botao(this, QStringLiteral("btnGerarCarne"), QStringLiteral("F4 - Gerar Carnê"),
                          QStringLiteral("F4 - Gerar Carnê das parcelas em aberto da venda selecionada"),
                          [this] { btnGerarCarneClick(); });
    LabelQtdReg = new QLabel(QStringLiteral("0 parcelas encontradas"), this);
    LabelQtdReg->setObjectName(QStringLiteral("LabelQtdReg"));
    LabelQtdSelecionadas = new QLabel(QStringLiteral("0 parcelas selecionadas"), this);
    LabelQtdSelecionadas->setObjectName(QStringLiteral("LabelQtdSelecionadas"));
    rodape->addWidget(btnExcluirParcela);
    rodape->addWidget(btnCriarParcelas);
    rodape->addWidget(btnGerarCarne);
    rodape->addStretch(1);
    rodape->addWidget(LabelQtdReg);
    rodape->addWidget(LabelQtdSelecionadas);
    arranjo->addLayout(rodape);
    // Cada legenda inteira (a tecla de atalho à vista).
    for (TBotao* b : findChildren<TBotao*>()) b->AjustaLarguraALegenda();

    LigaTecla(EditValor, &TPadraoView::PadraoValorKeyPress);
    ::LigaSaida(EditValor, [this](QObject*) { EditValorExit(); });
    // Leaving these two fields is not tied to CalculaAcrescimo here. A new fine, rate or
    // calculation date is picked up by the recalculate button, by toggling the surcharge box or by
    // the next load.
    for (QLineEdit* e : {EditMulta, EditJuros}) {
        LigaTecla(e, &TPadraoView::PadraoValorKeyPress);
        LigaSaida(e, &TPadraoView::PadraoValorExit);
    }
    LigaSaida(EditIdentificacaoPagamento, &TPadraoView::PadraoTextoExit);
    for (QComboBox* c : {ComboBoxFormaPagamento, ComboBoxBandeiraCartao}) {
        LigaEntrada(c, &TPadraoView::PadraoComboBoxEnter);
        LigaTecla(c, &TPadraoView::PadraoComboBoxKeyPress);
    }
    connect(ComboBoxFormaPagamento, &QComboBox::currentIndexChanged, this, [this] { ComboBoxFormaPagamentoChange(); });
    connect(CheckBoxTodasVendas, &QCheckBox::toggled, this, [this] { CheckBoxTodasVendasChange(); });
    // Shares the handler of CheckBoxTodasVendas, because both filters are read inside CarregaDados
    // and need nothing more than a reload.
    connect(CheckBoxPendentes, &QCheckBox::toggled, this, [this] { CheckBoxTodasVendasChange(); });
    connect(CheckBoxAtivos, &QCheckBox::toggled, this, [this] { CheckBoxAtivosChange(); });
    connect(CheckBoxCobrarAcrescimo, &QCheckBox::toggled, this, [this] { CheckBoxCobrarAcrescimoChange(); });
    // From here on FrameResize may touch the grid; before this point DBGridDados might not exist
    // yet.
    FIniciado = true;
}

// The widgets and BufDados were created under this view as parent, so Qt destroys them along with
// it.
TVendaParcelaView::~TVendaParcelaView() = default;

// Prepares the screen for the sale in FIDVenda: defaults from the configuration, combo contents,
// then the first load. It can run again for another sale, but it leaves the three filter check
// boxes as they stand.
void TVendaParcelaView::Iniciar()
{
    // While this is true, the handlers of the payment method and of the surcharge box return at
    // once. Without it, filling the combo or setting the box would recalculate and refresh totals
    // from data not yet loaded for this sale.
    FCarregando = true;
    dtpDataCalculo->setDate(PosComum::HojeDoCaixa());
    EditMulta->setText(Config->GetMultaPadrao().ParaTextoBR(2, false));
    EditJuros->setText(Config->GetJurosPadrao().ParaTextoBR(2, false));
    const bool cobra = Config->GetCobrarAcrescimoPadrao();
    CheckBoxCobrarAcrescimo->setChecked(cobra);
    // The toggle handler is muted at this point, so the enabled state of the surcharge fields has
    // to be set by hand to match the box.
    for (QWidget* w : {static_cast<QWidget*>(dtpDataCalculo), static_cast<QWidget*>(EditMulta),
                       static_cast<QWidget*>(EditJuros), static_cast<QWidget*>(btnRecalcular)})
        w->setEnabled(cobra);
    {
        TQuorDB db;
        PoeNoCombo(ComboBoxFormaPagamento, db.CarregaComboBoxFormaPagamento(1));
        PoeNoCombo(ComboBoxBandeiraCartao, db.CarregaComboBoxBandeiraCartao());
    }
    FCarregando = false;
    // The index change caused by filling the combo was ignored above, so the card brand field is
    // adjusted now for the method that ended up selected.
    ComboBoxFormaPagamentoChange();
    LabelTroco->setText(QStringLiteral("R$ 0,00"));
    CarregaDados();
    FrameResize();
}

// Reads everything again from the models and rebuilds the view. It is called at the start, when a
// filter changes and after each successful operation, so a value typed in EditValor is replaced by
// the new selected total.
void TVendaParcelaView::CarregaDados()
{
    TPinturaSuspensa pintura(DBGridDados);

    const bool todas = CheckBoxTodasVendas->isChecked();
    const bool ativas = CheckBoxAtivos->isChecked();
    auto parcelas = NovoParcelaModel();
    parcelas->get(*BufDados, FIDVenda, todas, ativas, CheckBoxPendentes->isChecked());
    ArrumaGrade(DBGridDados, BufDados, Colunas());
    QtdRegistros = BufDados->rowCount();
    // The pending filter is not passed here, unlike in the call that fills the grid. The total
    // therefore does not change when settled instalments are hidden from the list.
    TotalParcelas = NovoParcelaModel()->total(FIDVenda, todas, ativas);
    auto vendas = NovoVendaModel();
    ValorSemParcela = vendas->descoberto(FIDVenda, todas);

    std::shared_ptr<ICliente> cliente;
    // Runs in both modes: it proves that the sale exists and yields the customer that the
    // all-sales mode needs. If the sale is missing, the user is warned and the screen closes
    // before surcharges and totals are worked out.
    if (!NovoVendaModel()->resumo(FIDVenda, cliente, TotalVenda, TotalPago)) {
        Tools->Aviso(Local(ClasseVendaParcelaView, QStringLiteral("CarregaDados"), __LINE__), QStringLiteral("Venda não encontrada!"));
        btnFechar->Click();
        return;
    }
    // A sale may come without a customer; number 0 and an empty name are then used.
    const int idCliente = cliente ? cliente->GetID() : 0;
    if (todas) {
        // A return concerns a single sale, so a flag left from the previous load must not affect
        // the remaining amount of several sales together.
        Devolvida = false;
        // Replaces the totals of the single sale read by resumo with those of the whole customer.
        NovoVendaModel()->resumoCliente(idCliente, TotalVenda, TotalPago);
        // The set drops repeats and sorts: rows of sales 12, 7 and 12 give "7, 12". Only sales
        // with a row in the filtered grid are listed, and a dash appears when there are none.
        std::set<int> numeros;
        for (int l = 0; l < BufDados->rowCount(); ++l) numeros.insert(Inteiro(BufDados, l, QStringLiteral("ID_VENDA")));
        QStringList lista;
        for (int n : numeros) lista << QString::number(n);
        LabelVenda->setText(QStringLiteral("Vendas: Nº ") + (lista.isEmpty() ? QStringLiteral("—") : lista.join(QStringLiteral(", "))));
    } else {
        // A venda estornada diz isso no cabeçalho, com quanto voltou ao cliente.
        TEstornoDaVenda estorno;
        NovoVendaModel()->dadosEstorno(FIDVenda, estorno);
        LabelVenda->setText(CabecalhoDaVenda(FIDVenda, estorno));
        // Kept for AtualizaTotais, which runs later without reading the reversal data again.
        Devolvida = estorno.Devolvida;
    }
    LabelCliente->setText(
        QStringLiteral("Cliente: Nº %1 - %2").arg(idCliente).arg(cliente ? cliente->GetNOME_DOCUMENTO() : QString()));
    // Must come before AtualizaTotais, which adds up the MULTA, JUROS and TOTAL cells written
    // here.
    CalculaAcrescimo();
    AtualizaTotais();
    btnRecalcular->setEnabled(QtdRegistros > 0 && CheckBoxCobrarAcrescimo->isChecked());
    btnExcluirParcela->setEnabled(QtdRegistros > 0);
    PosicionaLinha(DBGridDados, 0);
    FrameResize();
}

// Recomputes delay, fine, interest and total of each row in place, without going to the database.
// The SEL cells are not touched, so marks survive a recalculation; the caller must run
// AtualizaTotais afterwards, or the labels and the amount to receive keep the old figures.
void TVendaParcelaView::CalculaAcrescimo()
{
    Currency multa = LeValor(EditMulta->text());
    Currency juros = LeValor(EditJuros->text());
    // A negative fine or rate would lower the debt, so it counts as zero, and the field is
    // rewritten to show the value really used.
    if (multa < Currency()) {
        multa = Currency();
        EditMulta->setText(QStringLiteral("0,00"));
    }
    if (juros < Currency()) {
        juros = Currency();
        EditJuros->setText(QStringLiteral("0,00"));
    }
    const bool cobra = CheckBoxCobrarAcrescimo->isChecked();
    const QDate data = dtpDataCalculo->date();
    // The focused row is remembered because btnExcluirParcelaClick acts on it, and a recalculation
    // should not make it point to another instalment.
    const int atual = LinhaAtual(DBGridDados);
    // Four cells are written per row; painting is held back so the grid is not redrawn for each of
    // them.
    DBGridDados->setUpdatesEnabled(false);
    for (int l = 0; l < BufDados->rowCount(); ++l) {
        const Currency restante = Valor(BufDados, l, QStringLiteral("RESTANTE"));
        const Currency valor = Valor(BufDados, l, QStringLiteral("VALOR"));
        const QDate vencimento = Celula(BufDados, l, QStringLiteral("VENCIMENTO")).toDate();
        TAtrasoParcela a = CalculaAtraso(restante, valor, vencimento, data, multa, juros);
        // A settled instalment is not late, whatever its due date says. Zero days also keeps it
        // out of the surcharge below.
        if (restante <= Currency()) a.Dias = 0;
        Currency m, j;
        // Fine and interest start at zero and are taken over just for late rows with the box
        // checked. The days are stored either way, since the row colour depends on them.
        if (cobra && a.Dias > 0) {
            m = a.Multa;
            j = a.Juros;
        }
        DefineCelula(BufDados, l, QStringLiteral("ATRASO"), a.Dias);
        DefineCelula(BufDados, l, QStringLiteral("MULTA"), Celula4(m));
        DefineCelula(BufDados, l, QStringLiteral("JUROS"), Celula4(j));
        // With 100,00 open, a fine of 2,00 and interest of 1,50 the total is 103,50; with the box
        // unchecked the same row totals 100,00.
        DefineCelula(BufDados, l, QStringLiteral("TOTAL"), Celula4(restante + m + j));
    }
    if (atual > 0) PosicionaLinha(DBGridDados, atual);
    DBGridDados->setUpdatesEnabled(true);
}

// Recounts the selection from the grid instead of adjusting earlier totals, so it can be called
// after any change to the rows. It also sets which actions are available, using values that
// CarregaDados left in the fields.
void TVendaParcelaView::AtualizaTotais()
{
    const Currency multaJuros = Soma(BufDados, QStringLiteral("MULTA")) + Soma(BufDados, QStringLiteral("JUROS"));
    TotalSelecionado = Currency();
    QtdSelecionadas = 0;
    HaPendentes = false;
    for (int l = 0; l < BufDados->rowCount(); ++l) {
        // Only "X" counts as marked; MarcaLinha writes a blank to clear the mark.
        if (Texto(BufDados, l, QStringLiteral("SEL")) == QLatin1String("X")) {
            TotalSelecionado += Valor(BufDados, l, QStringLiteral("TOTAL"));
            ++QtdSelecionadas;
        }
        // Looks at rows whether marked or not, because the booklet does not depend on the
        // selection.
        if (Valor(BufDados, l, QStringLiteral("RESTANTE")) > Currency()) HaPendentes = true;
    }
    LabelTotalVenda->setText(Dinheiro(TotalVenda));
    LabelTotalPago->setText(Dinheiro(TotalPago));
    // RestanteDaVenda takes a reversal record, but only the flag is kept between loads, so a
    // record with just that field set is passed.
    TEstornoDaVenda estorno;
    estorno.Devolvida = Devolvida;
    LabelTotalRestante->setText(Dinheiro(RestanteDaVenda(TotalVenda, TotalPago, estorno)));
    LabelTotalParcelas->setText(Dinheiro(TotalParcelas));
    LabelValorSemParcela->setText(Dinheiro(ValorSemParcela));
    LabelTotalSelecionado->setText(Dinheiro(TotalSelecionado));
    LabelMultaJuros->setText(Dinheiro(multaJuros));
    LabelQtdReg->setText(QStringLiteral("%1 parcelas encontradas").arg(QtdRegistros));
    LabelQtdSelecionadas->setText(QStringLiteral("%1 parcelas selecionadas").arg(QtdSelecionadas));
    LabelTroco->setText(QStringLiteral("R$ 0,00"));
    // Suggests the full selected total and, with the line before, clears the change. Marking
    // another row therefore discards an amount already typed.
    EditValor->setText(ValorCaixa(TotalSelecionado));
    const bool selecionou = TotalSelecionado > Currency();
    EditValor->setEnabled(selecionou);
    btnReceberParcelasSelecionadas->setEnabled(selecionou);
    const bool todas = CheckBoxTodasVendas->isChecked();
    // New instalments are created for FIDVenda alone, so the button is off while several sales are
    // listed, as well as when nothing is left without an instalment.
    btnCriarParcelas->setEnabled(ValorSemParcela > Currency() && !todas);
    // The booklet also covers one sale, and it needs at least one open instalment in the active
    // list.
    btnGerarCarne->setEnabled(CheckBoxAtivos->isChecked() && !todas && HaPendentes);
}

// Toggles the mark of a row and refreshes the totals. Rows of the inactive list cannot be marked,
// which keeps deleted instalments out of a payment, and a row index outside the grid is ignored.
void TVendaParcelaView::MarcaLinha(int linha)
{
    if (!CheckBoxAtivos->isChecked() || BufDados->rowCount() == 0 || linha < 0 || linha >= BufDados->rowCount()) return;
    // A settled instalment has nothing to receive, so it can be neither marked nor unmarked.
    if (Valor(BufDados, linha, QStringLiteral("RESTANTE")) <= Currency()) return;
    const bool marcada = Texto(BufDados, linha, QStringLiteral("SEL")) == QLatin1String("X");
    DefineCelula(BufDados, linha, QStringLiteral("SEL"), marcada ? QStringLiteral(" ") : QStringLiteral("X"));
    AtualizaTotais();
}

void TVendaParcelaView::ComboBoxFormaPagamentoChange()
{
    if (FCarregando) return;
    AjustaBandeira(ComboBoxFormaPagamento, ComboBoxBandeiraCartao);
}

// Formats the typed amount and shows the change for it. This is a preview: the figure shown after
// the payment is the one returned by ReceberParcelas.
void TVendaParcelaView::EditValorExit()
{
    const Currency valor = LeValor(EditValor->text());
    Currency troco;
    // Only cash gives change. With 80,00 selected and 100,00 typed it is 20,00; with 50,00 typed
    // the difference is negative and the maximum turns it into zero.
    if (IDCombo(ComboBoxFormaPagamento) == FormasPagamento::Dinheiro)
        troco = std::max(valor - TotalSelecionado, Currency());
    EditValor->setText(valor.ParaTextoBR(2, false));
    LabelTroco->setText(Dinheiro(troco));
}

// Checks the amount, asks for confirmation, hands the rows to the controller, and then prints,
// reloads and reports. Nothing is recorded before the controller call, so each earlier return
// leaves the data as it was.
void TVendaParcelaView::btnReceberParcelasSelecionadasClick()
{
    if (!btnReceberParcelasSelecionadas->isEnabled()) return;
    const QString titulo = QStringLiteral("Receber Parcelas");
    if (TotalSelecionado <= Currency()) {
        Tools->Aviso(titulo, QStringLiteral("Selecione ao menos uma parcela (coluna X) para receber."));
        return;
    }
    // Rounded to cents before the comparisons, so the amount checked is the same one that is
    // confirmed, recorded and printed.
    const Currency valor = LeValor(EditValor->text()).ArredondaPar(2);
    if (valor <= Currency()) {
        Tools->Aviso(titulo, QStringLiteral("Informe um valor de recebimento maior que zero."));
        EditValor->setFocus();
        return;
    }
    const int forma = IDCombo(ComboBoxFormaPagamento);
    // With 80,00 selected, 100,00 by card is refused while 100,00 in cash goes on with change. An
    // amount below the selection is accepted with any method, which allows a partial payment.
    if (valor > TotalSelecionado && forma != FormasPagamento::Dinheiro) {
        Tools->Aviso(titulo, QStringLiteral("O valor informado (R$ ") + valor.ParaTextoBR() +
                                 QStringLiteral(") excede o total selecionado (R$ ") +
                                 TotalSelecionado.ParaTextoBR() +
                                 QStringLiteral(").\r\nSomente DINHEIRO permite troco."));
        EditValor->setFocus();
        return;
    }
    if (!NovoVendaController()->PodeLancarNoCaixa(titulo, QStringLiteral("receber"))) return;
    if (!Tools->Confirma(titulo, QStringLiteral("Confirma o recebimento de R$ %1 (%2)?")
                                     .arg(valor.ParaTextoBR(), ComboBoxFormaPagamento->currentText())))
        return;
    QString ident = EditIdentificacaoPagamento->text().trimmed();
    // Without an identification, the name of the payment method is used, so the payment never goes
    // out with this text blank while a method is selected.
    if (ident.isEmpty()) ident = ComboBoxFormaPagamento->currentText();

    QList<TParcelaReceber> linhas;
    QList<TParcelaRecibo> recibo;
    // Every row is sent, marked or not, and carries its SEL, so the receiver has to tell them
    // apart by that field. The receipt list is built alongside, in the same order, with the
    // description and due date it needs for printing.
    for (int l = 0; l < BufDados->rowCount(); ++l) {
        TParcelaReceber p;
        p.SEL = Texto(BufDados, l, QStringLiteral("SEL"));
        p.ID = Inteiro(BufDados, l, QStringLiteral("ID"));
        p.ID_VENDA = Inteiro(BufDados, l, QStringLiteral("ID_VENDA"));
        p.RESTANTE = Valor(BufDados, l, QStringLiteral("RESTANTE"));
        p.MULTA = Valor(BufDados, l, QStringLiteral("MULTA"));
        p.JUROS = Valor(BufDados, l, QStringLiteral("JUROS"));
        p.TOTAL = Valor(BufDados, l, QStringLiteral("TOTAL"));
        linhas << p;
        TParcelaRecibo r;
        r.SEL = p.SEL;
        r.DESCR = Texto(BufDados, l, QStringLiteral("DESCR"));
        r.VENCIMENTO = Celula(BufDados, l, QStringLiteral("VENCIMENTO")).toDate();
        r.ID_VENDA = p.ID_VENDA;
        r.TOTAL = p.TOTAL;
        recibo << r;
    }
    Currency troco;
    // On failure the grid is loaded again, so the user continues from what the database holds now
    // rather than from the rows just refused.
    if (!NovoVendaController()->ReceberParcelas(linhas, forma, IDCombo(ComboBoxBandeiraCartao), valor, ident, troco)) {
        CarregaDados();
        return;
    }
    // Uses the copy made before the payment, since the grid read afterwards shows the new balances
    // and no longer what was charged.
    if (Config->GetCupomImprimeRecebimento()) NovoCupomController()->ImprimeRecebimento(recibo, valor, troco);
    EditIdentificacaoPagamento->clear();
    CarregaDados();
    // Must follow CarregaDados, which resets the change label to zero through AtualizaTotais.
    LabelTroco->setText(Dinheiro(troco));
    QString msg = QStringLiteral("Recebimento registrado!");
    if (troco > Currency()) msg += QStringLiteral("\r\nTroco: ") + Dinheiro(troco);
    Tools->Sucesso(msg);
}

// One button serves two operations: with the active list shown it deletes the focused instalment,
// with the inactive list it restores it. The focused row counts here, not the rows marked with X.
void TVendaParcelaView::btnExcluirParcelaClick()
{
    if (!btnExcluirParcela->isEnabled() || BufDados->rowCount() == 0) return;
    const bool excluir = CheckBoxAtivos->isChecked();
    const QString titulo = excluir ? QStringLiteral("Excluir Parcela") : QStringLiteral("Restaurar Parcela");
    const int linha = LinhaAtual(DBGridDados);
    const int id = Inteiro(BufDados, linha, QStringLiteral("ID"));
    const int idVenda = Inteiro(BufDados, linha, QStringLiteral("ID_VENDA"));
    const QString descr = Texto(BufDados, linha, QStringLiteral("DESCR"));
    const Currency valor = Valor(BufDados, linha, QStringLiteral("VALOR"));
    const Currency pago = Valor(BufDados, linha, QStringLiteral("PAGO"));
    // Deleting an instalment with money on it would leave that payment without its instalment, so
    // it is refused. Restoring has no such check.
    if (excluir && pago > Currency()) {
        Tools->Aviso(titulo, QStringLiteral("A parcela em foco já possui pagamento vinculado (R$ ") +
                                 pago.ParaTextoBR() + QStringLiteral(") e não pode ser excluída."));
        return;
    }
    if (!Tools->Confirma(titulo, QStringLiteral("Confirma %1 da parcela %2 (Venda Nº %3) no valor de R$ %4?")
                                     .arg(excluir ? QStringLiteral("a EXCLUSÃO") : QStringLiteral("a RESTAURAÇÃO"), descr)
                                     .arg(idVenda)
                                     .arg(valor.ParaTextoBR())))
        return;
    QString justificativa;
    // Cancelling the justification stops the operation; the variable is filled by this call and
    // goes on to the controller.
    if (!Tools->InputTexto(excluir ? QStringLiteral("Justificativa da Exclusão")
                                   : QStringLiteral("Justificativa da Restauração"),
                           justificativa, true, false, false))
        return;
    if (!NovoVendaController()->ExcluirRestaurarParcela(id, idVenda, excluir, descr, valor, justificativa)) return;
    CarregaDados();
    Tools->Sucesso(excluir ? QStringLiteral("Parcela excluída!") : QStringLiteral("Parcela restaurada!"));
}

// Asks for the number of instalments and the first due date, then has the controller create them
// for the part of the sale that no instalment covers.
void TVendaParcelaView::btnCriarParcelasClick()
{
    if (!btnCriarParcelas->isEnabled()) return;
    const QString titulo = QStringLiteral("Criar Parcelas");
    // Read again from the model instead of using ValorSemParcela, which dates from the last load
    // and may be outdated by now.
    const Currency valor = NovoVendaModel()->descoberto(FIDVenda, false);
    if (valor <= Currency()) {
        Tools->Aviso(titulo, QStringLiteral("A Venda Nº %1 não possui valor sem parcela a parcelar.").arg(FIDVenda));
        return;
    }
    int quantidade = 1;
    if (!Tools->InputInteiro(QStringLiteral("Quantidade de Parcelas"), quantidade)) return;
    if (quantidade < 1 || quantidade > 99) {
        Tools->Aviso(titulo, QStringLiteral("Informe uma quantidade de parcelas entre 1 e 99."));
        return;
    }
    // Suggests one month after the cash register's current day. Qt shortens the day when needed:
    // from 31 January the suggestion is the last day of February.
    QDate vencimento = PosComum::HojeDoCaixa().addMonths(1);
    if (!Tools->InputData(QStringLiteral("Vencimento da 1ª Parcela"), vencimento)) return;
    if (!Tools->Confirma(titulo, QStringLiteral("Confirma a criação de %1 parcela(s) sobre R$ %2 (Venda Nº %3), com 1º "
                                                "vencimento em %4?")
                                     .arg(quantidade)
                                     .arg(valor.ParaTextoBR())
                                     .arg(FIDVenda)
                                     .arg(vencimento.toString(QStringLiteral("dd/MM/yyyy")))))
        return;
    // The amount is not passed on; the value read above served for the check and the confirmation
    // text.
    if (!NovoVendaController()->CriarParcelas(FIDVenda, quantidade, vencimento)) return;
    CarregaDados();
    Tools->Sucesso(QStringLiteral("Parcelas criadas!"));
}

// Loads the booklet rows of the sale into a temporary model, so the grid, its marks and its
// filters stay as they are.
void TVendaParcelaView::btnGerarCarneClick()
{
    if (!btnGerarCarne->isEnabled()) return;
    QStandardItemModel carne;
    NovoParcelaModel()->getCarne(carne, FIDVenda);
    if (carne.rowCount() == 0) {
        Tools->Aviso(QStringLiteral("Gerar Carnê"), QStringLiteral("Não há parcelas pendentes para gerar o carnê."));
        return;
    }
    // Goes through the window's notice interface when there is one, and otherwise calls the report
    // function directly with the same arguments.
    if (IAvisosJanela* avisos = AvisosJanela())
        avisos->ImprimeRelatorio(QStringLiteral("carne.lrf"), &carne, 0, 0);
    else
        ImprimeRelatorio(QStringLiteral("carne.lrf"), &carne, 0, 0);
}

// Applies the fine, rate and date now in the fields to the loaded rows. The check at the top also
// covers calls that do not come from a click on the button.
void TVendaParcelaView::btnRecalcularClick()
{
    if (!btnRecalcular->isEnabled()) return;
    CalculaAcrescimo();
    AtualizaTotais();
}

// Switches the surcharge on or off for the rows already loaded. No reload is needed, so the marked
// rows stay marked and only their totals change.
void TVendaParcelaView::CheckBoxCobrarAcrescimoChange()
{
    if (FCarregando) return;
    const bool cobra = CheckBoxCobrarAcrescimo->isChecked();
    dtpDataCalculo->setEnabled(cobra);
    EditMulta->setEnabled(cobra);
    EditJuros->setEnabled(cobra);
    btnRecalcular->setEnabled(cobra && QtdRegistros > 0);
    CalculaAcrescimo();
    AtualizaTotais();
}

void TVendaParcelaView::CheckBoxTodasVendasChange()
{
    CarregaDados();
}

void TVendaParcelaView::CheckBoxAtivosChange()
{
    // The button's caption has to follow the box, because btnExcluirParcelaClick uses the same
    // state to choose between deleting and restoring.
    LegendaExcluir(btnExcluirParcela, CheckBoxAtivos->isChecked(), QStringLiteral("F2 - Excluir Parcela em Foco"),
                   QStringLiteral("F2 - Excluir Parcela em foco (Parcela única)"),
                   QStringLiteral("F2 - Restaurar Parcela em Foco"),
                   QStringLiteral("F2 - Restaurar Parcela em foco (Parcela única)"));
    CarregaDados();
}

void TVendaParcelaView::btnCalcClick()
{
    // The calculator has the letter C as its key. In this free text field a C must remain part of
    // what is being typed.
    if (EditIdentificacaoPagamento->hasFocus()) return;
    Tools->Calculadora();
}

void TVendaParcelaView::btnFecharClick()
{
    // Goes back to the list of sales; without a navigator nothing happens.
    if (INavegador* nav = Navegador()) nav->AbreTela(TTelaId::Vendas);
}

void TVendaParcelaView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

// Hands the width left over to the DESCR column. Called on resize and after each load, once the
// grid has been arranged again.
void TVendaParcelaView::FrameResize()
{
    if (!FIniciado) return;
    // The fixed columns add up to 845, and 868 leaves 23 more as slack. A viewport of 1200 gives
    // DESCR 332; one of 900 would give 32, so the minimum of 100 applies. If a fixed width changes
    // in Colunas, 868 has to change with it.
    AjustaLarguras(DBGridDados, Colunas(), std::max(DBGridDados->viewport()->width() - 868, 100));
}
