// Respostas dos serviços da NF-e e pedidos pequenos: retEnvEvento (com
// prefixo), procEventoNFe, NFeDFe, retConsSitNFe (cStat 217 e 101, vários
// eventos), retAdmCscNFCe, retInutNFe; consSitNFe e admCscNFCe.
#include "fiscal/engine/DoxXmlDocument.h"
#include "fiscal/nfe/pcnAdmCSCNFCe.h"
#include "fiscal/nfe/pcnConsSitNFe.h"
#include "fiscal/nfe/pcnRetAdmCSCNFCe.h"
#include "fiscal/nfe/pcnRetConsSitNFe.h"
#include "fiscal/nfe/pcnRetEnvEventoNFe.h"
#include "fiscal/nfe/pcnRetInutNFe.h"
#include "tests/fiscal_nfe/EventoApoioTeste.h"

#include <gtest/gtest.h>

namespace retorno_n_fe_test {

using namespace ApoioNFe;
using E = TDoxTipoEvento;

// Reads one batch reply twice with the same object, so that any state left by the first reading
// would show up in the second.
TEST(RetornoNFe, RespostaDoLoteComPrefixoLidaUmaVez)
{
    TRetEventoNFe r;
    // With no text set, LerXml reports failure through its return value and does not throw.
    EXPECT_FALSE(r.LerXml());  // texto vazio
    r.XmlRetorno = Referencia(QStringLiteral("retEnvEvento_prefixado.xml"));
    // Both passes make the same checks; the trace tells which of the two failed.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        ASSERT_TRUE(r.LerXml());
        EXPECT_EQ(r.versao, QStringLiteral("1.00"));
        EXPECT_EQ(r.idLote, 42);
        EXPECT_EQ(r.tpAmb, TDoxTipoAmbiente::taHomologacao);
        EXPECT_EQ(r.cOrgao, 91);
        // 128 is the status of the batch as a whole; each event inside has its own, such as the
        // 135 checked below.
        EXPECT_EQ(r.cStat, 128);
        // a mesma resposta lida de novo não duplica os resultados
        ASSERT_EQ(r.retEvento.Count(), 2);
        const TRetInfEvento& a = r.retEvento.Items(0).RetInfEvento;
        EXPECT_EQ(a.Id, QStringLiteral("ID135250000000001"));
        EXPECT_EQ(a.cStat, 135);
        EXPECT_EQ(a.tpEvento, E::teCancelamento);
        // The reply brings a CPF here, yet it lands in CNPJDest: one field serves both kinds of
        // document.
        EXPECT_EQ(a.CNPJDest, QStringLiteral("52998224725"));  // CPFDest
        EXPECT_EQ(a.emailDest, QStringLiteral("cliente@exemplo.com.br"));
        // The offset is in seconds: -10800 is -03:00.
        EXPECT_EQ(a.dhRegEvento, QDateTime(QDate(2025, 3, 10), QTime(14, 6), Qt::OffsetFromUTC, -10800));
        EXPECT_TRUE(a.XML.contains(QStringLiteral("ID135250000000001")));
        const TRetInfEvento& b = r.retEvento.Items(1).RetInfEvento;
        EXPECT_EQ(b.tpEvento, E::teCancSubst);  // 110112 é o cancelamento por substituição
        EXPECT_EQ(b.CNPJDest, QStringLiteral("11222333000181"));
        EXPECT_EQ(b.cOrgaoAutor, 35);
        ASSERT_EQ(b.chNFePend.Count(), 2);
        // The pending keys form a repeated element; checking the second one shows that the list
        // keeps more than the first.
        EXPECT_EQ(b.chNFePend.Items(1).chNFePend, QStringLiteral("35250312345678000195550010000001261123456783"));
        // Each result keeps its own fragment of the reply, not the text of the whole batch.
        EXPECT_NE(a.XML, b.XML);
    }
    // o evento do objeto não é tocado por uma resposta de lote
    EXPECT_TRUE(r.InfEvento.chNFe.isEmpty());
}

