// Escritor da NF-e: grupos de detalhe do produto: importação, exportação, rastreabilidade, veículos, medicamentos, armas e combustíveis.
#include "fiscal/nfe/pcnNFeW.h"

TListaElementos TNFeXmlWriter::GerarDetProdDI(int)
{
    return {};
}

TListaElementos TNFeXmlWriter::GerarDetProddetExport(int)
{
    return {};
}

TListaElementos TNFeXmlWriter::GerarDetProdRastro(int)
{
    return {};
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetProdVeicProd(int)
{
    return nullptr;
}

TListaElementos TNFeXmlWriter::GerarDetProdMed(int)
{
    return {};
}

TListaElementos TNFeXmlWriter::GerarDetProdArma(int)
{
    return {};
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetProdComb(int)
{
    return nullptr;
}
