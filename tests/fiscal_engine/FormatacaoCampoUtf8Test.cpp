// Formatação direta dos campos em UTF-8 (FormatarCampoUtf8 e a retirada de
// acentos em UTF-8) contra o caminho geral (FormatarCampo, RetirarAcentos),
// em varreduras sorteadas dos casos difíceis: blocos de oito caracteres e
// as suas bordas, espaços repetidos entre blocos, caracteres nas bordas das
// faixas aceitas, empates de arredondamento, potências de dez, valores
// grandes e pequenos. A variável BALVEX_VARREDURA (número) multiplica o
// tamanho das varreduras para uma conferência mais longa feita à mão.
#include "fiscal/engine/DoxXmlBase.h"

#include "platform/Currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace DoxXmlValor;

int Multiplicador()
{
    const char* v = std::getenv("BALVEX_VARREDURA");
    const int m = v ? std::atoi(v) : 1;
    return m > 0 ? m : 1;
}

// xorshift64: a mesma sequência em toda execução
struct TSorteio {
    uint64_t estado = 0x9E3779B97F4A7C15ull;
    uint64_t operator()()
    {
        estado ^= estado << 13;
        estado ^= estado >> 7;
        estado ^= estado << 17;
        return estado;
    }
    int Ate(int n) { return int((*this)() % uint64_t(n)); }
};

std::string Visivel(const QString& s)
{
    std::string r;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F) r += char(u);
        else r += "\\u" + QString::number(u, 16).rightJustified(4, QLatin1Char('0')).toStdString();
    }
    return r;
}

// O que o caminho direto aceita nas formas de texto, caractere a caractere.
bool AceitoNoTexto(const QString& s, bool aparar, bool soAscii)
{
    qsizetype i = 0;
    qsizetype f = s.size();
    if (aparar) {
        while (i < f && s.at(i) == QLatin1Char(' ')) ++i;
        while (f > i && s.at(f - 1) == QLatin1Char(' ')) --f;
    }
    for (qsizetype k = i; k < f; ++k) {
        const char16_t u = s.at(k).unicode();
        if (u >= 0x20 && u <= 0x7E) continue;
        if (soAscii || u < 0xA0 || u >= 0xD800 || s.at(k).isSpace()) return false;
    }
    return true;
}

} // namespace

