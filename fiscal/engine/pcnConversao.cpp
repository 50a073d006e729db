/*
 * Converts enum values to and from the codes written in documents, and to readable descriptions.
 * The code conversions pair a list of texts with a list of enum values and hand both to
 * ValorListaToStrPcn or StrToValorListaPcn, so the two lists must keep the same order and length.
 * The descriptions come from switches instead. The lists are local statics, built on first use and
 * shared by later calls.
 */
#include "fiscal/engine/pcnConversao.h"

namespace {

// Casts the positions 0 to n-1 to E, so it suits only enums numbered from zero without gaps. n
// must equal the length of the text list used beside it: Valores<TModal>(6) gives the values 0 to
// 5, which line up with "01" to "06".
template <typename E>
std::vector<E> Valores(size_t n)
{
    std::vector<E> v;
    for (size_t i = 0; i < n; ++i)
        v.push_back(E(i));
    return v;
}

// Entry i belongs to the enum value i, so value 0 pairs with "1" and value 8 with "9". Reordering
// the enum would shift the codes without a compile error.
const QStringList& TextosTipoEmissao()
{
    static const QStringList t{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    return t;
}
const QStringList& TextosTipoAmbiente()
{
    static const QStringList t{"1", "2"};
    return t;
}
const QStringList& TextosModal()
{
    static const QStringList t{"01", "02", "03", "04", "05", "06"};
    return t;
}
const QStringList& TextosEventos()
{
    static const QStringList t = [] {
        QStringList l;
        for (TDoxTipoEvento e : TodosTiposEvento())
            l << TipoEventoToStr(e);
        return l;
    }();
    return t;
}

} // namespace

QString TipoEmissaoToStrPcn(TDoxTipoEmissao valor)
{
    static const auto valores = Valores<TDoxTipoEmissao>(9);
    return ValorListaToStrPcn(valor, TextosTipoEmissao(), valores);
}

QString TipoAmbienteToStrPcn(TDoxTipoAmbiente valor)
{
    static const auto valores = Valores<TDoxTipoAmbiente>(2);
    return ValorListaToStrPcn(valor, TextosTipoAmbiente(), valores);
}

// Inverse of TipoAmbienteToStrPcn over the same pair of lists; ok is handed by reference to
// StrToValorListaPcn and is not set here.
TDoxTipoAmbiente StrToTipoAmbientePcn(bool& ok, const QString& texto)
{
    static const auto valores = Valores<TDoxTipoAmbiente>(2);
    return StrToValorListaPcn(ok, texto, TextosTipoAmbiente(), valores);
}

QString ModalToStrPcn(TModal valor)
{
    static const auto valores = Valores<TModal>(6);
    return ValorListaToStrPcn(valor, TextosModal(), valores);
}

TModal StrToModalPcn(bool& ok, const QString& texto)
{
    static const auto valores = Valores<TModal>(6);
    return StrToValorListaPcn(ok, texto, TextosModal(), valores);
}

QString TipoEventoToStrPcn(TDoxTipoEvento valor)
{
    return ValorListaToStrPcn(valor, TextosEventos(), TodosTiposEvento());
}

QString TipoEventoToNomePcn(TDoxTipoEvento valor)
{
    // A lista antiga dá o mesmo nome que TipoEventoToNome em todos os valores
    // que cobre; os que ela não cobre recebem também esse nome.
    return TipoEventoToNome(valor);
}

QString ModalToDescricao(TModal valor)
{
    // There is no default label, so compilers that check enum switches can warn when a new modal
    // lacks a case. A value outside the cases gets an empty string.
    switch (valor) {
    case TModal::mdRodoviario: return QStringLiteral("RODOVIÁRIO");
    case TModal::mdAereo: return QStringLiteral("AÉREO");
    case TModal::mdAquaviario: return QStringLiteral("AQUAVIÁRIO");
    case TModal::mdFerroviario: return QStringLiteral("FERROVIÁRIO");
    case TModal::mdDutoviario: return QStringLiteral("DUTOVIÁRIO");
    case TModal::mdMultimodal: return QStringLiteral("MULTIMODAL");
    }
    return QString();
}

QString UnidMedToDescricao(TUnidMed valor)
{
    switch (valor) {
    case TUnidMed::uM3: return QStringLiteral("M3");
    case TUnidMed::uKG: return QStringLiteral("KG");
    case TUnidMed::uTON: return QStringLiteral("TON");
    case TUnidMed::uUNIDADE: return QStringLiteral("UND");
    case TUnidMed::uLITROS: return QStringLiteral("LT");
    case TUnidMed::uMMBTU: return QStringLiteral("MMBTU");
    }
    // Unlike ModalToDescricao, a value outside the cases gets a visible text, so callers cannot
    // detect it by testing for empty.
    return QStringLiteral("NÃO DEFINIDO");
}

// The leading number does not identify the value: cst90, cstICMSOutraUF, cstICMSSN and cstPart90
// all start with 90, and 10, 41 and 60 are also shared. Do not map a description back to the enum
// by its first two digits.
QString CSTIcmsToDescricao(TCSTIcms valor)
{
    using enum TCSTIcms;
    switch (valor) {
    case cstVazio: return QStringLiteral("VAZIO");
    case cst00: return QStringLiteral("00 - TRIBUTAÇÃO NORMAL DO ICMS");
    case cst10: return QStringLiteral("10 - TRIBUTAÇÃO COM COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA");
    case cst20: return QStringLiteral("20 - TRIBUTAÇÃO COM REDUÇÃO DE BC DO ICMS");
    case cst30: return QStringLiteral("30 - TRIBUTAÇÃO ISENTA E COM COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA");
    case cst40: return QStringLiteral("40 - ICMS ISENÇÃO");
    case cst41: return QStringLiteral("41 - ICMS NÃO TRIBUTADO");
    case cst45: return QStringLiteral("45 - ICMS ISENTO, NÃO TRIBUTADO OU DIFERIDO");
    case cst50: return QStringLiteral("50 - ICMS SUSPENSÃO");
    case cst51: return QStringLiteral("51 - ICMS DIFERIDO");
    case cst60: return QStringLiteral("60 - ICMS COBRADO POR SUBSTITUIÇÃO TRIBUTÁRIA");
    case cst70: return QStringLiteral("70 - TRIBUTAÇÃO COM REDUÇÃO DE BC E COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA");
    case cst80: return QStringLiteral("80 - RESPONSABILIDADE DO RECOLHIMENTO DO ICMS ATRIBUÍDO AO TOMADOR OU 3° POR ST");
    case cst81: return QStringLiteral("81 - ICMS DEVIDO À OUTRA UF");
    case cst90: return QStringLiteral("90 - ICMS OUTROS");
    case cstICMSOutraUF: return QStringLiteral("90 - ICMS DEVIDO A UF DE ORIGEM DA PRESTACAO, QUANDO DIFERENTE DA UF DO EMITENTE");
    case cstICMSSN: return QStringLiteral("90 - SIMPLES NACIONAL");
    case cstPart10: return QStringLiteral("10 - TRIBUTADA E COM COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA - PARTILHA");
    case cstPart90: return QStringLiteral("90 - OUTROS - PARTILHA");
    case cstRep41: return QStringLiteral("41 - NÃO TRIBUTADO - REPASSE");
    case cstRep60: return QStringLiteral("60 - COBRADO ANTERIORMENTE POR SUBSTITUIÇÃO TRIBUTÁRIA - REPASSE");
    case cst02: return QStringLiteral("02 - Tributação monofásica própria sobre combustíveis");
    case cst15: return QStringLiteral("15 - Tributação monofásica própria e com responsabilidade pela retenção sobre combustíveis");
    case cst53: return QStringLiteral("53 - Tributação monofásica sobre combustíveis com recolhimento diferido");
    case cst61: return QStringLiteral("61 - Tributação monofásica sobre combustíveis cobrada anteriormente");
    // With this default, compilers usually stay silent about an enumerator that has no case; it
    // reaches the return below and shows its bare code.
    default: break;
    }
    // Valores sem descrição própria: o código escrito.
    return CSTIcmsToStr(valor);
}
