#pragma once
// CNPJ (numérico e alfanumérico) e CPF: dígitos verificadores, validação e
// formatação. As rotinas de validação devolvem o texto da falha ("" = válido).
#include <QString>

// Só os caracteres que compõem um CNPJ/CPF: dígitos e letras A-Z (letras
// minúsculas passam para maiúsculas); pontuação, espaços e acentos saem.
QString SomenteCaracteresCNPJCPF(const QString& texto);
// Só os dígitos 0-9 do texto (os demais caracteres saem).
QString SomenteDigitos(const QString& texto);
// O texto tem algum caractere e todos são dígitos 0-9.
bool TemSoDigitos(const QString& texto);
// Só as letras A-Z e a-z e os dígitos 0-9 do texto, como estão (acentos,
// pontuação e espaços saem).
QString SomenteLetrasDigitos(const QString& texto);
// O texto tem algum caractere e todos são letras A-Z, a-z ou dígitos 0-9
// (serve de nome de arquivo: nada de "/", "\" ou "..").
bool TemSoLetrasDigitos(const QString& texto);

// Dígito verificador módulo 11 com pesos de 2 a pesoMaximo repetidos a partir
// da direita; cada caractere vale o seu código menos o de "0" (assim "A" = 17).
// O resto 0 ou 1 dá dígito 0. -1 quando há caractere que não seja dígito ou
// letra maiúscula, ou o texto é vazio.
int DigitoModulo11(const QString& texto, int pesoMaximo = 9);

// Os dois dígitos verificadores de um CNPJ a partir dos 12 primeiros
// caracteres (dígitos ou letras maiúsculas); "" se a base não serve.
QString DigitosVerificadoresCNPJ(const QString& base12);
// Os dois dígitos verificadores de um CPF a partir dos 9 primeiros dígitos.
QString DigitosVerificadoresCPF(const QString& base9);

// CNPJ com letras nas 12 primeiras posições (forma alfanumérica).
bool CNPJAlfanumerico(const QString& cnpj);

// Validações: "" quando o documento é válido, senão a mensagem da falha.
// A pontuação (".", "/", "-", espaços) é ignorada.
QString ValidarCNPJ(const QString& cnpj);
QString ValidarCPF(const QString& cpf);
// CPF quando tem até 11 caracteres, CNPJ nos demais casos.
QString ValidarCNPJouCPF(const QString& documento);

inline bool CNPJEhValido(const QString& cnpj) { return ValidarCNPJ(cnpj).isEmpty(); }
inline bool CPFEhValido(const QString& cpf) { return ValidarCPF(cpf).isEmpty(); }
inline bool CNPJouCPFEhValido(const QString& doc) { return ValidarCNPJouCPF(doc).isEmpty(); }

// "12.345.678/0001-95" e "123.456.789-09"; texto de tamanho errado volta só
// com os caracteres do documento, sem máscara.
QString FormatarCNPJ(const QString& cnpj);
QString FormatarCPF(const QString& cpf);
// CPF quando tem 11 caracteres, CNPJ quando tem 14.
QString FormatarCNPJouCPF(const QString& documento);

// CNPJ ou CPF válido: 14 caracteres (depois de SomenteCaracteresCNPJCPF) é
// CNPJ, outro tamanho é CPF; o texto vazio vale só com permiteVazio. Enquanto
// a ponte fiscal não oferece a sua conferência, telas e objetos usam esta.
bool ValidaCNPJCPF(const QString& documento, bool permiteVazio);
