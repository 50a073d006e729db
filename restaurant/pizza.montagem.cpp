#include "restaurant/pizza.montagem.h"

#include "masterdata/model.produto.h"
#include "restaurant/restaurante.comum.h"

#include <QStandardItemModel>
#include <utility>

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

namespace {

// Uma parte da descrição: o que vem antes do nome ("1/4 - ", o código) e as
// palavras do nome.
struct TParteTexto {
    QString Prefixo;
    QString Codigo;
    QStringList Palavras;
    bool Sabor = true;
};

// Palavras que só enchem o nome de um sabor ("PIZZA DE FRANGO COM CATUPIRY").
bool PalavraDeLigacao(const QString& p)
{
    static const QStringList ligacao = {QStringLiteral("DE"), QStringLiteral("DA"), QStringLiteral("DO"),
                                        QStringLiteral("DAS"), QStringLiteral("DOS"), QStringLiteral("COM"),
                                        QStringLiteral("E"), QStringLiteral("C/"), QStringLiteral("PIZZA")};
    return ligacao.contains(p.toUpper());
}

QString Junta(const QList<TParteTexto>& partes, bool comCodigo, const QList<int>& limites = {})
{
    QStringList textos;
    for (int i = 0; i < partes.size(); ++i) {
        const TParteTexto& p = partes.at(i);
        QString nome = p.Palavras.join(QLatin1Char(' '));
        if (!limites.isEmpty() && nome.size() > limites.at(i)) {
            // Palavras inteiras até o limite; a primeira fica sempre.
            nome = p.Palavras.first();
            for (int w = 1; w < p.Palavras.size(); ++w) {
                const QString mais = nome + QLatin1Char(' ') + p.Palavras.at(w);
                if (mais.size() > limites.at(i)) break;
                nome = mais;
            }
            // Nem a primeira palavra cabe: abreviada, com o ponto dizendo que é abreviação.
            if (nome.size() > limites.at(i) && limites.at(i) >= 2) nome = nome.left(limites.at(i) - 1) + QLatin1Char('.');
        }
        QString t = p.Prefixo;
        if (comCodigo && !p.Codigo.isEmpty()) t += p.Codigo + QLatin1Char(' ');
        textos << t + nome;
    }
    return textos.join(QStringLiteral(", "));
}

} // namespace

QString TMontagemPizza::Descricao() const
{
    QList<TParteTexto> partes;
    auto palavras = [](const QString& t) { return t.split(QLatin1Char(' '), Qt::SkipEmptyParts); };
    for (int i = 0; i < m_quantidade; ++i) {
        const TPartePizza& s = Sabores[size_t(i)];
        if (s.Descr.isEmpty()) continue;
        partes << TParteTexto{QStringLiteral("%1 - ").arg(Fracao()), s.Codigo.trimmed(), palavras(s.Descr), true};
    }
    const QString borda = Borda.Codigo.trimmed();
    if (!borda.isEmpty()) partes << TParteTexto{QString(), borda, palavras(TextoSob(0)), false};

    // Cabe como está: o código e o nome inteiro de cada parte.
    QString d = Junta(partes, true);
    if (d.size() <= MaximoDescricao) return d;
    // Sem os códigos, que repetem o que o nome já diz.
    d = Junta(partes, false);
    if (d.size() <= MaximoDescricao) return d;
    // Sem as palavras que todos os sabores repetem e as de ligação, sem
    // deixar nome nenhum vazio.
    int sabores = 0;
    for (const TParteTexto& p : partes) sabores += p.Sabor ? 1 : 0;
    auto emTodos = [&](const QString& w) {
        if (sabores < 2) return false;
        for (const TParteTexto& p : partes)
            if (p.Sabor && !p.Palavras.contains(w)) return false;
        return true;
    };
    QList<TParteTexto> curtas = partes;
    for (TParteTexto& p : curtas) {
        QStringList ficam;
        for (const QString& w : p.Palavras)
            if (!(p.Sabor && emTodos(w)) && !PalavraDeLigacao(w)) ficam << w;
        if (!ficam.isEmpty()) p.Palavras = ficam;
    }
    d = Junta(curtas, false);
    if (d.size() <= MaximoDescricao) return d;
    // Ainda longo: cada sabor encurta por igual (o espaço que um nome curto
    // não usa fica para os outros), em palavras inteiras. A borda fica
    // inteira, a não ser que nem assim caiba.
    auto limitesPorIgual = [&curtas](bool bordaInteira) {
        int fixo = 0;
        QList<int> tamanhos;
        for (int i = 0; i < curtas.size(); ++i) {
            const int tamanho = int(curtas.at(i).Palavras.join(QLatin1Char(' ')).size());
            fixo += int(curtas.at(i).Prefixo.size()) + (i > 0 ? 2 : 0);
            if (bordaInteira && !curtas.at(i).Sabor) fixo += tamanho;
            tamanhos << tamanho;
        }
        const int espaco = MaximoDescricao - fixo;
        int teto = 0;
        for (int c = 1; c <= MaximoDescricao; ++c) {
            int soma = 0;
            for (int i = 0; i < curtas.size(); ++i)
                if (!(bordaInteira && !curtas.at(i).Sabor)) soma += qMin(tamanhos.at(i), c);
            if (soma > espaco) break;
            teto = c;
        }
        QList<int> limites;
        for (int i = 0; i < curtas.size(); ++i)
            limites << (bordaInteira && !curtas.at(i).Sabor ? tamanhos.at(i) : qMax(teto, 1));
        return std::make_pair(teto, limites);
    };
    // Cada sabor com ao menos uma palavra curta de espaço; senão a borda encurta junto.
    auto [teto, limites] = limitesPorIgual(true);
    if (teto < 8) limites = limitesPorIgual(false).second;
    return Junta(curtas, false, limites);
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
