// Escritor da NF-e: impostos do item além do ICMS, imposto devolvido, crédito presumido e observações do item.
#include "fiscal/nfe/pcnNFeW.h"

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetImpostoDevol(int)
{
    return nullptr;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetObsItem(int)
{
    return nullptr;
}

TListaElementos TNFeXmlWriter::GerarDetProdgCred(int)
{
    return {};
}
