#pragma once
// Pedidos de consulta do MDF-e, montados como texto numa linha, sem
// declaração XML: a situação de um manifesto pela chave (consSitMDFe) e os
// manifestos ainda não encerrados de um emitente (consMDFeNaoEnc).
#include "fiscal/engine/DoxDFeConversao.h"

#include <QString>

namespace mdfe {

class TConsSitMDFe {
public:
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString chMDFe;  // escrita como está
    QString versao;  // escrita como está

    QString GerarXML() const;
};

class TConsMDFeNaoEnc {
public:
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString CNPJCPF;
    QString versao;

    QString GerarXML() const;
};

} // namespace mdfe
