#include "app/QuorSinais.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Pipe do tratador para o laço de eventos (um só por processo).
int g_pipe[2] = {-1, -1};
// Pedido já recebido pelo tratador; tratadores postos por algum objeto.
std::atomic<bool> g_pedido{false};
std::atomic<bool> g_instalados{false};
// Fim do processo em andamento: os tratadores não saem mais.
std::atomic<bool> g_ateOFim{false};
static_assert(std::atomic<bool>::is_always_lock_free, "o tratador de sinal só usa atômicos sem trava");

// Pedidos de encerramento: fim da sessão ou desligamento (TERM), Ctrl+C
// (INT) e o terminal ou a sessão que fechou (HUP).
constexpr int SinaisEncerramento[] = {SIGTERM, SIGINT, SIGHUP};

void PoeTratadores();

extern "C" void AnotaSinal(int sinal)
{
    const int erro = errno;
    g_pedido.store(true);
    const unsigned char byte = static_cast<unsigned char>(sinal);
    if (g_pipe[1] >= 0) {
        // Pipe cheio: já há pedido esperando; nada se perde.
        [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    }
    errno = erro;
}

void PoeTratadores()
{
    struct sigaction acao {};
    acao.sa_handler = AnotaSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    for (int s : SinaisEncerramento) ::sigaction(s, &acao, nullptr);
}

} // namespace

TSinaisEncerramento::TSinaisEncerramento(QObject* pai) : QObject(pai)
{
    if (g_pipe[0] < 0) {
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            g_pipe[0] = g_pipe[1] = -1;
            return;
        }
    }
    m_aviso = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_aviso, &QSocketNotifier::activated, this, [this] { Le(); });
}

TSinaisEncerramento::~TSinaisEncerramento()
{
    // No fim do processo os tratadores ficam: um pedido que chega enquanto ele
    // termina não o derruba nem começa outro fim.
    if (g_ateOFim.load()) return;
    // Depois deste objeto um novo pedido volta ao comportamento padrão (sair).
    struct sigaction padrao {};
    padrao.sa_handler = SIG_DFL;
    sigemptyset(&padrao.sa_mask);
    for (int s : SinaisEncerramento) {
        struct sigaction atual {};
        if (::sigaction(s, nullptr, &atual) == 0 && atual.sa_handler == AnotaSinal) ::sigaction(s, &padrao, nullptr);
    }
    g_instalados.store(false);
    g_pedido.store(false);
}

void TSinaisEncerramento::Instala()
{
    if (g_pipe[1] < 0) return;
    PoeTratadores();
    g_instalados.store(true);
}

bool TSinaisEncerramento::PedidoRecebido()
{
    return g_pedido.load();
}

const std::atomic<bool>* TSinaisEncerramento::Pedido()
{
    return &g_pedido;
}

void TSinaisEncerramento::Reinstala()
{
    if (g_instalados.load() && g_pipe[1] >= 0) PoeTratadores();
}

void TSinaisEncerramento::MantemAteOFimDoProcesso()
{
    if (!g_instalados.load() || g_pipe[1] < 0) return;
    g_ateOFim.store(true);
    PoeTratadores();
}

void TSinaisEncerramento::Le()
{
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1) {
        ++m_pedidos;
        emit Encerrar(int(byte));
    }
}

void TSinaisEncerramento::PrazoFinal(int ms)
{
    static std::atomic<bool> iniciado{false};
    if (iniciado.exchange(true)) return;
    std::thread([ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ::_exit(3);
    }).detach();
}
