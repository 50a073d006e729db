// Escritor do XML da NF-e/NFC-e: documento completo conferido byte a byte,
// assinado e validado pelos esquemas oficiais, chave e código numérico,
// raiz nfeProc, QR-Code, assinatura, regras de versão e alertas.
#include "fiscal/engine/DoxDFeSSL.h"
#include "tests/fiscal_nfe/NFeXmlApoioTeste.h"
#include "tests/support/CertificadosTeste.h"

#include <QRegularExpression>

#include <QTimeZone>
#include <gtest/gtest.h>

namespace n_fe_escrita_test {

using namespace ApoioNFeXml;

namespace {

// Goes into the writer together with IdCSRT. hashCSRT is derived from this text plus the access
// key, so two writers whose output is compared or signed must get the same value.
const QString kCSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");

// Primeiro trecho <tag ...>...</tag> do texto ("" quando não há).
QString Trecho(const QString& xml, const QString& tag)
{
    // The class after the name accepts a space or a closing bracket, so "pag" does not match a
    // longer name that starts with pag. The lazy quantifier stops at the first closing tag, and
    // the dot does not cross a line break by default, so the element has to sit on one line. The
    // tag enters the pattern unescaped and must be a plain element name.
    const QRegularExpression re(QStringLiteral("<%1[ >].*?</%1>").arg(tag));
    // A failed match gives a null QString here, which compares equal to an empty one. Callers that
    // only check for the absence of something must first make sure that the result is not empty.
    return re.match(xml).captured(0);
}

// Counts opening tags by their text, once in the form without attributes and once in the form with
// them. For "det" it counts an item that carries nItem but not detPag, because the character after
// the name must be a bracket or a space. An element written in the self-closing form is not
// counted.
int Contar(const QString& xml, const QString& tag)
{
    // The counts are added before the cast, because QString::count does not return int in all Qt
    // major versions.
    return int(xml.count(QStringLiteral("<") + tag + QStringLiteral(">"))
               + xml.count(QStringLiteral("<") + tag + QStringLiteral(" ")));
}

// Base of the writer tests. A test changes the model, calls Gerar and then compares both the
// returned XML and the alerts left in the fixture. GoogleTest creates a new fixture object for
// each test, so nothing passes from one test to the next.
class NFeEscritaTest : public ::testing::Test {
protected:
    // Gera com alertas no formato "ID|TAG|MSG".
    QString Gerar(TNFe& nfe, TEscritorTeste* escritor = nullptr)
    {
        // The local writer serves calls that need nothing but the XML. A caller passes its own
        // writer when it has to read ChaveAcesso afterwards or keep options and CSRT data through
        // several generations.
        TEscritorTeste local(nfe);
        TEscritorTeste& w = escritor ? *escritor : local;
        // Set on each call, also for a writer passed in, because the tests compare alerts as whole
        // strings such as "C03|xNome|Nenhum valor informado". The other options of the writer stay
        // as the caller left them.
        w.Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%MSG%");
        w.GerarXml();
        // Overwrites the alerts of the previous call, so a test has to check them before it
        // generates again.
        alertas = w.ListaDeAlertas;
        return w.Xml();
    }

    // Holds the alerts of the latest Gerar only, in the order in which the writer recorded them.
    QStringList alertas;
};

// Adds a signing component loaded with the test certificate, for the tests that need a real
// signature and not just the text of the signature group.
class NFeAssinadaTest : public NFeEscritaTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to sign
        // with a component that was not prepared. The certificate helper's own error text is
        // printed as the reason.
        ASSERT_TRUE(PreparaAssinaturaTeste(ssl)) << TCertificadosTeste::Instancia().Erro().toStdString();
    }

    // The first name is the document element and the second the element that the signature covers.
    // Whatever lies outside infNFe can therefore change later without breaking the digest.
    QString Assinar(const QString& xml) { return ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe")); }

    // Checks the signature over infNFe, the same element that Assinar signs. On failure the reason
    // comes back in msg, which the tests print.
    bool Confere(const QString& xml, QString& msg)
    {
        return ssl.SSLXmlSignClass()->ValidarAssinatura(xml, msg, QStringLiteral("infNFe"));
    }

    TDFeSSL ssl;
};

} // namespace

// Checks the full NF-e against the stored reference text, and then what the writer puts back into
// the model. A change in the order, the formatting or the escaping of one tag is enough to make it
// fail.
TEST_F(NFeEscritaTest, NFeCompletaSaiExatamenteComoAReferencia)
{
    TNFe nfe;
    MontarNFe(nfe);
    TEscritorTeste w(nfe);
    // Both values must be in the writer before it generates, since hashCSRT is part of the text
    // that is compared with the reference.
    w.IdCSRT = 1;
    w.CSRT = kCSRT;
    const QString xml = Gerar(nfe, &w);
    // A complete document must raise no alert at all. When it does, the joined list is printed,
    // which usually explains a difference in the comparison that follows.
    EXPECT_TRUE(alertas.isEmpty()) << alertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(xml, Referencia(QStringLiteral("nfe55.xml"), xml));

    // O escritor devolve ao modelo a chave, o código e o dígito.
    EXPECT_EQ(w.ChaveAcesso, QStringLiteral("35250312345678000195550010000012341123456789").left(43)
                                 + w.ChaveAcesso.right(1));
    // The key compared above reads 35, 2503, 12345678000195, 55, 001, 000001234, 1, 12345678 and
    // the check digit, 44 digits in all. That comparison takes the last digit from the key itself,
    // so it proves only the first 43; the digit is covered by ChaveAcessoValida below.
    EXPECT_EQ(nfe.infNFe.ID, QStringLiteral("NFe") + w.ChaveAcesso);
    EXPECT_EQ(nfe.Ide.cNF, 12345678);
    EXPECT_EQ(nfe.Ide.cDV, ExtrairDigitoChave(w.ChaveAcesso));
    EXPECT_TRUE(ChaveAcessoValida(w.ChaveAcesso));
    // hashCSRT: SHA-1 do CSRT seguido da chave, em Base64; o CSRT nunca sai.
    EXPECT_TRUE(xml.contains(QStringLiteral("<hashCSRT>") + CalcularHashCSRT(kCSRT, w.ChaveAcesso) + "</hashCSRT>"));
    // Complements the hash check above: the secret may take part in the hash but must not appear
    // anywhere in the document.
    EXPECT_FALSE(xml.contains(kCSRT));
}

