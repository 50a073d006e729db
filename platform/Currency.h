#pragma once
// Valor monetário e quantidades: ponto fixo com 4 casas (décimos de milésimo)
// num inteiro de 64 bits, como o NUMERIC(15,4) do banco.
//
// Regras de arredondamento:
//  - conversão de double e os resultados de * e / ficam com 4 casas, com a
//    metade indo para o vizinho par (como o tipo monetário do Pascal, que usa
//    o arredondamento padrão do processador);
//  - soma e subtração são exatas;
//  - arredondamentos de negócio (metade para longe do zero) ficam nas rotinas
//    do objeto de ferramentas (Arredonda, Multiplica) e em ArredondaCasas.
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

class Currency {
public:
    static constexpr int64_t Escala = 10000;

    constexpr Currency() = default;
    // Inteiro: Currency(5) vale 5,0000.
    constexpr Currency(int inteiro) : m_bruto(int64_t(inteiro) * Escala) {}
    constexpr Currency(long long inteiro) : m_bruto(int64_t(inteiro) * Escala) {}

    // Valor já em décimos de milésimo (12345 = 1,2345).
    static constexpr Currency DeBruto(int64_t bruto) { Currency c; c.m_bruto = bruto; return c; }
    // Do double, com 4 casas (metade para o par).
    static Currency DeDouble(double valor);
    // Texto com "." ou o separador dado como separador decimal, sem milhar;
    // vazio ou inválido dá nullopt.
    static std::optional<Currency> DeTexto(const QString& texto, QChar separadorDecimal = QLatin1Char('.'));

    constexpr int64_t Bruto() const { return m_bruto; }
    double ParaDouble() const { return double(m_bruto) / double(Escala); }
    // Parte inteira truncada em direção ao zero.
    constexpr int64_t ParteInteira() const { return m_bruto / Escala; }

    // Texto com "." decimal, sem zeros à direita desnecessários ("1234.5", "-0.0001", "0").
    QString ParaTexto() const;
    // Texto com número fixo de casas (0 a 4) e o separador pedido, sem milhar;
    // metade para longe do zero quando corta casas.
    QString ParaTextoFixo(int casas, QChar separadorDecimal = QLatin1Char('.')) const;

    // Texto brasileiro com `casas` decimais (0 a 4; metade para longe do zero),
    // vírgula decimal e, com milhar, pontos de milhar: 1234.5 → "1.234,50".
    QString ParaTextoBR(int casas = 2, bool milhar = true) const;

    // Arredonda para 0..4 casas, metade para longe do zero.
    Currency ArredondaCasas(int casas) const;
    // Arredonda para 0..4 casas com a metade indo para o par (valores
    // digitados e divisão em parcelas).
    Currency ArredondaPar(int casas = 2) const;

    constexpr Currency operator-() const { return DeBruto(-m_bruto); }
    constexpr Currency operator+(Currency o) const { return DeBruto(m_bruto + o.m_bruto); }
    constexpr Currency operator-(Currency o) const { return DeBruto(m_bruto - o.m_bruto); }
    Currency operator*(Currency o) const;
    // Divisão por zero lança std::domain_error.
    Currency operator/(Currency o) const;
    Currency& operator+=(Currency o) { m_bruto += o.m_bruto; return *this; }
    Currency& operator-=(Currency o) { m_bruto -= o.m_bruto; return *this; }
    Currency& operator*=(Currency o) { return *this = *this * o; }
    Currency& operator/=(Currency o) { return *this = *this / o; }

    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool operator==(const Currency&) const = default;

    constexpr bool EhZero() const { return m_bruto == 0; }

private:
    int64_t m_bruto = 0;
};
