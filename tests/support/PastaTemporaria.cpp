#include "tests/support/PastaTemporaria.h"

#include <QDir>
#include <QFile>

TPastaTemporaria::TPastaTemporaria()
    : m_dir(QDir::tempPath() + QStringLiteral("/balvex-teste-XXXXXX"))
{
    m_anterior = PastaPrograma();
    DefinePastaPrograma(m_dir.path());
}

TPastaTemporaria::~TPastaTemporaria()
{
    DefinePastaPrograma(m_anterior);
}

QByteArray TPastaTemporaria::Le(const QString& nome) const
{
    QFile f(Arquivo(nome));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void TPastaTemporaria::Grava(const QString& nome, const QByteArray& conteudo) const
{
    const QString caminho = Arquivo(nome);
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(conteudo);
}

QString PastaDados()
{
    return QDir::cleanPath(QStringLiteral(BALVEX_SOURCE_DIR) + QStringLiteral("/data"));
}

QString PastaFontes()
{
    return QStringLiteral(BALVEX_SOURCE_DIR);
}
