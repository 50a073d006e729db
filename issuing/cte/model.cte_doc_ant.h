#pragma once
// Documentos anteriores de transporte do CT-e (CTE_DOC_ANT): os documentos
// que precederam este transporte, cada um com a identificação do seu
// emitente. Em papel (tipos 07 a 13 do leiaute: ATRE, DTA, Aéreo Int., Carta
// de Porte Int., Avulso, TIF, BL) ou um CT-e anterior pela chave de acesso.
//
// Como os outros filhos do CT-e: conferências numa ordem fixa (aviso na
// primeira quebrada), trava de edição do CT-e e uma linha gravada e
// confirmada. Erro do banco: desfaz e lança EQuor com o local, a frase e o erro.
#include <QDate>
#include <QString>
#include <memory>

class QStandardItemModel;

enum TTipoDocAntCT : int {
    tdaPapel = 1,
    tdaEletronico = 2,
};

class ICTDocAntModel {
public:
    virtual ~ICTDocAntModel() = default;
    // Documento em papel: tipo 7 a 13, série até 3, subsérie até 2 (em branco
    // grava NULL), número até 30 caracteres e a data de emissão.
    virtual bool adicionaPapel(int idCTe, const QString& cnpjCpf, const QString& ie, const QString& uf,
                               const QString& nome, int tipoDoc, const QString& serie, const QString& subserie,
                               const QString& numero, const QDate& emissao) = 0;
    // CT-e anterior pela chave (44 caracteres com o dígito certo).
    virtual bool adicionaEletronico(int idCTe, const QString& cnpjCpf, const QString& ie, const QString& uf,
                                    const QString& nome, const QString& chave) = 0;
    virtual bool remove(int id) = 0;
    // Colunas SEQ, ID, EMIT_CNPJCPF, EMIT_IE, EMIT_UF, EMIT_XNOME, TIPO, TPDOC,
    // SERIE, SUBSER, NDOC, DEMI, CHAVE, CHCTE, TIPO_DESCR ("Papel",
    // "Eletrônico", "-") e DOCUMENTO (a chave; ou "ATRE série 1/2 nº 123").
    virtual void get(QStandardItemModel& dados, int idCTe) = 0;
};

std::shared_ptr<ICTDocAntModel> NovoCTDocAntModel();

// Emitente do documento anterior: CNPJ ou CPF (só o tamanho, 14 ou 11),
// inscrição estadual (dígitos ou ISENTO), UF de 2 letras e nome. Avisa a
// primeira regra quebrada.
bool ValidaEmitenteDocAnt(const QString& cnpjCpf, const QString& ie, const QString& uf, const QString& nome);
// "ISENTO" (em qualquer caixa, com brancos em volta) fica "ISENTO"; o resto,
// só os dígitos (vazio quando não há).
QString LimpaIEDocAnt(const QString& ie);
