/*
 * Compares the XML messages exchanged with the tax web services against known text and values:
 * requests are filled in and turned into text by GerarXML, while replies are handed over as text
 * and taken apart by LerXml. Several tests keep one object and change some of its fields between
 * calls, so an expectation may depend on the state left by the lines before it. Replies come from
 * fixtures or inline literals, and LerXml has to run before the parsed fields mean anything. The
 * last test joins a document and its protocol into a single processed document.
 */
#include "fiscal/engine/DoxDFeConsReciDFe.h"
#include "fiscal/engine/pcnConsCad.h"
#include "fiscal/engine/pcnConsStatServ.h"
#include "fiscal/engine/pcnDistDFeInt.h"
#include "fiscal/engine/pcnProcDFe.h"
#include "fiscal/engine/pcnRetConsCad.h"
#include "fiscal/engine/pcnRetConsReciDFe.h"
#include "fiscal/engine/pcnRetConsStatServ.h"
#include "fiscal/engine/pcnRetEnvDFe.h"

#include "tests/fiscal_engine/DFeBaseApoio.h"

#include <gtest/gtest.h>

#include "tests/support/TextoNasFalhas.h"

namespace {
// Holds the complete attribute, name and quotes included, because the request classes place it as
// it stands right after the name of the root element.
const QString NS = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
}

