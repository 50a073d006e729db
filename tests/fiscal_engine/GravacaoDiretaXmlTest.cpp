// Documento montado e gravado direto em texto comparado com a mesma montagem
// na árvore da libxml2 (a forma de antes): os mesmos bytes em cada opção de
// gravação, o mesmo OuterXml, nome, conteúdo, atributos e declarações em
// cada nó, nos documentos dos escritores e num quadro de casos de escape,
// CDATA, vazios, atributos e namespaces.
#include "fiscal/engine/DoxXmlDocument.h"
#include "fiscal/nfe/pcnNFeWApoio.h"
#include "tests/fiscal_nfe/NFeXmlApoioTeste.h"

#include <cstring>

#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

using namespace ApoioNFeXml;

namespace {

// Mesmo nó nas duas formas: nome, conteúdo, texto gravado, atributos,
// declarações e filhos, descendo a árvore inteira.
void CompararNos(const TDoxXmlNode* montado, const TDoxXmlNode* arvore, const QString& onde)
{
    ASSERT_EQ(montado == nullptr, arvore == nullptr) << onde.toStdString();
    if (!montado) return;
    const QString aqui = onde + QLatin1Char('/') + arvore->Name();
    EXPECT_EQ(montado->Name(), arvore->Name()) << aqui.toStdString();
    EXPECT_EQ(montado->Name().isNull(), arvore->Name().isNull()) << aqui.toStdString();
    EXPECT_EQ(montado->LocalName(), arvore->LocalName()) << aqui.toStdString();
    EXPECT_EQ(montado->Content(), arvore->Content()) << aqui.toStdString();
    EXPECT_EQ(montado->OuterXml(), arvore->OuterXml()) << aqui.toStdString();

    ASSERT_EQ(montado->Attributes().Count(), arvore->Attributes().Count()) << aqui.toStdString();
    for (int i = 0; i < arvore->Attributes().Count(); ++i) {
        EXPECT_EQ(montado->Attributes().Items(i)->Name(), arvore->Attributes().Items(i)->Name()) << aqui.toStdString();
        EXPECT_EQ(montado->Attributes().Items(i)->Content(), arvore->Attributes().Items(i)->Content())
            << aqui.toStdString();
    }
    ASSERT_EQ(montado->Namespaces().Count(), arvore->Namespaces().Count()) << aqui.toStdString();
    for (int i = 0; i < arvore->Namespaces().Count(); ++i) {
        EXPECT_EQ(montado->Namespaces().Items(i)->Prefixo(), arvore->Namespaces().Items(i)->Prefixo())
            << aqui.toStdString();
        EXPECT_EQ(montado->Namespaces().Items(i)->Uri(), arvore->Namespaces().Items(i)->Uri()) << aqui.toStdString();
    }
    ASSERT_EQ(montado->Children().Count(), arvore->Children().Count()) << aqui.toStdString();
    for (int i = 0; i < arvore->Children().Count(); ++i)
        CompararNos(montado->Children().Items(i), arvore->Children().Items(i), aqui);
}

const int kOpcoes[] = {
    DoxXmlSave::NoDecl | DoxXmlSave::NoEmpty,      // escritores
    DoxXmlSave::AsXml,                             // arquivos de CT-e e MDF-e
    DoxXmlSave::NoDecl,
    0,
    DoxXmlSave::Format | DoxXmlSave::AsXml,        // padrão do documento (recuo)
};

void CompararDocumentos(TDoxXmlDocument& montado, TDoxXmlDocument& arvore, const QString& caso)
{
    for (int opcoes : kOpcoes) {
        montado.SaveOptions = arvore.SaveOptions = opcoes;
        EXPECT_EQ(montado.SaveToXml().toUtf8(), arvore.SaveToXml().toUtf8())
            << caso.toStdString() << " opções " << opcoes;
        // a gravação em UTF-8 dá os mesmos bytes, pelos dois caminhos, com e
        // sem o texto posto na frente
        const QByteArray prefixo("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        for (TDoxXmlDocument* d : {&montado, &arvore}) {
            const QByteArray esperado = d->SaveToXml().toUtf8();
            EXPECT_EQ(d->SaveToXmlUtf8(), esperado) << caso.toStdString() << " opções " << opcoes;
            EXPECT_EQ(d->SaveToXmlUtf8(prefixo), prefixo + esperado) << caso.toStdString() << " opções " << opcoes;
        }
    }
    CompararNos(montado.Root(), arvore.Root(), caso);
    // Depois do percurso (os textos guardados nos elementos já viraram nós)
    // a gravação continua a mesma.
    for (int opcoes : kOpcoes) {
        montado.SaveOptions = arvore.SaveOptions = opcoes;
        EXPECT_EQ(montado.SaveToXml().toUtf8(), arvore.SaveToXml().toUtf8())
            << caso.toStdString() << " depois do percurso, opções " << opcoes;
    }
}

using TMontagem = std::function<void(TDoxXmlDocument&)>;

struct TCasoMontagem {
    const char* nome;
    TMontagem montar;
};

QString Texto(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

const QString kEscapes = Texto("& < > \" ' \r \n \t \r\n fim");
const QString kAcentos = Texto("ação ÇÃO é ü ñ º ª € 😀");

std::vector<TCasoMontagem> Casos()
{
    std::vector<TCasoMontagem> casos;
    casos.push_back({"texto com escapes, acentos e nulo", [](TDoxXmlDocument& d) {
        TDoxXmlNode* r = d.SetRoot(d.CreateElement(QStringLiteral("r")));
        r->AddChild(QStringLiteral("esc"))->SetContent(kEscapes);
        r->AddChild(QStringLiteral("acc"))->SetContent(kAcentos);
        r->AddChild(QStringLiteral("cdataTexto"))->SetContent(QStringLiteral("a]]>b<![CDATA[x]]>"));
        QString comNulo = QStringLiteral("antes");
        comNulo += QChar(0);
        comNulo += QStringLiteral("depois");
        r->AddChild(QStringLiteral("nulo"))->SetContent(comNulo);
        TDoxXmlNode* junto = r->AddChild(QStringLiteral("junto"));
        junto->SetContent(QStringLiteral("um"));
        junto->SetContent(QStringLiteral(" & dois"));
        junto->AddChild(QStringLiteral("meio"));
        junto->SetContent(QStringLiteral("três"));
    }});
    casos.push_back({"cada caractere especial em cada posição e tamanho", [](TDoxXmlDocument& d) {
        // A procura dos caracteres que viram entidade olha vários bytes de
        // uma vez: o caractere em cada posição de textos de 1 a 33 bytes,
        // vizinhos de valor próximo (que não viram entidade) e um acento.
        TDoxXmlNode* r = d.SetRoot(d.CreateElement(QStringLiteral("r")));
        const char16_t especiais[] = {u'<', u'>', u'&', u'\r', u'=', u'?', u'\'', u'%', u'\x0C', u'\u00BC', u'\u00E9'};
        for (int tamanho = 1; tamanho <= 33; ++tamanho)
            for (int posicao = 0; posicao < tamanho; ++posicao)
                for (char16_t c : especiais) {
                    QString t(tamanho, QLatin1Char('a'));
                    t[posicao] = QChar(c);
                    r->AddChild(QStringLiteral("t"))->SetContent(t);
                    // o mesmo texto como nó de texto (depois de um filho)
                    TDoxXmlNode* misto = r->AddChild(QStringLiteral("m"));
                    misto->AddChild(QStringLiteral("x"));
                    misto->SetContent(t);
                }
        r->AddChild(QStringLiteral("dois"))->SetContent(QStringLiteral("ab<cdefgh>ijklmnopq&rs\rtuvwxyz<<"));
    }});
    casos.push_back({"nomes e textos em volta do espaço guardado no nó", [](TDoxXmlDocument& d) {
        // Nomes e textos curtos ficam no próprio nó, os maiores em memória à
        // parte: tamanhos em volta do limite, textos que crescem aos poucos
        // (no elemento e no nó de texto depois de um filho) e de uma vez.
        TDoxXmlNode* r = d.SetRoot(d.CreateElement(QStringLiteral("r")));
        for (int n : {14, 15, 16, 17, 31, 32, 33, 100}) {
            const QString nome = QStringLiteral("n") + QString(n - 1, QLatin1Char('x'));
            r->AddChild(nome)->SetContent(QString(n, QLatin1Char('t')));
            TDoxXmlNode* aos = r->AddChild(nome);
            TDoxXmlNode* misto = r->AddChild(QStringLiteral("m"));
            misto->AddChild(QStringLiteral("x"));
            for (int k = 0; k < n; k += 7) {
                const QString pedaco = QString::number(k).rightJustified(7, QLatin1Char('.')).left(n - k);
                aos->SetContent(pedaco);
                misto->SetContent(pedaco);
            }
            misto->AddChild(QStringLiteral("y"))->SetContent(Texto("fim é ") + QString(n, QLatin1Char('<')));
        }
    }});
    casos.push_back({"atributos", [](TDoxXmlDocument& d) {
        TDoxXmlNode* r = d.SetRoot(d.CreateElement(QStringLiteral("r")));
        r->SetAttribute(QStringLiteral("Id"), QStringLiteral("1"));
        r->SetAttribute(QStringLiteral("esc"), kEscapes);
        r->SetAttribute(QStringLiteral("acc"), kAcentos);
        r->SetAttribute(QStringLiteral("vazio"), QString());
        r->SetAttribute(QStringLiteral("ent"), QStringLiteral("&amp; &#39;"));
        r->SetAttribute(QStringLiteral("Id"), QStringLiteral("trocado"));
        r->SetAttribute(QStringLiteral("xsi:type"), QStringLiteral("x"));
        TDoxXmlNode* f = r->AddChild(QStringLiteral("f"));
        f->SetAttribute(QStringLiteral("a"), Texto("só"));
        f->SetContent(Texto("corpo é"));
    }});
    casos.push_back({"atributos e declarações em volta do espaço guardado no nó", [](TDoxXmlDocument& d) {
        // Nomes e valores de atributos e endereços e prefixos de declarações
        // curtos ficam no próprio objeto, os maiores em memória à parte:
        // tamanhos em volta do limite, acento cortado no limite, escapes no
        // limite e valores trocados de curto para longo e de volta.
        TDoxXmlNode* r = d.SetRoot(d.CreateElement(QStringLiteral("r")));
        for (int n : {1, 14, 15, 16, 17, 31, 32, 33, 100}) {
            TDoxXmlNode* e = r->AddChild(QStringLiteral("e"));
            const QString nome = QStringLiteral("a") + QString(n - 1, QLatin1Char('b'));
            e->SetAttribute(nome, QString(n, QLatin1Char('v')));
            e->SetAttribute(QStringLiteral("acento"), QString(n - 1, QLatin1Char('x')) + Texto("é"));
            e->SetAttribute(QStringLiteral("escape"), QString(n - 1, QLatin1Char('x')) + QStringLiteral("&\"<\n"));
            e->SetAttribute(QStringLiteral("trocado"), QString(n, QLatin1Char('1')));
            e->SetAttribute(QStringLiteral("trocado"), QString(n + 20, QLatin1Char('2')));
            e->SetAttribute(QStringLiteral("trocado"), QStringLiteral("3"));
            e->SetAttribute(QStringLiteral("trocado"), Texto("quatro é ") + QString(n, QLatin1Char('4')));
            e->SetNamespace(QStringLiteral("urn:") + QString(n, QLatin1Char('u')),
                            QStringLiteral("p") + QString(n - 1, QLatin1Char('q')));
            e->SetNamespace(QStringLiteral("urn:") + QString(n, QLatin1Char('w')));
            e->SetContent(QString(n, QLatin1Char('t')));
        }
    }});
    casos.push_back({"namespaces", [](TDoxXmlDocument& d) {
        TDoxXmlNode* r = d.SetRoot(d.CreateElement(QStringLiteral("NFe"), QStringLiteral("http://www.portalfiscal.inf.br/nfe")));
        r->SetNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
        r->SetAttribute(QStringLiteral("xsi:schemaLocation"), QStringLiteral("urn:a b.xsd"));
        TDoxXmlNode* p = r->AddChild(QStringLiteral("p:x"));
        p->SetNamespace(QStringLiteral("urn:\"aspas\""), QStringLiteral("p"));
        p->SetNamespace(QStringLiteral("urn:\"duas\"'"), QStringLiteral("q"));
        p->SetNamespace(QStringLiteral("urn:outro"), QStringLiteral("xml"));
        p->SetNamespace(Texto("urn:ação&<>"));
        r->AppendChild(d.CreateElement(QStringLiteral("Signature"), DSIG_NS));
    }});
    casos.push_back({"vazios e CDATA", [](TDoxXmlDocument& d) {
        TDoxXmlNode* r = d.SetRoot(d.CreateElement(QStringLiteral("r")));
        r->AddChild(QStringLiteral("vazio"));
        r->AddChild(QStringLiteral("a"))->AddChild(QStringLiteral("b"))->AddChild(QStringLiteral("c"));
        r->AddChild(QStringLiteral("q"))->AddCDATA(QStringLiteral("https://x/?chNFe=1&nVersao=100|<&>"));
        r->AddChild(QStringLiteral("q2"))->AddCDATA(QStringLiteral("a]]><b>"));
        r->AddChild(QStringLiteral("q3"))->AppendChild(d.CreateCDATA(QStringLiteral("a]]>b]]>]]>")));
        r->AddChild(QStringLiteral("q4"))->AppendChild(d.CreateCDATA(QString()));
        TDoxXmlNode* m = r->AddChild(QStringLiteral("misto"));
        m->SetContent(QStringLiteral("t1"));
        m->AddCDATA(QStringLiteral("c1"));
        m->SetContent(QStringLiteral("t2"));
        m->AddCDATA(Texto("ç2"));
        // texto acrescentado ao próprio nó de texto e ao CDATA
        TDoxXmlNode* t = r->AddChild(QStringLiteral("t"));
        t->SetContent(QStringLiteral("x"));
        t->Children().Items(0)->SetContent(QStringLiteral("<y>"));
        t->AddCDATA(QStringLiteral("z"))->SetContent(QStringLiteral("w"));
    }});
    casos.push_back({"raiz trocada e elemento solto anexado depois", [](TDoxXmlDocument& d) {
        d.SetRoot(d.CreateElement(QStringLiteral("velha")))->AddChild(QStringLiteral("x"));
        auto solto = d.CreateElement(QStringLiteral("solto"));
        solto->AddChild(QStringLiteral("y"))->SetContent(QStringLiteral("1"));
        TDoxXmlNode* r = d.SetRoot(d.CreateElement(QStringLiteral("nova")));
        r->AppendChild(std::move(solto));
        r->AppendChild(nullptr);
    }});
    casos.push_back({"texto do campo lido, percorrido e editado em várias ordens", [](TDoxXmlDocument& d) {
        // O que cada nó mostra no meio da montagem fica gravado em atributos
        // de "visto", comparados entre as duas formas como o resto.
        TDoxXmlNode* r = d.SetRoot(d.CreateElement(QStringLiteral("r")));
        TDoxXmlNode* visto = r->AddChild(QStringLiteral("visto"));
        int n = 0;
        auto ver = [&](const TDoxXmlNode* no) {
            const QString k = QString::number(++n);
            visto->SetAttribute(QStringLiteral("c") + k, no->Content());
            visto->SetAttribute(QStringLiteral("x") + k, no->OuterXml());
        };
        auto filhos = [&](TDoxXmlNode* no) {
            visto->SetAttribute(QStringLiteral("n") + QString::number(++n), QString::number(no->Children().Count()));
            if (TDoxXmlNode* f = no->Children().Items(0))
                visto->SetAttribute(QStringLiteral("f") + QString::number(n), f->Name() + QLatin1Char('=') + f->Content());
        };
        TDoxXmlNode* a = r->AddChild(QStringLiteral("a"));
        a->SetContent(QStringLiteral("um"));
        a->SetContent(QStringLiteral(" & dois"));
        ver(a);
        ver(r);
        filhos(a);
        a->SetContent(QStringLiteral(" três"));
        filhos(a);
        ver(a);
        TDoxXmlNode* b = r->AddChild(QStringLiteral("b"));
        b->SetContent(kEscapes);
        b->SetAttribute(QStringLiteral("x"), QStringLiteral("1"));
        b->SetNamespace(QStringLiteral("urn:b"), QStringLiteral("p"));
        b->SetNamespace(QStringLiteral("urn:padrao"));
        ver(b);
        TDoxXmlNode* c = r->AddChild(QStringLiteral("c"));
        c->SetContent(QStringLiteral("antes"));
        c->AddChild(QStringLiteral("meio"))->SetContent(QStringLiteral("m"));
        c->SetContent(QStringLiteral("depois"));
        ver(c);
        filhos(c);
        TDoxXmlNode* e = r->AddChild(QStringLiteral("e"));
        e->SetContent(QStringLiteral("t"));
        e->AddCDATA(QStringLiteral("<c>"));
        e->SetContent(kAcentos);
        ver(e);
        TDoxXmlNode* g = r->AddChild(QStringLiteral("g"));
        TDoxXmlNode* devolvido = g->AddCDATA(QStringLiteral("x]]>y"));
        visto->SetAttribute(QStringLiteral("devolvido"), devolvido ? devolvido->Name() + devolvido->Content() : QString());
        g->SetContent(QStringLiteral("+"));
        ver(g);
        TDoxXmlNode* h = r->AddChild(QStringLiteral("h"));
        h->SetContent(QStringLiteral("o"));
        h->Children().Items(0)->SetContent(QStringLiteral("<k>"));
        h->SetContent(QStringLiteral("!"));
        ver(h);
        QString comNulo;
        comNulo += QChar(0);
        comNulo += QStringLiteral("some");
        TDoxXmlNode* vazio = r->AddChild(QStringLiteral("vazio"));
        vazio->SetContent(comNulo);
        ver(vazio);
        filhos(vazio);
        auto solto = d.CreateElement(QStringLiteral("s:solto"), QStringLiteral("urn:s"), QStringLiteral("s"));
        solto->SetContent(QStringLiteral("antes de entrar"));
        solto->SetAttribute(QStringLiteral("v"), QStringLiteral("2"));
        ver(solto.get());
        TDoxXmlNode* entrou = r->AppendChild(std::move(solto));
        entrou->SetContent(QStringLiteral(" e depois"));
        r->AddChild(QStringLiteral("q:n"), QStringLiteral("urn:q"), QStringLiteral("q"))->SetContent(QStringLiteral("v"));
        ver(r);
    }});
    casos.push_back({"sem raiz", [](TDoxXmlDocument& d) {
        d.SetRoot(d.CreateElement(QStringLiteral("r")));
        d.Clear();
    }});
    return casos;
}

// Item com os grupos de imposto escolhidos pelo índice, para passar por
// todos os CST e CSOSN do ICMS, IPI tributado e não tributado, II, PIS e
// COFINS em alíquota e quantidade, com textos que pedem escape.
void ItemComImpostos(TNFe& nfe, int i)
{
    TDetCollectionItem& item = Item(nfe, "123", "PRODUTO & CIA <ÚNICO> \"A\"", "22021000", "2", 4.99, "9.98");
    item.Prod.xProd = Texto("PRODUTO %1 & CIA <ÚNICO> 'A' \"B\" ação").arg(i);
    item.infAdProd = QStringLiteral("linha 1\r\nlinha 2\ttab & <fim>");
    TICMS& icms = item.Imposto.ICMS;
    icms.orig = TOrigemMercadoria::oeNacional;
    icms.CST = TCSTIcms(1 + i % 33);
    icms.CSOSN = TCSOSNIcms(i % 11);
    icms.modBC = TmodBC::modBC3;
    icms.pRedBC = M("33.33");
    icms.vBC = M("9.98");
    icms.pICMS = M("18");
    icms.vICMS = M("1.80");
    icms.pMVAST = M("40");
    icms.vBCST = M("13.97");
    icms.pICMSST = M("18");
    icms.vICMSST = M("0.71");
    icms.vBCFCP = M("9.98");
    icms.pFCP = M("2");
    icms.vFCP = M("0.20");
    icms.vICMSDeson = M("0.10");
    icms.pCredSN = M("1.25");
    icms.vCredICMSSN = M("0.12");
    icms.pDif = M("10");
    icms.vICMSDif = M("0.18");
    icms.vICMSOp = M("1.80");
    if (i % 2 == 0) {
        TIPI& ipi = item.Imposto.IPI;
        ipi.cEnq = QStringLiteral("999");
        ipi.CST = TCSTIPI(i % 14);
        ipi.vBC = M("9.98");
        ipi.pIPI = M("5");
        ipi.vIPI = M("0.50");
    }
    if (i % 5 == 0) {
        item.Imposto.II.vBC = M("9.98");
        item.Imposto.II.vII = M("1.00");
    }
    item.Imposto.PIS.CST = TCSTPis(i % 33);
    item.Imposto.PIS.vBC = M("9.98");
    item.Imposto.PIS.pPIS = M("1.65");
    item.Imposto.PIS.vPIS = M("0.16");
    item.Imposto.PIS.qBCProd = M("2");
    item.Imposto.COFINS.CST = TCSTCofins(i % 33);
    item.Imposto.COFINS.vBC = M("9.98");
    item.Imposto.COFINS.pCOFINS = M("7.6");
    item.Imposto.COFINS.vCOFINS = M("0.76");
}

// Escreve o modelo com o documento montado ou na árvore da libxml2.
std::unique_ptr<TEscritorTeste> Escrever(TNFe& nfe, bool arvore)
{
    auto w = std::make_unique<TEscritorTeste>(nfe);
    w->ModeloDF = nfe.Ide.mod == 65 ? TpcnModeloDF::moNFCe : TpcnModeloDF::moNFe;
    if (arvore) w->Document().UsarArvoreLibXml2();
    w->GerarXml();
    return w;
}

} // namespace

TEST(GravacaoDiretaXml, QuadroDeMontagensIgualALibXml2)
{
    for (const TCasoMontagem& c : Casos()) {
        TDoxXmlDocument montado;
        TDoxXmlDocument arvore;
        arvore.UsarArvoreLibXml2();
        c.montar(montado);
        c.montar(arvore);
        CompararDocumentos(montado, arvore, QString::fromUtf8(c.nome));
    }
}

TEST(GravacaoDiretaXml, DocumentosDosEscritoresIguaisALibXml2)
{
    // Regime normal (todos os CST do ICMS) e Simples Nacional (os CSOSN).
    TNFe nfe;
    TNFe nfeSimples;
    for (TNFe* d : {&nfe, &nfeSimples}) {
        MontarNFe(*d);
        for (int i = 0; i < 70; ++i) ItemComImpostos(*d, i);
        d->signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
        d->signature.SignatureValue = QStringLiteral("QUJDREVGR0g=");
        d->signature.X509Certificate = QStringLiteral("QUJDREVGR0g=");
    }
    nfe.Emit.CRT = TCRT::crt3;

    TNFe nfce;
    MontarNFCe(nfce);
    nfce.infNFeSupl.qrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?chNFe=1&nVersao=100");
    nfce.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");

    for (TNFe* doc : {&nfe, &nfeSimples, &nfce}) {
        auto montado = Escrever(*doc, false);
        auto arvore = Escrever(*doc, true);
        const QString nome = doc->Ide.mod == 65 ? QStringLiteral("NFC-e")
            : doc->Emit.CRT == TCRT::crt3          ? QStringLiteral("NF-e regime normal")
                                                   : QStringLiteral("NF-e Simples");
        EXPECT_EQ(montado->ListaDeAlertas, arvore->ListaDeAlertas);
        CompararDocumentos(montado->Document(), arvore->Document(), nome);
    }
    // A NFC-e leva o QR-Code em CDATA.
    EXPECT_TRUE(Escrever(nfce, false)->Xml().contains(QStringLiteral("<qrCode><![CDATA[https://")));
}

TEST(GravacaoDiretaXml, NoMontadoEmDocumentoLidoENoLidoEmDocumentoMontado)
{
    // Nó montado anexado a um documento lido vira nó da libxml2.
    TDoxXmlDocument lido;
    lido.LoadFromXml(QStringLiteral("<r xmlns=\"urn:a\"><a>1</a></r>"));
    lido.SaveOptions = DoxXmlSave::NoDecl | DoxXmlSave::NoEmpty;
    TDoxXmlDocument montado;
    auto e = montado.CreateElement(QStringLiteral("b"));
    e->SetAttribute(QStringLiteral("x"), Texto("ç&"));
    e->AddChild(QStringLiteral("c"))->SetContent(QStringLiteral("2 < 3"));
    e->AddChild(QStringLiteral("d"))->AddCDATA(QStringLiteral("<cd>"));
    TDoxXmlNode* b = lido.Root()->AppendChild(std::move(e));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(lido.SaveToXml(),
              Texto("<r xmlns=\"urn:a\"><a>1</a><b x=\"ç&amp;\"><c>2 &lt; 3</c><d><![CDATA[<cd>]]></d></b></r>\n"));
    EXPECT_EQ(b->Children().Items(0)->Content(), QStringLiteral("2 < 3"));

    // Nó criado num documento lido entra num documento montado como cópia.
    auto doLido = lido.CreateElement(QStringLiteral("p:n"));
    doLido->SetNamespace(QStringLiteral("urn:p"), QStringLiteral("p"));
    doLido->SetAttribute(QStringLiteral("v"), QStringLiteral("1"));
    doLido->SetContent(QStringLiteral("t&"));
    doLido->AddCDATA(QStringLiteral("c"));
    montado.SaveOptions = DoxXmlSave::NoDecl | DoxXmlSave::NoEmpty;
    montado.SetRoot(montado.CreateElement(QStringLiteral("raiz")))->AppendChild(std::move(doLido));
    EXPECT_EQ(montado.SaveToXml(),
              QStringLiteral("<raiz><p:n xmlns:p=\"urn:p\" v=\"1\">t&amp;<![CDATA[c]]></p:n></raiz>\n"));
    EXPECT_EQ(montado.Root()->Children().Items(0)->Namespaces().Items(0)->Prefixo(), QStringLiteral("p"));
}

namespace {

// A regra da retirada de acentos aplicada ao texto inteiro.
QString SemAcentosPelaNormalizacao(const QString& texto)
{
    QString r;
    for (QChar c : texto.normalized(QString::NormalizationForm_D)) {
        const auto cat = c.category();
        if (cat != QChar::Mark_NonSpacing && cat != QChar::Mark_SpacingCombining && cat != QChar::Mark_Enclosing)
            r += c;
    }
    return r.normalized(QString::NormalizationForm_C);
}

} // namespace

TEST(GravacaoDiretaXml, AcentosPelaTabelaIguaisANormalizacao)
{
    // cada caractere até U+00FF entre letras, e textos com marcas soltas e
    // caracteres de fora do Latin-1
    QStringList textos;
    for (int i = 1; i < 256; ++i) textos << QStringLiteral("a") + QChar(char16_t(i)) + QStringLiteral("b");
    QString todos;
    for (int i = 0x20; i < 256; ++i) todos += QChar(char16_t(i));
    textos << todos << Texto("AÇÃO ação Ñ ü ÿ ß Æ Ø ª º ´ ¨") << Texto("e\u0301 combinado") << Texto("Ŝ ǅ ﬁ ё €")
           << Texto("Á\u0301") << QString() << QStringLiteral("ascii puro");
    for (const QString& t : textos)
        EXPECT_EQ(RetirarAcentos(t), SemAcentosPelaNormalizacao(t)) << t.toStdString();
}

TEST(GravacaoDiretaXml, DecimalDeTexto)
{
    struct Caso {
        const char* texto;
        bool ok;
        bool negativo;
        const char* inteiro;
        const char* fracao;
    };
    const Caso casos[] = {
        {"12.50", true, false, "12", "5"},   {"-0012,300", true, true, "12", "3"}, {"+7", true, false, "7", ""},
        {" 3. ", true, false, "3", ""},      {".25", true, false, "0", "25"},      {"-.0", true, true, "0", ""},
        {"000", true, false, "0", ""},       {".", false, false, "", ""},          {"", false, false, "", ""},
        {"-", false, false, "", ""},         {"1.2.3", false, false, "", ""},      {"1e5", false, false, "", ""},
        {"1 000", false, false, "", ""},     {"+-1", false, false, "", ""},        {"١٢", false, false, "", ""},
        {"12,", true, false, "12", ""},      {"\t-5.5\n", true, true, "5", "5"},
    };
    for (const Caso& c : casos) {
        DoxXmlValor::TDecimal d;
        EXPECT_EQ(DoxXmlValor::Decimal(QVariant(Texto(c.texto)), d), c.ok) << c.texto;
        if (!c.ok) continue;
        EXPECT_EQ(d.negativo, c.negativo) << c.texto;
        EXPECT_EQ(d.inteiro, QString::fromLatin1(c.inteiro)) << c.texto;
        EXPECT_EQ(d.fracao, QString::fromLatin1(c.fracao)) << c.texto;
    }
    // números de ponto flutuante passam pelo texto
    DoxXmlValor::TDecimal d;
    ASSERT_TRUE(DoxXmlValor::Decimal(QVariant(0.1 + 0.2), d));
    EXPECT_EQ(d.inteiro + QLatin1Char('.') + d.fracao, QStringLiteral("0.3"));
    ASSERT_TRUE(DoxXmlValor::Decimal(QVariant(-4.99), d));
    EXPECT_TRUE(d.negativo);
    EXPECT_EQ(d.inteiro + QLatin1Char('.') + d.fracao, QStringLiteral("4.99"));
}

// Os nomes fixos guardados por endereço: o mesmo texto volta sem nova
// conversão, e um endereço reaproveitado com outro texto devolve o texto novo.
TEST(GravacaoDiretaXml, NomesFixosConferemOTexto)
{
    using nfe_escrita::Fixo;
    const char* vbc = "vBC";
    EXPECT_EQ(Fixo(vbc), QStringLiteral("vBC"));
    EXPECT_EQ(&Fixo(vbc), &Fixo(vbc));
    char buf[8] = "N11";
    const QString primeiro = Fixo(buf);
    std::strcpy(buf, "orig");
    EXPECT_EQ(primeiro, QStringLiteral("N11"));
    EXPECT_EQ(Fixo(buf), QStringLiteral("orig"));
    EXPECT_EQ(Fixo(""), QString());
}

namespace {

struct TCasoGrupo {
    const char* nome;
    bool viraTexto;   // o grupo fica no documento só como texto
    std::function<std::unique_ptr<TDoxXmlNode>(TDoxXmlDocument&)> montar;
};

std::vector<TCasoGrupo> CasosDeGrupo()
{
    auto item = [](TDoxXmlDocument& d, const QString& atributo) {
        auto det = d.CreateElement(QStringLiteral("det"));
        det->SetAttribute(QStringLiteral("nItem"), atributo);
        TDoxXmlNode* prod = det->AddChild(QStringLiteral("prod"));
        prod->AddChild(QStringLiteral("cProd"))->SetContent(QStringLiteral("1001"));
        prod->AddChild(QStringLiteral("xProd"))->SetContent(Texto("AÇÚCAR & CAFÉ <1 kg> ") + QString(40, QLatin1Char('x')));
        det->AddChild(QStringLiteral("imposto"))->AddChild(QStringLiteral("vTotTrib"))->SetContent(QStringLiteral("0.50"));
        return det;
    };
    std::vector<TCasoGrupo> casos;
    casos.push_back({"item com atributo, acentos e escapes", true, [=](TDoxXmlDocument& d) { return item(d, QStringLiteral("1")); }});
    casos.push_back({"acento no atributo", true, [=](TDoxXmlDocument& d) { return item(d, Texto("ção")); }});
    casos.push_back({"atributos em ordem e texto misto fundido", true, [](TDoxXmlDocument& d) {
        auto e = d.CreateElement(QStringLiteral("g"));
        e->SetAttribute(QStringLiteral("a"), QStringLiteral("1"));
        e->SetAttribute(QStringLiteral("b"), QStringLiteral("2"));
        e->SetContent(QStringLiteral("um"));
        e->SetContent(QStringLiteral(" & dois"));
        e->AddChild(QStringLiteral("meio"))->SetContent(QStringLiteral("m"));
        e->SetContent(QStringLiteral("três"));
        TDoxXmlNode* fundo = e.get();
        for (int i = 0; i < 30; ++i) fundo = fundo->AddChild(QStringLiteral("n") + QString::number(i));
        fundo->SetContent(QStringLiteral("fundo"));
        return e;
    }});
    // fora da forma simples: fica em nós
    casos.push_back({"aspas e quebra no atributo", false, [=](TDoxXmlDocument& d) { return item(d, QStringLiteral("\"1\"\n")); }});
    casos.push_back({"CR no texto", false, [](TDoxXmlDocument& d) {
        auto e = d.CreateElement(QStringLiteral("g"));
        e->AddChild(QStringLiteral("t"))->SetContent(QStringLiteral("a\r\nb"));
        return e;
    }});
    casos.push_back({"elemento vazio", false, [](TDoxXmlDocument& d) {
        auto e = d.CreateElement(QStringLiteral("g"));
        e->AddChild(QStringLiteral("t"))->SetContent(QStringLiteral("a"));
        e->AddChild(QStringLiteral("vazio"));
        return e;
    }});
    casos.push_back({"CDATA", false, [](TDoxXmlDocument& d) {
        auto e = d.CreateElement(QStringLiteral("g"));
        e->AddChild(QStringLiteral("q"))->AddCDATA(QStringLiteral("<&>"));
        return e;
    }});
    casos.push_back({"namespace declarado", false, [](TDoxXmlDocument& d) {
        auto e = d.CreateElement(QStringLiteral("g"), QStringLiteral("urn:g"));
        e->AddChild(QStringLiteral("t"))->SetContent(QStringLiteral("a"));
        return e;
    }});
    casos.push_back({"nome com prefixo", false, [](TDoxXmlDocument& d) {
        auto e = d.CreateElement(QStringLiteral("g"));
        e->AddChild(QStringLiteral("p:t"))->SetContent(QStringLiteral("a"));
        return e;
    }});
    casos.push_back({"atributos fora de ordem", false, [](TDoxXmlDocument& d) {
        auto e = d.CreateElement(QStringLiteral("g"));
        e->SetAttribute(QStringLiteral("b"), QStringLiteral("2"));
        e->SetAttribute(QStringLiteral("a"), QStringLiteral("1"));
        e->SetContent(QStringLiteral("t"));
        return e;
    }});
    return casos;
}

} // namespace

// Um grupo gravado como texto assim que montado grava, em cada opção, os
// mesmos bytes da árvore da libxml2, e quem o percorre vê os mesmos nós; o que
// sai da forma simples da gravação fica em nós.
TEST(GravacaoDiretaXml, GrupoGravadoIgualAArvore)
{
    for (const TCasoGrupo& c : CasosDeGrupo()) {
        for (bool percorrerAntes : {false, true}) {
            const QString caso = QString::fromUtf8(c.nome) + (percorrerAntes ? QStringLiteral(" (percorrido)") : QString());
            TDoxXmlDocument grupo;
            TDoxXmlDocument arvore;
            arvore.UsarArvoreLibXml2();
            TDoxXmlNode* raizGrupo = grupo.SetRoot(grupo.CreateElement(QStringLiteral("r")));
            TDoxXmlNode* raizArvore = arvore.SetRoot(arvore.CreateElement(QStringLiteral("r")));
            for (int i = 0; i < 3; ++i) {
                std::unique_ptr<TDoxXmlNode> gravado;
                {
                    TDoxXmlDocument::TGrupoGravado g(grupo);
                    gravado = g.Gravar(c.montar(grupo));
                }
                raizGrupo->AppendChild(std::move(gravado));
                raizArvore->AppendChild(c.montar(arvore));
            }
            if (percorrerAntes) {
                // mexer no grupo gravado o faz voltar a nós, com o texto de sempre
                raizGrupo->Children().Items(1)->SetAttribute(QStringLiteral("z"), QStringLiteral("9"));
                raizArvore->Children().Items(1)->SetAttribute(QStringLiteral("z"), QStringLiteral("9"));
                raizGrupo->Children().Items(2)->AddChild(QStringLiteral("novo"))->SetContent(QStringLiteral("n"));
                raizArvore->Children().Items(2)->AddChild(QStringLiteral("novo"))->SetContent(QStringLiteral("n"));
            }
            // a gravação de um nó solto (referências nos atributos) antes de tudo
            EXPECT_EQ(raizGrupo->OuterXml(), raizArvore->OuterXml()) << caso.toStdString();
            CompararDocumentos(grupo, arvore, caso);
        }
#if !defined(__SANITIZE_ADDRESS__)
        // 600 grupos: como texto, um nó cada (cabem no bloco da raiz); em
        // nós, pelo menos dois cada (mais um bloco)
        TDoxXmlDocument doc;
        TDoxXmlNode* raiz = doc.SetRoot(doc.CreateElement(QStringLiteral("r")));
        const int64_t antes = MemoriaNos().blocosDeNos;
        for (int i = 0; i < 600; ++i) {
            TDoxXmlDocument::TGrupoGravado g(doc);
            raiz->AppendChild(g.Gravar(c.montar(doc)));
        }
        EXPECT_EQ(MemoriaNos().blocosDeNos == antes, c.viraTexto) << c.nome;
#endif
    }
}

// O documento do escritor com os itens gravados como texto: os mesmos bytes
// da árvore da libxml2, e os nós dos itens não ficam na memória do documento.
TEST(GravacaoDiretaXml, ItensGravadosComoTextoNoEscritor)
{
    TNFe nfe;
    MontarNFe(nfe);
    for (int i = 0; i < 40; ++i) ItemComImpostos(nfe, i);
    nfe.Det.Items(3).infAdProd = QStringLiteral("linha 1\r\nlinha 2 & <3>");
    nfe.Det.Items(5).infAdProd = QStringLiteral("aspas \" e apóstrofo '");
    const TMemoriaNos antes = MemoriaNos();
    auto montado = Escrever(nfe, false);
    const TMemoriaNos depois = MemoriaNos();
    auto arvore = Escrever(nfe, true);
    EXPECT_EQ(montado->Document().SaveToXmlUtf8(), arvore->Document().SaveToXml().toUtf8());
#if !defined(__SANITIZE_ADDRESS__)
    // 37 itens como texto (três levam um elemento vazio e ficam em nós): os
    // nós do documento cabem num bloco (40 itens em nós tomariam três)
    EXPECT_LE(depois.blocosDeNos - antes.blocosDeNos, 1);
#endif
    (void)depois;
    (void)antes;
}

// Itens gravados como texto dentro de um filho da raiz (como os itens do
// documento fiscal): cada gravação dá os bytes da árvore da libxml2, com o
// começo do documento curto ou longo, com um item que ficou em nós no meio,
// com um item mexido ou um grupo novo depois de gravar; e o texto entregue
// antes não muda com as gravações e mudanças seguintes.
TEST(GravacaoDiretaXml, ItensGravadosFicamNoTextoDoDocumento)
{
    struct TCasoItens {
        const char* nome;
        int tamanhoDoComeco;   // texto antes dos itens
        int itemEmNos;         // item com elemento vazio (fica em nós); -1: nenhum
        std::function<void(TDoxXmlDocument&, TDoxXmlNode*, bool)> mudar; // depois da primeira gravação
    };
    auto montarItem = [](TDoxXmlDocument& d, int i, bool vazio) {
        auto det = d.CreateElement(QStringLiteral("det"));
        det->SetAttribute(QStringLiteral("nItem"), QString::number(i + 1));
        TDoxXmlNode* prod = det->AddChild(QStringLiteral("prod"));
        prod->AddChild(QStringLiteral("cProd"))->SetContent(QString::number(1000 + i));
        prod->AddChild(QStringLiteral("xProd"))->SetContent(QStringLiteral("PRODUTO & <%1>").arg(i));
        if (vazio) prod->AddChild(QStringLiteral("vazio"));
        det->AddChild(QStringLiteral("vItem"))->SetContent(QStringLiteral("%1.00").arg(i));
        return det;
    };
    const std::vector<TCasoItens> casos = {
        {"começo curto", 10, -1, nullptr},
        {"começo maior que a folga dos itens", 40000, -1, nullptr},
        {"item em nós no meio", 10, 3, nullptr},
        {"item mexido depois de gravar", 10, -1,
         [](TDoxXmlDocument&, TDoxXmlNode* inf, bool) {
             inf->Children().Items(2)->SetAttribute(QStringLiteral("z"), QStringLiteral("1"));
         }},
        {"grupo novo depois de gravar", 10, -1,
         [montarItem](TDoxXmlDocument& d, TDoxXmlNode* inf, bool comoTexto) {
             std::optional<TDoxXmlDocument::TGrupoGravado> g;
             if (comoTexto) g.emplace(d);
             auto det = montarItem(d, 99, false);
             inf->AppendChild(g ? g->Gravar(std::move(det)) : std::move(det));
         }},
    };
    for (const TCasoItens& c : casos) {
        auto montar = [&](TDoxXmlDocument& d, bool comoTexto) {
            d.SaveOptions = DoxXmlSave::NoDecl | DoxXmlSave::NoEmpty;
            TDoxXmlNode* raiz = d.SetRoot(d.CreateElement(QStringLiteral("r"), QStringLiteral("urn:r")));
            auto inf = d.CreateElement(QStringLiteral("inf"));
            inf->AddChild(QStringLiteral("cab"))->SetContent(QString(c.tamanhoDoComeco, QLatin1Char('c')));
            for (int i = 0; i < 12; ++i) {
                std::optional<TDoxXmlDocument::TGrupoGravado> g;
                if (comoTexto) g.emplace(d);
                auto det = montarItem(d, i, i == c.itemEmNos);
                inf->AppendChild(g ? g->Gravar(std::move(det)) : std::move(det));
            }
            inf->AddChild(QStringLiteral("fim"))->SetContent(QStringLiteral("f"));
            return raiz->AppendChild(std::move(inf));
        };
        TDoxXmlDocument grupo;
        TDoxXmlDocument arvore;
        arvore.UsarArvoreLibXml2();
        TDoxXmlNode* infGrupo = montar(grupo, true);
        TDoxXmlNode* infArvore = montar(arvore, false);
        const QByteArray declaracao("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

        QByteArray primeira = grupo.SaveToXmlUtf8(declaracao);
        EXPECT_EQ(primeira, declaracao + arvore.SaveToXml().toUtf8()) << c.nome;
        const QByteArray copia(primeira.constData(), primeira.size());
        if (c.mudar) {
            c.mudar(grupo, infGrupo, true);
            c.mudar(arvore, infArvore, false);
        }
        // gravada de novo com a primeira ainda entregue, e depois sem ela
        const QByteArray segunda = grupo.SaveToXmlUtf8();
        EXPECT_EQ(segunda, arvore.SaveToXml().toUtf8()) << c.nome;
        EXPECT_EQ(primeira, copia) << c.nome;
        primeira = QByteArray();
        EXPECT_EQ(grupo.SaveToXmlUtf8(), segunda) << c.nome;
        EXPECT_EQ(grupo.SaveToXml(), arvore.SaveToXml()) << c.nome;
        CompararDocumentos(grupo, arvore, QString::fromUtf8(c.nome));
    }
}

// O escritor da NF-e com valores difíceis nos campos dos itens: o documento
// com os itens gravados como texto (cada campo pelo caminho direto) é o
// mesmo, byte a byte, do escrito em nós na árvore da libxml2, com os mesmos
// alertas, e quem o percorre vê os mesmos nós.
TEST(GravacaoDiretaXml, ItensDoEscritorComValoresDificeis)
{
    struct TCasoValores {
        const char* nome;
        std::function<void(TDetCollectionItem&)> preencher;
    };
    const std::vector<TCasoValores> casos = {
        {"entidades e aspas", [](TDetCollectionItem& i) {
             i.Prod.cProd = QStringLiteral("A&B<1>");
             i.Prod.xProd = QStringLiteral("CAIXA \"GRANDE\" D'AGUA & CIA <10 UN>");
             i.Prod.xPed = QStringLiteral("P&<>");
             i.infAdProd = QStringLiteral("obs & <b> 'c' \"d\"");
         }},
        {"fora do ASCII", [](TDetCollectionItem& i) {
             i.Prod.xProd = Texto("AÇÚCAR ÇÃO ñ º ª € 😀 – “aspas”");
             i.Prod.uCom = Texto("ÚN");
             i.infAdProd = Texto("informação ção");
         }},
        {"opcionais vazios e zeros", [](TDetCollectionItem& i) {
             i.Prod.cBarra.clear();
             i.Prod.xPed.clear();
             i.infAdProd.clear();
             i.Prod.vFrete = M("0");
             i.Prod.vDesc = M("0");
             i.Prod.vOutro = M("0");
             i.Prod.vProd = M("0");
             i.Prod.qCom = M("0");
             i.Prod.vUnCom = 0;
         }},
        {"muitas casas", [](TDetCollectionItem& i) {
             i.Prod.qCom = M("1.2345");
             i.Prod.vUnCom = 1.2345678901;
             i.Prod.vUnTrib = 0.0000000001;
             i.Prod.vFrete = M("0.0001");
             i.Imposto.ICMS.pRedBC = M("33.3333");
         }},
        {"texto com quebras e brancos", [](TDetCollectionItem& i) {
             i.Prod.xProd = QStringLiteral("  DOIS  BRANCOS\tE TAB  ");
             i.infAdProd = QStringLiteral("linha 1\r\nlinha 2");
         }},
    };
    for (const TCasoValores& c : casos) {
        TNFe nfe;
        MontarNFe(nfe);
        for (int i = 0; i < 12; ++i) ItemComImpostos(nfe, i);
        for (int i = 0; i < nfe.Det.Count(); ++i) c.preencher(nfe.Det.Items(i));
        auto montado = Escrever(nfe, false);
        auto arvore = Escrever(nfe, true);
        EXPECT_EQ(montado->ListaDeAlertas, arvore->ListaDeAlertas) << c.nome;
        EXPECT_EQ(montado->Document().SaveToXmlUtf8(), arvore->Document().SaveToXml().toUtf8()) << c.nome;
        CompararDocumentos(montado->Document(), arvore->Document(), QString::fromUtf8(c.nome));
    }
}
