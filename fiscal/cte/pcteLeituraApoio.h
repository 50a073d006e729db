#pragma once
// Atalhos comuns aos leitores do CT-e (uso interno dos .cpp): filhos pelo
// nome local e leitura tipada com o nome da tag em texto simples.
#include "fiscal/engine/pcnLeituraDFe.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>

namespace cte_leitura {

using No = const TDoxXmlNode*;

inline QString Tx(No n, const char* nome)
{
    return DoxDFeLeitura::Texto(n, QLatin1String(nome));
}

inline int In(No n, const char* nome)
{
    return DoxDFeLeitura::Inteiro(n, QLatin1String(nome));
}

inline QDateTime DtH(No n, const char* nome)
{
    return DoxDFeLeitura::DataHora(n, QLatin1String(nome));
}

inline No F(No n, const char* nome)
{
    return DoxDFeLeitura::Filho(n, QLatin1String(nome));
}

// Decimal guardado em dinheiro: arredondado a 4 casas.
inline Currency Din(No n, const char* nome)
{
    return Currency::DeDouble(DoxDFeLeitura::Decimal(n, QLatin1String(nome), TTipoCampoXml::tcDecimal4));
}

} // namespace cte_leitura
