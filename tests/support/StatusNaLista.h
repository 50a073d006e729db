#pragma once
// O STATUS que a lista de um documento (NF, CT-e, MDF-e) mostra na linha da
// chave dada; "(fora da lista)" quando a chave não está nela.
#include <QStandardItemModel>
#include <QString>

inline QString StatusDaChaveNaLista(const QStandardItemModel& dados, const QString& chave)
{
    int colChave = -1, colStatus = -1;
    for (int c = 0; c < dados.columnCount(); ++c) {
        const QString nome = dados.headerData(c, Qt::Horizontal).toString();
        if (nome == QLatin1String("CHAVE")) colChave = c;
        if (nome == QLatin1String("STATUS")) colStatus = c;
    }
    for (int l = 0; l < dados.rowCount(); ++l)
        if (colChave >= 0 && colStatus >= 0 && dados.index(l, colChave).data().toString() == chave)
            return dados.index(l, colStatus).data().toString();
    return QStringLiteral("(fora da lista)");
}
