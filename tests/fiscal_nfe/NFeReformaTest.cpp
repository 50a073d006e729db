// Grupos da reforma tributária na NF-e/NFC-e: IBSCBS (com monofasia,
// transferência de crédito, ajuste de competência, estorno e créditos
// presumidos) e IS do item, compras governamentais, pagamento antecipado,
// documento referenciado e os totais ISTot e IBSCBSTot; escrita, leitura,
// alertas e documentos completos validados pelos esquemas oficiais.
#include "tests/fiscal_nfe/NFeXmlApoioTeste.h"

#include <functional>

#include <gtest/gtest.h>

namespace n_fe_reforma_test {

using namespace ApoioNFeXml;

namespace {

using No = std::unique_ptr<TDoxXmlNode>;
using C = TCSTIBSCBS;

// Escritor com os ganchos acessíveis e alertas no formato "ID|TAG|MSG".
class TEscritorReforma : public TNFeXmlWriter {
public:
    // The alert format is set on construction, so the group generators can be called on a new
    // writer with no full generation before them. Several of them leave state in the writer for
    // later calls, which is why many tests create a new one for each scenario.
    explicit TEscritorReforma(TNFe& nfe)
        : TNFeXmlWriter(nfe)
    {
        Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%MSG%");
    }

    using TNFeXmlWriter::GerarDFeReferenciado;
    using TNFeXmlWriter::GerargCompraGov;
    using TNFeXmlWriter::GerargPagAntecipado;
    using TNFeXmlWriter::GerarIBSCBSTot;
    using TNFeXmlWriter::GerarISTot;

    // Line breaks are removed so that fragments written as one continuous text can be found in the
    // document and two documents can be compared directly.
    QString Xml()
    {
        QString t = Document().SaveToXml();
        t.remove(QLatin1Char('\n'));
        t.remove(QLatin1Char('\r'));
        return t;
    }
};

// Leitor com os ganchos acessíveis.
class TLeitorReforma : public TNFeXmlReader {
public:
    using TNFeXmlReader::TNFeXmlReader;
    using TNFeXmlReader::LerDFeReferenciado;
    using TNFeXmlReader::LergCompraGov;
    using TNFeXmlReader::LergPagAntecipado;
    using TNFeXmlReader::LerIBSCBSTot;
    using TNFeXmlReader::LerISTot;

