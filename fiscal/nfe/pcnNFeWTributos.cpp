// Escritor da NF-e: impostos do item além do ICMS, imposto devolvido, crédito presumido e observações do item.
#include "fiscal/nfe/pcnNFeW.h"
#include "fiscal/nfe/pcnNFeWApoio.h"

#include "fiscal/engine/DoxDFeUtil.h"

namespace {

using namespace nfe_escrita;

// As quatro primeiras situações do IPI (00, 49, 50, 99) são as tributadas.
bool IPITributado(TCSTIPI cst)
{
    // Names each constant instead of comparing enum positions, so the result does not depend on
    // the order in which TCSTIPI is declared. The answer decides between the IPITrib and IPINT
    // subgroups, and whether the IncluirIPINaoTributado option matters at all.
    return cst == TCSTIPI::ipi00 || cst == TCSTIPI::ipi49 || cst == TCSTIPI::ipi50 || cst == TCSTIPI::ipi99;
}

const QString dCST = QStringLiteral("Código da situação tributária");
const QString dVBC = QStringLiteral("Valor da BC do ICMS");
const QString dQBCProd = QStringLiteral("BC da CIDE");
const QString dVAliqProd = QStringLiteral("Valor da alíquota (em reais)");

// Nomes, identificadores e textos que distinguem o PIS da COFINS; o resto da
// escrita dos dois grupos é igual.
struct TNomesContribuicao {
    // The whole struct is filled by position in NomesPIS and NomesCOFINS, and its fields are all
    // QString. A field added, removed or moved here must be changed at the same place in both
    // lists, because the compiler accepts swapped strings and the XML would simply carry the wrong
    // tag or identifier.
    QString grupo, aliq, qtde, nt, outr;  // PIS, PISAliq, PISQtde, PISNT, PISOutr
    QString tagAliquota, tagValor;        // pPIS, vPIS
    QString idCST, idVBC, idAliquota, idQBCProd, idVAliqProd, idValor;
    QString descAliquota, descValor;
    // msgAlerta serves both the ordinary group and the ST group, while each of the two has its own
    // alert identifier and description.
    QString idAlertaOutr, msgAlerta, descAlertaOutr;
    // grupo ST
    QString tagIndSoma;  // indSomaPISST
    QString grupoST, idSTVBC, idSTAliquota, idSTQBCProd, idSTVAliqProd, idSTValor, idSTIndSoma, descSTIndSoma;
    QString idAlertaST, descAlertaST;
};

const TNomesContribuicao& NomesPIS()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the writers that receive it. The order follows the field declarations: after
    // idAliquota come qBCProd and vAliqProd, and only then the tax value, which is why the Q
    // identifiers are not in numeric order here.
    static const TNomesContribuicao n{
        QStringLiteral("PIS"), QStringLiteral("PISAliq"), QStringLiteral("PISQtde"), QStringLiteral("PISNT"),
        QStringLiteral("PISOutr"), QStringLiteral("pPIS"), QStringLiteral("vPIS"), QStringLiteral("Q06"),
        QStringLiteral("Q07"), QStringLiteral("Q08"), QStringLiteral("Q10"), QStringLiteral("Q11"),
        QStringLiteral("Q09"), QStringLiteral("Alíquota do PIS (em percentual)"), QStringLiteral("Valor do PIS"),
        QStringLiteral("Q05"),
        QStringLiteral("As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e "
                       "<vAliqProd>"),
        QStringLiteral("Grupo PIS outras operações"), QStringLiteral("indSomaPISST"), QStringLiteral("PISST"),
        QStringLiteral("R02"),
        QStringLiteral("R03"), QStringLiteral("R04"), QStringLiteral("R05"), QStringLiteral("R06"),
        QStringLiteral("R07"), QStringLiteral("Indica se o valor do PIS ST compõe o valor total da NF-e"),
        QStringLiteral("R01"), QStringLiteral("Grupo PIS outras operações")};
    return n;
}

const TNomesContribuicao& NomesCOFINS()
{
    // Same positional layout as the PIS table. The two must stay aligned, since GerarContribuicao
    // and GerarContribuicaoST read them through the same fields and have no branch that tells one
    // tax from the other.
    static const TNomesContribuicao n{
        QStringLiteral("COFINS"), QStringLiteral("COFINSAliq"), QStringLiteral("COFINSQtde"),
        QStringLiteral("COFINSNT"), QStringLiteral("COFINSOutr"), QStringLiteral("pCOFINS"),
        QStringLiteral("vCOFINS"), QStringLiteral("S06"), QStringLiteral("S07"), QStringLiteral("S08"),
        QStringLiteral("S09"), QStringLiteral("S10"), QStringLiteral("S11"),
        QStringLiteral("Alíquota da COFINS (em percentual)"), QStringLiteral("Valor do COFINS"),
        QStringLiteral("S05"),
        QStringLiteral("As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e "
                       "<vAliqProd>"),
        QStringLiteral("Grupo PIS outras operações"), QStringLiteral("indSomaCOFINSST"), QStringLiteral("COFINSST"),
        QStringLiteral("T02"),
        QStringLiteral("T03"), QStringLiteral("T04"), QStringLiteral("T05"), QStringLiteral("T06"),
        QStringLiteral("T07"), QStringLiteral("Indica se o valor da COFINS ST compõe o valor total da NF-e"),
        QStringLiteral("T01"), QStringLiteral("Grupo de COFINS Substituição Tributária")};
    return n;
}

