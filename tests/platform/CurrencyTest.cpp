#include "platform/Currency.h"
#include "platform/ValorDigitado.h"

#include <gtest/gtest.h>

namespace currency_test {

TEST(Currency, TextoLidoEEscrito)
{
    struct Caso { const char* entrada; std::optional<int64_t> bruto; const char* texto; };
    const Caso casos[] = {
        {"1234.5", 12345000, "1234.5"},
        {"-0.0001", -1, "-0.0001"},
        {"0", 0, "0"},
        {"12.34565", 123457, "12.3457"},   // a quinta casa arredonda
        {"  7  ", 70000, "7"},
        {"", std::nullopt, ""},
        {"1,5", std::nullopt, ""},         // vírgula não é o separador pedido
        {"1.2.3", std::nullopt, ""},
        {"abc", std::nullopt, ""},
        {"-", std::nullopt, ""},
    };
    for (const auto& c : casos) {
        const auto v = Currency::DeTexto(QString::fromUtf8(c.entrada));
        ASSERT_EQ(v.has_value(), c.bruto.has_value()) << c.entrada;
        if (v) {
            EXPECT_EQ(v->Bruto(), *c.bruto) << c.entrada;
            EXPECT_EQ(v->ParaTexto(), QString::fromUtf8(c.texto)) << c.entrada;
        }
    }
    EXPECT_EQ(Currency::DeTexto(QStringLiteral("1,5"), QLatin1Char(','))->Bruto(), 15000);
}

TEST(Currency, ArredondamentosDefinidos)
{
    // produto: metade para o par nas 4 casas
    EXPECT_EQ((Currency::DeBruto(5) * Currency::DeBruto(5000)).Bruto(), 2);   // 0,00025 -> 0,0002
    EXPECT_EQ((Currency::DeBruto(15) * Currency::DeBruto(5000)).Bruto(), 8);  // 0,00075 -> 0,0008
    EXPECT_EQ((Currency(3) * Currency::DeBruto(3333)).Bruto(), 9999);
    // divisão
    EXPECT_EQ((Currency(1) / Currency(3)).Bruto(), 3333);
    EXPECT_EQ((Currency(2) / Currency(3)).Bruto(), 6667);
    EXPECT_THROW(Currency(1) / Currency(0), std::domain_error);
    // casas de negócio: metade para longe do zero
    EXPECT_EQ(Currency::DeBruto(10050).ArredondaCasas(2).Bruto(), 10100);
    EXPECT_EQ(Currency::DeBruto(-25000).ArredondaCasas(0).Bruto(), -30000);
    EXPECT_EQ(Currency::DeBruto(12345).ParaTextoFixo(2, QLatin1Char(',')), QStringLiteral("1,23"));
    EXPECT_EQ(Currency::DeBruto(-49).ParaTextoFixo(2), QStringLiteral("0.00"));
    // double: metade para o par
    EXPECT_EQ(Currency::DeDouble(0.00005).Bruto(), 0);
    EXPECT_EQ(Currency::DeDouble(1.23456).Bruto(), 12346);
    // valores grandes sem estouro no produto intermediário
    const Currency grande = Currency::DeBruto(int64_t(99999999999) * 10000);
    EXPECT_EQ((grande * Currency(1)).Bruto(), grande.Bruto());
}

// Texto brasileiro exato (sem double no caminho) e o arredondamento para o
// par usado em valores digitados e parcelas.
TEST(Currency, TextoBrasileiroEArredondamentoPar)
{
    const struct {
        int64_t bruto;
        int casas;
        bool milhar;
        const char* esperado;
    } textos[] = {
        {12345000, 2, true, "1.234,50"},
        {12345000, 2, false, "1234,50"},
        {-12345678900, 2, true, "-1.234.567,89"},
        {9999999999999999, 4, true, "999.999.999.999,9999"},   // além da precisão de um double
        {10050, 2, true, "1,01"},                              // metade para longe do zero
        {-10050, 2, true, "-1,01"},
        {-49, 2, true, "0,00"},                                // sem "-0,00"
        {1234560000, 0, true, "123.456"},
        {5000, 7, true, "0,5000"},                             // casas além de 4 ficam em 4
        {9990000, -1, true, "999"},
    };
    for (const auto& c : textos) {
        SCOPED_TRACE(c.esperado);
        EXPECT_EQ(Currency::DeBruto(c.bruto).ParaTextoBR(c.casas, c.milhar), QString::fromUtf8(c.esperado));
    }
    EXPECT_EQ(Currency(1234).ParaTextoBR(), QStringLiteral("1.234,00"));

    const struct {
        int64_t bruto;
        int casas;
        int64_t esperado;
    } pares[] = {
        {10050, 2, 10000},    // 1,005 → 1,00 (o par)
        {10150, 2, 10200},    // 1,015 → 1,02
        {-10150, 2, -10200},
        {10051, 2, 10100},    // acima da metade sobe
        {25000, 0, 20000},
        {35000, 0, 40000},
        {12345, 4, 12345},
    };
    for (const auto& c : pares) {
        SCOPED_TRACE(c.bruto);
        EXPECT_EQ(Currency::DeBruto(c.bruto).ArredondaPar(c.casas).Bruto(), c.esperado);
    }
}

TEST(Currency, ValorDigitadoNaCaixaDeTexto)
{
    const struct {
        const char* entrada;
        std::optional<int64_t> bruto;
    } casos[] = {
        {"1.234,56", 12345600},     // vírgula decimal, ponto de milhar
        {"1234.56", 12345600},      // sem vírgula, o ponto é decimal
        {"R$ 1.234,5", 12345000},
        {"  R$12,00 ", 120000},
        {"-3,5", -35000},
        {"1.000.000,00", 10000000000},
        {"0,00005", 1},             // a quinta casa arredonda
        {"", std::nullopt},
        {"R$", std::nullopt},
        {"1,2,3", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entrada);
        const auto v = LeValorDigitado(QString::fromUtf8(c.entrada));
        ASSERT_EQ(v.has_value(), c.bruto.has_value());
        if (v) {
            EXPECT_EQ(v->Bruto(), *c.bruto);
        }
    }
}

}  // namespace currency_test
