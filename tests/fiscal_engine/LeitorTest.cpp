/*
 * Checks an XML reader that first picks a group out of a document and then reads typed fields and
 * attributes from it. Text goes in through Arquivo, ExtrairGrupo leaves its match in Grupo, and
 * the following LerCampo and LerAtributo calls work on that match, so the order of calls in each
 * test matters. One shared invoice text feeds the three tests, while conversions and error
 * messages use a small hand-made group. Loading from disk is checked through a temporary folder.
 */
#include "fiscal/engine/DoxExcecao.h"
#include "fiscal/engine/pcnLeitor.h"

#include "tests/support/PastaTemporaria.h"

#include <gtest/gtest.h>

#include "tests/support/TextoNasFalhas.h"

namespace {

using P = TTipoCampoPcn;

// The assertions depend on details here: two det groups to tell occurrences apart, versao in both
// quote styles, numeric entities in xProd, dhEmi placed before dEmi, and dhRecbto written day
// first.
const QString Nota = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<nfeProc versao=\"4.00\"><NFe><infNFe Id=\"NFe3525\" versao='4.00'>"
    "<ide><cUF>35</cUF><dhEmi>2025-03-10T14:05:07-03:00</dhEmi><dEmi>2025-03-10</dEmi></ide>"
    "<det nItem=\"1\"><prod><xProd>Caf&#233; &amp; P&#227;o</xProd><qCom>2.5000</qCom></prod></det>"
    "<det nItem=\"2\"><prod><xProd>Leite</xProd><qCom>1</qCom></prod></det>"
    "<total><vNF>12.34</vNF></total>"
    "</infNFe></NFe><protNFe><infProt><nProt>135250000000001</nProt>"
    "<cStat>100</cStat><dhRecbto>10/03/2025 14:06:00</dhRecbto></infProt></protNFe></nfeProc>");

// Turns the outcome into a string to compare: the exception's message, or an empty string when the
// read succeeds. Other exception types pass through to the test framework.
QString Falha(const TLeitor& l, P tipo, const QString& tag)
{
    try {
        l.LerCampo(tipo, tag);
    } catch (const EDoxXmlException& e) {
        return e.Mensagem();
    }
    return QString();
}

} // namespace

TEST(Leitor, GruposPorNivelEOcorrencia)
{
    TLeitor l;
    l.Arquivo = Nota;
    EXPECT_TRUE(l.ExtrairGrupo(1, QStringLiteral("infNFe")).startsWith(QStringLiteral("<infNFe Id=")));
    EXPECT_TRUE(l.Grupo.endsWith(QStringLiteral("</infNFe>")));

    EXPECT_EQ(l.ExtrairGrupo(2, QStringLiteral("det"), 2),
              QStringLiteral("<det nItem=\"2\"><prod><xProd>Leite</xProd><qCom>1</qCom></prod></det>"));
    EXPECT_EQ(l.LerCampo(P::tpTexto, QStringLiteral("xProd")).toString(), QStringLiteral("Leite"));
    EXPECT_EQ(l.LerAtributo(QStringLiteral("nItem")), QStringLiteral("2"));

    // A miss empties both the result and Grupo, so later reads cannot pick up the previous item by
    // accident.
    EXPECT_EQ(l.ExtrairGrupo(2, QStringLiteral("det"), 3), QString());
    EXPECT_EQ(l.Grupo, QString());
    EXPECT_TRUE(l.Nivel(2).contains(QStringLiteral("Leite"))); // o nível fica com o texto antigo

    // Level 2 still holds the Leite item, yet item 1 is found, so a search does not run on its own
    // level's old text.
    EXPECT_TRUE(l.ExtrairGrupo(2, QStringLiteral("det"), 1).contains(QStringLiteral("nItem=\"1\"")));
    EXPECT_EQ(l.LerCampo(P::tpTexto, QStringLiteral("xProd")).toString(), QStringLiteral("Café & Pão"));
    EXPECT_DOUBLE_EQ(l.LerCampo(P::tpDecimal4, QStringLiteral("qCom")).toDouble(), 2.5);

    EXPECT_EQ(l.ExtrairGrupo(1, QStringLiteral("inexistente")), QString());

    // atributos com aspas simples ou duplas, a partir de uma tag
    l.ExtrairGrupo(1, QStringLiteral("NFe"));
    EXPECT_EQ(l.LerAtributo(QStringLiteral("versao"), QStringLiteral("infNFe")), QStringLiteral("4.00"));
    // The name is accepted with its trailing equals sign. With no tag given, Id is found on infNFe
    // although the group was extracted from NFe.
    EXPECT_EQ(l.LerAtributo(QStringLiteral("Id=")), QStringLiteral("NFe3525"));
    EXPECT_EQ(l.LerAtributo(QStringLiteral("naoTem")), QString());
}

