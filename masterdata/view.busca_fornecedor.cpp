/*
 * Lets the user search suppliers by text and pick one, keeping its ID for the caller. It does not
 * use the shared base: FormCreate builds the controls, TimerBusca delays typing, and Busca fills
 * BufDados, which the grid shows through TTitulosBusca. Column positions matter here, because
 * widths are set by index and the ID is read from column 0. Enter, double click and the button end
 * in btnSelecionarClick, which stores the ID and accepts.
 */
#include "masterdata/view.busca_fornecedor.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/QuorTextoTela.h"
#include "masterdata/model.fornecedor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Títulos da grade sem mudar os nomes dos campos.
class TTitulosBusca : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Swaps only the horizontal display text; other roles and the row header follow the base
    // class. The source header keeps the field name, and a field without a title in the map shows
    // its own name.
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && sourceModel()) {
            static const QMap<QString, QString> titulos{{QStringLiteral("ID"), QStringLiteral("ID")},
                                                        {QStringLiteral("RAZAO"), QStringLiteral("Razão")},
                                                        {QStringLiteral("FANTASIA"), QStringLiteral("Fantasia")},
                                                        {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento")}};
            const QString campo = sourceModel()->headerData(secao, o, papel).toString();
            return titulos.value(campo, campo);
        }
        return QIdentityProxyModel::headerData(secao, o, papel);
    }
};

} // namespace

TBuscaFornecedorView::TBuscaFornecedorView(QWidget* pai)
    : QDialog(pai)
{
    FormCreate();
}

TBuscaFornecedorView::~TBuscaFornecedorView() = default;

void TBuscaFornecedorView::FormCreate()
{
    setObjectName(QStringLiteral("BuscaFornecedorView"));
    IDFornecedorSelecionado = 0;
    setWindowTitle(QStringLiteral("Selecione o fornecedor"));

    auto* arranjo = new QVBoxLayout(this);
    LabelBusca = new QLabel(QStringLiteral("Busca"), this);
    LabelBusca->setObjectName(QStringLiteral("LabelBusca"));
    EditBusca = new QLineEdit(this);
    EditBusca->setObjectName(QStringLiteral("EditBusca"));
    EditBusca->setMaxLength(60);
    arranjo->addWidget(LabelBusca);
    arranjo->addWidget(EditBusca);

    BufDados = new QStandardItemModel(this);
    auto* titulos = new TTitulosBusca(this);
    // The grid sees the titles while the search writes straight into BufDados; the identity proxy
    // keeps rows and columns at the same numbers in both.
    titulos->setSourceModel(BufDados);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(titulos);
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->verticalHeader()->hide();
    arranjo->addWidget(DBGridDados, 1);

    auto* botoes = new QHBoxLayout();
    btnSelecionar = new TBotao(this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnSelecionar->SetCaption(QStringLiteral("Selecionar"));
    btnSelecionar->setToolTip(QStringLiteral("Enter"));
    // Nothing can be chosen until a search has brought rows.
    btnSelecionar->setEnabled(false);
    botoes->addStretch();
    botoes->addWidget(btnSelecionar);
    arranjo->addLayout(botoes);

    TimerBusca = new QTimer(this);
    TimerBusca->setObjectName(QStringLiteral("TimerBusca"));
    TimerBusca->setInterval(300);
    // The timer repeats, so TimerBuscaTimer has to stop it itself.
    TimerBusca->setSingleShot(false);
    TimerBusca->stop();

    AplicaEstilo(this);
    resize(1043, 500);

    btnSelecionar->OnClick = [this] { btnSelecionarClick(); };
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] { btnSelecionarClick(); });
    connect(EditBusca, &QLineEdit::textChanged, this, [this] { EditBuscaChange(); });
    // An error in the search is caught inside the slot, since Qt does not support exceptions
    // passing through its event loop.
    connect(TimerBusca, &QTimer::timeout, this, [this] {
        try {
            TimerBuscaTimer();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });
    // As teclas da janela passam por aqui antes dos controles (e antes do
    // Enter-passa-campo do estilo comum).
    qApp->installEventFilter(this);
}

void TBuscaFornecedorView::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // The flag is set before FormActivate, so a later showing does not repeat the first search
    // even if that one failed.
    if (!FAtivada) {
        FAtivada = true;
        try {
            FormActivate();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    }
}

void TBuscaFornecedorView::FormActivate()
{
    // With an empty box the grid opens empty; only an initial text is searched at once.
    if (!EditBusca->text().isEmpty()) Busca();
    EditBusca->setFocus();
}

