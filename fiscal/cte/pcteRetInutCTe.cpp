/*
 * Reads the reply to a CT-e number voiding request, or the processed document with request and
 * reply, into TRetInutCTe by asking the reader for one group after another.
 */
#include "fiscal/cte/pcteRetInutCTe.h"

#include "fiscal/engine/pcnConversao.h"

namespace cte {

bool TRetInutCTe::LerXml()
{
    try {
        // With XmlRetorno empty, the text the caller put in Leitor.Arquivo is kept and read.
        if (!XmlRetorno.isEmpty()) Leitor.Arquivo = XmlRetorno;
        if (!Leitor.ExtrairGrupo(1, QStringLiteral("inutCTe")).isEmpty())
            Id = Leitor.LerAtributo(QStringLiteral("Id"), QStringLiteral("infInut"));

        // The reply group is preferred. When just infInut is found the fields are still read, but
        // versao keeps its earlier value.
        if (!Leitor.ExtrairGrupo(1, QStringLiteral("retInutCTe")).isEmpty())
            versao = Leitor.LerAtributo(QStringLiteral("versao"), QStringLiteral("retInutCTe"));
        else if (Leitor.ExtrairGrupo(1, QStringLiteral("infInut")).isEmpty())
            return false;

        auto texto = [this](const char* tag) { return Leitor.LerCampo(TTipoCampoPcn::tpTexto, QLatin1String(tag)).toString(); };
        auto inteiro = [this](const char* tag) { return Leitor.LerCampo(TTipoCampoPcn::tpInteiro, QLatin1String(tag)).toInt(); };

        bool ok = false;
        tpAmb = StrToTipoAmbientePcn(ok, texto("tpAmb"));
        verAplic = texto("verAplic");
        cStat = inteiro("cStat");
        xMotivo = texto("xMotivo");
        cUF = inteiro("cUF");
        if (cStat == 102) {
            ano = inteiro("ano");
            CNPJ = texto("CNPJ");
            mod = inteiro("mod");
            serie = inteiro("serie");
            nCTIni = inteiro("nCTIni");
            nCTFin = inteiro("nCTFin");
            dhRecbto = Leitor.LerCampo(TTipoCampoPcn::tpDataHora, QStringLiteral("dhRecbto")).toDateTime();
            nProt = texto("nProt");
        }
        // The justification is optional: a reply without infInut still counts as read.
        if (!Leitor.ExtrairGrupo(1, QStringLiteral("infInut")).isEmpty()) xJust = texto("xJust");
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace cte
