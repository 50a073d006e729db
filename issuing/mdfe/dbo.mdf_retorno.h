#pragma once
// Resposta de uma transmissão ou consulta de MDF-e, como a ponte fiscal a
// devolve: o controlador mostra a mensagem e o modelo grava o resto
// (gravaRetorno depois da transmissão, gravaConsulta depois da consulta, do
// cancelamento ou do encerramento). A ponte zera o registro antes de cada
// chamada com LimpaRetornoMDF.
#include <QDateTime>
#include <QString>

struct TRetornoMDF {
    bool Sucesso = false;       // o MDF-e terminou autorizado (Situacao 2)
    // A situação a gravar (0 a 6; numa consulta, 0 é "não gravar"). Começa em
    // 3: uma operação que para antes de ter resposta conta como rejeição.
    int Situacao = 3;
    int cStat = 0;              // 0 = sem resposta
    QString xMotivo;            // motivo da SEFAZ ou a mensagem da própria ponte
    QString Chave;              // 44 dígitos, sem prefixo
    QString nProt;              // protocolo de autorização
    // O protocolo de autorização que a resposta da consulta traz, também
    // quando o MDF-e está cancelado ou encerrado.
    QString nProtAutorizacao;
    QDateTime DataAutorizacao;  // inválida quando não há
    QString XML;                // o MDF-e a guardar (com o protocolo, quando autorizado)
    QString XMLCancelado;       // o XML do cancelamento (só consulta)
    bool Encerrado = false;     // a consulta achou o encerramento aceito
    QDateTime DataEncerramento; // inválida quando não há
    int EncCMun = 0;            // município do encerramento (IBGE)
    QString EncUF;              // UF do encerramento
    QString XMLEncerrado;       // o XML do evento de encerramento processado
    // A consulta achou o MDF-e com outra assinatura na SEFAZ: o XML guardado
    // não é o autorizado e sai do registro (o manifesto fica sem arquivo).
    bool SemArquivo = false;
};

// Volta o registro aos valores de partida (Situacao 3, o resto vazio).
inline void LimpaRetornoMDF(TRetornoMDF& retorno)
{
    retorno = TRetornoMDF{};
}
