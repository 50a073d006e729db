// Transporte HTTPS do componente fiscal (libcurl com OpenSSL) contra uma
// autorizadora falsa em 127.0.0.1: corpo e cabeçalhos da requisição SOAP,
// certificado do cliente, tempo esgotado, servidor não confiável, interrupção,
// proxy, versão do TLS e redirecionamentos.
#include "fiscal/engine/DoxDFeHttpOpenSSL.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/ServidorHttpsFalso.h"
#include "tests/support/TempoTeste.h"

#include <QDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <cstdlib>
#include <thread>

#include "tests/support/TextoNasFalhas.h"

namespace {

const QString Envelope = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
    "<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
    "<consStatServ versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>"
    "</nfeDadosMsg></soap12:Body></soap12:Envelope>");
// Written without quotes; the transport puts them around it in the header.
const QString Acao = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF");

// Objeto de segurança que confia na AC de teste do servidor falso.
std::unique_ptr<TDFeSSL> NovoSSL(const QString& pfx = {})
{
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl->SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    ssl->SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
    // The limit is multiplied by the test time factor, so that slow machines can have more room
    // without changing each test.
    ssl->SetTimeOut(5000 * FatorTempoTeste());
    // Without a PFX the object is told not to use a client certificate at all. With one, the same
    // password opens each of the test PFX files.
    if (pfx.isEmpty()) {
        ssl->SetUseCertificateHTTP(false);
    } else {
        ssl->SetArquivoPFX(pfx);
        ssl->SetSenha(TCertificadosTeste::Instancia().Senha);
    }
    return ssl;
}

// Envia o envelope; devolve a mensagem da exceção ("" quando não houve).
QString Envia(TDFeSSL& ssl, const QString& url, QString* resposta = nullptr, const QString& acao = Acao)
{
    // Enviar works on a copy, so the constant that the tests compare with the received body stays
    // intact.
    QString envelope = Envelope;
    try {
        const QString r = ssl.Enviar(envelope, url, acao);
        // Written only on success; after an exception the caller's text keeps its previous value.
        if (resposta) *resposta = r;
    } catch (const EDoxException& e) {
        return e.Mensagem();
    }
    return {};
}

TRespostaHttps Resposta(const QByteArray& corpo, int status = 200)
{
    TRespostaHttps r;
    r.Status = status;
    r.Corpo = corpo;
    return r;
}

// Proxy falso: aceita uma conexão, guarda o que chegou até a linha em branco
// e recusa o túnel com 403.
class TProxyFalso {
public:
    TProxyFalso()
    {
        // The port is left at 0 so that the system picks a free one, and getsockname then tells
        // which. If any of these calls fails, m_porta stays 0, and the test has to check that
        // before using the proxy.
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in end{};
        end.sin_family = AF_INET;
        end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tam = sizeof end;
        if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&end), sizeof end) == 0 && ::listen(m_escuta, 4) == 0
            && ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&end), &tam) == 0)
            m_porta = ntohs(end.sin_port);
        // Started last, because Atende uses the listening socket from its first step.
        m_thread = std::thread([this] { Atende(); });
    }
    ~TProxyFalso()
    {
        // The order matters: the flag ends the loop, join waits for the thread to leave it, and
        // only then is the socket closed. Closing first would leave the thread polling a
        // descriptor that no longer belongs to it.
        m_parar = true;
        m_thread.join();
        ::close(m_escuta);
    }
    int Porta() const { return m_porta; }
    QByteArray Recebido()
    {
        std::lock_guard<std::mutex> g(m_trava);
        return m_recebido;
    }

private:
    void Atende()
    {
        // Each idle turn lasts at most 50 ms, which is also about how long the destructor waits
        // for the flag to be noticed when no client is connected.
        for (int i = 0; i < 200 && !m_parar; ++i) { // no máximo 10 s
            pollfd pf{m_escuta, POLLIN, 0};
            if (::poll(&pf, 1, 50) <= 0) continue;
            const int s = ::accept(m_escuta, nullptr, nullptr);
            if (s < 0) continue;
            QByteArray dados;
            char bloco[4096];
            // The headers may arrive in several pieces, so it reads until the blank line that ends
            // them. Two seconds of silence or a closed connection also end the reading, and what
            // came so far is kept.
            while (!dados.contains("\r\n\r\n")) {
                pollfd pc{s, POLLIN, 0};
                if (::poll(&pc, 1, 2000) <= 0) break;
                const ssize_t n = ::read(s, bloco, sizeof bloco);
                if (n <= 0) break;
                dados.append(bloco, static_cast<qsizetype>(n));
            }
            {
                // Stored before the refusal is sent. When the client gets the 403 and its call
                // returns, the test can read Recebido at once and find the whole request there.
                std::lock_guard<std::mutex> g(m_trava);
                m_recebido += dados;
            }
            const char recusa[] = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            // The -1 leaves out the zero that ends the C string, which is not part of the answer.
            [[maybe_unused]] const ssize_t w = ::write(s, recusa, sizeof recusa - 1);
            ::close(s);
        }
    }
    int m_escuta = -1;
    int m_porta = 0;
    // Atomic because the destructor sets it while the proxy's thread is reading it.
    std::atomic<bool> m_parar{false};
    // Guards m_recebido, which the proxy's thread writes and the test's thread reads.
    std::mutex m_trava;
    QByteArray m_recebido;
    std::thread m_thread;
};

} // namespace

