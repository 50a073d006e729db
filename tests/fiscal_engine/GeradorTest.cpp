/*
 * Checks the text that the XML generator writes, character for character, along with the alerts it
 * collects. The tests work at two heights: some drive TGerador directly, opening and closing
 * groups and adding fields, while others fill a receipt query or a signature block and call
 * GerarXML, then read the text from the Gerador inside it. Indentation and the form of empty tags
 * come from Opcoes, so they must be set before anything is generated. Comparing whole strings
 * means that a change in spacing, escaping or line ends fails here.
 */
#include "fiscal/engine/pcnConsReciDFe.h"
#include "fiscal/engine/pcnGerador.h"
#include "fiscal/engine/pcnSignature.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include "tests/support/TextoNasFalhas.h"

namespace {
using P = TTipoCampoPcn;
// Holds the whole attribute, name and quotes included, because it goes into the root tag exactly
// as written here.
const QString NS = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
} // namespace

TEST(Gerador, ConsultaDeReciboComESemRecuo)
{
    // The third argument becomes the suffix of the root tag: "NFe" gives consReciNFe.
    pcnConsReciDFe::TConsReciDFe c(QStringLiteral("4.00"), NS, QStringLiteral("NFe"));
    c.tpAmb = TDoxTipoAmbiente::taHomologacao;
    c.nRec = QStringLiteral("351000000000001");
    EXPECT_TRUE(c.GerarXML());
    EXPECT_EQ(c.Gerador.ArquivoFormatoXML,
              QStringLiteral("<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                             "<tpAmb>2</tpAmb><nRec>351000000000001</nRec></consReciNFe>"));

    c.Gerador.Opcoes.IdentarXML = true;
    // The same object generates a second time, so the exact comparison also proves that the new
    // text replaces the earlier one instead of being appended to it.
    EXPECT_TRUE(c.GerarXML());
    EXPECT_EQ(c.Gerador.ArquivoFormatoXML,
              QStringLiteral("<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">\r\n"
                             "   <tpAmb>2</tpAmb>\r\n"
                             "   <nRec>351000000000001</nRec>\r\n"
                             "</consReciNFe>\r\n"));
    // Each opened group must be matched by a closed one; a level left above zero would shift
    // whatever is generated next.
    EXPECT_EQ(c.Gerador.Opcoes.NivelIdentacao, 0);

    // recibo curto: alerta e False; gerar de novo começa sem os alertas antigos
    c.nRec = QStringLiteral("12345");
    EXPECT_FALSE(c.GerarXML());
    EXPECT_EQ(c.Gerador.ListaDeAlertas,
              QStringList({QStringLiteral("TAG:<consReciNFe> ID:BP04/nRec(Numero do recibo) - "
                                          "Tamanho menor que o mínimo permitido [12345].")}));
    c.nRec = QStringLiteral("351000000000001");
    EXPECT_TRUE(c.GerarXML());
}

TEST(Gerador, CamposVaziosEscapeEQuebras)
{
    // One row per GerarCampo call: the first two fields go to Opcoes, the rest are arguments of
    // the call, and saida is the complete text expected.
    struct Caso {
        bool identar, resumido;
        P tipo;
        // For an empty text, ocorrencias decides whether the tag exists: 1 writes an empty tag, 0
        // writes nothing.
        int min, max, ocorrencias;
        QVariant valor;
        bool parse;
        const char* atributo;
        const char* saida;
    };
    // In the text rows an ampersand is escaped even when it already begins an entity, so "&amp;"
    // becomes "&amp;amp;". Line breaks vanish without leaving a space, runs of spaces shrink to
    // one and accents are dropped. The CDATA row, with parse false, still has its angle brackets
    // escaped.
    const Caso casos[] = {
        {true, true, P::tpTexto, 1, 5, 1, QString(), true, "", "<x/>\r\n"},
        {true, false, P::tpTexto, 1, 5, 1, QString(), true, "a=\"1\"", "<x></x>\r\n"},
        {false, true, P::tpTexto, 1, 5, 1, QString(), true, "a=\"1\"", "<x a=\"1\"/>"},
        {false, false, P::tpTexto, 1, 5, 1, QString(), true, "a=\"1\"", "<x a=\"1\"></x>"},
        {false, true, P::tpTexto, 1, 5, 0, QString(), true, "", ""},
        {false, true, P::tpTexto, 1, 60, 1, QStringLiteral("A & B"), true, "", "<x>A &amp; B</x>"},
        {false, true, P::tpTexto, 1, 60, 1, QStringLiteral("A &amp; <b>"), true, "", "<x>A &amp;amp; &lt;b&gt;</x>"},
        {false, true, P::tpTexto, 1, 60, 1, QStringLiteral("\"a\" 'b'"), true, "", "<x>&quot;a&quot; &#39;b&#39;</x>"},
        {false, true, P::tpTexto, 1, 60, 1, QStringLiteral("linha1\r\nlinha2"), true, "", "<x>linha1linha2</x>"},
        {false, true, P::tpTexto, 1, 60, 1, QStringLiteral("Ação   já"), true, "", "<x>Acao ja</x>"},
        {false, true, P::tpTexto, 1, 60, 1, QStringLiteral("<![CDATA[a]]>"), false, "", "<x>&lt;![CDATA[a]]&gt;</x>"},
        {false, true, P::tpTexto, 1, 60, 1, QStringLiteral("v"), true, "nItem=\"1\"", "<x nItem=\"1\">v</x>"},
        {false, true, P::tpDecimal1, 1, 5, 1, 1.5, true, "", "<x>1.5</x>"},
        {false, true, P::tpDecimal7, 1, 15, 0, 1.5, true, "", "<x></x>"},   // 7 casas não se grava
        {false, true, P::tpBooleano, 1, 5, 0, true, true, "", "<x>true</x>"},
        {false, true, P::tpDataHoraCompacta, 14, 14, 1, QDateTime(QDate(2025, 3, 10), QTime(1, 2, 3)), true, "",
         "<x>20250310010203</x>"},
    };
    for (const auto& c : casos) {
        // A new generator for each row keeps text and options from leaking into the next one.
        TGerador g;
        g.Opcoes.IdentarXML = c.identar;
        g.Opcoes.TagVaziaNoFormatoResumido = c.resumido;
        g.GerarCampo(c.tipo, QStringLiteral("A01"), QStringLiteral("x"), c.min, c.max, c.ocorrencias, c.valor,
                     QString(), c.parse, QString::fromUtf8(c.atributo));
        EXPECT_EQ(g.ArquivoFormatoXML, QString::fromUtf8(c.saida)) << c.valor.toString().toStdString();
    }
}

TEST(Gerador, AlertasComCaminhoDeNiveis)
{
    TGerador g;
    // The group name may carry attributes; they go into the opening tag, but the path in the
    // alerts shows just <infNFe>.
    g.GerarGrupo(QStringLiteral("infNFe Id=\"NFe1\" versao=\"4.00\""), QStringLiteral("A01"));
    g.GerarGrupo(QStringLiteral("ide"), QStringLiteral("B01"));
    g.GerarCampo(P::tpTexto, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 1, QStringLiteral("3"));  // 1 caractere já conta
    // Three decimal places in a two-place type raise an alert, yet the field is still written, cut
    // to 1.23.
    g.GerarCampo(P::tpDecimal2, QStringLiteral("B03"), QStringLiteral("v"), 1, 15, 1, 1.234);
    // A leading slash closes the group and shortens the path, which is why the alert for B04 shows
    // <infNFe> without <ide>.
    g.GerarGrupo(QStringLiteral("/ide"));
    g.GerarCampo(P::tpDigitos, QStringLiteral("B04"), QStringLiteral("n"), 1, 9, 1, QStringLiteral("1a"));
    // With ocorrencias at -1 the field is ignored altogether: 18 characters against a maximum of 9
    // give neither a tag nor an alert.
    g.GerarCampo(P::tpTexto, QStringLiteral("B05"), QStringLiteral("z"), 1, 9, -1, QStringLiteral("muito longo demais"));
    g.GerarGrupo(QStringLiteral("/infNFe"));
    // Alerts keep the order of the calls. The parentheses are empty because these calls pass no
    // description, unlike the receipt number above.
    EXPECT_EQ(g.ListaDeAlertas,
              QStringList({QStringLiteral("TAG:<infNFe><ide> ID:B02/cUF() - Tamanho menor que o mínimo permitido [3]."),
                           QStringLiteral("TAG:<infNFe><ide> ID:B03/v() - Numero máximo de casas decimais permitidas 2."),
                           QStringLiteral("TAG:<infNFe> ID:B04/n() - Conteúdo inválido.")}));
    EXPECT_EQ(g.ArquivoFormatoXML,
              QStringLiteral("<infNFe Id=\"NFe1\" versao=\"4.00\"><ide><cUF>3</cUF><v>1.23</v></ide><n>1a</n></infNFe>"));
    EXPECT_EQ(g.CaminhoNivel(), QString());
    EXPECT_EQ(g.IDNivel, QString());

    // prefixo nas tags
    TGerador p;
    p.Prefixo = QStringLiteral("ns:");
    p.GerarGrupo(QStringLiteral("a"), QStringLiteral("x1"));
    // The identifier was given as "x1"; the level keeps it in upper case.
    EXPECT_EQ(p.IDNivel, QStringLiteral("X1"));
    p.GerarCampo(P::tpTexto, QStringLiteral("x"), QStringLiteral("b"), 0, 9, 1, QStringLiteral("1"));
    p.GerarGrupo(QStringLiteral("/a"));
    EXPECT_EQ(p.ArquivoFormatoXML, QStringLiteral("<ns:a><ns:b>1</ns:b></ns:a>"));
}

// The digest, signature and certificate are short made-up texts: the block copies them into place
// and computes nothing from them.
TEST(Gerador, BlocoDeAssinatura)
{
    pcnSignature::TSignature s;
    s.URI = QStringLiteral("#ID35");
    s.DigestValue = QStringLiteral("ZA==");
    s.SignatureValue = QStringLiteral("cw==");
    s.X509Certificate = QStringLiteral("Yw==");
    EXPECT_TRUE(s.GerarXML());
    // Spacing inside the tags counts too: the other Algorithm tags end with a space before the
    // slash, DigestMethod does not.
    EXPECT_EQ(s.Gerador.ArquivoFormatoXML,
              QStringLiteral(
                  "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                  "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
                  "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
                  "<Reference URI=\"#ID35\"><Transforms>"
                  "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
                  "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>"
                  "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>ZA==</DigestValue>"
                  "</Reference></SignedInfo><SignatureValue>cw==</SignatureValue><KeyInfo><X509Data>"
                  "<X509Certificate>Yw==</X509Certificate></X509Data></KeyInfo></Signature>"));

    // com recuo: cada grupo numa linha e o nível volta a zero no fim
    pcnSignature::TSignature r;
    r.Assign(s);
    r.Gerador.Opcoes.IdentarXML = true;
    EXPECT_TRUE(r.GerarXML());
    // Dropping empty parts removes the piece after a final line break, which would otherwise be
    // counted and returned by last().
    const QStringList linhas = r.Gerador.ArquivoFormatoXML.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Ten lines from Signature to DigestMethod and ten from DigestValue to the closing tag.
    // Indentation is three spaces per level, so Transforms, at level three, closes after nine.
    EXPECT_EQ(linhas.size(), 20);
    EXPECT_EQ(linhas.at(1), QStringLiteral("   <SignedInfo>"));
    EXPECT_TRUE(linhas.at(2).startsWith(QStringLiteral("      <CanonicalizationMethod")));
    EXPECT_TRUE(linhas.at(3).startsWith(QStringLiteral("      <SignatureMethod")));
    EXPECT_TRUE(linhas.at(4).startsWith(QStringLiteral("      <Reference URI")));
    EXPECT_EQ(linhas.at(8), QStringLiteral("         </Transforms>"));
    EXPECT_EQ(linhas.at(11), QStringLiteral("      </Reference>"));
    EXPECT_EQ(linhas.last(), QStringLiteral("</Signature>"));
    EXPECT_EQ(r.Gerador.Opcoes.NivelIdentacao, 0);

    // valores vazios: elementos abertos e fechados, sem alerta
    pcnSignature::TSignature vazio;
    EXPECT_TRUE(vazio.GerarXML());
    EXPECT_TRUE(vazio.Gerador.ArquivoFormatoXML.contains(QStringLiteral("<DigestValue></DigestValue>")));
}
