/*
 * Presents a data set in a grid with readable titles, centred columns and row colours, leaving the
 * field names in the source model untouched. The proxy finds each column's field name in the
 * source header and uses it as the key for title and alignment. The free functions read and
 * position by field name and row.
 */
#include "masterdata/view.grade_titulos.h"

#include <QColor>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

TTitulosColunas::TTitulosColunas(QObject* dono, QMap<QString, QString> titulos, QSet<QString> centro)
    : QIdentityProxyModel(dono), m_titulos(std::move(titulos)), m_centro(std::move(centro))
{
}

// Asks the source model directly, because this class's own headerData would return the title
// instead of the field name.
QString TTitulosColunas::Campo(int coluna) const
{
    return sourceModel() ? sourceModel()->headerData(coluna, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

QVariant TTitulosColunas::headerData(int secao, Qt::Orientation o, int papel) const
{
    if (o == Qt::Horizontal && sourceModel()) {
        if (papel == Qt::DisplayRole) {
            const QString campo = Campo(secao);
            // A field without a title shows its own name.
            return m_titulos.value(campo, campo);
        }
        if (papel == Qt::TextAlignmentRole && m_centro.contains(Campo(secao))) return int(Qt::AlignCenter);
    }
    return QIdentityProxyModel::headerData(secao, o, papel);
}

QVariant TTitulosColunas::data(const QModelIndex& indice, int papel) const
{
    if (sourceModel() && indice.isValid()) {
        if (papel == Qt::TextAlignmentRole && m_centro.contains(Campo(indice.column()))) return int(Qt::AlignCenter);
        if ((papel == Qt::BackgroundRole || papel == Qt::ForegroundRole) && CorLinha) {
            QColor fundo, texto;
            // The callback may fill just one colour. With a valid fundo and an untouched texto,
            // the background is replaced and the text role falls through to the source model.
            if (CorLinha(indice.row(), fundo, texto)) {
                const QColor& cor = papel == Qt::BackgroundRole ? fundo : texto;
                if (cor.isValid()) return cor;
            }
        }
    }
    return QIdentityProxyModel::data(indice, papel);
}

// Case is ignored, and with repeated names the first column wins.
int ColunaGrade(const QStandardItemModel& dados, const QString& campo)
{
    for (int c = 0; c < dados.columnCount(); ++c)
        if (dados.headerData(c, Qt::Horizontal).toString().compare(campo, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QString ValorGrade(const QStandardItemModel& dados, int linha, const QString& campo)
{
    const int c = ColunaGrade(dados, campo);
    // An unknown field or row gives the same empty text as an empty cell, so callers cannot tell
    // them apart.
    if (c < 0 || linha < 0 || linha >= dados.rowCount()) return {};
    return dados.index(linha, c).data().toString();
}

void PosicionaGrade(QTableView* grade, int linha)
{
    if (!grade || !grade->model() || linha < 0 || linha >= grade->model()->rowCount()) return;
    grade->setCurrentIndex(grade->model()->index(linha, 0));
    grade->selectRow(linha);
}

QTableView* NovaGradeDados(QWidget* dono, QAbstractItemModel* modelo)
{
    auto* grade = new QTableView(dono);
    grade->setObjectName(QStringLiteral("DBGridDados"));
    // The view does not take ownership of the model; the caller must keep it alive while the grid
    // uses it.
    grade->setModel(modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
    return grade;
}
