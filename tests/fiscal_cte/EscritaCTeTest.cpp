// Escritor do XML do CT-e: documentos completos conferidos com arquivos de
// referência e com os esquemas oficiais, diferenças de versão e os alertas.
#include "tests/fiscal_cte/CTeApoioTeste.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace escrita_c_te_test {

using namespace ApoioCTe;

namespace {

// Keeps the results after the writer is gone; the tests in this file that need the key ask the
// writer for it directly.
struct TGerado {
    QString xml;
    QStringList alertas;
};

// The adjustment receives the test writer, which gives access to its options, and runs before
// generation. The document may be changed by the call, so tests can inspect the model afterwards.
TGerado Gerar(TCTe& cte, const std::function<void(TEscritorTeste&)>& ajuste = {})
{
    TEscritorTeste w(cte);
    if (ajuste) ajuste(w);
    w.GerarXml();
    return {w.Xml(), w.ListaDeAlertas};
}

QString Alertas(const QStringList& a)
{
    return a.join(QLatin1Char('\n'));
}

// O grupo do modal, com o namespace, para o esquema próprio do modal.
QString Modal(const QString& xml, const QString& grupo)
{
    return ExtrairElementoComNameSpace(xml, grupo, NAME_SPACE_CTE);
}

} // namespace

TEST(EscritaCTe, RodoviarioQuatroZeroZeroComoAReferenciaEValido)
{
    TCTe cte;
    MontarCTeRodo(cte);
    const TGerado g = Gerar(cte);
    EXPECT_TRUE(g.alertas.isEmpty()) << Alertas(g.alertas).toStdString();
    EXPECT_EQ(g.xml, Referencia(QStringLiteral("cte-rodo-400.xml"), g.xml));
    // 47 is the three letters of "CTe" plus the 44 digits of the access key. Generation writes
    // this Id back into the model.
    EXPECT_EQ(cte.infCTe.Id.size(), 47);
    // After the prefix come 35, the code of São Paulo, and 2403, the year and month of issue.
    EXPECT_TRUE(cte.infCTe.Id.startsWith(QStringLiteral("CTe352403")));
    EXPECT_EQ(cte.ide.cCT, 12345678);

    const QString assinado = Assinar(g.xml, QStringLiteral("CTe"));
    // Stops the test here, since validating an empty text would just hide the signing failure
    // behind schema errors.
    ASSERT_FALSE(assinado.isEmpty());
    EXPECT_EQ(ErrosSchema(assinado, QStringLiteral("cte_v4.00.xsd")), "");
    EXPECT_EQ(ErrosSchema(Modal(g.xml, QStringLiteral("rodo")), QStringLiteral("cteModalRodoviario_v4.00.xsd")), "");
}

TEST(EscritaCTe, GerarDuasVezesDaOMesmoTextoEOsMesmosAlertas)
{
    TCTe cte;
    MontarCTeRodo(cte);
    // The emptied name and the blank route entry are flaws for the writer to handle in both runs.
    // If GerarXml did not reset its text and alerts at the start, the second run would add to the
    // first and the comparisons would fail.
    cte.rem.xNome.clear();
    cte.ide.infPercurso.New();
    TEscritorTeste w(cte);
    w.GerarXml();
    const QString primeiro = w.Xml();
    const QStringList alertas = w.ListaDeAlertas;
    w.GerarXml();
    EXPECT_EQ(w.Xml(), primeiro);
    EXPECT_EQ(w.ListaDeAlertas, alertas);
}

