// Queda de energia (kill -9) no meio da partida do programa montado: numa
// pasta nova enquanto o banco recebe as suas tabelas, e num banco com dados
// da loja que ganha as tabelas de uma versão nova. A partida seguinte abre o
// banco com a estrutura inteira (o catálogo igual ao de uma criação sem
// corte) e os dados da loja como estavam.
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "data/QuorSchema.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/ServidorFirebird.h"
#include "data/QuorCore.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>
#include <atomic>
#include <thread>
#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace queda_na_partida_test {

namespace {

QString ProgramaMontado() { return QCoreApplication::applicationDirPath() + QStringLiteral("/balvex"); }

TParametrosConexao Embarcado(const QString& arquivo)
{
    TParametrosConexao p;
    p.Tipo = TTipoConexao::tcEmbarcado;
    p.LocalBanco = arquivo;
    return p;
}

TAcessoBanco Acesso(const QString& arquivo)
{
    TAcessoBanco a;
    a.Banco = arquivo;
    a.Embarcado = true;
    return a;
}

// Linhas de uma consulta, cada uma com os campos separados por "|".
QStringList Linhas(TQuorDB& db, const QString& sql)
{
    QStringList r;
    db.OpenSQL(sql);
    for (const auto& linha : db.Query.Linhas()) {
        QStringList campos;
        for (const auto& campo : linha) campos << campo.AsString().trimmed();
        r << campos.join(QLatin1Char('|'));
    }
    db.Query.Close();
    db.Conexao.Commit();
    return r;
}

// Nome que o servidor dá (RDB$nn, RDB$PRIMARYnn, INTEG_nn): muda de uma
// criação para outra, então entra no retrato sem o número.
QString SemNumeroDoServidor(const QString& nome)
{
    // CHECK_n: os gatilhos de sistema das chaves estrangeiras em cascata,
    // que o servidor nomeia sozinho (não há como dar nome a eles).
    static const QRegularExpression gerado(QStringLiteral("^(RDB\\$[A-Z]*|INTEG_|CHECK_)\\d+$"));
    const auto m = gerado.match(nome);
    return m.hasMatch() ? m.captured(1) + QStringLiteral("*") : nome;
}

// Retrato do catálogo: tabelas, colunas, índices com as suas colunas,
// restrições, gatilhos e geradores do usuário, e quantas linhas têm as
// tabelas que nascem com linhas de fábrica.
QStringList Catalogo(const TParametrosConexao& banco)
{
    QStringList r;
    {
        TQuorDB db(banco);
        for (const QString& l : Linhas(db, QStringLiteral(
                 "SELECT RDB$RELATION_NAME, CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$RELATIONS "
                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
            r << QStringLiteral("tabela ") + l;
        for (const QString& l : Linhas(db, QStringLiteral(
                 "SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_POSITION, F.RDB$FIELD_TYPE, "
                 "F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, F.RDB$CHARACTER_LENGTH, "
                 "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), RF.RDB$COLLATION_ID, "
                 "IIF(RF.RDB$GENERATOR_NAME IS NULL, '', 'identidade'), IIF(F.RDB$COMPUTED_BLR IS NULL, '', 'calculada'), "
                 "IIF(RF.RDB$DEFAULT_VALUE IS NULL, '', 'padrao') "
                 "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                 "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                 "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0")))
            r << QStringLiteral("coluna ") + l;

        QMap<QString, QStringList> segmentos;
        for (const QString& l : Linhas(db, QStringLiteral(
                 "SELECT S.RDB$INDEX_NAME, S.RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS S "
                 "JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 "
                 "ORDER BY S.RDB$INDEX_NAME, S.RDB$FIELD_POSITION")))
            segmentos[l.section(QLatin1Char('|'), 0, 0)] << l.section(QLatin1Char('|'), 1);
        for (const QString& l : Linhas(db, QStringLiteral(
                 "SELECT RDB$INDEX_NAME, RDB$RELATION_NAME, COALESCE(RDB$UNIQUE_FLAG, 0), COALESCE(RDB$INDEX_TYPE, 0), "
                 "COALESCE(RDB$INDEX_INACTIVE, 0), RDB$FOREIGN_KEY FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))) {
            QStringList c = l.split(QLatin1Char('|'));
            const QString colunas = segmentos.value(c[0]).join(QLatin1Char(','));
            c[0] = SemNumeroDoServidor(c[0]);
            c[5] = SemNumeroDoServidor(c[5]);
            r << QStringLiteral("indice ") + c.join(QLatin1Char('|')) + QStringLiteral(" (") + colunas + QLatin1Char(')');
        }
        for (const QString& l : Linhas(db, QStringLiteral(
                 "SELECT RC.RDB$CONSTRAINT_NAME, RC.RDB$CONSTRAINT_TYPE, RC.RDB$RELATION_NAME, RC.RDB$INDEX_NAME, "
                 "IIF(RC.RDB$CONSTRAINT_TYPE = 'NOT NULL', CC.RDB$TRIGGER_NAME, ''), RF.RDB$UPDATE_RULE, RF.RDB$DELETE_RULE "
                 "FROM RDB$RELATION_CONSTRAINTS RC "
                 "LEFT JOIN RDB$CHECK_CONSTRAINTS CC ON CC.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME "
                 "LEFT JOIN RDB$REF_CONSTRAINTS RF ON RF.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME"))) {
            QStringList c = l.split(QLatin1Char('|'));
            c[0] = SemNumeroDoServidor(c[0]);
            c[3] = SemNumeroDoServidor(c[3]);
            r << QStringLiteral("restricao ") + c.join(QLatin1Char('|'));
        }
        for (const QString& l : Linhas(db, QStringLiteral(
                 "SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, COALESCE(RDB$TRIGGER_INACTIVE, 0), "
                 "COALESCE(RDB$SYSTEM_FLAG, 0) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) <> 1")))
            r << QStringLiteral("gatilho ") + SemNumeroDoServidor(l.section(QLatin1Char('|'), 0, 0)) + QLatin1Char('|') +
                     l.section(QLatin1Char('|'), 1);
        for (const QString& l : Linhas(db, QStringLiteral(
                 "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) <> 1")))
            r << QStringLiteral("gerador ") + SemNumeroDoServidor(l);
        for (const TTabelaSchema& t : TabelasDoSchema()) {
            const bool comLinhas = t.Nome == QLatin1String("TRIB_INTER") ||
                                   std::any_of(t.Comandos.begin(), t.Comandos.end(),
                                               [](const QString& c) { return c.startsWith(QStringLiteral("INSERT")); });
            if (!comLinhas || !db.TabelaExiste(t.Nome)) continue;
            db.Query.Close();
            r << QStringLiteral("linhas ") + t.Nome + QLatin1Char(' ') +
                     Linhas(db, QStringLiteral("SELECT COUNT(*) FROM ") + t.Nome).value(0);
        }
    }
    LiberaConexoesBanco();
    r.sort();
    return r;
}

QStringList Catalogo(const QString& arquivo) { return Catalogo(Embarcado(arquivo)); }

// Diferença de dois retratos, para a mensagem da falha.
std::string Diferenca(const QStringList& esperado, const QStringList& obtido)
{
    QStringList d;
    for (const QString& l : esperado)
        if (!obtido.contains(l)) d << QStringLiteral("  falta: ") + l;
    for (const QString& l : obtido)
        if (!esperado.contains(l)) d << QStringLiteral("  sobra: ") + l;
    return d.mid(0, 20).join(QLatin1Char('\n')).toStdString();
}

qint64 Tamanho(const QString& arquivo) { return QFileInfo(arquivo).size(); }

// O programa montado numa pasta própria, com o Config.ini de uma partida que
// não é a primeira do dia (não baixa nada) e o serviço num endereço fechado;
// o banco é o padrão, DB.fdb na pasta.
class Programa {
public:
    // maisConfig: linhas a mais da seção [DADOS] do Config.ini ("Chave=valor\r\n").
    bool Prepara(const QByteArray& maisConfig = {})
    {
        if (!QFileInfo(ProgramaMontado()).isExecutable() || !pasta.isValid()) return false;
        copia = pasta.filePath(QStringLiteral("balvex"));
        if (!QFile::copy(ProgramaMontado(), copia)) return false;
        const qint64 dias = QDate(1899, 12, 30).daysTo(QDate::currentDate());
        QFile ini(pasta.filePath(QStringLiteral("Config.ini")));
        if (!ini.open(QIODevice::WriteOnly)) return false;
        ini.write("[DADOS]\r\nApi Endereco=https://127.0.0.1:9\r\nUltima Verificacao Tabelas=" + QByteArray::number(dias) +
                  "\r\n" + maisConfig);
        return true;
    }
    QString Banco() const { return pasta.filePath(QStringLiteral("DB.fdb")); }
    // A pasta temporária do programa (TMPDIR): só dele, para ver o que sobra nela.
    QString Temporaria() const { return pasta.filePath(QStringLiteral("tmp")); }
    // Os arquivos que sobram na pasta temporária do programa.
    QStringList SobrasTemporarias() const
    {
        QStringList r;
        QDirIterator it(Temporaria(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) r << it.next();
        return r;
    }
    // Os arquivos do banco na pasta (o banco e o que a criação dele deixou).
    QStringList ArquivosDoBanco() const
    {
        return QDir(pasta.path()).entryList({QStringLiteral("DB.fdb*")}, QDir::Files | QDir::Hidden);
    }
    bool Inicia(const QMap<QString, QString>& ambiente = {})
    {
        saida.clear();
        return IniciaEm(p, ambiente);
    }
    // Mais uma cópia do programa, na mesma pasta e com o mesmo ambiente.
    bool IniciaEm(QProcess& processo, const QMap<QString, QString>& ambiente = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("BALVEX_AVISA_CARGA"), QStringLiteral("1"));
        QDir().mkpath(Temporaria());
        env.insert(QStringLiteral("TMPDIR"), Temporaria());
        // As travas do Firebird na pasta do programa, como numa instalação
        // (a do processo do teste não é do programa).
        env.remove(QStringLiteral("FIREBIRD_LOCK"));
        for (auto it = ambiente.begin(); it != ambiente.end(); ++it) env.insert(it.key(), it.value());
        FilhoSemBuscaDeVazamentos(env);
        processo.setProcessEnvironment(env);
        processo.setWorkingDirectory(pasta.path());
        MorreComOTeste(processo);
        processo.start(copia, {});
        return processo.waitForStarted(30000);
    }
    // Mata o processo (a queda de energia) assim que o arquivo do banco
    // passa de limite bytes; false quando o programa acabou antes (ou o
    // prazo passou).
    bool MataQuandoBancoPassar(qint64 limite)
    {
        QElapsedTimer relogio;
        relogio.start();
        while (p.state() == QProcess::Running && Tamanho(Banco()) < limite && relogio.elapsed() < 240000)
            p.waitForFinished(2);
        return MataAgora(Tamanho(Banco()) >= limite);
    }
    // Mata o processo atrasoMs depois de surgir na pasta o arquivo do banco
    // (o definitivo ou o da criação): um corte dentro da criação do banco
    // vazio. False quando o programa já não rodava no instante do corte.
    bool MataNaCriacaoDoBanco(qint64 atrasoMs)
    {
        QElapsedTimer relogio;
        relogio.start();
        while (p.state() == QProcess::Running && ArquivosDoBanco().isEmpty() && relogio.elapsed() < 240000)
            p.waitForFinished(2);
        QElapsedTimer depois;
        depois.start();
        while (p.state() == QProcess::Running && depois.elapsed() < atrasoMs) p.waitForFinished(2);
        return MataAgora(!ArquivosDoBanco().isEmpty());
    }
    // Com o programa parado no n-ésimo comando de estrutura da partida
    // (a transação da tabela aberta), mata o processo. False quando ele não
    // chegou ao ponto.
    bool MataNoComandoDeEstrutura(int n)
    {
        const QByteArray aviso = "estrutura parada no comando " + QByteArray::number(n);
        QElapsedTimer relogio;
        relogio.start();
        while (!saida.contains(aviso) && p.state() == QProcess::Running && relogio.elapsed() < 240000) {
            p.waitForReadyRead(200);
            saida += p.readAllStandardError();
        }
        return MataAgora(saida.contains(aviso));
    }
    // kill -9 (a queda de energia); true quando o processo ainda rodava e
    // estava no ponto.
    bool MataAgora(bool noPonto)
    {
        noPonto = noPonto && p.state() == QProcess::Running;
        if (p.state() == QProcess::Running) ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(30000);
        saida += p.readAllStandardError();
        return noPonto;
    }
    // A partida inteira (até a tela de login) e a saída pelo pedido do
    // sistema; true quando chegou ao fim e saiu com status 0.
    bool PartidaCompleta() { return Inicia() && AteOFimDaCarga() && SaiPeloPedido(); }
    // Espera (com limite) o aviso do fim da carga, com o programa de pé.
    bool AteOFimDaCarga(qint64 limiteMs = 240000)
    {
        QElapsedTimer relogio;
        relogio.start();
        while (!saida.contains("carregamento terminado") && !saida.contains("falha na partida") &&
               p.state() == QProcess::Running && relogio.elapsed() < limiteMs) {
            p.waitForReadyRead(500);
            saida += p.readAllStandardError();
        }
        if (!saida.contains("carregamento terminado")) {
            if (p.state() == QProcess::Running) p.kill();
            p.waitForFinished(30000);
            saida += p.readAllStandardError();
            return false;
        }
        return true;
    }
    // A saída pelo pedido do sistema (SIGTERM); true quando saiu com status 0.
    bool SaiPeloPedido()
    {
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(5000);
            return false;
        }
        saida += p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir pasta;
    QString copia;
    QProcess p;
    QByteArray saida;
};

// Os pontos de corte: tamanhos do arquivo espalhados por igual entre o banco
// vazio e o banco com a estrutura inteira, medidos numa criação de referência;
// em ordem salteada, para que as primeiras rodadas já cubram o caminho todo
// (quantos não pode ser múltiplo de 3).
QList<qint64> PontosDeCorte(qint64 inicio, qint64 fim, int quantos)
{
    QList<qint64> pontos;
    for (int k = 0; k < quantos; ++k) {
        const int i = (k * 3) % quantos;
        pontos << inicio + (fim - inicio) * (2 * i + 1) / (2 * quantos);
    }
    return pontos;
}

// Os pontos de parada dentro da transação de uma tabela: o número (contado de
// 1, na ordem da criação) do comando logo depois do CREATE TABLE de algumas
// tabelas entre as que a partida cria (as da lista depois das `existentes`
// primeiras). Em cada um de `quantos` trechos iguais da lista, a tabela com
// mais comandos de estrutura (índices, restrições): cortada ali, ela some
// inteira quando nasce numa transação só, e fica sem os índices quando cada
// comando é confirmado sozinho.
QList<int> ParadasNaEstrutura(size_t existentes, int quantos)
{
    const auto& tabelas = TabelasDoSchema();
    QList<int> antes;  // comandos de estrutura antes de cada tabela criada
    QList<int> quantosComandos;
    int total = 0;
    for (size_t i = existentes; i < tabelas.size(); ++i) {
        const int n = int(std::count_if(tabelas[i].Comandos.begin(), tabelas[i].Comandos.end(), [](const QString& c) {
            return !c.startsWith(QStringLiteral("INSERT"), Qt::CaseInsensitive);
        }));
        antes << total;
        quantosComandos << n;
        total += n;
    }
    QList<int> r;
    const int criadas = int(antes.size());
    for (int k = 0; k < quantos; ++k) {
        int melhor = -1;
        for (int i = criadas * k / quantos; i < criadas * (k + 1) / quantos; ++i)
            if (melhor < 0 || quantosComandos[i] > quantosComandos[melhor]) melhor = i;
        if (melhor >= 0 && quantosComandos[melhor] > 1) r << antes[melhor] + 1;
    }
    return r;
}

// A criação de referência de uma pasta nova (gravação forçada, como o banco
// do programa): o catálogo esperado, os tamanhos do arquivo vazio e cheio e
// quanto tempo levou a criação do banco vazio.
struct TReferencia {
    QStringList Catalogo;
    qint64 Vazio = 0;
    qint64 Cheio = 0;
    qint64 CriacaoMs = 0;
};

TReferencia CriacaoDeReferencia(const QTemporaryDir& pasta)
{
    TReferencia r;
    const QString ref = pasta.filePath(QStringLiteral("REF.fdb"));
    QElapsedTimer relogio;
    relogio.start();
    CriaBancoFirebird(Acesso(ref));
    r.CriacaoMs = relogio.elapsed();
    r.Vazio = Tamanho(ref);
    {
        TQuorDB db(Embarcado(ref));
        db.CriaTabelas();
    }
    LiberaConexoesBanco();
    r.Cheio = Tamanho(ref);
    r.Catalogo = Catalogo(ref);
    return r;
}

} // namespace

// Primeira partida numa pasta nova, cortada enquanto a ferramenta do Firebird
// cria o banco vazio (no instante em que o arquivo surge e mais adiante): nada
// fica pela metade no lugar do banco nem na pasta temporária, e a partida
// seguinte cria o banco sozinha e vai até a tela de login, com o mesmo
// catálogo de uma criação sem corte.
TEST(QuedaNaPartida, PrimeiraPartidaCortadaNaCriacaoDoBancoAProximaCompleta)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    QTemporaryDir refPasta;
    const TReferencia ref = CriacaoDeReferencia(refPasta);
    for (const qint64 atraso : {qint64(0), ref.CriacaoMs / 2, ref.CriacaoMs}) {
        SCOPED_TRACE(atraso);
        Programa prog;
        ASSERT_TRUE(prog.Prepara());
        ASSERT_TRUE(prog.Inicia());
        ASSERT_TRUE(prog.MataNaCriacaoDoBanco(atraso)) << "o corte não aconteceu: " << prog.saida.toStdString();
        EXPECT_EQ(prog.SobrasTemporarias(), QStringList()) << "a criação deixou arquivos na pasta temporária";
        ASSERT_TRUE(prog.PartidaCompleta()) << "a partida depois do corte não foi até o fim: " << prog.saida.toStdString();
        EXPECT_EQ(prog.ArquivosDoBanco(), QStringList{QStringLiteral("DB.fdb")});
        EXPECT_EQ(prog.SobrasTemporarias(), QStringList());
        const QStringList obtido = Catalogo(prog.Banco());
        EXPECT_EQ(obtido, ref.Catalogo) << Diferenca(ref.Catalogo, obtido);
    }
}

// Primeira partida parada dentro da transação que cria uma tabela (logo
// depois do CREATE TABLE, antes dos índices) e cortada ali: a partida
// seguinte cria a tabela inteira e vai até a tela de login.
TEST(QuedaNaPartida, PrimeiraPartidaCortadaNaTransacaoDeUmaTabelaAProximaCompleta)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    QTemporaryDir refPasta;
    const TReferencia ref = CriacaoDeReferencia(refPasta);
    const QList<int> paradas = ParadasNaEstrutura(0, 3);
    ASSERT_EQ(paradas.size(), 3);
    for (const int n : paradas) {
        SCOPED_TRACE(n);
        Programa prog;
        ASSERT_TRUE(prog.Prepara());
        ASSERT_TRUE(prog.Inicia({{QStringLiteral("BALVEX_PARA_NA_ESTRUTURA"), QString::number(n)}}));
        ASSERT_TRUE(prog.MataNoComandoDeEstrutura(n)) << "o corte não aconteceu: " << prog.saida.toStdString();
        ASSERT_TRUE(prog.PartidaCompleta()) << "a partida depois do corte não foi até o fim: " << prog.saida.toStdString();
        const QStringList obtido = Catalogo(prog.Banco());
        EXPECT_EQ(obtido, ref.Catalogo) << Diferenca(ref.Catalogo, obtido);
    }
}

// Primeira partida numa pasta nova, cortada em pontos da criação das tabelas
// escolhidos pelo crescimento do arquivo: a partida seguinte vai até a tela
// de login e o banco fica com o mesmo catálogo de uma criação sem corte, com
// as linhas de fábrica. Cada ponto escolhido é cortado.
TEST(QuedaNaPartida, PrimeiraPartidaCortadaNaCriacaoDasTabelasAProximaCompleta)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    QTemporaryDir refPasta;
    const TReferencia ref = CriacaoDeReferencia(refPasta);
    ASSERT_GT(ref.Cheio, ref.Vazio);
    for (const qint64 ponto : PontosDeCorte(ref.Vazio, ref.Cheio, 2)) {
        SCOPED_TRACE(ponto);
        Programa prog;
        ASSERT_TRUE(prog.Prepara());
        ASSERT_TRUE(prog.Inicia());
        ASSERT_TRUE(prog.MataQuandoBancoPassar(ponto)) << "o corte não aconteceu: " << prog.saida.toStdString();
        ASSERT_TRUE(prog.PartidaCompleta()) << "a partida depois do corte não foi até o fim: " << prog.saida.toStdString();
        const QStringList obtido = Catalogo(prog.Banco());
        EXPECT_EQ(obtido, ref.Catalogo) << Diferenca(ref.Catalogo, obtido);
    }
}

// Duas cópias do programa abertas juntas numa pasta nova (banco embarcado,
// que só um programa abre): uma cria o banco e vai até a tela de login; a
// outra diz que o programa já está aberto nesta pasta e não mexe em nada. Um
// banco só, com o catálogo de uma criação sozinha, e nenhum provisório.
TEST(QuedaNaPartida, DuasCopiasNaMesmaPastaNovaUmaAbreAOutraDizQueJaEstaAberto)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    QTemporaryDir refPasta;
    const TReferencia ref = CriacaoDeReferencia(refPasta);
    Programa prog;
    ASSERT_TRUE(prog.Prepara());
    QProcess outra;
    QByteArray saidaOutra;
    ASSERT_TRUE(prog.Inicia());
    ASSERT_TRUE(prog.IniciaEm(outra));
    // Cada uma até o fim da carga ou a falha da partida (a recusada espera a
    // trava 20 s antes de desistir); o limite cobre uma máquina carregada.
    const auto chegou = [](const QByteArray& s) {
        return s.contains("carregamento terminado") || s.contains("falha na partida");
    };
    QElapsedTimer relogio;
    relogio.start();
    while ((!chegou(prog.saida) || !chegou(saidaOutra)) && relogio.elapsed() < 240000 &&
           (prog.p.state() == QProcess::Running || outra.state() == QProcess::Running)) {
        prog.p.waitForReadyRead(100);
        outra.waitForReadyRead(100);
        prog.saida += prog.p.readAllStandardError();
        saidaOutra += outra.readAllStandardError();
    }
    const bool primeiraAbriu = prog.saida.contains("carregamento terminado");
    const bool outraAbriu = saidaOutra.contains("carregamento terminado");
    QProcess& aberta = primeiraAbriu ? prog.p : outra;
    QProcess& recusada = primeiraAbriu ? outra : prog.p;
    const QByteArray saidaAberta = primeiraAbriu ? prog.saida : saidaOutra;
    const QByteArray saidaRecusada = primeiraAbriu ? saidaOutra : prog.saida;
    // A recusada espera o OK da mensagem: sai à força.
    if (recusada.state() == QProcess::Running) ::kill(pid_t(recusada.processId()), SIGKILL);
    recusada.waitForFinished(30000);
    bool saiu = false;
    if (aberta.state() == QProcess::Running) {
        ::kill(pid_t(aberta.processId()), SIGTERM);
        saiu = aberta.waitForFinished(30000) && aberta.exitStatus() == QProcess::NormalExit && aberta.exitCode() == 0;
        if (!saiu) aberta.kill();
        aberta.waitForFinished(5000);
    }
    EXPECT_NE(primeiraAbriu, outraAbriu) << "primeira: " << prog.saida.toStdString()
                                         << "\noutra: " << saidaOutra.toStdString();
    EXPECT_FALSE(saidaAberta.contains("falha na partida")) << saidaAberta.toStdString();
    EXPECT_TRUE(saidaRecusada.contains("falha na partida: O Balvex já está aberto nesta pasta"))
        << saidaRecusada.toStdString();
    EXPECT_TRUE(saiu) << "a que abriu não saiu pelo pedido do sistema com status 0";
    EXPECT_EQ(prog.ArquivosDoBanco(), QStringList{QStringLiteral("DB.fdb")});
    const QStringList obtido = Catalogo(prog.Banco());
    EXPECT_EQ(obtido, ref.Catalogo) << Diferenca(ref.Catalogo, obtido);
}

namespace {

// As tabelas mais novas do programa, que o banco da loja ainda não tem.
constexpr size_t TabelasNovas = 30;

// Banco de uma loja numa versão de antes: as tabelas do programa menos as
// 30 mais novas (criadas como as versões antigas criavam, chave primária sem
// nome), com clientes, produtos e um caixa lançados.
void CriaBancoDaLoja(const QString& arquivo)
{
    static const QRegularExpression chaveComNome(QStringLiteral("CONSTRAINT PK_\\w+ PRIMARY KEY(?!\\s*\\()"));
    CriaBancoFirebird(Acesso(arquivo));
    {
        TQuorDB db(Embarcado(arquivo));
        const auto& tabelas = TabelasDoSchema();
        for (size_t i = 0; i + TabelasNovas < tabelas.size(); ++i)
            for (QString comando : tabelas[i].Comandos) {
                comando.replace(chaveComNome, QStringLiteral("PRIMARY KEY"));
                db.ExecuteSQL(comando, true);
            }
        for (int i = 1; i <= 40; ++i) {
            db.ExecuteSQL(QStringLiteral("INSERT INTO CLIENTES (RAZAO, CPF) VALUES ('CLIENTE %1', '%2')")
                              .arg(i)
                              .arg(10000000000LL + i),
                          true);
            db.ExecuteSQL(QStringLiteral("INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, VENDA) "
                                         "VALUES (1, 1, 1, 'P%1', 'PRODUTO %1', %1.5)")
                              .arg(i), true);
        }
        db.ExecuteSQL(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID_USUARIO, PDV, DATA_ABERTURA, TROCO, ABERTO) "
                                     "VALUES (1, 1, DATE '2026-12-15', 100, TRUE)"),
                      true);
    }
    LiberaConexoesBanco();
}