// An NFC-e needs two passes. The QR-Code contains the access key, and the key exists only after a
// first generation, so the text compared with the reference is that of the second pass.
TEST_F(NFeEscritaTest, NFCeCompletaSaiExatamenteComoAReferencia)
{
    TNFe nfe;
    MontarNFCe(nfe);
    TEscritorTeste w(nfe);
    // The XML of this pass is dropped; it runs to fill w.ChaveAcesso. The second pass yields the
    // same key because the numeric code stays in the model, as the test CodigoNumericoDaChave
    // checks.
    Gerar(nfe, &w);
    nfe.infNFeSupl.qrCode = QrCode(w.ChaveAcesso);
    nfe.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    const QString xml = Gerar(nfe, &w);
    EXPECT_TRUE(alertas.isEmpty()) << alertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(xml, Referencia(QStringLiteral("nfce65.xml"), xml));
    // Homologação: o primeiro item leva o texto de homologação, os outros não.
    EXPECT_EQ(nfe.Det.Items(0).Prod.xProd,
              QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    // Read from the model and not from the XML. The second item must keep its own description, so
    // replacing the text in all items would fail here.
    EXPECT_EQ(nfe.Det.Items(1).Prod.xProd, QStringLiteral("LEITE INTEGRAL 1L"));
    EXPECT_EQ(nfe.Det.Items(0).Prod.cEAN, QStringLiteral("SEM GTIN"));
}

// Takes both models through the whole cycle: generate, sign, validate, read back, write again and
// wrap with the protocol. The signature is made once, and the later texts have to carry it and
// still verify, which proves that infNFe is reproduced without a change in content.
TEST_F(NFeAssinadaTest, NFeENFCeAssinadasValidamNoEsquemaEReescritasMantemAAssinatura)
{
    for (const bool nfce : {false, true}) {
        SCOPED_TRACE(nfce ? "NFC-e" : "NF-e");
        TNFe nfe;
        nfce ? MontarNFCe(nfe) : MontarNFe(nfe);
        TEscritorTeste w(nfe);
        w.IdCSRT = 1;
        w.CSRT = kCSRT;
        // Only the key of this pass is used. For the NFC-e it feeds the QR-Code filled in below;
        // for the NF-e the pass changes nothing in the test's result.
        Gerar(nfe, &w);
        if (nfce) {
            nfe.infNFeSupl.qrCode = QrCode(w.ChaveAcesso);
            nfe.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
        }
        // The text is generated anew so that the signed document already has its final infNFeSupl.
        // From here on the content of infNFe must not change, or the digest no longer matches.
        const QString assinado = Assinar(Gerar(nfe, &w));
        ASSERT_FALSE(assinado.isEmpty());
        // ErrosSchema returns the validation errors as text, so a valid document is one that gives
        // an empty string.
        EXPECT_EQ(ApoioNFe::ErrosSchema(assinado, QStringLiteral("nfe_v4.00.xsd")), QString());

        // Lido de volta, o documento assinado é reescrito com a mesma assinatura.
        TNFe lida;
        TLeitorTeste r(&lida);
        r.Arquivo = assinado;
        ASSERT_TRUE(r.LerXml());
        // If the reader dropped the signature, the second writer would have nothing to repeat.
        // This check separates a reading failure from a writing failure in the steps below.
        EXPECT_FALSE(lida.signature.SignatureValue.isEmpty());
        TEscritorTeste w2(lida);
        // The CSRT itself is never written to the XML, so the model that was read cannot supply
        // it. The second writer gets the same pair as the first, which lets it arrive at the same
        // hashCSRT inside the signed element.
        w2.IdCSRT = 1;
        w2.CSRT = kCSRT;
        const QString reescrito = Gerar(lida, &w2);
        // The reference must still point to the ID of the original document, with the leading hash
        // sign that makes it a link inside the same XML.
        EXPECT_EQ(lida.signature.URI, QStringLiteral("#") + nfe.infNFe.ID);
        QString msg;
        // Stronger than comparing signature fields: the digest is computed over the rewritten
        // infNFe, so a lost tag or a number written with other decimals would fail here.
        EXPECT_TRUE(Confere(reescrito, msg)) << msg.toStdString();
        EXPECT_EQ(ApoioNFe::ErrosSchema(reescrito, QStringLiteral("nfe_v4.00.xsd")), QString());

        // Com protocolo: nfeProc com NFe e protNFe, válido no esquema do processado.
        TProcDFe proc;
        // Environment and key are copied from the document itself, so that protocol and note
        // agree. The remaining protocol values are fixed samples in the format that the schema
        // asks for.
        proc.tpAmb = nfe.Ide.tpAmb;
        proc.verAplic = QStringLiteral("SP_NFE_PL009_V4");
        proc.chDFe = w.ChaveAcesso;
        // The date is that of the emission and the time is fixed. In the São Paulo zone 14:06:01
        // must come out as T14:06:01-03:00, which the check further down looks for.
        proc.dhRecbto = QDateTime(nfe.Ide.dEmi.date(), QTime(14, 6, 1), QTimeZone("America/Sao_Paulo"));
        proc.nProt = QStringLiteral("135250000012345");
        proc.digVal = QStringLiteral("mcNSGjuiDXsWeNwnUOuuX3p2sZI=");
        proc.cStat = 100;
        proc.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
        // The writer receives the address of a local object, so proc has to live until the next
        // Gerar has finished. Setting it is what changes the root from NFe to nfeProc.
        w2.procNFe = &proc;
        const QString processado = Gerar(lida, &w2);
        EXPECT_TRUE(processado.startsWith(QStringLiteral(
            "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe xmlns=")));
        EXPECT_TRUE(processado.contains(QStringLiteral("<dhRecbto>") + nfe.Ide.dEmi.date().toString(Qt::ISODate)
                                        + QStringLiteral("T14:06:01-03:00</dhRecbto>")));
        EXPECT_EQ(ApoioNFe::ErrosSchema(processado, QStringLiteral("procNFe_v4.00.xsd")), QString());
        // The enclosing nfeProc and the protocol lie outside infNFe, so the signature made before
        // they existed must still verify.
        EXPECT_TRUE(Confere(processado, msg)) << msg.toStdString();
    }
}

// Covers the numeric code given by the caller and the one drawn by the writer. In both situations
// the code in the XML, the code in the key and the code of a second generation have to agree.
TEST_F(NFeEscritaTest, CodigoNumericoDaChave)
{
    struct Caso {
        int cNF;
        bool sorteado;
        QString codigo;  // esperado no XML quando não é sorteado
    };
    // The values 0 and -1 ask for a drawn code, while -2 asks for a code of eight zeros. A
    // positive value is used as it is, so 12345678 appears unchanged.
    const Caso casos[] = {
        {0, true, {}},
        {-1, true, {}},
        {-2, false, QStringLiteral("00000000")},
        {12345678, false, QStringLiteral("12345678")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cNF);
        TNFe nfe;
        MontarNFCe(nfe);
        nfe.Ide.cNF = c.cNF;
        TEscritorTeste w(nfe);
        const QString xml1 = Gerar(nfe, &w);
        // The opening cNF tag takes five characters, so the eight digits start at position 5. They
        // are cut as text because leading zeros are part of the code.
        const QString codigo = Trecho(xml1, QStringLiteral("cNF")).mid(5, 8);
        EXPECT_EQ(codigo.size(), 8);
        // In the key the code starts at position 35, after 2 digits of state, 4 of year and month,
        // 14 of CNPJ, 2 of model, 3 of series, 9 of number and 1 of emission type.
        EXPECT_EQ(w.ChaveAcesso.mid(35, 8), codigo);
        if (c.sorteado) {
            // A drawn value cannot be compared with a constant, so the test applies the acceptance
            // rule instead, which also takes the note number into account.
            EXPECT_TRUE(CodigoNumericoPermitido(codigo.toInt(), nfe.Ide.nNF, 8)) << codigo.toStdString();
            // The drawn code must be stored back in the model. Without that the next generation
            // would draw again and the document would get another key.
            EXPECT_EQ(nfe.Ide.cNF, codigo.toInt());
        } else {
            EXPECT_EQ(codigo, c.codigo);
        }
        // A geração seguinte usa o mesmo código: a chave não muda.
        const QString chave = w.ChaveAcesso;
        const QString xml2 = Gerar(nfe, &w);
        EXPECT_EQ(w.ChaveAcesso, chave);
        // The whole text is compared, not just the key, so a second generation must not change any
        // other field either.
        EXPECT_EQ(xml2, xml1);
    }
}

// When the avulsa group carries a CNPJ, that number replaces the issuer's in the key. The model
// built here would otherwise give 12345678000195 in the same fourteen positions.
TEST_F(NFeEscritaTest, ChaveDaAvulsaUsaOCNPJDoOrgao)
{
    TNFe nfe;
    MontarNFe(nfe);
    nfe.Avulsa.CNPJ = QStringLiteral("46377222000129");
    nfe.Avulsa.xOrgao = QStringLiteral("SEFAZ SP");
    nfe.Avulsa.matr = QStringLiteral("123");
    nfe.Avulsa.xAgente = QStringLiteral("AGENTE");
    nfe.Avulsa.UF = QStringLiteral("SP");
    nfe.Avulsa.repEmi = QStringLiteral("REP 1");
    TEscritorTeste w(nfe);
    const QString xml = Gerar(nfe, &w);
    // Position 6 follows the 2 state digits and the 4 digits of year and month.
    EXPECT_EQ(w.ChaveAcesso.mid(6, 14), QStringLiteral("46377222000129"));
    EXPECT_EQ(Trecho(xml, QStringLiteral("avulsa")),
              QStringLiteral("<avulsa><CNPJ>46377222000129</CNPJ><xOrgao>SEFAZ SP</xOrgao><matr>123</matr>"
                             "<xAgente>AGENTE</xAgente><UF>SP</UF><repEmi>REP 1</repEmi></avulsa>"));
}

// Works on one NFC-e and changes the supplement and the signature step by step. The blocks build
// on each other: version and QR-Code set in one remain in force for the next.
TEST_F(NFeEscritaTest, QrCodeEAssinaturaNoFimDoDocumento)
{
    TNFe nfe;
    MontarNFCe(nfe);
    // Sem "?p=" o QR-Code vai em CDATA; com ele, como texto escapado.
    nfe.infNFeSupl.qrCode = QStringLiteral("https://exemplo.gov.br/qrcode?chNFe=1&nVersao=100&tpAmb=2&x=<a>");
    nfe.infNFeSupl.urlChave = QStringLiteral("https://exemplo.gov.br/consulta");
    QString xml = Gerar(nfe);
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<infNFeSupl><qrCode><![CDATA[https://exemplo.gov.br/qrcode?chNFe=1&nVersao=100&tpAmb=2&x=<a>]]></qrCode>"
        "<urlChave>https://exemplo.gov.br/consulta</urlChave></infNFeSupl></NFe>")));
    // With "?p=" in the address the value is written as plain text, so the ampersand and both
    // angle brackets must be escaped. In the first form CDATA let them through unchanged.
    nfe.infNFeSupl.qrCode = QStringLiteral("https://exemplo.gov.br/qrcode?p=123|2|2|1|ABC&x=<b>");
    xml = Gerar(nfe);
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<qrCode>https://exemplo.gov.br/qrcode?p=123|2|2|1|ABC&amp;x=&lt;b&gt;</qrCode>")));
    // Um "]]>" no texto não fecha a seção antes da hora.
    nfe.infNFeSupl.qrCode = QStringLiteral("https://exemplo.gov.br/qrcode?x=]]><inj/>");
    // The text tries to end the CDATA section early and add an element of its own. The two checks
    // look for that element in the form with and without the slash, and neither may appear as
    // markup.
    xml = Gerar(nfe);
    EXPECT_FALSE(xml.contains(QStringLiteral("<inj/>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<inj>")));

    // Sem QR-Code não há infNFeSupl; da 3.10 não há urlChave.
    nfe.infNFeSupl.qrCode.clear();
    // The address for consultation is still filled at this point, so it is the empty QR-Code alone
    // that removes the group.
    EXPECT_FALSE(Gerar(nfe).contains(QStringLiteral("infNFeSupl")));
    nfe.infNFeSupl.qrCode = QStringLiteral("https://exemplo.gov.br/qrcode?p=123|2|2|1|ABCDEF0123456789ABCDEF0123");
    nfe.infNFe.Versao = 3.10;
    xml = Gerar(nfe);
    // The closing of the group directly after the QR-Code shows that urlChave is left out in 3.10
    // although the model has it.
    EXPECT_TRUE(xml.contains(QStringLiteral("</qrCode></infNFeSupl>")));

    // Assinatura: maSeAssinada só com os três valores; maSempre sempre.
    nfe.infNFe.Versao = 4.00;
    nfe.signature.DigestValue = QStringLiteral("DIG");
    nfe.signature.SignatureValue = QStringLiteral("SIG");
    // Digest and signature value are filled but the certificate is missing, so the default mode
    // writes no signature. Adding the certificate in the next line is the only change before the
    // group appears.
    EXPECT_FALSE(Gerar(nfe).contains(QStringLiteral("<Signature")));
    nfe.signature.X509Certificate = QStringLiteral("CERT");
    xml = Gerar(nfe);
    EXPECT_TRUE(xml.contains(QStringLiteral("</infNFeSupl><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")));
    // The test leaves signature.URI alone; the reference written follows the ID of the document.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Reference URI=\"#") + nfe.infNFe.ID + QStringLiteral("\">")));
    EXPECT_TRUE(xml.endsWith(QStringLiteral("<X509Certificate>CERT</X509Certificate></X509Data></KeyInfo>"
                                            "</Signature></NFe>")));
    TNFe vazia;
    MontarNFCe(vazia);
    TEscritorTeste w(vazia);
    // The writer is passed to Gerar so that this option is in effect; Gerar itself changes nothing
    // but the alert format. In this mode the group is written with empty values.
    w.Opcoes().ModoAssinatura = TModoAssinatura::maSempre;
    EXPECT_TRUE(Gerar(vazia, &w).contains(QStringLiteral("<SignatureValue></SignatureValue>")));
    w.Opcoes().ModoAssinatura = TModoAssinatura::maNunca;
    // All three signature values are present now, so the missing group can only come from the mode
    // maNunca.
    vazia.signature = nfe.signature;
    EXPECT_FALSE(Gerar(vazia, &w).contains(QStringLiteral("<Signature")));
}

