/*
 * Carries one manifest header as plain values: callers work with the interface, and the factory at
 * the end hands out the concrete record as a shared_ptr. A typical path starts with the model
 * filling a record, goes on with a caller changing it through the setters, and ends with the model
 * reading it back through the getters into SQL parameters. The setters do not depend on one
 * another, so their order is free, and none of them reports a cut or a refused value. Since the
 * record is shared, a change made by one holder is seen by the others.
 */
#pragma once
// MDF: uma linha da tabela MDFE (cabeçalho de um MDF-e, modelo 58) levada
// entre o modelo de manifestos, as telas, a importação de XML e a ponte
// fiscal. Não toca no banco e não confere regra de negócio: os setters de
// texto normalizam o valor (maiúsculas, caracteres permitidos, tamanho da
// coluna) e o getter devolve o valor normalizado; números, datas, valores e
// os XML são guardados como vieram.
//
// Padrões de um registro novo: MODELO 58, SERIE 1, TPEMIT 2, MODAL 1,
// TPEMIS 1, VEIC_TPROD 1, CUNID 1; o resto zero ou vazio. Datas e horas
// inválidas são o "vazio" (NULL no banco). A coluna ID_USUARIO não tem
// propriedade: o modelo grava o usuário logado.
#include "platform/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <memory>

// The property names match the columns of MDFE, and the model copies them one by one. A new column
// therefore needs a getter and a setter here, a field in TMDF, a line in the model's find and, if
// it is to be saved, a place in its SQL texts and parameters.
class IMDF {
public:
    // Lets a record be destroyed correctly through a pointer to the interface.
    virtual ~IMDF() = default;

    virtual int GetID() const = 0;
    // Filled when the model loads a row, but absent from its INSERT and UPDATE texts: changing it
    // on the record does not change the database.
    virtual int GetVERSAO() const = 0;
    virtual int16_t GetMODELO() const = 0;
    virtual int16_t GetSERIE() const = 0;
    // On inclusion the model ignores this value and reserves a number from the counter, then
    // writes that number back into the record. On alteration a value of zero or less keeps the
    // stored number.
    virtual int GetNMDF() const = 0;
    // The model does not take this one from the record when it writes: an inclusion draws a new
    // code, and an import cuts it out of the access key.
    virtual int GetCMDF() const = 0;
    virtual QString GetCHAVE() const = 0;
    virtual int16_t GetTPEMIT() const = 0;
    virtual int16_t GetMODAL() const = 0;
    // An inclusion takes the environment from the configuration (1 production, 2 otherwise) and
    // not from here; an import does store the value of the record.
    virtual int16_t GetTPAMB() const = 0;
    virtual int16_t GetTPEMIS() const = 0;
    // Date and time of issue are two separate columns, unlike the start of the trip, which is a
    // single timestamp. Saving a draft writes neither of them; an import writes both.
    virtual QDate GetDATA_EMISSAO() const = 0;
    virtual QTime GetHORA_EMISSAO() const = 0;
    virtual QDateTime GetDHINIVIAGEM() const = 0;
    virtual QString GetUFINI() const = 0;
    virtual QString GetUFFIM() const = 0;
    virtual QString GetRNTRC() const = 0;
    virtual QString GetCIOT() const = 0;
    virtual QString GetCIOT_CNPJCPF() const = 0;
    virtual QString GetVEIC_CINT() const = 0;
    virtual QString GetVEIC_PLACA() const = 0;
    virtual QString GetVEIC_RENAVAM() const = 0;
    // For the tare and the two capacities zero means "not informed", and the model stores it as
    // NULL.
    virtual int GetVEIC_TARA() const = 0;
    virtual int GetVEIC_CAP_KG() const = 0;
    virtual int16_t GetVEIC_CAP_M3() const = 0;
    virtual int16_t GetVEIC_TPROD() const = 0;
    virtual int16_t GetVEIC_TPCAR() const = 0;
    virtual QString GetVEIC_UF() const = 0;
    virtual int16_t GetCUNID() const = 0;
    virtual Currency GetQCARGA() const = 0;
    virtual Currency GetVCARGA() const = 0;
    virtual QString GetINFADFISCO() const = 0;
    virtual QString GetINFCPL() const = 0;
    // Values run from 0 (draft) to 7, with the labels in SituacaoLista of the model. Saving does
    // not write this property: an inclusion always starts at 0 and an alteration leaves the stored
    // situation alone. An import does use it.
    virtual int16_t GetSITUACAO() const = 0;
    virtual int GetCSTAT() const = 0;
    virtual QString GetNPROT() const = 0;
    virtual QString GetXMOTIVO() const = 0;
    virtual QDateTime GetDATA_AUTORIZACAO() const = 0;
    // A signed document: its signature covers the content, so the text has to come back as it was
    // stored.
    virtual QString GetXML() const = 0;
    virtual QString GetXML_CANCELADO() const = 0;
    // The four closing properties are loaded with the row, but the model writes their columns from
    // the answer of a consultation, not from this record.
    virtual QDateTime GetDATA_ENCERRAMENTO() const = 0;
    virtual int GetENC_CMUN() const = 0;
    virtual QString GetENC_UF() const = 0;
    virtual QString GetXML_ENCERRADO() const = 0;
    // For the same two columns the model uses the current moment when it includes or imports, so
    // values set here by the caller are not stored.
    virtual QDate GetDATA_CADASTRO() const = 0;
    virtual QTime GetHORA_CADASTRO() const = 0;

