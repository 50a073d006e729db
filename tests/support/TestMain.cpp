// main dos testes: GUI sem tela (offscreen) e GoogleTest.
#include "data/FirebirdCliente.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/MatrizTestes.h"
#include "widgets/QuorControles.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// Pasta temporária só deste processo, posta em TMPDIR: o ctest roda cada
// teste num processo, muitos ao mesmo tempo, e o que o programa e os apoios
// criam com nome fixo na pasta temporária (banco de teste da cópia de
// segurança, scripts, modelos) não pode ser de dois processos. Os processos
// filhos (estações, o programa) herdam a pasta e criam a sua dentro dela.
std::string PastaTemporariaDoProcesso()
{
    const char* base = std::getenv("TMPDIR");
    std::string modelo = (base && *base) ? base : "/tmp";
    modelo += "/balvex-processo-XXXXXX";
    if (!::mkdtemp(modelo.data())) return {};
    ::setenv("TMPDIR", modelo.c_str(), 1);
    return modelo;
}

// As travas do Firebird de cada processo de teste numa pasta só dele (na sua
// pasta temporária), nunca na padrão do computador nem numa de todos os
// testes: um processo derrubado no meio de uma conexão (os testes de queda
// fazem isso de propósito) não prende nenhum outro teste. O processo a ocupa
// desde já, antes de qualquer ferramenta do Firebird que ele rode; os filhos
// (estações, ferramentas) herdam a pasta.
void PreparaTravasFirebird(const std::string& temporaria)
{
    if (!temporaria.empty()) {
        const std::string pasta = temporaria + "/firebird-travas";
        ::setenv("FIREBIRD_LOCK", pasta.c_str(), 1);
    }
    PreparaAmbienteFirebird();
}

} // namespace

int main(int argc, char** argv)
{
    // Na matriz dos testes, só cada teste criado por ela passa daqui.
    AtendeComoMatriz(argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    bool soLista = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) soLista = true;
    const std::string temporaria = soLista ? std::string() : PastaTemporariaDoProcesso();
    int resultado = 0;
    {
        QApplication app(argc, argv);
        if (!soLista) PreparaTravasFirebird(temporaria);
        // nenhum teste pode ficar preso num diálogo de verdade
        InstalaDialogosDeTestePadrao();
        // as regras dos controles (roda do mouse, Tab) como no programa
        InstalaRegrasDosControles();
        ::testing::InitGoogleTest(&argc, argv);
        resultado = RUN_ALL_TESTS();
    }
    if (!temporaria.empty()) QDir(QString::fromLocal8Bit(temporaria.c_str())).removeRecursively();
    return resultado;
}
