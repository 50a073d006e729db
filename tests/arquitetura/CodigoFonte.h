#pragma once
// Leitura do código do programa para as conferências da arquitetura.
#include <QString>
#include <QStringList>

// O código sem comentários, sem literais de texto e de caractere (também os
// crus, R"(...)") e sem as linhas de #include, que a conferência das
// inclusões já vê. Sobra o que o compilador lê como nomes, nas mesmas linhas.
QString SoCodigo(const QString& conteudo);

// Os arquivos do programa, pelo manifesto que a montagem escreveu (vazio
// quando ele não existe).
QStringList ArquivosDoPrograma();
