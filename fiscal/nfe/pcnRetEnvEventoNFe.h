#pragma once
// Leitor do XML de eventos da NF-e: a resposta a um lote (retEnvEvento), o
// evento processado (procEventoNFe, também dentro de NFeDFe), o pedido
// (envEvento, do qual vale o primeiro evento) e o evento solto (evento).
#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/nfe/pcnEventoNFe.h"
#include "platform/DoxObjectList.h"

#include <QString>

class TDoxXmlNode;

class TRetInfEventoCollectionItem {
public:
    TRetInfEvento RetInfEvento;
};

using TRetInfEventoCollection = TDoxObjectList<TRetInfEventoCollectionItem>;

class TRetEventoNFe {
public:
    qint64 idLote = 0;
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    int cOrgao = 0;
    QString xMotivo;
    TRetInfEventoCollection retEvento;
    TInfEvento InfEvento;
    TSignature signature;
    QString XML;         // guardado pelo chamador; LerXml não o lê
    QString XmlRetorno;  // o texto que LerXml lê

    // Lê XmlRetorno. Falso quando o texto está vazio ou algo falha na leitura
    // (o que foi lido antes da falha fica). Nunca lança. As listas (resultados
    // e listas do detalhe) são esvaziadas antes de preenchidas: ler o mesmo
    // texto duas vezes não duplica itens.
    bool LerXml();

private:
    void LerRetEnvEvento(const TDoxXmlNode* node);
    void LerRetEvento(const TDoxXmlNode* infEvento);
    void LerInfEvento(const TDoxXmlNode* node);
    void LerDetEvento(const TDoxXmlNode* node);
};
