// Escritor do CT-e: modais, GTV-e, CT-e simplificado, grupos de complemento,
// substituição e responsável técnico, e o pedido de consulta da situação.
#include "fiscal/cte/pcteConsSitCTe.h"
#include "tests/fiscal_cte/CTeApoioTeste.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace escrita_c_te_grupos_test {

using namespace ApoioCTe;

namespace {

// Holds copies of the results, because the writer that made them is gone when Gerar returns. The
// key is kept so that a test can recompute the hash that depends on it.
struct TGerado {
    QString xml;
    QStringList alertas;
    QString chave;
};

// Uses a new writer on each call, so settings made through the optional adjustment do not leak
// into the next one. The adjustment must run before GerarXml to have an effect. The document is
// passed by non-const reference because generating also changes it, for example by filling in its
// Id.
TGerado Gerar(TCTe& cte, const std::function<void(TCTeXmlWriter&)>& ajuste = {})
{
    TEscritorTeste w(cte);
    if (ajuste) ajuste(w);
    w.GerarXml();
    return {w.Xml(), w.ListaDeAlertas, w.ChaveCTe};
}

QString Alertas(const QStringList& a)
{
    // Joins the alerts so that one search covers the whole list, whatever the position of the
    // expected one.
    return a.join(QLatin1Char('\n'));
}

} // namespace

