// As camadas apontam para um lado só: cada #include de cada fonte é conferido
// contra a biblioteca em que a montagem pôs o arquivo (o manifesto
// "camadas.txt" que o CMake escreve) e contra os cabeçalhos do Qt Widgets.
// Abaixo das telas o código também não nomeia classe do Qt Widgets, nem só
// declarada (class QComboBox;): a lista das classes é a dos cabeçalhos do Qt
// Widgets instalado, que o CMake lê ao configurar e põe no manifesto.
#include "tests/arquitetura/CodigoFonte.h"
#include "tests/support/PastaTemporaria.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace camadas_test {

namespace {

// O que cada camada pode incluir do projeto.
const QHash<QString, QStringList>& CamadasPermitidas()
{
    // Each key lists the layers whose headers it may include, itself among them except for exe,
    // whose list stops at ui. A layer missing from this table gets an empty list from value(), so
    // its quoted includes of manifest files would all be reported. platform_ui is granted only to
    // itself, ui and exe, which keeps fiscal, data and models away from it.
    static const QHash<QString, QStringList> permitidas = {
        {QStringLiteral("platform"), {QStringLiteral("platform")}},
        {QStringLiteral("platform_ui"), {QStringLiteral("platform"), QStringLiteral("platform_ui")}},
        {QStringLiteral("fiscal"), {QStringLiteral("platform"), QStringLiteral("fiscal")}},
        {QStringLiteral("data"), {QStringLiteral("platform"), QStringLiteral("fiscal"), QStringLiteral("data")}},
        {QStringLiteral("models"),
         {QStringLiteral("platform"), QStringLiteral("fiscal"), QStringLiteral("data"), QStringLiteral("models")}},
        {QStringLiteral("ui"),
         {QStringLiteral("platform"), QStringLiteral("platform_ui"), QStringLiteral("fiscal"), QStringLiteral("data"),
          QStringLiteral("models"), QStringLiteral("ui")}},
        {QStringLiteral("exe"),
         {QStringLiteral("platform"), QStringLiteral("platform_ui"), QStringLiteral("fiscal"), QStringLiteral("data"),
          QStringLiteral("models"), QStringLiteral("ui")}},
    };
    return permitidas;
}

// Gates both Qt Widgets checks in Problemas, the one on angle-bracket includes and the one on
// class names. A layer not named here counts as below the screens, so a new layer is held to the
// strict rule until it is added.
bool PodeUsarWidgets(const QString& camada)
{
    return camada == QLatin1String("platform_ui") || camada == QLatin1String("ui") || camada == QLatin1String("exe");
}

struct TManifesto {
    // The key is compared as written with the text inside #include "...", and is also joined to
    // the source folder to open the file, so it must be a path relative to that folder.
    QHash<QString, QString> CamadaDoArquivo; // "data/QuorDB.h" -> "data"
    // Class names and header names share one set because the include check looks up the target as
    // written, while the name check looks up identifiers.
    QSet<QString> Widgets;                    // "QComboBox", "qcombobox.h" ...
};

// Each line is a layer, a space and a name: "data data/QuorDB.h" maps that file to data, while
// "widgets QLineEdit" adds QLineEdit to the set. This makes "widgets" a reserved first word that
// cannot name a layer. The widgets/ folder does not clash with it, since paths come after the
// space.
TManifesto LeManifesto(const QString& texto)
{
    TManifesto m;
    for (const QString& linha : texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype espaco = linha.indexOf(QLatin1Char(' '));
        // -1 means the line has no space and 0 means the layer name is empty; both are dropped
        // without an error.
        if (espaco <= 0) continue;
        const QString camada = linha.left(espaco);
        // trimmed() also drops the carriage return left by CRLF line ends, which would otherwise
        // become part of the key and make lookups miss.
        const QString nome = linha.mid(espaco + 1).trimmed();
        if (camada == QLatin1String("widgets"))
            m.Widgets.insert(nome);
        else
            m.CamadaDoArquivo.insert(nome, camada);
    }
    return m;
}

// Problemas de um arquivo: um por #include que sobe de camada ou que traz o
// Qt Widgets para baixo das telas, e um por classe do Qt Widgets que o código
// abaixo das telas nomeia. Texto de cada problema: "arquivo (camada) inclui
// alvo (camada)" ou "arquivo (camada) nomeia Classe (Qt Widgets)".
QStringList Problemas(const TManifesto& m, const QString& arquivo, const QString& conteudo)
{
    // Runs on the raw text, because SoCodigo empties quoted literals and deletes the include
    // lines. Group 1 is the opening delimiter, which separates project headers from the others,
    // and group 2 is the target. MultilineOption lets ^ match at the start of each line.
    static const QRegularExpression inclusao(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
                                             QRegularExpression::MultilineOption);
    QStringList problemas;
    const QString camada = m.CamadaDoArquivo.value(arquivo);
    // A file outside the manifest has no layer to judge and yields no problems. With an empty
    // manifest everything would pass, so the tests that read the real one assert that it has files
    // first.
    if (camada.isEmpty()) return problemas;
    const QStringList permitidas = CamadasPermitidas().value(camada);
    auto it = inclusao.globalMatch(conteudo);
    while (it.hasNext()) {
        const auto achado = it.next();
        const QString alvo = achado.captured(2).trimmed();
        if (achado.captured(1) == QLatin1String("\"")) {
            const QString camadaAlvo = m.CamadaDoArquivo.value(alvo);
            if (!camadaAlvo.isEmpty() && !permitidas.contains(camadaAlvo))
                problemas << QStringLiteral("%1 (%2) inclui %3 (%4)").arg(arquivo, camada, alvo, camadaAlvo);
            continue;
        }
        if (PodeUsarWidgets(camada)) continue;
        // <QtWidgets/QWidget> gives QWidget and <QtWidgets> gives an empty name, but the prefix
        // test below reports both without consulting the set. Other forms, such as <QComboBox>,
        // are reported only if the manifest lists them.
        const QString nome = alvo.startsWith(QLatin1String("QtWidgets")) ? alvo.section(QLatin1Char('/'), 1) : alvo;
        if (alvo.startsWith(QLatin1String("QtWidgets")) || m.Widgets.contains(nome))
            problemas << QStringLiteral("%1 (%2) inclui %3 (Qt Widgets)").arg(arquivo, camada, alvo);
    }
    if (PodeUsarWidgets(camada)) return problemas;
    // Takes the whole identifier, so QComboBoxes is looked up under that full name and is not
    // mistaken for QComboBox.
    static const QRegularExpression nomeQt(QStringLiteral(R"(\bQ\w+)"));
    QSet<QString> vistos;
    // Comments and literals have to go first, or a QComboBox mentioned in a comment or in SQL text
    // would be reported.
    auto nomes = nomeQt.globalMatch(SoCodigo(conteudo));
    while (nomes.hasNext()) {
        const QString nome = nomes.next().captured(0);
        // Each class is reported once per file, however often the file names it.
        if (!m.Widgets.contains(nome) || vistos.contains(nome)) continue;
        vistos.insert(nome);
        problemas << QStringLiteral("%1 (%2) nomeia %3 (Qt Widgets)").arg(arquivo, camada, nome);
    }
    return problemas;
}

// Goes through the same LeManifesto as the real manifest, so the case table also exercises the
// parser and needs no file from the build. models/x.h must stay out of it, because one case relies
// on an unlisted file being accepted.
TManifesto ManifestoDeExemplo()
{
    return LeManifesto(QStringLiteral("platform platform/Currency.h\n"
                                      "ui widgets/RelatorioVisualizador.h\n"
                                      "fiscal fiscal/nfe/pcnNFe.h\n"
                                      "data data/QuorDB.h\n"
                                      "data data/QuorCore.h\n"
                                      "models masterdata/model.cliente.h\n"
                                      "models bridge/QuorDox.h\n"
                                      "ui widgets/view.padrao.h\n"
                                      "ui widgets/libBotao.h\n"
                                      "widgets QComboBox\n"
                                      "widgets QLineEdit\n"
                                      "widgets QWidget\n"));
}

// O manifesto que a montagem escreveu (vazio quando não existe).
TManifesto ManifestoDaMontagem()
{
    // The macro must expand to a string literal, since it is joined to the suffix at compile time.
    QFile arquivo(QStringLiteral(BALVEX_BINARY_DIR "/camadas.txt"));
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    return LeManifesto(QString::fromUtf8(arquivo.readAll()));
}

} // namespace

