/*
 * Holds one supplier in memory, split into the abstract IFornecedor that callers use and
 * TFornecedor, which owns the fields. Text is cleaned and cut when it is set, so most getters
 * simply return what is stored, while numbers and the active flag are kept as given. Document and
 * name have no field and are chosen from two stored values at each read. A product also holds a
 * pointer to an IFornecedor, so edits made through that pointer reach the product's supplier.
 */
#pragma once
// Fornecedor: uma linha da tabela FORNECEDORES. Os setters normalizam como os
// do cliente, exceto a IE, que guarda até 14 dígitos.
#include <QString>
#include <cstdint>
#include <memory>

// Not related to ICliente by inheritance, although many members match: a member added to one does
// not appear in the other, and neither can be passed where the other is expected.
class IFornecedor {
public:
    virtual ~IFornecedor() = default;

    virtual bool GetATIVO() const = 0;
    virtual QString GetBAIRRO() const = 0;
    // Kept as an int, so 04538-000 is held as 4538000 and needs padding to eight digits when
    // shown.
    virtual int GetCEP() const = 0;
    virtual QString GetCNPJ() const = 0;
    virtual int GetCOD_MUNIC() const = 0;
    virtual QString GetCOMPLEMENTO() const = 0;
    virtual QString GetCPF() const = 0;
    // A valid CNPJ wins over the CPF. When the CNPJ is empty or invalid the CPF is returned, which
    // may itself be empty, while GetCNPJ still gives back the stored CNPJ.
    virtual QString GetDOCUMENTO() const = 0;
    virtual QString GetEMAIL() const = 0;
    virtual QString GetFANTASIA() const = 0;
    virtual int GetID() const = 0;
    virtual QString GetIE() const = 0;
    virtual int16_t GetINDIEDEST() const = 0;
    virtual QString GetLOGRADOURO() const = 0;
    virtual QString GetMUNICIPIO() const = 0;
    // Gives RAZAO, or FANTASIA when RAZAO is empty; with both empty the result is empty, so a
    // caller that needs a name has to check.
    virtual QString GetNOME() const = 0;
    virtual QString GetNUMERO() const = 0;
    virtual QString GetOBS() const = 0;
    virtual QString GetRAZAO() const = 0;
    virtual QString GetTEL1() const = 0;
    virtual QString GetTEL2() const = 0;
    virtual QString GetUF() const = 0;
    virtual int GetVERSAO() const = 0;

    virtual void SetATIVO(bool valor) = 0;
    virtual void SetBAIRRO(const QString& valor) = 0;
    virtual void SetCEP(int valor) = 0;
    virtual void SetCNPJ(const QString& valor) = 0;
    virtual void SetCOD_MUNIC(int valor) = 0;
    virtual void SetCOMPLEMENTO(const QString& valor) = 0;
    virtual void SetCPF(const QString& valor) = 0;
    virtual void SetEMAIL(const QString& valor) = 0;
    virtual void SetFANTASIA(const QString& valor) = 0;
    virtual void SetID(int valor) = 0;
    virtual void SetIE(const QString& valor) = 0;
    virtual void SetINDIEDEST(int16_t valor) = 0;
    virtual void SetLOGRADOURO(const QString& valor) = 0;
    virtual void SetMUNICIPIO(const QString& valor) = 0;
    virtual void SetNUMERO(const QString& valor) = 0;
    virtual void SetOBS(const QString& valor) = 0;
    virtual void SetRAZAO(const QString& valor) = 0;
    virtual void SetTEL1(const QString& valor) = 0;
    virtual void SetTEL2(const QString& valor) = 0;
    // Cut to two characters, so pass the state's abbreviation: a full state name is shortened, not
    // translated.
    virtual void SetUF(const QString& valor) = 0;
    // No other setter changes the version, so editing a field leaves it as it was until the caller
    // sets it.
    virtual void SetVERSAO(int valor) = 0;
};

// The inline setters store their argument unchanged; those defined in the .cpp file are the ones
// that normalise.
class TFornecedor final : public IFornecedor {
public:
    bool GetATIVO() const override { return FATIVO; }
    QString GetBAIRRO() const override { return FBAIRRO; }
    int GetCEP() const override { return FCEP; }
    QString GetCNPJ() const override { return FCNPJ; }
    int GetCOD_MUNIC() const override { return FCOD_MUNIC; }
    QString GetCOMPLEMENTO() const override { return FCOMPLEMENTO; }
    QString GetCPF() const override { return FCPF; }
    QString GetDOCUMENTO() const override;
    QString GetEMAIL() const override { return FEMAIL; }
    QString GetFANTASIA() const override { return FFANTASIA; }
    int GetID() const override { return FID; }
    QString GetIE() const override { return FIE; }
    int16_t GetINDIEDEST() const override { return FINDIEDEST; }
    QString GetLOGRADOURO() const override { return FLOGRADOURO; }
    QString GetMUNICIPIO() const override { return FMUNICIPIO; }
    QString GetNOME() const override;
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
    void SetEMAIL(const QString& valor) override;
    void SetFANTASIA(const QString& valor) override;
    void SetID(int valor) override { FID = valor; }
    void SetIE(const QString& valor) override;
    void SetINDIEDEST(int16_t valor) override { FINDIEDEST = valor; }
    void SetLOGRADOURO(const QString& valor) override;
    void SetMUNICIPIO(const QString& valor) override;
    void SetNUMERO(const QString& valor) override;
    void SetOBS(const QString& valor) override;
    void SetRAZAO(const QString& valor) override;
    void SetTEL1(const QString& valor) override;
    void SetTEL2(const QString& valor) override;
    void SetUF(const QString& valor) override;
    void SetVERSAO(int valor) override { FVERSAO = valor; }

private:
    // Stays 0 until SetID is called.
    int FID = 0;
    int16_t FINDIEDEST = 0;
    QString FCNPJ, FCPF, FIE, FRAZAO, FFANTASIA, FLOGRADOURO, FNUMERO, FBAIRRO, FCOMPLEMENTO;
    int FCOD_MUNIC = 0;
    QString FMUNICIPIO, FUF;
    int FCEP = 0;
    QString FTEL1, FTEL2, FEMAIL, FOBS;
    // Starts true, so a new supplier is active without a call to SetATIVO.
    bool FATIVO = true;
    int FVERSAO = 0;
};

// Each call gives a separate supplier with default fields. TProduto's constructor calls it too, so
// that a new product has a supplier object from the start.
std::shared_ptr<IFornecedor> NovoFornecedor();
