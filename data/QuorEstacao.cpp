#include "QuorEstacao.h"

#include <QSysInfo>

QString IdDaEstacao()
{
    // Os testes de várias estações numa máquina só dão a cada processo a sua
    // identidade por esta variável; o programa nunca a define.
    const QString deTeste = qEnvironmentVariable("BALVEX_ESTACAO_TESTE").trimmed();
    if (!deTeste.isEmpty()) return deTeste;
    return QSysInfo::machineHostName();
}

QString NomeDaEstacao()
{
    return QSysInfo::machineHostName();
}