// Valores comuns ao PIS e à COFINS (e aos seus grupos ST).
struct TValoresContribuicao {
    QString cst;  // código de duas posições
    // Callers fill these by position: base, rate, tax value, quantity, value per unit. The tax
    // value comes third, before the unit pair, and as the five share one type a swapped pair
    // compiles without complaint.
    Currency vBC, aliquota, valor, qBCProd, vAliqProd;
};

} // namespace

// ---------------------------------------------------------------------------
// IPI e II

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetImpostoIPI(int indice)
{
    // Taken by non-const reference on purpose: further down a blank cEnq is replaced in the
    // document itself, not in a copy.
    TIPI& ipi = NFe.Det.Items(indice).Imposto.IPI;
    const bool tributado = IPITributado(ipi.CST);
    // The IPI group exists only for model 55 and is also dropped for the type 2 simplified print
    // layout. These tests come before the document is touched, so an item rejected here keeps its
    // blank cEnq.
    if (NFe.Ide.mod != 55) return nullptr;
    if (NFe.Ide.tpImp == TDoxTipoImpressao::tiSimplificadoTipo2) return nullptr;
    // Situations outside the taxed four are written only when the option asks for them. With the
    // option off, such an item yields no IPI element, even if other IPI fields are filled.
    if (!tributado && !Opcoes().IncluirIPINaoTributado) return nullptr;
    // IPI nunca preenchido: nada a escrever.
    if (EmBranco(ipi.cEnq) && ipi.CST == TCSTIPI::ipi00 && ipi.vBC == Currency()
        && ipi.qUnid == Currency() && ipi.vUnid == Currency() && ipi.pIPI == Currency() && ipi.vIPI == Currency())
        return nullptr;

    No no = CreateElement(TEXTO_FIXO("IPI"));
    // clEnq belongs to layouts before 4.00 and has to come first in the group, so it is added
    // ahead of the fields shared by all versions.
    if (!VersaoMinima(400))
        no->AppendChild(AddNode(T::tcTexto, TEXTO_FIXO("O02"), TEXTO_FIXO("clEnq"), 1, 5, 0, ipi.clEnq,
                                TEXTO_FIXO("Classe de enquadramento do IPI para Cigarros e Bebidas")));
    no->AppendChild(AddNode(T::tcTexto, TEXTO_FIXO("O03"), TEXTO_FIXO("CNPJProd"), 14, 14, 0, ipi.CNPJProd,
                            TEXTO_FIXO("CNPJ do produtor da mercadoria, quando diferente do emitente")));
    no->AppendChild(AddNode(T::tcTexto, TEXTO_FIXO("O04"), TEXTO_FIXO("cSelo"), 1, 60, 0, ipi.cSelo,
                            TEXTO_FIXO("Código do selo")));
    no->AppendChild(AddNode(T::tcInteiro, TEXTO_FIXO("O05"), TEXTO_FIXO("qSelo"), 1, 12, 0, ipi.qSelo,
                            TEXTO_FIXO("Quantidade de selo de controle")));
    // The default is stored back into the item, so code that reads cEnq after this call sees 999
    // instead of a blank. The test for an IPI never filled in must stay above this line, because
    // it relies on cEnq still being blank.
    if (EmBranco(ipi.cEnq)) ipi.cEnq = TEXTO_FIXO("999");
    no->AppendChild(AddNode(T::tcTexto, TEXTO_FIXO("O06"), TEXTO_FIXO("cEnq"), 3, 3, 1, ipi.cEnq,
                            TEXTO_FIXO("Código de Enquadramento Legal do IPI")));

    const QString cst = CSTIPIToStr(ipi.CST);
    if (tributado) {
        // Adding the two fields asks whether at least one of them is filled, not whether both are.
        // A base of 100.00 with a zero rate gives 100.00 and counts as taxed by rate; a quantity
        // of 10 with no unit value likewise counts as taxed by unit.
        const bool aliquota = Positivo(ipi.vBC + ipi.pIPI);
        const bool unidade = Positivo(ipi.qUnid + ipi.vUnid);
        // Having both pairs raises an alert but does not stop the writing: the unit pair is then
        // written and vBC and pIPI are left out.
        if (aliquota && unidade)
            AdicionarAlerta(TEXTO_FIXO("O07"), TEXTO_FIXO("IPITrib"),
                            TEXTO_FIXO("As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG "
                                           "<qUnid> e <vUnid>"),
                            TEXTO_FIXO("IPI Tributável"));
        // AppendChild hands back a plain pointer to the child now held by the parent. It is used
        // only to fill the subgroup and must not be deleted or kept beyond the life of the parent
        // node.
        TDoxXmlNode* trib = no->AppendChild(CreateElement(TEXTO_FIXO("IPITrib")));
        trib->AppendChild(AddNode(T::tcTexto, TEXTO_FIXO("O09"), TEXTO_FIXO("CST"), 2, 2, 1, cst, dCST));
        if (unidade) {
            trib->AppendChild(AddNode(T::tcDecimal4, TEXTO_FIXO("O11"), TEXTO_FIXO("qUnid"), 1, 16, 1,
                                      V(ipi.qUnid),
                                      TEXTO_FIXO("Quantidade total na unidade padrão para tributação (somente "
                                                     "para os produtos tributados por unidade)")));
            trib->AppendChild(AddNode(T::tcDecimal4, TEXTO_FIXO("O12"), TEXTO_FIXO("vUnid"), 1, 15, 1,
                                      V(ipi.vUnid), TEXTO_FIXO("Valor por Unidade Tributável")));
        } else {
            // Also the path when neither pair is filled, for example situation 50 with only vIPI:
            // the base and rate are then passed on with zero values.
            trib->AppendChild(AddNode(T::tcDecimal2, TEXTO_FIXO("O10"), TEXTO_FIXO("vBC"), 1, 15, 1,
                                      V(ipi.vBC), dVBC));
            trib->AppendChild(AddNode(FormatoPercentual, TEXTO_FIXO("O13"), TEXTO_FIXO("pIPI"), 1,
                                      Versao310OuSuperior ? 7 : 5, 1, V(ipi.pIPI),
                                      TEXTO_FIXO("Alíquota do IPI")));
        }
        trib->AppendChild(AddNode(T::tcDecimal2, TEXTO_FIXO("O14"), TEXTO_FIXO("vIPI"), 1, 15, 1,
                                  V(ipi.vIPI), TEXTO_FIXO("Valor do Imposto sobre Produtos Industrializados")));
    } else {
        // The untaxed subgroup carries nothing but the situation code. Amounts found in the item
        // are ignored here.
        TDoxXmlNode* nt = no->AppendChild(CreateElement(TEXTO_FIXO("IPINT")));
        nt->AppendChild(AddNode(T::tcTexto, TEXTO_FIXO("O09"), TEXTO_FIXO("CST"), 2, 2, 1, cst, dCST));
    }
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetImpostoII(int indice)
{
    const TDetCollectionItem& item = NFe.Det.Items(indice);
    const TII& ii = item.Imposto.II;
    // CFOP codes that begin with 3 are entries from abroad. For them the group is written even
    // when its four values are zero, so an item with CFOP 3102 and no amounts still gets II, while
    // one with 5102 and no amounts gets nothing. Trimming keeps a leading space from hiding the
    // digit.
    const bool importacao = QStringView(item.Prod.CFOP).trimmed().startsWith(u'3');
    if (!Positivo(ii.vBC) && !Positivo(ii.vDespAdu) && !Positivo(ii.vII) && !Positivo(ii.vIOF) && !importacao)
        return nullptr;
    No no = CreateElement(QStringLiteral("II"));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("P02"), QStringLiteral("vBC"), 1, 15, 1, V(ii.vBC), dVBC));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("P03"), QStringLiteral("vDespAdu"), 1, 15, 1,
                            V(ii.vDespAdu), QStringLiteral("Valor das despesas aduaneiras")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("P04"), QStringLiteral("vII"), 1, 15, 1, V(ii.vII),
                            QStringLiteral("Valor do Imposto de Importação")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("P04"), QStringLiteral("vIOF"), 1, 15, 1, V(ii.vIOF),
                            QStringLiteral("Valor do Imposto sobre operações Financeiras")));
    return no;
}

