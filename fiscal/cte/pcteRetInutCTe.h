#pragma once
// Resposta do serviço de inutilização de números do CT-e (retInutCTe), ou o
// documento de inutilização processado (inutCTe seguido da resposta).
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/pcnLeitor.h"

#include <QDateTime>
#include <QString>

namespace cte {

class TRetInutCTe {
public:
    TLeitor Leitor;        // o chamador põe o texto da resposta em Leitor.Arquivo
    QString XmlRetorno;    // texto da resposta; quando dado, LerXml o carrega no leitor

    QString versao;
    QString Id;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString xJust;
    int cUF = 0;
    // Só com cStat 102 (inutilização homologada):
    int ano = 0;
    QString CNPJ;
    int mod = 0;
    int serie = 0;
    int nCTIni = 0;
    int nCTFin = 0;
    QDateTime dhRecbto;
    QString nProt;

    // Lê a resposta; false quando não há retInutCTe nem infInut ou quando um
    // valor não se lê (o que já foi lido fica).
    bool LerXml();
};

} // namespace cte