TEST(TransporteHttps, SoapRegistradoPeloServidor)
{
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    sefaz.Responde("/ws/NFeStatusServico4.asmx", Resposta("<retConsStatServ><cStat>107</cStat></retConsStatServ>"));
    auto ssl = NovoSSL();
    // Confirms that the settings really chose the OpenSSL transport, which is the one this test is
    // about.
    EXPECT_TRUE(dynamic_cast<TDFeHttpOpenSSL*>(ssl->SSLHttpClass()) != nullptr);

    QString resposta;
    // An empty text means that no exception was thrown. Without that there would be no request to
    // examine, so the test stops here.
    ASSERT_EQ(Envia(*ssl, sefaz.Url(QStringLiteral("/ws/NFeStatusServico4.asmx")), &resposta), QString());
    EXPECT_EQ(resposta, QStringLiteral("<retConsStatServ><cStat>107</cStat></retConsStatServ>"));
    EXPECT_EQ(ssl->HTTPResultCode(), 200);
    EXPECT_EQ(ssl->InternalErrorCode(), 0);
    EXPECT_TRUE(ssl->SSLHttpClass()->HeaderResp.contains(QStringLiteral("Content-Type: application/soap+xml; charset=utf-8")));

    const TRequisicaoHttps req = sefaz.UltimaRequisicao();
    EXPECT_EQ(req.Metodo, "POST");
    EXPECT_EQ(req.Rota, "/ws/NFeStatusServico4.asmx");
    EXPECT_EQ(req.Corpo, Envelope.toUtf8());
    EXPECT_EQ(req.Cabecalhos.value("soapaction"), '"' + Acao.toUtf8() + '"');
    EXPECT_EQ(req.Cabecalhos.value("content-type"), "application/soap+xml; charset=utf-8");
    // The length is in UTF-8 bytes, not in characters of the QString; the two differ as soon as
    // there is an accent.
    EXPECT_EQ(req.Cabecalhos.value("content-length"), QByteArray::number(Envelope.toUtf8().size()));
    EXPECT_EQ(req.Cabecalhos.value("host"), "127.0.0.1"); // sem a porta
    EXPECT_EQ(req.Cabecalhos.value("user-agent"), "Synapse OpenSSL Dox/1.0");
    // libcurl can announce a large body with Expect: 100-continue and wait for the server before
    // sending it. The header must be absent, so the body goes without that wait.
    EXPECT_FALSE(req.Cabecalhos.contains("expect"));
    EXPECT_FALSE(req.ComCertificadoCliente);

    // Sem ação, nenhum cabeçalho SOAPAction; o de autorização passa adiante.
    QString envelope = Envelope;
    // Same ssl object as above: the action and the content type of the first request must not stay
    // behind in the second.
    ssl->Enviar(envelope, sefaz.Url(QStringLiteral("/ws/outro")), QString(), QStringLiteral("text/xml"),
        QStringLiteral("Bearer abc"));
    const TRequisicaoHttps sem = sefaz.UltimaRequisicao();
    EXPECT_FALSE(sem.Cabecalhos.contains("soapaction"));
    EXPECT_EQ(sem.Cabecalhos.value("content-type"), "text/xml");
    EXPECT_EQ(sem.Cabecalhos.value("authorization"), "Bearer abc");
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 2);
}

