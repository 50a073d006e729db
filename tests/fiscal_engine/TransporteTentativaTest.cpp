// Cada tentativa de envio que o programa conta é o único envio daquela
// tentativa: o transporte nunca repete sozinho um pedido numa conexão guardada
// que o servidor fechou sem responder. E a falha em que nada saiu da máquina
// (conexão recusada, TLS recusado) é dita como tal, para quem chamou poder
// dizer "não enviada" em vez de "pode ter sido autorizada".
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/engine/DoxExcecao.h"
#include "tests/support/ServidorFalso.h"
#include "tests/support/ServidorHttpsFalso.h"
#include "tests/support/TempoTeste.h"

#include <QFile>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/TextoNasFalhas.h"

namespace {

const QString Envelope = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
    "<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
    "<consStatServ versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>"
    "</nfeDadosMsg></soap12:Body></soap12:Envelope>");

std::unique_ptr<TDFeSSL> NovoSSL(bool porThread)
{
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl->SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    ssl->SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
    ssl->SetTimeOut(5000 * FatorTempoTeste());
    ssl->SetTimeOutPorThread(porThread);
    ssl->SetUseCertificateHTTP(false);
    return ssl;
}

enum class TDesfecho { Resposta, NaoEnviado, Incerto };

TDesfecho Envia(TDFeSSL& ssl, const QString& url, QString* resposta = nullptr)
{
    QString envelope = Envelope;
    try {
        const QString r = ssl.Enviar(envelope, url, QStringLiteral("acao"));
        if (resposta) *resposta = r;
        return TDesfecho::Resposta;
    } catch (const EDoxDFeExceptionNaoEnviado&) {
        return TDesfecho::NaoEnviado;
    } catch (const EDoxException&) {
        return TDesfecho::Incerto;
    }
}

