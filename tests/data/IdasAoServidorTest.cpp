// As idas ao servidor que um comando custa, contadas de fora (as respostas do
// servidor Firebird dos testes a este processo). Com várias estações, cada ida
// é uma troca de vez entre os processos e as threads do servidor.
#include "data/QuorDB.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/ServidorFirebird.h"

#include <gtest/gtest.h>

namespace idas_ao_servidor_test {

namespace {

class IdasPorComando : public ::testing::Test {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }

    void SetUp() override
    {
        QString motivo;
        servidor = ServidorFirebirdDosTestes(motivo);
        ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString();
        banco = std::make_unique<TBancoTeste>(*servidor);
        banco->Executa(QStringLiteral("CREATE TABLE TESTE (ID INTEGER PRIMARY KEY, NOME VARCHAR(60), "
                                      "OBS BLOB SUB_TYPE TEXT, DADOS BLOB SUB_TYPE BINARY)"));
        banco->Executa(QStringLiteral("INSERT INTO TESTE (ID, NOME) VALUES (1, 'A')"));
    }
    void TearDown() override { banco.reset(); }

    // As idas de f, com a transação do objeto já aberta e o comando já
    // preparado por uma execução antes (a que a loja faz o dia inteiro).
    quint64 Idas(const std::function<void()>& f)
    {
        f();
        const quint64 antes = IdasAoServidor(servidor->Porta());
        f();
        return IdasAoServidor(servidor->Porta()) - antes;
    }

    TServidorFirebird* servidor = nullptr;
    std::unique_ptr<TBancoTeste> banco;
};

// O XML de uma NFC-e autorizada tem uns 10 kB; o BLOB binário, um logotipo.
TEST_F(IdasPorComando, ComandoQueGravaEOsSeusBlobsVaoNumaIdaSo)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><NFe>");
    while (xml.size() < 10000) xml += QStringLiteral("<det><xProd>Café moído — pão de açúcar ☕</xProd></det>");
    xml += QStringLiteral("</NFe>");
    QByteArray logo;
    for (int i = 0; i < 4000; ++i) logo.append(char(i * 7 % 256));
    QString grande;
    while (grande.toUtf8().size() < 40000) grande += QStringLiteral("ç");

    TQuorDB db;
    int id = 10;
    struct TCaso {
        const char* nome;
        QString obs;
        QByteArray dados;
        bool numaIda;
    };
    const TCaso casos[] = {
        {"sem BLOB", QString(), QByteArray(), true},
        {"XML e logotipo", xml, logo, true},
        // Passa do que cabe na mensagem: o BLOB é criado antes, em idas suas.
        {"texto de 40 kB", grande, QByteArray(), false},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const quint64 idas = Idas([&] {
            db.Query.SetSQL(QStringLiteral("INSERT INTO TESTE (ID, OBS, DADOS) VALUES (:ID, :OBS, :DADOS)"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(++id);
            if (c.obs.isNull())
                db.Query.ParamByName(QStringLiteral("OBS")).Clear();
            else
                db.Query.ParamByName(QStringLiteral("OBS")).SetString(c.obs);
            if (c.dados.isNull())
                db.Query.ParamByName(QStringLiteral("DADOS")).Clear();
            else
                db.Query.ParamByName(QStringLiteral("DADOS")).SetBytes(c.dados);
            db.Query.ExecSQL();
        });
        if (c.numaIda)
            EXPECT_EQ(idas, 1u);
        else
            EXPECT_GT(idas, 1u);
        db.Query.SetSQL(QStringLiteral("SELECT OBS, DADOS, CHAR_LENGTH(OBS) AS TAM FROM TESTE WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        ASSERT_EQ(db.Query.RecordCount(), 1);
        EXPECT_EQ(db.Query.FieldByName(QStringLiteral("OBS")).AsString(), c.obs);
        EXPECT_EQ(db.Query.FieldByName(QStringLiteral("TAM")).IsNull()
                      ? 0
                      : db.Query.FieldByName(QStringLiteral("TAM")).AsInteger(),
                  c.obs.toUcs4().size());
        EXPECT_EQ(db.Query.FieldByName(QStringLiteral("DADOS")).AsBytes(), c.dados);
    }
}

// A conta das linhas afetadas é pedida ao servidor só por quem a lê.
TEST_F(IdasPorComando, ContaDasLinhasAfetadasSoParaQuemPede)
{
    TQuorDB db;
    const auto atualiza = [&](int id) {
        db.Query.SetSQL(QStringLiteral("UPDATE TESTE SET NOME = :NOME WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("NOME")).SetString(QStringLiteral("B"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.ExecSQL();
    };
    EXPECT_EQ(Idas([&] { atualiza(1); }), 1u);
    int64_t linhas = -1;
    EXPECT_EQ(Idas([&] {
                  atualiza(1);
                  linhas = db.Query.RowsAffected();
              }),
              2u);
    EXPECT_EQ(linhas, 1);
    atualiza(999);
    EXPECT_EQ(db.Query.RowsAffected(), 0);
    // Pedida duas vezes, vai ao servidor uma.
    atualiza(1);
    EXPECT_EQ(db.Query.RowsAffected(), 1);
    const quint64 antes = IdasAoServidor(servidor->Porta());
    EXPECT_EQ(db.Query.RowsAffected(), 1);
    EXPECT_EQ(IdasAoServidor(servidor->Porta()) - antes, 0u);
    // A conta de um comando que falhou não é a da execução anterior.
    db.Query.SetSQL(QStringLiteral("INSERT INTO TESTE (ID) VALUES (:ID)"));
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(1);
    EXPECT_THROW(db.Query.ExecSQL(), EQuor);
    EXPECT_EQ(db.Query.RowsAffected(), 0);
}

// A leitura num anexo guardado (o de um objeto que já terminou) vai direto ao
// comando, sem uma ida antes para conferir que ele vive; derrubado no servidor
// (reiniciado, a rede, o administrador), ele sai e a leitura segue noutro.
TEST_F(IdasPorComando, LeituraNumAnexoGuardadoVaiDiretoAoComandoEODerrubadoFicaParaTras)
{
    const auto le = [] {
        TQuorDB db(SoLeitura);
        db.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM TESTE"));
        return db.Query.Fields(0).AsInteger();
    };
    int n = 0;
    EXPECT_EQ(Idas([&] { n = le(); }), 1u);
    EXPECT_EQ(n, 1);
    banco->Executa(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NO_THROW(n = le());
        EXPECT_EQ(n, 1);
    }
    EXPECT_EQ(Idas([&] { n = le(); }), 1u);
}

} // namespace

} // namespace idas_ao_servidor_test