TEST(TransporteHttps, CertificadoDoClienteApresentado)
{
    TServidorHttpsFalso::TOpcoes op;
    op.ExigirCertificadoCliente = true;
    TServidorHttpsFalso sefaz(op);
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    sefaz.Responde(Resposta("<ok/>"));
    const auto& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();

    struct Caso {
        const char* nome;
        QString pfx;
        QString sujeito;
    };
    // The two certificates have different names, so the subject seen by the server proves which
    // one was sent. The second file has older encryption and has to open with the same code and
    // password.
    const Caso casos[] = {
        {"PFX atual", certs.PFXEmpresa, QStringLiteral("CN=EMPRESA TESTE:12345678000195")},
        {"PFX com cifras antigas", certs.PFXLegado, QStringLiteral("CN=EMPRESA LEGADA:12345678000195")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto ssl = NovoSSL(c.pfx);
        QString resposta;
        EXPECT_EQ(Envia(*ssl, sefaz.Url(QStringLiteral("/ws")), &resposta), QString());
        EXPECT_EQ(resposta, QStringLiteral("<ok/>"));
        const TRequisicaoHttps req = sefaz.UltimaRequisicao();
        EXPECT_TRUE(req.ComCertificadoCliente);
        // Only the beginning is compared, as the subject may have further fields after the name.
        EXPECT_TRUE(req.SujeitoCertificadoCliente.startsWith(c.sujeito)) << req.SujeitoCertificadoCliente.toStdString();
    }

    // Com UseCertificateHTTP desligado o certificado carregado não vai junto,
    // e o servidor que o exige recusa.
    const int antes = sefaz.QuantidadeRequisicoes();
    auto sem = NovoSSL(certs.PFXEmpresa);
    sem->SetUseCertificateHTTP(false);
    // Loaded explicitly, so that the certificate is in memory and the switch is the one thing
    // keeping it from being sent.
    sem->CarregarCertificado();
    const QString erro = Envia(*sem, sefaz.Url(QStringLiteral("/ws")));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro Interno: "))) << erro.toStdString();
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), antes);

    // Senha errada do PFX: falha clara, nada enviado.
    auto errada = NovoSSL(certs.PFXEmpresa);
    // Nothing is loaded in advance here: the PFX is opened during the send, and the wrong password
    // has to surface as the error of that send.
    errada->SetSenha(QStringLiteral("errada"));
    EXPECT_FALSE(Envia(*errada, sefaz.Url(QStringLiteral("/ws"))).isEmpty());
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), antes);
}

TEST(TransporteHttps, EnvioSeguinteDeOutroComponenteRetomaASessaoTls)
{
    // Como numa venda atrás da outra: cada envio com o seu componente (e o
    // seu libcurl), numa conexão nova, com o certificado do cliente.
    TServidorHttpsFalso::TOpcoes op;
    op.ExigirCertificadoCliente = true;
    TServidorHttpsFalso sefaz(op);
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    sefaz.Responde(Resposta("<ok/>"));
    const auto& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();

    // The counters are static and add up over the whole process, so other tests may have moved
    // them. Only the difference counts.
    const quint64 inteirosAntes = TDFeHttpOpenSSL::ApertosDeMaoInteiros();
    const quint64 retomadosAntes = TDFeHttpOpenSSL::ApertosDeMaoRetomados();
    for (int envio = 0; envio < 3; ++envio) {
        SCOPED_TRACE(envio);
        // A new object in each round means that the TLS session can't be kept inside it. For the
        // second and third sends to resume, it has to outlive the component that created it.
        auto ssl = NovoSSL(certs.PFXEmpresa);
        QString resposta;
        EXPECT_EQ(Envia(*ssl, sefaz.Url(QStringLiteral("/ws")), &resposta), QString());
        EXPECT_EQ(resposta, QStringLiteral("<ok/>"));
        // A resumed connection must still count as authenticated by the client certificate for the
        // server.
        EXPECT_TRUE(sefaz.UltimaRequisicao().ComCertificadoCliente);
    }
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 3);
    // Só o primeiro confere a cadeia do servidor e troca as chaves do zero.
    EXPECT_EQ(TDFeHttpOpenSSL::ApertosDeMaoInteiros() - inteirosAntes, 1u);
    EXPECT_EQ(TDFeHttpOpenSSL::ApertosDeMaoRetomados() - retomadosAntes, 2u);
}