    // In an alteration the ID selects the row to update. After an inclusion the new ID comes back
    // through the parameter of salvar and is not set on the record.
    virtual void SetID(int valor) = 0;
    virtual void SetVERSAO(int valor) = 0;
    virtual void SetMODELO(int16_t valor) = 0;
    virtual void SetSERIE(int16_t valor) = 0;
    virtual void SetNMDF(int valor) = 0;
    virtual void SetCMDF(int valor) = 0;
    // Accepts a key with separators, since they are removed before the cut at 44 characters. A
    // shorter key is kept as it is: the length is not checked here.
    virtual void SetCHAVE(const QString& valor) = 0;
    virtual void SetTPEMIT(int16_t valor) = 0;
    virtual void SetMODAL(int16_t valor) = 0;
    virtual void SetTPAMB(int16_t valor) = 0;
    virtual void SetTPEMIS(int16_t valor) = 0;
    virtual void SetDATA_EMISSAO(const QDate& valor) = 0;
    virtual void SetHORA_EMISSAO(const QTime& valor) = 0;
    virtual void SetDHINIVIAGEM(const QDateTime& valor) = 0;
    virtual void SetUFINI(const QString& valor) = 0;
    virtual void SetUFFIM(const QString& valor) = 0;
    virtual void SetRNTRC(const QString& valor) = 0;
    virtual void SetCIOT(const QString& valor) = 0;
    virtual void SetCIOT_CNPJCPF(const QString& valor) = 0;
    virtual void SetVEIC_CINT(const QString& valor) = 0;
    virtual void SetVEIC_PLACA(const QString& valor) = 0;
    virtual void SetVEIC_RENAVAM(const QString& valor) = 0;
    virtual void SetVEIC_TARA(int valor) = 0;
    virtual void SetVEIC_CAP_KG(int valor) = 0;
    virtual void SetVEIC_CAP_M3(int16_t valor) = 0;
    virtual void SetVEIC_TPROD(int16_t valor) = 0;
    virtual void SetVEIC_TPCAR(int16_t valor) = 0;
    virtual void SetVEIC_UF(const QString& valor) = 0;
    virtual void SetCUNID(int16_t valor) = 0;
    virtual void SetQCARGA(const Currency& valor) = 0;
    virtual void SetVCARGA(const Currency& valor) = 0;
    virtual void SetINFADFISCO(const QString& valor) = 0;
    virtual void SetINFCPL(const QString& valor) = 0;
    virtual void SetSITUACAO(int16_t valor) = 0;
    virtual void SetCSTAT(int valor) = 0;
    virtual void SetNPROT(const QString& valor) = 0;
    virtual void SetXMOTIVO(const QString& valor) = 0;
    virtual void SetDATA_AUTORIZACAO(const QDateTime& valor) = 0;
    virtual void SetXML(const QString& valor) = 0;
    virtual void SetXML_CANCELADO(const QString& valor) = 0;
    virtual void SetDATA_ENCERRAMENTO(const QDateTime& valor) = 0;
    virtual void SetENC_CMUN(int valor) = 0;
    virtual void SetENC_UF(const QString& valor) = 0;
    virtual void SetXML_ENCERRADO(const QString& valor) = 0;
    virtual void SetDATA_CADASTRO(const QDate& valor) = 0;
    virtual void SetHORA_CADASTRO(const QTime& valor) = 0;
};

