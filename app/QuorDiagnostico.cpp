#include "app/QuorTools.h"
#include "app/QuorProgresso.h"

// Provisório: implementação a completar.

bool TQuor::DiagnosticoConexao(QStringList& /*relatorio*/)
{
    return false;
}
