// Arquivos mantidos em dia com o serviço: download só quando o hash muda,
// instalação de schemas e relatórios, arquivos do Firebird e a atualização do
// executável com a volta do anterior quando a troca falha.
#include "data/QuorApi.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/ServidorFalso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace atualiza_sistema_test {

namespace {

// Fixture for the files kept in step with the service. Both sides are under the test's control:
// the server through Publica and the local copies through the test folder, so each test can set up
// equal, different or missing files.
class AtualizaArquivos : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        ASSERT_TRUE(servidor.Ok()) << servidor.Erro().toStdString();
        servidor.ConfiguraPrograma();
        IniciaConfig();
    }
    void TearDown() override
    {
        Config.reset();
        TesteComDialogos::TearDown();
    }
    // Returns the bytes of a zip with the given entries. The file has to exist on disk while it is
    // built and is deleted afterwards, so it does not show up when a test looks at the folder.
    // EXPECT is used because ASSERT does not compile in a function that returns a value.
    QByteArray Zip(const QList<QPair<QString, QByteArray>>& entradas)
    {
        const QString caminho = pasta.Arquivo(QStringLiteral("montagem.zip"));
        EXPECT_TRUE(CriaZipTeste(caminho, entradas));
        const QByteArray dados = pasta.Le(QStringLiteral("montagem.zip"));
        QFile::remove(caminho);
        return dados;
    }
    // Lists files and folders together, so a stray folder is noticed as well. A folder that does
    // not exist gives an empty list. Sorting by name tells upper from lower case, which puts
    // NCMs.txt before cest.csv.
    QStringList Arquivos(const QString& sub) const
    {
        return QDir(pasta.Arquivo(sub)).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    TServidorFalso servidor;
    TQuorApi api;
};

}  // namespace

TEST_F(AtualizaArquivos, BaixaSoQuandoOHashMuda)
{
    pasta.Grava(QStringLiteral("data/NCMs.txt"), "igual");
    servidor.Publica(QStringLiteral("NCMs.txt"), "igual");
    // False means that nothing was replaced. Here the local file is already equal, so only the
    // hash is requested; further down the same value stands for a failed download. The caller
    // cannot tell the two apart by the result.
    EXPECT_FALSE(api.BaixaNCM());
    EXPECT_EQ(servidor.Contagem("/api/download/hash/NCMs.txt"), 1);
    EXPECT_EQ(servidor.Contagem("/api/download/NCMs.txt"), 0);

    servidor.Publica(QStringLiteral("NCMs.txt"), "nova versao");
    EXPECT_TRUE(api.BaixaNCM());
    EXPECT_EQ(pasta.Le(QStringLiteral("data/NCMs.txt")), "nova versao");

    // Arquivo que ainda não existe localmente.
    servidor.Publica(QStringLiteral("cest.csv"), "cest");
    EXPECT_TRUE(api.BaixaCEST());
    EXPECT_EQ(pasta.Le(QStringLiteral("data/cest.csv")), "cest");

    // Adulterado, ou serviço sem o arquivo: a cópia local fica como estava.
    servidor.Publica(QStringLiteral("NCMs.txt"), "trocado", TServidorFalso::Sha1("outro"));
    // The local copy survives a tampered download here, although a direct API_DOWNLOAD onto the
    // same path would have removed it.
    EXPECT_FALSE(api.BaixaNCM());
    // Nothing was published for this file, so the service does not have it. The failure becomes
    // false instead of an exception.
    EXPECT_FALSE(api.BaixaIBPT());
    EXPECT_EQ(pasta.Le(QStringLiteral("data/NCMs.txt")), "nova versao");
    // Also proves that the refused downloads left no partial or temporary file in the folder.
    EXPECT_EQ(Arquivos(QStringLiteral("data")), (QStringList{QStringLiteral("NCMs.txt"), QStringLiteral("cest.csv")}));
}

// Downloading and installing are separate steps: the Baixa calls put the packages in the data
// folder and the Instala calls unpack them from there. Installing without a package does nothing
// and raises no error.
TEST_F(AtualizaArquivos, SchemasEReportsInstaladosDoPacote)
{
    EXPECT_TRUE(api.SchemasAusentes());
    EXPECT_TRUE(api.ReportsAusentes());
    api.InstalaSchemas(); // sem pacote: nada
    api.InstalaReports();
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("report"))));

    // The two packages are laid out differently. The schema files sit at the root of their zip and
    // are unpacked into the versioned folder under Schemas, while report.zip brings its own
    // "report" folder and is unpacked one level above it.
    servidor.Publica(QStringLiteral("Schemas.zip"), Zip({{QStringLiteral("nfe_v4.00.xsd"), "<xs/>"}}));
    servidor.Publica(QStringLiteral("report.zip"), Zip({{QStringLiteral("report/Vendas.lrf"), "modelo"}}));
    ASSERT_TRUE(api.BaixaSchemas());
    ASSERT_TRUE(api.BaixaReports());
    api.InstalaSchemas();
    api.InstalaReports();
    EXPECT_FALSE(api.SchemasAusentes());
    EXPECT_FALSE(api.ReportsAusentes());
    EXPECT_EQ(pasta.Le(QStringLiteral("Schemas/NFe/PL_010b_V1.30/nfe_v4.00.xsd")), "<xs/>");
    EXPECT_EQ(pasta.Le(QStringLiteral("report/Vendas.lrf")), "modelo");

    // Os pacotes ficam em ".\data": sem schemas, reinstala sem baixar de novo.
    QDir(pasta.Arquivo(QStringLiteral("Schemas"))).removeRecursively();
    // Counted after the downloads, so an equal number at the end shows that the second
    // installation used the package already on disk.
    const int antes = servidor.Requisicoes().size();
    ASSERT_TRUE(api.SchemasAusentes());
    api.InstalaSchemas();
    EXPECT_FALSE(api.SchemasAusentes());
    EXPECT_EQ(servidor.Requisicoes().size(), antes);
}