    // Carrega um trecho solto e devolve a raiz.
    const TDoxXmlNode* Carregar(const QString& xml)
    {
        // The root belongs to this reader's own document, and the next call loads other text into
        // that same document. Use the pointer at once, as the tests do by passing it straight to a
        // read method.
        Document().LoadFromXml(xml);
        return Document().Root();
    }
};

// An omitted group is a null node and gives an empty string, so both absence and content can be
// checked on text.
QString X(const No& no)
{
    return no ? no->OuterXml() : QString();
}

// Nomes dos elementos filhos, separados por vírgula.
QString Filhos(const TDoxXmlNode* no)
{
    // Nodes named "text" are skipped, leaving the names of the elements in order, such as
    // "CST,cClassTrib,gIBSCBS". A null node gives the same empty result as a node without
    // children, so a test that must tell them apart has to look at the pointer too.
    QStringList nomes;
    if (no)
        for (const TDoxXmlNode* f : no->Children())
            if (f->Name() != QLatin1String("text")) nomes << f->Name();
    return nomes.join(QLatin1Char(','));
}

// IBSCBS com valores em todos os subgrupos, para que só a regra de seleção
// decida o que sai.
void PreencherTudo(TIBSCBS& g, TCSTIBSCBS cst)
{
    g.CST = cst;
    g.cClassTrib = QStringLiteral("000001");
    g.gIBSCBS.vBC = 100;
    // A quantity is needed here because a gIBSCBSMono with only zeros is left out, and the CST 620
    // row would then find no subgroup.
    g.gIBSCBSMono.gIBSMonoAdRem.gMonoPadrao.qBCMono = 10;
    g.gTransfCred.vIBS = 1;
    g.gAjusteCompet.competApur = QDate(2026, 3, 1);
}

// The values agree with each other on a base of 31: 0.1% gives 0.031, rounded to 0.03; 0.05% gives
// 0.0155, rounded to 0.02; the IBS is their sum, 0.05; and 0.9% gives 0.279, rounded to 0.28.
// Other subgroups are left as they are, so tests call this first and then add to it or replace the
// codes.
void IBSCBSRegular(TIBSCBS& g, TCSTIBSCBS cst)
{
    g.CST = cst;
    g.cClassTrib = QStringLiteral("000001");
    g.gIBSCBS.vBC = 31;
    g.gIBSCBS.gIBSUF.pIBSUF = 0.1;
    g.gIBSCBS.gIBSUF.vIBSUF = 0.03;
    g.gIBSCBS.gIBSMun.pIBSMun = 0.05;
    g.gIBSCBS.gIBSMun.vIBSMun = 0.02;
    g.gIBSCBS.vIBS = 0.05;
    g.gIBSCBS.gCBS.pCBS = 0.9;
    g.gIBSCBS.gCBS.vCBS = 0.28;
}

// Assinatura de formato válido (o esquema confere só a forma).
void AssinaturaFicticia(TNFe& nfe)
{
    nfe.signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    nfe.signature.SignatureValue = QStringLiteral("QUJDREVGR0g=");
    nfe.signature.X509Certificate = QStringLiteral("QUJDREVGR0g=");
}

} // namespace

// ---------------------------------------------------------------------------
// IBSCBS do item

TEST(NFeReformaIBSCBS, SubgrupoEscolhidoPeloCSTDifereEntreNFeENFCe)
{
    struct Caso {
        TCSTIBSCBS cst;
        const char* nfe;
        const char* nfce;
    };
    // The two texts are the subgroup expected in NF-e and in NFC-e; an empty one means that only
    // the two codes come out. NFC-e keeps gIBSCBS for 000 and 200 and gIBSCBSMono for 620, while
    // 510, 515, 550, 830, 800 and 811 lose their subgroup there.
    const Caso casos[] = {
        {C::cst000, "gIBSCBS", "gIBSCBS"},         {C::cst200, "gIBSCBS", "gIBSCBS"},
        {C::cst510, "gIBSCBS", ""},                {C::cst515, "gIBSCBS", ""},
        {C::cst550, "gIBSCBS", ""},                {C::cst830, "gIBSCBS", ""},
        {C::cst620, "gIBSCBSMono", "gIBSCBSMono"}, {C::cst800, "gTransfCred", ""},
        {C::cst811, "gAjusteCompet", ""},          {C::cst010, "", ""},
        {C::cst011, "", ""},                       {C::cst220, "", ""},
        {C::cst221, "", ""},                       {C::cst222, "", ""},
        {C::cst400, "", ""},                       {C::cst410, "", ""},
        {C::cst810, "", ""},                       {C::cst820, "", ""},
    };
    TNFe nfe;
    for (const Caso& c : casos) {
        for (const bool nfce : {false, true}) {
            SCOPED_TRACE(CSTIBSCBSToStr(c.cst).toStdString() + (nfce ? " NFC-e" : " NF-e"));
            // A new writer in each turn makes the check of IBSCBSGerado meaningful, since the flag
            // of an earlier case cannot be carried over. The TNFe can be shared because the group
            // is passed in as an argument.
            TEscritorReforma w(nfe);
            w.TipoDFe = nfce ? TpcnModeloDF::moNFCe : TpcnModeloDF::moNFe;
            TIBSCBS g;
            PreencherTudo(g, c.cst);
            No no = w.GerarIBSCBS(g);
            ASSERT_TRUE(no);
            const QString sub = QString::fromLatin1(nfce ? c.nfce : c.nfe);
            // The comma is added only when a subgroup is expected; otherwise the list must end at
            // cClassTrib.
            EXPECT_EQ(Filhos(no.get()), QStringLiteral("CST,cClassTrib") + (sub.isEmpty() ? sub : "," + sub));
            // The flag is raised even when only the codes were written, and it is what later
            // allows IBSCBSTot.
            EXPECT_TRUE(w.IBSCBSGerado);
        }
    }
}

TEST(NFeReformaIBSCBS, ValoresZeradosERegrasDaCabeca)
{
    TNFe nfe;
    TEscritorReforma w(nfe);
    TIBSCBS g;
    g.CST = C::cst000;
    g.cClassTrib = QStringLiteral("000001");
    // Once the CST selects gIBSCBS, its required rates and values are written even when they are
    // all zero: rates with four decimals, amounts with two.
    EXPECT_EQ(X(w.GerarIBSCBS(g)),
              "<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS><vBC>0.00</vBC>"
              "<gIBSUF><pIBSUF>0.0000</pIBSUF><vIBSUF>0.00</vIBSUF></gIBSUF>"
              "<gIBSMun><pIBSMun>0.0000</pIBSMun><vIBSMun>0.00</vIBSMun></gIBSMun><vIBS>0.00</vIBS>"
              "<gCBS><pCBS>0.0000</pCBS><vCBS>0.00</vCBS></gCBS></gIBSCBS></IBSCBS>");
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join('\n').toStdString();

    // Sem CST ou sem cClassTrib: nada, nem com estorno ou perda em estoque,
    // e a marca não muda.
    TEscritorReforma w2(nfe);
    // This kind of debit note makes the writer add gEstornoCred by itself, and a credit reversal
    // is filled in as well. Both must still give nothing while one of the two codes is missing, so
    // the test of the codes comes before everything else.
    w2.tpNFDebito = TtpNFDebito::tdPerdaEmEstoque;
    TIBSCBS vazio;
    vazio.cClassTrib = QStringLiteral("000001");
    vazio.gEstornoCred.vIBSEstCred = 5;
    EXPECT_FALSE(w2.GerarIBSCBS(vazio));
    // The opposite half of the rule: now the CST is present and cClassTrib is missing. The writer
    // is the same, so the flag checked below covers both attempts.
    vazio.CST = C::cst000;
    vazio.cClassTrib.clear();
    EXPECT_FALSE(w2.GerarIBSCBS(vazio));
    EXPECT_FALSE(w2.IBSCBSGerado);
    EXPECT_TRUE(w2.ListaDeAlertas.isEmpty());

    // cClassTrib de espaços não é vazio: sai o elemento vazio e o alerta.
    TEscritorReforma w3(nfe);
    TIBSCBS espacos;
    espacos.CST = C::cst410;
    espacos.cClassTrib = QStringLiteral("   ");
    EXPECT_EQ(X(w3.GerarIBSCBS(espacos)), "<IBSCBS><CST>410</CST><cClassTrib></cClassTrib></IBSCBS>");
    EXPECT_EQ(w3.ListaDeAlertas, QStringList{"#2|cClassTrib|Nenhum valor informado"});

    // indDoacao só com "sim".
    TIBSCBS doacao;
    doacao.CST = C::cst410;
    doacao.cClassTrib = QStringLiteral("410999");
    doacao.indDoacao = TIndicadorEx::tieNao;
    EXPECT_FALSE(X(w3.GerarIBSCBS(doacao)).contains("indDoacao"));
    doacao.indDoacao = TIndicadorEx::tieSim;
    EXPECT_EQ(X(w3.GerarIBSCBS(doacao)),
              "<IBSCBS><CST>410</CST><cClassTrib>410999</cClassTrib><indDoacao>1</indDoacao></IBSCBS>");
}

TEST(NFeReformaIBSCBS, SubgruposDeUFMunicipioECBSNaOrdemDoLeiaute)
{
    TNFe nfe;
    TEscritorReforma w(nfe);
    TIBSCBS g;
    IBSCBSRegular(g, C::cst200);
    g.gIBSCBS.gIBSUF.gDif.pDif = 10;
    g.gIBSCBS.gIBSUF.gDif.vDif = 0.01;
    g.gIBSCBS.gIBSMun.gDevTrib.vDevTrib = 0.5;
    // A reduction of 60% on the rate of 0.9 leaves 0.9 x 0.4 = 0.36, the effective rate set on the
    // next line.
    g.gIBSCBS.gCBS.gRed.pRedAliq = 60;
    g.gIBSCBS.gCBS.gRed.pAliqEfet = 0.36;
    g.gIBSCBS.gCBS.gALCZFMCBS.pAliqEfetRegCBS = 0.9;
    g.gIBSCBS.gCBS.gALCZFMCBS.nProcSuframa = QStringLiteral("12345678");
    g.gIBSCBS.gTribRegular.CSTReg = C::cst000;
    g.gIBSCBS.gTribRegular.cClassTribReg = QStringLiteral("000001");
    g.gIBSCBS.gTribRegular.vTribRegCBS = 0.28;
    // The fragments below also fix positions: gDif, gDevTrib and gRed come between the rate and
    // the final value of their tax, and gTribRegular closes gIBSCBS.
    const QString xml = X(w.GerarIBSCBS(g));
    EXPECT_TRUE(xml.contains("<gIBSUF><pIBSUF>0.1000</pIBSUF><gDif><pDif>10.0000</pDif><vDif>0.01</vDif></gDif>"
                             "<vIBSUF>0.03</vIBSUF></gIBSUF>"))
        << xml.toStdString();
    // pDevTrib (zero, opcional) fica de fora.
    EXPECT_TRUE(xml.contains("<gIBSMun><pIBSMun>0.0500</pIBSMun><gDevTrib><vDevTrib>0.50</vDevTrib></gDevTrib>"
                             "<vIBSMun>0.02</vIBSMun></gIBSMun>"));
    // gALCZFMCBS não existe no leiaute: fica de fora, com alerta.
    EXPECT_TRUE(xml.contains("<gCBS><pCBS>0.9000</pCBS><gRed><pRedAliq>60.0000</pRedAliq><pAliqEfet>0.3600"
                             "</pAliqEfet></gRed><vCBS>0.28</vCBS></gCBS>"));
    // With CSTReg and cClassTribReg filled, the group comes out complete, with zeros for the rates
    // and values that were not given.
    EXPECT_TRUE(xml.contains("<gTribRegular><CSTReg>000</CSTReg><cClassTribReg>000001</cClassTribReg>"
                             "<pAliqEfetRegIBSUF>0.0000</pAliqEfetRegIBSUF><vTribRegIBSUF>0.00</vTribRegIBSUF>"
                             "<pAliqEfetRegIBSMun>0.0000</pAliqEfetRegIBSMun><vTribRegIBSMun>0.00</vTribRegIBSMun>"
                             "<pAliqEfetRegCBS>0.0000</pAliqEfetRegCBS><vTribRegCBS>0.28</vTribRegCBS>"
                             "</gTribRegular></gIBSCBS>"));
}

TEST(NFeReformaIBSCBS, RedutorDaCompraGovernamentalLevaGRedATodosOsItens)
{
    TNFe nfe;
    TEscritorReforma w(nfe);
    // GerargCompraGov returns its group and also leaves the reduction and the type of entity in
    // the writer, where GerarIBSCBS finds them. It therefore has to run before the items are
    // written; called afterwards, it would change nothing in them.
    TgCompraGov gov;
    gov.tpEnteGov = TtpEnteGov::tcgMunicipios;
    gov.pRedutor = 10;
    gov.tpOperGov = TtpOperGov::togFornecimento;
    EXPECT_EQ(X(w.GerargCompraGov(gov)),
              "<gCompraGov><tpEnteGov>4</tpEnteGov><pRedutor>10.0000</pRedutor><tpOperGov>1</tpOperGov>"
              "</gCompraGov>");
    // Two items are written to show that the reduction stays in force and is not used up by the
    // first one.
    for (int item = 0; item < 2; ++item) {
        TIBSCBS g;
        IBSCBSRegular(g, C::cst000);
        const QString xml = X(w.GerarIBSCBS(g));
        // Three occurrences, one each for gIBSUF, gIBSMun and gCBS. The items carry no gRed values
        // of their own, so it is the stored reduction that brings the group in, with zeros.
        EXPECT_EQ(xml.count("<gRed><pRedAliq>0.0000</pRedAliq><pAliqEfet>0.0000</pAliqEfet></gRed>"), 3)
            << xml.toStdString();
    }

    // Redutor zero com ente informado: gCompraGov fica de fora, mas o ente
    // ainda libera gTribCompraGov; sem ente, não.
    gov.pRedutor = 0;
    gov.tpEnteGov = TtpEnteGov::tcgUniao;
    EXPECT_FALSE(w.GerargCompraGov(gov));
    EXPECT_EQ(w.tpEnteGovCompraGov, TtpEnteGov::tcgUniao);
    // The new call replaced the stored reduction with zero, so the items no longer get gRed,
    // although the same writer produced it a moment ago.
    TIBSCBS g;
    IBSCBSRegular(g, C::cst000);
    g.gIBSCBS.gTribCompraGov.pAliqIBSUF = 0.1;
    g.gIBSCBS.gTribCompraGov.vTribIBSUF = 0.03;
    QString xml = X(w.GerarIBSCBS(g));
    EXPECT_FALSE(xml.contains("<gRed>"));
    EXPECT_TRUE(xml.contains("<gTribCompraGov><pAliqIBSUF>0.1000</pAliqIBSUF><vTribIBSUF>0.03</vTribIBSUF>"
                             "<pAliqIBSMun>0.0000</pAliqIBSMun><vTribIBSMun>0.00</vTribIBSMun>"
                             "<pAliqCBS>0.0000</pAliqCBS><vTribCBS>0.00</vTribCBS></gTribCompraGov>"))
        << xml.toStdString();
    gov.tpEnteGov = TtpEnteGov::tcgNenhum;
    // The result is ignored on purpose: the call is made to replace the stored entity with none.
    // The same filled gTribCompraGov must then stay out.
    w.GerargCompraGov(gov);
    EXPECT_FALSE(X(w.GerarIBSCBS(g)).contains("gTribCompraGov"));

    // Redutor com ente ou operação sem código: elementos vazios e alertas.
    gov.pRedutor = 12.5;
    gov.tpOperGov = TtpOperGov::togNenhum;
    // tpEnteGov still has no code from the step above. The list is emptied here so that only the
    // two alerts of the next call are compared.
    w.ListaDeAlertas.clear();
    EXPECT_EQ(X(w.GerargCompraGov(gov)),
              "<gCompraGov><tpEnteGov></tpEnteGov><pRedutor>12.5000</pRedutor><tpOperGov></tpOperGov></gCompraGov>");
    EXPECT_EQ(w.ListaDeAlertas,
              (QStringList{"B32|tpEnteGov|Nenhum valor informado", "B34|tpOperGov|Nenhum valor informado"}));
}

TEST(NFeReformaIBSCBS, EstornoDeCreditoECreditosPresumidos)
{
    TNFe nfe;
    TIBSCBS g;
    g.CST = C::cst410;
    g.cClassTrib = QStringLiteral("410001");
    {
        // Nota de débito por perda em estoque: estorno com zeros na NF-e.
        TEscritorReforma w(nfe);
        w.tpNFDebito = TtpNFDebito::tdPerdaEmEstoque;
        // No credit reversal has been filled in, so the zeros come from the type of debit note
        // alone.
        EXPECT_TRUE(X(w.GerarIBSCBS(g)).endsWith(
            "<gEstornoCred><vIBSEstCred>0.00</vIBSEstCred><vCBSEstCred>0.00</vCBSEstCred></gEstornoCred></IBSCBS>"));
        // In NFC-e the type of note no longer forces the group, but a value in it does. The three
        // checks that follow change just one thing at a time to separate the two rules.
        w.TipoDFe = TpcnModeloDF::moNFCe;
        EXPECT_FALSE(X(w.GerarIBSCBS(g)).contains("gEstornoCred"));
        g.gEstornoCred.vCBSEstCred = 2;
        EXPECT_TRUE(X(w.GerarIBSCBS(g)).contains("<vCBSEstCred>2.00</vCBSEstCred>"));
        // vIBSEstCred tem 7 posições: acima de 99999,99 há alerta e o valor sai.
        g.gEstornoCred.vIBSEstCred = 100000;
        w.ListaDeAlertas.clear();
        EXPECT_TRUE(X(w.GerarIBSCBS(g)).contains("<vIBSEstCred>100000.00</vIBSEstCred>"));
        // The amount in the alert has no decimals, unlike the element, which is still written as
        // 100000.00.
        EXPECT_EQ(w.ListaDeAlertas,
                  QStringList{"#1|vIBSEstCred|Tamanho maior que o máximo permitido [100000]"});
        // Clears the reversal values, since g is used again below and gEstornoCred would otherwise
        // appear in the exact texts.
        g.gEstornoCred = TgEstornoCred();
    }

    g.gCredPresOper.cCredPres = TcCredPres::cp01;
    g.gCredPresOper.vBCCredPres = 100;
    g.gCredPresOper.gIBSCredPres.pCredPres = 1;
    g.gCredPresOper.gIBSCredPres.vCredPres = 7;
    // vCredPres and vCredPresCondSus exclude each other: while the second has a value it is
    // written in place of the first, so the 7 is dropped and the 5 comes out. When it returns to
    // zero further down, the 7.00 appears.
    g.gCredPresOper.gIBSCredPres.vCredPresCondSus = 5;
    g.gCredPresOper.gCBSCredPres.vCredPres = 9; // sem percentual: fica de fora
    g.gCredPresIBSZFM.tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpBensCapital;
    // The new writer is back to the defaults, without the debit note type and the NFC-e model set
    // in the block above. gCredPresIBSZFM has only its type at this point and is not written.
    TEscritorReforma w(nfe);
    EXPECT_EQ(X(w.GerarIBSCBS(g)),
              "<IBSCBS><CST>410</CST><cClassTrib>410001</cClassTrib><gCredPresOper><vBCCredPres>100.00"
              "</vBCCredPres><cCredPres>01</cCredPres><gIBSCredPres><pCredPres>1.0000</pCredPres>"
              "<vCredPresCondSus>5.00</vCredPresCondSus></gIBSCredPres></gCredPresOper></IBSCBS>");
    g.gCredPresOper.gIBSCredPres.vCredPresCondSus = 0;
    EXPECT_TRUE(X(w.GerarIBSCBS(g)).contains("<pCredPres>1.0000</pCredPres><vCredPres>7.00</vCredPres>"));

    // The operation credit is switched off by its code although its values are still filled, and
    // the ZFM group is completed. The period keeps only year and month, so March 15 becomes
    // 2026-03.
    g.gCredPresOper.cCredPres = TcCredPres::cpNenhum;
    g.gCredPresIBSZFM.competApur = QDate(2026, 3, 15);
    g.gCredPresIBSZFM.vCredPresIBSZFM = 4.5;
    EXPECT_TRUE(X(w.GerarIBSCBS(g)).endsWith(
        "<gCredPresIBSZFM><competApur>2026-03</competApur><tpCredPresIBSZFM>2</tpCredPresIBSZFM>"
        "<vCredPresIBSZFM>4.50</vCredPresIBSZFM></gCredPresIBSZFM></IBSCBS>"));
    // NFC-e leaves out the ZFM credit even though it is completely filled, and no alert is
    // expected for it here.
    w.TipoDFe = TpcnModeloDF::moNFCe;
    EXPECT_EQ(X(w.GerarIBSCBS(g)), "<IBSCBS><CST>410</CST><cClassTrib>410001</cClassTrib></IBSCBS>");
}

// ---------------------------------------------------------------------------
// Monofasia

TEST(NFeReformaMonofasia, GruposDoLeiautePelasQuantidadesEValores)
{
    struct Caso {
        const char* nome;
        std::function<void(TgIBSCBSMono&)> preparar;
        const char* filhos; // de gIBSCBSMono ("" = grupo ausente)
        const char* alerta; // TAG do alerta esperado ("" = nenhum)
    };
    const Caso casos[] = {
        {"tudo zerado", [](TgIBSCBSMono&) {}, "", ""},
        {"só biocombustível",
         [](TgIBSCBSMono& m) {
             // The biofuel difference has no place in the written layout and gives an alert. The
             // item total on the next line is not enough to create the group either, so nothing is
             // written.
             m.gIBSMonoAdRem.gpBioDiferenca.qBCBioComb = 5;
             m.vTotIBSMonoItem = 3;
         },
         "", "gpBioDiferenca"},
        {"padrão pela quantidade do IBS; ad valorem fica de fora",
         [](TgIBSCBSMono& m) {
             // A quantity in the IBS part alone already brings gMonoPadrao, and the two item
             // totals always follow when the group exists. The ad valorem value is reported in an
             // alert instead of being written.
             m.gIBSMonoAdRem.gMonoPadrao.qBCMono = 1000;
             m.gIBSMonoAdValorem.gMonoPadrao.vBCMono = 5000;
         },
         "gMonoPadrao,vTotIBSMonoItem,vTotCBSMonoItem", "gIBSCBSMono"},
        {"só ad valorem: nada a escrever",
         [](TgIBSCBSMono& m) { m.gCBSMonoAdValorem.gMonoRet.vCBSMonoRet = 2; }, "", "gIBSCBSMono"},
        {"retenção pela quantidade da CBS",
         [](TgIBSCBSMono& m) { m.gCBSMonoAdRem.gMonoReten.qBCMonoReten = 4; },
         "gMonoReten,vTotIBSMonoItem,vTotCBSMonoItem", ""},
        {"retido anteriormente e diferimento",
         [](TgIBSCBSMono& m) {
             // A tax amount without a quantity is enough for gMonoRet, just as a single percentage
             // is enough for gMonoDif.
             m.gIBSMonoAdRem.gMonoRet.vIBSMonoRet = 3;
             m.gMonoDif.pDifCBS = 10;
         },
         "gMonoRet,gMonoDif,vTotIBSMonoItem,vTotCBSMonoItem", ""},
    };
    TNFe nfe;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TEscritorReforma w(nfe);
        TgIBSCBSMono m;
        c.preparar(m);
        No no = w.GerargIBSCBSMono(m);
        EXPECT_EQ(Filhos(no.get()), QString::fromLatin1(c.filhos));
        // Filhos gives an empty text both for a missing group and for one without children, so
        // this comparison makes sure that the group is really absent. *c.filhos is zero only when
        // the expected text is empty.
        EXPECT_EQ(bool(no), *c.filhos != 0);
        if (*c.alerta) {
            // Stops the test if the count is wrong, because the next line takes the first alert
            // and would have none to read from an empty list.
            ASSERT_EQ(w.ListaDeAlertas.size(), 1) << w.ListaDeAlertas.join('\n').toStdString();
            // Section 1 of "ID|TAG|MSG" is the tag, the only part compared here.
            EXPECT_EQ(w.ListaDeAlertas.first().section(QLatin1Char('|'), 1, 1), QString::fromLatin1(c.alerta));
        } else {
            EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join('\n').toStdString();
        }
    }

