// Configurações do CT-e: padrões, código do modelo, INI na seção "CTe" e pastas.
#include "fiscal/cte/DoxCTeConfiguracoes.h"
#include "platform/ArquivoIni.h"
#include "tests/support/PastaTemporaria.h"

#include <QDir>
#include <gtest/gtest.h>

namespace configuracoes_c_te_test {

using namespace cte;

// Checks an untouched configuration first, then moves the same object through several models, so
// the code has to follow the current model and not a value kept from construction.
TEST(ConfiguracoesCTe, PadroesECodigoDoModelo)
{
    TConfiguracoesCTe c;
    EXPECT_EQ(c.SessaoIni(), QStringLiteral("CTe"));
    EXPECT_EQ(c.WebServices().ResourceName(), QStringLiteral("DoxCTeServicos"));
    EXPECT_EQ(c.Geral().ModeloDF(), TModeloCTe::moCTe);
    EXPECT_EQ(c.Geral().ModeloDFCodigo(), 57);
    EXPECT_EQ(c.Geral().VersaoDF(), TVersaoCTe::ve400);
    EXPECT_FALSE(c.Arquivos().SalvarEvento());
    EXPECT_FALSE(c.Arquivos().SalvarApenasCTeProcessados());
    EXPECT_TRUE(c.Arquivos().PathCTe().isEmpty());
    // Two models share 57, so the number alone cannot tell moCTe from moCTeSimp. moCTe comes last
    // so that it is reached from another model, not merely seen as the default.
    const std::pair<TModeloCTe, int> casos[] = {
        {TModeloCTe::moCTeSimp, 57}, {TModeloCTe::moGTVe, 64}, {TModeloCTe::moCTeOS, 67}, {TModeloCTe::moCTe, 57}};
    for (const auto& [m, codigo] : casos) {
        c.Geral().SetModeloDF(m);
        EXPECT_EQ(c.Geral().ModeloDFCodigo(), codigo);
    }
}

TEST(ConfiguracoesCTe, IniIdaEVoltaESemChavesNadaMuda)
{
    TConfiguracoesCTe c;
    c.Geral().SetModeloDF(TModeloCTe::moCTeOS);
    c.Geral().SetVersaoDF(TVersaoCTe::ve300);
    c.Arquivos().SetSalvarEvento(true);
    c.Arquivos().SetPathCTe(QStringLiteral("/dados/cte"));
    TArquivoIni ini;
    c.GravarIni(ini);
    // The INI holds 2 for moCTeOS, not its document code 67, so renumbering the stored values
    // would change the meaning of saved files. The fallback of -1 tells a missing key from a
    // stored one.
    EXPECT_EQ(ini.LeInteiro(QStringLiteral("CTe"), QStringLiteral("ModeloDF"), -1), 2);

    TConfiguracoesCTe lida;
    lida.LerIni(ini);
    EXPECT_EQ(lida.Geral().ModeloDF(), TModeloCTe::moCTeOS);
    EXPECT_EQ(lida.Geral().ModeloDFCodigo(), 67);
    EXPECT_EQ(lida.Geral().VersaoDF(), TVersaoCTe::ve300);
    EXPECT_TRUE(lida.Arquivos().SalvarEvento());
    EXPECT_EQ(lida.Arquivos().PathCTe(), QStringLiteral("/dados/cte"));

    // Reads over an object that is already filled. Model 9 is rejected and SalvarEvento has no
    // key, and both keep their current values instead of going back to moCTe and false.
    lida.LerIni(TArquivoIni::DeTexto(QByteArray("[CTe]\nModeloDF=9\n")));
    EXPECT_EQ(lida.Geral().ModeloDF(), TModeloCTe::moCTeOS);
    EXPECT_TRUE(lida.Arquivos().SalvarEvento());
}

TEST(ConfiguracoesCTe, PastasPorModeloEEventoCriada)
{
    TPastaTemporaria pasta;
    TConfiguracoesCTe c;
    c.Arquivos().SetPathCTe(pasta.Caminho());
    c.Arquivos().SetPathEvento(pasta.Arquivo(QStringLiteral("eventos")));
    c.Arquivos().SetAdicionarLiteral(true);
    // The last argument is the model code: 64 puts GTVe in the path, while 99 still returns a path
    // without it.
    const QString gtve = c.Arquivos().GetPathCTe(QDate(2024, 3, 1), QStringLiteral("12345678000195"), QString(), 64);
    const QString outro = c.Arquivos().GetPathCTe(QDate(2024, 3, 1), QStringLiteral("12345678000195"), QString(), 99);
    EXPECT_TRUE(gtve.startsWith(pasta.Caminho()));
    EXPECT_TRUE(gtve.contains(QStringLiteral("GTVe"))) << gtve.toStdString();
    EXPECT_FALSE(outro.contains(QStringLiteral("GTVe"))) << outro.toStdString();
    const QString ev = c.Arquivos().GetPathEvento(TDoxTipoEvento::teCancelamento);
    EXPECT_TRUE(ev.endsWith(QStringLiteral("/Cancelamento"))) << ev.toStdString();
    // The test does not create this folder itself, so asking for the path must also create it.
    EXPECT_TRUE(QDir(ev).exists());
}

}  // namespace configuracoes_c_te_test
