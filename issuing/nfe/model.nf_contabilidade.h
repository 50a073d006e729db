#pragma once
// Pacote da contabilidade: os XMLs do mês de um modelo (55 ou 65) numa pasta,
// com o relatório .csv do período, e o registro de cada envio
// (NF_CONTABILIDADE). Cada operação usa o seu próprio TQuorDB; erro do banco:
// desfaz e lança EQuor com o local, a frase "Erro ao ..." e "Erro: ...".
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QStandardItemModel;

namespace Contabilidade {
// Números sem registro que o relatório lista um a um em cada série; o resto
// da série vai em linhas de intervalo.
inline constexpr int MaximoLacunasPorSerie = 1000;
// Os números que faltam entre `anterior` e `atual` (os dois fora): cada um
// numa chamada (primeiro == ultimo) enquanto a série não passou de
// MaximoLacunasPorSerie (`listadas` conta as da série e é atualizado), e o
// que sobra numa chamada só, com o intervalo. O tempo não depende do tamanho
// do buraco. Devolve quantos números faltam.
qint64 ListaLacunas(int anterior, int atual, int& listadas, const std::function<void(int primeiro, int ultimo)>& linha);
// O texto da coluna Numero e o do Status de uma linha de lacuna.
QString NumeroDaLacuna(int primeiro, int ultimo);
QString StatusDaLacuna(int primeiro, int ultimo);
// Soma sem passar do maior int (o total de números que faltam).
int SomaLacunas(int total, qint64 mais);
} // namespace Contabilidade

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
