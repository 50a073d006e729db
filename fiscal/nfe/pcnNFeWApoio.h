#pragma once
// Atalhos comuns aos arquivos do escritor da NF-e (uso interno dos .cpp).
#include "fiscal/nfe/pcnNFeW.h"
#include "platform/DocumentosBR.h"

#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace nfe_escrita {

using T = TTipoCampoXml;
using No = std::unique_ptr<TDoxXmlNode>;

// Literal como QString criada uma vez, no primeiro uso da expressão: os
// grupos de cada item passam a AddNode os mesmos identificadores, nomes e
// descrições, e um QStringLiteral seria um temporário (e um destrutor) por
// campo.
#define TEXTO_FIXO(literal) \
    ([]() -> const QString& { \
        static const QString texto = QStringLiteral(literal); \
        return texto; \
    }())

// Valor decimal como o gerador espera (AddNode o aceita sem QVariant).
inline const Currency& V(const Currency& c)
{
    return c;
}

// Identificador ou nome fixo (um literal) como QString, convertido uma vez
// por thread: os grupos pedem os mesmos a cada item. O texto guardado é
// conferido a cada uso, então um endereço reaproveitado com outro texto só
// refaz a conversão. Na frente do mapa, uma tabela pequena indexada pelo
// endereço evita a busca no mapa; as referências devolvidas são sempre as do
// mapa, que não mudam de lugar.
struct TFixo {
    std::string copia;
    QString texto;
};
struct TAtalhoFixo {
    const char* endereco = nullptr;
    const TFixo* fixo = nullptr;
};
inline constexpr size_t kAtalhosFixo = 256;
inline thread_local TAtalhoFixo atalhosFixo[kAtalhosFixo];

// Fora da tabela (primeiro uso, posição tomada por outro endereço, texto
// trocado): o mapa, e a posição passa a apontar para ele.
[[gnu::noinline]] inline const QString& FixoPeloMapa(const char* texto, TAtalhoFixo& atalho)
{
    thread_local std::unordered_map<const char*, TFixo> fixos;
    TFixo& f = fixos[texto];
    if (f.texto.isNull() || f.copia != texto) {
        f.copia = texto;
        f.texto = QLatin1String(texto);
    }
    atalho.endereco = texto;
    atalho.fixo = &f;
    return f.texto;
}

inline const QString& Fixo(const char* texto)
{
    const auto e = reinterpret_cast<uintptr_t>(texto);
    TAtalhoFixo& a = atalhosFixo[(e ^ (e >> 8)) % kAtalhosFixo];
    if (a.endereco == texto) {
        // o mesmo texto da conversão? (a cópia termina em nulo)
        const char* c = a.fixo->copia.c_str();
        const char* t = texto;
        while (*c && *c == *t) {
            ++c;
            ++t;
        }
        if (*c == *t) return a.fixo->texto;
    }
    return FixoPeloMapa(texto, a);
}

// Vazio ou só com brancos (o mesmo que trimmed().isEmpty(), sem cópia).
inline bool EmBranco(const QString& texto)
{
    for (QChar c : texto)
        if (!c.isSpace()) return false;
    return true;
}

inline bool Positivo(const Currency& c)
{
    return c > Currency();
}

} // namespace nfe_escrita