TEST(EscritaCTe, CTeOSComoAReferenciaEValido)
{
    TCTe cte;
    MontarCTeOS(cte);
    const TGerado g = Gerar(cte);
    EXPECT_TRUE(g.alertas.isEmpty()) << Alertas(g.alertas).toStdString();
    EXPECT_EQ(g.xml, Referencia(QStringLiteral("cteos-400.xml"), g.xml));
    EXPECT_TRUE(g.xml.startsWith(QStringLiteral("<CTeOS xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">")));
    // INSS devido: tomador com CNPJ em transporte de pessoas
    EXPECT_TRUE(g.xml.contains(QStringLiteral("<infTribFed><vPIS>5.20</vPIS><vINSS>0.00</vINSS></infTribFed>")));

    const QString assinado = Assinar(g.xml, QStringLiteral("CTeOS"));
    // The CT-e OS is signed under its own root name and has its own schemas, both for the document
    // and for its road group.
    EXPECT_EQ(ErrosSchema(assinado, QStringLiteral("cteOS_v4.00.xsd")), "");
    EXPECT_EQ(ErrosSchema(Modal(g.xml, QStringLiteral("rodoOS")), QStringLiteral("cteModalRodoviarioOS_v4.00.xsd")), "");
}

TEST(EscritaCTe, VersoesAnterioresComoAReferencia)
{
    TCTe v300;
    MontarCTeRodo(v300, 3.00);
    const TGerado g3 = Gerar(v300);
    EXPECT_EQ(g3.xml, Referencia(QStringLiteral("cte-rodo-300.xml"), g3.xml));
    // The IBSCBS group must not appear in 3.00, even though the same helper builds the document.
    EXPECT_FALSE(g3.xml.contains(QStringLiteral("<IBSCBS>")));
    EXPECT_TRUE(g3.xml.contains(QStringLiteral("CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")));

    TCTe v200;
    MontarCTeRodo(v200, 2.00);
    // The reference is given with the "CTe" prefix and is expected back as bare digits, so the
    // writer removes it here.
    v200.ide.refCTE = QStringLiteral("CTe") + ChaveNFe();
    const TGerado g2 = Gerar(v200);
    EXPECT_EQ(g2.xml, Referencia(QStringLiteral("cte-rodo-200.xml"), g2.xml));
    EXPECT_TRUE(g2.xml.contains(QStringLiteral("<forPag>0</forPag>")));
    // In 2.00 the issue time has no offset from UTC, unlike the protocol time in 4.00, which ends
    // in -03:00.
    EXPECT_TRUE(g2.xml.contains(QStringLiteral("<dhEmi>2024-03-10T14:05:00</dhEmi>")));
    EXPECT_TRUE(g2.xml.contains(QStringLiteral("<toma03><toma>0</toma></toma03>")));
    EXPECT_TRUE(g2.xml.contains(QStringLiteral("<refCTE>") + ChaveNFe() + QStringLiteral("</refCTE>")));
}

TEST(EscritaCTe, ProcessadoVaiNoEnvelopeComProtCTeEValido)
{
    TCTe cte;
    MontarCTeRodo(cte);
    TEscritorTeste w(cte);
    w.GerarXml();
    const QString assinado = Assinar(w.Xml(), QStringLiteral("CTe"));
    ASSERT_FALSE(assinado.isEmpty());

    // o documento assinado e o protocolo montados pelo CT-e processado
    TProcCTe proc;
    // Takes the text signed before the protocol is filled in. The later generation writes a new
    // document, and that one does not contain this signature.
    proc.XML_CTe = assinado;
    proc.Versao = QStringLiteral("4.00");
    cte.procCTe.tpAmb = TDoxTipoAmbiente::taHomologacao;
    cte.procCTe.verAplic = QStringLiteral("SP-CTe-2024");
    // The key exists on the writer after the first GerarXml, so that call has to come before the
    // protocol is filled in.
    cte.procCTe.chCTe = w.ChaveCTe;
    cte.procCTe.dhRecbto = QDateTime(QDate(2024, 3, 10), QTime(14, 6, 0), QTimeZone("America/Sao_Paulo"));
    cte.procCTe.nProt = QStringLiteral("135240000012345");
    cte.procCTe.digVal = QStringLiteral("q2FX6S6qFfE8KdM1ZcvI6rS8dUQ=");
    cte.procCTe.cStat = 100;
    cte.procCTe.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
    // o escritor com protocolo: envelope cteProc e protCTe com o fuso do estado
    w.GerarXml();
    // The filled protocol alone changes the output: the same writer now wraps the document in
    // cteProc.
    const QString env = w.Xml();
    EXPECT_TRUE(env.startsWith(QStringLiteral("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe")));
    EXPECT_TRUE(env.contains(QStringLiteral("<dhRecbto>2024-03-10T14:06:00-03:00</dhRecbto>")));

    // Cuts the protocol out of the envelope: everything from its opening tag to the end, less the
    // closing cteProc tag. This relies on protCTe being the last element inside the envelope.
    proc.XML_Prot = env.mid(env.indexOf(QStringLiteral("<protCTe")));
    proc.XML_Prot.chop(QStringLiteral("</cteProc>").size());
    // Joins the signed document with the protocol. An ASSERT is used because the schema check
    // below would have nothing useful to read if this failed.
    ASSERT_TRUE(proc.GerarXML());
    EXPECT_EQ(ErrosSchema(proc.Gerador.ArquivoFormatoXML, QStringLiteral("procCTe_v4.00.xsd")), "");
}

TEST(EscritaCTe, GrupoAssinaturaConformeOModo)
{
    struct Caso {
        TModoAssinatura modo;
        bool digest, valor, certificado;
        bool escreve;
    };
    // Having just the digest counts as neither signed nor unsigned: maSeAssinada does not write
    // the group, and neither does maSeNaoAssinada. The first writes it when all three values are
    // present, the second when all are empty. maSempre and maNunca ignore the values.
    const Caso casos[] = {
        {TModoAssinatura::maSempre, false, false, false, true},
        {TModoAssinatura::maNunca, true, true, true, false},
        {TModoAssinatura::maSeAssinada, true, false, false, false},
        {TModoAssinatura::maSeAssinada, true, true, true, true},
        {TModoAssinatura::maSeNaoAssinada, true, false, false, false},
        {TModoAssinatura::maSeNaoAssinada, false, false, false, true},
    };
    for (const Caso& c : casos) {
        TCTe cte;
        MontarCTeRodo(cte);
        // The content does not matter to these cases, just whether the field is empty.
        cte.signature.DigestValue = c.digest ? QStringLiteral("ZA==") : QString();
        cte.signature.SignatureValue = c.valor ? QStringLiteral("ZA==") : QString();
        cte.signature.X509Certificate = c.certificado ? QStringLiteral("ZA==") : QString();
        const TGerado g = Gerar(cte, [&c](TEscritorTeste& w) { w.Opcoes().GerarTagAssinatura = c.modo; });
        EXPECT_EQ(g.xml.contains(QStringLiteral("<Signature")), c.escreve) << int(c.modo);
        if (c.escreve) {
            // The reference must point to the Id of this document, which is read from the model
            // after generation has set it.
            EXPECT_TRUE(g.xml.contains(QStringLiteral("URI=\"#") + cte.infCTe.Id + QLatin1Char('"')));
        }
    }
}

TEST(EscritaCTe, SimplificadoSemVersaoNaRaizEQRCodeEmCDATA)
{
    TCTe cte;
    MontarCTeRodo(cte);
    cte.ide.tpCTe = TpcteTipoCTe::tcCTeSimp;
    cte.infCTeSupl.qrCodCTe = QStringLiteral("https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode?chCTe=1&tpAmb=2");
    const TGerado g = Gerar(cte);
    // The simplified root has the namespace but no versao attribute in this case, so the tag
    // closes right after the namespace.
    EXPECT_TRUE(g.xml.startsWith(QStringLiteral("<CTeSimp xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte")));
    // The CDATA section lets the address keep its "&" unescaped.
    EXPECT_TRUE(g.xml.contains(QStringLiteral("<infCTeSupl><qrCodCTe><![CDATA[https://nfe.fazenda.sp.gov.br/")));

    // 40 caracteres passam (52 com as marcas), 30 não (42)
    cte.infCTeSupl.qrCodCTe = QString(40, QLatin1Char('a'));
    // The markers add 12 characters, 9 to open and 3 to close, and they count towards the length.
    // The two cases place the minimum above 42 and no higher than 52.
    EXPECT_FALSE(Alertas(Gerar(cte).alertas).contains(QStringLiteral("qrCodCTe")));
    cte.infCTeSupl.qrCodCTe = QString(30, QLatin1Char('a'));
    EXPECT_TRUE(Alertas(Gerar(cte).alertas).contains(QStringLiteral("ZX02/qrCodCTe")));
}

TEST(EscritaCTe, ValoresRuinsViramAlertas)
{
    // Each case spoils one thing in a fresh document, so an alert can be traced to its cause. An
    // empty expected alert means that the change must raise none.
    struct Caso {
        const char* nome;
        std::function<void(TCTe&)> estraga;
        const char* alerta;
    };
    const Caso casos[] = {
        {"UF do emitente", [](TCTe& c) { c.ide.cUF = 99; }, "ID:#005/cUF(Código IBGE da UF) - Conteúdo inválido"},
        {"município de início", [](TCTe& c) { c.ide.cMunIni = 1234567; }, "ID:#028/cMunIni"},
        {"UF de fim", [](TCTe& c) { c.ide.UFFim = QStringLiteral("XX"); }, "ID:#033/UFFim(Sigla da UF) - Conteúdo inválido"},
        {"natureza vazia", [](TCTe& c) { c.ide.natOp.clear(); }, "ID:#008/natOp(Descrição da Natureza da Operação) - Nenhum valor informado"},
        {"chave da NF-e", [](TCTe& c) { c.infCTeNorm.infDoc.infNFe.Items(0).chave = QString(44, QLatin1Char('1')); },
            "ID:#298/chave(Chave de acesso das NF-e referenciadas) - Conteúdo inválido"},
        {"percurso acima de 10", [](TCTe& c) { for (int i = 0; i < 11; ++i) c.ide.infPercurso.New().UFPer = QStringLiteral("MG"); },
            ""},
        {"componente longo", [](TCTe& c) { c.vPrest.Comp.Items(0).xNome = QString(16, QLatin1Char('X')); },
            "ID:#212/xNome(Nome do Componente) - Tamanho maior que o máximo permitido"},
        {"CNPJ do remetente", [](TCTe& c) { c.rem.CNPJCPF = QStringLiteral("11222333000100"); }, "ID:#039/CNPJ(CNPJ) - Conteúdo inválido"},
        {"estorno de IBS acima do tamanho", [](TCTe& c) { c.imp.IBSCBS.gEstornoCred.vIBSEstCred = 123456.78; },
            "ID:#1/vIBSEstCred(Valor do IBS a ser estornado) - Tamanho maior que o máximo permitido"},
    };
    for (const Caso& c : casos) {
        TCTe cte;
        MontarCTeRodo(cte);
        c.estraga(cte);
        const TGerado g = Gerar(cte);
        // A bad value does not interrupt the writer: the document is still complete down to its
        // closing tag.
        EXPECT_TRUE(g.xml.endsWith(QStringLiteral("</CTe>"))) << c.nome;
        if (*c.alerta) {
            EXPECT_TRUE(Alertas(g.alertas).contains(QString::fromUtf8(c.alerta)))
                << c.nome << ":\n" << Alertas(g.alertas).toStdString();
        } else {
            EXPECT_TRUE(g.alertas.isEmpty()) << c.nome << ":\n" << Alertas(g.alertas).toStdString();
        }
    }
    // a lista acima do máximo grava todos os itens e um alerta (CT-e OS)
    TCTe os;
    MontarCTeOS(os);
    // The base CT-e OS already has one route entry, so ten more make 11, one above the limit. The
    // normal CT-e in the table above receives 11 entries as well and raises no alert.
    for (int i = 0; i < 10; ++i) os.ide.infPercurso.New().UFPer = QStringLiteral("RJ");
    const TGerado g = Gerar(os);
    EXPECT_EQ(g.xml.count(QStringLiteral("<infPercurso>")), 11);
    EXPECT_TRUE(Alertas(g.alertas).contains(
        QStringLiteral("ID:#023/infPercurso() - Número de ocorrências maior que o máximo permitido - Máximo 10")));
}

TEST(EscritaCTe, RegrasDasPartesEDoImposto)
{
    // parte no exterior: CNPJ de zeros e município do exterior; país 0 vira 1058 no modelo
    TCTe cte;
    MontarCTeRodo(cte);
    // A country other than 1058 makes the recipient a foreign party. The tax number, the city and
    // the state are replaced on output, while the postal code is kept.
    cte.dest.enderDest.cPais = 1600;
    cte.dest.enderDest.xPais = QStringLiteral("CHINA");
    cte.rem.enderReme.cPais = 0;
    const TGerado g = Gerar(cte);
    EXPECT_TRUE(g.xml.contains(QStringLiteral("<dest><CNPJ>00000000000000</CNPJ>")));
    EXPECT_TRUE(g.xml.contains(QStringLiteral("<cMun>9999999</cMun><xMun>EXTERIOR</xMun><CEP>20040030</CEP><UF>EX</UF>")));
    // Checked on the model and not on the XML: generation itself replaces the missing country
    // code, so the caller's document is changed.
    EXPECT_EQ(cte.rem.enderReme.cPais, 1058);

    // situações do ICMS: 41 no grupo ICMS45; 45 e 10 deixam o ICMS vazio
    struct Caso {
        TCSTIcms situ;
        const char* trecho;
    };
    for (const Caso& c : {Caso{TCSTIcms::cst41, "<ICMS><ICMS45><CST>41</CST></ICMS45></ICMS>"},
             Caso{TCSTIcms::cst45, "<ICMS></ICMS>"}, Caso{TCSTIcms::cst10, "<ICMS></ICMS>"}}) {
        TCTe x;
        MontarCTeRodo(x);
        // The general situation and the code inside the ICMS45 group are set to the same value, so
        // the three cases differ just in that code.
        x.imp.ICMS.SituTrib = c.situ;
        x.imp.ICMS.ICMS45.CST = c.situ;
        const QString xml = Gerar(x).xml;
        EXPECT_TRUE(xml.contains(QLatin1String(c.trecho))) << xml.mid(xml.indexOf(QStringLiteral("<imp>")), 80).toStdString();
    }
    // IBSCBS sem cClassTrib: nem o grupo nem vTotDFe
    TCTe semClass;
    MontarCTeRodo(semClass);
    // Emptying this one field is enough to drop both the group and the document total, whatever
    // other amounts the group holds.
    semClass.imp.IBSCBS.cClassTrib.clear();
    const QString s = Gerar(semClass).xml;
    EXPECT_FALSE(s.contains(QStringLiteral("IBSCBS")));
    EXPECT_FALSE(s.contains(QStringLiteral("vTotDFe")));
    // ICMSUFFim zerado para tomador não contribuinte em outra UF
    TCTe uffim;
    MontarCTeRodo(uffim);
    // The zeroed group needs two conditions: a payer who is not a taxpayer, set here, and an end
    // state different from the starting one, which the base document already has.
    uffim.ide.indIEToma = TindIEDest::inNaoContribuinte;
    EXPECT_TRUE(Gerar(uffim).xml.contains(QStringLiteral("<ICMSUFFim><vBCUFFim>0.00</vBCUFFim>")));
    // Changing just the end state makes the trip stay within São Paulo, and the group disappears
    // although the payer is the same.
    uffim.ide.UFFim = QStringLiteral("SP");
    EXPECT_FALSE(Gerar(uffim).xml.contains(QStringLiteral("ICMSUFFim")));
}

}  // namespace escrita_c_te_test