TEST(Mensagens, PedidosDeStatusERecibo)
{
    // The last constructor argument turns on the cUF element; the block further down switches it
    // off through GerarcUF.
    TConsStatServ sta(QStringLiteral("4.00"), NS, QString(), true);
    sta.tpAmb = TDoxTipoAmbiente::taHomologacao;
    sta.cUF = 35;
    EXPECT_EQ(sta.GerarXML(), "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                              "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");
    sta.GerarcUF = false;
    // Tag is appended to the root name in both the opening and the closing element, so
    // consStatServ becomes consStatServCTe. With GerarcUF off, cUF disappears although the field
    // still holds 35.
    sta.Tag = QStringLiteral("CTe");
    sta.tpAmb = TDoxTipoAmbiente::taProducao;
    EXPECT_EQ(sta.GerarXML(), "<consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                              "<tpAmb>1</tpAmb><xServ>STATUS</xServ></consStatServCTe>");

    TConsReciDFe rec(QStringLiteral("4.00"), NS, QStringLiteral("NFe"));
    rec.tpAmb = TDoxTipoAmbiente::taHomologacao;
    rec.nRec = QStringLiteral("351000000012345");
    EXPECT_EQ(rec.GerarXML(), "<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                              "<tpAmb>2</tpAmb><nRec>351000000012345</nRec></consReciNFe>");
    // A value that contains markup must stay text: both angle brackets of each tag are escaped, so
    // the injected end tag cannot close nRec early.
    rec.nRec = QStringLiteral("1</nRec><x>");
    EXPECT_TRUE(rec.GerarXML().contains(QStringLiteral("<nRec>1&lt;/nRec&gt;&lt;x&gt;</nRec>")));
}

TEST(Mensagens, PedidoDeCadastro)
{
    // The request carries a single identifier, chosen in the order IE, CNPJ, CPF. IE and CNPJ are
    // both filled here, and clearing them one by one shows which comes next.
    TConsCad c;
    c.UF = QStringLiteral("SP");
    c.Versao = QStringLiteral("2.00");
    c.IE = QStringLiteral("111222333444");
    c.CNPJ = QStringLiteral("11111111000191");
    const QString inicio = QStringLiteral("<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\">"
                                          "<infCons><xServ>CONS-CAD</xServ><UF>SP</UF>");
    EXPECT_EQ(c.GerarXML(), inicio + "<IE>111222333444</IE></infCons></ConsCad>");
    c.IE.clear();
    EXPECT_EQ(c.GerarXML(), inicio + "<CNPJ>11111111000191</CNPJ></infCons></ConsCad>");
    c.CNPJ.clear();
    // With all three identifiers empty the CPF element is still written, with no content, rather
    // than being left out.
    EXPECT_EQ(c.GerarXML(), inicio + "<CPF></CPF></infCons></ConsCad>");
    c.CPF = QStringLiteral("1<2&3");
    EXPECT_EQ(c.GerarXML(), inicio + "<CPF>1&lt;2&amp;3</CPF></infCons></ConsCad>");
}

TEST(Mensagens, PedidoDeDistribuicao)
{
    const QString abre = QStringLiteral("<distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\">");
    // One request to build and what it must give: esperado is the XML between the root tags, and
    // docGuardado is the value CNPJCPF must hold after GerarXML has run.
    struct Caso {
        QString doc, ultNSU, nsu, chave;
        int cUF;
        bool gerarcUF;
        QString esperado;
        QString docGuardado;
    };
    // The document is reduced to digits and padded with zeros: the 13 digits of 1111111000191
    // become a CNPJ of 14, and 123 becomes a CPF of 11. Sequence numbers are padded to 15 digits,
    // and "abc" gives 15 zeros. When several searches are filled in, as in the second case, NSU
    // wins over both ultNSU and the key; the key is used when both numbers are empty. cUFAutor is
    // omitted when the code is 0 or the flag is off.
    const Caso casos[] = {
        {"11.111.111/0001-91", "123", "", "", 35, true,
            "<tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CNPJ>11111111000191</CNPJ>"
            "<distNSU><ultNSU>000000000000123</ultNSU></distNSU>",
            "11111111000191"},
        {"123.456.789-09", "9", "5", "35241211111111000191550010000000011000000010", 0, true,
            "<tpAmb>2</tpAmb><CPF>12345678909</CPF><consNSU><NSU>000000000000005</NSU></consNSU>", "12345678909"},
        {"1111111000191", "", "", " 35241211111111000191550010000000011000000010 ", 35, false,
            "<tpAmb>2</tpAmb><CNPJ>01111111000191</CNPJ><consChNFe><chNFe>"
            "35241211111111000191550010000000011000000010</chNFe></consChNFe>",
            "01111111000191"},
        {"", "abc", "", "", 35, true,
            "<tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CPF></CPF><distNSU><ultNSU>000000000000000</ultNSU></distNSU>",
            ""},
        {"123", "", "", "1<x>", 35, false,
            "<tpAmb>2</tpAmb><CPF>00000000123</CPF><consChNFe><chNFe>1&lt;x&gt;</chNFe></consChNFe>", "00000000123"},
    };
    for (const Caso& c : casos) {
        // The fourth and fifth arguments name the group and the key element of the search by key,
        // which is why they appear in the expected text of those cases.
        TDistDFeInt d(QStringLiteral("1.01"), NS, QString(), QStringLiteral("consChNFe"), QStringLiteral("chNFe"),
            c.gerarcUF);
        d.tpAmb = TDoxTipoAmbiente::taHomologacao;
        d.cUFAutor = c.cUF;
        d.CNPJCPF = c.doc;
        d.ultNSU = c.ultNSU;
        d.NSU = c.nsu;
        d.chDFe = c.chave;
        EXPECT_EQ(d.GerarXML(), abre + c.esperado + "</distDFeInt>") << c.doc.toStdString();
        // Generating has a side effect: the normalised document is written back to CNPJCPF. The
        // check therefore has to come after GerarXML.
        EXPECT_EQ(d.CNPJCPF, c.docGuardado);
    }
    // A non-empty third argument wraps the whole request in an element of that name; the cases
    // above pass an empty one and get the bare root.
    TDistDFeInt g(QStringLiteral("1.01"), NS, QStringLiteral("nfeDadosMsg"), QStringLiteral("consChNFe"),
        QStringLiteral("chNFe"), true);
    g.CNPJCPF = QStringLiteral("11111111000191");
    EXPECT_TRUE(g.GerarXML().startsWith(QStringLiteral("<nfeDadosMsg><distDFeInt ")));
    EXPECT_TRUE(g.GerarXML().endsWith(QStringLiteral("</distDFeInt></nfeDadosMsg>")));
}

TEST(Mensagens, RespostaDeStatusComPrefixo)
{
    TRetConsStatServ r(QStringLiteral("retConsStatServ"));
    r.XmlRetorno = QString::fromUtf8(LerFixtureDFe(QStringLiteral("retConsStatServ.xml")));
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.versao, "4.00");
    EXPECT_EQ(r.tpAmb, TDoxTipoAmbiente::taHomologacao);
    EXPECT_EQ(r.verAplic, "SP_NFE_PL009_V4");
    EXPECT_EQ(r.cStat, 107);
    EXPECT_EQ(r.xMotivo, "Serviço em Operação");
    EXPECT_EQ(r.cUF, 35);
    // The time is compared with its offset of three hours behind UTC, given in seconds, and not as
    // local time, so the result does not depend on the time zone of the machine.
    EXPECT_EQ(r.dhRecbto, QDateTime(QDate(2024, 12, 10), QTime(10, 20, 30), QTimeZone(-3 * 3600)));
    EXPECT_EQ(r.tMed, 1);
    // A return time that was not read shows up as an invalid QDateTime, so callers have to test
    // isValid before using it.
    EXPECT_FALSE(r.dhRetorno.isValid());
    EXPECT_EQ(r.xObs, "Tudo certo & estável");

    // Raiz com outro nome: lida do mesmo jeito. Sem tpAmb: para depois de versao.
    TRetConsStatServ s;
    s.XmlRetorno = QStringLiteral("<retConsSitNFe versao=\"4.00\"><tpAmb>1</tpAmb><cStat>217</cStat></retConsSitNFe>");
    EXPECT_TRUE(s.LerXml());
    EXPECT_EQ(s.cStat, 217);
    TRetConsStatServ t;
    t.XmlRetorno = QStringLiteral("<retConsStatServ versao=\"4.00\"><cStat>107</cStat></retConsStatServ>");
    EXPECT_FALSE(t.LerXml());
    EXPECT_EQ(t.versao, "4.00");
    // The 107 in the text is not picked up, because reading stopped at the absent tpAmb. A false
    // result can thus leave some fields filled and others at their initial value.
    EXPECT_EQ(t.cStat, 0);
    t.XmlRetorno = QStringLiteral("isto não é xml");
    // Text that is not XML is reported by the false result, not by an exception.
    EXPECT_FALSE(t.LerXml());
}

TEST(Mensagens, RespostaDeReciboComTresProtocolos)
{
    TRetConsReciDFe r(QStringLiteral("NFe"));
    r.XmlRetorno = QString::fromUtf8(LerFixtureDFe(QStringLiteral("retConsReciNFe.xml")));
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.nRec, "351000000012345");
    EXPECT_EQ(r.cStat, 104);
    ASSERT_EQ(r.ProtDFe.Count(), 3);
    // The reference points into the list owned by r, and the second LerXml below rebuilds that
    // list, so p0 must not be used after it.
    const TProtDFeCollectionItem& p0 = r.ProtDFe.Items(0);
    EXPECT_EQ(p0.Id, "ID135240000000001");
    EXPECT_EQ(p0.chDFe, "35241211111111000191550010000000011000000010");
    EXPECT_EQ(p0.nProt, "135240000000001");
    EXPECT_EQ(p0.cStat, 100);
    // Besides the parsed fields, each item keeps the protocol's own XML, starting at its protNFe
    // element.
    EXPECT_TRUE(p0.XMLprotDFe.startsWith(QStringLiteral("<protNFe")));
    EXPECT_TRUE(p0.XMLprotDFe.contains(QStringLiteral("<nProt>135240000000001</nProt>")));
    EXPECT_EQ(r.ProtDFe.Items(1).cStat, 539);
    EXPECT_EQ(r.ProtDFe.Items(1).cMsg, 7);
    EXPECT_EQ(r.ProtDFe.Items(1).xMsg, "Mensagem d'Oeste");
    // Sem infProt: só o texto do protocolo, sem elemento vazio abreviado.
    EXPECT_EQ(r.ProtDFe.Items(2).cStat, 0);
    EXPECT_FALSE(r.ProtDFe.Items(2).XMLprotDFe.contains(QStringLiteral("/>")));
    EXPECT_TRUE(r.ProtDFe.Items(2).XMLprotDFe.contains(QStringLiteral("<Signature></Signature>")));
    // Ler de novo refaz a lista.
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.ProtDFe.Count(), 3);

    // The reply to sending a batch nests the receipt number and the waiting time in infRec, while
    // the status fields sit directly on the object.
    TretEnvDFe e;
    e.XmlRetorno = QStringLiteral(
        "<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
        "<verAplic>X</verAplic><cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
        "<infRec><nRec>351000000012345</nRec><tMed>3</tMed></infRec></retEnviNFe>");
    ASSERT_TRUE(e.LerXml());
    EXPECT_EQ(e.cStat, 103);
    EXPECT_EQ(e.cUF, 35);
    EXPECT_EQ(e.infRec.nRec, "351000000012345");
    EXPECT_EQ(e.infRec.tMed, 3);
}

