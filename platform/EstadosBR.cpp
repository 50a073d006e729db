/*
 * Resolves state abbreviations, IBGE codes, names and time zones by scanning one constant table of
 * 27 rows. The time functions turn an abbreviation into a QTimeZone through FusoOuPadrao, which
 * falls back to Brasília, and the offset and date functions use a fixed UTC-3 when the system has
 * no usable zone data. The table never changes, and the two lists derived from it are built once.
 */
#include "platform/EstadosBR.h"

#include <array>

namespace {

// The strings are literals, so a pointer to a row stays usable. The name holds accents in UTF-8
// and must be read with fromUtf8; the other texts are plain ASCII.
struct Estado {
    const char* sigla;
    int codigo;
    const char* nome;
    const char* zona;
};

// Ordem da lista de códigos usada pelo motor fiscal.
const std::array<Estado, 27> kEstados{{
    {"AC", 12, "Acre", "America/Rio_Branco"},
    {"AL", 27, "Alagoas", "America/Maceio"},
    {"AP", 16, "Amapá", "America/Belem"},
    {"AM", 13, "Amazonas", "America/Manaus"},
    {"BA", 29, "Bahia", "America/Bahia"},
    {"CE", 23, "Ceará", "America/Fortaleza"},
    {"DF", 53, "Distrito Federal", "America/Sao_Paulo"},
    {"ES", 32, "Espírito Santo", "America/Sao_Paulo"},
    {"GO", 52, "Goiás", "America/Sao_Paulo"},
    {"MA", 21, "Maranhão", "America/Fortaleza"},
    {"MT", 51, "Mato Grosso", "America/Cuiaba"},
    {"MS", 50, "Mato Grosso do Sul", "America/Campo_Grande"},
    {"MG", 31, "Minas Gerais", "America/Sao_Paulo"},
    {"PA", 15, "Pará", "America/Belem"},
    {"PB", 25, "Paraíba", "America/Fortaleza"},
    {"PR", 41, "Paraná", "America/Sao_Paulo"},
    {"PE", 26, "Pernambuco", "America/Recife"},
    {"PI", 22, "Piauí", "America/Fortaleza"},
    {"RJ", 33, "Rio de Janeiro", "America/Sao_Paulo"},
    {"RN", 24, "Rio Grande do Norte", "America/Fortaleza"},
    {"RS", 43, "Rio Grande do Sul", "America/Sao_Paulo"},
    {"RO", 11, "Rondônia", "America/Porto_Velho"},
    {"RR", 14, "Roraima", "America/Boa_Vista"},
    {"SC", 42, "Santa Catarina", "America/Sao_Paulo"},
    {"SP", 35, "São Paulo", "America/Sao_Paulo"},
    {"SE", 28, "Sergipe", "America/Maceio"},
    {"TO", 17, "Tocantins", "America/Araguaina"},
}};

// Trims and uppercases before comparing, so " sp " finds SP. The pointer leads into the constant
// table and is not to be freed; nullptr means unknown.
const Estado* AchaSigla(const QString& uf)
{
    const QString s = uf.trimmed().toUpper();
    for (const auto& e : kEstados)
        if (s == QLatin1String(e.sigla))
            return &e;
    return nullptr;
}

// Brasília, para quando a sigla não é conhecida.
constexpr const char* kZonaPadrao = "America/Sao_Paulo";

} // namespace

const QStringList& SiglasUF()
{
    static const QStringList lista = [] {
        QStringList l;
        for (const auto& e : kEstados)
            l << QString::fromLatin1(e.sigla);
        return l;
    }();
    return lista;
}

const QList<int>& CodigosIBGEUF()
{
    // Walks the table in the same order as SiglasUF, which keeps the indexes paired: position 0 is
    // 12 here and AC there.
    static const QList<int> lista = [] {
        QList<int> l;
        for (const auto& e : kEstados)
            l << e.codigo;
        return l;
    }();
    return lista;
}

int UFParaCodigoIBGE(const QString& uf)
{
    const Estado* e = AchaSigla(uf);
    return e ? e->codigo : 0;
}

