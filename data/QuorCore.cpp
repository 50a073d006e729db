#include "data/QuorCore.h"

#include "platform/SaidaImpressao.h"

std::shared_ptr<IQuor> Tools;
std::shared_ptr<IConfig> Config;
std::shared_ptr<IDoxTools> Dox;

void IniciaQuor()
{
    Tools.reset();
    Tools = std::make_shared<TQuor>();
    // A impressão sem impressora conta pelos diálogos onde ficou o PDF.
    SaidaImpressao::Aviso = [](const QString& titulo, const QString& texto) {
        if (Tools) Tools->Aviso(titulo, texto);
    };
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
