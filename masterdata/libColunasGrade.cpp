/*
 * Dresses a source model for display without altering it. Campo turns a column number into a field
 * name, and that name finds the definition in Colunas, which supplies title, alignment and
 * decimals.
 */
#include "masterdata/libColunasGrade.h"


#include <QDate>

QString FormataValorGrade(Currency valor, int casas)
{
    return valor.ParaTextoBR(casas);
}

QString TColunasGrade::Campo(int coluna) const
{
    if (!sourceModel()) return {};
    // Must ask the source model: this class's headerData calls Campo, so asking itself would never
    // end.
    return sourceModel()->headerData(coluna, Qt::Horizontal, Qt::DisplayRole).toString();
}

int TColunasGrade::Coluna(const QString& campo) const
{
    if (!sourceModel()) return -1;
    for (int c = 0; c < sourceModel()->columnCount(); ++c)
        if (Campo(c).compare(campo, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QVariant TColunasGrade::data(const QModelIndex& indice, int papel) const
{
    if (!indice.isValid()) return {};
    // The lookup is in upper case, so the keys of Colunas must be too.
    const auto it = Colunas.constFind(Campo(indice.column()).toUpper());
    if (papel == Qt::TextAlignmentRole && it != Colunas.constEnd() && it->Centralizada) return int(Qt::AlignCenter);
    if (papel == Qt::DisplayRole) {
        // EditRole is read to get the typed value, since its type picks the format.
        const QVariant v = QIdentityProxyModel::data(indice, Qt::EditRole);
        if (v.metaType() == QMetaType::fromType<Currency>()) {
            // No definition, or Casas at -1, gives 2 decimals.
            const int casas = it != Colunas.constEnd() && it->Casas >= 0 ? it->Casas : 2;
            return FormataValorGrade(v.value<Currency>(), casas);
        }
        if (v.metaType() == QMetaType::fromType<QDate>()) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    }
    return QIdentityProxyModel::data(indice, papel);
}

QVariant TColunasGrade::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao == Qt::Horizontal) {
        if (papel == Qt::DisplayRole) {
            const QString campo = Campo(secao);
            const auto it = Colunas.constFind(campo.toUpper());
            return it != Colunas.constEnd() ? it->Titulo : campo;
        }
        if (papel == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    }
    return QIdentityProxyModel::headerData(secao, orientacao, papel);
}
