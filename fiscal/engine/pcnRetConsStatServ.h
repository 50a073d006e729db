#pragma once
// Resposta da consulta do status do serviço. A raiz é lida qualquer que seja
// o nome; os campos pelo nome local (prefixos de namespace ignorados).
#include "fiscal/engine/DoxDFeConversao.h"

#include <QDateTime>
#include <QString>

class TRetConsStatServ {
public:
    explicit TRetConsStatServ(const QString& tag = QString()) : Tag(tag) {}

    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QDateTime dhRecbto;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QString verAplic;
    int tMed = 0;
    QDateTime dhRetorno;
    QString xObs;
    QString Tag;
    QString XmlRetorno;

    // Lê XmlRetorno; falso quando a leitura não terminou (XML ilegível, tpAmb
    // ausente ou inválido...). Os campos lidos antes da falha ficam. Nunca lança.
    bool LerXml();
};