TEST(Mensagens, RespostaDeCadastro)
{
    TRetConsCad r;
    r.XML = QString::fromUtf8(LerFixtureDFe(QStringLiteral("retConsCad.xml")));
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.versao, "2.00");
    EXPECT_EQ(r.cStat, 111);
    EXPECT_EQ(r.CNPJ, "01111111000191");
    EXPECT_TRUE(r.CPF.isEmpty());
    EXPECT_EQ(r.cUF, 35);
    ASSERT_EQ(r.InfCad.Count(), 2);
    // Items follow the order of the reply. Codes such as CNAE and cMun are numbers, but CEP, CNPJ
    // and CPF are text, since a leading zero as in 01001000 would be lost in an integer.
    const TInfCadCollectionItem& a = r.InfCad.Items(0);
    EXPECT_EQ(a.IE, "111222333444");
    EXPECT_EQ(a.CNPJ, "01111111000191");
    EXPECT_EQ(a.indCredCTe, 4);
    EXPECT_EQ(a.CNAE, 4711302);
    EXPECT_EQ(a.dIniAtiv, QDate(2001, 2, 3));
    EXPECT_FALSE(a.dBaixa.isValid());
    EXPECT_EQ(a.xLgr, "Rua Um");
    EXPECT_EQ(a.cMun, 3550308);
    EXPECT_EQ(a.CEP, "01001000");
    const TInfCadCollectionItem& b = r.InfCad.Items(1);
    EXPECT_EQ(b.CPF, "00123456789");
    EXPECT_TRUE(b.xLgr.isEmpty());
    ASSERT_TRUE(r.LerXml());
    // Reading the same object again replaces the list; if it appended, the count would be 4.
    EXPECT_EQ(r.InfCad.Count(), 2);
    r.XML = QStringLiteral("<<não é xml");
    EXPECT_FALSE(r.LerXml());
}

