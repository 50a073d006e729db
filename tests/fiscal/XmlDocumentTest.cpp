/*
 * Checks how XML documents are built, saved, searched, reloaded and destroyed, mostly by comparing
 * the exact text they produce. Documents built for output generally come from
 * DocumentoSemDeclaracao, so expected strings have no declaration and keep explicit closing tags,
 * while MensagemDe turns a thrown error into text that can be compared. An element made by
 * CreateElement belongs to its unique_ptr until SetRoot or AppendChild takes it over; from then on
 * tests reach it through raw pointers that the tree owns. The last test follows that ownership
 * across documents and threads.
 */
#include "fiscal/engine/DoxXmlDocument.h"

#include "tests/support/PastaTemporaria.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/TextoNasFalhas.h"

namespace {

// Mensagem da exceção XML lançada por f ("" quando não lança).
template <class F>
QString MensagemDe(F&& f)
{
    try {
        // Only EDoxXmlException becomes text; any other exception goes on to gtest and fails the
        // test.
        f();
    } catch (const EDoxXmlException& e) {
        return e.Mensagem();
    }
    // An f that returns normally gives an empty string, which differs from each expected message,
    // so a missing exception shows up as a failed comparison.
    return QString();
}

// NoDecl leaves out the <?xml ...?> line and NoEmpty writes <vazio></vazio> instead of <vazio/>.
// Expected strings in the callers depend on both flags.
std::unique_ptr<TDoxXmlDocument> DocumentoSemDeclaracao()
{
    auto doc = std::make_unique<TDoxXmlDocument>();
    doc->SaveOptions = DoxXmlSave::NoDecl | DoxXmlSave::NoEmpty;
    return doc;
}

} // namespace

