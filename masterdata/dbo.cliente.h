/*
 * Holds one customer in memory behind the abstract ICliente, with TCliente as the implementation
 * and NovoCliente as the way to get one without naming the class. Callers write through the
 * setters and read the stored values back through the getters. Text passes through setters defined
 * out of line, while numbers, dates and the active flag, apart from LIMITE, are stored inline
 * exactly as given. The NormalizaCadastro functions are free functions, so the supplier record can
 * apply the same rules to its own fields.
 */
#pragma once
// Cliente: uma linha da tabela CLIENTES levada entre telas, modelos e a ponte
// fiscal. Cada setter normaliza o valor (o que se lê de volta é sempre o
// valor normalizado).
#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <memory>

// A field added to the record needs its getter and setter here as well as the overrides and the
// member in TCliente. While one pure virtual is left without an override, TCliente stays abstract
// and cannot be instantiated.
class ICliente {
public:
    // Deleting the object through an ICliente pointer would be undefined without a virtual
    // destructor; with it, TCliente's strings are released too.
    virtual ~ICliente() = default;

    virtual bool GetATIVO() const = 0;
    virtual QString GetBAIRRO() const = 0;
    // The postcode is a plain int, so leading zeros are not kept: 01001-000 is held as 1001000.
    // Code that prints or exports it has to pad it back to eight digits.
    virtual int GetCEP() const = 0;
    virtual QString GetCNPJ() const = 0;
    virtual int GetCOD_MUNIC() const = 0;
    virtual QString GetCOMPLEMENTO() const = 0;
    virtual QString GetCPF() const = 0;
    virtual QDate GetDATA_CADASTRO() const = 0;
    // Has no setter, and TCliente has no field of this name, so it cannot be assigned directly.
    // The same holds for GetNOME and GetNOME_DOCUMENTO.
    virtual QString GetDOCUMENTO() const = 0;
    virtual QString GetEMAIL() const = 0;
    virtual QString GetESTADO_CIVIL() const = 0;
    virtual QString GetFANTASIA() const = 0;
    virtual int GetID() const = 0;
    virtual QString GetIE() const = 0;
    virtual int16_t GetINDIEDEST() const = 0;
    virtual Currency GetLIMITE() const = 0;
    virtual QString GetLOGRADOURO() const = 0;
    virtual QString GetMUNICIPIO() const = 0;
    // Data inválida: sem data de nascimento (NULL no banco).
    virtual QDate GetNASCIMENTO() const = 0;
    virtual QString GetNOME() const = 0;
    virtual QString GetNOME_DOCUMENTO() const = 0;
    virtual QString GetNUMERO() const = 0;
    virtual QString GetOBS() const = 0;
    virtual QString GetRAZAO() const = 0;
    virtual QString GetTEL1() const = 0;
    virtual QString GetTEL2() const = 0;
    virtual QString GetUF() const = 0;
    virtual int GetVERSAO() const = 0;

    virtual void SetATIVO(bool valor) = 0;
    virtual void SetBAIRRO(const QString& valor) = 0;
    // Stored without a range check, so the caller removes the hyphen and converts to int first.
    virtual void SetCEP(int valor) = 0;
    virtual void SetCNPJ(const QString& valor) = 0;
    virtual void SetCOD_MUNIC(int valor) = 0;
    virtual void SetCOMPLEMENTO(const QString& valor) = 0;
    virtual void SetCPF(const QString& valor) = 0;
    virtual void SetDATA_CADASTRO(const QDate& valor) = 0;
    virtual void SetEMAIL(const QString& valor) = 0;
    virtual void SetESTADO_CIVIL(const QString& valor) = 0;
    virtual void SetFANTASIA(const QString& valor) = 0;
    virtual void SetID(int valor) = 0;
    virtual void SetIE(const QString& valor) = 0;
    virtual void SetINDIEDEST(int16_t valor) = 0;
    // Valores a partir de 10.000.000.000,00 são ignorados (fica o anterior).
    virtual void SetLIMITE(Currency valor) = 0;
    virtual void SetLOGRADOURO(const QString& valor) = 0;
    virtual void SetMUNICIPIO(const QString& valor) = 0;
    virtual void SetNASCIMENTO(const QDate& valor) = 0;
    virtual void SetNUMERO(const QString& valor) = 0;
    virtual void SetOBS(const QString& valor) = 0;
    virtual void SetRAZAO(const QString& valor) = 0;
    virtual void SetTEL1(const QString& valor) = 0;
    virtual void SetTEL2(const QString& valor) = 0;
    virtual void SetUF(const QString& valor) = 0;
    virtual void SetVERSAO(int valor) = 0;
};

