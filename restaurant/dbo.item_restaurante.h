#pragma once
// Item do restaurante: de uma mesa (tabela MESA_ITENS, dono na coluna MESA) ou
// de um pedido ou orçamento (tabela PEDIDO_ITENS, dono na coluna ID_PEDIDO).
// Os dois tipos têm os mesmos campos e as mesmas regras; só o dono muda.
// TOTAL = VALOR × QTD com 4 casas (o produto exato com a metade indo para o
// par); as telas e a impressão usam o TOTAL do banco, com 2 casas.
#include "masterdata/dbo.produto.h"
#include "masterdata/dbo.usuario.h"
#include "masterdata/dbo.vendedor.h"
#include "platform/Currency.h"

#include <QDate>
#include <QTime>
#include <memory>

// De quem é o item.
enum class TTipoItemRestaurante { Mesa, Pedido };

class IItemRestaurante {
public:
    virtual ~IItemRestaurante() = default;

    virtual TTipoItemRestaurante GetTipo() const = 0;
    virtual int GetID() const = 0;
    // O número da mesa ou o ID do pedido, conforme o tipo.
    virtual int GetDONO() const = 0;
    virtual int GetPDV() const = 0;
    virtual std::shared_ptr<IUsuario> GetUsuario() const = 0;
    virtual std::shared_ptr<IVendedor> GetVendedor() const = 0;
    virtual std::shared_ptr<IProduto> GetProduto() const = 0;
    virtual QString GetDESCR() const = 0;
    virtual Currency GetVALOR() const = 0;
    virtual Currency GetQTD() const = 0;
    virtual Currency GetTOTAL() const = 0;
    virtual bool GetATIVO() const = 0;
    virtual bool GetFATURADO() const = 0;
    virtual QDate GetDATA() const = 0;
    virtual QTime GetHORA() const = 0;
    virtual QDate GetDATA_BAIXA() const = 0;
    virtual QTime GetHORA_BAIXA() const = 0;

    virtual void SetID(int valor) = 0;
    // DONO e PDV: só acima de 0.
    virtual void SetDONO(int valor) = 0;
    virtual void SetPDV(int valor) = 0;
    virtual void SetUsuario(std::shared_ptr<IUsuario> valor) = 0;
    virtual void SetVendedor(std::shared_ptr<IVendedor> valor) = 0;
    virtual void SetProduto(std::shared_ptr<IProduto> valor) = 0;
    // LimpaTexto em maiúsculas, até 120 caracteres.
    virtual void SetDESCR(const QString& valor) = 0;
    // Os dois refazem o TOTAL. O valor negativo fica como veio (a gravação o
    // recusa com o nome do item); a quantidade negativa é ignorada.
    virtual void SetVALOR(Currency valor) = 0;
    virtual void SetQTD(Currency valor) = 0;
    virtual void SetATIVO(bool valor) = 0;
    virtual void SetFATURADO(bool valor) = 0;
    virtual void SetDATA(const QDate& valor) = 0;
    virtual void SetHORA(const QTime& valor) = 0;
    virtual void SetDATA_BAIXA(const QDate& valor) = 0;
    virtual void SetHORA_BAIXA(const QTime& valor) = 0;
};

class TItemRestaurante final : public IItemRestaurante {
public:
    explicit TItemRestaurante(TTipoItemRestaurante tipo);

    TTipoItemRestaurante GetTipo() const override { return FTipo; }
    int GetID() const override { return FID; }
    int GetDONO() const override { return FDONO; }
    int GetPDV() const override { return FPDV; }
    std::shared_ptr<IUsuario> GetUsuario() const override { return FUsuario; }
    std::shared_ptr<IVendedor> GetVendedor() const override { return FVendedor; }
    std::shared_ptr<IProduto> GetProduto() const override { return FProduto; }
    QString GetDESCR() const override { return FDESCR; }
    Currency GetVALOR() const override { return FVALOR; }
    Currency GetQTD() const override { return FQTD; }
    Currency GetTOTAL() const override { return FTOTAL; }
    bool GetATIVO() const override { return FATIVO; }
    bool GetFATURADO() const override { return FFATURADO; }
    QDate GetDATA() const override { return FDATA; }
    QTime GetHORA() const override { return FHORA; }
    QDate GetDATA_BAIXA() const override { return FDATA_BAIXA; }
    QTime GetHORA_BAIXA() const override { return FHORA_BAIXA; }

    void SetID(int valor) override { FID = valor; }
    void SetDONO(int valor) override;
    void SetPDV(int valor) override;
    void SetUsuario(std::shared_ptr<IUsuario> valor) override { FUsuario = std::move(valor); }
    void SetVendedor(std::shared_ptr<IVendedor> valor) override { FVendedor = std::move(valor); }
    void SetProduto(std::shared_ptr<IProduto> valor) override { FProduto = std::move(valor); }
    void SetDESCR(const QString& valor) override;
    void SetVALOR(Currency valor) override;
    void SetQTD(Currency valor) override;
    void SetATIVO(bool valor) override { FATIVO = valor; }
    void SetFATURADO(bool valor) override { FFATURADO = valor; }
    void SetDATA(const QDate& valor) override { FDATA = valor; }
    void SetHORA(const QTime& valor) override { FHORA = valor; }
    void SetDATA_BAIXA(const QDate& valor) override { FDATA_BAIXA = valor; }
    void SetHORA_BAIXA(const QTime& valor) override { FHORA_BAIXA = valor; }

private:
    TTipoItemRestaurante FTipo;
    int FID = 0;
    int FDONO = 0;
    int FPDV = 0;
    std::shared_ptr<IUsuario> FUsuario;
    std::shared_ptr<IVendedor> FVendedor;
    std::shared_ptr<IProduto> FProduto;
    QString FDESCR;
    Currency FVALOR;
    Currency FQTD;
    Currency FTOTAL;
    bool FATIVO = true;
    bool FFATURADO = false;
    QDate FDATA;
    QTime FHORA;
    QDate FDATA_BAIXA;
    QTime FHORA_BAIXA;
};

std::shared_ptr<IItemRestaurante> NovoItemRestaurante(TTipoItemRestaurante tipo);
