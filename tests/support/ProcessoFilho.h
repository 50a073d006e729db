#pragma once

#include <QProcessEnvironment>
#include <QString>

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
