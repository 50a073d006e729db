/*
 * Lists the accounts to pay in a grid and lets the operator filter, mark, create, edit, delete,
 * detail, print and pay them. CarregaDados is the hub: filters, month buttons and successful
 * changes end there, and it refills BufDados, which the grid, the totals and the printed report
 * read. FModo holds the state (0 browsing, 1 new, 2 editing, 3 deleting), and filters, marks and
 * payment are refused while it is not 0. FID names the account being edited and, just before a
 * reload, the row to return to; CarregaDados clears both. FIniciado holds back the handlers while
 * the screen is built or the period is moved.
 */
#include "pos/view.contas_pagar.h"
#include "pos/controller.cupom.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "widgets/QuorRelatorio.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "pos/model.conta_pagar.h"
#include "pos/view.contas_pagar_detalhe.h"
#include "pos/model.pos_comum.h"
#include "widgets/view.vendas_comum.h"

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

using namespace VendasTela;

namespace {

const QString ClasseContasPagarView = QStringLiteral("TContasPagarView");

// The description takes the width left over by the fixed columns, but never less than 120. The
// rows also carry fields that have no column here, such as ID and VALOR, which the handlers read
// by name.
QList<TColunaGrade> Colunas(int resto)
{
    return {
        {QStringLiteral("SEL"), QStringLiteral("X"), {}, 30, true},
        {QStringLiteral("VENCIMENTO"), QStringLiteral("Vencimento"), {}, 90, true},
        {QStringLiteral("DESCR"), QStringLiteral("Descrição"), {}, std::max(resto, 120), false},
        {QStringLiteral("QTD_DET"), QStringLiteral("Det"), {}, 45, true},
        {QStringLiteral("TOTAL"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"), 80, true},
        {QStringLiteral("OPERACAO"), QStringLiteral("Operação"), {}, 90, true},
    };
}

// Default for the Detalha hook: runs the detail dialog modally and tells the caller whether
// anything changed, which decides if the list must be reloaded.
bool DetalhaPadrao(int idConta)
{
    TContasPagarDetalheView dialogo;
    dialogo.IDConta = idConta;
    dialogo.exec();
    return dialogo.Alterou;
}

} // namespace

// Hands out a reference to one function object shared by all instances, so assigning to it
// replaces the detail step for the whole process. An empty function is accepted:
// DetalhaSelecionada tests it before calling.
std::function<bool(int)>& TContasPagarView::Detalha()
{
    static std::function<bool(int)> f = DetalhaPadrao;
    return f;
}

// Replaceable in the same way as Detalha. btnPagarClick calls it with the id of the expense
// created by the payment, and skips printing if it is empty.
std::function<void(int)>& TContasPagarView::ImprimeComprovante()
{
    // Comprovante térmico da despesa, pelo controlador de cupons.
    static std::function<void(int)> f = [](int idDespesa) { NovoCupomController()->ImprimeDespesa(idDespesa); };
    return f;
}

// Builds the widgets from top to bottom, then sets the initial dates, then connects the filter
// signals. No data is read here; the first load belongs to Iniciar.
TContasPagarView::TContasPagarView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("ContasPagarView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = Titulo(this, QStringLiteral("Contas à Pagar:"));
    topo->addWidget(LabelTitulo, 1);
    btnFechar = Botao(this, QStringLiteral("btnFechar"), QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"),
                      [this] { btnFecharClick(); });
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    PanelFiltros = new QWidget(this);
    PanelFiltros->setObjectName(QStringLiteral("PanelFiltros"));
    auto* filtros = new QHBoxLayout(PanelFiltros);
    auto* periodo = new QGroupBox(QStringLiteral("Período"), PanelFiltros);
    auto* aPeriodo = new QHBoxLayout(periodo);
    dtpInicio = new QDateEdit(periodo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new QDateEdit(periodo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    for (QDateEdit* d : {dtpInicio, dtpFim}) aPeriodo->addWidget(d);
    filtros->addWidget(periodo);
    auto* busca = new QGroupBox(QStringLiteral("Busca"), PanelFiltros);
    auto* aBusca = new QHBoxLayout(busca);
    EditBusca = new QLineEdit(busca);
    EditBusca->setObjectName(QStringLiteral("EditBusca"));
    EditBusca->setMaxLength(100);
    aBusca->addWidget(EditBusca);
    filtros->addWidget(busca, 1);
    LabelTotal = CaixaTotal(PanelFiltros, filtros, QStringLiteral("Total"), QStringLiteral("LabelTotal"));
    LabelSelecionado = CaixaTotal(PanelFiltros, filtros, QStringLiteral("Selecionado"), QStringLiteral("LabelSelecionado"));
    arranjo->addWidget(PanelFiltros);

    PanelNav = new QWidget(this);
    PanelNav->setObjectName(QStringLiteral("PanelNav"));
    auto* nav = new QHBoxLayout(PanelNav);
    btnPeriodo = Botao(PanelNav, QStringLiteral("btnPeriodo"), QStringLiteral("No Período"), {}, [this] { btnPeriodoClick(); });
    btnVencidas = Botao(PanelNav, QStringLiteral("btnVencidas"), QStringLiteral("Vencidas"), {}, [this] { btnVencidasClick(); });
    btnAnterior = Botao(PanelNav, QStringLiteral("btnAnterior"), QStringLiteral("Mês Anterior"), {}, [this] { btnAnteriorClick(); });
    btnAtual = Botao(PanelNav, QStringLiteral("btnAtual"), QStringLiteral("Mês Atual"), {}, [this] { btnAtualClick(); });
    btnProximo = Botao(PanelNav, QStringLiteral("btnProximo"), QStringLiteral("Próximo Mês"), {}, [this] { btnProximoClick(); });
    for (TBotao* b : {btnPeriodo, btnVencidas, btnAnterior, btnAtual, btnProximo}) nav->addWidget(b);
    arranjo->addWidget(PanelNav);

    BufDados = new QStandardItemModel(this);
    DBGridDados = Grade(this, BufDados);
    auto* delegado = new TDelegadoVendas(DBGridDados, Colunas(0));
    // Colours a row by two independent facts, overdue or not and with or without details, giving
    // four combinations. It runs at paint time, so it must cope with a screen still being built
    // and an empty buffer.
    delegado->CorLinha = [this](int l) {
        if (!FIniciado || BufDados->rowCount() == 0) return TCoresLinha{};
        // The comparison is strict: with today at 10/05, an account due on 09/05 is overdue and
        // one due on 10/05 is not.
        const bool vencida = Celula(BufDados, l, QStringLiteral("VENCIMENTO")).toDate() < PosComum::HojeDoCaixa();
        const bool detalhes = Inteiro(BufDados, l, QStringLiteral("QTD_DET")) > 0;
        if (vencida)
            return detalhes ? TCoresLinha{QColor(245, 201, 169), QColor(192, 48, 0)}
                            : TCoresLinha{QColor(245, 169, 169), QColor(128, 0, 0)};
        return detalhes ? TCoresLinha{QColor(245, 233, 169), QColor(192, 96, 0)}
                        : TCoresLinha{QColor(239, 251, 239), QColor(0, 128, 0)};
    };
    DBGridDados->setItemDelegate(delegado);
    arranjo->addWidget(DBGridDados, 1);
    // Just the SEL column toggles the mark; a click on another column leaves the selected sum
    // alone.
    connect(DBGridDados, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && i.column() == Coluna(BufDados, QStringLiteral("SEL"))) MarcaLinha(i.row());
    });
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] { DetalhaSelecionada(); });