// Starts each case from the same road document, swaps the modal and fills in its group. The result
// is then checked three ways: no alerts from the writer, the group alone against the schema of its
// modal, and the signed document against the general schema.
TEST(EscritaCTeModais, CadaModalValidoPeloSeuEsquemaENoDocumento)
{
    // The callback receives just the normal-CT-e part, since the rest of the document comes from
    // MontarCTeRodo. The group name is used both to extract the element and to label failures.
    struct Caso {
        TModal modal;
        const char* grupo;
        const char* esquema;
        std::function<void(TInfCTeNorm&)> preenche;
    };
    const Caso casos[] = {
        {TModal::mdAereo, "aereo", "cteModalAereo_v4.00.xsd",
            [](TInfCTeNorm& n) {
                n.aereo.nMinu = 123456789;
                n.aereo.dPrevAereo = QDate(2024, 3, 15);
                n.aereo.natCarga.xDime = QStringLiteral("1234X1234X1234");
                // Two entries are added to show that the list is written in order, as one element
                // per entry; the exact text is checked after generation.
                n.aereo.natCarga.cInfManu.New().cInfManu = TpInfManu::imAPCDEA;
                n.aereo.natCarga.cInfManu.New().cInfManu = TpInfManu::imPI966;
                n.aereo.tarifa.CL = QStringLiteral("G");
                n.aereo.tarifa.vTar = M("350.00");
                auto& p = n.aereo.peri.New();
                p.nONU = QStringLiteral("1203");
                p.qTotEmb = QStringLiteral("2 CAIXAS");
                p.qTotProd = QStringLiteral("20");
                p.uniAP = TpUniMed::umLitros;
            }},
        {TModal::mdAquaviario, "aquav", "cteModalAquaviario_v4.00.xsd",
            [](TInfCTeNorm& n) {
                n.aquav.vPrest = M("1000.00");
                n.aquav.vAFRMM = M("250.00");
                n.aquav.xNavio = QStringLiteral("NAVIO TESTE");
                n.aquav.balsa.New().xBalsa = QStringLiteral("BALSA 1");
                n.aquav.direc = TpcteDirecao::drSul;
                n.aquav.irin = QStringLiteral("PP1234");
                auto& c = n.aquav.detCont.New();
                c.nCont = QStringLiteral("CONT123");
                c.lacre.New().nLacre = QStringLiteral("L1");
                // The invoice key sits inside the container and its seal is a separate list, so
                // this case covers three levels of nesting.
                c.infDoc.infNFe.New().chave = ChaveNFe();
                n.aquav.tpNav = TTipoNavegacao::tnCabotagem;
            }},
        {TModal::mdFerroviario, "ferrov", "cteModalFerroviario_v4.00.xsd",
            [](TInfCTeNorm& n) {
                // Mutual traffic is chosen so that the trafMut data and the partner railway below
                // have a place in the group.
                n.ferrov.tpTraf = TpcteTipoTrafego::ttMutuo;
                n.ferrov.trafMut.respFat = QStringLiteral("1");
                n.ferrov.trafMut.ferrEmi = TpcteTrafegoMutuo::tmOrigem;
                n.ferrov.trafMut.vFrete = M("900.00");
                auto& e = n.ferrov.ferroEnv.New();
                e.CNPJ = QStringLiteral("11222333000181");
                e.xNome = QStringLiteral("FERROVIA PARCEIRA SA");
                e.enderFerro.xLgr = QStringLiteral("RUA DOS TRILHOS");
                e.enderFerro.nro = QStringLiteral("1");
                e.enderFerro.xBairro = QStringLiteral("CENTRO");
                e.enderFerro.cMun = 3550308;
                e.enderFerro.xMun = QStringLiteral("SAO PAULO");
                e.enderFerro.CEP = 1001000;
                e.enderFerro.UF = QStringLiteral("SP");
                n.ferrov.fluxo = QStringLiteral("FLX1");
            }},
        {TModal::mdDutoviario, "duto", "cteModalDutoviario_v4.00.xsd",
            [](TInfCTeNorm& n) {
                // This tariff has six decimals, while the money amounts in the other modals have
                // two.
                n.duto.vTar = M("1.234567");
                n.duto.dIni = QDate(2024, 3, 1);
                n.duto.dFim = QDate(2024, 3, 31);
                n.duto.classDuto = TclassDuto::tcdGasoduto;
                n.duto.tpContratacao = TtpContratacao::tcPontaPonto;
            }},
        {TModal::mdMultimodal, "multimodal", "cteMultiModal_v4.00.xsd",
            [](TInfCTeNorm& n) {
                n.multimodal.COTM = QStringLiteral("COTM123");
                n.multimodal.indNegociavel = TpcnindNegociavel::inNegociavel;
                n.multimodal.xSeg = QStringLiteral("SEGURADORA");
                n.multimodal.CNPJ = QStringLiteral("11222333000181");
                n.multimodal.nApol = QStringLiteral("AP1");
                n.multimodal.nAver = QStringLiteral("AV1");
            }},
    };
    for (const Caso& c : casos) {
        TCTe cte;
        MontarCTeRodo(cte);
        cte.ide.modal = c.modal;
        if (c.modal == TModal::mdMultimodal) cte.ide.tpServ = TpcteTipoServico::tsNormal;
        c.preenche(cte.infCTeNorm);
        const TGerado g = Gerar(cte);
        // Alerts come from the writer's own checks and do not stop generation, so an empty list is
        // tested separately from the schemas.
        EXPECT_TRUE(g.alertas.isEmpty()) << c.grupo << ": " << Alertas(g.alertas).toStdString();
        // The namespace is added to the extracted fragment because it is declared on the root of
        // the document, and the group must validate on its own as a root element.
        const QString grupo = ExtrairElementoComNameSpace(g.xml, QLatin1String(c.grupo), NAME_SPACE_CTE);
        if (c.modal == TModal::mdAereo) {
            // imAPCDEA becomes 02 and imPI966 becomes 11: two digits, in the order in which the
            // entries were added.
            EXPECT_TRUE(grupo.contains(QStringLiteral("<cInfManu>02</cInfManu><cInfManu>11</cInfManu>")));
        }
        EXPECT_EQ(ErrosSchema(grupo, QLatin1String(c.esquema)), "") << c.grupo;
        // The signature is added to the finished text before the whole document is validated, and
        // the name passed in tells which root element is being signed.
        EXPECT_EQ(ErrosSchema(Assinar(g.xml, QStringLiteral("CTe")), QStringLiteral("cte_v4.00.xsd")), "")
            << c.grupo;
    }
}

