/*
 * Reads XML by searching text, without a parser. ExtrairGrupo cuts a group out of the level above
 * it and keeps it both in that level's slot and in Grupo; LerCampo and LerAtributo then search
 * only Grupo. Levels therefore have to be extracted from 1 downwards, and fields read before the
 * next extraction replaces Grupo. Absent groups and attributes come back as empty text, while
 * field content that cannot be converted raises EDoxXmlException.
 */
#include "fiscal/engine/pcnLeitor.h"

#include "fiscal/engine/DoxExcecao.h"
#include "fiscal/engine/DoxXmlBase.h"
#include "platform/DocumentosBR.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

using namespace DoxXmlValor;

namespace {

// Posição do fim da marca de fechamento ("</tag>" ou "</tag:"), ou -1.
qsizetype FimDoFechamento(const QString& texto, const QString& tagFim, qsizetype de = 0)
{
    // The exact form is preferred wherever it occurs; the form with a colon is tried only when
    // there is none. The result points just past the mark: "</a>" found at 5 gives 9.
    QString marca = QStringLiteral("</") + tagFim + QLatin1Char('>');
    qsizetype p = texto.indexOf(marca, de);
    if (p < 0) {
        marca = QStringLiteral("</") + tagFim + QLatin1Char(':');
        p = texto.indexOf(marca, de);
    }
    return p < 0 ? -1 : p + marca.size();
}

int CasasDoTipo(TTipoCampoPcn tipo)
{
    // -1 tells LerCampo that the type is not a decimal and cannot be read there.
    switch (tipo) {
    case TTipoCampoPcn::tpDecimal1: return 1;
    case TTipoCampoPcn::tpDecimal2: return 2;
    case TTipoCampoPcn::tpDecimal3: return 3;
    case TTipoCampoPcn::tpDecimal4: return 4;
    case TTipoCampoPcn::tpDecimal5: return 5;
    case TTipoCampoPcn::tpDecimal6: return 6;
    case TTipoCampoPcn::tpDecimal7: return 7;
    case TTipoCampoPcn::tpDecimal8: return 8;
    case TTipoCampoPcn::tpDecimal10: return 10;
    default: return -1;
    }
}

// Data a partir das posições (base 0) de ano, mês e dia.
QDate DataPorPosicoes(const QString& t, int pa, int pm, int pd, bool& ok)
{
    // Empty text is an absent date, not an error: the result is a null date with ok true.
    // Separators are not checked, only the digits at the given positions.
    ok = true;
    if (t.isEmpty()) return QDate();
    const QString a = t.mid(pa, 4), m = t.mid(pm, 2), d = t.mid(pd, 2);
    if (a.size() != 4 || m.size() != 2 || d.size() != 2 || !TemSoDigitos(a + m + d)) {
        ok = false;
        return QDate();
    }
    // QDate has no year 0, so "0000-00-00" must be caught here to count as an absent date instead
    // of invalid content.
    if (a.toInt() == 0) return QDate();
    const QDate data(a.toInt(), m.toInt(), d.toInt());
    ok = data.isValid();
    return data;
}

} // namespace

bool TLeitor::CarregarArquivo(const QString& nomeArquivo)
{
    QFile f(nomeArquivo);
    // On failure Arquivo keeps its earlier content.
    if (!f.open(QIODevice::ReadOnly)) return false;
    Arquivo = QString::fromUtf8(f.readAll());
    return true;
}

QString TLeitor::Nivel(int nivel) const
{
    if (nivel < 0 || nivel > 10) return QString();
    // Level 0 comes straight from Arquivo because its slot is refreshed only by ExtrairGrupo.
    return nivel == 0 ? Arquivo : m_niveis[size_t(nivel)];
}

