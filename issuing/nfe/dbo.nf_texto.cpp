/*
 * Cleans the text, e-mail, digit and document values of the NF records by chaining the shared
 * Tools cleaners with a cut at the column size.
 */
#include "issuing/nfe/dbo.nf_texto.h"

#include "data/QuorCore.h"

namespace NFTexto {

QString Texto(const QString& valor, int tamanho)
{
    return Tools->LimpaTexto(valor, true, tamanho);
}

QString Email(const QString& valor)
{
    QString r = Tools->LimpaTexto(valor, false, 60);
    for (QChar& c : r) {
        // Adding 32 turns 'A' (65) into 'a' (97); accented letters are outside the range and stay
        // as they are.
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    }
    return r;
}

QString Digitos(const QString& valor, int tamanho)
{
    return Tools->SoNumeros(valor, true).left(tamanho);
}

QString IEOuIsento(const QString& valor, int tamanho)
{
    const QString t = valor.trimmed().toUpper();
    return t == QLatin1String("ISENTO") ? t : Digitos(t, tamanho);
}

QString Doc(const QString& valor, int tamanho)
{
    return Tools->LimpaDoc(valor).left(tamanho);
}

} // namespace NFTexto
