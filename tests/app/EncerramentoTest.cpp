// Pedidos de encerramento do sistema (SIGTERM, SIGINT, SIGHUP): chegam ao laço de
// eventos como o sinal Encerrar, mesmo depois que a biblioteca do Firebird
// abriu o banco (e pôs os tratadores dela); e o programa de verdade, na
// primeira partida numa pasta vazia, sai sozinho e deixa o banco inteiro.
#include "app/QuorSinais.h"
#include "data/QuorDB.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/BancoTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QPair>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace encerramento_test {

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

    // O terminal ou a sessão que fechou (SIGHUP) é um pedido como os outros.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGINT), 0);
    ASSERT_EQ(std::raise(SIGHUP), 0);
    ASSERT_TRUE(EsperaPedidos(sinais, 3));
    EXPECT_EQ(recebidos, (QList<int>{SIGTERM, SIGINT, SIGHUP}));
    // O banco segue usável: a saída é ordenada por quem recebe o sinal.
    TQuorDB depois;
    EXPECT_TRUE(depois.OpenSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE")));
    depois.Conexao.Commit();
}

namespace {

// O programa montado numa pasta vazia: cópia do executável e um Config.ini de
// partida que não é a primeira do dia (não baixa nada), com o serviço num
// endereço local fechado.
class ProgramaNaPasta {
public:
    bool Prepara()
    {
        const QString programa = QCoreApplication::applicationDirPath() + QStringLiteral("/balvex");
        if (!QFileInfo(programa).isExecutable() || !pasta.isValid()) return false;
        copia = pasta.filePath(QStringLiteral("balvex"));
        if (!QFile::copy(programa, copia)) return false;
        const qint64 dias = QDate(1899, 12, 30).daysTo(QDate::currentDate());
        QFile ini(pasta.filePath(QStringLiteral("Config.ini")));
        if (!ini.open(QIODevice::WriteOnly)) return false;
        ini.write("[DADOS]\r\nApi Endereco=https://127.0.0.1:9\r\nUltima Verificacao Tabelas=" + QByteArray::number(dias) +
                  "\r\n");
        return true;
    }
    void Inicia(const QList<QPair<QString, QString>>& variaveis = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("BALVEX_AVISA_CARGA"), QStringLiteral("1"));
        // As travas do Firebird na pasta do programa, como numa instalação.
        env.remove(QStringLiteral("FIREBIRD_LOCK"));
        for (const auto& v : variaveis) env.insert(v.first, v.second);
        FilhoSemBuscaDeVazamentos(env);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(pasta.path());
        MorreComOTeste(p);
        saida.clear();
        p.start(copia, {});
    }
    // Espera (com limite) até a saída de erro trazer o texto ou o processo acabar.
    bool EsperaTexto(const QByteArray& texto, int limiteMs)
    {
        QElapsedTimer relogio;
        relogio.start();
        while (!saida.contains(texto) && p.state() == QProcess::Running && relogio.elapsed() < limiteMs) {
            p.waitForReadyRead(500);
            saida += p.readAllStandardError();
        }
        return saida.contains(texto);
    }
    // Manda o sinal e espera a saída: false quando não saiu no prazo (e mata o processo).
    bool SinalESaida(int sinal, int limiteMs, qint64& decorrido)
    {
        ::kill(pid_t(p.processId()), sinal);
        QElapsedTimer relogio;
        relogio.start();
        const bool saiu = p.waitForFinished(limiteMs);
        decorrido = relogio.elapsed();
        if (!saiu) {
            p.kill();
            p.waitForFinished(5000);
        }
        saida += p.readAllStandardError();
        return saiu;
    }
    // Quantos usuários com ID 1 o banco da pasta tem.
    int UsuariosGerente()
    {
        TParametrosConexao pc;
        pc.Tipo = TTipoConexao::tcEmbarcado;
        pc.LocalBanco = pasta.filePath(QStringLiteral("DB.fdb"));
        int n = -1;
        {
            TQuorDB db(pc);
            if (db.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE ID = 1"))) n = db.Query.Fields(0).AsInteger();
            db.Conexao.Commit();
        }
        LiberaConexoesBanco();
        return n;
    }

    QTemporaryDir pasta;
    QString copia;
    QProcess p;
    QByteArray saida;
};

} // namespace

