#include "fiscal/engine/DoxDFeArquivos.h"

#include "fiscal/engine/DoxExcecao.h"
#include "platform/DocumentosBR.h"

#include <QFile>

QString NomeArquivoCompletoDFe(QString nome, QString pasta, const std::function<QString()>& nomePadrao,
    const std::function<QString()>& pastaPadrao)
{
    if (nome.isEmpty()) nome = nomePadrao();
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (nome.contains(QLatin1Char('/'))) return nome;
    if (pasta.isEmpty())
        pasta = pastaPadrao();
    else if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    return pasta + nome;
}

QString LerArquivoXmlDFe(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EDoxDFeException(QStringLiteral("Não foi possível ler o arquivo ") + arquivo + QStringLiteral(": ")
            + f.errorString());
    QString texto = QString::fromUtf8(f.readAll());
    if (texto.startsWith(QChar(0xFEFF))) texto.remove(0, 1);
    return texto;
}

bool NomeArquivoSeguroDFe(const QString& texto)
{
    return TemSoLetrasDigitos(texto);
}
