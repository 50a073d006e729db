#pragma once
// Atalhos comuns aos arquivos do escritor da NF-e (uso interno dos .cpp).
#include "fiscal/nfe/pcnNFeW.h"

#include <QVariant>
#include <memory>
#include <string>
#include <unordered_map>

namespace nfe_escrita {

using T = TTipoCampoXml;
using No = std::unique_ptr<TDoxXmlNode>;

// Valor decimal como o gerador espera (AddNode o aceita sem QVariant).
inline const Currency& V(const Currency& c)
{
    return c;
}

// Identificador ou nome fixo (um literal) como QString, convertido uma vez
// por thread: os grupos pedem os mesmos a cada item. O texto guardado é
// conferido a cada uso, então um endereço reaproveitado com outro texto só
// refaz a conversão.
inline const QString& Fixo(const char* texto)
{
    struct TFixo {
        std::string copia;
        QString texto;
    };
    thread_local std::unordered_map<const char*, TFixo> fixos;
    TFixo& f = fixos[texto];
    if (f.texto.isNull() || f.copia != texto) {
        f.copia = texto;
        f.texto = QLatin1String(texto);
    }
    return f.texto;
}

inline bool Positivo(const Currency& c)
{
    return c > Currency();
}

} // namespace nfe_escrita
