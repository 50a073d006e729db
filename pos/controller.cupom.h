#pragma once
// Cupons não fiscais da impressora térmica: cupom da venda, recibo de
// parcelas recebidas, reimpressão do último cupom e gaveta. Cada cupom é
// montado como uma lista de linhas na linguagem de marcas da impressora e
// entregue à impressão térmica da ponte fiscal.
#include "data/QuorConfigPapel.h"
#include "platform/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QStandardItemModel;

// Uma linha da grade de parcelas depois do recebimento.
struct TParcelaRecibo {
    QString SEL; // "X" quando marcada
    QString DESCR;
    QDate VENCIMENTO;
    int ID_VENDA = 0;
    Currency TOTAL;
};

class ICupomController {
public:
    virtual ~ICupomController() = default;

    virtual void ImprimeVenda(int idVenda) = 0;
    virtual void ImprimeRecebimento(const QList<TParcelaRecibo>& parcelas, Currency recebido, Currency troco) = 0;
    virtual void ReimprimeUltimo() = 0;
    virtual void AbreGaveta() = 0;
    // Cupons do turno do caixa (abertura e fechamento) e comprovante de despesa.
    virtual void ImprimeAbertura(int idAbertura) = 0;
    virtual void ImprimeFechamento(int idAbertura) = 0;
    virtual void ImprimeDespesa(int idDespesa) = 0;
    // Extrato (por forma de pagamento, estornos, despesas e sangrias) ou
    // resumo (só os totais) do caixa, calculado na hora da impressão.
    virtual void ImprimeExtrato(int idAbertura, bool resumo) = 0;
    virtual void ImprimeSangria(int idSangria) = 0;
    // Comandas do restaurante: a pizza (texto de uma ou mais linhas) e a
    // conferência da mesa (SEL, CODIGO, DESCR, QTD, VALOR, TOTAL; só as
    // linhas marcadas com "X").
    virtual void ImprimePizza(const QString& texto) = 0;
    virtual void ImprimeMesa(int mesa, const QStandardItemModel* itens) = 0;

    // As linhas dos cupons, sem imprimir (vazia quando não há o que imprimir).
    virtual QStringList LinhasVenda(int idVenda) = 0;
    virtual QStringList LinhasRecebimento(const QList<TParcelaRecibo>& parcelas, Currency recebido,
                                          Currency troco) = 0;
    virtual QStringList LinhasAbertura(int idAbertura) = 0;
    virtual QStringList LinhasFechamento(int idAbertura) = 0;
    virtual QStringList LinhasDespesa(int idDespesa) = 0;
    virtual QStringList LinhasExtrato(int idAbertura, bool resumo) = 0;
    virtual QStringList LinhasSangria(int idSangria) = 0;
    virtual QStringList LinhasPizza(const QString& texto) = 0;
    virtual QStringList LinhasMesa(int mesa, const QStandardItemModel* itens) = 0;
};

class TCupomController final : public ICupomController {
public:
    TCupomController() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    TCupomController(std::shared_ptr<IConfigCaixa> caixa, std::shared_ptr<IConfigSessao> sessao)
        : Config(std::move(caixa), std::move(sessao))
    {
    }

    void ImprimeVenda(int idVenda) override;
    void ImprimeRecebimento(const QList<TParcelaRecibo>& parcelas, Currency recebido, Currency troco) override;
    void ReimprimeUltimo() override;
    void AbreGaveta() override;
    QStringList LinhasVenda(int idVenda) override;
    QStringList LinhasRecebimento(const QList<TParcelaRecibo>& parcelas, Currency recebido, Currency troco) override;
    void ImprimeAbertura(int idAbertura) override;
    void ImprimeFechamento(int idAbertura) override;
    void ImprimeDespesa(int idDespesa) override;
    void ImprimeExtrato(int idAbertura, bool resumo) override;
    void ImprimeSangria(int idSangria) override;
    void ImprimePizza(const QString& texto) override;
    void ImprimeMesa(int mesa, const QStandardItemModel* itens) override;
    QStringList LinhasAbertura(int idAbertura) override;
    QStringList LinhasFechamento(int idAbertura) override;
    QStringList LinhasDespesa(int idDespesa) override;
    QStringList LinhasExtrato(int idAbertura, bool resumo) override;
    QStringList LinhasSangria(int idSangria) override;
    QStringList LinhasPizza(const QString& texto) override;
    QStringList LinhasMesa(int mesa, const QStandardItemModel* itens) override;

private:
    // Configurações que a classe lê (frente de caixa, usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigCaixa, IConfigSessao> Config;
};

std::shared_ptr<ICupomController> NovoCupomController();

// Momento do "Impresso em:" (os testes fixam; inválido volta ao relógio).
void DefineMomentoCupom(const QDateTime& momento);
