#pragma once
// Matriz dos testes: um processo do executável de teste já carregado (as
// bibliotecas ligadas, os testes registrados) que cria cada teste pedido pelo
// lançador do ctest (tests/support/LancaTeste.c) com fork(), sem carregar tudo
// de novo a cada teste.
//
// Chamada no começo do main, antes de qualquer outra coisa. Sem
// BALVEX_MATRIZ_SERVE no ambiente, não faz nada. Com ele, o processo vira a
// matriz: atende os pedidos e sai depois de um tempo sem nenhum; nunca volta.
// Quem volta é cada teste criado, já com a pasta, o ambiente, a entrada e as
// saídas do lançador, e com os argumentos dele em argc/argv; daí o main segue
// como num processo novo.
void AtendeComoMatriz(int& argc, char**& argv);