TEST(TransporteHttps, ServidorMudoEsgotaOTempo)
{
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    sefaz.NuncaResponder();
    auto ssl = NovoSSL();
    // Folga para o aperto de mão TLS numa máquina carregada; o tempo conta
    // por fase, sem bytes andando.
    ssl->SetTimeOut(1000 * FatorTempoTeste());
    const QString url = sefaz.Url(QStringLiteral("/ws"));
    const QString erro = Envia(*ssl, url);
    // A timeout is reported with this internal code, and the HTTP code stays 0 because no status
    // line arrived.
    EXPECT_EQ(ssl->InternalErrorCode(), 10060);
    EXPECT_EQ(ssl->HTTPResultCode(), 0);
    // The message has the internal error, the HTTP code and the address, each on its own line,
    // followed by the description.
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro Interno: 10060\r\nErro HTTP: 0\r\nURL: ") + url + QStringLiteral("\r\n")))
        << erro.toStdString();
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 1); // a requisição chegou; a resposta não
    auto* http = ssl->SSLHttpClass();
    EXPECT_TRUE(http->DescricaoUltimoErro().startsWith(QStringLiteral("Tempo de espera esgotado")));
    // The text kept in the transport is the same one that the exception carried.
    EXPECT_TRUE(dynamic_cast<TDFeHttpOpenSSL*>(http)->LastErrorDesc == erro);
}

TEST(TransporteHttps, ServidorNaoConfiavelRecusado)
{
    // Certificado auto-assinado, fora de qualquer AC confiável.
    TServidorHttpsFalso::TOpcoes op;
    op.CertificadoNaoConfiavel = true;
    TServidorHttpsFalso estranho(op);
    ASSERT_TRUE(estranho.Ok()) << estranho.Erro().toStdString();
    auto ssl = NovoSSL();
    EXPECT_TRUE(Envia(*ssl, estranho.Url(QStringLiteral("/ws"))).startsWith(QStringLiteral("Erro Interno: ")));
    // The description has to name the certificate as the cause, so that the user doesn't take it
    // for a network problem.
    EXPECT_TRUE(ssl->SSLHttpClass()->DescricaoUltimoErro().startsWith(QStringLiteral("Certificado do servidor não é confiável")))
        << ssl->SSLHttpClass()->DescricaoUltimoErro().toStdString();
    // No request arrived: the envelope isn't sent before the server's certificate is accepted.
    EXPECT_EQ(estranho.QuantidadeRequisicoes(), 0);
    EXPECT_EQ(ssl->HTTPResultCode(), 0);

    // A AC de teste só vale quando acrescentada: sem ela, o servidor certo também é recusado.
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok());
    auto semAC = NovoSSL();
    // Clears what NovoSSL had set. The server is the good one this time, so the missing authority
    // is the only reason for the refusal.
    semAC->SetArquivoCA(QString());
    EXPECT_FALSE(Envia(*semAC, sefaz.Url(QStringLiteral("/ws"))).isEmpty());
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 0);
    // Uma pasta com a AC também serve.
    TPastaTemporaria pasta;
    ASSERT_TRUE(QFile::copy(TServidorHttpsFalso::ArquivoCAServidor(), pasta.Arquivo(QStringLiteral("ac.crt"))));
    // The same object that was just refused: changing the authority has to take effect on the next
    // send. The setting takes a folder as well as a file.
    semAC->SetArquivoCA(pasta.Caminho());
    EXPECT_EQ(Envia(*semAC, sefaz.Url(QStringLiteral("/ws"))), QString());
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 1);
}

TEST(TransporteHttps, AbortarDeOutraThread)
{
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    sefaz.NuncaResponder();
    auto ssl = NovoSSL();
    // Much longer than the test should take, so that what ends the call is the interruption and
    // not the timeout.
    ssl->SetTimeOut(30000);
    QString erro;
    std::thread envio([&] { erro = Envia(*ssl, sefaz.Url(QStringLiteral("/ws"))); });
    // Waits until the request has reached the server, so that Abortar finds a send in progress,
    // waiting for an answer. Called earlier, it could come before the send had begun.
    ASSERT_TRUE(sefaz.EsperaRequisicoes(1));
    ssl->SSLHttpClass()->Abortar();
    // erro is written by the other thread, and may be read only after this join.
    envio.join();
    // An interruption has its own code, different from the one of a timeout, so the caller can
    // tell them apart.
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro Interno: 10053\r\n"))) << erro.toStdString();
    EXPECT_TRUE(erro.endsWith(QStringLiteral("Conexão foi abortada")));
    EXPECT_EQ(ssl->InternalErrorCode(), 10053);

    // O próximo envio não herda a interrupção.
    sefaz.NuncaResponder(false);
    sefaz.Responde(Resposta("<ok/>"));
    EXPECT_EQ(Envia(*ssl, sefaz.Url(QStringLiteral("/ws"))), QString());
}

