#include "platform/ArquivosFirebird.h"

#include "data/QuorTools.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/PastaTemporaria.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quor_arquivos_firebird_test {

namespace {

using A = TArquivoExterno;

class ArquivosFirebird : public TesteComPasta {
protected:
    // Só a pasta do programa: nada do sistema entra na busca.
    TPastasFirebird soPrograma() const
    {
        TPastasFirebird p;
        p.programa = pasta.Caminho();
        p.bibliotecasCarregadas = false;
        p.usarPath = false;
        return p;
    }

    // The mode is set after writing, so calling this again for an existing file also takes the
    // executable bit away; the gfix case below relies on that.
    void cria(const QString& nome, bool executavel = false) const
    {
        pasta.Grava(nome, "x");
        QFile::Permissions modo = QFile::ReadOwner | QFile::WriteOwner;
        if (executavel) modo |= QFile::ExeOwner;
        QFile::setPermissions(pasta.Arquivo(nome), modo);
    }

    // Enough for all four connection types. The crypto libraries are left out, since Completo()
    // doesn't ask for them.
    void criaTudo() const
    {
        cria(QStringLiteral("libfbclient.so.2"));
        cria(QStringLiteral("firebird.msg"));
        cria(QStringLiteral("plugins/libEngine12.so"));
        cria(QStringLiteral("gbak"), true);
        cria(QStringLiteral("gfix"), true);
        cria(QStringLiteral("isql-fb"), true);
    }
};

} // namespace

TEST_F(ArquivosFirebird, CadaTipoDeConexaoPedeOsSeus)
{
    criaTudo();
    for (int tipo = 0; tipo <= 3; ++tipo) {
        TFirebirdFilesLinux arquivos(tipo, soPrograma());
        EXPECT_TRUE(arquivos.Completo()) << tipo;
        EXPECT_FALSE(arquivos.PodeBaixar());
    }
    TFirebirdFilesLinux embarcado(0, soPrograma());
    EXPECT_EQ(embarcado.Caminho(A::Isql), pasta.Arquivo(QStringLiteral("isql-fb")));
    EXPECT_EQ(embarcado.Caminho(A::MotorEmbarcado), pasta.Arquivo(QStringLiteral("plugins/libEngine12.so")));

    // Sem o gbak, e com um gfix que não é executável.
    QFile::remove(pasta.Arquivo(QStringLiteral("gbak")));
    cria(QStringLiteral("gfix"), false);
    QFile::remove(pasta.Arquivo(QStringLiteral("plugins/libEngine12.so")));
    // A gfix without the executable bit counts as missing. Type 0 also needs the engine, while
    // type 1 does without it.
    EXPECT_EQ(TFirebirdFilesLinux(0, soPrograma()).Faltando(), (QList<A>{A::MotorEmbarcado, A::Gbak, A::Gfix}));
    EXPECT_EQ(TFirebirdFilesLinux(1, soPrograma()).Faltando(), (QList<A>{A::Gbak, A::Gfix}));
    // Em rede basta o cliente.
    EXPECT_TRUE(TFirebirdFilesLinux(2, soPrograma()).Completo());
    EXPECT_TRUE(TFirebirdFilesLinux(3, soPrograma()).Completo());
    // Tipo desconhecido: nunca completo.
    TFirebirdFilesLinux desconhecido(7, soPrograma());
    // Nothing is needed and so nothing is missing, yet the answer must still be no: an empty list
    // alone can't mean complete.
    EXPECT_TRUE(desconhecido.Necessarios().isEmpty());
    EXPECT_FALSE(desconhecido.Completo());
}

TEST_F(ArquivosFirebird, PastaVaziaNaoTemNada)
{
    TFirebirdFilesLinux arquivos(0, soPrograma());
    QStringList faltam;
    for (A a : arquivos.Faltando()) faltam << NomeRecurso(a);
    // These are the program's resource names, not the names on disk: isql is found as isql-fb, for
    // example.
    EXPECT_EQ(faltam, (QStringList{QStringLiteral("fbclient"), QStringLiteral("firebird"), QStringLiteral("engine"),
                                   QStringLiteral("gbak"), QStringLiteral("gfix"), QStringLiteral("isql")}));
    // Presente() can be asked about a file outside the needed list; the crypto library is absent
    // but doesn't show up in Faltando().
    EXPECT_FALSE(arquivos.Presente(A::BibliotecaCrypto));
}

// Nesta máquina (e na integração contínua) os pacotes do Firebird e do
// OpenSSL estão instalados: a partida não tem o que avisar.
TEST_F(ArquivosFirebird, SistemaTemOsArquivosDaPartida)
{
    const auto arquivos = NovoFirebirdFiles(0);
    for (A a : ArquivosDaPartida()) {
        EXPECT_TRUE(arquivos->Presente(a)) << NomeRecurso(a).toStdString();
    }
    EXPECT_TRUE(arquivos->Completo());
    EXPECT_TRUE(arquivos->Caminho(A::Isql).endsWith(QStringLiteral("isql-fb")) ||
                arquivos->Caminho(A::Isql).endsWith(QStringLiteral("/isql")));
}

// Ao ser criado, o objeto de ferramentas avisa cada arquivo que falta, com o
// nome que o programa usa, na ordem da conferência.
TEST_F(ArquivosFirebird, PartidaAvisaOQueFalta)
{
    cria(QStringLiteral("libfbclient.so.2"));
    cria(QStringLiteral("firebird.msg"));
    cria(QStringLiteral("gfix"), true);
    // The lambda keeps a pointer to this fixture, so the factory has to be removed before the test
    // ends.
    DefineFabricaFirebirdFiles([this](int tipo) {
        return std::make_shared<TFirebirdFilesLinux>(tipo, soPrograma());
    });
    TApresentadorDeTeste dialogos;
    {
        // The constructor does the whole check. The presenter above must already exist to catch
        // the warnings.
        TQuor tools;
    }
    // Back to the standard search: the second TQuor below finds the files in the system, as this
    // folder still lacks gbak and isql.
    DefineFabricaFirebirdFiles(nullptr);
    EXPECT_EQ(dialogos->Avisos(),
              (QStringList{QStringLiteral("O resource gbak não foi encontrado!"),
                           QStringLiteral("O resource isql não foi encontrado!"),
                           QStringLiteral("O resource libcrypto-1_1 não foi encontrado!"),
                           QStringLiteral("O resource libssl-1_1 não foi encontrado!")}));
    ASSERT_FALSE(dialogos->Dialogos().isEmpty());
    EXPECT_TRUE(dialogos->Dialogos().first().Titulo.startsWith(QStringLiteral("TQuor - ExtraiResource: Linha: ")));

    // Com tudo presente, nada a avisar.
    dialogos->Limpa();
    {
        TQuor tools;
    }
    EXPECT_TRUE(dialogos->Dialogos().isEmpty());
}

}  // namespace quor_arquivos_firebird_test
