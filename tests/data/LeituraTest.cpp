// O objeto de banco que só lê (TQuorDB(SoLeitura)): nenhuma transação
// própria a começar e a encerrar no banco depois da primeira do anexo; vê o
// que outra estação acabou de confirmar; não segura a coleta de lixo; recusa
// a gravação sem gravar nada; a transação guardada sai com a mudança de
// estrutura e com o anexo.
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/ServidorFirebird.h"

#include <ibase.h>

#include <gtest/gtest.h>

namespace leitura_test {

namespace {

enum class TAlvo { Embarcado, Servidor };

// Uma leitura como as das telas: objeto novo, consulta, fim.
int64_t LeUmInteiro(const QString& sql)
{
    TQuorDB db(SoLeitura);
    db.OpenSQL(sql);
    const int64_t v = db.Query.Fields(0).AsInt64();
    db.Conexao.Commit();
    return v;
}

class LeituraSemTransacao : public ::testing::TestWithParam<TAlvo> {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }

    void SetUp() override
    {
        if (TOutraEstacao::EhFilho()) GTEST_SKIP();
        if (GetParam() == TAlvo::Servidor) {
            QString motivo;
            servidor = ServidorFirebirdDosTestes(motivo);
            ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                         << " (rode scripts/install-deps.sh)";
            banco = std::make_unique<TBancoTeste>(*servidor);
        } else {
            banco = std::make_unique<TBancoTeste>();
        }
        banco->Executa(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
        banco->Executa(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (1, 'UM')"));
        LiberaConexoesBanco();
    }
    void TearDown() override
    {
        LiberaConexoesBanco();
        banco.reset();
    }

    int64_t Monitor(const char* coluna) const
    {
        return banco->Inteiro(QStringLiteral("SELECT %1 FROM MON$DATABASE").arg(QLatin1String(coluna)));
    }

    TPastaTemporaria pasta;
    TServidorFirebird* servidor = nullptr;
    std::unique_ptr<TBancoTeste> banco;
};

} // namespace

// Depois da primeira leitura do anexo, as leituras não começam nem encerram
// transação no banco: o contador do servidor não anda, nada é confirmado, e
// cada leitura vê o que outro objeto acabou de confirmar.
TEST_P(LeituraSemTransacao, SoAPrimeiraDoAnexoComecaTransacaoEAsOutrasVeemOQueFoiConfirmado)
{
    EXPECT_EQ(LeUmInteiro(QStringLiteral("SELECT COUNT(*) FROM T")), 1);
    const int64_t proxima = Monitor("MON$NEXT_TRANSACTION");
    const quint64 iniciadas = TransacoesIniciadas();
    const quint64 confirmadas = TransacoesConfirmadas();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(LeUmInteiro(QStringLiteral("SELECT COUNT(*) FROM T")), 1);
    {
        // Desfeita, também não vai ao banco.
        TQuorDB db(SoLeitura);
        db.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM T"));
        db.Conexao.Rollback();
        EXPECT_FALSE(db.Conexao.InTransaction());
    }
    EXPECT_EQ(TransacoesIniciadas() - iniciadas, 0u);
    EXPECT_EQ(TransacoesConfirmadas() - confirmadas, 0u);
    EXPECT_EQ(Monitor("MON$NEXT_TRANSACTION") - proxima, 1) << "só a da conferência de antes";

    // A mesma leitura viva (o mesmo objeto, a mesma transação guardada) vê a
    // linha confirmada por outro depois do começo dela.
    TQuorDB leitura(SoLeitura);
    leitura.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM T"));
    EXPECT_EQ(leitura.Query.Fields(0).AsInteger(), 1);
    {
        TQuorDB grava;
        grava.ExecuteSQL(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (2, 'DOIS')"), true);
    }
    leitura.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM T"));
    EXPECT_EQ(leitura.Query.Fields(0).AsInteger(), 2);
    leitura.Conexao.Commit();
    EXPECT_EQ(LeUmInteiro(QStringLiteral("SELECT COUNT(*) FROM T")), 2);
}

// A gravação numa leitura é recusada pelo banco com o erro de sempre do
// programa e nada fica gravado; a leitura seguinte no mesmo anexo segue
// valendo, sem transação nova.
TEST_P(LeituraSemTransacao, GravacaoNaLeituraFalhaENadaGrava)
{
    EXPECT_EQ(LeUmInteiro(QStringLiteral("SELECT COUNT(*) FROM T")), 1);
    const quint64 iniciadas = TransacoesIniciadas();
    const QStringList gravacoes = {
        QStringLiteral("INSERT INTO T (ID, NOME) VALUES (9, 'NOVE')"),
        QStringLiteral("UPDATE T SET NOME = 'OUTRO' WHERE ID = 1"),
        QStringLiteral("DELETE FROM T"),
        QStringLiteral("SELECT ID FROM T WHERE ID = 1 WITH LOCK"),
    };
    for (const QString& sql : gravacoes) {
        SCOPED_TRACE(sql.toStdString());
        TQuorDB db(SoLeitura);
        db.Query.SetSQL(sql);
        try {
            if (sql.startsWith(QLatin1String("SELECT")))
                db.Query.Open();
            else
                db.Query.ExecSQL();
            ADD_FAILURE() << "a gravação passou";
        } catch (const EBanco& e) {
            EXPECT_TRUE(e.TemCodigo(isc_read_only_trans)) << TextoErro(e).toStdString();
        }
        // O comando direto (o de ExecuteSQL, de estrutura, ou um COMMIT no
        // texto) nem chega ao banco: a mensagem do método, com o motivo.
        try {
            db.ExecuteSQL(sql, true);
            ADD_FAILURE() << "a gravação passou";
        } catch (const std::exception& e) {
            EXPECT_TRUE(TextoErro(e).contains(QStringLiteral("Erro ao executar comando SQL!"))) << TextoErro(e).toStdString();
            EXPECT_TRUE(TextoErro(e).contains(QStringLiteral("só lê o banco"))) << TextoErro(e).toStdString();
        }
    }
    // As tabelas de monitoramento, fotografadas uma vez por transação,
    // sairiam velhas da transação guardada: nem vão ao banco.
    try {
        LeUmInteiro(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS"));
        ADD_FAILURE() << "a leitura das tabelas de monitoramento passou";
    } catch (const EQuor& e) {
        EXPECT_TRUE(TextoErro(e).contains(QStringLiteral("monitoramento"))) << TextoErro(e).toStdString();
    }
    EXPECT_EQ(LeUmInteiro(QStringLiteral("SELECT COUNT(*) FROM T")), 1);
    EXPECT_EQ(TransacoesIniciadas() - iniciadas, 0u);
    EXPECT_EQ(banco->Inteiro(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID = 1 AND NOME = 'UM'")), 1);
}

// A transação guardada não segura a coleta de lixo: com ela no meio de uma
// leitura, a mais antiga ativa e a mais antiga vista pelo banco passam dela
// enquanto outras transações confirmam, e a versão antiga de uma linha
// mudada pode sair na coleta.
TEST_P(LeituraSemTransacao, TransacaoGuardadaNaoSeguraAColetaDeLixo)
{
    TQuorDB leitura(SoLeitura);
    leitura.OpenSQL(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"));
    const int64_t guardada = leitura.Query.Fields(0).AsInt64();
    for (int i = 0; i < 3; ++i) banco->Executa(QStringLiteral("UPDATE T SET NOME = 'V%1' WHERE ID = 1").arg(i));
    // Ainda no meio da mesma leitura.
    leitura.OpenSQL(QStringLiteral("SELECT NOME FROM T WHERE ID = 1"));
    EXPECT_EQ(leitura.Query.Fields(0).AsString(), QStringLiteral("V2"));
    EXPECT_GT(Monitor("MON$OLDEST_ACTIVE"), guardada);
    EXPECT_GT(Monitor("MON$OLDEST_SNAPSHOT"), guardada);
    EXPECT_GT(Monitor("MON$OLDEST_TRANSACTION"), guardada);
    leitura.Conexao.Commit();
}

// Uma mudança de estrutura troca a transação guardada na leitura seguinte;
// o anexo fechado a leva junto (nada fica aberto no servidor).
TEST_P(LeituraSemTransacao, EstruturaTrocaAGuardadaEOAnexoFechadoALeva)
{
    auto atual = [] { return LeUmInteiro(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE")); };
    const int64_t primeira = atual();
    EXPECT_EQ(atual(), primeira);
    EXPECT_EQ(TransacoesDeLeituraGuardadas(), 1);
    const QString viva = QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$TRANSACTION_ID = %1");
    EXPECT_EQ(banco->Inteiro(viva.arg(primeira)), 1);

    LiberaComandosGuardados();
    const quint64 iniciadas = TransacoesIniciadas();
    const int64_t segunda = atual();
    EXPECT_NE(segunda, primeira);
    EXPECT_EQ(TransacoesIniciadas() - iniciadas, 1u);
    EXPECT_EQ(TransacoesDeLeituraGuardadas(), 1);
    EXPECT_EQ(banco->Inteiro(viva.arg(primeira)), 0) << "a de antes saiu";

    LiberaConexoesBanco();
    EXPECT_EQ(TransacoesDeLeituraGuardadas(), 0);
    EXPECT_EQ(banco->Inteiro(viva.arg(segunda)), 0);
}

INSTANTIATE_TEST_SUITE_P(Alvos, LeituraSemTransacao, ::testing::Values(TAlvo::Embarcado, TAlvo::Servidor),
                         [](const ::testing::TestParamInfo<TAlvo>& i) {
                             return i.param == TAlvo::Embarcado ? std::string("Embarcado") : std::string("Servidor");
                         });

class LeituraDeOutraEstacao : public ::testing::Test {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
    TPastaTemporaria pasta;
};

// A outra estação: grava uma linha, confirma e avisa.
TEST_F(LeituraDeOutraEstacao, Filho)
{
    if (!TOutraEstacao::ConectaBancoComoFilho()) GTEST_SKIP() << "só roda como a outra estação";
    ASSERT_TRUE(TOutraEstacao::EsperaPai(QStringLiteral("grava")));
    {
        TQuorDB db;
        db.ExecuteSQL(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (%1, 'DE LA')")
                          .arg(TOutraEstacao::Inteiro("ID")),
                      true);
    }
    TOutraEstacao::AvisaPai(QStringLiteral("gravou"));
    TOutraEstacao::Desconecta();
}

// Duas estações num servidor: a leitura desta, com a transação guardada já
// começada (e no meio de uma leitura), vê a linha que a outra acabou de
// confirmar.
TEST_F(LeituraDeOutraEstacao, VeALinhaQueAOutraAcabouDeConfirmar)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString();
    TBancoTeste banco(*servidor);
    banco.Executa(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
    LiberaConexoesBanco();

    EXPECT_EQ(LeUmInteiro(QStringLiteral("SELECT COUNT(*) FROM T")), 0);
    TQuorDB leitura(SoLeitura);
    leitura.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM T"));
    EXPECT_EQ(leitura.Query.Fields(0).AsInteger(), 0);

    TOutraEstacao outra(*servidor, banco.Parametros().LocalBanco);
    outra.Variavel(QStringLiteral("ID"), 7);
    ASSERT_TRUE(outra.Inicia(QStringLiteral("LeituraDeOutraEstacao.Filho")));
    outra.Avisa(QStringLiteral("grava"));
    ASSERT_TRUE(outra.Espera(QStringLiteral("gravou")));
    QByteArray saida;
    EXPECT_TRUE(outra.Termina(saida)) << saida.toStdString();

    const quint64 iniciadas = TransacoesIniciadas();
    leitura.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID = 7"));
    EXPECT_EQ(leitura.Query.Fields(0).AsInteger(), 1);
    leitura.Conexao.Commit();
    EXPECT_EQ(TransacoesIniciadas() - iniciadas, 0u);
    // E a leitura seguinte, num objeto novo no mesmo anexo.
    leitura.Conexao.Disconnect();
    EXPECT_EQ(LeUmInteiro(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID = 7 AND NOME = 'DE LA'")), 1);
    EXPECT_EQ(TransacoesIniciadas() - iniciadas, 0u);
    LiberaConexoesBanco();
}

} // namespace leitura_test
