// Pedido de inutilização de numeração: Id e texto exatos, geração repetida,
// CPF do estado 51, escape dos valores e leitura do pedido e do processado.
#include "fiscal/nfe/pcnInutNFe.h"
#include "tests/fiscal_nfe/EventoApoioTeste.h"

#include <gtest/gtest.h>

namespace inut_n_fe_test {

using namespace ApoioNFe;

namespace {

// Valid request for state 35 that the tests adjust. The CNPJ has its punctuation and the year has
// four digits, so generation has to reduce both.
TinutNFe PedidoSP()
{
    TinutNFe p;
    p.tpAmb = TDoxTipoAmbiente::taHomologacao;
    p.cUF = 35;
    p.ano = 2025;
    p.CNPJ = QStringLiteral("12.345.678/0001-95");
    p.modelo = 55;
    p.serie = 1;
    p.nNFIni = 10;
    p.nNFFin = 20;
    p.xJust = QStringLiteral("Numeracao pulada por falha do sistema");
    p.Versao = QStringLiteral("4.00");
    return p;
}

} // namespace

TEST(InutNFe, IdETextoExatosEIguaisNaSegundaGeracao)
{
    TinutNFe p = PedidoSP();
    const QString texto = p.GerarXML();
    // After "ID" come state 35, year 25, the 14 CNPJ digits, model 55, series 001 and the two
    // numbers padded to nine digits: 2 + 2 + 2 + 14 + 2 + 3 + 9 + 9 = 43.
    const QString id = QStringLiteral("ID35251234567800019555001000000010000000020");
    EXPECT_EQ(p.ID, id);
    EXPECT_EQ(p.ID.size(), 43);
    EXPECT_EQ(texto, QStringLiteral("<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                    "<infInut Id=\"") + id + QStringLiteral("\"><tpAmb>2</tpAmb>"
                                    "<xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>25</ano><CNPJ>12345678000195</CNPJ>"
                                    "<mod>55</mod><serie>1</serie><nNFIni>10</nNFIni><nNFFin>20</nNFFin>"
                                    "<xJust>Numeracao pulada por falha do sistema</xJust></infInut></inutNFe>"));
    // Generating changes the object itself: 2025 becomes 25. The second call starts from the short
    // year and must still give the same text and Id.
    EXPECT_EQ(p.ano, 25);
    EXPECT_EQ(p.GerarXML(), texto);
    EXPECT_EQ(p.ID, id);

    // o texto com uma assinatura qualquer passa pelo esquema oficial
    p.signature.URI = QStringLiteral("#") + id;
    p.signature.DigestValue = p.signature.SignatureValue = p.signature.X509Certificate = QStringLiteral("AAAA");
    EXPECT_EQ(ErrosSchema(p.GerarXML(), QStringLiteral("inutNFe_v4.00.xsd")), QString());
}

TEST(InutNFe, DocumentoDoEmitenteEEscape)
{
    struct Caso {
        int cUF;
        QString documento;
        QString idEsperado;
        QString elemento;
    };
    // With state 51 the 11 digits go out as CPF and are padded to 14 in the Id, 00052998224725.
    // With state 35 the same digits stay in the CNPJ element, unpadded. The space in the first Id
    // is for reading and is removed before comparing.
    const QList<Caso> casos = {
        {51, QStringLiteral("529.982.247-25"), QStringLiteral("ID512500052998224725 55001000000010000000020"),
         QStringLiteral("<CPF>52998224725</CPF>")},
        {35, QStringLiteral("52998224725"), QStringLiteral("ID35255299822472555001000000010000000020"),
         QStringLiteral("<CNPJ>52998224725</CNPJ>")},
    };
    for (const Caso& c : casos) {
        TinutNFe p = PedidoSP();
        p.cUF = c.cUF;
        p.CNPJ = c.documento;
        const QString texto = p.GerarXML();
        EXPECT_EQ(p.ID, QString(c.idEsperado).remove(QLatin1Char(' ')));
        EXPECT_TRUE(texto.contains(c.elemento)) << texto.toStdString();
    }
    // A blank request still writes the CNPJ element, empty, instead of leaving it out.
    EXPECT_EQ(TinutNFe().GerarXML().count(QStringLiteral("<CNPJ></CNPJ>")), 1);

    // uma justificativa com marcação vai escapada e o texto continua XML
    TinutNFe p = PedidoSP();
    p.xJust = QStringLiteral("Falha <no> sistema & \"outros\"");
    const QString texto = p.GerarXML();
    EXPECT_TRUE(texto.contains(QStringLiteral("<xJust>Falha &lt;no&gt; sistema &amp; &quot;outros&quot;</xJust>")));
    // Reading back must undo the escaping, so the text returns exactly as it was typed.
    TinutNFe lido;
    ASSERT_TRUE(lido.LerXML(texto));
    EXPECT_EQ(lido.xJust, p.xJust);
}

TEST(InutNFe, LerPedidoEProcessado)
{
    TinutNFe p;
    // A version the file does not have, so the 4.00 below can only come from reading it.
    p.Versao = QStringLiteral("9.99");
    ASSERT_TRUE(p.LerXML(Referencia(QStringLiteral("procInutNFe.xml"))));
    EXPECT_EQ(p.Versao, QStringLiteral("4.00"));
    EXPECT_EQ(p.ID, QStringLiteral("ID35251234567800019555001000000010000000020"));
    EXPECT_EQ(p.tpAmb, TDoxTipoAmbiente::taHomologacao);
    EXPECT_EQ(p.cUF, 35);
    EXPECT_EQ(p.ano, 25);
    EXPECT_EQ(p.CNPJ, CNPJEmitente());
    EXPECT_EQ(p.modelo, 55);
    EXPECT_EQ(p.serie, 1);
    EXPECT_EQ(p.nNFIni, 10);
    EXPECT_EQ(p.nNFFin, 20);
    EXPECT_EQ(p.signature.DigestValue, QStringLiteral("AAAA"));
    const TRetInutNFe& r = p.RetInutNFe;
    EXPECT_EQ(r.cStat, 102);
    EXPECT_EQ(r.xMotivo, QStringLiteral("Inutilizacao de numero homologado"));
    EXPECT_EQ(r.nProt, QStringLiteral("135250000000123"));
    // Compares just the date; the time of receipt is not checked.
    EXPECT_EQ(r.dhRecbto.date(), QDate(2025, 3, 10));
    // a resposta não traz justificativa: fica a do pedido
    EXPECT_EQ(r.xJust, QStringLiteral("Numeracao pulada por falha do sistema"));

    // o pedido sozinho não muda a versão; tpAmb 3 dá falso
    TinutNFe q;
    q.Versao = QStringLiteral("4.00");
    TinutNFe base = PedidoSP();
    ASSERT_TRUE(q.LerXML(base.GerarXML()));
    EXPECT_EQ(q.Versao, QStringLiteral("4.00"));
    EXPECT_EQ(q.nNFFin, 20);
    // base has already been generated once, so its year is 25 by now; the text is the same as
    // before, and just the environment is swapped.
    QString amb3 = base.GerarXML();
    amb3.replace(QStringLiteral("<tpAmb>2</tpAmb>"), QStringLiteral("<tpAmb>3</tpAmb>"));
    EXPECT_FALSE(q.LerXML(amb3));
    // An unclosed element makes the reading return false, as the unknown environment does above.
    EXPECT_FALSE(q.LerXML(QStringLiteral("<inutNFe>")));
}

}  // namespace inut_n_fe_test
