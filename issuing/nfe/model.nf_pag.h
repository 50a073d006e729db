#pragma once
// Pagamentos (NF_PAG), volumes (NF_VOL) e duplicatas (NF_DUP) de uma NF. Cada
// gravação passa antes pela trava de edição da nota (model.nf); as listas vão
// para o conjunto em memória do chamador (que perde o que tinha), na ordem de
// inclusão (duplicatas: por vencimento), com SEQ a partir de 1.
#include "platform/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

class QStandardItemModel;
class TQuorDB;

class INFPagModel {
public:
    virtual ~INFPagModel() = default;
    virtual bool remove(int id) = 0;
    // Colunas SEQ, ID, TPAG, FORMA, XPAG, VPAG, TBAND, BANDEIRA, CAUT, CNPJ_CREDENC, VTROCO.
    virtual void get(QStandardItemModel& dados, int idNF) = 0;
    // Forma 90 (sem pagamento) grava valor 0; valores com 2 casas.
    virtual bool adiciona(int idNF, int tPag, int tBand, Currency vPag, Currency vTroco, const QString& xPag,
                          const QString& cAut, const QString& cnpjCredenc) = 0;
};

class INFVolModel {
public:
    virtual ~INFVolModel() = default;
    virtual bool adiciona(int idNF, int qVol, const QString& esp, const QString& marca, const QString& nVol,
                          double pesoL, double pesoB) = 0;
    virtual bool remove(int id) = 0;
    // Colunas SEQ, ID, QVOL, ESP, MARCA, NVOL, PESOL, PESOB.
    virtual void get(QStandardItemModel& dados, int idNF) = 0;
};

class INFDupModel {
public:
    virtual ~INFDupModel() = default;
    virtual bool adiciona(int idNF, const QString& nDup, const QDate& dVenc, Currency vDup) = 0;
    virtual bool remove(int id) = 0;
    virtual bool removeTodas(int idNF) = 0;
    // Troca as duplicatas da nota por `quantidade` parcelas do valor (as
    // primeiras com um centavo a mais quando não divide), numeradas 001, 002...,
    // vencendo mês a mês a partir do primeiro vencimento.
    virtual bool gera(int idNF, int quantidade, Currency valor, const QDate& primeiroVencimento) = 0;
    // Colunas SEQ, ID, NDUP, DVENC, VDUP.
    virtual void get(QStandardItemModel& dados, int idNF) = 0;
};

std::shared_ptr<INFPagModel> NovoNFPagModel();

// O mesmo que INFPagModel::adiciona (sem autorização nem credenciadora), mas
// na transação aberta do db, sem confirmar e sem conferir a trava de edição
// (a NF feita de uma venda grava a nota inteira numa transação). false na
// recusa (já avisada); no erro do banco desfaz a transação do db e lança.
bool AdicionaPagamentoNFNaTransacao(TQuorDB& db, int idNF, int tPag, int tBand, Currency vPag, Currency vTroco,
                                    const QString& xPag);
std::shared_ptr<INFVolModel> NovoNFVolModel();
std::shared_ptr<INFDupModel> NovoNFDupModel();

// As listas de get (pagamentos, volumes, duplicatas) lidas na transação do db
// do chamador, para quem lê várias partes da nota de uma vez.
void PagamentosDaNF(TQuorDB& db, QStandardItemModel& dados, int idNF);
void VolumesDaNF(TQuorDB& db, QStandardItemModel& dados, int idNF);
void DuplicatasDaNF(TQuorDB& db, QStandardItemModel& dados, int idNF);

// Parcelas em centavos de um valor: centavos do valor (a metade exata vai
// para o par), divididos em `quantidade`; o resto vai um centavo para cada
// uma das primeiras. Vazio quando a quantidade é menor que 1 ou a parcela
// daria menos de um centavo.
QList<int64_t> ParcelasEmCentavos(Currency valor, int quantidade);
