#pragma once
// Resposta de uma transmissão ou consulta de NF, como a ponte fiscal a
// devolve: o controlador mostra a mensagem e o modelo grava o resto.
#include <QDateTime>
#include <QString>

// Resposta de uma transmissão ou consulta de NF. A ponte zera o registro antes
// de cada chamada.
struct TRetornoNF {
    bool Sucesso = false;      // Situacao 2
    int Situacao = 0;          // a nova NF.SITUACAO (2 a 5; 3 depois de zerar)
    int cStat = 0;             // 0 depois de zerar
    QString xMotivo;           // motivo da SEFAZ ou a mensagem da própria ponte
    QString Chave;             // 44 dígitos; vazia quando a nota nunca foi montada
    QString nProt;             // protocolo
    // O protocolo de autorização que a resposta da consulta traz, também
    // quando a nota está cancelada (nProt é então o do evento).
    QString nProtAutorizacao;
    QDateTime DataAutorizacao; // inválida quando não há
    QString XML;               // documento autorizado
    QString XMLCancelado;      // XML do cancelamento
    // Sem resposta ao envio nem à consulta: a SEFAZ pode ter autorizado a nota.
    bool TalvezAutorizada = false;
    // Nada saiu desta máquina (conexão recusada): a SEFAZ não tem a nota.
    bool NaoEnviada = false;
    // Assinada em contingência e guardada para a transmissão em segundo plano.
    bool EmContingencia = false;
    // A consulta achou outra assinatura na SEFAZ: o XML guardado não é o
    // documento autorizado e sai da nota (fica sem arquivo).
    bool SemArquivo = false;
    // A NF estava com outra operação (outra estação, o envio em segundo
    // plano, outra tela): nada foi feito nela agora.
    bool Ocupada = false;
    // Lido na transação que gravou a resposta: 1 quando a NF segue com uma
    // versão enviada fora da contingência e sem desfecho, 0 quando não; -1
    // quando a transmissão não o leu (quem precisa pergunta ao banco).
    int SemDesfecho = -1;
};
