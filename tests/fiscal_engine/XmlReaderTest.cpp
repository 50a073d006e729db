/*
 * Checks the reading side: typed values taken from a node's text, the tax number picked from a
 * party element, and the four signature fields. Ler builds a tiny document around one text and
 * converts it with ObterValorNode, and Falha runs the same path but hands back the exception
 * message. TLeitorTeste covers the reader class, where the text goes in through Arquivo and LerXml
 * must run before Document() is used. The last test sends a signature out as text and reads it
 * back, so the writer of that text and the reader must agree.
 */
#include "fiscal/engine/DoxXmlReader.h"
#include "fiscal/engine/DoxXmlWriter.h"

#include <gtest/gtest.h>

#include "tests/support/TextoNasFalhas.h"

namespace {

using T = TTipoCampoXml;

// Minimal concrete reader. LerXml parses the content of Arquivo as XML text, so the field must be
// filled first, and success means that a root element exists.
class TLeitorTeste : public TDoxXmlReader {
public:
    bool LerXml() override
    {
        Document().LoadFromXml(Arquivo);
        return Document().Root() != nullptr;
    }
};

// Lê <r><v>texto</v></r> e converte v pelo tipo.
QVariant Ler(const QString& texto, T tipo, bool floatIsInt = false)
{
    TDoxXmlDocument doc;
    auto r = doc.CreateElement(QStringLiteral("r"));
    TDoxXmlNode* v = r->AddChild(QStringLiteral("v"));
    v->SetContent(texto);
    // The flag sits on the node, not on the conversion call, so it has to be set before
    // ObterValorNode sees the node.
    v->FloatIsIntString = floatIsInt;
    // Ownership of r moves into the document here, so the child is looked up again through
    // doc.Root().
    doc.SetRoot(std::move(r));
    // The QVariant is returned by value and stays usable after doc is destroyed at the end of this
    // function.
    return ObterValorNode(doc.Root()->Children().Find(QStringLiteral("v")), tipo);
}

// Gives an empty string when the conversion succeeds, so a bad text that is wrongly accepted fails
// the comparison with the expected message. Exceptions of other types are not caught and fail the
// test by themselves.
QString Falha(const QString& texto, T tipo)
{
    try {
        Ler(texto, tipo);
    } catch (const EDoxXmlException& e) {
        return e.Mensagem();
    }
    return QString();
}

} // namespace

