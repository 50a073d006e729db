#pragma once
// Leitor da resposta à inutilização de numeração (retInutNFe), sozinha ou
// dentro do documento processado (procInutNFe).
#include "fiscal/engine/DoxDFeConversao.h"

#include <QDateTime>
#include <QString>

class TRetInutNFe {
public:
    QString versao;
    QString Id;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString xJust;
    int cUF = 0;
    int ano = 0;
    QString CNPJ;
    int mod = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QDateTime dhRecbto;
    QString nProt;
    QString XmlRetorno;

    // Lê XmlRetorno: falso para texto vazio, XML ilegível ou tpAmb que não
    // seja "1" ou "2"; sem o grupo infInut, verdadeiro sem ler nada.
    bool LerXml();
};
