/*
 * Abstract contract through which callers read and change the issuer's registration data one field
 * at a time, with no storage or logic of its own. Each getter has a matching setter, and no call
 * groups several fields, so a change of address takes several calls and a reader in between can
 * see old and new parts mixed.
 */
#pragma once
// Dados da empresa emitente (tabela CONFIG, valem para todas as máquinas):
// documentos, endereço, inscrição e regime.
#include <QString>

class IConfigEmpresa {
public:
    // Virtual so that deleting an implementation through an IConfigBanco-style interface pointer,
    // here IConfigEmpresa, runs the derived destructor.
    virtual ~IConfigEmpresa() = default;

    virtual QString GetCNPJ() = 0;
    virtual void SetCNPJ(const QString& valor) = 0;
    virtual QString GetCPF() = 0;
    virtual void SetCPF(const QString& valor) = 0;
    virtual QString GetRazao() = 0;
    virtual void SetRazao(const QString& valor) = 0;
    virtual QString GetFantasia() = 0;
    virtual void SetFantasia(const QString& valor) = 0;
    virtual QString GetLogradouro() = 0;
    virtual void SetLogradouro(const QString& valor) = 0;
    virtual QString GetNumero() = 0;
    virtual void SetNumero(const QString& valor) = 0;
    virtual QString GetTelefone() = 0;
    virtual void SetTelefone(const QString& valor) = 0;
    virtual QString GetBairro() = 0;
    virtual void SetBairro(const QString& valor) = 0;
    // As an int the postal code loses its leading zeros: 01310-100 is held as 1310100, so text
    // output must pad it back to eight digits.
    virtual int GetCEP() = 0;
    virtual void SetCEP(int valor) = 0;
    virtual QString GetUF() = 0;
    virtual void SetUF(const QString& valor) = 0;
    virtual QString GetMunicipios() = 0;
    virtual void SetMunicipios(const QString& valor) = 0;
    virtual QString GetEmail() = 0;
    virtual void SetEmail(const QString& valor) = 0;
    virtual QString GetComplemento() = 0;
    virtual void SetComplemento(const QString& valor) = 0;
    virtual QString GetIE() = 0;
    virtual void SetIE(const QString& valor) = 0;
    virtual int GetIndIEDest() = 0;
    virtual void SetIndIEDest(int valor) = 0;
    virtual int GetRegime() = 0;
    virtual void SetRegime(int valor) = 0;
    virtual int GetCodMunic() = 0;
    virtual void SetCodMunic(int valor) = 0;
};
