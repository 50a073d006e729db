// Grupo imposto e ICMS do escritor e do leitor da NF-e: tabela de situações
// (regime, CST/CSOSN, versão, valores e opções) contra a sequência de
// elementos do grupo do ICMS, regras 938/906 por ambiente, formato dos
// percentuais por versão, ajustes da leitura (ICMSPart, ICMSST), ida e volta
// e documentos completos validados pelos esquemas oficiais.
#include "fiscal/engine/DoxDFeSSL.h"
#include "tests/fiscal_nfe/NFeXmlApoioTeste.h"
#include "tests/support/CertificadosTeste.h"

#include <gtest/gtest.h>

namespace n_fe_icms_test {

using namespace ApoioNFeXml;

namespace {

using C = TCSTIcms;
using S = TCSOSNIcms;
using F = TForcarGeracaoTag;

// Makes the protected generation of the tax group callable from the tests and inherits the
// constructors. It changes no behaviour, so the tests run the production writer.
class TEscritorICMS : public TNFeXmlWriter {
public:
    using TNFeXmlWriter::GerarDetImposto;
    using TNFeXmlWriter::TNFeXmlWriter;

    // Returns the document of the last GerarXml without line breaks, so that expected fragments
    // can be written as one run of text. Before a generation there is nothing useful to read here.
    QString Xml()
    {
        QString t = Document().SaveToXml();
        t.remove(QLatin1Char('\n'));
        t.remove(QLatin1Char('\r'));
        return t;
    }
};

// The same idea for reading: a test can hand over a single imposto node without building a whole
// document around it.
class TLeitorICMS : public TNFeXmlReader {
public:
    using TNFeXmlReader::LerDetImposto;
    using TNFeXmlReader::TNFeXmlReader;
};

// Nomes dos filhos do nó, separados por vírgula.
QString NomesFilhos(const TDoxXmlNode* no)
{
    // Takes the direct children only, in document order, which is what the expected sequences in
    // the table are compared with. A null node gives an empty string.
    QStringList nomes;
    if (no)
        for (const TDoxXmlNode* f : no->Children()) nomes << f->Name();
    return nomes.join(QLatin1Char(','));
}

// Takes the text by value, so the caller's string stays as it was.
QString SemQuebras(QString t)
{
    t.remove(QLatin1Char('\n'));
    t.remove(QLatin1Char('\r'));
    return t;
}

// Uma NFC-e de um item de venda (o segundo item fica como está), na versão e
// no regime pedidos.
void Documento(TNFe& nfe, double versao, TCRT crt)
{
    // The builder comes first because the lines below replace some of its values. Production and a
    // non-final consumer are the starting point on which rules 938 and 906 are tested; a case that
    // needs something else changes it in its own function, which runs later.
    MontarNFCe(nfe);
    nfe.infNFe.Versao = versao;
    nfe.Emit.CRT = crt;
    nfe.Ide.tpAmb = TDoxTipoAmbiente::taProducao;
    // Rule 906 adds tags only for a final consumer, so with this value it stays without effect
    // until a case sets indFinal1.
    nfe.Ide.indFinal = TindFinal::indFinal0;
}

// Holds copies of all it reports, so it stays valid after the writer and the node tree of
// GerarICMS are gone.
struct TResultado {
    QString grupo;    // nome do grupo dentro de ICMS
    QString filhos;   // sequência dos filhos do grupo
    QString xml;      // o elemento ICMS inteiro
    QStringList alertas;
};

// Gera o documento (fixa formatos e regras) e depois o ICMS do item 0.
TResultado GerarICMS(TNFe& nfe, F regra938 = F::fgtNunca, F regra906 = F::fgtNunca)
{
    // A new writer per call keeps rules and alerts of one case away from the next. Both rules
    // default to never, so a test that does not mention them sees the plain output.
    TEscritorICMS w(nfe);
    w.Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%MSG%");
    w.Opcoes().ForcarGerarTagRejeicao938 = regra938;
    w.Opcoes().ForcarGerarTagRejeicao906 = regra906;
    // Has to run before the ICMS is generated on its own, because this pass settles the number
    // formats of the version and the rules of the environment. Without it the same node could be
    // written with other decimals.
    w.GerarXml();
    // Drops the alerts of the full pass, which concern the whole document. What is recorded
    // afterwards belongs to the ICMS of item 0.
    w.ListaDeAlertas.clear();
    auto icms = w.GerarDetImpostoICMS(0);
    TResultado r;
    // The ICMS element has one group as its child, and its name tells which situation the writer
    // chose. The pointer refers into the tree held by icms, so the data are copied before the
    // function returns.
    const TDoxXmlNode* grupo = icms->Children().Items(0);
    r.grupo = grupo ? grupo->Name() : QString();
    r.filhos = NomesFilhos(grupo);
    r.xml = SemQuebras(icms->OuterXml());
    r.alertas = w.ListaDeAlertas;
    return r;
}

// ---------------------------------------------------------------------------
// Tabela de situações

struct TCaso {
    // One row describes an input and the output it must give. The rows are written as plain brace
    // lists, so the order of the fields here must match the order in all of them.
    const char* nome;
    TCRT crt;
    C cst;
    S csosn;
    double versao;
    // A plain function pointer, which a lambda converts to only if it captures nothing. It
    // receives the document too, because some cases change the state, the environment or the
    // consumer and not just the ICMS.
    void (*ajuste)(TNFe&, TICMS&);
    F regra938;
    F regra906;
    const char* grupo;
    const char* filhos;
    const char* trecho;   // trecho esperado no XML do ICMS ("" = não confere)
    // False only leaves the row out of the round trip; it does not claim that the result would
    // differ. In the rows marked true, a rule 938 or 906 that is passed does not apply to the
    // document.
    bool voltaIgual;      // lido e reescrito dá o mesmo ICMS
};

// For rows that test the defaults: the ICMS then has its code and nothing else filled.
void Nada(TNFe&, TICMS&) {}

const char* const kST = "modBCST,vBCST,pICMSST,vICMSST";

// Returns a new table on each call, so the two tests that walk through it cannot influence each
// other. To add a case, add a row; the expected list must name all children in order, because it
// is compared as one string.
std::vector<TCaso> Casos()
{
    // Short name for "rule switched off". In a row the first of the two rule fields is 938 and the
    // second 906, so "F::fgtSempre, N" forces 938 and leaves 906 alone.
    const F N = F::fgtNunca;
    // Under this regime the CSOSN picks the group: the row with CST 00 and CSOSN 101 must give
    // ICMSSN101. The single-phase fuel codes are the exception, since CST 02 with CSOSN 102 gives
    // ICMS02. Without a CSOSN the group is named ICMSSN and holds an empty tag.
    const TCRT crt1 = TCRT::crt1;
    // Here the CST picks the group. Regime 2 behaves the same way: the row with CST 00 and CSOSN
    // 102 must come out as ICMS00.
    const TCRT crt3 = TCRT::crt3;
    // A rate of 18 is written as 18.00 in version 3.00 and as 18.0000 in 3.10 and 4.00. For CST 00
    // a pFCP of 2 alone brings pFCP and a zero vFCP, while vBCFCP alone brings nothing. The group
    // can depend on the version too: cstRep60 goes to ICMS60 in 3.10 and to ICMSST in 4.00. The
    // state matters for CST 51, whose zeros are written for SP and left out for MG.
    std::vector<TCaso> v = {
        // --- regime normal
        {"00 básico", crt3, C::cst00, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.vBC = 100; i.pICMS = 18; i.vICMS = 18; }, N, N, "ICMS00",
         "orig,CST,modBC,vBC,pICMS,vICMS",
         "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>0</modBC><vBC>100.00</vBC><pICMS>18.0000</pICMS>"
         "<vICMS>18.00</vICMS></ICMS00></ICMS>",
         true},
        {"00 pFCP sem vFCP", crt3, C::cst00, S::csosnVazio, 4.00, [](TNFe&, TICMS& i) { i.pFCP = 2; }, N, N,
         "ICMS00", "orig,CST,modBC,vBC,pICMS,vICMS,pFCP,vFCP", "<pFCP>2.0000</pFCP><vFCP>0.00</vFCP>", true},
        {"00 vBCFCP sozinho não abre o FCP", crt3, C::cst00, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.vBCFCP = 10; }, N, N, "ICMS00", "orig,CST,modBC,vBC,pICMS,vICMS", "", false},
        {"00 FCP na 3.10 não sai", crt3, C::cst00, S::csosnVazio, 3.10, [](TNFe&, TICMS& i) { i.pFCP = 2; }, N,
         N, "ICMS00", "orig,CST,modBC,vBC,pICMS,vICMS", "", false},
        {"00 percentual na 3.00", crt3, C::cst00, S::csosnVazio, 3.00, [](TNFe&, TICMS& i) { i.pICMS = 18; }, N,
         N, "ICMS00", "orig,CST,modBC,vBC,pICMS,vICMS", "<pICMS>18.00</pICMS>", true},
        {"00 percentual na 3.10", crt3, C::cst00, S::csosnVazio, 3.10, [](TNFe&, TICMS& i) { i.pICMS = 18; }, N,
         N, "ICMS00", "orig,CST,modBC,vBC,pICMS,vICMS", "<pICMS>18.0000</pICMS>", true},
        {"00 regime 2", TCRT::crt2, C::cst00, S::csosn102, 4.00, Nada, N, N, "ICMS00",
         "orig,CST,modBC,vBC,pICMS,vICMS", "", true},
        {"10 básico", crt3, C::cst10, S::csosnVazio, 4.00, Nada, N, N, "ICMS10",
         "orig,CST,modBC,vBC,pICMS,vICMS,modBCST,vBCST,pICMSST,vICMSST", "", true},
        {"10 com UFST", crt3, C::cst10, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.UFST = QStringLiteral("SP"); i.pRedBC = 10; i.pMVAST = 40; }, N, N, "ICMS10",
         "orig,CST,modBC,vBC,pRedBC,pICMS,vICMS,modBCST,pMVAST,vBCST,pICMSST,vICMSST,pBCOp,UFST",
         "<pRedBC>10.00</pRedBC>", true},
        {"10 com pBCOp, UFST vazia", crt3, C::cst10, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.pBCOp = 50; }, N, N, "ICMS10",
         "orig,CST,modBC,vBC,pICMS,vICMS,modBCST,vBCST,pICMSST,vICMSST,pBCOp,UFST", "<UFST></UFST>", true},
        {"10 desonerado não leva a desoneração", crt3, C::cst10, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.vICMSDeson = 5; }, N, N, "ICMS10",
         "orig,CST,modBC,vBC,pICMS,vICMS,modBCST,vBCST,pICMSST,vICMSST", "", false},
        {"10 FCP, FCP-ST e ST desonerado", crt3, C::cst10, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) {
             // For the ST part of the FCP only the base is filled, and still all three tags must
             // appear, with zeros for the other two. The exemption of the ST brings its reason
             // along, here 9.
             i.vBCFCP = 100; i.pFCP = 2; i.vFCP = 2; i.vBCFCPST = 100; i.vICMSSTDeson = 3;
             i.motDesICMSST = TmotDesICMS::motDesICMS9;
         },
         N, N, "ICMS10",
         "orig,CST,modBC,vBC,pICMS,vICMS,vBCFCP,pFCP,vFCP,modBCST,vBCST,pICMSST,vICMSST,vBCFCPST,pFCPST,vFCPST,"
         "vICMSSTDeson,motDesICMSST",
         "<vICMSSTDeson>3.00</vICMSSTDeson><motDesICMSST>9</motDesICMSST>", true},
        {"10 FCP na 3.10 não sai", crt3, C::cst10, S::csosnVazio, 3.10,
         [](TNFe&, TICMS& i) { i.vBCFCP = 100; i.vBCFCPST = 100; i.vICMSSTDeson = 3; }, N, N, "ICMS10",
         "orig,CST,modBC,vBC,pICMS,vICMS,modBCST,vBCST,pICMSST,vICMSST", "", false},
        {"ICMSPart CST 10 desonerado", crt3, C::cstPart10, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.vICMSDeson = 5; i.UFST = QStringLiteral("RJ"); i.pBCOp = 40; }, N, N,
         "ICMSPart",
         "orig,CST,modBC,vBC,pICMS,vICMS,modBCST,vBCST,pICMSST,vICMSST,pBCOp,UFST,vICMSDeson,motDesICMS",
         "<CST>10</CST>", true},
        {"20 desonerado na 3.10", crt3, C::cst20, S::csosnVazio, 3.10,
         [](TNFe&, TICMS& i) { i.vICMSDeson = 5; i.indDeduzDeson = TIndicadorEx::tieSim; }, N, N, "ICMS20",
         "orig,CST,modBC,pRedBC,vBC,pICMS,vICMS,vICMSDeson,motDesICMS", "", true},
        {"20 desonerado na 3.00", crt3, C::cst20, S::csosnVazio, 3.00, [](TNFe&, TICMS& i) { i.vICMSDeson = 5; },
         N, N, "ICMS20", "orig,CST,modBC,pRedBC,vBC,pICMS,vICMS", "", false},
        {"20 na 4.00 sem indicador", crt3, C::cst20, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.vICMSDeson = 5; }, N, N, "ICMS20",
         "orig,CST,modBC,pRedBC,vBC,pICMS,vICMS,vICMSDeson,motDesICMS", "", true},
        {"20 na 4.00 com indicador", crt3, C::cst20, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.vICMSDeson = 5; i.indDeduzDeson = TIndicadorEx::tieSim; i.vBCFCP = 1; }, N, N,
         "ICMS20", "orig,CST,modBC,pRedBC,vBC,pICMS,vICMS,vBCFCP,pFCP,vFCP,vICMSDeson,motDesICMS,indDeduzDeson",
         "<indDeduzDeson>1</indDeduzDeson>", true},
        {"ICMSPart CST 20 na 3.10", crt3, C::cstPart20, S::csosnVazio, 3.10, [](TNFe&, TICMS& i) { i.vICMSDeson = 5; },
         N, N, "ICMS20", "orig,CST,modBC,pRedBC,vBC,pICMS,vICMS", "", false},
        {"ICMSPart CST 20 na 4.00", crt3, C::cstPart20, S::csosnVazio, 4.00, [](TNFe&, TICMS& i) { i.vICMSDeson = 5; },
         N, N, "ICMS20", "orig,CST,modBC,pRedBC,vBC,pICMS,vICMS,vICMSDeson,motDesICMS", "", false},
        {"30 desonerado", crt3, C::cst30, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.vICMSDeson = 5; i.pFCPST = 2; }, N, N, "ICMS30",
         "orig,CST,modBCST,vBCST,pICMSST,vICMSST,vBCFCPST,pFCPST,vFCPST,vICMSDeson,motDesICMS", "", true},
        {"40 na 2.00", crt3, C::cst40, S::csosnVazio, 2.00, [](TNFe&, TICMS& i) { i.vICMS = 10; }, N, N,
         "ICMS40", "orig,CST,vICMS,motDesICMS", "<vICMS>10.00</vICMS><motDesICMS>1</motDesICMS>", true},
        {"40 na 4.00 com vICMS", crt3, C::cst40, S::csosnVazio, 4.00, [](TNFe&, TICMS& i) { i.vICMS = 10; }, N,
         N, "ICMS40", "orig,CST", "", false},
        {"41 desonerado", crt3, C::cst41, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) {
             // CST 41 shares the group ICMS40, so only the CST tag tells it apart. The indicator
             // set to no must be written as 0; leaving it out is reserved for the state without an
             // indicator.
             i.vICMSDeson = 5; i.indDeduzDeson = TIndicadorEx::tieNao; i.motDesICMS = TmotDesICMS::motDesICMS90;
         },
         N, N, "ICMS40", "orig,CST,vICMSDeson,motDesICMS,indDeduzDeson",
         "<CST>41</CST><vICMSDeson>5.00</vICMSDeson><motDesICMS>90</motDesICMS><indDeduzDeson>0</indDeduzDeson>",
         true},
        {"50", crt3, C::cst50, S::csosnVazio, 4.00, Nada, N, N, "ICMS40", "orig,CST", "<CST>50</CST>", true},
        {"51 no RJ/SP/PR zeros", crt3, C::cst51, S::csosnVazio, 4.00, Nada, N, N, "ICMS51",
         "orig,CST,modBC,pRedBC,vBC,pICMS,vICMSOp,pDif,vICMSDif,vICMS",
         "<pRedBC>0.0000</pRedBC><vBC>0.00</vBC>", true},
        {"51 em MG zeros", crt3, C::cst51, S::csosnVazio, 4.00, [](TNFe& n, TICMS&) { n.Ide.cUF = 31; }, N, N,
         "ICMS51", "orig,CST,modBC", "", true},
        {"51 em MG sem modBC", crt3, C::cst51, S::csosnVazio, 4.00,
         [](TNFe& n, TICMS& i) { n.Ide.cUF = 31; i.modBC = TmodBC::modBCNenhum; }, N, N, "ICMS51", "orig,CST", "",
         true},
        {"51 diferido com FCP", crt3, C::cst51, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) {
             // The base and the rate of the FCP are not filled but have to come out together with
             // its value. The text cBenefRBC takes its place between pRedBC and vBC, and the
             // deferral of 100 is written with four decimals.
             i.cBenefRBC = QStringLiteral("SP123456"); i.pDif = 100; i.vFCP = 1; i.pFCPDif = 100; i.vFCPDif = 1;
         },
         N, N, "ICMS51",
         "orig,CST,modBC,pRedBC,cBenefRBC,vBC,pICMS,vICMSOp,pDif,vICMSDif,vICMS,vBCFCP,pFCP,vFCP,pFCPDif,vFCPDif",
         "<pDif>100.0000</pDif>", true},
        {"60 zeros", crt3, C::cst60, S::csosnVazio, 4.00, Nada, N, N, "ICMS60", "orig,CST", "", true},
        {"60 regra 938 sempre", crt3, C::cst60, S::csosnVazio, 4.00, Nada, F::fgtSempre, N, "ICMS60",
         "orig,CST,vBCSTRet,pST,vICMSSubstituto,vICMSSTRet",
         "<vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST><vICMSSubstituto>0.00</vICMSSubstituto>"
         "<vICMSSTRet>0.00</vICMSSTRet>",
         false},
        {"60 regra 938 produção em homologação", crt3, C::cst60, S::csosnVazio, 4.00,
         [](TNFe& n, TICMS&) { n.Ide.tpAmb = TDoxTipoAmbiente::taHomologacao; }, F::fgtSomenteProducao, N,
         "ICMS60", "orig,CST", "", true},
        {"60 regra 938 homologação em homologação", crt3, C::cst60, S::csosnVazio, 4.00,
         [](TNFe& n, TICMS&) { n.Ide.tpAmb = TDoxTipoAmbiente::taHomologacao; }, F::fgtSomenteHomologacao, N,
         "ICMS60", "orig,CST,vBCSTRet,pST,vICMSSubstituto,vICMSSTRet", "", false},
        {"60 regra 938 produção em produção", crt3, C::cst60, S::csosnVazio, 4.00, Nada, F::fgtSomenteProducao,
         N, "ICMS60", "orig,CST,vBCSTRet,pST,vICMSSubstituto,vICMSSTRet", "", false},
        {"60 regra 938 homologação em produção", crt3, C::cst60, S::csosnVazio, 4.00, Nada,
         F::fgtSomenteHomologacao, N, "ICMS60", "orig,CST", "", true},
        {"60 regra 906 consumidor final", crt3, C::cst60, S::csosnVazio, 4.00,
         [](TNFe& n, TICMS&) { n.Ide.indFinal = TindFinal::indFinal1; }, N, F::fgtSempre, "ICMS60",
         "orig,CST,pRedBCEfet,vBCEfet,pICMSEfet,vICMSEfet",
         "<pRedBCEfet>0.0000</pRedBCEfet><vBCEfet>0.00</vBCEfet>", false},
        {"60 regra 906 sem consumidor final", crt3, C::cst60, S::csosnVazio, 4.00, Nada, N, F::fgtSempre,
         "ICMS60", "orig,CST", "", true},
        {"60 regra 906 homologação em produção", crt3, C::cst60, S::csosnVazio, 4.00,
         [](TNFe& n, TICMS&) { n.Ide.indFinal = TindFinal::indFinal1; }, N, F::fgtSomenteHomologacao, "ICMS60",
         "orig,CST", "", true},
        {"60 retido na 3.10", crt3, C::cst60, S::csosnVazio, 3.10,
         [](TNFe&, TICMS& i) { i.vBCSTRet = 10; i.pST = 18; i.vBCFCPSTRet = 1; i.vBCEfet = 1; }, N, N, "ICMS60",
         "orig,CST,vBCSTRet,vICMSSTRet", "", false},
        {"60 retido na 4.00", crt3, C::cst60, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.vBCSTRet = 10; i.pST = 18; i.vBCFCPSTRet = 1; i.vBCEfet = 1; }, N, N, "ICMS60",
         "orig,CST,vBCSTRet,pST,vICMSSTRet,vBCFCPSTRet,pFCPSTRet,vFCPSTRet,pRedBCEfet,vBCEfet,pICMSEfet,vICMSEfet",
         "", true},
        {"70 desonerado na 3.00", crt3, C::cst70, S::csosnVazio, 3.00, [](TNFe&, TICMS& i) { i.vICMSDeson = 5; },
         N, N, "ICMS70", "orig,CST,modBC,pRedBC,vBC,pICMS,vICMS,modBCST,vBCST,pICMSST,vICMSST,vICMSDeson,motDesICMS",
         "", true},
        {"70 completo na 4.00", crt3, C::cst70, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.vICMSDeson = 5; i.pFCP = 1; i.vFCPST = 1; i.vICMSSTDeson = 2; }, N, N, "ICMS70",
         "orig,CST,modBC,pRedBC,vBC,pICMS,vICMS,vBCFCP,pFCP,vFCP,modBCST,vBCST,pICMSST,vICMSST,vBCFCPST,pFCPST,"
         "vFCPST,vICMSDeson,motDesICMS,vICMSSTDeson,motDesICMSST",
         "", true},
        {"80", crt3, C::cst80, S::csosnVazio, 4.00, [](TNFe&, TICMS& i) { i.vBC = 5; }, N, N, "ICMS80",
         "orig,CST", "", false},
        {"81", crt3, C::cst81, S::csosnVazio, 4.00, Nada, N, N, "ICMS81", "orig,CST", "", false},
        {"90 zeros", crt3, C::cst90, S::csosnVazio, 4.00, Nada, N, N, "ICMS90", "orig,CST", "", true},
        {"90 desonerado na 3.00", crt3, C::cst90, S::csosnVazio, 3.00, [](TNFe&, TICMS& i) { i.vICMSDeson = 5; },
         N, N, "ICMS90", "orig,CST", "", false},
        {"90 só ST", crt3, C::cst90, S::csosnVazio, 4.00, [](TNFe&, TICMS& i) { i.vBCST = 10; i.pMVAST = 40; }, N,
         N, "ICMS90", "orig,CST,modBCST,pMVAST,vBCST,pICMSST,vICMSST", "<pMVAST>40.00</pMVAST>", true},
        {"90 próprio com diferimento", crt3, C::cst90, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.vBC = 100; i.vICMS = 18; i.pDif = 10; i.pRedBC = 5; }, N, N, "ICMS90",
         "orig,CST,modBC,vBC,pRedBC,pICMS,vICMSOp,pDif,vICMSDif,vICMS", "", true},
        {"90 completo", crt3, C::cst90, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) {
             // In CST 90 zeros are treated differently from CST 10: vFCP is written alone, without
             // base and rate, and so is vBCFCPST. A deferred FCP value still brings its rate, an
             // exempted value its reason, and UFST brings pBCOp even though that is zero.
             i.vBC = 100; i.vICMS = 18; i.vFCP = 1; i.vFCPDif = 1; i.pICMSST = 18; i.vBCFCPST = 1;
             i.vICMSDeson = 3; i.UFST = QStringLiteral("MG"); i.vICMSSTDeson = 2;
         },
         N, N, "ICMS90",
         "orig,CST,modBC,vBC,pICMS,vICMS,vFCP,pFCPDif,vFCPDif,modBCST,vBCST,pICMSST,vICMSST,vBCFCPST,vICMSDeson,"
         "motDesICMS,pBCOp,UFST,vICMSSTDeson,motDesICMSST",
         "", true},
        {"ICMSPart CST 90", crt3, C::cstPart90, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) {
             // Deferral, FCP, ST part of the FCP and ST exemption are filled to prove that
             // ICMSPart leaves them out. What remains is the own ICMS, the ST and the pair pBCOp
             // and UFST.
             i.vBC = 100; i.vICMS = 18; i.pDif = 10; i.vFCP = 1; i.vBCST = 10; i.vFCPST = 1; i.vICMSSTDeson = 2;
             i.UFST = QStringLiteral("MG"); i.pBCOp = 50;
         },
         N, N, "ICMSPart", "orig,CST,modBC,vBC,pICMS,vICMS,modBCST,vBCST,pICMSST,vICMSST,pBCOp,UFST", "", false},
        {"Rep 41", crt3, C::cstRep41, S::csosnVazio, 4.00, Nada, N, N, "ICMSST",
         "orig,CST,vBCSTRet,vICMSSTRet,vBCSTDest,vICMSSTDest", "<CST>41</CST>", true},
        {"Rep 41 regra 938", crt3, C::cstRep41, S::csosnVazio, 4.00, Nada, F::fgtSempre, N, "ICMSST",
         "orig,CST,vBCSTRet,pST,vICMSSubstituto,vICMSSTRet,vBCSTDest,vICMSSTDest", "", false},
        {"Rep 60 na 3.10", crt3, C::cstRep60, S::csosnVazio, 3.10, Nada, N, N, "ICMS60",
         "orig,CST,vBCSTRet,vICMSSTRet,vBCSTDest,vICMSSTDest", "", false},
        {"Rep 60 na 4.00", crt3, C::cstRep60, S::csosnVazio, 4.00,
         [](TNFe& n, TICMS& i) { n.Ide.indFinal = TindFinal::indFinal1; i.pFCPSTRet = 1; }, N, F::fgtSempre,
         "ICMSST",
         "orig,CST,vBCSTRet,vICMSSTRet,pFCPSTRet,vBCSTDest,vICMSSTDest,pRedBCEfet,vBCEfet,pICMSEfet,vICMSEfet",
         "<vICMSSTRet>0.00</vICMSSTRet><pFCPSTRet>1.0000</pFCPSTRet><vBCSTDest>", false},
        {"sem grupo próprio (45)", crt3, C::cst45, S::csosnVazio, 4.00, Nada, N, N, "ICMS45", "orig,CST", "",
         false},
        // --- Simples Nacional
        {"SN 102", crt1, C::cstVazio, S::csosn102, 4.00, Nada, N, N, "ICMSSN102", "orig,CSOSN",
         "<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>", true},
        {"SN 102 sem origem", crt1, C::cstVazio, S::csosn102, 4.00,
         [](TNFe&, TICMS& i) { i.orig = TOrigemMercadoria::oeVazio; }, N, N, "ICMSSN102", "CSOSN", "", true},
        {"SN 103", crt1, C::cstVazio, S::csosn103, 4.00, Nada, N, N, "ICMSSN102", "orig,CSOSN",
         "<CSOSN>103</CSOSN>", true},
        {"SN 400", crt1, C::cstVazio, S::csosn400, 4.00, Nada, N, N, "ICMSSN102", "orig,CSOSN", "", true},
        {"MEI 300 sem origem", TCRT::crt4, C::cstVazio, S::csosn300, 4.00,
         [](TNFe&, TICMS& i) { i.orig = TOrigemMercadoria::oeVazio; }, N, N, "ICMSSN102", "CSOSN",
         "<CSOSN>300</CSOSN>", true},
        {"SN 101", crt1, C::cst00, S::csosn101, 4.00,
         [](TNFe&, TICMS& i) { i.pCredSN = Currency::DeBruto(12500); i.vCredICMSSN = 1; }, N, N, "ICMSSN101",
         "orig,CSOSN,pCredSN,vCredICMSSN", "<pCredSN>1.2500</pCredSN><vCredICMSSN>1.00</vCredICMSSN>", true},
        {"SN 101 sem origem", crt1, C::cstVazio, S::csosn101, 4.00,
         [](TNFe&, TICMS& i) { i.orig = TOrigemMercadoria::oeVazio; }, N, N, "ICMSSN101",
         "orig,CSOSN,pCredSN,vCredICMSSN", "<orig></orig>", true},
        {"SN 201 na 3.10", crt1, C::cstVazio, S::csosn201, 3.10, [](TNFe&, TICMS& i) { i.vBCFCPST = 10; }, N, N,
         "ICMSSN201", "orig,CSOSN,modBCST,vBCST,pICMSST,vICMSST,pCredSN,vCredICMSSN", "", false},
        {"SN 201 na 4.00", crt1, C::cstVazio, S::csosn201, 4.00, [](TNFe&, TICMS& i) { i.vBCFCPST = 10; }, N, N,
         "ICMSSN201", "orig,CSOSN,modBCST,vBCST,pICMSST,vICMSST,vBCFCPST,pFCPST,vFCPST,pCredSN,vCredICMSSN", "",
         true},
        {"SN 202", crt1, C::cstVazio, S::csosn202, 4.00, [](TNFe&, TICMS& i) { i.pFCPST = 1; }, N, N,
         "ICMSSN202", "orig,CSOSN,modBCST,vBCST,pICMSST,vICMSST,vBCFCPST,pFCPST,vFCPST", "", true},
        {"SN 203", crt1, C::cstVazio, S::csosn203, 4.00, Nada, N, N, "ICMSSN202",
         "orig,CSOSN,modBCST,vBCST,pICMSST,vICMSST", "<CSOSN>203</CSOSN>", true},
        {"SN 500 na 3.10", crt1, C::cstVazio, S::csosn500, 3.10, [](TNFe&, TICMS& i) { i.vBCSTRet = 10; }, N, N,
         "ICMSSN500", "orig,CSOSN,vBCSTRet,vICMSSTRet", "", true},
        {"SN 500 na 4.00", crt1, C::cstVazio, S::csosn500, 4.00, [](TNFe&, TICMS& i) { i.vBCSTRet = 10; }, N, N,
         "ICMSSN500", "orig,CSOSN,vBCSTRet,pST,vICMSSTRet", "<pST>0.0000</pST>", true},
        {"SN 500 regra 938", crt1, C::cstVazio, S::csosn500, 3.10, Nada, F::fgtSempre, N, "ICMSSN500",
         "orig,CSOSN,vBCSTRet,vICMSSTRet", "", false},
        {"SN 500 na 4.00 regra 938", crt1, C::cstVazio, S::csosn500, 4.00, [](TNFe&, TICMS& i) { i.vBCSTRet = 10; },
         F::fgtSempre, N, "ICMSSN500", "orig,CSOSN,vBCSTRet,pST,vICMSSubstituto,vICMSSTRet",
         "<vICMSSubstituto>0.00</vICMSSubstituto>", false},
        {"SN 500 completo", crt1, C::cstVazio, S::csosn500, 4.00,
         [](TNFe&, TICMS& i) { i.vICMSSubstituto = 1; i.vFCPSTRet = 1; i.vICMSEfet = 1; }, N, N, "ICMSSN500",
         "orig,CSOSN,vBCSTRet,pST,vICMSSubstituto,vICMSSTRet,vBCFCPSTRet,pFCPSTRet,vFCPSTRet,pRedBCEfet,vBCEfet,"
         "pICMSEfet,vICMSEfet",
         "", true},
        {"SN 900 zeros", crt1, C::cstVazio, S::csosn900, 4.00, Nada, N, N, "ICMSSN900", "orig,CSOSN", "", true},
        {"SN 900 só vICMSST", crt1, C::cstVazio, S::csosn900, 4.00, [](TNFe&, TICMS& i) { i.vICMSST = 2; }, N, N,
         "ICMSSN900", "orig,CSOSN,modBCST,vBCST,pICMSST,vICMSST", "<vBCST>0.00</vBCST>", true},
        {"SN 900 completo", crt1, C::cstVazio, S::csosn900, 4.00,
         [](TNFe&, TICMS& i) { i.vBC = 10; i.pRedBC = 5; i.vBCST = 1; i.vFCPST = 1; i.pCredSN = 2; }, N, N,
         "ICMSSN900",
         "orig,CSOSN,modBC,vBC,pRedBC,pICMS,vICMS,modBCST,vBCST,pICMSST,vICMSST,vBCFCPST,pFCPST,vFCPST,pCredSN,"
         "vCredICMSSN",
         "", true},
        {"SN 900 FCP-ST sem ST", crt1, C::cstVazio, S::csosn900, 4.00, [](TNFe&, TICMS& i) { i.vFCPST = 1; }, N,
         N, "ICMSSN900", "orig,CSOSN,vBCFCPST,pFCPST,vFCPST", "", false},
        {"SN sem CSOSN", crt1, C::cst00, S::csosnVazio, 4.00, Nada, N, N, "ICMSSN", "orig,CSOSN",
         "<CSOSN></CSOSN>", false},
        // --- combustíveis monofásicos (qualquer regime)
        {"02 regime normal", crt3, C::cst02, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.qBCMono = 100; i.adRemICMS = Currency::DeBruto(12345); i.vICMSMono = 123; }, N,
         N, "ICMS02", "orig,CST,qBCMono,adRemICMS,vICMSMono",
         "<qBCMono>100.0000</qBCMono><adRemICMS>1.2345</adRemICMS><vICMSMono>123.00</vICMSMono>", true},
        {"02 Simples Nacional", crt1, C::cst02, S::csosn102, 4.00, Nada, N, N, "ICMS02",
         "orig,CST,qBCMono,adRemICMS,vICMSMono", "<CST>02</CST>", true},
        {"15 com quantidade", crt3, C::cst15, S::csosnVazio, 4.00, [](TNFe&, TICMS& i) { i.qBCMono = 10; }, N, N,
         "ICMS15",
         "orig,CST,qBCMono,adRemICMS,vICMSMono,qBCMonoReten,adRemICMSReten,vICMSMonoReten,pRedAdRem,motRedAdRem",
         "<pRedAdRem>0.00</pRedAdRem><motRedAdRem>1</motRedAdRem>", false},
        {"15 com redução", crt3, C::cst15, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.qBCMono = 10; i.pRedAdRem = 5; i.motRedAdRem = TmotRedAdRem::motOutros; }, N, N,
         "ICMS15",
         "orig,CST,qBCMono,adRemICMS,vICMSMono,qBCMonoReten,adRemICMSReten,vICMSMonoReten,pRedAdRem,motRedAdRem",
         "<pRedAdRem>5.00</pRedAdRem><motRedAdRem>9</motRedAdRem>", true},
        {"15 sem quantidade", crt3, C::cst15, S::csosnVazio, 4.00, Nada, N, N, "ICMS15",
         "orig,CST,qBCMono,adRemICMS,vICMSMono,qBCMonoReten,adRemICMSReten,vICMSMonoReten", "", true},
        {"53 zeros", crt3, C::cst53, S::csosnVazio, 4.00, Nada, N, N, "ICMS53", "orig,CST,qBCMono", "", true},
        {"53 diferimento total", crt3, C::cst53, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) {
             // With a deferral of exactly 100 the percentage is written as 100.00. The row after
             // this one passes the raw value 335000, which is 33.5 at four decimals, and expects
             // 33.5000.
             i.adRemICMS = 1; i.vICMSMonoOp = 10; i.pDif = 100; i.vICMSMonoDif = 10; i.vICMSMono = 1;
             i.qBCMonoDif = 5; i.adRemICMSDif = 1;
         },
         N, N, "ICMS53", "orig,CST,qBCMono,adRemICMS,vICMSMonoOp,pDif,vICMSMonoDif,vICMSMono,qBCMonoDif,adRemICMSDif",
         "<pDif>100.00</pDif>", true},
        {"53 diferimento parcial", crt3, C::cst53, S::csosnVazio, 4.00,
         [](TNFe&, TICMS& i) { i.pDif = Currency::DeBruto(335000); }, N, N, "ICMS53", "orig,CST,qBCMono,pDif",
         "<pDif>33.5000</pDif>", true},
        {"61", crt1, C::cst61, S::csosnVazio, 4.00, [](TNFe&, TICMS& i) { i.qBCMonoRet = 3; }, N, N, "ICMS61",
         "orig,CST,qBCMonoRet,adRemICMSRet,vICMSMonoRet", "<qBCMonoRet>3.0000</qBCMonoRet>", true},
    };
    return v;
}

