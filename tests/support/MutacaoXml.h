#pragma once
// Entradas mutadas para as importações: o texto de um documento bom com
// trechos tirados, trechos de fora postos (DTD, entidades, marcas soltas,
// números estranhos), caracteres trocados ou o fim cortado. O sorteio tem
// semente fixa: as mesmas entradas a cada rodada.
#include "tests/support/VigiaBuscasDeFora.h"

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

// Os trechos de fora comuns a todas as importações; os endereços de fora
// apontam para a vigia, que conta qualquer busca.
inline QStringList TrechosDeFora(const TVigiaBuscasDeFora& vigia)
{
    return {
        QStringLiteral("<!DOCTYPE x SYSTEM \"%1\">").arg(vigia.Url(QStringLiteral("x.dtd"))),
        QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"),
        QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"%1\">]>").arg(vigia.Url(QStringLiteral("e.txt"))),
        QStringLiteral("<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"%1\"/>")
            .arg(vigia.Url(QStringLiteral("i.xml"))),
        QStringLiteral(" xmlns:xsv=\"http://www.w3.org/2001/XMLSchema-instance\" xsv:noNamespaceSchemaLocation=\"%1\"")
            .arg(vigia.Url(QStringLiteral("n.xsd"))),
        QStringLiteral("&e;"), QStringLiteral("<![CDATA["), QStringLiteral("\x1D"), QStringLiteral("-"),
        QStringLiteral("99999999999999999999"), QStringLiteral("NaN"),
    };
}
