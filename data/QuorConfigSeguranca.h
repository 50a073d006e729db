#pragma once
// Segurança desta máquina (".\Config.ini"): as tabelas da codificação das
// senhas guardadas e a senha do suporte.
#include <QString>

#include <array>
#include <optional>

// Tabelas da codificação reversível das senhas guardadas (Codifica e
// Decodifica do objeto de ferramentas): um multiplicador e uma soma para cada
// posição (1 a 32) do caractere. Cada byte codificado cabe em três dígitos
// hexadecimais (255 * multiplicador + soma < 4096). As tabelas padrão são as
// de sempre; a configuração "Chave Codificacao" pode trocá-las.
struct TChaveCodificacao {
    static constexpr int Posicoes = 32;
    std::array<int, Posicoes> Multiplicador{};
    std::array<int, Posicoes> Soma{};

    static TChaveCodificacao Padrao();
    // Texto "m1,...,m32,s1,...,s32" (64 inteiros decimais). Vazio, com outra
    // contagem ou com algum par fora da regra acima dá nullopt.
    static std::optional<TChaveCodificacao> DeTexto(const QString& texto);
    QString ParaTexto() const;
    bool operator==(const TChaveCodificacao&) const = default;
};

class IConfigSeguranca {
public:
    virtual ~IConfigSeguranca() = default;

    // Tabelas de Codifica/Decodifica ("Chave Codificacao"; sem a chave, ou
    // com um valor inválido, as tabelas padrão).
    virtual TChaveCodificacao GetChaveCodificacao() = 0;
    // Senha do suporte cifrada com Codifica ("Senha Suporte"); vazia quando
    // a máquina usa a senha padrão do programa.
    virtual QString GetSenhaSuporte() = 0;
    // Grava a senha do suporte desta máquina (já cifrada com Codifica).
    virtual void SetSenhaSuporte(const QString& valor) = 0;
};
