// Numeração com várias estações ao mesmo tempo: quatro processos num servidor
// Firebird de verdade gravam notas novas juntos; nenhum número se repete e
// nenhum se perde.
//
// O teste pai inicia o servidor, cria o banco e roda este mesmo executável
// quatro vezes só com o teste "Estacao", que lê o banco e a sua parte pelo
// ambiente (sem as variáveis ele não faz nada).
#include "data/QuorCore.h"
#include "issuing/nfe/model.nf.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/ServidorFirebird.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace numeracao_concorrente_test {

namespace {

constexpr int Estacoes = 4;
constexpr int NotasPorEstacao = 250;

const char* const VarBanco = "BALVEX_TESTE_NF_BANCO";
const char* const VarPorta = "BALVEX_TESTE_NF_PORTA";
const char* const VarSenha = "BALVEX_TESTE_NF_SENHA";
const char* const VarQuantas = "BALVEX_TESTE_NF_QUANTAS";

class NumeracaoConcorrente : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// Uma estação: grava as suas notas NFC-e e sai; uma falha fica no código de saída.
TEST_F(NumeracaoConcorrente, Estacao)
{
    const QByteArray banco = qgetenv(VarBanco);
    if (banco.isEmpty()) GTEST_SKIP() << "só roda como estação do teste de numeração";
    TParametrosConexao p;
    p.Tipo = TTipoConexao::tcRedeLinux;
    p.Servidor = QStringLiteral("127.0.0.1");
    p.Porta = qEnvironmentVariableIntValue(VarPorta);
    p.LocalBanco = QString::fromUtf8(banco);
    p.Usuario = QStringLiteral("SYSDBA");
    p.Senha = QString::fromUtf8(qgetenv(VarSenha));
    DefineParametrosConexao(p);
    IniciaConfig();
    Config->LembraNFNumero(65, 1);
    const int quantas = qEnvironmentVariableIntValue(VarQuantas);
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
    Config.reset();
    DefineParametrosConexao(std::nullopt);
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

    std::vector<std::unique_ptr<QProcess>> filhos;
    for (int i = 0; i < Estacoes; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(VarBanco), banco.Caminho());
        env.insert(QString::fromLatin1(VarPorta), QString::number(servidor->Porta()));
        env.insert(QString::fromLatin1(VarSenha), servidor->Senha());
        env.insert(QString::fromLatin1(VarQuantas), QString::number(notas));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        FilhoSemBuscaDeVazamentos(env);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=NumeracaoConcorrente.Estacao")});
        filhos.push_back(std::move(p));
    }
    for (auto& p : filhos) {
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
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
    if (!qgetenv(VarBanco).isEmpty()) GTEST_SKIP();
    QuatroEstacoes(false, NotasPorEstacao);
}

// Sem a linha do contador: as quatro criam o contador na primeira nota, ao
// mesmo tempo; nenhuma sobrescreve nem apaga o que a outra criou (e já
// avançou). A corrida está só no começo, daí várias rodadas curtas, cada uma
// um teste (um processo no ctest, e as rodadas em paralelo).
class NumeracaoConcorrenteRodada : public NumeracaoConcorrente, public testing::WithParamInterface<int> {};

TEST_P(NumeracaoConcorrenteRodada, QuatroEstacoesCriandoOContadorJuntas)
{
    if (!qgetenv(VarBanco).isEmpty()) GTEST_SKIP();
    SCOPED_TRACE(GetParam());
    QuatroEstacoes(true, 20);
}

INSTANTIATE_TEST_SUITE_P(Rodadas, NumeracaoConcorrenteRodada, testing::Values(1, 2, 3));

} // namespace

}  // namespace numeracao_concorrente_test