// Builds the document of a row in three layers: the common NFC-e, an empty ICMS with the codes of
// the row, and the row's own changes.
void Preparar(TNFe& nfe, const TCaso& c)
{
    Documento(nfe, c.versao, c.crt);
    TICMS& i = nfe.Det.Items(0).Imposto.ICMS;
    // Clears what MontarNFCe filled in. A value left over from the builder could open a group of
    // tags that the row does not expect. The defaults include national origin and modBC 0, as the
    // full text of the row "00 básico" shows.
    i = TICMS();
    i.CST = c.cst;
    i.CSOSN = c.csosn;
    // Runs last, so that it can override anything set before, including the environment and the
    // consumer from Documento.
    c.ajuste(nfe, i);
}

// Has no members; the tests create their own documents and share nothing but the functions above.
class NFeICMSTest : public ::testing::Test {};

} // namespace

// Checks for each row the group name, the sequence of its children and, where the row gives one, a
// fragment of the text with the formatted values.
TEST_F(NFeICMSTest, GrupoEElementosPorSituacao)
{
    // The table is a temporary, which the range-based loop keeps alive until it ends, so the
    // reference c stays valid in the body.
    for (const TCaso& c : Casos()) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        Preparar(nfe, c);
        const TResultado r = GerarICMS(nfe, c.regra938, c.regra906);
        EXPECT_EQ(r.grupo, QLatin1String(c.grupo));
        EXPECT_EQ(r.filhos, QLatin1String(c.filhos));
        // Skipped for rows with an empty fragment. In those the names and their order are checked,
        // but not the values.
        if (*c.trecho) { EXPECT_TRUE(r.xml.contains(QLatin1String(c.trecho))) << r.xml.toStdString(); }
    }
}