TEST(XmlDocument, MontaEGravaSemDeclaracaoESemTagVaziaAbreviada)
{
    auto doc = DocumentoSemDeclaracao();
    auto raiz = doc->CreateElement(QStringLiteral("NFe"), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    TDoxXmlNode* inf = raiz->AddChild(QStringLiteral("infNFe"));
    inf->SetAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
    inf->AddChild(QStringLiteral("xNome"))->SetContent(QStringLiteral("João & Cia <Ltda> \"A\""));
    inf->AddChild(QStringLiteral("vazio"));
    // Ownership moves to the document, so raiz must not be used after this line; the tree is
    // reached through doc->Root().
    doc->SetRoot(std::move(raiz));

    // In element text &, < and > are escaped but double quotes stay as they are. SaveToXml also
    // ends with a line break after the root.
    EXPECT_EQ(doc->SaveToXml(),
              QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\">"
                             "<xNome>João &amp; Cia &lt;Ltda&gt; \"A\"</xNome><vazio></vazio></infNFe></NFe>\n"));
    // OuterXml of an inner node has neither the final line break nor the xmlns, which was declared
    // on the root.
    EXPECT_EQ(doc->Root()->Children().Items(0)->OuterXml(),
              QStringLiteral("<infNFe versao=\"4.00\"><xNome>João &amp; Cia &lt;Ltda&gt; \"A\"</xNome>"
                             "<vazio></vazio></infNFe>"));

    // padrão do documento: com declaração
    TDoxXmlDocument padrao(QStringLiteral("a"));
    EXPECT_TRUE(padrao.SaveToXml().startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
}

TEST(XmlDocument, ConteudoAcumulaESempreEhTexto)
{
    auto doc = DocumentoSemDeclaracao();
    doc->SetRoot(doc->CreateElement(QStringLiteral("r")));
    TDoxXmlNode* a = doc->Root()->AddChild(QStringLiteral("a"));
    a->SetContent(QStringLiteral("um"));
    a->SetContent(QStringLiteral(" dois"));
    EXPECT_EQ(a->Content(), QStringLiteral("um dois"));
    EXPECT_EQ(a->Children().Count(), 1); // os textos se fundem num só nó

    // texto que parece CDATA continua sendo texto, escapado
    TDoxXmlNode* b = doc->Root()->AddChild(QStringLiteral("b"));
    b->SetContent(QStringLiteral("antes<![CDATA[<x>]]>depois"));
    // Each < and > is escaped separately, so "<x>" becomes "&lt;x&gt;" and "]]>" becomes "]]&gt;";
    // Content() then returns the original characters.
    EXPECT_EQ(b->OuterXml(), QStringLiteral("<b>antes&lt;![CDATA[&lt;x&gt;]]&gt;depois</b>"));
    EXPECT_EQ(b->Content(), QStringLiteral("antes<![CDATA[<x>]]>depois"));

    // CDATA só quando pedido
    TDoxXmlNode* c = doc->Root()->AddChild(QStringLiteral("qrCode"));
    c->AddCDATA(QStringLiteral("https://x/?chNFe=1&nVersao=100"));
    // Inside CDATA the & of the query string is written raw, not as &amp;.
    EXPECT_EQ(c->OuterXml(), QStringLiteral("<qrCode><![CDATA[https://x/?chNFe=1&nVersao=100]]></qrCode>"));
    EXPECT_EQ(c->Content(), QStringLiteral("https://x/?chNFe=1&nVersao=100"));

    // "]]>" não cabe em CDATA: vira texto escapado
    TDoxXmlNode* d = doc->Root()->AddChild(QStringLiteral("d"));
    d->AddCDATA(QStringLiteral("a]]><b>"));
    // A "]]>" inside the section would end it early and leave "<b>" to be read as markup, hence
    // the fallback to escaped text.
    EXPECT_EQ(d->OuterXml(), QStringLiteral("<d>a]]&gt;&lt;b&gt;</d>"));
}

TEST(XmlDocument, AtributosENamespaces)
{
    auto doc = DocumentoSemDeclaracao();
    doc->SetRoot(doc->CreateElement(QStringLiteral("r")));
    TDoxXmlNode* r = doc->Root();
    r->SetAttribute(QStringLiteral("Id"), QStringLiteral("1"));
    r->SetAttribute(QStringLiteral("Id"), QStringLiteral("a\"b&c"));
    // Setting Id a second time replaces the value instead of adding a duplicate, which would make
    // the XML malformed.
    EXPECT_EQ(r->Attributes().Count(), 1);
    EXPECT_EQ(r->Attributes().Items(QStringLiteral("Id"))->Content(), QStringLiteral("a\"b&c"));
    // Attribute lookup is case-sensitive: "id" does not find "Id", and a miss returns nullptr
    // rather than throwing.
    EXPECT_EQ(r->Attributes().Items(QStringLiteral("id")), nullptr);
    EXPECT_EQ(doc->SaveToXml(), QStringLiteral("<r Id=\"a&quot;b&amp;c\"></r>\n"));

    // A namespace made only of spaces counts as empty.
    EXPECT_EQ(MensagemDe([&] { r->SetNamespace(QStringLiteral("  ")); }),
              QStringLiteral("Erro Namespace não pode ser vazio ou nulo"));
    r->SetNamespace(QStringLiteral("urn:a"), QStringLiteral("x"));
    // Prefix x is already bound to urn:a on this node, so binding it to urn:b is refused.
    EXPECT_EQ(MensagemDe([&] { r->SetNamespace(QStringLiteral("urn:b"), QStringLiteral("x")); }),
              QStringLiteral("Erro ao adicionar namespace"));
    // A blank prefix declares the default namespace, written as plain xmlns.
    r->SetNamespace(QStringLiteral("urn:padrao"), QStringLiteral(" "));
    // Two remain, x and the default one: the refused calls above left nothing behind.
    EXPECT_EQ(r->Namespaces().Count(), 2);
    EXPECT_EQ(doc->SaveToXml(), QStringLiteral("<r xmlns:x=\"urn:a\" xmlns=\"urn:padrao\" Id=\"a&quot;b&amp;c\"></r>\n"));

    EXPECT_EQ(MensagemDe([&] { TDoxXmlNode n(doc.get(), nullptr); }), QStringLiteral("XmlNode não pode ser nulo."));
    // With both arguments null the document is the one reported, so it is checked before the node.
    EXPECT_EQ(MensagemDe([&] { TDoxXmlNode n(nullptr, nullptr); }), QStringLiteral("XmlDocument não pode ser nulo."));
}

TEST(XmlDocument, LeEPercorrePeloNomeLocal)
{
    TDoxXmlDocument doc;
    // The text is already a decoded QString although its declaration says ISO-8859-1; the accents
    // in "ação" must still arrive intact.
    doc.LoadFromXml(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
        "<retorno xmlns=\"urn:a\" xmlns:n=\"urn:n\" versao=\"4.00\">"
        "texto<n:infNFe>prefixado</n:infNFe><infNFe>simples</infNFe><xMotivo>Autorizado o uso &amp; ação</xMotivo>"
        "<!-- comentário --></retorno>"));
    TDoxXmlNode* raiz = doc.Root();
    ASSERT_NE(raiz, nullptr);
    EXPECT_EQ(raiz->Name(), QStringLiteral("retorno"));
    EXPECT_EQ(raiz->Children().Count(), 5); // texto, dois infNFe, xMotivo e comentário
    EXPECT_EQ(raiz->Children().Find(QStringLiteral("text"))->Content(), QStringLiteral("texto"));

    // Find skips n:infNFe, though it comes first, and returns the unprefixed element. FindAnyNs
    // ignores the prefix and so returns the first one in document order.
    EXPECT_EQ(raiz->Children().Find(QStringLiteral("infNFe"))->Content(), QStringLiteral("simples"));
    EXPECT_EQ(raiz->Children().FindAnyNs(QStringLiteral("infNFe"))->Content(), QStringLiteral("prefixado"));
    EXPECT_EQ(raiz->Children().FindAnyNs(QStringLiteral("infNFe"))->Name(), QStringLiteral("n:infNFe"));
    EXPECT_EQ(raiz->Children().FindAll(QStringLiteral("infNFe")).size(), 1u);
    EXPECT_EQ(raiz->Children().FindAllAnyNs(QStringLiteral("infNFe")).size(), 2u);
    // A failed search gives nullptr for a single node and an empty list for FindAll, so callers
    // must test the pointer before using it.
    EXPECT_EQ(raiz->Children().Find(QStringLiteral("nada")), nullptr);
    EXPECT_TRUE(raiz->Children().FindAll(QStringLiteral("nada")).empty());
    EXPECT_EQ(raiz->Children().FindAnyNs(QStringLiteral("xMotivo"))->Content(),
              QStringLiteral("Autorizado o uso & ação"));
    EXPECT_EQ(raiz->Attributes().Items(QStringLiteral("versao"))->Content(), QStringLiteral("4.00"));

    int elementos = 0;
    for (TDoxXmlNode* n : raiz->Children())
        if (!n->LocalName().isEmpty() && n->LocalName() != QLatin1String("text")) ++elementos;
    // Of the five children only the text node is skipped; the comment has a non-empty local name
    // too, so it is counted with the three elements.
    EXPECT_EQ(elementos, 4);

    // ler de novo troca a árvore inteira
    doc.LoadFromXml(QStringLiteral("<outro/>"));
    EXPECT_EQ(doc.Root()->Name(), QStringLiteral("outro"));
    EXPECT_EQ(doc.Root()->Children().Count(), 0);
}

