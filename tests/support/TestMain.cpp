// main dos testes: GUI sem tela (offscreen) e GoogleTest.
#include "tests/support/DialogosRoteirizados.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    // nenhum teste pode ficar preso num diálogo de verdade
    InstalaDialogosDeTestePadrao();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