QStringList DadosDaLoja(const QString& arquivo)
{
    QStringList r;
    {
        TQuorDB db(Embarcado(arquivo));
        r << Linhas(db, QStringLiteral("SELECT ID, RAZAO, CPF FROM CLIENTES ORDER BY ID"));
        r << Linhas(db, QStringLiteral("SELECT ID, CPROD, XPROD, VENDA FROM PRODUTOS ORDER BY ID"));
        r << Linhas(db, QStringLiteral("SELECT ID, PDV, DATA_ABERTURA, TROCO, ABERTO FROM ABERTURAS_CAIXAS ORDER BY ID"));
    }
    LiberaConexoesBanco();
    return r;
}

} // namespace

namespace {

// O banco da loja e a sua atualização de referência, sem corte, numa cópia.
struct TLojaDeReferencia {
    QString Modelo;
    QStringList Dados;
    QStringList Catalogo;
    qint64 Antes = 0;
    qint64 Depois = 0;
};

TLojaDeReferencia LojaDeReferencia(const QTemporaryDir& pasta)
{
    TLojaDeReferencia r;
    r.Modelo = pasta.filePath(QStringLiteral("LOJA.fdb"));
    CriaBancoDaLoja(r.Modelo);
    r.Dados = DadosDaLoja(r.Modelo);
    r.Antes = Tamanho(r.Modelo);
    const QString ref = pasta.filePath(QStringLiteral("REF.fdb"));
    if (!QFile::copy(r.Modelo, ref)) return r;
    {
        TQuorDB db(Embarcado(ref));
        db.CriaTabelas();
    }
    LiberaConexoesBanco();
    r.Depois = Tamanho(ref);
    r.Catalogo = Catalogo(ref);
    return r;
}

} // namespace