TEST(Camadas, ConferenciaDosIncludes)
{
    const TManifesto m = ManifestoDeExemplo();
    // The include field holds any snippet of source, not just an include line; aceito means that
    // Problemas must return an empty list for it.
    struct Caso {
        const char* arquivo;
        const char* include;
        bool aceito;
    };
    // Some refused cases guard SoCodigo as well: if the quote in 1'000 opened a character literal,
    // or the end of R"(x)" were missed, the QWidget after it would be swallowed and the problem
    // lost.
    const Caso casos[] = {
        // para baixo ou na mesma camada: aceito
        {"masterdata/model.cliente.h", "#include \"data/QuorDB.h\"", true},
        {"masterdata/model.cliente.h", "#include \"data/QuorCore.h\"", true},
        {"widgets/view.padrao.h", "#include \"masterdata/model.cliente.h\"", true},
        {"widgets/view.padrao.h", "#include <QComboBox>", true},
        {"widgets/RelatorioVisualizador.h", "#include <QWidget>", true},
        {"data/QuorDB.h", "#include <QString>", true},
        {"data/QuorDB.h", "#include \"platform/Currency.h\"", true},
        {"fiscal/nfe/pcnNFe.h", "#include \"platform/Currency.h\"", true},
        // para cima: recusado
        {"data/QuorDB.h", "#include \"widgets/view.padrao.h\"", false},
        {"data/QuorDB.h", "#include \"masterdata/model.cliente.h\"", false},
        {"masterdata/model.cliente.h", "#  include \"widgets/view.padrao.h\"", false},
        {"masterdata/model.cliente.h", "#include \"widgets/libBotao.h\"", false},
        {"fiscal/nfe/pcnNFe.h", "#include \"data/QuorDB.h\"", false},
        {"fiscal/nfe/pcnNFe.h", "#include \"bridge/QuorDox.h\"", false},
        {"platform/Currency.h", "#include \"fiscal/nfe/pcnNFe.h\"", false},
        {"platform/Currency.h", "#include \"widgets/RelatorioVisualizador.h\"", false},
        {"models/x.h", "#include \"widgets/view.padrao.h\"", true}, // fora do manifesto: não é do programa
        // Qt Widgets abaixo das telas: recusado
        {"masterdata/model.cliente.h", "#include <QComboBox>", false},
        {"data/QuorDB.h", "#include <QtWidgets/QWidget>", false},
        {"data/QuorDB.h", "#include <QtWidgets>", false},
        {"platform/Currency.h", "#include <QWidget>", false},
        // classe do Qt Widgets nomeada abaixo das telas, mesmo sem o include: recusado
        {"data/QuorDB.h", "class QComboBox;", false},
        {"masterdata/model.cliente.h", "virtual void FocaFim(QLineEdit* edit) = 0;", false},
        {"bridge/QuorDox.h", "void f(QWidget *w);", false},
        {"fiscal/nfe/pcnNFe.h", "auto* c = qobject_cast<QComboBox*>(o);", false},
        {"platform/Currency.h", "int x = 1'000; QWidget* w;", false},
        {"data/QuorDB.h", "auto s = R\"(x)\"; QWidget* w;", false},
        // nas telas, em comentários e em textos, ou classes do QtCore: aceito
        {"widgets/view.padrao.h", "class QComboBox;", true},
        {"data/QuorDB.h", "// quem usa QComboBox são as telas\nint x;", true},
        {"data/QuorDB.h", "/* QLineEdit */ int x;", true},
        {"data/QuorDB.h", "auto s = \"QWidget\"; auto c = 'Q';", true},
        {"data/QuorDB.h", "auto s = R\"sql(SELECT \"QWidget\" FROM T)sql\";", true},
        {"data/QuorDB.h", "class QAbstractItemModel; class QThread; QComboBoxes* x;", true},
    };
    for (const Caso& c : casos) {
        const QStringList p = Problemas(m, QString::fromUtf8(c.arquivo), QString::fromUtf8(c.include));
        // EXPECT keeps the loop going after a mismatch, so one run shows every case that fails.
        EXPECT_EQ(p.isEmpty(), c.aceito) << c.arquivo << " com " << c.include << ": " << qPrintable(p.join('\n'));
    }
}

