#pragma once
// Inscrição estadual: conferência dos dígitos verificadores pela regra
// publicada de cada uma das 27 UFs.
//
// A pontuação (".", "-", "/", espaços) é ignorada. "ISENTO" (maiúsculas ou
// minúsculas) é aceito para qualquer UF válida. Inscrição vazia é falha.
#include <QString>

// "" quando a inscrição é válida para a UF, senão a mensagem da falha.
QString ValidarIE(const QString& ie, const QString& uf);

inline bool IEEhValida(const QString& ie, const QString& uf) { return ValidarIE(ie, uf).isEmpty(); }

// Inscrição com a máscara da UF ("110042490114" em SP dá "110.042.490.114").
// "ISENTO", UF desconhecida ou número de dígitos que a UF não usa: o texto
// como veio (aparado).
QString FormatarIE(const QString& ie, const QString& uf);
