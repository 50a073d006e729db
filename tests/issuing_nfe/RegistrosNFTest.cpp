// Registros da NF (cabeçalho, item e grupos de impostos): valores iniciais e
// as regras de texto de cada propriedade na entrada.
#include "data/QuorCore.h"
#include "issuing/nfe/dbo.nf.h"
#include "issuing/nfe/dbo.nf_item.h"
#include "tests/support/DialogosRoteirizados.h"

#include <gtest/gtest.h>
#include <functional>

namespace registros_nf_test {

namespace {

// Builds invoice records through their factory functions and checks them only through setters and
// getters, with no database statement or screen in the tests. The header comes from NovoNF, the
// item from NovoNFItem, and the tax groups either arrive inside the item or come from their own
// factories. Text is cleaned on the way in, so a getter returns the normalized form, while numbers
// are mostly kept as given, REF_NITEM being the exception. Tests share no record, so their order
// does not matter.
class RegistrosNF : public TesteComDialogos {};

TEST_F(RegistrosNF, CabecalhoNovoTemOsPadroesDoLayout)
{
    const auto nf = NovoNF();
    EXPECT_EQ(nf->GetMODELO(), 65);
    EXPECT_EQ(nf->GetSITUACAO(), 0);
    EXPECT_EQ(nf->GetMODFRETE(), 9);
    // Six codes start at 1. The three checked further down (TPAMB, CRT and DEST_INDIEDEST) start
    // at 0, so whoever fills a new header must set those if another value is needed.
    for (int v : {nf->GetTPNF(), nf->GetIDDEST(), nf->GetFINNFE(), nf->GetINDFINAL(), nf->GetINDPRES(),
                  nf->GetTPEMIS()})
        EXPECT_EQ(v, 1);
    EXPECT_TRUE(nf->GetLEI_TRANSP_FISCAL());
    EXPECT_EQ(nf->GetTPAMB(), 0);
    EXPECT_EQ(nf->GetCRT(), 0);
    EXPECT_EQ(nf->GetDEST_INDIEDEST(), 0);
    EXPECT_EQ(nf->GetID(), 0);
    EXPECT_EQ(nf->GetNNF(), 0);
    EXPECT_TRUE(nf->GetVNF().EhZero());
    // A date that was never set is an invalid date object, not today's date, so callers can use
    // isValid() to tell whether it was filled in.
    EXPECT_FALSE(nf->GetDATA_EMISSAO().isValid());
    EXPECT_FALSE(nf->GetDATA_AUTORIZACAO().isValid());
    EXPECT_TRUE(nf->GetSERIE().isEmpty());
    EXPECT_TRUE(nf->GetXML().isEmpty());
}

// Cada caso: a propriedade (escreve e lê), o valor dado e o esperado.
struct TCasoTexto {
    // Printed when the case fails; without it a failure in the shared loop would show two texts
    // and no property.
    const char* nome;
    // Holds a pointer to a setter; std::function calls it on the record passed as first argument.
    // The reader below takes a const record, so only const getters fit there.
    std::function<void(INF&, const QString&)> escreve;
    std::function<QString(const INF&)> le;
    QString dado;
    QString esperado;
};

TEST_F(RegistrosNF, CabecalhoNormalizaOsTextos)
{
    // 59 letters plus " BC" make 62 characters. A cut at 60 leaves the 59 letters and a space, and
    // that space must go too, so the expected result has 59 characters. Trimming only before the
    // cut would leave it there.
    const QString longo61 = QString(59, QLatin1Char('A')) + QStringLiteral(" BC");
    // The part up to the @ has 14 characters, and 56 more make 70. The expected value keeps 60,
    // that is 46 of the X, in lower case.
    const QString email70 = QStringLiteral("FULANO.DE.TAL@") + QString(56, QLatin1Char('X'));
    // 44 digits, the full length of an access key. The case that appends "99" has 46 and must lose
    // the last two.
    const QString chave = QStringLiteral("35240112345678000195650010000000011000000010");
    // Cleaning comes before cutting. "12.abc.345/0001-9x77" drops its punctuation to
    // 12ABC34500019X77, then keeps 14 characters and the letters. The plate keeps its hyphen,
    // which counts towards the 7: "abc-1d23x" gives ABC-1D2. The series " 0012 " is trimmed first
    // and then cut to 001, with its leading zeros. In NATOP the & becomes E and runs of blanks,
    // tabs included, shrink to one space. Both XML fields must come back unchanged, line breaks
    // included.
    const std::vector<TCasoTexto> casos = {
        {"IE ISENTO", &INF::SetDEST_IE, &INF::GetDEST_IE, QStringLiteral("ISENTO"), QString()},
        // O destinatário isento se diz pelo indicador; a transportadora e os
        // locais de entrega e retirada levam "ISENTO" na própria IE.
        {"IE entrega", &INF::SetENTREGA_IE, &INF::GetENTREGA_IE, QStringLiteral("isento "), QStringLiteral("ISENTO")},
        {"IE retirada", &INF::SetRETIRADA_IE, &INF::GetRETIRADA_IE, QStringLiteral("ISENTO"), QStringLiteral("ISENTO")},
        {"IE transportadora", &INF::SetTRANSP_IE, &INF::GetTRANSP_IE, QStringLiteral("ISENTO"), QStringLiteral("ISENTO")},
        {"IE transportadora vazia", &INF::SetTRANSP_IE, &INF::GetTRANSP_IE, QString(), QString()},
        {"IE entrega com pontos", &INF::SetENTREGA_IE, &INF::GetENTREGA_IE, QStringLiteral("123.456.789"),
         QStringLiteral("123456789")},
        {"fone", &INF::SetDEST_FONE, &INF::GetDEST_FONE, QStringLiteral("(11) 3333-4444"), QStringLiteral("1133334444")},
        {"chave com pontos", &INF::SetCHAVE, &INF::GetCHAVE,
         QStringLiteral("3524 0112.3456 7800 0195 6500 1000 0000 0110 0000 0010"), chave},
        {"chave longa", &INF::SetCHAVE, &INF::GetCHAVE, chave + QStringLiteral("99"), chave},
        {"cnpj com letras", &INF::SetDEST_CNPJCPF, &INF::GetDEST_CNPJCPF, QStringLiteral("12.abc.345/0001-9x77"),
         QStringLiteral("12ABC34500019X")},
        {"cnpj transportadora", &INF::SetTRANSP_CNPJCPF, &INF::GetTRANSP_CNPJCPF,
         QStringLiteral("12.345.678/0001-95"), QStringLiteral("12345678000195")},
        {"placa", &INF::SetVEIC_PLACA, &INF::GetVEIC_PLACA, QStringLiteral("abc-1d23x"), QStringLiteral("ABC-1D2")},
        {"email", &INF::SetDEST_EMAIL, &INF::GetDEST_EMAIL, QStringLiteral(" Fulano@Exemplo.COM.br "),
         QStringLiteral("fulano@exemplo.com.br")},
        {"email longo", &INF::SetENTREGA_EMAIL, &INF::GetENTREGA_EMAIL, email70,
         email70.left(60).toLower()},
        {"natop", &INF::SetNATOP, &INF::GetNATOP, QStringLiteral("venda & \tdevolução   de  mercadoria"),
         QStringLiteral("VENDA E DEVOLUÇÃO DE MERCADORIA")},
        {"corte com espaço", &INF::SetDEST_XNOME, &INF::GetDEST_XNOME, longo61, QString(59, QLatin1Char('A'))},
        {"infcpl", &INF::SetINFCPL, &INF::GetINFCPL, QString(5100, QLatin1Char('b')), QString(5000, QLatin1Char('B'))},
        {"infadfisco", &INF::SetINFADFISCO, &INF::GetINFADFISCO, QString(2100, QLatin1Char('c')),
         QString(2000, QLatin1Char('C'))},
        {"xmotivo", &INF::SetXMOTIVO, &INF::GetXMOTIVO, QString(300, QLatin1Char('d')), QString(255, QLatin1Char('D'))},
        {"nprot", &INF::SetNPROT, &INF::GetNPROT, QStringLiteral(" 135 2400 0001 "), QStringLiteral("13524000001")},
        {"nprot sem dígito", &INF::SetNPROT, &INF::GetNPROT, QStringLiteral("abc"), QString()},
        {"serie", &INF::SetSERIE, &INF::GetSERIE, QStringLiteral(" 0012 "), QStringLiteral("001")},
        {"uf", &INF::SetDEST_UF, &INF::GetDEST_UF, QStringLiteral("sp "), QStringLiteral("SP")},
        {"xml intacto", &INF::SetXML, &INF::GetXML, QStringLiteral("<a>\r\n  x & y</a>"),
         QStringLiteral("<a>\r\n  x & y</a>")},
        {"xml cancelado intacto", &INF::SetXML_CANCELADO, &INF::GetXML_CANCELADO, QStringLiteral("<b>\n minúsc</b>"),
         QStringLiteral("<b>\n minúsc</b>")},
    };
    for (const auto& c : casos) {
        // A new record for each case keeps values apart: the empty carrier IE runs right after a
        // case that stores ISENTO in the same property.
        const auto nf = NovoNF();
        c.escreve(*nf, c.dado);
        EXPECT_EQ(c.le(*nf), c.esperado) << c.nome;
    }
}

TEST_F(RegistrosNF, CabecalhoGuardaNumerosComoVieram)
{
    // The const applies to the pointer, not to the record, so the setters can still be called.
    const auto nf = NovoNF();
    nf->SetSITUACAO(7);
    nf->SetMODELO(0);
    // A negative total is stored without being refused or turned into zero, so range checks belong
    // to the code that uses the record.
    nf->SetVNF(Currency(-5));
    EXPECT_EQ(nf->GetSITUACAO(), 7);
    EXPECT_EQ(nf->GetMODELO(), 0);
    EXPECT_EQ(nf->GetVNF(), Currency(-5));
}

TEST_F(RegistrosNF, ItemNovoJaTemProdutoEGrupos)
{
    const auto item = NovoNFItem();
    EXPECT_EQ(item->GetINDTOT(), 1);
    EXPECT_EQ(item->GetID(), 0);
    EXPECT_EQ(item->GetREF_NITEM(), 0);
    EXPECT_TRUE(item->GetCPROD().isEmpty());
    // ASSERT stops the test here, because the next line dereferences the pointer. The same holds
    // for the groups below, read at the end of the test.
    ASSERT_TRUE(item->GetProduto());
    EXPECT_EQ(item->GetProduto()->GetID(), 0);
    ASSERT_TRUE(item->GetICMS());
    ASSERT_TRUE(item->GetPIS());
    ASSERT_TRUE(item->GetCOFINS());
    ASSERT_TRUE(item->GetIBSCBS());
    ASSERT_TRUE(item->GetComb());
    EXPECT_TRUE(item->GetIBSCBS()->GetCCLASSTRIB().isEmpty());
    EXPECT_TRUE(item->GetComb()->GetDESCANP().isEmpty());
    EXPECT_TRUE(item->GetICMS()->GetPICMS().EhZero());
}

TEST_F(RegistrosNF, ItemDevolveOProprioGrupoENaoUmaCopia)
{
    const auto item = NovoNFItem();
    // Writes through one GetICMS call and reads through another; if the getter returned a copy,
    // the 18 would be lost.
    item->GetICMS()->SetPICMS(Currency(18));
    EXPECT_EQ(item->GetICMS()->GetPICMS(), Currency(18));

    // A weak_ptr does not keep the group alive, so it expires after the exchange only if the item
    // held the last strong reference.
    std::weak_ptr<INFItemICMS> antigo = item->GetICMS();
    auto novo = NovoNFItemICMS();
    novo->SetVICMS(Currency(3));
    item->SetICMS(novo);
    EXPECT_EQ(item->GetICMS(), novo);
    EXPECT_TRUE(antigo.expired());

    // The item accepts a null group and does not create another in its place, so code reading
    // GetComb must allow for null.
    item->SetComb(nullptr);
    EXPECT_FALSE(item->GetComb());
}

TEST_F(RegistrosNF, ItemRefNItemSoDe1a990)
{
    // Both ends of the range are accepted. A number outside it reads back as 0 and is not pulled
    // to the nearest limit: 991 gives 0, not 990.
    const struct {
        int dado, esperado;
    } casos[] = {{1, 1}, {990, 990}, {500, 500}, {0, 0}, {991, 0}, {-5, 0}};
    for (const auto& c : casos) {
        const auto item = NovoNFItem();
        item->SetREF_NITEM(c.dado);
        EXPECT_EQ(item->GetREF_NITEM(), c.esperado) << c.dado;
    }
}

TEST_F(RegistrosNF, ItemNormalizaOsTextos)
{
    const auto item = NovoNFItem();
    // "SEM GTIN" is stored as empty text, so an item without a barcode has a single form in the
    // record.
    item->SetCEAN(QStringLiteral("SEM GTIN"));
    item->SetCEANTRIB(QStringLiteral("SEM GTIN"));
    // Without the dots this is 2203000099, ten digits, and the first eight remain: 22030000.
    item->SetNCM(QStringLiteral("2203.00.00.99"));
    item->SetCFOP(QStringLiteral("5.102"));
    item->SetXPROD(QString(130, QLatin1Char('x')));
    item->SetXPED(QString(20, QLatin1Char('p')));
    item->SetINFADPROD(QString(600, QLatin1Char('i')));
    item->SetCEST(QStringLiteral("03.002.00"));
    item->SetQCOM(Currency(-2));
    item->SetVDESC(Currency(-1));
    EXPECT_TRUE(item->GetCEAN().isEmpty());
    EXPECT_TRUE(item->GetCEANTRIB().isEmpty());
    EXPECT_EQ(item->GetNCM(), QStringLiteral("22030000"));
    EXPECT_EQ(item->GetCFOP(), QStringLiteral("5102"));
    EXPECT_EQ(item->GetXPROD(), QString(120, QLatin1Char('X')));
    EXPECT_EQ(item->GetXPED().size(), 15);
    EXPECT_EQ(item->GetINFADPROD().size(), 500);
    EXPECT_EQ(item->GetCEST(), QStringLiteral("0300200"));
    EXPECT_EQ(item->GetQCOM(), Currency(-2));
    EXPECT_EQ(item->GetVDESC(), Currency(-1));
}

TEST_F(RegistrosNF, GruposNormalizamOsPoucosTextos)
{
    const auto ibs = NovoNFItemIBSCBS();
    // After trimming, "000001x9" is cut to its first six characters. The next property shows that
    // letters are kept there, in upper case.
    ibs->SetCCLASSTRIB(QStringLiteral("  000001x9 "));
    ibs->SetIS_CCLASSTRIB(QStringLiteral("abc"));
    ibs->SetCST(-1);
    EXPECT_EQ(ibs->GetCCLASSTRIB(), QStringLiteral("000001"));
    EXPECT_EQ(ibs->GetIS_CCLASSTRIB(), QStringLiteral("ABC"));
    EXPECT_EQ(ibs->GetCST(), -1);

    const auto comb = NovoNFItemComb();
    // Each text has its own limit: 95 of the 100 letters stay here, 21 of the 30 digits in CODIF
    // and two letters in UFCONS.
    comb->SetDESCANP(QString(100, QLatin1Char('g')));
    comb->SetCODIF(QString(30, QLatin1Char('1')));
    comb->SetUFCONS(QStringLiteral("spx"));
    EXPECT_EQ(comb->GetDESCANP(), QString(95, QLatin1Char('G')));
    EXPECT_EQ(comb->GetCODIF().size(), 21);
    EXPECT_EQ(comb->GetUFCONS(), QStringLiteral("SP"));

    const auto icms = NovoNFItemICMS();
    icms->SetPICMS(Currency(18));
    EXPECT_EQ(icms->GetPICMS(), Currency(18));
}

} // namespace

}  // namespace registros_nf_test
