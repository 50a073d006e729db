// Leitor da NF-e: grupo imposto do item e o grupo ICMS.
#include "fiscal/nfe/pcnNFeR.h"

void TNFeXmlReader::LerDetImposto(TDetCollectionItem&, const TDoxXmlNode*) {}
