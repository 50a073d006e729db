#pragma once
// Registros de troca do CT-e com a ponte fiscal: a resposta de uma
// transmissão ou consulta e as correções da carta de correção.
#include <QDateTime>
#include <QString>

#include <vector>

// Resposta de uma transmissão ou consulta de CT-e. Zerado (LimpaRetornoCT):
// Situacao 3, o resto vazio.
struct TRetornoCT {
    bool Sucesso = false; // não é lido pelo modelo
    int Situacao = 3;     // a nova CTE.SITUACAO
    int cStat = 0;
    QString xMotivo;
    QString Chave;             // chave de acesso (44 caracteres)
    QString nProt;             // protocolo de autorização ou do evento
    // O protocolo de autorização que a resposta da consulta traz, também
    // quando o documento está cancelado (nProt é então o do evento).
    QString nProtAutorizacao;
    QDateTime DataAutorizacao; // inválida quando não há
    QString XML;               // o CT-e assinado com o protocolo (cteProc)
    QString XMLCancelado;      // o evento de cancelamento com a resposta
    // A consulta achou outra assinatura na SEFAZ: o XML guardado não é o
    // documento autorizado e sai do CT-e (fica sem arquivo).
    bool SemArquivo = false;
};

// Uma correção da carta de correção do CT-e: o grupo e o campo do XML que
// mudam, o novo valor e o número do item do grupo repetido (0 quando a
// correção não é de um item).
struct TCorrecaoCT {
    QString Grupo;
    QString Campo;
    QString Valor;
    int NroItem = 0;
};
using TCorrecoesCT = std::vector<TCorrecaoCT>;

inline void LimpaRetornoCT(TRetornoCT& retorno)
{
    retorno = TRetornoCT{};
}
