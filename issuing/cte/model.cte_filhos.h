#pragma once
// Modelos das linhas filhas do CT-e que a tela de edição inclui e remove uma
// por vez e que a ponte lê para conferir e montar o documento: componentes do
// valor da prestação (CTE_COMP), quantidades de carga (CTE_CARGA) e
// documentos transportados ou referenciados pelo CT-e OS (CTE_DOC).
//
// Cada inclusão confere os argumentos numa ordem fixa e avisa a primeira
// regra quebrada; depois pergunta ao modelo de CT-e se o CT-e ainda pode ser
// alterado (rascunho ou rejeitado) e só então grava uma linha e confirma. A
// remoção confere o mesmo pela linha (CTEmEdicaoPeloFilho).
//
// Regra quebrada: aviso pelo Tools e false, nada gravado (a trava de edição
// avisa ela mesma). Erro do banco: desfaz e lança EQuor com o local, a frase
// "Erro ao ..." e "Erro: ...". Cada operação usa o seu próprio TQuorDB.
//
// Os get trocam o conteúdo do conjunto de dados do chamador pela lista, com a
// coluna SEQ (1, 2, 3 ... na ordem do ID, que é a da inclusão) na frente.
#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <memory>

class QStandardItemModel;

// Unidades da carga (CTE_CARGA.CUNID) e o texto que a lista mostra.
enum TUnidadeCargaCT : int {
    ucM3 = 0,      // "M3"
    ucKG = 1,      // "KG"
    ucTON = 2,     // "TON"
    ucUnidade = 3, // "UNIDADE"
    ucLitros = 4,  // "LITROS"
    ucMMBTU = 5,   // "MMBTU"
};

// Tipos de CTE_DOC: 1 NF-e transportada; 2 documento referenciado pelo CT-e
// OS (um BP-e, quando CHBPE está preenchida, ou outro documento).
enum TTipoDocCT : int {
    tdNFe = 1,
    tdReferenciaOS = 2,
};

class ICTCompModel {
public:
    virtual ~ICTCompModel() = default;
    // Nome até 15 caracteres (gravado em maiúsculas); valor maior que zero,
    // gravado com 2 casas (metade para longe do zero).
    virtual bool adiciona(int idCTe, const QString& nome, Currency valor) = 0;
    virtual bool remove(int id) = 0;
    // Colunas SEQ, ID, XNOME, VCOMP.
    virtual void get(QStandardItemModel& dados, int idCTe) = 0;
};

class ICTCargaModel {
public:
    virtual ~ICTCargaModel() = default;
    // Unidade 0 ou acima (sem limite de cima); quantidade maior que zero,
    // gravada com as 4 casas.
    virtual bool adiciona(int idCTe, int unidade, const QString& tipoMedida, Currency quantidade) = 0;
    virtual bool remove(int id) = 0;
    // Colunas SEQ, ID, CUNID, TPMED, QCARGA, UNIDADE ("M3" ... "MMBTU", "-").
    virtual void get(QStandardItemModel& dados, int idCTe) = 0;
};

class ICTDocModel {
public:
    virtual ~ICTDocModel() = default;
    // NF-e transportada (tipo 1): chave de 44 válida (o prefixo "NFe" e os
    // separadores caem), PIN SUFRAMA opcional (2 a 9 dígitos sem zero à
    // esquerda), previsão de entrega opcional (data inválida grava NULL).
    virtual bool adicionaNFe(int idCTe, const QString& chave, const QString& pin, const QDate& previsao) = 0;
    // BP-e referenciado pelo CT-e OS (tipo 2): chave de 44, sem conferir o dígito.
    virtual bool adicionaBPe(int idCTe, const QString& chave) = 0;
    // Outro documento referenciado pelo CT-e OS (tipo 2). Série e subsérie
    // em branco gravam NULL; valor 0 grava NULL, senão com 2 casas.
    virtual bool adicionaDocumento(int idCTe, const QString& numero, const QString& serie, const QString& subserie,
                                   const QDate& emissao, Currency valor) = 0;
    virtual bool remove(int id) = 0;
    // Colunas SEQ, ID, TIPO, CHAVE, PIN, NDOC, SERIE, SUBSERIE, DEMI, VDOC, CHBPE, DPREV.
    virtual void get(QStandardItemModel& dados, int idCTe) = 0;
};

std::shared_ptr<ICTCompModel> NovoCTCompModel();
std::shared_ptr<ICTCargaModel> NovoCTCargaModel();
std::shared_ptr<ICTDocModel> NovoCTDocModel();
