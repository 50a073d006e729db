// Regra fiscal: valores de um objeto novo e normalização dos setters.
#include "masterdata/dbo.trib.h"
#include "tests/support/DialogosRoteirizados.h"

#include <gtest/gtest.h>

namespace trib_test {

using Trib = TesteComDialogos;

// The starting ID is 1, not 0, and the texts are compared with an empty QString and the
// percentages with a zero Currency.
TEST_F(Trib, ObjetoNovoApontaParaARegra1ComTudoZerado)
{
    const auto t = NovoTrib();
    EXPECT_EQ(t->GetID(), 1);
    EXPECT_EQ(t->GetDESCR(), QString());
    EXPECT_EQ(t->GetCFOP(), QString());
    EXPECT_EQ(t->GetICMS_CST(), 0);
    EXPECT_EQ(t->GetICMS_PORCENT(), Currency());
    EXPECT_EQ(t->GetCIDE_PORCENT(), Currency());
    EXPECT_EQ(t->GetVERSAO(), 0);
    // The second object lives until the end of this statement while t is still alive, so the two
    // addresses cannot match through reused memory.
    EXPECT_NE(NovoTrib().get(), t.get()) << "cada chamada dá um objeto novo";
}

TEST_F(Trib, TextosNormalizados)
{
    // Pointers to ITrib members let one loop run any text setter with its getter, so a new field
    // needs just one more row.
    struct Caso {
        const char* nome;
        void (ITrib::*set)(const QString&);
        QString (ITrib::*get)() const;
        QString entrada;
        QString esperado;
    };
    // Three kinds of cut show here: "5.102" drops the dot and gives 5102, "510299" keeps its first
    // four digits, and "abc" has no digit and ends up empty. The texts filled with one letter test
    // the length limits, 21 and 128.
    const Caso casos[] = {
        {"CFOP pontuado", &ITrib::SetCFOP, &ITrib::GetCFOP, "5.102", "5102"},
        {"CFOP com 6 dígitos", &ITrib::SetCFOP, &ITrib::GetCFOP, "510299", "5102"},
        {"CFOP sem dígitos", &ITrib::SetCFOP, &ITrib::GetCFOP, "abc", ""},
        {"UF de consumo", &ITrib::SetCOMB_UFCONS, &ITrib::GetCOMB_UFCONS, "pr ", "PR"},
        {"enquadramento IPI", &ITrib::SetIPI_CENQ, &ITrib::GetIPI_CENQ, "99912", "999"},
        {"cClassTrib", &ITrib::SetCCLASSTRIB, &ITrib::GetCCLASSTRIB, "000001x", "000001"},
        {"cClassTrib IS", &ITrib::SetCCLASSTRIB_IS, &ITrib::GetCCLASSTRIB_IS, " abc ", "ABC"},
        {"código ANP", &ITrib::SetCOMB_CPRODANP, &ITrib::GetCOMB_CPRODANP, "1234567890", "123456789"},
        {"CODIF", &ITrib::SetCOMB_CODIF, &ITrib::GetCOMB_CODIF, QString(30, QLatin1Char('a')), QString(21, QLatin1Char('A'))},
        {"descrição", &ITrib::SetDESCR, &ITrib::GetDESCR, "  venda   dentro do estado ", "VENDA DENTRO DO ESTADO"},
        {"descrição longa", &ITrib::SetDESCR, &ITrib::GetDESCR, QString(200, QLatin1Char('x')), QString(128, QLatin1Char('X'))},
    };
    for (const Caso& c : casos) {
        // A new object per row keeps a value set by one case from satisfying the next.
        const auto t = NovoTrib();
        ((*t).*c.set)(c.entrada);
        EXPECT_EQ(((*t).*c.get)(), c.esperado) << c.nome;
    }
}

TEST_F(Trib, NumerosGuardadosComoVieram)
{
    const auto t = NovoTrib();
    // Raw values carry four decimal places: 600000 is 60, as the check below shows, and -12345 is
    // -1.2345. Negative numbers pass through unchanged.
    t->SetICMS_PORCENT(Currency::DeBruto(-12345));
    t->SetIBS_PREDALIQ(Currency::DeBruto(600000));
    t->SetICMS_CST(-1);
    // Zero differs from the starting ID of 1, so reading it back proves that the setter stored it.
    t->SetID(0);
    t->SetVERSAO(7);
    EXPECT_EQ(t->GetICMS_PORCENT(), Currency::DeBruto(-12345));
    EXPECT_EQ(t->GetIBS_PREDALIQ(), Currency(60));
    EXPECT_EQ(t->GetICMS_CST(), -1);
    EXPECT_EQ(t->GetID(), 0);
    EXPECT_EQ(t->GetVERSAO(), 7);
}

}  // namespace trib_test
