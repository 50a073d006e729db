/*
 * Turns the calling process into a fork server on an abstract Unix socket. AtendeComoMatriz takes
 * the socket name from the environment and enters Atende, whose poll loop accepts connections, has
 * LePedido read the request, forks, and answers with the child's pid and later its wait status.
 * While serving, only a forked child returns to the caller, after AssumeOPedido has given it the
 * launcher's descriptors, directory, umask, environment and arguments; the parent leaves through
 * _exit. Two maps link connections and running tests in both directions, and the loop uses them to
 * deliver results, kill abandoned tests and decide when it is idle.
 */
#include "tests/support/MatrizTestes.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sem pedido por este tempo e sem teste rodando, a matriz sai.
constexpr int kOciosaPadraoMs = 20000;

// A stream socket may hand over fewer bytes than asked, hence the loop. End of stream, an error or
// the receive timeout set in Atende gives false, possibly with destino partly filled.
bool LeTudo(int s, void* destino, size_t n)
{
    char* p = static_cast<char*>(destino);
    while (n > 0) {
        const ssize_t k = read(s, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

bool EscreveTudo(int s, const void* origem, size_t n)
{
    const char* p = static_cast<const char*>(origem);
    while (n > 0) {
        // Without MSG_NOSIGNAL, writing to a launcher that has gone would raise SIGPIPE and could
        // end the matrix; here it is just a false return.
        const ssize_t k = send(s, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

// Só com uma linha de execução o fork() leva um processo inteiro.
bool SoUmaLinhaDeExecucao()
{
    DIR* d = opendir("/proc/self/task");
    // Not being able to count the threads is treated as having several, so requests are refused.
    if (!d) return false;
    int n = 0;
    while (const dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n == 1;
}

// There is no destructor: whoever holds a request must call FechaFds on every path, refusals
// included. A descriptor of -1 means none is held.
struct TPedido {
    int Fds[3] = {-1, -1, -1};
    std::string Pasta;
    mode_t Mascara = 022;
    std::vector<std::string> Args;
    std::vector<std::string> Ambiente;

    void FechaFds()
    {
        for (int& fd : Fds)
            if (fd >= 0) {
                close(fd);
                fd = -1;
            }
    }
};

// Lê o pedido do lançador (ver LancaTeste.c).
bool LePedido(int c, TPedido& pedido)
{
    uint32_t tamanho = 0;
    char controle[CMSG_SPACE(sizeof pedido.Fds)] = {};
    iovec iov{&tamanho, sizeof tamanho};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = controle;
    msg.msg_controllen = sizeof controle;
    ssize_t k;
    // The descriptors travel with the length field, so this read must supply the control buffer; a
    // plain read would lose them.
    do k = recvmsg(c, &msg, MSG_CMSG_CLOEXEC);
    while (k < 0 && errno == EINTR);
    // Descriptors are stored before the checks below, so a refused request still lets the caller
    // close them.
    for (cmsghdr* h = CMSG_FIRSTHDR(&msg); h; h = CMSG_NXTHDR(&msg, h))
        if (h->cmsg_level == SOL_SOCKET && h->cmsg_type == SCM_RIGHTS && h->cmsg_len == CMSG_LEN(sizeof pedido.Fds))
            std::memcpy(pedido.Fds, CMSG_DATA(h), sizeof pedido.Fds);
    // The size is checked before allocating: zero or more than 64 MiB (67108864 bytes) is refused.
    if (k != ssize_t(sizeof tamanho) || pedido.Fds[2] < 0 || tamanho == 0 || tamanho > (64u << 20)) return false;
    std::string corpo(tamanho, '\0');
    // The final zero byte guarantees that each find below succeeds. Without it, fim would be npos,
    // fim + 1 would wrap to 0 and the loop would start over forever.
    if (!LeTudo(c, corpo.data(), tamanho) || corpo.back() != '\0') return false;

    std::vector<std::string> textos;
    for (size_t i = 0; i < corpo.size();) {
        const size_t fim = corpo.find('\0', i);
        textos.emplace_back(corpo, i, fim - i);
        i = fim + 1;
    }
    if (textos.size() < 4) return false;
    pedido.Pasta = textos[0];
    pedido.Mascara = mode_t(std::strtoul(textos[1].c_str(), nullptr, 8));
    const long nargs = std::strtol(textos[2].c_str(), nullptr, 10);
    // With six texts and a count of 2, texts 3 and 4 are the arguments and text 5 is the
    // environment; a count above 3 would run past the end.
    if (nargs < 1 || size_t(nargs) > textos.size() - 3) return false;
    pedido.Args.assign(textos.begin() + 3, textos.begin() + 3 + nargs);
    pedido.Ambiente.assign(textos.begin() + 3 + nargs, textos.end());
    return true;
}

// No teste recém-criado: o que era do lançador passa a ser do processo.
void AssumeOPedido(TPedido& pedido, int& argc, char**& argv)
{
    // dup2 copies do not inherit close-on-exec, so 0, 1 and 2 stay open in programs the test
    // executes.
    for (int i = 0; i < 3; ++i) dup2(pedido.Fds[i], i);
    pedido.FechaFds();
    if (chdir(pedido.Pasta.c_str()) != 0) _exit(126);
    umask(pedido.Mascara);
    clearenv();
    // putenv guarda o ponteiro: os textos ficam até o fim do processo.
    for (const std::string& e : pedido.Ambiente) putenv(strdup(e.c_str()));
    // The extra zeroed slot is the null pointer that ends argv.
    char** novos = static_cast<char**>(std::calloc(pedido.Args.size() + 1, sizeof(char*)));
    for (size_t i = 0; i < pedido.Args.size(); ++i) novos[i] = strdup(pedido.Args[i].c_str());
    argc = int(pedido.Args.size());
    argv = novos;
}

void Atende(const std::string& nome, int& argc, char**& argv)
{
    const char* textoOciosa = std::getenv("BALVEX_MATRIZ_OCIOSA_MS");
    const int ociosaMs = textoOciosa && std::atoi(textoOciosa) > 0 ? std::atoi(textoOciosa) : kOciosaPadraoMs;
    // Com outra linha de execução criada ao carregar, o fork() não serve: a
    // matriz responde que não atende, e cada lançador roda o teste ele mesmo.
    const bool atende = SoUmaLinhaDeExecucao();

    const int escuta = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un end{};
    end.sun_family = AF_UNIX;
    if (escuta < 0 || nome.size() + 1 > sizeof end.sun_path) _exit(0);
    std::memcpy(end.sun_path + 1, nome.data(), nome.size());
    // Outra matriz com o mesmo nome já atende: esta sai.
    if (bind(escuta, reinterpret_cast<sockaddr*>(&end), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + nome.size())) != 0 ||
        listen(escuta, 128) != 0)
        _exit(0);

    sigset_t filhos;
    sigemptyset(&filhos);
    sigaddset(&filhos, SIGCHLD);
    sigset_t anteriores;
    // signalfd only receives blocked signals, so SIGCHLD is blocked before the first fork; the old
    // mask is kept for the children.
    sigprocmask(SIG_BLOCK, &filhos, &anteriores);
    const int fimDeFilho = signalfd(-1, &filhos, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fimDeFilho < 0) _exit(0);

    std::map<int, pid_t> testeDaConexao; // conexão -> teste
    std::map<pid_t, int> conexaoDoTeste; // teste -> conexão (-1: lançador já foi)
    for (;;) {
        std::vector<pollfd> vigiados{{escuta, POLLIN, 0}, {fimDeFilho, POLLIN, 0}};
        for (const auto& par : testeDaConexao) vigiados.push_back({par.first, POLLIN, 0});
        // The idle limit counts only when no test is left to reap; otherwise the wait has no end.
        const int pronto = poll(vigiados.data(), nfds_t(vigiados.size()), conexaoDoTeste.empty() ? ociosaMs : -1);
        if (pronto < 0 && errno != EINTR) _exit(0);
        if (pronto == 0 && conexaoDoTeste.empty()) _exit(0);

        if (vigiados[1].revents) {
            signalfd_siginfo info;
            while (read(fimDeFilho, &info, sizeof info) > 0) {}
            int estado = 0;
            pid_t teste;
            // Several SIGCHLD may merge into one, so the signals are just drained and waitpid
            // collects every child that has finished.
            while ((teste = waitpid(-1, &estado, WNOHANG)) > 0) {
                const auto it = conexaoDoTeste.find(teste);
                if (it == conexaoDoTeste.end()) continue;
                if (it->second >= 0) {
                    // The raw wait status is sent and the launcher decodes it: exit code 1 travels
                    // as 256, death by SIGKILL as 9.
                    const int32_t enviado = estado;
                    EscreveTudo(it->second, &enviado, sizeof enviado);
                    testeDaConexao.erase(it->second);
                    close(it->second);
                }
                conexaoDoTeste.erase(it);
            }
        }
        // Lançador que se foi antes do fim do teste (morto pelo limite de
        // tempo, por exemplo): o teste e os processos dele saem também.
        for (size_t i = 2; i < vigiados.size(); ++i) {
            if (!vigiados[i].revents) continue;
            const auto it = testeDaConexao.find(vigiados[i].fd);
            // The reaping above may have closed this connection already in the same round.
            if (it == testeDaConexao.end()) continue;
            char lixo[64];
            const ssize_t lido = recv(it->first, lixo, sizeof lixo, MSG_DONTWAIT);
            if (lido > 0 || (lido < 0 && (errno == EAGAIN || errno == EINTR))) continue;
            // The group may not exist yet if the child has not reached setpgid, so the pid is also
            // killed directly.
            kill(-it->second, SIGKILL);
            kill(it->second, SIGKILL);
            // The entry stays until waitpid reaps the test, which also holds off the idle exit.
            conexaoDoTeste[it->second] = -1;
            close(it->first);
            testeDaConexao.erase(it);
        }
        if (!(vigiados[0].revents & POLLIN)) continue;

        const int c = accept4(escuta, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        // Só o mesmo usuário pede testes à matriz.
        ucred quem{};
        socklen_t tam = sizeof quem;
        if (getsockopt(c, SOL_SOCKET, SO_PEERCRED, &quem, &tam) != 0 || quem.uid != getuid()) {
            close(c);
            continue;
        }
        // Um lançador que trava no meio do pedido não prende a matriz.
        const timeval limite{5, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
        TPedido pedido;
        int32_t resposta = -1;
        if (!atende || !LePedido(c, pedido)) {
            pedido.FechaFds();
            // A reply of -1 makes the launcher run the test itself.
            EscreveTudo(c, &resposta, sizeof resposta);
            close(c);
            continue;
        }
        const pid_t teste = fork();
        if (teste == 0) {
            // An inherited listening socket would keep the name taken after the matrix exits, and
            // inherited connections would hide its death from other launchers.
            close(escuta);
            close(fimDeFilho);
            close(c);
            for (const auto& par : testeDaConexao) close(par.first);
            signal(SIGCHLD, SIG_DFL);
            sigprocmask(SIG_SETMASK, &anteriores, nullptr);
            // Grupo próprio: sai inteiro se o lançador morrer.
            setpgid(0, 0);
            AssumeOPedido(pedido, argc, argv);
            return;
        }
        // The parent drops its copies, or the launcher's outputs would stay open after the test
        // ends.
        pedido.FechaFds();
        resposta = teste > 0 ? teste : -1;
        if (!EscreveTudo(c, &resposta, sizeof resposta) && teste > 0) {
            kill(teste, SIGKILL);
            conexaoDoTeste[teste] = -1;
            close(c);
            continue;
        }
        if (teste < 0) {
            close(c);
            continue;
        }
        testeDaConexao[c] = teste;
        conexaoDoTeste[teste] = c;
    }
}

} // namespace

void AtendeComoMatriz(int& argc, char**& argv)
{
    const char* nome = std::getenv("BALVEX_MATRIZ_SERVE");
    if (!nome || !*nome) return;
    // Copied first, because the pointer from getenv may not survive unsetenv.
    const std::string copia = nome;
    unsetenv("BALVEX_MATRIZ_SERVE");
    // Só o teste criado volta daqui; a matriz sai lá dentro.
    Atende(copia, argc, argv);
}
