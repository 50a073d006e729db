/*
 * Holds a sale header behind an interface, with a final implementation obtained from the factory.
 * Construction goes through a single reset routine that clears the ID, stamps date and time from
 * the register clock and creates new sub-objects. Callers then replace the sub-objects or fill
 * them through the shared pointers the getters return. The setters here store without checks, so
 * validation of the header belongs to the caller.
 */
#pragma once
// Venda: o cabeçalho de uma venda (linha de VENDAS) levado entre camadas; é
// também o sub-objeto pelo qual um item de venda leva o seu ID_VENDA.
#include "masterdata/dbo.cliente.h"
#include "masterdata/dbo.usuario.h"
#include "masterdata/dbo.vendedor.h"
#include "pos/dbo.caixa_abertura.h"
#include "pos/dbo.tipo_venda.h"

#include <QDate>
#include <QTime>
#include <memory>

class IVenda {
public:
    virtual ~IVenda() = default;

    virtual bool GetATIVO() const = 0;
    virtual std::shared_ptr<ICaixaAbertura> GetCaixa() const = 0;
    virtual std::shared_ptr<ICliente> GetCliente() const = 0;
    virtual QDate GetDATA() const = 0;
    virtual QTime GetHORA() const = 0;
    virtual int GetID() const = 0;
    virtual std::shared_ptr<ITipoVenda> GetTipoVenda() const = 0;
    virtual std::shared_ptr<IUsuario> GetUsuario() const = 0;

    virtual void SetATIVO(bool valor) = 0;
    virtual void SetCaixa(std::shared_ptr<ICaixaAbertura> valor) = 0;
    virtual void SetCliente(std::shared_ptr<ICliente> valor) = 0;
    virtual void SetDATA(const QDate& valor) = 0;
    virtual void SetHORA(const QTime& valor) = 0;
    virtual void SetID(int valor) = 0;
    virtual void SetTipoVenda(std::shared_ptr<ITipoVenda> valor) = 0;
    virtual void SetUsuario(std::shared_ptr<IUsuario> valor) = 0;
};

class TVenda final : public IVenda {
public:
    TVenda();

    bool GetATIVO() const override { return FATIVO; }
    // The new sale gets its own shift object; its ID has to be set, or the object replaced, to tie
    // the sale to a real shift.
    std::shared_ptr<ICaixaAbertura> GetCaixa() const override { return FCaixa; }
    std::shared_ptr<ICliente> GetCliente() const override { return FCliente; }
    QDate GetDATA() const override { return FDATA; }
    QTime GetHORA() const override { return FHORA; }
    int GetID() const override { return FID; }
    // The returned interface has no data members or accessors, so the kind of sale cannot be read
    // from it.
    std::shared_ptr<ITipoVenda> GetTipoVenda() const override { return FTipoVenda; }
    std::shared_ptr<IUsuario> GetUsuario() const override { return FUsuario; }

    void SetATIVO(bool valor) override { FATIVO = valor; }
    void SetCaixa(std::shared_ptr<ICaixaAbertura> valor) override { FCaixa = std::move(valor); }
    // Drops this sale's hold on the previous customer; a null argument leaves GetCliente returning
    // null.
    void SetCliente(std::shared_ptr<ICliente> valor) override { FCliente = std::move(valor); }
    void SetDATA(const QDate& valor) override { FDATA = valor; }
    void SetHORA(const QTime& valor) override { FHORA = valor; }
    void SetID(int valor) override { FID = valor; }
    void SetTipoVenda(std::shared_ptr<ITipoVenda> valor) override { FTipoVenda = std::move(valor); }
    void SetUsuario(std::shared_ptr<IUsuario> valor) override { FUsuario = std::move(valor); }

private:
    // Sets every field, so the initializers below are overwritten during construction. A field
    // added to the class needs its starting value here too if a reset is to cover it.
    void Reinicia();

    bool FATIVO = true;
    std::shared_ptr<ICaixaAbertura> FCaixa;
    std::shared_ptr<ICliente> FCliente;
    // Taken from the same clock reading as FHORA, so the pair cannot straddle midnight.
    QDate FDATA;
    QTime FHORA;
    int FID = 0;
    std::shared_ptr<ITipoVenda> FTipoVenda;
    std::shared_ptr<IUsuario> FUsuario;
    std::shared_ptr<IVendedor> FVendedor; // criado com o objeto; a interface não o expõe
};

std::shared_ptr<IVenda> NovoVenda();
