/*
 * Creates folders and writes or appends files that only the owner can open, and builds the
 * program's error log on top of that. Both writers take the same path: open with the private
 * permissions, correct them on a file that already existed, write, close, and return an error text
 * at the first step that fails. The log formats one line, appends it through the same routine and
 * drops the result.
 */
#include "platform/ArquivoPrivado.h"

#include "platform/PastaPrograma.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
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
        // The root is its own parent, so the climb ends there even when nothing exists.
        if (acima == atual) break;
        atual = acima;
    }
    for (const QString& p : faltam) {
        // mkdir also fails when the folder appeared in the meantime, for example through another
        // process; that is accepted as long as it is a folder.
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
    // QFile buffers, so a full disk may show up only in this flush and not in write; hence the
    // error check after it.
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

void RegistraErrosLog(const QString& origem, const QString& texto)
{
    static QMutex trava;
    try {
        QString mensagem = texto;
        // Goes before the single characters, so that a CRLF gives one space and not two.
        mensagem.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        mensagem.replace(QLatin1Char('\r'), QLatin1Char(' '));
        mensagem.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString linha = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                              QStringLiteral(" - ") + origem + QStringLiteral(": ") + mensagem.trimmed() +
                              QLatin1Char('\n');
        QMutexLocker travado(&trava);
        AcrescentarArquivoPrivado(CaminhoPrograma(QStringLiteral(".\\Erros.log")), linha.toUtf8());
    } catch (...) {
    }
}
