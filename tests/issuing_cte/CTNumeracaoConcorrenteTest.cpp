// Numeração do CT-e com várias estações ao mesmo tempo: duas conexões do
// mesmo processo gravando juntas, e processos de verdade num servidor
// Firebird iniciado pelo teste. Nenhum número se repete, nenhum se perde e o
// contador termina no seguinte ao último.
//
// O teste pai inicia o servidor, cria o banco e roda este mesmo executável
// algumas vezes só com o teste "Estacao", que lê o banco e a sua parte pelo
// ambiente (sem as variáveis ele não faz nada).
#include "tests/issuing_cte/CTeTeste.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/ServidorFirebird.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const char* const VarBanco = "BALVEX_TESTE_CTE_BANCO";
const char* const VarPorta = "BALVEX_TESTE_CTE_PORTA";
const char* const VarSenha = "BALVEX_TESTE_CTE_SENHA";
const char* const VarQuantos = "BALVEX_TESTE_CTE_QUANTOS";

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

// Estações em processos: sem banco próprio (cada teste aponta o seu).
class CTNumeracaoConcorrente : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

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

// Uma estação: grava os seus CT-e OS e sai; uma falha fica no código de saída.
TEST_F(CTNumeracaoConcorrente, Estacao)
{
    const QByteArray caminho = qgetenv(VarBanco);
    if (caminho.isEmpty()) GTEST_SKIP() << "só roda como estação do teste de numeração";
    TParametrosConexao p;
    p.Tipo = TTipoConexao::tcRedeLinux;
    p.Servidor = QStringLiteral("127.0.0.1");
    p.Porta = qEnvironmentVariableIntValue(VarPorta);
    p.LocalBanco = QString::fromUtf8(caminho);
    p.Usuario = QStringLiteral("SYSDBA");
    p.Senha = QString::fromUtf8(qgetenv(VarSenha));
    DefineParametrosConexao(p);
    IniciaConfig();
    Config->LembraNFNumero(67, 1);
    const int quantos = qEnvironmentVariableIntValue(VarQuantos);
    QStringList erros;
    const int gravados = GravaVarios(67, quantos, erros);
    Config.reset();
    DefineParametrosConexao(std::nullopt);
    EXPECT_EQ(gravados, quantos) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Processos de verdade num servidor, sem a linha do contador: cada um a cria
// a partir da memória (1) no primeiro CT-e, ao mesmo tempo que os outros.
TEST_F(CTNumeracaoConcorrente, ProcessosNumServidorNuncaRepetemNumero)
{
    if (!qgetenv(VarBanco).isEmpty()) GTEST_SKIP();
    constexpr int Estacoes = 3;
    constexpr int PorEstacao = 40;
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste doServidor(*servidor, true);
    doServidor.Executa(QStringLiteral("DELETE FROM CONFIG WHERE CAMPO = 'NF_NUMERO_67'"));
    LiberaConexoesBanco();

    std::vector<std::unique_ptr<QProcess>> filhos;
    for (int i = 0; i < Estacoes; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(VarBanco), doServidor.Caminho());
        env.insert(QString::fromLatin1(VarPorta), QString::number(servidor->Porta()));
        env.insert(QString::fromLatin1(VarSenha), servidor->Senha());
        env.insert(QString::fromLatin1(VarQuantos), QString::number(PorEstacao));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        FilhoSemBuscaDeVazamentos(env);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=CTNumeracaoConcorrente.Estacao")});
        filhos.push_back(std::move(p));
    }
    // Limite largo só para o teste não ficar parado se um filho travar.
    for (auto& p : filhos) {
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }

    const std::vector<int> numeros = Numeros(67);
    ASSERT_EQ(int(numeros.size()), Estacoes * PorEstacao);
    for (int i = 0; i < int(numeros.size()); ++i) ASSERT_EQ(numeros[size_t(i)], i + 1) << "número faltando ou repetido";
    EXPECT_EQ(
        doServidor.Inteiro(QStringLiteral("SELECT CAST(VALOR AS INTEGER) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_67'")),
        Estacoes * PorEstacao + 1);
    EXPECT_EQ(doServidor.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_67'")), 1);
}

} // namespace