QString TLeitor::ExtrairGrupo(int nivel, const QString& tag, int ocorrencia, const QString& tagFim)
{
    // Copied on each call so that a change to Arquivo reaches the next level 1 extraction.
    m_niveis[0] = Arquivo;
    // Cleared before any test, so after a failed extraction LerCampo cannot read fields of the
    // previous group.
    Grupo.clear();
    if (nivel < 1 || nivel > 10 || tag.isEmpty()) return QString();
    // The group may end at the closing of a different tag.
    const QString fim = tagFim.isEmpty() ? tag : tagFim;
    QString fonte = m_niveis[size_t(nivel - 1)];

    // pula as ocorrências anteriores
    for (int i = 1; i < ocorrencia; ++i) {
        // Each pass drops the text up to and including one closing; the 3 covers "</" and ">".
        // Occurrence 3 skips two closings, while 1 or less skips none.
        const qsizetype p = fonte.indexOf(QStringLiteral("</") + fim + QLatin1Char('>'));
        if (p < 0) return QString();
        fonte = fonte.mid(p + fim.size() + 3);
    }

    // corta logo depois do primeiro fechamento
    const qsizetype corte = FimDoFechamento(fonte, fim);
    if (corte < 0) return QString();
    // With the later text gone, the search for the opening cannot run on into a following group.
    fonte.truncate(corte);

    // The character after the name is part of the search, so "<a" does not match "<ab>". It may be
    // ">", a space before attributes or a colon.
    qsizetype inicio = fonte.indexOf(QLatin1Char('<') + tag + QLatin1Char('>'));
    if (inicio < 0) inicio = fonte.indexOf(QLatin1Char('<') + tag + QLatin1Char(' '));
    if (inicio < 0) inicio = fonte.indexOf(QLatin1Char('<') + tag + QLatin1Char(':'));
    if (inicio < 0) return QString();

    // Searched again from the opening, because the first closing may stand before it; in that case
    // the result is empty.
    const qsizetype final = FimDoFechamento(fonte, fim, inicio);
    if (final < 0) return QString();
    QString grupo = fonte.mid(inicio, final - inicio);
    while (!grupo.isEmpty() && grupo.back().isSpace()) grupo.chop(1);

    // This slot is the source for an extraction at the next level.
    m_niveis[size_t(nivel)] = grupo;
    Grupo = grupo;
    return grupo;
}

QVariant TLeitor::LerCampo(TTipoCampoPcn tipo, const QString& tag, const QString& tagLimite) const
{
    // 1. texto entre a abertura e o fechamento (maiúsculas indiferentes)
    QString texto;
    {
        // Takes the first match in Grupo. For "<b>x</b>" the opening is at 0, the value starts at
        // 0 + 1 + 2 = 3 and the closing is at 4.
        const qsizetype inicioExato = Grupo.indexOf(QLatin1Char('<') + tag + QLatin1Char('>'), 0, Qt::CaseInsensitive);
        const qsizetype fim = Grupo.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), 0, Qt::CaseInsensitive);
        qsizetype inicioTag = inicioExato;
        qsizetype inicioValor = inicioExato >= 0 ? inicioExato + tag.size() + 2 : -1;
        if (inicioExato < 0 && fim >= 0) {
            // abertura com atributos: o valor começa depois do último ">" antes do fechamento
            inicioTag = Grupo.indexOf(QLatin1Char('<') + tag + QLatin1Char(' '), 0, Qt::CaseInsensitive);
            if (inicioTag >= 0 && inicioTag < fim) {
                // Searching backwards from the closing passes over any ">" inside an attribute. In
                // "<b c=\"1\">x</b>" it finds index 8, so the value starts at 9.
                const qsizetype maior = Grupo.lastIndexOf(QLatin1Char('>'), fim - 1);
                inicioValor = maior >= inicioTag ? maior + 1 : -1;
            } else {
                inicioTag = -1;
            }
        }
        // A missing closing leaves fim at -1, which is below any start, so "<b/>" also reads as
        // empty.
        bool vazio = inicioTag < 0 || inicioValor < 0 || fim < inicioValor;
        if (!vazio && !tagLimite.isEmpty()) {
            // A field that opens after the limit tag belongs to a later part of the group and
            // counts as absent.
            const qsizetype lim = Grupo.indexOf(QLatin1Char('<') + tagLimite + QLatin1Char('>'), 0, Qt::CaseInsensitive);
            if (lim >= 0 && lim < inicioTag) vazio = true;
        }
        if (!vazio) texto = Grupo.mid(inicioValor, fim - inicioValor).trimmed();
    }

    bool ok = true;
    QVariant r;
    switch (tipo) {
    case TTipoCampoPcn::tpTexto:
        // Entities are decoded after the trim, so a space written as an entity survives.
        r = DecodificarEntidadesXml(texto);
        break;
    case TTipoCampoPcn::tpDigitos:
        // Kept as text, which preserves leading zeros; nothing is filtered here.
        r = texto;
        break;
    case TTipoCampoPcn::tpInteiro:
    case TTipoCampoPcn::tpInteiro64: {
        // No digits means 0 without an error. Overflow clears ok: 3000000000 fails as tpInteiro
        // but fits tpInteiro64.
        const QString digitos = SomenteDigitos(texto);
        if (tipo == TTipoCampoPcn::tpInteiro) {
            const int v = digitos.isEmpty() ? 0 : digitos.toInt(&ok);
            r = v;
        } else {
            const qint64 v = digitos.isEmpty() ? 0 : digitos.toLongLong(&ok);
            r = v;
        }
        break;
    }
    case TTipoCampoPcn::tpData:
        r = DataPorPosicoes(texto, 0, 5, 8, ok);
        break;
    case TTipoCampoPcn::tpDataCompacta:
        r = DataPorPosicoes(texto, 0, 4, 6, ok);
        break;
    case TTipoCampoPcn::tpDataBR:
        r = DataPorPosicoes(texto, 6, 3, 0, ok);
        break;
    case TTipoCampoPcn::tpDataCompactaBR:
        // "30122024" gives year 2024 from position 4, month 12 from 2 and day 30 from 0.
        r = DataPorPosicoes(texto, 4, 2, 0, ok);
        break;
    case TTipoCampoPcn::tpDataHora: {
        if (texto.isEmpty()) {
            r = QDateTime();
            break;
        }
        QDate data;
        QString resto;
        // A slash selects day, month, year, as in "10/05/2024 08:30:00"; otherwise the year comes
        // first. Both dates take 10 characters, so the time starts at the same place.
        if (texto.contains(QLatin1Char('/'))) {
            data = DataPorPosicoes(texto, 6, 3, 0, ok);
            resto = texto.mid(10);
        } else {
            data = DataPorPosicoes(texto, 0, 5, 8, ok);
            resto = texto.mid(10);
        }
        if (resto.startsWith(QLatin1Char(' ')) || resto.startsWith(QLatin1Char('T'))) resto.remove(0, 1);
        QTime hora(0, 0);
        // Eight characters hold "08:30:00", so an offset such as "-03:00" is dropped and not
        // applied. A date on its own keeps midnight.
        if (ok && !resto.isEmpty()) hora = LerHora(resto.left(8), 0, 3, 6, ok);
        r = ok && data.isValid() ? QDateTime(data, hora) : QDateTime();
        break;
    }
    case TTipoCampoPcn::tpDataHoraCompacta: {
        const QDate data = DataPorPosicoes(texto, 0, 4, 6, ok);
        QTime hora(0, 0);
        // In "20240510083000" the time is "083000"; eight characters or fewer mean midnight.
        if (ok && texto.size() > 8) hora = LerHora(texto.mid(8), 0, 2, 4, ok);
        r = ok && data.isValid() ? QDateTime(data, hora) : QDateTime();
        break;
    }
    case TTipoCampoPcn::tpHora:
        r = LerHora(texto, 0, 3, 6, ok);
        break;
    case TTipoCampoPcn::tpHoraCompacta:
        r = LerHora(texto, 0, 2, 4, ok);
        break;
    default: {
        const int casas = CasasDoTipo(tipo);
        // Such a type raises the exception whatever the content, even when the tag is absent.
        if (casas < 0) {
            ok = false; // tipo que não se lê
            break;
        }
        bool lido = true;
        const double v = LerDecimal(texto, casas, FloatIsIntString, lido);
        // An unreadable decimal is an error only when FloatIsIntString is set; otherwise it
        // becomes 0.0.
        if (!lido && FloatIsIntString) ok = false;
        r = lido ? v : 0.0;
        break;
    }
    }
    // One exit for the failures: each case only clears ok, and the exception carries the tag and
    // the text found.
    if (!ok)
        throw EDoxXmlException(QStringLiteral("Tag <") + tag + QStringLiteral("> com conteúdo inválido. ") + texto);
    return r;
}