// Uma partida que acrescenta tabelas a um banco com os dados da loja,
// cortada em pontos escolhidos pelo crescimento do arquivo: a partida
// seguinte vai até a tela de login, o catálogo fica igual ao de uma
// atualização sem corte e os dados da loja ficam como estavam. Cada ponto
// escolhido é cortado.
TEST(QuedaNaPartida, BancoComDadosCortadoAoGanharTabelasNovasAProximaCompleta)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    QTemporaryDir modeloPasta;
    TLojaDeReferencia loja;
    ASSERT_NO_THROW(loja = LojaDeReferencia(modeloPasta));
    ASSERT_EQ(loja.Dados.size(), 1 + 40 + 40 + 1); // o consumidor de fábrica, os clientes, os produtos e o caixa
    ASSERT_GT(loja.Depois, loja.Antes);
    for (const qint64 ponto : PontosDeCorte(loja.Antes, loja.Depois, 2)) {
        SCOPED_TRACE(ponto);
        Programa prog;
        ASSERT_TRUE(prog.Prepara());
        ASSERT_TRUE(QFile::copy(loja.Modelo, prog.Banco()));
        ASSERT_TRUE(prog.Inicia());
        ASSERT_TRUE(prog.MataQuandoBancoPassar(ponto)) << "o corte não aconteceu: " << prog.saida.toStdString();
        ASSERT_TRUE(prog.PartidaCompleta()) << "a partida depois do corte não foi até o fim: " << prog.saida.toStdString();
        const QStringList obtido = Catalogo(prog.Banco());
        EXPECT_EQ(obtido, loja.Catalogo) << Diferenca(loja.Catalogo, obtido);
        EXPECT_EQ(DadosDaLoja(prog.Banco()), loja.Dados);
    }
}

