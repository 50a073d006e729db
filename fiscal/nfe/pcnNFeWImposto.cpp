// Escritor da NF-e: grupo imposto do item e o grupo ICMS.
#include "fiscal/nfe/pcnNFeW.h"

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetImposto(int)
{
    return nullptr;
}
