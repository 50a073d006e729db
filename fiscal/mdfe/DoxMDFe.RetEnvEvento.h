#pragma once
// Leitor da resposta de evento do MDF-e (retEventoMDFe), do evento
// processado (procEventoMDFe) e do pedido puro (eventoMDFe ou evento).
// Devolve falso em vez de lançar.
#include "fiscal/mdfe/DoxMDFe.EventoClass.h"

#include <QString>

class TDoxXmlNode;

namespace mdfe {

class TRetInfeventoCollectionItem {
public:
    TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = TDoxObjectList<TRetInfeventoCollectionItem>;

class TRetEventoMDFe {
public:
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    int cStat = 0;
    QString xMotivo;
    TRetInfEventoCollection retEvento;  // cresce a cada leitura
    TInfEvento InfEvento;
    TSignature signature;
    QString XML;
    QString XmlRetorno;

    bool LerXml();

private:
    void LerInfEvento(const TDoxXmlNode* infEvento);
    void LerDetEvento(const TDoxXmlNode* detEvento);
    void LerResultado(const TDoxXmlNode* infEvento);
};

} // namespace mdfe
