#pragma once
// Etiqueta na fila de impressão: uma linha da tabela ETIQUETAS (um código de
// produto com quantas etiquetas faltam imprimir).
#include "platform/Currency.h"

#include <QString>
#include <memory>

class IEtiqueta {
public:
    virtual ~IEtiqueta() = default;

    virtual int GetID() const = 0;
    virtual QString GetCPROD() const = 0;
    virtual QString GetXPROD() const = 0;
    virtual QString GetUCOM() const = 0;
    virtual Currency GetVENDA() const = 0;
    virtual Currency GetVALOR_PROMO() const = 0;
    virtual int GetQTD() const = 0;

    virtual void SetID(int valor) = 0;
    // LimpaTexto em maiúsculas: código até 60, descrição até 120, unidade até 6.
    virtual void SetCPROD(const QString& valor) = 0;
    virtual void SetXPROD(const QString& valor) = 0;
    virtual void SetUCOM(const QString& valor) = 0;
    // Negativo é ignorado (fica o valor anterior).
    // Os preços ficam como vieram, também negativos: a gravação os recusa
    // com o nome do produto.
    virtual void SetVENDA(Currency valor) = 0;
    virtual void SetVALOR_PROMO(Currency valor) = 0;
    // Zero ou negativo é ignorado.
    virtual void SetQTD(int valor) = 0;
};

class TEtiqueta final : public IEtiqueta {
public:
    int GetID() const override { return FID; }
    QString GetCPROD() const override { return FCPROD; }
    QString GetXPROD() const override { return FXPROD; }
    QString GetUCOM() const override { return FUCOM; }
    Currency GetVENDA() const override { return FVENDA; }
    Currency GetVALOR_PROMO() const override { return FVALOR_PROMO; }
    int GetQTD() const override { return FQTD; }

    void SetID(int valor) override { FID = valor; }
    void SetCPROD(const QString& valor) override;
    void SetXPROD(const QString& valor) override;
    void SetUCOM(const QString& valor) override;
    void SetVENDA(Currency valor) override;
    void SetVALOR_PROMO(Currency valor) override;
    void SetQTD(int valor) override;

private:
    int FID = 0;
    QString FCPROD;
    QString FXPROD;
    QString FUCOM;
    Currency FVENDA;
    Currency FVALOR_PROMO;
    int FQTD = 1;
};

std::shared_ptr<IEtiqueta> NovoEtiqueta();