    PanelCampos = new QWidget(this);
    PanelCampos->setObjectName(QStringLiteral("PanelCampos"));
    auto* campos = new QHBoxLayout(PanelCampos);
    // Captures local variables by reference, so it is valid only inside this constructor.
    auto rotulado = [&](const QString& rotulo, QWidget* w, int estica = 0) {
        auto* v = new QVBoxLayout();
        v->addWidget(new QLabel(rotulo, PanelCampos));
        v->addWidget(w);
        campos->addLayout(v, estica);
    };
    EditDescr = new QLineEdit(PanelCampos);
    EditDescr->setObjectName(QStringLiteral("EditDescr"));
    rotulado(QStringLiteral("Descrição"), EditDescr, 1);
    EditValor = new QLineEdit(PanelCampos);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    rotulado(QStringLiteral("Valor"), EditValor);
    dtpVencimento = new QDateEdit(PanelCampos);
    dtpVencimento->setObjectName(QStringLiteral("dtpVencimento"));
    rotulado(QStringLiteral("Vencimento"), dtpVencimento);
    ComboBoxRepetir = new QComboBox(PanelCampos);
    ComboBoxRepetir->setObjectName(QStringLiteral("ComboBoxRepetir"));
    ComboBoxRepetir->addItem(QStringLiteral("Não"));
    // The item index equals the number of extra months: index 0 is "Não", index 3 is "+3".
    // btnSalvarClick relies on this, so the order and the starting item must not change.
    for (int k = 1; k <= 59; ++k) ComboBoxRepetir->addItem(QStringLiteral("+%1").arg(k));
    rotulado(QStringLiteral("Repetir"), ComboBoxRepetir);
    dtpOperacao = new QDateEdit(PanelCampos);
    dtpOperacao->setObjectName(QStringLiteral("dtpOperacao"));
    rotulado(QStringLiteral("Operação"), dtpOperacao);
    for (QDateEdit* d : {dtpInicio, dtpFim, dtpVencimento, dtpOperacao}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    arranjo->addWidget(PanelCampos);

    auto* botoes = new QHBoxLayout();
    btnNovo = Botao(this, QStringLiteral("btnNovo"), QStringLiteral("Novo"), QStringLiteral("F1 - Novo"), [this] { btnNovoClick(); });
    btnEditar = Botao(this, QStringLiteral("btnEditar"), QStringLiteral("Editar"), QStringLiteral("F2 - Editar"),
                      [this] { btnEditarClick(); });
    btnSalvar = Botao(this, QStringLiteral("btnSalvar"), QStringLiteral("Salvar"), QStringLiteral("F3 - Salvar"),
                      [this] { btnSalvarClick(); });
    btnSalvar->SetTextoAguarde(QStringLiteral("Salvando..."));
    btnCancelar = Botao(this, QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"), QStringLiteral("F4 - Cancelar"),
                        [this] { btnCancelarClick(); });
    btnExcluir = Botao(this, QStringLiteral("btnExcluir"), QStringLiteral("Excluir"), QStringLiteral("F5 - Excluir"),
                       [this] { btnExcluirClick(); });
    btnExcluir->SetTextoAguarde(QStringLiteral("Excluindo..."));
    btnImprimir = Botao(this, QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"), QStringLiteral("F6 - Imprimir"),
                        [this] { btnImprimirClick(); });
    btnDetalhar = Botao(this, QStringLiteral("btnDetalhar"), QStringLiteral("Detalhar"),
                        QStringLiteral("Enter no DBGrid - Detalhar"), [this] { btnDetalharClick(); });
    btnPagar = Botao(this, QStringLiteral("btnPagar"), QStringLiteral("Pagar"), {}, [this] { btnPagarClick(); });
    for (TBotao* b : {btnNovo, btnEditar, btnSalvar, btnCancelar, btnExcluir, btnImprimir, btnDetalhar, btnPagar})
        botoes->addWidget(b);
    arranjo->addLayout(botoes);

    // The dates go in before dateChanged is connected, so these assignments do not reach
    // FiltroChange. The period starts as the whole current month and the due date one month from
    // today.
    const QDate hoje = PosComum::HojeDoCaixa();
    dtpInicio->setDate(Tools->PrimeiroDiaMes(hoje));
    dtpFim->setDate(Tools->UltimoDiaMes(hoje).date());
    dtpVencimento->setDate(hoje.addMonths(1));
    dtpOperacao->setDate(hoje);
    LigaSaida(EditDescr, &TPadraoView::PadraoTextoExit);
    LigaTecla(EditValor, &TPadraoView::PadraoValorKeyPress);
    LigaSaida(EditValor, &TPadraoView::PadraoValorExit);
    LigaEntrada(ComboBoxRepetir, &TPadraoView::PadraoComboBoxEnter);
    LigaTecla(ComboBoxRepetir, &TPadraoView::PadraoComboBoxKeyPress);
    connect(dtpInicio, &QDateEdit::dateChanged, this, [this] { FiltroChange(); });
    connect(dtpFim, &QDateEdit::dateChanged, this, [this] { FiltroChange(); });
    connect(EditBusca, &QLineEdit::textChanged, this, [this] { FiltroChange(); });
    // Must stay last: from here on the filter, mark, colour and resize code may use the widgets.
    FIniciado = true;
}

TContasPagarView::~TContasPagarView() = default;

// The load comes first because leaving edit mode uses QtdRegistros to decide which row buttons are
// enabled.
void TContasPagarView::Iniciar()
{
    CarregaDados();
    btnCancelar->Click();
    FrameResize();
}

// Keeps list and form mutually exclusive: while one accepts input the other is disabled, so the
// current row cannot change under an open edit. Set FModo before calling, since the repeat box
// depends on it.
void TContasPagarView::HabilitaEdicao(bool editando)
{
    DBGridDados->setEnabled(!editando);
    PanelFiltros->setEnabled(!editando);
    PanelNav->setEnabled(!editando);
    btnNovo->setEnabled(!editando);
    btnSalvar->setEnabled(editando);
    btnCancelar->setEnabled(editando);
    // These act on an existing row, so an empty list keeps them disabled even when browsing.
    for (TBotao* b : {btnEditar, btnExcluir, btnDetalhar, btnImprimir, btnPagar}) b->setEnabled(!editando && QtdRegistros > 0);
    for (QWidget* w : {static_cast<QWidget*>(EditDescr), static_cast<QWidget*>(EditValor),
                       static_cast<QWidget*>(dtpVencimento), static_cast<QWidget*>(dtpOperacao)})
        w->setEnabled(editando);
    // Repetition makes sense just for a new account; an edit changes a single record.
    ComboBoxRepetir->setEnabled(editando && FModo == 1);
}

// Refills the buffer from the current filters and returns the screen to browsing. Callers that
// want a given row selected put its id in FID first; a caller that needs the id afterwards must
// keep its own copy.
void TContasPagarView::CarregaDados()
{
    TPinturaSuspensa pintura(DBGridDados);
    NovoContaPagarModel()->get(*BufDados, EditBusca->text(), dtpInicio->date(), dtpFim->date(), Vencidas);
    // Colunas(0) brings the minimum description width of 120; FrameResize, at the end,
    // recalculates it from the real width of the grid.
    ArrumaGrade(DBGridDados, BufDados, Colunas(0));
    QtdRegistros = BufDados->rowCount();
    // The wanted account may have left the list, for example when its new due date falls outside
    // the period. In that case the first row is selected.
    const int linha = LinhaDoID(BufDados, FID);
    PosicionaLinha(DBGridDados, linha >= 0 ? linha : 0);
    for (TBotao* b : {btnEditar, btnExcluir, btnDetalhar, btnImprimir, btnPagar}) b->setEnabled(QtdRegistros > 0);
    LabelTitulo->setText(Vencidas ? QStringLiteral("Contas à Pagar (vencidas):") : QStringLiteral("Contas à Pagar:"));
    // Cleared only after the row search above, which still needs the id.
    FID = 0;
    FModo = 0;
    AtualizaTotais();
    FrameResize();
}

// Adds up TOTAL for every row and again for those marked with X. With 100,00 marked, 50,00
// unmarked and 30,00 marked, the labels show 180,00 and 130,00. Paying and deleting act on the
// current row, not on the marks.
void TContasPagarView::AtualizaTotais()
{
    Currency total, selecionado;
    for (int l = 0; l < BufDados->rowCount(); ++l) {
        const Currency t = Valor(BufDados, l, QStringLiteral("TOTAL"));
        total += t;
        if (Texto(BufDados, l, QStringLiteral("SEL")) == QLatin1String("X")) selecionado += t;
    }
    LabelTotal->setText(Dinheiro(total));
    LabelSelecionado->setText(Dinheiro(selecionado));
}

// Any change to the dates or the search text leaves the overdue view and reloads at once. During
// an edit it does nothing, since a reload would reset FModo and FID.
void TContasPagarView::FiltroChange()
{
    if (!FIniciado || FModo != 0) return;
    Vencidas = false;
    CarregaDados();
}

// Toggles the mark in the buffer alone, with a space for unmarked, and refreshes the sums without
// reading the accounts again.
void TContasPagarView::MarcaLinha(int linha)
{
    if (!FIniciado || FModo != 0 || linha < 0 || linha >= BufDados->rowCount()) return;
    const bool marcada = Texto(BufDados, linha, QStringLiteral("SEL")) == QLatin1String("X");
    DefineCelula(BufDados, linha, QStringLiteral("SEL"), marcada ? QStringLiteral(" ") : QStringLiteral("X"));
    AtualizaTotais();
}

void TContasPagarView::btnPeriodoClick()
{
    if (FModo != 0) return;
    Vencidas = false;
    CarregaDados();
}

void TContasPagarView::btnVencidasClick()
{
    if (FModo != 0) return;
    Vencidas = true;
    CarregaDados();
}

// Sets the period to the full month that contains the base date. A base of 15/02/2023 gives
// 01/02/2023 to 28/02/2023.
void TContasPagarView::MudaMes(const QDate& base)
{
    if (FModo != 0) return;
    // Each setDate can fire dateChanged. With the flag down FiltroChange ignores them, so there is
    // one load with both dates in place instead of one with a new start and an old end.
    FIniciado = false;
    Vencidas = false;
    dtpInicio->setDate(Tools->PrimeiroDiaMes(base));
    dtpFim->setDate(Tools->UltimoDiaMes(dtpInicio->date()).date());
    FIniciado = true;
    CarregaDados();
}

// Steps from the start date, not from today, so repeated clicks keep walking back. The day within
// the month does not matter, because MudaMes goes to the first day.
void TContasPagarView::btnAnteriorClick()
{
    MudaMes(dtpInicio->date().addMonths(-1));
}

void TContasPagarView::btnAtualClick()
{
    MudaMes(PosComum::HojeDoCaixa());
}

void TContasPagarView::btnProximoClick()
{
    MudaMes(dtpInicio->date().addMonths(1));
}

// Reached from the button and directly from a double click, so it checks the mode and the row
// itself instead of relying on the button state. An id of 0 counts as no account.
void TContasPagarView::DetalhaSelecionada()
{
    if (FModo != 0 || QtdRegistros <= 0 || BufDados->rowCount() == 0) return;
    const int id = Inteiro(BufDados, LinhaAtual(DBGridDados), QStringLiteral("ID"));
    if (id == 0) return;
    if (Detalha() && Detalha()(id)) {
        // The reload selects the same account again, now with its updated values.
        FID = id;
        CarregaDados();
    }
}

void TContasPagarView::btnDetalharClick()
{
    if (btnDetalhar->isEnabled()) DetalhaSelecionada();
}

// Mode 1 with FID 0 is what makes btnSalvarClick create a record. The two date fields are not
// reset, so they keep the values last shown in the form.
void TContasPagarView::btnNovoClick()
{
    if (!btnNovo->isEnabled()) return;
    FModo = 1;
    FID = 0;
    HabilitaEdicao(true);
    // Removes the invalid-field colour that a refused save may have left.
    DefineCorFundo(EditDescr, QColor());
    EditDescr->clear();
    EditValor->setText(QStringLiteral("0,00"));
    ComboBoxRepetir->setCurrentIndex(0);
    EditDescr->setFocus();
}

// Copies the current row into the form and keeps its id in FID for the save. The row is read from
// the buffer, not fetched again.
void TContasPagarView::btnEditarClick()
{
    if (!btnEditar->isEnabled()) return;
    const int l = LinhaAtual(DBGridDados);
    if (l < 0) return;
    FModo = 2;
    FID = Inteiro(BufDados, l, QStringLiteral("ID"));
    HabilitaEdicao(true);
    DefineCorFundo(EditDescr, QColor());
    EditDescr->setText(Texto(BufDados, l, QStringLiteral("DESCR")));
    // The form edits VALOR, while the grid shows TOTAL, so the two figures need not match.
    EditValor->setText(Valor(BufDados, l, QStringLiteral("VALOR")).ParaTextoBR(2, false));
    dtpVencimento->setDate(Celula(BufDados, l, QStringLiteral("VENCIMENTO")).toDate());
    dtpOperacao->setDate(Celula(BufDados, l, QStringLiteral("OPERACAO")).toDate());
    ComboBoxRepetir->setCurrentIndex(0);
    EditDescr->setFocus();
}

// Validates, saves one or more records and returns to browsing. If a save fails, the form stays
// open in the same mode with what was typed.
void TContasPagarView::btnSalvarClick()
{
    if (!btnSalvar->isEnabled()) return;
    // A description made only of spaces is refused too.
    if (EditDescr->text().trimmed().isEmpty()) {
        Tools->Aviso(Local(ClasseContasPagarView, QStringLiteral("btnSalvarClick"), __LINE__),
                     QStringLiteral("Informe a descrição da conta à pagar!"));
        DefineCorFundo(EditDescr, CorCampoInvalido);
        EditDescr->setFocus();
        return;
    }
    // "Não" gives 0 + 1 = 1 record and "+2" gives 2 + 1 = 3. An edit always saves exactly one.
    const int copias = FModo == 1 ? ComboBoxRepetir->currentIndex() + 1 : 1;
    const int idEdicao = FID;
    int ultimo = FID;
    bool ok = false;
    for (int i = 0; i < std::max(copias, 1); ++i) {
        auto conta = NovoContaPagar();
        conta->SetID(idEdicao);
        conta->SetDESCR(EditDescr->text());
        conta->SetVALOR(LeValor(EditValor->text()));
        // Each month is counted from the typed date, not from the previous copy, so a short month
        // does not shift the later ones: 31/01/2023 gives 28/02/2023 and then 31/03/2023.
        conta->SetVENCIMENTO(dtpVencimento->date().addMonths(i));
        conta->SetOPERACAO(dtpOperacao->date());
        // Starts again from the original id on every pass. For a new account that is 0, so the id
        // returned for one copy is not passed on to the next.
        int id = idEdicao;
        ok = NovoContaPagarModel()->DefinirModo(FModo).DefinirConta(conta).salvar(id);
        if (!ok) break;
        ultimo = id;
    }
    if (!ok) return;
    // Points the reload at the last record saved. The reload must come before the cancel click,
    // because btnCancelarClick clears FID and the position would be lost.
    FID = ultimo;
    CarregaDados();
    btnCancelar->Click();
}

// Has two roles: with the button enabled it discards the edit and unlocks the list; with it
// disabled, there is no edit to cancel and it goes back to the start screen. The grid is not
// reloaded in either case.
void TContasPagarView::btnCancelarClick()
{
    if (btnCancelar->isEnabled()) {
        FModo = 0;
        FID = 0;
        HabilitaEdicao(false);
        DefineCorFundo(EditDescr, QColor());
        EditDescr->clear();
        EditValor->clear();
        ComboBoxRepetir->setCurrentIndex(0);
        return;
    }
    if (INavegador* nav = Navegador()) nav->MostraInicio();
}

// Deletes the current row after a confirmation that warns how many details go with it. Nothing
// changes until the operator accepts.
void TContasPagarView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled()) return;
    const int l = LinhaAtual(DBGridDados);
    if (l < 0) return;
    const int detalhes = Inteiro(BufDados, l, QStringLiteral("QTD_DET"));
    const QString texto =
        detalhes == 0 ? QStringLiteral("Deseja realmente excluir a conta selecionada?")
                      : QStringLiteral("Esta conta possui %1 detalhe(s), que também serão excluídos.\rDeseja realmente "
                                       "excluir a conta selecionada?")
                            .arg(detalhes);
    if (!Tools->Confirma(QStringLiteral("Excluir conta à pagar"), texto)) return;
    FModo = 3;
    FID = Inteiro(BufDados, l, QStringLiteral("ID"));
    auto conta = NovoContaPagar();
    conta->SetID(FID);
    if (!NovoContaPagarModel()->DefinirModo(3).DefinirConta(conta).salvar()) {
        // Without this the screen would stay in mode 3, and filters, marks and month buttons would
        // ignore the operator.
        FModo = 0;
        return;
    }
    // The buffer still holds the old rows, so the neighbour's id can be read now. Deleting row 4
    // selects what was row 3; deleting row 0 looks for an id that is gone, and the reload falls
    // back to the first row.
    FID = Inteiro(BufDados, std::max(l - 1, 0), QStringLiteral("ID"));
    CarregaDados();
}