// O programa montado: partida numa pasta vazia, SIGTERM depois da primeira
// partida (o SIGINT segue o mesmo caminho, visto no teste acima), saída comum
// em poucos segundos, Config.ini e um banco com as tabelas e o usuário gerente.
TEST(EncerramentoPrograma, PrimeiraPartidaESinalSaiSozinhoComBancoInteiro)
{
    ProgramaNaPasta prog;
    ASSERT_TRUE(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/balvex")).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    ASSERT_TRUE(prog.Prepara());
    prog.Inicia();
    ASSERT_TRUE(prog.p.waitForStarted(30000));
    // A primeira partida cria o banco e carrega as tabelas: pode demorar numa
    // montagem de depuração numa máquina ocupada.
    ASSERT_TRUE(prog.EsperaTexto("carregamento terminado", 240000)) << prog.saida.toStdString();

    qint64 decorrido = 0;
    // O prazo final do programa (20 s) sai com 3: o status 0 abaixo já diz
    // que ele saiu sozinho; o limite daqui só cobre uma máquina carregada.
    ASSERT_TRUE(prog.SinalESaida(SIGTERM, 60000, decorrido)) << "o programa não saiu depois do sinal";
    EXPECT_EQ(prog.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(prog.p.exitCode(), 0) << prog.saida.toStdString();

    EXPECT_TRUE(QFileInfo::exists(prog.pasta.filePath(QStringLiteral("Config.ini"))));
    ASSERT_TRUE(QFileInfo::exists(prog.pasta.filePath(QStringLiteral("DB.fdb"))));
    EXPECT_EQ(prog.UsuariosGerente(), 1);
}

// SIGTERM no meio da primeira partida (o banco acabou de ser criado e a
// estrutura e as tabelas ainda vêm): o programa para no passo seguinte, sai
// por conta própria com status 0 (não pelo prazo final, que sai com 3) e sem
// mensagem de erro esperando alguém; a partida seguinte completa o banco.
TEST(EncerramentoPrograma, SinalNoMeioDaPrimeiraPartidaSaiLogoEAProximaCompleta)
{
    ProgramaNaPasta prog;
    ASSERT_TRUE(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/balvex")).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    ASSERT_TRUE(prog.Prepara());
    prog.Inicia();
    ASSERT_TRUE(prog.p.waitForStarted(30000));
    // O sinal vem quando o arquivo do banco aparece (a criação vai longe antes
    // de as tabelas de referência serem carregadas).
    const QString banco = prog.pasta.filePath(QStringLiteral("DB.fdb"));
    QElapsedTimer relogio;
    relogio.start();
    while (!QFileInfo::exists(banco) && prog.p.state() == QProcess::Running && relogio.elapsed() < 240000)
        prog.p.waitForFinished(20);
    ASSERT_TRUE(QFileInfo::exists(banco)) << "o banco não foi criado";
    ASSERT_EQ(prog.p.state(), QProcess::Running);

    qint64 decorrido = 0;
    ASSERT_TRUE(prog.SinalESaida(SIGTERM, 60000, decorrido)) << "o programa não saiu depois do sinal";
    EXPECT_EQ(prog.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(prog.p.exitCode(), 0) << "saiu pelo prazo final? " << prog.saida.toStdString();

    // A partida seguinte vai até o fim e deixa o usuário gerente no banco.
    prog.Inicia();
    ASSERT_TRUE(prog.p.waitForStarted(30000));
    ASSERT_TRUE(prog.EsperaTexto("carregamento terminado", 240000)) << prog.saida.toStdString();
    ASSERT_TRUE(prog.SinalESaida(SIGTERM, 60000, decorrido));
    EXPECT_EQ(prog.p.exitCode(), 0) << prog.saida.toStdString();
    EXPECT_EQ(prog.UsuariosGerente(), 1);
}

// O sinal em vários pontos da primeira partida (logo que o banco aparece,
// durante a criação da estrutura, durante a carga das tabelas), uma e duas
// vezes: o programa nunca cai (nada de falha de segmentação nem de saída pelo
// prazo final); sai sozinho com status 0.
TEST(EncerramentoPrograma, SinalEmVariosPontosDaPrimeiraPartidaNuncaDerruba)
{
    ASSERT_TRUE(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/balvex")).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    // Milissegundos depois de o arquivo do banco aparecer; o segundo sinal vem
    // logo depois do primeiro.
    const struct {
        int atrasoMs;
        bool dois;
    } pontos[] = {{0, false}, {120, true}, {450, false}, {1100, true}, {1800, false}, {2600, true}, {3500, false},
                  {4500, true}, {6000, false}, {8000, true}};
    // Cada rodada é uma partida nova numa pasta vazia; numa máquina ocupada o
    // teste para de começar rodadas depois deste tempo (e não conta as que não fez).
    constexpr qint64 OrcamentoMs = 40000;
    QElapsedTimer total;
    total.start();
    int feitas = 0;
    for (const auto& ponto : pontos) {
        if (feitas >= 2 && total.elapsed() > OrcamentoMs) break;
        SCOPED_TRACE(ponto.atrasoMs);
        ProgramaNaPasta prog;
        ASSERT_TRUE(prog.Prepara());
        prog.Inicia();
        ASSERT_TRUE(prog.p.waitForStarted(30000));
        const QString banco = prog.pasta.filePath(QStringLiteral("DB.fdb"));
        QElapsedTimer relogio;
        relogio.start();
        while (!QFileInfo::exists(banco) && prog.p.state() == QProcess::Running && relogio.elapsed() < 240000)
            prog.p.waitForFinished(5);
        ASSERT_TRUE(QFileInfo::exists(banco)) << "o banco não foi criado";
        if (ponto.atrasoMs > 0) prog.p.waitForFinished(ponto.atrasoMs); // o ponto da partida em que o sinal chega
        if (prog.p.state() == QProcess::Running && ponto.dois) ::kill(pid_t(prog.p.processId()), SIGTERM);
        qint64 decorrido = 0;
        if (prog.p.state() == QProcess::Running) {
            ASSERT_TRUE(prog.SinalESaida(SIGTERM, 60000, decorrido)) << "o programa não saiu depois do sinal";
        }
        EXPECT_EQ(prog.p.exitStatus(), QProcess::NormalExit) << "o programa caiu: " << prog.saida.toStdString();
        EXPECT_EQ(prog.p.exitCode(), 0) << "saiu pelo prazo final ou com erro: " << prog.saida.toStdString();
        ++feitas;
    }
    EXPECT_GE(feitas, 2);
}

// Depois do primeiro pedido, outros seguidos (SIGTERM e SIGINT alternados) até
// o processo acabar: chegam em todos os momentos da saída, também depois do
// fim da janela e durante o fim da biblioteca do Firebird. Nenhum derruba o
// programa (falha de segmentação, morte pelo sinal) nem começa outro fim: ele
// sai sozinho com status 0, em algumas partidas seguidas do mesmo banco.
TEST(EncerramentoPrograma, PedidosSeguidosDuranteASaidaNaoDerrubam)
{
    ProgramaNaPasta prog;
    ASSERT_TRUE(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/balvex")).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    ASSERT_TRUE(prog.Prepara());
    for (int partida = 1; partida <= 3; ++partida) {
        SCOPED_TRACE(partida);
        prog.Inicia();
        ASSERT_TRUE(prog.p.waitForStarted(30000));
        ASSERT_TRUE(prog.EsperaTexto("carregamento terminado", 240000)) << prog.saida.toStdString();
        const pid_t pid = pid_t(prog.p.processId());
        ::kill(pid, SIGTERM);
        // Enquanto o QProcess não recolheu o filho, o número do processo é
        // dele (um processo que acabou e ainda não foi recolhido só ignora o sinal).
        QElapsedTimer relogio;
        relogio.start();
        int enviados = 1;
        while (prog.p.state() == QProcess::Running && relogio.elapsed() < 60000) {
            ::kill(pid, enviados % 2 ? SIGINT : SIGTERM);
            ++enviados;
            prog.p.waitForFinished(2);
        }
        if (prog.p.state() == QProcess::Running) {
            prog.p.kill();
            prog.p.waitForFinished(5000);
            FAIL() << "o programa não saiu depois dos pedidos";
        }
        prog.saida += prog.p.readAllStandardError();
        EXPECT_EQ(prog.p.exitStatus(), QProcess::NormalExit) << "o programa caiu: " << prog.saida.toStdString();
        EXPECT_EQ(prog.p.exitCode(), 0) << "saiu pelo prazo final ou com erro: " << prog.saida.toStdString();
        EXPECT_GT(enviados, 1);
    }
    EXPECT_EQ(prog.UsuariosGerente(), 1);
}

namespace {

// Sem login o programa não faz o backup da saída; quem o dispara no fim da
// carga, sem usuário, é a variável BALVEX_SAIDA_COM_BACKUP, que só a montagem
// de desenvolvimento atende.
[[maybe_unused]] const char* const SemSaidaComBackup =
    "o backup da saída sem login só existe na montagem de desenvolvimento (BALVEX_SAIDA_COM_BACKUP)";

// Tudo o que uma pasta tem (arquivos e pastas, ocultos também), com o conteúdo.
QMap<QString, QByteArray> ConteudoDe(const QString& caminho)
{
    QMap<QString, QByteArray> r;
    for (const QFileInfo& fi : QDir(caminho).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile f(fi.absoluteFilePath());
        r[fi.fileName()] = fi.isDir() ? QByteArray("<pasta>") : (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return r;
}

} // namespace

// O sistema fecha o programa (desligamento: SIGTERM; o terminal ou a sessão
// que fechou: SIGHUP) enquanto o backup da saída grava. O programa para o
// backup e sai sozinho, com status 0 (não pelo prazo final, que sai com 3,
// nem pelo sinal): na pasta de backup ficam as sete cópias de antes, iguais,
// e nada mais (nem uma cópia pela metade com nome de backup, nem o arquivo
// provisório, nem a restauração de teste), e na pasta temporária do sistema
// não fica cópia do banco.
TEST(EncerramentoPrograma, SinalDuranteOBackupDaSaidaNaoDeixaCopiaPelaMetadeNemApagaAsBoas)
{
#ifdef NDEBUG
    GTEST_SKIP() << SemSaidaComBackup;
#endif
    ProgramaNaPasta prog;
    ASSERT_TRUE(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/balvex")).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    ASSERT_TRUE(prog.Prepara());
    const QString bkp = prog.pasta.filePath(QStringLiteral("bkp"));
    const QString temporaria = prog.pasta.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(bkp) && QDir().mkpath(temporaria));
    QMap<QString, QByteArray> copias;
    for (int dia = 1; dia <= 7; ++dia) {
        const QString nome = QStringLiteral("2025.01.0%1_10.00.00.fbk").arg(dia);
        copias[nome] = "copia boa " + QByteArray::number(dia);
        QFile f(bkp + QLatin1Char('/') + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(copias[nome]);
    }

    // A primeira partida cria o banco; a segunda já o acha pronto.
    for (int sinal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sinal == SIGTERM ? "SIGTERM" : "SIGHUP");
        prog.Inicia({{QStringLiteral("BALVEX_SAIDA_COM_BACKUP"), QStringLiteral("1")},
                     {QStringLiteral("TMPDIR"), temporaria}});
        ASSERT_TRUE(prog.p.waitForStarted(30000));
        ASSERT_TRUE(prog.EsperaTexto("saida com backup", 240000)) << prog.saida.toStdString();
        // O sinal vem quando o backup começa a gravar na pasta de backup.
        QElapsedTimer relogio;
        relogio.start();
        while (ConteudoDe(bkp) == copias && prog.p.state() == QProcess::Running && relogio.elapsed() < 240000)
            prog.p.waitForFinished(5);
        ASSERT_EQ(prog.p.state(), QProcess::Running) << "o backup terminou antes do sinal: " << prog.saida.toStdString();
        ASSERT_NE(ConteudoDe(bkp), copias) << "o backup não começou";

        qint64 decorrido = 0;
        ASSERT_TRUE(prog.SinalESaida(sinal, 60000, decorrido)) << "o programa não saiu depois do sinal";
        EXPECT_EQ(prog.p.exitStatus(), QProcess::NormalExit) << "o programa caiu: " << prog.saida.toStdString();
        EXPECT_EQ(prog.p.exitCode(), 0) << "saiu pelo prazo final ou com erro: " << prog.saida.toStdString();

        EXPECT_EQ(ConteudoDe(bkp), copias);
        EXPECT_EQ(QDir(temporaria).entryList({QStringLiteral("*.fdb")}, QDir::Files | QDir::Hidden), QStringList());
        QFile log(prog.pasta.filePath(QStringLiteral("Backup.log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll())
                        .contains(QStringLiteral("[AVISO] Backup interrompido: o programa está sendo fechado pelo sistema.")));
    }
    // O banco segue inteiro.
    EXPECT_EQ(prog.UsuariosGerente(), 1);
}

// O sinal chega enquanto um gfix da saída trabalha (as transações em limbo,
// o mend): a ferramenta é encerrada e o programa sai sozinho, com status 0
// (não pelo prazo final, que sai com 3); o Backup.log diz que o backup foi
// interrompido e que as cópias anteriores ficam, e elas ficam iguais. O gfix
// da pasta do programa é um que para no passo escolhido até ser encerrado.
TEST(EncerramentoPrograma, SinalDuranteUmGfixDaSaidaEncerraAFerramentaESaiComOLog)
{
#ifdef NDEBUG
    GTEST_SKIP() << SemSaidaComBackup;
#endif
    ProgramaNaPasta prog;
    ASSERT_TRUE(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/balvex")).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    ASSERT_TRUE(prog.Prepara());
    const QString bkp = prog.pasta.filePath(QStringLiteral("bkp"));
    ASSERT_TRUE(QDir().mkpath(bkp));
    QMap<QString, QByteArray> copias;
    for (int dia = 1; dia <= 7; ++dia) {
        const QString nome = QStringLiteral("2025.02.0%1_10.00.00.fbk").arg(dia);
        copias[nome] = "copia boa " + QByteArray::number(dia);
        QFile f(bkp + QLatin1Char('/') + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(copias[nome]);
    }
    const QString rodando = prog.pasta.filePath(QStringLiteral("gfix-rodando"));
    const struct {
        const char* passo;
        int sinal;
    } casos[] = {{"-rollback", SIGTERM}, {"-mend", SIGINT}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.passo);
        QFile::remove(rodando);
        QFile::remove(prog.pasta.filePath(QStringLiteral("Backup.log")));
        QFile gfix(prog.pasta.filePath(QStringLiteral("gfix")));
        ASSERT_TRUE(gfix.open(QIODevice::WriteOnly | QIODevice::Truncate));
        gfix.write("#!/bin/sh\ncase \"$1\" in " + QByteArray(caso.passo) + ") touch '" + QFile::encodeName(rodando) +
                   "'; exec sleep 600;; esac\nexit 0\n");
        gfix.close();
        gfix.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        prog.Inicia({{QStringLiteral("BALVEX_SAIDA_COM_BACKUP"), QStringLiteral("1")}});
        ASSERT_TRUE(prog.p.waitForStarted(30000));
        ASSERT_TRUE(prog.EsperaTexto("saida com backup", 240000)) << prog.saida.toStdString();
        QElapsedTimer relogio;
        relogio.start();
        while (!QFileInfo::exists(rodando) && prog.p.state() == QProcess::Running && relogio.elapsed() < 240000)
            prog.p.waitForFinished(20);
        ASSERT_TRUE(QFileInfo::exists(rodando)) << "o gfix não chegou ao passo: " << prog.saida.toStdString();

        qint64 decorrido = 0;
        ASSERT_TRUE(prog.SinalESaida(caso.sinal, 60000, decorrido)) << "o programa não saiu depois do sinal";
        EXPECT_EQ(prog.p.exitStatus(), QProcess::NormalExit) << "o programa caiu: " << prog.saida.toStdString();
        EXPECT_EQ(prog.p.exitCode(), 0) << "saiu pelo prazo final ou com erro: " << prog.saida.toStdString();

        EXPECT_EQ(ConteudoDe(bkp), copias);
        QFile log(prog.pasta.filePath(QStringLiteral("Backup.log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll())
                        .contains(QStringLiteral("[AVISO] Backup interrompido: o programa está sendo fechado pelo sistema. "
                                                 "As cópias anteriores ficam como estavam.")));
    }
    EXPECT_EQ(prog.UsuariosGerente(), 1);
}

namespace {

QByteArray LeArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool GravaArquivo(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dados) == dados.size();
}

// A página inteira trocada por bytes ao acaso (com o primeiro byte, o tipo
// da página, sempre errado).
QByteArray ComPaginaEstragada(const QByteArray& banco, qint64 pagina)
{
    const qint64 tamanho = qint64(uchar(banco[16])) | (qint64(uchar(banco[17])) << 8);
    QByteArray r = banco;
    quint32 x = quint32(pagina) * 2654435761u + 12345u;
    for (qint64 i = 0; i < tamanho; ++i) {
        x = x * 1103515245u + 12345u;
        r[pagina * tamanho + i] = char((x >> 16) & 0xFF);
    }
    r[pagina * tamanho] = char(0x7E);
    return r;
}

// Roda o programa até a saída de erro trazer uma falha ou um aviso da partida,
// ou até o Backup.log da pasta terminar (o backup da saída acabou; a caixa do
// resultado ficaria esperando alguém); então o mata (a caixa aberta não
// guarda nada). false quando nada disso veio no prazo.
bool AteAPartidaFalharOuOBackupTerminar(ProgramaNaPasta& prog, int limiteMs)
{
    const QString log = prog.pasta.filePath(QStringLiteral("Backup.log"));
    QElapsedTimer relogio;
    relogio.start();
    bool chegou = false;
    while (prog.p.state() == QProcess::Running && relogio.elapsed() < limiteMs) {
        prog.p.waitForReadyRead(200);
        prog.saida += prog.p.readAllStandardError();
        if (prog.saida.contains(" na partida: ")) {
            chegou = true;
            break;
        }
        const QByteArray texto = LeArquivo(log);
        if (texto.contains("=== BACKUP FINALIZADO") || texto.contains("[FALHA]") ||
            texto.contains("=== BACKUP INTERROMPIDO")) {
            chegou = true;
            break;
        }
    }
    if (prog.p.state() == QProcess::Running) {
        ::kill(pid_t(prog.p.processId()), SIGKILL);
        prog.p.waitForFinished(30000);
    }
    prog.saida += prog.p.readAllStandardError();
    return chegou;
}

} // namespace

// Um banco de loja com uma página estragada (o cabeçalho, a página 1, a 2):
// o dano é achado antes de custar um dia. O cabeçalho, a partida o vê antes
// de abrir o arquivo; uma página que a partida não lê, a verificação do
// backup da saída a acha (ou fica presa nela até o tempo limite, que conta
// como dano), e a partida seguinte não abre o banco: diz o que houve e qual
// é a última cópia boa.
// A partida que recusa o banco não grava nada nele.
TEST(EncerramentoPrograma, PaginaEstragadaAchadaAntesDeCustarUmDia)
{
#ifdef NDEBUG
    GTEST_SKIP() << SemSaidaComBackup;
#endif
    const QPair<QString, QString> LimiteCurto{QStringLiteral("BALVEX_LIMITE_VERIFICACAO_MS"), QStringLiteral("15000")};
    ProgramaNaPasta prog;
    ASSERT_TRUE(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/balvex")).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    ASSERT_TRUE(prog.Prepara());
    const QString banco = prog.pasta.filePath(QStringLiteral("DB.fdb"));
    const QString estado = prog.pasta.filePath(QStringLiteral("VerificacaoBanco.txt"));
    const QString bkp = prog.pasta.filePath(QStringLiteral("bkp"));

    // A primeira partida e a primeira saída: o banco conferido sem danos e a
    // primeira cópia boa.
    prog.Inicia({{QStringLiteral("BALVEX_SAIDA_COM_BACKUP"), QStringLiteral("1")}});
    ASSERT_TRUE(prog.p.waitForStarted(30000));
    ASSERT_TRUE(AteAPartidaFalharOuOBackupTerminar(prog, 300000)) << prog.saida.toStdString();
    const QStringList copias = QDir(bkp).entryList({QStringLiteral("*.fbk")}, QDir::Files);
    ASSERT_EQ(copias.size(), 1) << prog.saida.toStdString() << LeArquivo(prog.pasta.filePath(QStringLiteral("Backup.log"))).constData();
    const QString boa = copias.first();
    const QByteArray original = LeArquivo(banco);
    const QByteArray estadoOriginal = LeArquivo(estado);
    ASSERT_TRUE(estadoOriginal.contains("Situacao=SEM_DANOS")) << estadoOriginal.constData();
    const qint64 pagina = qint64(uchar(original[16])) | (qint64(uchar(original[17])) << 8);
    const qint64 paginas = original.size() / pagina;
    ASSERT_GT(paginas, 20);

    const struct {
        const char* nome;
        qint64 pagina;
    } casos[] = {{"cabeçalho", 0}, {"página 1", 1}, {"página 2", 2}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QByteArray estragado = ComPaginaEstragada(original, caso.pagina);
        ASSERT_TRUE(GravaArquivo(banco, estragado));
        ASSERT_TRUE(GravaArquivo(estado, estadoOriginal));
        QFile::remove(prog.pasta.filePath(QStringLiteral("Backup.log")));

        // Um dia de uso: a partida e a saída com backup (ou a partida que já
        // recusa o banco). Uma página estragada pode prender a verificação
        // por muitos minutos: o limite dela, curto aqui, a encerra.
        prog.Inicia({{QStringLiteral("BALVEX_SAIDA_COM_BACKUP"), QStringLiteral("1")}, LimiteCurto});
        ASSERT_TRUE(prog.p.waitForStarted(30000));
        ASSERT_TRUE(AteAPartidaFalharOuOBackupTerminar(prog, 300000)) << prog.saida.toStdString();
        QByteArray recusa = prog.saida;
        if (recusa.contains("falha na partida")) {
            // Recusado já na partida, antes de o Firebird abrir o arquivo: ele
            // ficou como estava.
            EXPECT_EQ(LeArquivo(banco), estragado) << "a partida gravou no banco que recusou";
        } else {
            // A partida seguinte: o dano achado na saída é mostrado antes do
            // login, e o banco não é aberto. A verificação que ficou presa até
            // o limite não é veredito: a partida confere de novo, e a que
            // também fica presa diz que não se sabe.
            const QByteArray antes = LeArquivo(banco);
            // O log do backup da saída anterior não é o fim desta partida.
            const QByteArray logSaida = LeArquivo(prog.pasta.filePath(QStringLiteral("Backup.log")));
            QFile::remove(prog.pasta.filePath(QStringLiteral("Backup.log")));
            prog.Inicia({LimiteCurto});
            ASSERT_TRUE(prog.p.waitForStarted(30000));
            ASSERT_TRUE(AteAPartidaFalharOuOBackupTerminar(prog, 240000)) << prog.saida.toStdString();
            recusa = prog.saida;
            const QString texto = QString::fromUtf8(recusa);
            EXPECT_TRUE(texto.contains(QStringLiteral("A verificação do banco de dados feita no backup de ")) ||
                        texto.contains(QStringLiteral("A conferência feita agora também não terminou")))
                << recusa.toStdString() << logSaida.constData();
            EXPECT_TRUE(texto.contains(boa)) << recusa.toStdString();
            if (recusa.contains("falha na partida")) {
                EXPECT_EQ(LeArquivo(banco), antes) << "a partida gravou no banco que recusou";
            }
        }
        EXPECT_TRUE(recusa.contains(" na partida: ")) << recusa.toStdString();
        // A mensagem é a do usuário, sem o caminho do erro no programa.
        EXPECT_FALSE(recusa.contains("TQuorDB - ")) << recusa.toStdString();
        EXPECT_TRUE(QFileInfo::exists(bkp + QLatin1Char('/') + boa));
    }
}

}  // namespace encerramento_test
