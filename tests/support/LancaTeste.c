/*
 * Lançador dos testes no ctest: "balvex_lanca_teste <executável> <args...>".
 *
 * O ctest roda cada teste num processo novo, e um executável de teste que
 * carrega o Qt, o Firebird, o libcurl e o resto (umas 85 bibliotecas) gasta
 * mais para carregar e religar as bibliotecas do que a maioria dos testes
 * gasta para rodar. Com BALVEX_TESTE_MATRIZ no ambiente, o lançador pede o
 * teste a uma matriz: um processo do mesmo executável, já carregado, que só
 * espera pedidos e cria cada teste com fork() (ver tests/support/MatrizTestes.h).
 * O teste recebe a entrada e as saídas do lançador, a pasta e o ambiente dele,
 * e o lançador termina como o teste terminou (código de saída ou sinal).
 *
 * A matriz serve um executável (caminho, inode, tamanho e data), um ambiente e
 * um usuário: montado de novo ou com outro ambiente, é outra matriz. Sem matriz
 * que atenda (a primeira não subiu, recusou, caiu antes de criar o teste), o
 * lançador roda o executável ele mesmo, como o ctest rodaria. A lista dos
 * testes (--gtest_list_tests) vai sempre direto.
 *
 * Se o lançador morre (o limite de tempo do ctest o mata), a matriz vê a
 * conexão fechar e mata o teste com o grupo de processos dele.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

/* Espera pela primeira matriz subir: ela só carrega as bibliotecas e abre a
 * conexão, coisa de segundos mesmo numa máquina cheia; passado o limite, o
 * teste roda sem ela. */
#define ESPERA_MATRIZ_MS 15000
#define PASSO_MS 10

static volatile pid_t g_teste = 0;

static void Repassa(int sinal)
{
    if (g_teste > 0) kill(g_teste, sinal);
}

static void RodaDireto(char** args)
{
    execv(args[0], args);
    fprintf(stderr, "balvex_lanca_teste: não foi possível rodar %s: %s\n", args[0], strerror(errno));
    _exit(127);
}

static uint64_t Mistura(uint64_t h, const void* dados, size_t n)
{
    const unsigned char* p = (const unsigned char*)dados;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h;
}

static uint64_t MisturaTexto(uint64_t h, const char* s)
{
    return Mistura(h, s, strlen(s) + 1);
}

/* Nome (abstrato) da matriz deste executável, ambiente e usuário. */
static int NomeDaMatriz(const char* exe, char* nome, size_t tamanho)
{
    struct stat st;
    char real[PATH_MAX], ns[128] = "";
    if (!realpath(exe, real) || stat(real, &st) != 0) return 0;
    const ssize_t n = readlink("/proc/self/ns/mnt", ns, sizeof ns - 1);
    if (n > 0) ns[n] = '\0';
    uint64_t h = 14695981039346656037ULL;
    h = MisturaTexto(h, real);
    h = MisturaTexto(h, ns);
    h = Mistura(h, &st.st_dev, sizeof st.st_dev);
    h = Mistura(h, &st.st_ino, sizeof st.st_ino);
    h = Mistura(h, &st.st_size, sizeof st.st_size);
    h = Mistura(h, &st.st_mtim, sizeof st.st_mtim);
    for (char** e = environ; *e; ++e) h = MisturaTexto(h, *e);
    snprintf(nome, tamanho, "balvex-matriz-%u-%016llx", (unsigned)getuid(), (unsigned long long)h);
    return 1;
}

/* A matriz é um processo deste usuário: um nome abstrato qualquer processo
 * da máquina pode tomar (depois que a matriz sai por ociosidade), e quem o
 * tomasse receberia as saídas e o ambiente do lançador e diria o resultado
 * do teste. Quem está do outro lado precisa ser do mesmo usuário e um
 * processo visível daqui (pid acima de 1). */
