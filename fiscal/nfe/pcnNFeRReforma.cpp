// Leitor da NF-e: reforma tributária: IBS/CBS e IS do item, documentos referenciados, compras governamentais, pagamento antecipado e os totais.
#include "fiscal/nfe/pcnNFeR.h"

void TNFeXmlReader::LerDFeReferenciado(const TDoxXmlNode*, TDFeReferenciado&) {}
void TNFeXmlReader::LergCompraGov(const TDoxXmlNode*, TgCompraGov&) {}
void TNFeXmlReader::LergPagAntecipado(const TDoxXmlNode*, TgPagAntecipado&) {}
void TNFeXmlReader::LerISTot(const TDoxXmlNode*, TISTot&) {}
void TNFeXmlReader::LerIBSCBSTot(const TDoxXmlNode*, TIBSCBSTot&) {}