TEST(XmlDocument, ErroDeLeituraMantemAArvoreAnterior)
{
    TDoxXmlDocument doc;
    doc.LoadFromXml(QStringLiteral("<a><b>1</b></a>"));
    // Three kinds of bad input: nothing at all, tags closed in the wrong order, and text without a
    // root element.
    for (const QString& ruim : {QString(), QStringLiteral("<a><b></a>"), QStringLiteral("texto solto")}) {
        const QString msg = MensagemDe([&] { doc.LoadFromXml(ruim); });
        EXPECT_FALSE(msg.isEmpty()) << qPrintable(ruim);
        // Stops here if the old tree was lost, since the next line dereferences the root.
        ASSERT_NE(doc.Root(), nullptr);
        EXPECT_EQ(doc.Root()->Children().Find(QStringLiteral("b"))->Content(), QStringLiteral("1"));
    }
    doc.SaveOptions = DoxXmlSave::NoDecl;
    EXPECT_EQ(doc.SaveToXml().trimmed(), QStringLiteral("<a><b>1</b></a>"));
}

TEST(XmlDocument, EntidadeExternaNaoEhCarregada)
{
    TPastaTemporaria pasta;
    pasta.Grava(QStringLiteral("segredo.txt"), "SEGREDO-LOCAL");
    pasta.Grava(QStringLiteral("ext.dtd"), "<!ENTITY dtdext \"SEGREDO-DTD\">");
    const QString url = QStringLiteral("file://") + pasta.Arquivo(QStringLiteral("segredo.txt"));
    const QString dtd = QStringLiteral("file://") + pasta.Arquivo(QStringLiteral("ext.dtd"));

    // Each case takes a different route to an outside file: an entity used in the content, a
    // parameter entity that pulls in declarations, and an external DTD subset.
    const QString casos[] = {
        QStringLiteral("<!DOCTYPE a [<!ENTITY xxe SYSTEM \"%1\">]><a><b>&xxe;</b></a>").arg(url),
        QStringLiteral("<!DOCTYPE a [<!ENTITY % p SYSTEM \"%1\"> %p;]><a><b>x</b></a>").arg(dtd),
        QStringLiteral("<!DOCTYPE a SYSTEM \"%1\"><a><b>x</b></a>").arg(dtd),
    };
    for (const QString& xml : casos) {
        TDoxXmlDocument doc;
        try {
            doc.LoadFromXml(xml);
        } catch (const EDoxXmlException&) {
            continue; // recusar também serve
        }
        ASSERT_NE(doc.Root(), nullptr);
        // Both outside files contain "SEGREDO" in capitals. The search is case-sensitive, so the
        // file name segredo.txt in a saved DOCTYPE does not count as a leak.
        EXPECT_FALSE(doc.Root()->Content().contains(QStringLiteral("SEGREDO"))) << qPrintable(xml);
        EXPECT_FALSE(doc.SaveToXml().contains(QStringLiteral("SEGREDO"))) << qPrintable(xml);
    }
}

