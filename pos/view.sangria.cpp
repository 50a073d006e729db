/*
 * Lists the sangrias and creates, edits, deactivates and restores them. CarregaDados reads the
 * rows into BufDados and copies them as formatted text to the grid's own model in the same order,
 * so a row number is valid in both. FModo (0 viewing, 1 new, 2 editing) and FID hold the edit
 * state, and HabilitaEdicao locks the list while the fields are open. Saving and deleting go to
 * the model first, and only after it succeeds to the audit record and the reload.
 */
#include "pos/view.sangria.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "data/model.auditoria.h"
#include "widgets/QuorNavegador.h"
#include "pos/controller.cupom.h"
#include "platform/ValorDigitado.h"
#include "pos/model.sangria.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString ClasseSangriaView = QStringLiteral("TSangriaView");
// Stands in the audit record of a creation as the earlier value, since there was none.
const QString Travessao = QStringLiteral("\u2014");
// Columns of the grid, in the order of the labels set in CarregaDados. They do not apply to
// BufDados, where Campo finds the columns by name.
enum { cID, cDATA, cHORA, cDESCR, cVALOR };
} // namespace

TSangriaView::TSangriaView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("SangriaView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = new QLabel(QStringLiteral("Sangria:"), this);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    QFont f = LabelTitulo->font();
    f.setPointSize(16);
    f.setBold(true);
    LabelTitulo->setFont(f);
    btnFechar = new TBotao(this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->SetCaption(QStringLiteral("X"));
    btnFechar->setToolTip(QStringLiteral("Fechar - ESC"));
    btnFechar->setFixedWidth(40);
    // Shares the handler of Cancelar: during an edit the X just ends the edit, and a second click
    // leaves the screen.
    btnFechar->OnClick = [this] { btnCancelarClick(); };
    topo->addWidget(LabelTitulo, 1);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    auto* botoes = new QHBoxLayout();
    // Creates a button of the bar and ties it to a method of the screen. The outer lambda captures
    // by reference because it runs only inside the constructor; OnClick lives longer, so it copies
    // the method pointer.
    auto botao = [&](const QString& nome, const QString& legenda, const QString& dica, void (TSangriaView::*t)()) {
        auto* b = new TBotao(this);
        b->setObjectName(nome);
        b->SetCaption(legenda);
        b->setToolTip(dica);
        b->SetIntervaloClique(0);
        b->OnClick = [this, t] { (this->*t)(); };
        botoes->addWidget(b);
        return b;
    };
    btnNovo = botao(QStringLiteral("btnNovo"), QStringLiteral("Novo"), QStringLiteral("F1 - Novo"), &TSangriaView::btnNovoClick);
    btnEditar = botao(QStringLiteral("btnEditar"), QStringLiteral("Editar"), QStringLiteral("F2 - Editar"),
                      &TSangriaView::btnEditarClick);
    btnSalvar = botao(QStringLiteral("btnSalvar"), QStringLiteral("Salvar"), QStringLiteral("F3 - Salvar"),
                      &TSangriaView::btnSalvarClick);
    btnCancelar = botao(QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"), QStringLiteral("F4 - Cancelar"),
                        &TSangriaView::btnCancelarClick);
    btnExcluir = botao(QStringLiteral("btnExcluir"), QStringLiteral("Excluir"), QStringLiteral("F5 - Excluir"),
                       &TSangriaView::btnExcluirClick);
    CheckBoxAtivos = new QCheckBox(QStringLiteral("Ativos"), this);
    CheckBoxAtivos->setObjectName(QStringLiteral("CheckBoxAtivos"));
    CheckBoxAtivos->setChecked(true);
    // Connected after setChecked, so the initial mark does not start a load.
    connect(CheckBoxAtivos, &QCheckBox::toggled, this, [this] { CheckBoxAtivosChange(); });
    botoes->addWidget(CheckBoxAtivos);
    botoes->addStretch(1);
    arranjo->addLayout(botoes);

    auto* campos = new QGridLayout();
    EditDescr = new QLineEdit(this);
    EditDescr->setObjectName(QStringLiteral("EditDescr"));
    EditValor = new QLineEdit(this);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    EditValor->setAlignment(Qt::AlignRight);
    campos->addWidget(new QLabel(QStringLiteral("Descrição"), this), 0, 0);
    campos->addWidget(EditDescr, 1, 0);
    campos->addWidget(new QLabel(QStringLiteral("Valor"), this), 0, 1);
    campos->addWidget(EditValor, 1, 1);
    campos->setColumnStretch(0, 1);
    arranjo->addLayout(campos);
    TPadraoView::LigaSaida(EditDescr, &TPadraoView::PadraoTextoExit);
    TPadraoView::LigaTecla(EditValor, &TPadraoView::PadraoValorKeyPress);
    TPadraoView::LigaSaida(EditValor, &TPadraoView::PadraoValorExit);

    BufDados = new QStandardItemModel(this);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    // Separate from BufDados: this model has display text, while BufDados keeps the field values
    // used for editing and auditing.
    DBGridDados->setModel(new QStandardItemModel(0, 5, this));
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->verticalHeader()->hide();
    arranjo->addWidget(DBGridDados, 1);
    // FrameResize and CheckBoxAtivosChange test this flag, so it is set last, when the widgets
    // they touch exist.
    FIniciado = true;
}

TSangriaView::~TSangriaView() = default;

void TSangriaView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

void TSangriaView::FrameResize()
{
    if (!FIniciado) return;
    // Clearing the grid model in CarregaDados also drops the hidden state and the widths, so they
    // are applied again after each load and not just on resizing.
    DBGridDados->setColumnHidden(cID, true);
    DBGridDados->setColumnWidth(cDATA, 90);
    DBGridDados->setColumnWidth(cHORA, 70);
    DBGridDados->setColumnWidth(cVALOR, 90);
    // The description takes what is left after the fixed columns (90 + 70 + 90 = 250) and 23 more
    // pixels. A viewport of 800 gives it 527; below 373 it stays at the minimum of 100.
    DBGridDados->setColumnWidth(cDESCR, std::max(DBGridDados->viewport()->width() - 273, 100));
}

// Finds the column by its header at each call, so the order of the query's columns is free, but
// the name must match in case too. An unknown name, a row out of range or a cell without an item
// gives an empty QVariant, which reads as empty text or 0.
QVariant TSangriaView::Campo(int linha, const QString& campo) const
{
    for (int c = 0; c < BufDados->columnCount(); ++c)
        if (BufDados->headerData(c, Qt::Horizontal).toString() == campo && BufDados->item(linha, c))
            return BufDados->item(linha, c)->data(Qt::EditRole);
    return {};
}

// Falls back to the first row when the grid has no current one, and gives -1 only for an empty
// list.
int TSangriaView::LinhaAtual() const
{
    const int r = DBGridDados->currentIndex().row();
    return r >= 0 && r < BufDados->rowCount() ? r : (BufDados->rowCount() > 0 ? 0 : -1);
}

// The load comes first because HabilitaEdicao depends on the row count. With btnCancelar enabled,
// btnCancelarClick then puts the screen in the viewing state.
void TSangriaView::Iniciar()
{
    CarregaDados();
    btnCancelarClick();
    FrameResize();
}

void TSangriaView::HabilitaEdicao(bool editando)
{
    // The list and the filter stay locked during an edit because btnSalvarClick takes the old
    // values from the current row, which must still be the one being edited.
    DBGridDados->setEnabled(!editando);
    CheckBoxAtivos->setEnabled(!editando);
    btnNovo->setEnabled(!editando);
    btnSalvar->setEnabled(editando);
    btnCancelar->setEnabled(editando);
    EditDescr->setEnabled(editando);
    EditValor->setEnabled(editando);
    btnEditar->setEnabled(!editando && FQtdRegistros > 0);
    btnExcluir->setEnabled(!editando && FQtdRegistros > 0);
}

void TSangriaView::CarregaDados()
{
    DBGridDados->setUpdatesEnabled(false);
    // Its destructor runs however the method ends, including by an exception from the query, so
    // the grid does not stay frozen. It also clears FID and FModo, but only at the end: the loop
    // below still needs FID to find the row to select.
    struct TFim {
        TSangriaView* t;
        ~TFim()
        {
            t->FID = 0;
            t->FModo = 0;
            t->DBGridDados->setUpdatesEnabled(true);
        }
    } fim{this};
    NovoSangriaModel()->get(*BufDados, CheckBoxAtivos->isChecked());
    FQtdRegistros = BufDados->rowCount();
    auto* grade = static_cast<QStandardItemModel*>(DBGridDados->model());
    grade->clear();
    grade->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Data"), QStringLiteral("Hora"),
                                      QStringLiteral("Descrição"), QStringLiteral("Valor")});
    int posicao = 0;
    for (int i = 0; i < FQtdRegistros; ++i) {
        auto centro = [](const QString& t) {
            auto* it = new QStandardItem(t);
            it->setTextAlignment(Qt::AlignCenter);
            return it;
        };
        grade->appendRow({new QStandardItem(Campo(i, QStringLiteral("ID")).toString()),
                          centro(Campo(i, QStringLiteral("DATA")).toDate().toString(QStringLiteral("dd/MM/yyyy"))),
                          centro(Campo(i, QStringLiteral("HORA")).toTime().toString(QStringLiteral("HH:mm:ss"))),
                          new QStandardItem(Campo(i, QStringLiteral("DESCR")).toString()),
                          centro((Currency::DeTexto(Campo(i, QStringLiteral("VALOR")).toString())
                                                  .value_or(Currency())).ParaTextoBR())});
        // If FID is 0 or no longer in the list, the selection stays on the first row.
        if (Campo(i, QStringLiteral("ID")).toInt() == FID) posicao = i;
    }
    if (FQtdRegistros > 0) DBGridDados->selectRow(posicao);
    btnEditar->setEnabled(FQtdRegistros > 0);
    btnExcluir->setEnabled(FQtdRegistros > 0);
    const bool ativos = CheckBoxAtivos->isChecked();
    // The same button deletes from the active list and restores from the inactive one;
    // btnExcluirClick reads the same checkbox to decide which.
    btnExcluir->SetCaption(ativos ? QStringLiteral("Excluir") : QStringLiteral("Restaurar"));
    btnExcluir->SetImageIndex(ativos ? 5 : 6);
    FrameResize();
}

