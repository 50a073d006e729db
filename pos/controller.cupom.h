#pragma once
// Cupons não fiscais da impressora térmica: cupom da venda, recibo de
// parcelas recebidas, reimpressão do último cupom e gaveta. Cada cupom é
// montado como uma lista de linhas na linguagem de marcas da impressora e
// entregue à impressão térmica da ponte fiscal.
#include "platform/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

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

    // As linhas dos cupons, sem imprimir (vazia quando não há o que imprimir).
    virtual QStringList LinhasVenda(int idVenda) = 0;
    virtual QStringList LinhasRecebimento(const QList<TParcelaRecibo>& parcelas, Currency recebido,
                                          Currency troco) = 0;
};

class TCupomController final : public ICupomController {
public:
    void ImprimeVenda(int idVenda) override;
    void ImprimeRecebimento(const QList<TParcelaRecibo>& parcelas, Currency recebido, Currency troco) override;
    void ReimprimeUltimo() override;
    void AbreGaveta() override;
    QStringList LinhasVenda(int idVenda) override;
    QStringList LinhasRecebimento(const QList<TParcelaRecibo>& parcelas, Currency recebido, Currency troco) override;
};

std::shared_ptr<ICupomController> NovoCupomController();

// Momento do "Impresso em:" (os testes fixam; inválido volta ao relógio).
void DefineMomentoCupom(const QDateTime& momento);
