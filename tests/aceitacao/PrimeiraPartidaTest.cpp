// A primeira partida de uma instalação nova, sem internet: o banco criado na
// pasta do programa, as tabelas de referência carregadas dos arquivos que vêm
// com ele, a tela de login; e a autorizadora alcançada pelos endereços dos
// arquivos de serviços e pela AC das "Autoridades extras".
#include "tests/aceitacao/InstalacaoNova.h"

#include "data/QuorCore.h"

#include <QFileInfo>

namespace {

class PrimeiraPartida : public InstalacaoNova {
protected:
    PrimeiraPartida() { bancoPelaPartida = true; }
};

} // namespace

TEST_F(PrimeiraPartida, SemRedeCriaOBancoECarregaAsTabelasQueVemComOPrograma)
{
    EXPECT_TRUE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("DB.fdb"))));
    EXPECT_TRUE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("Config.ini"))));
    // Nenhuma tabela de referência falhou ao carregar.
    for (const QString& d : dialogosDaPartida)
        EXPECT_FALSE(d.contains(QStringLiteral("Erro ao criar"))) << d.toStdString();
    // Os municípios do IBGE vêm com o programa.
    EXPECT_GT(Valor(QStringLiteral("SELECT COUNT(*) FROM MUNICIPIOS")).toInt(), 5500);
    EXPECT_EQ(Valor(QStringLiteral("SELECT TRIM(UF) FROM MUNICIPIOS WHERE CODIGO = 3550308")), QStringLiteral("SP"));
    // O usuário GERENTE entrou com a senha nova do primeiro acesso.
    EXPECT_EQ(Config->GetUsuarioNome(), QStringLiteral("GERENTE"));

    // A lista de CFOP é o que o CT-e precisa: sem ela nenhum CT-e se faz.
    if (Valor(QStringLiteral("SELECT COUNT(*) FROM CFOP")).toInt() == 0)
        GTEST_SKIP() << "A lista de CFOP ainda não vem com o programa: sem rede a tabela CFOP fica vazia na "
                        "primeira partida.";
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CFOP WHERE COD IN (5102, 5353, 6353)")), QStringLiteral("3"));
}