// Writes a document, reads it and writes the ICMS again. A field that the reader misses, or reads
// into the wrong code, shows up as a difference between the two ICMS texts.
TEST_F(NFeICMSTest, LidoEReescritoDaOMesmoICMS)
{
    for (const TCaso& c : Casos()) {
        if (!c.voltaIgual) continue;
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        Preparar(nfe, c);
        const TResultado escrito = GerarICMS(nfe, c.regra938, c.regra906);

        // This writer produces the complete document for the reader, since GerarICMS returns only
        // the ICMS. It is given neither rule, which makes no difference in these rows.
        TEscritorICMS w(nfe);
        w.GerarXml();
        TNFe lida;
        TNFeXmlReader r(&lida);
        r.Arquivo = w.Xml();
        ASSERT_TRUE(r.LerXml());
        // The NFC-e of the builder has two items. The check guards the access to item 0 in the
        // next step.
        ASSERT_EQ(lida.Det.Count(), 2);
        // The rules are passed again because they are options of the writer and not part of the
        // XML, so the model that was read does not carry them.
        const TResultado relido = GerarICMS(lida, c.regra938, c.regra906);
        // The complete element is compared, group name and decimals included, and not just the
        // list of tags.
        EXPECT_EQ(relido.xml, escrito.xml);
    }
}

