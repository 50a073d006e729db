#pragma once
// Registro de troca da ponte fiscal com o modelo de CT-e.
#include <QDateTime>
#include <QString>

// Resposta de uma transmissão ou consulta de CT-e. Zerado: Situacao 3, o
// resto vazio.
struct TRetornoCT {
    bool Sucesso = false; // não é lido pelo modelo
    int Situacao = 3;     // a nova CTE.SITUACAO
    int cStat = 0;
    QString xMotivo;
    QString Chave;             // chave de acesso (44 caracteres)
    QString nProt;             // protocolo de autorização ou do evento
    QDateTime DataAutorizacao; // inválida quando não há
    QString XML;               // o CT-e assinado com o protocolo (cteProc)
    QString XMLCancelado;      // o evento de cancelamento com a resposta
    // A consulta achou outra assinatura na SEFAZ: o XML guardado não é o
    // documento autorizado e sai do CT-e (fica sem arquivo).
    bool SemArquivo = false;
};
