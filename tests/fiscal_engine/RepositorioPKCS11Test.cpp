// Certificado A3 num token PKCS#11 (SoftHSM2 numa pasta própria do teste,
// com a chave e o certificado da empresa de teste): lista, escolha pelo
// número de série em qualquer grafia, PIN uma vez por processo e retirado ao
// descarregar, PIN errado sem nova tentativa, assinatura de NF-e conferida
// por xmlsec1 e aperto de mão TLS com a chave do token.
#include "fiscal/engine/DoxDFePKCS11.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/Ferramentas.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/ServidorHttpsFalso.h"
#include "tests/support/TempoTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/support/TextoNasFalhas.h"

namespace {

const QString ModuloSoftHSM = QStringLiteral("/usr/lib/softhsm/libsofthsm2.so");
const QString PIN = QStringLiteral("4321");

// Runs the action and returns the message of an EDoxException, or an empty string when nothing was
// thrown. Comparing with an empty string is therefore how the tests state success, and the message
// itself shows up in the output when that fails. Exceptions of other types pass through to the
// test framework.
QString MensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EDoxException& e) {
        return e.Mensagem();
    }
    return {};
}

class RepositorioPKCS11Test : public ::testing::Test {
protected:
    // O token é criado uma vez para o processo, antes de o módulo ser
    // iniciado (o SoftHSM lê a configuração na iniciação).
    static void SetUpTestSuite()
    {
        // A prerequisite that is absent is only recorded here. SetUp turns it into a failure of
        // every test in the suite, so an incomplete machine is not mistaken for a passing run.
        if (!QFileInfo::exists(ModuloSoftHSM) || QStandardPaths::findExecutable(QStringLiteral("softhsm2-util")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pkcs11-tool")).isEmpty()) {
            s_erro =
                QStringLiteral("softhsm2 ou opensc ausente (pacotes softhsm2 e opensc): rode scripts/install-deps.sh");
            return;
        }
        const auto& certs = TCertificadosTeste::Instancia();
        if (!certs.Ok()) {
            s_erro = certs.Erro();
            return;
        }
        // Kept through a static pointer so that the folder, and the token in it, outlive this
        // function and last for all tests. Deleting it in TearDownTestSuite removes the folder
        // from disk.
        s_pasta = new QTemporaryDir;
        QDir().mkpath(s_pasta->filePath(QStringLiteral("tokens")));
        QFile conf(s_pasta->filePath(QStringLiteral("softhsm2.conf")));
        if (!conf.open(QIODevice::WriteOnly)) {
            s_erro = QStringLiteral("não gravou a configuração do SoftHSM");
            return;
        }
        conf.write("directories.tokendir = " + s_pasta->filePath(QStringLiteral("tokens")).toUtf8()
            + "\nobjectstore.backend = file\nlog.level = ERROR\n");
        // The file must be closed, and so flushed, before the first command below reads it.
        conf.close();
        // Set in the environment of this process, the variable reaches both the command line tools
        // started from here and the module loaded later, so all of them work on the same token
        // folder.
        qputenv("SOFTHSM2_CONF", conf.fileName().toLocal8Bit());

        // Returns true on exit code 0; otherwise it leaves the command line and its output in
        // s_erro. The result lets the calls below be chained so that the first failure stops the
        // rest.
        auto rodar = [](const QString& prog, const QStringList& args) {
            QByteArray saida;
            if (TCertificadosTeste::Rodar(prog, args, &saida) == 0) return true;
            s_erro = prog + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ")
                + QString::fromUtf8(saida);
            return false;
        };
        const QString der = s_pasta->filePath(QStringLiteral("empresa.der"));
        // The order matters: the token must exist before the key is imported, and the DER file
        // before pkcs11-tool stores it. Key and certificate get the same id, 01, which is how a
        // PKCS#11 client pairs them. The later commands find the token by its label, so they do
        // not depend on the slot number chosen by --free.
        if (!rodar(QStringLiteral("softhsm2-util"),
                {"--init-token", "--free", "--label", "balvex", "--pin", PIN, "--so-pin", "87654321"})
            || !rodar(QStringLiteral("softhsm2-util"),
                {"--import", certs.Pasta + QStringLiteral("/folha.key"), "--token", "balvex", "--label", "empresa",
                    "--id", "01", "--pin", PIN})
            || !rodar(QStringLiteral("openssl"), {"x509", "-in", certs.PemEmpresa, "-outform", "DER", "-out", der})
            || !rodar(QStringLiteral("pkcs11-tool"),
                {"--module", ModuloSoftHSM, "--token-label", "balvex", "--login", "--pin", PIN, "--write-object", der,
                    "--type", "cert", "--id", "01", "--label", "empresa"}))
            return;

        // Série esperada, pela ferramenta do OpenSSL ("serial=1A2B...").
        QByteArray saida;
        // The exit code is not looked at here: if the tool fails, s_serie stays empty and SetUp
        // reports it.
        TCertificadosTeste::Rodar(QStringLiteral("openssl"), {"x509", "-in", certs.PemEmpresa, "-noout", "-serial"},
            &saida);
        // Takes what follows the equals sign, so "serial=1A2B" gives "1A2B", in upper case, the
        // spelling expected from the component.
        s_serie = QString::fromLatin1(saida.trimmed()).section(QLatin1Char('='), 1).trimmed().toUpper();

        // Reached only when every step above succeeded, so after a failed preparation neither the
        // module path nor the repository is set.
        TDFePKCS11::SetCaminhoModulo(ModuloSoftHSM);
        RegistrarRepositorioPKCS11();
    }

    static void TearDownTestSuite()
    {
        // Os demais testes do processo veem o comportamento sem registro.
        TDFeSSL::RegistrarCryptLib(TSSLCryptLib::cryWinCrypt, nullptr);
        // Registration is shared by the whole process, so both Windows library entries are
        // cleared, not just the one NovoSSL selects.
        TDFeSSL::RegistrarCryptLib(TSSLCryptLib::cryCNGCrypt, nullptr);
        delete s_pasta;
        s_pasta = nullptr;
    }

    void SetUp() override
    {
        // Repeats the preparation error in each test, since SetUpTestSuite itself just returns
        // when something goes wrong.
        ASSERT_TRUE(s_erro.isEmpty()) << s_erro.toStdString();
        ASSERT_FALSE(s_serie.isEmpty());
    }

    // Componente no modo A3 do programa (repositório pelo número de série).
    static std::unique_ptr<TDFeSSL> NovoSSL(const QString& serie, const QString& pin)
    {
        // Although it asks for cryWinCrypt, the component ends up with the PKCS#11 class, because
        // that is what was registered for this value. An empty series serves for listing and
        // choosing; an empty PIN checks what happens when the PIN must already have been presented
        // by another component.
        auto ssl = std::make_unique<TDFeSSL>();
        ssl->SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
        ssl->SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
        ssl->SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        ssl->SetNumeroSerie(serie);
        ssl->SetSenha(pin);
        return ssl;
    }

    // Static because the framework creates a new fixture object for each test, while the token and
    // its data are prepared once.
    static QString s_serie;
    static QString s_erro;
    static QTemporaryDir* s_pasta;
};

QString RepositorioPKCS11Test::s_serie;
QString RepositorioPKCS11Test::s_erro;
QTemporaryDir* RepositorioPKCS11Test::s_pasta = nullptr;

// A série como o usuário a copia: minúsculas, espaços, dois-pontos.
QString Espacada(const QString& serie, const QString& separador)
{
    // Splits the series into pairs of digits in lower case: "1A2B" with a colon becomes "1a:2b".
    QStringList pares;
    for (int i = 0; i < serie.size(); i += 2) pares << serie.mid(i, 2).toLower();
    return pares.join(separador);
}

} // namespace