    // CST 620 sem valores: IBSCBS só com os códigos, também na NFC-e.
    TEscritorReforma w(nfe);
    w.TipoDFe = TpcnModeloDF::moNFCe;
    TIBSCBS g;
    g.CST = C::cst620;
    g.cClassTrib = QStringLiteral("620001");
    g.gIBSCBS.vBC = 100; // não conta no CST 620
    EXPECT_EQ(X(w.GerarIBSCBS(g)), "<IBSCBS><CST>620</CST><cClassTrib>620001</cClassTrib></IBSCBS>");
}

TEST(NFeReformaMonofasia, GruposEscritosComoOLeiauteELidosNasDuasFormas)
{
    TgIBSCBSMono m;
    // The braces follow the order of the fields: quantity, rate, amount. Here 1000 x 0.1234 =
    // 123.40.
    m.gIBSMonoAdRem.gMonoPadrao = {1000, 0.1234, 123.4};
    m.gCBSMonoAdRem.gMonoPadrao = {1000, 0.9, 900};
    m.gIBSMonoAdRem.gMonoReten = {50, 0.2, 10};
    m.gCBSMonoAdRem.gMonoReten = {50, 0.3, 15};
    // In gMonoRet the order is different, with the amount first, then the quantity and the rate:
    // 30 x 0.1 = 3. Filling it in the order of gMonoPadrao would swap the values with no complaint
    // from the compiler.
    m.gIBSMonoAdRem.gMonoRet = {3, 30, 0.1};
    m.gCBSMonoAdRem.gMonoRet = {6, 30, 0.2};
    // Percentage and amount of the IBS, then of the CBS: 10% of 123.40 is 12.34 and 20% of 900 is
    // 180.
    m.gMonoDif = {10, 12.34, 20, 180};
    m.vTotIBSMonoItem = 136.4;
    m.vTotCBSMonoItem = 915;
    TNFe nfe;
    TEscritorReforma w(nfe);
    // The model keeps the IBS and the CBS apart, but the layout joins them, so the quantity held
    // in both is written once. In gMonoPadrao the two rates come before the two amounts; in
    // gMonoReten and gMonoRet each rate is followed by its own amount.
    const QString xml = X(w.GerargIBSCBSMono(m));
    EXPECT_EQ(xml,
              "<gIBSCBSMono><gMonoPadrao><qBCMono>1000.0000</qBCMono><adRemIBS>0.1234</adRemIBS>"
              "<adRemCBS>0.9000</adRemCBS><vIBSMono>123.40</vIBSMono><vCBSMono>900.00</vCBSMono></gMonoPadrao>"
              "<gMonoReten><qBCMonoReten>50.0000</qBCMonoReten><adRemIBSReten>0.2000</adRemIBSReten>"
              "<vIBSMonoReten>10.00</vIBSMonoReten><adRemCBSReten>0.3000</adRemCBSReten>"
              "<vCBSMonoReten>15.00</vCBSMonoReten></gMonoReten>"
              "<gMonoRet><qBCMonoRet>30.0000</qBCMonoRet><adRemIBSRet>0.1000</adRemIBSRet>"
              "<vIBSMonoRet>3.00</vIBSMonoRet><adRemCBSRet>0.2000</adRemCBSRet><vCBSMonoRet>6.00</vCBSMonoRet>"
              "</gMonoRet><gMonoDif><pDifIBS>10.0000</pDifIBS><vIBSMonoDif>12.34</vIBSMonoDif>"
              "<pDifCBS>20.0000</pDifCBS><vCBSMonoDif>180.00</vCBSMonoDif></gMonoDif>"
              "<vTotIBSMonoItem>136.40</vTotIBSMonoItem><vTotCBSMonoItem>915.00</vTotCBSMonoItem></gIBSCBSMono>");
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join('\n').toStdString();

    // Lido de volta e reescrito igual.
    TLeitorReforma r(&nfe);
    TgIBSCBSMono lido;
    r.LergIBSCBSMono(r.Carregar(xml), lido);
    // The single quantity in the XML must reach the CBS part too, not only the IBS one, or the
    // model would not be complete again.
    EXPECT_DOUBLE_EQ(lido.gCBSMonoAdRem.gMonoPadrao.qBCMono, 1000);
    EXPECT_DOUBLE_EQ(lido.gCBSMonoAdRem.gMonoRet.adRemCBSRet, 0.2);
    EXPECT_DOUBLE_EQ(lido.gMonoDif.vCBSMonoDif, 180);
    EXPECT_EQ(X(w.GerargIBSCBSMono(lido)), xml);
    // Ausente: nada muda.
    r.LergIBSCBSMono(nullptr, lido);
    EXPECT_DOUBLE_EQ(lido.vTotIBSMonoItem, 136.4);

    // A forma antiga (grupos por tipo de alíquota) também é lida, e sai
    // escrita na forma do leiaute.
    TgIBSCBSMono antigo;
    r.LergIBSCBSMono(r.Carregar(QStringLiteral(
                         "<gIBSCBSMono><gIBSMonoAdRem><gMonoPadrao><qBCMono>100.0000</qBCMono><adRemIBS>0.5000"
                         "</adRemIBS><vIBSMono>50.00</vIBSMono></gMonoPadrao><gpBioDiferenca><qBCBioComb>3.0000"
                         "</qBCBioComb><vIBSDiferenca>1.50</vIBSDiferenca></gpBioDiferenca></gIBSMonoAdRem>"
                         "<gCBSMonoAdValorem><gMonoPadrao><vBCMono>31.00</vBCMono><pAliqMonoCBS>0.9000</pAliqMonoCBS>"
                         "<vCBSMono>0.28</vCBSMono></gMonoPadrao></gCBSMonoAdValorem><vTotIBSMonoItem>51.50"
                         "</vTotIBSMonoItem><vTotCBSMonoItem>0.28</vTotCBSMonoItem></gIBSCBSMono>")),
                     antigo);
    EXPECT_DOUBLE_EQ(antigo.gIBSMonoAdRem.gMonoPadrao.vIBSMono, 50);
    EXPECT_DOUBLE_EQ(antigo.gIBSMonoAdRem.gpBioDiferenca.vIBSDiferenca, 1.5);
    EXPECT_DOUBLE_EQ(antigo.gCBSMonoAdValorem.gMonoPadrao.vBCMono, 31);
    TEscritorReforma w2(nfe);
    // Only the IBS was given in this form, yet gMonoPadrao serves both taxes, so the CBS rate and
    // amount come out as zeros.
    EXPECT_TRUE(X(w2.GerargIBSCBSMono(antigo)).startsWith(
        "<gIBSCBSMono><gMonoPadrao><qBCMono>100.0000</qBCMono><adRemIBS>0.5000</adRemIBS><adRemCBS>0.0000"
        "</adRemCBS><vIBSMono>50.00</vIBSMono><vCBSMono>0.00</vCBSMono></gMonoPadrao><vTotIBSMonoItem>"));
    EXPECT_EQ(w2.ListaDeAlertas.size(), 2); // ad valorem e biocombustível não saem
}