TEST(XmlReader, ValoresTipados)
{
    EXPECT_EQ(Ler(QStringLiteral("  abc  "), T::tcTexto).toString(), QStringLiteral("abc"));
    EXPECT_EQ(Ler(QStringLiteral("-12"), T::tcInteiro).toInt(), 12);       // só os dígitos
    // Empty text is a missing value, which reads as 0 instead of throwing.
    EXPECT_EQ(Ler(QString(), T::tcInteiro).toInt(), 0);
    // 5000000000 is above the 32-bit maximum of 2147483647, so this fails if the value passes
    // through an int on the way.
    EXPECT_EQ(Ler(QStringLiteral("5000000000"), T::tcInteiro64).toLongLong(), 5000000000LL);
    EXPECT_DOUBLE_EQ(Ler(QStringLiteral("1234.56"), T::tcDecimal2).toDouble(), 1234.56);
    EXPECT_DOUBLE_EQ(Ler(QStringLiteral("3,5"), T::tcDecimal2).toDouble(), 3.5);
    // Unlike a malformed date or time, which throws in the next test, a decimal that is not a
    // number reads as zero.
    EXPECT_DOUBLE_EQ(Ler(QStringLiteral("abc"), T::tcDecimal2).toDouble(), 0.0);
    // With the flag on, the text holds no separator and its last two digits are the decimals: 1234
    // / 100 = 12.34. The next line covers a text shorter than the decimals, 5 / 100 = 0.05.
    EXPECT_DOUBLE_EQ(Ler(QStringLiteral("1234"), T::tcDecimal2, true).toDouble(), 12.34);
    EXPECT_DOUBLE_EQ(Ler(QStringLiteral("5"), T::tcDecimal2, true).toDouble(), 0.05);
    EXPECT_EQ(Ler(QStringLiteral("2025-03-10"), T::tcData).toDate(), QDate(2025, 3, 10));
    EXPECT_EQ(Ler(QStringLiteral("2025-03-10T14:05:00-03:00"), T::tcData).toDate(), QDate(2025, 3, 10));
    EXPECT_EQ(Ler(QStringLiteral("20250310"), T::tcDataCompacta).toDate(), QDate(2025, 3, 10));
    EXPECT_FALSE(Ler(QString(), T::tcData).toDate().isValid());
    // An all-zero date counts as no date, so it gives an invalid QDate and no exception.
    EXPECT_FALSE(Ler(QStringLiteral("0000-00-00"), T::tcData).toDate().isValid());
    const QDateTime dh = Ler(QStringLiteral("2025-03-10T14:05:07-03:00"), T::tcDataHora).toDateTime();
    EXPECT_EQ(dh.date(), QDate(2025, 3, 10));
    EXPECT_EQ(dh.time(), QTime(14, 5, 7));
    // The offset written in the text is kept and not converted to local time: -3 hours is -10800
    // seconds.
    EXPECT_EQ(dh.offsetFromUtc(), -3 * 3600);
    EXPECT_EQ(Ler(QStringLiteral("2025-03-10T14:05:07"), T::tcDataHora).toDateTime().time(), QTime(14, 5, 7));
    // This line and the next reach 10 March from opposite orders, day first and then month first,
    // so swapping the two types would be noticed.
    EXPECT_EQ(Ler(QStringLiteral("10/03/2025"), T::tcDataBR).toDate(), QDate(2025, 3, 10));
    EXPECT_EQ(Ler(QStringLiteral("03/10/2025"), T::tcDataUS).toDate(), QDate(2025, 3, 10));
    EXPECT_EQ(Ler(QStringLiteral("10032025"), T::tcDataCompactaBR).toDate(), QDate(2025, 3, 10));
    EXPECT_EQ(Ler(QStringLiteral("14:05:07"), T::tcHora).toTime(), QTime(14, 5, 7));
    EXPECT_EQ(Ler(QStringLiteral("140507"), T::tcHoraCompacta).toTime(), QTime(14, 5, 7));
    EXPECT_TRUE(Ler(QStringLiteral("TRUE"), T::tcBooleano).toBool());
    EXPECT_FALSE(Ler(QStringLiteral("1"), T::tcBooleano).toBool());
    EXPECT_FALSE(Ler(QString(), T::tcBooleanoSomenteLeitura).toBool());
    // nó ausente: vazio
    EXPECT_EQ(ObterValorNode(nullptr, T::tcInteiro).toInt(), 0);
    EXPECT_EQ(ObterValorNode(nullptr, T::tcTexto).toString(), QString());
    // The casts pick the overload, since a bare nullptr fits both the attribute and the node
    // version.
    EXPECT_EQ(ObterTextoNode(static_cast<const TDoxXmlAttribute*>(nullptr)), QString());
    EXPECT_EQ(ObterTextoNode(static_cast<const TDoxXmlNode*>(nullptr)), QString());
}

TEST(XmlReader, ConteudoInvalidoLanca)
{
    EXPECT_EQ(Falha(QStringLiteral("1a:00:00"), T::tcHora), QStringLiteral("Node <v> com conteúdo inválido. 1a:00:00"));
    // The text has the right shape but 31 February does not exist, so the check has to use the
    // calendar and not just the format.
    EXPECT_EQ(Falha(QStringLiteral("31/02/2025"), T::tcDataBR), QStringLiteral("Node <v> com conteúdo inválido. 31/02/2025"));
    EXPECT_EQ(Falha(QStringLiteral("ontem"), T::tcData), QStringLiteral("Node <v> com conteúdo inválido. ontem"));
    // Digits alone are not enough: this number does not fit in 32 bits and must throw instead of
    // wrapping around.
    EXPECT_EQ(Falha(QStringLiteral("99999999999"), T::tcInteiro),
              QStringLiteral("Node <v> com conteúdo inválido. 99999999999"));
    EXPECT_EQ(Falha(QStringLiteral("2025-13-01"), T::tcDataHora),
              QStringLiteral("Node <v> com conteúdo inválido. 2025-13-01"));
}