// Takes the same reader through the envelopes an event can arrive in, and checks where the event,
// its result and the signature are looked for in each.
TEST(RetornoNFe, EventoProcessadoEnvelopesEAssinatura)
{
    const QString proc = Referencia(QStringLiteral("procEventoNFe_cce.xml"));
    TRetEventoNFe r;
    r.XmlRetorno = proc;
    ASSERT_TRUE(r.LerXml());
    // The second reading must leave a single result in retEvento, as counted below.
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.InfEvento.tpEvento, E::teCCe);
    EXPECT_EQ(r.InfEvento.cOrgao(), 35);
    EXPECT_EQ(r.InfEvento.CNPJ, CNPJEmitente());
    EXPECT_EQ(r.InfEvento.verEvento, QStringLiteral("1.00"));
    EXPECT_EQ(r.InfEvento.detEvento.xCondUso(), CondicaoUsoCCe());
    EXPECT_EQ(r.retEvento.Count(), 1);
    EXPECT_EQ(r.retEvento.Items(0).RetInfEvento.nProt, QStringLiteral("135250000000099"));
    EXPECT_TRUE(r.signature.URI.isEmpty());  // a assinatura não é filha da raiz

    // NFeDFe como o motor monta (procNFe e depois o evento processado)
    const QString semDecl = proc.mid(proc.indexOf(QStringLiteral("<procEventoNFe")));
    // The text is cut at the root element because an XML declaration is only allowed at the start
    // of a document; left in the middle of NFeDFe it would make the whole text ill-formed.
    TRetEventoNFe n;
    n.XmlRetorno = QStringLiteral("<NFeDFe><procNFe versao=\"4.00\"></procNFe>") + semDecl + QStringLiteral("</NFeDFe>");
    ASSERT_TRUE(n.LerXml());
    EXPECT_EQ(n.InfEvento.tpEvento, E::teCCe);
    EXPECT_EQ(n.retEvento.Count(), 1);
    // The version comes from the processed event, not from the procNFe before it, which says 4.00.
    EXPECT_EQ(n.versao, QStringLiteral("1.00"));

    // NFeDFe sem evento: falso
    n.XmlRetorno = QStringLiteral("<NFeDFe><procNFe/></NFeDFe>");
    // The object has just read a valid event, so this also shows that the earlier success does not
    // leak into the result.
    EXPECT_FALSE(n.LerXml());

    // pedido envEvento: o primeiro evento; evento solto: a assinatura da raiz
    TRetEventoNFe env;
    env.XmlRetorno = Referencia(QStringLiteral("evento_cancelamento.xml"));
    ASSERT_TRUE(env.LerXml());
    EXPECT_EQ(env.InfEvento.tpEvento, E::teCancelamento);
    EXPECT_EQ(env.InfEvento.detEvento.nProt, QStringLiteral("135250000000001"));
    EXPECT_TRUE(env.signature.URI.isEmpty());
    const QString xml = env.XmlRetorno;
    const qsizetype i = xml.indexOf(QStringLiteral("<evento "));
    // Takes the text from the opening of evento up to, but not including, the closing tag of
    // envEvento. The event thus becomes the root and its signature a direct child of it.
    env.XmlRetorno = xml.mid(i, xml.indexOf(QStringLiteral("</envEvento>")) - i);
    ASSERT_TRUE(env.LerXml());
    // The same object gave an empty signature for the envelope; it is filled now because the
    // signature hangs from the root.
    EXPECT_EQ(env.signature.DigestValue, QStringLiteral("AAAA"));
    EXPECT_TRUE(env.signature.URI.startsWith(QStringLiteral("#ID110111")));

    // tpAmb 3, tpNF inválido, texto ilegível: falso
    struct Caso {
        QString de, para;
    };
    // The first case is well-formed XML with an environment value outside 1 and 2. The second
    // drops a closing bracket, so the text cannot be parsed at all. The replacement runs on a
    // copy, which keeps proc intact for the next case.
    for (const Caso& c : {Caso{QStringLiteral("<tpAmb>2</tpAmb>"), QStringLiteral("<tpAmb>3</tpAmb>")},
                          Caso{QStringLiteral("<nSeqEvento>"), QStringLiteral("<nSeqEvento")}}) {
        TRetEventoNFe x;
        x.XmlRetorno = QString(proc).replace(c.de, c.para);
        EXPECT_FALSE(x.LerXml()) << c.para.toStdString();
    }
}

