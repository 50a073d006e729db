#pragma once
// Pedido de eventos da NF-e/NFC-e ("envEvento"): um lote de eventos escrito
// com AddNode (problemas nos dados viram alertas, nunca exceções), e a
// leitura de um documento de evento de volta para a lista.
#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/engine/DoxXmlWriter.h"
#include "fiscal/nfe/pcnEventoNFe.h"
#include "platform/DoxObjectList.h"

#include <QString>
#include <memory>

class TInfEventoCollectionItem {
public:
    TInfEvento InfEvento;
    TSignature signature;        // assinatura do evento lido de um documento assinado
    TRetInfEvento RetInfEvento;  // resposta da autoridade, quando lida
    QString XML;                 // documento de onde o item foi lido
};

using TInfEventoCollection = TDoxObjectList<TInfEventoCollectionItem>;

class TEventoNFe : public TDoxXmlWriter {
public:
    TEventoNFe();
    ~TEventoNFe() override;

    qint64 idLote = 0;
    TInfEventoCollection Evento;
    QString Versao;  // vale para todos os atributos "versao" e para "verEvento"
    QString Xml;     // último documento gerado, sem quebras de linha

    // Monta o documento, guarda em Xml, preenche o Id de cada evento e
    // devolve true. Problemas nos dados só aparecem em ListaDeAlertas.
    bool GerarXml() override;
    // Lê um documento de evento (evento, envEvento, procEventoNFe,
    // retEnvEvento) e o acrescenta como um novo item de Evento, mesmo quando
    // a leitura falha; devolve o resultado da leitura.
    bool LerXMLFromString(const QString& xml);

protected:
    std::unique_ptr<TDoxXmlWriterOptions> CreateOptions() override;

private:
    std::unique_ptr<TDoxXmlNode> GerarEvento(TInfEventoCollectionItem& item);
    void GerarDetEvento(TDoxXmlNode* det, TInfEvento& inf);
    // Grupos dos eventos da reforma tributária.
    void GerarDetEventoReforma(TDoxXmlNode* det, TInfEvento& inf);
};
