/*
 * Keeps one process-wide map from screen id to factory, where registration overwrites and lookup
 * returns a pointer into it.
 */
#include "widgets/QuorFabricaTelas.h"

#include <map>

namespace {

std::map<TTelaId, TFabricaTela>& FabricasRegistradas()
{
    // Built on first use, so registering during static initialisation also works.
    static std::map<TTelaId, TFabricaTela> fabricas;
    return fabricas;
}

} // namespace

void RegistraFabricaTela(TTelaId tela, TCriaTela cria, TAjustaTela ajusta)
{
    FabricasRegistradas()[tela] = TFabricaTela{std::move(cria), std::move(ajusta)};
}

const TFabricaTela* FabricaRegistrada(TTelaId tela)
{
    const auto& fabricas = FabricasRegistradas();
    const auto it = fabricas.find(tela);
    return it == fabricas.end() ? nullptr : &it->second;
}
