#pragma once
// Leitor da resposta à administração do CSC da NFC-e ("retAdmCscNFCe").
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/nfe/pcnConversaoNFe.h"
#include "platform/DoxObjectList.h"

#include <QString>

class TRetdadosCscCollectionItem {
public:
    int idCsc = 0;
    QString codigoCsc;
};

using TRetdadosCscCollection = TDoxObjectList<TRetdadosCscCollectionItem>;

class TRetAdmCSCNFCe {
public:
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    TindOp indOp = TindOp::indOp1;
    int cStat = 0;
    QString xMotivo;
    TRetdadosCscCollection dadosCsc;
    QString XmlRetorno;

    // Lê XmlRetorno (a lista dadosCsc é refeita a cada leitura); falso para
    // texto vazio, XML ilegível ou tpAmb que não seja "1" ou "2".
    bool LerXml();
};
