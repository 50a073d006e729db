/*
 * Turns cells of an in-memory grid model into typed values by field name, and holds a few small
 * helpers for queries and numbers. Texto, Inteiro and Dinheiro go through Valor, which finds the
 * column with Coluna on each call, so callers don't depend on column order. A missing field, row
 * or cell reads as an empty value instead of failing. ProdutoDaLinha and Marcada are built on
 * these readers.
 */
#include "restaurant/restaurante.comum.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "platform/EstadosBR.h"
#include "issuing/nfe/model.nf_comum.h"

#include <QStandardItemModel>

namespace RestauranteComum {

QString DoisDigitos(int n)
{
    return QString::asprintf("%.2d", n);
}

bool Retornou(const TQuorQuery& q)
{
    // IsEmpty comes first, so the field is read only when there is a row.
    return !q.IsEmpty() && !q.Fields(0).IsNull();
}

int Coluna(const QStandardItemModel& dados, const QString& campo)
{
    for (int c = 0; c < dados.columnCount(); ++c)
        if (dados.headerData(c, Qt::Horizontal).toString().compare(campo, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QVariant Valor(const QStandardItemModel& dados, int linha, const QString& campo)
{
    const int c = Coluna(dados, campo);
    // An empty QVariant comes back in these cases, which the callers turn into an empty text or 0.
    if (c < 0 || linha < 0 || linha >= dados.rowCount() || !dados.item(linha, c)) return {};
    return dados.item(linha, c)->data(Qt::EditRole);
}

QString Texto(const QStandardItemModel& dados, int linha, const QString& campo)
{
    return Valor(dados, linha, campo).toString();
}

int Inteiro(const QStandardItemModel& dados, int linha, const QString& campo)
{
    return Valor(dados, linha, campo).toInt();
}

Currency Dinheiro(const QStandardItemModel& dados, int linha, const QString& campo)
{
    // Os modelos guardam decimais como texto ("12.5000") ou como Currency.
    const QVariant v = Valor(dados, linha, campo);
    // A stored Currency is used as it is; other values are parsed as text, and a text that can't
    // be parsed gives a default Currency.
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    return Currency::DeTexto(v.toString()).value_or(Currency());
}

void DefineTexto(QStandardItemModel& dados, int linha, const QString& campo, const QString& texto)
{
    const int c = Coluna(dados, campo);
    if (c < 0 || linha < 0 || linha >= dados.rowCount()) return;
    QStandardItem* item = dados.item(linha, c);
    // A cell may have no item yet. The model takes ownership of the one created here.
    if (!item) {
        item = new QStandardItem();
        item->setEditable(false);
        dados.setItem(linha, c, item);
    }
    item->setData(texto, Qt::EditRole);
}

std::shared_ptr<IProduto> ProdutoDaLinha(const QStandardItemModel& dados, int linha)
{
    auto p = NovoProduto();
    p->SetID(Inteiro(dados, linha, QStringLiteral("ID")));
    p->SetCPROD(Texto(dados, linha, QStringLiteral("CPROD")));
    p->SetCBARRA(Texto(dados, linha, QStringLiteral("CBARRA")));
    p->SetXPROD(Texto(dados, linha, QStringLiteral("XPROD")));
    p->SetVENDA(Dinheiro(dados, linha, QStringLiteral("VENDA")));
    p->SetESTOQUE(Dinheiro(dados, linha, QStringLiteral("ESTOQUE")));
    p->SetBALANCA(Valor(dados, linha, QStringLiteral("BALANCA")).toBool());
    return p;
}

bool Marcada(const QStandardItemModel& dados, int linha)
{
    return Texto(dados, linha, QStringLiteral("SEL")) == QLatin1String("X");
}

void PoeDataHoraNaUF(TQuorQuery& q)
{
    // The clock is read once, so date and time belong to the same instant even around midnight.
    const QDateTime agora = NFComum::AgoraNaUFDaEmpresa();
    q.ParamByName(QStringLiteral("DATA")).SetDate(agora.date());
    q.ParamByName(QStringLiteral("HORA")).SetTime(agora.time());
}

} // namespace RestauranteComum
