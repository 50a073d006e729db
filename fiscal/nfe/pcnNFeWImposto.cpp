// Escritor da NF-e: grupo imposto do item e o grupo ICMS.
//
// GerarDetImposto decide quais grupos de impostos o item leva e em que ordem;
// GerarDetImpostoICMS escolhe o grupo do ICMS pelo regime do emitente (CRT) e
// pela situação do item (CST ou CSOSN) e o preenche com a sequência de
// elementos de cada situação, conforme a versão do leiaute.
#include "fiscal/nfe/pcnNFeW.h"
#include "fiscal/nfe/pcnNFeWApoio.h"

#include <cmath>

namespace {

using namespace nfe_escrita;

// True when at least one value is above zero. Zero and negative amounts count as not filled in,
// which differs from the EhZero tests below, where a negative amount counts as filled in. The fold
// stops at the first positive value, and an empty argument list gives false.
template <typename... C>
bool AlgumPositivo(const C&... valores)
{
    return (Positivo(valores) || ...);
}

// Descrições dos elementos do ICMS (aparecem nos alertas).
namespace D {
// These QStrings are built once and handed to AddNode by reference, so writing many items does not
// build the text again per field. They label elements in the alerts and do not change element
// names.
const QString orig = QStringLiteral("Origem da mercadoria");
const QString CST = QStringLiteral("Código da situação tributária");
const QString CSOSN = QStringLiteral("Código de Situação da Operação – Simples Nacional");
const QString modBC = QStringLiteral("Modalidade de determinação da BC do ICMS");
const QString pRedBC = QStringLiteral("Percentual da Redução de BC");
const QString cBenefRBC = QStringLiteral("Código de Benefício Fiscal na UF aplicado ao item quando houver RBC.");
const QString vBC = QStringLiteral("Valor da BC do ICMS");
const QString pICMS = QStringLiteral("Alíquota do imposto");
// Shared by vICMS, vICMSOp and vICMSDif, so a change to this wording shows up in the alerts of
// these three elements.
const QString vICMS = QStringLiteral("Valor do ICMS");
const QString pDif = QStringLiteral("Percentual do diferimento");
const QString vBCFCP = QStringLiteral("Valor da Base de Cálculo do FCP");
const QString pFCP = QStringLiteral("Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
const QString vFCP = QStringLiteral("Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
const QString pFCPDif =
    QStringLiteral("Percentual do diferimento do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
const QString vFCPDif = QStringLiteral("Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP) diferido");
const QString vFCPEfet = QStringLiteral("Valor efetivo do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
const QString modBCST = QStringLiteral("Modalidade de determinação da BC do ICMS ST");
const QString pMVAST = QStringLiteral("Percentual da margem de valor Adicionado do ICMS ST");
const QString pRedBCST = QStringLiteral("Percentual da Redução de BC do ICMS ST");
const QString vBCST = QStringLiteral("Valor da BC do ICMS ST");
const QString pICMSST = QStringLiteral("Alíquota do imposto do ICMS ST");
const QString vICMSST = QStringLiteral("Valor do ICMS Substituição Tributaria");
const QString vBCFCPST = QStringLiteral("Valor da Base de Cálculo do FCP por Substituição Tributária");
const QString pFCPST = QStringLiteral("Percentual do FCP retido por Substituição Tributária");
const QString vFCPST = QStringLiteral("Valor do FCP retido por Substituição Tributária");
const QString pBCOp = QStringLiteral("Percentual da BC operação própria");
const QString UFST = QStringLiteral("UF para qual é devido o ICMS ST");
const QString vICMSDeson = QStringLiteral("Valor de ICMS de Desoneração");
const QString motDesICMS = QStringLiteral("Motivo da desoneração do ICMS");
const QString vICMSSTDeson = QStringLiteral("Valor do ICMS- ST desonerado");
const QString motDesICMSST = QStringLiteral("Motivo da desoneração do ICMS- ST");
const QString vBCSTRet = QStringLiteral("Valor da BC do ICMS ST Retido");
// ICMSST describes vBCSTRet with this text, while BlocoSTRetido uses D::vBCSTRet for the same tag.
const QString vBCSTRetST = QStringLiteral("BC do ICMS ST retido");
const QString pST = QStringLiteral("Alíquota suportada pelo Consumidor Final");
const QString vICMSSubstituto = QStringLiteral("Valor do ICMS Substituto");
const QString vICMSSTRet = QStringLiteral("Valor do ICMS Substituição Tributaria Retido");
const QString vBCFCPSTRet = QStringLiteral("Valor da Base de Cálculo do FCP por Substituição Tributária");
const QString pFCPSTRet = QStringLiteral("Percentual do FCP retido anteriormente por Substituição Tributária");
const QString vFCPSTRet = QStringLiteral("Valor do FCP retido por Substituição Tributária");
const QString vBCSTDest = QStringLiteral("BC do ICMS ST da UF de destino");
const QString vICMSSTDest = QStringLiteral("Valor do ICMS Substituição Tributaria da UF de Destino");
const QString pRedBCEfet = QStringLiteral("Percentual de redução da base de cálculo efetiva");
const QString vBCEfet = QStringLiteral("Valor da base de cálculo efetiva");
const QString pICMSEfet = QStringLiteral("Alíquota do ICMS efetiva");
const QString vICMSEfet = QStringLiteral("Valor do ICMS efetivo");
const QString pCredSN = QStringLiteral("Alíquota aplicável de cálculo do crédito (Simples Nacional).");
const QString vCredICMSSN = QStringLiteral(
    "Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 (Simples Nacional)");
const QString qBCMono = QStringLiteral("Quantidade tributada");
const QString adRemICMS = QStringLiteral("Alíquota ad rem do imposto");
const QString vICMSMono = QStringLiteral("Valor do ICMS próprio");
const QString qBCMonoReten = QStringLiteral("Quantidade tributada sujeita a retenção");
const QString adRemICMSReten = QStringLiteral("Alíquota ad rem do imposto com retenção");
const QString vICMSMonoReten = QStringLiteral("Valor do ICMS com retenção");
const QString pRedAdRem = QStringLiteral("Percentual de redução do valor da alíquota adrem do ICMS");
const QString motRedAdRem = QStringLiteral("Motivo da redução do adrem");
const QString vICMSMonoOp = QStringLiteral("Valor do ICMS da operação");
const QString vICMSMonoDif = QStringLiteral("Valor do ICMS diferido");
const QString qBCMonoDif = QStringLiteral("Quantidade tributada diferida");
const QString adRemICMSDif = QStringLiteral("Alíquota ad rem do imposto diferido");
const QString qBCMonoRet = QStringLiteral("Quantidade tributada retida anteriormente");
const QString adRemICMSRet = QStringLiteral("Alíquota ad rem do imposto retido anteriormente");
const QString vICMSMonoRet = QStringLiteral("Valor do ICMS retido anteriormente");
} // namespace D

// A regra de uma opção "forçar geração" para o ambiente do documento.
bool RegraForcada(TForcarGeracaoTag opcao, TDoxTipoAmbiente tpAmb)
{
    // The switch has no default, so a compiler that checks enum switches can point out an option
    // added later. Example: fgtSomenteProducao gives true in taProducao and false in
    // taHomologacao; fgtNunca falls through to the final false.
    switch (opcao) {
    case TForcarGeracaoTag::fgtSempre: return true;
    case TForcarGeracaoTag::fgtSomenteProducao: return tpAmb == TDoxTipoAmbiente::taProducao;
    case TForcarGeracaoTag::fgtSomenteHomologacao: return tpAmb == TDoxTipoAmbiente::taHomologacao;
    case TForcarGeracaoTag::fgtNunca: break;
    }
    return false;
}

// Monta o conteúdo de um grupo do ICMS (ICMS00, ICMSSN101, ICMS02...): cada
// método escreve uma sequência de elementos no grupo aberto.
class TGrupoICMS {
public:
    // Keeps references to the writer and to the item's ICMS data plus a plain pointer to the open
    // group, and owns none of them, so the three must outlive this object. The methods append at
    // the end of the group, which makes the order of calls the order of elements in the XML.
    TGrupoICMS(TNFeXmlWriter& w, const TICMS& icms, TDoxXmlNode* grupo)
        : w(w), icms(icms), grupo(grupo)
    {
        const TNFe& nfe = w.NFe;
        // Worked out again here because VersaoCentesimos is protected in the writer. Rounding,
        // rather than cutting, keeps a binary fraction from turning 3.10 into 309; the result is
        // 310 and is compared with whole numbers such as 400.
        versao = int(std::lround(nfe.infNFe.Versao * 100.0));
        // Versao310OuSuperior is set by GerarXml, while versao above is read straight from the
        // model. A group method called on its own before GerarXml therefore sees the flag's
        // initial false and a limit of 5. The limits match 99.9999 (seven characters) and 99.99
        // (five).
        maxPct = w.Versao310OuSuperior ? 7 : 5;
        const TNFeXmlWriterOptions& op = w.Opcoes();
        regra938 = RegraForcada(op.ForcarGerarTagRejeicao938, nfe.Ide.tpAmb);
        // Needs two things at once: the option must apply to the environment and the document must
        // have indFinal1. regra938 depends on the option and the environment alone.
        regra906 = nfe.Ide.indFinal == TindFinal::indFinal1
            && RegraForcada(op.ForcarGerarTagRejeicao906, nfe.Ide.tpAmb);
    }

    // --- Elementos soltos

    void Texto(const char* id, const char* tag, int min, int max, int ocorr, const QString& valor,
               const QString& descricao)
    {
        // Fixo caches the converted text by the address of the characters, so id and tag should be
        // string literals, as in the calls below. An ocorr of 1 marks the element as mandatory and
        // 0 as optional.
        grupo->AppendChild(w.AddNode(T::tcTexto, Fixo(id), Fixo(tag), min, max, ocorr, valor,
                                     descricao));
    }
    // The default limit of 15 is meant for money amounts; callers that write a percentage through
    // this method pass 5 instead.
    void Dec2(const char* id, const char* tag, int ocorr, const Currency& valor, const QString& descricao,
              int max = 15)
    {
        grupo->AppendChild(w.AddNode(T::tcDecimal2, Fixo(id), Fixo(tag), 1, max, ocorr,
                                     V(valor), descricao));
    }
    void Dec4(const char* id, const char* tag, int ocorr, const Currency& valor, const QString& descricao,
              int max = 15)
    {
        grupo->AppendChild(w.AddNode(T::tcDecimal4, Fixo(id), Fixo(tag), 1, max, ocorr,
                                     V(valor), descricao));
    }
    // Percentual no formato do documento (4 casas a partir da 3.10).
    void Pct(const char* id, const char* tag, int ocorr, const Currency& valor, const QString& descricao)
    {
        // Format and limit move together: FormatoPercentual comes from the writer and maxPct from
        // the constructor, both following the version. Changing one without the other would make
        // AddNode check the text against the wrong size.
        grupo->AppendChild(w.AddNode(w.FormatoPercentual, Fixo(id), Fixo(tag), 1, maxPct,
                                     ocorr, V(valor), descricao));
    }

    // The caller decides whether orig is mandatory; GerarDetImpostoICMS passes 0 for some CSOSN
    // codes and keeps 1 elsewhere.
    void Orig(int ocorr = 1)
    {
        Texto("N11", "orig", 1, 1, ocorr, OrigemMercadoriaToStr(icms.orig), D::orig);
    }
    void CST() { Texto("N12", "CST", 2, 2, 1, CSTIcmsToStr(icms.CST), D::CST); }
    void CSOSN() { Texto("N12a", "CSOSN", 3, 3, 1, CSOSNIcmsToStr(icms.CSOSN), D::CSOSN); }
    void ModBC() { Texto("N13", "modBC", 1, 1, 1, modBCToStr(icms.modBC), D::modBC); }

    // --- Blocos repetidos nas situações

    bool V400() const { return versao >= 400; }
    // One positive value out of three is enough, and from there BlocoFCP writes the whole trio.
    // Example at version 4.00: pFCP 2 with vBCFCP and vFCP at zero is true; the same values at
    // 3.10 give false.
    bool TemFCP() const { return V400() && AlgumPositivo(icms.vBCFCP, icms.pFCP, icms.vFCP); }
    bool TemFCPST() const { return V400() && AlgumPositivo(icms.vBCFCPST, icms.pFCPST, icms.vFCPST); }
    bool TemFCPSTRet() const
    {
        return V400() && AlgumPositivo(icms.vBCFCPSTRet, icms.pFCPSTRet, icms.vFCPSTRet);
    }
    bool TemFCPDif() const { return V400() && AlgumPositivo(icms.pFCPDif, icms.vFCPDif, icms.vFCPEfet); }
    // The rule for rejection 938 opens the block even when the four amounts are zero. There is no
    // version test because vBCSTRet and vICMSSTRet also exist before 4.00; BlocoSTRetido leaves
    // out the newer elements by itself.
    bool TemSTRet() const
    {
        return AlgumPositivo(icms.vBCSTRet, icms.pST, icms.vICMSSubstituto, icms.vICMSSTRet) || regra938;
    }
    // regra906 opens the block even with the four amounts at zero. The version is not tested here,
    // so a caller that must limit the block to 4.00, such as ICMS60, adds V400 itself.
    bool TemEfetivo() const
    {
        return AlgumPositivo(icms.pRedBCEfet, icms.vBCEfet, icms.pICMSEfet, icms.vICMSEfet) || regra906;
    }

    // pMVAST and pRedBCST are optional and the other elements mandatory, so callers with an
    // optional ST part test for it first. ICMS90 passes true to fix pMVAST at two decimals: 40.5
    // goes out as 40.50, where the document format would give 40.5000 from version 3.10 on.
    void BlocoST(bool pMVASTDuasCasas = false)
    {
        Texto("N18", "modBCST", 1, 1, 1, modBCSTToStr(icms.modBCST), D::modBCST);
        if (pMVASTDuasCasas)
            Dec2("N19", "pMVAST", 0, icms.pMVAST, D::pMVAST, 5);
        else
            Pct("N19", "pMVAST", 0, icms.pMVAST, D::pMVAST);
        Pct("N20", "pRedBCST", 0, icms.pRedBCST, D::pRedBCST);
        Dec2("N21", "vBCST", 1, icms.vBCST, D::vBCST);
        Pct("N22", "pICMSST", 1, icms.pICMSST, D::pICMSST);
        Dec2("N23", "vICMSST", 1, icms.vICMSST, D::vICMSST);
    }
    // idsST changes the field identifiers handed to AddNode, not the tags, so the XML elements
    // keep their names; ICMS70 uses it. ICMS90 passes ocorr 0, which makes the three elements
    // optional one by one.
    void BlocoFCP(int ocorr = 1, bool idsST = false)
    {
        Dec2(idsST ? "N23a" : "N17a", "vBCFCP", ocorr, icms.vBCFCP, D::vBCFCP);
        Pct(idsST ? "N23b" : "N17b", "pFCP", ocorr, icms.pFCP, D::pFCP);
        Dec2(idsST ? "N23d" : "N17c", "vFCP", ocorr, icms.vFCP, D::vFCP);
    }
    // Callers test TemFCPST first, which also holds the block back before 4.00. With the default
    // ocorr a zero among the three is still mandatory; ICMS90 passes 0 to relax this.
    void BlocoFCPST(int ocorr = 1)
    {
        Dec2("N23a", "vBCFCPST", ocorr, icms.vBCFCPST, D::vBCFCPST);
        Pct("N23b", "pFCPST", ocorr, icms.pFCPST, D::pFCPST);
        Dec2("N23d", "vFCPST", ocorr, icms.vFCPST, D::vFCPST);
    }
    // The amount and its reason are mandatory, so callers check that vICMSDeson is positive before
    // entering. indDeduzDeson belongs to 4.00 and stays optional; an earlier layout gets just the
    // first two elements.
    void BlocoDesoneracao()
    {
        Dec2("N27a", "vICMSDeson", 1, icms.vICMSDeson, D::vICMSDeson);
        Texto("N28", "motDesICMS", 1, 2, 1, motDesICMSToStr(icms.motDesICMS), D::motDesICMS);
        if (V400()) Texto("N28b", "indDeduzDeson", 1, 1, 0, IndicadorExToStr(icms.indDeduzDeson), QString());
    }
    // Tests neither amount nor version. The callers enter with V400 and a positive vICMSSTDeson,
    // since both elements are mandatory here.
    void BlocoDesoneracaoST()
    {
        Dec2("N33a", "vICMSSTDeson", 1, icms.vICMSSTDeson, D::vICMSSTDeson);
        Texto("N33b", "motDesICMSST", 1, 2, 1, motDesICMSToStr(icms.motDesICMSST), D::motDesICMSST);
    }
    // The 4.00 elements sit between the base and the retained amount, so they cannot be moved to
    // the end of the block. vICMSSubstituto becomes mandatory under regra938 and is optional
    // otherwise, while pST is mandatory from 4.00 on.
    void BlocoSTRetido()
    {
        Dec2("N26", "vBCSTRet", 1, icms.vBCSTRet, D::vBCSTRet);
        if (V400()) {
            Pct("N26.1", "pST", 1, icms.pST, D::pST);
            Dec2("N26b", "vICMSSubstituto", regra938 ? 1 : 0, icms.vICMSSubstituto, D::vICMSSubstituto);
        }
        Dec2("N27", "vICMSSTRet", 1, icms.vICMSSTRet, D::vICMSSTRet);
    }
    // idBase replaces the identifier of the first element alone; the other two are fixed. ICMS60
    // passes N23a and CSOSN 500 keeps the default.
    void BlocoFCPSTRetido(const char* idBase = "N27a")
    {
        Dec2(idBase, "vBCFCPSTRet", 1, icms.vBCFCPSTRet, D::vBCFCPSTRet);
        Pct("N27b", "pFCPSTRet", 1, icms.pFCPSTRet, D::pFCPSTRet);
        Dec2("N27d", "vFCPSTRet", 1, icms.vFCPSTRet, D::vFCPSTRet);
    }
    // The four elements are mandatory together. If vBCEfet is the one positive amount, or regra906
    // opened the block with nothing filled in, the zeros are still handed on as mandatory values.
    void BlocoEfetivo()
    {
        Pct("N34", "pRedBCEfet", 1, icms.pRedBCEfet, D::pRedBCEfet);
        Dec2("N35", "vBCEfet", 1, icms.vBCEfet, D::vBCEfet);
        Pct("N36", "pICMSEfet", 1, icms.pICMSEfet, D::pICMSEfet);
        Dec2("N37", "vICMSEfet", 1, icms.vICMSEfet, D::vICMSEfet);
    }
    // The first two elements are mandatory once TemFCPDif is true, even if it was vFCPEfet that
    // made it true; vFCPEfet itself is optional.
    void BlocoFCPDiferido()
    {
        Pct("N17d", "pFCPDif", 1, icms.pFCPDif, D::pFCPDif);
        Dec2("N17e", "vFCPDif", 1, icms.vFCPDif, D::vFCPDif);
        Dec2("N17f", "vFCPEfet", 0, icms.vFCPEfet, D::vFCPEfet);
    }

    // --- Situações do regime normal

    void ICMS00()
    {
        ModBC();
        Dec2("N15", "vBC", 1, icms.vBC, D::vBC);
        Pct("N16", "pICMS", 1, icms.pICMS, D::pICMS);
        Dec2("N17", "vICMS", 1, icms.vICMS, D::vICMS);
        // This group has no vBCFCP element, so TemFCP does not fit: it would open the block for a
        // base with neither rate nor amount. The test looks at the two values that are written.
        if (V400() && AlgumPositivo(icms.pFCP, icms.vFCP)) {
            Pct("N17b", "pFCP", 1, icms.pFCP, D::pFCP);
            Dec2("N17c", "vFCP", 1, icms.vFCP, D::vFCP);
        }
    }

    // ICMS10 e ICMSPart com CST 10.
    void ICMS10()
    {
        // Three signs turn on the sharing elements: UFST filled in, pBCOp other than zero, or CST
        // cstPart10. The group name follows the CST alone, so cst10 with a UFST still goes into
        // ICMS10, now with pBCOp and UFST at its end.
        const bool partilha = !icms.UFST.isEmpty() || !icms.pBCOp.EhZero() || icms.CST == TCSTIcms::cstPart10;
        ModBC();
        Dec2("N15", "vBC", 1, icms.vBC, D::vBC);
        // The reduction comes after vBC in this sequence, whereas ICMS20, ICMS51 and ICMS70 write
        // it before. Merging the sequences would change the element order.
        if (partilha) Dec2("N14", "pRedBC", 0, icms.pRedBC, D::pRedBC, 5);
        Pct("N16", "pICMS", 1, icms.pICMS, D::pICMS);
        Dec2("N17", "vICMS", 1, icms.vICMS, D::vICMS);
        if (TemFCP()) BlocoFCP();
        BlocoST();
        if (TemFCPST()) BlocoFCPST();
        if (partilha) {
            Pct("N25", "pBCOp", 1, icms.pBCOp, D::pBCOp);
            Texto("N24", "UFST", 2, 2, 1, icms.UFST, D::UFST);
        }
        if (V400() && Positivo(icms.vICMSSTDeson)) BlocoDesoneracaoST();
        // Relief on the own ICMS is written here for cstPart10 alone; with cst10 a filled
        // vICMSDeson stays out, while the ST relief above serves both.
        if (V400() && Positivo(icms.vICMSDeson) && icms.CST == TCSTIcms::cstPart10) BlocoDesoneracao();
    }

    // ICMS20 (também a sequência de cstPart20).
    void ICMS20()
    {
        ModBC();
        Pct("N14", "pRedBC", 1, icms.pRedBC, D::pRedBC);
        Dec2("N15", "vBC", 1, icms.vBC, D::vBC);
        Pct("N16", "pICMS", 1, icms.pICMS, D::pICMS);
        Dec2("N17", "vICMS", 1, icms.vICMS, D::vICMS);
        if (TemFCP()) BlocoFCP();
        // The relief block starts at 3.10 for cst20 and at 4.00 for cstPart20. Example: version
        // 3.10 with vICMSDeson 12.50 writes the block under cst20 and leaves it out under
        // cstPart20.
        const int minima = icms.CST == TCSTIcms::cstPart20 ? 400 : 310;
        if (Positivo(icms.vICMSDeson) && versao >= minima) BlocoDesoneracao();
    }

    void ICMS30()
    {
        // There is no own-ICMS part in this situation, so the ST block comes straight after orig
        // and CST and is written without a test.
        BlocoST();
        if (TemFCPST()) BlocoFCPST();
        if (versao >= 310 && Positivo(icms.vICMSDeson)) BlocoDesoneracao();
    }

    // ICMS40 (CST 40, 41 e 50).
    void ICMS40()
    {
        // From 3.10 on the relieved amount has its own element, and without it the group holds
        // just orig and CST. Earlier layouts carry the amount in vICMS and add the reason when
        // that amount is positive, with a limit of one character instead of two.
        if (w.Versao310OuSuperior) {
            if (Positivo(icms.vICMSDeson)) {
                Dec2("N13a", "vICMSDeson", 1, icms.vICMSDeson, D::vICMSDeson);
                Texto("N13b", "motDesICMS", 1, 2, 1, motDesICMSToStr(icms.motDesICMS), D::motDesICMS);
                if (V400())
                    Texto("N13c", "indDeduzDeson", 1, 1, 0, IndicadorExToStr(icms.indDeduzDeson), QString());
            }
        } else {
            Dec2("N17", "vICMS", 0, icms.vICMS, D::vICMS);
            if (Positivo(icms.vICMS))
                Texto("N28", "motDesICMS", 1, 1, 0, motDesICMSToStr(icms.motDesICMS), D::motDesICMS);
        }
    }

    void ICMS51()
    {
        const int uf = w.NFe.Ide.cUF;
        // For cUF 33, 35 and 41 most of the fields below become mandatory; elsewhere the same
        // calls pass 0. Example: with pDif at zero, cUF 35 hands AddNode an occurrence of 1 and
        // another state hands it 0.
        const int aquiObrigatorio = (uf == 33 || uf == 35 || uf == 41) ? 1 : 0;
        // Without a chosen modality there is no code to write, so modBC is skipped even in the
        // states where the other fields are mandatory.
        if (icms.modBC != TmodBC::modBCNenhum)
            Texto("N13", "modBC", 1, 1, aquiObrigatorio, modBCToStr(icms.modBC), D::modBC);
        Pct("N14", "pRedBC", aquiObrigatorio, icms.pRedBC, D::pRedBC);
        // Stays optional in every state, unlike its neighbours, and when present must have 8 to 10
        // characters.
        Texto("N14a", "cBenefRBC", 8, 10, 0, icms.cBenefRBC, D::cBenefRBC);
        Dec2("N15", "vBC", aquiObrigatorio, icms.vBC, D::vBC);
        Pct("N16", "pICMS", aquiObrigatorio, icms.pICMS, D::pICMS);
        Dec2("N16a", "vICMSOp", aquiObrigatorio, icms.vICMSOp, D::vICMS);
        Pct("N16b", "pDif", aquiObrigatorio, icms.pDif, D::pDif);
        Dec2("N16c", "vICMSDif", aquiObrigatorio, icms.vICMSDif, D::vICMS);
        Dec2("N17", "vICMS", aquiObrigatorio, icms.vICMS, D::vICMS);
        // FCP and its deferral are tested apart, so a deferred FCP can be written without the
        // first trio, and the other way round.
        if (TemFCP()) BlocoFCP();
        if (TemFCPDif()) BlocoFCPDiferido();
    }

    void ICMS60()
    {
        // Layouts before 2.00 know just these two elements, and the early return keeps the
        // retained-tax blocks out of them.
        if (versao < 200) {
            Dec2("N21", "vBCST", 1, icms.vBCST, D::vBCST);
            Dec2("N23", "vICMSST", 1, icms.vICMSST, D::vICMSST);
            return;
        }
        // The three blocks are independent. When none applies, the group ends after orig and CST,
        // which the caller has already written.
        if (TemSTRet()) BlocoSTRetido();
        if (TemFCPSTRet()) BlocoFCPSTRetido("N23a");
        if (V400() && TemEfetivo()) BlocoEfetivo();
    }

    void ICMS70()
    {
        ModBC();
        Pct("N14", "pRedBC", 1, icms.pRedBC, D::pRedBC);
        Dec2("N15", "vBC", 1, icms.vBC, D::vBC);
        Pct("N16", "pICMS", 1, icms.pICMS, D::pICMS);
        Dec2("N17", "vICMS", 1, icms.vICMS, D::vICMS);
        // The second argument picks the N23 identifiers for this group; the first keeps the three
        // elements mandatory.
        if (TemFCP()) BlocoFCP(1, true);
        BlocoST();
        if (TemFCPST()) BlocoFCPST();
        // The relief is accepted from 3.00 here, not 3.10 as in ICMS30 and ICMS90, so the version
        // limits cannot be merged into one shared test. Both relief blocks may appear in the same
        // item.
        if (versao >= 300 && Positivo(icms.vICMSDeson)) BlocoDesoneracao();
        if (V400() && Positivo(icms.vICMSSTDeson)) BlocoDesoneracaoST();
    }

    // ICMS90 e ICMSPart com CST 90.
    void ICMS90()
    {
        // One sequence serves cst90 and cstPart90. proprio keeps the deferral, FCP, FCPST and ST
        // relief parts out of the sharing group. It is not the opposite of partilha: cst90 with a
        // UFST makes both true.
        const bool proprio = icms.CST == TCSTIcms::cst90;
        const bool partilha = !icms.UFST.isEmpty() || !icms.pBCOp.EhZero() || icms.CST == TCSTIcms::cstPart90;
        // The own-ICMS part is opened by the base or the amount; a rate alone does not open it.
        // Once open, modBC, vBC, pICMS and vICMS are mandatory, so vBC 100 with vICMS zero still
        // writes the zero.
        if (AlgumPositivo(icms.vBC, icms.vICMS)) {
            ModBC();
            Dec2("N15", "vBC", 1, icms.vBC, D::vBC);
            Pct("N14", "pRedBC", 0, icms.pRedBC, D::pRedBC);
            Texto("N14a", "cBenefRBC", 8, 10, 0, icms.cBenefRBC, D::cBenefRBC);
            Pct("N16", "pICMS", 1, icms.pICMS, D::pICMS);
            if (proprio && V400() && AlgumPositivo(icms.vICMSOp, icms.pDif, icms.vICMSDif)) {
                Dec2("N16b", "vICMSOp", 1, icms.vICMSOp, D::vICMS);
                Pct("N16c", "pDif", 1, icms.pDif, D::pDif);
                Dec2("N16d", "vICMSDif", 1, icms.vICMSDif, D::vICMS);
            }
            Dec2("N17", "vICMS", 1, icms.vICMS, D::vICMS);
        }
        if (proprio && TemFCP()) BlocoFCP(0);
        if (TemFCPDif()) BlocoFCPDiferido();
        // Here the ST rate alone is enough to open the block, whereas CSOSN 900 looks at the base
        // and the amount only.
        if (AlgumPositivo(icms.vBCST, icms.vICMSST, icms.pICMSST)) BlocoST(true);
        if (proprio && TemFCPST()) BlocoFCPST(0);
        if (versao >= 310 && Positivo(icms.vICMSDeson)) BlocoDesoneracao();
        // Unlike ICMS10, this sequence writes the relief before pBCOp and UFST, so the two tails
        // cannot be shared as they stand.
        if (partilha) {
            Pct("N25", "pBCOp", 1, icms.pBCOp, D::pBCOp);
            Texto("N24", "UFST", 2, 2, 1, icms.UFST, D::UFST);
        }
        if (proprio && V400() && Positivo(icms.vICMSSTDeson)) BlocoDesoneracaoST();
    }

    // ICMSST (CST 41 e 60 de repasse; o 60 de repasse antes da 4.00 vai
    // nesta sequência dentro de ICMS60).
    void ICMSST()
    {
        // The retained and destination amounts are mandatory, so they are handed on even at zero.
        // The substitute and FCP elements between them depend on version, options or values.
        Dec2("N26", "vBCSTRet", 1, icms.vBCSTRet, D::vBCSTRetST);
        if (V400()) {
            // pST is optional here unless regra938 is on, while BlocoSTRetido makes it mandatory
            // from 4.00 on. This is why the method does not reuse that block.
            Pct("N26a", "pST", regra938 ? 1 : 0, icms.pST, D::pST);
            Dec2("N26b", "vICMSSubstituto", regra938 ? 1 : 0, icms.vICMSSubstituto, D::vICMSSubstituto);
        }
        Dec2("N27", "vICMSSTRet", 1, icms.vICMSSTRet, D::vICMSSTRet);
        // One positive value opens the part, but the three elements stay optional within it,
        // unlike BlocoFCPSTRetido, which makes them mandatory.
        if (AlgumPositivo(icms.vBCFCPSTRet, icms.pFCPSTRet, icms.vFCPSTRet)) {
            Dec2("N27a", "vBCFCPSTRet", 0, icms.vBCFCPSTRet, D::vBCFCP);
            Pct("N27b", "pFCPSTRet", 0, icms.pFCPSTRet, D::pFCP);
            Dec2("N27c", "vFCPSTRet", 0, icms.vFCPSTRet, D::vFCP);
        }
        Dec2("N31", "vBCSTDest", 1, icms.vBCSTDest, D::vBCSTDest);
        Dec2("N32", "vICMSSTDest", 1, icms.vICMSSTDest, D::vICMSSTDest);
        if (TemEfetivo()) BlocoEfetivo();
    }

    // --- Simples Nacional

    void CreditoSN()
    {
        Pct("N29", "pCredSN", 1, icms.pCredSN, D::pCredSN);
        Dec2("N30", "vCredICMSSN", 1, icms.vCredICMSSN, D::vCredICMSSN);
    }

    void SimplesNacional()
    {
        // Runs after orig and CSOSN are in the group. Cases 201, 202 and 203 write the ST block
        // without testing its values; 500 and 900 test first, so either of them may add nothing.
        switch (icms.CSOSN) {
        case TCSOSNIcms::csosn101:
            CreditoSN();
            break;
        case TCSOSNIcms::csosn201:
            BlocoST();
            if (TemFCPST()) BlocoFCPST();
            CreditoSN();
            break;
        case TCSOSNIcms::csosn202:
        case TCSOSNIcms::csosn203:
            BlocoST();
            if (TemFCPST()) BlocoFCPST();
            break;
        case TCSOSNIcms::csosn500:
            if (TemSTRet()) BlocoSTRetido();
            if (TemFCPSTRet()) BlocoFCPSTRetido();
            if (V400() && TemEfetivo()) BlocoEfetivo();
            break;
        case TCSOSNIcms::csosn900:
            if (AlgumPositivo(icms.vBC, icms.vICMS)) {
                ModBC();
                Dec2("N15", "vBC", 1, icms.vBC, D::vBC);
                Pct("N14", "pRedBC", 0, icms.pRedBC, D::pRedBC);
                Pct("N16", "pICMS", 1, icms.pICMS, D::pICMS);
                Dec2("N17", "vICMS", 1, icms.vICMS, D::vICMS);
            }
            if (AlgumPositivo(icms.vBCST, icms.vICMSST)) BlocoST();
            if (TemFCPST()) BlocoFCPST();
            // pCredSN decides for both credit elements: a vCredICMSSN filled in beside a zero rate
            // is not written. CSOSN 101 and 201 write the pair without this test.
            if (Positivo(icms.pCredSN)) CreditoSN();
            break;
        default:  // 102, 103, 300, 400 e sem CSOSN: nada depois do CSOSN
            break;
        }
    }

    // --- Combustíveis com tributação monofásica

    void Monofasico()
    {
        // The cases must match the free function Monofasico below, which sends items here. A CST
        // added there but not here would get a group with just orig and CST.
        switch (icms.CST) {
        case TCSTIcms::cst02:
            Dec4("N15", "qBCMono", 1, icms.qBCMono, D::qBCMono);
            Dec4("N15", "adRemICMS", 1, icms.adRemICMS, D::adRemICMS, 7);
            Dec2("N17", "vICMSMono", 1, icms.vICMSMono, D::vICMSMono);
            break;
        case TCSTIcms::cst15:
            Dec4("N15", "qBCMono", 1, icms.qBCMono, D::qBCMono);
            Dec4("N15", "adRemICMS", 1, icms.adRemICMS, D::adRemICMS, 7);
            Dec2("N17", "vICMSMono", 1, icms.vICMSMono, D::vICMSMono);
            Dec4("N15", "qBCMonoReten", 1, icms.qBCMonoReten, D::qBCMonoReten);
            Dec4("N15", "adRemICMSReten", 1, icms.adRemICMSReten, D::adRemICMSReten, 7);
            Dec2("N17", "vICMSMonoReten", 1, icms.vICMSMonoReten, D::vICMSMonoReten);
            if (!icms.qBCMono.EhZero()) {
                Dec2("N15", "pRedAdRem", 1, icms.pRedAdRem, D::pRedAdRem, 5);
                Texto("N33b", "motRedAdRem", 1, 1, 1, motRedAdRemToStr(icms.motRedAdRem), D::motRedAdRem);
            }
            break;
        case TCSTIcms::cst53: {
            // With CST 53 the quantity is the one mandatory element; the rates and amounts after
            // it are optional, unlike the fully mandatory trios of 02 and 61.
            Dec4("N15", "qBCMono", 1, icms.qBCMono, D::qBCMono);
            Dec4("N15", "adRemICMS", 0, icms.adRemICMS, D::adRemICMS, 7);
            Dec2("N15", "vICMSMonoOp", 0, icms.vICMSMonoOp, D::vICMSMonoOp);
            // Diferimento total sai como 100.00; os demais com quatro casas.
            w.FormatoDiferimento = icms.pDif == Currency(100) ? T::tcDecimal2 : T::tcDecimal4;
            // The limit is 7 characters: 33.3333 takes seven and 100.00 takes six, whereas
            // 100.0000 would take eight. FormatoDiferimento is a public field of the writer and
            // keeps this choice until the next CST 53 item sets it again.
            grupo->AppendChild(w.AddNode(w.FormatoDiferimento, QStringLiteral("N15"), QStringLiteral("pDif"), 1, 7,
                                         0, V(icms.pDif), D::pDif));
            Dec2("N43", "vICMSMonoDif", 0, icms.vICMSMonoDif, D::vICMSMonoDif);
            Dec2("N39", "vICMSMono", 0, icms.vICMSMono, D::vICMSMono);
            Dec4("N15", "qBCMonoDif", 0, icms.qBCMonoDif, D::qBCMonoDif);
            Dec4("N15", "adRemICMSDif", 0, icms.adRemICMSDif, D::adRemICMSDif, 7);
            break;
        }
        case TCSTIcms::cst61:
            Dec4("N15", "qBCMonoRet", 1, icms.qBCMonoRet, D::qBCMonoRet);
            Dec4("N15", "adRemICMSRet", 1, icms.adRemICMSRet, D::adRemICMSRet, 7);
            Dec2("N17", "vICMSMonoRet", 1, icms.vICMSMonoRet, D::vICMSMonoRet);
            break;
        default:
            break;
        }
    }

    // Sequência do regime normal pelo CST (depois de orig e CST).
    void RegimeNormal()
    {
        // Sharing CSTs reuse the sequence of their base situation and test icms.CST inside it for
        // the differences. The group name is chosen separately in SufixoRegimeNormal, so a new CST
        // has to be considered in both places.
        switch (icms.CST) {
        case TCSTIcms::cst00: ICMS00(); break;
        case TCSTIcms::cst10:
        case TCSTIcms::cstPart10: ICMS10(); break;
        case TCSTIcms::cst20:
        case TCSTIcms::cstPart20: ICMS20(); break;
        case TCSTIcms::cst30: ICMS30(); break;
        case TCSTIcms::cst40:
        case TCSTIcms::cst41:
        case TCSTIcms::cst50: ICMS40(); break;
        case TCSTIcms::cst51: ICMS51(); break;
        case TCSTIcms::cst60: ICMS60(); break;
        case TCSTIcms::cst70: ICMS70(); break;
        case TCSTIcms::cst90:
        case TCSTIcms::cstPart90: ICMS90(); break;
        case TCSTIcms::cstRep41:
        case TCSTIcms::cstRep60: ICMSST(); break;
        default: break;  // 80, 81 e as situações sem grupo próprio: só orig e CST
        }
    }

private:
    // Not const, because AddNode is called through it and Monofasico changes its
    // FormatoDiferimento.
    TNFeXmlWriter& w;
    const TICMS& icms;
    // Not owned: the unique_ptr in GerarDetImpostoICMS, and later the parent element, keeps it
    // alive.
    TDoxXmlNode* grupo;
    int versao = 0;
    int maxPct = 7;
    bool regra938 = false;
    bool regra906 = false;
};

bool Monofasico(TCSTIcms cst)
{
    // Separates the CSTs taxed per quantity from the rest before the issuer's regime is looked at.
    // Inside TGrupoICMS the same name means the member that writes the elements.
    return cst == TCSTIcms::cst02 || cst == TCSTIcms::cst15 || cst == TCSTIcms::cst53 || cst == TCSTIcms::cst61;
}

// Sufixo do grupo do regime normal ("ICMS" + sufixo). As situações sem grupo
// definido no leiaute usam o próprio código do CST (cstPart20 -> ICMS20,
// cst45 -> ICMS45, sem CST -> ICMS), para que orig e CST saiam e o
// validador aponte o problema.
QString SufixoRegimeNormal(TCSTIcms cst, int versao)
{
    // CSTs 40, 41 and 50 share one group, and the CST element inside keeps the item's own code.
    // Example: cst41 gives ICMS40 with CST 41.
    switch (cst) {
    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    case TCSTIcms::cst50: return QStringLiteral("40");
    case TCSTIcms::cstPart10:
    case TCSTIcms::cstPart90: return QStringLiteral("Part");
    case TCSTIcms::cstRep41: return QStringLiteral("ST");
    // Just the name depends on the version: cstRep60 gives ICMS60 at 3.10 and ICMSST at 4.00,
    // while RegimeNormal calls the ICMSST sequence in both cases.
    case TCSTIcms::cstRep60: return versao < 400 ? QStringLiteral("60") : QStringLiteral("ST");
    default: return CSTIcmsToStr(cst);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// imposto

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetImposto(int indice)
{
    const TImposto& imp = NFe.Det.Items(indice).Imposto;
    const TIde& ide = NFe.Ide;
    auto imposto = CreateElement(TEXTO_FIXO("imposto"));
    // Comes first among the children of imposto and is optional. It is outside the tests below, so
    // notes that leave out the tax groups can still carry it.
    imposto->AppendChild(AddNode(T::tcDecimal2, TEXTO_FIXO("M02"), TEXTO_FIXO("vTotTrib"), 1, 15, 0,
                                 V(imp.vTotTrib), TEXTO_FIXO("Valor Aproximado Total de Tributos")));

    // Notas de crédito e de débito (e o recebimento de pagamento das compras
    // governamentais) só levam os grupos de ICMS, IPI, PIS... em alguns tipos.
    const bool creditoDebito = ide.finNFe == TpcnFinalidadeNFe::fnCredito
        || ide.finNFe == TpcnFinalidadeNFe::fnDebito || ide.gCompraGov.tpOperGov == TtpOperGov::togRecebimentoPag;
    // An ordinary document passes at the first term, so the credit and debit types matter just for
    // the special notes. Example: fnCredito with tcRetorno carries the tax groups, while fnCredito
    // with none of the listed types skips them and goes on to IS and IBSCBS.
    const bool levaTributos = !creditoDebito || ide.tpNFCredito == TtpNFCredito::tcRetorno
        || ide.tpNFCredito == TtpNFCredito::tcReducaoValores
        || ide.tpNFCredito == TtpNFCredito::tcRetornoRecusaParcial
        || ide.tpNFDebito == TtpNFDebito::tdPerdaEmEstoque;

    if (levaTributos) {
        // Takes out ICMS, IPI, II and ISSQN, but leaves PIS, COFINS and their ST groups in place.
        const bool pagamentoAntecipado = creditoDebito && ide.tpNFDebito == TtpNFDebito::tdPagamentoAntecipado;
        if (!pagamentoAntecipado) {
            const TISSQN& iss = imp.ISSQN;
            // An item counts as a service when its ISSQN situation is set or, above version 3.00,
            // when cListServ is filled in. At 3.00 exactly a lone cListServ does not count; at
            // 3.10 it does.
            const bool servico = iss.cSitTrib != TISSQNcSitTrib::cSitTribNenhum
                || (VersaoCentesimos() > 300 && !iss.cListServ.isEmpty());
            if (servico) {
                // A service item takes ISSQN in place of ICMS and II, and from 3.00 on it may also
                // have IPI, placed before ISSQN. The results go to AppendChild untested, although
                // these methods may return nullptr.
                if (VersaoMinima(300)) imposto->AppendChild(GerarDetImpostoIPI(indice));
                imposto->AppendChild(GerarDetImpostoISSQN(indice));
            } else {
                // The calls follow the layout order, so rearranging them rearranges the children
                // of imposto.
                imposto->AppendChild(GerarDetImpostoICMS(indice));
                imposto->AppendChild(GerarDetImpostoIPI(indice));
                imposto->AppendChild(GerarDetImpostoII(indice));
            }
        }
        imposto->AppendChild(GerarDetImpostoPIS(indice));
        imposto->AppendChild(GerarDetImpostoPISST(indice));
        imposto->AppendChild(GerarDetImpostoCOFINS(indice));
        imposto->AppendChild(GerarDetImpostoCOFINSST(indice));
        // The interstate sharing percentage is the switch for this group: with pICMSInterPart at
        // zero, other ICMSUFDest values are not looked at.
        if (Positivo(imp.ICMSUFDest.pICMSInterPart))
            imposto->AppendChild(GerarDetImpostoICMSUFDest(indice));
    }

    // IS needs both a code and a positive base, and goes before IBSCBS. These two stand outside
    // levaTributos, so credit and debit notes reach them even when the other groups are left out.
    if (!imp.IS.CSTIS.isEmpty() && imp.IS.vBCIS > 0) imposto->AppendChild(GerarIS(imp.IS));
    imposto->AppendChild(GerarIBSCBS(imp.IBSCBS));
    return imposto;
}

// ---------------------------------------------------------------------------
// ICMS

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetImpostoICMS(int indice)
{
    const TICMS& icms = NFe.Det.Items(indice).Imposto.ICMS;
    auto elemento = Document().CreateElement(QStringLiteral("ICMS"));

    // Tested before CRT, so the CST wins over the regime: an issuer with crt1 and an item with
    // cst02 gets ICMS02, not an ICMSSN group.
    if (Monofasico(icms.CST)) {
        auto grupo = CreateElement(QStringLiteral("ICMS") + CSTIcmsToStr(icms.CST));
        TGrupoICMS g(*this, icms, grupo.get());
        g.Orig();
        g.CST();
        g.Monofasico();
        // The move hands ownership to the parent; the builder's plain pointer was used before
        // this, so its writing must stay above this line.
        elemento->AppendChild(std::move(grupo));
    } else if (NFe.Emit.CRT == TCRT::crt1 || NFe.Emit.CRT == TCRT::crt4) {
        // CSOSNIcmsToGrupo gives the group and CSOSNIcmsToStr the code inside it. Codes 102, 103,
        // 300 and 400 share group 102, so the CSOSN element is what tells them apart.
        auto grupo = CreateElement(QStringLiteral("ICMSSN") + CSOSNIcmsToGrupo(icms.CSOSN));
        TGrupoICMS g(*this, icms, grupo.get());
        // orig é opcional nos grupos 102 (102, 103, 300, 400) e 900.
        const TCSOSNIcms c = icms.CSOSN;
        const bool origOpcional = c == TCSOSNIcms::csosn102 || c == TCSOSNIcms::csosn103
            || c == TCSOSNIcms::csosn300 || c == TCSOSNIcms::csosn400 || c == TCSOSNIcms::csosn900;
        g.Orig(origOpcional ? 0 : 1);
        g.CSOSN();
        g.SimplesNacional();
        elemento->AppendChild(std::move(grupo));
    } else {
        // Covers the remaining CRT values as well as the normal regime. orig and CST are written
        // before the sequence, so a CST without a sequence of its own still shows them.
        auto grupo = CreateElement(QStringLiteral("ICMS") + SufixoRegimeNormal(icms.CST, VersaoCentesimos()));
        TGrupoICMS g(*this, icms, grupo.get());
        g.Orig();
        g.CST();
        g.RegimeNormal();
        elemento->AppendChild(std::move(grupo));
    }
    // The three branches append one group apiece, so the ICMS element returned is neither null nor
    // empty.
    return elemento;
}