TEST(EscritaCTeModais, GruposDoRodoviarioPorVersao)
{
    TCTe v400;
    MontarCTeRodo(v400);
    // Capacity, seal and vehicle are filled in on purpose. In 4.00 the road group must still close
    // right after RNTRC, so the version, and not missing data, leaves them out.
    v400.infCTeNorm.rodo.lota = TpcteLotacao::ltSim;
    v400.infCTeNorm.rodo.lacRodo.New().nLacre = QStringLiteral("L1");
    v400.infCTeNorm.rodo.veic.New();
    const QString x4 = Gerar(v400).xml;
    EXPECT_TRUE(x4.contains(QStringLiteral("<rodo><RNTRC>12345678</RNTRC></rodo>")));

    TCTe v200;
    MontarCTeRodo(v200, 2.00);
    TRodo& r = v200.infCTeNorm.rodo;
    // The upper-case word is kept whole as the registration value, while ordinary values are
    // reduced to their digits.
    r.RNTRC = QStringLiteral("ISENTO");
    r.dPrev = QDate(2024, 3, 20);
    r.lota = TpcteLotacao::ltSim;
    // Five vehicles against a maximum of four. The writer does not cut the list: all five are
    // written, and an alert reports the excess.
    for (int i = 0; i < 5; ++i) {
        auto& v = r.veic.New();
        v.RENAVAM = QStringLiteral("123456789");
        v.placa = QStringLiteral("ABC1234");
        v.UF = QStringLiteral("SP");
    }
    r.moto.New().xNome = QStringLiteral("MOTORISTA");
    const TGerado g2 = Gerar(v200);
    EXPECT_TRUE(g2.xml.contains(QStringLiteral("<rodo><RNTRC>ISENTO</RNTRC><dPrev>2024-03-20</dPrev><lota>1</lota>")));
    EXPECT_EQ(g2.xml.count(QStringLiteral("<veic>")), 5);
    EXPECT_TRUE(g2.xml.contains(QStringLiteral("<moto><xNome>MOTORISTA</xNome>")));
    // The alert carries the field identifier, the tag with its description and the limit, so
    // changing any of these texts breaks the match.
    EXPECT_TRUE(Alertas(g2.alertas).contains(
        QStringLiteral("ID:#21/veic(Veiculos) - Número de ocorrências maior que o máximo permitido - Máximo 4")));

    // "isento" em minúsculas fica só com os dígitos (nenhum)
    TCTe minusculo;
    MontarCTeRodo(minusculo);
    minusculo.infCTeNorm.rodo.RNTRC = QStringLiteral("isento");
    EXPECT_TRUE(Gerar(minusculo).xml.contains(QStringLiteral("<rodo><RNTRC></RNTRC>")));
}

TEST(EscritaCTeGrupos, QtdRatEChaveDoDocumentoAnteriorPorVersao)
{
    for (const double versao : {3.00, 4.00}) {
        TCTe cte;
        MontarCTeRodo(cte, versao);
        auto& u = cte.infCTeNorm.infDoc.infNFe.Items(0).infUnidTransp.New();
        u.tpUnidTransp = TUnidTransp::utRodoTracao;
        u.idUnidTransp = QStringLiteral("ABC1234");
        // Chosen to tell the two formats apart: with three decimals, as in 4.00, it becomes 1.235,
        // and with two, as in 3.00, it becomes 1.23.
        u.qtdRat = 1.2346;
        auto& e = cte.infCTeNorm.docAnt.emiDocAnt.New();
        e.CNPJCPF = QStringLiteral("11222333000181");
        e.UF = QStringLiteral("SP");
        e.xNome = QStringLiteral("EMISSOR ANTERIOR");
        // Three entries against a maximum of two, each holding one electronic document. As with
        // the vehicles, all three are written and the excess becomes an alert.
        for (int i = 0; i < 3; ++i) e.idDocAnt.New().idDocAntEle.New().chCTe = ChaveNFe();
        const TGerado g = Gerar(cte);
        // The limit lies midway between the two versions tried, which avoids comparing
        // floating-point numbers for equality.
        const bool v4 = versao > 3.5;
        EXPECT_TRUE(g.xml.contains(v4 ? QStringLiteral("<qtdRat>1.235</qtdRat>") : QStringLiteral("<qtdRat>1.23</qtdRat>")))
            << versao;
        EXPECT_EQ(g.xml.count(QStringLiteral("<idDocAntEle><chCTe>") + ChaveNFe()), 3);
        EXPECT_TRUE(Alertas(g.alertas).contains(QStringLiteral(
            "ID:#351/idDocAnt(Documentos de transporte anterior) - Número de ocorrências maior que o máximo permitido - Máximo 02")));
    }
}

