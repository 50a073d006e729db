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

// Grava no Config.ini desta estação a senha do banco digitada por quem está
// na máquina (selada com a chave da instalação, como toda senha do banco);
// vale a partir da próxima partida. Levanta EQuor na falha.
void GravaSenhaBancoDigitada(const QString& claro);
