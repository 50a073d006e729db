#pragma once
// A pasta do programa: onde ficam Config.ini, DB.fdb, data, report, Schemas,
// Erros.log e os demais arquivos ".\X". Por padrão é a pasta do executável;
// os testes a apontam para uma pasta temporária.
#include <QString>

// Pasta do programa, sem barra final.
QString PastaPrograma();
// Troca a pasta do programa (testes, ou a pasta de trabalho do executável).
void DefinePastaPrograma(const QString& pasta);
// Resolve um caminho no estilo ".\X\Y" ou "X/Y" relativo à pasta do programa;
// caminhos absolutos ("/x", "C:\x", "\\servidor\x") ficam como estão, só com
// as barras invertidas trocadas por "/" quando não são de outra máquina.
QString CaminhoPrograma(const QString& caminho);
// Troca "\" por "/".
QString NormalizaSeparadores(const QString& caminho);
