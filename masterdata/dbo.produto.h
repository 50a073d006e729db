/*
 * Holds one product in memory together with its supplier, group and tax rule, which are separate
 * objects reached through shared pointers. Callers work with IProduto, obtained from NovoProduto,
 * and TProduto keeps the values and creates the three linked objects in its constructor. Prices,
 * profit and stock are independent fields: setting one does not recalculate another. The order of
 * calls matters for the catalogue period, whose end is checked against the start already stored.
 * The stock read at load time is kept beside the current stock so that a save can work out the
 * difference.
 */
#pragma once
// Produto: uma linha da tabela PRODUTOS levada entre telas, o modelo de
// produtos, o caixa, as notas, a restaurante e a entrada por XML. Cada setter
// normaliza o valor (o que se lê de volta é sempre o valor normalizado). O
// produto tem sempre o seu fornecedor, o seu grupo e a sua regra fiscal
// (ID_FORNECEDOR, ID_GRUPO e ID_TRIB); os getters devolvem o próprio objeto,
// não uma cópia.
#include "masterdata/dbo.fornecedor.h"
#include "masterdata/dbo.produto_grupo.h"
#include "masterdata/dbo.trib.h"
#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <memory>
#include <optional>

// Callers hold products through this type, so a new column needs its accessors here and in
// TProduto.
class IProduto {
public:
    virtual ~IProduto() = default;

    // The returned object is the product's own: GetFornecedor()->SetRAZAO(...) changes this
    // product's supplier at once, with no call to SetFornecedor. To edit without that effect, copy
    // the fields into another supplier. GetGrupo and GetTrib work the same way.
    virtual std::shared_ptr<IFornecedor> GetFornecedor() const = 0;
    virtual std::shared_ptr<IProdutoGrupo> GetGrupo() const = 0;
    virtual int GetID() const = 0;
    virtual QString GetCPROD() const = 0;
    virtual QString GetCBARRA() const = 0;
    virtual QString GetCBARRATRIB() const = 0;
    // Digits only, up to 14, held as a string so that leading zeros survive. CBARRA is the
    // free-text code, up to 30 characters, and the two are set independently.
    virtual QString GetCEAN() const = 0;
    virtual std::shared_ptr<ITrib> GetTrib() const = 0;
    virtual Currency GetVALOR_PROMO() const = 0;
    virtual QString GetCEANTRIB() const = 0;
    virtual QString GetXPROD() const = 0;
    virtual QString GetNCM() const = 0;
    virtual QString GetINFADPROD() const = 0;
    virtual QString GetCEST() const = 0;
    virtual QString GetUCOM() const = 0;
    virtual QString GetUTRIB() const = 0;
    virtual bool GetATIVO() const = 0;
    virtual Currency GetQTRIB() const = 0;
    virtual Currency GetCUSTO() const = 0;
    // A stored value, not one computed from CUSTO and VENDA. After changing the cost or the sale
    // price, the caller works out and sets whichever of the others should follow.
    virtual Currency GetLUCRO() const = 0;
    virtual Currency GetVENDA() const = 0;
    virtual Currency GetESTOQUE() const = 0;
    virtual Currency GetMINIMO() const = 0;
    virtual bool GetBALANCA() const = 0;
    virtual QDate GetDATA_CADASTRO() const = 0;
    virtual QTime GetHORA_CADASTRO() const = 0;
    // No setter refreshes this date or its time, so code that changes a product sets
    // DATA_ALTERACAO and HORA_ALTERACAO itself.
    virtual QDate GetDATA_ALTERACAO() const = 0;
    virtual QTime GetHORA_ALTERACAO() const = 0;
    virtual bool GetCATALOG() const = 0;
    virtual QDate GetCATALOG_INI() const = 0;
    virtual QDate GetCATALOG_FIM() const = 0;

