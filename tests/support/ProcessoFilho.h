#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#ifdef __linux__
#include <csignal>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// Processo filho dos testes (estação, programa montado) que usa o Firebird:
// na montagem com sanitizador, a busca de vazamentos na saída para as threads
// do cliente/motor do Firebird e às vezes derruba o próprio rastreador do
// LeakSanitizer ("Tracer caught signal 11"), um erro da ferramenta e não do
// programa. O filho roda sem ela; o processo do teste, que executa o mesmo
// código, segue com a busca ligada. Fora do sanitizador, nada muda.
inline void FilhoSemBuscaDeVazamentos(QProcessEnvironment& env)
{
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan.isEmpty() ? QStringLiteral("detect_leaks=0") : asan + QStringLiteral(":detect_leaks=0"));
}

// O filho morre com o processo do teste: um teste derrubado (o prazo do
// ctest, uma falha que aborta, kill -9) não deixa o programa ou a estação
// rodando, com o banco aberto e as travas do Firebird presas. O aviso do
// sistema vem quando a linha de execução que criou o filho termina: só a
// principal, que vive até o fim do processo, o pede.
inline void MorreComOTeste(QProcess& processo)
{
#ifdef __linux__
    if (::syscall(SYS_gettid) != ::getpid()) return;
    const pid_t pai = ::getpid();
    processo.setChildProcessModifier([pai] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // O pai que saiu antes do pedido acima não avisa mais.
        if (::getppid() != pai) ::_exit(1);
    });
#else
    (void)processo;
#endif
}
