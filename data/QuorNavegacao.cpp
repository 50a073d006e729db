/*
 * Holds the registered navigation pointer in an atomic, without owning it, so a reader on another
 * thread gets either null or a whole pointer.
 */
#include "data/QuorNavegacao.h"

#include <atomic>

namespace {

std::atomic<INavegacao*> g_navegacao{nullptr};

} // namespace

INavegacao* Navegacao()
{
    return g_navegacao.load();
}

void DefineNavegacao(INavegacao* navegacao)
{
    g_navegacao.store(navegacao);
}
