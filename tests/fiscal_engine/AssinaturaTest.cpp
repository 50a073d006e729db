// Assinatura XML (XML-DSig envelopada), conferência da assinatura e
// validação por schema, com verificação independente por xmlsec1 e xmllint.
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/engine/DoxDFeXsLibXml2.h"
#include "fiscal/engine/DoxXmlDocument.h"
#include "fiscal/engine/DoxXmlTextoGravado.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/Ferramentas.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/VigiaBuscasDeFora.h"

#include <QFile>
#include <QStandardPaths>

#include <functional>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/TextoNasFalhas.h"

namespace {

// Signs sample fiscal XML through TDFeSSL, then checks the result with the engine itself, with the
// XSD schemas and with the tools xmlsec1 and xmllint. The usual path is Assinar, then Confere,
// then Xmlsec over the same returned string. Two larger tests compare three routes that must end
// in the same signature: the libxml2 tree, the reading of the text by Analisar, and the marks the
// XML writer leaves behind, taken up by DoEscritor. In those tests the order of the writes
// matters, because the marks belong to the text written last. Two tests outside the fixture count
// the fetches that leave the process.
QString Fixture(const QString& nome)
{
    return QString::fromUtf8(
        TCertificadosTeste::LerArquivo(PastaFontes() + QStringLiteral("/tests/fiscal_engine/dados/") + nome));
}

QString SchemaNFe()
{
    return ::PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30/nfe_v4.00.xsd");
}

// Has to equal the Id of infNFe in nfe_teste.xml: the first test expects the Reference URI to be
// "#" followed by this value.
const QString IdNFe = QStringLiteral("NFe35260112345678000195550010000001231123456785");

// gtest builds a new object for each TEST_F, so the folder, the ssl object and the invoice text
// start fresh. A test may change the digest, the canonicalization mode or the hook on ssl without
// putting it back for the next one.
class AssinaturaTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can count on a prepared
    // certificate and a non-empty nfe without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(PreparaAssinaturaTeste(ssl)) << TCertificadosTeste::Instancia().Erro().toStdString();
        nfe = Fixture(QStringLiteral("nfe_teste.xml"));
        ASSERT_FALSE(nfe.isEmpty());
    }

    // Reaches Canonizar and AtalhoDoTexto, which the tests use on the libxml2 signer. The cast
    // checks nothing at run time, so it holds only while the signing class of ssl is the libxml2
    // one.
    TDFeSSLXmlSignLibXml2* Signer() { return static_cast<TDFeSSLXmlSignLibXml2*>(ssl.SSLXmlSignClass()); }

    // inf is the name of the signed element, not its Id. msg is rewritten by the call: the tests
    // expect it empty after a success and also when only the signature value is wrong, and filled
    // for a digest mismatch, a missing signature or broken XML.
    bool Confere(const QString& xml, QString& msg, const QString& inf = QStringLiteral("infNFe"))
    {
        return ssl.SSLXmlSignClass()->ValidarAssinatura(xml, msg, inf);
    }

    // xmlsec1 --verify do texto; vazio = conferiu; "pular" sem a ferramenta.
    QString Xmlsec(const QString& xml, const QString& idAttr = QStringLiteral("infNFe"))
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty()) return QStringLiteral("pular");
        pasta.Grava(QStringLiteral("assinado.xml"), xml.toUtf8());
        // --insecure makes xmlsec1 skip the verification of the certificate, which here is a test
        // one; the digest and the signature are still checked. The accepted references are the two
        // kinds the tests produce: "#Id" within the document and the empty URI.
        QStringList args{"--verify", "--insecure", "--enabled-reference-uris", "same-doc,empty"};
        // Without a DTD, an attribute called Id is not of type ID in XML, and xmlsec1 could not
        // resolve "#NFe35...". This option declares it for the given element. An empty idAttr is
        // for documents signed with URI="", where there is no Id to resolve.
        if (!idAttr.isEmpty()) args << "--id-attr:Id" << idAttr;
        args << pasta.Arquivo(QStringLiteral("assinado.xml"));
        QByteArray saida;
        const int rc = TCertificadosTeste::Rodar(QStringLiteral("xmlsec1"), args, &saida);
        return rc == 0 ? QString() : QString::fromUtf8(saida);
    }

    TPastaTemporaria pasta;
    TDFeSSL ssl;
    QString nfe;
};

} // namespace