TEST(EscritaCTeGrupos, ComplementoSubstituicaoEAnulacaoPorVersao)
{
    // complemento 4.00: lista, com alerta acima de 10; sem infCTeNorm
    TCTe comp;
    MontarCTeRodo(comp);
    comp.ide.tpCTe = TpcteTipoCTe::tcComplemento;
    // Eleven entries are one more than the limit of ten. All of them are expected in the XML
    // together with the alert.
    for (int i = 0; i < 11; ++i) comp.infCteCompLista.New().chCTe = ChaveNFe();
    const TGerado gc = Gerar(comp);
    EXPECT_EQ(gc.xml.count(QStringLiteral("<infCteComp><chCTe>")), 11);
    // MontarCTeRodo fills in the normal group, so its absence shows that the document type decides
    // whether it is written.
    EXPECT_FALSE(gc.xml.contains(QStringLiteral("infCTeNorm")));
    EXPECT_TRUE(Alertas(gc.alertas).contains(QStringLiteral("ID:#382/infCteComp() - Número de ocorrências")));

    // complemento 3.00: só o único infCteComp
    TCTe comp3;
    MontarCTeRodo(comp3, 3.00);
    comp3.ide.tpCTe = TpcteTipoCTe::tcComplemento;
    comp3.infCteComp.chCTe = ChaveNFe();
    // A key of 44 nines acts as a marker in the list that 3.00 must ignore. The patterns below
    // require the single infCteComp to be followed directly by autXML or by the end of the
    // document, so an extra element from the list would break both.
    comp3.infCteCompLista.New().chCTe = QString(44, QLatin1Char('9'));
    EXPECT_TRUE(Gerar(comp3).xml.contains(QStringLiteral("<infCteComp><chCTe>") + ChaveNFe() + QStringLiteral("</chCTe></infCteComp><autXML")) ||
                Gerar(comp3).xml.endsWith(QStringLiteral("<infCteComp><chCTe>") + ChaveNFe() + QStringLiteral("</chCTe></infCteComp></infCte></CTe>")));

    // anulação 4.00 não escreve infCteAnu; 3.00 escreve
    TCTe anu;
    MontarCTeRodo(anu);
    anu.ide.tpCTe = TpcteTipoCTe::tcAnulacao;
    // The same data is given to both versions, so the missing group in 4.00 is due to the version
    // and not to empty fields.
    anu.infCteAnu.chCte = ChaveNFe();
    anu.infCteAnu.dEmi = QDate(2024, 3, 1);
    EXPECT_FALSE(Gerar(anu).xml.contains(QStringLiteral("infCteAnu")));
    TCTe anu3;
    MontarCTeRodo(anu3, 3.00);
    anu3.ide.tpCTe = TpcteTipoCTe::tcAnulacao;
    anu3.infCteAnu.chCte = ChaveNFe();
    anu3.infCteAnu.dEmi = QDate(2024, 3, 1);
    EXPECT_TRUE(Gerar(anu3).xml.contains(QStringLiteral("<infCteAnu><chCte>") + ChaveNFe()
        + QStringLiteral("</chCte><dEmi>2024-03-01</dEmi></infCteAnu>")));

    // substituto 4.00: só chCte e indAlteraToma; 3.00 com refCteAnu ou tomaICMS (refNFe vence)
    TCTe sub;
    MontarCTeRodo(sub);
    sub.ide.tpCTe = TpcteTipoCTe::tcSubstituto;
    TInfCteSub& s = sub.infCTeNorm.infCteSub;
    s.chCte = ChaveNFe();
    s.indAlteraToma = TIndicador::tiSim;
    // Filled in to show that 4.00 ignores it: the expected text closes infCteSub right after
    // indAlteraToma.
    s.tomaICMS.refNFe = ChaveNFe();
    EXPECT_TRUE(Gerar(sub).xml.contains(QStringLiteral("<infCteSub><chCte>") + ChaveNFe()
        + QStringLiteral("</chCte><indAlteraToma>1</indAlteraToma></infCteSub>")));
    TCTe sub3;
    MontarCTeRodo(sub3, 3.00);
    sub3.ide.tpCTe = TpcteTipoCTe::tcSubstituto;
    TInfCteSub& s3 = sub3.infCTeNorm.infCteSub;
    s3.chCte = ChaveNFe();
    // Three alternative references are filled in at once. The expected tomaICMS holds just refNFe,
    // which therefore takes precedence over refNF and refCte.
    s3.tomaICMS.refNFe = ChaveNFe();
    s3.tomaICMS.refNF.CNPJCPF = QStringLiteral("11222333000181");
    s3.tomaICMS.refCte = ChaveNFe();
    EXPECT_TRUE(Gerar(sub3).xml.contains(QStringLiteral("<tomaICMS><refNFe>") + ChaveNFe()
        + QStringLiteral("</refNFe></tomaICMS></infCteSub>")));
    // s3 refers to the group inside sub3, so this change reaches the next generation. The tomaICMS
    // data is still there, but refCteAnu now takes its place and the group closes right after it.
    s3.refCteAnu = ChaveNFe();
    EXPECT_TRUE(Gerar(sub3).xml.contains(QStringLiteral("</chCte><refCteAnu>") + ChaveNFe()
        + QStringLiteral("</refCteAnu></infCteSub>")));
}

