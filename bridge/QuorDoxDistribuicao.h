#pragma once
// Distribuição de DF-e (ambiente nacional, modelo 55) e manifestação do
// destinatário: a regra de uma consulta por hora e o
// documento que identifica a empresa. O resultado de uma busca é o registro
// das compras (TRetornoDFe).
#include "purchases/dbo.dfe_retorno.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

void LimpaRetornoDFe(TRetornoDFe& retorno);

// A regra da SEFAZ: depois de 137 (nada novo), de 656 (consumo indevido) ou
// com a fila em dia, a próxima consulta só uma hora depois da última. Devolve
// esse momento quando ainda não chegou; nulo quando pode consultar.
QDateTime ProximaConsultaDFe(int cStat, qint64 ultNSU, qint64 maxNSU, const QDateTime& momento);

// CNPJ da empresa (só os dígitos); sem ele, o CPF.
QString DocumentoEmpresa();

// A situação de uma NF-e de fornecedor na SEFAZ pela chave (a consulta do
// protocolo, pelo canal autenticado): cStat, motivo, protocolo, o digVal da
// versão que ela autorizou e o registro.
struct TSituacaoChaveNFe {
    int cStat = 0;
    QString xMotivo;
    QString nProt;
    QString DigVal;
    QDateTime Registro; // dhRecbto
};

// Pergunta à SEFAZ pela chave; não grava nada. false sem resposta (o motivo
// em mensagem).
bool ConsultaChaveNFe(const QString& chave, TSituacaoChaveNFe& situacao, QString& mensagem);

// Os documentos da fila que não passaram na conferência (o schema oficial da
// forma, a assinatura) e não foram guardados: o parágrafo que a busca deixa
// na Mensagem do resultado, com uma linha por documento ("NSU n: motivo.").
QString TextoRecusasDFe(const QStringList& linhas);
// A Mensagem de uma busca que deu certo traz documentos recusados.
bool TemRecusasDFe(const QString& mensagem);
