/*
 * Models a withdrawal as an interface plus a final implementation handed out by the factory. The
 * constructor creates the shift and user sub-objects, so the getters return usable pointers before
 * anything is assigned. The withdrawal reaches its shift's ID through the shift object instead of
 * keeping a separate number. Date and time are left for the caller to fill in.
 */
#pragma once
// Sangria: dinheiro retirado da gaveta de um terminal durante um caixa (uma
// linha de SANGRIAS). Nunca é apagada: excluir a deixa inativa.
#include "masterdata/dbo.usuario.h"
#include "platform/Currency.h"
#include "pos/dbo.caixa_abertura.h"

#include <QDate>
#include <QTime>
#include <memory>

class ISangria {
public:
    virtual ~ISangria() = default;

    virtual bool GetATIVO() const = 0;
    virtual std::shared_ptr<ICaixaAbertura> GetCaixa() const = 0;
    virtual QDate GetDATA() const = 0;
    virtual QString GetDESCR() const = 0;
    virtual QTime GetHORA() const = 0;
    virtual int GetID() const = 0;
    virtual std::shared_ptr<IUsuario> GetUsuario() const = 0;
    virtual Currency GetVALOR() const = 0;

    virtual void SetATIVO(bool valor) = 0;
    virtual void SetCaixa(std::shared_ptr<ICaixaAbertura> valor) = 0;
    virtual void SetDATA(const QDate& valor) = 0;
    // LimpaTexto em maiúsculas, até 60 caracteres.
    virtual void SetDESCR(const QString& valor) = 0;
    virtual void SetHORA(const QTime& valor) = 0;
    virtual void SetID(int valor) = 0;
    virtual void SetUsuario(std::shared_ptr<IUsuario> valor) = 0;
    // Negativo é ignorado (fica o valor anterior).
    virtual void SetVALOR(Currency valor) = 0;
};

class TSangria final : public ISangria {
public:
    TSangria();

    bool GetATIVO() const override { return FATIVO; }
    // Shares ownership of the shift: setting an ID on the returned object changes the shift this
    // withdrawal refers to.
    std::shared_ptr<ICaixaAbertura> GetCaixa() const override { return FCaixa; }
    QDate GetDATA() const override { return FDATA; }
    QString GetDESCR() const override { return FDESCR; }
    QTime GetHORA() const override { return FHORA; }
    int GetID() const override { return FID; }
    std::shared_ptr<IUsuario> GetUsuario() const override { return FUsuario; }
    Currency GetVALOR() const override { return FVALOR; }

    void SetATIVO(bool valor) override { FATIVO = valor; }
    // Swaps in the caller's shift and releases the one held before; null is not filtered out.
    void SetCaixa(std::shared_ptr<ICaixaAbertura> valor) override { FCaixa = std::move(valor); }
    void SetDATA(const QDate& valor) override { FDATA = valor; }
    void SetDESCR(const QString& valor) override;
    void SetHORA(const QTime& valor) override { FHORA = valor; }
    void SetID(int valor) override { FID = valor; }
    void SetUsuario(std::shared_ptr<IUsuario> valor) override { FUsuario = std::move(valor); }
    void SetVALOR(Currency valor) override;

private:
    // Starts active; clearing the flag changes only this object, and the other fields keep their
    // values.
    bool FATIVO = true;
    std::shared_ptr<ICaixaAbertura> FCaixa;
    // Null until SetDATA, unlike the shift's dates, which its constructor fills from the register
    // clock.
    QDate FDATA;
    QString FDESCR;
    QTime FHORA;
    int FID = 0;
    std::shared_ptr<IUsuario> FUsuario;
    // Starts at the default Currency, the same value SetVALOR uses as its lower bound.
    Currency FVALOR;
};

std::shared_ptr<ISangria> NovoSangria();