// A mesma atualização parada dentro da transação que cria uma das tabelas
// novas (logo depois do CREATE TABLE, antes dos índices) e cortada ali.
TEST(QuedaNaPartida, BancoComDadosCortadoNaTransacaoDeUmaTabelaNovaAProximaCompleta)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    QTemporaryDir modeloPasta;
    TLojaDeReferencia loja;
    ASSERT_NO_THROW(loja = LojaDeReferencia(modeloPasta));
    ASSERT_EQ(loja.Dados.size(), 1 + 40 + 40 + 1);
    const QList<int> paradas = ParadasNaEstrutura(TabelasDoSchema().size() - TabelasNovas, 2);
    ASSERT_EQ(paradas.size(), 2);
    for (const int n : paradas) {
        SCOPED_TRACE(n);
        Programa prog;
        ASSERT_TRUE(prog.Prepara());
        ASSERT_TRUE(QFile::copy(loja.Modelo, prog.Banco()));
        ASSERT_TRUE(prog.Inicia({{QStringLiteral("BALVEX_PARA_NA_ESTRUTURA"), QString::number(n)}}));
        ASSERT_TRUE(prog.MataNoComandoDeEstrutura(n)) << "o corte não aconteceu: " << prog.saida.toStdString();
        ASSERT_TRUE(prog.PartidaCompleta()) << "a partida depois do corte não foi até o fim: " << prog.saida.toStdString();
        const QStringList obtido = Catalogo(prog.Banco());
        EXPECT_EQ(obtido, loja.Catalogo) << Diferenca(loja.Catalogo, obtido);
        EXPECT_EQ(DadosDaLoja(prog.Banco()), loja.Dados);
    }
}

