/*
 * Carries one payable through an interface and a final implementation that callers get from the
 * factory. Values are stored directly, except the description, which is cleaned first, and the
 * amount, which is checked for sign. No field depends on another, so the setters can run in any
 * order.
 */
#pragma once
// Conta à pagar: uma linha de CONTAS_PAGAR (descrição em maiúsculas, valor
// base nunca negativo, vencimento e data da operação).
#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <memory>

class IContaPagar {
public:
    virtual ~IContaPagar() = default;
    virtual QString GetDESCR() const = 0;
    virtual int GetID() const = 0;
    virtual QDate GetOPERACAO() const = 0;
    virtual Currency GetVALOR() const = 0;
    virtual QDate GetVENCIMENTO() const = 0;
    // LimpaTexto em maiúsculas, até 100 caracteres.
    virtual void SetDESCR(const QString& valor) = 0;
    virtual void SetID(int valor) = 0;
    virtual void SetOPERACAO(const QDate& valor) = 0;
    // Negativo é ignorado.
    virtual void SetVALOR(Currency valor) = 0;
    virtual void SetVENCIMENTO(const QDate& valor) = 0;
};

class TContaPagar final : public IContaPagar {
public:
    QString GetDESCR() const override { return FDESCR; }
    int GetID() const override { return FID; }
    QDate GetOPERACAO() const override { return FOPERACAO; }
    Currency GetVALOR() const override { return FVALOR; }
    QDate GetVENCIMENTO() const override { return FVENCIMENTO; }
    void SetDESCR(const QString& valor) override;
    void SetID(int valor) override { FID = valor; }
    void SetOPERACAO(const QDate& valor) override { FOPERACAO = valor; }
    void SetVALOR(Currency valor) override
    {
        // Zero passes; after 50, a call with -1 still leaves 50.
        if (valor >= Currency()) FVALOR = valor;
    }
    void SetVENCIMENTO(const QDate& valor) override { FVENCIMENTO = valor; }

private:
    QString FDESCR;
    int FID = 0;
    // Both dates start as null QDate values, since no constructor fills them in.
    QDate FOPERACAO;
    Currency FVALOR;
    QDate FVENCIMENTO;
};

std::shared_ptr<IContaPagar> NovoContaPagar();
