#pragma once
// Pacote da contabilidade do CT-e (57) e do CT-e OS (67): os CT-e do mês
// ainda em aberto, que seguram o pacote, e os XMLs dos CT-e terminados no mês
// gravados numa pasta, com as linhas do relatório .csv do período. O registro
// dos envios é o da NF (NF_CONTABILIDADE, INFContabilidadeModel).
//
// Cada operação usa o seu próprio TQuorDB; erro do banco: desfaz e lança
// EQuor com o local, a frase "Erro ao ..." e "Erro: ...".
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class QStandardItemModel;

class ICTContabilidadeModel {
public:
    virtual ~ICTContabilidadeModel() = default;
    // CT-e do modelo no mês de `data` em rascunho, transmitindo ou
    // rejeitados: NCT, SERIE, SITUACAO, DATA, STATUS, por número.
    virtual void pendencias(QStandardItemModel& dados, int modelo, const QDate& data) = 0;
    // Grava na pasta os XMLs dos CT-e do mês autorizados, cancelados e
    // denegados, enche `linhas` com o relatório (sem o BOM) e conta os números
    // sem registro (faltantes) e os CT-e sem XML. Devolve a quantidade de
    // CT-e; 0 sem a lista de linhas.
    virtual int gravaArquivos(int modelo, const QString& pasta, int& faltantes, int& semXML, QStringList* linhas,
                              const QDate& data) = 0;
};

std::shared_ptr<ICTContabilidadeModel> NovoCTContabilidadeModel();
