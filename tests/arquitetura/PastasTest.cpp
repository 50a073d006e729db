// Nenhum ciclo entre pastas: os #include "..." de cada arquivo do programa
// ligam a pasta dele à pasta do arquivo incluído, e nenhuma pasta chega de
// volta a si mesma por essas ligações. Cada pasta conta por si, também as de
// dentro de outra: issuing/nfe e issuing/documento são duas pastas, e
// issuing/documento incluir issuing/nfe enquanto issuing/nfe inclui
// issuing/documento é um ciclo, mesmo que a tabela dos subsistemas veja só
// "issuing". O que todos os documentos usam fica na pasta de baixo
// (issuing/documento), e cada tipo a inclui, nunca o contrário.
//
// A mesma conta faz scripts/grafo-pastas.py, que mostra o grafo inteiro.
#include "tests/arquitetura/CodigoFonte.h"
#include "tests/support/PastaTemporaria.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QQueue>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace pastas_test {

namespace {

using TGrafo = QMap<QString, QSet<QString>>;

// A pasta de um arquivo relativo à raiz ("." para os da raiz).
QString PastaDe(const QString& arquivo)
{
    const qsizetype barra = arquivo.lastIndexOf(QLatin1Char('/'));
    return barra < 0 ? QStringLiteral(".") : arquivo.left(barra);
}

// Pasta -> pastas que ela inclui, entre os arquivos dados (relativos à raiz).
// O alvo de um #include "..." é procurado primeiro junto do arquivo e depois a
// partir da raiz, como o compilador faz; alvo fora da lista não conta.
TGrafo GrafoDasPastas(const QString& raiz, const QStringList& arquivos)
{
    static const QRegularExpression inclusao(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                             QRegularExpression::MultilineOption);
    const QSet<QString> conhecidos(arquivos.cbegin(), arquivos.cend());
    TGrafo grafo;
    for (const QString& arquivo : arquivos) {
        QFile fonte(raiz + QLatin1Char('/') + arquivo);
        if (!fonte.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "não abriu " << qPrintable(fonte.fileName());
            continue;
        }
        const QString origem = PastaDe(arquivo);
        const QString texto = QString::fromUtf8(fonte.readAll());
        for (auto it = inclusao.globalMatch(texto); it.hasNext();) {
            const QString incluido = it.next().captured(1).trimmed();
            QString alvo = QDir::cleanPath(origem + QLatin1Char('/') + incluido);
            if (origem == QLatin1String(".") || !conhecidos.contains(alvo)) alvo = QDir::cleanPath(incluido);
            if (!conhecidos.contains(alvo)) continue;
            const QString destino = PastaDe(alvo);
            if (destino != origem) grafo[origem].insert(destino);
        }
    }
    return grafo;
}

// As pastas alcançadas a partir de `inicio` (ela mesma só se houver caminho de volta).
QSet<QString> Alcance(const TGrafo& grafo, const QString& inicio)
{
    QSet<QString> vistas;
    QQueue<QString> fila;
    fila.enqueue(inicio);
    while (!fila.isEmpty()) {
        for (const QString& proxima : grafo.value(fila.dequeue())) {
            if (vistas.contains(proxima)) continue;
            vistas.insert(proxima);
            fila.enqueue(proxima);
        }
    }
    return vistas;
}

// Um ciclo por grupo de pastas que se alcançam umas às outras, no texto
// "a -> b -> a": o caminho mais curto que sai da primeira pasta do grupo (na
// ordem alfabética) e volta a ela, passando só por pastas do grupo.
QStringList Ciclos(const TGrafo& grafo)
{
    QSet<QString> pastas;
    for (auto it = grafo.cbegin(); it != grafo.cend(); ++it) {
        pastas.insert(it.key());
        for (const QString& p : it.value()) pastas.insert(p);
    }
    QStringList ordem(pastas.cbegin(), pastas.cend());
    ordem.sort();
    QHash<QString, QSet<QString>> alcance;
    for (const QString& p : ordem) alcance.insert(p, Alcance(grafo, p));

    QSet<QString> jaEmGrupo;
    QStringList ciclos;
    for (const QString& inicio : ordem) {
        if (jaEmGrupo.contains(inicio) || !alcance.value(inicio).contains(inicio)) continue;
        QSet<QString> grupo;
        for (const QString& p : alcance.value(inicio))
            if (alcance.value(p).contains(inicio)) grupo.insert(p);
        jaEmGrupo.unite(grupo);

        QHash<QString, QString> anterior;
        QQueue<QString> fila;
        fila.enqueue(inicio);
        QString ultima;
        while (!fila.isEmpty() && ultima.isEmpty()) {
            const QString atual = fila.dequeue();
            QStringList vizinhas(grafo.value(atual).cbegin(), grafo.value(atual).cend());
            vizinhas.sort();
            for (const QString& proxima : vizinhas) {
                if (proxima == inicio) {
                    ultima = atual;
                    break;
                }
                if (!grupo.contains(proxima) || anterior.contains(proxima)) continue;
                anterior.insert(proxima, atual);
                fila.enqueue(proxima);
            }
        }
        if (ultima.isEmpty()) continue; // não acontece: quem está no grupo volta ao início
        QStringList caminho{inicio};
        for (QString p = ultima; p != inicio; p = anterior.value(p)) caminho.prepend(p);
        caminho.prepend(inicio);
        ciclos << caminho.join(QStringLiteral(" -> "));
    }
    return ciclos;
}

// Grava os arquivos (nome -> linhas de #include) numa pasta e devolve os ciclos.
QStringList CiclosDe(const QMap<QString, QStringList>& arquivos)
{
    TPastaTemporaria pasta;
    for (auto it = arquivos.cbegin(); it != arquivos.cend(); ++it) {
        QDir().mkpath(pasta.Arquivo(PastaDe(it.key())));
        QByteArray conteudo;
        for (const QString& incluido : it.value()) conteudo += "#include \"" + incluido.toUtf8() + "\"\n";
        pasta.Grava(it.key(), conteudo);
    }
    return Ciclos(GrafoDasPastas(pasta.Caminho(), arquivos.keys()));
}

} // namespace

