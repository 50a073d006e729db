#pragma once
// Pedido de evento do MDF-e (raiz eventoMDFe, um evento por pedido, sem
// número de lote no documento): monta o XML do primeiro evento da lista,
// ainda sem assinatura, e lê de volta um evento guardado.
#include "fiscal/engine/DoxDFeConfiguracoes.h"
#include "fiscal/engine/DoxXmlWriter.h"
#include "fiscal/mdfe/DoxMDFe.EventoClass.h"

#include <QString>

namespace mdfe {

class TInfEventoCollectionItem {
public:
    TInfEvento InfEvento;
    TSignature signature;
    TRetInfEvento RetInfEvento;
    QString XML;  // texto de onde o evento foi lido
};
using TInfEventoCollection = TDoxObjectList<TInfEventoCollectionItem>;

class TEventoMDFe : public TDoxXmlWriter {
public:
    TEventoMDFe();
    ~TEventoMDFe() override;

    qint64 idLote = 0;  // só para o serviço: o documento não leva lote
    TInfEventoCollection Evento;
    QString Versao;     // versão do leiaute do evento ("3.00")
    QString XML;        // o documento da última geração, sem quebras de linha
    // Fuso de dhEvento: o do estado do órgão, ou o texto fixo do modo manual.
    TTimeZoneConf TimeZoneConf;

    // Monta o pedido do primeiro evento em XML; sempre verdadeiro (os
    // problemas viram alertas).
    bool GerarXml() override;
    // Lê um evento (processado, pedido ou resposta) e o acrescenta à lista;
    // devolve o resultado da leitura.
    bool LerXmlEvento(const QString& texto);

protected:
    std::unique_ptr<TDoxXmlWriterOptions> CreateOptions() override;

private:
    std::unique_ptr<TDoxXmlNode> GerarInfEvento(TInfEventoCollectionItem& item);
    std::unique_ptr<TDoxXmlNode> GerarDetEvento(const TInfEvento& evento);
    std::unique_ptr<TDoxXmlNode> GerarInfPag(const TinfPagCollectionItem& pag);
    void AlertaOcorrencias(const QString& tag, int quantidade);
};

} // namespace mdfe