TEST(EscritaCTeGrupos, ResponsavelTecnicoComHashEPagamentosVinculados)
{
    TCTe cte;
    MontarCTeRodo(cte);
    cte.infRespTec.CNPJ = QStringLiteral("11222333000181");
    cte.infRespTec.xContato = QStringLiteral("SUPORTE");
    cte.infRespTec.email = QStringLiteral("suporte@exemplo.com.br");
    cte.infRespTec.fone = QStringLiteral("1133334444");
    // Without an identifier and a code set on the writer, the contact data alone does not bring in
    // the idCSRT element.
    EXPECT_FALSE(Gerar(cte).xml.contains(QStringLiteral("idCSRT")));
    // These two values belong to the writer and not to the document, which is why they are passed
    // through the adjustment. The number 1 is written with three digits, as 001.
    const TGerado g = Gerar(cte, [](TCTeXmlWriter& w) {
        w.IdCSRT = 1;
        w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    });
    // The hash is recomputed from the code and the access key of this same generation, so a writer
    // that used another key would fail.
    EXPECT_TRUE(g.xml.contains(QStringLiteral("<idCSRT>001</idCSRT><hashCSRT>")
        + CalcularHashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"), g.chave)
        + QStringLiteral("</hashCSRT></infRespTec>")));

    auto& p = cte.pgtoVinc.pgto.New();
    p.nPag = 1;
    p.idTransacao = QStringLiteral("TX1");
    p.tpMeioPgto = QStringLiteral("17");
    // The punctuation is removed on output: the full number becomes 14 digits and the base number
    // 8.
    p.CNPJReceb = QStringLiteral("11.222.333/0001-81");
    p.CNPJBasePSP = QStringLiteral("11.222.333");
    const TGerado gp = Gerar(cte);
    // Position matters here: the payment group must come straight after the taxes and before
    // infCTeNorm. The number and the transaction identifier are attributes of pgto, not child
    // elements.
    EXPECT_TRUE(gp.xml.contains(QStringLiteral("</imp><pgtoVinc><pgto nPag=\"1\" idTransacao=\"TX1\"><tpMeioPgto>17</tpMeioPgto>"
                                               "<CNPJReceb>11222333000181</CNPJReceb><CNPJBasePSP>11222333</CNPJBasePSP>"
                                               "</pgto></pgtoVinc><infCTeNorm>")));
}

