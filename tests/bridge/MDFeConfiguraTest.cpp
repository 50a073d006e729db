// Preparo do componente do MDF-e pela ponte: o que difere da NF-e (leiaute
// 3.00, emissão normal sempre, pastas do MDF-e, token do responsável técnico
// do ambiente) e o que é igual (certificado, transporte, UF, ambiente).
#include "tests/bridge/PonteApoio.h"

#include "fiscal/mdfe/DoxMDFe.h"
#include "platform/PastaPrograma.h"

#include <gtest/gtest.h>

namespace md_fe_configura_test {

TEST_F(TestePonte, ConfiguraMDFePorAmbienteComLeiauteTokenEPastas)
{
    GravaCSRT(true, QStringLiteral("PRODUCAOABCDEFGHIJKLMNOPQRSTUVWXYZ01"));
    GravaCSRT(false, QStringLiteral("HOMOLOGACAOABCDEFGHIJKLMNOPQRSTUVWX1"));
    Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/MDFe/PL_MDFe_300"));
    // A contingência da NFC-e não vale para o MDF-e.
    Config->SetNFContingencia(true);
    for (const bool producao : {false, true}) {
        SCOPED_TRACE(producao ? "produção" : "homologação");
        Config->SetNFAmbienteProducao(producao);
        mdfe::TDoxMDFe componente;
        ConfiguraMDFe(componente);
        const mdfe::TConfiguracoesMDFe& c = componente.Configuracoes();
        EXPECT_EQ(c.Geral().VersaoDF(), mdfe::TVersaoMDFe::ve300);
        EXPECT_EQ(c.Geral().FormaEmissao(), TDoxTipoEmissao::teNormal);
        EXPECT_EQ(c.WebServices().Ambiente(), producao ? TDoxTipoAmbiente::taProducao : TDoxTipoAmbiente::taHomologacao);
        EXPECT_EQ(c.RespTec().IdCSRT(), producao ? 1 : 2);
        EXPECT_EQ(c.RespTec().CSRT(), producao ? QStringLiteral("PRODUCAOABCDEFGHIJKLMNOPQRSTUVWXYZ01")
                                               : QStringLiteral("HOMOLOGACAOABCDEFGHIJKLMNOPQRSTUVWX1"));
        EXPECT_EQ(c.WebServices().TimeOut(), 30000);
        EXPECT_EQ(c.WebServices().UF(), QStringLiteral("SP"));
        EXPECT_EQ(c.WebServices().SSLType(), TSSLType::LT_TLSv1_2);
        EXPECT_EQ(c.Geral().SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
        EXPECT_TRUE(c.Arquivos().EmissaoPathMDFe());
        EXPECT_TRUE(c.Arquivos().SalvarEvento());
        EXPECT_EQ(c.Arquivos().PathSchemas(), PastaSchemasMDFe(Config->GetNFLocalSchemas()));
        EXPECT_EQ(c.Arquivos().PathMDFe(), pasta.Arquivo(QStringLiteral("XMLs")));
        EXPECT_EQ(c.Arquivos().PathEvento(), pasta.Arquivo(QStringLiteral("XMLs")));
    }
}

}  // namespace md_fe_configura_test