// Reads an event with repeated item groups twice, then checks how each group gets its item number.
TEST(RetornoNFe, ItensDaReformaTributariaNaoDuplicam)
{
    TRetEventoNFe r;
    r.XmlRetorno = Referencia(QStringLiteral("evento_211120.xml"));
    ASSERT_TRUE(r.LerXml());
    ASSERT_TRUE(r.LerXml());
    const TDetEvento& d = r.InfEvento.detEvento;
    ASSERT_EQ(d.gConsumo.Count(), 2);
    // The numbers 3 and 4 come from the nItem attribute; positions would have given 1 and 2.
    EXPECT_EQ(d.gConsumo.Items(0).nItem, 3);
    EXPECT_EQ(d.gConsumo.Items(1).nItem, 4);
    EXPECT_DOUBLE_EQ(d.gConsumo.Items(0).vCBS, 2.2);
    EXPECT_EQ(d.gConsumo.Items(0).gControleEstoque.uConsumo, QStringLiteral("UN"));
    EXPECT_EQ(d.gConsumo.Items(0).DFeReferenciado.chaveAcesso, Chave(55));
    EXPECT_EQ(d.gConsumo.Items(0).DFeReferenciado.nItem, 3);

    // grupos sem o atributo nItem ficam com a posição
    TRetEventoNFe s;
    // The space before the attribute is removed with it. Without the attribute the number falls
    // back to the position counted from 1, so the groups that were 3 and 4 become 1 and 2.
    s.XmlRetorno = QString(r.XmlRetorno).replace(QStringLiteral(" nItem=\"3\""), QString())
                       .replace(QStringLiteral(" nItem=\"4\""), QString());
    ASSERT_TRUE(s.LerXml());
    EXPECT_EQ(s.InfEvento.detEvento.gConsumo.Items(0).nItem, 1);
    EXPECT_EQ(s.InfEvento.detEvento.gConsumo.Items(1).nItem, 2);
}