TEST_F(AssinaturaTest, AssinaNFeComUmaAssinaturaConferidaPorXmlsec)
{
    const QString assinado = ssl.Assinar(nfe, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    EXPECT_TRUE(assinado.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe ")));
    // The sample has line breaks, and they must be gone from the signed text; the base64 of the
    // signature and of the certificate must come in a single line too.
    EXPECT_FALSE(assinado.contains(QLatin1Char('\n')));
    EXPECT_FALSE(assinado.contains(QLatin1Char('\r')));
    // The space after the name matters: "<Signature " matches only the opening tag with its xmlns,
    // not <SignatureValue>, <SignatureMethod ...> or the other tags that begin alike.
    EXPECT_EQ(assinado.count(QStringLiteral("<Signature ")), 1);
    EXPECT_TRUE(assinado.endsWith(QStringLiteral("</Signature></NFe>")));
    EXPECT_TRUE(assinado.contains(QStringLiteral("<Reference URI=\"#") + IdNFe + QStringLiteral("\">")));
    // The accented letter stays as a character and the ampersand stays as an entity, so signing
    // neither re-encodes nor unescapes the content.
    EXPECT_TRUE(assinado.contains(QStringLiteral("<xFant>LOJA DO JOÃO &amp; FILHOS</xFant>")));
    EXPECT_TRUE(assinado.contains(QStringLiteral("Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"")));
    EXPECT_TRUE(assinado.contains(QStringLiteral("<X509Certificate>") + ssl.DadosCertificado().DERBase64()));

    QString msg;
    EXPECT_TRUE(Confere(assinado, msg)) << msg.toStdString();
    EXPECT_EQ(msg, QString());
    const QString xs = Xmlsec(assinado);
    if (xs == QLatin1String("pular"))
        std::cout << "[ aviso ] xmlsec1 não instalado: conferência independente pulada\n";
    else
        EXPECT_EQ(xs, QString()) << xs.toStdString();

    // Assinar de novo troca a assinatura, não acrescenta outra.
    const QString deNovo = ssl.Assinar(assinado, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    EXPECT_EQ(deNovo.count(QStringLiteral("<Signature ")), 1);
    EXPECT_EQ(deNovo, assinado); // RSA PKCS#1 v1.5 é determinístico
    EXPECT_TRUE(Confere(deNovo, msg)) << msg.toStdString();
}

TEST_F(AssinaturaTest, DigestsSHA256ESHA512EC14NExclusiva)
{
    struct Caso {
        TSSLDgst dgst;
        TSSLC14NMode modo;
        const char* algoritmo;
    };
    // Each row changes one thing against the default of the first test. The third keeps SHA-1 and
    // varies only the canonicalization, so its expected URI is still rsa-sha1; the exclusive mode
    // itself is proved by the verification, not by the string.
    const Caso casos[] = {
        {TSSLDgst::dgstSHA256, TSSLC14NMode::cmC14N_1_0, "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"},
        {TSSLDgst::dgstSHA512, TSSLC14NMode::cmC14N_1_0, "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512"},
        {TSSLDgst::dgstSHA1, TSSLC14NMode::cmC14N_EXCLUSIVE, "http://www.w3.org/2000/09/xmldsig#rsa-sha1"},
    };
    for (const auto& c : casos) {
        // Both settings stay in ssl between rows, so each row sets both and inherits nothing from
        // the one before.
        ssl.SetSSLDgst(c.dgst);
        ssl.SetSSLC14NMode(c.modo);
        const QString assinado = ssl.Assinar(nfe, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        EXPECT_TRUE(assinado.contains(QString::fromUtf8(c.algoritmo)));
        QString msg;
        EXPECT_TRUE(Confere(assinado, msg)) << msg.toStdString();
        const QString xs = Xmlsec(assinado);
        if (xs != QLatin1String("pular")) { EXPECT_EQ(xs, QString()) << c.algoritmo << xs.toStdString(); }
    }
}

TEST_F(AssinaturaTest, AlteracaoDetectada)
{
    const QString assinado = ssl.Assinar(nfe, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    QString msg;

    QString alterado = assinado;
    // vNF lies inside infNFe, so the digest stops matching. QString::replace does nothing when the
    // text is absent; the sample must keep the value 35.50, or Confere would see an intact
    // document and the next line would fail.
    alterado.replace(QStringLiteral("<vNF>35.50</vNF>"), QStringLiteral("<vNF>35.51</vNF>"));
    EXPECT_FALSE(Confere(alterado, msg));
    EXPECT_EQ(msg, QStringLiteral("DigestValue não confere. Conteúdo de \"infNFe\" foi alterado"));
    if (Xmlsec(alterado) != QLatin1String("pular")) { EXPECT_NE(Xmlsec(alterado), QString()); }

    // Assinatura trocada: falso, sem mensagem.
    const int p = assinado.indexOf(QStringLiteral("<SignatureValue>")) + 16;
    QString sigAlterada = assinado;
    // The 16 skipped characters are the tag <SignatureValue>; the sixth character of the base64 is
    // then changed. Choosing B when it is already A guarantees a real change that is still valid
    // base64. The content is untouched, so the digest matches and only the RSA check fails.
    sigAlterada[p + 5] = sigAlterada[p + 5] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_FALSE(Confere(sigAlterada, msg));
    // msg still held the digest text from the earlier check, so this also shows that the call
    // clears it.
    EXPECT_EQ(msg, QString());

    // DigestValue com bytes a mais em volta do certo não passa.
    const int d1 = assinado.indexOf(QStringLiteral("<DigestValue>")) + 13;
    const int d2 = assinado.indexOf(QStringLiteral("</DigestValue>"));
    const QByteArray digest = QByteArray::fromBase64(assinado.mid(d1, d2 - d1).toLatin1());
    QString inchado = assinado;
    // A 20-byte SHA-1 digest becomes 24 bytes here, 32 base64 characters instead of 28. A
    // comparison that only looked for the right digest within the decoded value would accept it;
    // the whole value has to match.
    inchado.replace(d1, d2 - d1, QString::fromLatin1(("xx" + digest + "yy").toBase64()));
    EXPECT_FALSE(Confere(inchado, msg));

    // Sem assinatura / XML quebrado: mensagens, sem exceção.
    EXPECT_FALSE(Confere(nfe, msg));
    EXPECT_EQ(msg, QStringLiteral("Erro: Falha ao localizar o nó de Assinatura"));
    EXPECT_FALSE(Confere(QStringLiteral("<NFe><infNFe>"), msg));
    // Only the start is compared, because what follows the arrow is the parser's own text, which
    // is not fixed by the engine.
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> "))) << msg.toStdString();
}

// Canonizar must give the same bytes as xmllint --c14n. When it receives an element name, it
// covers only that element, and the xmlns declared on NFe must then appear in the infNFe tag,
// ahead of the attributes, since that is the form the digest is taken over.
TEST_F(AssinaturaTest, FormaCanonicaIgualAoXmllint)
{
    // Unlike xmlsec1, whose absence only skips a check, xmllint is required here: the whole test
    // is a comparison with its output.
    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmllint")));
    const QString assinado = ssl.Assinar(nfe, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    // Documento com declaração, atributos fora de ordem, tag vazia, referências.
    for (const QString& xml : {assinado, QStringLiteral("<?xml version=\"1.0\"?>\n<a xmlns=\"urn:x\" "
                                                          "b='1' a=\"2\"><c/>  <d>x &amp; &#xE7;</d></a>\n")}) {
        pasta.Grava(QStringLiteral("c.xml"), xml.toUtf8());
        QByteArray saida;
        ASSERT_EQ(TCertificadosTeste::Rodar(QStringLiteral("xmllint"), {"--c14n", pasta.Arquivo("c.xml")}, &saida), 0);
        // Byte comparison. The second document must become <a xmlns="urn:x" a="2" b="1"><c></c>
        // <d>x &amp; ç</d></a>: no declaration, attributes in name order with double quotes, the
        // empty tag opened into a pair, the numeric reference resolved, the two inner spaces kept
        // and the line breaks outside the root dropped.
        EXPECT_EQ(Signer()->Canonizar(xml), saida);
    }
    // infNFe sozinho leva o namespace herdado da raiz.
    EXPECT_TRUE(Signer()->Canonizar(nfe, QStringLiteral("infNFe"))
                    .startsWith("<infNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" Id=\""));
}

TEST_F(AssinaturaTest, DeclaracaoQuebrasDeLinhaETagsVazias)
{
    const QString semDecl = QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe1\" "
                                           "versao=\"4.00\"><a/><b></b><c>ç</c></infNFe></NFe>");
    const QString assinado = ssl.Assinar(semDecl, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    // A text that came in without a declaration goes out without one; signing does not add it.
    EXPECT_TRUE(assinado.startsWith(QStringLiteral("<NFe xmlns=")));
    EXPECT_TRUE(assinado.contains(QStringLiteral("<a></a><b></b><c>ç</c>")));
    // Holds for the whole result, including the tags of the Signature: empty elements are written
    // as an opening and a closing tag, as the canonical form wants them.
    EXPECT_FALSE(assinado.contains(QStringLiteral("/>")));
    QString msg;
    EXPECT_TRUE(Confere(assinado, msg)) << msg.toStdString();

    // Declaração em minúsculas volta igual.
    const QString minusc = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + semDecl;
    EXPECT_TRUE(ssl.Assinar(minusc, QStringLiteral("NFe"), QStringLiteral("infNFe"))
                    .startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><NFe")));

    // Declaração de outra codificação: o texto já é Unicode; sai sem declaração.
    const QString latin = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + semDecl;
    const QString assinadoLatin = ssl.Assinar(latin, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    EXPECT_TRUE(assinadoLatin.startsWith(QStringLiteral("<NFe xmlns=")));
    EXPECT_TRUE(assinadoLatin.contains(QStringLiteral("<c>ç</c>")));
    EXPECT_TRUE(Confere(assinadoLatin, msg)) << msg.toStdString();

    // Texto com quebras de linha e recuos: a assinatura vale para o texto devolvido.
    QString bonito = nfe;
    // Puts CR LF and two spaces between neighbouring tags. Signing removes the line breaks before
    // taking the digest, so the signature belongs to the returned text and not to the one passed
    // in. Whoever calls Assinar has to keep and send the returned string.
    bonito.replace(QStringLiteral("><"), QStringLiteral(">\r\n  <"));
    const QString assinadoBonito = ssl.Assinar(bonito, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    EXPECT_FALSE(assinadoBonito.contains(QLatin1Char('\n')));
    EXPECT_TRUE(Confere(assinadoBonito, msg)) << msg.toStdString();
    if (Xmlsec(assinadoBonito) != QLatin1String("pular")) { EXPECT_EQ(Xmlsec(assinadoBonito), QString()); }
}

TEST_F(AssinaturaTest, SemIdAssinaODocumentoInteiro)
{
    // dados has no Id attribute, so there is nothing for a "#..." reference to point to. The
    // reference becomes the empty URI, which stands for the whole document, with the signature
    // left out of its own digest.
    const QString xml = QStringLiteral("<evento xmlns=\"urn:teste\"><dados>1</dados></evento>");
    const QString assinado = ssl.Assinar(xml, QStringLiteral("evento"), QStringLiteral("dados"));
    EXPECT_TRUE(assinado.contains(QStringLiteral("<Reference URI=\"\">")));
    QString msg;
    EXPECT_TRUE(Confere(assinado, msg, QStringLiteral("dados"))) << msg.toStdString();
    const QString xs = Xmlsec(assinado, QString());
    if (xs != QLatin1String("pular")) { EXPECT_EQ(xs, QString()) << xs.toStdString(); }
}

TEST_F(AssinaturaTest, AntesDeAssinarPodeTrocarOTexto)
{
    QString recebido;
    // The hook receives the XML by non-const reference. When it changes the text, Assinar returns
    // that text as it is, without signing: "<trocado/>" has neither the element a nor b, and still
    // no error comes out. The other two names it receives are the same ones passed to Assinar.
    ssl.SetAntesDeAssinar([&](QString& xml, const QString& doc, const QString& inf, const QString&, const QString&,
                              const QString&) {
        recebido = doc + QLatin1Char('/') + inf;
        // The condition keeps the hook from touching the invoice signed at the end of the test,
        // where it is still installed and the normal signature has to come out.
        if (xml.contains(QStringLiteral("<trocar/>"))) xml = QStringLiteral("<trocado/>");
    });
    EXPECT_EQ(ssl.Assinar(QStringLiteral("<a><trocar/></a>"), QStringLiteral("a"), QStringLiteral("b")),
        QStringLiteral("<trocado/>"));
    EXPECT_EQ(recebido, QStringLiteral("a/b"));
    // Sem troca, assina normalmente.
    EXPECT_EQ(ssl.Assinar(nfe, QStringLiteral("NFe"), QStringLiteral("infNFe")).count(QStringLiteral("<Signature ")), 1);
}

TEST_F(AssinaturaTest, ErrosAoAssinar)
{
    // Turns the outcome into a string that can be compared: the message of the exception, or an
    // empty string when the signing raised none. An expected message therefore also proves that
    // the call threw.
    auto msgDe = [&](const QString& xml, const QString& doc, const QString& inf) {
        try {
            ssl.Assinar(xml, doc, inf);
        } catch (const EDoxException& e) {
            return e.Mensagem();
        }
        return QString();
    };
    // This text and the next are not well-formed XML, yet the message speaks of the quotes of the
    // Id and not of the parser. The Id is therefore taken from the raw text before libxml2 reads
    // the document.
    EXPECT_EQ(msgDe(QStringLiteral("<NFe><infNFe Id=\"NFe1></infNFe></NFe>"), "NFe", "infNFe"),
        QStringLiteral("Não encontrei inicio do URI: aspas final"));
    EXPECT_EQ(msgDe(QStringLiteral("<NFe><infNFe Id=NFe1></infNFe></NFe>"), "NFe", "infNFe"),
        QStringLiteral("Não encontrei inicio do URI: aspas inicial"));
    // The document and the Id are fine here and only the name of the signed element is unknown.
    // The message is the same one that Confere gives for a document with no signature node.
    EXPECT_EQ(msgDe(QStringLiteral("<NFe><infNFe Id=\"NFe1\"></infNFe></NFe>"), "NFe", "outro"),
        QStringLiteral("Erro: Falha ao localizar o nó de Assinatura"));
    EXPECT_EQ(msgDe(QStringLiteral("<NFe><infNFe Id=\"NFe1\"></infNFe></NFe>"), "Outro", "infNFe"),
        QStringLiteral("Nenhum elemento encontrado"));
    // The quotes around the Id are complete, so the Id is found and the error comes from the next
    // step, the parser, because infNFe is never closed.
    EXPECT_TRUE(msgDe(QStringLiteral("<NFe><infNFe Id=\"NFe1\"></NFe>"), "NFe", "infNFe")
                    .startsWith(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> ")));
}

// A vigia das importações conta o que um leitor sem trava buscaria: pela
// libxml2 (DTD carregada) e pela rede (conexão na porta dela).
TEST(VigiaBuscasDeFora, ContaOQueUmLeitorSemTravaBusca)
{
    TVigiaBuscasDeFora vigia;
    ASSERT_TRUE(vigia.Ok());
    const QByteArray xml = QStringLiteral("<!DOCTYPE a SYSTEM \"%1\"><a>&e;</a>")
                               .arg(vigia.Url(QStringLiteral("a.dtd")))
                               .toUtf8();
    // DTDLOAD and NOENT are what make libxml2 go after the external DTD. The parse may fail and
    // return null, which is why the free is conditional; the test looks only at the one fetch that
    // was counted.
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr,
                                  XML_PARSE_DTDLOAD | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc) xmlFreeDoc(doc);
    EXPECT_EQ(vigia.Buscas(), 1) << vigia.Relato().toStdString();

    // In this mode the object counts connections made to its port. The test opens one with plain
    // sockets, outside libxml2, and sends nothing: the connection alone has to count as one.
    TVigiaBuscasDeFora porta(TVigiaBuscasDeFora::TModo::SoPorta);
    ASSERT_TRUE(porta.Ok());
    const QUrl url(porta.Url(QStringLiteral("x")));
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in end{};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The URL only serves to learn the port the object is listening on; address and port go into
    // the structure in network byte order.
    end.sin_port = htons(quint16(url.port()));
    EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&end), sizeof(end)), 0);
    ::close(s);
    EXPECT_EQ(porta.Buscas(), 1);
}

// Um schema que importa outro de um endereço da rede: a validação não busca
// nada fora (o import fica sem o arquivo, a validação segue com o resto).
TEST(ValidacaoSemRede, SchemaQueImportaDaRedeNaoBuscaNada)
{
    TPastaTemporaria pasta;
    // Counts any connection to the port, so the zero at the end covers even an attempt that never
    // got to ask for the file.
    TVigiaBuscasDeFora vigia(TVigiaBuscasDeFora::TModo::SoPorta);
    ASSERT_TRUE(vigia.Ok());
    pasta.Grava(QStringLiteral("a.xsd"),
                QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:a\" "
                               "xmlns=\"urn:a\" elementFormDefault=\"qualified\">"
                               "<xs:import namespace=\"urn:b\" schemaLocation=\"%1\"/>"
                               "<xs:element name=\"a\" type=\"xs:string\"/></xs:schema>")
                    .arg(vigia.Url(QStringLiteral("b.xsd")))
                    .toUtf8());
    TDFeSSL ssl;
    // This test does not use the fixture and its preparation, so the library is chosen here.
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    QString msg;
    // The schema declares element a as xs:string and uses nothing from urn:b. The import that was
    // left out therefore takes nothing away from what this document needs, and the validation can
    // still succeed.
    EXPECT_TRUE(ssl.Validar(QStringLiteral("<a xmlns=\"urn:a\">x</a>"), pasta.Arquivo(QStringLiteral("a.xsd")), msg))
        << msg.toStdString();
    EXPECT_EQ(vigia.Buscas(), 0);
}

TEST_F(AssinaturaTest, ValidacaoPorSchema)
{
    const QString assinado = ssl.Assinar(nfe, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    QString msg;
    EXPECT_TRUE(ssl.Validar(assinado, SchemaNFe(), msg)) << msg.toStdString();
    EXPECT_EQ(msg, QString());

    // Sem assinatura o schema recusa; um campo faltando também.
    EXPECT_FALSE(ssl.Validar(nfe, SchemaNFe(), msg));
    // Schema errors come with this prefix before the first one, followed by the libxml2 code, a
    // dash and its text, as the next check shows in full.
    EXPECT_TRUE(msg.startsWith(QStringLiteral(" --> "))) << msg.toStdString();
    QString quebrado = assinado;
    // The removal also breaks the digest, but Validar looks only at the structure. The error names
    // mod and not natOp, because the schema validator reports the element it found in the place
    // where another was expected.
    quebrado.remove(QStringLiteral("<natOp>VENDA DE MERCADORIA</natOp>"));
    EXPECT_FALSE(ssl.Validar(quebrado, SchemaNFe(), msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral(" --> 1871 - Element '{http://www.portalfiscal.inf.br/nfe}mod'")))
        << msg.toStdString();

    EXPECT_FALSE(ssl.Validar(QStringLiteral("<NFe>"), SchemaNFe(), msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> ")));

    // A document that does not fit returns false with a message, whereas a missing schema, whether
    // an empty path or a file that does not exist, raises an exception. ADD_FAILURE is reached
    // only if the call comes back without throwing.
    try {
        ssl.Validar(assinado, QString(), msg);
        ADD_FAILURE();
    } catch (const EDoxException& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Arquivo de Schema não especificado"));
    }
    try {
        ssl.Validar(assinado, QStringLiteral("/nao/existe.xsd"), msg);
        ADD_FAILURE();
    } catch (const EDoxException& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Arquivo \r\n/nao/existe.xsd\r\nNão encontrado"));
    }
    // An xs:element at the top level without a name makes the schema itself invalid. The file
    // exists, so this is reported by returning false with its own prefix, not by an exception.
    pasta.Grava(QStringLiteral("ruim.xsd"), "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element/></xs:schema>");
    EXPECT_FALSE(ssl.Validar(assinado, pasta.Arquivo(QStringLiteral("ruim.xsd")), msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro: Schema inválido --> "))) << msg.toStdString();
}

TEST_F(AssinaturaTest, EntidadesExternasNaoSaoLidas)
{
    pasta.Grava(QStringLiteral("segredo.txt"), "SEGREDO");
    // The entity points to the file just written and is used inside infNFe. If any route expanded
    // it, the word of that file would turn up in the signed text, in the canonical form or in an
    // error message.
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY s SYSTEM \"file://%1\">]>"
                                       "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe1\">&s;</infNFe></NFe>")
                            .arg(pasta.Arquivo(QStringLiteral("segredo.txt")));
    QString msg;
    EXPECT_FALSE(ssl.Validar(xml, SchemaNFe(), msg));
    EXPECT_FALSE(msg.contains(QStringLiteral("SEGREDO")));
    // Both outcomes are accepted: a result or an exception. What is required is that the word from
    // the file shows up in neither.
    try {
        const QString r = ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        EXPECT_FALSE(r.contains(QStringLiteral("SEGREDO")));
    } catch (const EDoxException& e) {
        EXPECT_FALSE(e.Mensagem().contains(QStringLiteral("SEGREDO")));
    }
    try {
        EXPECT_FALSE(Signer()->Canonizar(xml).contains("SEGREDO"));
    } catch (const EDoxException&) {
        // recusado: também serve
    }
}

// O atalho do texto (assinatura posta direto no texto já gravado) tem de dar
// o mesmo resultado, byte a byte, que o caminho pela árvore da libxml2, ou o
// mesmo erro; e tem de valer de fato para o que o escritor produz.
TEST_F(AssinaturaTest, AtalhoDoTextoIgualAoCaminhoPelaArvore)
{
    auto ler = [](const QString& relativo) {
        return QString::fromUtf8(
            TCertificadosTeste::LerArquivo(PastaFontes() + QStringLiteral("/tests/fiscal_engine/dados/") + relativo));
    };
    const QString nfe55 = ler(QStringLiteral("nfe_xml/nfe55.xml"));
    const QString nfce65 = ler(QStringLiteral("nfe_xml/nfce65.xml"));
    ASSERT_FALSE(nfe55.isEmpty());
    ASSERT_FALSE(nfce65.isEmpty());
    const QString nfeAssinada = ssl.Assinar(nfe55, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    // %1 goes inside infNFe and %2 after it, still inside NFe, so a row can put the same construct
    // in the signed part or out of it. versao comes before Id, the reverse of the canonical order,
    // and the plain rows still expect the shortcut to take it; attributes out of order in an
    // element below infNFe are refused.
    const QString semDecl = QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" "
                                           "Id=\"NFe1\"><a b=\"1\" c=\"2\">x &amp; y &lt; z</a>%1</infNFe>%2</NFe>");

    struct Caso {
        // The defaults let a row with only a name and a text mean NFe, infNFe and a text that the
        // shortcut refuses.
        Caso(const char* n, QString x, QString d = {}, QString i = {}, bool a = false)
            : nome(n), xml(std::move(x)), doc(std::move(d)), inf(std::move(i)), atalho(a)
        {
        }
        const char* nome;
        QString xml;
        QString doc;  // vazio: NFe
        QString inf;  // vazio: infNFe
        // This is only the expected answer of Analisar. A false row is still signed, or fails, and
        // must give the same result with the shortcut on or off.
        bool atalho;  // o texto está na forma que o atalho aceita
    };
    // Inside the signed element, the accepted rows have text that is already canonical. What
    // canonicalization would rewrite is refused: <v/> would become <v></v>, z="1" a="2" would
    // change order, and CDATA would become escaped text. After the signed element there is more
    // room, so CDATA and unordered attributes pass there. Malformed input is also refused, so that
    // the error comes from the usual route.
    std::vector<Caso> casos = {
        {"NF-e do escritor", nfe55, {}, {}, true},
        {"NFC-e do escritor", nfce65, {}, {}, true},
        {"CDATA fora do assinado", semDecl.arg(QString(), QStringLiteral("<q><![CDATA[a<b&c]]></q><r><![CDATA[]]></r>")),
         {}, {}, true},
        {"acentos no texto e nos atributos", semDecl.arg(QStringLiteral("<v a=\"é\">ção</v>"),
                                                         QStringLiteral("<w b=\"ã\">ü</w>")), {}, {}, true},
        {"NF-e com declaração e quebra de linha", nfe, {}, {}, true},
        {"NF-e já assinada (troca a assinatura)", nfeAssinada, {}, {}, true},
        {"nfeProc com protocolo", ler(QStringLiteral("dfe/procNFe.xml")), {}, {}, true},
        {"evento", ler(QStringLiteral("nfe/evento_cce.xml")), QStringLiteral("evento"), QStringLiteral("infEvento"), true},
        {"evento EPEC", ler(QStringLiteral("nfe/evento_epec65.xml")), QStringLiteral("evento"),
         QStringLiteral("infEvento"), true},
        {"assinatura como último filho da raiz",
         QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe Id=\"NFe1\"><a>1</a>"
                        "</infNFe></NFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><x>1</x></Signature>"
                        "</nfeProc>"),
         {}, {}, true},
        {"simples", semDecl.arg(QString(), QString()), {}, {}, true},
        {"tag vazia abreviada", semDecl.arg(QStringLiteral("<v/>"), QString())},
        {"comentário", semDecl.arg(QStringLiteral("<!-- c -->"), QString())},
        {"aspas simples", semDecl.arg(QStringLiteral("<v a='1'></v>"), QString())},
        {"entidades que a gravação troca", semDecl.arg(QStringLiteral("<v>&quot;&#233;&#x41;&apos;</v>"), QString())},
        {"maior que sem entidade", semDecl.arg(QStringLiteral("<v>a > b</v>"), QString())},
        {"tabulação no texto", semDecl.arg(QStringLiteral("<v>a\tb</v>"), QString())},
        {"atributos fora de ordem no assinado", semDecl.arg(QStringLiteral("<v z=\"1\" a=\"2\"></v>"), QString())},
        {"atributos fora de ordem fora do assinado", semDecl.arg(QString(), QStringLiteral("<v z=\"1\" a=\"2\"></v>")),
         {}, {}, true},
        {"namespace no assinado",
         semDecl.arg(QStringLiteral("<v xmlns=\"http://www.portalfiscal.inf.br/nfe\"></v>"), QString())},
        {"namespace com prefixo",
         semDecl.arg(QStringLiteral("<p:v xmlns:p=\"urn:p\"></p:v>"), QString())},
        {"CDATA no assinado", semDecl.arg(QStringLiteral("<v><![CDATA[a<b]]></v>"), QString())},
        {"espaço na tag", semDecl.arg(QStringLiteral("<v ></v>"), QString())},
        {"espaços entre os elementos", semDecl.arg(QStringLiteral(" <v> </v> "), QStringLiteral(" ")), {}, {}, true},
        {"declaração latin-1", QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")
                                   + semDecl.arg(QStringLiteral("<v>ç</v>"), QString()), {}, {}, true},
        {"declaração utf-8 minúscula", QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")
                                           + semDecl.arg(QString(), QString()), {}, {}, true},
        {"declaração com aspas simples", QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>")
                                             + semDecl.arg(QString(), QString())},
        {"DTD", QStringLiteral("<!DOCTYPE NFe [<!ENTITY e \"x\">]>") + semDecl.arg(QStringLiteral("<v>&e;</v>"), QString())},
        {"malformado", semDecl.arg(QStringLiteral("<v></w>"), QString())},
        {"texto depois da raiz", semDecl.arg(QString(), QString()) + QStringLiteral("x")},
        {"destino inexistente", semDecl.arg(QString(), QString()), QStringLiteral("Outro")},
        {"assinado inexistente", semDecl.arg(QString(), QString()), {}, QStringLiteral("outro")},
        {"namespace relativo", QStringLiteral("<NFe xmlns=\"nfe\"><infNFe Id=\"NFe1\"></infNFe></NFe>")},
        {"atributo repetido", semDecl.arg(QStringLiteral("<v a=\"1\" a=\"2\"></v>"), QString())},
        {"controle no texto", semDecl.arg(QStringLiteral("<v>a") + QChar(0x01) + QStringLiteral("</v>"), QString())},
        {"controle no atributo", semDecl.arg(QStringLiteral("<v a=\"x") + QChar(0x1F) + QStringLiteral("y\"></v>"), QString())},
        {"não caractere U+FFFF no texto", semDecl.arg(QStringLiteral("<v>a") + QChar(0xFFFF) + QStringLiteral("</v>"), QString())},
        {"não caractere U+FFFE no atributo",
         semDecl.arg(QStringLiteral("<v a=\"") + QChar(0xFFFE) + QStringLiteral("\"></v>"), QString())},
        {"maior que e e comercial no atributo", semDecl.arg(QStringLiteral("<v a=\"1>2\"></v><w b=\"&amp;\"></w>"), QString())},
        {"U+FFFD, uso privado e aspas no texto e nos atributos",
         semDecl.arg(QStringLiteral("<v a=\"") + QChar(0xFFFD) + QChar(0xF000) + QStringLiteral("\">\"") + QChar(0xFFFD)
                         + QStringLiteral("</v>"),
             QStringLiteral("<w>") + QChar(0xF000) + QStringLiteral("</w>")),
         {}, {}, true},
    };

    // Leaves AtalhoDoTexto as it was asked for and does not restore it. Errors become text with a
    // prefix, so that a row that fails is compared like any other: both routes have to fail with
    // the same message.
    auto assinar = [&](bool atalho, const Caso& c) {
        Signer()->AtalhoDoTexto = atalho;
        try {
            return ssl.Assinar(c.xml, c.doc, c.inf);
        } catch (const EDoxException& e) {
            return QStringLiteral("erro: ") + e.Mensagem();
        }
    };
    const std::pair<TSSLDgst, TSSLC14NMode> modos[] = {
        {TSSLDgst::dgstSHA1, TSSLC14NMode::cmC14N_1_0},
        {TSSLDgst::dgstSHA256, TSSLC14NMode::cmC14N_EXCLUSIVE},
    };
    for (const auto& [dgst, modo] : modos) {
        ssl.SetSSLDgst(dgst);
        ssl.SetSSLC14NMode(modo);
        // A copy, because the empty names are filled in below and the table is walked once for
        // each mode.
        for (Caso c : casos) {
            ASSERT_FALSE(c.xml.isEmpty()) << c.nome;
            if (c.doc.isEmpty()) c.doc = QStringLiteral("NFe");
            if (c.inf.isEmpty()) c.inf = QStringLiteral("infNFe");
            const QString pelaArvore = assinar(false, c);
            // The order counts: this call leaves the shortcut switched on, so AssinarUtf8 just
            // below runs with it as well.
            const QString peloTexto = assinar(true, c);
            EXPECT_EQ(peloTexto, pelaArvore) << c.nome;
            // a entrada em UTF-8 assina os mesmos bytes (ou falha igual)
            QString pelosBytes;
            try {
                pelosBytes = QString::fromUtf8(ssl.AssinarUtf8(c.xml.toUtf8(), c.doc, c.inf));
            } catch (const EDoxException& e) {
                pelosBytes = QStringLiteral("erro: ") + e.Mensagem();
            }
            EXPECT_EQ(pelosBytes, peloTexto) << c.nome;

            QByteArray texto = c.xml.toUtf8();
            // Analisar is called directly here, so the text has to be brought first to the form
            // the signing works on, without line breaks.
            texto.removeIf([](char x) { return x == '\n' || x == '\r'; });
            // A declaration without utf-8 in its first 50 bytes is cut up to and including "?>",
            // so the latin-1 row reaches Analisar starting at <NFe. The declaration in single
            // quotes does contain UTF-8, stays, and is what makes that row be refused.
            if (texto.startsWith("<?xml") && !texto.left(50).toLower().contains("utf-8"))
                texto.remove(0, texto.indexOf("?>") + 2);
            TXmlTextoGravado t;
            // Mind the order of the names: the signed element comes before the destination, the
            // opposite of Assinar. DoEscritor follows the same order.
            EXPECT_EQ(t.Analisar(texto, c.inf.toUtf8(), c.doc.toUtf8()), c.atalho) << c.nome;
        }
    }
    Signer()->AtalhoDoTexto = true;

    // O que o atalho assina confere, também por uma ferramenta independente.
    ssl.SetSSLDgst(TSSLDgst::dgstSHA1);
    // The loop ended with SHA-256 and the exclusive mode, and ssl keeps them, so the defaults are
    // set again before the check with the tool.
    ssl.SetSSLC14NMode(TSSLC14NMode::cmC14N_1_0);
    for (const QString& xml : {nfe55, nfce65}) {
        const QString assinado = ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        QString msg;
        EXPECT_TRUE(Confere(assinado, msg)) << msg.toStdString();
        const QString xs = Xmlsec(assinado);
        if (xs != QLatin1String("pular")) { EXPECT_EQ(xs, QString()) << xs.toStdString(); }
    }
}


// O texto que o escritor acabou de gravar é assinado com as marcas da
// gravação, sem ser lido de novo: o resultado é o mesmo da leitura do texto
// e do caminho pela árvore, e tudo o que a leitura recusaria (ou um texto que
// não é, byte a byte, o gravado) fica com os caminhos de sempre.
TEST_F(AssinaturaTest, TextoDoEscritorAssinadoComAsMarcasDaGravacao)
{
    const QString nsNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
    const QString nsDsig = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
    // Returns the new child so that calls can be nested. With an empty text no content is set at
    // all; the row "tag vazia" depends on this.
    auto e = [](TDoxXmlNode* pai, const char* nome, const QString& texto = QString()) {
        TDoxXmlNode* n = pai->AddChild(QString::fromUtf8(nome));
        if (!texto.isEmpty()) n->SetContent(texto);
        return n;
    };
    // NFe > infNFe (com o que "dentro" puser) > irmãos de "depois"
    using Montagem = std::function<void(TDoxXmlNode* raiz, TDoxXmlNode* inf)>;
    // The document is destroyed when this returns, and the marks are later used by another object.
    // They therefore live outside both, and each call here replaces those of the call before. The
    // expected answer of DoEscritor is valid only until the next write.
    auto gravar = [&](const Montagem& dentro, const Montagem& depois = {}, bool infPrimeiro = true) {
        TDoxXmlDocument doc;
        // Without a declaration the text begins at <NFe, and without abbreviated tags an empty
        // element comes out as a pair, the form the canonical text needs.
        doc.SaveOptions = DoxXmlSave::NoDecl | DoxXmlSave::NoEmpty;
        auto raiz = doc.CreateElement(QStringLiteral("NFe"), nsNFe);
        if (!infPrimeiro) e(raiz.get(), "antes", QStringLiteral("1"));
        TDoxXmlNode* inf = raiz->AddChild(QStringLiteral("infNFe"));
        inf->SetAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
        inf->SetAttribute(QStringLiteral("Id"), QStringLiteral("NFe35260112345678000195550010000001231123456785"));
        TDoxXmlNode* ide = e(inf, "ide");
        e(ide, "cUF", QStringLiteral("35"));
        // The ampersand and the angle brackets grow when escaped, so the written text is longer
        // than the content given; marks counted over the original content would point to the wrong
        // place.
        e(ide, "natOp", QStringLiteral("VENDA DE MERCADORIA & SERVIÇO <A>"));
        TDoxXmlNode* det = e(inf, "det");
        det->SetAttribute(QStringLiteral("nItem"), QStringLiteral("1"));
        e(e(det, "prod"), "xProd", QStringLiteral("PRODUTO COM NOME LONGO PARA SAIR DO NÓ 123"));
        if (dentro) dentro(raiz.get(), inf);
        if (depois) depois(raiz.get(), inf);
        doc.SetRoot(std::move(raiz));
        return doc.SaveToXml();
    };
    // Both additions come after infNFe: a QR Code in CDATA, which is allowed outside the signed
    // part, and a Signature from an earlier signing, which has to be replaced and not kept beside
    // the new one.
    auto assinaturaAntiga = [&](TDoxXmlNode* raiz, TDoxXmlNode*) {
        e(raiz, "infNFeSupl")->AddChild(QStringLiteral("qrCode"))->AddCDATA(QStringLiteral("https://q/?p=1&a=<2>"));
        TDoxXmlNode* sig = raiz->AppendChild(raiz->Document()->CreateElement(QStringLiteral("Signature"), nsDsig));
        e(sig, "SignatureValue", QStringLiteral("antiga"));
    };

    struct Caso {
        const char* nome;
        Montagem dentro;
        Montagem depois;
        bool infPrimeiro;
        // The expected answer of DoEscritor. With false the signing goes by another route, and its
        // result is still compared with that of the tree.
        bool marcas;   // assinado com as marcas da gravação
    };
    const Caso casos[] = {
        {"documento do escritor", {}, {}, true, true},
        {"QR Code em CDATA e assinatura antiga depois do assinado", {}, assinaturaAntiga, true, true},
        {"atributos fora de ordem fora do assinado", {},
         [&](TDoxXmlNode* raiz, TDoxXmlNode*) {
             TDoxXmlNode* x = e(raiz, "x");
             x->SetAttribute(QStringLiteral("z"), QStringLiteral("1"));
             x->SetAttribute(QStringLiteral("a"), QStringLiteral("2"));
         },
         true, true},
        {"atributos fora de ordem no assinado",
         [&](TDoxXmlNode*, TDoxXmlNode* inf) {
             TDoxXmlNode* v = e(inf, "v");
             v->SetAttribute(QStringLiteral("z"), QStringLiteral("1"));
             v->SetAttribute(QStringLiteral("a"), QStringLiteral("2"));
         },
         {}, true, false},
        {"namespace no assinado",
         [&](TDoxXmlNode*, TDoxXmlNode* inf) {
             e(inf, "v")->SetNamespace(QStringLiteral("http://exemplo.com.br/outro"));
         },
         {}, true, false},
        {"CDATA no assinado",
         [&](TDoxXmlNode*, TDoxXmlNode* inf) { e(inf, "v")->AddCDATA(QStringLiteral("a<b")); }, {}, true, false},
        {"retorno de carro no texto",
         [&](TDoxXmlNode*, TDoxXmlNode* inf) { e(inf, "v", QStringLiteral("a\rb")); }, {}, true, false},
        {"controle no texto",
         [&](TDoxXmlNode*, TDoxXmlNode* inf) { e(inf, "v", QStringLiteral("a") + QChar(0x01) + QStringLiteral("b")); },
         {}, true, false},
        {"U+FFFF no texto fora do assinado", {},
         [&](TDoxXmlNode* raiz, TDoxXmlNode*) { e(raiz, "v", QStringLiteral("a") + QChar(0xFFFF)); }, true, false},
        {"aspas e sinais no atributo",
         [&](TDoxXmlNode*, TDoxXmlNode* inf) {
             e(inf, "v")->SetAttribute(QStringLiteral("a"), QStringLiteral("\"<&"));
         },
         {}, true, false},
        {"xmlns posto como atributo fora do assinado", {},
         [&](TDoxXmlNode* raiz, TDoxXmlNode*) {
             e(raiz, "x")->SetAttribute(QStringLiteral("xmlns"), QStringLiteral("http://exemplo.com.br/outro"));
         },
         true, false},
        {"nome com prefixo no campo", [&](TDoxXmlNode*, TDoxXmlNode* inf) { e(inf, "p:v", QStringLiteral("1")); }, {},
         true, false},
        {"nome longo com prefixo",
         [&](TDoxXmlNode*, TDoxXmlNode* inf) { e(e(inf, "grupo:com:nome:longo:demais"), "v"); }, {}, true, false},
        {"tag vazia", [&](TDoxXmlNode*, TDoxXmlNode* inf) { e(inf, "vazia"); }, {}, true, true},
        {"assinado depois de outro filho da raiz", {}, {}, false, false},
    };

    // Puts the shortcut back to true after each call, also when signing fails, because the
    // exception is caught inside. The calls to AssinarUtf8 in the loop depend on it being on.
    auto assinar = [&](const QString& xml, bool atalho) {
        Signer()->AtalhoDoTexto = atalho;
        QString r;
        try {
            r = ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        } catch (const EDoxException& erro) {
            r = QStringLiteral("erro: ") + erro.Mensagem();
        }
        Signer()->AtalhoDoTexto = true;
        return r;
    };
    for (const Caso& c : casos) {
        const QString xml = gravar(c.dentro, c.depois, c.infPrimeiro);
        QByteArray bytes = xml.toUtf8();
        bytes.chop(1); // a quebra de linha final, que quem assina tira
        TXmlTextoGravado marcas, lido;
        const bool peloEscritor = marcas.DoEscritor(bytes, "infNFe", "NFe");
        EXPECT_EQ(peloEscritor, c.marcas) << c.nome;
        // Where the marks are accepted, a full reading of the same bytes has to accept them too
        // and agree on the canonical text and on the place where the signature goes; "<S></S>"
        // merely stands in for a signature. The reverse is allowed: the marks may refuse a text
        // that the reading takes.
        if (peloEscritor && lido.Analisar(bytes, "infNFe", "NFe")) {
            EXPECT_EQ(marcas.Canonico(), lido.Canonico()) << c.nome;
            EXPECT_EQ(marcas.Montar("<S></S>"), lido.Montar("<S></S>")) << c.nome;
        } else if (peloEscritor) {
            ADD_FAILURE() << c.nome << ": aceito pelas marcas e recusado pela leitura";
        }
        // a árvore não mexe no texto gravado: as marcas ainda valem para ele
        const QString esperado = assinar(xml, false);
        EXPECT_EQ(assinar(xml, true), esperado) << c.nome;
        // com declaração na frente as marcas também valem
        const QString comDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + xml;
        // Here the bytes are not identical to the written ones from the start: they match only
        // after the declaration, which DoEscritor has to step over.
        EXPECT_EQ(marcas.DoEscritor(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + bytes, "infNFe", "NFe"),
                  c.marcas)
            << c.nome;
        const QString esperadoComDeclaracao = assinar(comDeclaracao, false);
        EXPECT_EQ(assinar(comDeclaracao, true), esperadoComDeclaracao) << c.nome;
        // o caminho do programa: o texto do escritor em UTF-8, entregue sem
        // cópia, logo depois de gravado
        gravar(c.dentro, c.depois, c.infPrimeiro);
        QByteArray utf8 = xml.toUtf8();
        QString pelosBytes;
        try {
            pelosBytes = QString::fromUtf8(
                ssl.AssinarUtf8(std::move(utf8), QStringLiteral("NFe"), QStringLiteral("infNFe")));
        } catch (const EDoxException& erro) {
            pelosBytes = QStringLiteral("erro: ") + erro.Mensagem();
        }
        EXPECT_EQ(pelosBytes, esperado) << c.nome;
    }

    // Só o texto gravado por último, byte a byte, com destino na raiz.
    const QString gravado = gravar({}, assinaturaAntiga);
    QByteArray bytes = gravado.toUtf8();
    bytes.chop(1);
    TXmlTextoGravado t;
    // The starting point for the refusals below: the same bytes and names are accepted here, so
    // each false that follows is due to the one thing changed.
    EXPECT_TRUE(t.DoEscritor(bytes, "infNFe", "NFe"));
    // infNFeSupl does exist in this text, as a child of the root; it is refused because the
    // destination has to be the root itself.
    EXPECT_FALSE(t.DoEscritor(bytes, "infNFe", "infNFeSupl")) << "destino fora da raiz";
    EXPECT_FALSE(t.DoEscritor(bytes, "NFe", "")) << "a raiz como assinado";
    QByteArray trocado = bytes;
    // The first "35" is in the Id, which goes from NFe35... to NFe45.... The length stays the
    // same, so only a comparison of the content can notice it.
    trocado[trocado.indexOf("35")] = '4';
    EXPECT_FALSE(t.DoEscritor(trocado, "infNFe", "NFe")) << "um byte trocado";
    EXPECT_FALSE(t.DoEscritor(bytes + "\n", "infNFe", "NFe")) << "tamanho diferente";
    // From here on the marks belong to this text. The earlier one is refused by DoEscritor but, as
    // checked below, still gets the same signature as by the tree.
    const QString outro = gravar({}, {});
    EXPECT_FALSE(t.DoEscritor(bytes, "infNFe", "NFe")) << "outro texto gravado depois";
    const QString gravadoPelaArvore = assinar(gravado, false);
    EXPECT_EQ(assinar(gravado, true), gravadoPelaArvore);
    QByteArray bytesOutro = outro.toUtf8();
    bytesOutro.chop(1);
    // The signings of the other text in between did not disturb the marks of the last write.
    EXPECT_TRUE(t.DoEscritor(bytesOutro, "infNFe", "NFe"));

    // A assinatura pelas marcas confere também numa ferramenta independente.
    const QString assinado = ssl.Assinar(gravar({}, assinaturaAntiga), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    QString msg;
    EXPECT_TRUE(Confere(assinado, msg)) << msg.toStdString();
    const QString xs = Xmlsec(assinado);
    if (xs != QLatin1String("pular")) { EXPECT_EQ(xs, QString()) << xs.toStdString(); }
}

// O texto UTF-8 que a gravação entrega divide a memória com ela: quem o
// guarda não o vê mudar com a gravação seguinte, a assinatura dele (com ou
// sem outra cópia guardada) é a do caminho pela árvore, e um texto mudado
// por quem o recebeu não é tomado pelo que foi gravado.
TEST_F(AssinaturaTest, TextoEntreguePelaGravacaoSemCopia)
{
    const QByteArray declaracao("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // NFe > infNFe > itens; itens bastantes para o texto ocupar o espaço
    // da gravação (e ser entregue na mesma memória)
    auto gravarCom = [&](int itens, const QString& produto, QByteArrayView prefixo, bool comoTexto) {
        TDoxXmlDocument doc;
        doc.SaveOptions = DoxXmlSave::NoDecl | DoxXmlSave::NoEmpty;
        auto raiz = doc.CreateElement(QStringLiteral("NFe"), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
        TDoxXmlNode* inf = raiz->AddChild(QStringLiteral("infNFe"));
        inf->SetAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
        inf->SetAttribute(QStringLiteral("Id"), QStringLiteral("NFe35260112345678000195550010000001231123456785"));
        for (int i = 1; i <= itens; ++i) {
            // como o escritor: cada item gravado como texto assim que montado
            std::optional<TDoxXmlDocument::TGrupoGravado> grupo;
            // The group is opened before the item is created, and there is one for each turn of
            // the loop. The optional lets the same loop build the items as ordinary nodes when
            // comoTexto is false.
            if (comoTexto) grupo.emplace(doc);
            auto det = doc.CreateElement(QStringLiteral("det"));
            det->SetAttribute(QStringLiteral("nItem"), QString::number(i));
            det->AddChild(QStringLiteral("xProd"))->SetContent(produto + QString::number(i));
            // The item is handed over in both cases. Gravar takes it and returns what is to be
            // appended in its place.
            inf->AppendChild(grupo ? grupo->Gravar(std::move(det)) : std::move(det));
        }
        doc.SetRoot(std::move(raiz));
        // The save options leave the declaration out, so it appears only when it comes in prefixo,
        // written in the same memory ahead of the root.
        return doc.SaveToXmlUtf8(prefixo);
    };
    // Gives the reference signature. The text is copied byte by byte first, so the signing
    // receives memory that no one else shares and cannot change the text under test.
    auto pelaArvore = [&](const QByteArray& xml) {
        Signer()->AtalhoDoTexto = false;
        const QByteArray r = ssl.AssinarUtf8(QByteArray(xml.constData(), xml.size()), QStringLiteral("NFe"),
                                             QStringLiteral("infNFe"));
        Signer()->AtalhoDoTexto = true;
        return r;
    };
    // Takes the text by value and moves it on. With a variable, the caller still holds the same
    // memory during the signing; with the direct result of a write, the caller keeps nothing. The
    // two situations are tested further down by how this is called.
    auto assinar = [&](QByteArray xml) {
        return ssl.AssinarUtf8(std::move(xml), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    };
    struct Caso {
        const char* nome;
        int itens;
        QByteArrayView prefixo;
        bool comoTexto;
    };
    const Caso casos[] = {
        {"grande, com declaração", 400, declaracao, false},
        {"grande, sem declaração", 400, {}, false},
        {"pequeno", 2, declaracao, false},
        {"itens como texto, com declaração", 400, declaracao, true},
        {"itens como texto, sem declaração", 400, {}, true},
        {"um item como texto", 1, declaracao, true},
    };
    for (const Caso& c : casos) {
        auto gravar = [&](int itens, const QString& produto, QByteArrayView prefixo) {
            return gravarCom(itens, produto, prefixo, c.comoTexto);
        };
        const QByteArray primeiro = gravar(c.itens, QStringLiteral("PRODUTO COM NOME LONGO & <MARCAS> "), c.prefixo);
        // A deep copy on purpose. A plain assignment would share the memory with primeiro, and an
        // unwanted write to it would change both, so the comparisons below could never fail.
        const QByteArray copia(primeiro.constData(), primeiro.size());
        ASSERT_TRUE(copia.startsWith(c.prefixo.toByteArray() + "<NFe")) << c.nome;
        // Here the final line break stays in the text passed to AssinarUtf8, which has to cope
        // with it on its own.
        ASSERT_TRUE(copia.endsWith("</NFe>\n")) << c.nome;
        const QByteArray esperado = pelaArvore(copia);
        // quem gravou ainda guarda a memória, e quem recebeu também
        EXPECT_EQ(assinar(primeiro), esperado) << c.nome;
        EXPECT_EQ(primeiro, copia) << c.nome;

        // a gravação seguinte não escreve no texto entregue antes
        const QByteArray segundo = gravar(c.itens, QStringLiteral("OUTRO PRODUTO "), c.prefixo);
        EXPECT_EQ(primeiro, copia) << c.nome;
        // Makes sure that the second write really produced another text; if it were equal, the
        // check just above would prove nothing.
        EXPECT_NE(segundo, copia) << c.nome;
        EXPECT_EQ(assinar(segundo), pelaArvore(segundo)) << c.nome;

        // o texto mudado por quem o recebeu não passa pelo gravado
        gravar(c.itens, QStringLiteral("PRODUTO COM NOME LONGO & <MARCAS> "), c.prefixo);
        QByteArray mudado = gravar(c.itens, QStringLiteral("PRODUTO COM NOME LONGO & <MARCAS> "), c.prefixo);
        // Only one letter changes, in the first product, and the length stays the same. If the
        // memory is shared, QByteArray separates its own copy before writing.
        mudado[mudado.indexOf("PRODUTO")] = 'Q';
        EXPECT_EQ(assinar(mudado), pelaArvore(mudado)) << c.nome;
        // The changed letter is inside infNFe and must change the signature. This shows that the
        // equality above was not reached by signing the text as it was written.
        EXPECT_NE(pelaArvore(mudado), esperado) << c.nome;

        // o texto que só quem assina tem (o da gravação, passado adiante)
        // recebe a assinatura na própria memória: o mesmo resultado, e o
        // texto entregue antes fica como estava
        EXPECT_EQ(assinar(gravar(c.itens, QStringLiteral("PRODUTO COM NOME LONGO & <MARCAS> "), c.prefixo)),
                  esperado)
            << c.nome;
        EXPECT_EQ(primeiro, copia) << c.nome;
        const QByteArray terceiro = assinar(gravar(c.itens, QStringLiteral("OUTRO PRODUTO "), c.prefixo));
        // terceiro comes from a write with the same items, product and prefix as segundo, so the
        // text is the same and segundo serves as the reference.
        EXPECT_EQ(terceiro, pelaArvore(segundo)) << c.nome;
        // The last write was of the other product, so the marks do not match this text; the
        // signature has to come out right all the same.
        EXPECT_EQ(assinar(QByteArray(copia.constData(), copia.size())), esperado) << c.nome;
    }
}

// O lote de eventos que o próprio motor assina (um envEvento com um evento)
// é conferido pelo nome do elemento assinado, como o xmlsec1 o confere; uma
// alteração do evento continua recusada.
TEST_F(AssinaturaTest, EventoAssinadoNoLoteConfere)
{
    // The signed element is two levels below the root, and the namespace is declared only on
    // envEvento. infEvento inherits it, and the digest has to take it into account.
    const QString lote = QStringLiteral(
        "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote>"
        "<evento versao=\"1.00\"><infEvento Id=\"ID1101113526011234567800019555001000000123112345678501\">"
        "<cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ>"
        "<chNFe>35260112345678000195550010000001231123456785</chNFe><dhEvento>2026-01-10T10:00:00-03:00</dhEvento>"
        "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
        "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>135260000000001</nProt>"
        "<xJust>Erro na digitacao do documento</xJust></detEvento></infEvento></evento></envEvento>");
    // The destination is evento, an inner element and not the root of the batch, so the signature
    // goes inside the event it belongs to.
    const QString assinado = ssl.Assinar(lote, QStringLiteral("evento"), QStringLiteral("infEvento"));
    QString msg;
    EXPECT_TRUE(Confere(assinado, msg, QStringLiteral("infEvento"))) << msg.toStdString();
    if (const QString xmlsec = Xmlsec(assinado, QStringLiteral("infEvento")); xmlsec != QLatin1String("pular")) {
        EXPECT_EQ(xmlsec, QString());
    }
    // QString::replace works in place, so it is applied to a copy. Only the case of one letter
    // changes, in the justification inside infEvento.
    const QString alterado = QString(assinado).replace(QStringLiteral("Erro na digitacao"), QStringLiteral("Erro na digitacaO"));
    EXPECT_FALSE(Confere(alterado, msg, QStringLiteral("infEvento")));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("DigestValue não confere"))) << msg.toStdString();
}