TEST(EscritaCTeGrupos, GTVeESimplificadoValidosPelosEsquemas)
{
    TCTe gtve;
    // The 64 is the GTV-e model code. The document type and the service set below must agree with
    // it for the matching layout.
    Basico(gtve, 64, 4.00);
    gtve.ide.tpCTe = TpcteTipoCTe::tcGTVe;
    gtve.ide.tpServ = TpcteTipoServico::tsGTV;
    gtve.ide.dhSaidaOrig = QDateTime(QDate(2024, 3, 10), QTime(15, 0), QTimeZone("America/Sao_Paulo"));
    gtve.ide.dhChegadaDest = QDateTime(QDate(2024, 3, 10), QTime(18, 0), QTimeZone("America/Sao_Paulo"));
    gtve.rem.CNPJCPF = QStringLiteral("11222333000181");
    gtve.rem.IE = QStringLiteral("ISENTO");
    gtve.rem.xNome = QStringLiteral("BANCO REMETENTE SA");
    Endereco(gtve.rem.enderReme, "AV PAULISTA", 3550308, "SAO PAULO", "SP", 1310100);
    gtve.dest.CNPJCPF = QStringLiteral("11222333000181");
    gtve.dest.IE = QStringLiteral("ISENTO");
    gtve.dest.xNome = QStringLiteral("BANCO DESTINO SA");
    Endereco(gtve.dest.enderDest, "AV RIO BRANCO", 3304557, "RIO DE JANEIRO", "RJ", 20040030);
    auto& esp = gtve.detGTV.infEspecie.New();
    esp.tpEspecie = TEspecie::teNumerario;
    esp.vEspecie = 100000;
    esp.tpNumerario = TtpNumerario::tnNacional;
    gtve.detGTV.qCarga = 10;
    gtve.detGTV.infVeiculo.New().placa = QStringLiteral("ABC1D23");
    const TGerado g = Gerar(gtve);
    EXPECT_TRUE(g.xml.startsWith(QStringLiteral("<GTVe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">")));
    // The GTV-e leaves out the tax group and the procEmi field that a normal document carries.
    EXPECT_FALSE(g.xml.contains(QStringLiteral("<imp>")));
    EXPECT_FALSE(g.xml.contains(QStringLiteral("<procEmi>")));
    EXPECT_EQ(ErrosSchema(Assinar(g.xml, QStringLiteral("GTVe")), QStringLiteral("GTVe_v4.00.xsd")), "");

    TCTe simp;
    MontarCTeRodo(simp);
    // Changing the type on a document built as a normal one switches the root and the layout. The
    // simplified form takes its data from det, infModal and total, filled in below, rather than
    // from infCTeNorm.
    simp.ide.tpCTe = TpcteTipoCTe::tcCTeSimp;
    simp.toma.toma = TpcteTomador::tmOutros;
    simp.toma.CNPJCPF = QStringLiteral("11222333000181");
    simp.toma.IE = QStringLiteral("ISENTO");
    simp.toma.xNome = QStringLiteral("TOMADOR SA");
    Endereco(simp.toma.enderToma, "AV PAULISTA", 3550308, "SAO PAULO", "SP", 1310100);
    simp.infCarga.vCarga = M("50000.00");
    simp.infCarga.proPred = QStringLiteral("ELETRONICOS");
    auto& q = simp.infCarga.infQ.New();
    q.cUnid = TUnidMed::uKG;
    q.tpMed = QStringLiteral("01"); // no simplificado o tipo da medida é um código
    q.qCarga = M("100");
    // Two items show that nItem counts from 1. Their values also add up to the totals given below:
    // 750.00 + 750.00 = 1500.00.
    for (int i = 0; i < 2; ++i) {
        auto& d = simp.det.New();
        d.cMunIni = 3550308;
        d.xMunIni = QStringLiteral("SAO PAULO");
        d.cMunFim = 3304557;
        d.xMunFim = QStringLiteral("RIO DE JANEIRO");
        d.vPrest = M("750.00");
        d.vRec = M("750.00");
        d.infNFe.New().chave = ChaveNFe();
    }
    simp.infModal.rodo.RNTRC = QStringLiteral("12345678");
    simp.total.vTPrest = M("1500.00");
    simp.total.vTRec = M("1500.00");
    const TGerado gs = Gerar(simp);
    EXPECT_TRUE(gs.xml.contains(QStringLiteral("<det nItem=\"1\">")));
    EXPECT_TRUE(gs.xml.contains(QStringLiteral("<det nItem=\"2\">")));
    EXPECT_TRUE(gs.xml.contains(QStringLiteral("<infNFe><chNFe>") + ChaveNFe()));
    // In the test environment the payer's name is replaced by the fixed notice, so "TOMADOR SA"
    // does not appear here although it was filled in.
    EXPECT_TRUE(gs.xml.contains(QStringLiteral("<xNome>CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome><enderToma>")));
    EXPECT_EQ(ErrosSchema(Assinar(gs.xml, QStringLiteral("CTeSimp")), QStringLiteral("cteSimp_v4.00.xsd")), "");
}

TEST(ConsSitCTe, PedidoExatoComAChaveComoDada)
{
    TConsSitCTe c;
    c.tpAmb = TDoxTipoAmbiente::taHomologacao;
    // The "CTe" prefix stays in the request, because this class writes the key as given. The
    // caller must pass the bare digits if that is what it wants sent.
    c.chCTe = QStringLiteral("CTe") + ChaveNFe();
    c.Versao = QStringLiteral("4.00");
    EXPECT_EQ(c.GerarXML(), QStringLiteral("<consSitCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                                           "<xServ>CONSULTAR</xServ><chCTe>CTe")
            + ChaveNFe() + QStringLiteral("</chCTe></consSitCTe>"));
    // The key is not checked for length or digits, but it is escaped, so a "<" cannot break the
    // XML.
    c.chCTe = QStringLiteral("1<2");
    EXPECT_TRUE(c.GerarXML().contains(QStringLiteral("<chCTe>1&lt;2</chCTe>")));
}

}  // namespace escrita_c_te_grupos_test
