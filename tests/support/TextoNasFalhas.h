#pragma once
// O GoogleTest mostra QString como texto entre aspas nas mensagens de falha
// (sem isto, mostraria caractere por caractere).
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
