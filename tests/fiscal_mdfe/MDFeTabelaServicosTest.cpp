// Tabela de serviços do MDF-e com o arquivo de serviços da instalação: uma
// seção do arquivo com "Usar" vence a da tabela embutida, também a da
// própria autorizadora (que tem endereços); sem "Usar", só as chaves
// trazidas mudam.
#include "fiscal/engine/DoxExcecao.h"
#include "fiscal/mdfe/DoxMDFe.h"
#include "tests/fiscal_mdfe/MDFeApoioTeste.h"

#include <gtest/gtest.h>

namespace md_fe_tabela_servicos_test {

using namespace mdfe;

TEST(MDFeTabelaServicos, ArquivoComUsarRedirecionaAAutorizadora)
{
    TPastaTemporaria pasta;
    TDoxMDFe comp;
    TConfiguracoesMDFe& c = comp.Configuracoes();
    c.Arquivos().SetPathSchemas(mdfe_teste::PastaSchemasMDFe());
    const auto H = TDoxTipoAmbiente::taHomologacao;
    auto url = [&](const char* uf, const char* servico) {
        return comp.LerURLDeParams(QStringLiteral("MDFe"), QString::fromLatin1(uf), H, QString::fromLatin1(servico), 3.0);
    };
    c.Arquivos().SetIniServicos(pasta.Arquivo(QStringLiteral("nao-existe.ini")));
    c.WebServices().LoadParams();
    comp.LerParamsIni(false);
    const QString svrsEvento = url("PR", "RecepcaoEvento");
    ASSERT_TRUE(svrsEvento.contains(QStringLiteral("svrs"))) << svrsEvento.toStdString();

    pasta.Grava(QStringLiteral("servicos.ini"), "[MDFe_SVRS_H]\nUsar=MDFe_TESTE_H\n"
                                                "[MDFe_TESTE_H]\nMDFeStatusServico_3.00=https://teste/status\n"
                                                "[MDFe_SC_H]\nMDFeRecepcao_3.00=https://sc.teste/recepcao\n");
    c.Arquivos().SetIniServicos(pasta.Arquivo(QStringLiteral("servicos.ini")));
    c.WebServices().LoadParams();
    comp.LerParamsIni(false);
    EXPECT_EQ(url("PR", "MDFeStatusServico"), QStringLiteral("https://teste/status"));
    // O destino não tem o serviço: erro, nunca o endereço antigo da SVRS.
    EXPECT_THROW(url("PR", "RecepcaoEvento"), EDoxDFeException);
    EXPECT_EQ(url("SC", "MDFeRecepcao"), QStringLiteral("https://sc.teste/recepcao"));
}

}  // namespace md_fe_tabela_servicos_test
