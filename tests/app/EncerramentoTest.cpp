// Pedidos de encerramento do sistema (SIGTERM, SIGINT): chegam ao laço de
// eventos como o sinal Encerrar, mesmo depois que a biblioteca do Firebird
// abriu o banco (e pôs os tratadores dela); e o programa de verdade, na
// primeira partida numa pasta vazia, sai sozinho e deixa o banco inteiro.
#include "app/QuorSinais.h"
#include "data/QuorDB.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/BancoTeste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

bool EsperaPedidos(const TSinaisEncerramento& s, int quantos)
{
    QElapsedTimer relogio;
    relogio.start();
    while (s.Pedidos() < quantos && relogio.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return s.Pedidos() >= quantos;
}

class Encerramento : public TesteComBanco {};

} // namespace

TEST_F(Encerramento, SinaisChegamAoLacoMesmoComOBancoAberto)
{
    TSinaisEncerramento sinais;
    QList<int> recebidos;
    QObject::connect(&sinais, &TSinaisEncerramento::Encerrar, [&](int s) { recebidos << s; });
    sinais.Instala();
    // O banco aberto carrega a biblioteca do Firebird e os tratadores dela.
    TQuorDB db;
    ASSERT_TRUE(db.OpenSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE")));
    db.Conexao.Commit();
    sinais.Instala();

    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGINT), 0);
    ASSERT_TRUE(EsperaPedidos(sinais, 2));
    EXPECT_EQ(recebidos, (QList<int>{SIGTERM, SIGINT}));
    // O banco segue usável: a saída é ordenada por quem recebe o sinal.
    TQuorDB depois;
    EXPECT_TRUE(depois.OpenSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE")));
    depois.Conexao.Commit();
}

// O programa montado: partida numa pasta vazia, SIGTERM depois da primeira
// partida (o SIGINT segue o mesmo caminho, visto no teste acima), saída comum
// em poucos segundos, Config.ini e um banco com as tabelas e o usuário gerente.
TEST(EncerramentoPrograma, PrimeiraPartidaESinalSaiSozinhoComBancoInteiro)
{
    const QString programa = QCoreApplication::applicationDirPath() + QStringLiteral("/balvex");
    if (!QFileInfo(programa).isExecutable()) GTEST_SKIP() << "programa balvex não montado nesta pasta";
    for (int sinal : {SIGTERM}) {
        SCOPED_TRACE(sinal);
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        const QString copia = pasta.filePath(QStringLiteral("balvex"));
        ASSERT_TRUE(QFile::copy(programa, copia));
        // Partida que não é a primeira do dia (não baixa nada) e serviço num
        // endereço local fechado.
        const qint64 dias = QDate(1899, 12, 30).daysTo(QDate::currentDate());
        QFile ini(pasta.filePath(QStringLiteral("Config.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[DADOS]\r\nApi Endereco=https://127.0.0.1:9\r\nUltima Verificacao Tabelas=" + QByteArray::number(dias) + "\r\n");
        ini.close();

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("BALVEX_AVISA_CARGA"), QStringLiteral("1"));
        FilhoSemBuscaDeVazamentos(env);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(pasta.path());
        p.start(copia, {});
        ASSERT_TRUE(p.waitForStarted(30000));
        QByteArray saida;
        QElapsedTimer relogio;
        relogio.start();
        while (!saida.contains("carregamento terminado") && p.state() == QProcess::Running && relogio.elapsed() < 240000) {
            p.waitForReadyRead(500);
            saida += p.readAllStandardError();
        }
        ASSERT_TRUE(saida.contains("carregamento terminado")) << saida.toStdString();

        ::kill(pid_t(p.processId()), sinal);
        relogio.restart();
        const bool saiu = p.waitForFinished(15000);
        if (!saiu) {
            p.kill();
            p.waitForFinished(5000);
        }
        ASSERT_TRUE(saiu) << "o programa não saiu depois do sinal";
        EXPECT_LT(relogio.elapsed(), 15000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << (saida + p.readAllStandardError()).toStdString();

        EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("Config.ini"))));
        const QString arquivo = pasta.filePath(QStringLiteral("DB.fdb"));
        ASSERT_TRUE(QFileInfo::exists(arquivo));
        TParametrosConexao pc;
        pc.Tipo = TTipoConexao::tcEmbarcado;
        pc.LocalBanco = arquivo;
        {
            TQuorDB db(pc);
            ASSERT_TRUE(db.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE ID = 1")));
            EXPECT_EQ(db.Query.Fields(0).AsInteger(), 1);
            db.Conexao.Commit();
        }
        LiberaConexoesBanco();
    }
}
