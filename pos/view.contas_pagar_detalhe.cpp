/*
 * Runs the dialog that lists one payable account with the details added to it, and inserts, edits
 * or deletes those details. IDConta has to be set before the dialog is shown, because the first
 * showEvent loads the grid from it. FModo (0 browsing, 1 new, 2 editing, 3 deleting) and
 * FIDDetalhe carry the pending operation from the buttons to salvarDetalhe. CarregaDados then uses
 * FIDDetalhe once more to reselect a row, and clears both. Alterou turns true after a successful
 * change and is not set back here.
 */
#include "pos/view.contas_pagar_detalhe.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/view.padrao.h"
#include "pos/model.conta_pagar.h"
#include "pos/model.pos_comum.h"
#include "widgets/view.vendas_comum.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace VendasTela;

namespace {

const QString ClasseContasPagarDetalheView = QStringLiteral("TContasPagarDetalheView");

// resto is the width left for the description, while the other two columns stay at 90. The floor
// of 100 lets callers pass 0 before the real width is known.
QList<TColunaGrade> Colunas(int resto)
{
    return {
        {QStringLiteral("OPERACAO"), QStringLiteral("Operação"), {}, 90, true},
        {QStringLiteral("DESCR"), QStringLiteral("Descrição"), {}, std::max(resto, 100), false},
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"), 90, true},
    };
}

} // namespace

TContasPagarDetalheView::TContasPagarDetalheView(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("ContasPagarDetalheView"));
    setWindowTitle(QStringLiteral("Detalhes da Conta"));
    resize(760, 460);
    auto* arranjo = new QVBoxLayout(this);
    BufDados = new QStandardItemModel(this);
    DBGridDados = Grade(this, BufDados);
    auto* delegado = new TDelegadoVendas(DBGridDados, Colunas(0));
    // The row with ORDEM 0 is the account itself, so it gets its own colours to stand apart from
    // the details; other rows return an empty TCoresLinha.
    delegado->CorLinha = [this](int l) {
        if (BufDados->rowCount() > 0 && Inteiro(BufDados, l, QStringLiteral("ORDEM")) == 0)
            return TCoresLinha{QColor(245, 233, 169), QColor(192, 96, 0)};
        return TCoresLinha{};
    };
    DBGridDados->setItemDelegate(delegado);
    arranjo->addWidget(DBGridDados, 1);

    auto* campos = new QHBoxLayout();
    auto rotulado = [&](const QString& rotulo, QWidget* w, int estica = 0) {
        auto* v = new QVBoxLayout();
        v->addWidget(new QLabel(rotulo, this));
        v->addWidget(w);
        campos->addLayout(v, estica);
        // The dialog has to see the keys before the field does, otherwise eventFilter could not
        // turn Enter into a move to the next control.
        w->installEventFilter(this);
    };
    EditDescr = new QLineEdit(this);
    EditDescr->setObjectName(QStringLiteral("EditDescr"));
    rotulado(QStringLiteral("Descrição"), EditDescr, 1);
    EditValor = new QLineEdit(this);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    rotulado(QStringLiteral("Valor"), EditValor);
    dtpOperacao = new QDateEdit(this);
    dtpOperacao->setObjectName(QStringLiteral("dtpOperacao"));
    dtpOperacao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpOperacao->setCalendarPopup(true);
    rotulado(QStringLiteral("Operação"), dtpOperacao);
    arranjo->addLayout(campos);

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
    for (TBotao* b : {btnNovo, btnEditar, btnSalvar, btnCancelar, btnExcluir}) {
        b->SetIntervaloClique(0);
        botoes->addWidget(b);
    }
    arranjo->addLayout(botoes);

    // A tecla passa pelo filtro de valor; ao sair, o valor com 2 casas; a
    // descrição limpa (o modelo põe em maiúsculas ao gravar).
    LigaTecla(EditValor, [](QObject*, QChar& c) { c = Tools->FiltraTeclaValor(c); });
    LigaSaida(EditValor, [this](QObject*) { EditValor->setText(LeValor(EditValor->text()).ParaTextoBR(2, false)); });
    LigaSaida(EditDescr, [this](QObject*) { EditDescr->setText(Tools->LimpaTexto(EditDescr->text(), false, 0)); });
    AplicaEstilo(this);
}

TContasPagarDetalheView::~TContasPagarDetalheView() = default;

// Loading waits for the first show because the constructor does not receive IDConta. FMostrada
// keeps a later show from reloading.
void TContasPagarDetalheView::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (FMostrada) return;
    FMostrada = true;
    CarregaDados();
    // The button is still enabled from construction, so this click takes the reset branch of
    // btnCancelarClick and does not close the dialog. It comes after CarregaDados because
    // HabilitaEdicao reads QtdRegistros.
    btnCancelar->Click();
}

