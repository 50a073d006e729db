// Numeração com várias estações ao mesmo tempo: quatro processos num servidor
// Firebird de verdade gravam notas novas juntos; nenhum número se repete e
// nenhum se perde.
//
// O teste pai inicia o servidor, cria o banco e roda este mesmo executável
// quatro vezes só com o teste "Estacao" (TOutraEstacao), que lê a sua parte
// pelo ambiente (fora de um filho ele não faz nada).
#include "data/QuorCore.h"
#include "issuing/nfe/model.nf.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace numeracao_concorrente_test {

namespace {

constexpr int Estacoes = 4;
constexpr int NotasPorEstacao = 250;

class NumeracaoConcorrente : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// Uma estação: grava as suas notas NFC-e e sai; uma falha fica no código de saída.
TEST_F(NumeracaoConcorrente, Estacao)
{
    if (!TOutraEstacao::ConectaComoFilho()) GTEST_SKIP() << "só roda como estação do teste de numeração";
    Config->LembraNFNumero(65, 1);
    const int quantas = TOutraEstacao::Inteiro("QUANTAS");
    int gravadas = 0;
    for (int i = 0; i < quantas; ++i) {
        std::shared_ptr<INF> nf;
        NovoNFModel()->novaNF(65, nf);
        nf->SetSERIE(QStringLiteral("1"));
        try {
            if (NovoNFModel()->DefinirAcao(1).DefinirNF(nf).salvar()) ++gravadas;
        } catch (const EQuor& e) {
            ADD_FAILURE() << e.Mensagem().toStdString();
        }
    }
    TOutraEstacao::Desconecta();
    EXPECT_EQ(gravadas, quantas);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Quatro estações gravando juntas `notas` notas cada uma; o contador começa
// em 1 ou (semContador) não existe: cada estação o cria a partir da memória
// (1) na primeira nota. Nenhum número se repete nem falta, o contador termina
// no seguinte ao último e fica uma linha só dele.
void QuatroEstacoes(bool semContador, int notas)
{
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    if (semContador) banco.Executa(QStringLiteral("DELETE FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'"));
    else banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '1') MATCHING (CAMPO)"));
    LiberaConexoesBanco();

    std::vector<std::unique_ptr<TOutraEstacao>> filhos;
    for (int i = 0; i < Estacoes; ++i) {
        filhos.push_back(std::make_unique<TOutraEstacao>(*servidor, banco.Parametros().LocalBanco));
        filhos.back()->Variavel(QStringLiteral("QUANTAS"), notas);
        ASSERT_TRUE(filhos.back()->Inicia(QStringLiteral("NumeracaoConcorrente.Estacao")));
    }
    for (auto& p : filhos) {
        QByteArray saida;
        EXPECT_TRUE(p->Termina(saida, 300000)) << saida.toStdString();
    }

    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT NNF FROM NF WHERE MODELO = 65 ORDER BY NNF"));
    db.Query.Open();
    std::vector<int> numeros;
    for (; !db.Query.Eof(); db.Query.Next()) numeros.push_back(db.Query.Fields(0).AsInteger());
    ASSERT_EQ(int(numeros.size()), Estacoes * notas);
    // Todo número que o contador deu está numa nota (usado, ou inutilizado,
    // que guarda o número) uma vez só.
    QString contador;
    db.getConfig(QStringLiteral("NF_NUMERO_65"), contador);
    std::multiset<int> usados(numeros.begin(), numeros.end());
    for (int n = 1; n < contador.toInt(); ++n) ASSERT_EQ(usados.count(n), 1u) << "número " << n << " sem uso ou repetido";
    EXPECT_EQ(contador, QString::number(Estacoes * notas + 1));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'")), 1);
}

TEST_F(NumeracaoConcorrente, QuatroEstacoesNuncaRepetemNumero)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QuatroEstacoes(false, NotasPorEstacao);
}

// Sem a linha do contador: as quatro criam o contador na primeira nota, ao
// mesmo tempo; nenhuma sobrescreve nem apaga o que a outra criou (e já
// avançou). A corrida está só no começo, daí várias rodadas curtas, cada uma
// um teste (um processo no ctest, e as rodadas em paralelo).
class NumeracaoConcorrenteRodada : public NumeracaoConcorrente, public testing::WithParamInterface<int> {};

TEST_P(NumeracaoConcorrenteRodada, QuatroEstacoesCriandoOContadorJuntas)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    SCOPED_TRACE(GetParam());
    QuatroEstacoes(true, 20);
}

INSTANTIATE_TEST_SUITE_P(Rodadas, NumeracaoConcorrenteRodada, testing::Values(1, 2, 3));

} // namespace

}  // namespace numeracao_concorrente_test