// Duas estações abertas juntas num banco novo do servidor (vazio, criado
// pelo responsável pelo servidor: o programa não cria banco de rede): as duas
// criam as mesmas tabelas ao mesmo tempo. A que esbarra na tabela que a outra
// está criando espera por ela e segue; as duas vão até a tela de login e o
// banco fica com o catálogo de uma criação sozinha.
namespace {
class PartidaDuasEstacoes : public ::testing::Test {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};
} // namespace

namespace {

// Um banco novo e vazio no servidor, criado pelo responsável por ele (o
// programa não cria banco de rede); devolve as linhas do Config.ini das
// estações, com a senha gravada como a tela de configuração grava.
void BancoNovoNoServidor(TServidorFirebird* servidor, const QString& nomeBanco, TParametrosConexao& banco,
                         QByteArray& conexao)
{
    banco = {};
    banco.Tipo = TTipoConexao::tcRedeLinux;
    banco.Servidor = QStringLiteral("127.0.0.1");
    banco.Porta = servidor->Porta();
    banco.LocalBanco = servidor->PastaDados() + QLatin1Char('/') + nomeBanco;
    banco.Usuario = servidor->Usuario();
    banco.Senha = servidor->Senha();
    ASSERT_TRUE(QDir().mkpath(servidor->PastaDados()));
    QFile::remove(banco.LocalBanco);
    TAcessoBanco acesso;
    acesso.Banco = TextoConexao(banco);
    acesso.Usuario = banco.Usuario;
    acesso.Senha = banco.Senha;
    acesso.Embarcado = false;
    ASSERT_NO_THROW(CriaBancoFirebird(acesso));
    IniciaQuor();
    conexao = "Tipo Conexao=3\r\nIP Servidor Banco=127.0.0.1\r\nPorta Banco=" +
                               QByteArray::number(banco.Porta) + "\r\nLocal Banco=" + banco.LocalBanco.toUtf8() +
                               "\r\nUsuario Banco=" + banco.Usuario.toUtf8() +
                               "\r\nSenha Banco=" + Tools->Codifica(banco.Senha).toUtf8() + "\r\n";
    Tools.reset();
}

// `quantas` estações abertas juntas num banco novo do servidor: todas vão até
// o fim da carga sem caixa de erro nenhuma ("falha na partida" na saída de
// erro) e o banco fica com o catálogo de uma criação sozinha.
void EstacoesJuntasNumBancoNovo(int quantas, const QString& nomeBanco)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    QTemporaryDir refPasta;
    const TReferencia ref = CriacaoDeReferencia(refPasta);
    TParametrosConexao banco;
    QByteArray conexao;
    BancoNovoNoServidor(servidor, nomeBanco, banco, conexao);
    if (::testing::Test::HasFatalFailure()) return;
    std::vector<std::unique_ptr<Programa>> estacoes;
    for (int i = 0; i < quantas; ++i) {
        estacoes.push_back(std::make_unique<Programa>());
        ASSERT_TRUE(estacoes.back()->Prepara(conexao + "Terminal=" + QByteArray::number(i + 1) + "\r\n"));
    }
    for (auto& e : estacoes) ASSERT_TRUE(e->Inicia());
    for (int i = 0; i < quantas; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(estacoes[i]->AteOFimDaCarga(150000 + 60000 * (quantas - 2)))
            << "a estação não foi até o fim da carga: " << estacoes[i]->saida.toStdString();
        EXPECT_FALSE(estacoes[i]->saida.contains("falha na partida")) << estacoes[i]->saida.toStdString();
    }
    for (auto& e : estacoes) {
        if (e->p.state() == QProcess::Running) {
            EXPECT_TRUE(e->SaiPeloPedido()) << e->saida.toStdString();
        }
    }
    const QStringList obtido = Catalogo(banco);
    EXPECT_EQ(obtido, ref.Catalogo) << Diferenca(ref.Catalogo, obtido);
}

} // namespace