static int PeerConfiavel(int s)
{
    struct ucred peer;
    socklen_t tamanho = sizeof peer;
    memset(&peer, 0, sizeof peer);
    if (getsockopt(s, SOL_SOCKET, SO_PEERCRED, &peer, &tamanho) != 0 || tamanho != sizeof peer) return 0;
    if (peer.uid != getuid()) {
        fprintf(stderr, "balvex_lanca_teste: a matriz %d é do usuário %u, não deste (%u); o teste roda sem ela\n",
                (int)peer.pid, (unsigned)peer.uid, (unsigned)getuid());
        return 0;
    }
    if (peer.pid <= 1) {
        fprintf(stderr, "balvex_lanca_teste: a matriz não tem um processo visível (pid %d); o teste roda sem ela\n",
                (int)peer.pid);
        return 0;
    }
    return 1;
}

static int Conecta(const char* nome)
{
    struct sockaddr_un end;
    memset(&end, 0, sizeof end);
    end.sun_family = AF_UNIX;
    const size_t n = strlen(nome);
    if (n + 1 > sizeof end.sun_path) return -1;
    memcpy(end.sun_path + 1, nome, n); /* nome abstrato: sem arquivo */
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    if (connect(s, (struct sockaddr*)&end, (socklen_t)(offsetof(struct sockaddr_un, sun_path) + 1 + n)) != 0) {
        close(s);
        return -1;
    }
    if (!PeerConfiavel(s)) {
        close(s);
        return -2;
    }
    return s;
}

/* Sobe a matriz fora da árvore de processos do lançador (o ctest mata a árvore
 * do teste no limite de tempo) e sem as saídas dele (o ctest espera o fim de
 * quem as tem). */
static void IniciaMatriz(const char* exe, const char* nome)
{
    const pid_t a = fork();
    if (a < 0) return;
    if (a == 0) {
        setsid();
        if (fork() == 0) {
            const int nulo = open("/dev/null", O_RDWR);
            if (nulo >= 0) {
                dup2(nulo, 0);
                dup2(nulo, 1);
                dup2(nulo, 2);
                if (nulo > 2) close(nulo);
            }
            setenv("BALVEX_MATRIZ_SERVE", nome, 1);
            char* args[] = {(char*)exe, NULL};
            execv(exe, args);
        }
        _exit(0);
    }
    while (waitpid(a, NULL, 0) < 0 && errno == EINTR) {}
}

static int EscreveTudo(int s, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t k = send(s, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return 0;
        p += k;
        n -= (size_t)k;
    }
    return 1;
}