// Without the platform switch used in the next test, all four connection types give true and no
// request is made.
TEST_F(AtualizaArquivos, FirebirdELibxmlVemDoSistemaNoLinux)
{
    for (const char* tipo : {"0", "1", "2", "3"}) {
        GravaConfigIni({{QStringLiteral("Tipo Conexao"), QString::fromLatin1(tipo)}});
        IniciaConfig();
        EXPECT_TRUE(api.VerificaArquivosFirebird()) << tipo;
        api.VerificaDLLs();
    }
    EXPECT_TRUE(servidor.Requisicoes().isEmpty());
}

TEST_F(AtualizaArquivos, ArquivosDoFirebirdNoWindows)
{
    // A lógica do Windows, com a pasta do teste no lugar da do programa.
    api.BaixaArquivosDaPlataforma = true;
    const QStringList embarcado = {
        "plugins/engine13.dll", "tzdata/ids.dat", "tzdata/metaZones.res", "tzdata/timezoneTypes.res", "tzdata/windowsZones.res",
        "tzdata/zoneinfo64.res", "fbclient.dll", "firebird.conf", "firebird.msg", "gbak.exe", "gfix.exe", "icudt63.dll",
        "icudt63l.dat", "icuin63.dll", "icuuc63.dll", "isql.exe", "msvcp140.dll", "plugins.conf", "vcruntime140.dll",
        "zlib1.dll", "ib_util.dll", "msvcp140_1.dll", "intl/fbintl.dll", "intl/fbintl.conf"};
    for (const QString& a : embarcado) pasta.Grava(a, "x");
    pasta.Grava(QStringLiteral("data/Firebird-5.0.4.1812-0-windows-x86.exe"), "instalador");

    // Embarcado com tudo presente: nada baixado e o instalador sai.
    EXPECT_TRUE(api.VerificaArquivosFirebird());
    EXPECT_TRUE(servidor.Requisicoes().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("data/Firebird-5.0.4.1812-0-windows-x86.exe"))));

    // Instalado: os arquivos do servidor embarcado saem, cliente incluído.
    pasta.Grava(QStringLiteral("data/Firebird-5.0.4.1812-0-windows-x86.exe"), "instalador");
    // The steps build on each other: the embedded files from the first step are still there, and
    // the installer was written again because that step deleted it. Config is reloaded so that it
    // holds the new type.
    GravaConfigIni({{QStringLiteral("Tipo Conexao"), QStringLiteral("1")}});
    IniciaConfig();
    EXPECT_TRUE(api.VerificaArquivosFirebird());
    EXPECT_TRUE(servidor.Requisicoes().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("fbclient.dll"))));
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("plugins"))));
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("tzdata"))));
    // These stay with the installed server, including part of what the embedded set brought, so
    // the removal must go by a list and not clear the whole folder.
    for (const char* fica : {"firebird.msg", "gbak.exe", "gfix.exe", "isql.exe", "ib_util.dll", "intl/fbintl.dll"}) {
        EXPECT_TRUE(QFileInfo::exists(pasta.Arquivo(QString::fromLatin1(fica)))) << fica;
    }

    // Rede sem cliente: o pacote do cliente é baixado e descompactado.
    servidor.Publica(QStringLiteral("FB504-rede.zip"), Zip({{QStringLiteral("fbclient.dll"), "cliente"}}));
    GravaConfigIni({{QStringLiteral("Tipo Conexao"), QStringLiteral("3")}});
    IniciaConfig();
    // The previous step removed fbclient.dll, so the client has to be fetched. The package is
    // unpacked into the program folder and then deleted. The gbak.exe that the installed type kept
    // is removed for this one.
    EXPECT_TRUE(api.VerificaArquivosFirebird());
    EXPECT_EQ(pasta.Le(QStringLiteral("fbclient.dll")), "cliente");
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("FB504-rede.zip"))));
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("gbak.exe"))));
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("data/Firebird-5.0.4.1812-0-windows-x86.exe"))));
}

// --- atualização do executável -------------------------------------------------

