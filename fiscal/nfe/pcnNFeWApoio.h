#pragma once
// Atalhos comuns aos arquivos do escritor da NF-e (uso interno dos .cpp).
#include "fiscal/nfe/pcnNFeW.h"

#include <QVariant>
#include <memory>

namespace nfe_escrita {

using T = TTipoCampoXml;
using No = std::unique_ptr<TDoxXmlNode>;

// Valor decimal como o gerador espera (AddNode o aceita sem QVariant).
inline const Currency& V(const Currency& c)
{
    return c;
}

inline bool Positivo(const Currency& c)
{
    return c > Currency();
}

} // namespace nfe_escrita