// ---------------------------------------------------------------------------
// PIS e COFINS

namespace {

// Escrita comum do PIS e da COFINS: o grupo com um subgrupo escolhido pelo
// CST. Numa NFC-e sem valores só as situações 04 a 09, 49 e 99 saem.
No GerarContribuicao(TDoxXmlWriter& w, const TNomesContribuicao& n, const TValoresContribuicao& v, bool nfce,
                     TTipoCampoXml pct, int maxPct)
{
    const QString& c = v.cst;
    // Compares with zero exactly, unlike the Positivo tests further down, so a negative amount
    // counts as a value here and keeps the group.
    const bool semValores = v.vBC == Currency() && v.aliquota == Currency() && v.valor == Currency()
        && v.qBCProd == Currency() && v.vAliqProd == Currency();
    static const QStringList kNFCeSempre = {TEXTO_FIXO("04"), TEXTO_FIXO("05"), TEXTO_FIXO("06"),
                                            TEXTO_FIXO("07"), TEXTO_FIXO("08"), TEXTO_FIXO("09"),
                                            TEXTO_FIXO("49"), TEXTO_FIXO("99")};
    // The codes are compared as text, so they need their leading zero. An NFC-e item with CST 01
    // and no amounts ends here with a null result; the same item in model 55 goes on and gets its
    // subgroup with zeros.
    if (nfce && semValores && !kNFCeSempre.contains(c)) return nullptr;

    // The helpers below each build a new node when called. Nothing is written until a branch
    // appends the result, so the order of calls within a branch is the order of the tags in the
    // XML.
    auto cst = [&]() { return w.AddNode(T::tcTexto, n.idCST, TEXTO_FIXO("CST"), 2, 2, 1, c, dCST); };
    auto vbc = [&]() { return w.AddNode(T::tcDecimal2, n.idVBC, TEXTO_FIXO("vBC"), 1, 15, 1, V(v.vBC), dVBC); };
    auto aliq = [&]() {
        // The format and maximum length come from the caller, as percentages depend on the layout
        // version and this free function has only the writer's public interface to work with.
        return w.AddNode(pct, n.idAliquota, n.tagAliquota, 1, maxPct, 1, V(v.aliquota), n.descAliquota);
    };
    auto valor = [&]() {
        return w.AddNode(T::tcDecimal2, n.idValor, n.tagValor, 1, 15, 1, V(v.valor), n.descValor);
    };
    auto qbc = [&]() {
        return w.AddNode(T::tcDecimal4, n.idQBCProd, TEXTO_FIXO("qBCProd"), 1, 16, 1, V(v.qBCProd), dQBCProd);
    };
    auto valiq = [&]() {
        return w.AddNode(T::tcDecimal4, n.idVAliqProd, TEXTO_FIXO("vAliqProd"), 1, 15, 1, V(v.vAliqProd),
                         dVAliqProd);
    };

    No no = w.CreateElement(n.grupo);
    // 04 a 09 pelo número (só lido fora de 01, 02 e 03)
    auto naoTributado = [&c]() {
        // toInt reads base 10 by default, so "08" gives 8 and not a failed octal number. Empty or
        // non-numeric text leaves ok false and is not taken as untaxed.
        bool ok = false;
        const int numero = c.toInt(&ok);
        return ok && numero >= 4 && numero <= 9;
    };
    // Percentage situations write base, rate and value as they are, with no check for a filled
    // unit pair and so no alert. The choice between pairs exists only in the last branch.
    if (c == QLatin1String("01") || c == QLatin1String("02")) {
        TDoxXmlNode* s = no->AppendChild(w.CreateElement(n.aliq));
        s->AppendChild(cst());
        s->AppendChild(vbc());
        s->AppendChild(aliq());
        s->AppendChild(valor());
    } else if (c == QLatin1String("03")) {
        // Situation 03 is taxed by quantity, so vBC and the percentage are not written even when
        // the item has them.
        TDoxXmlNode* s = no->AppendChild(w.CreateElement(n.qtde));
        s->AppendChild(cst());
        s->AppendChild(qbc());
        s->AppendChild(valiq());
        s->AppendChild(valor());
    } else if (naoTributado()) {
        // Only the code goes out for 04 to 09; base, rate and value in the item are dropped
        // silently.
        TDoxXmlNode* s = no->AppendChild(w.CreateElement(n.nt));
        s->AppendChild(cst());
    } else {
        // 49 a 99: por alíquota ou por unidade; com os dois pares fica o da
        // unidade.
        const bool porAliquota = Positivo(v.vBC + v.aliquota);
        // As with the IPI, one filled field of a pair is enough. This branch also takes whatever
        // the earlier tests did not recognise, including an empty code.
        const bool porUnidade = Positivo(v.qBCProd + v.vAliqProd);
        if (porAliquota && porUnidade) w.AdicionarAlerta(n.idAlertaOutr, n.outr, n.msgAlerta, n.descAlertaOutr);
        TDoxXmlNode* s = no->AppendChild(w.CreateElement(n.outr));
        s->AppendChild(cst());
        // With base 100.00, rate 1.65, quantity 10 and unit value 0.50, both flags are true: the
        // alert is raised and qBCProd and vAliqProd are written. With both flags false, as for a
        // CST 99 without amounts, the else branch writes base and rate as zeros.
        if (porUnidade) {
            s->AppendChild(qbc());
            s->AppendChild(valiq());
        } else {
            s->AppendChild(vbc());
            s->AppendChild(aliq());
        }
        s->AppendChild(valor());
    }
    return no;
}

// Grupo ST do PIS e da COFINS: com os dois pares fica o da alíquota; um valor
// sozinho não forma o grupo.
No GerarContribuicaoST(TDoxXmlWriter& w, const TNomesContribuicao& n, const TValoresContribuicao& v,
                       const QString& indSoma, bool v400, TTipoCampoXml pct, int maxPct)
{
    // First filter, for an ST group with nothing in it. A tax value alone gets past it and is
    // stopped by the later test: with only 5.00 in valor, both pair flags are false and the result
    // is null.
    if (!Positivo(v.vBC) && !Positivo(v.aliquota) && !Positivo(v.qBCProd) && !Positivo(v.vAliqProd)
        && !Positivo(v.valor))
        return nullptr;
    const bool porAliquota = Positivo(v.vBC + v.aliquota);
    const bool porUnidade = Positivo(v.qBCProd + v.vAliqProd);
    if (porAliquota && porUnidade) w.AdicionarAlerta(n.idAlertaST, n.grupoST, n.msgAlerta, n.descAlertaST);
    if (!porAliquota && !porUnidade) return nullptr;

    No no = w.CreateElement(n.grupoST);
    // The precedence is the reverse of GerarContribuicao: here the rate pair wins when both are
    // present. Merging the two functions would change which tags come out.
    if (porAliquota) {
        no->AppendChild(w.AddNode(T::tcDecimal2, n.idSTVBC, QStringLiteral("vBC"), 1, 15, 1, V(v.vBC), dVBC));
        no->AppendChild(w.AddNode(pct, n.idSTAliquota, n.tagAliquota, 1, maxPct, 1, V(v.aliquota), n.descAliquota));
    } else {
        no->AppendChild(w.AddNode(T::tcDecimal4, n.idSTQBCProd, QStringLiteral("qBCProd"), 1, 16, 1, V(v.qBCProd),
                                  dQBCProd));
        no->AppendChild(w.AddNode(T::tcDecimal4, n.idSTVAliqProd, QStringLiteral("vAliqProd"), 1, 15, 1,
                                  V(v.vAliqProd), dVAliqProd));
    }
    // The value follows whichever pair was chosen and is written even when it is zero.
    no->AppendChild(w.AddNode(T::tcDecimal2, n.idSTValor, n.tagValor, 1, 15, 1, V(v.valor), n.descValor));
    // The indicator exists from layout 4.00 on and is left out when its conversion gives an empty
    // text.
    if (v400 && !indSoma.isEmpty())
        no->AppendChild(w.AddNode(T::tcTexto, n.idSTIndSoma, n.tagIndSoma, 1, 1, 1, indSoma, n.descSTIndSoma));
    return no;
}

} // namespace

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetImpostoPIS(int indice)
{
    const TPIS& p = NFe.Det.Items(indice).Imposto.PIS;
    // Every model other than 55 is treated as NFC-e, which turns on the filter for items without
    // amounts. The maximum length of the rate goes from 5 to 7 from version 3.10 on.
    return GerarContribuicao(*this, NomesPIS(), {CSTPisToStr(p.CST), p.vBC, p.pPIS, p.vPIS, p.qBCProd, p.vAliqProd},
                             NFe.Ide.mod != 55, FormatoPercentual, Versao310OuSuperior ? 7 : 5);
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetImpostoPISST(int indice)
{
    const TPISST& p = NFe.Det.Items(indice).Imposto.PISST;
    // The CST is passed empty because the ST group has no situation code and GerarContribuicaoST
    // does not read it.
    return GerarContribuicaoST(*this, NomesPIS(), {QString(), p.vBC, p.pPIS, p.vPIS, p.qBCProd, p.vAliqProd},
                               indSomaPISSTToStr(p.indSomaPISST), VersaoMinima(400), FormatoPercentual,
                               Versao310OuSuperior ? 7 : 5);
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetImpostoCOFINS(int indice)
{
    const TCOFINS& c = NFe.Det.Items(indice).Imposto.COFINS;
    // Shares all rules with the PIS; only the table of names and the source of the values differ,
    // so a change made in GerarContribuicao reaches both taxes.
    return GerarContribuicao(*this, NomesCOFINS(),
                             {CSTCofinsToStr(c.CST), c.vBC, c.pCOFINS, c.vCOFINS, c.qBCProd, c.vAliqProd},
                             NFe.Ide.mod != 55, FormatoPercentual, Versao310OuSuperior ? 7 : 5);
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetImpostoCOFINSST(int indice)
{
    const TCOFINSST& c = NFe.Det.Items(indice).Imposto.COFINSST;
    // The indicator is turned into text here, since PIS and COFINS use different enum types and
    // the shared function takes only a string.
    return GerarContribuicaoST(*this, NomesCOFINS(), {QString(), c.vBC, c.pCOFINS, c.vCOFINS, c.qBCProd, c.vAliqProd},
                               indSomaCOFINSSTToStr(c.indSomaCOFINSST), VersaoMinima(400), FormatoPercentual,
                               Versao310OuSuperior ? 7 : 5);
}

// ---------------------------------------------------------------------------
// ISSQN e ICMSUFDest

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetImpostoISSQN(int indice)
{
    const TISSQN& s = NFe.Det.Items(indice).Imposto.ISSQN;
    // One filled field among these five is enough to write the group. Deductions, discounts and
    // withheld tax do not count, so an item with only those gets no ISSQN.
    if (!Positivo(s.vBC) && !Positivo(s.vAliq) && !Positivo(s.vISSQN) && s.cMunFG <= 0 && s.cListServ.isEmpty())
        return nullptr;
    // The version in hundredths, so layout 2.00 is 200. It is needed for cSitTrib, which has an
    // upper version limit as well as a lower one.
    const int versao = VersaoCentesimos();
    const int maxPct = Versao310OuSuperior ? 7 : 5;
    No no = CreateElement(QStringLiteral("ISSQN"));
    // Takes the node by value and moves it into the group, which becomes its owner.
    auto add = [&](No x) { no->AppendChild(std::move(x)); };
    add(AddNode(T::tcDecimal2, QStringLiteral("U02"), QStringLiteral("vBC"), 1, 15, 1, V(s.vBC),
                QStringLiteral("Valor da Base de Cálculo do ISSQN")));
    add(AddNode(FormatoPercentual, QStringLiteral("U03"), QStringLiteral("vAliq"), 1, maxPct, 1, V(s.vAliq),
                QStringLiteral("Alíquota")));
    add(AddNode(T::tcDecimal2, QStringLiteral("U04"), QStringLiteral("vISSQN"), 1, 15, 1, V(s.vISSQN),
                QStringLiteral("Valor do Imposto sobre Serviço de Qualquer Natureza")));
    const QString dMunFG = QStringLiteral("Código do Município FG");
    add(AddNode(T::tcInteiro, QStringLiteral("U05"), QStringLiteral("cMunFG"), 7, 7, 1, s.cMunFG, dMunFG));
    // The tag has already been added at this point: a rejected municipality code produces an alert
    // but stays in the XML.
    if (!CodigoMunicipioValido(s.cMunFG))
        AdicionarAlerta(QStringLiteral("U05"), QStringLiteral("cMunFG"), ERR_MSG_INVALIDO, dMunFG);

    const QString dServ = QStringLiteral("Lista Prestação de Serviços");
    QString codigo;
    if (Versao310OuSuperior) {
        add(AddNode(T::tcTexto, QStringLiteral("U06"), QStringLiteral("cListServ"), 5, 5, 1, s.cListServ, dServ));
        // Removes the separator at the third position: "14.01" gives "14" and "01", hence "1401".
        // Older layouts already store the code without it, so both paths reach the check below in
        // the same form. On a shorter text mid returns what there is, or an empty string.
        codigo = s.cListServ.mid(0, 2) + s.cListServ.mid(3, 2);
    } else {
        add(AddNode(T::tcTexto, QStringLiteral("U06"), QStringLiteral("cListServ"), 3, 4, 1, s.cListServ, dServ));
        codigo = s.cListServ;
    }
    if (Opcoes().ValidarCodigoServico && !s.cListServ.isEmpty()) {
        bool ok = false;
        // As a number the leading zero disappears, so "0107" and "107" are both checked as 107.
        // Text that is not numeric is checked as 0 instead of skipping the check.
        int numero = codigo.trimmed().toInt(&ok);
        if (!ok) numero = 0;
        if (!ItemListaServicoValido(numero))
            AdicionarAlerta(QStringLiteral("U06"), QStringLiteral("cListServ"), ERR_MSG_INVALIDO, dServ);
    }
    // Only the 2.xx layouts have this field. The 3.10 block below uses the same identifier, U07,
    // for vDeducao, but the two version ranges do not overlap.
    if (versao >= 200 && versao < 300)
        add(AddNode(T::tcTexto, QStringLiteral("U07"), QStringLiteral("cSitTrib"), 1, 1, 1,
                    ISSQNcSitTribToStr(s.cSitTrib), QStringLiteral("Código de Tributação do ISSQN")));
    // From 3.10 on the group gains these fields at its end. The two indicators, indISS and
    // indIncentivo, are passed as required (1), the others as optional (0).
    if (Versao310OuSuperior) {
        add(AddNode(T::tcDecimal2, QStringLiteral("U07"), QStringLiteral("vDeducao"), 1, 15, 0, V(s.vDeducao),
                    QStringLiteral("Valor da Dedução")));
        add(AddNode(T::tcDecimal2, QStringLiteral("U08"), QStringLiteral("vOutro"), 1, 15, 0, V(s.vOutro),
                    QStringLiteral("Valor Outras Deduções")));
        add(AddNode(T::tcDecimal2, QStringLiteral("U09"), QStringLiteral("vDescIncond"), 1, 15, 0,
                    V(s.vDescIncond), QStringLiteral("Valor Desconto Incondicionado")));
        add(AddNode(T::tcDecimal2, QStringLiteral("U10"), QStringLiteral("vDescCond"), 1, 15, 0, V(s.vDescCond),
                    QStringLiteral("Valor Desconto Condicionado")));
        add(AddNode(T::tcDecimal2, QStringLiteral("U12"), QStringLiteral("vISSRet"), 1, 15, 0, V(s.vISSRet),
                    QStringLiteral("Valor Retenção ISS")));
        add(AddNode(T::tcTexto, QStringLiteral("U13"), QStringLiteral("indISS"), 1, 1, 1, indISSToStr(s.indISS),
                    QStringLiteral("Indicador da Exigibilidade do ISS")));
        add(AddNode(T::tcTexto, QStringLiteral("U14"), QStringLiteral("cServico"), 1, 20, 0, s.cServico,
                    QStringLiteral("Código do Serviço")));
        add(AddNode(T::tcInteiro, QStringLiteral("U15"), QStringLiteral("cMun"), 1, 7, 0, s.cMun,
                    QStringLiteral("Código IBGE do município")));
        add(AddNode(T::tcInteiro, QStringLiteral("U16"), QStringLiteral("cPais"), 1, 4, 0, s.cPais,
                    QStringLiteral("Código do País")));
        add(AddNode(T::tcTexto, QStringLiteral("U17"), QStringLiteral("nProcesso"), 1, 30, 0, s.nProcesso,
                    QStringLiteral("Número do Processo")));
        add(AddNode(T::tcTexto, QStringLiteral("U18"), QStringLiteral("indIncentivo"), 1, 1, 1,
                    indIncentivoToStr(s.indIncentivo), QStringLiteral("Indicador de Incentivo Fiscal")));
    }
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetImpostoICMSUFDest(int indice)
{
    // No value is tested here: each call returns a complete group, with zeros where the item has
    // none, so the choice of writing it has to be made before calling.
    const TICMSUFDest& u = NFe.Det.Items(indice).Imposto.ICMSUFDest;
    const int maxPct = Versao310OuSuperior ? 7 : 5;
    const QString dBC = QStringLiteral("Valor da BC do ICMS na UF do destinatário");
    No no = CreateElement(QStringLiteral("ICMSUFDest"));
    auto add = [&](No x) { no->AppendChild(std::move(x)); };
    add(AddNode(T::tcDecimal2, QStringLiteral("NA03"), QStringLiteral("vBCUFDest"), 1, 15, 1, V(u.vBCUFDest), dBC));
    // The separate base for the poverty fund came with layout 4.00 and must stay between vBCUFDest
    // and pFCPUFDest.
    if (VersaoMinima(400))
        add(AddNode(T::tcDecimal2, QStringLiteral("NA04"), QStringLiteral("vBCFCPUFDest"), 1, 15, 1,
                    V(u.vBCFCPUFDest), dBC));
    add(AddNode(FormatoPercentual, QStringLiteral("NA05"), QStringLiteral("pFCPUFDest"), 1, maxPct, 1,
                V(u.pFCPUFDest), QStringLiteral("Alíquota do ICMS realtivo ao Fundo de Combate à Pobreza")));
    add(AddNode(FormatoPercentual, QStringLiteral("NA07"), QStringLiteral("pICMSUFDest"), 1, maxPct, 1,
                V(u.pICMSUFDest), QStringLiteral("Alíquota interna da UF do destinatário")));
    // Unlike the other percentages in the group, this one keeps two decimals and a maximum of 5 in
    // every version, enough for a rate such as 12.00.
    add(AddNode(T::tcDecimal2, QStringLiteral("NA09"), QStringLiteral("pICMSInter"), 1, 5, 1, V(u.pICMSInter),
                QStringLiteral("Alíquota interestadual das UF envolvidas")));
    add(AddNode(FormatoPercentual, QStringLiteral("NA11"), QStringLiteral("pICMSInterPart"), 1, maxPct, 1,
                V(u.pICMSInterPart), QStringLiteral("Percentual provisório de partilha entre os Estados")));
    add(AddNode(T::tcDecimal2, QStringLiteral("NA13"), QStringLiteral("vFCPUFDest"), 1, 15, 1, V(u.vFCPUFDest),
                QStringLiteral("Valor do ICMS realtivo ao Fundo de Combate à Pobreza")));
    add(AddNode(T::tcDecimal2, QStringLiteral("NA15"), QStringLiteral("vICMSUFDest"), 1, 15, 1, V(u.vICMSUFDest),
                QStringLiteral("Valor do ICMS de partilha para a UF do destinatário")));
    add(AddNode(T::tcDecimal2, QStringLiteral("NA17"), QStringLiteral("vICMSUFRemet"), 1, 15, 1,
                V(u.vICMSUFRemet), QStringLiteral("Valor do ICMS de partilha para a UF do remetente")));
    return no;
}

// ---------------------------------------------------------------------------
// Imposto devolvido, crédito presumido e observações do item

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetImpostoDevol(int indice)
{
    const TDetCollectionItem& item = NFe.Det.Items(indice);
    No no = CreateElement(QStringLiteral("impostoDevol"));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("U51"), QStringLiteral("pDevol"), 1, 5, 1, V(item.pDevol),
                            QStringLiteral("Percentual da Mercadoria Devolvida")));
    // This IPI element sits inside impostoDevol and holds only the returned amount. It is separate
    // from the group built by GerarDetImpostoIPI and has none of its conditions.
    TDoxXmlNode* ipi = no->AppendChild(CreateElement(QStringLiteral("IPI")));
    ipi->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("U61"), QStringLiteral("vIPIDevol"), 1, 15, 1,
                             V(item.vIPIDevol), QStringLiteral("Valor do IPI Devolvido")));
    return no;
}

