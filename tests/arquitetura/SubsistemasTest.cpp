// Os subsistemas também apontam para um lado só: cada #include entre as
// pastas de subsistemas do programa é conferido contra a tabela de quem pode
// usar quem. As pastas de serviço comum (app, data, platform e os motores
// fiscais) ficam de fora: por elas manda a conferência das camadas.
//
// app/ (a janela principal, a tabela das telas e a partida) só é incluída de
// dentro de app/ e pelo main.cpp: as telas chegam à janela principal pela
// navegação de widgets/ e registram as suas fábricas, e nada abaixo delas
// conhece a janela principal.
//
// Nenhuma inclusão corre contra a tabela.
#include "tests/arquitetura/CodigoFonte.h"
#include "tests/support/PastaTemporaria.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>

namespace subsistemas_test {

namespace {

// O subsistema de um arquivo pela pasta; vazio fora dos subsistemas.
QString SubsistemaDe(const QString& arquivo)
{
    if (arquivo.startsWith(QLatin1String("bridge/"))) return QStringLiteral("ponte");
    const QString pasta = arquivo.section(QLatin1Char('/'), 0, 0);
    for (const char* s : {"masterdata", "issuing", "pos", "restaurant", "purchases"})
        if (pasta == QLatin1String(s) && arquivo.contains(QLatin1Char('/'))) return pasta;
    return {};
}

// Quem cada subsistema pode incluir (além de si mesmo). Os cadastros não
// usam ninguém; a emissão usa os cadastros e chega à ponte fiscal só pela
// interface que ela mesma declara (issuing/nfe/ponte.fiscal.h), que a ponte
// implementa e o início do programa (app/) instala; a ponte usa a emissão, os
// cadastros e as compras, e nenhum subsistema inclui a ponte. O caixa usa os
// cadastros e a emissão; o restaurante, o caixa, os cadastros e a emissão (a
// impressora térmica pela interface da ponte); as compras, os cadastros e a
// emissão.
const QHash<QString, QSet<QString>>& SubsistemasPermitidos()
{
    static const QHash<QString, QSet<QString>> permitidos = {
        {QStringLiteral("masterdata"), {}},
        {QStringLiteral("issuing"), {QStringLiteral("masterdata")}},
        {QStringLiteral("pos"), {QStringLiteral("masterdata"), QStringLiteral("issuing")}},
        {QStringLiteral("restaurant"),
         {QStringLiteral("masterdata"), QStringLiteral("pos"), QStringLiteral("issuing")}},
        {QStringLiteral("purchases"), {QStringLiteral("masterdata"), QStringLiteral("issuing")}},
        {QStringLiteral("ponte"),
         {QStringLiteral("masterdata"), QStringLiteral("issuing"), QStringLiteral("purchases")}},
    };
    return permitidos;
}

QString PastaDe(const QString& arquivo)
{
    return QFileInfo(arquivo).path();
}

// Quem pode incluir app/: a própria app/ e o início do programa.
bool PodeIncluirApp(const QString& arquivo)
{
    return arquivo.startsWith(QLatin1String("app/")) || arquivo == QLatin1String("main.cpp");
}

// Arestas contra a tabela nos arquivos dados (relativos à raiz), com quantas
// inclusões cada uma tem.
QMap<QString, int> ArestasContraATabela(const QString& raiz, const QStringList& arquivos)
{
    static const QRegularExpression inclusao(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                             QRegularExpression::MultilineOption);
    QMap<QString, int> arestas;
    for (const QString& arquivo : arquivos) {
        const QString origem = SubsistemaDe(arquivo);
        if (origem.isEmpty() && PodeIncluirApp(arquivo)) continue;
        QFile fonte(raiz + QLatin1Char('/') + arquivo);
        if (!fonte.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "não abriu " << qPrintable(fonte.fileName());
            continue;
        }
        const QString texto = QString::fromUtf8(fonte.readAll());
        for (auto it = inclusao.globalMatch(texto); it.hasNext();) {
            const QString alvo = it.next().captured(1).trimmed();
            if (alvo.startsWith(QLatin1String("app/")) && !PodeIncluirApp(arquivo)) {
                ++arestas[PastaDe(arquivo) + QStringLiteral(" -> app")];
                continue;
            }
            if (origem.isEmpty()) continue;
            const QString destino = SubsistemaDe(alvo);
            if (destino.isEmpty() || destino == origem || SubsistemasPermitidos().value(origem).contains(destino))
                continue;
            ++arestas[PastaDe(arquivo) + QStringLiteral(" -> ") + PastaDe(alvo)];
        }
    }
    return arestas;
}

// As arestas contra a tabela, uma por linha, com a contagem.
QStringList ArestasNovas(const QMap<QString, int>& arestas)
{
    QStringList novas;
    for (auto it = arestas.cbegin(); it != arestas.cend(); ++it)
        novas << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
    return novas;
}

// Segue as arestas permitidas a partir de um subsistema; true se volta a ele.
bool VoltaA(const QString& inicio, const QString& atual, QSet<QString>& vistos)
{
    for (const QString& proximo : SubsistemasPermitidos().value(atual)) {
        if (proximo == inicio) return true;
        if (vistos.contains(proximo)) continue;
        vistos.insert(proximo);
        if (VoltaA(inicio, proximo, vistos)) return true;
    }
    return false;
}

} // namespace

TEST(Subsistemas, TabelaSemCiclo)
{
    for (auto it = SubsistemasPermitidos().cbegin(); it != SubsistemasPermitidos().cend(); ++it) {
        QSet<QString> vistos;
        EXPECT_FALSE(VoltaA(it.key(), it.key(), vistos)) << qPrintable(it.key());
        for (const QString& usado : it.value())
            EXPECT_TRUE(SubsistemasPermitidos().contains(usado)) << qPrintable(it.key() + " -> " + usado);
    }
}

TEST(Subsistemas, NenhumaArestaNovaContraATabela)
{
    const QStringList arquivos = ArquivosDoPrograma();
    ASSERT_FALSE(arquivos.isEmpty()) << "o CMake escreve camadas.txt na pasta da montagem";
    const QMap<QString, int> arestas = ArestasContraATabela(PastaFontes(), arquivos);
    const QStringList novas = ArestasNovas(arestas);
    EXPECT_TRUE(novas.isEmpty())
        << "Inclusões entre subsistemas contra a tabela (os cadastros não usam ninguém; a emissão, os cadastros, "
           "e a ponte só pela interface da emissão; o caixa, os cadastros e a emissão; o restaurante, o caixa, os "
           "cadastros e a emissão; as compras, os cadastros e a emissão; a ponte, a emissão, os cadastros e as "
           "compras; nenhum subsistema inclui a ponte; fora de app/ só o main.cpp inclui app/):\n"
        << qPrintable(novas.join(QLatin1Char('\n')));
}

// Numa cópia do programa, uma inclusão contra a tabela faz a conferência
// falhar; uma permitida não. Incluir a ponte de dentro de um subsistema falha;
// a ponte incluir a emissão, não. Incluir app/ de fora dela falha (de uma
// tela de subsistema ou das peças comuns de widgets/); de dentro dela, não.
TEST(Subsistemas, InclusaoErradaNumaCopiaFalha)
{
    const QStringList arquivos = ArquivosDoPrograma();
    ASSERT_FALSE(arquivos.isEmpty());
    TPastaTemporaria copia;
    QStringList subsistemas;
    for (const QString& a : arquivos) {
        if (SubsistemaDe(a).isEmpty() && !a.startsWith(QLatin1String("widgets/")) && !a.startsWith(QLatin1String("app/")))
            continue;
        QDir().mkpath(copia.Arquivo(PastaDe(a)));
        ASSERT_TRUE(QFile::copy(PastaFontes() + QLatin1Char('/') + a, copia.Arquivo(a))) << qPrintable(a);
        subsistemas << a;
    }
    ASSERT_TRUE(ArestasNovas(ArestasContraATabela(copia.Caminho(), subsistemas)).isEmpty());

    const struct {
        const char* arquivo;
        const char* inclusao;
        const char* aresta; // nulo: aceita
    } casos[] = {
        {"masterdata/model.cliente.cpp", "restaurant/model.pedido.h", "masterdata -> restaurant"},
        {"masterdata/model.cliente.cpp", "issuing/nfe/model.nf.h", "masterdata -> issuing/nfe"},
        {"issuing/cte/model.cte.cpp", "restaurant/model.pedido.h", "issuing/cte -> restaurant"},
        {"bridge/QuorDox.cpp", "pos/model.venda.h", "bridge -> pos"},
        {"pos/model.venda.cpp", "purchases/model.entrada_xml.h", "pos -> purchases"},
        {"issuing/nfe/model.nf.cpp", "bridge/QuorDox.h", "issuing/nfe -> bridge"},
        {"purchases/model.entrada_xml.cpp", "bridge/QuorDoxDistribuicao.h", "purchases -> bridge"},
        {"pos/controller.cupom.cpp", "bridge/QuorDoxTermica.h", "pos -> bridge"},
        {"masterdata/model.produto.cpp", "pos/model.venda_item.h", "masterdata -> pos"},
        {"pos/model.venda.cpp", "restaurant/view.pizza.h", "pos -> restaurant"},
        {"issuing/nfe/model.nf_import.cpp", "purchases/model.entrada_xml.h", "issuing/nfe -> purchases"},
        {"pos/model.venda.cpp", "masterdata/model.cliente.h", nullptr},
        {"restaurant/model.pedido.cpp", "pos/model.venda.h", nullptr},
        {"issuing/nfe/model.nf.cpp", "issuing/nfe/ponte.fiscal.h", nullptr},
        {"bridge/QuorDox.cpp", "issuing/cte/model.cte.h", nullptr},
        {"bridge/QuorDox.cpp", "purchases/model.dfe_distribuicao.h", nullptr},
        {"pos/view.caixa.cpp", "app/view.principal.h", "pos -> app"},
        {"issuing/nfe/view.nf_lista.cpp", "app/QuorTelas.h", "issuing/nfe -> app"},
        {"masterdata/model.cliente.cpp", "app/view.principal.h", "masterdata -> app"},
        {"widgets/QuorTeclado.cpp", "app/view.principal.h", "widgets -> app"},
        {"bridge/QuorDox.cpp", "app/QuorTelas.h", "bridge -> app"},
        {"app/view.inicio.cpp", "app/view.principal.h", nullptr},
        {"app/QuorTelas.cpp", "pos/CaixaTelas.h", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.arquivo) + " inclui " + c.inclusao);
        const QByteArray original = copia.Le(QString::fromLatin1(c.arquivo));
        ASSERT_FALSE(original.isEmpty());
        copia.Grava(QString::fromLatin1(c.arquivo), original + "\n#include \"" + c.inclusao + "\"\n");
        const QStringList novas = ArestasNovas(ArestasContraATabela(copia.Caminho(), subsistemas));
        if (c.aresta) {
            ASSERT_EQ(novas.size(), 1) << qPrintable(novas.join('\n'));
            EXPECT_TRUE(novas.first().startsWith(QString::fromLatin1(c.aresta))) << qPrintable(novas.first());
        } else {
            EXPECT_TRUE(novas.isEmpty()) << qPrintable(novas.join('\n'));
        }
        copia.Grava(QString::fromLatin1(c.arquivo), original);
    }
}

}  // namespace subsistemas_test
