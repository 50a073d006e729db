/*
 * Models the header of an order or a quote as an interface and its in-memory implementation.
 * Callers get an instance from NovoPedido and work through the interface; the setters store values
 * and nothing here touches the database. Client, user and seller are held as shared objects, so
 * one instance can be seen from several places.
 */
#pragma once
// Pedido (TIPO 1) ou orçamento (TIPO 0): uma linha de PEDIDOS.
#include "masterdata/dbo.cliente.h"
#include "masterdata/dbo.usuario.h"
#include "masterdata/dbo.vendedor.h"

#include <QDate>
#include <QTime>
#include <cstdint>
#include <memory>

class IPedido {
public:
    virtual ~IPedido() = default;

    virtual int GetID() const = 0;
    virtual int16_t GetTIPO() const = 0;
    // Hands out the shared object itself: a change made through it, such as setting its ID, is
    // seen by each holder of the same pointer.
    virtual std::shared_ptr<ICliente> GetCliente() const = 0;
    virtual std::shared_ptr<IUsuario> GetUsuario() const = 0;
    virtual std::shared_ptr<IVendedor> GetVendedor() const = 0;
    virtual int GetPDV() const = 0;
    virtual bool GetATIVO() const = 0;
    virtual bool GetFATURADO() const = 0;
    virtual QDate GetDATA() const = 0;
    virtual QTime GetHORA() const = 0;
    // Null date until SetDATA_BAIXA is called, since the constructor fills just DATA and HORA.
    virtual QDate GetDATA_BAIXA() const = 0;
    virtual QTime GetHORA_BAIXA() const = 0;
    // "Pedido" (TIPO diferente de 0) ou "Orçamento".
    virtual QString GetTIPO_DESCR() const = 0;

    virtual void SetID(int valor) = 0;
    // Só 0 e 1.
    virtual void SetTIPO(int16_t valor) = 0;
    // Replaces the object and stores the pointer as given; a null one is kept, and GetCliente then
    // returns null.
    virtual void SetCliente(std::shared_ptr<ICliente> valor) = 0;
    virtual void SetUsuario(std::shared_ptr<IUsuario> valor) = 0;
    virtual void SetVendedor(std::shared_ptr<IVendedor> valor) = 0;
    // Só acima de 0.
    virtual void SetPDV(int valor) = 0;
    virtual void SetATIVO(bool valor) = 0;
    virtual void SetFATURADO(bool valor) = 0;
    virtual void SetDATA(const QDate& valor) = 0;
    virtual void SetHORA(const QTime& valor) = 0;
    virtual void SetDATA_BAIXA(const QDate& valor) = 0;
    virtual void SetHORA_BAIXA(const QTime& valor) = 0;
};

class TPedido final : public IPedido {
public:
    TPedido();

    int GetID() const override { return FID; }
    int16_t GetTIPO() const override { return FTIPO; }
    std::shared_ptr<ICliente> GetCliente() const override { return FCliente; }
    std::shared_ptr<IUsuario> GetUsuario() const override { return FUsuario; }
    std::shared_ptr<IVendedor> GetVendedor() const override { return FVendedor; }
    int GetPDV() const override { return FPDV; }
    bool GetATIVO() const override { return FATIVO; }
    bool GetFATURADO() const override { return FFATURADO; }
    QDate GetDATA() const override { return FDATA; }
    QTime GetHORA() const override { return FHORA; }
    QDate GetDATA_BAIXA() const override { return FDATA_BAIXA; }
    QTime GetHORA_BAIXA() const override { return FHORA_BAIXA; }
    QString GetTIPO_DESCR() const override;

    void SetID(int valor) override { FID = valor; }
    void SetTIPO(int16_t valor) override;
    void SetCliente(std::shared_ptr<ICliente> valor) override { FCliente = std::move(valor); }
    void SetUsuario(std::shared_ptr<IUsuario> valor) override { FUsuario = std::move(valor); }
    void SetVendedor(std::shared_ptr<IVendedor> valor) override { FVendedor = std::move(valor); }
    void SetPDV(int valor) override;
    void SetATIVO(bool valor) override { FATIVO = valor; }
    void SetFATURADO(bool valor) override { FFATURADO = valor; }
    void SetDATA(const QDate& valor) override { FDATA = valor; }
    void SetHORA(const QTime& valor) override { FHORA = valor; }
    void SetDATA_BAIXA(const QDate& valor) override { FDATA_BAIXA = valor; }
    void SetHORA_BAIXA(const QTime& valor) override { FHORA_BAIXA = valor; }

private:
    int FID = 0;
    // A new instance counts as an order until SetTIPO(0) turns it into a quote.
    int16_t FTIPO = 1;
    std::shared_ptr<ICliente> FCliente;
    std::shared_ptr<IUsuario> FUsuario;
    std::shared_ptr<IVendedor> FVendedor;
    int FPDV = 0;
    // Active and not billed at the start; setting one flag changes neither the other nor the
    // closing date and time.
    bool FATIVO = true;
    bool FFATURADO = false;
    // Set to the moment of construction; code that loads a stored order has to overwrite both date
    // and time.
    QDate FDATA;
    QTime FHORA;
    QDate FDATA_BAIXA;
    QTime FHORA_BAIXA;
};

std::shared_ptr<IPedido> NovoPedido();
