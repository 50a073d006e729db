// A primeira partida de uma instalação nova, sem internet: o banco criado na
// pasta do programa, as tabelas de referência carregadas dos arquivos que vêm
// com ele, a tela de login; e a autorizadora alcançada pelos endereços dos
// arquivos de serviços e pela AC das "Autoridades extras".
#include "tests/aceitacao/InstalacaoNova.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"

#include <QFileInfo>

namespace primeira_partida_test {

namespace {

using PrimeiraPartida = InstalacaoNova;
using CriacaoDoBanco = TesteComDialogos;

} // namespace

TEST_F(PrimeiraPartida, SemRedeCriaAsTabelasECarregaAsQueVemComOPrograma)
{
    // O banco é o que a partida criou ao lado do programa (o do Config.ini
    // padrão), em UTF8.
    EXPECT_TRUE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("DB.fdb"))));
    EXPECT_EQ(Valor(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE")), QStringLiteral("UTF8"));
    // Nenhuma tabela de referência falhou ao carregar.
    for (const QString& d : dialogosDaPartida)
        EXPECT_FALSE(d.contains(QStringLiteral("Erro ao criar"))) << d.toStdString();
    // Os municípios do IBGE vêm com o programa.
    EXPECT_GT(Valor(QStringLiteral("SELECT COUNT(*) FROM MUNICIPIOS")).toInt(), 5500);
    EXPECT_EQ(Valor(QStringLiteral("SELECT TRIM(UF) FROM MUNICIPIOS WHERE CODIGO = 3550308")), QStringLiteral("SP"));
    // O usuário GERENTE entrou com a senha nova do primeiro acesso.
    EXPECT_EQ(Config->GetUsuarioNome(), QStringLiteral("GERENTE"));

    // A lista de CFOP é o que o CT-e precisa: sem ela nenhum CT-e se faz.
    // Sem rede, a lista vem do arquivo que acompanha o programa.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CFOP WHERE COD IN (5102, 5353, 6353)")), QStringLiteral("3"));
}

// O passo da partida que cria o banco numa pasta nova (o isql, com o banco
// do Config.ini padrão): o arquivo ao lado do programa, em UTF8 e com a
// gravação forçada, como o programa guarda os seus dados.
TEST_F(CriacaoDoBanco, APartidaCriaOBancoDoProgramaComGravacaoForcada)
{
    IniciaConfig();
    {
        TQuorDB db;
        QString retorno;
        ASSERT_NO_THROW(db.CriarBanco(retorno)) << retorno.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("DB.fdb"))));
    {
        TQuorDB db;
        db.OpenSQL(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"));
        EXPECT_EQ(db.Query.Fields(0).AsString(), QStringLiteral("UTF8"));
        db.OpenSQL(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE"));
        EXPECT_EQ(db.Query.Fields(0).AsInteger(), 1);
    }
    Config.reset();
    LiberaConexoesBanco();
}

}  // namespace primeira_partida_test
