#pragma once
// Resposta ao envio de um lote: status e, quando houver, o recibo (infRec).
#include "fiscal/engine/DoxDFeConversao.h"

#include <QDateTime>
#include <QString>

class TInfRec {
public:
    QString nRec;
    QDateTime dhRecbto;
    int tMed = 0;
};

class TretEnvDFe {
public:
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    int cStat = 0;
    int cUF = 0;
    QString verAplic;
    QString xMotivo;
    TInfRec infRec;
    QString XmlRetorno;

    // Lê XmlRetorno; falso quando a leitura não terminou. Nunca lança.
    bool LerXml();
};