// Covers the status query from both ends: the request text, then replies read into one object,
// from a bare header to a full set of groups.
TEST(RetornoNFe, ConsultaDeSituacao)
{
    TConsSitNFe c;
    c.tpAmb = TDoxTipoAmbiente::taHomologacao;
    c.chNFe = Chave(55);
    c.versao = QStringLiteral("4.00");
    const QString pedido = c.GerarXML();
    // Compared character by character, so element order, the namespace and the lack of an XML
    // declaration are all fixed. The test never sets xServ; GerarXML supplies it.
    EXPECT_EQ(pedido, QStringLiteral("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                     "<tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>") + Chave(55)
                  + QStringLiteral("</chNFe></consSitNFe>"));
    // An empty string means that the schema check found no errors.
    EXPECT_EQ(ErrosSchema(pedido, QStringLiteral("consSitNFe_v4.00.xsd")), QString());
    c.chNFe = QStringLiteral("<x>&");
    // GerarXML does not reject a malformed key; it escapes it, so the request remains well-formed
    // XML.
    EXPECT_TRUE(c.GerarXML().contains(QStringLiteral("<chNFe>&lt;x&gt;&amp;</chNFe>")));

    // 217: só o cabeçalho, mesmo com protNFe e retCancNFe presentes
    TRetConsSitNFe r(QStringLiteral("4.00"));
    // These values are in place before anything is read: the constructor passes its version on to
    // protNFe and sets the names used for the processed document.
    EXPECT_EQ(r.protNFe.Versao, QStringLiteral("4.00"));
    EXPECT_EQ(r.protNFe.NameSpace, QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\""));
    EXPECT_EQ(r.protNFe.TagProc, QStringLiteral("nfeProc"));
    EXPECT_EQ(r.protNFe.TagDFe, QStringLiteral("NFe"));
    r.XmlRetorno = Referencia(QStringLiteral("retConsSitNFe_217.xml"));
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 217);
    EXPECT_EQ(r.cUF, 35);
    EXPECT_EQ(r.chNFe, Chave(55));
    EXPECT_TRUE(r.protNFe.nProt.isEmpty());
    EXPECT_TRUE(r.XMLprotNFe.isEmpty());
    // Zero is the untouched default, which shows that the cancellation group was skipped and not
    // merely read as empty.
    EXPECT_EQ(r.retCancNFe.cStat, 0);
    EXPECT_EQ(r.procEventoNFe.Count(), 0);

    // 101: protocolo, cancelamento e três eventos; ler de novo não duplica
    r.XmlRetorno = Referencia(QStringLiteral("retConsSitNFe_101.xml"));
    // The object still holds the 217 reply, so the first pass also shows that groups skipped then
    // are filled now. The second pass checks that the three events do not become six.
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_TRUE(r.LerXml());
        EXPECT_EQ(r.cStat, 101);
        EXPECT_EQ(r.protNFe.nProt, QStringLiteral("135250000000777"));
        EXPECT_EQ(r.protNFe.chDFe, Chave(55));
        EXPECT_EQ(r.protNFe.cMsg, 200);
        EXPECT_EQ(r.protNFe.xMsg, QStringLiteral("Mensagem d'Oeste"));
        // The fragment is kept as received, so it has no namespace declaration of its own.
        EXPECT_TRUE(r.XMLprotNFe.startsWith(QStringLiteral("<protNFe versao=\"4.00\"><infProt")));
        EXPECT_TRUE(r.XMLprotNFe.contains(QStringLiteral("d'Oeste")));  // o texto recebido fica como veio
        EXPECT_EQ(r.retCancNFe.cStat, 101);
        EXPECT_EQ(r.retCancNFe.nProt, QStringLiteral("135250000000888"));
        ASSERT_EQ(r.procEventoNFe.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            const TRetEventoNFe& ev = r.procEventoNFe.Items(i).RetEventoNFe;
            EXPECT_EQ(ev.InfEvento.tpEvento, E::teCancelamento);
            ASSERT_EQ(ev.retEvento.Count(), 1);
            // The events carry sequence numbers 1, 2 and 3, so matching i + 1 proves that they
            // keep the order of the reply.
            EXPECT_EQ(ev.retEvento.Items(0).RetInfEvento.nSeqEvento, i + 1);
            EXPECT_EQ(ev.XML, ev.XmlRetorno);
        }
    }

    // resposta com prefixo em todos os elementos: lida pelos nomes locais,
    // e os eventos processados continuam legíveis
    TRetConsSitNFe p;
    // Built without a version argument and with a minimal reply. The prefix is declared on the
    // root alone, so the nested event is readable by itself only if the declaration goes along
    // with it.
    p.XmlRetorno = QStringLiteral(
        "<n:retConsSitNFe xmlns:n=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><n:tpAmb>1</n:tpAmb>"
        "<n:cStat>100</n:cStat><n:protNFe><n:infProt><n:tpAmb>1</n:tpAmb><n:nProt>1</n:nProt></n:infProt></n:protNFe>"
        "<n:procEventoNFe versao=\"1.00\"><n:evento><n:infEvento Id=\"X\"><n:tpAmb>1</n:tpAmb>"
        "<n:tpEvento>110111</n:tpEvento></n:infEvento></n:evento></n:procEventoNFe></n:retConsSitNFe>");
    ASSERT_TRUE(p.LerXml());
    EXPECT_EQ(p.tpAmb, TDoxTipoAmbiente::taProducao);
    EXPECT_EQ(p.protNFe.nProt, QStringLiteral("1"));
    ASSERT_EQ(p.procEventoNFe.Count(), 1);
    EXPECT_EQ(p.procEventoNFe.Items(0).RetEventoNFe.InfEvento.tpEvento, E::teCancelamento);

    // sem tpAmb: falso; texto vazio: falso
    TRetConsSitNFe s;
    // The reply has a valid status; the absent tpAmb alone makes the reading fail.
    s.XmlRetorno = QStringLiteral("<retConsSitNFe versao=\"4.00\"><cStat>100</cStat></retConsSitNFe>");
    EXPECT_FALSE(s.LerXml());
    s.XmlRetorno.clear();
    EXPECT_FALSE(s.LerXml());
}