TEST(XmlDocument, RaizTrocadaELimpa)
{
    auto doc = DocumentoSemDeclaracao();
    // SetRoot returns the attached root, so the child can be added in the same expression.
    doc->SetRoot(doc->CreateElement(QStringLiteral("a")))->AddChild(QStringLiteral("filho"));
    doc->SetRoot(doc->CreateElement(QStringLiteral("b")));
    // Replacing the root drops the whole former tree, including filho.
    EXPECT_EQ(doc->SaveToXml().trimmed(), QStringLiteral("<b></b>"));
    doc->Clear();
    EXPECT_EQ(doc->Root(), nullptr);

    // elemento criado e não anexado é liberado pelo dono; anexar nullptr não faz nada
    auto solto = doc->CreateElement(QStringLiteral("solto"));
    solto->AddChild(QStringLiteral("x"))->SetContent(QStringLiteral("1"));
    doc->SetRoot(doc->CreateElement(QStringLiteral("r")));
    EXPECT_EQ(doc->Root()->AppendChild(nullptr), nullptr);
    EXPECT_EQ(doc->Root()->Children().Count(), 0);
}

// Nós soltos sobrevivem ao documento que os criou (os blocos de nós só voltam
// ao sistema com o último nó deles), também quando criados numa thread e
// liberados em outra; a memória reaproveitada por documentos seguintes não
// pode alcançá-los.
TEST(XmlDocument, NosSoltosSobrevivemAoDocumentoEATrocaDeThread)
{
    // Builds n elements under a root. When soltos is given, those at 0, 97, 194 and so on are kept
    // out of the tree and handed to the caller.
    auto montar = [](TDoxXmlDocument& doc, int n, const QString& prefixo,
                     std::vector<std::unique_ptr<TDoxXmlNode>>* soltos) {
        TDoxXmlNode* raiz = doc.SetRoot(doc.CreateElement(QStringLiteral("r")));
        for (int i = 0; i < n; ++i) {
            auto e = doc.CreateElement(prefixo + QString::number(i));
            e->SetContent(QStringLiteral("v") + QString::number(i));
            if (soltos && i % 97 == 0) soltos->push_back(std::move(e));
            else raiz->AppendChild(std::move(e));
        }
    };
    // Both %1 markers take the same name: prefix "a" with i = 97 gives <a97>v97</a97>.
    auto esperado = [](const QString& prefixo, int i) {
        const QString nome = prefixo + QString::number(i);
        return QStringLiteral("<%1>v%2</%1>").arg(nome).arg(i);
    };

    std::vector<std::unique_ptr<TDoxXmlNode>> soltos;
    {
        auto doc = DocumentoSemDeclaracao();
        // The document dies at the closing brace below while the nodes in soltos stay alive.
        montar(*doc, 5000, QStringLiteral("a"), &soltos);
    }
    // documentos seguintes ocupam a memória liberada
    for (int k = 0; k < 3; ++k) {
        auto outro = DocumentoSemDeclaracao();
        montar(*outro, 5000, QStringLiteral("b"), nullptr);
        EXPECT_EQ(outro->Root()->Children().Count(), 5000);
    }
    // Indexes 0 to 4947 in steps of 97 (51 × 97 = 4947) make 52 loose nodes.
    ASSERT_EQ(soltos.size(), 52u);
    for (size_t j = 0; j < soltos.size(); ++j)
        EXPECT_EQ(soltos[j]->OuterXml(), esperado(QStringLiteral("a"), int(j) * 97));

    // anexados a outro documento e gravados com ele
    auto destino = DocumentoSemDeclaracao();
    TDoxXmlNode* raiz = destino->SetRoot(destino->CreateElement(QStringLiteral("d")));
    // The first ten now belong to destino and their entries in soltos are null, so later loops
    // over soltos must start at 10.
    for (size_t j = 0; j < 10; ++j) raiz->AppendChild(std::move(soltos[j]));
    QString gravado = QStringLiteral("<d>");
    for (int j = 0; j < 10; ++j) gravado += esperado(QStringLiteral("a"), j * 97);
    EXPECT_EQ(destino->SaveToXml().trimmed(), gravado + QStringLiteral("</d>"));

    // criados numa thread (documento e nós lidos), liberados em outra
    std::unique_ptr<TDoxXmlDocument> daThread;
    std::vector<std::unique_ptr<TDoxXmlNode>> soltosDaThread;
    // The join comes right after the start, so the main thread touches none of the captured
    // variables while the worker runs and no lock is needed.
    std::thread([&] {
        daThread = DocumentoSemDeclaracao();
        montar(*daThread, 3000, QStringLiteral("t"), &soltosDaThread);
        auto lido = std::make_unique<TDoxXmlDocument>();
        lido->LoadFromXml(QStringLiteral("<x><y>1</y><y>2</y></x>"));
        EXPECT_EQ(lido->Root()->Children().Count(), 2);
        // os soltos da thread principal saem aqui
        for (size_t j = 10; j < soltos.size(); ++j) soltos[j].reset();
    }).join();
    // For 3000 elements the loose ones are 0 to 2910, 31 in all, which leaves 2969 attached.
    EXPECT_EQ(daThread->Root()->Children().Count(), 3000 - int(soltosDaThread.size()));
    // 2999 is not a multiple of 97, so it was attached, and it is the last child, at position
    // 2968.
    EXPECT_EQ(daThread->Root()->Children().Items(2999 - int(soltosDaThread.size()))->OuterXml(),
              esperado(QStringLiteral("t"), 2999));
    // The document goes first and its loose nodes are read afterwards, now on a thread other than
    // the one that made them.
    daThread.reset();
    for (size_t j = 0; j < soltosDaThread.size(); ++j)
        EXPECT_EQ(soltosDaThread[j]->OuterXml(), esperado(QStringLiteral("t"), int(j) * 97));
    soltosDaThread.clear();
    // Frees the ten adopted nodes, whose original document was destroyed long before.
    destino.reset();
}