TEST_F(PartidaDuasEstacoes, BancoNovoNoServidorAsDuasVaoAteOFim)
{
    EstacoesJuntasNumBancoNovo(2, QStringLiteral("DUAS_ESTACOES.fdb"));
}

// Uma estação com o banco num servidor, aberta: uma segunda cópia do programa
// na mesma pasta (a mesma estação) diz que o programa já está aberto nesta
// pasta e não mexe em nada, do começo ao fim da vida da primeira; a primeira
// segue e sai pelo pedido do sistema.
TEST_F(PartidaDuasEstacoes, SegundaCopiaNaPastaDeUmaEstacaoDeServidorDizQueJaEstaAberto)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TParametrosConexao banco;
    QByteArray conexao;
    BancoNovoNoServidor(servidor, QStringLiteral("SEGUNDA_COPIA.fdb"), banco, conexao);
    if (HasFatalFailure()) return;
    Programa prog;
    ASSERT_TRUE(prog.Prepara(conexao + "Terminal=1\r\n"));
    ASSERT_TRUE(prog.Inicia());
    ASSERT_TRUE(prog.AteOFimDaCarga(240000)) << prog.saida.toStdString();

    QProcess outra;
    QByteArray saidaOutra;
    ASSERT_TRUE(prog.IniciaEm(outra));
    // Até o fim da carga ou a falha da partida (a recusada espera a trava
    // 20 s antes de desistir); o limite cobre uma máquina carregada.
    QElapsedTimer relogio;
    relogio.start();
    while (!saidaOutra.contains("carregamento terminado") && !saidaOutra.contains("falha na partida") &&
           outra.state() == QProcess::Running && relogio.elapsed() < 240000) {
        outra.waitForReadyRead(100);
        saidaOutra += outra.readAllStandardError();
    }
    saidaOutra += outra.readAllStandardError();
    if (outra.state() == QProcess::Running) ::kill(pid_t(outra.processId()), SIGKILL);
    outra.waitForFinished(30000);
    EXPECT_TRUE(saidaOutra.contains("falha na partida: O Balvex já está aberto nesta pasta")) << saidaOutra.toStdString();
    EXPECT_FALSE(saidaOutra.contains("carregamento terminado")) << saidaOutra.toStdString();
    EXPECT_TRUE(prog.SaiPeloPedido()) << prog.saida.toStdString();
    EXPECT_FALSE(prog.saida.contains("falha na partida")) << prog.saida.toStdString();
}

// Três estações juntas: a que espera a carga de uma tabela por outra estação
// espera também quando uma terceira a carrega.
TEST_F(PartidaDuasEstacoes, BancoNovoNoServidorAsTresVaoAteOFimSemErro)
{
    EstacoesJuntasNumBancoNovo(3, QStringLiteral("TRES_ESTACOES.fdb"));
}

