#include "platform/ArquivoPrivado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

bool CriarPastaPrivada(const QString& pasta)
{
    if (pasta.isEmpty()) return false;
    // as pastas que faltam, da mais funda para cima
    QStringList faltam;
    QString atual = QDir::cleanPath(QDir(pasta).absolutePath());
    while (!QFileInfo::exists(atual)) {
        faltam.prepend(atual);
        const QString acima = QFileInfo(atual).path();
        if (acima == atual) break;
        atual = acima;
    }
    for (const QString& p : faltam) {
        if (!QDir().mkdir(p, PermissoesPastaPrivada) && !QFileInfo(p).isDir()) return false;
    }
    return QFileInfo(pasta).isDir();
}

QString GravarArquivoPrivado(const QString& arquivo, const QByteArray& dados)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, PermissoesArquivoPrivado)) return f.errorString();
    // um arquivo que já existia guarda as permissões dele na abertura
    if (!f.setPermissions(PermissoesArquivoPrivado)) return f.errorString();
    if (f.write(dados) != dados.size()) return f.errorString();
    f.close();
    if (f.error() != QFileDevice::NoError) return f.errorString();
    return QString();
}

QString AcrescentarArquivoPrivado(const QString& arquivo, const QByteArray& dados)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append, PermissoesArquivoPrivado)) return f.errorString();
    // um arquivo de uma versão anterior, legível por outros, passa a ser só do dono
    if ((f.permissions() & ~(PermissoesArquivoPrivado | QFileDevice::ReadUser | QFileDevice::WriteUser)) &&
        !f.setPermissions(PermissoesArquivoPrivado))
        return f.errorString();
    if (f.write(dados) != dados.size()) return f.errorString();
    f.close();
    if (f.error() != QFileDevice::NoError) return f.errorString();
    return QString();
}
