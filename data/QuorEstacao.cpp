#include "QuorEstacao.h"

#include <QSysInfo>

QString IdDaEstacao()
{
    return QSysInfo::machineHostName();
}

QString NomeDaEstacao()
{
    return QSysInfo::machineHostName();
}
