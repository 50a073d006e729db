/*
 * Expense screen: lists expenses by group, text, period and active state, and lets the user add,
 * edit, delete or restore them. Iniciar loads the list and puts the form in browsing state; after
 * that each filter change reloads it, unless an operation is pending. FModo (0 browsing, 1 new, 2
 * editing, 3 deleting, 4 restoring) and FID carry the operation to the model. CarregaDados
 * reselects the row with FID and then clears both, so anything that depends on them must run
 * before it.
 */
#include "pos/view.despesa.h"
#include "pos/controller.cupom.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "data/model.auditoria.h"
#include "widgets/QuorNavegador.h"
#include "pos/model.despesa.h"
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

using namespace VendasTela;

namespace {

const QString ClasseDespesaView = QStringLiteral("TDespesaView");

// Splits resto between group and description, 40% and 60%: 500 gives 200 and 300. The floor of 1
// keeps both widths positive when resto is 0, as in the calls made before the real width is known.
QList<TColunaGrade> Colunas(int resto)
{
    return {
        {QStringLiteral("DATA"), QStringLiteral("Data"), {}, 90, true},
        {QStringLiteral("HORA"), QStringLiteral("Hora"), {}, 70, true},
        {QStringLiteral("GRUPO"), QStringLiteral("Grupo"), {}, std::max(int(resto * 0.4), 1), false},
        {QStringLiteral("DESCR"), QStringLiteral("Descrição"), {}, std::max(int(resto * 0.6), 1), false},
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"), 110, true},
    };
}

// Wraps the model's items in the type PoeNoCombo takes, leaving its other fields at their
// defaults.
TListaCombo Lista(const TListaItens& itens)
{
    TListaCombo l;
    l.Itens = itens;
    return l;
}

} // namespace

// Returns a reference to one static function shared by all instances, so assigning to the result
// replaces the printing for the whole program. It may also be set empty, which btnSalvarClick
// checks before calling.
std::function<void(int)>& TDespesaView::ImprimeComprovante()
{
    // Comprovante térmico da despesa, pelo controlador de cupons.
    static std::function<void(int)> f = [](int idDespesa) { NovoCupomController()->ImprimeDespesa(idDespesa); };
    return f;
}