TListaElementos TNFeXmlWriter::GerarDetProdgCred(int indice)
{
    TListaElementos lista;
    const TCredPresumidoCollection& creditos = NFe.Det.Items(indice).Prod.CredPresumido;
    // Gives one gCred per entry, in the order of the collection. An item without presumed credits
    // returns an empty list, not a null.
    for (const TCredPresumidoCollectionItem& c : creditos) {
        No no = CreateElement(QStringLiteral("gCred"));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("I05h"), QStringLiteral("cCredPresumido"), 8, 10, 1,
                                c.cCredPresumido,
                                QStringLiteral("Código de Benefício Fiscal de Crédito Presumido na UF aplicado ao "
                                               "item")));
        no->AppendChild(AddNode(FormatoPercentual, QStringLiteral("I05i"), QStringLiteral("pCredPresumido"), 1,
                                Versao310OuSuperior ? 7 : 5, 1, c.pCredPresumido,
                                QStringLiteral("Percentual do Crédito Presumido")));
        no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("I05j"), QStringLiteral("vCredPresumido"), 1, 15, 1,
                                c.vCredPresumido, QStringLiteral("Valor do Crédito Presumido")));
        lista.push_back(std::move(no));
    }
    // The limit only raises an alert, once and after the loop: with five credits, all five nodes
    // are still returned.
    if (creditos.Count() > 4)
        AdicionarAlertaOcorrencias(QStringLiteral("I05g"), QStringLiteral("gCred"),
                                   QStringLiteral("Quantidade de Documento Fiscal"), 4);
    return lista;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetObsItem(int indice)
{
    const TDetCollectionItem& item = NFe.Det.Items(indice);
    // The text alone decides. An observation with xCampo filled and xTexto empty is not written,
    // and when both texts are empty there is no obsItem.
    if (item.obsCont.xTexto.isEmpty() && item.obsFisco.xTexto.isEmpty()) return nullptr;
    No no = CreateElement(QStringLiteral("obsItem"));
    // The contributor's observation goes before the one for the tax authority; each is tested
    // separately, so the group may hold just one of them.
    if (!item.obsCont.xTexto.isEmpty())
        no->AppendChild(GerarObs(QStringLiteral("obsCont"), item.obsCont.xCampo, item.obsCont.xTexto,
                                 QStringLiteral("VA03"), QStringLiteral("VA04")));
    if (!item.obsFisco.xTexto.isEmpty())
        no->AppendChild(GerarObs(QStringLiteral("obsFisco"), item.obsFisco.xCampo, item.obsFisco.xTexto,
                                 QStringLiteral("VA06"), QStringLiteral("VA07")));
    return no;
}
