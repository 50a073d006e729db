/*
 * Shows a dialog that lists sellers for the typed text and remembers the one the user confirms.
 * Each change in the edit box runs Busca, which refills BufDados; the grid shows that model
 * through a proxy that alters only the headers. Enter, the button and a double click all end in
 * btnSelecionarClick, which stores the ID and name of the current row before closing.
 * VendedorSelecionado builds its result from those stored values, so callers read it after the
 * dialog has closed.
 */
#include "masterdata/view.busca_vendedor.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/QuorTextoTela.h"
#include "masterdata/model.vendedor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Renames headers on the way to the screen, so BufDados keeps the field names. An identity proxy
// leaves row and column numbers unchanged, which lets the rest of the dialog use a grid row
// directly as a BufDados row.
class TTitulosVendedor : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        // The sourceModel() test covers header requests made before setSourceModel.
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && sourceModel()) {
            const QString campo = sourceModel()->headerData(secao, o, papel).toString();
            return campo == QLatin1String("NOME") ? QStringLiteral("Vendedor") : campo;
        }
        if (o == Qt::Horizontal && papel == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return QIdentityProxyModel::headerData(secao, o, papel);
    }
};

} // namespace

TBuscaVendedorView::TBuscaVendedorView(QWidget* pai)
    : QDialog(pai)
{
    FormCreate();
}

TBuscaVendedorView::~TBuscaVendedorView() = default;

void TBuscaVendedorView::FormCreate()
{
    setObjectName(QStringLiteral("BuscaVendedorView"));
    setWindowTitle(QStringLiteral("Selecione o vendedor"));
    auto* arranjo = new QVBoxLayout(this);
    LabelBusca = new QLabel(QStringLiteral("Busca"), this);
    EditBusca = new QLineEdit(this);
    EditBusca->setObjectName(QStringLiteral("EditBusca"));
    arranjo->addWidget(LabelBusca);
    arranjo->addWidget(EditBusca);

    BufDados = new QStandardItemModel(this);
    auto* titulos = new TTitulosVendedor(this);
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
    btnSelecionar->setEnabled(false);
    botoes->addStretch();
    botoes->addWidget(btnSelecionar);
    arranjo->addLayout(botoes);

    AplicaEstilo(this);
    resize(373, 400);

    btnSelecionar->OnClick = [this] { btnSelecionarClick(); };
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] { btnSelecionarClick(); });
    // Qt does not support exceptions leaving a slot, so a failed search is reported here instead
    // of reaching the event loop.
    connect(EditBusca, &QLineEdit::textChanged, this, [this] {
        try {
            Busca();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });
    // Installed on the application, the filter sees a key before the focused widget does. That is
    // how the arrows move the grid while the cursor stays in EditBusca.
    qApp->installEventFilter(this);
    // No text has changed yet, so the first list has to be requested by hand.
    Busca();
}

void TBuscaVendedorView::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    EditBusca->setFocus();
}

void TBuscaVendedorView::Busca()
{
    // Painting stays off while the rows are replaced. Both the normal and the failing path must
    // turn it on again, or the grid would stay frozen.
    DBGridDados->setUpdatesEnabled(false);
    try {
        NovoVendedorModel()->DefinirBusca(EditBusca->text()).getBusca(*BufDados, {QStringLiteral("ID"), QStringLiteral("NOME")},
                                                                      30);
    } catch (...) {
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    // The ID column is hidden, not dropped, because btnSelecionarClick reads the ID from it.
    if (BufDados->columnCount() > 1) {
        DBGridDados->setColumnHidden(0, true);
        DBGridDados->setColumnWidth(1, 350);
    }
    if (BufDados->rowCount() > 0) {
        // Column 1 is made current because column 0 is hidden. With the first row already
        // selected, Enter right after typing takes the top result.
        DBGridDados->setCurrentIndex(DBGridDados->model()->index(0, 1));
        DBGridDados->selectRow(0);
    }
    // Disabling the button on an empty list also stops Enter and double click, since
    // btnSelecionarClick checks it.
    btnSelecionar->setEnabled(BufDados->rowCount() > 0);
    DBGridDados->setUpdatesEnabled(true);
}

void TBuscaVendedorView::VendedorSelecionado(std::shared_ptr<IVendedor>& vendedor) const
{
    vendedor = NovoVendedor();
    // Só uma escolha confirmada (Enter, botão, duplo clique) volta; Esc não
    // troca o vendedor de quem chamou.
    if (FIDSelecionado > 0) {
        vendedor->SetID(FIDSelecionado);
        vendedor->SetNOME(FNomeSelecionado);
    }
}

bool TBuscaVendedorView::FormKeyDown(int tecla)
{
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnSelecionarClick();
        return true;
    case Qt::Key_Escape:
        FIDSelecionado = 0;
        reject();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // A focused grid moves its own row, so the key is left to it.
        if (DBGridDados->hasFocus()) return false;
        // With no current row, -1 makes Down go to row 0, while Up gives -2 and is ignored. On the
        // last of 5 rows, Down gives 5 and the selection stays put.
        const int atual = DBGridDados->currentIndex().isValid() ? DBGridDados->currentIndex().row() : -1;
        const int nova = tecla == Qt::Key_Up ? atual - 1 : atual + 1;
        if (nova >= 0 && nova < BufDados->rowCount()) {
            DBGridDados->setCurrentIndex(DBGridDados->model()->index(nova, 1));
            DBGridDados->selectRow(nova);
        }
        return true;
    }
    default:
        return false;
    }
}

void TBuscaVendedorView::keyPressEvent(QKeyEvent* evento)
{
    bool tratada = false;
    try {
        tratada = FormKeyDown(evento->key());
    } catch (...) {
        TrataExcecaoEvento(std::current_exception());
        // A key that failed still counts as handled, so QDialog does not act on it a second time.
        tratada = true;
    }
    if (!tratada) QDialog::keyPressEvent(evento);
}

bool TBuscaVendedorView::eventFilter(QObject* alvo, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    // The filter receives events from the whole application; the window test limits it to widgets
    // of this dialog.
    if (evento->type() == QEvent::KeyPress && w && w->window() == this && isVisible()) {
        try {
            if (FormKeyDown(static_cast<QKeyEvent*>(evento)->key())) return true;
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TBuscaVendedorView::btnSelecionarClick()
{
    // Enter and double click get here without passing through the button, so its state is tested
    // again.
    if (!btnSelecionar->isEnabled()) return;
    const QModelIndex i = DBGridDados->currentIndex();
    if (!i.isValid()) return;
    FIDSelecionado = BufDados->index(i.row(), 0).data(Qt::EditRole).toInt();
    FNomeSelecionado = BufDados->index(i.row(), 1).data(Qt::EditRole).toString();
    accept();
}
