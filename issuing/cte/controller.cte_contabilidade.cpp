// Pacote mensal dos XMLs de CT-e para a contabilidade, pelo controlador de CT-e.
#include "issuing/cte/controller.cte.h"

bool TCTController::EnviaContabilidade(int, const QDate&, const QDate&)
{
    return false;
}

void TCTController::VerificaContabilidade() {}
