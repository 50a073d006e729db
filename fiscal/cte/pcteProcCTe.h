#pragma once
// CT-e processado: o protocolo de autorização de um documento (cada TCTe tem
// o seu) e a montagem do texto processado (cteProc, cteOSProc, GTVeProc ou
// cteSimpProc) com o documento assinado e o protocolo, ou com o protocolo
// feito a partir dos campos ou de arquivos de resposta em disco.
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/pcnGerador.h"

#include <QDateTime>
#include <QString>

namespace cte {

class TProcCTe {
public:
    TGerador Gerador;            // texto de saída e alertas

    // Modo arquivo (usado quando XML_CTe e XML_Prot estão vazios).
    QString PathCTe;
    QString PathRetConsReciCTe;
    QString PathRetConsSitCTe;

    // Protocolo
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    QString chCTe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString Id;                  // atributo "Id" de infProt
    QString Versao;              // versão do protCTe e do envelope
    int cMsg = 0;
    QString xMsg;

    QString XML_CTe;             // entrada e saída: o documento
    QString XML_Prot;            // entrada e saída: o protCTe

    // Escreve o documento processado em Gerador.ArquivoFormatoXML; true sem
    // alertas. Nunca lança: cada problema vira um alerta.
    bool GerarXML();

private:
    void ProtocoloDoRecibo();
    void ProtocoloDaSituacao();
    QString ProtocoloDosCampos() const;
};

} // namespace cte