    // Replaces the linked object instead of copying fields into it; pointers obtained earlier from
    // GetFornecedor still refer to the previous supplier. Pass a non-null pointer, since whatever
    // is given is what the getter returns afterwards. Two products given the same pointer share
    // one supplier.
    virtual void SetFornecedor(std::shared_ptr<IFornecedor> valor) = 0;
    virtual void SetGrupo(std::shared_ptr<IProdutoGrupo> valor) = 0;
    virtual void SetID(int valor) = 0;
    virtual void SetCPROD(const QString& valor) = 0;
    virtual void SetCBARRA(const QString& valor) = 0;
    virtual void SetCBARRATRIB(const QString& valor) = 0;
    virtual void SetCEAN(const QString& valor) = 0;
    virtual void SetTrib(std::shared_ptr<ITrib> valor) = 0;
    // Os preços (VALOR_PROMO, CUSTO e VENDA) ficam como vieram, também
    // negativos: quem grava os recusa com o nome do produto. Em QTRIB, LUCRO
    // e MINIMO o negativo é ignorado (fica o valor anterior). ESTOQUE aceita
    // negativo.
    virtual void SetVALOR_PROMO(Currency valor) = 0;
    virtual void SetCEANTRIB(const QString& valor) = 0;
    virtual void SetXPROD(const QString& valor) = 0;
    virtual void SetNCM(const QString& valor) = 0;
    virtual void SetINFADPROD(const QString& valor) = 0;
    virtual void SetCEST(const QString& valor) = 0;
    virtual void SetUCOM(const QString& valor) = 0;
    virtual void SetUTRIB(const QString& valor) = 0;
    virtual void SetATIVO(bool valor) = 0;
    virtual void SetQTRIB(Currency valor) = 0;
    virtual void SetCUSTO(Currency valor) = 0;
    virtual void SetLUCRO(Currency valor) = 0;
    virtual void SetVENDA(Currency valor) = 0;
    // Leaves EstoqueCarregado alone on purpose of the save: the gap between the two values is the
    // change made since the load.
    virtual void SetESTOQUE(Currency valor) = 0;
    virtual void SetMINIMO(Currency valor) = 0;
    virtual void SetBALANCA(bool valor) = 0;
    virtual void SetDATA_CADASTRO(const QDate& valor) = 0;
    virtual void SetHORA_CADASTRO(const QTime& valor) = 0;
    virtual void SetDATA_ALTERACAO(const QDate& valor) = 0;
    virtual void SetHORA_ALTERACAO(const QTime& valor) = 0;
    virtual void SetCATALOG(bool valor) = 0;
    // Set this before CATALOG_FIM. To move a period from 1-10 May to 1-10 April, setting the end
    // first would compare 10 April with 1 May and drop it; with the start set first, both dates
    // are kept.
    virtual void SetCATALOG_INI(const QDate& valor) = 0;
    // Uma data anterior a CATALOG_INI é ignorada.
    virtual void SetCATALOG_FIM(const QDate& valor) = 0;

    virtual int GetVERSAO() const = 0;
    virtual void SetVERSAO(int valor) = 0;

    // Estoque como estava no banco quando o produto foi carregado (find);
    // vazio num produto que não veio do banco. Com ele, a gravação de uma
    // alteração soma ao estoque só o que foi mudado desde a carga, sem
    // apagar as vendas e entradas feitas nesse meio tempo.
    virtual std::optional<Currency> GetEstoqueCarregado() const = 0;
    // Set together with ESTOQUE when loading. Example: loaded with 10 and edited to 12 while sales
    // took the database to 7; the save adds the difference of 2 and ends at 9, where writing 12
    // would have erased the sales.
    virtual void SetEstoqueCarregado(std::optional<Currency> valor) = 0;
};

// The inline setters store the value as it comes; the ones defined in the .cpp file clean it, cut
// it or may refuse it.
class TProduto final : public IProduto {
public:
    // Creates the supplier, group and tax rule, so the three getters can be used on a new product
    // straight away, and sets the registration, change and catalogue dates from the current clock.
    TProduto();

    std::shared_ptr<IFornecedor> GetFornecedor() const override { return FFornecedor; }
    std::shared_ptr<IProdutoGrupo> GetGrupo() const override { return FGrupo; }
    int GetID() const override { return FID; }
    QString GetCPROD() const override { return FCPROD; }
    QString GetCBARRA() const override { return FCBARRA; }
    QString GetCBARRATRIB() const override { return FCBARRATRIB; }
    QString GetCEAN() const override { return FCEAN; }
    std::shared_ptr<ITrib> GetTrib() const override { return FTrib; }
    Currency GetVALOR_PROMO() const override { return FVALOR_PROMO; }
    QString GetCEANTRIB() const override { return FCEANTRIB; }
    QString GetXPROD() const override { return FXPROD; }
    QString GetNCM() const override { return FNCM; }
    QString GetINFADPROD() const override { return FINFADPROD; }
    QString GetCEST() const override { return FCEST; }
    QString GetUCOM() const override { return FUCOM; }
    QString GetUTRIB() const override { return FUTRIB; }
    bool GetATIVO() const override { return FATIVO; }
    Currency GetQTRIB() const override { return FQTRIB; }
    Currency GetCUSTO() const override { return FCUSTO; }
    Currency GetLUCRO() const override { return FLUCRO; }
    Currency GetVENDA() const override { return FVENDA; }
    Currency GetESTOQUE() const override { return FESTOQUE; }
    Currency GetMINIMO() const override { return FMINIMO; }
    bool GetBALANCA() const override { return FBALANCA; }
    QDate GetDATA_CADASTRO() const override { return FDATA_CADASTRO; }
    QTime GetHORA_CADASTRO() const override { return FHORA_CADASTRO; }
    QDate GetDATA_ALTERACAO() const override { return FDATA_ALTERACAO; }
    QTime GetHORA_ALTERACAO() const override { return FHORA_ALTERACAO; }
    bool GetCATALOG() const override { return FCATALOG; }
    QDate GetCATALOG_INI() const override { return FCATALOG_INI; }
    QDate GetCATALOG_FIM() const override { return FCATALOG_FIM; }

