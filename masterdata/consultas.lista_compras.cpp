#include "masterdata/consultas.lista_compras.h"

QString FormataNumeroRelatorio(Currency v, int casas)
{
    QString t = v.ArredondaCasas(casas).ParaTextoFixo(casas, QLatin1Char(','));
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (negativo) t.remove(0, 1);
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    for (qsizetype i = (virgula < 0 ? t.size() : virgula) - 3; i > 0; i -= 3) t.insert(i, QLatin1Char('.'));
    return negativo ? QStringLiteral("-") + t : t;
}
