#pragma once
// Pacote da contabilidade: os XMLs do mês de um modelo (55 ou 65) numa pasta,
// com o relatório .csv do período, e o registro de cada envio
// (NF_CONTABILIDADE). Cada operação usa o seu próprio TQuorDB; erro do banco:
// desfaz e lança EQuor com o local, a frase "Erro ao ..." e "Erro: ...".
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class QStandardItemModel;

class INFContabilidadeModel {
public:
    virtual ~INFContabilidadeModel() = default;
    // Notas do modelo no mês de `periodo` ainda em aberto (rascunho,
    // transmitindo, rejeitada): NNF, SERIE, SITUACAO, DATA, STATUS.
    virtual void pendencias(QStandardItemModel& dados, int modelo, const QDate& periodo) = 0;
    // Grava na pasta os XMLs dos documentos do mês (autorizadas, canceladas,
    // denegadas e inutilizadas), preenche as linhas do relatório (sem o BOM)
    // e conta as notas sem XML e os números sem registro. Devolve a
    // quantidade de documentos.
    virtual int gravaArquivos(int modelo, const QString& pasta, const QDate& periodo, QStringList& linhas,
                              int& semXML, int& lacunas) = 0;
    // true quando o mês do modelo já foi enviado; dataHora = o envio mais novo.
    virtual bool ultimoEnvio(int modelo, const QDate& periodo, QDateTime& dataHora) = 0;
    virtual void registra(int modelo, int qtd, const QDate& periodo, bool possui, bool automatico, bool avisado,
                          int meio, const QString& destino) = 0;
    // Envios ainda não avisados ao serviço: ID, MODELO, POSSUI.
    virtual void pendentesDeAviso(QStandardItemModel& dados) = 0;
    virtual void marcaAvisado(int id) = 0;
    // Envios com a data entre inicio e fim (tela de envios).
    virtual void get(QStandardItemModel& dados, const QDate& inicio, const QDate& fim) = 0;
    virtual void excluir(int id) = 0;
};

std::shared_ptr<INFContabilidadeModel> NovoNFContabilidadeModel();
