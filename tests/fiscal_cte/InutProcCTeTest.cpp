// Pedido de inutilização do CT-e e montagem do CT-e processado.
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/cte/pcteInutCTe.h"
#include "fiscal/cte/pcteProcCTe.h"
#include "tests/support/PastaTemporaria.h"

#include <gtest/gtest.h>
#include <ostream>

#include "tests/support/TextoNasFalhas.h"

namespace inut_proc_c_te_test {

using namespace cte;

namespace {

// Digits only, as the XML and the ID must show it; Preenche supplies the same number with
// punctuation.
const QString CNPJ = QStringLiteral("12345678000195");

// Fills a request that generates without alerts, so a test can spoil one field and attribute the
// result to it. Several values need converting on output: the CNPJ loses its punctuation, 2024
// becomes 24, and "emissão" loses its accent.
void Preenche(TinutCTe& inut)
{
    inut.tpAmb = TDoxTipoAmbiente::taHomologacao;
    inut.cUF = 35;
    inut.ano = 2024;
    inut.CNPJ = QStringLiteral("12.345.678/0001-95");
    inut.modelo = 57;
    inut.serie = 1;
    inut.nCTIni = 10;
    inut.nCTFin = 20;
    inut.xJust = QStringLiteral("Falha no sistema de emissão");
    inut.Versao = QStringLiteral("3.00");
}

// Chave de 44 dígitos com o modelo nas posições 21-22.
QString Chave(const char* modelo)
{
    // 20 digits before the model and 22 after it complete the 44. The tail is fixed, so the last
    // digit stays 4 whatever the model.
    return QStringLiteral("35240112345678000195") + QLatin1String(modelo) + QStringLiteral("0010000001231000001234");
}

// Builds the smallest document these tests need: a root in the CT-e namespace and an infCte whose
// Id is "CTe" plus the key. With declaracao it also starts with an XML declaration, which is used
// to check that GerarXML removes the inner one.
QString Documento(const QString& raiz, const QString& chave, bool declaracao = false)
{
    return (declaracao ? QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") : QString()) + QLatin1Char('<')
        + raiz + QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte versao=\"4.00\" Id=\"CTe")
        + chave + QStringLiteral("\"><ide/></infCte></") + raiz + QLatin1Char('>');
}

// Carries no chCTe, so when this protocol is used the key in proc.chCTe has to come from the
// document.
const QString PROT = QStringLiteral("<protCTe versao=\"4.00\"><infProt><nProt>135240000000001</nProt></infProt></protCTe>");

} // namespace

TEST(InutCTe, PedidoCompletoComIdEAnoDeDoisDigitos)
{
    TinutCTe inut;
    Preenche(inut);
    EXPECT_TRUE(inut.GerarXML()) << inut.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    // After the UF and the CNPJ come model 57, series 001, first number 000000010 and last number
    // 000000020. The year is not part of this ID.
    EXPECT_EQ(inut.ID, QStringLiteral("ID35") + CNPJ + QStringLiteral("57001000000010000000020"));
    // 2 for "ID", then 2 + 14 + 2 + 3 + 9 + 9 digits, add up to 41.
    EXPECT_EQ(inut.ID.size(), 41);
    // Comparing the complete text also pins the order of the elements and shows that serie and the
    // numbers are zero-padded in the ID but not in their own tags.
    EXPECT_EQ(inut.Gerador.ArquivoFormatoXML,
        QStringLiteral("<inutCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><infInut Id=\"")
            + inut.ID
            + QStringLiteral("\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>24</ano><CNPJ>") + CNPJ
            + QStringLiteral("</CNPJ><mod>57</mod><serie>1</serie><nCTIni>10</nCTIni><nCTFin>20</nCTFin>"
                             "<xJust>Falha no sistema de emissao</xJust></infInut></inutCTe>"));
    // o ano do pedido não muda; gerar de novo dá o mesmo texto
    const QString primeiro = inut.Gerador.ArquivoFormatoXML;
    EXPECT_EQ(inut.ano, 2024);
    EXPECT_TRUE(inut.GerarXML());
    EXPECT_EQ(inut.Gerador.ArquivoFormatoXML, primeiro);
}

// Spoils one field at a time in an otherwise good request. GerarXML returns false but still leaves
// a complete document in the generator, so callers must look at the result and not at whether text
// exists.
TEST(InutCTe, ValoresRuinsViramAlertasEOTextoSaiAssimMesmo)
{
    struct Caso {
        const char* nome;
        std::function<void(TinutCTe&)> estraga;
        const char* trecho; // parte do alerta esperado
    };
    // The values sit just outside a rule: 5 is below the first number 10, 99 is no IBGE state
    // code, and the CNPJ ending in 99 has wrong check digits, 95 being the right ones. The
    // three-digit CNPJ spoils the ID built from it.
    const Caso casos[] = {
        {"final menor", [](TinutCTe& i) { i.nCTFin = 5; }, "O numero final não pode ser menor que o inicial"},
        {"uf", [](TinutCTe& i) { i.cUF = 99; }, "ID:DP07/cUF(Código IBGE da UF) - Conteúdo inválido"},
        {"cnpj", [](TinutCTe& i) { i.CNPJ = QStringLiteral("12345678000199"); }, "ID:DP09/CNPJ(CNPJ(MF)) - Conteúdo inválido"},
        {"justificativa curta", [](TinutCTe& i) { i.xJust = QStringLiteral("curta"); }, "ID:CP14/xJust(Justificativa)"},
        {"id curto", [](TinutCTe& i) { i.CNPJ = QStringLiteral("123"); }, "ID:DP04/ID() - ID de inutilização inválido"},
    };
    for (const Caso& c : casos) {
        TinutCTe inut;
        Preenche(inut);
        c.estraga(inut);
        EXPECT_FALSE(inut.GerarXML()) << c.nome;
        EXPECT_TRUE(inut.Gerador.ArquivoFormatoXML.endsWith(QStringLiteral("</infInut></inutCTe>"))) << c.nome;
        const QString todos = inut.Gerador.ListaDeAlertas.join(QLatin1Char('\n'));
        // Looking for a fragment in the joined list tolerates further alerts caused by the same
        // bad value. The expected texts contain accents, so they must be decoded as UTF-8 and not
        // as Latin-1.
        EXPECT_TRUE(todos.contains(QString::fromUtf8(c.trecho))) << c.nome << ": " << todos.toStdString();
    }
}

TEST(InutCTe, QuebraDeLinhaDaJustificativaViraPontoEVirgula)
{
    TinutCTe inut;
    Preenche(inut);
    // The CR and LF pair must give a single semicolon, not two, and the run of three spaces must
    // shrink to one.
    inut.xJust = QStringLiteral("Numeracao pulada\r\npor falha   do sistema");
    EXPECT_TRUE(inut.GerarXML());
    EXPECT_TRUE(inut.Gerador.ArquivoFormatoXML.contains(
        QStringLiteral("<xJust>Numeracao pulada;por falha do sistema</xJust>")));
}

// Generates before and after the digest is filled: a URI alone does not bring out the Signature
// block.
TEST(InutCTe, AssinaturaSoComDigest)
{
    TinutCTe inut;
    Preenche(inut);
    inut.signature.URI = QStringLiteral("#") + QStringLiteral("ID");
    EXPECT_TRUE(inut.GerarXML());
    EXPECT_FALSE(inut.Gerador.ArquivoFormatoXML.contains(QStringLiteral("<Signature")));
    inut.signature.DigestValue = QStringLiteral("ZGlnZXN0");
    inut.signature.SignatureValue = QStringLiteral("YXNzaW4=");
    inut.signature.X509Certificate = QStringLiteral("Y2VydA==");
    inut.GerarXML();
    EXPECT_TRUE(inut.Gerador.ArquivoFormatoXML.contains(QStringLiteral("</infInut><Signature")));
    // The signature must be the last child of inutCTe, following the infInut it refers to.
    EXPECT_TRUE(inut.Gerador.ArquivoFormatoXML.endsWith(QStringLiteral("</Signature></inutCTe>")));
}

// Feeds each document already wrapped in a cteProc, with one declaration outside and another
// inside. GerarXML has to discard that wrapper and build the right one, leaving a single
// declaration at the start.
TEST(ProcCTe, EnvelopePeloModeloDaChaveComUmaSoDeclaracao)
{
    struct Caso {
        const char* modelo;
        const char* raizDoc;
        const char* envelope;
    };
    // Model 57 appears twice with different envelopes, so the model in the key cannot decide
    // alone: the CTeSimp root is what separates cteSimpProc from cteProc.
    const Caso casos[] = {{"57", "CTe", "cteProc"}, {"67", "CTeOS", "cteOSProc"}, {"64", "GTVe", "GTVeProc"},
        {"57", "CTeSimp", "cteSimpProc"}};
    for (const Caso& c : casos) {
        TProcCTe proc;
        const QString raiz = QLatin1String(c.raizDoc);
        const QString doc = Documento(raiz, Chave(c.modelo), true);
        proc.XML_CTe = QStringLiteral("<cteProc versao=\"4.00\">") + doc + QStringLiteral("</cteProc>");
        proc.XML_CTe.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        proc.XML_Prot = PROT;
        proc.Versao = QStringLiteral("4.00");
        ASSERT_TRUE(proc.GerarXML()) << c.envelope;
        const QString env = QLatin1String(c.envelope);
        // The expected document is rebuilt without its declaration; any other change to its
        // content would break the comparison.
        EXPECT_EQ(proc.Gerador.ArquivoFormatoXML.toStdString(),
            (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + env
                + QStringLiteral(" versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">")
                + Documento(raiz, Chave(c.modelo)) + PROT + QStringLiteral("</") + env + QLatin1Char('>'))
                .toStdString());
        EXPECT_EQ(proc.chCTe, Chave(c.modelo));
    }
}

// With just PathCTe given, and neither a receipt nor a status file, the protocol is assembled from
// the object's own fields.
TEST(ProcCTe, ModoArquivoComProtocoloDosCampos)
{
    TPastaTemporaria pasta;
    pasta.Grava(QStringLiteral("cte.xml"), Documento(QStringLiteral("CTe"), Chave("57")).toUtf8());
    TProcCTe proc;
    proc.PathCTe = pasta.Arquivo(QStringLiteral("cte.xml"));
    proc.Versao = QStringLiteral("4.00");
    proc.tpAmb = TDoxTipoAmbiente::taHomologacao;
    proc.verAplic = QStringLiteral("SP-CTe-1");
    // No zone is given, and the expected dhRecbto accordingly has no offset.
    proc.dhRecbto = QDateTime(QDate(2024, 1, 5), QTime(10, 20, 30));
    proc.nProt = QStringLiteral("135240000000001");
    proc.digVal = QStringLiteral("abc=");
    proc.cStat = 100;
    proc.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
    ASSERT_TRUE(proc.GerarXML()) << proc.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    // chCTe was never assigned here, so the key in the protocol was read from the file. The
    // generated protocol is also left in XML_Prot for the caller.
    EXPECT_EQ(proc.XML_Prot,
        QStringLiteral("<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic><chCTe>")
            + Chave("57")
            + QStringLiteral("</chCTe><dhRecbto>2024-01-05T10:20:30</dhRecbto><nProt>135240000000001</nProt>"
                             "<digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>"
                             "</infProt></protCTe>"));
    EXPECT_TRUE(proc.Gerador.ArquivoFormatoXML.contains(QStringLiteral("<cteProc versao=\"4.00\"")));

    // com mensagem do fisco sai o infFisco
    TProcCTe com;
    // This object has no nProt, yet generation succeeds because the document supplies a key. The
    // infFisco block goes after infProt, inside protCTe.
    com.PathCTe = proc.PathCTe;
    com.Versao = QStringLiteral("4.00");
    com.cMsg = 7;
    com.xMsg = QStringLiteral("Aviso");
    ASSERT_TRUE(com.GerarXML());
    EXPECT_TRUE(com.XML_Prot.endsWith(
        QStringLiteral("</infProt><infFisco><cMsg>7</cMsg><xMsg>Aviso</xMsg></infFisco></protCTe>")));
}

// Takes the protocol from a saved reply instead of the fields: first from a receipt with several
// protocols, then from a status query that includes a cancellation.
TEST(ProcCTe, ModoArquivoComRespostaDeReciboEDeSituacao)
{
    TPastaTemporaria pasta;
    const QString chave = Chave("57");
    pasta.Grava(QStringLiteral("cte.xml"), Documento(QStringLiteral("CTe"), chave).toUtf8());
    // Replacing the last four digits, 1234 by 9999, gives a key that differs from the document's
    // while keeping its length.
    const QString outra = Chave("57").replace(40, 4, QStringLiteral("9999"));
    // The protocol of the other key comes first and has an empty nProt. A reader that took the
    // first entry instead of matching the key would end up without a number.
    pasta.Grava(QStringLiteral("recibo.xml"),
        (QStringLiteral("<retConsReciCTe><protCTe versao=\"4.00\"><infProt><chCTe>") + outra
            + QStringLiteral("</chCTe><nProt></nProt></infProt></protCTe><protCTe versao=\"4.00\"><infProt><chCTe>")
            + chave + QStringLiteral("</chCTe><nProt>135000000000009</nProt></infProt></protCTe></retConsReciCTe>"))
            .toUtf8());
    // Holds both the authorization, with status 100, and a cancellation, with status 101. Their
    // Ids differ, CTe1 against ID99, so the result shows which block was used.
    pasta.Grava(QStringLiteral("sit.xml"),
        (QStringLiteral("<retConsSitCTe><cStat>101</cStat><protCTe><infProt Id=\"CTe1\"><chCTe>") + chave
            + QStringLiteral("</chCTe><cStat>100</cStat></infProt></protCTe><procEventoCTe><infCanc Id=\"ID99\">"
                             "<tpAmb>2</tpAmb><chCTe>")
            + chave
            + QStringLiteral("</chCTe><nProt>135000000000077</nProt><cStat>101</cStat><xMotivo>Cancelamento</xMotivo>"
                             "<cMsg>3</cMsg><xMsg>M</xMsg></infCanc></procEventoCTe></retConsSitCTe>"))
            .toUtf8());

    TProcCTe recibo;
    recibo.PathCTe = pasta.Arquivo(QStringLiteral("cte.xml"));
    recibo.PathRetConsReciCTe = pasta.Arquivo(QStringLiteral("recibo.xml"));
    recibo.Versao = QStringLiteral("4.00");
    ASSERT_TRUE(recibo.GerarXML()) << recibo.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(recibo.nProt, QStringLiteral("135000000000009"));
    EXPECT_TRUE(recibo.XML_Prot.contains(QStringLiteral("<nProt>135000000000009</nProt>")));

    TProcCTe sit;
    sit.PathCTe = recibo.PathCTe;
    sit.PathRetConsSitCTe = pasta.Arquivo(QStringLiteral("sit.xml"));
    sit.Versao = QStringLiteral("4.00");
    ASSERT_TRUE(sit.GerarXML());
    // Id, number, status and message come from infCanc, not from the authorization. Tags it does
    // not have, such as verAplic, dhRecbto and digVal, are written empty, and cMsg and xMsg move
    // into infFisco.
    EXPECT_EQ(sit.XML_Prot,
        QStringLiteral("<protCTe versao=\"4.00\"><infProt Id=\"ID99\"><tpAmb>2</tpAmb><verAplic></verAplic><chCTe>") + chave
            + QStringLiteral("</chCTe><dhRecbto></dhRecbto><nProt>135000000000077</nProt><digVal></digVal>"
                             "<cStat>101</cStat><xMotivo>Cancelamento</xMotivo></infProt><infFisco><cMsg>3</cMsg>"
                             "<xMsg>M</xMsg></infFisco></protCTe>"));
}

// Unlike the request for unused numbers, a failure here leaves no text at all, so a half-built
// envelope cannot be mistaken for a result.
TEST(ProcCTe, FaltasNoModoArquivoViramAlertasSemTexto)
{
    TPastaTemporaria pasta;
    pasta.Grava(QStringLiteral("cte.xml"), Documento(QStringLiteral("CTe"), Chave("57")).toUtf8());
    // Well formed but with neither a key nor a protocol, so it serves both as a useless document
    // and as a useless receipt.
    pasta.Grava(QStringLiteral("vazio.xml"), QByteArray("<retConsReciCTe><cStat>104</cStat></retConsReciCTe>"));
    struct Caso {
        const char* nome;
        QString cte, recibo, situacao;
        const char* alerta;
    };
    // nada.xml and x.xml are never written, which is how the cases get a missing file. An empty
    // path means the file was not requested, and so raises no alert of its own. A receipt that is
    // missing and one that lacks the protocol give different alerts.
    const Caso casos[] = {
        {"sem documento", pasta.Arquivo(QStringLiteral("nada.xml")), {}, {}, "ID:XR04/CTe() - Arquivo não encontrado"},
        {"sem chave nem protocolo", pasta.Arquivo(QStringLiteral("vazio.xml")), {}, {},
            "ID:XR06/RECIBO/SITUAÇÃO() - Arquivo não encontrado"},
        {"recibo ausente", pasta.Arquivo(QStringLiteral("cte.xml")), pasta.Arquivo(QStringLiteral("x.xml")), {},
            "ID:XR06/PROTOCOLO() - Arquivo não encontrado"},
        {"recibo sem protocolo", pasta.Arquivo(QStringLiteral("cte.xml")), pasta.Arquivo(QStringLiteral("vazio.xml")),
            {}, "ID:XR01/PROTOCOLO/CTe(Numero do protocolo) - Nenhum valor informado"},
        {"situação ausente", pasta.Arquivo(QStringLiteral("cte.xml")), {}, pasta.Arquivo(QStringLiteral("x.xml")),
            "ID:XR06/SITUAÇÃO() - Arquivo não encontrado"},
    };
    for (const Caso& c : casos) {
        TProcCTe proc;
        proc.PathCTe = c.cte;
        proc.PathRetConsReciCTe = c.recibo;
        proc.PathRetConsSitCTe = c.situacao;
        EXPECT_FALSE(proc.GerarXML()) << c.nome;
        EXPECT_TRUE(proc.Gerador.ArquivoFormatoXML.isEmpty()) << c.nome;
        const QString todos = proc.Gerador.ListaDeAlertas.join(QLatin1Char('\n'));
        EXPECT_TRUE(todos.contains(QString::fromUtf8(c.alerta))) << c.nome << ": " << todos.toStdString();
    }
}

// Covers a rejection, a granted request inside its processed envelope, and two inputs that LerXml
// must refuse.
TEST(RetInutCTe, RespostaNegadaConcedidaEProcessada)
{
    TRetInutCTe ret;
    // Set before reading to see what survives: the rejection has no nProt, and the old value is
    // still there afterwards. A reused object can therefore show a number from an earlier reply.
    ret.nProt = QStringLiteral("anterior");
    ret.XmlRetorno = QStringLiteral(
        "<retInutCTe versao=\"3.00\"><infInut><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>241</cStat>"
        "<xMotivo>Rejeicao</xMotivo><cUF>35</cUF></infInut></retInutCTe>");
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.versao, QStringLiteral("3.00"));
    EXPECT_EQ(ret.tpAmb, TDoxTipoAmbiente::taHomologacao);
    EXPECT_EQ(ret.cStat, 241);
    EXPECT_EQ(ret.cUF, 35);
    EXPECT_EQ(ret.nProt, QStringLiteral("anterior"));

    TRetInutCTe proc;
    // Both halves have an infInut. Id and xJust exist just in the request, while the status, the
    // protocol and the number range come from the reply, so LerXml must combine the two.
    proc.XmlRetorno = QStringLiteral(
        "<procInutCTe versao=\"3.00\"><inutCTe versao=\"3.00\"><infInut Id=\"ID3512\"><tpAmb>1</tpAmb>"
        "<xJust>Justificativa do pedido</xJust></infInut></inutCTe><retInutCTe versao=\"3.00\"><infInut>"
        "<tpAmb>1</tpAmb><verAplic>SP</verAplic><cStat>102</cStat><xMotivo>Inutilizacao homologada</xMotivo>"
        "<cUF>35</cUF><ano>24</ano><CNPJ>12345678000195</CNPJ><mod>57</mod><serie>1</serie><nCTIni>10</nCTIni>"
        "<nCTFin>20</nCTFin><dhRecbto>2024-02-01T10:00:00-03:00</dhRecbto><nProt>135240000000003</nProt>"
        "</infInut></retInutCTe></procInutCTe>");
    ASSERT_TRUE(proc.LerXml());
    EXPECT_EQ(proc.Id, QStringLiteral("ID3512"));
    EXPECT_EQ(proc.xJust, QStringLiteral("Justificativa do pedido"));
    EXPECT_EQ(proc.cStat, 102);
    EXPECT_EQ(proc.nCTFin, 20);
    EXPECT_EQ(proc.nProt, QStringLiteral("135240000000003"));
    EXPECT_EQ(proc.dhRecbto.date(), QDate(2024, 2, 1));

    TRetInutCTe ruim;
    // Well-formed XML with a foreign root: LerXml reports failure instead of picking up the cStat
    // it contains.
    ruim.XmlRetorno = QStringLiteral("<retConsStatServCTe><cStat>107</cStat></retConsStatServCTe>");
    EXPECT_FALSE(ruim.LerXml());
    TRetInutCTe invalido;
    // The root and the status are acceptable, but "ontem" cannot be converted to a date, and that
    // one field makes the whole reading fail.
    invalido.XmlRetorno = QStringLiteral("<retInutCTe><infInut><cStat>102</cStat><dhRecbto>ontem</dhRecbto></infInut></retInutCTe>");
    EXPECT_FALSE(invalido.LerXml());
}

}  // namespace inut_proc_c_te_test
