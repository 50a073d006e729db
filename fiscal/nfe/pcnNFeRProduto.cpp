// Leitor da NF-e: grupos de detalhe do produto: importação, exportação, rastreabilidade, veículos, medicamentos, armas e combustíveis.
#include "fiscal/nfe/pcnNFeR.h"

void TNFeXmlReader::LerDetProdDI(TProd&, const TDoxXmlNode*) {}
void TNFeXmlReader::LerDetProddetExport(TProd&, const TDoxXmlNode*) {}
void TNFeXmlReader::LerDetProdRastro(TProd&, const TDoxXmlNode*) {}
void TNFeXmlReader::LerDetProdVeicProd(TProd&, const TDoxXmlNode*) {}
void TNFeXmlReader::LerDetProdMed(TProd&, const TDoxXmlNode*) {}
void TNFeXmlReader::LerDetProdArma(TProd&, const TDoxXmlNode*) {}
void TNFeXmlReader::LerDetProdComb(TProd&, const TDoxXmlNode*) {}
