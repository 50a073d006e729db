#pragma once
// Resultado de uma busca na distribuição de DF-e, como a ponte fiscal o
// devolve à tela de documentos recebidos.
#include <QDateTime>
#include <QString>
#include <QStringList>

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
    // Os documentos da fila recusados na conferência (guardados só como
    // recusados, com o motivo e o docZip), um por linha ("NSU n: motivo.").
    QStringList Recusas;
    QString Mensagem;
};

// Feitas pela ponte fiscal.
// A situação de uma NF-e de fornecedor na SEFAZ pela chave (a consulta do
// protocolo, pelo canal autenticado): cStat, motivo, o protocolo de
// autorização com o digVal da versão que ela autorizou e o registro dele e,
// da nota cancelada, o protocolo e o registro do cancelamento, à parte.
struct TSituacaoChaveNFe {
    int cStat = 0;
    QString xMotivo;
    QString nProt;
    QString DigVal;
    QDateTime Registro; // dhRecbto da autorização
    QString NProtCancelamento;
    QDateTime RegistroCancelamento;
};

// Pergunta à SEFAZ pela chave; não grava nada. false sem resposta (o motivo
// em mensagem).
bool ConsultaChaveNFe(const QString& chave, TSituacaoChaveNFe& situacao, QString& mensagem);

// Os documentos da fila que não passaram na conferência (o schema oficial da
// forma, a assinatura) e não foram guardados: o parágrafo que os conta, com
// uma linha por documento ("NSU n: motivo.").
QString TextoRecusasDFe(const QStringList& linhas);
