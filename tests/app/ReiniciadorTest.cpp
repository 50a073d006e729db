// Reinício do programa: marcador na linha de comando, parâmetros repassados,
// espera pelo processo anterior e a camada de processos.
#include "app/libReiniciador.h"
#include "platform/Processos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace reiniciador_test {

namespace {

QString MarcadorDe(int64_t pid)
{
    return QStringLiteral("--velmarde-reinicio=") + QString::number(pid);
}

// Processo "sleep" filho deste teste.
struct TDorminhoco {
    // Blocks until the child runs, for up to 5 s. A failed start only clears ok, so callers assert
    // it before using Pid().
    explicit TDorminhoco(const QString& segundos)
    {
        processo.start(QStringLiteral("sleep"), {segundos});
        ok = processo.waitForStarted(5000);
    }
    // Ends a child that is still sleeping when a test returns early, and waits so that it is also
    // collected.
    ~TDorminhoco()
    {
        if (processo.state() != QProcess::NotRunning) {
            processo.kill();
            processo.waitForFinished(5000);
        }
    }
    // Gives 0 once QProcess has noticed the child's end, so a pid needed after that must be copied
    // beforehand.
    int64_t Pid() const { return processo.processId(); }
    QProcess processo;
    bool ok = false;
};

} // namespace

TEST(Reiniciador, LePidAnterior)
{
    struct Caso {
        QStringList args;
        int esperado;
    };
    // Matching ignores case and the last marker decides, even when it is invalid: 5 then 9 gives
    // 9, but 5 then x gives 0 rather than falling back to 5.
    const Caso casos[] = {
        {{"balvex"}, 0},
        {{"balvex", "--VELMARDE-REINICIO=1234", "--outro"}, 1234},
        {{"balvex", "--Velmarde-Reinicio=77"}, 77},
        {{"balvex", "--velmarde-reinicio=abc"}, 0},
        {{"balvex", "--velmarde-reinicio="}, 0},
        {{"balvex", "--velmarde-reinicio=5", "--velmarde-reinicio=9"}, 9},
        {{"balvex", "--velmarde-reinicio=5", "--velmarde-reinicio=x"}, 0},
        // O próprio executável nunca conta.
        {{"--velmarde-reinicio=5"}, 0},
    };
    for (const Caso& c : casos) {
        TReiniciador r(c.args, nullptr);
        EXPECT_EQ(r.PIDAnterior, c.esperado) << c.args.join(QLatin1Char(' ')).toStdString();
        // The constructor has already filled PIDAnterior; reading again must give the same number.
        EXPECT_EQ(r.LePidAnterior(), c.esperado);
    }
}

TEST(Reiniciador, MontaParametros)
{
    // The expected marker carries this process's pid, not the one received: the next instance has
    // to wait for this process, so 1234 is replaced.
    const QString meu = MarcadorDe(IdProcessoAtual());
    struct Caso {
        QStringList args;
        bool repassar;
        QString esperado;
    };
    // Only the argument with spaces gains quotes; one already quoted is not quoted twice, and x
    // stays bare. With forwarding off, --outro is dropped but the marker remains.
    const Caso casos[] = {
        {{"balvex"}, true, meu},
        {{"balvex", "--VELMARDE-REINICIO=1234", "--outro"}, true, meu + " --outro"},
        {{"balvex", "/pasta com espaço/a.fdb", "\"já entre aspas\"", "x"},
         true,
         meu + " \"/pasta com espaço/a.fdb\" \"já entre aspas\" x"},
        {{"balvex", "--outro"}, false, meu},
    };
    for (const Caso& c : casos) {
        TReiniciador r(c.args, nullptr);
        r.RepassarParametros = c.repassar;
        EXPECT_EQ(r.MontaParametros(), c.esperado) << c.args.join(QLatin1Char(' ')).toStdString();
    }
    // A lista do processo novo leva cada parâmetro inteiro, sem aspas nem o marcador antigo.
    TReiniciador r({"balvex", "--velmarde-reinicio=1", "/pasta com espaço"}, nullptr);
    EXPECT_EQ(r.ListaParametros(), (QStringList{meu, "/pasta com espaço"}));
}

