// Senha do certificado guardada cifrada no CONFIG: a tabela nunca tem a
// senha em claro, outra carga com a mesma chave a lê, um valor antigo em
// claro é lido e volta cifrado na gravação seguinte, e uma chave diferente
// (ou um valor alterado) não decifra nada. Também a cifra sozinha.
#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "platform/ArquivoIni.h"
#include "platform/Cifra.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

namespace senha_certificado_test {

namespace {

class SenhaCertificado : public TesteComSchema {
protected:
    void SetUp() override
    {
        IniciaQuor();
        IniciaConfig();
    }
    void TearDown() override
    {
        Config.reset();
        Tools.reset();
    }
    static QString Gravado()
    {
        TQuorDB db;
        QString v;
        db.getConfig(QStringLiteral("NF_SENHA_CERT"), v);
        return v;
    }
    static void Grava(const QString& valor)
    {
        TQuorDB db;
        db.setConfig(QStringLiteral("NF_SENHA_CERT"), valor);
    }
    static QString ChaveDoIni()
    {
        TArquivoIni ini(TConfig::CaminhoArquivo());
        return ini.LeTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"), QString());
    }
};

TEST_F(SenhaCertificado, GravaCifradaEOutraCargaComAMesmaChaveLe)
{
    Config->SetNFSenhaCert(QStringLiteral("  Minha Senha 1234  "));
    const QString gravado = Gravado();
    EXPECT_TRUE(gravado.startsWith(QStringLiteral("$gcm1$"))) << gravado.toStdString();
    EXPECT_FALSE(gravado.contains(QStringLiteral("Minha"))) << gravado.toStdString();
    EXPECT_LE(gravado.size(), 255);
    EXPECT_EQ(Config->GetNFSenhaCert(), QStringLiteral("Minha Senha 1234"));
    EXPECT_FALSE(ChaveDoIni().isEmpty());

    // Cada gravação sorteia o vetor: a mesma senha não dá o mesmo texto.
    Config->SetNFSenhaCert(QStringLiteral("Minha Senha 1234"));
    EXPECT_NE(Gravado(), gravado);

    TConfig outra;
    outra.CarregaConfig();
    EXPECT_EQ(outra.GetNFSenhaCert(), QStringLiteral("Minha Senha 1234"));
    EXPECT_FALSE(outra.GetNFSenhaCertIlegivel());

    // Vazia continua vazia (nada a cifrar).
    Config->SetNFSenhaCert(QStringLiteral("   "));
    EXPECT_EQ(Gravado(), QString());
}

TEST_F(SenhaCertificado, ValorAntigoEmClaroELidoEVoltaCifrado)
{
    Grava(QStringLiteral("antiga123"));
    Config->CarregaConfig();
    EXPECT_EQ(Config->GetNFSenhaCert(), QStringLiteral("antiga123"));
    EXPECT_FALSE(Config->GetNFSenhaCertIlegivel());
    Config->SetNFSenhaCert(Config->GetNFSenhaCert());
    EXPECT_TRUE(Gravado().startsWith(QStringLiteral("$gcm1$")));
    Config->CarregaConfig();
    EXPECT_EQ(Config->GetNFSenhaCert(), QStringLiteral("antiga123"));
}

TEST_F(SenhaCertificado, ChaveDiferenteOuValorAlteradoNaoDecifra)
{
    Config->SetNFSenhaCert(QStringLiteral("segredo"));
    const QString gravado = Gravado();

    // Outra máquina, com outra chave no Config.ini.
    {
        TArquivoIni ini(TConfig::CaminhoArquivo());
        ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"), Cifra::ChaveParaTexto(Cifra::NovaChave()));
        ini.Salva();
    }
    TConfig outra;
    outra.CarregaConfig();
    EXPECT_EQ(outra.GetNFSenhaCert(), QString());
    EXPECT_TRUE(outra.GetNFSenhaCertIlegivel());

    // A própria chave, com um caractere do texto trocado.
    QString alterado = gravado;
    const int i = alterado.size() - 5;
    alterado[i] = alterado[i] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    Grava(alterado);
    Config->CarregaConfig();
    EXPECT_EQ(Config->GetNFSenhaCert(), QString());
    EXPECT_TRUE(Config->GetNFSenhaCertIlegivel());
}

TEST_F(SenhaCertificado, SenhaLongaDemaisERecusadaSemGravar)
{
    Config->SetNFSenhaCert(QStringLiteral("curta"));
    const QString antes = Gravado();
    EXPECT_THROW(Config->SetNFSenhaCert(QString(200, QLatin1Char('x'))), EQuor);
    EXPECT_EQ(Gravado(), antes);
    EXPECT_EQ(Config->GetNFSenhaCert(), QStringLiteral("curta"));
    // O maior tamanho aceito cabe na coluna.
    Config->SetNFSenhaCert(QString(150, QLatin1Char('y')));
    EXPECT_LE(Gravado().size(), 255);
}

// O CSC da NFC-e segue a senha do certificado: gravado cifrado, relido por
// outra carga, um valor antigo em claro continua valendo e volta cifrado na
// gravação seguinte, e outra chave não o decifra.
TEST_F(SenhaCertificado, CSCGravadoCifrado)
{
    auto gravado = [] {
        TQuorDB db;
        QString v;
        db.getConfig(QStringLiteral("NF_CSC"), v);
        return v;
    };
    const QString csc = QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123");
    Config->SetNFCSC(QStringLiteral(" ") + csc + QStringLiteral(" "));
    EXPECT_TRUE(gravado().startsWith(QStringLiteral("$gcm1$"))) << gravado().toStdString();
    EXPECT_FALSE(gravado().contains(QStringLiteral("0123456789"))) << gravado().toStdString();
    EXPECT_EQ(Config->GetNFCSC(), csc);
    {
        TConfig outra;
        outra.CarregaConfig();
        EXPECT_EQ(outra.GetNFCSC(), csc);
        EXPECT_FALSE(outra.GetNFCSCIlegivel());
    }
    // Cifrado com o contexto do CSC: copiado para a senha do certificado, não decifra.
    Grava(gravado());
    Config->CarregaConfig();
    EXPECT_TRUE(Config->GetNFSenhaCertIlegivel());

    // Valor antigo, em claro.
    {
        TQuorDB db;
        db.setConfig(QStringLiteral("NF_CSC"), QStringLiteral("CSCANTIGO123"));
    }
    Config->CarregaConfig();
    EXPECT_EQ(Config->GetNFCSC(), QStringLiteral("CSCANTIGO123"));
    EXPECT_FALSE(Config->GetNFCSCIlegivel());
    Config->SetNFCSC(Config->GetNFCSC());
    EXPECT_TRUE(gravado().startsWith(QStringLiteral("$gcm1$")));
    Config->CarregaConfig();
    EXPECT_EQ(Config->GetNFCSC(), QStringLiteral("CSCANTIGO123"));

    // O maior CSC aceito cabe na coluna; vazio continua vazio.
    Config->SetNFCSC(QString(60, QChar(0x00C7)));
    EXPECT_LE(gravado().size(), 255);
    Config->SetNFCSC(QStringLiteral("  "));
    EXPECT_EQ(gravado(), QString());

    // Outra máquina, com outra chave.
    Config->SetNFCSC(csc);
    {
        TArquivoIni ini(TConfig::CaminhoArquivo());
        ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"), Cifra::ChaveParaTexto(Cifra::NovaChave()));
        ini.Salva();
    }
    TConfig outra;
    outra.CarregaConfig();
    EXPECT_EQ(outra.GetNFCSC(), QString());
    EXPECT_TRUE(outra.GetNFCSCIlegivel());
}

TEST(Cifra, ContextoChaveEFormato)
{
    const QByteArray chave = Cifra::NovaChave();
    const QString c = Cifra::CifraTexto(QStringLiteral("ação ç"), chave, QStringLiteral("A"));
    EXPECT_EQ(Cifra::DecifraTexto(c, chave, QStringLiteral("A")), QStringLiteral("ação ç"));
    EXPECT_EQ(Cifra::DecifraTexto(c, chave, QStringLiteral("B")), std::nullopt);
    EXPECT_EQ(Cifra::DecifraTexto(c, Cifra::NovaChave(), QStringLiteral("A")), std::nullopt);
    EXPECT_EQ(Cifra::DecifraTexto(QStringLiteral("$gcm1$@@@"), chave, QStringLiteral("A")), std::nullopt);
    EXPECT_EQ(Cifra::DecifraTexto(QStringLiteral("em claro"), chave, QStringLiteral("A")), std::nullopt);
    EXPECT_EQ(c.size(), Cifra::TamanhoCifrado(int(QStringLiteral("ação ç").toUtf8().size())));
    EXPECT_EQ(Cifra::ChaveDeTexto(Cifra::ChaveParaTexto(chave)), chave);
    EXPECT_EQ(Cifra::ChaveDeTexto(QStringLiteral("curta")), std::nullopt);
    EXPECT_THROW(Cifra::CifraTexto(QStringLiteral("x"), QByteArray(16, 'k'), QString()), std::invalid_argument);
}

} // namespace

}  // namespace senha_certificado_test