// O sistema fecha o programa (SIGTERM) enquanto a partida espera a primeira
// conexão a um servidor que aceitou a ligação e nunca responde: o programa
// sai logo, por conta própria, com status 0 (não pelo prazo final de 20 s,
// que sai com 3).
TEST(QuedaNaPartida, PedidoDeSaidaNaPrimeiraConexaoSemRespostaSaiLogoComStatus0)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    // Um servidor que aceita a ligação e não diz nada.
    const int escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(escuta, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(escuta, reinterpret_cast<sockaddr*>(&endereco), sizeof(endereco)), 0);
    ASSERT_EQ(::listen(escuta, 4), 0);
    socklen_t tamanho = sizeof(endereco);
    ASSERT_EQ(::getsockname(escuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho), 0);
    const int porta = ntohs(endereco.sin_port);

    Programa estacao;
    ASSERT_TRUE(estacao.Prepara("Tipo Conexao=3\r\nIP Servidor Banco=127.0.0.1\r\nPorta Banco=" + QByteArray::number(porta) +
                                "\r\nLocal Banco=/dados/DB.fdb\r\n"));
    ASSERT_TRUE(estacao.Inicia());
    // A partida chegou à primeira conexão quando a ligação chega aqui.
    pollfd espera{escuta, POLLIN, 0};
    ASSERT_EQ(::poll(&espera, 1, 240000), 1) << "a partida não chegou à conexão";
    const int ligacao = ::accept(escuta, nullptr, nullptr);
    ASSERT_GE(ligacao, 0);
    QThread::msleep(500);
    ASSERT_EQ(estacao.p.state(), QProcess::Running);

    ::kill(pid_t(estacao.p.processId()), SIGTERM);
    QElapsedTimer relogio;
    relogio.start();
    const bool saiu = estacao.p.waitForFinished(30000);
    const qint64 decorrido = relogio.elapsed();
    if (!saiu) estacao.p.kill();
    estacao.p.waitForFinished(5000);
    estacao.saida += estacao.p.readAllStandardError();
    ::close(ligacao);
    ::close(escuta);
    ASSERT_TRUE(saiu);
    EXPECT_EQ(estacao.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(estacao.p.exitCode(), 0) << "saiu pelo prazo final";
    EXPECT_LT(decorrido, 15000);
    EXPECT_FALSE(estacao.saida.contains("falha na partida")) << estacao.saida.toStdString();
}

// A senha do servidor foi trocada (ou o usuário não existe nele): a partida
// diz, em palavras do usuário e sem o caminho do erro no programa, que o
// servidor recusou o usuário e a senha, e onde digitar a nova; o detalhe
// técnico fica no Erros.log.
TEST_F(PartidaDuasEstacoes, SenhaDoServidorTrocadaDizACausaEOQueFazer)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TParametrosConexao banco;
    banco.Tipo = TTipoConexao::tcRedeLinux;
    banco.Servidor = QStringLiteral("127.0.0.1");
    banco.Porta = servidor->Porta();
    banco.LocalBanco = servidor->PastaDados() + QStringLiteral("/SENHA_TROCADA.fdb");
    banco.Usuario = servidor->Usuario();
    banco.Senha = servidor->Senha();
    ASSERT_TRUE(QDir().mkpath(servidor->PastaDados()));
    QFile::remove(banco.LocalBanco);
    TAcessoBanco acesso;
    acesso.Banco = TextoConexao(banco);
    acesso.Usuario = banco.Usuario;
    acesso.Senha = banco.Senha;
    acesso.Embarcado = false;
    ASSERT_NO_THROW(CriaBancoFirebird(acesso));

    const struct {
        const char* nome;
        QByteArray usuario;
        QString senha;
    } casos[] = {{"senha trocada", "SYSDBA", banco.Senha + QStringLiteral("-antiga")},
                 {"usuário que não existe", "CAIXA", banco.Senha}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        IniciaQuor();
        const QByteArray conexao = "Tipo Conexao=3\r\nIP Servidor Banco=127.0.0.1\r\nPorta Banco=" +
                                   QByteArray::number(banco.Porta) + "\r\nLocal Banco=" + banco.LocalBanco.toUtf8() +
                                   "\r\nUsuario Banco=" + caso.usuario + "\r\nSenha Banco=" +
                                   Tools->Codifica(caso.senha).toUtf8() + "\r\n";
        Tools.reset();
        Programa estacao;
        ASSERT_TRUE(estacao.Prepara(conexao));
        ASSERT_TRUE(estacao.Inicia());
        EXPECT_FALSE(estacao.AteOFimDaCarga(150000));
        const QString saida = QString::fromUtf8(estacao.saida);
        EXPECT_TRUE(saida.contains(QStringLiteral("falha na partida: O servidor Firebird em \"127.0.0.1\" recusou o "
                                                  "usuário \"") + QString::fromUtf8(caso.usuario) +
                                   QStringLiteral("\" com a senha guardada nesta estação")))
            << saida.toStdString();
        EXPECT_TRUE(saida.contains(QStringLiteral("digite-a"))) << saida.toStdString();
        EXPECT_FALSE(saida.contains(QStringLiteral("TQuorDB - "))) << saida.toStdString();
        EXPECT_FALSE(saida.contains(QStringLiteral("Your user name"))) << saida.toStdString();
        QFile erros(estacao.pasta.filePath(QStringLiteral("Erros.log")));
        ASSERT_TRUE(erros.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(erros.readAll()).contains(QStringLiteral("335544472")));
    }
}

