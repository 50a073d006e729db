// Comandos preparados guardados com o anexo e reaproveitados pelos objetos
// TQuorDB seguintes: o mesmo resultado de antes, um comando por consulta de
// cada vez, nada preso depois de uma mudança de estrutura, de uma falha ou do
// fechamento do anexo.
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Ferramentas.h"
#include "tests/support/ServidorFirebird.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace comandos_guardados_test {

namespace {

enum class TAlvo { Embarcado, Servidor };

class ComandosPreparadosGuardados : public ::testing::TestWithParam<TAlvo> {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }

    void SetUp() override
    {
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
        // Um anexo só no reservatório: cada objeto a seguir pega o mesmo.
        LiberaConexoesBanco();
    }
    void TearDown() override { banco.reset(); }

    // Os nomes das colunas de SELECT * FROM T, lidos por um objeto novo.
    static QStringList ColunasDeT()
    {
        TQuorDB db;
        db.OpenSQL(QStringLiteral("SELECT * FROM T"));
        return db.Query.FieldNames();
    }

    TPastaTemporaria pasta;
    TServidorFirebird* servidor = nullptr;
    std::unique_ptr<TBancoTeste> banco;
};

TEST_P(ComandosPreparadosGuardados, ComandoDeUmObjetoServeAOutroNaTransacaoDele)
{
    const QString insere = QStringLiteral("INSERT INTO T (ID, NOME) VALUES (:ID, :NOME)");
    const QString conta = QStringLiteral("SELECT COUNT(*) FROM T");
    {
        TQuorDB a;
        a.Query.SetSQL(insere);
        a.Query.ParamByName(QStringLiteral("ID")).SetInteger(2);
        a.Query.ParamByName(QStringLiteral("NOME")).SetString(QStringLiteral("DOIS"));
        a.Query.ExecSQL();
        a.Query2.SetSQL(conta);
        a.Query2.Open();
        EXPECT_EQ(a.Query2.Fields(0).AsInteger(), 2);
        a.Conexao.Commit();
    }
    EXPECT_GE(ComandosGuardados(), 2);

    // Preparados na transação de a (já confirmada), rodam na de b: o que b
    // grava, só b vê, e o desfazer de b leva embora.
    const quint64 antes = ComandosPreparados();
    {
        TQuorDB b;
        b.Query.SetSQL(insere);
        b.Query.ParamByName(QStringLiteral("ID")).SetInteger(3);
        b.Query.ParamByName(QStringLiteral("NOME")).SetString(QStringLiteral("TRÊS"));
        b.Query.ExecSQL();
        EXPECT_EQ(b.Query.RowsAffected(), 1);
        b.Query2.SetSQL(conta);
        b.Query2.Open();
        EXPECT_EQ(b.Query2.Fields(0).AsInteger(), 3);
        {
            TQuorDB outro; // outro anexo, outra transação
            outro.OpenSQL(conta);
            EXPECT_EQ(outro.Query.Fields(0).AsInteger(), 2);
        }
        b.Conexao.Rollback();
        b.Query2.Open();
        EXPECT_EQ(b.Query2.Fields(0).AsInteger(), 2);
    }
    EXPECT_EQ(ComandosPreparados() - antes, 1u) << "só o objeto de outro anexo prepara";
    EXPECT_EQ(banco->Inteiro(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID = 3")), 0);
}

TEST_P(ComandosPreparadosGuardados, MesmoTextoEmDuasConsultasAoMesmoTempo)
{
    banco->Executa(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (2, 'DOIS')"));
    LiberaConexoesBanco();
    const QString sql = QStringLiteral("SELECT NOME FROM T WHERE ID = :ID");
    for (int vez = 0; vez < 2; ++vez) {
        const quint64 antes = ComandosPreparados();
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query2.SetSQL(sql);
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(1);
        db.Query2.ParamByName(QStringLiteral("ID")).SetInteger(2);
        db.Query.Open();
        db.Query2.Open();
        EXPECT_EQ(db.Query.Fields(0).AsString(), QStringLiteral("UM"));
        EXPECT_EQ(db.Query2.Fields(0).AsString(), QStringLiteral("DOIS"));
        // Cada consulta com o seu comando: duas preparações na primeira vez,
        // nenhuma na segunda (os dois ficaram guardados).
        EXPECT_EQ(ComandosPreparados() - antes, vez == 0 ? 2u : 0u) << "vez " << vez;
    }
}

TEST_P(ComandosPreparadosGuardados, NomesDasColunasLidosUmaVezPorComandoGuardado)
{
    banco->Executa(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (2, 'DOIS')"));
    LiberaConexoesBanco();
    // Nome repetido (ID das duas tabelas) e apelido: a busca pelo nome acha a
    // primeira coluna com ele, como sempre.
    const QString sql = QStringLiteral("SELECT T.ID, T.NOME, X.NOME AS OUTRO, X.ID FROM T JOIN T X ON X.ID = 3 - T.ID "
                                       "WHERE T.ID = :ID");
    const quint64 antes = ColunasLidas();
    for (int id = 1; id <= 3; ++id) {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id == 3 ? 1 : id);
        db.Query.Open();
        EXPECT_EQ(db.Query.FieldNames(),
                  QStringList({QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("OUTRO"), QStringLiteral("ID")}));
        const int esperado = id == 2 ? 2 : 1;
        EXPECT_EQ(db.Query.FieldByName(QStringLiteral("ID")).AsInteger(), esperado) << "vez " << id;
        EXPECT_EQ(db.Query.FieldByName(QStringLiteral("id ")).AsInteger(), esperado) << "vez " << id;
        EXPECT_EQ(db.Query.FieldByName(QStringLiteral("OUTRO")).AsString(), esperado == 1 ? QStringLiteral("DOIS")
                                                                                           : QStringLiteral("UM"));
        EXPECT_EQ(db.Query.Fields(3).AsInteger(), 3 - esperado);
    }
    // O comando guardado serviu às três consultas: os nomes vieram do
    // Firebird na primeira.
    EXPECT_EQ(ColunasLidas() - antes, 1u);
}

TEST_P(ComandosPreparadosGuardados, MudancaDeEstruturaNoProcessoVeAsColunasNovas)
{
    // Um objeto vivo com o SELECT * guardado no seu anexo (a consulta trocou
    // de texto, o comando ficou livre no guardado).
    TQuorDB vivo;
    vivo.OpenSQL(QStringLiteral("SELECT * FROM T"));
    EXPECT_EQ(vivo.Query.FieldNames(), QStringList({QStringLiteral("ID"), QStringLiteral("NOME")}));
    vivo.Query.SetSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    vivo.Query.Open();
    EXPECT_EQ(ColunasDeT(), QStringList({QStringLiteral("ID"), QStringLiteral("NOME")})); // guardado no outro anexo

    // Pelos dois caminhos de um comando de estrutura: direto e por consulta.
    {
        TQuorDB ddl;
        ddl.ExecuteSQL(QStringLiteral("ALTER TABLE T ADD EXTRA INTEGER"), true);
    }
    EXPECT_EQ(ComandosGuardados(), 0);
    EXPECT_EQ(ColunasDeT(), QStringList({QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("EXTRA")}));
    vivo.OpenSQL(QStringLiteral("SELECT * FROM T"));
    EXPECT_TRUE(vivo.Query.FieldExists(QStringLiteral("EXTRA")));
    vivo.Query.SetSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    vivo.Query.Open();

    {
        TQuorDB ddl;
        ddl.Query.SetSQL(QStringLiteral("ALTER TABLE T DROP EXTRA"));
        ddl.Query.ExecSQL();
        ddl.Conexao.Commit();
    }
    EXPECT_EQ(ColunasDeT(), QStringList({QStringLiteral("ID"), QStringLiteral("NOME")}));
    vivo.OpenSQL(QStringLiteral("SELECT * FROM T"));
    EXPECT_FALSE(vivo.Query.FieldExists(QStringLiteral("EXTRA")));
    EXPECT_EQ(vivo.Query.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("UM"));
}

TEST_P(ComandosPreparadosGuardados, ComandoQueFalhaEDescartadoEOTextoVoltaAFuncionar)
{
    const QString muda = QStringLiteral("UPDATE T SET NOME = :NOME WHERE ID = :ID");
    // Outra transação prende a linha 1 (num anexo à parte).
    TQuorDB outra;
    outra.ExecuteSQL(QStringLiteral("UPDATE T SET NOME = 'OUTRA' WHERE ID = 1"), false);
    {
        TQuorDB aquece; // o comando fica guardado com o anexo
        aquece.Query.SetSQL(muda);
        aquece.Query.ParamByName(QStringLiteral("ID")).SetInteger(99);
        aquece.Query.ParamByName(QStringLiteral("NOME")).SetString(QStringLiteral("X"));
        aquece.Query.ExecSQL();
    }
    const int guardados = ComandosGuardados();

    // Conflito de bloqueio no comando guardado (sem cursor): ele segue bom e
    // fica guardado; a nova tentativa não o prepara de novo.
    {
        TQuorDB db;
        db.Query.SetSQL(muda);
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(1);
        db.Query.ParamByName(QStringLiteral("NOME")).SetString(QStringLiteral("ESTA"));
        try {
            db.Query.ExecSQL();
            ADD_FAILURE() << "sem conflito";
        } catch (const EBanco& e) {
            EXPECT_TRUE(e.EhConflito()) << e.Mensagem().toStdString();
        }
        EXPECT_EQ(ComandosGuardados(), guardados) << "o comando do conflito segue guardado";
        outra.Conexao.Commit();
        const quint64 antes = ComandosPreparados();
        db.Query.ExecSQL(); // a mesma consulta, o mesmo comando
        EXPECT_EQ(ComandosPreparados() - antes, 0u);
        EXPECT_EQ(db.Query.RowsAffected(), 1);
        db.Conexao.Commit();
    }
    EXPECT_EQ(banco->Inteiro(QStringLiteral("SELECT COUNT(*) FROM T WHERE NOME = 'ESTA'")), 1);

    // Chave repetida: a mesma consulta segue servindo com outro valor.
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (:ID, 'N')"));
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(1);
    EXPECT_THROW(db.Query.ExecSQL(), EBanco);
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(5);
    db.Query.ExecSQL();
    db.Conexao.Commit();
    EXPECT_EQ(banco->Inteiro(QStringLiteral("SELECT COUNT(*) FROM T")), 2);
}

TEST_P(ComandosPreparadosGuardados, AnexoFechadoLevaOsSeusComandosENaoPassaDoLimite)
{
    {
        TQuorDB db;
        for (int i = 0; i < 130; ++i) {
            db.OpenSQL(QStringLiteral("SELECT %1 AS N FROM T").arg(i));
            ASSERT_EQ(db.Query.Fields(0).AsInteger(), i);
        }
    }
    EXPECT_GT(ComandosGuardados(), 0);
    EXPECT_LE(ComandosGuardados(), 96);
    {
        // Os mais recentes ficaram.
        const quint64 antes = ComandosPreparados();
        TQuorDB db;
        db.OpenSQL(QStringLiteral("SELECT 129 AS N FROM T"));
        EXPECT_EQ(ComandosPreparados(), antes);
    }
    LiberaConexoesBanco();
    EXPECT_EQ(ComandosGuardados(), 0);
    EXPECT_EQ(ConexoesOciosas(), 0);
    EXPECT_EQ(ColunasDeT().size(), 2);
}

// Outro processo (o isql do Firebird, como uma estação ou a atualização do
// banco em outra máquina) muda a tabela enquanto este guarda comandos dela no
// reservatório.
// Só com servidor: o embarcado abre o arquivo sozinho.
class ComandosGuardadosNoServidor : public ComandosPreparadosGuardados {};

TEST_P(ComandosGuardadosNoServidor, OutroProcessoMudaATabelaComComandosGuardados)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("isql-fb")));
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    {
        TQuorDB a;
        a.OpenSQL(QStringLiteral("SELECT * FROM T"));
        a.Query2.SetSQL(QStringLiteral("UPDATE T SET NOME = :NOME WHERE ID = :ID"));
        a.Query2.ParamByName(QStringLiteral("ID")).SetInteger(1);
        a.Query2.ParamByName(QStringLiteral("NOME")).SetString(QStringLiteral("A"));
        a.Query2.ExecSQL();
        a.Conexao.Commit();
    }
    ASSERT_GE(ComandosGuardados(), 2);

    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"), servidor->Usuario(),
                   QStringLiteral("-password"), servidor->Senha(), TextoConexao(banco->Parametros())});
    ASSERT_TRUE(p.waitForStarted(10000));
    p.write("ALTER TABLE T ADD EXTRA INTEGER;\nCOMMIT;\nUPDATE T SET EXTRA = 7;\nCOMMIT;\n"
            "ALTER TABLE T ALTER NOME TYPE VARCHAR(30);\nCOMMIT;\n"
            "UPDATE T SET NOME = 'VINTE E CINCO LETRAS ABCD' WHERE ID = 1;\nCOMMIT;\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000)) << "o outro processo ficou preso: " << p.readAll().toStdString();
    const QString saida = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << saida.toStdString();
    EXPECT_FALSE(saida.contains(QStringLiteral("Statement failed"))) << saida.toStdString();

    // Os comandos guardados seguem valendo para o que pedem, também com o
    // texto maior que a coluna tinha quando eles foram preparados.
    {
        TQuorDB c;
        c.OpenSQL(QStringLiteral("SELECT * FROM T"));
        EXPECT_EQ(c.Query.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("VINTE E CINCO LETRAS ABCD"));
        c.Query2.SetSQL(QStringLiteral("UPDATE T SET NOME = :NOME WHERE ID = :ID"));
        c.Query2.ParamByName(QStringLiteral("ID")).SetInteger(1);
        c.Query2.ParamByName(QStringLiteral("NOME")).SetString(QStringLiteral("OUTRAS VINTE E CINCO LETRA"));
        c.Query2.ExecSQL();
        c.Conexao.Commit();
    }
    TQuorDB b;
    b.Query.SetSQL(QStringLiteral("UPDATE T SET NOME = :NOME WHERE ID = :ID"));
    b.Query.ParamByName(QStringLiteral("ID")).SetInteger(1);
    b.Query.ParamByName(QStringLiteral("NOME")).SetString(QStringLiteral("B"));
    b.Query.ExecSQL();
    EXPECT_EQ(b.Query.RowsAffected(), 1);
    b.Conexao.Commit();
    b.OpenSQL(QStringLiteral("SELECT * FROM T"));
    EXPECT_EQ(b.Query.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("B"));
    std::printf("[ info ] colunas do SELECT * guardado depois da mudança em outro processo: %s\n",
                b.Query.FieldNames().join(QLatin1Char(',')).toUtf8().constData());
}

std::string NomeDoAlvo(const ::testing::TestParamInfo<TAlvo>& i)
{
    return i.param == TAlvo::Embarcado ? std::string("Embarcado") : std::string("Servidor");
}

INSTANTIATE_TEST_SUITE_P(Conexao, ComandosPreparadosGuardados, ::testing::Values(TAlvo::Embarcado, TAlvo::Servidor),
                         NomeDoAlvo);
INSTANTIATE_TEST_SUITE_P(Conexao, ComandosGuardadosNoServidor, ::testing::Values(TAlvo::Servidor), NomeDoAlvo);

} // namespace

}  // namespace comandos_guardados_test
