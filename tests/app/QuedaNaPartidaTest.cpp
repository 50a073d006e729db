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

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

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
QStringList Catalogo(const QString& arquivo)
{
    QStringList r;
    {
        TQuorDB db(Embarcado(arquivo));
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
    bool Prepara()
    {
        if (!QFileInfo(ProgramaMontado()).isExecutable() || !pasta.isValid()) return false;
        copia = pasta.filePath(QStringLiteral("balvex"));
        if (!QFile::copy(ProgramaMontado(), copia)) return false;
        const qint64 dias = QDate(1899, 12, 30).daysTo(QDate::currentDate());
        QFile ini(pasta.filePath(QStringLiteral("Config.ini")));
        if (!ini.open(QIODevice::WriteOnly)) return false;
        ini.write("[DADOS]\r\nApi Endereco=https://127.0.0.1:9\r\nUltima Verificacao Tabelas=" + QByteArray::number(dias) +
                  "\r\n");
        return true;
    }
    QString Banco() const { return pasta.filePath(QStringLiteral("DB.fdb")); }
    bool Inicia()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("BALVEX_AVISA_CARGA"), QStringLiteral("1"));
        FilhoSemBuscaDeVazamentos(env);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(pasta.path());
        saida.clear();
        p.start(copia, {});
        return p.waitForStarted(30000);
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
        const bool noPonto = p.state() == QProcess::Running && Tamanho(Banco()) >= limite;
        if (p.state() == QProcess::Running) ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(30000);
        saida += p.readAllStandardError();
        return noPonto;
    }
    // A partida inteira (até a tela de login) e a saída pelo pedido do
    // sistema; true quando chegou ao fim e saiu com status 0.
    bool PartidaCompleta()
    {
        if (!Inicia()) return false;
        QElapsedTimer relogio;
        relogio.start();
        while (!saida.contains("carregamento terminado") && p.state() == QProcess::Running && relogio.elapsed() < 240000) {
            p.waitForReadyRead(500);
            saida += p.readAllStandardError();
        }
        if (!saida.contains("carregamento terminado")) {
            if (p.state() == QProcess::Running) p.kill();
            p.waitForFinished(30000);
            saida += p.readAllStandardError();
            return false;
        }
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

// Rodadas com orçamento: numa máquina ocupada o teste para de começar
// rodadas depois deste tempo (e não conta as que não fez).
constexpr qint64 OrcamentoMs = 90000;

} // namespace

// Primeira partida numa pasta nova, cortada em vários pontos da criação das
// tabelas: a partida seguinte vai até a tela de login e o banco fica com o
// mesmo catálogo de uma criação sem corte, com as linhas de fábrica.
TEST(QuedaNaPartida, PrimeiraPartidaCortadaNaCriacaoDasTabelasAProximaCompleta)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    // A criação de referência, sem corte (gravação forçada, como o banco do programa).
    QTemporaryDir refPasta;
    const QString ref = refPasta.filePath(QStringLiteral("REF.fdb"));
    CriaBancoFirebird(Acesso(ref));
    const qint64 vazio = Tamanho(ref);
    {
        TQuorDB db(Embarcado(ref));
        db.CriaTabelas();
    }
    LiberaConexoesBanco();
    const qint64 cheio = Tamanho(ref);
    ASSERT_GT(cheio, vazio);
    const QStringList esperado = Catalogo(ref);

    QElapsedTimer total;
    total.start();
    int feitas = 0;
    for (qint64 ponto : PontosDeCorte(vazio, cheio, 8)) {
        if (feitas >= 2 && total.elapsed() > OrcamentoMs) break;
        SCOPED_TRACE(ponto);
        Programa prog;
        ASSERT_TRUE(prog.Prepara());
        ASSERT_TRUE(prog.Inicia());
        if (!prog.MataQuandoBancoPassar(ponto)) continue; // a partida foi mais longe sem passar do ponto
        ASSERT_TRUE(prog.PartidaCompleta()) << "a partida depois do corte não foi até o fim: " << prog.saida.toStdString();
        const QStringList obtido = Catalogo(prog.Banco());
        EXPECT_EQ(obtido, esperado) << Diferenca(esperado, obtido);
        ++feitas;
    }
    EXPECT_GE(feitas, 2);
}

namespace {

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
        for (size_t i = 0; i + 30 < tabelas.size(); ++i)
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

// Uma partida que acrescenta tabelas a um banco com os dados da loja,
// cortada em vários pontos: a partida seguinte vai até a tela de login, o
// catálogo fica igual ao de uma atualização sem corte e os dados da loja
// ficam como estavam.
TEST(QuedaNaPartida, BancoComDadosCortadoAoGanharTabelasNovasAProximaCompleta)
{
    ASSERT_TRUE(QFileInfo(ProgramaMontado()).isExecutable())
        << "programa balvex não montado ao lado dos testes: monte o alvo balvex (make build)";
    QTemporaryDir modeloPasta;
    const QString modelo = modeloPasta.filePath(QStringLiteral("LOJA.fdb"));
    ASSERT_NO_THROW(CriaBancoDaLoja(modelo));
    const QStringList dados = DadosDaLoja(modelo);
    ASSERT_EQ(dados.size(), 1 + 40 + 40 + 1); // o consumidor de fábrica, os clientes, os produtos e o caixa
    const qint64 antes = Tamanho(modelo);

    // A atualização de referência, sem corte, numa cópia.
    const QString ref = modeloPasta.filePath(QStringLiteral("REF.fdb"));
    ASSERT_TRUE(QFile::copy(modelo, ref));
    {
        TQuorDB db(Embarcado(ref));
        db.CriaTabelas();
    }
    LiberaConexoesBanco();
    const qint64 depois = Tamanho(ref);
    ASSERT_GT(depois, antes);
    const QStringList esperado = Catalogo(ref);

    QElapsedTimer total;
    total.start();
    int feitas = 0;
    for (qint64 ponto : PontosDeCorte(antes, depois, 8)) {
        if (feitas >= 2 && total.elapsed() > OrcamentoMs) break;
        SCOPED_TRACE(ponto);
        Programa prog;
        ASSERT_TRUE(prog.Prepara());
        ASSERT_TRUE(QFile::copy(modelo, prog.Banco()));
        ASSERT_TRUE(prog.Inicia());
        if (!prog.MataQuandoBancoPassar(ponto)) continue;
        ASSERT_TRUE(prog.PartidaCompleta()) << "a partida depois do corte não foi até o fim: " << prog.saida.toStdString();
        const QStringList obtido = Catalogo(prog.Banco());
        EXPECT_EQ(obtido, esperado) << Diferenca(esperado, obtido);
        EXPECT_EQ(DadosDaLoja(prog.Banco()), dados);
        ++feitas;
    }
    EXPECT_GE(feitas, 2);
}

}  // namespace queda_na_partida_test
