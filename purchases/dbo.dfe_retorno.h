#pragma once
// Resultado de uma busca na distribuição de DF-e, como a ponte fiscal o
// devolve à tela de documentos recebidos.
#include <QDateTime>
#include <QString>

// Resultado de uma busca na distribuição.
struct TRetornoDFe {
    bool Sucesso = false;       // a última resposta foi 137 ou 138
    int Lotes = 0;
    int Documentos = 0;
    int Novos = 0;              // gravados como novos (ou resumo que virou nota)
    int Resumos = 0;
    int NotasCompletas = 0;
    int Eventos = 0;
    qint64 UltNSU = 0;
    qint64 MaxNSU = 0;
    int CStat = 0;
    bool FilaEmDia = false;     // ProximaConsulta preenchida
    QDateTime ProximaConsulta;  // nula: pode consultar já
    QString Mensagem;
};
