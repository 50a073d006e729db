/*
 * Runs a query supplied by the caller each time the search text changes and returns the ID of the
 * chosen row. The query fills BufDados, Busca then hides the ID column and selects the first row,
 * and Seleciona copies the ID to IDSelecionado and accepts the dialog. The keyboard focus can stay
 * in the search box, because the event filter handles Enter and the arrow keys for the grid.
 */
#include "restaurant/view.busca_simples.h"

#include "app/QuorCore.h"
#include "app/libBotao.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TBuscaSimplesView::TBuscaSimplesView(const QString& titulo, TConsulta consulta, QWidget* pai)
    : QDialog(pai), m_consulta(std::move(consulta))
{
    setObjectName(QStringLiteral("BuscaSimplesView"));
    setWindowTitle(titulo);
    auto* arranjo = new QVBoxLayout(this);
    EditBusca = new QLineEdit(this);
    EditBusca->setObjectName(QStringLiteral("EditBusca"));
    arranjo->addWidget(EditBusca);
    BufDados = new QStandardItemModel(this);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(BufDados);
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->verticalHeader()->hide();
    DBGridDados->horizontalHeader()->setStretchLastSection(true);
    arranjo->addWidget(DBGridDados, 1);
    if (Tools) Tools->AplicaEstilo(this);
    resize(600, 420);
    connect(EditBusca, &QLineEdit::textChanged, this, [this] {
        try {
            Busca();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] { Seleciona(); });
    EditBusca->installEventFilter(this);
    DBGridDados->installEventFilter(this);
}

void TBuscaSimplesView::DefinirBusca(const QString& texto)
{
    // setText emits textChanged only when the text differs, so the direct call to Busca covers a
    // repeated or empty text.
    EditBusca->setText(texto);
    Busca();
}

void TBuscaSimplesView::Busca()
{
    if (m_consulta) m_consulta(*BufDados, EditBusca->text());
    // Hidden after each query, since the columns exist only once the query has filled the model.
    if (BufDados->columnCount() > 0) DBGridDados->setColumnHidden(0, true);
    if (BufDados->rowCount() > 0) DBGridDados->selectRow(0);
}

void TBuscaSimplesView::Seleciona()
{
    const QModelIndex i = DBGridDados->currentIndex();
    // With no current row the dialog stays open and IDSelecionado keeps its value.
    if (!i.isValid()) return;
    IDSelecionado = BufDados->index(i.row(), 0).data(Qt::EditRole).toInt();
    accept();
}

bool TBuscaSimplesView::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Seleciona();
            return true;
        }
        if (alvo == EditBusca && (tecla == Qt::Key_Down || tecla == Qt::Key_Up)) {
            // Without a current row this is -1, so Down goes to row 0. Up on row 0 gives -1 and is
            // ignored.
            const int atual = DBGridDados->currentIndex().isValid() ? DBGridDados->currentIndex().row() : -1;
            const int nova = tecla == Qt::Key_Up ? atual - 1 : atual + 1;
            if (nova >= 0 && nova < BufDados->rowCount()) DBGridDados->selectRow(nova);
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}