TEST(XmlReader, LeitorBaseCNPJCPFEAssinatura)
{
    TLeitorTeste leitor;
    // The first party has a CNPJ holding one space and a filled CPF, the second a filled CNPJ. The
    // signature uses a ds prefix, which makes the lookups depend on the local name.
    leitor.Arquivo = QStringLiteral(
        "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
        "<emit><CNPJ> </CNPJ><CPF>12345678909</CPF></emit>"
        "<dest><CNPJ>11222333000181</CNPJ></dest>"
        "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo>"
        "<ds:Reference URI=\"#NFe35\"><ds:DigestValue>ZGln</ds:DigestValue></ds:Reference></ds:SignedInfo>"
        "<ds:SignatureValue>c2ln</ds:SignatureValue>"
        "<ds:KeyInfo><ds:X509Data><ds:X509Certificate>Y2VydA==</ds:X509Certificate></ds:X509Data></ds:KeyInfo>"
        "</ds:Signature></nfeProc>");
    ASSERT_TRUE(leitor.LerXml());
    const TDoxXmlNode* raiz = leitor.Document().Root();
    EXPECT_EQ(ObterTextoNode(raiz->Attributes().Items(QStringLiteral("versao"))), QStringLiteral("4.00"));
    // A CNPJ made of blanks counts as absent, so the CPF beside it is returned.
    EXPECT_EQ(leitor.LerCNPJCPF(raiz->Children().FindAnyNs(QStringLiteral("emit"))), QStringLiteral("12345678909"));
    EXPECT_EQ(leitor.LerCNPJCPF(raiz->Children().FindAnyNs(QStringLiteral("dest"))), QStringLiteral("11222333000181"));
    EXPECT_EQ(ObterCNPJCPFNode(raiz->Children().FindAnyNs(QStringLiteral("dest"))), QStringLiteral("11222333000181"));

    TSignature s;
    LerSignature(raiz->Children().FindAnyNs(QStringLiteral("Signature")), s);
    EXPECT_EQ(s.URI, QStringLiteral("#NFe35"));
    EXPECT_EQ(s.DigestValue, QStringLiteral("ZGln"));
    EXPECT_EQ(s.SignatureValue, QStringLiteral("c2ln"));
    EXPECT_EQ(s.X509Certificate, QStringLiteral("Y2VydA=="));
    LerSignature(nullptr, s); // não muda nada
    EXPECT_EQ(s.URI, QStringLiteral("#NFe35"));
}

TEST(XmlReader, AssinaturaEmTextoIdaEVolta)
{
    TSignature s;
    s.URI = QStringLiteral("#ID1");
    s.DigestValue = QStringLiteral("ZA==");
    s.SignatureValue = QStringLiteral("cw==");
    s.X509Certificate = QStringLiteral("Yw==");
    // This text goes into the opening tag exactly as given, so it must carry its own leading space
    // and quotes.
    s.IdSignature = QStringLiteral(" Id=\"Sig1\"");
    const QString xml = s.GerarXML();
    // Compared as one string, so spacing counts too: DigestMethod closes without a space before
    // the slash, while the other empty elements have one.
    EXPECT_EQ(xml, QStringLiteral(
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Sig1\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
        "<Reference URI=\"#ID1\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>ZA==</DigestValue>"
        "</Reference></SignedInfo><SignatureValue>cw==</SignatureValue><KeyInfo><X509Data>"
        "<X509Certificate>Yw==</X509Certificate></X509Data></KeyInfo></Signature>"));

    TDoxXmlDocument doc;
    doc.LoadFromXml(xml);
    TSignature lido;
    // Here the signature is the root and has no prefix, the opposite of the ds form in the test
    // above.
    LerSignature(doc.Root(), lido);
    EXPECT_EQ(lido.URI, s.URI);
    EXPECT_EQ(lido.DigestValue, s.DigestValue);
    EXPECT_EQ(lido.SignatureValue, s.SignatureValue);
    EXPECT_EQ(lido.X509Certificate, s.X509Certificate);

    TSignature copia;
    copia.Assign(s);
    // Comparing the generated text also covers IdSignature, which the field checks above leave
    // out.
    EXPECT_EQ(copia.GerarXML(), xml);
}
