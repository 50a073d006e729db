/*
 * Checks the tables and time rules for the Brazilian states: abbreviations, IBGE codes, names, and
 * the UTC offset in force at a given moment. The first test covers the lookups, and the others
 * cover time: the present, the summer of 2018, and conversion and formatting. The offsets come
 * from real time zone rules, so the results depend on the zone data available to Qt as well as on
 * the code. No state passes between tests.
 */
#include "platform/EstadosBR.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace estados_br_test {

TEST(EstadosBR, SiglaECodigoIBGE)
{
    struct Caso { const char* uf; int codigo; };
    // The row order matters, since the loop compares each row with the same position in both
    // lists.
    const Caso casos[] = {
        {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53}, {"ES", 32},
        {"GO", 52}, {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15}, {"PB", 25}, {"PR", 41},
        {"PE", 26}, {"PI", 22}, {"RJ", 33}, {"RN", 24}, {"RS", 43}, {"RO", 11}, {"RR", 14}, {"SC", 42},
        {"SP", 35}, {"SE", 28}, {"TO", 17},
    };
    // ASSERT stops the test here, because the loop indexes the list with at(), which must not go
    // past its end.
    ASSERT_EQ(SiglasUF().size(), 27);
    for (int i = 0; i < 27; ++i) {
        const auto& c = casos[i];
        EXPECT_EQ(SiglasUF().at(i), QLatin1String(c.uf));
        EXPECT_EQ(CodigosIBGEUF().at(i), c.codigo);
        EXPECT_EQ(UFParaCodigoIBGE(QLatin1String(c.uf)), c.codigo);
        EXPECT_EQ(CodigoIBGEParaUF(c.codigo), QLatin1String(c.uf));
        EXPECT_TRUE(SiglaUFValida(QLatin1String(c.uf)));
        EXPECT_TRUE(FusoDaUF(QLatin1String(c.uf)).isValid()) << c.uf;
    }
    // The code lookup ignores case and surrounding spaces, while SiglaUFValida below refuses "sp".
    // An unknown or empty abbreviation gives 0.
    EXPECT_EQ(UFParaCodigoIBGE(QStringLiteral(" sp ")), 35);
    EXPECT_EQ(UFParaCodigoIBGE(QStringLiteral("EX")), 0);
    EXPECT_EQ(UFParaCodigoIBGE(QString()), 0);
    // The mapping is not one to one: 53, 90 and 91 all lead to DF, but DF leads back to 53 alone.
    EXPECT_EQ(CodigoIBGEParaUF(90), QStringLiteral("DF"));
    EXPECT_EQ(CodigoIBGEParaUF(91), QStringLiteral("DF"));
    EXPECT_EQ(CodigoIBGEParaUF(99), QString());
    EXPECT_FALSE(SiglaUFValida(QStringLiteral("sp")));
    EXPECT_EQ(NomeUF(QStringLiteral("SP")), QStringLiteral("São Paulo"));
    EXPECT_EQ(UFPorNome(QStringLiteral("rondônia")), QStringLiteral("RO"));
    EXPECT_EQ(UFPorNome(QStringLiteral("Atlântida")), QString());
}

TEST(EstadosBR, DeslocamentoUTCHoje)
{
    // Sem horário de verão no Brasil desde 2019.
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    struct Caso { const char* uf; const char* utc; };
    // All rows use the one instant read above. That instant is the real clock, so a change in the
    // country's time rules would change the expected values.
    const Caso casos[] = {
        {"SP", "-03:00"}, {"RJ", "-03:00"}, {"BA", "-03:00"}, {"PE", "-03:00"}, {"TO", "-03:00"},
        {"MS", "-04:00"}, {"MT", "-04:00"}, {"AM", "-04:00"}, {"RO", "-04:00"}, {"RR", "-04:00"},
        {"AC", "-05:00"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(DeslocamentoUTCdaUF(QLatin1String(c.uf), agora), QLatin1String(c.utc)) << c.uf;
        EXPECT_FALSE(HorarioDeVeraoNaUF(QLatin1String(c.uf), agora)) << c.uf;
    }
    // Sigla desconhecida: horário de Brasília.
    EXPECT_EQ(DeslocamentoUTCdaUF(QStringLiteral("XX"), agora), QStringLiteral("-03:00"));
}

TEST(EstadosBR, HorarioDeVeraoHistorico)
{
    const QDateTime verao(QDate(2018, 1, 15), QTime(15, 0), QTimeZone::utc());
    const QDateTime inverno(QDate(2018, 7, 15), QTime(15, 0), QTimeZone::utc());
    struct Caso { const char* uf; const QDateTime* quando; const char* utc; bool dst; };
    // The offset alone does not reveal daylight saving: in January 2018 MS and BA both stand at
    // -03:00, MS by adding an hour to -04:00 and BA with its standard time. That is why the flag
    // is checked separately.
    const Caso casos[] = {
        {"SP", &verao, "-02:00", true}, {"SP", &inverno, "-03:00", false},
        {"RS", &verao, "-02:00", true}, {"MS", &verao, "-03:00", true},
        {"BA", &verao, "-03:00", false}, {"AM", &verao, "-04:00", false},
        {"AC", &verao, "-05:00", false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(DeslocamentoUTCdaUF(QLatin1String(c.uf), *c.quando), QLatin1String(c.utc)) << c.uf;
        EXPECT_EQ(HorarioDeVeraoNaUF(QLatin1String(c.uf), *c.quando), c.dst) << c.uf;
    }
    // Hora do relógio do estado (fuso do QDateTime ignorado): 17/02/2018 20:00 ainda era verão em SP.
    EXPECT_EQ(DeslocamentoUTCdaUFNaHoraLocal(QStringLiteral("SP"),
                  QDateTime(QDate(2018, 2, 17), QTime(20, 0), QTimeZone::utc())), QStringLiteral("-02:00"));
    // Daylight saving ended in SP at midnight between these two dates, when clocks went back to
    // 23:00. Both times avoid the repeated hour, for which a local time alone would match two
    // offsets.
    EXPECT_EQ(DeslocamentoUTCdaUFNaHoraLocal(QStringLiteral("SP"),
                  QDateTime(QDate(2018, 2, 18), QTime(12, 0), QTimeZone::utc())), QStringLiteral("-03:00"));
}

TEST(EstadosBR, DataHoraNoEstado)
{
    // 04:30 UTC is 01:30 in SP on the same day, but 23:30 of the day before in AC, which also
    // moves the date back into May.
    const QDateTime utc(QDate(2024, 6, 1), QTime(4, 30), QTimeZone::utc());
    EXPECT_EQ(DataHoraNaUF(QStringLiteral("SP"), utc).toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("2024-06-01 01:30"));
    EXPECT_EQ(DataHoraNaUF(QStringLiteral("AC"), utc).toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("2024-05-31 23:30"));
    EXPECT_EQ(FormatarDeslocamentoUTC(0), QStringLiteral("+00:00"));
    // The sign applies to the whole offset: 12600 seconds split into 3 hours and 30 minutes, with
    // a single minus in front. Zero takes a plus.
    EXPECT_EQ(FormatarDeslocamentoUTC(-(3 * 3600 + 30 * 60)), QStringLiteral("-03:30"));
    EXPECT_EQ(FormatarDeslocamentoUTC(19800), QStringLiteral("+05:30"));
}

}  // namespace estados_br_test