// Declares no constructor, so a new object is exactly what the member initialisers give: ID and
// VERSAO 0, ATIVO true, strings empty and both dates invalid.
class TCliente final : public ICliente {
public:
    bool GetATIVO() const override { return FATIVO; }
    QString GetBAIRRO() const override { return FBAIRRO; }
    int GetCEP() const override { return FCEP; }
    QString GetCNPJ() const override { return FCNPJ; }
    int GetCOD_MUNIC() const override { return FCOD_MUNIC; }
    QString GetCOMPLEMENTO() const override { return FCOMPLEMENTO; }
    QString GetCPF() const override { return FCPF; }
    QDate GetDATA_CADASTRO() const override { return FDATA_CADASTRO; }
    QString GetDOCUMENTO() const override;
    QString GetEMAIL() const override { return FEMAIL; }
    QString GetESTADO_CIVIL() const override { return FESTADO_CIVIL; }
    QString GetFANTASIA() const override { return FFANTASIA; }
    int GetID() const override { return FID; }
    QString GetIE() const override { return FIE; }
    int16_t GetINDIEDEST() const override { return FINDIEDEST; }
    Currency GetLIMITE() const override { return FLIMITE; }
    QString GetLOGRADOURO() const override { return FLOGRADOURO; }
    QString GetMUNICIPIO() const override { return FMUNICIPIO; }
    // Test isValid() before doing date arithmetic with the result; an invalid QDate formats as an
    // empty string.
    QDate GetNASCIMENTO() const override { return FNASCIMENTO; }
    QString GetNOME() const override;
    QString GetNOME_DOCUMENTO() const override;
    QString GetNUMERO() const override { return FNUMERO; }
    QString GetOBS() const override { return FOBS; }
    QString GetRAZAO() const override { return FRAZAO; }
    QString GetTEL1() const override { return FTEL1; }
    QString GetTEL2() const override { return FTEL2; }
    QString GetUF() const override { return FUF; }
    int GetVERSAO() const override { return FVERSAO; }

    void SetATIVO(bool valor) override { FATIVO = valor; }
    void SetBAIRRO(const QString& valor) override;
    void SetCEP(int valor) override { FCEP = valor; }
    void SetCNPJ(const QString& valor) override;
    void SetCOD_MUNIC(int valor) override { FCOD_MUNIC = valor; }
    void SetCOMPLEMENTO(const QString& valor) override;
    void SetCPF(const QString& valor) override;
    void SetDATA_CADASTRO(const QDate& valor) override { FDATA_CADASTRO = valor; }
    void SetEMAIL(const QString& valor) override;
    void SetESTADO_CIVIL(const QString& valor) override;
    void SetFANTASIA(const QString& valor) override;
    void SetID(int valor) override { FID = valor; }
    void SetIE(const QString& valor) override;
    void SetINDIEDEST(int16_t valor) override { FINDIEDEST = valor; }
    // A refused value gives no signal, since the method returns nothing. A caller that must know
    // compares GetLIMITE with what it sent: 9,999,999,999.99 is below the bound, 10,000,000,000.00
    // is not.
    void SetLIMITE(Currency valor) override;
    void SetLOGRADOURO(const QString& valor) override;
    void SetMUNICIPIO(const QString& valor) override;
    void SetNASCIMENTO(const QDate& valor) override { FNASCIMENTO = valor; }
    void SetNUMERO(const QString& valor) override;
    void SetOBS(const QString& valor) override;
    void SetRAZAO(const QString& valor) override;
    void SetTEL1(const QString& valor) override;
    void SetTEL2(const QString& valor) override;
    void SetUF(const QString& valor) override;
    void SetVERSAO(int valor) override { FVERSAO = valor; }

private:
    int FID = 0;
    int16_t FINDIEDEST = 0;
    // These are null strings until first set. Test them with isEmpty(), which is true for null and
    // for empty alike, and not with isNull(), which tells the two apart.
    QString FCNPJ, FCPF, FIE, FRAZAO, FFANTASIA, FLOGRADOURO, FNUMERO, FBAIRRO, FCOMPLEMENTO;
    int FCOD_MUNIC = 0;
    QString FMUNICIPIO, FUF;
    int FCEP = 0;
    QString FTEL1, FTEL2, FEMAIL;
    QDate FNASCIMENTO;
    QString FOBS;
    Currency FLIMITE;
    // A new customer counts as active until SetATIVO(false).
    bool FATIVO = true;
    QString FESTADO_CIVIL;
    // Starts invalid, unlike the registration date of TProduto, which its constructor fills with
    // today. Whoever creates a customer supplies this date.
    QDate FDATA_CADASTRO;
    int FVERSAO = 0;
};

// Copying the returned pointer does not copy the customer: every holder sees a change made through
// one of them. To keep the earlier values, for example to undo an edit, copy the fields into a
// second object.
std::shared_ptr<ICliente> NovoCliente();

// Normalizações comuns a clientes e fornecedores.
namespace NormalizaCadastro {
// LimpaTexto com maiúsculas e tamanho máximo.
QString Texto(const QString& valor, bool maiusculo, int tamanho);
// Só dígitos (vazio quando não há), cortado no tamanho.
QString Digitos(const QString& valor, int tamanho);
// LimpaDoc, cortado em 14 (letras mantidas: CNPJ alfanumérico).
QString CNPJ(const QString& valor);
// LimpaTexto sem maiúsculas, 60, letras A-Z em minúsculas.
QString Email(const QString& valor);
// CNPJ quando válido (vazio não vale), senão o CPF.
QString Documento(const QString& cnpj, const QString& cpf);
// RAZAO, ou FANTASIA quando RAZAO é vazia.
QString Nome(const QString& razao, const QString& fantasia);
}
