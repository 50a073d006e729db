/*
 * Checks the lifetime of three shared globals and of the objects the factories build. Weak
 * pointers are taken before a global is released or replaced, so their expiry shows that no other
 * strong reference was left behind. The fixture tears the globals down after each test, so a new
 * test starts without them.
 */
#include "data/QuorCore.h"
#include "bridge/QuorDox.h"

#include "tests/support/PastaTemporaria.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quor_core_test {

class QuorCore : public TesteComPasta {
protected:
    void TearDown() override { FinalizaQuorCore(); }
};

TEST_F(QuorCore, GlobaisCriadosNaOrdemELiberados)
{
    IniciaQuor();
    IniciaConfig();
    IniciaDox();
    ASSERT_TRUE(Tools);
    ASSERT_TRUE(Config);
    ASSERT_TRUE(Dox);
    // A configuração leu (e criou) o arquivo da pasta do programa.
    EXPECT_TRUE(QFile::exists(pasta.Arquivo(QStringLiteral("Config.ini"))));
    EXPECT_EQ(Config->GetTerminal(), 1);

    std::weak_ptr<IQuor> tools = Tools;
    std::weak_ptr<IConfig> config = Config;
    std::weak_ptr<IDoxTools> dox = Dox;
    FinalizaQuorCore();
    EXPECT_FALSE(Tools);
    EXPECT_FALSE(Config);
    EXPECT_FALSE(Dox);
    EXPECT_TRUE(tools.expired());
    EXPECT_TRUE(config.expired());
    EXPECT_TRUE(dox.expired());
}

TEST_F(QuorCore, IniciarDeNovoSoltaOObjetoAnterior)
{
    IniciaConfig();
    // A shared copy here would itself keep the first object alive and make the expiry check fail.
    std::weak_ptr<IConfig> anterior = Config;
    IniciaConfig();
    EXPECT_TRUE(anterior.expired());
    EXPECT_TRUE(Config);
}

TEST_F(QuorCore, FabricaDaSempreObjetoNovo)
{
    auto a = NovaInstancia<IConfig, TConfig>();
    auto b = NovaInstancia<IConfig, TConfig>();
    EXPECT_NE(a.get(), b.get());
    a->SetUsuarioID(7);
    EXPECT_EQ(b->GetUsuarioID(), 0);

    // Na forma de parâmetro de saída: a variável solta o que tinha antes.
    std::weak_ptr<IConfig> antigo = a;
    // `a` is the only owner at this point, so replacing its content must destroy the old object.
    NovoObjeto<IConfig, TConfig>(a);
    EXPECT_TRUE(antigo.expired());
    EXPECT_EQ(a->GetUsuarioID(), 0);
    EXPECT_TRUE(b);
}

}  // namespace quor_core_test
