#pragma once
// Apoio comum aos serviços da NF-e: namespace do leiaute, data e hora no
// formato brasileiro dos registros de log, declaração XML e nomes de
// arquivo feitos com dados recebidos.
#include "fiscal/engine/DoxDFeWebService.h"
#include "fiscal/nfe/pcnEventoNFe.h"
#include "platform/DocumentosBR.h"

#include <QDateTime>
#include <QString>

namespace ApoioWSNFe {

// Atributo inteiro do namespace da NF-e (xmlns="...").
inline const QString NAME_SPACE = QStringLiteral("xmlns=\"") + NFeNameSpaceURI + QStringLiteral("\"");

// "dd/MM/yyyy hh:mm:ss"; vazio para data nula.
inline QString FormatDateTimeBr(const QDateTime& dh)
{
    return DataHoraLogDFe(dh);
}

// O texto sem a declaração XML do começo.
inline QString SemDeclaracao(const QString& xml)
{
    qsizetype i = 0;
    while (i < xml.size() && xml.at(i).isSpace()) ++i;
    if (xml.mid(i, 5) != QLatin1String("<?xml")) return xml;
    const qsizetype f = xml.indexOf(QStringLiteral("?>"), i);
    return f < 0 ? xml : xml.mid(f + 2);
}

// Chave ou Id vindos de fora só viram nome de arquivo com o tamanho certo
// (0 = qualquer) e só letras e dígitos ASCII: nada de "/", "\" ou "..".
inline bool NomeSeguro(const QString& s, int tamanho = 0)
{
    if (tamanho > 0 && s.size() != tamanho) return false;
    return TemSoLetrasDigitos(s);
}

} // namespace ApoioWSNFe
