#pragma once
// Item de venda: uma linha de VENDA_ITENS. TOTAL = VALOR × QTD − DESCONTO com
// 4 casas (0 quando o desconto passa do bruto); a coluna do banco guarda 2.
#include "masterdata/dbo.produto.h"
#include "masterdata/dbo.vendedor.h"
#include "platform/Currency.h"
#include "pos/dbo.venda.h"

#include <memory>

class IVendaItem {
public:
    virtual ~IVendaItem() = default;

    virtual int GetID() const = 0;
    virtual std::shared_ptr<IProduto> GetProduto() const = 0;
    virtual Currency GetQTD() const = 0;
    virtual int GetSEQ() const = 0;
    virtual Currency GetDESCONTO() const = 0;
    virtual std::shared_ptr<IVenda> GetVenda() const = 0;
    virtual std::shared_ptr<IVendedor> GetVendedor() const = 0;
    virtual Currency GetTOTAL() const = 0;
    virtual Currency GetVALOR() const = 0;
    virtual QString GetDESCR() const = 0;

    virtual void SetID(int valor) = 0;
    virtual void SetProduto(std::shared_ptr<IProduto> valor) = 0;
    // Negativos são ignorados (vale para DESCONTO e VALOR).
    virtual void SetQTD(Currency valor) = 0;
    // Só 1 ou mais.
    virtual void SetSEQ(int valor) = 0;
    virtual void SetDESCONTO(Currency valor) = 0;
    virtual void SetVenda(std::shared_ptr<IVenda> valor) = 0;
    virtual void SetVendedor(std::shared_ptr<IVendedor> valor) = 0;
    virtual void SetVALOR(Currency valor) = 0;
    // LimpaTexto em maiúsculas, até 120 caracteres.
    virtual void SetDESCR(const QString& valor) = 0;
};

class TVendaItem final : public IVendaItem {
public:
    TVendaItem();

    int GetID() const override { return FID; }
    std::shared_ptr<IProduto> GetProduto() const override { return FProduto; }
    Currency GetQTD() const override { return FQTD; }
    int GetSEQ() const override { return FSEQ; }
    Currency GetDESCONTO() const override { return FDESCONTO; }
    std::shared_ptr<IVenda> GetVenda() const override { return FVenda; }
    std::shared_ptr<IVendedor> GetVendedor() const override { return FVendedor; }
    Currency GetTOTAL() const override { return FTOTAL; }
    Currency GetVALOR() const override { return FVALOR; }
    QString GetDESCR() const override { return FDESCR; }

    void SetID(int valor) override { FID = valor; }
    void SetProduto(std::shared_ptr<IProduto> valor) override { FProduto = std::move(valor); }
    void SetQTD(Currency valor) override;
    void SetSEQ(int valor) override;
    void SetDESCONTO(Currency valor) override;
    void SetVenda(std::shared_ptr<IVenda> valor) override { FVenda = std::move(valor); }
    void SetVendedor(std::shared_ptr<IVendedor> valor) override { FVendedor = std::move(valor); }
    void SetVALOR(Currency valor) override;
    void SetDESCR(const QString& valor) override;

private:
    void Calcula();

    int FID = 0;
    std::shared_ptr<IProduto> FProduto;
    Currency FQTD;
    int FSEQ = 0;
    Currency FDESCONTO;
    std::shared_ptr<IVenda> FVenda;
    std::shared_ptr<IVendedor> FVendedor;
    Currency FTOTAL;
    Currency FVALOR;
    QString FDESCR;
};

std::shared_ptr<IVendaItem> NovoVendaItem();

// Total de uma linha com 4 casas: bruto VALOR × QTD (metade para o par) menos
// o desconto; 0 quando o desconto passa do bruto.
Currency TotalLinha(Currency valor, Currency qtd, Currency desconto);
