#pragma once
// Linha do carrinho de um terminal (tabela CAIXA_ITENS). TOTAL = VALOR × QTD −
// DESCONTO com 4 casas (0 quando o desconto passa do bruto); o carrinho cobrado
// é sempre o TOTAL do banco, com 2 casas.
#include "masterdata/dbo.produto.h"
#include "masterdata/dbo.usuario.h"
#include "masterdata/dbo.vendedor.h"
#include "platform/Currency.h"

#include <QDate>
#include <QTime>
#include <memory>

class ICaixaItem {
public:
    virtual ~ICaixaItem() = default;

    virtual int GetID() const = 0;
    virtual int GetPDV() const = 0;
    virtual std::shared_ptr<IUsuario> GetUsuario() const = 0;
    virtual std::shared_ptr<IVendedor> GetVendedor() const = 0;
    virtual std::shared_ptr<IProduto> GetProduto() const = 0;
    virtual QString GetDESCR() const = 0;
    virtual Currency GetVALOR() const = 0;
    virtual Currency GetQTD() const = 0;
    virtual Currency GetDESCONTO() const = 0;
    virtual Currency GetTOTAL() const = 0;
    virtual QDate GetDATA() const = 0;
    virtual QTime GetHORA() const = 0;

    virtual void SetID(int valor) = 0;
    // Só acima de 0.
    virtual void SetPDV(int valor) = 0;
    virtual void SetUsuario(std::shared_ptr<IUsuario> valor) = 0;
    virtual void SetVendedor(std::shared_ptr<IVendedor> valor) = 0;
    virtual void SetProduto(std::shared_ptr<IProduto> valor) = 0;
    // LimpaTexto em maiúsculas, até 120 caracteres.
    virtual void SetDESCR(const QString& valor) = 0;
    // Negativos são ignorados (também QTD e DESCONTO); QTD aceita 0.
    virtual void SetVALOR(Currency valor) = 0;
    virtual void SetQTD(Currency valor) = 0;
    virtual void SetDESCONTO(Currency valor) = 0;
    virtual void SetDATA(const QDate& valor) = 0;
    virtual void SetHORA(const QTime& valor) = 0;

    // O item da mesa ou do pedido de onde a linha foi faturada (0: lançada no
    // próprio caixa). Tirar a linha do carrinho sem fechar a venda devolve o
    // item para lá.
    virtual int GetID_MESA_ITEM() const = 0;
    virtual int GetID_PEDIDO_ITEM() const = 0;
    virtual void SetID_MESA_ITEM(int valor) = 0;
    virtual void SetID_PEDIDO_ITEM(int valor) = 0;
};

class TCaixaItem final : public ICaixaItem {
public:
    TCaixaItem();

    int GetID() const override { return FID; }
    int GetPDV() const override { return FPDV; }
    std::shared_ptr<IUsuario> GetUsuario() const override { return FUsuario; }
    std::shared_ptr<IVendedor> GetVendedor() const override { return FVendedor; }
    std::shared_ptr<IProduto> GetProduto() const override { return FProduto; }
    QString GetDESCR() const override { return FDESCR; }
    Currency GetVALOR() const override { return FVALOR; }
    Currency GetQTD() const override { return FQTD; }
    Currency GetDESCONTO() const override { return FDESCONTO; }
    Currency GetTOTAL() const override { return FTOTAL; }
    QDate GetDATA() const override { return FDATA; }
    QTime GetHORA() const override { return FHORA; }

    void SetID(int valor) override { FID = valor; }
    void SetPDV(int valor) override;
    void SetUsuario(std::shared_ptr<IUsuario> valor) override { FUsuario = std::move(valor); }
    void SetVendedor(std::shared_ptr<IVendedor> valor) override { FVendedor = std::move(valor); }
    void SetProduto(std::shared_ptr<IProduto> valor) override { FProduto = std::move(valor); }
    void SetDESCR(const QString& valor) override;
    void SetVALOR(Currency valor) override;
    void SetQTD(Currency valor) override;
    void SetDESCONTO(Currency valor) override;
    void SetDATA(const QDate& valor) override { FDATA = valor; }
    void SetHORA(const QTime& valor) override { FHORA = valor; }
    int GetID_MESA_ITEM() const override { return FID_MESA_ITEM; }
    int GetID_PEDIDO_ITEM() const override { return FID_PEDIDO_ITEM; }
    void SetID_MESA_ITEM(int valor) override { FID_MESA_ITEM = valor > 0 ? valor : 0; }
    void SetID_PEDIDO_ITEM(int valor) override { FID_PEDIDO_ITEM = valor > 0 ? valor : 0; }

private:
    int FID = 0;
    int FPDV = 0;
    std::shared_ptr<IUsuario> FUsuario;
    std::shared_ptr<IVendedor> FVendedor;
    std::shared_ptr<IProduto> FProduto;
    QString FDESCR;
    Currency FVALOR;
    Currency FQTD;
    Currency FDESCONTO;
    Currency FTOTAL;
    QDate FDATA;
    QTime FHORA;
    int FID_MESA_ITEM = 0;
    int FID_PEDIDO_ITEM = 0;
};

std::shared_ptr<ICaixaItem> NovoCaixaItem();