// ---------------------------------------------------------------------------
// Imposto seletivo

TEST(NFeReformaIS, SoOsCodigosSemValoresEBaseSemQuantidade)
{
    TNFe nfe;
    TEscritorReforma w(nfe);
    TgIS is;
    is.CSTIS = QStringLiteral("000");
    is.cClassTribIS = QStringLiteral("000001");
    is.adRemIS = 1.5; // sozinho não conta
    EXPECT_EQ(X(w.GerarIS(is)), "<IS><CSTIS>000</CSTIS><cClassTribIS>000001</cClassTribIS></IS>");
    is.adRemIS = 0;
    // The base makes the writer include pIS and vIS even at zero, while uTrib and qTrib stay out
    // until they are filled.
    is.vBCIS = 100;
    EXPECT_EQ(X(w.GerarIS(is)), "<IS><CSTIS>000</CSTIS><cClassTribIS>000001</cClassTribIS><vBCIS>100.00</vBCIS>"
                                "<pIS>0.00</pIS><vIS>0.00</vIS></IS>");
    is.pIS = 999.99;
    is.uTrib = QStringLiteral("LT");
    is.qTrib = 2;
    is.vIS = 10;
    EXPECT_EQ(X(w.GerarIS(is)), "<IS><CSTIS>000</CSTIS><cClassTribIS>000001</cClassTribIS><vBCIS>100.00</vBCIS>"
                                "<pIS>999.99</pIS><uTrib>LT</uTrib><qTrib>2.0000</qTrib><vIS>10.00</vIS></IS>");
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join('\n').toStdString();

    // A alíquota específica sai como pISEspec (o leiaute); adRemIS de um XML
    // antigo é lido no mesmo campo.
    is.adRemIS = 0.25;
    EXPECT_TRUE(X(w.GerarIS(is)).contains("<pIS>999.99</pIS><pISEspec>0.2500</pISEspec><uTrib>"));
    {
        TLeitorReforma r(&nfe);
        for (const char* tag : {"pISEspec", "adRemIS"}) {
            SCOPED_TRACE(tag);
            // A new object in each turn, so the 0.75 read from the first tag cannot hide a failure
            // to read the second. Both %1 marks in the text receive the same tag.
            TgIS lido;
            r.LerIS(r.Carregar(QStringLiteral("<IS><CSTIS>000</CSTIS><cClassTribIS>000001</cClassTribIS><vBCIS>1.00"
                                              "</vBCIS><pIS>1.00</pIS><%1>0.7500</%1><vIS>0.01</vIS></IS>")
                                   .arg(QLatin1String(tag))),
                    lido);
            EXPECT_DOUBLE_EQ(lido.adRemIS, 0.75);
        }
    }
    is.adRemIS = 0;

    // O CST do IS é texto livre, escrito e lido como está.
    is.CSTIS = QStringLiteral("99");
    const QString xml = X(w.GerarIS(is));
    EXPECT_EQ(w.ListaDeAlertas, QStringList{"UB03|CSTIS|Tamanho menor que o mínimo permitido [99]"});
    TLeitorReforma r(&nfe);
    TgIS lido;
    r.LerIS(r.Carregar(xml), lido);
    EXPECT_EQ(lido.CSTIS, QStringLiteral("99"));
    EXPECT_EQ(lido.uTrib, QStringLiteral("LT"));
    EXPECT_DOUBLE_EQ(lido.pIS, 999.99);
    EXPECT_DOUBLE_EQ(lido.qTrib, 2);
    EXPECT_EQ(X(w.GerarIS(lido)), xml);
}

// ---------------------------------------------------------------------------
// Totais

