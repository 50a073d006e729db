/*
 * Checks that the three globals exist after their start-up calls and are destroyed on shutdown,
 * and that the factory replaces whatever object the pointer held.
 */
#include "app/QuorCore.h"

#include <gtest/gtest.h>

TEST(QuorCore, GlobaisCriadosNaOrdemELiberados)
{
    IniciaQuor();
    IniciaConfig();
    IniciaDox();
    ASSERT_TRUE(Tools);
    ASSERT_TRUE(Config);
    ASSERT_TRUE(Dox);
    // A weak pointer adds no owner, so its expiry proves destruction.
    std::weak_ptr<IQuor> fraco = Tools;
    FinalizaQuorCore();
    EXPECT_FALSE(Tools);
    EXPECT_FALSE(Config);
    EXPECT_FALSE(Dox);
    EXPECT_TRUE(fraco.expired());
}

TEST(QuorCore, FabricaDaSempreObjetoNovo)
{
    std::shared_ptr<IConfig> a, b;
    NovoObjeto<IConfig, TConfig>(a);
    NovoObjeto<IConfig, TConfig>(b);
    EXPECT_NE(a.get(), b.get());
    std::weak_ptr<IConfig> antigo = a;
    NovoObjeto<IConfig, TConfig>(a);
    EXPECT_TRUE(antigo.expired());
    EXPECT_TRUE(b);
}