TEST_F(RepositorioPKCS11Test, ListaECarregaPelaSerieEmQualquerGrafia)
{
    // Listing needs no series, only the module and the token.
    auto ssl = NovoSSL(QString(), PIN);
    EXPECT_EQ(ssl->SSLCryptClass()->NomeClasse(), QStringLiteral("TDFePKCS11"));
    ssl->LerCertificadosStore();
    ASSERT_EQ(ssl->ListaCertificados().Count(), 1);
    const TDadosCertificado* item = ssl->ListaCertificados().Items(0);
    EXPECT_EQ(item->NumeroSerie(), s_serie);
    EXPECT_EQ(item->CNPJ(), TCertificadosTeste::CNPJEmpresa());
    EXPECT_EQ(item->RazaoSocial(), QStringLiteral("EMPRESA TESTE"));
    // The listing does not state the kind of certificate; it becomes tcA3 only once the
    // certificate is loaded, as checked in the loop below.
    EXPECT_EQ(item->Tipo(), TDFeTipoCertificado::tcDesconhecido);
    EXPECT_FALSE(item->DERBase64().isEmpty());

    struct Caso {
        const char* nome;
        QString serie;
    };
    const Caso casos[] = {
        {"como listada", s_serie},
        {"minúsculas com espaços", Espacada(s_serie, QStringLiteral(" "))},
        {"com dois-pontos", Espacada(s_serie, QStringLiteral(":"))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto a3 = NovoSSL(c.serie, PIN);
        EXPECT_EQ(MensagemDe([&] { a3->CarregarCertificado(); }), QString());
        // Whatever spelling was given, the component reports the series in the listed form after
        // loading.
        EXPECT_EQ(a3->CertNumeroSerie(), s_serie);
        EXPECT_EQ(a3->DadosCertificado().Tipo(), TDFeTipoCertificado::tcA3);
        EXPECT_EQ(a3->CertCNPJ(), TCertificadosTeste::CNPJEmpresa());
    }

    // The message repeats the series that was asked for and suggests checking the card, since a
    // disconnected token would look the same as an unknown series.
    auto outro = NovoSSL(QStringLiteral("0A0B0C"), PIN);
    EXPECT_EQ(MensagemDe([&] { outro->CarregarCertificado(); }),
        QStringLiteral("Certificado Série: \"0A0B0C\", não encontrado!\r\nConfira se o cartão ou token está conectado."));

    // Módulo inexistente: mensagem clara, sem derrubar nada.
    TDFePKCS11::SetCaminhoModulo(QStringLiteral("/nao/existe/modulo.so"));
    // The module path is static, so it is put back on the very next line, before the expectation.
    // MensagemDe catches the failure, which guarantees that the path is restored and the following
    // tests find the token.
    const QString semModulo = MensagemDe([&] { ssl->LerCertificadosStore(); });
    TDFePKCS11::SetCaminhoModulo(ModuloSoftHSM);
    EXPECT_TRUE(semModulo.startsWith(
        QStringLiteral("Não foi possível carregar o módulo PKCS#11 do certificado A3: /nao/existe/modulo.so")))
        << semModulo.toStdString();
}

TEST_F(RepositorioPKCS11Test, PINUmaVezPorProcessoERetiradoAoDescarregar)
{
    // Requires that no PIN presented earlier in this process is still in force for this series;
    // otherwise the next check, loading without a PIN, would succeed.
    EXPECT_FALSE(TDFePKCS11::PINApresentado(s_serie));
    auto semPIN = NovoSSL(s_serie, QString());
    EXPECT_EQ(MensagemDe([&] { semPIN->CarregarCertificado(); }),
        QStringLiteral("Informe o PIN do cartão ou token nas configurações do certificado (campo senha)."));

    auto primeiro = NovoSSL(s_serie, PIN);
    // Called without MensagemDe on purpose of the flow: an exception here ends the test, since
    // everything below depends on this login.
    primeiro->CarregarCertificado();
    // The query accepts the series in another spelling too, here lower case with colons.
    EXPECT_TRUE(TDFePKCS11::PINApresentado(Espacada(s_serie, QStringLiteral(":"))));

    // Outro componente do mesmo processo não precisa do PIN de novo.
    auto segundo = NovoSSL(s_serie, QString());
    EXPECT_EQ(MensagemDe([&] { segundo->CarregarCertificado(); }), QString());
    // The last argument asks for a signature and not just a digest, which the size shows: 256
    // bytes is an RSA signature with a 2048-bit key, while a bare SHA-256 digest has 32. The
    // private key was therefore used without giving the PIN to this component.
    EXPECT_EQ(segundo->CalcHash(QByteArray("abc"), TSSLDgst::dgstSHA256, TDFeSaidaHash::shBinario, true).size(), 256);

    // Descarregar retira o PIN: o cartão não assina mais sem ele.
    primeiro->DescarregarCertificado();
    // The login belongs to the token and not to one component: unloading the first also stops the
    // second, which still has its certificate loaded, and a third cannot load without a PIN.
    EXPECT_FALSE(TDFePKCS11::PINApresentado(s_serie));
    EXPECT_FALSE(
        MensagemDe([&] { segundo->CalcHash(QByteArray("abc"), TSSLDgst::dgstSHA256, TDFeSaidaHash::shBinario, true); })
            .isEmpty());
    auto terceiro = NovoSSL(s_serie, QString());
    EXPECT_FALSE(MensagemDe([&] { terceiro->CarregarCertificado(); }).isEmpty());
}

TEST_F(RepositorioPKCS11Test, PINErradoNaoEApresentadoDeNovo)
{
    auto errado = NovoSSL(s_serie, QStringLiteral("0000"));
    EXPECT_EQ(MensagemDe([&] { errado->CarregarCertificado(); }),
        QStringLiteral("O cartão não pode ser acessado porque o PIN errado foi apresentado."));
    // A refused PIN must not count as presented, or later components would go on without asking
    // for one.
    EXPECT_FALSE(TDFePKCS11::PINApresentado(s_serie));

    // O mesmo PIN de novo não vai ao cartão (cada erro o aproxima do bloqueio).
    auto deNovo = NovoSSL(s_serie, QStringLiteral("0000"));
    // The second attempt comes from a new component, so the memory of the refused PIN is shared
    // and not kept in the object. The different message shows that the token was not asked again.
    const QString msg = MensagemDe([&] { deNovo->CarregarCertificado(); });
    EXPECT_TRUE(msg.contains(QStringLiteral("O mesmo PIN não é apresentado de novo"))) << msg.toStdString();

    // O PIN corrigido funciona.
    auto certo = NovoSSL(s_serie, PIN);
    EXPECT_EQ(MensagemDe([&] { certo->CarregarCertificado(); }), QString());
    EXPECT_TRUE(TDFePKCS11::PINApresentado(s_serie));
}

TEST_F(RepositorioPKCS11Test, AssinaNFeIgualAoA1DaMesmaChaveEConferidaPorXmlsec)
{
    const QString nfe = QString::fromUtf8(
        TCertificadosTeste::LerArquivo(PastaFontes() + QStringLiteral("/tests/fiscal_engine/dados/nfe_teste.xml")));
    ASSERT_FALSE(nfe.isEmpty());

    auto a3 = NovoSSL(Espacada(s_serie, QStringLiteral(" ")), PIN);
    // Signing needs no previous call to CarregarCertificado: the component loads the certificate
    // itself from the series and the PIN.
    const QString assinado = a3->Assinar(nfe, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    QString msg;
    EXPECT_TRUE(a3->SSLXmlSignClass()->ValidarAssinatura(assinado, msg, QStringLiteral("infNFe"))) << msg.toStdString();

    // O token guarda a chave do PFX da empresa: a assinatura PKCS#1 v1.5 é
    // determinística, então o documento sai idêntico ao assinado pelo A1.
    TDFeSSL a1;
    ASSERT_TRUE(PreparaAssinaturaTeste(a1));
    EXPECT_EQ(assinado, a1.Assinar(nfe, QStringLiteral("NFe"), QStringLiteral("infNFe")));

    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmlsec1")));
    TPastaTemporaria pasta;
    pasta.Grava(QStringLiteral("assinado.xml"), assinado.toUtf8());
    QByteArray saida;
    // xmlsec1 gives a check independent of the engine's own. Without a DTD it does not know that
    // Id is an identifier, so --id-attr declares it for infNFe; otherwise the reference to the
    // signed element would not resolve. The --insecure option leaves out the verification of the
    // certificate, as the test certificate has no public root.
    const int rc = TCertificadosTeste::Rodar(QStringLiteral("xmlsec1"),
        {"--verify", "--insecure", "--enabled-reference-uris", "same-doc,empty", "--id-attr:Id", "infNFe",
            pasta.Arquivo(QStringLiteral("assinado.xml"))},
        &saida);
    EXPECT_EQ(rc, 0) << saida.toStdString();
}

TEST_F(RepositorioPKCS11Test, TlsComAChaveDoToken)
{
    TServidorHttpsFalso::TOpcoes op;
    // The server demands a client certificate, which forces the handshake to sign with the private
    // key held in the token.
    op.ExigirCertificadoCliente = true;
    TServidorHttpsFalso sefaz(op);
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    TRespostaHttps r;
    r.Corpo = "<ok/>";
    sefaz.Responde(r);

    auto a3 = NovoSSL(s_serie, PIN);
    // The fake server's certificate comes from a test authority, so the component has to be told
    // to trust it.
    a3->SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
    a3->SetTimeOut(5000 * FatorTempoTeste());
    QString envelope = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope "
                                      "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body/>"
                                      "</soap12:Envelope>");
    QString resposta;
    const QString erro = MensagemDe(
        [&] { resposta = a3->Enviar(envelope, sefaz.Url(QStringLiteral("/ws")), QStringLiteral("urn:status")); });
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(resposta, QStringLiteral("<ok/>"));
    // Stops here if the count is wrong, because the next line takes the last request for granted.
    ASSERT_EQ(sefaz.QuantidadeRequisicoes(), 1);
    const TRequisicaoHttps req = sefaz.UltimaRequisicao();
    // These two checks look at the server's side: the certificate really arrived and belongs to
    // the test company.
    EXPECT_TRUE(req.ComCertificadoCliente);
    EXPECT_TRUE(req.SujeitoCertificadoCliente.startsWith(QStringLiteral("CN=EMPRESA TESTE:12345678000195")))
        << req.SujeitoCertificadoCliente.toStdString();

    // Sem o PIN no cartão (descarregado por outro componente) o aperto de mão
    // falha com mensagem, e nada chega ao servidor.
    a3->DescarregarCertificado();
    auto semPIN = NovoSSL(s_serie, QString());
    semPIN->SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
    QString env2 = envelope;
    EXPECT_FALSE(MensagemDe([&] { semPIN->Enviar(env2, sefaz.Url(QStringLiteral("/ws")), QString()); }).isEmpty());
    // The count is still 1 from the first call, so the second attempt ended before any HTTP
    // request was received.
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 1);
}