// Handles keys typed in the three fields. F1 to F5 and Escape go straight to keyPressEvent, and
// returning true keeps the field from handling the same key again.
bool TContasPagarDetalheView::eventFilter(QObject* alvo, QEvent* evento)
{
    // Enter nas caixas passa ao próximo controle.
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
        if (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F5) {
            keyPressEvent(k);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

// Escape shares the path of F4 and returns without reaching QDialog, whose own Escape handling
// would close the window in the middle of an edit.
void TContasPagarDetalheView::keyPressEvent(QKeyEvent* evento)
{
    switch (evento->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F4: btnCancelar->Click(); return;
    case Qt::Key_F1: btnNovo->Click(); return;
    case Qt::Key_F2: btnEditar->Click(); return;
    case Qt::Key_F3: btnSalvar->Click(); return;
    case Qt::Key_F5: btnExcluir->Click(); return;
    default: QDialog::keyPressEvent(evento);
    }
}

// Switches between browsing and editing. The grid is locked while editing so the selected row
// cannot move away from the one being changed. QtdRegistros must be current before the call, and
// it counts the account row too.
void TContasPagarDetalheView::HabilitaEdicao(bool editando)
{
    DBGridDados->setEnabled(!editando);
    btnNovo->setEnabled(!editando);
    btnSalvar->setEnabled(editando);
    btnCancelar->setEnabled(editando);
    btnEditar->setEnabled(!editando && QtdRegistros > 0);
    btnExcluir->setEnabled(!editando && QtdRegistros > 0);
    EditDescr->setEnabled(editando);
    EditValor->setEnabled(editando);
    dtpOperacao->setEnabled(editando);
}

// Refills the grid, rebuilds the title with the sums, reselects a row and ends the pending
// operation. It does not touch the buttons, so callers that were editing must also reset the form.
void TContasPagarDetalheView::CarregaDados()
{
    auto modelo = NovoContaPagarModel();
    modelo->getDetalhes(*BufDados, IDConta);
    ArrumaGrade(DBGridDados, BufDados, Colunas(0));
    QtdRegistros = BufDados->rowCount();
    QString descr;
    Currency valor;
    // Only a first row with ORDEM 0 supplies the account's description and value; without it the
    // title shows an empty name and a zero value.
    if (QtdRegistros > 0 && Inteiro(BufDados, 0, QStringLiteral("ORDEM")) == 0) {
        descr = Texto(BufDados, 0, QStringLiteral("DESCR"));
        valor = Valor(BufDados, 0, QStringLiteral("VALOR"));
    }
    // A caller leaves in FIDDetalhe the ID it wants selected. With 0, or an ID no longer in the
    // list, the first row is selected.
    const int l = FIDDetalhe != 0 ? LinhaDoID(BufDados, FIDDetalhe) : -1;
    PosicionaLinha(DBGridDados, l >= 0 ? l : 0);
    const Currency detalhes = NovoContaPagarModel()->totalDetalhes(IDConta);
    // An account of 100,00 with details adding up to 25,50 shows a total of 125,50. The texts go
    // in through a single arg call, so a "%2" typed in the description is not taken for a
    // placeholder.
    setWindowTitle(QStringLiteral("Detalhes da Conta: %1   -   Conta: R$ %2   +   Detalhes: R$ %3   =   Total: R$ %4")
                       .arg(descr, valor.ParaTextoBR(), detalhes.ParaTextoBR(),
                            (valor + detalhes).ParaTextoBR()));
    // The fixed columns take 180 of the 203 pixels removed here. A viewport of 703 leaves 500 for
    // the description.
    AjustaLarguras(DBGridDados, Colunas(DBGridDados->viewport()->width() - 203), 0);
    FIDDetalhe = 0;
    FModo = 0;
}

// Guard for editing and deleting. An empty grid or no selection also counts as the account row, so
// after a false result the current row is a real detail.
bool TContasPagarDetalheView::LinhaDaConta()
{
    const int l = LinhaAtual(DBGridDados);
    return BufDados->rowCount() == 0 || l < 0 || Inteiro(BufDados, l, QStringLiteral("ORDEM")) == 0;
}

void TContasPagarDetalheView::btnNovoClick()
{
    if (!btnNovo->isEnabled()) return;
    FModo = 1;
    // ID 0 goes with mode 1: there is no existing detail to point at.
    FIDDetalhe = 0;
    HabilitaEdicao(true);
    DefineCorFundo(EditDescr, QColor());
    DefineCorFundo(EditValor, QColor());
    EditDescr->clear();
    EditValor->setText(QStringLiteral("0,00"));
    dtpOperacao->setDate(PosComum::HojeDoCaixa());
    EditDescr->setFocus();
}

void TContasPagarDetalheView::btnEditarClick()
{
    if (!btnEditar->isEnabled()) return;
    if (LinhaDaConta()) {
        Tools->Aviso(Local(ClasseContasPagarDetalheView, QStringLiteral("btnEditarClick"), __LINE__),
                     QStringLiteral("A conta à pagar é editada na tela de Contas à Pagar, não aqui!"));
        return;
    }
    const int l = LinhaAtual(DBGridDados);
    FModo = 2;
    // Kept until btnSalvarClick, which passes it with mode 2 to say which detail changes.
    FIDDetalhe = Inteiro(BufDados, l, QStringLiteral("ID"));
    HabilitaEdicao(true);
    DefineCorFundo(EditDescr, QColor());
    DefineCorFundo(EditValor, QColor());
    EditDescr->setText(Texto(BufDados, l, QStringLiteral("DESCR")));
    EditValor->setText(Valor(BufDados, l, QStringLiteral("VALOR")).ParaTextoBR(2, false));
    dtpOperacao->setDate(Celula(BufDados, l, QStringLiteral("OPERACAO")).toDate());
    EditDescr->setFocus();
}

// Validates the description, then the value, and stops at the first problem with that field
// coloured and focused.
void TContasPagarDetalheView::btnSalvarClick()
{
    if (!btnSalvar->isEnabled()) return;
    if (EditDescr->text().trimmed().isEmpty()) {
        Tools->Aviso(Local(ClasseContasPagarDetalheView, QStringLiteral("btnSalvarClick"), __LINE__), QStringLiteral("Informe a descrição do detalhe!"));
        DefineCorFundo(EditDescr, CorCampoInvalido);
        EditDescr->setFocus();
        return;
    }
    // Texto que não é número vale -1: recusado como os valores não positivos.
    const QString t = EditValor->text().trimmed();
    Currency valor = LeValor(t);
    // A zero reading is accepted as a typed zero only when the text has nothing but zeros and
    // separators: "0,00" stays zero, while "abc" read as zero becomes -1. Both stop at the next
    // test.
    if (valor.EhZero() && !t.isEmpty() && !t.contains(QRegularExpression(QStringLiteral("^[0,.]+$")))) valor = Currency(-1);
    if (valor <= Currency()) {
        Tools->Aviso(Local(ClasseContasPagarDetalheView, QStringLiteral("btnSalvarClick"), __LINE__),
                     QStringLiteral("Informe um valor maior que zero para o detalhe!"));
        DefineCorFundo(EditValor, CorCampoInvalido);
        EditValor->setFocus();
        return;
    }
    int id = FIDDetalhe;
    // On failure the method leaves mode, ID and typed text as they are, so the user can correct
    // and save again. On success id identifies the saved detail.
    if (!NovoContaPagarModel()->salvarDetalhe(FModo, FIDDetalhe, IDConta, EditDescr->text(), valor, dtpOperacao->date(), id))
        return;
    Alterou = true;
    FIDDetalhe = id;
    CarregaDados();
    // The button must be enabled for the click to reset the form; if disabled, btnCancelarClick
    // would go on to reject() and close the dialog.
    btnCancelar->setEnabled(true);
    btnCancelar->Click();
}

// One button with two roles, told apart by its enabled state: while editing it drops the edit and
// returns to browsing, otherwise it closes the dialog.
void TContasPagarDetalheView::btnCancelarClick()
{
    if (btnCancelar->isEnabled()) {
        FModo = 0;
        FIDDetalhe = 0;
        HabilitaEdicao(false);
        DefineCorFundo(EditDescr, QColor());
        DefineCorFundo(EditValor, QColor());
        EditDescr->clear();
        EditValor->clear();
        return;
    }
    // The dialog result is the same with or without changes, so what tells them apart is Alterou.
    reject();
}

void TContasPagarDetalheView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled()) return;
    if (LinhaDaConta()) {
        Tools->Aviso(Local(ClasseContasPagarDetalheView, QStringLiteral("btnExcluirClick"), __LINE__),
                     QStringLiteral("A conta à pagar é excluída na tela de Contas à Pagar, não aqui!"));
        return;
    }
    if (!Tools->Confirma(QStringLiteral("Excluir detalhe"), QStringLiteral("Deseja realmente excluir o detalhe selecionado?")))
        return;
    const int l = LinhaAtual(DBGridDados);
    FModo = 3;
    FIDDetalhe = Inteiro(BufDados, l, QStringLiteral("ID"));
    int id = 0;
    // Only the mode and the two IDs carry information for a deletion; the other arguments are
    // empty values.
    if (!NovoContaPagarModel()->salvarDetalhe(3, FIDDetalhe, IDConta, QString(), Currency(), QDate(), id)) {
        FModo = 0;
        return;
    }
    Alterou = true;
    // Read from the old rows, so it must come before CarregaDados refills them. Deleting row 3
    // selects what was row 2.
    FIDDetalhe = Inteiro(BufDados, std::max(l - 1, 0), QStringLiteral("ID"));
    CarregaDados();
}
