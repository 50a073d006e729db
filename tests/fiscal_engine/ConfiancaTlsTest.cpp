// AC confiáveis do transporte HTTPS montadas uma vez e compartilhadas entre
// as conexões: a lista segue o arquivo de AC extras quando ele muda e nada
// que uma configuração aceitou passa a valer para outra (nem pela conexão
// nem pela sessão TLS guardadas).
#include "fiscal/engine/DoxDFeHttpOpenSSL.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/ServidorHttpsFalso.h"
#include "tests/support/TempoTeste.h"

#include <QDir>

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include "tests/support/TextoNasFalhas.h"

namespace {

const QString Envelope = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
    "<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
    "<consStatServ versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>"
    "</nfeDadosMsg></soap12:Body></soap12:Envelope>");
const QString Acao = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF");

std::unique_ptr<TDFeSSL> NovoSSL(const QString& arquivoCA)
{
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl->SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    ssl->SetArquivoCA(arquivoCA);
    ssl->SetTimeOut(5000 * FatorTempoTeste());
    ssl->SetUseCertificateHTTP(false);
    return ssl;
}

// true quando o envio passou; senão a descrição da falha fica em *erro.
bool Aceito(TDFeSSL& ssl, const QString& url, QString* erro = nullptr)
{
    QString envelope = Envelope;
    try {
        ssl.Enviar(envelope, url, Acao);
    } catch (const EDoxException&) {
        if (erro) *erro = ssl.SSLHttpClass()->DescricaoUltimoErro();
        return false;
    }
    return true;
}

bool RecusadoPorConfianca(TDFeSSL& ssl, const QString& url)
{
    QString erro;
    if (Aceito(ssl, url, &erro)) return false;
    return erro.startsWith(QStringLiteral("Certificado do servidor não é confiável"));
}

} // namespace

TEST(ConfiancaTls, ArquivoDeAcExtrasMudadoVale)
{
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    const QString url = sefaz.Url(QStringLiteral("/ws"));
    const QByteArray acServidor = TCertificadosTeste::LerArquivo(TServidorHttpsFalso::ArquivoCAServidor());
    const QByteArray outraAc = TCertificadosTeste::LerArquivo(TServidorHttpsFalso::ArquivoCAClientes());
    ASSERT_FALSE(acServidor.isEmpty());
    ASSERT_FALSE(outraAc.isEmpty());

    // Arquivo solto e pasta de AC extras: o mesmo objeto segue o conteúdo.
    for (const bool comoPasta : {false, true}) {
        SCOPED_TRACE(comoPasta ? "pasta" : "arquivo");
        TPastaTemporaria pasta;
        pasta.Grava(QStringLiteral("extras.pem"), acServidor);
        auto ssl = NovoSSL(comoPasta ? pasta.Caminho() : pasta.Arquivo(QStringLiteral("extras.pem")));

        EXPECT_TRUE(Aceito(*ssl, url));
        EXPECT_TRUE(Aceito(*ssl, url)); // a lista pronta, de novo

        pasta.Grava(QStringLiteral("extras.pem"), outraAc);
        const int antes = sefaz.QuantidadeRequisicoes();
        EXPECT_TRUE(RecusadoPorConfianca(*ssl, url));
        EXPECT_TRUE(RecusadoPorConfianca(*NovoSSL(ssl->ArquivoCA()), url));
        EXPECT_EQ(sefaz.QuantidadeRequisicoes(), antes);

        pasta.Grava(QStringLiteral("extras.pem"), acServidor);
        EXPECT_TRUE(Aceito(*ssl, url));

        // Arquivo apagado: nenhuma AC extra.
        ASSERT_TRUE(QFile::remove(pasta.Arquivo(QStringLiteral("extras.pem"))));
        EXPECT_TRUE(RecusadoPorConfianca(*ssl, url));
    }
}

