#pragma once
// Leitor da resposta à consulta da situação de uma NF-e (retConsSitNFe),
// usado também para o protocolo de uma resposta síncrona de lote.
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/pcnProcDFe.h"
#include "fiscal/nfe/pcnRetEnvEventoNFe.h"
#include "platform/DoxObjectList.h"

#include <QDateTime>
#include <QString>

// Grupo do cancelamento antigo da resposta; cStat 0 = sem grupo.
class TRetCancNFe {
public:
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QDateTime dhRecbto;
    int cStat = 0;
    int cUF = 0;
    QString chNFe;
    QString verAplic;
    QString nProt;
    QString xMotivo;
};

class TRetEventoNFeCollectionItem {
public:
    TRetEventoNFe RetEventoNFe;
};

using TRetEventoNFeCollection = TDoxObjectList<TRetEventoNFeCollectionItem>;

class TRetConsSitNFe {
public:
    // protNFe nasce como o protocolo de um "NFe" dentro de "nfeProc", com a
    // versão do serviço e o namespace da NF-e.
    explicit TRetConsSitNFe(const QString& versaoServico = QString());

    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString chNFe;
    TProcDFe protNFe;
    TRetCancNFe retCancNFe;
    QString nRec;
    QString XMLprotNFe;  // o elemento protNFe como veio na resposta
    TRetEventoNFeCollection procEventoNFe;
    QString XmlRetorno;

    // Lê XmlRetorno. protNFe só com cStat 100, 101, 104, 150, 151 ou 155;
    // retCancNFe só com 101, 151 ou 155 (senão o seu cStat fica 0); a lista
    // de eventos é refeita a cada leitura. Falso para texto vazio, XML
    // ilegível ou tpAmb que não seja "1" ou "2".
    bool LerXml();
};