static int LeTudo(int s, void* destino, size_t n)
{
    char* p = (char*)destino;
    while (n > 0) {
        const ssize_t k = read(s, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return 0;
        p += k;
        n -= (size_t)k;
    }
    return 1;
}

/* Pedido: tamanho (uint32) com a entrada e as saídas anexas, depois textos
 * terminados em zero: pasta, umask, número de argumentos, argumentos, ambiente. */
static int EnviaPedido(int s, char** args, int nargs)
{
    char pasta[PATH_MAX];
    if (!getcwd(pasta, sizeof pasta)) return 0;
    const mode_t mascara = umask(0);
    umask(mascara);
    char textoMascara[16], textoArgs[16];
    snprintf(textoMascara, sizeof textoMascara, "%o", (unsigned)mascara);
    snprintf(textoArgs, sizeof textoArgs, "%d", nargs);

    size_t total = strlen(pasta) + 1 + strlen(textoMascara) + 1 + strlen(textoArgs) + 1;
    for (int i = 0; i < nargs; ++i) total += strlen(args[i]) + 1;
    for (char** e = environ; *e; ++e) total += strlen(*e) + 1;
    char* corpo = malloc(total);
    if (!corpo) return 0;
    char* p = corpo;
#define COPIA(s)                           \
    do {                                   \
        const size_t n_ = strlen(s) + 1;   \
        memcpy(p, (s), n_);                \
        p += n_;                           \
    } while (0)
    COPIA(pasta);
    COPIA(textoMascara);
    COPIA(textoArgs);
    for (int i = 0; i < nargs; ++i) COPIA(args[i]);
    for (char** e = environ; *e; ++e) COPIA(*e);
#undef COPIA

    uint32_t tamanho = (uint32_t)total;
    int fds[3] = {0, 1, 2};
    char controle[CMSG_SPACE(sizeof fds)];
    memset(controle, 0, sizeof controle);
    struct iovec iov = {&tamanho, sizeof tamanho};
    struct msghdr msg;
    memset(&msg, 0, sizeof msg);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = controle;
    msg.msg_controllen = sizeof controle;
    struct cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof fds);
    memcpy(CMSG_DATA(c), fds, sizeof fds);
    ssize_t k;
    do k = sendmsg(s, &msg, MSG_NOSIGNAL);
    while (k < 0 && errno == EINTR);
    const int ok = k == (ssize_t)sizeof tamanho && EscreveTudo(s, corpo, total);
    free(corpo);
    return ok;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "uso: balvex_lanca_teste <executável> [argumentos...]\n");
        return 125;
    }
    char** args = argv + 1;
    const int nargs = argc - 1;
    const char* ligada = getenv("BALVEX_TESTE_MATRIZ");
    if (!ligada || strcmp(ligada, "1") != 0) RodaDireto(args);
    for (int i = 1; i < nargs; ++i)
        if (strcmp(args[i], "--gtest_list_tests") == 0) RodaDireto(args);

    char nome[96];
    if (!NomeDaMatriz(args[0], nome, sizeof nome)) RodaDireto(args);
    if (nargs == 2 && strcmp(args[1], "--nome-da-matriz") == 0) {
        /* Para os testes do lançador: o nome que a matriz deste executável,
         * com este ambiente, teria. */
        printf("%s\n", nome);
        return 0;
    }
    int s = Conecta(nome);
    if (s == -1) {
        IniciaMatriz(args[0], nome);
        const struct timespec passo = {0, PASSO_MS * 1000000L};
        for (int esperado = 0; s == -1 && esperado < ESPERA_MATRIZ_MS; esperado += PASSO_MS) {
            nanosleep(&passo, NULL);
            s = Conecta(nome);
        }
    }
    if (s < 0) RodaDireto(args);

    /* Os sinais de quem manda parar (ctest, terminal) vão para o teste. */
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = Repassa;
    sigemptyset(&sa.sa_mask);
    const int repassados[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    for (size_t i = 0; i < sizeof repassados / sizeof repassados[0]; ++i) sigaction(repassados[i], &sa, NULL);

    int32_t teste = 0;
    /* O pid do teste recebe os sinais repassados: 0, 1 ou negativo seriam
     * um grupo ou todos os processos. */
    if (!EnviaPedido(s, args, nargs) || !LeTudo(s, &teste, sizeof teste) || teste <= 1) {
        /* Nada do teste rodou: roda aqui mesmo. */
        close(s);
        RodaDireto(args);
    }
    g_teste = teste;

    int32_t estado = 0;
    if (!LeTudo(s, &estado, sizeof estado)) {
        fprintf(stderr, "balvex_lanca_teste: a matriz caiu antes de o teste %d terminar\n", (int)teste);
        return 125;
    }
    if (WIFEXITED(estado)) return WEXITSTATUS(estado);
    if (WIFSIGNALED(estado)) {
        const int sinal = WTERMSIG(estado);
        signal(sinal, SIG_DFL);
        sigset_t conjunto;
        sigemptyset(&conjunto);
        sigaddset(&conjunto, sinal);
        sigprocmask(SIG_UNBLOCK, &conjunto, NULL);
        raise(sinal);
        return 128 + sinal;
    }
    return 125;
}