TEST(NFeReformaTotais, IBSCBSTotSoDepoisDeUmItemComIBSCBSEmCadaGeracao)
{
    TNFe nfe;
    MontarNFe(nfe);
    // The total is filled from the start, but no item has an IBSCBS group yet, so the first
    // generation must not write IBSCBSTot.
    nfe.Total.IBSCBSTot.vBCIBSCBS = 1000;
    TEscritorReforma w(nfe);
    w.GerarXml();
    EXPECT_FALSE(w.Xml().contains("IBSCBSTot"));

    // One item with the group is enough to release the totals. The ones left at zero stay out, and
    // IBSCBSTot then contains nothing but its base.
    IBSCBSRegular(nfe.Det.Items(1).Imposto.IBSCBS, C::cst000);
    w.GerarXml();
    EXPECT_TRUE(w.Xml().contains("<IBSCBSTot><vBCIBSCBS>1000.00</vBCIBSCBS></IBSCBSTot>")) << w.Xml().toStdString();

    // O mesmo escritor, de novo, sem IBSCBS nos itens: sem totais.
    nfe.Det.Items(1).Imposto.IBSCBS.CST = C::cstNenhum;
    w.GerarXml();
    // The flag has to be lowered again at each generation; if it kept the value of the previous
    // run, this document would get totals without any item behind them.
    EXPECT_FALSE(w.IBSCBSGerado);
    EXPECT_FALSE(w.Xml().contains("IBSCBSTot"));
}

TEST(NFeReformaTotais, SubgruposDosTotaisPelaConfiguracao)
{
    TNFe nfe;
    TEscritorReforma w(nfe);
    // The totals are generated directly, with no item written before, so the flag that an item
    // would have raised is set by hand.
    w.IBSCBSGerado = true;
    TIBSCBSTot t;
    EXPECT_EQ(X(w.GerarIBSCBSTot(t)), "<IBSCBSTot><vBCIBSCBS>0.00</vBCIBSCBS></IBSCBSTot>");

    // vIBSUF/vIBSMun não contam para gIBS no automático.
    t.gIBS.gIBSUF.vIBSUF = 5;
    t.gIBS.gIBSMun.vIBSMun = 5;
    EXPECT_EQ(X(w.GerarIBSCBSTot(t)), "<IBSCBSTot><vBCIBSCBS>0.00</vBCIBSCBS></IBSCBSTot>");
    // A returned tax brings gIBS in, and now the whole group is written, including the two amounts
    // of 5.00 that could not do so alone.
    t.gIBS.gIBSMun.vDevTrib = 1;
    EXPECT_EQ(X(w.GerarIBSCBSTot(t)),
              "<IBSCBSTot><vBCIBSCBS>0.00</vBCIBSCBS><gIBS><gIBSUF><vDif>0.00</vDif><vDevTrib>0.00</vDevTrib>"
              "<vIBSUF>5.00</vIBSUF></gIBSUF><gIBSMun><vDif>0.00</vDif><vDevTrib>1.00</vDevTrib><vIBSMun>5.00"
              "</vIBSMun></gIBSMun><vIBS>0.00</vIBS><vCredPres>0.00</vCredPres><vCredPresCondSus>0.00"
              "</vCredPresCondSus></gIBS></IBSCBSTot>");
    // This setting wins over the content: gIBS disappears although its values are still there. It
    // remains in the writer for the following calls.
    w.GerarTotgIBS = TNFeXmlWriter::TGerarGrupoTot::ggtNunca;
    EXPECT_FALSE(X(w.GerarIBSCBSTot(t)).contains("gIBS"));

    TIBSCBSTot c;
    c.gCBS.vCredPres = 3;
    c.gEstornoCred.vIBSEstCred = 1;
    // The opposite setting: gMono is written with zeros without having any value. gCBS and
    // gEstornoCred keep the automatic rule and come out because each has one value.
    w.GerarTotgMono = TNFeXmlWriter::TGerarGrupoTot::ggtSempre;
    EXPECT_EQ(X(w.GerarIBSCBSTot(c)),
              "<IBSCBSTot><vBCIBSCBS>0.00</vBCIBSCBS><gCBS><vDif>0.00</vDif><vDevTrib>0.00</vDevTrib>"
              "<vCBS>0.00</vCBS><vCredPres>3.00</vCredPres><vCredPresCondSus>0.00</vCredPresCondSus></gCBS>"
              "<gMono><vIBSMono>0.00</vIBSMono><vCBSMono>0.00</vCBSMono><vIBSMonoReten>0.00</vIBSMonoReten>"
              "<vCBSMonoReten>0.00</vCBSMonoReten><vIBSMonoRet>0.00</vIBSMonoRet><vCBSMonoRet>0.00"
              "</vCBSMonoRet></gMono><gEstornoCred><vIBSEstCred>1.00</vIBSEstCred><vCBSEstCred>0.00"
              "</vCBSEstCred></gEstornoCred></IBSCBSTot>");

    // Leitura dos totais: o que está presente; o ausente não muda.
    TLeitorReforma r(&nfe);
    TIBSCBSTot lido;
    // A mark to check that reading leaves alone what the XML does not have: the text contains no
    // gIBS, so the 9 must still be there afterwards.
    lido.gIBS.vIBS = 9;
    r.LerIBSCBSTot(r.Carregar(X(w.GerarIBSCBSTot(c))), lido);
    EXPECT_DOUBLE_EQ(lido.gCBS.vCredPres, 3);
    EXPECT_DOUBLE_EQ(lido.gEstornoCred.vIBSEstCred, 1);
    EXPECT_DOUBLE_EQ(lido.gIBS.vIBS, 9);

    // ISTot: só com valor; 0,004 sai arredondado.
    TISTot is;
    EXPECT_FALSE(w.GerarISTot(is));
    // The test is made on the stored value, not on the rounded one, so 0.004 still creates the
    // group while a true zero does not.
    is.vIS = 0.004;
    EXPECT_EQ(X(w.GerarISTot(is)), "<ISTot><vIS>0.00</vIS></ISTot>");
    TISTot isLido;
    r.LerISTot(r.Carregar(QStringLiteral("<ISTot><vIS>12.34</vIS></ISTot>")), isLido);
    EXPECT_DOUBLE_EQ(isLido.vIS, 12.34);
}

// ---------------------------------------------------------------------------
// Grupos de ide e do item

TEST(NFeReformaDocumento, PagamentoAntecipadoEDocumentoReferenciado)
{
    TNFe nfe;
    TEscritorReforma w(nfe);
    TgPagAntecipado pag;
    // Without any key the group is left out.
    EXPECT_FALSE(w.GerargPagAntecipado(pag));
    // Exactly the maximum, so no alert is expected. The key is the same in all of them, and
    // repeated keys are not reported.
    for (int i = 0; i < 99; ++i) pag.refNFe.New().refNFe = ApoioNFe::Chave(55);
    EXPECT_EQ(X(w.GerargPagAntecipado(pag)).count("<refNFe>"), 99);
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty());
    // The hundredth goes over the limit: it is still written, and one alert is raised for the
    // list.
    pag.refNFe.New().refNFe = ApoioNFe::Chave(55);
    EXPECT_EQ(X(w.GerargPagAntecipado(pag)).count("<refNFe>"), 100);
    EXPECT_EQ(w.ListaDeAlertas,
              QStringList{"BB02|refNFe|Número de ocorrências maior que o máximo permitido - Máximo 99"});

    // Ler substitui as chaves (ler duas vezes não duplica).
    TLeitorReforma r(&nfe);
    TgPagAntecipado lido;
    const QString doisRefs = QStringLiteral("<gPagAntecipado><refNFe>A</refNFe><refNFe>B</refNFe></gPagAntecipado>");
    r.LergPagAntecipado(r.Carregar(doisRefs), lido);
    r.LergPagAntecipado(r.Carregar(doisRefs), lido);
    ASSERT_EQ(lido.refNFe.Count(), 2);
    EXPECT_EQ(lido.refNFe.Items(1).refNFe, QStringLiteral("B"));

    // Documento referenciado do item.
    TDetCollectionItem& item = nfe.Det.New();
    w.ListaDeAlertas.clear();
    // Spaces and tabs alone count as an empty key: no group and no alert.
    item.DFeReferenciado.chaveAcesso = QStringLiteral(" \t ");
    EXPECT_FALSE(w.GerarDFeReferenciado(0));
    const QString chave = ApoioNFe::Chave(55);
    item.DFeReferenciado.chaveAcesso = chave;
    EXPECT_EQ(X(w.GerarDFeReferenciado(0)),
              QStringLiteral("<DFeReferenciado><chaveAcesso>%1</chaveAcesso></DFeReferenciado>").arg(chave));
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty());
    // White space around a good key is removed before it is checked and written, so the output has
    // the bare key and no alert appears.
    item.DFeReferenciado.chaveAcesso = QStringLiteral(" ") + chave + QStringLiteral("\t");
    EXPECT_TRUE(X(w.GerarDFeReferenciado(0)).contains(QStringLiteral("<chaveAcesso>%1</chaveAcesso>").arg(chave)));
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join('\n').toStdString();
    QString errada = chave;
    // Changes the last of the 44 digits, at index 43, to the next one, with 9 going back to 0. It
    // is then certain to differ from the right check digit, whatever key Chave gives.
    errada[43] = QChar('0' + (chave.at(43).digitValue() + 1) % 10);
    item.DFeReferenciado.chaveAcesso = errada;
    item.DFeReferenciado.nItem = 7;
    // The key with the wrong digit is written as it is and only brings an alert. nItem, which was
    // missing while it was zero, now comes out too.
    const QString xml = X(w.GerarDFeReferenciado(0));
    EXPECT_EQ(xml, QStringLiteral("<DFeReferenciado><chaveAcesso>%1</chaveAcesso><nItem>7</nItem></DFeReferenciado>")
                       .arg(errada));
    EXPECT_EQ(w.ListaDeAlertas, QStringList{"VB02|chaveAcesso|Conteúdo inválido"});
    TDFeReferenciado ref;
    r.LerDFeReferenciado(r.Carregar(xml), ref);
    EXPECT_EQ(ref.chaveAcesso, errada);
    EXPECT_EQ(ref.nItem, 7);
}