// The same model is generated under two versions or with one field changed, to show which groups
// come and go. Building a new document for each part keeps earlier changes from mixing in.
TEST_F(NFeEscritaTest, GruposQueDependemDoModeloEDaVersao)
{
    // NFC-e sem identificação do consumidor: sem dest. NF-e: sempre.
    TNFe nfce;
    MontarNFCe(nfce);
    nfce.Dest.CNPJCPF.clear();
    QString xml = Gerar(nfce);
    EXPECT_EQ(Contar(xml, QStringLiteral("dest")), 0);
    // The document number is still empty here. The state EX is enough for the recipient group to
    // be written again.
    nfce.Dest.EnderDest.UF = QStringLiteral("EX");
    EXPECT_EQ(Contar(Gerar(nfce), QStringLiteral("dest")), 1);

    // 4.00: um pag com detPag e vTroco.
    TNFe nfe;
    MontarNFe(nfe);
    xml = Gerar(nfe);
    // One pag holds both payments and the change. The card data belong to the second payment and
    // stay inside its detPag.
    EXPECT_EQ(Trecho(xml, QStringLiteral("pag")),
              QStringLiteral("<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>20.00</vPag></detPag>"
                             "<detPag><indPag>1</indPag><tPag>03</tPag><vPag>50.00</vPag><card><tpIntegra>2"
                             "</tpIntegra><CNPJ>11222333000181</CNPJ><tBand>02</tBand><cAut>AUT123</cAut></card>"
                             "</detPag><vTroco>10.00</vTroco></pag>"));

    // 3.10: NF-e sem pagamentos; NFC-e com um pag por pagamento, sem indPag e
    // sem vTroco; indPag volta a ide.
    nfe.infNFe.Versao = 3.10;
    xml = Gerar(nfe);
    // Contar looks for the exact name, so a count of zero says nothing about detPag; here it
    // states that no pag group is left.
    EXPECT_EQ(Contar(xml, QStringLiteral("pag")), 0);
    EXPECT_TRUE(xml.contains(QStringLiteral("<natOp>VENDA DE MERCADORIA</natOp><indPag>0</indPag><mod>55</mod>")));
    TNFe nfce310;
    MontarNFCe(nfce310);
    nfce310.infNFe.Versao = 3.10;
    xml = Gerar(nfce310);
    // Two payments give two pag groups in 3.10, where 4.00 has a single group with two detPag.
    EXPECT_EQ(Contar(xml, QStringLiteral("pag")), 2);
    EXPECT_TRUE(xml.contains(QStringLiteral("</transp><pag><tPag>01</tPag><vPag>10.00</vPag></pag><pag><tPag>17</tPag>"
                                            "<vPag>10.00</vPag><card><tpIntegra>1</tpIntegra></card></pag>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("detPag")));
    EXPECT_FALSE(xml.contains(QStringLiteral("vTroco")));
}

// For each list the model gets one entry more than the maximum. The writer must still write them
// all and report the excess once, not once per surplus entry.
TEST_F(NFeEscritaTest, ListasAcimaDoLimiteSaoEscritasInteirasComUmAlerta)
{
    // Common start of the expected messages. Each row appends its own limit, for example "10" for
    // autXML.
    const QString msg = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");
    struct Caso {
        const char* tag;      // elemento contado no XML
        // Total number of entries the model must end up with, those from MontarNFe included. It is
        // the limit plus one, as in 11 against 10 or 991 against 990.
        int quantidade;
        // The tag named in the alert can differ from the element counted: the row for det expects
        // nItem, and the row for detPag expects pag.
        QString alerta;
        // Called with i from 0 to quantidade - 1. Where MontarNFe already supplies entries, the
        // function does nothing for those first values of i, so that the total comes out right.
        // For autXML one entry exists and ten are added.
        std::function<void(TNFe&, int)> acrescentar;  // acrescenta o item i
    };
    const Caso casos[] = {
        {"autXML", 11, QStringLiteral("G50|autXML|") + msg + "10",
         [](TNFe& n, int i) { if (i > 0) n.autXML.New().CNPJCPF = QStringLiteral("99999999000191"); }},
        {"NFref", 1000, QStringLiteral("B12a|NFref|") + msg + "999",
         [](TNFe& n, int i) { if (i > 0) n.Ide.NFref.New().refNFe = ApoioNFe::Chave(55); }},
        {"NVE", 9, QStringLiteral("I05a|NVE|") + msg + "8",
         [](TNFe& n, int i) { if (i > 0) n.Det.Items(2).Prod.NVE.New().NVE = QStringLiteral("CD5678"); }},
        {"det", 991, QStringLiteral("H02|nItem|") + msg + "990",
         [](TNFe& n, int i) { if (i > 2) Item(n, "009", "ITEM", "22021000", "1", 1, "1"); }},
        {"reboque", 6, QStringLiteral("X22|reboque|") + msg + "5",
         [](TNFe& n, int) {
             // The base document has no trailers, so all six calls add one and the index is not
             // needed.
             TReboqueCollectionItem& r = n.Transp.Reboque.New();
             r.placa = QStringLiteral("XYZ9A87");
             r.UF = QStringLiteral("PR");
         }},
        {"dup", 121, QStringLiteral("Y07|dup|") + msg + "120",
         [](TNFe& n, int i) {
             // Two instalments come with the base document, so the calls for 0 and 1 add nothing.
             // A change in MontarNFe means adjusting this limit as well.
             if (i < 2) return;
             TDupCollectionItem& d = n.Cobr.Dup.New();
             // The number continues the existing sequence with three digits: i = 2 gives 003 and i
             // = 120 gives 121. The due date grows by one day per entry, so it stays in ascending
             // order.
             d.nDup = QString::number(i + 1).rightJustified(3, QLatin1Char('0'));
             d.dVenc = QDate(2025, 4, 10).addDays(i);
             d.vDup = M("1");
         }},
        {"detPag", 101, QStringLiteral("YA01|pag|") + msg + "100",
         [](TNFe& n, int i) {
             if (i < 2) return;
             TpagCollectionItem& p = n.pag.New();
             p.tPag = TtPag::tPag01;
             p.vPag = M("1");
         }},
        {"obsCont", 11, QStringLiteral("Z04|obsCont|") + msg + "10",
         [](TNFe& n, int i) {
             // Only the first call is skipped, because the base document brings one obsCont.
             if (i == 0) return;
             TobsContCollectionItem& o = n.InfAdic.obsCont.New();
             o.xCampo = QStringLiteral("Campo%1").arg(i);
             o.xTexto = QStringLiteral("Texto");
         }},
        {"obsFisco", 11, QStringLiteral("Z07|obsFisco|") + msg + "10",
         [](TNFe& n, int i) {
             TobsFiscoCollectionItem& o = n.InfAdic.obsFisco.New();
             o.xCampo = QStringLiteral("Campo%1").arg(i);
             o.xTexto = QStringLiteral("Texto");
         }},
        {"procRef", 101, QStringLiteral("Z10|procRef|") + msg + "100",
         [](TNFe& n, int i) { n.InfAdic.procRef.New().nProc = QStringLiteral("PROC%1").arg(i); }},
        {"forDia", 32, QStringLiteral("ZC04|forDia|") + msg + "31",
         [](TNFe& n, int i) {
             // Harvest and reference are set again on each call with the same values, which
             // changes nothing. They belong to the group around the list of days.
             n.cana.safra = QStringLiteral("2024/2025");
             n.cana.ref = QStringLiteral("03/2025");
             TForDiaCollectionItem& f = n.cana.fordia.New();
             // Keeps the day between 1 and 31. The last call has i = 31 and gives day 1 again, so
             // the 32nd entry breaks the limit without using a day that does not exist.
             f.dia = i % 31 + 1;
             f.qtde = M("1.5");
         }},
        {"deduc", 11, QStringLiteral("ZC10|deduc|") + msg + "10",
         [](TNFe& n, int) {
             n.cana.safra = QStringLiteral("2024/2025");
             TDeducCollectionItem& d = n.cana.deduc.New();
             d.xDed = QStringLiteral("TAXA");
             d.vDed = M("1");
         }},
        {"defensivo", 21, QStringLiteral("ZF02|defensivo|") + msg + "20",
         [](TNFe& n, int i) {
             TdefensivoCollectionItem& d = n.agropecuario.defensivo.New();
             d.nReceituario = QStringLiteral("R%1").arg(i);
             d.CPFRespTec = QStringLiteral("52998224725");
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tag);
        TNFe nfe;
        MontarNFe(nfe);
        for (int i = 0; i < c.quantidade; ++i) c.acrescentar(nfe, i);
        const QString xml = Gerar(nfe);
        // Confirms that nothing was cut at the limit. It would also expose a wrong number of
        // skipped calls in the row's function.
        EXPECT_EQ(Contar(xml, QLatin1String(c.tag)), c.quantidade);
        // Compares the complete list, so a second alert caused by the sample data would fail the
        // row too.
        EXPECT_EQ(alertas, QStringList{c.alerta});
    }
}

// Each row makes one change to a correct NF-e and expects exactly the alerts of that change. The
// alert does not stop the writer: the offending content still goes into the XML.
TEST_F(NFeEscritaTest, AlertasDeTamanhoOcorrenciaEConteudo)
{
    struct Caso {
        const char* nome;
        std::function<void(TNFe&)> mudar;
        // Complete list in the order of recording. The row for exporta without a state expects two
        // alerts for the same tag, first the missing value and then the invalid content.
        QStringList esperados;
        // Left empty where the XML is not checked, as in the row for the GTIN with letters.
        QString trecho;  // continua no XML apesar do alerta
    };
    // For 789100031550 the GTIN weights 1 and 3 give a sum of 73, so the check digit is 7 and a
    // final 8 is wrong. For a key of 44 ones the modulo 11 sum is 229, the remainder 9 and the
    // digit 2, so a final 1 is wrong. The city 3550309 differs from the valid 3550308 in its last
    // digit.
    const Caso casos[] = {
        {"natOp longa", [](TNFe& n) { n.Ide.natOp = QString(61, QLatin1Char('A')); },
         {QStringLiteral("B04|natOp|Tamanho maior que o máximo permitido [%1]").arg(QString(61, QLatin1Char('A')))},
         QStringLiteral("<natOp>") + QString(61, QLatin1Char('A'))},
        {"emitente sem nome", [](TNFe& n) { n.Emit.xNome.clear(); },
         {QStringLiteral("C03|xNome|Nenhum valor informado")}, QStringLiteral("<xNome></xNome><xFant>")},
        {"GTIN curto", [](TNFe& n) { n.Det.Items(1).Prod.cEAN = QStringLiteral("123"); },
         {QStringLiteral("I03|cEAN|Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.")},
         QStringLiteral("<cEAN>123</cEAN>")},
        {"GTIN com dígito errado", [](TNFe& n) { n.Det.Items(1).Prod.cEANTrib = QStringLiteral("7891000315508"); },
         {QStringLiteral("I12|cEANTrib|Código GTIN inválido.")}, QStringLiteral("<cEANTrib>7891000315508")},
        {"GTIN com letras", [](TNFe& n) { n.Det.Items(1).Prod.cEAN = QStringLiteral("78910A0315507"); },
         {QStringLiteral("I03|cEAN|Código GTIN inválido, o código GTIN deve conter somente números.")}, {}},
        {"NVE inválida", [](TNFe& n) { n.Det.Items(2).Prod.NVE.New().NVE = QStringLiteral("A12345"); },
         {QStringLiteral("I05a|NVE|Conteúdo inválido")}, QStringLiteral("<NVE>A12345</NVE>")},
        {"RECOPI inválido", [](TNFe& n) { n.Det.Items(0).Prod.nRECOPI = QStringLiteral("20250310123456789000"); },
         {QStringLiteral("L109|nRECOPI|Conteúdo inválido")}, QStringLiteral("<nRECOPI>20250310123456789000")},
        {"xCampo longo",
         [](TNFe& n) { n.InfAdic.obsCont.Items(0).xCampo = QString(25, QLatin1Char('C')); },
         {QStringLiteral("ZO5|xCampo|Tamanho maior que o máximo permitido")},
         QStringLiteral("<obsCont xCampo=\"") + QString(25, QLatin1Char('C'))},
        {"exporta sem UF", [](TNFe& n) { n.exporta.xLocExporta = QStringLiteral("PORTO DE SANTOS"); },
         {QStringLiteral("ZA02|UFSaidaPais|Nenhum valor informado"), QStringLiteral("ZA02|UFSaidaPais|Conteúdo inválido")},
         QStringLiteral("<exporta><UFSaidaPais></UFSaidaPais><xLocExporta>PORTO DE SANTOS</xLocExporta></exporta>")},
        {"intermediador só com CNPJ", [](TNFe& n) { n.infIntermed.CNPJ = QStringLiteral("11222333000181"); },
         {QStringLiteral("YB03|idCadIntTran|Nenhum valor informado")},
         QStringLiteral("<infIntermed><CNPJ>11222333000181</CNPJ><idCadIntTran></idCadIntTran></infIntermed>")},
        {"município inválido", [](TNFe& n) { n.Ide.cMunFG = 3550309; },
         {QStringLiteral("B12|cMunFG|Conteúdo inválido")}, QStringLiteral("<cMunFG>3550309</cMunFG>")},
        {"ISSQN sem competência", [](TNFe& n) {
             // Service value and tax regime are enough to open the ISSQN totals. The date of
             // competence then becomes due, so its empty tag is written along with the alert.
             n.Total.ISSQNtot.vServ = M("10");
             n.Total.ISSQNtot.cRegTrib = TRegTribISSQN::RTISSMEI;
         },
         {QStringLiteral("W22a|dCompet|Nenhum valor informado")},
         QStringLiteral("<ISSQNtot><vServ>10.00</vServ><dCompet></dCompet><cRegTrib>5</cRegTrib></ISSQNtot>")},
        {"UF da transportadora", [](TNFe& n) { n.Transp.Transporta.UF = QStringLiteral("XX"); },
         {QStringLiteral("X10|UF|Conteúdo inválido")}, QStringLiteral("<UF>XX</UF></transporta>")},
        {"chave referenciada inválida", [](TNFe& n) { n.Ide.NFref.Items(0).refNFe = QString(44, QLatin1Char('1')); },
         {QStringLiteral("B13|refNFe|Conteúdo inválido")}, QStringLiteral("<refNFe>") + QString(44, QLatin1Char('1'))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        MontarNFe(nfe);
        c.mudar(nfe);
        const QString xml = Gerar(nfe);
        EXPECT_EQ(alertas, c.esperados);
        // The full XML is printed on failure, because the fragment alone does not show what was
        // written in its place.
        if (!c.trecho.isEmpty()) { EXPECT_TRUE(xml.contains(c.trecho)) << xml.toStdString(); }
    }
}

// Checks small rules of several groups on one document that is changed step by step. Most parts
// rely on the state the previous one left, so the order of the blocks matters.
TEST_F(NFeEscritaTest, RegrasDosGrupos)
{
    TNFe nfe;
    MontarNFe(nfe);
    // fat com só o número: na 4.00, com a opção, os valores saem zerados.
    nfe.Cobr.Fat = TFat();
    nfe.Cobr.Fat.nFat = QStringLiteral("001");
    TEscritorTeste w(nfe);
    // The zero values come out without the option being touched, so it is on by default. The
    // writer w is kept so that the next step can turn it off.
    EXPECT_EQ(Trecho(Gerar(nfe, &w), QStringLiteral("fat")),
              QStringLiteral("<fat><nFat>001</nFat><vOrig>0.00</vOrig><vDesc>0.00</vDesc><vLiq>0.00</vLiq></fat>"));
    w.Opcoes().CamposFatObrigatorios = false;
    EXPECT_EQ(Trecho(Gerar(nfe, &w), QStringLiteral("fat")), QStringLiteral("<fat><nFat>001</nFat></fat>"));

    // Totais zerados: só os obrigatórios, como "0.00".
    nfe.Total = TTotal();
    EXPECT_EQ(Trecho(Gerar(nfe), QStringLiteral("total")),
              QStringLiteral("<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson>"
                             "<vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST>"
                             "<vFCPSTRet>0.00</vFCPSTRet><vProd>0.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg>"
                             "<vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol>"
                             "<vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>0.00</vNF>"
                             "</ICMSTot></total>"));
    // One withheld value is enough to open retTrib, and the zero ones in it are left out. The
    // total 1234.5 must gain its second decimal.
    nfe.Total.retTrib.vRetPrev = M("3");
    nfe.Total.vNFTot = 1234.5;
    EXPECT_TRUE(Gerar(nfe).contains(
        QStringLiteral("</ICMSTot><retTrib><vRetPrev>3.00</vRetPrev></retTrib><vNFTot>1234.50</vNFTot></total>")));

    // Destinatário estrangeiro: idEstrangeiro e município EXTERIOR.
    nfe.Dest.EnderDest.cPais = 1600;
    nfe.Dest.EnderDest.xPais = QStringLiteral("CHINA");
    const QString dest = Trecho(Gerar(nfe), QStringLiteral("dest"));
    EXPECT_TRUE(dest.startsWith(QStringLiteral("<dest><idEstrangeiro></idEstrangeiro><xNome>")));
    EXPECT_TRUE(dest.contains(QStringLiteral("<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF>")));

    // Transporte sem nada além da modalidade; volume só com a quantidade zero.
    nfe.Transp.Transporta = TTransporta();
    nfe.Transp.veicTransp = TveicTransp();
    nfe.Transp.Vol.Clear();
    nfe.Transp.modFrete = TpcnModalidadeFrete::mfSemFrete;
    EXPECT_EQ(Trecho(Gerar(nfe), QStringLiteral("transp")), QStringLiteral("<transp><modFrete>9</modFrete></transp>"));
    // A new volume with default values is not dropped. It yields qVol with zero, so an entry in
    // the list matters even when nothing in it is filled.
    nfe.Transp.Vol.New();
    EXPECT_EQ(Trecho(Gerar(nfe), QStringLiteral("transp")),
              QStringLiteral("<transp><modFrete>9</modFrete><vol><qVol>0</qVol></vol></transp>"));

    // Item: CEST, indEscala e CNPJFab da 4.00; 3.10 põe CEST depois das NVE.
    TNFe v310;
    MontarNFe(v310);
    v310.Det.Items(2).Prod.CNPJFab = QStringLiteral("11222333000181");
    EXPECT_TRUE(Gerar(v310).contains(QStringLiteral(
        "<NVE>AB1234</NVE><CEST>0300700</CEST><indEscala>S</indEscala><CNPJFab>11222333000181</CNPJFab><CFOP>")));
    // The object was generated as 4.00 just above. Changing the version alone must remove
    // indEscala and CNPJFab and leave CEST in its place.
    v310.infNFe.Versao = 3.10;
    const QString xml310 = Gerar(v310);
    EXPECT_TRUE(xml310.contains(QStringLiteral("<NVE>AB1234</NVE><CEST>0300700</CEST><CFOP>5102</CFOP>")));
    // The unit price 15.5 is written with ten decimals.
    EXPECT_TRUE(xml310.contains(QStringLiteral("<vUnCom>15.5000000000</vUnCom>")));
    EXPECT_FALSE(xml310.contains(QStringLiteral("indEscala")));
}

// Covers the identification group in 2.00, with separate date and time fields, and in 4.00, with
// contingency and debit note data.
TEST_F(NFeEscritaTest, IdentificacaoNasVersoes)
{
    TNFe nfe;
    MontarNFe(nfe);
    nfe.infNFe.Versao = 2.00;
    nfe.Ide.hSaiEnt = QTime(15, 0);
    QString xml = Gerar(nfe);
    // The reference in the model may carry a prefix in front of the key, while the XML holds the
    // bare key. The expected text therefore uses the stripped form.
    const QString chave = RetirarPrefixoChave(nfe.Ide.NFref.Items(0).refNFe);
    EXPECT_EQ(Trecho(xml, QStringLiteral("ide")),
              QStringLiteral("<ide><cUF>35</cUF><cNF>12345678</cNF><natOp>VENDA DE MERCADORIA</natOp><indPag>0</indPag>"
                             "<mod>55</mod><serie>1</serie><nNF>1234</nNF><dEmi>2025-03-10</dEmi>"
                             "<dSaiEnt>2025-03-10</dSaiEnt><hSaiEnt>15:00:00</hSaiEnt><tpNF>1</tpNF>"
                             "<cMunFG>3550308</cMunFG><NFref><refNFe>%1</refNFe></NFref><tpImp>1</tpImp>"
                             "<tpEmis>1</tpEmis><cDV>%2</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><procEmi>0</procEmi>"
                             "<verProc>Balvex 1.0</verProc></ide>")
                  .arg(chave)
                  .arg(nfe.Ide.cDV));
    EXPECT_FALSE(xml.contains(QStringLiteral("<indIEDest>")));
    // The tag is missing in 2.00, yet the model must hold the taxpayer indicator after generation.
    EXPECT_EQ(nfe.Dest.indIEDest, TindIEDest::inContribuinte);

    // 4.00: contingência, nota de débito sem tipo e com tipo, NFC-e sem dhSaiEnt.
    TNFe v4;
    MontarNFe(v4);
    v4.Ide.NFref.Clear();
    v4.Ide.tpEmis = TDoxTipoEmissao::teSVCAN;
    v4.Ide.dhCont = QDateTime(QDate(2025, 1, 15), QTime(8, 0), QTimeZone("America/Sao_Paulo"));
    // The accents in this text are there on purpose: the expected XML has "comunicacao", so the
    // test also proves that the writer removes them.
    v4.Ide.xJust = QStringLiteral("Falha de comunicação com a SEFAZ autorizadora");
    v4.Ide.finNFe = TpcnFinalidadeNFe::fnDebito;
    xml = Gerar(v4);
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<tpEmis>6</tpEmis><cDV>%1</cDV><tpAmb>1</tpAmb><finNFe>6</finNFe><indFinal>0</indFinal><indPres>1</indPres>"
        "<indIntermed>0</indIntermed><procEmi>0</procEmi><verProc>Balvex 1.0</verProc>"
        "<dhCont>2025-01-15T08:00:00-03:00</dhCont><xJust>Falha de comunicacao com a SEFAZ autorizadora</xJust>"
        "</ide>").arg(v4.Ide.cDV)));
    // Before this line finNFe was followed directly by indFinal. With a debit type chosen,
    // tpNFDebito has to appear between the two.
    v4.Ide.tpNFDebito = TtpNFDebito::tdAnulacao;
    EXPECT_TRUE(Gerar(v4).contains(QStringLiteral("<finNFe>6</finNFe><tpNFDebito>02</tpNFDebito><indFinal>")));
    v4.Ide.mod = 65;
    EXPECT_FALSE(Gerar(v4).contains(QStringLiteral("dhSaiEnt")));
}

// Uses a small table of its own in a temporary folder, so the result does not depend on the
// municipality files of the machine.
TEST_F(NFeEscritaTest, MunicipiosCompletadosPelaTabela)
{
    TPastaTemporaria pasta;
    pasta.Grava(QStringLiteral("DoxIBGE.txt"),
                QByteArray("3550308\tSAO PAULO\tSP\n3304557\tRIO DE JANEIRO\tRJ\n"));
    TNFe nfe;
    MontarNFe(nfe);
    // The issuer loses the code and the recipient loses the name, so the table is needed once in
    // each direction.
    nfe.Emit.EnderEmit.cMun = 0;
    nfe.Dest.EnderDest.xMun.clear();
    TEscritorTeste w(nfe);
    w.Opcoes().NormatizarMunicipios = true;
    w.Opcoes().PathArquivoMunicipios = pasta.Caminho();
    const QString xml = Gerar(nfe, &w);
    EXPECT_TRUE(alertas.isEmpty()) << alertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<cMun>3304557</cMun><xMun>RIO DE JANEIRO</xMun><UF>RJ</UF>")));
    // Sem a opção, o código vazio só é apontado.
    w.Opcoes().NormatizarMunicipios = false;
    // The writer and the model are the same as before. That the alert shows up now means that the
    // completed code went into the XML and not into the model.
    Gerar(nfe, &w);
    EXPECT_TRUE(alertas.contains(QStringLiteral("C10|cMun|Conteúdo inválido")));
}

TEST_F(NFeEscritaTest, IEDoLocalDeRetiradaEDeEntregaSaiComoDigitada)
{
    // O tipo da IE dos locais aceita "ISENTO" ou só dígitos.
    const struct {
        const char* digitada;
        const char* escrita; // "" = sem <IE>
    } casos[] = {
        {"ISENTO", "ISENTO"},
        {" isento ", "ISENTO"},
        {"110.042.490.114", "110042490114"},
        {"", ""},
    };
    for (const auto& c : casos) {
        TNFe nfe;
        MontarNFe(nfe);
        // The two locations have different types with a common base. Assigning through the base
        // copies the shared address data and leaves the members that belong only to Retirada
        // untouched.
        static_cast<TLocal&>(nfe.Retirada) = nfe.Entrega;
        nfe.Entrega.IE = QString::fromUtf8(c.digitada);
        nfe.Retirada.IE = QString::fromUtf8(c.digitada);
        const QString xml = Gerar(nfe);
        for (const char* grupo : {"retirada", "entrega"}) {
            const QString trecho = Trecho(xml, QString::fromLatin1(grupo));
            // Without this check the case with an empty IE would pass even if the whole group were
            // missing, because an empty text contains no IE either.
            ASSERT_FALSE(trecho.isEmpty()) << grupo;
            const QString fim =
                QStringLiteral("<IE>%1</IE></%2>").arg(QString::fromUtf8(c.escrita), QString::fromLatin1(grupo));
            if (*c.escrita) {
                // The IE has to be the last element of the group, so both its content and its
                // position are checked.
                EXPECT_TRUE(trecho.endsWith(fim)) << grupo << " [" << c.digitada << "]: " << trecho.toStdString();
            } else {
                EXPECT_FALSE(trecho.contains(QStringLiteral("<IE>"))) << grupo << ": " << trecho.toStdString();
            }
        }
        // The bars on both sides make the search hit the tag field of an alert and not a message
        // that happens to contain IE.
        EXPECT_FALSE(alertas.join(QLatin1Char(';')).contains(QStringLiteral("|IE|"))) << c.digitada;
    }
}

}  // namespace n_fe_escrita_test
