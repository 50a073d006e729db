#pragma once
// Objetos de serviço do programa e as fábricas Novo<Classe>.
//
// Tools, Config e Dox são criados nessa ordem pela janela principal (ou pela
// montagem de um teste) antes de qualquer uso e liberados na mesma ordem no fim.
// Cada fábrica devolve sempre um objeto novo, nunca compartilhado.
#include "app/QuorConfig.h"
#include "app/QuorTools.h"
#include "fiscal/bridge/QuorDox.h"

#include <memory>

extern std::shared_ptr<IQuor> Tools;
extern std::shared_ptr<IConfig> Config;
extern std::shared_ptr<IDoxTools> Dox;

void IniciaQuor();
void IniciaConfig();
void IniciaDox();
// Solta Tools, Config e Dox, nessa ordem.
void FinalizaQuorCore();

// Fábrica genérica usada pelas Novo<Classe>: cria uma instância nova da classe
// e a guarda na variável da interface, soltando o que ela tinha antes.
template <class Interface, class Classe>
inline void NovoObjeto(std::shared_ptr<Interface>& variavel)
{
    variavel.reset();
    variavel = std::make_shared<Classe>();
}