// Textos sorteados de 0 a 40 caracteres (os blocos de 8 e de 4, a sobra, o
// bloco final que se sobrepõe) com espaços em toda posição e caracteres nas
// bordas das faixas: o texto, vazio, o alerta de algarismos, e os dois
// indicadores que decidem o filtro do escritor (fora do ASCII, espaços
// repetidos), além de aceitar exatamente os textos que a regra aceita.
TEST(FormatacaoCampoUtf8, TextoIgualAoCaminhoGeral)
{
    const char16_t paleta[] = {u' ', u' ', u' ', u'a', u'Z', u'0', u'9', u'5', u'~', u'!', u'&', u'<',
        0x1F, 0x7F, 0x09, 0x0A, 0x0D, 0x85, 0x9F, 0xA0, 0xA1, 0xC7, 0xE3, 0xE9, 0xFF, 0x100, 0x7FF, 0x800,
        0x167F, 0x1680, 0x2000, 0x200A, 0x2028, 0x202F, 0x3000, 0x4E2D, 0xD7FF, 0xD800, 0xDC00, 0xE000, 0xFFFF,
        0x8000, 0x8020, 0xFF20};
    const int npaleta = int(sizeof(paleta) / sizeof(paleta[0]));
    const TFormaCampo formas[] = {TFormaCampo::Texto, TFormaCampo::TextoSemAjuste, TFormaCampo::TextoNumerico,
                                  TFormaCampo::Digitos};
    TSorteio sorteio;
    TCampoUtf8 r;
    int aceitos = 0;
    int foraDoAscii = 0;
    int repetidos = 0;
    const int total = 40000 * Multiplicador();
    for (int n = 0; n < total; ++n) {
        const int tamanho = sorteio.Ate(41);
        // a maior parte em ASCII visível (o caso comum), com um caractere
        // de fora às vezes, em qualquer posição
        const int tipo = sorteio.Ate(4);
        QString s;
        for (int k = 0; k < tamanho; ++k) {
            char16_t u;
            if (tipo == 0) u = paleta[sorteio.Ate(npaleta)];
            else if (tipo == 1) u = sorteio.Ate(3) == 0 ? u' ' : char16_t(0x21 + sorteio.Ate(0x5E));
            else if (tipo == 2) u = sorteio.Ate(30) == 0 ? paleta[sorteio.Ate(npaleta)] : char16_t(u'0' + sorteio.Ate(10));
            else u = sorteio.Ate(12) == 0 ? paleta[sorteio.Ate(npaleta)] : char16_t(0x20 + sorteio.Ate(0x5F));
            s += QChar(u);
        }
        for (TFormaCampo forma : formas) {
            const bool aparar = forma != TFormaCampo::TextoSemAjuste;
            const bool soAscii = forma == TFormaCampo::TextoNumerico;
            const int min = sorteio.Ate(12);
            const bool aceito = FormatarCampoUtf8(forma, 0, s, 1, min, 60, QLatin1Char('.'), false, r);
            const std::string onde = "forma " + std::to_string(int(forma)) + " texto [" + Visivel(s) + "]";
            ASSERT_EQ(aceito, AceitoNoTexto(s, aparar, soAscii)) << onde;
            if (!aceito) continue;
            ++aceitos;
            const TCampoFormatado g = FormatarCampo(forma, 0, s, 1, min, 60, QLatin1Char('.'), false);
            ASSERT_EQ(r.texto, g.texto.toStdString()) << onde;
            ASSERT_EQ(r.vazio, g.vazio) << onde;
            ASSERT_EQ(r.digitosInvalidos, g.digitosInvalidos) << onde;
            ASSERT_EQ(r.min, g.min) << onde;
            ASSERT_EQ(r.max, g.max) << onde;
            // os indicadores, no texto aparado (o do campo antes do preenchimento)
            QString aparado = s;
            if (aparar) {
                while (aparado.startsWith(QLatin1Char(' '))) aparado.remove(0, 1);
                while (aparado.endsWith(QLatin1Char(' '))) aparado.chop(1);
            }
            bool fora = false;
            for (QChar c : aparado) fora |= c.unicode() > 0x7E;
            ASSERT_EQ(r.foraDoAscii, fora) << onde;
            ASSERT_EQ(r.espacosRepetidos, aparado.contains(QStringLiteral("  "))) << onde;
            foraDoAscii += fora;
            repetidos += r.espacosRepetidos;
        }
    }
    EXPECT_GT(aceitos, total);
    EXPECT_GT(foraDoAscii, total / 20);
    EXPECT_GT(repetidos, total / 20);
}

// Os espaços de U+00A0 a U+167F: só o U+00A0 (a conta rápida do caminho
// direto); o resto da faixa aceita vai pela tabela do Qt.
TEST(FormatacaoCampoUtf8, EspacosForaDoAsciiAbaixoDe1680)
{
    TCampoUtf8 r;
    for (char16_t u = 0xA0; u < 0x1680; ++u) {
        const QString s = QStringLiteral("a") + QChar(u) + QStringLiteral("b");
        EXPECT_EQ(FormatarCampoUtf8(TFormaCampo::Texto, 0, s, 1, 0, 60, QLatin1Char('.'), false, r),
                  !QChar(u).isSpace())
            << int(u);
    }
}