TEST(TransporteHttps, ProxyConfiguradoComCredenciais)
{
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok());
    sefaz.Responde(Resposta("<ok/>"));
    TProxyFalso proxy;
    // Port 0 means that the fake proxy couldn't start listening.
    ASSERT_GT(proxy.Porta(), 0);

    auto ssl = NovoSSL();
    ssl->SetProxyHost(QStringLiteral("127.0.0.1"));
    ssl->SetProxyPort(QString::number(proxy.Porta()));
    ssl->SetProxyUser(QStringLiteral("usuario"));
    ssl->SetProxyPass(QStringLiteral("s3nha"));
    EXPECT_FALSE(Envia(*ssl, sefaz.Url(QStringLiteral("/ws"))).isEmpty()); // o proxy recusa o túnel
    const QByteArray recebido = proxy.Recebido();
    // For an HTTPS address the proxy gets just a CONNECT with host and port. The envelope would go
    // inside the tunnel, which was never opened.
    EXPECT_TRUE(recebido.startsWith("CONNECT 127.0.0.1:" + QByteArray::number(sefaz.Porta()) + " HTTP/1.1\r\n"))
        << recebido.toStdString();
    // Basic authentication sends the user and the password joined by a colon, in base64.
    EXPECT_TRUE(recebido.contains("Proxy-Authorization: Basic " + QByteArray("usuario:s3nha").toBase64() + "\r\n"))
        << recebido.toStdString();
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 0);
    auto* http = dynamic_cast<TDFeHttpOpenSSL*>(ssl->SSLHttpClass());
    ASSERT_NE(http, nullptr);
    EXPECT_TRUE(http->Configuracao().ProxySenha.isEmpty()); // não fica guardada depois do envio

    // Sem proxy configurado, o das variáveis de ambiente não vale.
    const QByteArray antigo = qgetenv("https_proxy");
    // Points to the fake proxy, which refuses tunnels. If the variable were followed the send
    // would fail, so success proves that the connection was direct.
    qputenv("https_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.Porta()));
    auto direto = NovoSSL();
    const QString erro = Envia(*direto, sefaz.Url(QStringLiteral("/ws")));
    if (antigo.isEmpty())
        qunsetenv("https_proxy");
    else
        qputenv("https_proxy", antigo);
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 1);
}

TEST(TransporteHttps, VersaoDoTls)
{
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok());
    sefaz.Responde(Resposta("<ok/>"));
    // Read from the library in use at run time, because the expected messages begin with its
    // version.
    const QString versao = QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION));
    // These two are refused before any connection is opened, with a message that names the
    // protocol. That is why connections are counted afterwards, and not just requests.
    for (TSSLType tipo : {TSSLType::LT_SSLv2, TSSLType::LT_SSLv3}) {
        auto ssl = NovoSSL();
        ssl->SetSSLType(tipo);
        const QString esperado = versao + QStringLiteral(", não suporta ") + SSLTypeToStr(tipo);
        EXPECT_EQ(Envia(*ssl, sefaz.Url(QStringLiteral("/ws"))), esperado);
        EXPECT_EQ(ssl->SSLHttpClass()->DescricaoUltimoErro(), esperado);
    }
    EXPECT_EQ(sefaz.QuantidadeConexoes(), 0); // nada foi enviado

    // LT_all leaves the choice to the negotiation; the other two ask for one version. The three
    // sends make up the count checked at the end.
    for (TSSLType tipo : {TSSLType::LT_TLSv1_2, TSSLType::LT_TLSv1_3, TSSLType::LT_all}) {
        SCOPED_TRACE(SSLTypeToStr(tipo).toStdString());
        auto ssl = NovoSSL();
        ssl->SetSSLType(tipo);
        EXPECT_EQ(Envia(*ssl, sefaz.Url(QStringLiteral("/ws"))), QString());
    }
    // TLS 1.0 pedido: o servidor (e a política do OpenSSL) recusam.
    auto antigo = NovoSSL();
    antigo->SetSSLType(TSSLType::LT_TLSv1);
    EXPECT_FALSE(Envia(*antigo, sefaz.Url(QStringLiteral("/ws"))).isEmpty());
    // Still the three of the loop above: the TLS 1.0 attempt added none.
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 3);
}

