#pragma once
// Pedido de consulta da situação de um CT-e pela chave (consSitCTe) e os dois
// companheiros INI de cada CT-e carregado (só guardam o documento; não há
// importação nem exportação INI de CT-e).
#include "fiscal/engine/DoxDFeConversao.h"

#include <QString>

namespace cte {

class TCTe;

class TConsSitCTe {
public:
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString chCTe;   // como o chamador deu (com prefixo, se houver)
    QString Versao;

    // Texto do pedido; a chave e a versão vão escapadas (uma chave válida não muda).
    QString GerarXML() const;
};

class TCTeIniReader {
public:
    explicit TCTeIniReader(TCTe& cte) : CTe(cte) {}
    TCTe& CTe;
};

class TCTeIniWriter {
public:
    explicit TCTeIniWriter(TCTe& cte) : CTe(cte) {}
    TCTe& CTe;
};

} // namespace cte