// Checks the request for each of the three operations against one template, then the reading of a
// reply with two codes.
TEST(RetornoNFe, AdministracaoDoCSC)
{
    TAdmCSCNFCe a;
    a.versao = QStringLiteral("1.00");
    a.tpAmb = TDoxTipoAmbiente::taHomologacao;
    a.raizCNPJ = QStringLiteral("12345678");
    a.idCsc = 1;
    a.codigoCsc = QStringLiteral("SEGREDO&<1>");
    // The first marker takes the operation and the second the dadosCsc group, which is empty when
    // the operation does not send it.
    const QString base = QStringLiteral("<admCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                                        "<tpAmb>2</tpAmb><indOp>%1</indOp><raizCNPJ>12345678</raizCNPJ>%2"
                                        "</admCscNFCe>");
    a.indOp = TindOp::indOp1;
    // The code and its id are already set on the object, yet operations 1 and 2 leave them out;
    // only operation 3 writes dadosCsc.
    EXPECT_EQ(a.GerarXML(), base.arg(QStringLiteral("1"), QString()));
    a.indOp = TindOp::indOp2;
    EXPECT_EQ(a.GerarXML(), base.arg(QStringLiteral("2"), QString()));
    a.indOp = TindOp::indOp3;
    // The id is padded to six digits, from 1 to 000001, and the special characters of the code are
    // escaped.
    EXPECT_EQ(a.GerarXML(), base.arg(QStringLiteral("3"), QStringLiteral("<dadosCsc><idCsc>000001</idCsc>"
                                                                      "<codigoCsc>SEGREDO&amp;&lt;1&gt;</codigoCsc>"
                                                                      "</dadosCsc>")));

    TRetAdmCSCNFCe r;
    r.XmlRetorno = Referencia(QStringLiteral("retAdmCscNFCe.xml"));
    ASSERT_TRUE(r.LerXml());
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.versao, QStringLiteral("1.00"));
    EXPECT_EQ(r.cStat, 150);
    EXPECT_EQ(r.indOp, TindOp::indOp1);
    // Two readings, still two codes: the list is rebuilt each time. The assertion also guards the
    // access to index 1 below.
    ASSERT_EQ(r.dadosCsc.Count(), 2);
    EXPECT_EQ(r.dadosCsc.Items(1).idCsc, 2);
    EXPECT_EQ(r.dadosCsc.Items(1).codigoCsc, QStringLiteral("CODIGO-CSC-DOIS"));
}

TEST(RetornoNFe, RespostaDaInutilizacaoSozinhaOuNoProcessado)
{
    // The same expectations run on the bare reply and on the processed document that wraps it, so
    // the reader has to find the reply group in either.
    for (const char* arquivo : {"retInutNFe.xml", "procInutNFe.xml"}) {
        SCOPED_TRACE(arquivo);
        TRetInutNFe r;
        r.XmlRetorno = Referencia(QLatin1String(arquivo));
        ASSERT_TRUE(r.LerXml());
        EXPECT_EQ(r.versao, QStringLiteral("4.00"));
        EXPECT_EQ(r.cStat, 102);
        EXPECT_EQ(r.CNPJ, CNPJEmitente());
        EXPECT_EQ(r.mod, 55);
        EXPECT_EQ(r.nNFIni, 10);
        EXPECT_EQ(r.nNFFin, 20);
        EXPECT_EQ(r.nProt, QStringLiteral("135250000000123"));
        // Only the time of day is compared, so the date and offset of the receipt are not checked
        // here.
        EXPECT_EQ(r.dhRecbto.time(), QTime(14, 10));
    }
    TRetInutNFe semGrupo;
    semGrupo.XmlRetorno = QStringLiteral("<retInutNFe versao=\"4.00\"/>");
    // The root element is enough for success; with no inner group the status stays 0. A caller
    // therefore has to look at cStat and not only at the return value.
    EXPECT_TRUE(semGrupo.LerXml());
    EXPECT_EQ(semGrupo.cStat, 0);
}

