/*
 * Splits the shift into an abstract interface and one final implementation, which callers obtain
 * from the factory as a shared pointer. Plain setters store what they receive, while the closing
 * date and the two amounts pass through checks that keep the previous value on refusal. Refusal is
 * silent, so a caller that must know has to read the getter back. The date check runs only when
 * the closing date is set, against the opening date held at that moment, so the opening date
 * should go in first.
 */
#pragma once
// Abertura de caixa: um turno de um terminal (uma linha de ABERTURAS_CAIXAS).
// Também é o sub-objeto pelo qual vendas, sangrias e despesas levam o seu
// ID_ABERTURA_CAIXA.
#include "masterdata/dbo.usuario.h"
#include "platform/Currency.h"

#include <QDate>
#include <QTime>
#include <memory>

class ICaixaAbertura {
public:
    virtual ~ICaixaAbertura() = default;

    virtual bool GetABERTO() const = 0;
    virtual QDate GetDATA_ABERTURA() const = 0;
    virtual QDate GetDATA_FECHAMENTO() const = 0;
    virtual QTime GetHORA_ABERTURA() const = 0;
    virtual QTime GetHORA_FECHAMENTO() const = 0;
    virtual int GetID() const = 0;
    virtual std::shared_ptr<IUsuario> GetUsuario() const = 0;
    virtual Currency GetValorAbertura() const = 0;
    virtual Currency GetValorFechamento() const = 0;

    virtual void SetABERTO(bool valor) = 0;
    virtual void SetDATA_ABERTURA(const QDate& valor) = 0;
    // Uma data anterior à de abertura é ignorada.
    virtual void SetDATA_FECHAMENTO(const QDate& valor) = 0;
    virtual void SetHORA_ABERTURA(const QTime& valor) = 0;
    virtual void SetHORA_FECHAMENTO(const QTime& valor) = 0;
    virtual void SetID(int valor) = 0;
    virtual void SetUsuario(std::shared_ptr<IUsuario> valor) = 0;
    // Valores negativos são ignorados.
    virtual void SetValorAbertura(Currency valor) = 0;
    virtual void SetValorFechamento(Currency valor) = 0;
};

class TCaixaAbertura final : public ICaixaAbertura {
public:
    TCaixaAbertura();

    bool GetABERTO() const override { return FABERTO; }
    QDate GetDATA_ABERTURA() const override { return FDATA_ABERTURA; }
    QDate GetDATA_FECHAMENTO() const override { return FDATA_FECHAMENTO; }
    QTime GetHORA_ABERTURA() const override { return FHORA_ABERTURA; }
    QTime GetHORA_FECHAMENTO() const override { return FHORA_FECHAMENTO; }
    int GetID() const override { return FID; }
    // Returns the held object itself, not a copy, so changes made through it show to all its
    // holders.
    std::shared_ptr<IUsuario> GetUsuario() const override { return FUsuario; }
    Currency GetValorAbertura() const override { return FValorAbertura; }
    Currency GetValorFechamento() const override { return FValorFechamento; }

    void SetABERTO(bool valor) override { FABERTO = valor; }
    void SetDATA_ABERTURA(const QDate& valor) override { FDATA_ABERTURA = valor; }
    // With an opening on the 10th, the 9th is refused and the 10th is accepted.
    void SetDATA_FECHAMENTO(const QDate& valor) override;
    void SetHORA_ABERTURA(const QTime& valor) override { FHORA_ABERTURA = valor; }
    void SetHORA_FECHAMENTO(const QTime& valor) override { FHORA_FECHAMENTO = valor; }
    void SetID(int valor) override { FID = valor; }
    // Replaces the whole sub-object; a null pointer is stored as is and GetUsuario then returns
    // null.
    void SetUsuario(std::shared_ptr<IUsuario> valor) override { FUsuario = std::move(valor); }
    void SetValorAbertura(Currency valor) override;
    void SetValorFechamento(Currency valor) override;

private:
    // A new shift counts as open until SetABERTO(false); setting a closing date does not change
    // this flag.
    bool FABERTO = true;
    QDate FDATA_ABERTURA;
    QDate FDATA_FECHAMENTO;
    QTime FHORA_ABERTURA;
    QTime FHORA_FECHAMENTO;
    int FID = 0;
    std::shared_ptr<IUsuario> FUsuario;
    Currency FValorAbertura;
    Currency FValorFechamento;
};

std::shared_ptr<ICaixaAbertura> NovoCaixaAbertura();
