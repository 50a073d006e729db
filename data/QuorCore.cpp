#include "data/QuorCore.h"

std::shared_ptr<IQuor> Tools;
std::shared_ptr<IConfig> Config;
std::shared_ptr<IDoxTools> Dox;

void IniciaQuor()
{
    Tools.reset();
    Tools = std::make_shared<TQuor>();
}

void IniciaConfig()
{
    Config.reset();
    Config = std::make_shared<TConfig>();
}

void FinalizaQuorCore()
{
    Tools.reset();
    Config.reset();
    Dox.reset();
}