void TSangriaView::CheckBoxAtivosChange()
{
    // A reload clears FModo and FID, so it must not happen in the middle of an edit.
    if (FIniciado && FModo == 0) CarregaDados();
}

void TSangriaView::btnNovoClick()
{
    if (!btnNovo->isEnabled()) return;
    FModo = 1;
    // ID 0 marks a record not yet saved; btnSalvarClick gets the real one from salvar.
    FID = 0;
    HabilitaEdicao(true);
    EditDescr->clear();
    DefineCorFundo(EditDescr, QColor());
    EditValor->setText(Currency().ParaTextoBR(2, false));
    EditDescr->setFocus();
}

void TSangriaView::btnEditarClick()
{
    if (!btnEditar->isEnabled()) return;
    const int r = LinhaAtual();
    if (r < 0) return;
    FModo = 2;
    FID = Campo(r, QStringLiteral("ID")).toInt();
    HabilitaEdicao(true);
    DefineCorFundo(EditDescr, QColor());
    EditDescr->setText(Campo(r, QStringLiteral("DESCR")).toString());
    EditValor->setText(
        (Currency::DeTexto(Campo(r, QStringLiteral("VALOR")).toString()).value_or(Currency())).ParaTextoBR(2, false));
    EditDescr->setFocus();
}