TEST(ConfiancaTls, NadaAceitoNumaConfiguracaoValeNaOutra)
{
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    TServidorHttpsFalso::TOpcoes op;
    op.CertificadoNaoConfiavel = true;
    TServidorHttpsFalso estranho(op);
    ASSERT_TRUE(estranho.Ok()) << estranho.Erro().toStdString();
    const QString urlSefaz = sefaz.Url(QStringLiteral("/ws"));
    const QString urlEstranho = estranho.Url(QStringLiteral("/ws"));

    const QString acServidor = TServidorHttpsFalso::ArquivoCAServidor();
    const QString outraAc = TServidorHttpsFalso::ArquivoCAClientes();

    // Um objeto que troca de configuração a cada envio e dois objetos,
    // cada um com a sua, usados em alternância.
    auto mesmo = NovoSSL(acServidor);
    auto comAc = NovoSSL(acServidor);
    auto semAc = NovoSSL(outraAc);
    auto vazio = NovoSSL(QString());

    struct TPasso {
        const char* nome;
        TDFeSSL* ssl;
        QString arquivoCA; // para "mesmo"
        bool sefaz;        // destino
        bool aceito;
    };
    const TPasso passos[] = {
        {"estranho antes de tudo", comAc.get(), {}, false, false},
        {"sefaz com a AC", comAc.get(), {}, true, true},
        {"estranho depois de um sucesso", comAc.get(), {}, false, false},
        {"sefaz com outra AC", semAc.get(), {}, true, false},
        {"sefaz com a AC de novo", comAc.get(), {}, true, true},
        {"sefaz sem extras", vazio.get(), {}, true, false},
        {"mesmo: sefaz com a AC", mesmo.get(), acServidor, true, true},
        {"mesmo: sefaz com outra AC", mesmo.get(), outraAc, true, false},
        {"mesmo: sefaz com a AC de novo", mesmo.get(), acServidor, true, true},
        {"mesmo: sefaz sem extras", mesmo.get(), QString(), true, false},
        {"mesmo: estranho com a AC", mesmo.get(), acServidor, false, false},
        {"mesmo: sefaz com a AC, por fim", mesmo.get(), acServidor, true, true},
        {"estranho no fim", semAc.get(), {}, false, false},
    };
    for (const TPasso& p : passos) {
        SCOPED_TRACE(p.nome);
        if (p.ssl == mesmo.get()) mesmo->SetArquivoCA(p.arquivoCA);
        const QString url = p.sefaz ? urlSefaz : urlEstranho;
        if (p.aceito)
            EXPECT_TRUE(Aceito(*p.ssl, url));
        else
            EXPECT_TRUE(RecusadoPorConfianca(*p.ssl, url));
    }
    EXPECT_EQ(estranho.QuantidadeRequisicoes(), 0);
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 5);
}

TEST(ConfiancaTls, CertificadoDoClienteLidoUmaVezSegueOPfx)
{
    TServidorHttpsFalso::TOpcoes op;
    op.ExigirCertificadoCliente = true;
    TServidorHttpsFalso sefaz(op);
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    const auto& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    const QString url = sefaz.Url(QStringLiteral("/ws"));

    // O mesmo objeto troca de PFX a cada envio e outro objeto usa o mesmo
    // PFX já lido: o servidor vê sempre o certificado da configuração atual.
    auto ssl = NovoSSL(TServidorHttpsFalso::ArquivoCAServidor());
    ssl->SetUseCertificateHTTP(true);
    ssl->SetSenha(certs.Senha);
    auto outro = NovoSSL(TServidorHttpsFalso::ArquivoCAServidor());
    outro->SetUseCertificateHTTP(true);
    outro->SetArquivoPFX(certs.PFXEmpresa);
    outro->SetSenha(certs.Senha);
    const struct {
        TDFeSSL* ssl;
        QString pfx;
        const char* sujeito;
    } passos[] = {
        {ssl.get(), certs.PFXEmpresa, "CN=EMPRESA TESTE:12345678000195"},
        {ssl.get(), certs.PFXLegado, "CN=EMPRESA LEGADA:12345678000195"},
        {outro.get(), {}, "CN=EMPRESA TESTE:12345678000195"},
        {ssl.get(), certs.PFXEmpresa, "CN=EMPRESA TESTE:12345678000195"},
        {ssl.get(), certs.PFXEmpresa, "CN=EMPRESA TESTE:12345678000195"},
        {ssl.get(), certs.PFXLegado, "CN=EMPRESA LEGADA:12345678000195"},
    };
    int enviados = 0;
    for (const auto& p : passos) {
        SCOPED_TRACE(p.sujeito);
        if (!p.pfx.isEmpty()) p.ssl->SetArquivoPFX(p.pfx);
        QString erro;
        ASSERT_TRUE(Aceito(*p.ssl, url, &erro)) << erro.toStdString();
        ASSERT_EQ(sefaz.QuantidadeRequisicoes(), ++enviados);
        const TRequisicaoHttps req = sefaz.UltimaRequisicao();
        EXPECT_TRUE(req.ComCertificadoCliente);
        EXPECT_TRUE(req.SujeitoCertificadoCliente.startsWith(QLatin1String(p.sujeito)))
            << req.SujeitoCertificadoCliente.toStdString();
    }
}

