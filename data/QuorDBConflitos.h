#pragma once
// Pausas por conflito de bloqueio (TEsperaConflito::Pausa) e o tempo dormido
// nelas, neste processo, desde o começo: o que os programas de medida contam
// como tentativas repetidas.
#include <QtGlobal>

quint64 PausasPorConflito();
quint64 MsDormidosEmConflito();
