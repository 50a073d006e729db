#include "fiscal/nfe/pcnNFe.h"

// Os subgrupos e as listas são membros: os padrões ficam nas declarações
// (país 1058 "BRASIL" dos endereços, CRT 3, indEscala e indDeduzDeson sem
// valor, pagamento sem indicador e sem bandeira, guia sem tipo; o protocolo
// com textos vazios).
TNFe::TNFe() = default;
TNFe::~TNFe() = default;