TEST(Reiniciador, ReiniciaIniciaOProgramaETermina)
{
    TReiniciador r({"balvex", "--VELMARDE-REINICIO=1234", "--tela=3"}, nullptr);
    r.Executavel = QStringLiteral("/opt/balvex/balvex");
    QStringList eventos;
    QString programa, pasta;
    QStringList args;
    // A wrong sender is recorded as "antes?", which makes the list comparison below fail.
    r.OnAntesReiniciar = [&](QObject* s) { eventos << (s == &r ? "antes" : "antes?"); };
    r.IniciaPrograma = [&](const QString& p, const QStringList& a, const QString& w) {
        eventos << "inicia";
        programa = p;
        args = a;
        pasta = w;
        return true;
    };
    // Stands in for the real shutdown, which would end the test run itself.
    r.TerminaAplicacao = [&] { eventos << "termina"; };
    EXPECT_TRUE(r.Reinicia());
    EXPECT_EQ(eventos, (QStringList{"antes", "inicia", "termina"}));
    EXPECT_EQ(programa, "/opt/balvex/balvex");
    // The working folder comes from Executavel: /opt/balvex/balvex gives /opt/balvex.
    EXPECT_EQ(pasta, "/opt/balvex");
    EXPECT_EQ(args, (QStringList{MarcadorDe(IdProcessoAtual()), "--tela=3"}));

    // Sem conseguir iniciar: false e a aplicação segue (o evento já rodou).
    eventos.clear();
    r.IniciaPrograma = [&](const QString&, const QStringList&, const QString&) {
        eventos << "inicia";
        return false;
    };
    EXPECT_FALSE(r.Reinicia());
    EXPECT_EQ(eventos, (QStringList{"antes", "inicia"}));

    // Executável que não existe: a camada de processos recusa.
    r.IniciaPrograma = [](const QString& p, const QStringList& a, const QString& w) { return IniciaDesanexado(p, a, w); };
    r.Executavel = QStringLiteral("/nao/existe/balvex");
    eventos.clear();
    EXPECT_FALSE(r.Reinicia());
    // This launcher records nothing, so "antes" stands alone; a "termina" here would mean closing
    // with no successor running.
    EXPECT_EQ(eventos, (QStringList{"antes"}));
}

TEST(Processos, EsperaTempoEsgotadoTerminoEIdsInvalidos)
{
    EXPECT_EQ(EsperaProcesso(0, 10), TEsperaProcesso::NaoAberto);
    EXPECT_EQ(EsperaProcesso(-1, 10), TEsperaProcesso::NaoAberto);
    EXPECT_FALSE(ProcessoExiste(-1));
    // POSIX kill reads 0 as the caller's whole process group, which would include this test.
    EXPECT_FALSE(TerminaProcesso(0));
    EXPECT_TRUE(ProcessoExiste(IdProcessoAtual()));

    TDorminhoco longo(QStringLiteral("30"));
    ASSERT_TRUE(longo.ok);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(EsperaProcesso(longo.Pid(), 300), TEsperaProcesso::TempoEsgotado);
    // The lower bound leaves 50 ms of timer slack under the 300 ms limit; the upper one shows that
    // the 30 s sleep was not waited out.
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_LT(t.elapsed(), 5000);

    TDorminhoco curto(QStringLiteral("0.3"));
    ASSERT_TRUE(curto.ok);
    t.restart();
    EXPECT_EQ(EsperaProcesso(curto.Pid(), 10000), TEsperaProcesso::Terminou);
    // The child sleeps 0.3 s, so returning within 5 s shows the wait ends with the process and not
    // at its 10 s limit.
    EXPECT_LT(t.elapsed(), 5000);
    // Terminado (ainda não recolhido pelo pai): não existe mais.
    EXPECT_FALSE(ProcessoExiste(curto.Pid()));
}