void TBuscaFornecedorView::EditBuscaChange()
{
    // Each change starts the 300 ms over, so a quick run of keys ends in one search.
    TimerBusca->stop();
    TimerBusca->start();
}

void TBuscaFornecedorView::TimerBuscaTimer()
{
    // Stopped before the search, so that a failure there does not leave the timer firing again.
    TimerBusca->stop();
    Busca();
}

void TBuscaFornecedorView::Busca()
{
    const QString t = EditBusca->text();
    // Counts characters, not bytes: "a" and "é" are both refused, "ab" passes, and spaces at the
    // ends do not count. Empty text is not refused and searches with an empty term.
    if (!t.isEmpty() && t.trimmed().size() < 2) {
        // clear drops the columns too, so the titles vanish until the next search.
        BufDados->clear();
        btnSelecionar->setEnabled(false);
        return;
    }
    // Repainting is held back while the model is refilled and must come back on both ways out, the
    // normal one and the exception.
    DBGridDados->setUpdatesEnabled(false);
    try {
        // The order of this list is part of the contract: ID must stay first for
        // btnSelecionarClick, and the widths below follow the same positions.
        NovoFornecedorModel()->DefinirBusca(t.trimmed()).get(
            *BufDados, {QStringLiteral("ID"), QStringLiteral("RAZAO"), QStringLiteral("FANTASIA"), QStringLiteral("DOCUMENTO")});
    } catch (...) {
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    const int larguras[] = {60, 450, 400, 110};
    // The second limit keeps the index inside the four widths if the model ever brings more
    // columns. They add up to 1020, within the 1043 of the window.
    for (int c = 0; c < BufDados->columnCount() && c < 4; ++c) DBGridDados->setColumnWidth(c, larguras[c]);
    if (BufDados->rowCount() > 0) {
        // The first row becomes current, so Enter right after a search has something to choose.
        DBGridDados->setCurrentIndex(DBGridDados->model()->index(0, 0));
        DBGridDados->selectRow(0);
    }
    btnSelecionar->setEnabled(BufDados->rowCount() > 0);
    DBGridDados->setUpdatesEnabled(true);
}

bool TBuscaFornecedorView::FormKeyDown(int tecla)
{
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Someone may type and press Enter within the 300 ms; the search runs now, so the choice
        // comes from the new text.
        if (TimerBusca->isActive()) TimerBuscaTimer();
        btnSelecionarClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Returning false leaves the arrows to the grid when it has the focus.
        if (DBGridDados->hasFocus()) return false;
        const int atual = DBGridDados->currentIndex().isValid() ? DBGridDados->currentIndex().row() : -1;
        const int nova = tecla == Qt::Key_Up ? atual - 1 : atual + 1;
        // Up on row 0 gives -1 and Down on the last row gives rowCount; neither moves, yet the key
        // is still consumed. With no current row, Down gives 0.
        if (nova >= 0 && nova < BufDados->rowCount()) {
            DBGridDados->setCurrentIndex(DBGridDados->model()->index(nova, 0));
            DBGridDados->selectRow(nova);
        }
        return true;
    }
    default:
        return false;
    }
}

void TBuscaFornecedorView::keyPressEvent(QKeyEvent* evento)
{
    bool tratada = false;
    try {
        tratada = FormKeyDown(evento->key());
    } catch (...) {
        TrataExcecaoEvento(std::current_exception());
        // The key counts as handled after an error, or QDialog would go on to act on it as well.
        tratada = true;
    }
    if (!tratada) QDialog::keyPressEvent(evento);
}

bool TBuscaFornecedorView::eventFilter(QObject* alvo, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    // Installed on the application, the filter meets keys of all windows; only those aimed at
    // widgets of this visible dialog go on to FormKeyDown.
    if (evento->type() == QEvent::KeyPress && w && w->window() == this && isVisible()) {
        auto* e = static_cast<QKeyEvent*>(evento);
        try {
            if (FormKeyDown(e->key())) return true;
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TBuscaFornecedorView::btnSelecionarClick()
{
    // Enter and double click arrive here without passing through the button, so its state is
    // tested again.
    if (!btnSelecionar->isEnabled()) return;
    const QModelIndex i = DBGridDados->currentIndex();
    if (!i.isValid()) return;
    // The row from the grid serves directly for BufDados, and column 0 is the ID asked for first
    // in Busca. Text that is not a number would give 0, the value for no choice.
    IDFornecedorSelecionado = BufDados->index(i.row(), 0).data().toInt();
    accept();
}