// Prints the rows as they are in the buffer, under the filters in force. The window's own print
// service is preferred; without one the report is called directly.
void TContasPagarView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    if (IAvisosJanela* avisos = AvisosJanela())
        avisos->ImprimeRelatorio(QStringLiteral("contas_pagar.lrf"), BufDados, 0, 0);
    else
        ImprimeRelatorio(QStringLiteral("contas_pagar.lrf"), BufDados, 0, 0);
}

// Pays the current account after confirmation, showing TOTAL as the amount. The receipt comes only
// after the payment succeeds, since it needs the expense id that pagar fills in.
void TContasPagarView::btnPagarClick()
{
    if (!btnPagar->isEnabled() || FModo != 0 || BufDados->rowCount() == 0) return;
    const int l = LinhaAtual(DBGridDados);
    const int id = Inteiro(BufDados, l, QStringLiteral("ID"));
    if (id == 0) return;
    if (!Tools->Confirma(QStringLiteral("Pagar conta à pagar"),
                         QStringLiteral("Pagar \"%1\", no valor de R$ %2?\rA conta vira despesa no caixa e sai da lista.")
                             .arg(Texto(BufDados, l, QStringLiteral("DESCR")),
                                  Valor(BufDados, l, QStringLiteral("TOTAL")).ParaTextoBR())))
        return;
    int despesa = 0;
    if (!NovoContaPagarModel()->pagar(id, despesa)) return;
    // The receipt depends on the setting and on the hook being filled; without it the payment
    // stands and the list is still reloaded.
    if (Config->GetCupomImprimeDespesa() && ImprimeComprovante()) ImprimeComprovante()(despesa);
    // Same choice as after a deletion: the row above takes the selection, because the paid account
    // leaves the list.
    FID = Inteiro(BufDados, std::max(l - 1, 0), QStringLiteral("ID"));
    CarregaDados();
}

void TContasPagarView::btnFecharClick()
{
    if (INavegador* nav = Navegador()) nav->MostraInicio();
}

void TContasPagarView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

// Gives the description whatever the other columns leave. Does nothing until the constructor has
// finished.
void TContasPagarView::FrameResize()
{
    if (!FIniciado) return;
    // The fixed columns add up to 30 + 90 + 45 + 80 + 90 = 335, so 358 leaves 23 to spare. A
    // viewport of 1000 gives the description 642; one of 400 would give 42, which Colunas raises
    // to 120. Changing a fixed width there means changing this number too.
    AjustaLarguras(DBGridDados, Colunas(DBGridDados->viewport()->width() - 358), 0);
}