// As travas do Firebird (a tabela de travas e a memória dos bancos abertos)
// ficam numa pasta da instalação, nunca na padrão do computador, que é de
// todos os programas dele: um programa derrubado (kill -9) só deixa sobras
// ali, e a partida seguinte, sem ninguém vivo usando a pasta, as apaga, diz
// isso no Erros.log e segue até o fim.
TEST(QuedaNaPartida, TravasDoFirebirdNaPastaDoProgramaESobrasDeUmProgramaDerrubadoSaem)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    Programa prog;
    ASSERT_TRUE(prog.Prepara());
    const QString travas = prog.pasta.filePath(QStringLiteral("firebird-travas"));
    const QStringList normais{QStringLiteral("fb_init"), QStringLiteral("fb_rename_guard"),
                              QStringLiteral("balvex-em-uso")};
    const auto sobras = [&] {
        QStringList r = QDir(travas).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& n : normais) r.removeAll(n);
        return r;
    };
    ASSERT_TRUE(prog.Inicia());
    ASSERT_TRUE(prog.AteOFimDaCarga()) << prog.saida.toStdString();
    // Com o banco aberto, as travas dele estão na pasta do programa.
    EXPECT_FALSE(QDir(travas).entryList({QStringLiteral("fb_lock_*")}, QDir::Files).isEmpty())
        << QDir(travas).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(prog.MataAgora(true));
    ASSERT_FALSE(sobras().isEmpty()) << "o programa derrubado não deixou nada na pasta de travas";
    // Uma sobra a mais, com nome que o Firebird não recria.
    {
        QFile f(travas + QStringLiteral("/fb_lock_sobra"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\1'));
    }

    ASSERT_TRUE(prog.PartidaCompleta()) << prog.saida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(travas + QStringLiteral("/fb_lock_sobra")));
    QFile erros(prog.pasta.filePath(QStringLiteral("Erros.log")));
    ASSERT_TRUE(erros.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(erros.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral("fb_lock_sobra"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("sem nenhum processo vivo usando-a"))) << log.toStdString();
}

// O programa montado diante do banco da loja cortado em página inteira ou com
// o inventário de páginas zerado: a partida para com a mensagem do banco
// danificado, o programa sai pelo pedido do sistema, e o arquivo fica byte a
// byte como estava, com a mesma data de modificação (nada o abriu: nem a
// conexão, nem uma ferramenta que conserta).
TEST(QuedaNaPartida, BancoCortadoRecusadoSemUmByteGravado)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    Programa prog;
    ASSERT_TRUE(prog.Prepara());
    ASSERT_TRUE(prog.PartidaCompleta()) << prog.saida.toStdString();
    ASSERT_TRUE(QDir(prog.pasta.path()).mkpath(QStringLiteral("bkp")));
    {
        QFile copia(prog.pasta.filePath(QStringLiteral("bkp/2026.12.01_18.00.00.fbk")));
        ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
        copia.write(QByteArray(4096, 'b'));
    }
    QByteArray inteiro;
    {
        QFile f(prog.Banco());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        inteiro = f.readAll();
    }
    const qsizetype pagina = qsizetype(uchar(inteiro[16])) | (qsizetype(uchar(inteiro[17])) << 8);
    ASSERT_GE(pagina, 1024);
    const qsizetype paginas = inteiro.size() / pagina;
    QByteArray semInventario = inteiro;
    semInventario.replace(pagina, pagina, QByteArray(pagina, '\0'));
    const struct {
        const char* nome;
        QByteArray conteudo;
    } casos[] = {{"cortado em 3/4, em página inteira", inteiro.left(paginas * 3 / 4 * pagina)},
                 {"inventário de páginas zerado", semInventario}};
    const QDateTime modificado(QDate(2026, 12, 1), QTime(18, 0, 0));
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        {
            QFile f(prog.Banco());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(caso.conteudo), caso.conteudo.size());
            f.close();
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(modificado, QFileDevice::FileModificationTime));
        }
        ASSERT_TRUE(prog.Inicia());
        QElapsedTimer relogio;
        relogio.start();
        while (!prog.saida.contains("falha na partida") && !prog.saida.contains("carregamento terminado") &&
               prog.p.state() == QProcess::Running && relogio.elapsed() < 150000) {
            prog.p.waitForReadyRead(500);
            prog.saida += prog.p.readAllStandardError();
        }
        EXPECT_FALSE(prog.saida.contains("carregamento terminado")) << "a partida não parou no banco danificado";
        // Com a caixa na tela, o sistema pede o fim (o desligamento): o
        // programa sai pelo caminho de sempre.
        ::kill(pid_t(prog.p.processId()), SIGTERM);
        EXPECT_TRUE(prog.p.waitForFinished(30000)) << "o programa não saiu pelo pedido do sistema";
        if (prog.p.state() == QProcess::Running) prog.MataAgora(false);
        prog.saida += prog.p.readAllStandardError();
        const QString saida = QString::fromUtf8(prog.saida);
        EXPECT_TRUE(saida.contains(QStringLiteral(
            "falha na partida: Não apague nem substitua o arquivo do banco de dados: chame o suporte")))
            << saida.toStdString();
        QFile f(prog.Banco());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == caso.conteudo) << "a partida gravou no arquivo que recusou";
        EXPECT_EQ(QFileInfo(prog.Banco()).lastModified(), modificado);
    }
}

// A estação de um servidor que não atende (porta fechada) e a de uma porta
// atendida por outro programa (aceita a ligação e a fecha, sem falar o
// protocolo do Firebird): a caixa diz, em português, qual computador, qual
// porta e o que conferir, sem o lugar do erro no programa nem o texto do
// servidor, que ficam no Erros.log.
TEST(QuedaNaPartida, ServidorForaDoArEPortaDeOutroProgramaDizemOQueConferir)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    const auto abreEscuta = [](int& porta) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof(endereco);
        if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof(endereco)) != 0 || ::listen(s, 16) != 0 ||
            ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
            return -1;
        porta = ntohs(endereco.sin_port);
        return s;
    };
    const struct {
        const char* nome;
        bool outroPrograma;
        const char* inicio;
        const char* codigo;
    } casos[] = {
        {"servidor fora do ar", false, "O servidor do banco de dados no computador \"127.0.0.1\", porta %1, não atendeu",
         "335544721"},
        {"porta de outro programa", true, "No computador \"127.0.0.1\", a porta %1 respondeu, mas quem respondeu não é o "
                                          "servidor Firebird",
         "335544421"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        int porta = 0;
        const int escuta = abreEscuta(porta);
        ASSERT_GE(escuta, 0);
        std::atomic<bool> parar{false};
        std::thread atende;
        if (caso.outroPrograma) {
            // Outro programa na porta: aceita e fecha.
            atende = std::thread([&] {
                while (!parar.load()) {
                    pollfd espera{escuta, POLLIN, 0};
                    if (::poll(&espera, 1, 100) == 1) {
                        const int ligacao = ::accept(escuta, nullptr, nullptr);
                        if (ligacao >= 0) ::close(ligacao);
                    }
                }
            });
        } else {
            ::close(escuta); // a porta fica fechada: ninguém atende
        }
        Programa estacao;
        ASSERT_TRUE(estacao.Prepara("Tipo Conexao=3\r\nIP Servidor Banco=127.0.0.1\r\nPorta Banco=" +
                                    QByteArray::number(porta) + "\r\nLocal Banco=/dados/DB.fdb\r\n"));
        ASSERT_TRUE(estacao.Inicia());
        EXPECT_FALSE(estacao.AteOFimDaCarga(150000));
        if (caso.outroPrograma) {
            parar.store(true);
            atende.join();
            ::close(escuta);
        }
        const QString saida = QString::fromUtf8(estacao.saida);
        const QString esperado = QStringLiteral("falha na partida: ") + QString::fromUtf8(caso.inicio).arg(porta);
        EXPECT_TRUE(saida.contains(esperado)) << saida.toStdString();
        EXPECT_TRUE(saida.contains(QStringLiteral("Confira"))) << saida.toStdString();
        EXPECT_FALSE(saida.contains(QStringLiteral("Linha:"))) << saida.toStdString();
        EXPECT_FALSE(saida.contains(QStringLiteral("GDS"))) << saida.toStdString();
        QFile erros(estacao.pasta.filePath(QStringLiteral("Erros.log")));
        ASSERT_TRUE(erros.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(erros.readAll()).contains(QString::fromLatin1(caso.codigo)));
    }
}

}  // namespace queda_na_partida_test