TEST_F(NFeICMSTest, AlertasDosValoresObrigatorios)
{
    // Sets only the three fields that decide whether an alert is raised. The rest of the ICMS
    // stays as the builder filled it.
    struct Caso {
        const char* nome;
        TCRT crt;
        C cst;
        S csosn;
        TOrigemMercadoria orig;
        QStringList alertas;
    };
    // A missing origin is reported for CSOSN 101 but not for 102, where the tag is simply left
    // out. Under the normal regime the CSOSN 102 in the row without CST does not help: the missing
    // CST is still reported.
    const Caso casos[] = {
        {"SN sem CSOSN", TCRT::crt1, C::cst00, S::csosnVazio, TOrigemMercadoria::oeNacional,
         {QStringLiteral("N12a|CSOSN|Nenhum valor informado")}},
        {"SN 101 sem origem", TCRT::crt1, C::cst00, S::csosn101, TOrigemMercadoria::oeVazio,
         {QStringLiteral("N11|orig|Nenhum valor informado")}},
        {"SN 102 sem origem", TCRT::crt1, C::cst00, S::csosn102, TOrigemMercadoria::oeVazio, {}},
        {"normal sem CST", TCRT::crt3, C::cstVazio, S::csosn102, TOrigemMercadoria::oeNacional,
         {QStringLiteral("N12|CST|Nenhum valor informado")}},
        {"normal 00 completo", TCRT::crt3, C::cst00, S::csosnVazio, TOrigemMercadoria::oeEstrangeiraAdquiridaBrasil,
         {}},
    };
    // An empty expected list is a real check as well: in those rows the ICMS must raise no alert.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        Documento(nfe, 4.00, c.crt);
        TICMS& i = nfe.Det.Items(0).Imposto.ICMS;
        i.CST = c.cst;
        i.CSOSN = c.csosn;
        i.orig = c.orig;
        EXPECT_EQ(GerarICMS(nfe).alertas, c.alertas);
    }
    // Texto grande demais no cBenefRBC: alerta e o elemento sai mesmo assim.
    TNFe nfe;
    Documento(nfe, 4.00, TCRT::crt3);
    TICMS& i = nfe.Det.Items(0).Imposto.ICMS;
    i.CST = C::cst51;
    // Eleven characters exceed the limit of the tag. The alert quotes the text in brackets, and
    // the same eleven characters must reach the XML uncut.
    i.cBenefRBC = QStringLiteral("ABCDEFGHIJK");
    const TResultado r = GerarICMS(nfe);
    EXPECT_EQ(r.alertas,
              QStringList{QStringLiteral("N14a|cBenefRBC|Tamanho maior que o máximo permitido [ABCDEFGHIJK]")});
    EXPECT_TRUE(r.xml.contains(QStringLiteral("<cBenefRBC>ABCDEFGHIJK</cBenefRBC>")));
}

