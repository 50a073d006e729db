// Partida sem rede: a consulta de atualização desiste no prazo curto e diz
// que não há atualização, sem segurar a tela de carregamento.
#include "data/QuorCore.h"
#include "data/QuorApi.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/ServidorFalso.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace partida_sem_rede_test {

namespace {

// Porta que aceita a conexão (a fila do sistema) e nunca responde: o que um
// serviço inalcançável parece quando a rede some no meio do caminho.
struct TPortaMuda {
    TPortaMuda()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) return;
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        porta = ntohs(a.sin_port);
    }
    ~TPortaMuda()
    {
        if (fd >= 0) ::close(fd);
    }
    int fd = -1;
    int porta = 0;
};

} // namespace

class PartidaSemRede : public TesteComDialogos {};

TEST_F(PartidaSemRede, ConsultaDeAtualizacaoDesisteNoPrazo)
{
    TPortaMuda muda;
    ASSERT_GT(muda.porta, 0);
    GravaConfigIni({{QStringLiteral("Api Endereco"), QStringLiteral("https://127.0.0.1:%1").arg(muda.porta)},
                    {QStringLiteral("Api CA"), TCertificadosServidor::Instancia().CA}});
    IniciaConfig();
    TQuorApi api;
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(api.ExisteAtualizacao());
    // O prazo é de segundos; sem ele a consulta ficaria presa por um minuto.
    EXPECT_LT(relogio.elapsed(), 30000);
    EXPECT_EQ(api.PrazoTotalMs, 0) << "o prazo curto vale só para a consulta";
    Config.reset();
}

}  // namespace partida_sem_rede_test
