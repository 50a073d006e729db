#include "restaurant/pizza.montagem.h"

#include "masterdata/model.produto.h"
#include "restaurant/restaurante.comum.h"

#include <QStandardItemModel>

void TMontagemPizza::DefineQuantidade(int n)
{
    m_quantidade = qBound(1, n, MaximoSabores);
    for (int i = m_quantidade; i < MaximoSabores; ++i) Sabores[size_t(i)] = TPartePizza();
}

QString TMontagemPizza::TextoSob(int linha, bool* naoEncontrado) const
{
    const TPartePizza& p = linha == 0 ? Borda : Sabores[size_t(linha - 1)];
    if (naoEncontrado) *naoEncontrado = false;
    if (!p.Descr.isEmpty()) return p.Descr;
    if (!p.Codigo.trimmed().isEmpty()) {
        if (naoEncontrado) *naoEncontrado = true;
        return TextoNaoEncontrado;
    }
    return linha == 0 ? TextoBordaSimples : QString();
}

QString TMontagemPizza::Fracao() const
{
    return m_quantidade == 1 ? QStringLiteral("1") : QStringLiteral("1/%1").arg(m_quantidade);
}

QString TMontagemPizza::Descricao() const
{
    QStringList partes;
    for (int i = 0; i < m_quantidade; ++i) {
        const TPartePizza& s = Sabores[size_t(i)];
        if (s.Descr.isEmpty()) continue;
        partes << QStringLiteral("%1 - %2 %3").arg(Fracao(), s.Codigo.trimmed(), s.Descr);
    }
    QString d = partes.join(QStringLiteral(", "));
    const QString borda = Borda.Codigo.trimmed();
    if (!borda.isEmpty()) {
        if (!d.isEmpty()) d += QStringLiteral(", ");
        d += borda + QLatin1Char(' ') + TextoSob(0);
    }
    return d;
}

Currency TMontagemPizza::Valor() const
{
    Currency maior;
    for (int i = 0; i < m_quantidade; ++i) {
        const TPartePizza& s = Sabores[size_t(i)];
        if (!s.Descr.isEmpty() && s.Preco > maior) maior = s.Preco;
    }
    return maior + Borda.Preco;
}

int TMontagemPizza::SaborFaltando() const
{
    for (int i = 0; i < m_quantidade; ++i)
        if (Sabores[size_t(i)].Descr.isEmpty()) return i + 1;
    return 0;
}

TPartePizza TMontagemPizza::BuscaCodigo(const QString& codigo)
{
    TPartePizza p;
    p.Codigo = codigo;
    const QString c = codigo.trimmed();
    if (c.isEmpty()) return p;
    QStandardItemModel dados;
    NovoProdutoModel()->getPorCodigo(c, dados, QString());
    if (dados.rowCount() == 1) {
        p.Descr = RestauranteComum::Texto(dados, 0, QStringLiteral("XPROD"));
        p.Preco = RestauranteComum::Dinheiro(dados, 0, QStringLiteral("VENDA"));
    }
    return p;
}
