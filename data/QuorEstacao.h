#pragma once
// Quem é esta estação: a identidade da instalação do programa neste
// computador, dona das notas que ela faz. O nome da máquina serve só para o
// texto mostrado ao usuário.
#include <QString>

// Identificador desta estação (o que fica gravado como dono de uma nota).
QString IdDaEstacao();
// Nome desta estação para as mensagens (o nome da máquina).
QString NomeDaEstacao();
