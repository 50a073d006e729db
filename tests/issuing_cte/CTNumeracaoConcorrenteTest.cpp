// Numeração do CT-e com várias estações ao mesmo tempo: duas conexões do
// mesmo processo gravando juntas, e processos de verdade num servidor
// Firebird iniciado pelo teste (o teste comum dos documentos, na linha do
// CT-e OS). Nenhum número se repete, nenhum se perde e o contador termina no
// seguinte ao último.
#include "tests/issuing_cte/CTeTeste.h"
#include "tests/support/NumeracaoConcorrente.h"

#include <atomic>
#include <thread>
#include <vector>

namespace ct_numeracao_concorrente_test {

namespace {

// Números dos CT-e do modelo, em ordem.
std::vector<int> Numeros(int modelo)
{
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT NCT FROM CTE WHERE MODELO = :MODELO ORDER BY NCT"));
    db.Query.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
    db.Query.Open();
    std::vector<int> numeros;
    for (; !db.Query.Eof(); db.Query.Next()) numeros.push_back(db.Query.Fields(0).AsInteger());
    return numeros;
}

// Grava `quantos` CT-e novos do modelo; devolve quantos foram gravados.
int GravaVarios(int modelo, int quantos, QStringList& erros)
{
    int gravados = 0;
    for (int i = 0; i < quantos; ++i) {
        std::shared_ptr<ICT> ct;
        NovoCTModel()->preparaNovo(modelo, ct);
        try {
            if (NovoCTModel()->DefinirAcao(1).DefinirCT(ct).salvar()) ++gravados;
        } catch (const EQuor& e) {
            erros << e.Mensagem();
        }
    }
    return gravados;
}

class CTDuasConexoes : public TesteCTe {};

// Duas estações (duas conexões, cada uma com a sua transação) gravando ao
// mesmo tempo: números seguidos, contador dois a mais por par gravado.
TEST_F(CTDuasConexoes, GravandoJuntasTemNumerosSeguidos)
{
    GravaConfig(QStringLiteral("NF_NUMERO_57"), QStringLiteral("100"));
    constexpr int PorEstacao = 20;
    std::atomic<int> prontas{0};
    int gravados[2] = {0, 0};
    QStringList erros[2];
    std::vector<std::thread> estacoes;
    for (int e = 0; e < 2; ++e) {
        estacoes.emplace_back([&, e] {
            // As duas começam juntas (a outra já está de pé ou quase).
            ++prontas;
            while (prontas.load() < 2) std::this_thread::yield();
            gravados[e] = GravaVarios(57, PorEstacao, erros[e]);
        });
    }
    for (auto& t : estacoes) t.join();
    EXPECT_EQ(gravados[0], PorEstacao) << erros[0].join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(gravados[1], PorEstacao) << erros[1].join(QLatin1Char('\n')).toStdString();

    const std::vector<int> numeros = Numeros(57);
    ASSERT_EQ(int(numeros.size()), 2 * PorEstacao);
    for (int i = 0; i < int(numeros.size()); ++i)
        ASSERT_EQ(numeros[size_t(i)], 100 + i) << "número faltando ou repetido";
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QString::number(100 + 2 * PorEstacao));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE_IBSCBS")), 2 * PorEstacao);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Uma estação clona enquanto a outra grava CT-e novos: o clone toma o número
// pelo mesmo contador, sem repetir nem perder nenhum.
TEST_F(CTDuasConexoes, ClonandoEGravandoJuntasTemNumerosSeguidos)
{
    GravaConfig(QStringLiteral("NF_NUMERO_57"), QStringLiteral("200"));
    std::shared_ptr<ICT> ct;
    NovoCTModel()->preparaNovo(57, ct);
    int origem = 0;
    ASSERT_TRUE(NovoCTModel()->DefinirAcao(1).DefinirCT(ct).salvar(origem));
    banco.Executa(QStringLiteral("INSERT INTO CTE_COMP (ID_CTE, XNOME, VCOMP) VALUES (%1, 'FRETE', 10)").arg(origem));

    constexpr int PorEstacao = 15;
    std::atomic<int> prontas{0};
    int gravados[2] = {0, 0};
    QStringList erros[2];
    std::thread clonando([&] {
        ++prontas;
        while (prontas.load() < 2) std::this_thread::yield();
        for (int i = 0; i < PorEstacao; ++i) {
            int novo = 0;
            try {
                if (NovoCTModel()->clona(origem, novo) && novo > 0) ++gravados[0];
            } catch (const EQuor& e) {
                erros[0] << e.Mensagem();
            }
        }
    });
    std::thread gravando([&] {
        ++prontas;
        while (prontas.load() < 2) std::this_thread::yield();
        gravados[1] = GravaVarios(57, PorEstacao, erros[1]);
    });
    clonando.join();
    gravando.join();
    EXPECT_EQ(gravados[0], PorEstacao) << erros[0].join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(gravados[1], PorEstacao) << erros[1].join(QLatin1Char('\n')).toStdString();

    const std::vector<int> numeros = Numeros(57);
    ASSERT_EQ(int(numeros.size()), 1 + 2 * PorEstacao);
    for (int i = 0; i < int(numeros.size()); ++i)
        ASSERT_EQ(numeros[size_t(i)], 200 + i) << "número faltando ou repetido";
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QString::number(201 + 2 * PorEstacao));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE_COMP")), 1 + PorEstacao);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE_IBSCBS")), 1 + 2 * PorEstacao);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Processos de verdade num servidor: três estações gravando CT-e OS.
TTipoNumeracao TipoCTeOS()
{
    TTipoNumeracao tipo;
    tipo.Nome = "CTeOS";
    tipo.Modelo = 67;
    tipo.Estacoes = 3;
    tipo.PorEstacao = 40;
    tipo.SQLNumeros = QStringLiteral("SELECT NCT FROM CTE WHERE MODELO = 67 ORDER BY NCT");
    tipo.ConfiguraEstacao = [] { Config->LembraNFNumero(67, 1); };
    tipo.GravaUm = [](int) {
        std::shared_ptr<ICT> ct;
        NovoCTModel()->preparaNovo(67, ct);
        return NovoCTModel()->DefinirAcao(1).DefinirCT(ct).salvar();
    };
    return tipo;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(CTe, NumeracaoConcorrente, ::testing::Values(TipoCTeOS()), NomeDoTipoNumeracao);

}  // namespace ct_numeracao_concorrente_test