// ---------------------------------------------------------------------------
// Grupo imposto

namespace {

// Returns the names of the groups inside imposto for item 0 as one string, so a test can compare
// presence and order at once.
QString FilhosImposto(TNFe& nfe)
{
    TEscritorICMS w(nfe);
    // As in GerarICMS, the full pass comes first so that the version and the rules are settled
    // before the single group is generated.
    w.GerarXml();
    // The node returned is a temporary owner that lives until the end of the whole expression. The
    // names are copied into a string before it is released.
    return NomesFilhos(w.GerarDetImposto(0).get());
}

} // namespace

// Shows which tax groups an item gets, depending on whether it is goods or a service and on the
// purpose of the note. Each block has its own document, and the trace text names the block that
// failed.
TEST_F(NFeICMSTest, GruposDoImpostoPorTipoDeItemEDeNota)
{
    {
        SCOPED_TRACE("mercadoria");
        TNFe nfe;
        Documento(nfe, 4.00, TCRT::crt1);
        nfe.Det.Items(0).Imposto.vTotTrib = M("1.5");
        EXPECT_EQ(FilhosImposto(nfe), QStringLiteral("vTotTrib,ICMS,PIS,COFINS"));
        // Takes the total back to zero, which removes the tag. The second comparison then isolates
        // the effect of pICMSInterPart, which adds the group for the destination state after
        // COFINS.
        nfe.Det.Items(0).Imposto.vTotTrib = 0;
        nfe.Det.Items(0).Imposto.ICMSUFDest.pICMSInterPart = 100;
        EXPECT_EQ(FilhosImposto(nfe), QStringLiteral("ICMS,PIS,COFINS,ICMSUFDest"));
    }
    {
        SCOPED_TRACE("serviço com situação do ISSQN");
        TNFe nfe;
        Documento(nfe, 4.00, TCRT::crt3);
        nfe.Det.Items(0).Imposto.ISSQN.cSitTrib = TISSQNcSitTrib::cSitTribN;
        // The tax situation marks the item as a service; the base gives the ISSQN group a value to
        // write.
        nfe.Det.Items(0).Imposto.ISSQN.vBC = 10;
        // Split into names so that the search is for whole entries. In the plain string, "ICMS"
        // would also be found inside ICMSUFDest, and "II" inside any longer name that contains it.
        const QStringList filhos = FilhosImposto(nfe).split(QLatin1Char(','));
        EXPECT_FALSE(filhos.contains(QStringLiteral("vTotTrib")));
        EXPECT_FALSE(filhos.contains(QStringLiteral("ICMS")));
        EXPECT_FALSE(filhos.contains(QStringLiteral("II")));
        EXPECT_TRUE(filhos.contains(QStringLiteral("ISSQN"))) << filhos.join(',').toStdString();
    }
    {
        SCOPED_TRACE("código de serviço na 2.00 continua mercadoria");
        TNFe nfe;
        Documento(nfe, 2.00, TCRT::crt3);
        // The same service code has a different effect per version: in 2.00 the item keeps its
        // ICMS, while the block after this one expects ISSQN in its place for 4.00.
        nfe.Det.Items(0).Imposto.ISSQN.cListServ = QStringLiteral("01.01");
        const QStringList filhos = FilhosImposto(nfe).split(QLatin1Char(','));
        EXPECT_TRUE(filhos.contains(QStringLiteral("ICMS")));
        EXPECT_FALSE(filhos.contains(QStringLiteral("ISSQN")));
    }
    {
        SCOPED_TRACE("código de serviço na 4.00 é serviço");
        TNFe nfe;
        Documento(nfe, 4.00, TCRT::crt3);
        nfe.Det.Items(0).Imposto.ISSQN.cListServ = QStringLiteral("01.01");
        nfe.Det.Items(0).Imposto.ISSQN.vBC = 10;
        const QStringList filhos = FilhosImposto(nfe).split(QLatin1Char(','));
        EXPECT_FALSE(filhos.contains(QStringLiteral("ICMS")));
        EXPECT_TRUE(filhos.contains(QStringLiteral("ISSQN")));
    }
    {
        SCOPED_TRACE("nota de crédito de multa e juros");
        TNFe nfe;
        Documento(nfe, 4.00, TCRT::crt3);
        nfe.Ide.finNFe = TpcnFinalidadeNFe::fnCredito;
        nfe.Ide.tpNFCredito = TtpNFCredito::tcMultaJuros;
        nfe.Det.Items(0).Imposto.vTotTrib = M("2");
        // Filled on purpose, since in an ordinary note this percentage would add ICMSUFDest. Here
        // only the total of taxes may be left.
        nfe.Det.Items(0).Imposto.ICMSUFDest.pICMSInterPart = 100;
        EXPECT_EQ(FilhosImposto(nfe), QStringLiteral("vTotTrib"));
    }
    {
        SCOPED_TRACE("recebimento de pagamento de compra governamental");
        TNFe nfe;
        Documento(nfe, 4.00, TCRT::crt3);
        // This kind of operation empties the whole tax group, so the list of names is an empty
        // string.
        nfe.Ide.gCompraGov.tpOperGov = TtpOperGov::togRecebimentoPag;
        EXPECT_EQ(FilhosImposto(nfe), QString());
    }
    // In contrast to the block on fines and interest, these types must leave the ordinary taxes in
    // place, which shows by ICMS being the first child.
    for (const auto& [nome, credito, debito] :
         {std::tuple{"crédito de retorno", TtpNFCredito::tcRetorno, TtpNFDebito::tdNenhum},
          std::tuple{"crédito de redução", TtpNFCredito::tcReducaoValores, TtpNFDebito::tdNenhum},
          std::tuple{"débito de perda em estoque", TtpNFCredito::tcNenhum, TtpNFDebito::tdPerdaEmEstoque}}) {
        SCOPED_TRACE(nome);
        TNFe nfe;
        Documento(nfe, 4.00, TCRT::crt3);
        // The purpose is debit in all three runs, also in the two that set a credit type. What
        // varies is the pair of type fields.
        nfe.Ide.finNFe = TpcnFinalidadeNFe::fnDebito;
        nfe.Ide.tpNFCredito = credito;
        nfe.Ide.tpNFDebito = debito;
        EXPECT_TRUE(FilhosImposto(nfe).startsWith(QStringLiteral("ICMS")));
    }
    {
        SCOPED_TRACE("débito de pagamento antecipado com crédito de retorno");
        TNFe nfe;
        Documento(nfe, 4.00, TCRT::crt3);
        nfe.Ide.finNFe = TpcnFinalidadeNFe::fnDebito;
        nfe.Ide.tpNFDebito = TtpNFDebito::tdPagamentoAntecipado;
        nfe.Ide.tpNFCredito = TtpNFCredito::tcRetorno;
        // IPI and ISSQN are filled so that their absence from the result means something. The
        // expected groups are PIS, COFINS and the share for the destination state; ICMS is dropped
        // as well.
        nfe.Det.Items(0).Imposto.IPI.CST = TCSTIPI::ipi50;
        nfe.Det.Items(0).Imposto.ISSQN.cSitTrib = TISSQNcSitTrib::cSitTribN;
        nfe.Det.Items(0).Imposto.ISSQN.vBC = 10;
        nfe.Det.Items(0).Imposto.ICMSUFDest.pICMSInterPart = 100;
        EXPECT_EQ(FilhosImposto(nfe), QStringLiteral("PIS,COFINS,ICMSUFDest"));
    }
    {
        SCOPED_TRACE("partilha para o destino só com pICMSInterPart");
        TNFe nfe;
        Documento(nfe, 4.00, TCRT::crt3);
        // Base, rate and value are filled but the percentage of the share is left at zero. The
        // group depends on that percentage alone, so the three values must not open it.
        TICMSUFDest& d = nfe.Det.Items(0).Imposto.ICMSUFDest;
        d.vBCUFDest = 100;
        d.pICMSUFDest = 18;
        d.vICMSUFDest = 18;
        EXPECT_FALSE(FilhosImposto(nfe).contains(QStringLiteral("ICMSUFDest")));
    }
    {
        SCOPED_TRACE("IS só com CST e base");
        TNFe nfe;
        Documento(nfe, 4.00, TCRT::crt3);
        // The reference goes straight into the model, so each change below takes effect in the
        // next call of FilhosImposto. It holds as long as the list of items is not altered.
        TgIS& is = nfe.Det.Items(0).Imposto.IS;
        is.CSTIS = QStringLiteral("000");
        is.cClassTribIS = QStringLiteral("000001");
        // The base is still zero here, and the group stays out even though both codes are filled.
        EXPECT_EQ(FilhosImposto(nfe), QStringLiteral("ICMS,PIS,COFINS"));
        // A negative base is tried as well: the condition is a base greater than zero and not
        // merely different from zero.
        is.vBCIS = -1;
        EXPECT_EQ(FilhosImposto(nfe), QStringLiteral("ICMS,PIS,COFINS"));
        is.vBCIS = 10;
        EXPECT_EQ(FilhosImposto(nfe), QStringLiteral("ICMS,PIS,COFINS,IS"));
        // With the base still at 10, removing the code must close the group again. Both conditions
        // are needed.
        is.CSTIS.clear();
        EXPECT_EQ(FilhosImposto(nfe), QStringLiteral("ICMS,PIS,COFINS"));
        // Nota de crédito sem tributos: IS continua.
        is.CSTIS = QStringLiteral("000");
        nfe.Ide.finNFe = TpcnFinalidadeNFe::fnCredito;
        nfe.Ide.tpNFCredito = TtpNFCredito::tcMultaJuros;
        // A credit note for fines and interest loses ICMS, PIS and COFINS, so what is left shows
        // that IS does not follow the rule for the other taxes.
        EXPECT_EQ(FilhosImposto(nfe), QStringLiteral("IS"));
        // IBSCBS sempre por último, quando o seu escritor o gera.
        nfe.Det.Items(0).Imposto.IBSCBS.CST = TCSTIBSCBS::cst410;
        nfe.Det.Items(0).Imposto.IBSCBS.cClassTrib = QStringLiteral("410001");
        EXPECT_EQ(FilhosImposto(nfe), QStringLiteral("IS,IBSCBS"));
    }
}

