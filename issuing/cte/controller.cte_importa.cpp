// Importação de XMLs de CT-e próprios pelo controlador de CT-e.
#include "issuing/cte/controller.cte.h"

bool TCTController::ImportaXML(int)
{
    return false;
}
