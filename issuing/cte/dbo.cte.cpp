/*
 * Implements the CT-e record and its IBS/CBS/IS group as plain in-memory objects behind the
 * header's interfaces. The header's field lists are expanded with one macro that writes getter,
 * setter and storage, and each setter passes its value through the named rule function before
 * storing it. Callers get the objects from the two factories at the end.
 */
#include "issuing/cte/dbo.cte.h"

#include "data/QuorCore.h"

namespace {

// Regras de texto dos setters (ver o cabeçalho).
QString T(const QString& valor, int tamanho)
{
    return Tools->LimpaTexto(valor, true, tamanho);
}

QString E(const QString& valor, int tamanho)
{
    return Tools->LimpaTexto(valor, false, tamanho).toLower();
}

QString D(const QString& valor, int tamanho)
{
    return Tools->LimpaDoc(valor).left(tamanho);
}

QString N(const QString& valor, int tamanho)
{
    return Tools->SoNumeros(valor, true).left(tamanho);
}

// Trimming and upper-casing serve the comparison only: " isento " gives "ISENTO", while any other
// value goes to N as it came.
QString I(const QString& valor, int tamanho)
{
    const QString t = valor.trimmed().toUpper();
    return t == QLatin1String("ISENTO") ? t : N(valor, tamanho);
}

QString P(const QString& valor, int tamanho)
{
    return Tools->LimpaPlaca(valor).left(tamanho);
}

// Takes the unused size so that the macro can call every rule with the same two arguments.
template <typename V>
V Igual(const V& valor, int)
{
    return valor;
}

// The braces value-initialize the field, so numbers start at 0 rather than at garbage.
#define BALVEX_CT_MEMBRO(tipo, nome, regra, tamanho)                                                                  \
public:                                                                                                               \
    tipo Get##nome() const override { return F##nome; }                                                               \
    void Set##nome(CTTexto::Argumento<tipo> valor) override { F##nome = regra(valor, tamanho); }                      \
                                                                                                                      \
private:                                                                                                              \
    tipo F##nome{};

class TCTIBSCBS final : public ICTIBSCBS {
    BALVEX_CTIBSCBS_CAMPOS(BALVEX_CT_MEMBRO)
};

class TCT final : public ICT {
public:
    // The defaults go straight into the fields, without the setters.
    TCT() : FIBSCBS(NovoCTIBSCBS())
    {
        FMODELO = 57;
        FSERIE = 1;
        FMODAL = 1;
        FTPIMP = 1;
        FTPEMIS = 1;
    }
    std::shared_ptr<ICTIBSCBS> GetIBSCBS() const override { return FIBSCBS; }
    void SetIBSCBS(std::shared_ptr<ICTIBSCBS> valor) override { FIBSCBS = std::move(valor); }

private:
    std::shared_ptr<ICTIBSCBS> FIBSCBS;

    BALVEX_CT_CAMPOS(BALVEX_CT_MEMBRO)
};

#undef BALVEX_CT_MEMBRO

} // namespace

std::shared_ptr<ICT> NovoCT()
{
    return std::make_shared<TCT>();
}

std::shared_ptr<ICTIBSCBS> NovoCTIBSCBS()
{
    return std::make_shared<TCTIBSCBS>();
}
