#pragma once
// Programas de fora que os testes chamam (gbak, isql-fb, xmllint, xmlsec1,
// pdftotext, python3, softhsm2-util...). scripts/install-deps.sh instala
// todos: a falta de um é falha do teste, com o pacote que o traz, e nunca um
// teste pulado.
#include <QString>
#include <gtest/gtest.h>

// Sucesso quando o programa está no PATH; senão a falha diz o que instalar.
// Uso: ASSERT_TRUE(TemFerramenta("gbak"));
::testing::AssertionResult TemFerramenta(const QString& programa);