TEST(Leitor, CamposTipados)
{
    TLeitor l;
    l.Arquivo = Nota;
    l.ExtrairGrupo(1, QStringLiteral("ide"));
    EXPECT_EQ(l.LerCampo(P::tpInteiro, QStringLiteral("cUF")).toInt(), 35);
    EXPECT_EQ(l.LerCampo(P::tpInteiro, QStringLiteral("CUF")).toInt(), 35);   // maiúsculas indiferentes
    EXPECT_EQ(l.LerCampo(P::tpData, QStringLiteral("dEmi")).toDate(), QDate(2025, 3, 10));
    // The expected value is built in local time: 14:05:07 is kept as written and the -03:00 offset
    // does not shift it.
    EXPECT_EQ(l.LerCampo(P::tpDataHora, QStringLiteral("dhEmi")).toDateTime(),
              QDateTime(QDate(2025, 3, 10), QTime(14, 5, 7)));
    // An absent tag gives a zero or an invalid date instead of an exception.
    EXPECT_EQ(l.LerCampo(P::tpInteiro, QStringLiteral("naoTem")).toInt(), 0);
    EXPECT_FALSE(l.LerCampo(P::tpData, QStringLiteral("naoTem")).toDate().isValid());
    // tag limite antes da tag procurada: vazio
    EXPECT_EQ(l.LerCampo(P::tpTexto, QStringLiteral("dEmi"), QStringLiteral("dhEmi")).toString(), QString());

    l.ExtrairGrupo(1, QStringLiteral("infProt"));
    // The same field type that read the ISO form of dhEmi also takes day/month/year with slashes.
    EXPECT_EQ(l.LerCampo(P::tpDataHora, QStringLiteral("dhRecbto")).toDateTime(),
              QDateTime(QDate(2025, 3, 10), QTime(14, 6, 0)));
    EXPECT_EQ(l.LerCampo(P::tpTexto, QStringLiteral("nProt")).toString(), QStringLiteral("135250000000001"));
    // Fifteen digits do not fit in 32 bits, hence the 64-bit type.
    EXPECT_EQ(l.LerCampo(P::tpInteiro64, QStringLiteral("nProt")).toLongLong(), 135250000000001LL);

    TLeitor f;
    // Grupo can be filled directly, without Arquivo or an extraction. The h and d values are
    // deliberately impossible: a letter in the hour, and 30 February.
    f.Grupo = QStringLiteral("<a><v>1234</v><h>1a:00:00</h><d>2025-02-30</d><c>10032025</c><hc>140507</hc>"
                             "<dc>20250310140507</dc><br>10/03/2025</br><t>x</t></a>");
    EXPECT_DOUBLE_EQ(f.LerCampo(P::tpDecimal2, QStringLiteral("v")).toDouble(), 1234.0);
    // From here the last digits count as decimals: with two places, 1234 becomes 12.34. The plain
    // reading of 1234 must therefore come before this switch.
    f.FloatIsIntString = true;
    EXPECT_DOUBLE_EQ(f.LerCampo(P::tpDecimal2, QStringLiteral("v")).toDouble(), 12.34);
    EXPECT_EQ(f.LerCampo(P::tpDataCompactaBR, QStringLiteral("c")).toDate(), QDate(2025, 3, 10));
    EXPECT_EQ(f.LerCampo(P::tpHoraCompacta, QStringLiteral("hc")).toTime(), QTime(14, 5, 7));
    EXPECT_EQ(f.LerCampo(P::tpDataHoraCompacta, QStringLiteral("dc")).toDateTime(),
              QDateTime(QDate(2025, 3, 10), QTime(14, 5, 7)));
    EXPECT_EQ(f.LerCampo(P::tpDataBR, QStringLiteral("br")).toDate(), QDate(2025, 3, 10));

    EXPECT_EQ(Falha(f, P::tpHora, QStringLiteral("h")), QStringLiteral("Tag <h> com conteúdo inválido. 1a:00:00"));
    EXPECT_EQ(Falha(f, P::tpData, QStringLiteral("d")), QStringLiteral("Tag <d> com conteúdo inválido. 2025-02-30"));
    // These types raise the error even for x, which would be ordinary content for a text field.
    for (P naoSeLe : {P::tpBooleano, P::tpTextoSemAjuste, P::tpTextoNumerico, P::tpReservado20, P::tpReservado23})
        EXPECT_EQ(Falha(f, naoSeLe, QStringLiteral("t")), QStringLiteral("Tag <t> com conteúdo inválido. x"));
}

TEST(Leitor, CarregaArquivo)
{
    TPastaTemporaria pasta;
    pasta.Grava(QStringLiteral("nota.xml"), Nota.toUtf8());
    TLeitor l;
    EXPECT_TRUE(l.CarregarArquivo(pasta.Arquivo(QStringLiteral("nota.xml"))));
    // After loading, Arquivo holds the file's decoded text, not its path.
    EXPECT_EQ(l.Arquivo, Nota);
    // A missing file is reported by the return value, not by an exception.
    EXPECT_FALSE(l.CarregarArquivo(pasta.Arquivo(QStringLiteral("nao-existe.xml"))));
}
