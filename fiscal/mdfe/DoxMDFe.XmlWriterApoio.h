#pragma once
// Atalhos comuns aos arquivos do escritor do MDF-e (uso interno dos .cpp).
#include "fiscal/mdfe/DoxMDFe.XmlWriter.h"

#include <QVariant>
#include <memory>

namespace mdfe::escrita {

using T = TTipoCampoXml;
using No = std::unique_ptr<TDoxXmlNode>;

inline QVariant V(const Currency& c)
{
    return QVariant::fromValue(c);
}

// Anexa cada elemento da lista ao pai, na ordem.
inline void AnexarTodos(TDoxXmlNode* pai, TListaElementos lista)
{
    for (auto& e : lista) pai->AppendChild(std::move(e));
}

inline QString S(const char* texto)
{
    return QString::fromUtf8(texto);
}

} // namespace mdfe::escrita
