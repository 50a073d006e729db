#pragma once
// Respostas do CT-e: a resposta a um evento (retEventoCTe), o evento
// processado (procEventoCTe) ou o evento sozinho (eventoCTe/evento), e a
// resposta da consulta da situação de um CT-e (retConsSitCTe).
#include "fiscal/cte/pcteEventoCTe.h"
#include "fiscal/engine/pcnProcDFe.h"

#include <QString>

namespace cte {

struct TRetInfEventoCollectionItem {
    TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = TDoxObjectList<TRetInfEventoCollectionItem>;

class TRetEventoCTe {
public:
    QString XmlRetorno;
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    int cStat = 0;
    QString xMotivo;
    TRetInfEventoCollection retEvento;
    TInfEvento InfEvento;
    TSignature signature;
    QString XML;

    // Lê XmlRetorno; false para texto vazio, ilegível ou evento processado
    // sem o evento. Nunca lança.
    bool LerXml();
};

struct TRetEventoCTeCollectionItem {
    TRetEventoCTe RetEventoCTe;
};
using TRetEventoCTeCollection = TDoxObjectList<TRetEventoCTeCollectionItem>;

struct TRetCancCTe {
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QString chCTe;
    QDateTime dhRecbto;
    QString nProt;
};

class TRetConsSitCTe {
public:
    explicit TRetConsSitCTe(const QString& versaoServico = QString());

    QString XmlRetorno;
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString chCTe;
    QString nRec;
    TProcDFe protCTe;
    QString XMLprotCTe;
    TRetCancCTe retCancCTe;
    TRetEventoCTeCollection procEventoCTe;

    // Lê XmlRetorno; false em qualquer falha (o que foi lido fica). Nunca lança.
    bool LerXml();
};

} // namespace cte
