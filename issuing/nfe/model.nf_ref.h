#pragma once
// Documentos referenciados de uma NF (NF_REF) e eventos da NF (NF_EVENTOS).
//
// Referências: 1 NF-e/NFC-e e 4 CT-e (pela chave), 2 NF modelo 1/1A/2,
// 3 NF de produtor rural, 5 cupom fiscal (ECF). Cada tipo tem a sua inclusão
// com as suas conferências; as gravações passam pela trava de edição da nota.
//
// Eventos: 1 cancelamento, 2 carta de correção, 3 inutilização. Gravados pela
// ponte fiscal depois do aceite da SEFAZ, em qualquer situação da nota.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>

class QStandardItemModel;
class TQuorDB;

class INFRefModel {
public:
    virtual ~INFRefModel() = default;
    virtual bool adicionaChave(int idNF, int tipo, const QString& chave) = 0;
    virtual bool adicionaNF(int idNF, int cUF, const QDate& emissao, const QString& cnpj, const QString& modelo,
                            int serie, int nnf) = 0;
    virtual bool adicionaNFP(int idNF, int cUF, const QDate& emissao, const QString& cnpjCpf, const QString& ie,
                             const QString& modelo, int serie, int nnf) = 0;
    virtual bool adicionaECF(int idNF, const QString& ecfModelo, const QString& nECF, const QString& nCOO) = 0;
    virtual bool remove(int id) = 0;
    virtual bool removeTodas(int idNF) = 0;
    // Colunas SEQ, ID, TIPO, TIPO_DESCR, DESCRICAO, CHAVE, CUF, AAMM, CNPJCPF,
    // IE, MODELO, SERIE, NNF, ECF_MODELO, NECF, NCOO; na ordem de inclusão.
    virtual void get(QStandardItemModel& dados, int idNF) = 0;
};

class INFEventoModel {
public:
    virtual ~INFEventoModel() = default;
    // Data/hora inválida vira agora; textos em branco vão como NULL.
    virtual bool adiciona(int idNF, int tipo, int sequencia, const QDateTime& dataHora, int tpAmb,
                          const QString& chave, const QString& descr, const QString& nProt, int cStat,
                          const QString& xMotivo, const QString& xml) = 0;
    // Colunas ID, DATA_HORA, TIPO, TIPO_DESCR, SEQUENCIA, CHAVE, DESCR, NPROT,
    // CSTAT, XMOTIVO; o mais novo primeiro.
    virtual void get(QStandardItemModel& dados, int idNF) = 0;
    // Maior sequência do tipo na nota + 1 (1 quando não há).
    virtual int proximaSequencia(int idNF, int tipo) = 0;
    // XML do evento; vazio sem o evento ou sem XML.
    virtual QString xml(int id) = 0;
    // NF a que o evento pertence: 0 quando a linha não aponta nota nenhuma,
    // -1 sem o evento.
    virtual int idNF(int id) = 0;
    // Sequência NULL conta como 0.
    virtual bool existe(int idNF, int tipo, int sequencia) = 0;
};

std::shared_ptr<INFRefModel> NovoNFRefModel();
// A lista de INFRefModel::get lida na transação do db do chamador.
void ReferenciasDaNF(TQuorDB& db, QStandardItemModel& dados, int idNF);
std::shared_ptr<INFEventoModel> NovoNFEventoModel();

// A chave de um texto: só letras e dígitos, sem o prefixo ("NFe", "CTe")
// antes dos dois primeiros dígitos seguidos. A ponte fiscal faz o mesmo.
QString ExtraiChaveNF(const QString& texto);
