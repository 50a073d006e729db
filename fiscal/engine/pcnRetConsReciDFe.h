#pragma once
// Resposta da consulta do recibo de um lote, com um protocolo por documento
// ("prot" + Tag, por exemplo protNFe).
#include "fiscal/engine/DoxDFeConversao.h"
#include "platform/DoxObjectList.h"

#include <QDateTime>
#include <QString>

class TProtDFeCollectionItem {
public:
    QString Id;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    QString chDFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString XMLprotDFe;  // o elemento do protocolo como veio (sem recuo)
    int cMsg = 0;
    QString xMsg;
};

using TProtDFeCollection = TDoxObjectList<TProtDFeCollectionItem>;

class TRetConsReciDFe {
public:
    // tag: sufixo do documento ("NFe"): protocolos "protNFe", chave "chNFe".
    explicit TRetConsReciDFe(const QString& tag = QStringLiteral("NFe")) : Tag(tag) {}

    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    QString nRec;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    int cMsg = 0;
    QString xMsg;
    TProtDFeCollection ProtDFe;
    QString Tag;
    QString XmlRetorno;

    // Lê XmlRetorno; a lista de protocolos é refeita. Falso quando a leitura
    // não terminou. Nunca lança.
    bool LerXml();
};

// Texto do log da consulta de recibo (o mesmo para todos os documentos).
QString MsgLogRetornoRecibo(const TRetConsReciDFe& r);
