/*
 * Reduces C++ source to the text that matters for name searches, and lists the program's files
 * from the build manifest. SoCodigo scans once from left to right, copying code and replacing
 * comments and literals, then deletes the include lines from the result. The two functions share
 * no state: a caller takes the paths, reads each file itself and passes its contents to SoCodigo.
 */
#include "tests/arquitetura/CodigoFonte.h"

#include <QFile>
#include <QRegularExpression>

QString SoCodigo(const QString& conteudo)
{
    // The longest opening is 2 + 1 + 1 + 16 + 1 = 21 characters, which fits the 24-character
    // window matched below.
    static const QRegularExpression textoCru(QStringLiteral(R"(^(?:u8|u|U|L)?R"([^()\\\s]{0,16})\()"));
    // Uses [ \t] instead of \s so that a match cannot swallow the line breaks before it.
    static const QRegularExpression inclusao(QStringLiteral(R"(^[ \t]*#[ \t]*include\b.*$)"),
                                             QRegularExpression::MultilineOption);
    QString r;
    r.reserve(conteudo.size());
    const qsizetype n = conteudo.size();
    const QStringView texto(conteudo);
    auto ehNome = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    // As quebras de linha do trecho tirado ficam, para as linhas seguirem as do arquivo.
    auto quebras = [&](qsizetype de, qsizetype ate) {
        return QString(texto.mid(de, ate - de).count(QLatin1Char('\n')), QLatin1Char('\n'));
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = conteudo.at(i);
        if (texto.mid(i, 2) == QLatin1String("//")) {
            const qsizetype fim = conteudo.indexOf(QLatin1Char('\n'), i);
            // Stops on the line break, not after it, so the next pass copies it.
            i = fim < 0 ? n : fim;
            continue;
        }
        if (texto.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype fim = conteudo.indexOf(QLatin1String("*/"), i + 2);
            r += QLatin1Char(' ');
            r += quebras(i, fim < 0 ? n : fim);
            i = fim < 0 ? n : fim + 2;
            continue;
        }
        const bool inicioDeNome = i == 0 || !ehNome(conteudo.at(i - 1));
        if (inicioDeNome &&
            (c == QLatin1Char('R') || c == QLatin1Char('u') || c == QLatin1Char('U') || c == QLatin1Char('L'))) {
            const auto cru = textoCru.match(texto.mid(i, 24));
            if (cru.hasMatch()) {
                // For R"sql( the closing text is )sql", so quotes inside the SQL do not end the
                // literal.
                const QString fecho = QStringLiteral(")") + cru.captured(1) + QStringLiteral("\"");
                const qsizetype fim = conteudo.indexOf(fecho, i + cru.capturedLength());
                r += QLatin1String("\"\"");
                r += quebras(i, fim < 0 ? n : fim);
                i = fim < 0 ? n : fim + fecho.size();
                continue;
            }
        }
        // '...' só quando não segue um número (1'000 separa dígitos)
        if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && inicioDeNome)) {
            qsizetype j = i + 1;
            while (j < n && conteudo.at(j) != c && conteudo.at(j) != QLatin1Char('\n'))
                j += conteudo.at(j) == QLatin1Char('\\') ? 2 : 1;
            r += QLatin1String("\"\"");
            i = j + 1;
            continue;
        }
        r += c;
        ++i;
    }
    return r.remove(inclusao);
}

QStringList ArquivosDoPrograma()
{
    QStringList arquivos;
    QFile manifesto(QStringLiteral(BALVEX_BINARY_DIR "/camadas.txt"));
    // An empty list also means the open failed, so callers must check it before looping.
    if (!manifesto.open(QIODevice::ReadOnly)) return arquivos;
    for (const QString& linha : QString::fromUtf8(manifesto.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString camada = linha.section(QLatin1Char(' '), 0, 0);
        if (camada != QLatin1String("widgets")) arquivos << linha.section(QLatin1Char(' '), 1).trimmed();
    }
    return arquivos;
}