TEST(NFeReformaDocumento, GruposForaDoLeiauteViramAlertaENaoSaem)
{
    TNFe nfe;
    TEscritorReforma w(nfe);
    TgCompraGov gov;
    gov.tpEnteGov = TtpEnteGov::tcgUniao;
    gov.pRedutor = 10;
    gov.tpOperGov = TtpOperGov::togFornecimento;
    gov.DFeref.New().refDFeAnt = ApoioNFe::Chave(55);
    const QString xml = X(w.GerargCompraGov(gov));
    EXPECT_EQ(xml, "<gCompraGov><tpEnteGov>1</tpEnteGov><pRedutor>10.0000</pRedutor><tpOperGov>1</tpOperGov>"
                   "</gCompraGov>");
    EXPECT_EQ(w.ListaDeAlertas, QStringList{"B35|refDFeAnt|Elemento não existe no leiaute e não foi gerado"});

    w.ListaDeAlertas.clear();
    // An empty purchase replaces the reduction and the entity stored by the call above, which
    // would otherwise affect the item generated next.
    w.GerargCompraGov(TgCompraGov{});
    TIBSCBS g;
    IBSCBSRegular(g, C::cst000);
    g.gIBSCBS.gCBS.gALCZFMCBS.pAliqEfetRegCBS = 0.9;
    // The amount comes first in these braces and the percentage second. Only the amount has a
    // place in the written group.
    g.gIBSCBS.gIBSUF.gDevTrib = {0.01, 5}; // pDevTrib 5 não sai
    const QString item = X(w.GerarIBSCBS(g));
    EXPECT_FALSE(item.contains("gALCZFMCBS"));
    EXPECT_TRUE(item.contains("<gDevTrib><vDevTrib>0.01</vDevTrib></gDevTrib>")) << item.toStdString();
    EXPECT_EQ(w.ListaDeAlertas, QStringList{"UB66a|gALCZFMCBS|Grupo não existe no leiaute e não foi gerado"});
}

TEST(NFeReformaDocumento, CompraGovernamentalLidaSubstituiAsChaves)
{
    TNFe nfe;
    TLeitorReforma r(&nfe);
    TgCompraGov gov;
    // An old key that has to disappear: with it, the count after reading would be 3 instead of 2.
    gov.DFeref.New().refDFeAnt = QStringLiteral("ANTIGA");
    r.LergCompraGov(r.Carregar(QStringLiteral("<gCompraGov><tpEnteGov>3</tpEnteGov><pRedutor>12.5000</pRedutor>"
                                              "<tpOperGov>2</tpOperGov><refDFeAnt>K1</refDFeAnt>"
                                              "<refDFeAnt>K2</refDFeAnt></gCompraGov>")),
                    gov);
    EXPECT_EQ(gov.tpEnteGov, TtpEnteGov::tcgDistritoFederal);
    EXPECT_DOUBLE_EQ(gov.pRedutor, 12.5);
    EXPECT_EQ(gov.tpOperGov, TtpOperGov::togRecebimentoPag);
    ASSERT_EQ(gov.DFeref.Count(), 2);
    EXPECT_EQ(gov.DFeref.Items(0).refDFeAnt, QStringLiteral("K1"));
    // A code outside the known ones is not replaced by a default but interrupts the reading with
    // an exception.
    EXPECT_THROW(r.LergCompraGov(r.Carregar(QStringLiteral("<gCompraGov><tpEnteGov>9</tpEnteGov></gCompraGov>")),
                                 gov),
                 EDoxException);
}

// ---------------------------------------------------------------------------
// Leitura do IBSCBS

TEST(NFeReformaLeitura, CompetenciaDeApuracaoIdaEVolta)
{
    TNFe nfe;
    TEscritorReforma w(nfe);
    TLeitorReforma r(&nfe);
    TIBSCBS g;
    g.CST = C::cst811;
    g.cClassTrib = QStringLiteral("811001");
    // The day does not survive: the XML has only 2026-03, which is read back as March 1. Code that
    // compares periods after reading must not count on the original day.
    g.gAjusteCompet.competApur = QDate(2026, 3, 20);
    g.gAjusteCompet.vIBS = 1.5;
    const QString xml = X(w.GerarIBSCBS(g));
    EXPECT_TRUE(xml.contains("<gAjusteCompet><competApur>2026-03</competApur><vIBS>1.50</vIBS><vCBS>0.00</vCBS>"
                             "</gAjusteCompet>"))
        << xml.toStdString();
    TIBSCBS lido;
    r.LerIBSCBS(r.Carregar(xml), lido);
    EXPECT_EQ(lido.gAjusteCompet.competApur, QDate(2026, 3, 1));
    // After the first trip the period is already at day 1, and writing it again gives the same
    // text.
    EXPECT_EQ(X(w.GerarIBSCBS(lido)), xml);

    // Competência ausente ou fora do formato interrompe a leitura.
    for (const char* ruim : {"<gAjusteCompet><vIBS>1</vIBS></gAjusteCompet>",
                             "<gAjusteCompet><competApur>03/2026</competApur></gAjusteCompet>",
                             "<gCredPresIBSZFM><competApur>2026-13</competApur></gCredPresIBSZFM>"}) {
        SCOPED_TRACE(ruim);
        const QString doc = QStringLiteral("<IBSCBS><CST>811</CST><cClassTrib>811001</cClassTrib>%1</IBSCBS>")
                                .arg(QString::fromLatin1(ruim));
        // The three texts cover a missing period, a wrong format and a month that does not exist,
        // in both groups that have a period.
        EXPECT_THROW(r.LerIBSCBS(r.Carregar(doc), lido), EDoxXmlException);
    }
}

TEST(NFeReformaLeitura, LeTodoGrupoPresenteECodigoDesconhecidoInterrompe)
{
    TNFe nfe;
    TLeitorReforma r(&nfe);
    TIBSCBS g;
    // The sample mixes groups that the writer would not combine: CST 000 together with
    // gTransfCred, and a gALCZFMCBS that is not written at all. The reader does not choose by CST
    // and keeps all it finds.
    r.LerIBSCBS(r.Carregar(QStringLiteral(
                    "<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><indDoacao>1</indDoacao>"
                    "<gIBSCBS><vBC>10.00</vBC><gIBSUF><pIBSUF>0.1000</pIBSUF><gRed><pRedAliq>50.0000</pRedAliq>"
                    "<pAliqEfet>0.0500</pAliqEfet></gRed><vIBSUF>0.01</vIBSUF></gIBSUF><vIBS>0.01</vIBS>"
                    "<gCBS><pCBS>0.9000</pCBS><gALCZFMCBS><tpALCZFMCBS>2</tpALCZFMCBS><pAliqEfetRegCBS>0.9000"
                    "</pAliqEfetRegCBS></gALCZFMCBS><vCBS>0.09</vCBS></gCBS></gIBSCBS>"
                    "<gTransfCred><vIBS>1.00</vIBS><vCBS>2.00</vCBS></gTransfCred>"
                    "<gCredPresOper><vBCCredPres>5.00</vBCCredPres><cCredPres>13</cCredPres>"
                    "<gCBSCredPres><pCredPres>2.0000</pCredPres><vCredPresCondSus>0.10</vCredPresCondSus>"
                    "</gCBSCredPres></gCredPresOper></IBSCBS>")),
                g);
    EXPECT_EQ(g.CST, C::cst000);
    EXPECT_EQ(g.indDoacao, TIndicadorEx::tieSim);
    EXPECT_DOUBLE_EQ(g.gIBSCBS.vBC, 10);
    EXPECT_DOUBLE_EQ(g.gIBSCBS.gIBSUF.gRed.pAliqEfet, 0.05);
    EXPECT_EQ(g.gIBSCBS.gCBS.gALCZFMCBS.tpALCZFMCBS, TtpALCZFMCBS::tpALCZFMCBSOpInd);
    EXPECT_DOUBLE_EQ(g.gTransfCred.vCBS, 2);
    EXPECT_EQ(g.gCredPresOper.cCredPres, TcCredPres::cp13);
    EXPECT_DOUBLE_EQ(g.gCredPresOper.gCBSCredPres.vCredPresCondSus, 0.1);

    // Nó ausente não muda nada; código desconhecido lança a mensagem do
    // conversor.
    r.LerIBSCBS(nullptr, g);
    EXPECT_EQ(g.cClassTrib, QStringLiteral("000001"));
    // A try block is used instead of EXPECT_THROW because the message is checked as well. If
    // nothing is thrown, ADD_FAILURE reports it.
    try {
        r.LerIBSCBS(r.Carregar(QStringLiteral("<IBSCBS><CST>999</CST></IBSCBS>")), g);
        ADD_FAILURE() << "sem exceção";
    } catch (const EDoxException& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Valor string inválido para TCSTIBSCBS: 999"));
    }
}