// ---------------------------------------------------------------------------
// Leitura

namespace {

// Lê "<imposto>...</imposto>" para um item novo.
void LerImposto(const QString& xml, TDetCollectionItem& item)
{
    // The note exists only because the reader needs one; the result goes into the item passed in.
    // Values the item already has are kept before the call, which several tests use to see what
    // the reader overwrites.
    TNFe nfe;
    TLeitorICMS r(&nfe);
    TDoxXmlDocument doc;
    doc.LoadFromXml(xml);
    // The nodes belong to the local document, so reading has to finish before this function
    // returns.
    r.LerDetImposto(item, doc.Root());
}

QString Imposto(const char* grupo, const QString& conteudo)
{
    // The group name goes in twice and the content once. Both are replaced in a single pass, so a
    // placeholder inside the content survives and can be filled by a later arg call, as the test
    // on indDeduzDeson does. Chaining two separate arg calls could replace that placeholder too
    // early.
    return QStringLiteral("<imposto><vTotTrib>3.21</vTotTrib><ICMS><%1>%2</%1></ICMS></imposto>")
        .arg(QLatin1String(grupo), conteudo);
}

// Lets the tests pass ordinary literals, read as UTF-8, and leaves the wrapping to the other
// overload.
QString Imposto(const char* grupo, const char* conteudo)
{
    return Imposto(grupo, QString::fromUtf8(conteudo));
}

} // namespace

// The same CST can stand for different situations, and only the group name tells them apart. A 10
// inside ICMSPart becomes cstPart10, a 10 inside ICMS10 stays cst10, and a 41 is cstRep41 in
// ICMSST but cst41 in ICMS40.
TEST_F(NFeICMSTest, LeituraAjustaASituacaoPeloGrupo)
{
    struct Caso {
        const char* grupo;
        const char* cst;
        C esperado;
    };
    // Contains the adjusted pairs and, next to them, ordinary groups with the same numbers, so an
    // adjustment applied too widely would fail too.
    const Caso casos[] = {
        {"ICMSPart", "10", C::cstPart10}, {"ICMSPart", "90", C::cstPart90}, {"ICMSST", "41", C::cstRep41},
        {"ICMSST", "60", C::cstRep60},    {"ICMS60", "60", C::cst60},       {"ICMS10", "10", C::cst10},
        {"ICMS90", "90", C::cst90},       {"ICMS40", "41", C::cst41},       {"ICMS02", "02", C::cst02},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.grupo) + " " + c.cst);
        TDetCollectionItem item;
        // The content is completed first and then wrapped by Imposto. The origin is 2 and not 0,
        // so a reader that left the default in place would be noticed.
        LerImposto(Imposto(c.grupo, QStringLiteral("<orig>2</orig><CST>%1</CST>").arg(QLatin1String(c.cst))), item);
        EXPECT_EQ(item.Imposto.ICMS.CST, c.esperado);
        EXPECT_EQ(item.Imposto.ICMS.orig, TOrigemMercadoria::oeEstrangeiraAdquiridaBrasil);
        // The amount comes from the fixed frame that Imposto puts around the group, and proves
        // that the adjustment leaves the fields beside the ICMS alone.
        EXPECT_EQ(item.Imposto.vTotTrib, M("3.21"));
    }
}

