// O apoio que os processos de uma rodada do ctest dividem: cada chave tem a
// sua pasta, e quem faz uma não apaga a de outra chave que outro processo da
// mesma rodada está usando (à meia-noite, ou com outro fuso no processo).
#include "tests/support/PastaTemporaria.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace apoio_compartilhado_test {

namespace {

struct TAmbienteApoio {
    explicit TAmbienteApoio(const QString& pasta)
        : m_tinha(qEnvironmentVariableIsSet("BALVEX_TESTE_APOIO")), m_antigo(qgetenv("BALVEX_TESTE_APOIO"))
    {
        qputenv("BALVEX_TESTE_APOIO", pasta.toUtf8());
    }
    ~TAmbienteApoio()
    {
        if (m_tinha) qputenv("BALVEX_TESTE_APOIO", m_antigo);
        else qunsetenv("BALVEX_TESTE_APOIO");
    }
    bool m_tinha;
    QByteArray m_antigo;
};

TEST(ApoioCompartilhado, CadaChaveComASuaPastaEAsDeOutraChaveFicam)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    TAmbienteApoio ambiente(base.path());

    // Uma pasta de uma montagem anterior do mesmo executável: sai.
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString velha = base.path() + QStringLiteral("/t-") + exe + QStringLiteral("-0000000000000000-aaaaaaaa");
    ASSERT_TRUE(QDir().mkpath(velha));

    int feitas = 0;
    auto faz = [&](const QString& pasta) {
        ++feitas;
        QFile f(pasta + QStringLiteral("/pronto"));
        return f.open(QIODevice::WriteOnly) ? QString() : QStringLiteral("gravar");
    };
    const QString ontem = PastaApoioCompartilhado(QStringLiteral("t"), QStringLiteral("20261215"), faz);
    const QString hoje = PastaApoioCompartilhado(QStringLiteral("t"), QStringLiteral("20261216"), faz);
    ASSERT_FALSE(ontem.isEmpty());
    ASSERT_FALSE(hoje.isEmpty());
    EXPECT_NE(ontem, hoje);
    EXPECT_EQ(feitas, 2);
    // A de ontem, em uso por outro processo, continua inteira.
    EXPECT_TRUE(QFileInfo::exists(ontem + QStringLiteral("/pronto")));
    EXPECT_TRUE(QFileInfo::exists(hoje + QStringLiteral("/pronto")));
    EXPECT_FALSE(QFileInfo::exists(velha));

    // Pedida de novo, a pronta é devolvida sem fazer outra.
    EXPECT_EQ(PastaApoioCompartilhado(QStringLiteral("t"), QStringLiteral("20261215"), faz), ontem);
    EXPECT_EQ(feitas, 2);
}

} // namespace

} // namespace apoio_compartilhado_test
