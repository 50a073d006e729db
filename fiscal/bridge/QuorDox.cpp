#include "fiscal/bridge/QuorDox.h"

#include "app/QuorCore.h"

void IniciaDox()
{
    Dox.reset();
    Dox = std::make_shared<TDoxTools>();
}
