#pragma once
// A senha do banco guardada que não se lê nesta instalação: a mensagem de
// TConfig termina com "Erro: " e a causa, que já diz o que fazer.
#include "data/QuorTypes.h"

#include <QString>

// A causa (com o que fazer) tirada da mensagem inteira: o que vem depois do
// último "Erro: "; sem ele, a mensagem toda.
inline QString CausaErroSenhaBanco(const QString& mensagem)
{
    const QString marca = QStringLiteral("Erro: ");
    const qsizetype i = mensagem.lastIndexOf(marca);
    return i < 0 ? mensagem : mensagem.mid(i + marca.size());
}