bool Legivel(int socket, int ms)
{
    pollfd p{socket, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

// Servidor HTTPS que mantém a conexão aberta entre os pedidos (como as
// autorizadoras fazem): responde a cada pedido, menos ao de número
// FecharNoPedido (contado desde o início), que ele lê inteiro e, em vez de
// responder, fecha a conexão (o pedido chegou; a resposta se perdeu).
class TServidorMantemConexao {
public:
    explicit TServidorMantemConexao(int fecharNoPedido) : m_fecharNoPedido(fecharNoPedido)
    {
        const TCertificadosServidor& certs = TCertificadosServidor::Instancia();
        m_ctx = SSL_CTX_new(TLS_server_method());
        if (!m_ctx || SSL_CTX_use_certificate_chain_file(m_ctx, QFile::encodeName(certs.Certificado).constData()) != 1
            || SSL_CTX_use_PrivateKey_file(m_ctx, QFile::encodeName(certs.Chave).constData(), SSL_FILETYPE_PEM) != 1)
            return;
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in end{};
        end.sin_family = AF_INET;
        end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tam = sizeof end;
        if (m_escuta < 0 || ::bind(m_escuta, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0
            || ::listen(m_escuta, 8) != 0 || ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&end), &tam) != 0)
            return;
        m_porta = ntohs(end.sin_port);
        m_thread = std::thread([this] { Atende(); });
    }
    ~TServidorMantemConexao()
    {
        m_parar = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_escuta >= 0) ::close(m_escuta);
        if (m_ctx) SSL_CTX_free(m_ctx);
    }
    bool Ok() const { return m_porta > 0; }
    QString Url() const { return QStringLiteral("https://127.0.0.1:%1/ws").arg(m_porta); }
    int Pedidos() const { return m_pedidos.load(); }
    int Conexoes() const { return m_conexoes.load(); }

private:
    void Atende()
    {
        // Cada conexão na sua thread (a guardada pelo cliente fica aberta
        // enquanto outra chega); a vida do servidor tem um teto, para o teste
        // que falhar não ficar preso aqui.
        std::vector<std::thread> conversas;
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!m_parar && std::chrono::steady_clock::now() < fim) {
            if (!Legivel(m_escuta, 50)) continue;
            const int s = ::accept(m_escuta, nullptr, nullptr);
            if (s < 0) continue;
            ++m_conexoes;
            timeval limite{10, 0};
            setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
            conversas.emplace_back([this, s] {
                Conversa(s);
                ::close(s);
            });
        }
        m_parar = true;
        for (std::thread& t : conversas) t.join();
    }

    void Conversa(int socket)
    {
        SSL* ssl = SSL_new(m_ctx);
        SSL_set_fd(ssl, socket);
        if (SSL_accept(ssl) != 1) {
            ERR_clear_error();
            SSL_free(ssl);
            return;
        }
        QByteArray dados;
        char bloco[16384];
        while (!m_parar) {
            // Cabeçalho e corpo (Content-Length) de um pedido.
            qsizetype fim = -1;
            while ((fim = dados.indexOf("\r\n\r\n")) < 0) {
                if (m_parar || (SSL_pending(ssl) == 0 && !Legivel(socket, 100))) {
                    if (m_parar) break;
                    continue;
                }
                const int n = SSL_read(ssl, bloco, sizeof bloco);
                if (n <= 0) break;
                dados.append(bloco, n);
            }
            if (fim < 0) break;
            const QByteArray cabecalho = dados.left(fim).toLower();
            const qsizetype p = cabecalho.indexOf("content-length:");
            const qint64 tamanho = p >= 0 ? cabecalho.mid(p + 15, cabecalho.indexOf('\r', p) - p - 15).trimmed().toLongLong() : 0;
            while (dados.size() < fim + 4 + tamanho) {
                if (SSL_pending(ssl) == 0 && !Legivel(socket, 2000)) break;
                const int n = SSL_read(ssl, bloco, sizeof bloco);
                if (n <= 0) break;
                dados.append(bloco, n);
            }
            dados = dados.mid(fim + 4 + tamanho);
            const int numero = ++m_pedidos;
            if (numero == m_fecharNoPedido) break; // fecha sem responder
            const QByteArray corpo = "<resposta>" + QByteArray::number(numero) + "</resposta>";
            const QByteArray saida = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nContent-Length: "
                + QByteArray::number(corpo.size()) + "\r\nConnection: keep-alive\r\n\r\n" + corpo;
            if (SSL_write(ssl, saida.constData(), int(saida.size())) != int(saida.size())) break;
        }
        ERR_clear_error();
        SSL_free(ssl);
    }

    int m_fecharNoPedido;
    SSL_CTX* m_ctx = nullptr;
    int m_escuta = -1;
    int m_porta = 0;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_pedidos{0};
    std::atomic<int> m_conexoes{0};
    std::thread m_thread;
};

// Porta de 127.0.0.1 em que ninguém atende (tirada de um socket já fechado).
int PortaFechada()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in end{};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tam = sizeof end;
    ::bind(s, reinterpret_cast<sockaddr*>(&end), sizeof end);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&end), &tam);
    const int porta = ntohs(end.sin_port);
    ::close(s);
    return porta;
}

} // namespace

TEST(TransporteTentativa, PedidoSemRespostaNaoEReenviadoPorContaPropria)
{
    // O primeiro envio é respondido e a conexão fica aberta; o segundo chega ao
    // servidor, que fecha a conexão sem responder. O segundo envio é uma
    // tentativa: um pedido só no servidor, e o resultado incerto para quem chamou.
    for (bool porThread : {false, true}) {
        SCOPED_TRACE(porThread ? "com thread" : "sem thread");
        TServidorMantemConexao sefaz(2);
        ASSERT_TRUE(sefaz.Ok());
        auto ssl = NovoSSL(porThread);
        QString resposta;
        ASSERT_EQ(Envia(*ssl, sefaz.Url(), &resposta), TDesfecho::Resposta);
        EXPECT_EQ(resposta, QStringLiteral("<resposta>1</resposta>"));
        EXPECT_EQ(Envia(*ssl, sefaz.Url()), TDesfecho::Incerto);
        EXPECT_EQ(sefaz.Pedidos(), 2);
        // A tentativa seguinte é outro envio, contado à parte.
        ASSERT_EQ(Envia(*ssl, sefaz.Url(), &resposta), TDesfecho::Resposta);
        EXPECT_EQ(resposta, QStringLiteral("<resposta>3</resposta>"));
        EXPECT_EQ(sefaz.Pedidos(), 3);
    }
}