TEST(TransporteHttps, RedirecionamentosEStatusDeErro)
{
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok());
    TRespostaHttps vai = Resposta("", 302);
    // A relative address, solved against the one that answered: novo from /ws/velho becomes
    // /ws/novo.
    vai.Cabecalhos << qMakePair(QByteArray("Location"), QByteArray("novo"));
    sefaz.Responde("/ws/velho", vai);
    sefaz.Responde("/ws/novo", Resposta("<novo/>"));
    auto ssl = NovoSSL();
    QString resposta;
    EXPECT_EQ(Envia(*ssl, sefaz.Url(QStringLiteral("/ws/velho")), &resposta), QString());
    EXPECT_EQ(resposta, QStringLiteral("<novo/>"));
    QList<TRequisicaoHttps> reqs = sefaz.Requisicoes();
    // Has to stop the test if it fails, since the next lines use the second item.
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[1].Metodo, "GET"); // POST com 302 vira GET
    EXPECT_EQ(reqs[1].Rota, "/ws/novo");
    EXPECT_TRUE(reqs[1].Corpo.isEmpty());

    // 307 mantém o POST e o corpo.
    TRespostaHttps mantem = Resposta("", 307);
    mantem.Cabecalhos << qMakePair(QByteArray("Location"), QByteArray("/ws/novo"));
    sefaz.Responde("/ws/temp", mantem);
    EXPECT_EQ(Envia(*ssl, sefaz.Url(QStringLiteral("/ws/temp"))), QString());
    EXPECT_EQ(sefaz.UltimaRequisicao().Metodo, "POST");
    EXPECT_EQ(sefaz.UltimaRequisicao().Corpo, Envelope.toUtf8());

    // Redirecionamento sem fim: 10 seguidos; o 11º fica como resultado.
    TRespostaHttps laco = Resposta("", 302);
    // Points to itself, so the limit on redirections is what ends the sequence.
    laco.Cabecalhos << qMakePair(QByteArray("Location"), QByteArray("/ws/laco"));
    sefaz.Responde("/ws/laco", laco);
    const int antes = sefaz.QuantidadeRequisicoes();
    // Enviar accepts 200 to 202. The last 302, no longer followed, falls outside that and becomes
    // an error, with the code still available.
    EXPECT_EQ(Envia(*ssl, sefaz.Url(QStringLiteral("/ws/laco"))), QStringLiteral("Retorno diferente de 200-202"));
    EXPECT_EQ(ssl->HTTPResultCode(), 302);
    // The first request plus 10 redirections followed make 11.
    EXPECT_EQ(sefaz.QuantidadeRequisicoes() - antes, 11);

    // Status de erro não é falha do transporte: fica para quem chamou.
    sefaz.Responde("/ws/falha", Resposta("<erro/>", 500));
    // Goes straight to the transport because Enviar would turn the 500 into an exception. Execute
    // just leaves the code and the body for the caller to judge.
    auto* http = ssl->SSLHttpClass();
    // The object still has the data of the previous send, so it is cleared before being filled in
    // by hand.
    http->Clear();
    http->URL = sefaz.Url(QStringLiteral("/ws/falha"));
    http->Method = QStringLiteral("POST");
    http->DataReq = "<x/>";
    EXPECT_NO_THROW(http->Execute());
    EXPECT_EQ(http->HTTPResultCode, 500);
    EXPECT_EQ(http->DataResp, "<erro/>");
}

TEST(TransporteHttps, AcDaIcpBrasilDistribuidas)
{
    const QDir origem(::PastaDados() + QStringLiteral("/icp-brasil-ca"));
    const int arquivos = static_cast<int>(origem.entryList(QDir::Files).size());
    // Guards the two comparisons below: a missing folder lists no files, and 0 would then equal 0
    // without anything having been checked.
    ASSERT_GT(arquivos, 300);
    EXPECT_EQ(QDir(TDFeHttpOpenSSL::PastaCAICPBrasil()).entryList(QDir::Files).size(), arquivos);
    // The first comparison counts files in the folder the transport uses; this one counts
    // certificates actually loaded. A file that couldn't be read would make this number smaller.
    EXPECT_EQ(TDFeHttpOpenSSL::QuantidadeCAICPBrasil(), arquivos); // PEM e DER, um certificado por arquivo

    // Os transportes do Windows, fora dele, também vão pelo libcurl.
    for (TSSLHttpLib lib : {TSSLHttpLib::httpWinHttp, TSSLHttpLib::httpWinINet, TSSLHttpLib::httpOpenSSL}) {
        TDFeSSL ssl;
        ssl.SetSSLHttpLib(lib);
        EXPECT_NE(dynamic_cast<TDFeHttpOpenSSL*>(ssl.SSLHttpClass()), nullptr);
    }
}
