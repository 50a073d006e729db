#pragma once
// Protocolo de autorização de um documento e montagem do documento
// processado (nfeProc, cteProc, mdfeProc): o documento assinado seguido do
// protocolo, como vieram.
#include "fiscal/engine/DoxDFeConversao.h"

#include <QDateTime>
#include <QString>

class TProcDFe {
public:
    // tagProc: elemento do documento processado ("nfeProc"); tagDFe: o do
    // documento ("NFe"); nameSpace: o atributo inteiro (xmlns="...").
    TProcDFe(const QString& versao = QString(), const QString& nameSpace = QString(),
        const QString& tagProc = QString(), const QString& tagDFe = QString())
        : Versao(versao), NameSpace(nameSpace), TagProc(tagProc), TagDFe(tagDFe)
    {
    }

    QString Versao;
    QString NameSpace;
    QString TagProc;
    QString TagDFe;
    QString CaminhoDFe;
    QString CaminhoRetRecibo;
    QString CaminhoRetConsulta;
    QString CaminhoExtra;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    QString chDFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    int cMsg = 0;
    QString xMsg;
    QString XmlDFe;   // o documento assinado
    QString XmlProt;  // o elemento do protocolo (protNFe)

    // O documento processado, sem declaração XML e sem quebras de linha. Vazio
    // quando só um dos dois textos está vazio; os dois vazios levantam
    // EDoxException "Arquivo não encontrado".
    QString GerarXML();
};

// O texto entre a primeira ocorrência de inicio e a próxima de fim (marcas
// excluídas); vazio quando uma das duas falta.
QString RetornarConteudoEntre(const QString& texto, const QString& inicio, const QString& fim);