TEST(Camadas, ManifestoDaMontagemCobreAsPastas)
{
    const TManifesto m = ManifestoDaMontagem();
    ASSERT_FALSE(m.CamadaDoArquivo.isEmpty()) << "o CMake escreve camadas.txt na pasta da montagem";
    // An empty widgets list would leave the class-name check with nothing to find, and it would
    // pass silently; this catches that.
    EXPECT_TRUE(m.Widgets.contains(QStringLiteral("QComboBox")));
    // A sample of files, not the full list. It pins the layer by file, since one folder can hold
    // several: app/ has both models and ui.
    const struct {
        const char* arquivo;
        const char* camada;
    } esperados[] = {
        {"platform/Currency.h", "platform"},
        {"widgets/RelatorioVisualizador.cpp", "ui"},
        {"fiscal/nfe/pcnNFe.h", "fiscal"},
        {"data/QuorDB.cpp", "data"},
        {"data/QuorConfig.cpp", "data"},
        {"data/QuorTools.h", "data"},
        {"app/thread.inicio.cpp", "models"},
        {"app/model.migracao.cpp", "models"},
        {"app/thread.migracao.cpp", "models"},
        {"app/controller.migracao.cpp", "models"},
        {"data/QuorNavegacao.h", "data"},
        {"masterdata/model.cliente.cpp", "models"},
        {"masterdata/controller.cliente.cpp", "models"},
        {"masterdata/dbo.cliente.cpp", "models"},
        {"issuing/mdfe/dbo.mdf.cpp", "models"},
        {"issuing/mdfe/model.mdf.cpp", "models"},
        {"issuing/mdfe/model.mdf_evento.cpp", "models"},
        {"issuing/mdfe/model.mdf_filhos.cpp", "models"},
        {"issuing/mdfe/model.mdf_desc_doc.cpp", "models"},
        {"issuing/mdfe/view.busca_chave.cpp", "ui"},
        {"issuing/cte/dbo.cte.cpp", "models"},
        {"issuing/cte/model.cte.cpp", "models"},
        {"issuing/cte/model.cte_filhos.cpp", "models"},
        {"issuing/cte/model.cte_doc_ant.cpp", "models"},
        {"issuing/cte/model.cte_evento.cpp", "models"},
        {"app/view.principal.cpp", "ui"},
        {"widgets/libBotao.cpp", "ui"},
        {"app/QuorTelas.cpp", "ui"},
        {"widgets/QuorTextoTela.cpp", "ui"},
        {"widgets/QuorApresentadorQt.cpp", "ui"},
        {"masterdata/view.cliente.cpp", "ui"},
        {"masterdata/model.produto_vinculo.cpp", "models"},
        {"purchases/model.entrada_xml.cpp", "models"},
        {"purchases/model.entrada_xml_item.cpp", "models"},
        {"purchases/controller.entrada_xml.cpp", "models"},
        {"purchases/view.importa_estoque_xml.cpp", "ui"},
        {"purchases/view.importa_estoque_xml_cadastro.cpp", "ui"},
        {"purchases/model.dfe_distribuicao.cpp", "models"},
        {"purchases/controller.dfe_distribuicao.cpp", "models"},
        {"purchases/view.dfe_distribuicao.cpp", "ui"},
        {"bridge/QuorDoxDistribuicao.cpp", "models"},
        {"main.cpp", "exe"},
    };
    // A file missing from the manifest yields an empty string, so it fails here just as a wrong
    // layer does.
    for (const auto& e : esperados)
        EXPECT_EQ(m.CamadaDoArquivo.value(QString::fromUtf8(e.arquivo)), QString::fromUtf8(e.camada)) << e.arquivo;
}

