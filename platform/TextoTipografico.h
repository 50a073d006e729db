#pragma once
// Os caracteres tipográficos que um editor de texto ou uma página trazem
// (aspas curvas, travessões, reticências, marca registrada, euro, espaços
// especiais) nas suas formas simples, para quem só aceita o texto comum: a
// impressora térmica e o texto dos documentos fiscais.
#include <QString>

// O texto com cada caractere tipográfico conhecido na forma simples ("“" vira
// "\"", "—" vira "-", "…" vira "...", "™" vira "TM", "€" vira "EUR"); a marca
// de ordem de bytes (U+FEFF) e os caracteres de largura zero saem. O resto
// fica como está.
QString TrocarTipograficos(const QString& texto);

// O caractere tem troca em TrocarTipograficos.
bool EhTipografico(char16_t c);