// ---------------------------------------------------------------------------
// Documentos completos: uma família de casos por documento, cada um válido
// pelo esquema oficial e igual depois de lido e reescrito.

namespace {

// One complete document and what to expect of it. preparar receives a base document already built
// for the model given by nfce and adds the reform data; trechos are fragments that must appear
// somewhere in the generated text.
struct TFamilia {
    const char* nome;
    bool nfce;
    bool esquema; // validado pelo esquema oficial
    std::function<void(TNFe&)> preparar;
    std::vector<const char*> trechos; // presentes no XML
};

// Fills the regular values in all the items whatever the CST is, and leaves it to the writer to
// use or ignore them. For 620 or 800, for example, the same data must not bring gIBSCBS. The
// totals are filled too, because each family is expected to have IBSCBSTot.
void IBSCBSNosItens(TNFe& nfe, TCSTIBSCBS cst, const char* cClassTrib)
{
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        IBSCBSRegular(nfe.Det.Items(i).Imposto.IBSCBS, cst);
        // Has to come after IBSCBSRegular, which always sets its own classification.
        nfe.Det.Items(i).Imposto.IBSCBS.cClassTrib = QString::fromLatin1(cClassTrib);
    }
    nfe.Total.IBSCBSTot.vBCIBSCBS = 60.5;
    nfe.Total.IBSCBSTot.gIBS.vIBS = 0.1;
    nfe.Total.IBSCBSTot.gIBS.gIBSUF.vIBSUF = 0.06;
    nfe.Total.IBSCBSTot.gIBS.gIBSMun.vIBSMun = 0.04;
    nfe.Total.IBSCBSTot.gCBS.vCBS = 0.54;
    nfe.Total.vNFTot = 60.64;
}

const std::vector<TFamilia>& Familias()
{
    // Built once, at the first call, and returned by reference. The functions in it capture
    // nothing, so they can be used in any test.
    static const std::vector<TFamilia> f = {
        {"000 com IS, diferimento, devolução, tributação regular, pagamento antecipado e referência",
         false, true,
         [](TNFe& nfe) {
             // Must be the first step of a family, since it rewrites the codes and the regular
             // values of every item; what makes the case special is then set on top.
             IBSCBSNosItens(nfe, C::cst000, "000001");
             TIBSCBS& g = nfe.Det.Items(0).Imposto.IBSCBS;
             g.indDoacao = TIndicadorEx::tieSim;
             g.gIBSCBS.gIBSUF.gDif = {50, 0.02};
             g.gIBSCBS.gIBSMun.gDevTrib.vDevTrib = 0.01;
             // A reduction of 10% on 0.9 leaves a rate of 0.81.
             g.gIBSCBS.gCBS.gRed = {10, 0.81};
             g.gIBSCBS.gTribRegular.CSTReg = C::cst200;
             g.gIBSCBS.gTribRegular.cClassTribReg = QStringLiteral("200001");
             g.gIBSCBS.gTribRegular.pAliqEfetRegCBS = 0.5;
             g.gIBSCBS.gTribRegular.vTribRegCBS = 0.16;
             // Here the third item alone has the IS: 10% of 25 is 2.5, which is also the value
             // given to ISTot below.
             TgIS& is = nfe.Det.Items(2).Imposto.IS;
             is.CSTIS = QStringLiteral("000");
             is.cClassTribIS = QStringLiteral("000001");
             is.vBCIS = 25;
             is.pIS = 10;
             is.uTrib = QStringLiteral("LT");
             is.qTrib = 6;
             is.vIS = 2.5;
             nfe.Total.ISTot.vIS = 2.5;
             nfe.Total.IBSCBSTot.gIBS.gIBSUF.vDif = 0.02;
             nfe.Ide.gPagAntecipado.refNFe.New().refNFe = ApoioNFe::Chave(55);
             nfe.Det.Items(1).DFeReferenciado.chaveAcesso = ApoioNFe::Chave(55);
             nfe.Det.Items(1).DFeReferenciado.nItem = 2;
         },
         {"<indDoacao>1</indDoacao>", "<gDif>", "<gDevTrib>", "<gTribRegular>", "<IS>", "<ISTot>",
          "<gPagAntecipado>", "<DFeReferenciado>", "<gIBS><gIBSUF><vDif>0.02</vDif>"}},
        {"200 em compra governamental", false, true,
         [](TNFe& nfe) {
             IBSCBSNosItens(nfe, C::cst200, "200001");
             nfe.Ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgEstados;
             // The reduction alone brings gRed into the items, none of which fills it.
             // gTribCompraGov is given to the first item and is released by the entity set above.
             nfe.Ide.gCompraGov.pRedutor = 20;
             nfe.Ide.gCompraGov.tpOperGov = TtpOperGov::togFornecimento;
             TgTribCompraGov& gov = nfe.Det.Items(0).Imposto.IBSCBS.gIBSCBS.gTribCompraGov;
             // Rate and amount in pairs for the state, the municipality and the CBS, equal to the
             // regular values of the item.
             gov = {0.1, 0.03, 0.05, 0.02, 0.9, 0.28};
         },
         {"<gCompraGov>", "<gRed>", "<gTribCompraGov>"}},
        {"550 suspensão", false, true, [](TNFe& nfe) { IBSCBSNosItens(nfe, C::cst550, "550001"); }, {"<gIBSCBS>"}},
        {"620 monofásico sem valores", false, true,
         [](TNFe& nfe) {
             // Nothing monophasic is filled, so the expected text closes IBSCBS right after the
             // codes, in spite of the regular values left in the items.
             IBSCBSNosItens(nfe, C::cst620, "620001");
         },
         {"<CST>620</CST><cClassTrib>620001</cClassTrib></IBSCBS>"}},
        {"620 monofásico com valores", false, true,
         [](TNFe& nfe) {
             IBSCBSNosItens(nfe, C::cst620, "620001");
             TgIBSCBSMono& m = nfe.Det.Items(0).Imposto.IBSCBS.gIBSCBSMono;
             // Quantity, rate and amount: 100 x 0.5 = 50 for the IBS and 100 x 0.9 = 90 for the
             // CBS. The same amounts go into the item totals and into gMono of the document.
             m.gIBSMonoAdRem.gMonoPadrao = {100, 0.5, 50};
             m.gCBSMonoAdRem.gMonoPadrao = {100, 0.9, 90};
             m.vTotIBSMonoItem = 50;
             m.vTotCBSMonoItem = 90;
             nfe.Total.IBSCBSTot.gMono.vIBSMono = 50;
             nfe.Total.IBSCBSTot.gMono.vCBSMono = 90;
         },
         {"<gIBSCBSMono><gMonoPadrao><qBCMono>100.0000</qBCMono>", "<gMono><vIBSMono>50.00</vIBSMono>"}},
        {"todos os grupos da reforma, um CST por item", false, true,
         [](TNFe& nfe) {
             // All the items begin as 000. The second and the third then receive another CST,
             // which makes the writer leave their regular values out.
             IBSCBSNosItens(nfe, C::cst000, "000001");
             nfe.Ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgUniao;
             nfe.Ide.gCompraGov.pRedutor = 5;
             nfe.Ide.gCompraGov.tpOperGov = TtpOperGov::togFornecimento;
             nfe.Ide.gPagAntecipado.refNFe.New().refNFe = ApoioNFe::Chave(55);
             // Item 1: tributação regular com todos os subgrupos.
             TIBSCBS& a = nfe.Det.Items(0).Imposto.IBSCBS;
             a.indDoacao = TIndicadorEx::tieSim;
             a.gIBSCBS.gIBSUF.gDif = {50, 0.02};
             a.gIBSCBS.gIBSMun.gDif = {50, 0.01};
             a.gIBSCBS.gCBS.gDif = {50, 0.14};
             a.gIBSCBS.gIBSUF.gDevTrib = {0.01, 100};
             a.gIBSCBS.gIBSMun.gDevTrib = {0.01, 100};
             a.gIBSCBS.gCBS.gDevTrib = {0.05, 100};
             a.gIBSCBS.gCBS.gRed = {10, 0.81};
             a.gIBSCBS.gTribRegular.CSTReg = C::cst200;
             a.gIBSCBS.gTribRegular.cClassTribReg = QStringLiteral("200001");
             a.gIBSCBS.gTribRegular.pAliqEfetRegCBS = 0.5;
             a.gIBSCBS.gTribRegular.vTribRegCBS = 0.16;
             a.gIBSCBS.gTribCompraGov = {0.1, 0.03, 0.05, 0.02, 0.9, 0.28};
             a.gEstornoCred = {0.01, 0.02};
             a.gCredPresOper.vBCCredPres = 31;
             a.gCredPresOper.cCredPres = TcCredPres::cp02;
             // Both follow from the base of 31, in the order percentage, credit, suspended credit.
             // The IBS has 1% = 0.31 as a normal credit; the CBS has 2% = 0.62 as a suspended one,
             // so each of the two alternative elements is written once.
             a.gCredPresOper.gIBSCredPres = {1, 0.31, 0};
             a.gCredPresOper.gCBSCredPres = {2, 0, 0.62};
             TgIS& is = nfe.Det.Items(0).Imposto.IS;
             is = TgIS{QStringLiteral("000"), QStringLiteral("000001"), 25, 10, 0.5, QStringLiteral("LT"), 6, 2.5};
             nfe.Det.Items(0).DFeReferenciado.chaveAcesso = ApoioNFe::Chave(55);
             // Item 2: monofasia com os quatro grupos.
             TIBSCBS& b = nfe.Det.Items(1).Imposto.IBSCBS;
             b.CST = C::cst620;
             b.cClassTrib = QStringLiteral("620001");
             b.gIBSCBSMono.gIBSMonoAdRem.gMonoPadrao = {100, 0.5, 50};
             b.gIBSCBSMono.gCBSMonoAdRem.gMonoPadrao = {100, 0.9, 90};
             b.gIBSCBSMono.gIBSMonoAdRem.gMonoReten = {10, 0.5, 5};
             b.gIBSCBSMono.gCBSMonoAdRem.gMonoReten = {10, 0.9, 9};
             // The amount comes first in gMonoRet: 2 x 0.5 = 1 here and 2 x 0.9 = 1.8 on the next
             // line.
             b.gIBSCBSMono.gIBSMonoAdRem.gMonoRet = {1, 2, 0.5};
             b.gIBSCBSMono.gCBSMonoAdRem.gMonoRet = {1.8, 2, 0.9};
             b.gIBSCBSMono.gMonoDif = {10, 5, 10, 9};
             b.gIBSCBSMono.vTotIBSMonoItem = 50;
             b.gIBSCBSMono.vTotCBSMonoItem = 90;
             // Item 3: transferência de crédito.
             TIBSCBS& c = nfe.Det.Items(2).Imposto.IBSCBS;
             c.CST = C::cst800;
             c.cClassTrib = QStringLiteral("800001");
             c.gTransfCred = {1.5, 0.5};
             nfe.Total.ISTot.vIS = 2.5;
             nfe.Total.IBSCBSTot.gIBS.gIBSUF.vDif = 0.02;
             nfe.Total.IBSCBSTot.gIBS.gIBSMun.vDif = 0.01;
             nfe.Total.IBSCBSTot.gCBS.vDif = 0.14;
             // The monophasic totals repeat the amounts of the second item, the only one with CST
             // 620: 50 and 90, then 5 and 9 for gMonoReten. The reversal totals further down
             // repeat those of the first item.
             nfe.Total.IBSCBSTot.gMono.vIBSMono = 50;
             nfe.Total.IBSCBSTot.gMono.vCBSMono = 90;
             nfe.Total.IBSCBSTot.gMono.vIBSMonoReten = 5;
             nfe.Total.IBSCBSTot.gMono.vCBSMonoReten = 9;
             nfe.Total.IBSCBSTot.gMono.vIBSMonoRet = 0.5;
             nfe.Total.IBSCBSTot.gMono.vCBSMonoRet = 0.9;
             nfe.Total.IBSCBSTot.gEstornoCred.vIBSEstCred = 0.01;
             nfe.Total.IBSCBSTot.gEstornoCred.vCBSEstCred = 0.02;
         },
         {"<gCompraGov>", "<gPagAntecipado>", "<indDoacao>1</indDoacao>", "<gDif>", "<gDevTrib>", "<gRed>",
          "<gTribRegular>", "<gTribCompraGov>", "<gEstornoCred>", "<gCredPresOper>", "<pISEspec>0.5000</pISEspec>",
          "<DFeReferenciado>", "<gMonoPadrao>", "<gMonoReten>", "<gMonoRet>", "<gMonoDif>", "<gTransfCred>",
          "<ISTot>", "<gMono>"}},
        {"800 transferência de crédito", false, true,
         [](TNFe& nfe) {
             IBSCBSNosItens(nfe, C::cst800, "800001");
             // The first value is the CBS and the second the IBS, the reverse of the order in the
             // XML, where vIBS is 0.50 and vCBS is 1.50.
             nfe.Det.Items(0).Imposto.IBSCBS.gTransfCred = {1.5, 0.5};
         },
         {"<gTransfCred><vIBS>0.50</vIBS><vCBS>1.50</vCBS></gTransfCred>"}},
        {"811 ajuste de competência e crédito presumido da ZFM", false, true,
         [](TNFe& nfe) {
             IBSCBSNosItens(nfe, C::cst811, "811001");
             // With CST 811 every item writes gAjusteCompet, and the reader throws when the period
             // is missing, so all of them need one even where the amounts are zero.
             for (int i = 0; i < nfe.Det.Count(); ++i)
                 nfe.Det.Items(i).Imposto.IBSCBS.gAjusteCompet.competApur = QDate(2026, 3, 1);
             nfe.Det.Items(0).Imposto.IBSCBS.gAjusteCompet.vIBS = 2;
             TCredPresIBSZFM& z = nfe.Det.Items(1).Imposto.IBSCBS.gCredPresIBSZFM;
             z.competApur = QDate(2026, 3, 1);
             z.tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpBensIntermediarios;
             z.vCredPresIBSZFM = 3;
         },
         {"<competApur>2026-03</competApur><vIBS>2.00</vIBS>", "<gCredPresIBSZFM>"}},
        {"410 em nota de débito por perda em estoque, com crédito presumido", false, true,
         [](TNFe& nfe) {
             nfe.Ide.finNFe = TpcnFinalidadeNFe::fnDebito;
             // This type of note makes each item carry a gEstornoCred of zeros without any
             // reversal being filled in. The value of 1 given to the total below lets the last
             // fragment tell the group in the totals from those in the items.
             nfe.Ide.tpNFDebito = TtpNFDebito::tdPerdaEmEstoque;
             IBSCBSNosItens(nfe, C::cst410, "410001");
             TgCredPresOper& c = nfe.Det.Items(0).Imposto.IBSCBS.gCredPresOper;
             c.vBCCredPres = 31;
             c.cCredPres = TcCredPres::cp02;
             c.gIBSCredPres = {1, 0.31, 0};
             c.gCBSCredPres = {2, 0, 0.62};
             nfe.Total.IBSCBSTot.gEstornoCred.vCBSEstCred = 1;
         },
         {"<gEstornoCred><vIBSEstCred>0.00</vIBSEstCred>", "<gCredPresOper>",
          "<vCredPresCondSus>0.62</vCredPresCondSus>", "<gEstornoCred><vIBSEstCred>0.00</vIBSEstCred><vCBSEstCred>"
          "1.00</vCBSEstCred></gEstornoCred></IBSCBSTot>"}},
        {"NFC-e 000", true, true, [](TNFe& nfe) { IBSCBSNosItens(nfe, C::cst000, "000001"); }, {"<gIBSCBS>"}},
        {"NFC-e 510 só com os códigos", true, true,
         [](TNFe& nfe) { IBSCBSNosItens(nfe, C::cst510, "510001"); },
         {"<CST>510</CST><cClassTrib>510001</cClassTrib></IBSCBS>"}},
    };
    return f;
}

} // namespace