TEST(Camadas, NenhumIncludeSobeDeCamada)
{
    const TManifesto m = ManifestoDaMontagem();
    // Without files the loop below would not run and the test would pass having checked nothing.
    ASSERT_FALSE(m.CamadaDoArquivo.isEmpty());
    QStringList problemas;
    for (auto it = m.CamadaDoArquivo.cbegin(); it != m.CamadaDoArquivo.cend(); ++it) {
        QFile fonte(PastaFontes() + QLatin1Char('/') + it.key());
        // A listed file that cannot be opened stops the test instead of being skipped, so a stale
        // manifest shows up.
        ASSERT_TRUE(fonte.open(QIODevice::ReadOnly)) << qPrintable(it.key());
        problemas << Problemas(m, it.key(), QString::fromUtf8(fonte.readAll()));
    }
    // QHash iterates in no fixed order; sorting keeps the failure message the same from run to
    // run.
    problemas.sort();
    EXPECT_TRUE(problemas.isEmpty())
        << "Inclusões contra as camadas (telas são view.*, lib*, *Tela.*; modelos, controladores, objetos e "
           "threads não incluem telas nem Qt Widgets, nem nomeiam classes do Qt Widgets):\n"
        << qPrintable(problemas.join(QLatin1Char('\n')));
}

}  // namespace camadas_test