TEST(Reiniciador, EsperaComLimiteEFechamentoForcado)
{
    TDorminhoco velho(QStringLiteral("30"));
    ASSERT_TRUE(velho.ok);
    // The record that the wait took place is static and shared by the tests in this process; left
    // set, it would make Loaded() skip the wait measured here.
    TReiniciador::EsqueceEspera();
    TReiniciador r({"balvex", MarcadorDe(velho.Pid())}, nullptr);
    r.TempoEspera = 300;
    QElapsedTimer t;
    t.start();
    r.Loaded();
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(TReiniciador::EsperaFeita());
    EXPECT_TRUE(ProcessoExiste(velho.Pid())) << "sem ForcarFechamento o processo antigo fica";

    // A espera acontece uma vez por processo.
    TReiniciador outro({"balvex", MarcadorDe(velho.Pid())}, nullptr);
    outro.TempoEspera = 5000;
    t.restart();
    outro.AguardaAnterior();
    // With a 5 s limit and the old process still alive, returning within 200 ms can only mean the
    // wait was skipped.
    EXPECT_LT(t.elapsed(), 200);

    // Without this reset the forced case would also be skipped and the old process would survive.
    TReiniciador::EsqueceEspera();
    TReiniciador forca({"balvex", MarcadorDe(velho.Pid())}, nullptr);
    forca.TempoEspera = 200;
    forca.ForcarFechamento = true;
    forca.AguardaAnterior();
    // The sleep had most of its 30 s left, so its absence after a 200 ms limit comes from the
    // forced close.
    EXPECT_FALSE(ProcessoExiste(velho.Pid()));
    TReiniciador::EsqueceEspera();
}

// Roda só como filho do teste abaixo: espera o processo do marcador e grava
// quando terminou de esperar.
TEST(ReiniciadorFilho, EsperaOAnterior)
{
    const QString saida = QProcessEnvironment::systemEnvironment().value(QStringLiteral("BALVEX_TESTE_FILHO"));
    if (saida.isEmpty()) GTEST_SKIP() << "só como processo filho";
    TReiniciador::EsqueceEspera();
    // Built without a list, it takes the marker from the real command line, a path the other tests
    // bypass.
    TReiniciador r;
    r.TempoEspera = 20000;
    r.Loaded();
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(r.PIDAnterior) + ' ' + QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
}

TEST(Reiniciador, NovaInstanciaEsperaOProcessoAnterior)
{
    QTemporaryDir dir;
    const QString saida = dir.filePath(QStringLiteral("filho.txt"));
    TDorminhoco velho(QStringLiteral("1.5"));
    ASSERT_TRUE(velho.ok);
    // Copied now because Pid() gives 0 after the waitForFinished below.
    const int64_t pidVelho = velho.Pid();

    QProcess filho;
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QStringLiteral("BALVEX_TESTE_FILHO"), saida);
    amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    filho.setProcessEnvironment(amb);
    // Runs this same test binary, filtered to the single child test, with the marker as an extra
    // argument.
    filho.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ReiniciadorFilho.EsperaOAnterior"), MarcadorDe(pidVelho)});
    ASSERT_TRUE(filho.waitForStarted(5000));
    ASSERT_TRUE(velho.processo.waitForFinished(10000));
    const qint64 fimVelho = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(filho.waitForFinished(25000)) << "o filho não terminou";
    EXPECT_EQ(filho.exitCode(), 0) << filho.readAllStandardOutput().toStdString();

    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "o filho não gravou a saída";
    const QList<QByteArray> partes = f.readAll().split(' ');
    ASSERT_EQ(partes.size(), 2);
    EXPECT_EQ(partes[0].toLongLong(), pidVelho);
    const qint64 fimEspera = partes[1].toLongLong();
    // O filho seguiu depois que o processo antigo acabou, e bem antes dos 20 s.
    EXPECT_GE(fimEspera, fimVelho - 500);
    EXPECT_LT(fimEspera, fimVelho + 10000);
}

}  // namespace reiniciador_test
