#pragma once
// Resposta da consulta ao cadastro de contribuintes, com uma entrada por
// "infCad".
#include "platform/DoxObjectList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class TInfCadCollectionItem {
public:
    QString IE;
    QString CNPJ;  // 14 caracteres (zeros à esquerda) quando veio mais curto
    QString CPF;   // 11 caracteres (zeros à esquerda) quando veio mais curto
    QString UF;
    int cSit = 0;
    int indCredNFe = 0;
    int indCredCTe = 0;
    QString xNome;
    QString xFant;
    QString xRegApur;
    int CNAE = 0;
    QDate dIniAtiv;
    QDate dUltSit;
    QDate dBaixa;
    QString IEUnica;
    QString IEAtual;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString CEP;
};

using TInfCadCollection = TDoxObjectList<TInfCadCollectionItem>;

class TRetConsCad {
public:
    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString UF;
    QString IE;
    QString CNPJ;
    QString CPF;
    QDateTime dhCons;
    int cUF = 0;
    TInfCadCollection InfCad;
    QString XML;

    // Lê XML; a lista é refeita. Falso para texto vazio ou falha na leitura;
    // verdadeiro também sem raiz ou sem "infCons". Nunca lança.
    bool LerXml();
};
