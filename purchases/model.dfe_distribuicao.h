#pragma once
// Documentos que a distribuição de DF-e da SEFAZ entrega à empresa (tabela
// DFE: resumos e notas completas, resumos de eventos e eventos) e a posição
// da fila de NSU de cada serviço (tabela DFE_NSU). Cada método abre a sua
// conexão e grava na hora: um documento por vez, de modo que o que já chegou
// fica guardado mesmo que o lote seguinte falhe.
#include "platform/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class QStandardItemModel;

// Um documento distribuído (uma linha de DFE).
struct TDocumentoDFe {
    int ID = 0;                 // 0: ainda não gravado
    qint64 NSU = 0;
    int Tipo = 0;               // 1 resumo, 2 NF-e completa, 3 resumo de evento, 4 evento completo,
                                // 5 recusado na conferência (só NSU, motivo e docZip)
    int Modelo = 0;             // posições 21-22 da chave; 0 sem chave de 44
    QString Chave;              // da nota (para eventos, a da nota do evento)
    QString CNPJEmit;
    QString IEEmit;
    QString RazaoEmit;
    QDateTime DataEmissao;      // emissão da nota ou hora do evento
    Currency VNF;
    QString NProt;
    int Situacao = 0;           // 1 autorizada, 2 denegada, 3 cancelada
    int TpNF = 0;               // 0 entrada, 1 saída (do ponto de vista do emitente)
    int TpEvento = 0;
    QString XEvento;
    int NSeqEvento = 0;
    QString XML;
    int Manifestacao = 0;       // 0, 210 ciência, 200 confirmação, 220 desconhecimento, 240 não realizada
    int IDEntrada = 0;          // entrada de XML feita desta nota
    QString MotivoRecusa;       // do documento recusado (Tipo 5)
};

// Um documento recusado na conferência como está guardado: o NSU e o
// docZip como a SEFAZ o entregou.
struct TRecusadoDFe {
    qint64 NSU = 0;
    QString DocZip;
};

class IDFeModel {
public:
    virtual ~IDFeModel() = default;

    virtual void limpa(TDocumentoDFe& documento) = 0;
    // true quando uma linha entrou ou um resumo virou nota completa; o mesmo
    // NSU, ou a mesma nota já completa, não grava nada (false).
    virtual bool adiciona(int servico, const TDocumentoDFe& documento) = 0;
    // O documento da fila que não pôde ser lido ou não passou na conferência:
    // guardado como recusado (Tipo 5) com o NSU, a hora, o motivo e o docZip
    // como veio, para o suporte olhar. true quando a linha entrou; o NSU já
    // guardado não grava nada (false).
    virtual bool adicionaRecusado(int servico, qint64 nsu, const QString& motivo, const QString& docZip) = 0;
    // Os recusados do serviço que guardam o docZip, para a conferência de
    // novo depois que o programa ou os schemas dele mudam.
    virtual QList<TRecusadoDFe> recusados(int servico) = 0;
    // O documento que agora passa na conferência toma o lugar do recusado do
    // mesmo NSU, numa transação só (como adiciona); false quando não havia o
    // recusado ou nada foi gravado.
    virtual bool promoveRecusado(int servico, const TDocumentoDFe& documento) = 0;
    // Linha de resumo sem XML para a chave (NSU negativo); o id, 0 na recusa.
    virtual int adicionaPorChave(const QString& chave, bool& jaExistia) = 0;
    // Guarda o XML completo na nota da chave que ainda não o tem; false
    // quando nenhuma linha recebeu o XML.
    virtual bool gravaCompleta(const QString& chave, const QString& xml) = 0;
    virtual bool marcaManifestacao(int id, int manifestacao, const QString& xMotivo, int cStat, const QString& nProt,
                                   const QDateTime& data) = 0;
    virtual bool vinculaEntrada(int id, int idEntrada) = 0;
    virtual bool busca(int id, TDocumentoDFe& documento) = 0;
    virtual bool temCompleta(const QString& chave) = 0;
    virtual int naoManifestados() = 0;
    // Lista das notas (eventos nunca) e, no filtro 0, dos documentos
    // recusados, com o motivo. Filtro: 0 todos, 1 sem manifestação,
    // 2 manifestadas, 3 a importar, 4 no estoque.
    virtual void get(QStandardItemModel& dados, int filtro, const QDate& dataInicial, const QDate& dataFinal,
                     const QString& busca) = 0;
    virtual QString xml(int id) = 0;
    // O documento recusado não sai: o NSU dele não volta da SEFAZ.
    virtual bool excluir(int id) = 0;
    // Tudo 0 (e data nula) quando o serviço não tem linha.
    virtual void lerNSU(int servico, qint64& ultNSU, qint64& maxNSU, QDateTime& dataHoraConsulta,
                        int& cStatUltima) = 0;
    // A hora da consulta é a do banco.
    virtual void gravaNSU(int servico, int cStat, qint64 ultNSU, qint64 maxNSU) = 0;
};

std::shared_ptr<IDFeModel> NovoDFeModel();
