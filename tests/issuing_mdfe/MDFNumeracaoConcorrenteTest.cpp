// Numeração do MDF-e com duas estações ao mesmo tempo: dois processos num
// servidor Firebird de verdade gravam manifestos novos e clones juntos;
// nenhum número se repete e nenhum se perde.
//
// O teste pai inicia o servidor, cria o banco e roda este mesmo executável
// duas vezes só com o teste "Estacao", que lê o banco e a sua parte pelo
// ambiente (sem as variáveis ele não faz nada).
#include "data/QuorCore.h"
#include "issuing/mdfe/model.mdf.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/ServidorFirebird.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int Estacoes = 2;
constexpr int ManifestosPorEstacao = 120;

const char* const VarBanco = "BALVEX_TESTE_MDF_BANCO";
const char* const VarPorta = "BALVEX_TESTE_MDF_PORTA";
const char* const VarSenha = "BALVEX_TESTE_MDF_SENHA";
const char* const VarQuantos = "BALVEX_TESTE_MDF_QUANTOS";
const char* const VarOrigem = "BALVEX_TESTE_MDF_ORIGEM";

class NumeracaoMDFConcorrente : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// Uma estação: grava os seus manifestos (um em cada três é clone do de
// origem) e sai; uma falha fica no código de saída.
TEST_F(NumeracaoMDFConcorrente, Estacao)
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
    Config->LembraNFNumero(58, 1);
    Config->SetNFSerie58(1);
    const int quantos = qEnvironmentVariableIntValue(VarQuantos);
    const int origem = qEnvironmentVariableIntValue(VarOrigem);
    int gravados = 0;
    for (int i = 0; i < quantos; ++i) {
        try {
            if (i % 3 == 2) {
                int novo = 0;
                if (NovoMDFModel()->clona(origem, novo)) ++gravados;
            } else {
                std::shared_ptr<IMDF> m = NovoMDFModel()->novo();
                m->SetSERIE(1);
                if (NovoMDFModel()->Modo(1).MDF(m).salvar()) ++gravados;
            }
        } catch (const EQuor& e) {
            ADD_FAILURE() << e.Mensagem().toStdString();
        }
    }
    Config.reset();
    DefineParametrosConexao(std::nullopt);
    EXPECT_EQ(gravados, quantos);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Duas estações gravando juntas, com o contador ainda sem linha (cada uma o
// cria a partir da memória na primeira gravação). Os números são 1..N sem
// buraco nem repetição e o contador termina no seguinte ao último.
TEST_F(NumeracaoMDFConcorrente, DuasEstacoesNuncaRepetemNumero)
{
    if (!qgetenv(VarBanco).isEmpty()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    banco.Executa(QStringLiteral("DELETE FROM CONFIG WHERE CAMPO = 'NF_NUMERO_58'"));
    // Origem dos clones: série 9 (fora da numeração contada), com filhos.
    banco.Executa(QStringLiteral("INSERT INTO MDFE (ID, MODELO, SERIE, NMDF, SITUACAO) VALUES (1000000, 58, 9, 1, 2)"));
    banco.Executa(QStringLiteral("INSERT INTO MDFE_PERCURSO (ID_MDFE, UFPER) VALUES (1000000, 'MG')"));
    LiberaConexoesBanco();

    std::vector<std::unique_ptr<QProcess>> filhos;
    for (int i = 0; i < Estacoes; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(VarBanco), banco.Caminho());
        env.insert(QString::fromLatin1(VarPorta), QString::number(servidor->Porta()));
        env.insert(QString::fromLatin1(VarSenha), servidor->Senha());
        env.insert(QString::fromLatin1(VarQuantos), QString::number(ManifestosPorEstacao));
        env.insert(QString::fromLatin1(VarOrigem), QStringLiteral("1000000"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        FilhoSemBuscaDeVazamentos(env);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=NumeracaoMDFConcorrente.Estacao")});
        filhos.push_back(std::move(p));
    }
    // Limite generoso só para não pendurar a suíte se uma estação travar.
    for (auto& p : filhos) {
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }

    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT NMDF FROM MDFE WHERE SERIE = 1 ORDER BY NMDF"));
    db.Query.Open();
    std::vector<int> numeros;
    for (; !db.Query.Eof(); db.Query.Next()) numeros.push_back(db.Query.Fields(0).AsInteger());
    ASSERT_EQ(int(numeros.size()), Estacoes * ManifestosPorEstacao);
    for (int i = 0; i < int(numeros.size()); ++i) ASSERT_EQ(numeros[size_t(i)], i + 1) << "número faltando ou repetido";
    QString contador;
    db.getConfig(QStringLiteral("NF_NUMERO_58"), contador);
    EXPECT_EQ(contador, QString::number(Estacoes * ManifestosPorEstacao + 1));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_58'")), 1);
    // Cada clone levou o percurso da origem.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_PERCURSO")),
              1 + Estacoes * (ManifestosPorEstacao / 3));
}

} // namespace
