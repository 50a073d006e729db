#pragma once
// Regras de texto dos registros da NF (cabeçalho, item e grupos de impostos).
//   Texto: LimpaTexto em maiúsculas, cortado no tamanho da coluna;
//   Email: LimpaTexto sem maiúsculas, até 60 caracteres, letras A-Z em minúsculas;
//   Digitos: só os dígitos (vazio quando não há), cortados no tamanho;
//   Doc: LimpaDoc (0-9 e A-Z), cortado no tamanho;
//   IEOuIsento: "ISENTO" fica "ISENTO"; o resto, só os dígitos (vazio quando não há).
#include <QString>

namespace NFTexto {

QString Texto(const QString& valor, int tamanho);
QString Email(const QString& valor);
QString Digitos(const QString& valor, int tamanho);
QString Doc(const QString& valor, int tamanho);
QString IEOuIsento(const QString& valor, int tamanho);

} // namespace NFTexto
