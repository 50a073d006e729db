#pragma once
// Entradas mutadas para as importações: o texto de um documento bom com
// trechos tirados, trechos de fora postos (DTD, entidades, marcas soltas,
// números estranhos), caracteres trocados ou o fim cortado. O sorteio tem
// semente fixa: as mesmas entradas a cada rodada.
#include <QString>
#include <QStringList>

#include <random>

inline QString MutarXml(const QString& base, const QStringList& extras, std::mt19937& sorteio)
{
    QString x = base;
    const int mudancas = 1 + int(sorteio() % 3);
    for (int k = 0; k < mudancas && !x.isEmpty(); ++k) {
        const qsizetype p = qsizetype(sorteio() % quint32(x.size()));
        switch (sorteio() % 4) {
        case 0: x.remove(p, 1 + qsizetype(sorteio() % 20)); break;
        case 1: x.insert(p, extras.at(int(sorteio() % quint32(extras.size())))); break;
        case 2: x[p] = QChar(char16_t(sorteio() % 0x80)); break;
        default: x.truncate(p); break;
        }
    }
    return x;
}

// Os trechos de fora comuns a todas as importações.
inline QStringList TrechosDeFora()
{
    return {
        QStringLiteral("<!DOCTYPE x SYSTEM \"http://127.0.0.1:9/x.dtd\">"),
        QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"),
        QStringLiteral("&e;"), QStringLiteral("<![CDATA["), QStringLiteral("\x1D"), QStringLiteral("-"),
        QStringLiteral("99999999999999999999"), QStringLiteral("NaN"),
    };
}