TEST(Pastas, CiclosAchados)
{
    const struct {
        const char* nome;
        QMap<QString, QStringList> arquivos;
        QStringList ciclos;
    } casos[] = {
        {"subpastas da mesma pasta",
         {{"issuing/documento/a.cpp", {"issuing/nfe/b.h"}},
          {"issuing/nfe/b.h", {}},
          {"issuing/nfe/c.cpp", {"issuing/documento/d.h"}},
          {"issuing/documento/d.h", {}}},
         {"issuing/documento -> issuing/nfe -> issuing/documento"}},
        {"a pasta e a de dentro dela",
         {{"issuing/a.h", {"issuing/nfe/b.h"}}, {"issuing/nfe/b.h", {"issuing/a.h"}}},
         {"issuing -> issuing/nfe -> issuing"}},
        {"três pastas, um grupo só, pelo caminho mais curto",
         {{"a/x.h", {"b/y.h"}}, {"b/y.h", {"c/z.h"}}, {"c/z.h", {"a/x.h", "b/w.h"}}, {"b/w.h", {}}},
         {"a -> b -> c -> a"}},
        {"inclusão junto do arquivo e com ..",
         {{"issuing/cte/a.h", {"../mdfe/b.h"}},
          {"issuing/mdfe/b.h", {"c.h"}},
          {"issuing/mdfe/c.h", {"issuing/cte/a.h"}}},
         {"issuing/cte -> issuing/mdfe -> issuing/cte"}},
        {"dois grupos",
         {{"a/x.h", {"b/y.h"}}, {"b/y.h", {"a/x.h"}}, {"c/x.h", {"d/y.h"}}, {"d/y.h", {"c/x.h"}}},
         {"a -> b -> a", "c -> d -> c"}},
        {"a raiz também é pasta",
         {{"main.cpp", {"app/a.h"}}, {"app/a.h", {"main.h"}}, {"main.h", {}}},
         {". -> app -> ."}},
        // sem ciclo
        {"para baixo só",
         {{"issuing/nfe/a.cpp", {"issuing/documento/b.h", "data/c.h"}},
          {"issuing/documento/b.h", {"data/c.h"}},
          {"data/c.h", {"data/d.h"}},
          {"data/d.h", {}}},
         {}},
        {"inclusão de fora do programa não conta", {{"a/x.h", {"b/fora.h"}}, {"b/y.h", {"a/x.h"}}}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(CiclosDe(c.arquivos), c.ciclos);
    }
}

TEST(Pastas, NenhumCicloEntrePastasDoPrograma)
{
    const QStringList arquivos = ArquivosDoPrograma();
    ASSERT_FALSE(arquivos.isEmpty()) << "o CMake escreve camadas.txt na pasta da montagem";
    const TGrafo grafo = GrafoDasPastas(PastaFontes(), arquivos);
    ASSERT_TRUE(grafo.value(QStringLiteral("issuing/nfe")).contains(QStringLiteral("issuing/documento")));
    const QStringList ciclos = Ciclos(grafo);
    EXPECT_TRUE(ciclos.isEmpty())
        << "Ciclos entre pastas (o que as duas usam desce para a pasta de baixo; scripts/grafo-pastas.py mostra "
           "quem inclui quem):\n"
        << qPrintable(ciclos.join(QLatin1Char('\n')));
}

} // namespace pastas_test