// The only thing this class adds to plain storage is the normalisation of text. Simple values are
// stored by the one-line setters below, while the setters declared without a body do their
// cleaning in dbo.mdf.cpp. A new text column with a size limit belongs to the second group,
// otherwise a long value would only be noticed by the database.
class TMDF final : public IMDF {
public:
    int GetID() const override { return FID; }
    int GetVERSAO() const override { return FVERSAO; }
    int16_t GetMODELO() const override { return FMODELO; }
    int16_t GetSERIE() const override { return FSERIE; }
    int GetNMDF() const override { return FNMDF; }
    int GetCMDF() const override { return FCMDF; }
    QString GetCHAVE() const override { return FCHAVE; }
    int16_t GetTPEMIT() const override { return FTPEMIT; }
    int16_t GetMODAL() const override { return FMODAL; }
    int16_t GetTPAMB() const override { return FTPAMB; }
    int16_t GetTPEMIS() const override { return FTPEMIS; }
    QDate GetDATA_EMISSAO() const override { return FDATA_EMISSAO; }
    QTime GetHORA_EMISSAO() const override { return FHORA_EMISSAO; }
    QDateTime GetDHINIVIAGEM() const override { return FDHINIVIAGEM; }
    QString GetUFINI() const override { return FUFINI; }
    QString GetUFFIM() const override { return FUFFIM; }
    QString GetRNTRC() const override { return FRNTRC; }
    QString GetCIOT() const override { return FCIOT; }
    QString GetCIOT_CNPJCPF() const override { return FCIOT_CNPJCPF; }
    QString GetVEIC_CINT() const override { return FVEIC_CINT; }
    QString GetVEIC_PLACA() const override { return FVEIC_PLACA; }
    QString GetVEIC_RENAVAM() const override { return FVEIC_RENAVAM; }
    int GetVEIC_TARA() const override { return FVEIC_TARA; }
    int GetVEIC_CAP_KG() const override { return FVEIC_CAP_KG; }
    int16_t GetVEIC_CAP_M3() const override { return FVEIC_CAP_M3; }
    int16_t GetVEIC_TPROD() const override { return FVEIC_TPROD; }
    int16_t GetVEIC_TPCAR() const override { return FVEIC_TPCAR; }
    QString GetVEIC_UF() const override { return FVEIC_UF; }
    int16_t GetCUNID() const override { return FCUNID; }
    Currency GetQCARGA() const override { return FQCARGA; }
    Currency GetVCARGA() const override { return FVCARGA; }
    QString GetINFADFISCO() const override { return FINFADFISCO; }
    QString GetINFCPL() const override { return FINFCPL; }
    int16_t GetSITUACAO() const override { return FSITUACAO; }
    int GetCSTAT() const override { return FCSTAT; }
    QString GetNPROT() const override { return FNPROT; }
    QString GetXMOTIVO() const override { return FXMOTIVO; }
    QDateTime GetDATA_AUTORIZACAO() const override { return FDATA_AUTORIZACAO; }
    QString GetXML() const override { return FXML; }
    QString GetXML_CANCELADO() const override { return FXML_CANCELADO; }
    QDateTime GetDATA_ENCERRAMENTO() const override { return FDATA_ENCERRAMENTO; }
    int GetENC_CMUN() const override { return FENC_CMUN; }
    QString GetENC_UF() const override { return FENC_UF; }
    QString GetXML_ENCERRADO() const override { return FXML_ENCERRADO; }
    QDate GetDATA_CADASTRO() const override { return FDATA_CADASTRO; }
    QTime GetHORA_CADASTRO() const override { return FHORA_CADASTRO; }

