/*
 * Exercises an XML document and its nodes: building, escaping, namespaces, lookup, reading, and
 * the return of node memory. Elements come out of CreateElement as owning pointers and move into a
 * tree through SetRoot or AppendChild, which hand back a plain pointer for further work. Results
 * are checked by writing the tree with SaveToXml or a single node with OuterXml and comparing the
 * text. The later tests also take a snapshot of the node memory counters first, build and release
 * documents in different orders and threads, and require the counters to return to that snapshot.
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
    // Just EDoxXmlException is caught; another type passes through and fails the test. Since no
    // exception gives an empty string, comparing with a message also proves that something was
    // raised.
    try {
        f();
    } catch (const EDoxXmlException& e) {
        return e.Mensagem();
    }
    return QString();
}

// NoDecl leaves out the XML declaration and NoEmpty writes an empty element as "<vazio></vazio>",
// which keeps the expected strings in the tests short and exact.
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
    // The element belongs to raiz until SetRoot takes it. The pointers returned by AddChild do not
    // own anything, and the nodes belong to their parent.
    auto raiz = doc->CreateElement(QStringLiteral("NFe"), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    TDoxXmlNode* inf = raiz->AddChild(QStringLiteral("infNFe"));
    inf->SetAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
    // Covers the escaping rule for text: "&", "<" and ">" become entities, while quotes and
    // accented letters are written as they are.
    inf->AddChild(QStringLiteral("xNome"))->SetContent(QStringLiteral("João & Cia <Ltda> \"A\""));
    inf->AddChild(QStringLiteral("vazio"));
    doc->SetRoot(std::move(raiz));

    EXPECT_EQ(doc->SaveToXml(),
              QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\">"
                             "<xNome>João &amp; Cia &lt;Ltda&gt; \"A\"</xNome><vazio></vazio></infNFe></NFe>\n"));
    // Compared with SaveToXml, OuterXml adds no final line break, and the inherited default
    // namespace is not repeated on the inner element.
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
    // SetContent appends instead of replacing, and the two pieces end up in one text node. Code
    // that wants to change a value cannot simply call it again.
    a->SetContent(QStringLiteral(" dois"));
    EXPECT_EQ(a->Content(), QStringLiteral("um dois"));
    EXPECT_EQ(a->Children().Count(), 1); // os textos se fundem num só nó

    // texto que parece CDATA continua sendo texto, escapado
    TDoxXmlNode* b = doc->Root()->AddChild(QStringLiteral("b"));
    b->SetContent(QStringLiteral("antes<![CDATA[<x>]]>depois"));
    EXPECT_EQ(b->OuterXml(), QStringLiteral("<b>antes&lt;![CDATA[&lt;x&gt;]]&gt;depois</b>"));
    EXPECT_EQ(b->Content(), QStringLiteral("antes<![CDATA[<x>]]>depois"));

    // CDATA só quando pedido
    TDoxXmlNode* c = doc->Root()->AddChild(QStringLiteral("qrCode"));
    // Inside CDATA the "&" stays unescaped, which is why the address reads the same in the XML and
    // in Content().
    c->AddCDATA(QStringLiteral("https://x/?chNFe=1&nVersao=100"));
    EXPECT_EQ(c->OuterXml(), QStringLiteral("<qrCode><![CDATA[https://x/?chNFe=1&nVersao=100]]></qrCode>"));
    EXPECT_EQ(c->Content(), QStringLiteral("https://x/?chNFe=1&nVersao=100"));

    // "]]>" não cabe em CDATA: vira texto escapado
    TDoxXmlNode* d = doc->Root()->AddChild(QStringLiteral("d"));
    // The sequence "]]>" would close the section early, so AddCDATA falls back to ordinary text
    // and Content is preserved by escaping.
    d->AddCDATA(QStringLiteral("a]]><b>"));
    EXPECT_EQ(d->OuterXml(), QStringLiteral("<d>a]]&gt;&lt;b&gt;</d>"));
}

TEST(XmlDocument, AtributosENamespaces)
{
    auto doc = DocumentoSemDeclaracao();
    doc->SetRoot(doc->CreateElement(QStringLiteral("r")));
    TDoxXmlNode* r = doc->Root();
    r->SetAttribute(QStringLiteral("Id"), QStringLiteral("1"));
    // Setting an attribute that already exists replaces its value, unlike SetContent, so the count
    // remains 1.
    r->SetAttribute(QStringLiteral("Id"), QStringLiteral("a\"b&c"));
    EXPECT_EQ(r->Attributes().Count(), 1);
    EXPECT_EQ(r->Attributes().Items(QStringLiteral("Id"))->Content(), QStringLiteral("a\"b&c"));
    // Attribute names are case sensitive; a missing one gives nullptr, so callers have to check
    // before reading Content.
    EXPECT_EQ(r->Attributes().Items(QStringLiteral("id")), nullptr);
    // In attribute values the quote is escaped too, because quotes delimit the value; in element
    // text it is not.
    EXPECT_EQ(doc->SaveToXml(), QStringLiteral("<r Id=\"a&quot;b&amp;c\"></r>\n"));

    // A namespace made of blanks alone is refused like an empty one.
    EXPECT_EQ(MensagemDe([&] { r->SetNamespace(QStringLiteral("  ")); }),
              QStringLiteral("Erro Namespace não pode ser vazio ou nulo"));
    r->SetNamespace(QStringLiteral("urn:a"), QStringLiteral("x"));
    // Prefix x is already bound to urn:a on this element, so binding it again to another address
    // raises an error and keeps the first binding.
    EXPECT_EQ(MensagemDe([&] { r->SetNamespace(QStringLiteral("urn:b"), QStringLiteral("x")); }),
              QStringLiteral("Erro ao adicionar namespace"));
    // A blank prefix counts as no prefix, so this declares the default namespace.
    r->SetNamespace(QStringLiteral("urn:padrao"), QStringLiteral(" "));
    // Two declarations, x and the default one: the two refused calls left nothing behind.
    EXPECT_EQ(r->Namespaces().Count(), 2);
    // Declarations are written before attributes, although Id was set first, and in the order in
    // which they were added.
    EXPECT_EQ(doc->SaveToXml(), QStringLiteral("<r xmlns:x=\"urn:a\" xmlns=\"urn:padrao\" Id=\"a&quot;b&amp;c\"></r>\n"));

    EXPECT_EQ(MensagemDe([&] { TDoxXmlNode n(doc.get(), nullptr); }), QStringLiteral("XmlNode não pode ser nulo."));
    // With both arguments null the message is about the document, which shows that it is checked
    // before the node.
    EXPECT_EQ(MensagemDe([&] { TDoxXmlNode n(nullptr, nullptr); }), QStringLiteral("XmlDocument não pode ser nulo."));
}

TEST(XmlDocument, LeEPercorrePeloNomeLocal)
{
    TDoxXmlDocument doc;
    // The text is already a QString, so the ISO-8859-1 in the declaration must not cause a second
    // decoding; the accented xMotivo checked below would come out wrong.
    doc.LoadFromXml(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
        "<retorno xmlns=\"urn:a\" xmlns:n=\"urn:n\" versao=\"4.00\">"
        "texto<n:infNFe>prefixado</n:infNFe><infNFe>simples</infNFe><xMotivo>Autorizado o uso &amp; ação</xMotivo>"
        "<!-- comentário --></retorno>"));
    TDoxXmlNode* raiz = doc.Root();
    ASSERT_NE(raiz, nullptr);
    EXPECT_EQ(raiz->Name(), QStringLiteral("retorno"));
    EXPECT_EQ(raiz->Children().Count(), 5); // texto, dois infNFe, xMotivo e comentário
    // Text nodes are found under the name "text", which is what libxml2 calls them.
    EXPECT_EQ(raiz->Children().Find(QStringLiteral("text"))->Content(), QStringLiteral("texto"));

    // Find skips the element with prefix n and returns the plain one. FindAnyNs looks at the local
    // name alone and so returns the prefixed element, which comes first.
    EXPECT_EQ(raiz->Children().Find(QStringLiteral("infNFe"))->Content(), QStringLiteral("simples"));
    EXPECT_EQ(raiz->Children().FindAnyNs(QStringLiteral("infNFe"))->Content(), QStringLiteral("prefixado"));
    EXPECT_EQ(raiz->Children().FindAnyNs(QStringLiteral("infNFe"))->Name(), QStringLiteral("n:infNFe"));
    EXPECT_EQ(raiz->Children().FindAll(QStringLiteral("infNFe")).size(), 1u);
    EXPECT_EQ(raiz->Children().FindAllAnyNs(QStringLiteral("infNFe")).size(), 2u);
    // Find answers a missing name with nullptr and FindAll with an empty list; neither raises an
    // error.
    EXPECT_EQ(raiz->Children().Find(QStringLiteral("nada")), nullptr);
    EXPECT_TRUE(raiz->Children().FindAll(QStringLiteral("nada")).empty());
    EXPECT_EQ(raiz->Children().FindAnyNs(QStringLiteral("xMotivo"))->Content(),
              QStringLiteral("Autorizado o uso & ação"));
    EXPECT_EQ(raiz->Attributes().Items(QStringLiteral("versao"))->Content(), QStringLiteral("4.00"));

    int elementos = 0;
    // Five children minus the text node give 4: the comment also has a non-empty local name and is
    // counted with the three elements.
    for (TDoxXmlNode* n : raiz->Children())
        if (!n->LocalName().isEmpty() && n->LocalName() != QLatin1String("text")) ++elementos;
    EXPECT_EQ(elementos, 4);

    // ler de novo troca a árvore inteira
    doc.LoadFromXml(QStringLiteral("<outro/>"));
    // The root is fetched again because the earlier pointer belonged to the tree that was
    // replaced.
    EXPECT_EQ(doc.Root()->Name(), QStringLiteral("outro"));
    EXPECT_EQ(doc.Root()->Children().Count(), 0);
}

// Checks a cost instead of a result: a class-wide counter of names turned into text must not move
// during the searches. The second half compares the fast lookup with a plain comparison of
// LocalName.
TEST(XmlDocument, BuscaPeloNomeLocalNaoMontaONomeDeCadaNo)
{
    // A leitura de uma nota procura cada campo pelo nome local na lista dos
    // irmãos: a busca compara sem transformar em texto o nome de cada nó.
    TDoxXmlDocument doc;
    QString xml = QStringLiteral("<r xmlns:n=\"urn:n\">");
    // Produces campo0 to campo49, each holding its own number, so the content tells which element
    // was found.
    for (int i = 0; i < 50; ++i) xml += QStringLiteral("<campo%1>%1</campo%1>").arg(i);
    xml += QStringLiteral("<n:ide>p</n:ide>texto<det>1</det><det>2</det></r>");
    doc.LoadFromXml(xml);
    const TDoxXMLNodeList& filhos = doc.Root()->Children();

    const quint64 antes = TDoxXmlNode::NomesEmTexto();
    TDoxXmlNode* ide = filhos.FindAnyNs(QStringLiteral("ide"));
    TDoxXmlNode* ultimo = filhos.FindAnyNs(QStringLiteral("campo49"));
    const size_t dets = filhos.FindAllAnyNs(QStringLiteral("det")).size();
    // Despite the variable's name this search succeeds: campo4 exists and must come back with
    // content "4", not that of one of the longer names campo40 to campo49.
    TDoxXmlNode* nenhum = filhos.FindAnyNs(QStringLiteral("campo4"));
    // Compared right after the four searches, so the reads that follow cannot disturb the count.
    EXPECT_EQ(TDoxXmlNode::NomesEmTexto() - antes, 0u);

    ASSERT_NE(ide, nullptr);
    EXPECT_EQ(ide->Content(), QStringLiteral("p"));
    ASSERT_NE(ultimo, nullptr);
    EXPECT_EQ(ultimo->Content(), QStringLiteral("49"));
    EXPECT_EQ(dets, 2u);
    ASSERT_NE(nenhum, nullptr);
    EXPECT_EQ(nenhum->Content(), QStringLiteral("4"));
    // os mesmos nós que o nome local em texto acharia, também com nomes fora
    // do ASCII
    doc.LoadFromXml(QStringLiteral("<r xmlns:n=\"urn:n\"><n:ide>p</n:ide><ação>a</ação>texto<campo49/><n:são/></r>"));
    const TDoxXMLNodeList& outros = doc.Root()->Children();
    // The rows cover the edges of the comparison: "campo" is shorter and "campo490" longer than
    // campo49, "n:ide" is a qualified rather than a local name, and the empty name must not match
    // anything.
    const struct {
        const char* nome;
        int achados;
    } casos[] = {{"ação", 1}, {"são", 1}, {"text", 1}, {"n:ide", 0}, {"", 0},
                 {"campo", 0}, {"campo490", 0}, {"ide", 1}, {"campo49", 1}};
    for (const auto& c : casos) {
        const QString nome = QString::fromUtf8(c.nome);
        int esperado = 0;
        // Adds 1 for each node whose local name is equal, giving an independent count that also
        // validates the table itself.
        for (TDoxXmlNode* n : outros) esperado += n->LocalName() == nome;
        EXPECT_EQ(esperado, c.achados) << c.nome;
        EXPECT_EQ(int(outros.FindAllAnyNs(nome).size()), c.achados) << c.nome;
        EXPECT_EQ(outros.FindAnyNs(nome) != nullptr, c.achados > 0) << c.nome;
    }
}

TEST(XmlDocument, ErroDeLeituraMantemAArvoreAnterior)
{
    TDoxXmlDocument doc;
    doc.LoadFromXml(QStringLiteral("<a><b>1</b></a>"));
    // Three kinds of unreadable input: nothing at all, tags that do not match, and text without an
    // element.
    for (const QString& ruim : {QString(), QStringLiteral("<a><b></a>"), QStringLiteral("texto solto")}) {
        const QString msg = MensagemDe([&] { doc.LoadFromXml(ruim); });
        EXPECT_FALSE(msg.isEmpty()) << qPrintable(ruim);
        // The old tree must still be there after each failure, so a failed LoadFromXml may not
        // drop it before the new text has been accepted.
        ASSERT_NE(doc.Root(), nullptr);
        EXPECT_EQ(doc.Root()->Children().Find(QStringLiteral("b"))->Content(), QStringLiteral("1"));
    }
    doc.SaveOptions = DoxXmlSave::NoDecl;
    EXPECT_EQ(doc.SaveToXml().trimmed(), QStringLiteral("<a><b>1</b></a>"));
}

// The files referred to really exist with a recognisable content, so a parser that followed the
// references would bring that word into the document. Refusing the document and ignoring the
// reference both pass.
TEST(XmlDocument, EntidadeExternaNaoEhCarregada)
{
    TPastaTemporaria pasta;
    pasta.Grava(QStringLiteral("segredo.txt"), "SEGREDO-LOCAL");
    pasta.Grava(QStringLiteral("ext.dtd"), "<!ENTITY dtdext \"SEGREDO-DTD\">");
    const QString url = QStringLiteral("file://") + pasta.Arquivo(QStringLiteral("segredo.txt"));
    const QString dtd = QStringLiteral("file://") + pasta.Arquivo(QStringLiteral("ext.dtd"));

    // The three routes are an entity used in the content, a parameter entity inside the DOCTYPE,
    // and an external DTD.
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
        EXPECT_FALSE(doc.Root()->Content().contains(QStringLiteral("SEGREDO"))) << qPrintable(xml);
        // The saved text may repeat the DOCTYPE with the file's path. The comparison is case
        // sensitive, so "segredo.txt" in the path does not count as the content "SEGREDO".
        EXPECT_FALSE(doc.SaveToXml().contains(QStringLiteral("SEGREDO"))) << qPrintable(xml);
    }
}

TEST(XmlDocument, RaizTrocadaELimpa)
{
    auto doc = DocumentoSemDeclaracao();
    // SetRoot returns the root now inside the document, which permits the chained AddChild.
    doc->SetRoot(doc->CreateElement(QStringLiteral("a")))->AddChild(QStringLiteral("filho"));
    // The second root takes the place of the first, and "filho" disappears with it.
    doc->SetRoot(doc->CreateElement(QStringLiteral("b")));
    EXPECT_EQ(doc->SaveToXml().trimmed(), QStringLiteral("<b></b>"));
    doc->Clear();
    EXPECT_EQ(doc->Root(), nullptr);

    // elemento criado e não anexado é liberado pelo dono; anexar nullptr não faz nada
    auto solto = doc->CreateElement(QStringLiteral("solto"));
    solto->AddChild(QStringLiteral("x"))->SetContent(QStringLiteral("1"));
    doc->SetRoot(doc->CreateElement(QStringLiteral("r")));
    // Appending nullptr gives nullptr back and leaves the list of children as it was.
    EXPECT_EQ(doc->Root()->AppendChild(nullptr), nullptr);
    EXPECT_EQ(doc->Root()->Children().Count(), 0);
}

// Nós soltos sobrevivem ao documento que os criou (os blocos de nós só voltam
// ao sistema com o último nó deles), também quando criados numa thread e
// liberados em outra; a memória reaproveitada por documentos seguintes não
// pode alcançá-los.
TEST(XmlDocument, NosSoltosSobrevivemAoDocumentoEATrocaDeThread)
{
    auto montar = [](TDoxXmlDocument& doc, int n, const QString& prefixo,
                     std::vector<std::unique_ptr<TDoxXmlNode>>* soltos) {
        TDoxXmlNode* raiz = doc.SetRoot(doc.CreateElement(QStringLiteral("r")));
        for (int i = 0; i < n; ++i) {
            auto e = doc.CreateElement(prefixo + QString::number(i));
            e->SetContent(QStringLiteral("v") + QString::number(i));
            // Each node whose number is a multiple of 97 stays outside the tree when a list is
            // supplied, scattering the survivors among nodes that are released with the document.
            if (soltos && i % 97 == 0) soltos->push_back(std::move(e));
            else raiz->AppendChild(std::move(e));
        }
    };
    // Rebuilds the text of node i, for example "<a97>v97</a97>", so a survivor whose memory had
    // been overwritten would be noticed.
    auto esperado = [](const QString& prefixo, int i) {
        const QString nome = prefixo + QString::number(i);
        return QStringLiteral("<%1>v%2</%1>").arg(nome).arg(i);
    };

    std::vector<std::unique_ptr<TDoxXmlNode>> soltos;
    {
        auto doc = DocumentoSemDeclaracao();
        montar(*doc, 5000, QStringLiteral("a"), &soltos);
    }
    // documentos seguintes ocupam a memória liberada
    for (int k = 0; k < 3; ++k) {
        auto outro = DocumentoSemDeclaracao();
        // Passing nullptr keeps all 5000 nodes in the tree, and the different prefix makes foreign
        // data visible if it reached the older nodes.
        montar(*outro, 5000, QStringLiteral("b"), nullptr);
        EXPECT_EQ(outro->Root()->Children().Count(), 5000);
    }
    // Multiples of 97 below 5000 run from 0 to 4947, which is 52 values. The position in the list
    // times 97 gives the number of the node.
    ASSERT_EQ(soltos.size(), 52u);
    for (size_t j = 0; j < soltos.size(); ++j)
        EXPECT_EQ(soltos[j]->OuterXml(), esperado(QStringLiteral("a"), int(j) * 97));

    // anexados a outro documento e gravados com ele
    auto destino = DocumentoSemDeclaracao();
    TDoxXmlNode* raiz = destino->SetRoot(destino->CreateElement(QStringLiteral("d")));
    // Moves the first ten out, leaving null pointers in those positions; this is why the thread
    // further down starts at 10.
    for (size_t j = 0; j < 10; ++j) raiz->AppendChild(std::move(soltos[j]));
    QString gravado = QStringLiteral("<d>");
    for (int j = 0; j < 10; ++j) gravado += esperado(QStringLiteral("a"), j * 97);
    EXPECT_EQ(destino->SaveToXml().trimmed(), gravado + QStringLiteral("</d>"));

    // criados numa thread (documento e nós lidos), liberados em outra
    std::unique_ptr<TDoxXmlDocument> daThread;
    std::vector<std::unique_ptr<TDoxXmlNode>> soltosDaThread;
    // The thread is joined in the same statement, so the captured locals outlive it and the main
    // thread does not touch the nodes at the same time.
    std::thread([&] {
        daThread = DocumentoSemDeclaracao();
        montar(*daThread, 3000, QStringLiteral("t"), &soltosDaThread);
        auto lido = std::make_unique<TDoxXmlDocument>();
        lido->LoadFromXml(QStringLiteral("<x><y>1</y><y>2</y></x>"));
        EXPECT_EQ(lido->Root()->Children().Count(), 2);
        // os soltos da thread principal saem aqui
        for (size_t j = 10; j < soltos.size(); ++j) soltos[j].reset();
    }).join();
    // Below 3000 there are 31 multiples of 97, so 2969 nodes stay in the tree.
    EXPECT_EQ(daThread->Root()->Children().Count(), 3000 - int(soltosDaThread.size()));
    // The last child sits at index 2968 and is t2999, because 2999 is not a multiple of 97 and
    // therefore was not set aside.
    EXPECT_EQ(daThread->Root()->Children().Items(2999 - int(soltosDaThread.size()))->OuterXml(),
              esperado(QStringLiteral("t"), 2999));
    // The document leaves first, and the nodes it created in the other thread must still be
    // readable here.
    daThread.reset();
    for (size_t j = 0; j < soltosDaThread.size(); ++j)
        EXPECT_EQ(soltosDaThread[j]->OuterXml(), esperado(QStringLiteral("t"), int(j) * 97));
    soltosDaThread.clear();
    destino.reset();
}

// A memória de um documento montado volta inteira quando ele sai: de uma vez
// (sem visitar os nós) quando nada da árvore vive fora dela, nó a nó quando
// um nó solto sobrevive, foi levado a outro documento ou veio de fora.
TEST(XmlDocument, LiberarDocumentoMontadoNaoDeixaMemoriaParaTras)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool comArena = false;   // sob o sanitizador cada nó é liberado sozinho
#else
    // Where documents have an arena, a release in one go raises the largadas counter by 1; under
    // the sanitizer the same tests expect it not to move.
    constexpr bool comArena = true;
#endif
    // o que tem memória própria: textos longos, listas que crescem,
    // atributos, declarações, textos fundidos, CDATA
    auto montar = [](TDoxXmlDocument& doc, int itens) {
        auto raiz = doc.CreateElement(QStringLiteral("NFe"), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
        TDoxXmlNode* inf = raiz->AddChild(QStringLiteral("infNFe"));
        inf->SetAttribute(QStringLiteral("Id"), QStringLiteral("NFe35260112345678000195550010000012341123456789"));
        inf->SetAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
        for (int i = 0; i < itens; ++i) {
            // Each item is created on its own and appended when complete, so this also exercises
            // moving a finished subtree into the tree.
            auto det = doc.CreateElement(QStringLiteral("det"));
            det->SetAttribute(QStringLiteral("nItem"), QString::number(i + 1));
            TDoxXmlNode* prod = det->AddChild(QStringLiteral("prod"));
            prod->AddChild(QStringLiteral("cProd"))->SetContent(QString::number(i));
            prod->AddChild(QStringLiteral("xProd"))
                ->SetContent(QStringLiteral("PRODUTO COM UM NOME LONGO NÚMERO ") + QString::number(i));
            TDoxXmlNode* obs = prod->AddChild(QStringLiteral("obs"));
            obs->SetContent(QStringLiteral("texto "));
            obs->SetContent(QStringLiteral("fundido com outro, maior que o espaço de dentro do nó"));
            obs->AddCDATA(QStringLiteral("<b>"));
            inf->AppendChild(std::move(det));
        }
        // The root is attached last, after its whole content has been built.
        doc.SetRoot(std::move(raiz));
    };
    auto solto = [](TDoxXmlDocument& doc) {
        // The caller owns the returned element, but it was created by the given document, and that
        // link decides how the document can be released.
        auto e = doc.CreateElement(QStringLiteral("solto"));
        e->SetAttribute(QStringLiteral("a"), QStringLiteral("1"));
        e->AddChild(QStringLiteral("filho"))->SetContent(QStringLiteral("um texto que não cabe dentro do nó"));
        return e;
    };
    const QString textoSolto =
        QStringLiteral("<solto a=\"1\"><filho>um texto que não cabe dentro do nó</filho></solto>");

    auto referencia = DocumentoSemDeclaracao();
    montar(*referencia, 300);
    const QString esperado = referencia->SaveToXml();
    ASSERT_TRUE(esperado.contains(QStringLiteral("<det nItem=\"300\">")));
    // The reference document goes before the snapshot, otherwise its memory would be part of the
    // base. Its saved text stays as the expected result.
    referencia.reset();

    const TMemoriaNos base = MemoriaNos();
    // Requires node blocks, data blocks, arenas and extras to be back at the snapshot. The text
    // given is shown on failure to identify the scenario.
    auto semSobra = [&](const char* caso) {
        const TMemoriaNos m = MemoriaNos();
        EXPECT_EQ(m.blocosDeNos, base.blocosDeNos) << caso;
        EXPECT_EQ(m.blocosDeDados, base.blocosDeDados) << caso;
        EXPECT_EQ(m.arenas, base.arenas) << caso;
        EXPECT_EQ(m.extras, base.extras) << caso;
    };
    // This counter accumulates, so the scenarios compare it with a value read just before and not
    // with the base.
    auto largadas = [] { return MemoriaNos().largadas; };

    {   // documento inteiro: sai de uma vez
        const int64_t antes = largadas();
        auto doc = DocumentoSemDeclaracao();
        montar(*doc, 300);
        EXPECT_EQ(doc->SaveToXml(), esperado);
        // Proves that the document does use extra memory while it is alive; without this the check
        // after the release could pass without testing anything.
        EXPECT_GT(MemoriaNos().extras, base.extras);
        doc.reset();
        semSobra("documento inteiro");
        EXPECT_EQ(largadas(), antes + (comArena ? 1 : 0));
    }
    {   // montado de novo no mesmo documento: a memória não cresce
        auto doc = DocumentoSemDeclaracao();
        montar(*doc, 300);
        // Footprint after the first filling, which the five rounds below must reproduce exactly.
        const TMemoriaNos primeira = MemoriaNos();
        const int64_t antes = largadas();
        for (int k = 0; k < 5; ++k) {
            doc->Clear();
            montar(*doc, 300);
            EXPECT_EQ(doc->SaveToXml(), esperado);
            EXPECT_EQ(MemoriaNos().blocosDeNos, primeira.blocosDeNos);
            EXPECT_EQ(MemoriaNos().blocosDeDados, primeira.blocosDeDados);
        }
        // Each of the five Clear calls releases a whole tree at once, hence 5 more with the arena
        // and none without it.
        EXPECT_EQ(largadas(), antes + (comArena ? 5 : 0));
        // raiz trocada por outra do mesmo documento
        auto outra = doc->CreateElement(QStringLiteral("outra"));
        outra->SetContent(QStringLiteral("raiz nova com texto longo"));
        // The previous root is replaced while the document is alive; what it used must be gone
        // when the document leaves.
        doc->SetRoot(std::move(outra));
        EXPECT_EQ(doc->SaveToXml().trimmed(), QStringLiteral("<outra>raiz nova com texto longo</outra>"));
        doc.reset();
        semSobra("montado de novo e raiz trocada");
    }
    {   // nó solto vivo quando o documento sai: nó a nó, e o solto segue inteiro
        const int64_t antes = largadas();
        auto doc = DocumentoSemDeclaracao();
        montar(*doc, 300);
        auto s = solto(*doc);
        auto descartado = solto(*doc);   // solto liberado antes do documento não impede
        descartado.reset();
        doc.reset();
        // The counter must not move: s is still alive, so the document cannot drop everything in
        // one go.
        EXPECT_EQ(largadas(), antes);
        EXPECT_EQ(s->OuterXml(), textoSolto);
        s.reset();
        semSobra("nó solto sobrevive ao documento");

        auto doc2 = DocumentoSemDeclaracao();
        montar(*doc2, 10);
        // Created and released in the same statement, so no loose node is left when doc2 leaves
        // and the release in one go is available again.
        solto(*doc2).reset();
        const int64_t antes2 = largadas();
        doc2.reset();
        EXPECT_EQ(largadas(), antes2 + (comArena ? 1 : 0));
        semSobra("solto liberado antes do documento");
    }
    for (const bool origemSaiPrimeiro : {true, false}) {
        // nó levado de um documento a outro, cada um saindo primeiro
        auto origem = DocumentoSemDeclaracao();
        montar(*origem, 300);
        auto destino = DocumentoSemDeclaracao();
        destino->SetRoot(destino->CreateElement(QStringLiteral("d")));
        // The node was created by origem and now lives in the tree of destino, which ties the two
        // documents' memory together.
        destino->Root()->AppendChild(solto(*origem));
        // Adds content to the moved node after the change of tree, so nodes made on both sides
        // live in one subtree.
        destino->Root()->Children().Items(0)->AddChild(QStringLiteral("neto"))->SetContent(QStringLiteral("do destino, longo o bastante"));
        const QString gravado = QStringLiteral("<d><solto a=\"1\"><filho>um texto que não cabe dentro do nó</filho>"
                                               "<neto>do destino, longo o bastante</neto></solto></d>");
        if (origemSaiPrimeiro) origem.reset();
        else destino.reset();
        // Just the document that was not released is checked, and it has to be complete in either
        // order of release.
        if (destino) {
            EXPECT_EQ(destino->SaveToXml().trimmed(), gravado);
        }
        if (origem) {
            EXPECT_EQ(origem->SaveToXml(), esperado);
        }
        // One of the two pointers is already empty here, and reset on it has no effect.
        origem.reset();
        destino.reset();
        semSobra(origemSaiPrimeiro ? "levado a outro documento (origem sai antes)"
                                   : "levado a outro documento (destino sai antes)");
    }
    // nós de um documento lido copiados para o montado; documento liberado
    // em outra thread; soltos liberados em outra thread com o documento vivo
    std::thread([&] {
        auto lido = std::make_unique<TDoxXmlDocument>();
        lido->LoadFromXml(QStringLiteral("<x xmlns:p=\"urn:p\"><y p:k=\"v\">texto longo do documento lido</y></x>"));
        auto doc = DocumentoSemDeclaracao();
        montar(*doc, 20);
        auto w = lido->CreateElement(QStringLiteral("w"));
        w->SetAttribute(QStringLiteral("k"), QStringLiteral("v"));
        w->SetContent(QStringLiteral("invólucro da libxml2 copiado"));
        // The element comes from a document that was read, so its content is copied into the built
        // one instead of being linked to it.
        doc->Root()->AppendChild(std::move(w));
        EXPECT_TRUE(doc->SaveToXml().contains(QStringLiteral("<w k=\"v\">invólucro da libxml2 copiado</w></NFe>")));
        lido.reset();
        doc.reset();
    }).join();
    // Measured after the join, because the blocks used by the thread are returned when it ends.
    semSobra("cópia de nós lidos");
    {
        auto doc = DocumentoSemDeclaracao();
        montar(*doc, 300);
        std::vector<std::unique_ptr<TDoxXmlNode>> soltos;
        for (int i = 0; i < 50; ++i) soltos.push_back(solto(*doc));
        std::thread([&] { soltos.clear(); }).join();
        // Read once the loose nodes are gone, so the single increase expected below comes from the
        // document itself, released in a different thread from the one that built it.
        const int64_t antes = largadas();
        std::thread([&] { doc.reset(); }).join();
        EXPECT_EQ(largadas(), antes + (comArena ? 1 : 0));
        semSobra("liberados em outra thread");
    }
}

// Um nó solto que sobrevive ao documento (ou ao Clear dele) continua
// recebendo filhos, texto e CDATA, sem passar pelo documento que já saiu,
// e a memória dele volta inteira quando ele sai.
TEST(XmlDocument, NoSoltoGanhaFilhosDepoisQueODocumentoSai)
{
    // The snapshot comes before the thread, and the final comparison after its join, so everything
    // the thread used must have been returned.
    const TMemoriaNos base = MemoriaNos();
    const QString longo = QStringLiteral("um texto longo o bastante para não caber dentro do nó");
    // Applies the same set of changes to a node whose document is gone or was cleared: merged
    // text, plain and prefixed children, CDATA, and an attribute.
    auto completar = [&](TDoxXmlNode* no) {
        no->SetContent(QStringLiteral(" & mais"));
        no->AddChild(QStringLiteral("filho"))->SetContent(longo);
        TDoxXmlNode* ns = no->AddChild(QStringLiteral("p:f"), QStringLiteral("urn:p"), QStringLiteral("p"));
        ns->AddCDATA(QStringLiteral("<c>"));
        ns->AddChild(QStringLiteral("neto"))->AddChild(QStringLiteral("bisneto"))->SetContent(QStringLiteral("b"));
        // Contains "]]>", so it becomes a text node, and the call still has to return the node it
        // created.
        EXPECT_NE(no->AddCDATA(QStringLiteral("d]]>e")), nullptr);
        no->SetAttribute(QStringLiteral("a"), QStringLiteral("1"));
    };
    // The attribute is added last but is written in the start tag, and the first text is "t"
    // joined with " & mais".
    const QString esperado = QStringLiteral("<s a=\"1\">t &amp; mais<filho>") + longo
        + QStringLiteral("</filho><p:f xmlns:p=\"urn:p\"><![CDATA[<c>]]><neto><bisneto>b</bisneto></neto></p:f>"
                         "d]]&gt;e</s>");
    // numa thread própria: os blocos que ela corta voltam quando ela termina
    std::thread([&] {
        // Declared outside the inner block so that the nodes outlive the document created there.
        std::unique_ptr<TDoxXmlNode> depoisDoFim;
        std::unique_ptr<TDoxXmlNode> depoisDoClear;
        auto limpo = DocumentoSemDeclaracao();
        {
            auto doc = DocumentoSemDeclaracao();
            doc->SetRoot(doc->CreateElement(QStringLiteral("r")))->AddChild(QStringLiteral("a"))->SetContent(longo);
            depoisDoFim = doc->CreateElement(QStringLiteral("s"));
            depoisDoFim->SetContent(QStringLiteral("t"));
            doc.reset();
        }
        depoisDoClear = limpo->CreateElement(QStringLiteral("s"));
        depoisDoClear->SetContent(QStringLiteral("t"));
        limpo->SetRoot(limpo->CreateElement(QStringLiteral("r")));
        // Clear removes the tree but keeps the document, and depoisDoClear, which was not
        // attached, must go on working.
        limpo->Clear();
        for (TDoxXmlNode* no : {depoisDoFim.get(), depoisDoClear.get()}) {
            completar(no);
            EXPECT_EQ(no->OuterXml(), esperado);
            // The four children are the joined text, filho, p:f and the text that came from the
            // refused CDATA.
            ASSERT_EQ(no->Children().Count(), 4);
            EXPECT_EQ(no->Children().Items(0)->Content(), QStringLiteral("t & mais"));
        }
        // levado a outro documento e gravado com ele
        auto destino = DocumentoSemDeclaracao();
        destino->SetRoot(destino->CreateElement(QStringLiteral("d")))->AppendChild(std::move(depoisDoFim));
        destino->Root()->AppendChild(std::move(depoisDoClear));
        destino->Root()->Children().Items(1)->AddChild(QStringLiteral("ultimo"))->SetContent(QStringLiteral("u"));
        // chopped(4) removes the final "</s>", so that the new "ultimo" element fits in before the
        // closing tag of the second node.
        EXPECT_EQ(destino->SaveToXml().trimmed(), QStringLiteral("<d>") + esperado + esperado.chopped(4)
                                                      + QStringLiteral("<ultimo>u</ultimo></s></d>"));
    }).join();
    const TMemoriaNos m = MemoriaNos();
    EXPECT_EQ(m.blocosDeNos, base.blocosDeNos);
    EXPECT_EQ(m.blocosDeDados, base.blocosDeDados);
    EXPECT_EQ(m.arenas, base.arenas);
    EXPECT_EQ(m.extras, base.extras);
}

// Documento grande cujos nós têm atributos e declarações (que ficam na
// memória do documento): parte dele levada a outro documento, que segue
// depois que a origem sai; um elemento de documento lido, com atributos e
// declarações, copiado para o montado. Os bytes gravados não mudam em
// nenhuma etapa e, no fim, nada fica para trás.
TEST(XmlDocument, DocumentoGrandeComAtributosLevadoECopiadoSaiInteiro)
{
    const TMemoriaNos base = MemoriaNos();
    const QString acentos = QStringLiteral("AÇÃO & <ÚNICO> \"aspas\" é");
    // elemento com itens que têm atributos curtos e longos, declarações e
    // textos que pedem escape
    auto preencher = [&](TDoxXmlNode* pai, int itens) {
        for (int i = 0; i < itens; ++i) {
            TDoxXmlNode* det = pai->AddChild(QStringLiteral("det"));
            det->SetAttribute(QStringLiteral("nItem"), QString::number(i + 1));
            det->SetAttribute(QStringLiteral("obs"), acentos + QString::number(i));
            // One item in fifty gets a declaration of its own, 60 among 3000. The prefix p is
            // declared but not used by the element, so its presence in the output depends on the
            // declaration being kept.
            if (i % 50 == 0) det->SetNamespace(QStringLiteral("urn:item:") + QString::number(i), QStringLiteral("p"));
            det->AddChild(QStringLiteral("xProd"))->SetContent(acentos + QStringLiteral(" PRODUTO ") + QString::number(i));
            det->AddChild(QStringLiteral("vProd"))->SetContent(QStringLiteral("9.98"));
        }
    };
    // Builds the expected text by hand, without the document class. Quotes appear as &quot; in the
    // obs attribute and unchanged in xProd, following the two escaping rules.
    auto texto = [&](int itens) {
        QString t = QStringLiteral("<lote>");
        for (int i = 0; i < itens; ++i) {
            const QString obs = QStringLiteral("AÇÃO &amp; &lt;ÚNICO&gt; &quot;aspas&quot; é") + QString::number(i);
            t += QStringLiteral("<det");
            // The declaration comes before nItem although preencher adds it after the attributes.
            if (i % 50 == 0) t += QStringLiteral(" xmlns:p=\"urn:item:") + QString::number(i) + QLatin1Char('"');
            t += QStringLiteral(" nItem=\"") + QString::number(i + 1) + QStringLiteral("\" obs=\"") + obs
                + QStringLiteral("\"><xProd>AÇÃO &amp; &lt;ÚNICO&gt; \"aspas\" é PRODUTO ") + QString::number(i)
                + QStringLiteral("</xProd><vProd>9.98</vProd></det>");
        }
        return t + QStringLiteral("</lote>");
    };
    constexpr int kItens = 3000;
    const QString esperado = texto(kItens);

    // numa thread própria: os invólucros do documento lido vêm dos blocos
    // dela, que voltam quando ela termina
    std::thread([&] {
        {   // montado e gravado
            auto doc = DocumentoSemDeclaracao();
            preencher(doc->SetRoot(doc->CreateElement(QStringLiteral("lote"))), kItens);
            EXPECT_EQ(doc->SaveToXml().trimmed(), esperado);
        }
        {   // levado a outro documento, que segue depois que a origem sai
            auto origem = DocumentoSemDeclaracao();
            preencher(origem->SetRoot(origem->CreateElement(QStringLiteral("outro"))), 10);
            // The element is created by origem but not attached to its root, so the large subtree
            // is carried to destino as a single loose node.
            auto lote = origem->CreateElement(QStringLiteral("lote"));
            preencher(lote.get(), kItens);
            auto destino = DocumentoSemDeclaracao();
            destino->SetRoot(destino->CreateElement(QStringLiteral("d")))->AppendChild(std::move(lote));
            // The source leaves before the first read of the result, so attributes and
            // declarations kept in its memory have to outlive it.
            origem.reset();
            EXPECT_EQ(destino->SaveToXml().trimmed(),
                      QStringLiteral("<d>") + esperado + QStringLiteral("</d>"));
            const TDoxXmlNode* det = destino->Root()->Children().Items(0)->Children().Items(kItens - 1);
            ASSERT_NE(det, nullptr);
            // The last item is checked through the nodes as well as in the text; its number is
            // kItens - 1, that is 2999.
            EXPECT_EQ(det->Attributes().Items(QStringLiteral("obs"))->Content(), acentos + QString::number(kItens - 1));
        }
        {   // elemento de documento lido copiado para o montado
            TDoxXmlDocument lido;
            lido.LoadFromXml(QStringLiteral("<x/>"));
            auto lote = lido.CreateElement(QStringLiteral("lote"));
            preencher(lote.get(), kItens);
            auto doc = DocumentoSemDeclaracao();
            // From here on copia is the node to use: lote was handed over by the move, and the
            // tree of doc holds the copy.
            TDoxXmlNode* copia = doc->SetRoot(doc->CreateElement(QStringLiteral("d")))->AppendChild(std::move(lote));
            ASSERT_NE(copia, nullptr);
            EXPECT_EQ(copia->Children().Items(0)->Attributes().Items(QStringLiteral("obs"))->Content(),
                      acentos + QStringLiteral("0"));
            // Item 0 is one of those with a declaration, so it shows that namespaces are copied
            // along with the attributes.
            EXPECT_EQ(copia->Children().Items(0)->Namespaces().Items(0)->Uri(), QStringLiteral("urn:item:0"));
            EXPECT_EQ(doc->SaveToXml().trimmed(), QStringLiteral("<d>") + esperado + QStringLiteral("</d>"));
        }
    }).join();
    // The copies and both documents were released inside the thread, so after the join the four
    // counters must equal the base.
    const TMemoriaNos m = MemoriaNos();
    EXPECT_EQ(m.blocosDeNos, base.blocosDeNos);
    EXPECT_EQ(m.blocosDeDados, base.blocosDeDados);
    EXPECT_EQ(m.arenas, base.arenas);
    EXPECT_EQ(m.extras, base.extras);
}