TEST_F(RepositorioPKCS11Test, SelecaoPeloDialogoRegistrado)
{
    auto ssl = NovoSSL(QString(), PIN);
    // Without a registered selector there is no way to ask the user, and the choice must end in an
    // error message instead of picking a certificate by itself.
    TDFePKCS11::SetSelecionador(nullptr);
    EXPECT_FALSE(MensagemDe([&] { ssl->SSLCryptClass()->SelecionarCertificado(); }).isEmpty());

    int vistos = -1;
    // The selector receives the list and returns the index of the chosen item, or a negative
    // number for a cancelled choice. Starting vistos at -1 distinguishes a selector that was not
    // called from one that saw an empty list.
    TDFePKCS11::SetSelecionador([&](const TListaCertificados& lista) {
        vistos = lista.Count();
        return -1; // cancelado
    });
    // Cancelling is not an error: the answer is an empty series and no certificate is loaded.
    EXPECT_EQ(ssl->SSLCryptClass()->SelecionarCertificado(), QString());
    EXPECT_EQ(vistos, 1);
    EXPECT_FALSE(ssl->CertificadoLido());

    // Index 0 is the only certificate on the token. Choosing it both stores the series in the
    // component and loads the certificate.
    TDFePKCS11::SetSelecionador([](const TListaCertificados&) { return 0; });
    EXPECT_EQ(ssl->SSLCryptClass()->SelecionarCertificado(), s_serie);
    EXPECT_EQ(ssl->NumeroSerie(), s_serie);
    EXPECT_TRUE(ssl->CertificadoLido());
    // The selector is static, so it is cleared to keep this choice from answering for other tests
    // in the process.
    TDFePKCS11::SetSelecionador(nullptr);
}