TEST(ConfiancaTls, SoAsAcDaCadeiaConferidaSaoLidasInteiras)
{
    // Centenas de AC confiáveis (as do sistema, as da ICP-Brasil e as
    // extras), e uma cadeia usa uma ou duas: ler um certificado inteiro (a
    // chave pública dele, sobretudo) custa caro, e a primeira venda de cada
    // estação pagava a leitura de todas. A contagem é a do processo inteiro:
    // os outros testes deste programa também só leem as das suas cadeias.
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    const QString url = sefaz.Url(QStringLiteral("/ws"));
    TRespostaHttps ok;
    ok.Corpo = "<ok/>";
    sefaz.Responde(ok);
    const auto& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();

    // A conexão: o servidor da AC de teste aceito, o estranho recusado.
    auto ssl = NovoSSL(TServidorHttpsFalso::ArquivoCAServidor());
    QString erro;
    EXPECT_TRUE(Aceito(*ssl, url, &erro)) << erro.toStdString();
    auto semExtras = NovoSSL(QString());
    EXPECT_TRUE(RecusadoPorConfianca(*semExtras, url));

    // A cadeia de quem assinou um documento: a AC extra vale, sem ela não.
    const auto derBase64 = [](const QString& arquivoPem) {
        const QByteArray pem = TCertificadosTeste::LerArquivo(arquivoPem);
        BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
        X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        if (!x) return QString();
        unsigned char* saida = nullptr;
        const int tam = i2d_X509(x, &saida);
        const QByteArray der(reinterpret_cast<const char*>(saida), tam);
        OPENSSL_free(saida);
        X509_free(x);
        return QString::fromLatin1(der.toBase64());
    };
    const QString empresa = derBase64(certs.PemEmpresa);
    ASSERT_FALSE(empresa.isEmpty());
    EXPECT_EQ(ConfereCadeiaAssinante(empresa, certs.CAPem), QString());
    EXPECT_TRUE(ConfereCadeiaAssinante(empresa, QString()).startsWith(QStringLiteral("o certificado de quem assinou não é")));
    // Uma AC da ICP-Brasil distribuída vale por si (a cadeia parcial).
    const QDir icp(TDFeHttpOpenSSL::PastaCAICPBrasil());
    const QString acIcp = derBase64(icp.filePath(QStringLiteral("AC-DIGITAL-MAIS.crt")));
    ASSERT_FALSE(acIcp.isEmpty());
    EXPECT_EQ(ConfereCadeiaAssinante(acIcp, QString()), QString());

    EXPECT_GT(TDFeHttpOpenSSL::QuantidadeCAICPBrasil(), 300);
    EXPECT_LE(TDFeHttpOpenSSL::CertificadosACLidos(), 20u);
}
