// Impostos do item além do ICMS no XML da NF-e/NFC-e: IPI, II, PIS, COFINS e
// os grupos ST, ISSQN, ICMSUFDest, impostoDevol, gCred e obsItem. Escolha do
// subgrupo pela situação tributária, formatos por versão, alertas, leitura de
// volta e um documento completo validado pelo esquema oficial.
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/engine/DoxExcecao.h"
#include "tests/fiscal_nfe/NFeXmlApoioTeste.h"
#include "tests/support/CertificadosTeste.h"

#include <gtest/gtest.h>

namespace n_fe_tributos_test {

using namespace ApoioNFeXml;

namespace {

using No = std::unique_ptr<TDoxXmlNode>;

// Escritor com os grupos deste teste à mão e um grupo imposto que usa os
// escritores dos grupos (o ICMS fica no mínimo do apoio).
class TEscritorTributos : public TEscritorTeste {
public:
    using TEscritorTeste::TEscritorTeste;
    using TNFeXmlWriter::GerarDetImpostoDevol;
    using TNFeXmlWriter::GerarDetObsItem;
    using TNFeXmlWriter::GerarDetProdgCred;

    // Prepara os formatos da versão como GerarXml e começa sem alertas.
    void Preparar()
    {
        // Each alert becomes one "ID|TAG|message" text, so a test can compare the field id, the
        // tag and the wording in a single exact string.
        Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%MSG%");
        // The version must already be set in the document, because the number formats used by
        // later group calls come from this run. It also goes through GerarDetImposto, so the tax
        // groups of the items are written once here before a test calls them directly.
        GerarXml();
        // Drops the alerts of that first full run. What a test finds afterwards comes from its own
        // group calls, and an alert that the full run had already raised isn't counted twice.
        ListaDeAlertas.clear();
    }

