#pragma once
// Objetos de serviço do programa e as fábricas Novo<Classe>.
//
// Tools, Config e Dox são criados nessa ordem pela janela principal (ou pela
// montagem de um teste) antes de qualquer uso e liberados na mesma ordem no fim.
// Cada fábrica devolve sempre um objeto novo, nunca compartilhado.
#include "data/QuorConfig.h"
#include "data/QuorTools.h"

#include <memory>

// A ponte fiscal fica acima do banco: quem usa Dox inclui "issuing/nfe/ponte.fiscal.h".
class IDoxTools;

extern std::shared_ptr<IQuor> Tools;
extern std::shared_ptr<IConfig> Config;
extern std::shared_ptr<IDoxTools> Dox;

void IniciaQuor();
void IniciaConfig();
// Cria a ponte fiscal (bridge/QuorDox.cpp).
void IniciaDox();
// Solta Tools, Config e Dox, nessa ordem.
void FinalizaQuorCore();

// Convenção das fábricas: cada classe T<Nome> com a sua interface I<Nome> tem
//     std::shared_ptr<I<Nome>> Novo<Nome>();
// que devolve sempre uma instância nova, nunca compartilhada; o último
// shared_ptr que sai de cena libera o objeto. Cada unidade que traz uma
// classe acrescenta aqui a sua fábrica.

// Instância nova da classe vista pela interface (corpo das Novo<Classe>).
template <class Interface, class Classe>
inline std::shared_ptr<Interface> NovaInstancia()
{
    return std::make_shared<Classe>();
}

// A mesma fábrica na forma de parâmetro de saída: solta o que a variável
// tinha antes e guarda nela uma instância nova.
template <class Interface, class Classe>
inline void NovoObjeto(std::shared_ptr<Interface>& variavel)
{
    variavel.reset();
    variavel = NovaInstancia<Interface, Classe>();
}