    void SetID(int valor) override { FID = valor; }
    void SetVERSAO(int valor) override { FVERSAO = valor; }
    void SetMODELO(int16_t valor) override { FMODELO = valor; }
    void SetSERIE(int16_t valor) override { FSERIE = valor; }
    void SetNMDF(int valor) override { FNMDF = valor; }
    void SetCMDF(int valor) override { FCMDF = valor; }
    void SetCHAVE(const QString& valor) override;
    void SetTPEMIT(int16_t valor) override { FTPEMIT = valor; }
    void SetMODAL(int16_t valor) override { FMODAL = valor; }
    void SetTPAMB(int16_t valor) override { FTPAMB = valor; }
    void SetTPEMIS(int16_t valor) override { FTPEMIS = valor; }
    void SetDATA_EMISSAO(const QDate& valor) override { FDATA_EMISSAO = valor; }
    void SetHORA_EMISSAO(const QTime& valor) override { FHORA_EMISSAO = valor; }
    void SetDHINIVIAGEM(const QDateTime& valor) override { FDHINIVIAGEM = valor; }
    void SetUFINI(const QString& valor) override;
    void SetUFFIM(const QString& valor) override;
    void SetRNTRC(const QString& valor) override;
    void SetCIOT(const QString& valor) override;
    void SetCIOT_CNPJCPF(const QString& valor) override;
    void SetVEIC_CINT(const QString& valor) override;
    void SetVEIC_PLACA(const QString& valor) override;
    void SetVEIC_RENAVAM(const QString& valor) override;
    void SetVEIC_TARA(int valor) override { FVEIC_TARA = valor; }
    void SetVEIC_CAP_KG(int valor) override { FVEIC_CAP_KG = valor; }
    void SetVEIC_CAP_M3(int16_t valor) override { FVEIC_CAP_M3 = valor; }
    void SetVEIC_TPROD(int16_t valor) override { FVEIC_TPROD = valor; }
    void SetVEIC_TPCAR(int16_t valor) override { FVEIC_TPCAR = valor; }
    void SetVEIC_UF(const QString& valor) override;
    void SetCUNID(int16_t valor) override { FCUNID = valor; }
    void SetQCARGA(const Currency& valor) override { FQCARGA = valor; }
    void SetVCARGA(const Currency& valor) override { FVCARGA = valor; }
    void SetINFADFISCO(const QString& valor) override;
    void SetINFCPL(const QString& valor) override;
    void SetSITUACAO(int16_t valor) override { FSITUACAO = valor; }
    void SetCSTAT(int valor) override { FCSTAT = valor; }
    void SetNPROT(const QString& valor) override;
    void SetXMOTIVO(const QString& valor) override;
    void SetDATA_AUTORIZACAO(const QDateTime& valor) override { FDATA_AUTORIZACAO = valor; }
    // Stored untouched on purpose of the signature: upper case, cleaning or a cut would make the
    // signed XML invalid. The same holds for the cancellation and closing XML.
    void SetXML(const QString& valor) override { FXML = valor; }
    void SetXML_CANCELADO(const QString& valor) override { FXML_CANCELADO = valor; }
    void SetDATA_ENCERRAMENTO(const QDateTime& valor) override { FDATA_ENCERRAMENTO = valor; }
    void SetENC_CMUN(int valor) override { FENC_CMUN = valor; }
    void SetENC_UF(const QString& valor) override;
    void SetXML_ENCERRADO(const QString& valor) override { FXML_ENCERRADO = valor; }
    void SetDATA_CADASTRO(const QDate& valor) override { FDATA_CADASTRO = valor; }
    void SetHORA_CADASTRO(const QTime& valor) override { FHORA_CADASTRO = valor; }

private:
    // Zero marks a record that has no row yet. The model's find returns such a record when nothing
    // was found, so callers can test the ID instead of a null pointer.
    int FID = 0;
    int FVERSAO = 0;
    int16_t FMODELO = 58;
    int16_t FSERIE = 1;
    int FNMDF = 0;
    int FCMDF = 0;
    QString FCHAVE;
    int16_t FTPEMIT = 2;
    int16_t FMODAL = 1;
    // Zero is neither of the two environments the model writes (1 and 2); the model's novo fills
    // it from the configuration.
    int16_t FTPAMB = 0;
    int16_t FTPEMIS = 1;
    // A default QDate, QTime or QDateTime is invalid, which is how these fields say "no value"
    // without a separate flag.
    QDate FDATA_EMISSAO;
    QTime FHORA_EMISSAO;
    QDateTime FDHINIVIAGEM;
    QString FUFINI;
    QString FUFFIM;
    QString FRNTRC;
    QString FCIOT;
    QString FCIOT_CNPJCPF;
    QString FVEIC_CINT;
    QString FVEIC_PLACA;
    QString FVEIC_RENAVAM;
    int FVEIC_TARA = 0;
    int FVEIC_CAP_KG = 0;
    int16_t FVEIC_CAP_M3 = 0;
    int16_t FVEIC_TPROD = 1;
    int16_t FVEIC_TPCAR = 0;
    QString FVEIC_UF;
    int16_t FCUNID = 1;
    Currency FQCARGA;
    Currency FVCARGA;
    QString FINFADFISCO;
    QString FINFCPL;
    // A new record is a draft, one of the two situations (0 and 3) in which the model accepts an
    // alteration.
    int16_t FSITUACAO = 0;
    int FCSTAT = 0;
    QString FNPROT;
    QString FXMOTIVO;
    QDateTime FDATA_AUTORIZACAO;
    QString FXML;
    QString FXML_CANCELADO;
    QDateTime FDATA_ENCERRAMENTO;
    int FENC_CMUN = 0;
    QString FENC_UF;
    QString FXML_ENCERRADO;
    QDate FDATA_CADASTRO;
    QTime FHORA_CADASTRO;
};

// The way to get a record without naming TMDF; the pointer returned is not null.
std::shared_ptr<IMDF> NovoMDF();