TEST(TransporteTentativa, SabidamenteNaoEnviadoSoQuandoNadaSaiu)
{
    for (bool porThread : {false, true}) {
        SCOPED_TRACE(porThread ? "com thread" : "sem thread");
        // Conexão recusada: ninguém na porta.
        auto ssl = NovoSSL(porThread);
        EXPECT_EQ(Envia(*ssl, QStringLiteral("https://127.0.0.1:%1/ws").arg(PortaFechada())), TDesfecho::NaoEnviado);
        // Nome que não resolve (domínio reservado, nunca existe).
        EXPECT_EQ(Envia(*ssl, QStringLiteral("https://sefaz.invalid/ws")), TDesfecho::NaoEnviado);

        // Servidor fora da AC confiável: o TLS é recusado antes do pedido.
        TServidorHttpsFalso::TOpcoes estranho;
        estranho.CertificadoNaoConfiavel = true;
        TServidorHttpsFalso naoConfiavel(estranho);
        ASSERT_TRUE(naoConfiavel.Ok());
        EXPECT_EQ(Envia(*ssl, naoConfiavel.Url(QStringLiteral("/ws"))), TDesfecho::NaoEnviado);
        EXPECT_EQ(naoConfiavel.QuantidadeRequisicoes(), 0);

        // O pedido chegou e a resposta não veio: incerto, nunca "não enviado".
        TServidorHttpsFalso sefaz;
        ASSERT_TRUE(sefaz.Ok());
        TRespostaHttps perdida;
        perdida.FecharSemResposta = true;
        sefaz.Responde(perdida);
        EXPECT_EQ(Envia(*ssl, sefaz.Url(QStringLiteral("/ws"))), TDesfecho::Incerto);
        EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 1);
        // Resposta HTTP de erro: o pedido chegou.
        TRespostaHttps erro500;
        erro500.Status = 500;
        erro500.Corpo = "falha";
        sefaz.Responde(erro500);
        EXPECT_EQ(Envia(*ssl, sefaz.Url(QStringLiteral("/ws"))), TDesfecho::Incerto);
    }
}

TEST(TransporteTentativa, TempoEsgotadoAntesDoPedidoENaoEnviadoDepoisEIncerto)
{
    // O servidor que aceita a conexão e fica calado (nem o aperto de mão TLS
    // termina): nada do pedido saiu, e o tempo esgotado diz "não enviado". O
    // que recebe o pedido inteiro e fica calado pode tê-lo processado:
    // incerto. Os dois com o tempo limite curto, pelo transporte como o
    // programa o usa (sem a thread de espera).
    {
        auto ssl = NovoSSL(false);
        ssl->SetTimeOut(1000 * FatorTempoTeste());

        // Um socket que escuta e nunca aceita: o sistema completa a conexão
        // TCP pela fila, e ninguém responde ao TLS.
        const int escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(escuta, 0);
        sockaddr_in end{};
        end.sin_family = AF_INET;
        end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tam = sizeof end;
        ASSERT_EQ(::bind(escuta, reinterpret_cast<sockaddr*>(&end), sizeof end), 0);
        ASSERT_EQ(::listen(escuta, 8), 0);
        ASSERT_EQ(::getsockname(escuta, reinterpret_cast<sockaddr*>(&end), &tam), 0);
        const QString calado = QStringLiteral("https://127.0.0.1:%1/ws").arg(ntohs(end.sin_port));
        EXPECT_EQ(Envia(*ssl, calado), TDesfecho::NaoEnviado);
        ::close(escuta);

        TServidorHttpsFalso sefaz;
        ASSERT_TRUE(sefaz.Ok());
        TRespostaHttps segura;
        segura.Segurar = true;
        sefaz.Responde(segura);
        EXPECT_EQ(Envia(*ssl, sefaz.Url(QStringLiteral("/ws"))), TDesfecho::Incerto);
        EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 1);
    }
}
