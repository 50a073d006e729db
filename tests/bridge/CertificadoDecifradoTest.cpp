// O certificado A1 decifrado uma vez por processo: duas transmissões seguidas
// decifram o PFX uma vez só (a assinatura e o transporte TLS usam o mesmo), e
// o arquivo trocado no mesmo caminho, ou a configuração apontando outro
// arquivo com outra senha, fazem a transmissão seguinte usar o certificado
// novo na assinatura e na conexão.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsa.h"

#include "fiscal/engine/DoxDFeOpenSSL.h"

#include <QFile>
#include <QRegularExpression>

#include <mutex>

namespace certificado_decifrado_test {

using namespace SefazFalsa;

namespace {

// A autorizadora exige o certificado do cliente no TLS (e diz qual veio).
TServidorHttpsFalso::TOpcoes ExigeCertificado()
{
    TServidorHttpsFalso::TOpcoes o;
    o.ExigirCertificadoCliente = true;
    return o;
}

class CertificadoDecifrado : public TestePonte {
protected:
    void SetUp() override
    {
        TestePonte::SetUp();
        ASSERT_TRUE(sefaz.servidor.Ok()) << sefaz.servidor.Erro().toStdString();
        EmpresaCompleta();
        UsaSefaz(sefaz.servidor);
    }

    TAutorizadora sefaz{ExigeCertificado()};

    // PFX novo (sal e cifragem sorteados: nunca decifrado antes neste
    // processo) com o certificado "<nome>.pem" dos certificados de teste.
    QString NovoPFX(const QString& nome, const QString& senha, const QString& destino)
    {
        const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
        QByteArray saida;
        const int rc = TCertificadosTeste::Rodar(
            QStringLiteral("openssl"),
            {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
             certs.Pasta + QStringLiteral("/folha.key"), QStringLiteral("-in"),
             certs.Pasta + QLatin1Char('/') + nome + QStringLiteral(".pem"), QStringLiteral("-certfile"), certs.CAPem,
             QStringLiteral("-out"), destino, QStringLiteral("-passout"), QStringLiteral("pass:") + senha},
            &saida);
        EXPECT_EQ(rc, 0) << saida.toStdString();
        return destino;
    }

    // Transmite uma NFC-e nova; devolve o sujeito do certificado que a
    // autorizadora viu no TLS e o certificado que foi na assinatura.
    struct TEnvio {
        QString sujeitoTLS;
        QString certificadoAssinatura;
    };
    TEnvio Transmite()
    {
        const int id = NFCe();
        TRetornoNF r;
        EXPECT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
        TEnvio e;
        e.sujeitoTLS = sefaz.servidor.UltimaRequisicao().SujeitoCertificadoCliente;
        std::lock_guard<std::mutex> g(sefaz.trava);
        const auto m = QRegularExpression(QStringLiteral("<X509Certificate>([^<]+)</X509Certificate>"))
                           .match(sefaz.pedidoAutorizacao);
        e.certificadoAssinatura = m.captured(1);
        return e;
    }

    // O certificado (base64 do DER) de "<nome>.pem".
    static QString CertificadoDoPem(const QString& nome)
    {
        QFile f(TCertificadosTeste::Instancia().Pasta + QLatin1Char('/') + nome + QStringLiteral(".pem"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QString pem = QString::fromLatin1(f.readAll());
        pem = pem.section(QStringLiteral("-----BEGIN CERTIFICATE-----"), 1)
                  .section(QStringLiteral("-----END CERTIFICATE-----"), 0, 0);
        return pem.remove(QRegularExpression(QStringLiteral("\\s")));
    }
};

} // namespace

TEST_F(CertificadoDecifrado, UmaVezPorArquivoESenhaETrocadoQuandoMuda)
{
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
    const QString arquivo = pasta.Arquivo(QStringLiteral("certificado.pfx"));
    NovoPFX(QStringLiteral("empresa"), QStringLiteral("senha-um"), arquivo);
    Config->SetNFCertificadoA1(arquivo);
    Config->SetNFSenhaCert(QStringLiteral("senha-um"));

    // Duas transmissões: o PFX é decifrado na primeira, e só nela.
    quint64 antes = TDFeOpenSSL::PFXDecifrados();
    TEnvio e = Transmite();
    EXPECT_EQ(TDFeOpenSSL::PFXDecifrados() - antes, 1u);
    EXPECT_TRUE(e.sujeitoTLS.contains(QStringLiteral("EMPRESA TESTE"))) << e.sujeitoTLS.toStdString();
    EXPECT_EQ(e.certificadoAssinatura, CertificadoDoPem(QStringLiteral("empresa")));
    antes = TDFeOpenSSL::PFXDecifrados();
    e = Transmite();
    EXPECT_EQ(TDFeOpenSSL::PFXDecifrados() - antes, 0u);
    EXPECT_EQ(e.certificadoAssinatura, CertificadoDoPem(QStringLiteral("empresa")));

    // Outro certificado gravado no mesmo arquivo, com a mesma senha.
    NovoPFX(QStringLiteral("vencendo"), QStringLiteral("senha-um"), arquivo);
    antes = TDFeOpenSSL::PFXDecifrados();
    e = Transmite();
    EXPECT_EQ(TDFeOpenSSL::PFXDecifrados() - antes, 1u);
    EXPECT_TRUE(e.sujeitoTLS.contains(QStringLiteral("EMPRESA VENCENDO"))) << e.sujeitoTLS.toStdString();
    EXPECT_EQ(e.certificadoAssinatura, CertificadoDoPem(QStringLiteral("vencendo")));

    // A configuração aponta outro arquivo, com outra senha.
    const QString outro = pasta.Arquivo(QStringLiteral("outro.pfx"));
    NovoPFX(QStringLiteral("empresa"), QStringLiteral("senha-dois"), outro);
    Config->SetNFCertificadoA1(outro);
    Config->SetNFSenhaCert(QStringLiteral("senha-dois"));
    antes = TDFeOpenSSL::PFXDecifrados();
    e = Transmite();
    EXPECT_EQ(TDFeOpenSSL::PFXDecifrados() - antes, 1u);
    EXPECT_TRUE(e.sujeitoTLS.contains(QStringLiteral("EMPRESA TESTE"))) << e.sujeitoTLS.toStdString();
    EXPECT_EQ(e.certificadoAssinatura, CertificadoDoPem(QStringLiteral("empresa")));

    // A senha errada para o mesmo arquivo não aproveita o que foi decifrado:
    // nada é enviado.
    Config->SetNFSenhaCert(QStringLiteral("senha-errada"));
    const int id = NFCe();
    TRetornoNF r;
    int enviosAntes = 0;
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        enviosAntes = sefaz.quantosEnvios;
    }
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    EXPECT_TRUE(r.xMotivo.contains(QStringLiteral("senha"))) << r.xMotivo.toStdString();
    std::lock_guard<std::mutex> g(sefaz.trava);
    EXPECT_EQ(sefaz.quantosEnvios, enviosAntes);
}

}  // namespace certificado_decifrado_test