QString TLeitor::LerAtributo(const QString& atributo, const QString& tag) const
{
    if (atributo.isEmpty()) return QString();
    qsizetype de = 0;
    if (!tag.isEmpty()) {
        // If the tag is not found, the search starts at the beginning of Grupo.
        const qsizetype p = Grupo.indexOf(QLatin1Char('<') + tag);
        if (p >= 0) de = p;
    }
    qsizetype p = -1;
    qsizetype tamanho = 0;
    // A name passed with "=" is searched as given. Otherwise "name=" is tried first and then "name
    // ", which covers a space before the equals sign.
    if (atributo.endsWith(QLatin1Char('='))) {
        p = Grupo.indexOf(atributo, de);
        tamanho = atributo.size();
    } else {
        p = Grupo.indexOf(atributo + QLatin1Char('='), de);
        tamanho = atributo.size() + 1;
        if (p < 0) {
            p = Grupo.indexOf(atributo + QLatin1Char(' '), de);
            tamanho = atributo.size() + 1;
        }
    }
    if (p < 0) return QString();
    const qsizetype aspas = Grupo.indexOf(QLatin1Char('"'), p + tamanho);
    const qsizetype apostrofo = Grupo.indexOf(QLatin1Char('\''), p + tamanho);
    qsizetype abre = aspas;
    // Whichever quote comes first opens the value, and only the same kind closes it, so the other
    // kind may appear inside.
    if (abre < 0 || (apostrofo >= 0 && apostrofo < abre)) abre = apostrofo;
    if (abre < 0) return QString();
    const qsizetype fecha = Grupo.indexOf(Grupo.at(abre), abre + 1);
    if (fecha < 0) return QString();
    return DecodificarEntidadesXml(Grupo.mid(abre + 1, fecha - abre - 1));
}
