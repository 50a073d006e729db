#pragma once
// Resposta da distribuição de DF-e: status, último e maior NSU e o lote de
// documentos (docZip, base64 de gzip). Cada documento é desempacotado, lido
// nos registros do seu tipo (resumo, documento processado, resumo de evento,
// evento processado) e ganha a pasta e o nome de arquivo em que deve ser
// gravado. Nomes de arquivo vindos da resposta (chaves, Ids) só mantêm
// letras e dígitos.
#include "fiscal/engine/DoxDFeConversao.h"
#include "platform/Currency.h"
#include "platform/DoxObjectList.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class TDoxDFe;
class TDoxXmlNode;

class TresDFe {
public:
    QString chDFe;
    QString CNPJCPF;
    QString xNome;
    QString IE;
    QDateTime dhEmi;
    TTipoNFe tpNF = TTipoNFe::tnEntrada;
    Currency vNF;
    QString digVal;
    QDateTime dhRecbto;
    QString nProt;
    TSituacaoDFe cSitDFe = TSituacaoDFe::snAutorizado;
};

class TresEvento {
public:
    int cOrgao = 0;
    QString CNPJCPF;
    QString chDFe;
    QDateTime dhEvento;
    TDoxTipoEvento tpEvento = TDoxTipoEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString xEvento;
    QDateTime dhRecbto;
    QString nProt;
};

class TDetEventoCTe {
public:
    QString chCTe;
    TModal modal = TModal::mdRodoviario;
    QDateTime dhEmi;
    QString nProt;
    QDateTime dhRecbto;
};

class TDetEventoEmit {
public:
    QString CNPJ;
    QString IE;
    QString xNome;
};

class TitensAverbadosCollectionItem {
public:
    QDateTime dhEmbarque;
    QDateTime dhAverbacao;
    QString nDue;
    int nItem = 0;
    int nItemDue = 0;
    double qItem = 0;
    int motAlteracao = 0;
};

using TitensAverbadosCollection = TDoxObjectList<TitensAverbadosCollectionItem>;

class TprocEvento_DetEvento {
public:
    QString versao;
    QString descEvento;
    QString nProt;
    QString xJust;
    QString xCorrecao;
    int tpAutor = 0;
    QString verAplic;
    TDetEventoCTe CTe;
    TDetEventoEmit Emit;  // "emit" (nome reservado pelo Qt)
    TitensAverbadosCollection itensAverbados;
};

class TprocEvento_RetInfEvento {
public:
    QString Id;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chDFe;
    TDoxTipoEvento tpEvento = TDoxTipoEvento::teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QDateTime dhRegEvento;
    QString nProt;
};

class TprocEvento {
public:
    QString Id;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString CNPJCPF;
    QString chDFe;
    QDateTime dhEvento;
    TDoxTipoEvento tpEvento = TDoxTipoEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString verEvento;
    TprocEvento_DetEvento detEvento;
    TprocEvento_RetInfEvento RetinfEvento;
};

class TdocZipCollectionItem {
public:
    QString NSU;
    TSchemaDFe schema = TSchemaDFe::schresNFe;
    QString InfZip;       // conteúdo do docZip como veio (base64)
    TresDFe resDFe;
    TresEvento resEvento;
    TprocEvento procEvento;
    QString XML;          // o documento desempacotado, com declaração XML
    QString NomeArq;      // pasta + "/" + nome do arquivo; vazio quando não há nome
    // Por que o documento não pôde ser lido (base64, gzip, XML, schema
    // desconhecido); vazio quando foi lido. Os outros do lote seguem.
    QString Falha;
};

using TdocZipCollection = TDoxObjectList<TdocZipCollectionItem>;

class TRetDistDFeInt {
public:
    // owner: componente cujas configurações dão as pastas (pode ser nulo:
    // então NomeArq fica só com o nome do arquivo); tipoDFe: "NFe", "CTe", "MDFe".
    TRetDistDFeInt(TDoxDFe* owner, const QString& tipoDFe) : Owner(owner), TipoDFe(tipoDFe) {}

    TDoxDFe* Owner = nullptr;
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QDateTime dhResp;
    QString ultNSU;
    QString maxNSU;
    TdocZipCollection docZip;
    QString XML;
    QString TipoDFe;
    QString XmlRetorno;
    // Por que a resposta não pôde ser lida (vazio quando foi); a falha de um
    // documento do lote fica no item dele.
    QString Falha;
    // Soma máxima, em bytes, dos documentos de uma resposta depois de
    // descompactados.
    qsizetype LimiteResposta = 64 * 1024 * 1024;
    // Documentos do lote percorridos (lidos, ou com a Falha deles): os
    // primeiros de docZip.
    int Inteiros = 0;

    // Lê XmlRetorno; falso para texto vazio ou resposta ilegível. Um
    // documento do lote que não pode ser lido (schema desconhecido, base64 ou
    // gzip inválidos, XML ilegível, código recusado, o que passa dos 64 MB
    // somados do lote) fica com a Falha dele, e a leitura segue no próximo.
    // Nunca lança.
    bool LerXml();

private:
    // Um docZip: o schema, o base64, o gzip e o documento; a falha vai em
    // item.Falha (e lança).
    void LerDocZip(const TDoxXmlNode* dz, TdocZipCollectionItem& item, qsizetype& restante);
    void LerDocumento(TdocZipCollectionItem& item);
    void LerResumo(const TDoxXmlNode* raiz, TdocZipCollectionItem& item);
    void LerResumoEvento(const TDoxXmlNode* raiz, TdocZipCollectionItem& item);
    void LerProcessado(const TDoxXmlNode* raiz, TdocZipCollectionItem& item);
    void LerEventoProcessado(const TDoxXmlNode* raiz, TdocZipCollectionItem& item);
    QString PastaDoItem(const TdocZipCollectionItem& item);
    static QString NomeArquivoDoItem(const TdocZipCollectionItem& item);
};

// Descompacta um texto gzip; falso quando os dados não são gzip válidos (ou
// passam do limite de tamanho: 64 MB, ou o limite dado, em bytes).
bool DescompactarGZip(const QByteArray& dados, QByteArray& saida);
bool DescompactarGZip(const QByteArray& dados, QByteArray& saida, qsizetype limite);
// O mesmo, dizendo se a falha foi passar do limite.
bool DescompactarGZip(const QByteArray& dados, QByteArray& saida, qsizetype limite, bool& passouDoLimite);
// Compacta em gzip (cabeçalho gzip).
QByteArray CompactarGZip(const QByteArray& dados);
