// Relatórios ao serviço (versão, pacotes de XML) e backup online.
#include "data/QuorApi.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/ServidorFalso.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace api_relatorios_test {

namespace {

// Fixture for the calls that also depend on the global Config. It registers success replies for
// both report routes up front, so a test overrides a route only when it wants another outcome.
class ApiRelatorios : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        ASSERT_TRUE(servidor.Ok()) << servidor.Erro().toStdString();
        servidor.ConfiguraPrograma();
        // Loads the global Config once the program's settings are in place. A test that rewrites
        // the ini must call this again, as BackupOnline does below.
        IniciaConfig();
        TRespostaFalsa ok;
        ok.Corpo = "{\"ok\":true}";
        servidor.Responde("/api/clientes/versao", ok);
        servidor.Responde("/api/clientes/registra_relatorio_xml", ok);
    }
    void TearDown() override
    {
        // Config is not a member of the fixture, so it would outlive it and carry this test's
        // settings into the next one. It is released before the base undoes its own setup.
        Config.reset();
        TesteComDialogos::TearDown();
    }
    // Parses the body of the latest request. A body that is not a JSON object gives an empty
    // object, so a missing field reads as an empty string. At least one request must have been
    // made, because last() needs a list that is not empty.
    QJsonObject Corpo() const { return QJsonDocument::fromJson(servidor.Requisicoes().last().Corpo).object(); }

    TServidorFalso servidor;
    TQuorApi api;
};

}  // namespace

// When both documents are given the CNPJ wins, and the CPF is used only when there is no CNPJ.
// Punctuation is removed before sending: 529.982.247-25 goes out as 52998224725, under the same
// "cnpj" key.
TEST_F(ApiRelatorios, VersaoComCNPJOuCPF)
{
    ASSERT_TRUE(api.InformaVersao(QStringLiteral("12.345.678/0001-95"), QStringLiteral("529.982.247-25")));
    EXPECT_EQ(QString::fromUtf8(servidor.Requisicoes().last().Corpo),
              QStringLiteral("{\"versao\":\"") + Tools->VersaoSistema() + QStringLiteral("\",\"cnpj\":\"12345678000195\"}"));

    ASSERT_TRUE(api.InformaVersao(QString(), QStringLiteral("529.982.247-25")));
    EXPECT_EQ(Corpo().value(QStringLiteral("cnpj")).toString(), QStringLiteral("52998224725"));

    // Sem documento: nenhuma requisição.
    const int antes = servidor.Requisicoes().size();
    // The text is not empty, but nothing is left of it once the punctuation is removed, so it
    // counts as no document.
    EXPECT_FALSE(api.InformaVersao(QStringLiteral(" ./- "), QString()));
    EXPECT_FALSE(api.RegistraRelatorioXml(55, true, QString(), QString()));
    EXPECT_EQ(servidor.Requisicoes().size(), antes);

    // Serviço recusando: false, sem mensagem.
    TRespostaFalsa erro;
    erro.Status = 500;
    servidor.Responde("/api/clientes/versao", erro);
    // Unlike the API_ calls, this one does not let the exception out: the caller gets false and
    // the user sees no dialog.
    EXPECT_FALSE(api.InformaVersao(QStringLiteral("12345678000195"), QString()));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Compared as raw text, so it fixes the key order and the types: the model is a number and
// "emitido" a true boolean, neither of them in quotes.
TEST_F(ApiRelatorios, RelatorioXml)
{
    ASSERT_TRUE(api.RegistraRelatorioXml(65, false, QStringLiteral("12345678000195"), QString()));
    const TRequisicaoFalsa r = servidor.Requisicoes().last();
    EXPECT_EQ(r.Rota, "/api/clientes/registra_relatorio_xml");
    EXPECT_EQ(r.Corpo, "{\"modelo\":65,\"cnpj\":\"12345678000195\",\"emitido\":false}");
}

TEST_F(ApiRelatorios, BackupOnline)
{
    pasta.Grava(QStringLiteral("bkp/2026.03.04_05.06.07.fbk"), "backup");
    // The route that BackupOnline must build by itself: a fixed prefix, the document, the file
    // name and the SHA-1 of the content.
    const QByteArray rota = "/api/uploads/backup_cliente/12345678000195/2026.03.04_05.06.07.fbk/" + TServidorFalso::Sha1("backup");
    TRespostaFalsa ok;
    servidor.Responde(rota, ok);
    api.BackupOnline(QStringLiteral("12345678000195"), pasta.Arquivo(QStringLiteral("bkp/2026.03.04_05.06.07.fbk")));
    EXPECT_EQ(servidor.Requisicoes().last().Rota, rota);
    EXPECT_EQ(servidor.Requisicoes().last().Corpo, "backup");

    // Arquivo que falta.
    const QString falta = pasta.Arquivo(QStringLiteral("bkp/nao.fbk"));
    // Written as try and catch instead of EXPECT_THROW because the text matters: the start names
    // the method and the end gives the full path of the missing file.
    try {
        api.BackupOnline(QStringLiteral("12345678000195"), falta);
        ADD_FAILURE() << "não levantou";
    } catch (const EQuor& e) {
        EXPECT_TRUE(e.Mensagem().startsWith(QStringLiteral("TQuorApi - BackupOnline: Linha: ")));
        EXPECT_TRUE(e.Mensagem().endsWith(QuebraMensagem + QStringLiteral("O Arquivo \"") + falta +
                                          QStringLiteral("\" não pode ser encontrado e o backup online não será executado!")));
    }

    // Serviço recusando: levanta.
    TRespostaFalsa recusa;
    recusa.Status = 500;
    servidor.Responde(rota, recusa);
    // The same file that was accepted above now fails only because of the status. Here the failure
    // reaches the caller, unlike in InformaVersao.
    EXPECT_THROW(api.BackupOnline(QStringLiteral("12345678000195"), pasta.Arquivo(QStringLiteral("bkp/2026.03.04_05.06.07.fbk"))), EQuor);

    // Banco em rede: nada acontece, nem com arquivo que falta.
    GravaConfigIni({{QStringLiteral("Tipo Conexao"), QStringLiteral("3")}});
    IniciaConfig();
    const int antes = servidor.Requisicoes().size();
    // The missing file no longer raises an error, so the connection type is checked before the
    // file. Swapping those two checks would make this call throw.
    EXPECT_NO_THROW(api.BackupOnline(QStringLiteral("12345678000195"), falta));
    EXPECT_EQ(servidor.Requisicoes().size(), antes);
}

}  // namespace api_relatorios_test
