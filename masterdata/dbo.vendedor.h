#pragma once
// Vendedor: uma linha de VENDEDORES, creditado pelos itens do caixa, das
// vendas, das mesas e dos pedidos.
#include <QString>
#include <memory>

class IVendedor {
public:
    virtual ~IVendedor() = default;

    virtual bool GetATIVO() const = 0;
    virtual int GetID() const = 0;
    virtual QString GetNOME() const = 0;

    virtual void SetATIVO(bool valor) = 0;
    virtual void SetID(int valor) = 0;
    // LimpaTexto em maiúsculas, até 30 caracteres.
    virtual void SetNOME(const QString& valor) = 0;
};

class TVendedor final : public IVendedor {
public:
    bool GetATIVO() const override { return FATIVO; }
    int GetID() const override { return FID; }
    QString GetNOME() const override { return FNOME; }

    void SetATIVO(bool valor) override { FATIVO = valor; }
    void SetID(int valor) override { FID = valor; }
    void SetNOME(const QString& valor) override;

private:
    bool FATIVO = true;
    int FID = 0;
    QString FNOME;
};

std::shared_ptr<IVendedor> NovoVendedor();