QString CodigoIBGEParaUF(int codigo)
{
    // These two codes have no row in the table, so they are settled before the search. The way
    // back differs: DF gives 53.
    if (codigo == 90 || codigo == 91)
        return QStringLiteral("DF");
    for (const auto& e : kEstados)
        if (e.codigo == codigo)
            return QString::fromLatin1(e.sigla);
    return QString();
}

bool SiglaUFValida(const QString& uf)
{
    // Compares the text as received instead of using AchaSigla, so "sp" fails here although
    // UFParaCodigoIBGE turns it into 35.
    for (const auto& e : kEstados)
        if (uf == QLatin1String(e.sigla))
            return true;
    return false;
}

QString NomeUF(const QString& uf)
{
    const Estado* e = AchaSigla(uf);
    return e ? QString::fromUtf8(e->nome) : QString();
}

QString UFPorNome(const QString& nome)
{
    const QString n = nome.trimmed();
    // Case is ignored but accents are not: "SÃO PAULO" gives SP, "Sao Paulo" gives an empty
    // string.
    for (const auto& e : kEstados)
        if (QString::compare(n, QString::fromUtf8(e.nome), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(e.sigla);
    return QString();
}

QString ZonaIANAdaUF(const QString& uf)
{
    const Estado* e = AchaSigla(uf);
    return e ? QString::fromLatin1(e->zona) : QString();
}

QTimeZone FusoDaUF(const QString& uf)
{
    const Estado* e = AchaSigla(uf);
    if (!e)
        return QTimeZone();
    return QTimeZone(QByteArray(e->zona));
}

namespace {
QTimeZone FusoOuPadrao(const QString& uf)
{
    // The zone is invalid for an unknown abbreviation and also when the system can't resolve it.
    // The fallback may fail too, so callers check isValid again.
    QTimeZone fuso = FusoDaUF(uf);
    if (!fuso.isValid())
        fuso = QTimeZone(QByteArray(kZonaPadrao));
    return fuso;
}
} // namespace

int DeslocamentoUTCdaUFSegundos(const QString& uf, const QDateTime& instante)
{
    const QTimeZone fuso = FusoOuPadrao(uf);
    if (!fuso.isValid())
        return -3 * 3600;   // sem tzdata: horário de Brasília
    return fuso.offsetFromUtc(instante.isValid() ? instante : QDateTime::currentDateTimeUtc());
}

QString FormatarDeslocamentoUTC(int segundos)
{
    const QChar sinal = segundos < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // The sign is taken first so that the division works on a positive number: -12600 becomes 210
    // minutes, then 3 and 30, giving "-03:30".
    const int total = qAbs(segundos) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(sinal)
        .arg(total / 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString DeslocamentoUTCdaUF(const QString& uf, const QDateTime& instante)
{
    return FormatarDeslocamentoUTC(DeslocamentoUTCdaUFSegundos(uf, instante));
}

QString DeslocamentoUTCdaUFNaHoraLocal(const QString& uf, const QDateTime& horaLocal)
{
    const QTimeZone fuso = FusoOuPadrao(uf);
    if (!fuso.isValid())
        return FormatarDeslocamentoUTC(-3 * 3600);
    // Attaches the state's zone to the written date and time without converting them: 10:00 marked
    // as UTC is read as 10:00 in the state. A conversion would shift the clock and could pick the
    // wrong side of a daylight saving change.
    const QDateTime noEstado(horaLocal.date(), horaLocal.time(), fuso);
    return FormatarDeslocamentoUTC(fuso.offsetFromUtc(noEstado));
}

bool HorarioDeVeraoNaUF(const QString& uf, const QDateTime& instante)
{
    const QTimeZone fuso = FusoOuPadrao(uf);
    return fuso.isValid() && fuso.isDaylightTime(instante);
}

QDateTime DataHoraNaUF(const QString& uf, const QDateTime& instante)
{
    const QTimeZone fuso = FusoOuPadrao(uf);
    if (!fuso.isValid())
        return instante.toOffsetFromUtc(-3 * 3600);
    // The instant stays the same; only the clock and zone that express it change.
    return instante.toTimeZone(fuso);
}

QDateTime AgoraNaUF(const QString& uf)
{
    return DataHoraNaUF(uf, QDateTime::currentDateTimeUtc());
}
