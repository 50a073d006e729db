#pragma once
// Atalhos comuns aos arquivos do escritor do CT-e (uso interno dos .cpp).
#include "fiscal/cte/pcteCTeW.h"

#include <QVariant>
#include <memory>

namespace cte_escrita {

using T = TTipoCampoXml;
using No = std::unique_ptr<TDoxXmlNode>;
using cte::TListaElementos;

// Valor decimal como AddNode espera.
inline QVariant V(const Currency& c)
{
    return QVariant::fromValue(c);
}

inline bool Positivo(const Currency& c)
{
    return c > Currency();
}

// Anexa cada elemento da lista ao pai, na ordem.
inline void AnexarTodos(TDoxXmlNode* pai, TListaElementos lista)
{
    for (auto& e : lista) pai->AppendChild(std::move(e));
}

} // namespace cte_escrita