TEST_F(NFeICMSTest, LeituraDosCamposDoGrupo)
{
    {
        SCOPED_TRACE("ICMS80 não é lido");
        TDetCollectionItem item;
        // The XML carries origin 1 and CST 80, yet the item keeps its defaults. The writer can
        // produce this group, so it is a situation that does not come back on reading.
        LerImposto(Imposto("ICMS80", "<orig>1</orig><CST>80</CST>"), item);
        EXPECT_EQ(item.Imposto.ICMS.CST, C::cstVazio);
        EXPECT_EQ(item.Imposto.ICMS.orig, TOrigemMercadoria::oeNacional);
    }
    {
        SCOPED_TRACE("motRedAdRem sem pRedAdRem fica como estava");
        TDetCollectionItem item;
        // Starts with a reason different from the one in the XML. Otherwise it could not be seen
        // whether the first reading kept the old value or took the new one.
        item.Imposto.ICMS.motRedAdRem = TmotRedAdRem::motOutros;
        LerImposto(Imposto("ICMS15", "<orig>0</orig><CST>15</CST><motRedAdRem>1</motRedAdRem>"), item);
        EXPECT_EQ(item.Imposto.ICMS.motRedAdRem, TmotRedAdRem::motOutros);
        // The same item is read a second time, now with the percentage present. The reason 1 is
        // accepted because pRedAdRem comes with it, and 2.50 is stored as 2.5.
        LerImposto(Imposto("ICMS15", "<orig>0</orig><CST>15</CST><pRedAdRem>2.50</pRedAdRem>"
                                     "<motRedAdRem>1</motRedAdRem>"),
                   item);
        EXPECT_EQ(item.Imposto.ICMS.motRedAdRem, TmotRedAdRem::motTranspColetivo);
        EXPECT_EQ(item.Imposto.ICMS.pRedAdRem, M("2.5"));
    }
    {
        SCOPED_TRACE("indDeduzDeson e decimais com qualquer número de casas");
        // Covers 1, 0, an unknown digit and a missing tag. The last two must both end without an
        // indicator, so the unknown value 2 raises no error.
        for (const auto& [texto, esperado] :
             {std::pair{"<indDeduzDeson>1</indDeduzDeson>", TIndicadorEx::tieSim},
              std::pair{"<indDeduzDeson>0</indDeduzDeson>", TIndicadorEx::tieNao},
              std::pair{"<indDeduzDeson>2</indDeduzDeson>", TIndicadorEx::tieNenhum},
              std::pair{"", TIndicadorEx::tieNenhum}}) {
            TDetCollectionItem item;
            // Preset to yes so that the row without the tag shows that the reader really resets
            // the field.
            item.Imposto.ICMS.indDeduzDeson = TIndicadorEx::tieSim;
            // The placeholder at the end of the content passes through Imposto untouched and is
            // replaced by the tag under test in the arg call that follows.
            const QString xml = Imposto("ICMS20", "<orig>0</orig><CST>20</CST><modBC>3</modBC>"
                                                  "<pRedBC>33.3333</pRedBC><vBC>1</vBC><pICMS>12.5</pICMS>"
                                                  "<vICMS>0.13</vICMS><vICMSDeson>9.99</vICMSDeson>"
                                                  "<motDesICMS>16</motDesICMS>%1")
                                    .arg(QLatin1String(texto));
            LerImposto(xml, item);
            const TICMS& i = item.Imposto.ICMS;
            EXPECT_EQ(i.indDeduzDeson, esperado);
            EXPECT_EQ(i.modBC, TmodBC::modBC3);
            // 33.3333 has the raw value 333333, so all four decimals must survive the reading. The
            // next check covers the opposite case, 12.5 with a single decimal.
            EXPECT_EQ(i.pRedBC, Currency::DeBruto(333333));
            EXPECT_EQ(i.pICMS, M("12.5"));
            EXPECT_EQ(i.vICMSDeson, M("9.99"));
            EXPECT_EQ(i.motDesICMS, TmotDesICMS::motDesICMS16);
            EXPECT_EQ(i.CSOSN, S::csosnVazio);
        }
    }
    {
        SCOPED_TRACE("grupo presente troca todos os campos");
        TDetCollectionItem item;
        // These values do not belong to the Simples Nacional group that is read. They must
        // disappear, or the next writing would produce tags from an earlier state of the item.
        item.Imposto.ICMS.vBCST = 99;
        item.Imposto.ICMS.UFST = QStringLiteral("SP");
        LerImposto(Imposto("ICMSSN102", "<CSOSN>400</CSOSN>"), item);
        EXPECT_EQ(item.Imposto.ICMS.CSOSN, S::csosn400);
        // An origin that is missing in the XML becomes the empty value and not the national
        // default, so that writing the item again leaves the tag out as well.
        EXPECT_EQ(item.Imposto.ICMS.orig, TOrigemMercadoria::oeVazio);
        EXPECT_EQ(item.Imposto.ICMS.vBCST, Currency());
        EXPECT_TRUE(item.Imposto.ICMS.UFST.isEmpty());
    }
    {
        SCOPED_TRACE("sem nó nada muda");
        TDetCollectionItem item;
        item.Imposto.vTotTrib = 7;
        TNFe nfe;
        TLeitorICMS r(&nfe);
        // An item without a tax node is a valid input. The reader has to return without touching
        // the fields and must not follow the null pointer.
        r.LerDetImposto(item, nullptr);
        EXPECT_EQ(item.Imposto.vTotTrib, Currency(7));
    }
}

// An unknown code stops the reading with an exception that names the type and the value. The codes
// are not replaced by a default as the indicator above is.
TEST_F(NFeICMSTest, LeituraRecusaCodigoDesconhecido)
{
    struct Caso {
        const char* conteudo;
        const char* mensagem;
    };
    // The three contents are all put into ICMS00, even the one with a CSOSN, so the code is
    // examined regardless of the regime to which the group belongs.
    const Caso casos[] = {
        {"<orig>0</orig><CST>99</CST>", "Valor string inválido para TCSTIcms: 99"},
        {"<orig>X</orig><CST>00</CST>", "Valor string inválido para TOrigemMercadoria: X"},
        {"<orig>0</orig><CSOSN>104</CSOSN>", "Valor string inválido para TCSOSNIcms: 104"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.conteudo);
        TDetCollectionItem item;
        try {
            LerImposto(Imposto("ICMS00", c.conteudo), item);
            // Reached only if no exception was thrown. Without it a reader that accepts the
            // unknown code would pass the test unnoticed.
            ADD_FAILURE() << "não lançou";
        } catch (const std::exception& e) {
            // Both sides are decoded from UTF-8 because the message has accents, and the text is
            // compared in full.
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.mensagem));
        }
    }
}

// ---------------------------------------------------------------------------
// Documentos completos pelos esquemas oficiais

namespace {

// Puts the situations through the official schema, which checks the order and the format of the
// tags independently of the table above, and then through a round trip of the complete document.
class NFeICMSEsquemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the certificate cannot be prepared, the test ends here with the helper's error and
        // does not report misleading schema errors.
        ASSERT_TRUE(PreparaAssinaturaTeste(ssl)) << TCertificadosTeste::Instancia().Erro().toStdString();
    }

    // NF-e com um item por situação dada (o ajuste preenche o ICMS do item).
    using TAjuste = void (*)(TICMS&);
    // One row per item: the two codes and a function for the values. The function gets the ICMS
    // only, so changes to the note itself are made by the test after Montar.
    struct TItem {
        C cst;
        S csosn;
        TAjuste ajuste;
    };

    void Montar(TNFe& nfe, TCRT crt, const std::vector<TItem>& itens)
    {
        MontarNFe(nfe);
        nfe.Emit.CRT = crt;
        // The items of the builder are removed so that the document holds exactly the situations
        // of the test. The remaining groups of the note stay as they are.
        nfe.Det.Clear();
        int n = 0;
        for (const TItem& it : itens) {
            ++n;
            // The product code is the running number, starting at 1. The temporary byte array
            // lives until the call ends, which covers the pointer passed to Item.
            TDetCollectionItem& item = Item(nfe, QByteArray::number(n).constData(), "PRODUTO", "22021000", "1",
                                            10, "10");
            TICMS& i = item.Imposto.ICMS;
            // The ICMS is reset for the same reason as in Preparar: no value set by Item may open
            // additional tags.
            i = TICMS();
            i.orig = TOrigemMercadoria::oeNacional;
            i.CST = it.cst;
            i.CSOSN = it.csosn;
            i.UFST.clear();
            // Comes after the defaults and the codes, so a function may override them. The row for
            // CSOSN 102 uses this to empty the origin.
            it.ajuste(i);
        }
    }

    // Assina, valida, lê de volta e confere que a reescrita é igual.
    void Conferir(TNFe& nfe, F regra938 = F::fgtNunca, F regra906 = F::fgtNunca)
    {
        TEscritorICMS w(nfe);
        w.Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%MSG%");
        // The rules have to be set before GerarXml, because they decide which zero values are
        // written.
        w.Opcoes().ForcarGerarTagRejeicao938 = regra938;
        w.Opcoes().ForcarGerarTagRejeicao906 = regra906;
        w.GerarXml();
        const QString xml = w.Xml();
        // The signature is needed for the validation, as the schema of the NF-e requires one. The
        // unsigned text is kept apart for the comparison below.
        const QString assinado = ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        ASSERT_FALSE(assinado.isEmpty());
        EXPECT_EQ(ApoioNFe::ErrosSchema(assinado, QStringLiteral("nfe_v4.00.xsd")), QString());

        TNFe lida;
        TNFeXmlReader r(&lida);
        // Reads the unsigned text. The rewritten document can then be compared character by
        // character, without a signature group in between.
        r.Arquivo = xml;
        ASSERT_TRUE(r.LerXml());
        TEscritorICMS w2(lida);
        // The second writer needs the same rules. The zeros they force are decided by the options,
        // so with other settings the two texts could differ although the reading was right.
        w2.Opcoes().ForcarGerarTagRejeicao938 = regra938;
        w2.Opcoes().ForcarGerarTagRejeicao906 = regra906;
        w2.GerarXml();
        // Compares the whole document, so an error in reading any group of the note, not just the
        // ICMS, makes it fail.
        EXPECT_EQ(w2.Xml(), xml);
    }

    TDFeSSL ssl;
};

} // namespace