class AtualizaSistema : public AtualizaArquivos {
protected:
    // Runs the base setup first and then places a file with known content where the executable
    // should be. Setting CaminhoExecutavel makes the swap act on that file instead of on the test
    // program that is running.
    void SetUp() override
    {
        AtualizaArquivos::SetUp();
        executavel = pasta.Arquivo(QStringLiteral("programa/") + TQuorApi::ExecutavelPacote());
        pasta.Grava(QStringLiteral("programa/") + TQuorApi::ExecutavelPacote(), "versao antiga");
        api.CaminhoExecutavel = executavel;
    }
    // Keeps the bytes of the package as well as publishing them, so the tests can work out the
    // same SHA-1 that the server offers.
    void Publica(const QList<QPair<QString, QByteArray>>& entradas)
    {
        pacote = Zip(entradas);
        servidor.Publica(TQuorApi::PacoteSistema(), pacote);
    }
    // Takes a full path, unlike pasta.Le, which is given names inside the test folder. The marker
    // tells a missing file from an empty one.
    QByteArray Le(const QString& caminho) const
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    }

    QString executavel;
    QByteArray pacote;
};

// Follows the whole path: ExisteAtualizacao compares the published hash with the stored one and
// leaves it in HashAtualizacao, then AtualizaSistema downloads, unpacks and swaps. The stored hash
// changes only after the swap, and that is what stops the same package from being offered again.
TEST_F(AtualizaSistema, TrocaOExecutavelEGuardaOHash)
{
    EXPECT_FALSE(api.ExisteAtualizacao()) << "sem pacote publicado";
    Publica({{TQuorApi::ExecutavelPacote(), "versao nova"}});
    ASSERT_TRUE(api.ExisteAtualizacao()) << "Hash Sistema vazio: toda publicação é oferecida";
    EXPECT_EQ(api.HashAtualizacao, QString::fromLatin1(TServidorFalso::Sha1(pacote)));
    ASSERT_TRUE(api.AtualizaSistema());
    EXPECT_EQ(Le(executavel), "versao nova");
    // The new file comes out of a zip, so it must end up with execute permission or the program
    // could not be started on Linux.
    EXPECT_TRUE(QFileInfo(executavel).isExecutable());
    // The previous executable stays beside the new one with ".old" added to its name.
    EXPECT_EQ(Le(executavel + QStringLiteral(".old")), "versao antiga");
    EXPECT_EQ(Config->GetHashSistema(), QString::fromLatin1(TServidorFalso::Sha1(pacote)));
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("atualizacao"))));
    // O mesmo pacote não é oferecido de novo.
    EXPECT_FALSE(api.ExisteAtualizacao());
}

TEST_F(AtualizaSistema, SegundaTrocaQueFalhaDevolveOExecutavel)
{
    Publica({{TQuorApi::ExecutavelPacote(), "versao nova"}});
    int chamadas = 0;
    // Replaces the move used by the swap. Call 1 takes the current executable to ".old", call 2
    // should put the new one in place and is refused, and call 3 brings the old one back, hence
    // the count of 3. Calls 1 and 3 really rename files, so the disk shows the result.
    api.MoveArquivo = [&chamadas](const QString& de, const QString& para) {
        if (++chamadas == 2) return false; // o novo não entra no lugar
        return QFile::rename(de, para);
    };
    ASSERT_TRUE(api.ExisteAtualizacao());
    EXPECT_FALSE(api.AtualizaSistema());
    EXPECT_EQ(chamadas, 3);
    EXPECT_EQ(Le(executavel), "versao antiga");
    EXPECT_FALSE(QFileInfo::exists(executavel + QStringLiteral(".old")));
    // The hash is not stored after a failed swap, so the same package will be offered again.
    EXPECT_TRUE(Config->GetHashSistema().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("atualizacao"))));
}

TEST_F(AtualizaSistema, PacoteSemExecutavelOuAdulteradoNaoMudaNada)
{
    // The package arrives intact and its hash matches; it is refused only because the executable
    // is not among its entries.
    Publica({{QStringLiteral("leiame.txt"), "sem executavel"}});
    ASSERT_TRUE(api.ExisteAtualizacao());
    EXPECT_FALSE(api.AtualizaSistema());
    EXPECT_EQ(Le(executavel), "versao antiga");

    Publica({{TQuorApi::ExecutavelPacote(), "versao nova"}});
    // Publishes the same bytes again under another hash. ExisteAtualizacao sees only the hash, so
    // it still offers the update, and the mismatch appears when the package is downloaded.
    servidor.Publica(TQuorApi::PacoteSistema(), pacote, TServidorFalso::Sha1("outro pacote"));
    ASSERT_TRUE(api.ExisteAtualizacao());
    EXPECT_FALSE(api.AtualizaSistema());
    EXPECT_EQ(Le(executavel), "versao antiga");
    // No ".old" file means that the swap did not leave the current executable moved aside.
    EXPECT_FALSE(QFileInfo::exists(executavel + QStringLiteral(".old")));
    // A pasta só fica pelo "leiame.txt" do primeiro pacote.
    EXPECT_EQ(Arquivos(QStringLiteral("atualizacao")), QStringList{QStringLiteral("leiame.txt")});
    // Neither refused package may be recorded as installed, or a corrected one with the same hash
    // would not be offered.
    EXPECT_TRUE(Config->GetHashSistema().isEmpty());
}

}  // namespace atualiza_sistema_test
