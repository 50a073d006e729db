#pragma once
// Uma porta local que aceita a conexão e nunca responde: o serviço fora do
// ar do jeito que mais prende quem espera (a rede que some no meio).
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class TPortaMuda {
public:
    TPortaMuda()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        endereco.sin_port = 0;
        socklen_t tamanho = sizeof(endereco);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&endereco), sizeof(endereco)) != 0 ||
            ::listen(m_socket, 16) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
            return;
        m_porta = ntohs(endereco.sin_port);
    }
    ~TPortaMuda()
    {
        if (m_socket >= 0) ::close(m_socket);
    }
    TPortaMuda(const TPortaMuda&) = delete;
    TPortaMuda& operator=(const TPortaMuda&) = delete;

    bool Ok() const { return m_porta > 0; }
    QString Url() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_porta); }

private:
    int m_socket = -1;
    int m_porta = 0;
};
