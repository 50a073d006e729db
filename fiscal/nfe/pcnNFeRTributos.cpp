// Leitor da NF-e: impostos do item além do ICMS, imposto devolvido, crédito presumido e observações do item.
#include "fiscal/nfe/pcnNFeR.h"

void TNFeXmlReader::LerDetObsItem(TDetCollectionItem&, const TDoxXmlNode*) {}