TEST(Mensagens, DocumentoProcessado)
{
    // The declaration, the stylesheet instruction and the final line break must all go, because
    // the document is placed inside another root, where an XML declaration is not allowed. The NFe
    // element itself is kept character for character, including the short form of Signature, as
    // rewriting could invalidate a signature.
    const QString nfe = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?xml-stylesheet href=\"x.xsl\"?>"
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe1\">a</infNFe><Signature/></NFe>\n");
    const QString prot = QStringLiteral("<protNFe versao=\"4.00\"><infProt><nProt>1</nProt></infProt></protNFe>");
    TProcDFe p(QStringLiteral("4.00"), NS, QStringLiteral("nfeProc"), QStringLiteral("NFe"));
    p.XmlDFe = nfe;
    p.XmlProt = prot;
    EXPECT_EQ(p.GerarXML(), "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                            "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe1\">a</infNFe>"
                            "<Signature/></NFe>" + prot + "</nfeProc>");
    p.XmlDFe.clear();
    // With a protocol but no document there is nothing to join, and the answer is an empty string
    // instead of an exception.
    EXPECT_TRUE(p.GerarXML().isEmpty());
    p.XmlProt.clear();
    // With neither text present but a protocol number given, GerarXML raises an exception. By then
    // the number has already been reduced to digits, 135-24.0001 to 135240001, which the check
    // after the catch confirms.
    p.nProt = QStringLiteral("135-24.0001");
    try {
        p.GerarXML();
        // Reached only if no exception came; without it the test would pass silently.
        ADD_FAILURE();
    } catch (const EDoxException& e) {
        EXPECT_EQ(e.Mensagem(), "Arquivo não encontrado");
    }
    EXPECT_EQ(p.nProt, "135240001");
}
