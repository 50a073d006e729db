// Numeração do MDF-e com duas estações ao mesmo tempo: dois processos num
// servidor Firebird de verdade gravam manifestos novos e clones juntos (o
// teste comum dos documentos, na linha do MDF-e); nenhum número se repete e
// nenhum se perde.
#include "issuing/mdfe/model.mdf.h"
#include "tests/support/NumeracaoConcorrente.h"

namespace mdf_numeracao_concorrente_test {

namespace {

// Origem dos clones: série 9 (fora da numeração contada), com filhos.
constexpr int Origem = 1000000;

// Um em cada três manifestos é clone do de origem.
TTipoNumeracao TipoMDFe()
{
    TTipoNumeracao tipo;
    tipo.Nome = "MDFe";
    tipo.Modelo = 58;
    tipo.Estacoes = 2;
    tipo.PorEstacao = 120;
    tipo.SQLNumeros = QStringLiteral("SELECT NMDF FROM MDFE WHERE SERIE = 1 ORDER BY NMDF");
    tipo.Prepara = [](TBancoTeste& banco) {
        banco.Executa(QStringLiteral("INSERT INTO MDFE (ID, MODELO, SERIE, NMDF, SITUACAO) VALUES (%1, 58, 9, 1, 2)")
                          .arg(Origem));
        banco.Executa(QStringLiteral("INSERT INTO MDFE_PERCURSO (ID_MDFE, UFPER) VALUES (%1, 'MG')").arg(Origem));
    };
    tipo.ConfiguraEstacao = [] {
        Config->LembraNFNumero(58, 1);
        Config->SetNFSerie58(1);
    };
    tipo.GravaUm = [](int i) {
        if (i % 3 == 2) {
            int novo = 0;
            return NovoMDFModel()->clona(Origem, novo);
        }
        std::shared_ptr<IMDF> m = NovoMDFModel()->novo();
        m->SetSERIE(1);
        return NovoMDFModel()->Modo(1).MDF(m).salvar();
    };
    // Cada clone levou o percurso da origem.
    tipo.ConfereFim = [](TBancoTeste& banco, const TTipoNumeracao& t) {
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_PERCURSO")),
                  1 + t.Estacoes * (t.PorEstacao / 3));
    };
    return tipo;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(MDFe, NumeracaoConcorrente, ::testing::Values(TipoMDFe()), NomeDoTipoNumeracao);

}  // namespace mdf_numeracao_concorrente_test