TEST(NFeReformaDocumentos, CadaFamiliaValidaNoEsquemaEVoltaIgual)
{
    for (const TFamilia& fam : Familias()) {
        SCOPED_TRACE(fam.nome);
        TNFe nfe;
        // The base has to match the model, as NFC-e documents are built differently; the same flag
        // chooses ModeloDF for the writer below.
        fam.nfce ? MontarNFCe(nfe) : MontarNFe(nfe);
        fam.preparar(nfe);
        // The schema check is made on the output of the writer itself, so the signature data must
        // be in the model before GerarXml. No certificate is needed in this test.
        AssinaturaFicticia(nfe);
        TEscritorReforma w(nfe);
        w.ModeloDF = fam.nfce ? TpcnModeloDF::moNFCe : TpcnModeloDF::moNFe;
        w.GerarXml();
        if (fam.nfce) {
            // The QR code contains the access key, which is known only after a first generation.
            // The extra data is then stored and the document generated a second time, so that the
            // final text includes it.
            nfe.infNFeSupl.qrCode = QrCode(w.ChaveAcesso);
            nfe.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
            w.GerarXml();
        }
        const QString xml = w.Xml();
        if (fam.esquema) {
            // An empty answer means that the schema found no errors; the whole document is printed
            // otherwise.
            EXPECT_EQ(ApoioNFe::ErrosSchema(xml, QStringLiteral("nfe_v4.00.xsd")), QString()) << xml.toStdString();
        }
        EXPECT_TRUE(xml.contains("<IBSCBSTot>"));
        for (const char* t : fam.trechos) EXPECT_TRUE(xml.contains(QString::fromUtf8(t))) << t;
        // Nenhum alerta dos grupos da reforma.
        for (const QString& a : w.ListaDeAlertas)
            for (const char* id : {"#", "UB", "B32|", "B33|", "B34|", "B35|", "BB02|", "BC02|", "VB0", "W35|", "W58|",
                                   "W59|"})
                EXPECT_FALSE(a.startsWith(QLatin1String(id))) << a.toStdString();

        TNFe lida;
        TLeitorReforma r(&lida);
        // Reading goes into an empty TNFe, so whatever appears in the second text can only have
        // come from the first.
        r.Arquivo = xml;
        ASSERT_TRUE(r.LerXml());
        TEscritorReforma w2(lida);
        // The model is copied to the second writer because it decides which subgroups are allowed;
        // with a different one the texts could differ for a reason that has nothing to do with
        // reading.
        w2.ModeloDF = w.ModeloDF;
        w2.GerarXml();
        // Comparing the entire text also covers the groups that no fragment mentions, including
        // the signature and the NFC-e supplement that were set before writing.
        EXPECT_EQ(w2.Xml(), xml);
    }
}

}  // namespace n_fe_reforma_test
