#include "tests/support/PastaTemporaria.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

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

void TPastaTemporaria::PoeSchemasDoPrograma() const
{
    QFile::link(PastaDados() + QStringLiteral("/schemas"), Arquivo(QStringLiteral("Schemas")));
}

QString PastaDados()
{
    return QDir::cleanPath(QStringLiteral(BALVEX_SOURCE_DIR) + QStringLiteral("/data"));
}

QString PastaFontes()
{
    return QStringLiteral(BALVEX_SOURCE_DIR);
}

QString PastaApoioCompartilhado(const QString& nome, const QString& chave,
                                const std::function<QString(const QString& pasta)>& faz)
{
    const QString base = qEnvironmentVariable("BALVEX_TESTE_APOIO");
    if (base.isEmpty() || !QDir().mkpath(base)) return {};
    const QFileInfo executavel(QCoreApplication::applicationFilePath());
    const QByteArray montagem = QCryptographicHash::hash(
        (executavel.fileName() + QLatin1Char('|') + QString::number(executavel.size()) + QLatin1Char('|') +
         QString::number(executavel.lastModified().toMSecsSinceEpoch()))
            .toUtf8(),
        QCryptographicHash::Sha256);
    const QString prefixo = nome + QLatin1Char('-') + executavel.fileName() + QLatin1Char('-');
    const QString daMontagem = prefixo + QString::fromLatin1(montagem.toHex().left(16));
    const QString item = chave.isEmpty()
        ? daMontagem
        : daMontagem + QLatin1Char('-') +
              QString::fromLatin1(QCryptographicHash::hash(chave.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    const QString pronta = base + QLatin1Char('/') + item;
    if (QFileInfo(pronta).isDir()) return pronta;

    // Um processo faz; os outros esperam por ele (a trava de quem morreu no
    // meio é reconhecida pelo seu PID e tomada). O limite só vale para um
    // processo preso: passado ele, cada um faz o seu.
    QLockFile trava(base + QLatin1Char('/') + item + QStringLiteral(".trava"));
    if (!trava.tryLock(300000)) return {};
    if (QFileInfo(pronta).isDir()) return pronta;
    QTemporaryDir fazendo(base + QLatin1Char('/') + item + QStringLiteral("-XXXXXX"));
    if (!fazendo.isValid() || !faz(fazendo.path()).isEmpty()) return {};
    if (!QDir().rename(fazendo.path(), pronta)) return {};
    fazendo.setAutoRemove(false);
    // Os de montagens anteriores do mesmo executável não servem mais. Os desta
    // montagem com outra chave (outro dia, outro fuso) podem estar em uso por
    // outro processo da rodada: só saem quando já passaram do prazo.
    const QDateTime vencido = QDateTime::currentDateTimeUtc().addDays(-3);
    for (const QFileInfo& velho : QDir(base).entryInfoList({prefixo + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString n = velho.fileName();
        const bool outraMontagem = !n.startsWith(daMontagem);
        const bool outraChaveVencida = !n.startsWith(item) && velho.lastModified().toUTC() < vencido;
        if (outraMontagem || outraChaveVencida) QDir(velho.filePath()).removeRecursively();
    }
    return pronta;
}