TEST_F(NFeICMSEsquemaTest, RegimeNormal)
{
    TNFe nfe;
    Montar(nfe, TCRT::crt3,
           {
               {C::cst00, S::csosnVazio, [](TICMS& i) {
                    // Own ICMS and FCP fit together: 18 percent of 10 is 1.80 and 2 percent of 10
                    // is 0.20.
                    i.vBC = 10; i.pICMS = 18; i.vICMS = M("1.8"); i.pFCP = 2; i.vFCP = M("0.2");
                }},
               {C::cst10, S::csosnVazio, [](TICMS& i) {
                    // Combines the own ICMS with the ST and its exemption. The exempted value
                    // needs a reason, here 3, for the pair to be complete.
                    i.vBC = 10; i.vBCST = 12; i.pICMSST = 18; i.vICMSST = 1; i.vICMSSTDeson = 1;
                    i.motDesICMSST = TmotDesICMS::motDesICMS3;
                }},
               {C::cst20, S::csosnVazio, [](TICMS& i) {
                    // The indicator is filled together with the exempted value and its reason, so
                    // all three tags of the exemption are validated in CST 20.
                    i.pRedBC = 10; i.vICMSDeson = 1; i.motDesICMS = TmotDesICMS::motDesICMS9;
                    i.indDeduzDeson = TIndicadorEx::tieSim;
                }},
               {C::cst30, S::csosnVazio, [](TICMS& i) { i.vBCFCPST = 10; i.pFCPST = 2; i.vFCPST = M("0.2"); }},
               {C::cst40, S::csosnVazio, [](TICMS& i) { i.vICMSDeson = 1; i.motDesICMS = TmotDesICMS::motDesICMS9; }},
               {C::cst41, S::csosnVazio, [](TICMS&) {}},
               {C::cst51, S::csosnVazio, [](TICMS& i) { i.pDif = 100; i.pFCPDif = 100; i.vFCPDif = 1; }},
               {C::cst60, S::csosnVazio, [](TICMS& i) {
                    // The withheld tax is 18 percent of 10. Filling vBCEfet alone opens the group
                    // of effective values, in which the other three tags are then zero.
                    i.vBCSTRet = 10; i.pST = 18; i.vICMSSTRet = M("1.8"); i.vBCEfet = 10;
                }},
               {C::cst70, S::csosnVazio, [](TICMS& i) {
                    // Both exemptions are present, that of the own ICMS and that of the ST, so the
                    // schema checks their order one after the other.
                    i.pRedBC = 10; i.vICMSDeson = 1; i.motDesICMS = TmotDesICMS::motDesICMS12; i.vICMSSTDeson = 1;
                    i.motDesICMSST = TmotDesICMS::motDesICMS12;
                }},
               {C::cst90, S::csosnVazio, [](TICMS& i) {
                    // CST 90 writes only the parts that have values, so own ICMS, ST and exemption
                    // are filled to have all three in the validated text.
                    i.vBC = 10; i.pICMS = 18; i.vICMS = M("1.8"); i.vBCST = 1; i.vICMSDeson = 1;
                    i.motDesICMS = TmotDesICMS::motDesICMS9;
                }},
               {C::cstPart10, S::csosnVazio, [](TICMS& i) { i.UFST = QStringLiteral("MG"); i.pBCOp = 50; }},
               {C::cstPart90, S::csosnVazio, [](TICMS& i) {
                    // The state and the percentage of the operation belong to ICMSPart and are
                    // filled in both rows that use this group.
                    i.vBC = 10; i.vBCST = 1; i.UFST = QStringLiteral("MG"); i.pBCOp = 50;
                }},
               {C::cstRep41, S::csosnVazio, [](TICMS& i) { i.vBCSTDest = 10; }},
               {C::cstRep60, S::csosnVazio, [](TICMS& i) {
                    // The withheld FCP is 1 percent of 10. One effective value is again enough to
                    // write the complete effective group.
                    i.vBCFCPSTRet = 10; i.pFCPSTRet = 1; i.vFCPSTRet = M("0.1"); i.vICMSEfet = 1;
                }},
           });
    // Runs without the rules, so the tags in this document come from the values above and from
    // nothing else.
    Conferir(nfe);
}

TEST_F(NFeICMSEsquemaTest, RegimeNormalComRegras938E906)
{
    TNFe nfe;
    // Neither function fills a value. The additional tags must therefore come from the rules, and
    // the schema has to accept them with zeros.
    Montar(nfe, TCRT::crt3,
           {{C::cst60, S::csosnVazio, [](TICMS&) {}}, {C::cstRep41, S::csosnVazio, [](TICMS&) {}}});
    // Set after Montar, which builds the note anew. Rule 906 needs a final consumer to have an
    // effect.
    nfe.Ide.indFinal = TindFinal::indFinal1;
    // The note of the builder is in production, so the setting that limits rule 906 to production
    // is in force here and not just accepted.
    Conferir(nfe, F::fgtSempre, F::fgtSomenteProducao);
}

// Brings the groups of the Simples Nacional into one document, among them CSOSN 102 without an
// origin and a single-phase fuel, for which the CST decides despite the regime.
TEST_F(NFeICMSEsquemaTest, SimplesNacional)
{
    TNFe nfe;
    Montar(nfe, TCRT::crt1,
           {
               {C::cstVazio, S::csosn101, [](TICMS& i) { i.pCredSN = 2; i.vCredICMSSN = M("0.2"); }},
               {C::cstVazio, S::csosn102, [](TICMS& i) { i.orig = TOrigemMercadoria::oeVazio; }},
               {C::cstVazio, S::csosn300, [](TICMS&) {}},
               {C::cstVazio, S::csosn201, [](TICMS& i) { i.vBCST = 10; i.vFCPST = 1; }},
               {C::cstVazio, S::csosn203, [](TICMS& i) { i.modBCST = TmodBCST::modBCST4; i.pMVAST = 30; }},
               {C::cstVazio, S::csosn500, [](TICMS& i) { i.vBCSTRet = 10; i.vFCPSTRet = 1; }},
               {C::cstVazio, S::csosn900, [](TICMS& i) { i.vBC = 10; i.pRedBC = 5; i.vBCST = 1; i.pCredSN = 1; }},
               {C::cst02, S::csosn102, [](TICMS& i) {
                    // One unit at 1.2345 gives 1.23 when cut to two decimals, so the rate keeps
                    // four decimals while the value has two.
                    i.qBCMono = 1; i.adRemICMS = M("1.2345"); i.vICMSMono = M("1.23");
                }},
           });
    Conferir(nfe);
}

// Validates the four fuel groups together. They have their own quantities and rates and do not use
// the ordinary base and percentage.
TEST_F(NFeICMSEsquemaTest, CombustiveisMonofasicos)
{
    TNFe nfe;
    Montar(nfe, TCRT::crt3,
           {
               {C::cst02, S::csosnVazio, [](TICMS& i) {
                    // 100 units at 1.47 give 147, so quantity, rate and value agree.
                    i.qBCMono = 100; i.adRemICMS = M("1.4700"); i.vICMSMono = 147;
                }},
               {C::cst15, S::csosnVazio, [](TICMS& i) {
                    // The reduction is given with its reason. The quantities for the own tax and
                    // for the withheld one differ, so swapping the two on reading would be
                    // noticed.
                    i.qBCMono = 100; i.qBCMonoReten = 50; i.pRedAdRem = 10; i.motRedAdRem = TmotRedAdRem::motOutros;
                }},
               {C::cst53, S::csosnVazio, [](TICMS& i) { i.qBCMono = 100; i.pDif = M("33.5"); i.vICMSMonoDif = 5; }},
               {C::cst61, S::csosnVazio, [](TICMS& i) {
                    // Uses the fields for tax withheld earlier, whose names end in Ret. They are
                    // separate from those ending in Reten, which CST 15 uses.
                    i.qBCMonoRet = 100; i.adRemICMSRet = 1; i.vICMSMonoRet = 100;
                }},
           });
    Conferir(nfe);
}

}  // namespace n_fe_icms_test
