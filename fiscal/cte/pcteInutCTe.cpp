/*
 * Builds the XML request that voids a range of CT-e numbers, in one pass over the object's fields.
 * The CNPJ is normalised first, because the ID and the CNPJ element must both come from the same
 * value. The fields then go to the shared Gerador in document order, with each extra check next to
 * the field it concerns. An optional signature block is placed between the end of infInut and the
 * end of inutCTe.
 */
#include "fiscal/cte/pcteInutCTe.h"

#include "fiscal/cte/pcteConversaoCTe.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/DoxXmlBase.h"
#include "platform/DocumentosBR.h"

namespace cte {

namespace {

// Pads on the left and never cuts: Zeros(7, 3) gives 007, while Zeros(1234, 3) stays 1234 and
// makes the ID longer.
QString Zeros(int valor, int tamanho)
{
    return QString::number(valor).rightJustified(tamanho, QLatin1Char('0'));
}
} // namespace

bool TinutCTe::GerarXML()
{
    const QString cnpj = SomenteCaracteresCNPJCPF(CNPJ);
    // With a 14-character CNPJ the parts add up to 2+2+14+2+3+9+9 = 41 characters.
    ID = QStringLiteral("ID") + Zeros(cUF, 2) + cnpj + Zeros(modelo, 2) + Zeros(serie, 3) + Zeros(nCTIni, 9)
        + Zeros(nCTFin, 9);

    TGerador& g = Gerador;
    g.ArquivoFormatoXML.clear();
    // Emptied so that the result reflects this call alone when the object is reused.
    g.ListaDeAlertas.clear();
    g.Opcoes.QuebraLinha = QStringLiteral(";");

    g.GerarGrupo(QStringLiteral("inutCTe xmlns=\"") + NAME_SPACE_CTE + QStringLiteral("\" versao=\"")
        + CodificarEntidadesXml(Versao) + QLatin1Char('"'));
    g.GerarGrupo(QStringLiteral("infInut Id=\"") + CodificarEntidadesXml(ID) + QLatin1Char('"'));
    // An empty CNPJ leaves 27 characters and an 11-digit one leaves 38; both are reported here.
    if (ID.size() < 39)
        g.AdicionarAlerta(QStringLiteral("DP04"), QStringLiteral("ID"), QStringLiteral("ID de inutilização inválido"));

    g.GerarCampo(TTipoCampoPcn::tpTexto, QStringLiteral("DP05"), QStringLiteral("tpAmb"), 1, 1, 1,
        TipoAmbienteToStr(tpAmb), QStringLiteral("Identificação do Ambiente"));
    g.GerarCampo(TTipoCampoPcn::tpTexto, QStringLiteral("DP06"), QStringLiteral("xServ"), 10, 10, 1,
        QStringLiteral("INUTILIZAR"), QStringLiteral("Serviço Solicitado"));
    g.GerarCampo(TTipoCampoPcn::tpInteiro, QStringLiteral("DP07"), QStringLiteral("cUF"), 2, 2, 1, cUF,
        QStringLiteral("Código IBGE da UF"));
    if (!CodigoUFValido(cUF))
        g.AdicionarAlerta(QStringLiteral("DP07"), QStringLiteral("cUF"), ERR_MSG_INVALIDO,
            QStringLiteral("Código IBGE da UF"));
    // 2024 goes out as 24, and a value already given as 24 passes unchanged.
    g.GerarCampo(TTipoCampoPcn::tpInteiro, QStringLiteral("DP08"), QStringLiteral("ano"), 2, 2, 1,
        ano > 2000 ? ano - 2000 : ano, QStringLiteral("Ano"));
    g.GerarCampo(TTipoCampoPcn::tpTexto, QStringLiteral("DP09"), QStringLiteral("CNPJ"), 14, 14, 1, cnpj, DSC_CNPJ);
    if (!CNPJValido(cnpj))
        g.AdicionarAlerta(QStringLiteral("DP09"), QStringLiteral("CNPJ"), ERR_MSG_INVALIDO, DSC_CNPJ);
    g.GerarCampo(TTipoCampoPcn::tpInteiro, QStringLiteral("DP10"), QStringLiteral("mod"), 2, 2, 1, modelo,
        QStringLiteral("Modelo do Documento Fiscal"));
    g.GerarCampo(TTipoCampoPcn::tpInteiro, QStringLiteral("DP11"), QStringLiteral("serie"), 1, 3, 1, serie,
        QStringLiteral("Série do Documento Fiscal"));
    g.GerarCampo(TTipoCampoPcn::tpInteiro, QStringLiteral("DP12"), QStringLiteral("nCTIni"), 1, 9, 1, nCTIni,
        QStringLiteral("Numero inicial"));
    g.GerarCampo(TTipoCampoPcn::tpInteiro, QStringLiteral("DP13"), QStringLiteral("nCTFin"), 1, 9, 1, nCTFin,
        QStringLiteral("Numero final"));
    // Equal numbers are accepted, which voids a single number.
    if (nCTFin < nCTIni)
        g.AdicionarAlerta(QStringLiteral("DP13"), QStringLiteral("nCTFin"),
            QStringLiteral("O numero final não pode ser menor que o inicial"), QStringLiteral("Numero final"));
    g.GerarCampo(TTipoCampoPcn::tpTexto, QStringLiteral("CP14"), QStringLiteral("xJust"), 15, 255, 1, xJust,
        QStringLiteral("Justificativa"));
    g.GerarGrupo(QStringLiteral("/infInut"));

    if (!signature.DigestValue.isEmpty()) {
        // The signature has its own generator, so the indentation option is copied to make its
        // block match the text around it.
        signature.Gerador.Opcoes.IdentarXML = g.Opcoes.IdentarXML;
        signature.GerarXML();
        g.AdicionarTexto(signature.Gerador.ArquivoFormatoXML);
    }
    g.GerarGrupo(QStringLiteral("/inutCTe"));
    return g.ListaDeAlertas.isEmpty();
}

} // namespace cte