// Has two roles, told apart by the state of btnCancelar. Enabled, there is an edit to drop, and
// the screen stays open; disabled, the call goes back to the previous screen.
// HabilitaEdicao(false) turns the button off, so a second call leaves.
void TSangriaView::btnCancelarClick()
{
    if (btnCancelar->isEnabled()) {
        FModo = 0;
        FID = 0;
        HabilitaEdicao(false);
        EditDescr->clear();
        EditValor->clear();
        FocoNaLista();
        return;
    }
    if (INavegador* nav = Navegador()) nav->AbreTela(nav->TelaDeVolta());
}

void TSangriaView::btnSalvarClick()
{
    if (!btnSalvar->isEnabled()) return;
    if (EditDescr->text().trimmed().isEmpty()) {
        Tools->Aviso(Local(ClasseSangriaView, QStringLiteral("btnSalvarClick"), __LINE__),
                     QStringLiteral("Informe a descrição da sangria!"));
        EditDescr->setFocus();
        return;
    }
    // Old values are taken before saving, because the reload replaces the contents of BufDados and
    // the audit needs both versions.
    QString descrAntiga, justificativa;
    Currency valorAntigo;
    if (FModo == 2) {
        const int r = LinhaAtual();
        descrAntiga = Campo(r, QStringLiteral("DESCR")).toString();
        valorAntigo = Currency::DeTexto(Campo(r, QStringLiteral("VALOR")).toString()).value_or(Currency());
        // Giving up the justification stops the save but leaves the edit open, with the typed text
        // in place.
        if (!Tools->InputTexto(QStringLiteral("Justificativa da Edição da Sangria"), justificativa, true, false, false))
            return;
    }
    auto s = NovoSangria();
    s->SetID(FID);
    s->SetDESCR(EditDescr->text());
    s->SetVALOR(LeValorDigitado(EditValor->text()).value_or(Currency()));
    // A copy, so that FID is unchanged if saving fails. For a new sangria it starts at 0 and must
    // come back from salvar with the ID used by the receipt and the audit below.
    int id = FID;
    const int modo = FModo;
    // On failure the fields stay open, and neither receipt nor audit record is made.
    if (!NovoSangriaModel()->DefinirModo(modo).DefinirSangria(s).salvar(id)) return;
    if (modo == 1) {
        NovoCupomController()->ImprimeSangria(id);
        // Description and amount go in through one arg call, so a percent sign followed by a digit
        // in the description is not taken for a placeholder.
        NovoAuditoriaModel()->registra(QStringLiteral("SANGRIAS"), QStringLiteral("CRIAÇÃO"), Travessao,
                                       QStringLiteral("R$ ") + s->GetVALOR().ParaTextoBR(),
                                       QStringLiteral("CRIAÇÃO de sangria (ID %1): %2, valor R$ %3")
                                           .arg(id)
                                           .arg(s->GetDESCR(), s->GetVALOR().ParaTextoBR()));
    } else if (modo == 2) {
        NovoAuditoriaModel()->registra(
            QStringLiteral("SANGRIAS"), QStringLiteral("EDIÇÃO"),
            QStringLiteral("%1 / R$ %2").arg(descrAntiga, valorAntigo.ParaTextoBR()),
            QStringLiteral("%1 / R$ %2").arg(s->GetDESCR(), s->GetVALOR().ParaTextoBR()),
            QStringLiteral("EDIÇÃO da sangria (ID %1) - Justificativa: %2").arg(id).arg(justificativa));
    }
    // Set before the reload so that CarregaDados selects the saved row, and cleared by it at the
    // end. btnCancelar is still enabled here, so the next call closes the edit and moves the focus
    // to the list instead of leaving the screen.
    FID = id;
    CarregaDados();
    btnCancelarClick();
}