    // A group writer that decides to write nothing hands back a null pointer. Turning it into an
    // empty QString lets the tables state "not written" as an empty expected text, since Qt
    // compares a null and an empty string as equal.
    static QString Texto(const No& no) { return no ? no->OuterXml() : QString(); }

protected:
    // Called back by GerarXml with the item index. The append order is the order of the tags in
    // the output, so moving a line here changes the document that the schema check and the
    // round-trip comparison see.
    std::unique_ptr<TDoxXmlNode> GerarDetImposto(int indice) override
    {
        const TImposto& imp = NFe.Det.Items(indice).Imposto;
        No imposto = CreateElement(QStringLiteral("imposto"));
        // Either sign is enough to make the item a service. The service item of MontarNFeTributos
        // gives no cSitTrib and is recognised by its cListServ; the rows of ISSQNPorVersao fill in
        // both.
        const bool servico = imp.ISSQN.cSitTrib != TISSQNcSitTrib::cSitTribNenhum || !imp.ISSQN.cListServ.isEmpty();
        if (servico) {
            // The IPI writer may return null, and the result is appended without a check. The
            // complete document depends on that: its service item has no IPI, and the text
            // expected there starts directly with <imposto><ISSQN>.
            imposto->AppendChild(GerarDetImpostoIPI(indice));
            imposto->AppendChild(GerarDetImpostoISSQN(indice));
        } else {
            // The ICMS is built by hand with just orig and CSOSN under a fixed ICMSSN102, whatever
            // CSOSN the item holds. LerDetImposto of TLeitorTributos looks for this same path, so
            // the two have to change together.
            TDoxXmlNode* sn = imposto->AppendChild(CreateElement(QStringLiteral("ICMS")))
                                  ->AppendChild(CreateElement(QStringLiteral("ICMSSN102")));
            sn->AddChild(QStringLiteral("orig"))->SetContent(OrigemMercadoriaToStr(imp.ICMS.orig));
            sn->AddChild(QStringLiteral("CSOSN"))->SetContent(CSOSNIcmsToStr(imp.ICMS.CSOSN));
            imposto->AppendChild(GerarDetImpostoIPI(indice));
            imposto->AppendChild(GerarDetImpostoII(indice));
        }
        // From here on the groups are common to goods and services. Each writer decides for itself
        // whether its group appears.
        imposto->AppendChild(GerarDetImpostoPIS(indice));
        imposto->AppendChild(GerarDetImpostoPISST(indice));
        imposto->AppendChild(GerarDetImpostoCOFINS(indice));
        imposto->AppendChild(GerarDetImpostoCOFINSST(indice));
        // Here the caller decides instead of the group writer: without a share percentage above
        // zero the group isn't requested at all. An item that leaves pICMSInterPart at zero
        // therefore has no ICMSUFDest, even if its other fields are filled.
        if (imp.ICMSUFDest.pICMSInterPart > Currency()) imposto->AppendChild(GerarDetImpostoICMSUFDest(indice));
        return imposto;
    }
};

// Leitor que lê o grupo imposto com os leitores dos grupos.
class TLeitorTributos : public TNFeXmlReader {
public:
    using TNFeXmlReader::TNFeXmlReader;
    using TNFeXmlReader::LerDetObsItem;

protected:
    // Mirror of GerarDetImposto in the writer above. Groups are found by tag name, so their order
    // in the XML doesn't matter here, and there is no test for goods or service: a group that is
    // missing simply reaches its reader as an absent node.
    void LerDetImposto(TDetCollectionItem& item, const TDoxXmlNode* node) override
    {
        if (!node) return;
        TImposto& imp = item.Imposto;
        // Both values are taken together or not at all. On a service item, which has no ICMS, orig
        // and CSOSN keep what the item already had.
        if (const TDoxXmlNode* sn = Filho(Filho(node, QStringLiteral("ICMS")), QStringLiteral("ICMSSN102"))) {
            imp.ICMS.orig = StrToOrigemMercadoria(Texto(sn, QStringLiteral("orig")));
            imp.ICMS.CSOSN = StrToCSOSNIcms(Texto(sn, QStringLiteral("CSOSN")));
        }
        LerDetImpostoICMSUFDest(imp.ICMSUFDest, Filho(node, QStringLiteral("ICMSUFDest")));
        LerDetImpostoIPI(imp.IPI, Filho(node, QStringLiteral("IPI")));
        LerDetImpostoII(imp.II, Filho(node, QStringLiteral("II")));
        LerDetImpostoPIS(imp.PIS, Filho(node, QStringLiteral("PIS")));
        LerDetImpostoPISST(imp.PISST, Filho(node, QStringLiteral("PISST")));
        LerDetImpostoCOFINS(imp.COFINS, Filho(node, QStringLiteral("COFINS")));
        LerDetImpostoCOFINSST(imp.COFINSST, Filho(node, QStringLiteral("COFINSST")));
        LerDetImpostoISSQN(imp.ISSQN, Filho(node, QStringLiteral("ISSQN")));
    }
};

// Documento de um item (NF-e ou NFC-e) na versão dada.
void Documento(TNFe& nfe, int modelo, double versao)
{
    // Model 65 gets the NFC-e sample and any other number the NF-e one. The loop below then
    // deletes from the end, so item 0, the one the tests fill in, is the one that stays.
    modelo == 65 ? MontarNFCe(nfe) : MontarNFe(nfe);
    while (nfe.Det.Count() > 1) nfe.Det.Delete(nfe.Det.Count() - 1);
    // Comes after the sample is built, so the requested version prevails over whatever the builder
    // put there. A writer has to be prepared after this line, not before.
    nfe.infNFe.Versao = versao;
}

// Nó lido de um texto XML (um grupo solto).
class TTrecho {
public:
    explicit TTrecho(const QString& xml) { doc.LoadFromXml(xml); }
    // The pointer leads into doc, so the TTrecho must live as long as the node is in use. That is
    // why the tests keep it in a named local instead of a temporary.
    const TDoxXmlNode* Raiz() const { return doc.Root(); }
    TDoxXmlDocument doc;
};

} // namespace

// ---------------------------------------------------------------------------
// PIS e COFINS

TEST(NFeTributos, PISECOFINSEscolhemOSubgrupoPeloCST)
{
    // One row serves both taxes: the same base, rate, quantity and value go into PIS and COFINS,
    // and the expected text is written for PIS only. Numbers are decimal texts that M converts,
    // which avoids floating-point literals.
    struct Caso {
        int modelo;
        const char* cst;
        const char* vBC;
        const char* aliq;
        const char* valor;
        const char* qBC;
        const char* vAliq;
        const char* esperado;  // grupo PIS ("" = não escrito)
    };
    // The CST picks the subgroup: 01 and 02 give PISAliq, 03 gives PISQtde, 04, 07 and 09 give
    // PISNT, and 49, 50 and 99 give PISOutr. In PISOutr the filled pair decides the fields: 10
    // units at 0.5 give qBCProd and vAliqProd with 5.00, while all zeros fall back to vBC and
    // pPIS. Model 55 writes CST 01 even with zeros; model 65 needs a value, as the last row shows.
    const Caso casos[] = {
        {55, "01", "100", "1.65", "1.65", "0", "0",
         "<PIS><PISAliq><CST>01</CST><vBC>100.00</vBC><pPIS>1.6500</pPIS><vPIS>1.65</vPIS></PISAliq></PIS>"},
        {55, "01", "0", "0", "0", "0", "0",
         "<PIS><PISAliq><CST>01</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISAliq></PIS>"},
        {55, "02", "10", "2", "0.2", "0", "0",
         "<PIS><PISAliq><CST>02</CST><vBC>10.00</vBC><pPIS>2.0000</pPIS><vPIS>0.20</vPIS></PISAliq></PIS>"},
        {55, "03", "0", "0", "5", "10", "0.5",
         "<PIS><PISQtde><CST>03</CST><qBCProd>10.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vPIS>5.00</vPIS>"
         "</PISQtde></PIS>"},
        {55, "04", "0", "0", "0", "0", "0", "<PIS><PISNT><CST>04</CST></PISNT></PIS>"},
        {55, "09", "0", "0", "0", "0", "0", "<PIS><PISNT><CST>09</CST></PISNT></PIS>"},
        {55, "49", "0", "0", "0", "0", "0",
         "<PIS><PISOutr><CST>49</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS>"},
        {55, "99", "0", "0", "5", "10", "0.5",
         "<PIS><PISOutr><CST>99</CST><qBCProd>10.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vPIS>5.00</vPIS>"
         "</PISOutr></PIS>"},
        {55, "50", "200", "1.65", "3.3", "0", "0",
         "<PIS><PISOutr><CST>50</CST><vBC>200.00</vBC><pPIS>1.6500</pPIS><vPIS>3.30</vPIS></PISOutr></PIS>"},
        // NFC-e sem valores: só 04 a 09, 49 e 99 saem.
        {65, "01", "0", "0", "0", "0", "0", ""},
        {65, "03", "0", "0", "0", "0", "0", ""},
        {65, "50", "0", "0", "0", "0", "0", ""},
        {65, "07", "0", "0", "0", "0", "0", "<PIS><PISNT><CST>07</CST></PISNT></PIS>"},
        {65, "49", "0", "0", "0", "0", "0",
         "<PIS><PISOutr><CST>49</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS>"},
        {65, "99", "0", "0", "0", "0", "0",
         "<PIS><PISOutr><CST>99</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS>"},
        {65, "01", "10", "1", "0.1", "0", "0",
         "<PIS><PISAliq><CST>01</CST><vBC>10.00</vBC><pPIS>1.0000</pPIS><vPIS>0.10</vPIS></PISAliq></PIS>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.modelo) + " CST " + c.cst);
        TNFe nfe;
        Documento(nfe, c.modelo, 4.00);
        TImposto& imp = nfe.Det.Items(0).Imposto;
        // PIS and COFINS have separate enums with separate converters, so the code text of the row
        // is parsed once for each.
        imp.PIS.CST = StrToCSTPis(QLatin1String(c.cst));
        imp.PIS.vBC = M(c.vBC);
        imp.PIS.pPIS = M(c.aliq);
        imp.PIS.vPIS = M(c.valor);
        imp.PIS.qBCProd = M(c.qBC);
        imp.PIS.vAliqProd = M(c.vAliq);
        imp.COFINS.CST = StrToCSTCofins(QLatin1String(c.cst));
        imp.COFINS.vBC = M(c.vBC);
        imp.COFINS.pCOFINS = M(c.aliq);
        imp.COFINS.vCOFINS = M(c.valor);
        imp.COFINS.qBCProd = M(c.qBC);
        imp.COFINS.vAliqProd = M(c.vAliq);
        TEscritorTributos w(nfe);
        w.Preparar();
        const QString pis = QString::fromUtf8(c.esperado);
        EXPECT_EQ(w.Texto(w.GerarDetImpostoPIS(0)), pis);
        QString cofins = pis;
        // Case-sensitive replacement is enough because the two groups differ just by this word:
        // PISAliq becomes COFINSAliq, pPIS becomes pCOFINS and vPIS becomes vCOFINS. Fields
        // without it, such as vBC and qBCProd, stay as they are.
        cofins.replace(QStringLiteral("PIS"), QStringLiteral("COFINS"));
        EXPECT_EQ(w.Texto(w.GerarDetImpostoCOFINS(0)), cofins);
        // Leaving the group out of an NFC-e is a normal result, so the rows that expect nothing
        // must not raise an alert either.
        EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(NFeTributos, OutrasComAliquotaEUnidadeAlertamEFicamComAUnidade)
{
    TNFe nfe;
    Documento(nfe, 55, 4.00);
    TImposto& imp = nfe.Det.Items(0).Imposto;
    // CST 99 leads to PISOutr, which accepts a rate or a unit price. All four fields are filled
    // here to force the conflict; the value 0.6 agrees with the unit pair, 2 x 0.3, which is the
    // one that survives.
    imp.PIS.CST = TCSTPis::pis99;
    imp.PIS.vBC = M("100");
    imp.PIS.pPIS = M("1");
    imp.PIS.qBCProd = M("2");
    imp.PIS.vAliqProd = M("0.3");
    imp.PIS.vPIS = M("0.6");
    // Here each pair is half filled: vBC without pCOFINS and qBCProd without vAliqProd. One field
    // from each side is already a conflict, and the missing unit price is still written, as
    // 0.0000.
    imp.COFINS.CST = TCSTCofins::cof98;
    imp.COFINS.vBC = M("100");
    imp.COFINS.qBCProd = M("2");
    imp.COFINS.vCOFINS = M("1");
    TEscritorTributos w(nfe);
    w.Preparar();
    EXPECT_EQ(w.Texto(w.GerarDetImpostoPIS(0)),
              QStringLiteral("<PIS><PISOutr><CST>99</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.3000</vAliqProd>"
                             "<vPIS>0.60</vPIS></PISOutr></PIS>"));
    EXPECT_EQ(w.Texto(w.GerarDetImpostoCOFINS(0)),
              QStringLiteral("<COFINS><COFINSOutr><CST>98</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.0000</vAliqProd>"
                             "<vCOFINS>1.00</vCOFINS></COFINSOutr></COFINS>"));
    // The list keeps the order of the calls, PIS first and COFINS second. Neither conflict stops
    // the writing; the group comes out and the alert tells that one pair was dropped.
    EXPECT_EQ(w.ListaDeAlertas,
              QStringList({QStringLiteral("Q05|PISOutr|As TAG <vBC> e <pPIS> não podem ser informadas em conjunto "
                                          "com as TAG <qBCProd> e <vAliqProd>"),
                           QStringLiteral("S05|COFINSOutr|As TAG <vBC> e <pCOFINS> não podem ser informadas em "
                                          "conjunto com as TAG <qBCProd> e <vAliqProd>")}));
}

TEST(NFeTributos, GruposSTDoPISEDaCOFINS)
{
    // Like the PIS and COFINS table, each row feeds both ST groups. The alert text is the PISST
    // one; the COFINSST counterpart is put together in the loop.
    struct Caso {
        double versao;
        const char* vBC;
        const char* aliq;
        const char* qBC;
        const char* vAliq;
        const char* valor;
        TindSomaPISST indSoma;
        const char* esperado;
        const char* alerta;
    };
    // The filled pair decides the fields: 100 at 1.65% gives 1.65 through vBC and pPIS, and 3
    // units at 0.25 give 0.75 through qBCProd and vAliqProd. The indSomaPISST tag needs version
    // 4.00 and a value other than Nenhum; 0 is a real value and is written. With both pairs filled
    // the rate wins here, the opposite of PISOutr, where the unit pair wins.
    const Caso casos[] = {
        // Só o valor não forma o grupo.
        {4.00, "0", "0", "0", "0", "5", TindSomaPISST::indSomaPISST1, "", ""},
        {3.10, "100", "1.65", "0", "0", "1.65", TindSomaPISST::indSomaPISST1,
         "<PISST><vBC>100.00</vBC><pPIS>1.6500</pPIS><vPIS>1.65</vPIS></PISST>", ""},
        {4.00, "100", "1.65", "0", "0", "1.65", TindSomaPISST::indSomaPISST1,
         "<PISST><vBC>100.00</vBC><pPIS>1.6500</pPIS><vPIS>1.65</vPIS><indSomaPISST>1</indSomaPISST></PISST>", ""},
        {4.00, "100", "1.65", "0", "0", "1.65", TindSomaPISST::indSomaPISST0,
         "<PISST><vBC>100.00</vBC><pPIS>1.6500</pPIS><vPIS>1.65</vPIS><indSomaPISST>0</indSomaPISST></PISST>", ""},
        {4.00, "0", "0", "3", "0.25", "0.75", TindSomaPISST::indSomaPISSTNenhum,
         "<PISST><qBCProd>3.0000</qBCProd><vAliqProd>0.2500</vAliqProd><vPIS>0.75</vPIS></PISST>", ""},
        // Os dois pares: alerta e fica o da alíquota.
        {4.00, "100", "1", "3", "0.25", "1", TindSomaPISST::indSomaPISSTNenhum,
         "<PISST><vBC>100.00</vBC><pPIS>1.0000</pPIS><vPIS>1.00</vPIS></PISST>",
         "R01|PISST|As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"},
        // 3.00: percentuais com duas casas.
        {3.00, "100", "1.65", "0", "0", "1.65", TindSomaPISST::indSomaPISST1,
         "<PISST><vBC>100.00</vBC><pPIS>1.65</pPIS><vPIS>1.65</vPIS></PISST>", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.esperado));
        TNFe nfe;
        Documento(nfe, 55, c.versao);
        TImposto& imp = nfe.Det.Items(0).Imposto;
        imp.PISST.vBC = M(c.vBC);
        imp.PISST.pPIS = M(c.aliq);
        imp.PISST.qBCProd = M(c.qBC);
        imp.PISST.vAliqProd = M(c.vAliq);
        imp.PISST.vPIS = M(c.valor);
        imp.PISST.indSomaPISST = c.indSoma;
        imp.COFINSST.vBC = M(c.vBC);
        imp.COFINSST.pCOFINS = M(c.aliq);
        imp.COFINSST.qBCProd = M(c.qBC);
        imp.COFINSST.vAliqProd = M(c.vAliq);
        imp.COFINSST.vCOFINS = M(c.valor);
        // The row holds the PISST enum, and the cast passes its number on. This works while the
        // two enums keep the same numbering for none, 0 and 1, so a new member has to enter both
        // in the same position.
        imp.COFINSST.indSomaCOFINSST = TindSomaCOFINSST(int(c.indSoma));
        TEscritorTributos w(nfe);
        w.Preparar();
        EXPECT_EQ(w.Texto(w.GerarDetImpostoPISST(0)), QString::fromUtf8(c.esperado));
        QString cofins = QString::fromUtf8(c.esperado);
        // The replacement also covers the group tag and the indicator: PISST becomes COFINSST and
        // indSomaPISST becomes indSomaCOFINSST.
        cofins.replace(QStringLiteral("PIS"), QStringLiteral("COFINS"));
        EXPECT_EQ(w.Texto(w.GerarDetImpostoCOFINSST(0)), cofins);
        QStringList alertas;
        // The COFINSST alert is spelled out because replacing the tax name wouldn't be enough: the
        // field id changes too, from R01 to T01.
        if (*c.alerta) {
            alertas << QString::fromUtf8(c.alerta);
            alertas << QStringLiteral("T01|COFINSST|As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto "
                                      "com as TAG <qBCProd> e <vAliqProd>");
        }
        // Compared after both calls, so the list must hold the PISST alert followed by the
        // COFINSST one, or nothing at all for rows without a conflict.
        EXPECT_EQ(w.ListaDeAlertas, alertas);
    }
}

// ---------------------------------------------------------------------------
// IPI e II

TEST(NFeTributos, IPIPelaSituacaoModeloEOpcao)
{
    // The name identifies the row in a failure, since several rows share the same empty expected
    // text.
    struct Caso {
        const char* nome;
        int modelo;
        TDoxTipoImpressao tpImp;
        TCSTIPI cst;
        const char* cEnq;
        const char* vBC;
        const char* pIPI;
        const char* qUnid;
        const char* vUnid;
        const char* vIPI;
        bool incluirNaoTributado;
        double versao;
        const char* esperado;
    };
    const auto retrato = TDoxTipoImpressao::tiRetrato;
    // CST 00 by itself doesn't count as filled: the first row writes nothing, and adding just cEnq
    // brings out the group with zeros. Taxed codes use IPITrib, by rate (100 at 10% = 10) or by
    // unit (5 x 2 = 10); 53 uses IPINT. Switching the option off removes IPINT but not a taxed
    // group. Model 65 and simplified print type 2 drop the IPI even with values.
    const Caso casos[] = {
        {"nunca preenchido", 55, retrato, TCSTIPI::ipi00, "", "0", "0", "0", "0", "0", true, 4.00, ""},
        {"so cEnq", 55, retrato, TCSTIPI::ipi00, "999", "0", "0", "0", "0", "0", true, 4.00,
         "<IPI><cEnq>999</cEnq><IPITrib><CST>00</CST><vBC>0.00</vBC><pIPI>0.0000</pIPI><vIPI>0.00</vIPI></IPITrib>"
         "</IPI>"},
        {"tributado por aliquota", 55, retrato, TCSTIPI::ipi50, "", "100", "10", "0", "0", "10", true, 4.00,
         "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>10.0000</pIPI><vIPI>10.00</vIPI>"
         "</IPITrib></IPI>"},
        {"tributado por unidade", 55, retrato, TCSTIPI::ipi99, "101", "0", "0", "5", "2", "10", true, 4.00,
         "<IPI><cEnq>101</cEnq><IPITrib><CST>99</CST><qUnid>5.0000</qUnid><vUnid>2.0000</vUnid><vIPI>10.00</vIPI>"
         "</IPITrib></IPI>"},
        {"nao tributado", 55, retrato, TCSTIPI::ipi53, "", "0", "0", "0", "0", "0", true, 4.00,
         "<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"},
        {"nao tributado sem a opcao", 55, retrato, TCSTIPI::ipi53, "999", "0", "0", "0", "0", "0", false, 4.00, ""},
        {"tributado sem a opcao", 55, retrato, TCSTIPI::ipi00, "999", "10", "1", "0", "0", "0.1", false, 4.00,
         "<IPI><cEnq>999</cEnq><IPITrib><CST>00</CST><vBC>10.00</vBC><pIPI>1.0000</pIPI><vIPI>0.10</vIPI>"
         "</IPITrib></IPI>"},
        {"NFC-e", 65, TDoxTipoImpressao::tiNFCe, TCSTIPI::ipi50, "999", "100", "10", "0", "0", "10", true, 4.00, ""},
        {"simplificado tipo 2", 55, TDoxTipoImpressao::tiSimplificadoTipo2, TCSTIPI::ipi50, "999", "100", "10", "0",
         "0", "10", true, 4.00, ""},
        {"3.00 com duas casas", 55, retrato, TCSTIPI::ipi50, "999", "100", "10", "0", "0", "10", true, 3.00,
         "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>10.00</pIPI><vIPI>10.00</vIPI>"
         "</IPITrib></IPI>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        Documento(nfe, c.modelo, c.versao);
        // Set after Documento, so the print type of the row replaces the one of the sample.
        nfe.Ide.tpImp = c.tpImp;
        // A reference into the document, not a copy. The writer fills cEnq in the document itself,
        // and the check at the end of the loop sees that change through this reference.
        TIPI& ipi = nfe.Det.Items(0).Imposto.IPI;
        ipi.CST = c.cst;
        ipi.cEnq = QLatin1String(c.cEnq);
        ipi.vBC = M(c.vBC);
        ipi.pIPI = M(c.pIPI);
        ipi.qUnid = M(c.qUnid);
        ipi.vUnid = M(c.vUnid);
        ipi.vIPI = M(c.vIPI);
        TEscritorTributos w(nfe);
        // Has to be set before Preparar, because the full run there already writes the IPI and may
        // fill cEnq. With the option set later, that run would follow a different rule from the
        // one the row asks for.
        w.Opcoes().IncluirIPINaoTributado = c.incluirNaoTributado;
        w.Preparar();
        EXPECT_EQ(w.Texto(w.GerarDetImpostoIPI(0)), QString::fromUtf8(c.esperado));
        EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        // O cEnq vazio só vira 999 quando o grupo é escrito.
        if (*c.esperado) { EXPECT_FALSE(ipi.cEnq.isEmpty()); }
        else EXPECT_EQ(ipi.cEnq, QLatin1String(c.cEnq));
    }
}

TEST(NFeTributos, IPIComOsDoisParesEClassesDeEnquadramento)
{
    TNFe nfe;
    // Version 3.10 is chosen because clEnq is still written there; the last part of the test moves
    // to 4.00 to see it disappear.
    Documento(nfe, 55, 3.10);
    TIPI& ipi = nfe.Det.Items(0).Imposto.IPI;
    ipi.clEnq = QStringLiteral("A1");
    ipi.CNPJProd = QStringLiteral("11222333000181");
    ipi.cSelo = QStringLiteral("SELO1");
    ipi.qSelo = 3;
    // A taxed code with both pairs filled. As in PISOutr, the unit pair stays (5 x 2 = 10) and vBC
    // and pIPI are left out of the text, with one alert.
    ipi.CST = TCSTIPI::ipi00;
    ipi.vBC = M("100");
    ipi.pIPI = M("10");
    ipi.qUnid = M("5");
    ipi.vUnid = M("2");
    ipi.vIPI = M("10");
    TEscritorTributos w(nfe);
    w.Preparar();
    EXPECT_EQ(w.Texto(w.GerarDetImpostoIPI(0)),
              QStringLiteral("<IPI><clEnq>A1</clEnq><CNPJProd>11222333000181</CNPJProd><cSelo>SELO1</cSelo>"
                             "<qSelo>3</qSelo><cEnq>999</cEnq><IPITrib><CST>00</CST><qUnid>5.0000</qUnid>"
                             "<vUnid>2.0000</vUnid><vIPI>10.00</vIPI></IPITrib></IPI>"));
    EXPECT_EQ(w.ListaDeAlertas, QStringList(QStringLiteral("O07|IPITrib|As TAG <vBC> e <pIPI> não podem ser "
                                                           "informadas em conjunto com as TAG <qUnid> e <vUnid>")));
    // Na 4.00 o clEnq não sai.
    nfe.infNFe.Versao = 4.00;
    // Changing the version in the document isn't enough for this writer; preparing it again renews
    // the formats and also clears the O07 alert raised above.
    w.Preparar();
    EXPECT_FALSE(w.Texto(w.GerarDetImpostoIPI(0)).contains(QStringLiteral("clEnq")));
}

TEST(NFeTributos, IIDaImportacao)
{
    TNFe nfe;
    Documento(nfe, 55, 4.00);
    TDetCollectionItem& item = nfe.Det.Items(0);
    // Created before the item is changed. The writer works on the same document, so the CFOP and
    // vIOF edits below are seen by the next call without a new writer.
    TEscritorTributos w(nfe);
    w.Preparar();
    item.Prod.CFOP = QStringLiteral("5102");
    EXPECT_EQ(w.Texto(w.GerarDetImpostoII(0)), QString());
    // With an import CFOP the group comes out even though no II value was given, with four zeros.
    // The same zeros under 5102, just above, give nothing.
    item.Prod.CFOP = QStringLiteral("3102");
    EXPECT_EQ(w.Texto(w.GerarDetImpostoII(0)),
              QStringLiteral("<II><vBC>0.00</vBC><vDespAdu>0.00</vDespAdu><vII>0.00</vII><vIOF>0.00</vIOF></II>"));
    // Back to the domestic CFOP, so that the vIOF of 1.5 is the one thing that can bring the group
    // out. A single value is enough, and the other three fields are then written as zero.
    item.Prod.CFOP = QStringLiteral("5102");
    item.Imposto.II.vIOF = M("1.5");
    EXPECT_EQ(w.Texto(w.GerarDetImpostoII(0)),
              QStringLiteral("<II><vBC>0.00</vBC><vDespAdu>0.00</vDespAdu><vII>0.00</vII><vIOF>1.50</vIOF></II>"));
}

// ---------------------------------------------------------------------------
// ISSQN e ICMSUFDest

TEST(NFeTributos, ISSQNPorVersao)
{
    // Alerts are a list in each row because a problem in ISSQN doesn't prevent the group: text and
    // alerts are checked side by side.
    struct Caso {
        double versao;
        const char* cListServ;
        int cMunFG;
        bool validarServico;
        const char* esperado;
        QStringList alertas;
    };
    // A cMunFG of 0 is padded to seven digits, 0000000, and raises an alert. With service
    // validation on, 14.01 passes and 99.99 raises an alert, but both are written as given. The
    // rate has four decimals in 4.00 and two in 3.00 and 2.00. No row sets indISS, so the 1 seen
    // in 4.00 is the value the field starts with.
    const Caso casos[] = {
        {4.00, "14.01", 0, false,
         "<ISSQN><vBC>0.00</vBC><vAliq>0.0000</vAliq><vISSQN>0.00</vISSQN><cMunFG>0000000</cMunFG>"
         "<cListServ>14.01</cListServ><indISS>1</indISS><indIncentivo>2</indIncentivo></ISSQN>",
         {QStringLiteral("U05|cMunFG|Conteúdo inválido")}},
        {4.00, "14.01", 3550308, true,
         "<ISSQN><vBC>0.00</vBC><vAliq>0.0000</vAliq><vISSQN>0.00</vISSQN><cMunFG>3550308</cMunFG>"
         "<cListServ>14.01</cListServ><indISS>1</indISS><indIncentivo>2</indIncentivo></ISSQN>",
         {}},
        {4.00, "99.99", 3550308, true,
         "<ISSQN><vBC>0.00</vBC><vAliq>0.0000</vAliq><vISSQN>0.00</vISSQN><cMunFG>3550308</cMunFG>"
         "<cListServ>99.99</cListServ><indISS>1</indISS><indIncentivo>2</indIncentivo></ISSQN>",
         {QStringLiteral("U06|cListServ|Conteúdo inválido")}},
        // 3.00: sem cSitTrib (só 2.00) e sem os campos da 3.10.
        {3.00, "1401", 3550308, true,
         "<ISSQN><vBC>0.00</vBC><vAliq>0.00</vAliq><vISSQN>0.00</vISSQN><cMunFG>3550308</cMunFG>"
         "<cListServ>1401</cListServ></ISSQN>",
         {}},
        {2.00, "1401", 3550308, false,
         "<ISSQN><vBC>0.00</vBC><vAliq>0.00</vAliq><vISSQN>0.00</vISSQN><cMunFG>3550308</cMunFG>"
         "<cListServ>1401</cListServ><cSitTrib>N</cSitTrib></ISSQN>",
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cListServ) + " " + std::to_string(c.versao));
        TNFe nfe;
        Documento(nfe, 55, c.versao);
        TISSQN& s = nfe.Det.Items(0).Imposto.ISSQN;
        s.cListServ = QLatin1String(c.cListServ);
        s.cMunFG = c.cMunFG;
        // Filled in every row, although just the 2.00 row expects the tag. The other rows thus
        // prove that the version, and not an empty field, keeps cSitTrib out.
        s.cSitTrib = TISSQNcSitTrib::cSitTribN;
        s.indIncentivo = TindIncentivo::iiNao;
        TEscritorTributos w(nfe);
        w.Opcoes().ValidarCodigoServico = c.validarServico;
        w.Preparar();
        EXPECT_EQ(w.Texto(w.GerarDetImpostoISSQN(0)), QString::fromUtf8(c.esperado));
        EXPECT_EQ(w.ListaDeAlertas, c.alertas);
    }
    // Sem nenhum valor: nada.
    TNFe nfe;
    // A fresh document without any ISSQN field, to check that the group isn't written with zeros
    // the way II is for an import CFOP.
    Documento(nfe, 55, 4.00);
    TEscritorTributos w(nfe);
    w.Preparar();
    EXPECT_EQ(w.Texto(w.GerarDetImpostoISSQN(0)), QString());
}

TEST(NFeTributos, ICMSUFDestPorVersao)
{
    for (const double versao : {3.10, 4.00}) {
        TNFe nfe;
        Documento(nfe, 55, versao);
        TICMSUFDest& u = nfe.Det.Items(0).Imposto.ICMSUFDest;
        // The figures agree with each other: the fund is 2% of 100 = 2, and the difference of 18%
        // - 12% over 100 gives 6, all of it for the destination because the share is 100%. The
        // remitter's part is therefore 0, and that zero is still written.
        u.vBCUFDest = M("100");
        u.vBCFCPUFDest = M("100");
        u.pFCPUFDest = M("2");
        u.pICMSUFDest = M("18");
        u.pICMSInter = M("12");
        u.pICMSInterPart = M("100");
        u.vFCPUFDest = M("2");
        u.vICMSUFDest = M("6");
        u.vICMSUFRemet = M("0");
        TEscritorTributos w(nfe);
        w.Preparar();
        // vBCFCPUFDest is filled for both versions but expected from 4.00 on. The rest of the
        // group is the same text in both, including pICMSInter with two decimals next to
        // percentages with four.
        const QString fcp = versao >= 4.00 ? QStringLiteral("<vBCFCPUFDest>100.00</vBCFCPUFDest>") : QString();
        EXPECT_EQ(w.Texto(w.GerarDetImpostoICMSUFDest(0)),
                  QStringLiteral("<ICMSUFDest><vBCUFDest>100.00</vBCUFDest>") + fcp
                      + QStringLiteral("<pFCPUFDest>2.0000</pFCPUFDest><pICMSUFDest>18.0000</pICMSUFDest>"
                                       "<pICMSInter>12.00</pICMSInter><pICMSInterPart>100.0000</pICMSInterPart>"
                                       "<vFCPUFDest>2.00</vFCPUFDest><vICMSUFDest>6.00</vICMSUFDest>"
                                       "<vICMSUFRemet>0.00</vICMSUFRemet></ICMSUFDest>"));
        EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    }
}

// ---------------------------------------------------------------------------
// impostoDevol, gCred e obsItem

TEST(NFeTributos, ImpostoDevolCreditoPresumidoEObservacoes)
{
    TNFe nfe;
    Documento(nfe, 55, 4.00);
    TDetCollectionItem& item = nfe.Det.Items(0);
    // Just the percentage is given. The nested IPI group still comes out, with vIPIDevol as 0.00.
    item.pDevol = M("100");
    // Five entries, one more than the limit of 4, with codes from SP123450 to SP123454.
    for (int i = 0; i < 5; ++i) {
        TCredPresumidoCollectionItem& c = item.Prod.CredPresumido.New();
        c.cCredPresumido = QStringLiteral("SP%1").arg(123450 + i);
        c.pCredPresumido = 1.5;
        c.vCredPresumido = 3.25;
    }
    TEscritorTributos w(nfe);
    w.Preparar();
    EXPECT_EQ(w.Texto(w.GerarDetImpostoDevol(0)),
              QStringLiteral("<impostoDevol><pDevol>100.00</pDevol><IPI><vIPIDevol>0.00</vIPIDevol></IPI>"
                             "</impostoDevol>"));
    const TListaElementos creditos = w.GerarDetProdgCred(0);
    // The excess doesn't cut the list: all five elements come back and a single alert reports it.
    // ASSERT is used because the next check reads position 0.
    ASSERT_EQ(creditos.size(), 5u);
    EXPECT_EQ(creditos[0]->OuterXml(),
              QStringLiteral("<gCred><cCredPresumido>SP123450</cCredPresumido><pCredPresumido>1.5000</pCredPresumido>"
                             "<vCredPresumido>3.25</vCredPresumido></gCred>"));
    // The impostoDevol call came before on the same writer, so this exact list also proves that it
    // raised nothing.
    EXPECT_EQ(w.ListaDeAlertas,
              QStringList(QStringLiteral("I05g|gCred|Número de ocorrências maior que o máximo permitido - Máximo 4")));

    struct Caso {
        const char* contCampo;
        const char* contTexto;
        const char* fiscoCampo;
        const char* fiscoTexto;
        const char* esperado;
        QStringList alertas;
    };
    // The text decides whether a note exists: a field name without text is ignored, while a text
    // without a name is written with an empty xCampo and an alert. The name may have up to 20
    // characters: "CAMPO" plus 15 digits passes, and "CAMPO" plus 16 digits makes 21 and raises an
    // alert, yet is written uncut.
    const Caso casos[] = {
        {"", "", "X", "", "", {}},
        {"Lote", "L-1", "", "", "<obsItem><obsCont xCampo=\"Lote\"><xTexto>L-1</xTexto></obsCont></obsItem>", {}},
        {"", "texto", "", "", "<obsItem><obsCont xCampo=\"\"><xTexto>texto</xTexto></obsCont></obsItem>",
         {QStringLiteral("VA03|xCampo|Nenhum valor informado")}},
        {"", "", "CAMPO123456789012345", "t",
         "<obsItem><obsFisco xCampo=\"CAMPO123456789012345\"><xTexto>t</xTexto></obsFisco></obsItem>", {}},
        {"A", "a", "CAMPO1234567890123456", "b",
         "<obsItem><obsCont xCampo=\"A\"><xTexto>a</xTexto></obsCont>"
         "<obsFisco xCampo=\"CAMPO1234567890123456\"><xTexto>b</xTexto></obsFisco></obsItem>",
         {QStringLiteral("VA06|xCampo|Tamanho maior que o máximo permitido")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        // Both notes are replaced whole in each row, so nothing from the previous row is left in
        // the item.
        item.obsCont = {QString::fromUtf8(c.contCampo), QString::fromUtf8(c.contTexto)};
        item.obsFisco = {QString::fromUtf8(c.fiscoCampo), QString::fromUtf8(c.fiscoTexto)};
        // The writer is reused without Preparar, so the list has to be emptied by hand; it still
        // holds the gCred alert when the loop starts.
        w.ListaDeAlertas.clear();
        EXPECT_EQ(w.Texto(w.GerarDetObsItem(0)), QString::fromUtf8(c.esperado));
        EXPECT_EQ(w.ListaDeAlertas, c.alertas);
    }
}

// ---------------------------------------------------------------------------
// Leitura

TEST(NFeTributos, LeituraDoIPIPelaDirecaoDoDocumento)
{
    const TTrecho semSubgrupo(QStringLiteral("<IPI><cEnq>999</cEnq></IPI>"));
    // With no IPITrib or IPINT there is no CST in the text, and the reader derives one from the
    // direction of the document: 03 for an entry, 53 for an exit. That is why tpNF has to be known
    // before the IPI is read.
    for (const auto& [tpNF, cst] : {std::pair{TTipoNFe::tnEntrada, TCSTIPI::ipi03},
                                    std::pair{TTipoNFe::tnSaida, TCSTIPI::ipi53}}) {
        TNFe nfe;
        nfe.Ide.tpNF = tpNF;
        TLeitorTributos r(&nfe);
        TIPI ipi;
        r.LerDetImpostoIPI(ipi, semSubgrupo.Raiz());
        EXPECT_EQ(ipi.CST, cst);
        EXPECT_EQ(ipi.cEnq, QStringLiteral("999"));
    }
    TNFe nfe;
    TLeitorTributos r(&nfe);
    TIPI ipi;
    const TTrecho nt(QStringLiteral("<IPI><cEnq>999</cEnq><IPINT><CST>52</CST></IPINT></IPI>"));
    // A CST present in the text is used as it stands; the derived value is for a group without a
    // subgroup. The 52 read here then serves as the starting value for the null call below.
    r.LerDetImpostoIPI(ipi, nt.Raiz());
    EXPECT_EQ(ipi.CST, TCSTIPI::ipi52);
    r.LerDetImpostoIPI(ipi, nullptr);  // nó ausente: nada muda
    EXPECT_EQ(ipi.CST, TCSTIPI::ipi52);
}

TEST(NFeTributos, LeituraDeCSTDesconhecidoLanca)
{
    TNFe nfe;
    TLeitorTributos r(&nfe);
    TPIS pis;
    // The CST 10 sits in a correct PISNT, so the code is the only thing wrong and the exception
    // must come from its conversion.
    const TTrecho p(QStringLiteral("<PIS><PISNT><CST>10</CST></PISNT></PIS>"));
    try {
        r.LerDetImpostoPIS(pis, p.Raiz());
        // FAIL leaves the test function by returning and not by throwing, so the catch below
        // doesn't swallow it. The catch is used in place of EXPECT_THROW because the message
        // itself is compared.
        FAIL() << "devia lançar";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Valor string inválido para TCSTPIS: 10"));
    }
    TCOFINS cofins;
    const TTrecho c(QStringLiteral("<COFINS><COFINSNT><CST>XX</CST></COFINSNT></COFINS>"));
    try {
        r.LerDetImpostoCOFINS(cofins, c.Raiz());
        FAIL() << "devia lançar";
    } catch (const std::exception& e) {
        // The type name in this message is written in a different case from the PIS one, and the
        // comparison is exact, so the two texts can't be derived from each other.
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Valor string inválido para TCSTCofins: XX"));
    }
}

TEST(NFeTributos, LeituraDoISSQNDeLeiauteAntigoSemIndicadorDeIncentivo)
{
    TNFe nfe;
    TLeitorTributos r(&nfe);
    TISSQN iss;
    // Starts with the opposite of the expected result. If the reader left the field alone when the
    // tag is missing, iiNao would remain and the check for iiSim below would fail.
    iss.indIncentivo = TindIncentivo::iiNao;
    const TTrecho antigo(QStringLiteral("<ISSQN><vBC>10.00</vBC><vAliq>5.00</vAliq><vISSQN>0.50</vISSQN>"
                                        "<cMunFG>3550308</cMunFG><cListServ>1401</cListServ><cSitTrib>R</cSitTrib>"
                                        "</ISSQN>"));
    EXPECT_NO_THROW(r.LerDetImpostoISSQN(iss, antigo.Raiz()));
    EXPECT_EQ(iss.cSitTrib, TISSQNcSitTrib::cSitTribR);
    // Compared as a decimal amount, so the two decimals of the old layout ("5.00") give the same
    // value as "5".
    EXPECT_EQ(iss.vAliq, M("5"));
    EXPECT_EQ(iss.cListServ, QStringLiteral("1401"));
    EXPECT_EQ(iss.indIncentivo, TindIncentivo::iiSim);
    // Um código que não existe continua lançando.
    const TTrecho errado(QStringLiteral("<ISSQN><indIncentivo>7</indIncentivo></ISSQN>"));
    // A missing tag is accepted but an unknown value is not: 7 has to fail instead of falling into
    // the same result as the absent tag.
    EXPECT_THROW(r.LerDetImpostoISSQN(iss, errado.Raiz()), std::exception);
}

TEST(NFeTributos, LeituraDoObsItemMantemOCampoSemAtributo)
{
    TNFe nfe;
    TLeitorTributos r(&nfe);
    TDetCollectionItem& item = nfe.Det.New();
    // A marker that the XML doesn't contain. Its survival shows that a missing attribute leaves
    // the name untouched, while xTexto of the same note is overwritten; this differs from
    // indIncentivo, where an absent tag replaces the value.
    item.obsCont.xCampo = QStringLiteral("ANTES");
    const TTrecho t(QStringLiteral("<obsItem><obsCont><xTexto>a</xTexto></obsCont>"
                                   "<obsFisco xCampo=\"F\"><xTexto>b</xTexto></obsFisco></obsItem>"));
    r.LerDetObsItem(item, t.Raiz());
    EXPECT_EQ(item.obsCont.xCampo, QStringLiteral("ANTES"));
    EXPECT_EQ(item.obsCont.xTexto, QStringLiteral("a"));
    EXPECT_EQ(item.obsFisco.xCampo, QStringLiteral("F"));
    EXPECT_EQ(item.obsFisco.xTexto, QStringLiteral("b"));
}

// ---------------------------------------------------------------------------
// Documento completo

namespace {

// NF-e com um item de mercadoria importada com todos os grupos de tributos e
// um item de serviço (ISSQN no lugar do ICMS).
void MontarNFeTributos(TNFe& nfe)
{
    MontarNFe(nfe);
    while (nfe.Det.Count() > 1) nfe.Det.Delete(nfe.Det.Count() - 1);
    TDetCollectionItem& i1 = nfe.Det.Items(0);
    // An import CFOP suits the II group, which is also filled with values below.
    i1.Prod.CFOP = QStringLiteral("3102");
    TCredPresumidoCollectionItem& cred = i1.Prod.CredPresumido.New();
    cred.cCredPresumido = QStringLiteral("SP123456");
    cred.pCredPresumido = 2;
    // The values follow from a base of 31: 2% is 0.62 here, 5% IPI is 1.55, and 1.65% PIS is
    // 0.5115, kept as 0.51. No conflict of pairs may be introduced, because the complete-document
    // tests expect an empty alert list.
    cred.vCredPresumido = 0.62;
    TImposto& imp = i1.Imposto;
    imp.IPI.CNPJProd = QStringLiteral("11222333000181");
    imp.IPI.cEnq = QStringLiteral("101");
    imp.IPI.CST = TCSTIPI::ipi50;
    imp.IPI.vBC = M("31");
    imp.IPI.pIPI = M("5");
    imp.IPI.vIPI = M("1.55");
    imp.II.vBC = M("31");
    imp.II.vDespAdu = M("2");
    imp.II.vII = M("3.1");
    imp.II.vIOF = M("0.5");
    imp.PIS.CST = TCSTPis::pis01;
    imp.PIS.vBC = M("31");
    imp.PIS.pPIS = M("1.65");
    imp.PIS.vPIS = M("0.51");
    imp.PISST.vBC = M("31");
    imp.PISST.pPIS = M("1.65");
    imp.PISST.vPIS = M("0.51");
    // Zero is the more demanding choice: it has to be written and read back as 0 and not be
    // confused with an indicator that was never given. COFINSST below leaves its indicator unset,
    // so the document has both situations.
    imp.PISST.indSomaPISST = TindSomaPISST::indSomaPISST0;
    // COFINS goes by quantity (2 x 0.5 = 1) while PIS goes by rate, so one item exercises both
    // forms. The ST groups do the same: PISST by rate and COFINSST by quantity, 2 x 0.25 = 0.5.
    imp.COFINS.CST = TCSTCofins::cof03;
    imp.COFINS.qBCProd = M("2");
    imp.COFINS.vAliqProd = M("0.5");
    imp.COFINS.vCOFINS = M("1");
    imp.COFINSST.qBCProd = M("2");
    imp.COFINSST.vAliqProd = M("0.25");
    imp.COFINSST.vCOFINS = M("0.5");
    imp.ICMSUFDest.vBCUFDest = M("31");
    imp.ICMSUFDest.vBCFCPUFDest = M("31");
    imp.ICMSUFDest.pFCPUFDest = M("2");
    imp.ICMSUFDest.pICMSUFDest = M("18");
    imp.ICMSUFDest.pICMSInter = M("12");
    // Above zero, as GerarDetImposto of the test writer requires before it asks for the group. The
    // 1.86 is 6% of 31, from 18% less 12%.
    imp.ICMSUFDest.pICMSInterPart = M("100");
    imp.ICMSUFDest.vFCPUFDest = M("0.62");
    imp.ICMSUFDest.vICMSUFDest = M("1.86");
    i1.pDevol = M("50");
    i1.vIPIDevol = M("0.77");
    i1.infAdProd = QStringLiteral("Importado");
    i1.vItem = M("35.62");
    i1.obsCont = {QStringLiteral("Lote"), QStringLiteral("L-2025-01")};
    i1.obsFisco = {QStringLiteral("Processo"), QStringLiteral("123/2025")};

    // Adds the second item, the service one. The item is at index 1 when the document is read
    // back.
    TDetCollectionItem& s = Item(nfe, "900", "INSTALACAO", "00", "1", 50, "50");
    s.Prod.CFOP = QStringLiteral("5933");
    TISSQN& iss = s.Imposto.ISSQN;
    iss.vBC = M("50");
    iss.vAliq = M("5");
    iss.vISSQN = M("2.5");
    iss.cMunFG = 3550308;
    // This field is what makes the item a service for the test writer, which then puts ISSQN in
    // the place of ICMS and II.
    iss.cListServ = QStringLiteral("14.01");
    iss.vDeducao = M("1");
    iss.indISS = TindISS::indISS1;
    iss.cServico = QStringLiteral("1401");
    iss.cMun = 3550308;
    iss.cPais = 1058;
    iss.nProcesso = QStringLiteral("P-1");
    iss.indIncentivo = TindIncentivo::iiNao;
    // CST 07 needs no amounts: PIS and COFINS come out in the NT subgroup with just the code.
    s.Imposto.PIS.CST = TCSTPis::pis07;
    s.Imposto.COFINS.CST = TCSTCofins::cof07;
}

} // namespace

TEST(NFeTributos, DocumentoCompletoValidaNoEsquemaEVoltaIgual)
{
    TDFeSSL ssl;
    // Without the test certificate nothing can be signed and the schema check has no input, so the
    // test stops here with the certificate error in the message.
    ASSERT_TRUE(PreparaAssinaturaTeste(ssl)) << TCertificadosTeste::Instancia().Erro().toStdString();

    TNFe nfe;
    MontarNFeTributos(nfe);
    TEscritorTributos w(nfe);
    // Preparar isn't used here because it would erase the alerts of the full run, and in this test
    // those are the ones that matter.
    w.Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%MSG%");
    w.GerarXml();
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    const QString xml = w.Xml();
    // The fragments run across group borders on purpose: they fix the order of the neighbouring
    // tags as well as the values. This one covers ICMS, IPI and the start of II.
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS><IPI><CNPJProd>11222333000181"
        "</CNPJProd><cEnq>101</cEnq><IPITrib><CST>50</CST><vBC>31.00</vBC><pIPI>5.0000</pIPI><vIPI>1.55</vIPI>"
        "</IPITrib></IPI><II>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("</imposto><impostoDevol><pDevol>50.00</pDevol><IPI><vIPIDevol>0.77"
                                            "</vIPIDevol></IPI></impostoDevol>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<infAdProd>Importado</infAdProd><obsItem><obsCont xCampo=\"Lote\">"
                                            "<xTexto>L-2025-01</xTexto></obsCont><obsFisco xCampo=\"Processo\">"
                                            "<xTexto>123/2025</xTexto></obsFisco></obsItem><vItem>35.62</vItem>")));
    // Checks the service item: nothing comes between imposto and ISSQN, so neither ICMS nor an
    // empty IPI was left there.
    EXPECT_TRUE(xml.contains(QStringLiteral("<imposto><ISSQN><vBC>50.00</vBC>")));

    // The NF-e schema requires the signature element, so the unsigned text wouldn't validate. The
    // signed copy is used for that check alone.
    const QString assinado = ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    ASSERT_FALSE(assinado.isEmpty());
    EXPECT_EQ(ApoioNFe::ErrosSchema(assinado, QStringLiteral("nfe_v4.00.xsd")), QString());

    // Lido de volta e reescrito, sai o mesmo texto.
    TNFe lida;
    TLeitorTributos r(&lida);
    // Reads the unsigned text, so that the rewritten document can be compared with it directly,
    // without a signature on one side.
    r.Arquivo = xml;
    ASSERT_TRUE(r.LerXml());
    const TImposto& imp = lida.Det.Items(0).Imposto;
    EXPECT_EQ(imp.IPI.cEnq, QStringLiteral("101"));
    EXPECT_EQ(imp.IPI.CST, TCSTIPI::ipi50);
    EXPECT_EQ(imp.II.vIOF, M("0.5"));
    EXPECT_EQ(imp.PIS.pPIS, M("1.65"));
    // These checks point at the field that was lost if the round trip breaks; the text comparison
    // at the end would just say that something differs.
    EXPECT_EQ(imp.PISST.indSomaPISST, TindSomaPISST::indSomaPISST0);
    EXPECT_EQ(imp.COFINS.CST, TCSTCofins::cof03);
    EXPECT_EQ(imp.COFINSST.vAliqProd, M("0.25"));
    EXPECT_EQ(imp.ICMSUFDest.pICMSInterPart, M("100"));
    EXPECT_EQ(lida.Det.Items(0).vIPIDevol, M("0.77"));
    EXPECT_EQ(lida.Det.Items(0).obsFisco.xCampo, QStringLiteral("Processo"));
    EXPECT_EQ(lida.Det.Items(1).Imposto.ISSQN.cListServ, QStringLiteral("14.01"));
    EXPECT_EQ(lida.Det.Items(1).Imposto.ISSQN.indIncentivo, TindIncentivo::iiNao);
    TEscritorTributos w2(lida);
    w2.GerarXml();
    // Equality of the whole text covers the fields not checked one by one above. It holds only if
    // reader and writer agree on each group that MontarNFeTributos fills.
    EXPECT_EQ(w2.Xml(), xml);
}

// O grupo imposto do próprio escritor chama os mesmos grupos na ordem do
// leiaute: o documento sai válido e volta igual pelo leitor do próprio leitor.
TEST(NFeTributos, DocumentoPeloGrupoImpostoDoEscritor)
{
    TDFeSSL ssl;
    ASSERT_TRUE(PreparaAssinaturaTeste(ssl)) << TCertificadosTeste::Instancia().Erro().toStdString();

    TNFe nfe;
    MontarNFeTributos(nfe);
    // The base classes are used here for writing and reading, without the overrides of this test.
    // The same document therefore goes through the ICMS and the group order that the production
    // writer has on its own.
    TNFeXmlWriter w(nfe);
    w.Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%MSG%");
    w.GerarXml();
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    QString xml = w.Document().SaveToXml();
    // Line breaks are taken out before the searches, the signing and the reading. The fragments
    // below join neighbouring tags, and a break between two of them would make the search fail.
    xml.remove(QLatin1Char('\n'));
    EXPECT_TRUE(xml.contains(QStringLiteral("</ICMS><IPI><CNPJProd>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<imposto><ISSQN>"))) << xml.toStdString();
    const QString assinado = ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    ASSERT_FALSE(assinado.isEmpty());
    EXPECT_EQ(ApoioNFe::ErrosSchema(assinado, QStringLiteral("nfe_v4.00.xsd")), QString());

    TNFe lida;
    TNFeXmlReader r(&lida);
    r.Arquivo = xml;
    ASSERT_TRUE(r.LerXml());
    TNFeXmlWriter w2(lida);
    w2.GerarXml();
    QString xml2 = w2.Document().SaveToXml();
    // The same clean-up as for the first text, otherwise the comparison would differ by line
    // breaks alone.
    xml2.remove(QLatin1Char('\n'));
    EXPECT_EQ(xml2, xml);
}

}  // namespace n_fe_tributos_test
