/*
 * Builds an empty MDF-e whose protocol holder carries layout 3.00, the namespace and element
 * names.
 */
#include "fiscal/mdfe/DoxMDFe.Classes.h"

namespace mdfe {

TMDFe::TMDFe()
    : procMDFe(QStringLiteral("3.00"), QStringLiteral("xmlns=\"") + NAME_SPACE_MDFE + QLatin1Char('"'),
          QStringLiteral("mdfeProc"), QStringLiteral("MDFe"))
{
}

} // namespace mdfe
