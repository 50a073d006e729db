// Registro do CT-e: padrões de um CT novo, regras de texto de cada setter e
// o grupo IBS/CBS que o CT guarda.
#include "issuing/cte/dbo.cte.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/TextoNasFalhas.h"

#include <functional>
#include <gtest/gtest.h>

namespace ct_dados_test {

namespace {

class CTDados : public TesteComDialogos {};

// The second CT exists only to compare its group with that of the first.
TEST_F(CTDados, CTNovoTemOsPadroesEUmGrupoIBSCBSSoDele)
{
    const auto a = NovoCT();
    EXPECT_EQ(a->GetMODELO(), 57);
    EXPECT_EQ(a->GetSERIE(), 1);
    EXPECT_EQ(a->GetMODAL(), 1);
    EXPECT_EQ(a->GetTPIMP(), 1);
    EXPECT_EQ(a->GetTPEMIS(), 1);
    EXPECT_EQ(a->GetTPAMB(), 0);
    EXPECT_EQ(a->GetSITUACAO(), 0);
    EXPECT_EQ(a->GetID(), 0);
    EXPECT_EQ(a->GetNCT(), 0);
    // Dates start invalid instead of with the current time, so code that reads them has to test
    // isValid first.
    EXPECT_FALSE(a->GetDATA_EMISSAO().isValid());
    EXPECT_FALSE(a->GetDHVIAGEM().isValid());
    EXPECT_TRUE(a->GetTOMA_XNOME().isEmpty());
    EXPECT_EQ(a->GetVTPREST(), Currency());

    const auto b = NovoCT();
    ASSERT_TRUE(a->GetIBSCBS());
    ASSERT_TRUE(b->GetIBSCBS());
    // Compares the pointers, not the contents. If new CTs shared one group, a tax value set on one
    // would change the others too.
    EXPECT_NE(a->GetIBSCBS(), b->GetIBSCBS());
    EXPECT_EQ(a->GetIBSCBS()->GetCST(), 0);
    EXPECT_EQ(a->GetIBSCBS()->GetVBC(), Currency());
    EXPECT_TRUE(a->GetIBSCBS()->GetCCLASSTRIB().isEmpty());

    // O grupo lido é o mesmo que o CT guarda; trocar põe outro (ou nenhum).
    a->GetIBSCBS()->SetPCBS(Currency::DeBruto(9000));
    EXPECT_EQ(a->GetIBSCBS()->GetPCBS(), Currency::DeBruto(9000));
    auto outro = NovoCTIBSCBS();
    outro->SetCST(200);
    // Replaces the whole group: the CST read back is that of the new one, 200, not the 0 the CT
    // started with.
    a->SetIBSCBS(outro);
    EXPECT_EQ(a->GetIBSCBS()->GetCST(), 200);
    a->SetIBSCBS(nullptr);
    // Null is accepted and kept, with no new group created in its place, so whoever calls
    // GetIBSCBS has to check the pointer before using it.
    EXPECT_FALSE(a->GetIBSCBS());
}

// Regras T/E/D/N/P: um caso por regra e pelos limites que importam.
TEST_F(CTDados, RegrasDeTextoDosSetters)
{
    using Set = std::function<void(ICT&, const QString&)>;
    using Get = std::function<QString(const ICT&)>;
    // std::function lets one table hold pointers to different setters and getters of ICT, so a new
    // field needs only a new row. campo is there just to name the row in a failure.
    struct Caso {
        const char* campo;
        Set set;
        Get get;
        QString entrada;
        QString esperado;
    };
    // Twenty letters are more than the 15 that XCARACAD keeps, leaving "ABCDEFGHIJKLMNO", but fit
    // whole in XCARACSER.
    const QString vinte = QStringLiteral("abcdefghijklmnopqrst");
    // Cleaning comes before cutting. The 50 digits of the dotted key become its first 44, and the
    // 17 digits of the long phone become 14. The plate "abc-1d23" has 8 characters but loses only
    // the hyphen; "abc-1d234" still has 8 without it, so the last 4 goes. Cutting first would lose
    // valid characters to punctuation.
    const Caso casos[] = {
        // T(n): LimpaTexto em maiúsculas, cortado
        {"NATOP", &ICT::SetNATOP, &ICT::GetNATOP, QStringLiteral("  prestação \n de\t serviço  "),
         QStringLiteral("PRESTAÇÃO DE SERVIÇO")},
        {"XCARACAD (15, coluna de 30)", &ICT::SetXCARACAD, &ICT::GetXCARACAD, vinte, vinte.toUpper().left(15)},
        {"XCARACSER", &ICT::SetXCARACSER, &ICT::GetXCARACSER, vinte, vinte.toUpper()},
        {"CFOP", &ICT::SetCFOP, &ICT::GetCFOP, QStringLiteral("53531"), QStringLiteral("5353")},
        {"TOMA_XNOME", &ICT::SetTOMA_XNOME, &ICT::GetTOMA_XNOME, QString(70, QLatin1Char('x')),
         QString(60, QLatin1Char('X'))},
        // E(n): sem maiúsculas, cortado, em minúsculas
        {"REM_EMAIL", &ICT::SetREM_EMAIL, &ICT::GetREM_EMAIL, QStringLiteral("  Fulano@Empresa.COM.br "),
         QStringLiteral("fulano@empresa.com.br")},
        // D(n): 0-9 e A-Z em maiúsculas
        {"TOMA_CNPJCPF", &ICT::SetTOMA_CNPJCPF, &ICT::GetTOMA_CNPJCPF, QStringLiteral("12.345.678/0001-95"),
         QStringLiteral("12345678000195")},
        {"DEST_CNPJCPF alfanumérico", &ICT::SetDEST_CNPJCPF, &ICT::GetDEST_CNPJCPF,
         QStringLiteral("12.abc.345/0001-xy"), QStringLiteral("12ABC3450001XY")},
        {"CHAVE (50 caracteres)", &ICT::SetCHAVE, &ICT::GetCHAVE,
         QStringLiteral("35.2401.12345678000195.57.001.000000001.1.00000001.9999999"),
         QStringLiteral("35240112345678000195570010000000011000000019")},
        // N(n): só dígitos, vazio quando não há
        {"EXP_IE com pontos", &ICT::SetEXP_IE, &ICT::GetEXP_IE, QStringLiteral("110.042.490.114"),
         QStringLiteral("110042490114")},
        // IE: "ISENTO" (em qualquer caixa) fica "ISENTO"
        {"REC_IE ISENTO", &ICT::SetREC_IE, &ICT::GetREC_IE, QStringLiteral(" Isento "), QStringLiteral("ISENTO")},
        {"TOMA_FONE", &ICT::SetTOMA_FONE, &ICT::GetTOMA_FONE, QStringLiteral("(11) 3456-7890"),
         QStringLiteral("1134567890")},
        {"DEST_FONE mais de 14", &ICT::SetDEST_FONE, &ICT::GetDEST_FONE, QStringLiteral("123 456 789 012 345 67"),
         QStringLiteral("12345678901234")},
        {"TOMA_ISUF", &ICT::SetTOMA_ISUF, &ICT::GetTOMA_ISUF, QStringLiteral("20.0123.456-7"),
         QStringLiteral("200123456")},
        {"VEIC_RENAVAM", &ICT::SetVEIC_RENAVAM, &ICT::GetVEIC_RENAVAM, QStringLiteral("0012.345.678-9"),
         QStringLiteral("00123456789")},
        {"NPROT", &ICT::SetNPROT, &ICT::GetNPROT, QStringLiteral("1352 40000 123456"),
         QStringLiteral("135240000123456")},
        // P(7): placa
        {"VEIC_PLACA", &ICT::SetVEIC_PLACA, &ICT::GetVEIC_PLACA, QStringLiteral("abc-1d23"), QStringLiteral("ABC1D23")},
        {"VEIC_PLACA longa", &ICT::SetVEIC_PLACA, &ICT::GetVEIC_PLACA, QStringLiteral("abc-1d234"),
         QStringLiteral("ABC1D23")},
        // Igual: os XML ficam como vieram
        {"XML", &ICT::SetXML, &ICT::GetXML, QStringLiteral("  <cteProc>\n\t<a/> </cteProc>  "),
         QStringLiteral("  <cteProc>\n\t<a/> </cteProc>  ")},
        {"XML_CANCELADO", &ICT::SetXML_CANCELADO, &ICT::GetXML_CANCELADO, QStringLiteral(" <procEventoCTe/>\r\n"),
         QStringLiteral(" <procEventoCTe/>\r\n")},
    };
    for (const Caso& c : casos) {
        // A new CT for each row, since several rows write to the same field and one must not see
        // what another left.
        const auto ct = NovoCT();
        c.set(*ct, c.entrada);
        EXPECT_EQ(c.get(*ct), c.esperado) << c.campo;
    }

    // O grupo IBS/CBS: códigos de classificação em T(6).
    const auto g = NovoCTIBSCBS();
    g->SetCCLASSTRIB(QStringLiteral(" 000001x "));
    g->SetIS_CCLASSTRIB(QStringLiteral("abc"));
    // Trimmed first, then cut to six: the x in seventh place goes. With the leading space still
    // counted, only "00000" would be left of the code.
    EXPECT_EQ(g->GetCCLASSTRIB(), QStringLiteral("000001"));
    EXPECT_EQ(g->GetIS_CCLASSTRIB(), QStringLiteral("ABC"));
}

// Numeric setters, unlike the text ones, correct nothing: a negative value or number comes back as
// given, so any range check has to be made elsewhere.
TEST_F(CTDados, NumerosEValoresFicamComoVieram)
{
    const auto ct = NovoCT();
    // Built from the raw integer, with no floating-point step, so that the comparison is exact to
    // the last digit.
    const Currency quatroCasas = Currency::DeBruto(12345678);
    const Currency negativo = Currency::DeBruto(-1);
    ct->SetVTPREST(quatroCasas);
    ct->SetICMS_VICMS(negativo);
    ct->SetNCT(-5);
    ct->SetCMUNINI(3550308);
    // The 15 seconds are there to show that the time is not cut to the minute.
    ct->SetDHVIAGEM(QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15)));
    EXPECT_EQ(ct->GetVTPREST(), quatroCasas);
    EXPECT_EQ(ct->GetICMS_VICMS(), negativo);
    EXPECT_EQ(ct->GetNCT(), -5);
    EXPECT_EQ(ct->GetCMUNINI(), 3550308);
    EXPECT_EQ(ct->GetDHVIAGEM(), QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15)));
}

} // namespace

}  // namespace ct_dados_test
