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
class TQuorQuery;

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

// Números sem registro de documentos lidos na ordem de série e número: Segue
// com cada documento chama `linha` para as lacunas desde o anterior da mesma
// série (como ListaLacunas) e soma o que falta em `faltam`.
class TLacunas {
public:
    void Segue(const QString& serie, int numero, int& faltam,
               const std::function<void(int primeiro, int ultimo)>& linha);

private:
    bool m_primeiro = true;
    QString m_serie;
    int m_numero = 0;
    int m_listadas = 0;
};

// Parâmetros :MES e :ANO do período.
void PoeMes(TQuorQuery& q, const QDate& periodo);
// Condição "  AND" do mês e do ano do período na data (emissão, senão
// cadastro) do documento; `prefixo` é o do alias ("N.") ou vazio.
QStringList CondicaoMes(const QString& prefixo);
// Texto de coluna do relatório: sem ";" (o separador) e sem quebras.
QString Campo(const QString& texto);
// Grava o texto em UTF-8 no arquivo (novo ou zerado); false quando não gravou inteiro.
bool GravaTexto(const QString& caminho, const QString& texto);

// Pendências do período (rascunho, transmitindo, rejeitado) da tabela, com
// colunas do número, SERIE, SITUACAO, DATA e STATUS; `rejeitado` é o texto
// da situação 3. Nomes constantes de quem chama; no erro do banco lança com a
// classe e a frase.
void Pendencias(QStandardItemModel& dados, const QString& tabela, const QString& colunaNumero, int modelo,
                const QDate& periodo, const QString& rejeitado, const QString& classe, const QString& frase);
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
