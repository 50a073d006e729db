/*
 * Keeps one process-wide base folder behind a mutex and resolves relative paths against it. The
 * folder is worked out on first use and then kept, so DefinePastaPrograma has to run before paths
 * are resolved if they are to use another folder.
 */
#include "platform/PastaPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_trava;
QString g_pasta;
}

QString PastaPrograma()
{
    QMutexLocker trava(&g_trava);
    if (g_pasta.isEmpty()) {
        if (QCoreApplication::instance()) {
            g_pasta = QCoreApplication::applicationDirPath();
        } else {
            g_pasta = QDir::currentPath();
        }
    }
    return g_pasta;
}

void DefinePastaPrograma(const QString& pasta)
{
    QMutexLocker trava(&g_trava);
    QString p = QDir::cleanPath(NormalizaSeparadores(pasta));
    // An empty path stays empty here, so the next PastaPrograma call works out the default again.
    g_pasta = p;
}

QString NormalizaSeparadores(const QString& caminho)
{
    QString c = caminho;
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return c;
}

QString CaminhoPrograma(const QString& caminho)
{
    QString c = NormalizaSeparadores(caminho);
    if (c.isEmpty()) return PastaPrograma();
    if (c.startsWith(QLatin1Char('/'))) return c;
    if (c.size() >= 2 && c[1] == QLatin1Char(':')) return c; // unidade do Windows
    while (c.startsWith(QLatin1String("./"))) c.remove(0, 2);
    if (c == QLatin1String(".")) c.clear();
    return c.isEmpty() ? PastaPrograma() : PastaPrograma() + QLatin1Char('/') + c;
}