TEST(RetornoNFe, EventoRecuperadoPelaConsultaLevaOSeuNamespace)
{
    // O procEventoNFe da resposta herda o namespace do retConsSitNFe (com ou
    // sem prefixo): o texto guardado do evento é um documento completo, com
    // o namespace declarado na própria raiz.
    const QString proc = QStringLiteral(
        "<%1procEventoNFe versao=\"1.00\"><%1evento versao=\"1.00\"><%1infEvento Id=\"ID110111%2" "01\"><%1cOrgao>35"
        "</%1cOrgao><%1tpAmb>2</%1tpAmb><%1CNPJ>12345678000195</%1CNPJ><%1chNFe>%2</%1chNFe><%1dhEvento>"
        "2025-07-02T14:05:00-03:00</%1dhEvento><%1tpEvento>110111</%1tpEvento><%1nSeqEvento>1</%1nSeqEvento>"
        "<%1verEvento>1.00</%1verEvento></%1infEvento></%1evento><%1retEvento versao=\"1.00\"><%1infEvento>"
        "<%1tpAmb>2</%1tpAmb><%1verAplic>SP</%1verAplic><%1cOrgao>35</%1cOrgao><%1cStat>135</%1cStat><%1xMotivo>"
        "Evento registrado</%1xMotivo><%1chNFe>%2</%1chNFe><%1tpEvento>110111</%1tpEvento><%1nSeqEvento>1"
        "</%1nSeqEvento><%1dhRegEvento>2025-07-02T14:06:00-03:00</%1dhRegEvento><%1nProt>135250000000888</%1nProt>"
        "</%1infEvento></%1retEvento></%1procEventoNFe>");
    // Two ways to declare the same namespace: as the default, with bare tag names, and bound to a
    // prefix that every tag then carries.
    struct Caso {
        const char* prefixo;
        const char* declaracao;
    } casos[] = {{"", "xmlns=\"http://www.portalfiscal.inf.br/nfe\""},
                 {"nfe:", "xmlns:nfe=\"http://www.portalfiscal.inf.br/nfe\""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.prefixo);
        const QString p = QString::fromLatin1(c.prefixo);
        // The namespace is declared only on the root of the reply; the event text inserted after
        // the header has no declaration and inherits it. The root is closed with the same prefix.
        const QString resposta =
            QStringLiteral("<%1retConsSitNFe versao=\"4.00\" %2><%1tpAmb>2</%1tpAmb><%1verAplic>SP</%1verAplic>"
                           "<%1cStat>101</%1cStat><%1xMotivo>Cancelamento homologado</%1xMotivo><%1cUF>35</%1cUF>"
                           "<%1dhRecbto>2025-07-02T14:06:00-03:00</%1dhRecbto><%1chNFe>%3</%1chNFe>")
                .arg(p, QString::fromLatin1(c.declaracao), Chave(65))
            + proc.arg(p, Chave(65)) + QStringLiteral("</%1retConsSitNFe>").arg(p);
        TRetConsSitNFe r(QStringLiteral("4.00"));
        r.XmlRetorno = resposta;
        ASSERT_TRUE(r.LerXml());
        ASSERT_EQ(r.procEventoNFe.Count(), 1);
        const QString xml = r.procEventoNFe.Items(0).RetEventoNFe.XML;
        // The declaration must come right after the element name, ahead of the versao attribute,
        // and in the form the reply used, default or prefixed.
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<%1procEventoNFe %2").arg(p, QString::fromLatin1(c.declaracao))))
            << xml.toStdString();
        // Lido sozinho, o evento continua no namespace da NF-e.
        TDoxXmlDocument doc;
        doc.LoadFromXml(xml);
        // Stops here when the text did not parse, since the next check dereferences the root.
        ASSERT_NE(doc.Root(), nullptr);
        // In libxml2 the ns pointer is null for an element without a namespace. The fallback text
        // turns that case into a failed comparison instead of a null dereference.
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(doc.Root()->XmlNode()->ns
                                                                        ? doc.Root()->XmlNode()->ns->href
                                                                        : reinterpret_cast<const xmlChar*>(""))),
                  QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
        // Completing the stored text must not cost the parsed data: the protocol of the event
        // result is still read.
        EXPECT_EQ(r.procEventoNFe.Items(0).RetEventoNFe.retEvento.Items(0).RetInfEvento.nProt,
                  QStringLiteral("135250000000888"));
    }
}

}  // namespace retorno_n_fe_test
