// Modelos de relatório que o programa traz nos seus recursos: todo modelo
// que o código do programa nomeia ("venda.lrf") está lá e carrega, e a
// instalação grava cada um, legível, na pasta report do programa.
#include "widgets/QuorRelatorio.h"
#include "tests/support/PastaTemporaria.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>

namespace modelos_relatorio_test {

namespace {

// Os nomes de modelo escritos nas fontes do programa (fora dos testes).
std::set<QString> ModelosNomeadosNoPrograma()
{
    static const QRegularExpression nomeModelo(QStringLiteral("\"([A-Za-z0-9_]+\\.lrf)\""));
    std::set<QString> nomes;
    const QDir raiz(PastaFontes());
    const QStringList pastas = {"app", "data", "fiscal", "issuing", "masterdata", "platform", "pos", "purchases",
                                "restaurant", "widgets", "bridge"};
    for (const QString& pasta : pastas) {
        QDirIterator it(raiz.filePath(pasta), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) {
                ADD_FAILURE() << "não abriu " << f.fileName().toStdString();
                continue;
            }
            const QString texto = QString::fromUtf8(f.readAll());
            for (auto m = nomeModelo.globalMatch(texto); m.hasNext();) nomes.insert(m.next().captured(1));
        }
    }
    return nomes;
}

class ModelosRelatorioPasta : public TesteComPasta {};

} // namespace

TEST(ModelosRelatorio, TodoModeloNomeadoPeloProgramaEstaNosRecursosECarrega)
{
    const std::set<QString> nomeados = ModelosNomeadosNoPrograma();
    // A busca acha os modelos das telas de cada subsistema.
    for (const char* conhecido : {"venda.lrf", "auditoria.lrf", "produtos.lrf", "pedido.lrf", "etiqueta_a4.lrf"})
        EXPECT_TRUE(nomeados.count(QString::fromLatin1(conhecido))) << conhecido;

    const QStringList recursos = ModelosRelatorioPadrao();
    for (const QString& nome : nomeados) {
        SCOPED_TRACE(nome.toStdString());
        EXPECT_TRUE(recursos.contains(nome));
        const QByteArray texto = ModeloRelatorioPadrao(nome);
        ASSERT_FALSE(texto.isEmpty());
        try {
            const TModeloRelatorio m = TModeloRelatorio::DeTexto(texto, nome);
            EXPECT_FALSE(m.Paginas.empty());
        } catch (const ERelatorio& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// O nome é conferido contra a lista dos recursos, sem caixa, e nunca vira
// caminho: nome desconhecido ou com pasta não acha nada.
TEST(ModelosRelatorio, NomeSoAchaModeloDaLista)
{
    EXPECT_EQ(ModeloRelatorioPadrao(QStringLiteral("VENDA.LRF")), ModeloRelatorioPadrao(QStringLiteral("venda.lrf")));
    EXPECT_FALSE(ModeloRelatorioPadrao(QStringLiteral("venda.lrf")).isEmpty());
    for (const char* nome : {"inexistente.lrf", "", "../report/venda.lrf", ":/report/venda.lrf", "report/venda.lrf"})
        EXPECT_TRUE(ModeloRelatorioPadrao(QString::fromLatin1(nome)).isEmpty()) << nome;
}

// Numa pasta sem report, a instalação grava cada modelo dos recursos, que
// carrega do arquivo; o que já está na pasta (mesmo alterado) fica.
TEST_F(ModelosRelatorioPasta, ModelosDoProgramaSaoInstaladosELidosDaPasta)
{
    const QStringList modelos = ModelosRelatorioPadrao();
    ASSERT_FALSE(modelos.isEmpty());
    QDir().mkpath(pasta.Arquivo(QStringLiteral("report")));
    pasta.Grava(QStringLiteral("report/carne.lrf"), "alterado");

    EXPECT_EQ(InstalaRelatoriosPadrao(), modelos.size() - 1);
    EXPECT_EQ(pasta.Le(QStringLiteral("report/carne.lrf")), "alterado");
    for (const QString& nome : modelos) {
        if (nome == QLatin1String("carne.lrf")) continue;
        SCOPED_TRACE(nome.toStdString());
        EXPECT_EQ(pasta.Le(QStringLiteral("report/") + nome), ModeloRelatorioPadrao(nome));
        try {
            EXPECT_FALSE(TModeloRelatorio::CarregaArquivo(pasta.Arquivo(QStringLiteral("report/") + nome)).Paginas.empty());
        } catch (const ERelatorio& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_EQ(InstalaRelatoriosPadrao(), 0);
}

}  // namespace modelos_relatorio_test