// A retirada de acentos em UTF-8 (blocos de 16 bytes em ASCII, tabela de
// U+0080..U+00FF) contra RetirarAcentos: mesmos bytes quando aceita, e aceita
// todo texto só com caracteres até U+00FF que a tabela resolve; UTF-8
// truncado ou fora dessa faixa é recusado.
TEST(FormatacaoCampoUtf8, RetirarAcentosIgualAoCaminhoGeral)
{
    TSorteio sorteio;
    std::string saida;
    int aceitos = 0;
    const int total = 20000 * Multiplicador();
    for (int n = 0; n < total; ++n) {
        const int tamanho = sorteio.Ate(70);
        QString s;
        for (int k = 0; k < tamanho; ++k) {
            const int t = sorteio.Ate(20);
            char16_t u;
            if (t == 0) u = char16_t(0x80 + sorteio.Ate(0x80));
            else if (t == 1) u = char16_t(0x100 + sorteio.Ate(0x700));
            else if (t == 2) u = char16_t(0xC0 + sorteio.Ate(0x40));
            else u = char16_t(0x20 + sorteio.Ate(0x5F));
            if (sorteio.Ate(8) == 0 && t == 1) u = char16_t(0xE9);
            s += QChar(u);
        }
        const QByteArray utf8 = s.toUtf8();
        const bool aceito = RetirarAcentosLatin1Utf8(std::string_view(utf8.constData(), size_t(utf8.size())), saida);
        bool esperado = true;
        for (QChar c : s)
            if (c.unicode() > 0xFF || RetirarAcentos(QString(c)).size() != 1) esperado = false;
        ASSERT_EQ(aceito, esperado) << Visivel(s);
        if (!aceito) continue;
        ++aceitos;
        ASSERT_EQ(saida, RetirarAcentos(s).toUtf8().toStdString()) << Visivel(s);
    }
    EXPECT_GT(aceitos, total / 10);
    // bytes que não formam U+0080..U+00FF completos
    for (const char* t : {"\xC3", "abc\xC3", "\xC3(", "\xC4\x80", "\xE2\x82\xAC", "\x80", "abcdefghijklmnopq\xC2",
                          "abcdefghijklmnopqrstuvwxyz012345\xC3"})
        EXPECT_FALSE(RetirarAcentosLatin1Utf8(t, saida)) << t;
    ASSERT_TRUE(RetirarAcentosLatin1Utf8("", saida));
    EXPECT_EQ(saida, "");
}

// Currency em todas as casas (0 a 12 e 36), perto de cada fronteira de
// arredondamento, com sinal, zeros à esquerda (min) e separadores: o campo
// direto (pelo Currency e pelo QVariant) igual ao do caminho geral.
TEST(FormatacaoCampoUtf8, CurrencyIgualAoCaminhoGeral)
{
    TSorteio sorteio;
    TCampoUtf8 r;
    TCampoUtf8 v;
    const int total = 30000 * Multiplicador();
    const int64_t fronteiras[] = {0, 1, 4, 5, 6, 49, 50, 51, 94, 95, 499, 500, 501, 949, 950, 4999, 5000, 5001,
                                  9499, 9500, 9949, 9950, 9994, 9995, 9999};
    for (int n = 0; n < total; ++n) {
        int64_t bruto;
        switch (sorteio.Ate(4)) {
        case 0: bruto = int64_t(sorteio() % 100000000); break;
        case 1: bruto = int64_t(sorteio() % 1000) * 10000 + fronteiras[sorteio.Ate(25)]; break;
        case 2: bruto = int64_t(sorteio() >> 1); break;
        default: bruto = fronteiras[sorteio.Ate(25)] + int64_t(sorteio.Ate(3)) * 10000; break;
        }
        if (sorteio.Ate(3) == 0) bruto = bruto == std::numeric_limits<int64_t>::min() ? bruto : -bruto;
        if (n == 0) bruto = std::numeric_limits<int64_t>::min();
        if (n == 1) bruto = std::numeric_limits<int64_t>::max();
        const int casas = sorteio.Ate(8) == 0 ? 36 : sorteio.Ate(13);
        const bool suprimir = sorteio.Ate(3) == 0;
        const QChar sep = sorteio.Ate(2) ? QLatin1Char('.') : QLatin1Char(',');
        const int ocorrencias = sorteio.Ate(2);
        const int min = sorteio.Ate(4) == 0 ? sorteio.Ate(80) : 0;
        const Currency c = Currency::DeBruto(bruto);
        const std::string onde = "bruto " + std::to_string(bruto) + " casas " + std::to_string(casas)
            + (suprimir ? " suprimir" : "") + " min " + std::to_string(min);
        ASSERT_TRUE(FormatarCampoUtf8(TFormaCampo::Decimal, casas, c, ocorrencias, min, 90, sep, suprimir, r)) << onde;
        ASSERT_TRUE(FormatarCampoUtf8(TFormaCampo::Decimal, casas, QVariant::fromValue(c), ocorrencias, min, 90, sep,
                                      suprimir, v))
            << onde;
        const TCampoFormatado g =
            FormatarCampo(TFormaCampo::Decimal, casas, QVariant::fromValue(c), ocorrencias, min, 90, sep, suprimir);
        ASSERT_EQ(r.texto, g.texto.toStdString()) << onde;
        ASSERT_EQ(r.vazio, g.vazio) << onde;
        ASSERT_EQ(r.excedeCasas, g.excedeCasas) << onde;
        ASSERT_EQ(r.min, g.min) << onde;
        ASSERT_EQ(r.max, g.max) << onde;
        ASSERT_EQ(v.texto, r.texto) << onde;
        ASSERT_EQ(v.vazio, r.vazio) << onde;
        ASSERT_EQ(v.excedeCasas, r.excedeCasas) << onde;
    }
}

