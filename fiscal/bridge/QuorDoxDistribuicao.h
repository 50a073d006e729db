#pragma once
// Distribuição de DF-e (ambiente nacional, modelo 55) e manifestação do
// destinatário: o resultado de uma busca, a regra de uma consulta por hora e o
// documento que identifica a empresa.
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

void LimpaRetornoDFe(TRetornoDFe& retorno);

// A regra da SEFAZ: depois de 137 (nada novo), de 656 (consumo indevido) ou
// com a fila em dia, a próxima consulta só uma hora depois da última. Devolve
// esse momento quando ainda não chegou; nulo quando pode consultar.
QDateTime ProximaConsultaDFe(int cStat, qint64 ultNSU, qint64 maxNSU, const QDateTime& momento);

// CNPJ da empresa (só os dígitos); sem ele, o CPF.
QString DocumentoEmpresa();
