/*
 * Runs a small scripted mail server on its own thread so a test can point an SMTP client at a
 * local port. The constructor prepares TLS and a listening socket, then starts Atende, which
 * accepts a client and answers line by line. Linha and Escreve carry that dialogue over the plain
 * socket until STARTTLS sets m_ssl, and over TLS from then on. The recorded fields are filled on
 * the server thread without a lock, and the destructor stops and joins that thread.
 */
#pragma once
// Servidor SMTP falso em 127.0.0.1 para os testes do envio de e-mail: uma
// conexão, EHLO, STARTTLS com o certificado de teste (AC de
// TCertificadosServidor), AUTH PLAIN, MAIL FROM, RCPT TO e DATA. Grava o que
// recebeu; pode recusar o login.
#include "tests/support/ServidorFalso.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

class TSmtpFalso {
public:
    // certificadoEstranho: apresenta o certificado auto-assinado (fora da AC).
    explicit TSmtpFalso(bool recusarLogin = false, bool certificadoEstranho = false)
        : m_recusar(recusarLogin)
    {
        // Process-wide: without it, writing to a client that has already hung up could kill the
        // whole test run.
        std::signal(SIGPIPE, SIG_IGN);
        const auto& certs = TCertificadosServidor::Instancia();
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_chain_file(
            m_ctx, QFile::encodeName(certificadoEstranho ? certs.Estranho : certs.Certificado).constData());
        SSL_CTX_use_PrivateKey_file(
            m_ctx, QFile::encodeName(certificadoEstranho ? certs.EstranhoChave : certs.Chave).constData(),
            SSL_FILETYPE_PEM);
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in end{};
        end.sin_family = AF_INET;
        end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // sin_port stays zero, so the system picks a free port and getsockname reports which one.
        socklen_t tam = sizeof end;
        ::bind(m_escuta, reinterpret_cast<sockaddr*>(&end), sizeof end);
        ::listen(m_escuta, 4);
        ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&end), &tam);
        Porta = ntohs(end.sin_port);
        // Started last, because the thread uses the context and socket prepared above.
        m_thread = std::thread([this] { Atende(); });
    }
    ~TSmtpFalso()
    {
        // Join comes before the socket and context are released, since the thread still uses both.
        m_parar = true;
        if (m_thread.joinable()) m_thread.join();
        ::close(m_escuta);
        SSL_CTX_free(m_ctx);
    }

    int Porta = 0;
    // Gravados (ler depois do envio).
    bool UsouTLS = false;
    QByteArray Autenticacao; // "\0usuario\0senha" decodificado
    QByteArray De;
    QStringList Para;
    QByteArray Dados;
    // Holds lines read by the main loop; a separate AUTH response and the DATA body are not added.
    QByteArrayList Comandos;

private:
    bool Legivel(int fd, int ms)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    void Escreve(const QByteArray& t)
    {
        if (m_ssl)
            SSL_write(m_ssl, t.constData(), int(t.size()));
        else
            ::send(m_fd, t.constData(), size_t(t.size()), 0);
    }
    // Uma linha sem o CRLF; false quando a conexão acabou.
    bool Linha(QByteArray& linha)
    {
        for (;;) {
            // One read may bring half a line or several, so the remainder stays in m_buffer for
            // the next call.
            const int fim = m_buffer.indexOf("\r\n");
            if (fim >= 0) {
                linha = m_buffer.left(fim);
                m_buffer.remove(0, fim + 2);
                return true;
            }
            // Bytes already decrypted inside OpenSSL are invisible to poll; without SSL_pending
            // this could wait five seconds and give up with data at hand.
            if ((!m_ssl || SSL_pending(m_ssl) == 0) && !Legivel(m_fd, 5000)) return false;
            char bloco[4096];
            const int n = m_ssl ? SSL_read(m_ssl, bloco, sizeof bloco) : int(::recv(m_fd, bloco, sizeof bloco, 0));
            if (n <= 0) return false;
            m_buffer.append(bloco, n);
        }
    }
    void Atende()
    {
        // Waits in 100 ms slices so that m_parar is noticed even if no client ever connects.
        while (!m_parar && !Legivel(m_escuta, 100)) {
        }
        if (m_parar) return;
        m_fd = ::accept(m_escuta, nullptr, nullptr);
        Escreve("220 falso ESMTP\r\n");
        QByteArray l;
        while (!m_parar && Linha(l)) {
            Comandos << l;
            const QByteArray cmd = l.left(4).toUpper();
            if (cmd == "EHLO") {
                Escreve(m_ssl ? "250-falso\r\n250 AUTH PLAIN\r\n" : "250-falso\r\n250 STARTTLS\r\n");
            } else if (l.toUpper() == "STARTTLS") {
                // Must precede setting m_ssl, because this reply still travels in plain text.
                Escreve("220 pronto\r\n");
                m_ssl = SSL_new(m_ctx);
                SSL_set_fd(m_ssl, m_fd);
                if (SSL_accept(m_ssl) != 1) break;
                UsouTLS = true;
                // Discards plain text received before the handshake, so it is not read as a
                // command sent under TLS.
                m_buffer.clear();
            } else if (cmd == "AUTH") {
                // "AUTH PLAIN abc" yields "abc"; a bare "AUTH PLAIN" yields empty, so the response
                // is requested with 334.
                QByteArray resp = l.split(' ').value(2).trimmed();
                if (resp.isEmpty()) {
                    Escreve("334 \r\n");
                    if (!Linha(resp)) break;
                }
                Autenticacao = QByteArray::fromBase64(resp);
                Escreve(m_recusar ? "535 5.7.8 Usuario ou senha recusados\r\n" : "235 2.7.0 ok\r\n");
            } else if (cmd == "MAIL") {
                // Skips the ten characters of "MAIL FROM:", keeping angle brackets and any
                // parameters.
                De = l.mid(10);
                Escreve("250 ok\r\n");
            } else if (cmd == "RCPT") {
                Para << QString::fromUtf8(l.mid(8).trimmed());
                Escreve("250 ok\r\n");
            } else if (cmd == "DATA") {
                Escreve("354 fim com .\r\n");
                QByteArray d;
                while (Linha(l) && l != ".") d += l + "\r\n";
                Dados = d;
                Escreve("250 aceita\r\n");
            } else if (cmd == "QUIT") {
                Escreve("221 tchau\r\n");
                break;
            } else {
                Escreve("502 nao\r\n");
            }
        }
        if (m_ssl) {
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        ::close(m_fd);
    }

    bool m_recusar;
    SSL_CTX* m_ctx = nullptr;
    SSL* m_ssl = nullptr;
    int m_escuta = -1;
    int m_fd = -1;
    QByteArray m_buffer;
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
};