// Ponto flutuante: frações decimais k/10^d (o caso comum: 12.34, 1.5),
// doubles quaisquer, empates exatos em alguma casa (k/2^b), os vizinhos das
// potências de dez, negativos, muito grandes e muito pequenos: o campo
// direto igual ao do caminho geral (que passa pelo texto de QString::number).
TEST(FormatacaoCampoUtf8, FlutuanteIgualAoCaminhoGeral)
{
    TSorteio sorteio;
    std::vector<double> valores;
    const int total = 40000 * Multiplicador();
    auto potencia = [](int k) { return std::pow(10.0, k); };
    for (int n = 0; n < total; ++n) {
        double x = 0;
        switch (sorteio.Ate(6)) {
        case 0: {
            const int d = sorteio.Ate(11);
            const uint64_t k = sorteio() % uint64_t(potencia(1 + sorteio.Ate(15)));
            x = double(k) / potencia(d);
            break;
        }
        case 1: {
            uint64_t bits = sorteio();
            // expoentes de 10^-8 a 10^17 na maior parte; às vezes qualquer um
            if (sorteio.Ate(4)) bits = (bits & 0x800FFFFFFFFFFFFFull) | (uint64_t(996 + sorteio.Ate(86)) << 52);
            std::memcpy(&x, &bits, sizeof(x));
            break;
        }
        case 2: {
            const int b = 1 + sorteio.Ate(60);
            const double inteiro = double(sorteio() % uint64_t(potencia(sorteio.Ate(16))));
            x = inteiro + std::ldexp(double((sorteio() % (uint64_t(1) << std::min(b, 50))) | 1), -b);
            break;
        }
        case 3: {
            const int k = sorteio.Ate(26) - 8;
            x = potencia(k);
            for (int passo = sorteio.Ate(4); passo > 0; --passo)
                x = std::nextafter(x, sorteio.Ate(2) ? 0.0 : std::numeric_limits<double>::infinity());
            break;
        }
        case 4: {
            // metade exata de uma casa decimal curta: 0.125, 2.675, 1.005
            const int d = 1 + sorteio.Ate(10);
            x = (double(sorteio() % 100000) * 10 + 5) / potencia(d);
            break;
        }
        default: x = double(int64_t(sorteio() % 2000001) - 1000000) / 100.0; break;
        }
        if (sorteio.Ate(3) == 0) x = -x;
        valores.push_back(x);
    }
    for (double x : {0.0, -0.0, 1e-5, -1e-5, 1e15, -1e15, 999999999999999.9, 99999.999999999, 9.99999999999999,
                     0.1 + 0.2, 1.005, 2.675, 1e-300, 1e300, std::numeric_limits<double>::denorm_min(),
                     std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
        valores.push_back(x);
    TCampoUtf8 r;
    int aceitos = 0;
    int comparados = 0;
    for (double x : valores)
        for (int casas : {0, 2, 3, 4, 10})
            for (bool suprimir : {false, true}) {
                if (sorteio.Ate(3) == 0) continue;
                ++comparados;
                const QChar sep = sorteio.Ate(2) ? QLatin1Char('.') : QLatin1Char(',');
                const int ocorrencias = sorteio.Ate(2);
                if (!FormatarCampoUtf8(TFormaCampo::Decimal, casas, QVariant(x), ocorrencias, 0, 40, sep, suprimir, r))
                    continue;
                ++aceitos;
                const TCampoFormatado g =
                    FormatarCampo(TFormaCampo::Decimal, casas, QVariant(x), ocorrencias, 0, 40, sep, suprimir);
                const std::string onde = QString::number(x, 'g', 17).toStdString() + " casas " + std::to_string(casas)
                    + (suprimir ? " suprimir" : "");
                ASSERT_EQ(r.texto, g.texto.toStdString()) << onde;
                ASSERT_EQ(r.vazio, g.vazio) << onde;
                ASSERT_EQ(r.excedeCasas, g.excedeCasas) << onde;
            }
    EXPECT_GT(aceitos, comparados * 9 / 10);
}