// Builds the controls, fills the combos and dates, and only then connects the signals. Setting the
// initial values therefore triggers no load; the first one is left to Iniciar.
TDespesaView::TDespesaView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("DespesaView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = Titulo(this, QStringLiteral("Despesas:"));
    topo->addWidget(LabelTitulo, 1);
    btnFechar = Botao(this, QStringLiteral("btnFechar"), QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"),
                      [this] { btnFecharClick(); });
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    PanelFiltros = new QWidget(this);
    PanelFiltros->setObjectName(QStringLiteral("PanelFiltros"));
    auto* filtros = new QHBoxLayout(PanelFiltros);
    auto rotulado = [](QWidget* pai, QBoxLayout* a, const QString& rotulo, QWidget* w, int estica = 0) {
        auto* v = new QVBoxLayout();
        v->addWidget(new QLabel(rotulo, pai));
        v->addWidget(w);
        a->addLayout(v, estica);
    };
    ComboBoxGrupoFiltro = new QComboBox(PanelFiltros);
    ComboBoxGrupoFiltro->setObjectName(QStringLiteral("ComboBoxGrupoFiltro"));
    rotulado(PanelFiltros, filtros, QStringLiteral("Grupo"), ComboBoxGrupoFiltro);
    EditBusca = new QLineEdit(PanelFiltros);
    EditBusca->setObjectName(QStringLiteral("EditBusca"));
    EditBusca->setMaxLength(60);
    rotulado(PanelFiltros, filtros, QStringLiteral("Busca"), EditBusca, 1);
    auto* periodo = new QGroupBox(QStringLiteral("Período"), PanelFiltros);
    auto* aPeriodo = new QHBoxLayout(periodo);
    dtpInicio = new QDateEdit(periodo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new QDateEdit(periodo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    for (QDateEdit* d : {dtpInicio, dtpFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        aPeriodo->addWidget(d);
    }
    filtros->addWidget(periodo);
    CheckBoxAtivos = new QCheckBox(QStringLiteral("Ativos"), PanelFiltros);
    CheckBoxAtivos->setObjectName(QStringLiteral("CheckBoxAtivos"));
    CheckBoxAtivos->setChecked(true);
    filtros->addWidget(CheckBoxAtivos);
    arranjo->addWidget(PanelFiltros);

    BufDados = new QStandardItemModel(this);
    DBGridDados = Grade(this, BufDados);
    DBGridDados->setItemDelegate(new TDelegadoVendas(DBGridDados, Colunas(0)));
    arranjo->addWidget(DBGridDados, 1);

    PanelCampos = new QWidget(this);
    PanelCampos->setObjectName(QStringLiteral("PanelCampos"));
    auto* campos = new QHBoxLayout(PanelCampos);
    ComboBoxGrupo = new QComboBox(PanelCampos);
    ComboBoxGrupo->setObjectName(QStringLiteral("ComboBoxGrupo"));
    rotulado(PanelCampos, campos, QStringLiteral("Grupo"), ComboBoxGrupo);
    EditDescr = new QLineEdit(PanelCampos);
    EditDescr->setObjectName(QStringLiteral("EditDescr"));
    rotulado(PanelCampos, campos, QStringLiteral("Descrição"), EditDescr, 1);
    EditValor = new QLineEdit(PanelCampos);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    EditValor->setAlignment(Qt::AlignRight);
    rotulado(PanelCampos, campos, QStringLiteral("Valor"), EditValor);
    arranjo->addWidget(PanelCampos);

    auto* botoes = new QHBoxLayout();
    btnNovo = Botao(this, QStringLiteral("btnNovo"), QStringLiteral("Novo"), QStringLiteral("F1 - Novo"),
                    [this] { btnNovoClick(); });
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
    btnExcluir->SetImageIndex(5);
    for (TBotao* b : {btnNovo, btnEditar, btnSalvar, btnCancelar, btnExcluir}) botoes->addWidget(b);
    arranjo->addLayout(botoes);

    PoeNoCombo(ComboBoxGrupo, Lista(NovoDespesaModel()->CarregaComboBoxGrupo(false)));
    PoeNoCombo(ComboBoxGrupoFiltro, Lista(NovoDespesaModel()->CarregaComboBoxGrupo(true)));
    // The starting period is based on the day given by HojeDoCaixa, the same source the other
    // screens of the cash register can share, and not on the date of the machine read here.
    const QDate hoje = PosComum::HojeDoCaixa();
    dtpInicio->setDate(Tools->PrimeiroDiaMes(hoje));
    dtpFim->setDate(Tools->UltimoDiaMes(hoje).date());

    for (QComboBox* c : {ComboBoxGrupo, ComboBoxGrupoFiltro}) {
        LigaEntrada(c, &TPadraoView::PadraoComboBoxEnter);
        LigaTecla(c, &TPadraoView::PadraoComboBoxKeyPress);
    }
    LigaSaida(EditDescr, &TPadraoView::PadraoTextoExit);
    LigaTecla(EditValor, &TPadraoView::PadraoValorKeyPress);
    LigaSaida(EditValor, &TPadraoView::PadraoValorExit);
    connect(ComboBoxGrupoFiltro, &QComboBox::currentIndexChanged, this, [this] { FiltroChange(); });
    connect(EditBusca, &QLineEdit::textChanged, this, [this] { FiltroChange(); });
    connect(dtpInicio, &QDateEdit::dateChanged, this, [this] { FiltroChange(); });
    connect(dtpFim, &QDateEdit::dateChanged, this, [this] { FiltroChange(); });
    connect(CheckBoxAtivos, &QCheckBox::toggled, this, [this] { CheckBoxAtivosChange(); });
    // Must stay last: FiltroChange and FrameResize do nothing until this is true, which covers
    // events that arrive while controls are still missing.
    FIniciado = true;
}

TDespesaView::~TDespesaView() = default;

// The load comes first because the click on Cancel ends in HabilitaEdicao, which decides on Edit
// and Delete from QtdRegistros.
void TDespesaView::Iniciar()
{
    CarregaDados();
    btnCancelar->Click();
    FrameResize();
}

// Switches between browsing and editing. Grid and filters are locked during an edit, so neither
// the selected row nor the list can change under the form.
void TDespesaView::HabilitaEdicao(bool editando)
{
    DBGridDados->setEnabled(!editando);
    PanelFiltros->setEnabled(!editando);
    btnNovo->setEnabled(!editando);
    btnSalvar->setEnabled(editando);
    btnCancelar->setEnabled(editando);
    // Edit needs the active list, while Delete stays available in the inactive one because there
    // the same button restores.
    btnEditar->setEnabled(!editando && QtdRegistros > 0 && CheckBoxAtivos->isChecked());
    btnExcluir->setEnabled(!editando && QtdRegistros > 0);
    ComboBoxGrupo->setEnabled(editando);
    EditDescr->setEnabled(editando);
    EditValor->setEnabled(editando);
}

// Reloads the list with the current filters, reselects a row and ends the pending operation.
// Called after each filter change and after each successful save, deletion or restoration.
void TDespesaView::CarregaDados()
{
    // A named object, so it lives until the method returns and covers the refill, the selection
    // and the column widths.
    TPinturaSuspensa pintura(DBGridDados);
    NovoDespesaModel()->get(*BufDados, ComboID(ComboBoxGrupoFiltro), EditBusca->text(), dtpInicio->date(),
                            dtpFim->date(), CheckBoxAtivos->isChecked());
    ArrumaGrade(DBGridDados, BufDados, Colunas(0));
    QtdRegistros = BufDados->rowCount();
    // FID holds the ID to reselect, as left by the save or delete handlers. If it is not in the
    // new list, the first row is selected.
    const int linha = LinhaDoID(BufDados, FID);
    PosicionaLinha(DBGridDados, linha >= 0 ? linha : 0);
    // Repeated here because a filter change can empty or fill the list without passing through
    // HabilitaEdicao.
    btnEditar->setEnabled(QtdRegistros >= 1 && CheckBoxAtivos->isChecked());
    btnExcluir->setEnabled(QtdRegistros > 0);
    FID = 0;
    FModo = 0;
    FrameResize();
}

// Ignored while an operation is pending: a reload would clear FModo and FID, and the save would
// then lose its mode and its target.
void TDespesaView::FiltroChange()
{
    if (FIniciado && FModo == 0) CarregaDados();
}

// The caption has to follow the same checkbox that btnExcluirClick reads to choose between
// deleting and restoring. It is changed before the reload.
void TDespesaView::CheckBoxAtivosChange()
{
    LegendaExcluir(btnExcluir, CheckBoxAtivos->isChecked(), QStringLiteral("Excluir"), QStringLiteral("F5 - Excluir"),
                   QStringLiteral("Restaurar"), QStringLiteral("F5 - Restaurar"));
    FiltroChange();
}

// Starts a new expense with ID 0, the first group if there is one, and a zero value. The enabled
// test matters because the method is public and can be called without the button.
void TDespesaView::btnNovoClick()
{
    if (!btnNovo->isEnabled()) return;
    FModo = 1;
    FID = 0;
    HabilitaEdicao(true);
    if (ComboBoxGrupo->count() > 0) ComboBoxGrupo->setCurrentIndex(0);
    DefineCorFundo(EditDescr, QColor());
    EditDescr->clear();
    EditValor->setText(Currency().ParaTextoBR(2, false));
    EditDescr->setFocus();
}

// Both checks come before FModo changes, so a missing selection or a refusal leaves the screen
// browsing.
void TDespesaView::btnEditarClick()
{
    if (!btnEditar->isEnabled()) return;
    const int l = LinhaAtual(DBGridDados);
    if (l < 0) return;
    // A despesa de um caixa fechado não abre para edição.
    if (!NovoDespesaModel()->podeMudar(Inteiro(BufDados, l, QStringLiteral("ID")))) return;
    FModo = 2;
    FID = Inteiro(BufDados, l, QStringLiteral("ID"));
    HabilitaEdicao(true);
    // The combo is matched by ID_GRUPO and not by the group text shown in the grid.
    SelecionaComboID(ComboBoxGrupo, Inteiro(BufDados, l, QStringLiteral("ID_GRUPO")));
    DefineCorFundo(EditDescr, QColor());
    EditDescr->setText(Texto(BufDados, l, QStringLiteral("DESCR")));
    EditValor->setText(Valor(BufDados, l, QStringLiteral("VALOR")).ParaTextoBR(2, false));
    EditDescr->setFocus();
}

// Builds an expense from the form and hands it to the model with the mode set by New or Edit. Only
// the description is checked here.
void TDespesaView::btnSalvarClick()
{
    if (!btnSalvar->isEnabled()) return;
    if (EditDescr->text().trimmed().isEmpty()) {
        Tools->Aviso(Local(ClasseDespesaView, QStringLiteral("btnSalvarClick"), __LINE__),
                     QStringLiteral("Informe a descrição da despesa!"));
        DefineCorFundo(EditDescr, CorCampoInvalido);
        EditDescr->setFocus();
        return;
    }
    auto despesa = NovoDespesa();
    despesa->SetID(FID);
    despesa->GetGrupo()->SetID(ComboID(ComboBoxGrupo));
    despesa->SetDESCR(EditDescr->text());
    // A reading below zero is replaced by zero, so -5,00 is passed on as 0,00.
    despesa->SetVALOR(std::max(LeValor(EditValor->text()), Currency()));
    int id = FID;
    // On failure the form stays in edit mode with the typed text. On success id identifies the
    // saved expense, for the receipt and for reselecting its row.
    if (!NovoDespesaModel()->DefinirModo(FModo).DefinirDespesa(despesa).salvar(id)) return;
    FID = id;
    // The receipt is printed for new expenses only, never after an edit. This must run before
    // CarregaDados, which sets FModo back to 0.
    if (FModo == 1 && Config->GetCupomImprimeDespesa() && ImprimeComprovante()) ImprimeComprovante()(id);
    CarregaDados();
    btnCancelar->Click();
}

// While the button is enabled it drops the edit and returns to browsing; when disabled, the same
// method leaves the screen. Close relies on this too.
void TDespesaView::btnCancelarClick()
{
    if (btnCancelar->isEnabled()) {
        FModo = 0;
        FID = 0;
        HabilitaEdicao(false);
        // Index -1 leaves the combo with no group selected while nothing is being edited.
        ComboBoxGrupo->setCurrentIndex(-1);
        DefineCorFundo(EditDescr, QColor());
        EditDescr->clear();
        EditValor->clear();
        return;
    }
    // With no navigator the call does nothing and the screen stays open.
    if (INavegador* nav = Navegador()) nav->AbreTela(nav->TelaDeVolta());
}

// Deletes or restores the selected expense, depending on the checkbox. Permission, confirmation
// and justification all come before FModo and FID change, so giving up at any of them leaves the
// screen as it was.
void TDespesaView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled()) return;
    const int l = LinhaAtual(DBGridDados);
    if (l < 0) return;
    const bool excluir = CheckBoxAtivos->isChecked();
    const int id = Inteiro(BufDados, l, QStringLiteral("ID"));
    // Description and value are taken as text now because both the question and the audit entry
    // use them.
    const QString descr = Texto(BufDados, l, QStringLiteral("DESCR")).trimmed();
    const QString valor = Valor(BufDados, l, QStringLiteral("VALOR")).ParaTextoBR(2, true);
    // O caixa fechado recusa antes de perguntar qualquer coisa ao usuário.
    if (!NovoDespesaModel()->podeMudar(id)) return;
    const bool sim = excluir
                         ? Tools->Confirma(QStringLiteral("Excluir despesa"),
                                           QStringLiteral("Confirma a EXCLUSÃO da despesa \"%1\", no valor de R$ %2?")
                                               .arg(descr, valor))
                         : Tools->Confirma(QStringLiteral("Restaurar despesa"),
                                           QStringLiteral("Confirma a RESTAURAÇÃO da despesa \"%1\", no valor de R$ "
                                                          "%2?\r\nEla volta a contar no caixa e nos relatórios.")
                                               .arg(descr, valor));
    if (!sim) return;
    QString justificativa;
    if (!Tools->InputTexto(excluir ? QStringLiteral("Justificativa da Exclusão")
                                   : QStringLiteral("Justificativa da Restauração"),
                           justificativa, true, false, false))
        return;
    FModo = excluir ? 3 : 4;
    FID = id;
    auto despesa = NovoDespesa();
    despesa->SetID(id);
    if (!NovoDespesaModel()->DefinirModo(FModo).DefinirDespesa(despesa).salvar()) {
        // Back to browsing, otherwise FiltroChange would keep ignoring the filters.
        FModo = 0;
        return;
    }
    // Recorded only after the model accepted the change, with ATIVO going from SIM to NÃO on
    // deletion and the reverse on restoration. Expense 12 gives "EXCLUSÃO da Despesa Nº 12 - ...".
    // The typed texts go in together in the last arg, so a "%5" inside the description is not
    // replaced.
    NovoAuditoriaModel()->registra(QStringLiteral("DESPESAS"), QStringLiteral("ATIVO"),
                                   excluir ? QStringLiteral("SIM") : QStringLiteral("NÃO"),
                                   excluir ? QStringLiteral("NÃO") : QStringLiteral("SIM"),
                                   QStringLiteral("%1 da Despesa Nº %2 - %3, valor R$ %4 - Justificativa: %5")
                                       .arg(excluir ? QStringLiteral("EXCLUSÃO") : QStringLiteral("RESTAURAÇÃO"))
                                       .arg(id)
                                       .arg(descr, valor, justificativa));
    // The row above takes the selection: acting on row 3 selects the old row 2. The ID must be
    // read before CarregaDados refills the buffer.
    const int anterior = std::max(l - 1, 0);
    FID = Inteiro(BufDados, anterior, QStringLiteral("ID"));
    CarregaDados();
}

// During an edit the first click only cancels it; a second one leaves the screen.
void TDespesaView::btnFecharClick()
{
    btnCancelarClick();
}

void TDespesaView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

// Gives group and description the width left by the others. Date, time and value take 270 of the
// 293 pixels removed, so a viewport of 793 leaves 500 to split; a narrower one than 293 counts as
// 0.
void TDespesaView::FrameResize()
{
    if (!FIniciado) return;
    AjustaLarguras(DBGridDados, Colunas(std::max(DBGridDados->viewport()->width() - 293, 0)), 0);
}