// Call it after HabilitaEdicao(false): while the list is disabled it does nothing.
void TSangriaView::FocoNaLista()
{
    // Fim da edição: o foco vai à lista, na linha gravada, e não a um botão
    // (um Enter a mais não abre a exclusão do que acabou de ser salvo).
    if (DBGridDados->isEnabled()) DBGridDados->setFocus(Qt::OtherFocusReason);
}

void TSangriaView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled()) return;
    const int r = LinhaAtual();
    if (r < 0) return;
    const bool excluir = CheckBoxAtivos->isChecked();
    const int id = Campo(r, QStringLiteral("ID")).toInt();
    const QString descr = Campo(r, QStringLiteral("DESCR")).toString();
    const Currency valor = Currency::DeTexto(Campo(r, QStringLiteral("VALOR")).toString()).value_or(Currency());
    QString justificativa;
    if (!Tools->InputTexto(excluir ? QStringLiteral("Justificativa da Exclusão") : QStringLiteral("Justificativa da Restauração"),
                           justificativa, true, false, false))
        return;
    auto s = NovoSangria();
    s->SetID(id);
    // Mode 3 deactivates and 4 restores. The object carries just the ID, with no description or
    // amount.
    if (!NovoSangriaModel()->DefinirModo(excluir ? 3 : 4).DefinirSangria(s).salvar()) return;
    // Records the change of the active flag, SIM to NÃO on deletion and the reverse on
    // restoration.
    NovoAuditoriaModel()->registra(QStringLiteral("SANGRIAS"), QStringLiteral("ATIVO"),
                                   excluir ? QStringLiteral("SIM") : QStringLiteral("NÃO"),
                                   excluir ? QStringLiteral("NÃO") : QStringLiteral("SIM"),
                                   QStringLiteral("%1 da sangria %2 (ID %3), valor R$ %4 - Justificativa: %5")
                                       .arg(excluir ? QStringLiteral("EXCLUSÃO") : QStringLiteral("RESTAURAÇÃO"), descr)
                                       .arg(id)
                                       .arg(valor.ParaTextoBR(), justificativa));
    // The row is about to leave the list on display, so the selection moves to the one above, read
    // before the reload. Deleting row 3 selects the former row 2; deleting row 0 leaves FID at 0,
    // and CarregaDados picks the first row.
    FID = r > 0 ? Campo(r - 1, QStringLiteral("ID")).toInt() : 0;
    CarregaDados();
}
