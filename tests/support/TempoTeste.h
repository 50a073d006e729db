#pragma once

// Multiplicador dos prazos dos testes que medem tempo de rede. Na montagem
// com sanitizador o código instrumentado faz cada aperto de mão TLS levar
// várias vezes mais; os prazos crescem na mesma proporção, e o que o teste
// confere (quem esgota o tempo, e em que ordem) segue igual.
constexpr int FatorTempoTeste()
{
#if defined(__SANITIZE_ADDRESS__)
    return 4;
#else
    return 1;
#endif
}