    // The pointer is taken by value and moved into the field, which avoids an extra change of the
    // reference count. The previous supplier is freed only when no one else holds it.
    void SetFornecedor(std::shared_ptr<IFornecedor> valor) override { FFornecedor = std::move(valor); }
    void SetGrupo(std::shared_ptr<IProdutoGrupo> valor) override { FGrupo = std::move(valor); }
    void SetID(int valor) override { FID = valor; }
    void SetCPROD(const QString& valor) override;
    void SetCBARRA(const QString& valor) override;
    void SetCBARRATRIB(const QString& valor) override;
    void SetCEAN(const QString& valor) override;
    void SetTrib(std::shared_ptr<ITrib> valor) override { FTrib = std::move(valor); }
    void SetVALOR_PROMO(Currency valor) override;
    void SetCEANTRIB(const QString& valor) override;
    void SetXPROD(const QString& valor) override;
    void SetNCM(const QString& valor) override;
    void SetINFADPROD(const QString& valor) override;
    void SetCEST(const QString& valor) override;
    void SetUCOM(const QString& valor) override;
    void SetUTRIB(const QString& valor) override;
    void SetATIVO(bool valor) override { FATIVO = valor; }
    void SetQTRIB(Currency valor) override;
    void SetCUSTO(Currency valor) override;
    void SetLUCRO(Currency valor) override;
    void SetVENDA(Currency valor) override;
    void SetESTOQUE(Currency valor) override { FESTOQUE = valor; }
    void SetMINIMO(Currency valor) override;
    void SetBALANCA(bool valor) override { FBALANCA = valor; }
    void SetDATA_CADASTRO(const QDate& valor) override { FDATA_CADASTRO = valor; }
    void SetHORA_CADASTRO(const QTime& valor) override { FHORA_CADASTRO = valor; }
    void SetDATA_ALTERACAO(const QDate& valor) override { FDATA_ALTERACAO = valor; }
    void SetHORA_ALTERACAO(const QTime& valor) override { FHORA_ALTERACAO = valor; }
    void SetCATALOG(bool valor) override { FCATALOG = valor; }
    // Stores the date without comparing it with FCATALOG_FIM or moving that date, so a caller that
    // changes the start sets the end as well.
    void SetCATALOG_INI(const QDate& valor) override { FCATALOG_INI = valor; }
    void SetCATALOG_FIM(const QDate& valor) override;

    int GetVERSAO() const override { return FVERSAO; }
    void SetVERSAO(int valor) override { FVERSAO = valor; }

    std::optional<Currency> GetEstoqueCarregado() const override { return FEstoqueCarregado; }
    // An empty optional clears the loaded value, which is different from passing zero: zero means
    // the product was loaded with no stock.
    void SetEstoqueCarregado(std::optional<Currency> valor) override { FEstoqueCarregado = valor; }

private:
    int FID = 0;
    // Shared ownership lets a caller keep the supplier after the product is gone. These three
    // pointers are filled by the constructor and change only through their setters.
    std::shared_ptr<IFornecedor> FFornecedor;
    std::shared_ptr<IProdutoGrupo> FGrupo;
    std::shared_ptr<ITrib> FTrib;
    QString FCPROD;
    QString FCBARRA;
    QString FCBARRATRIB;
    QString FCEAN;
    Currency FVALOR_PROMO;
    QString FCEANTRIB;
    QString FXPROD;
    QString FNCM;
    QString FINFADPROD;
    QString FCEST;
    QString FUCOM;
    QString FUTRIB;
    // New products start active, but outside the catalogue and not marked BALANCA.
    bool FATIVO = true;
    Currency FQTRIB;
    Currency FCUSTO;
    Currency FLUCRO;
    Currency FVENDA;
    Currency FESTOQUE;
    Currency FMINIMO;
    bool FBALANCA = false;
    // The date and time fields have no initialiser here because the constructor fills them; a
    // constructor added later has to do the same or they start invalid.
    QDate FDATA_CADASTRO;
    QTime FHORA_CADASTRO;
    QDate FDATA_ALTERACAO;
    QTime FHORA_ALTERACAO;
    bool FCATALOG = false;
    // Both ends start as today, a one-day period, so an end of today or later is accepted before
    // any start is set.
    QDate FCATALOG_INI;
    QDate FCATALOG_FIM;
    int FVERSAO = 0;
    // Empty on a new product, since it did not come from the database.
    std::optional<Currency> FEstoqueCarregado;
};

// Each call also creates a new supplier, group and tax rule, so two new products share none of
// them until a setter is given the same pointer.
std::shared_ptr<IProduto> NovoProduto();
