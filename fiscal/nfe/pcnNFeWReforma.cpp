// Escritor da NF-e: reforma tributária: IBS/CBS e IS do item, documentos referenciados, compras governamentais, pagamento antecipado e os totais.
#include "fiscal/nfe/pcnNFeW.h"

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDFeReferenciado(int)
{
    return nullptr;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerargCompraGov(const TgCompraGov&)
{
    return nullptr;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerargPagAntecipado(const TgPagAntecipado&)
{
    return nullptr;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarISTot(const TISTot&)
{
    return nullptr;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarIBSCBSTot(const TIBSCBSTot&)
{
    return nullptr;
}
