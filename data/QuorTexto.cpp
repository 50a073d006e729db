// Objeto de ferramentas: rotinas de texto, número e data, filtros de tecla e
// área de transferência; combos, campos e estilo das telas vão às ferramentas
// de tela (QuorTextoTela.cpp).
//
// Os formatos brasileiros são fixos, qualquer que seja o locale da máquina:
// "," decimal, "." milhar, dd/mm/yyyy, hh:nn:ss. Nada aqui lê QLocale do sistema.
#include "data/QuorTools.h"
#include "data/QuorProgresso.h"
#include "data/QuorTypes.h"
#include "platform/DocumentosBR.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Separadores fixos do programa.
constexpr char16_t SepDecimal = u',';
// Only the output side uses the thousands dot: leNumeroBrasileiro accepts none, so a text such as
// "1.234,50" produced here is not read back by it.
constexpr char16_t SepMilhar = u'.';

const QString MsgArredonda = QStringLiteral("Não é permitido precisão para arredondamento maior que 10!");
// O texto de FormataValor tem a grafia própria dele.
const QString MsgArrendoamento = QStringLiteral("Não é permitido precisão para arrendoamento maior que 10!");
// Thrown by both rounding paths for NaN, infinity or a scaled value beyond int64. Arredonda lets
// it reach the caller, while FormataValor catches it and shows zero.
const QString MsgValorForaDoLimite = QStringLiteral("Valor fora do limite para arredondamento!");

// Integer power, so that scale factors are exact. The callers here pass 0 to 10; int64 holds
// results up to n = 18. An n of zero or less gives 1.
constexpr int64_t potencia10(int n)
{
    int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Apara as pontas como o Trim clássico: tira tudo que for <= ' ' (branco e
// caracteres de controle), e só isso.
QString aparaControle(const QString& s)
{
    qsizetype ini = 0;
    qsizetype fim = s.size();
    while (ini < fim && s.at(ini).unicode() <= 32) ++ini;
    while (fim > ini && s.at(fim - 1).unicode() <= 32) --fim;
    // Nothing to trim: returning the same QString shares its data instead of building a copy. A
    // text made only of blanks ends with ini == fim and yields an empty string below.
    if (ini == 0 && fim == s.size()) return s;
    return s.mid(ini, fim - ini);
}

// Trims the right end only. LimpaTexto needs it after cutting to the maximum size, when the start
// is already trimmed but the cut may have left a blank at the end.
QString aparaDireitaControle(const QString& s)
{
    qsizetype fim = s.size();
    while (fim > 0 && s.at(fim - 1).unicode() <= 32) --fim;
    return fim == s.size() ? s : s.left(fim);
}

// Agrupa os dígitos da parte inteira de três em três com o separador de milhar.
void agrupaMilhar(QString& inteiro)
{
    // Goes from right to left so an insertion never shifts the positions still to be visited:
    // "1234567" becomes "1234.567" at i = 4 and "1.234.567" at i = 1. Stopping at i > 0 keeps
    // "123" from getting a leading dot.
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3) inteiro.insert(i, QChar(SepMilhar));
}

// Monta o texto final: sinal, parte inteira (com milhar quando pedido) e as casas.
QString montaNumero(bool negativo, QString inteiro, const QString& fracao, bool milhar)
{
    // inteiro came by value, so the grouping does not touch the caller's string. It must hold
    // digits only, since a sign would be counted as a digit; that is why the sign is a separate
    // parameter.
    if (milhar) agrupaMilhar(inteiro);
    QString r;
    r.reserve(inteiro.size() + fracao.size() + 2);
    if (negativo) r += QLatin1Char('-');
    r += inteiro;
    // No decimal places means no comma either: the integer formats pass an empty fraction.
    if (!fracao.isEmpty()) {
        r += QChar(SepDecimal);
        r += fracao;
    }
    return r;
}

// Caminho exato do arredondamento (0 a 4 casas): devolve o valor arredondado em
// décimos de milésimo. u é o valor em ponto fixo (metade para o par), depois o
// corte nas casas pedidas com a metade para longe do zero.
int64_t arredondaBruto(double valor, int decimais)
{
    if (!std::isfinite(valor)) throw EQuor(MsgValorForaDoLimite);
    // Going through four decimal places first removes binary residue. 1.005 is stored slightly
    // below its value, yet becomes 10050 here; with 2 places the step is 100, the remainder 50
    // rounds up, and the result is 10100, that is 1.01.
    const double escalado = std::nearbyint(valor * 10000.0);
    // 2^63 não cabe em int64; o limite é estrito.
    if (!(std::fabs(escalado) < 9223372036854775808.0)) throw EQuor(MsgValorForaDoLimite);
    const int64_t u = int64_t(escalado);
    // Size of one unit of the last requested place, in ten-thousandths: 10000 for 0 places, 100
    // for 2, 1 for 4. The exponent must not be negative, hence the limit of 4 places on this path.
    const int64_t passo = potencia10(4 - decimais);
    // The magnitude is taken in unsigned arithmetic, where negation cannot overflow. Rounding the
    // magnitude and restoring the sign at the end makes halves move away from zero on both sides.
    const uint64_t absU = u < 0 ? uint64_t(0) - uint64_t(u) : uint64_t(u);
    uint64_t q = absU / uint64_t(passo);
    const uint64_t r = absU % uint64_t(passo);
    // Compares twice the remainder with the step so no fraction is lost. With a step of 1 the
    // remainder is 0 and the value stays as it is.
    if (2 * r >= uint64_t(passo)) ++q;
    const uint64_t absResultado = q * uint64_t(passo);
    // The increment of q can push a value near the limit past int64, so the range is tested again
    // after rounding and before converting back to signed.
    if (absResultado > uint64_t(std::numeric_limits<int64_t>::max())) throw EQuor(MsgValorForaDoLimite);
    return u < 0 ? -int64_t(absResultado) : int64_t(absResultado);
}

// Caminho de 5 a 10 casas, em ponto flutuante.
double arredondaReal(double valor, int decimais)
{
    if (!std::isfinite(valor)) throw EQuor(MsgValorForaDoLimite);
    const double p = double(potencia10(decimais));
    // Adding 0.5 and truncating rounds the magnitude half up. More places leave a smaller range:
    // with 10 places the scaled value must stay below 2^63, so magnitudes from about 922 million
    // up are refused.
    const double t = std::fabs(valor) * p + 0.5;
    if (!(t < 9223372036854775808.0)) throw EQuor(MsgValorForaDoLimite);
    const double r = double(int64_t(t)) / p;
    // Zero sai sempre sem sinal.
    if (r == 0.0) return 0.0;
    return valor < 0 ? -r : r;
}

// Valor em ponto fixo (décimos de milésimo) com o número de casas pedido.
QString formataBruto(int64_t bruto, int decimais, bool milhar)
{
    const bool negativo = bruto < 0;
    const uint64_t abs = negativo ? uint64_t(0) - uint64_t(bruto) : uint64_t(bruto);
    const uint64_t inteiro = abs / 10000u;
    // Drops the digits beyond the requested places without rounding, so bruto must arrive already
    // rounded to them, as FormataValor does. For 12300 with 2 places, the integer part is 1 and
    // the fraction 2300 / 100 = 23.
    const uint64_t fracao = (abs % 10000u) / uint64_t(potencia10(4 - decimais));
    QString casas;
    // Zeros on the left keep the place value: 1.05 has the fraction 5, which must come out as "05"
    // and not as "5".
    if (decimais > 0) casas = QString::number(fracao).rightJustified(decimais, QLatin1Char('0'));
    return montaNumero(negativo && abs != 0, QString::number(inteiro), casas, milhar);
}

// Double com máscara de 5 a 10 casas: como a formatação de ponto flutuante
// clássica, o valor é lido com 15 algarismos significativos e arredondado
// (metade para cima) na última casa pedida.
QString formataReal(double valor, int decimais, bool milhar)
{
    char buf[64];
    // One digit before the point plus 14 after it gives the 15 significant digits; those beyond
    // would show the binary noise of the double.
    std::snprintf(buf, sizeof buf, "%.14e", valor);
    // buf: [-]d.ddddddddddddddde[+-]xx
    const char* p = buf;
    bool negativo = false;
    if (*p == '-') { negativo = true; ++p; }
    QByteArray digitos;
    digitos.reserve(16);
    // Keeps digits only, so the decimal separator written by snprintf does not matter. The loop
    // stops at the 'e', where the exponent is read next.
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') digitos.append(*p);
    }
    const int expoente = (*p == 'e') ? std::atoi(p + 1) : 0;
    // Posição da vírgula: depois de (expoente + 1) algarismos.
    int ponto = expoente + 1;
    // Coloca os algarismos numa grade com "ponto" algarismos inteiros.
    QByteArray inteiro;
    QByteArray fracao;
    // The value is below 1 and the point falls before the digits: 1.23e-3 gives ponto = -2, so two
    // zeros go in front and the fraction starts "00123".
    if (ponto <= 0) {
        inteiro = "0";
        fracao = QByteArray(-ponto, '0') + digitos;
    } else if (ponto >= digitos.size()) {
        // All significant digits belong to the integer part; zeros fill the positions the 15
        // digits do not reach, and the fraction stays empty.
        inteiro = digitos + QByteArray(ponto - digitos.size(), '0');
    } else {
        // The point falls among the digits: 1.2345e3 gives ponto = 4, splitting into "1234" and
        // "5" followed by zeros.
        inteiro = digitos.left(ponto);
        fracao = digitos.mid(ponto);
    }
    // Arredonda na casa pedida (metade para cima, sobre os algarismos decimais).
    if (fracao.size() > decimais) {
        // The first discarded digit alone decides the rounding. It must be read before truncate
        // removes it.
        const bool sobe = fracao.at(decimais) >= '5';
        fracao.truncate(decimais);
        if (sobe) {
            // Carries on the decimal text: each 9 turns into 0 and passes the carry to the left,
            // until a smaller digit absorbs it. If i goes below 0 the whole fraction was nines, or
            // has no places, and the carry enters the integer part.
            int i = fracao.size() - 1;
            for (; i >= 0; --i) {
                if (fracao[i] == '9') { fracao[i] = '0'; continue; }
                fracao[i] = char(fracao[i] + 1);
                break;
            }
            if (i < 0) {
                int j = inteiro.size() - 1;
                for (; j >= 0; --j) {
                    if (inteiro[j] == '9') { inteiro[j] = '0'; continue; }
                    inteiro[j] = char(inteiro[j] + 1);
                    break;
                }
                // The integer part was all nines as well, so it gains a digit: "99" became "00"
                // and now becomes "100".
                if (j < 0) inteiro.prepend('1');
            }
        }
    }
    while (fracao.size() < decimais) fracao.append('0');
    // Tira zeros à esquerda da parte inteira.
    qsizetype z = 0;
    while (z < inteiro.size() - 1 && inteiro[z] == '0') ++z;
    inteiro.remove(0, z);
    // Checked after rounding, because a small negative value may have turned into zero, and zero
    // is shown without a minus sign.
    const bool zero = inteiro == "0" && fracao.count('0') == fracao.size();
    return montaNumero(negativo && !zero, QString::fromLatin1(inteiro), QString::fromLatin1(fracao), milhar);
}

// Zero in the same shape as a formatted value, "0,00" for 2 places. FormataValor shows it when the
// number cannot be rounded.
QString textoZero(int decimais)
{
    if (decimais <= 0) return QStringLiteral("0");
    return QStringLiteral("0,") + QString(decimais, QLatin1Char('0'));
}

// Lê um número com "," decimal, sem separador de milhar (sinal, algarismos,
// vírgula e expoente opcionais). Brancos nas pontas são aceitos.
bool leNumeroBrasileiro(const QString& texto, double& valor)
{
    const QString t = texto.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    // Includes the bounds check, so the loops below may call it with the index at the end of the
    // text.
    auto digito = [&](qsizetype k) { return k < n && t.at(k).unicode() >= u'0' && t.at(k).unicode() <= u'9'; };
    QByteArray normal;
    normal.reserve(n);
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) normal.append(char(t.at(i++).unicode()));
    int algarismos = 0;
    while (digito(i)) { normal.append(char(t.at(i++).unicode())); ++algarismos; }
    if (i < n && t.at(i) == QChar(SepDecimal)) {
        normal.append('.');
        ++i;
        while (digito(i)) { normal.append(char(t.at(i++).unicode())); ++algarismos; }
    }
    // A lone sign or comma is not a number; at least one digit is needed, before or after the
    // comma.
    if (algarismos == 0) return false;
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        normal.append('e');
        ++i;
        if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) normal.append(char(t.at(i++).unicode()));
        if (!digito(i)) return false;
        while (digito(i)) normal.append(char(t.at(i++).unicode()));
    }
    // Whatever is left over invalidates the whole text. This is where "1.234,50" fails, since
    // reading stopped at the dot.
    if (i != n) return false;
    bool ok = false;
    valor = QString::fromLatin1(normal).toDouble(&ok);
    return ok && std::isfinite(valor);
}

// Lê um número inteiro sem sinal de 1 a maxDigitos algarismos a partir de i.
bool leInteiro(const QString& t, qsizetype& i, int maxDigitos, int& valor)
{
    // Advances i past the digits read, and the callers use how far it moved to count them. On
    // failure i and valor may already have changed, so callers give up at once. The digit limit
    // also keeps valor from overflowing.
    int n = 0;
    valor = 0;
    while (i < t.size() && t.at(i).unicode() >= u'0' && t.at(i).unicode() <= u'9') {
        if (++n > maxDigitos) return false;
        valor = valor * 10 + (t.at(i).unicode() - u'0');
        ++i;
    }
    return n > 0;
}

// Data no formato "yyyy-mm-dd" (dia e mês com 1 ou 2 algarismos; ano com 2
// algarismos vai para o século mais próximo, janela de 50 anos).
bool leData(const QString& t, QDate& data)
{
    qsizetype i = 0;
    int ano, mes, dia;
    const qsizetype iniAno = i;
    if (!leInteiro(t, i, 4, ano)) return false;
    // Decided by how many digits were typed, not by the value: "70" gets a century, while "0070"
    // stays year 70.
    const bool anoCurto = (i - iniAno) <= 2;
    if (i >= t.size() || t.at(i) != QLatin1Char('-')) return false;
    ++i;
    if (!leInteiro(t, i, 2, mes)) return false;
    if (i >= t.size() || t.at(i) != QLatin1Char('-')) return false;
    ++i;
    if (!leInteiro(t, i, 2, dia)) return false;
    if (i != t.size()) return false;
    if (anoCurto) {
        const int atual = QDate::currentDate().year();
        // Puts the short year in the current century, then moves it when it is too far away. If
        // the current year is 2020, "70" stays 2070, while "71" gives 2071, more than 50 years
        // ahead, and becomes 1971.
        int seculo = (atual / 100) * 100;
        ano += seculo;
        if (ano > atual + 50) ano -= 100;
        else if (ano <= atual - 50) ano += 100;
    }
    // QDate refuses days that do not exist, such as February 30. data is assigned even then, so it
    // only counts when the function returns true.
    data = QDate(ano, mes, dia);
    return data.isValid() && ano >= 1;
}

// Hora no formato "hh:nn:ss" (segundos opcionais, milésimos opcionais após ".").
bool leHora(const QString& t, QTime& hora)
{
    qsizetype i = 0;
    int h, m, s = 0, ms = 0;
    if (!leInteiro(t, i, 2, h)) return false;
    if (i >= t.size() || t.at(i) != QLatin1Char(':')) return false;
    ++i;
    if (!leInteiro(t, i, 2, m)) return false;
    if (i < t.size() && t.at(i) == QLatin1Char(':')) {
        ++i;
        if (!leInteiro(t, i, 2, s)) return false;
        if (i < t.size() && t.at(i) == QLatin1Char('.')) {
            ++i;
            const qsizetype ini = i;
            if (!leInteiro(t, i, 3, ms)) return false;
            // The digits after the point are a decimal fraction of a second, so missing ones are
            // zeros on the right: ".5" is read as 5 and multiplied twice to 500 ms.
            for (qsizetype k = i - ini; k < 3; ++k) ms *= 10;
        }
    }
    if (i != t.size()) return false;
    if (h > 23 || m > 59 || s > 59) return false;
    hora = QTime(h, m, s, ms);
    return hora.isValid();
}

// Valor de uma célula como Currency (nulo ou ilegível vale 0).
Currency celulaParaCurrency(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return Currency();
    // A cell that already holds Currency is taken as is, without passing through double or text,
    // which keeps a sum of money exact.
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::Long:
        return Currency((long long)v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Currency::DeDouble(v.toDouble());
    default:
        break;
    }
    const QString s = v.toString();
    // The comma reading is tried first and the point only if it fails. A text that neither accepts
    // adds zero to the sum instead of interrupting it.
    if (auto c = Currency::DeTexto(s, QChar(SepDecimal))) return *c;
    if (auto c = Currency::DeTexto(s, QLatin1Char('.'))) return *c;
    return Currency();
}

} // namespace

// --- limpeza de textos ------------------------------------------------------

bool TQuor::TextoVazio(const QString& texto)
{
    // Same notion of blank as aparaControle: codes up to 32. A non-breaking space (160) counts as
    // text here, although LimpaTexto later turns it into a blank.
    for (QChar c : texto) {
        if (c.unicode() >= 33) return false;
    }
    return true;
}

QDate TQuor::PrimeiroDiaMes(const QDate& data)
{
    if (!data.isValid()) return {};
    return QDate(data.year(), data.month(), 1);
}

QDateTime TQuor::UltimoDiaMes(const QDate& data)
{
    if (!data.isValid()) return {};
    // The last millisecond of the month, so an interval ending here includes everything from the
    // last day. daysInMonth takes leap years into account.
    return QDateTime(QDate(data.year(), data.month(), data.daysInMonth()), QTime(23, 59, 59, 999));
}

QDate DataDaMontagem()
{
#ifdef BALVEX_DATA_MONTAGEM
    // The build passes the date as a number such as 20200131; as text it has the eight digits that
    // the format expects. A number that is not a real date gives an invalid QDate.
    return QDate::fromString(QString::number(BALVEX_DATA_MONTAGEM), QStringLiteral("yyyyMMdd"));
#else
    return QDate();
#endif
}

QString TQuor::VersaoSistema()
{
#if defined(BALVEX_VERSAO_MAJOR) && defined(BALVEX_VERSAO_MINOR) && defined(BALVEX_VERSAO_PATCH) \
    && defined(BALVEX_VERSAO_TWEAK)
    return QStringLiteral("%1.%2.%3.%4")
        .arg(BALVEX_VERSAO_MAJOR)
        .arg(BALVEX_VERSAO_MINOR)
        .arg(BALVEX_VERSAO_PATCH)
        .arg(BALVEX_VERSAO_TWEAK);
#else
    // Sem versão de compilação: data de modificação do executável.
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return exe.lastModified().toString(QStringLiteral("yy.MM.dd"));
#endif
}

int TQuor::SoNumerosInt(const QString& texto)
{
    bool ok = false;
    // Empty text becomes "0" in SoNumeros and so converts normally. toInt fails when the digits
    // exceed an int, such as "3000000000", and the result is then 0.
    const int valor = SoNumeros(texto, false).toInt(&ok);
    return ok ? valor : 0;
}

QString TQuor::BoolParaTexto(bool valor)
{
    return valor ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

bool TQuor::TextoParaBool(const QString& texto)
{
    // Any text other than TRUE, in either case and with or without blanks around it, is false;
    // that includes "1" and "YES".
    return aparaControle(texto).toUpper() == QLatin1String("TRUE");
}

Currency TQuor::SomaCampo(QAbstractItemModel* dados, const QString& campo)
{
    if (!dados) return Currency();
    int coluna = -1;
    for (int c = 0; c < dados->columnCount(); ++c) {
        // The column is found by its horizontal header text, ignoring case. If two headers match,
        // the first one wins.
        if (dados->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().compare(campo, Qt::CaseInsensitive) == 0) {
            coluna = c;
            break;
        }
    }
    if (coluna < 0) throw EQuor(QStringLiteral("Campo \"%1\" não encontrado!").arg(campo));
    while (dados->canFetchMore(QModelIndex())) dados->fetchMore(QModelIndex());
    // The loop above has already asked the model for the rows it loads on demand. Without that,
    // rowCount would cover only the part fetched so far and the sum would be too small.
    Currency soma;
    for (int l = 0; l < dados->rowCount(); ++l) {
        const QModelIndex idx = dados->index(l, coluna);
        // The edit value comes first because it is usually the raw one; the displayed text is a
        // fallback for models that do not provide it.
        QVariant v = dados->data(idx, Qt::EditRole);
        if (!v.isValid()) v = dados->data(idx, Qt::DisplayRole);
        soma += celulaParaCurrency(v);
    }
    return soma;
}

double TQuor::Arredonda(double valor, int decimais)
{
    // More than 10 places is an error, while a negative count is treated as 0. Up to 4 places use
    // fixed point and the rest floating point, so the accepted range of values shrinks as places
    // increase.
    if (decimais > 10) throw EQuor(MsgArredonda);
    if (decimais < 0) decimais = 0;
    if (decimais <= 4) return double(arredondaBruto(valor, decimais)) / 10000.0;
    return arredondaReal(valor, decimais);
}

Currency TQuor::Multiplica(Currency a, Currency b)
{
    const int64_t ba = a.Bruto();
    const int64_t bb = b.Bruto();
    const bool negativo = (ba < 0) != (bb < 0);
    const uint64_t ua = ba < 0 ? uint64_t(0) - uint64_t(ba) : uint64_t(ba);
    const uint64_t ub = bb < 0 ? uint64_t(0) - uint64_t(bb) : uint64_t(bb);
    constexpr uint64_t limite = uint64_t(std::numeric_limits<int64_t>::max());
    // The division tells whether ua * ub would overflow before multiplying, and ua > 0 avoids
    // dividing by zero. The limit is reached when the product passes about 92 billion; the
    // fallback also rounds to 2 places and throws if the result does not fit.
    if (ua > 0 && ub > limite / ua) {
        // o produto bruto não cabe: vai pelo caminho real
        return Currency::DeBruto(arredondaBruto(a.ParaDouble() * b.ParaDouble(), 2));
    }
    const uint64_t p = ua * ub; // em 1/10^8
    // 1000000 units of 1/10^8 make one cent, so q is in cents. 1.5 x 2.35 gives 15000 x 23500 =
    // 352500000: q = 352 with remainder 500000, exactly half, so q rises to 353.
    uint64_t q = p / 1000000u;
    const uint64_t r = p % 1000000u;
    if (2 * r >= 1000000u) ++q;
    // From cents back to ten-thousandths: 353 becomes 35300, that is 3.53. The last two of the
    // four places of the result are therefore zero on this path.
    const int64_t bruto = int64_t(q * 100u);
    return Currency::DeBruto(negativo ? -bruto : bruto);
}

QString TQuor::SoNumeros(const QString& texto, bool vazioSemZero)
{
    const QString r = SomenteDigitos(texto);
    // "0" suits callers that convert the result to a number; vazioSemZero = true lets the caller
    // tell that there were no digits.
    if (r.isEmpty() && !vazioSemZero) return QStringLiteral("0");
    return r;
}

QString TQuor::LimpaTexto(const QString& texto, bool maiusculo, int tamanhoMaximo)
{
    if (TextoVazio(texto)) return {};
    QString r;
    r.reserve(texto.size() + 8);
    // Adds a blank only if the text does not already end with one, so mixed runs of tabs, line
    // breaks and special spaces become a single blank. One at the start can still get in and is
    // trimmed later.
    auto poeBranco = [&r]() {
        if (!r.endsWith(QLatin1Char(' '))) r += QLatin1Char(' ');
    };
    for (QChar ch : texto) {
        const char16_t c = ch.unicode();
        switch (c) {
        case 0x2026: // reticências
            r += QLatin1String("...");
            continue;
        case 9: case 10: case 13: case 160: case 8239: case 8287: case 12288:
            poeBranco();
            continue;
        case 32:
            poeBranco();
            continue;
        // These are dropped without leaving a blank, so the letters around a soft hyphen or a
        // zero-width character join into one word.
        case 11: case 12: case 127: case 173:
        case 8203: case 8204: case 8205: case 8288: case 65279:
            continue;
        case 8216: case 8217: case 8219:
            r += QLatin1Char('\'');
            continue;
        case 8220: case 8221: case 8223:
            r += QLatin1Char('"');
            continue;
        // "&" becomes the Portuguese "e" (and), in upper case even when maiusculo is false: "P&D"
        // gives "PED".
        case u'&':
            r += QLatin1Char('E');
            continue;
        default:
            break;
        }
        if (c <= 8 || (c >= 14 && c <= 31)) continue;
        // Tests each half of a surrogate pair separately. Both halves fall in the range, so the
        // pair goes away whole and no stray half is left.
        if (c >= 0xD800 && c <= 0xDFFF) continue; // fora do plano básico (emoji...)
        if (c >= 8192 && c <= 8202) { poeBranco(); continue; }
        if (c >= 8208 && c <= 8213) { r += QLatin1Char('-'); continue; }
        r += ch;
    }
    r = aparaControle(r);
    // Must come before the size cut, because upper case can lengthen the text ("ß" becomes "SS")
    // and tamanhoMaximo applies to the final result.
    if (maiusculo) r = r.toUpper();
    if (tamanhoMaximo > 0 && r.size() > tamanhoMaximo) {
        r.truncate(tamanhoMaximo);
        // The cut may fall right after a word and leave its blank at the end. The result can thus
        // be shorter than tamanhoMaximo; zero or a negative limit means no cut.
        r = aparaDireitaControle(r);
    }
    return r;
}

QString TQuor::QuebrasParaBarras(const QString& texto)
{
    QString r = aparaControle(texto);
    if (r.isEmpty()) return {};
    // CR+LF is reduced first so that it counts as one break; the lone CR is handled next, leaving
    // a single kind of break to turn into bars.
    r.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    r.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    r.replace(QLatin1Char('\n'), QLatin1Char('|'));
    while (r.contains(QLatin1String("||"))) r.replace(QLatin1String("||"), QLatin1String("|"));
    // Breaks at the ends were trimmed at the start, so a bar found here was typed in the text or
    // was next to one.
    if (r.startsWith(QLatin1Char('|'))) r.remove(0, 1);
    if (r.endsWith(QLatin1Char('|'))) r.chop(1);
    return r;
}

QString TQuor::BarrasParaQuebras(const QString& texto)
{
    QString r = aparaControle(texto);
    // Not an exact inverse of QuebrasParaBarras: blank lines are not recovered, each break comes
    // back as CR+LF, and a bar that was in the original text also becomes a break.
    r.replace(QLatin1Char('|'), QLatin1String("\r\n"));
    return r;
}

QString TQuor::RemoveAcentos(const QString& texto)
{
    // 52 pares: minúsculas, maiúsculas e os avulsos.
    static const QString de = QStringLiteral(
        "áàãâäéèêëíìîïóòõôöúùûüç"
        "ÁÀÃÂÄÉÈÊËÍÌÎÏÓÒÕÔÖÚÙÛÜÇ"
        "ñÑýÝÿð");
    static const QString para = QStringLiteral(
        "aaaaaeeeeiiiiooooouuuuc"
        "AAAAAEEEEIIIIOOOOOUUUUC"
        "nNyYyd");
    // The two tables run in parallel, so they must keep the same length and order; an entry added
    // to one needs its pair in the other. Characters without a pair stay, and the size of the text
    // does not change.
    QString r = texto;
    for (QChar& c : r) {
        // Every accented letter in the table is at 0xC0 or above, so plain text skips the search.
        if (c.unicode() < 0xC0) continue;
        const qsizetype i = de.indexOf(c);
        if (i >= 0) c = para.at(i);
    }
    return r;
}

// --- máscaras e formatos ----------------------------------------------------

QString TQuor::FormataCEP(int cep)
{
    if (cep <= 0) return {};
    // As an integer the postal code loses its leading zeros, so they are put back: 1001000 becomes
    // "01001000" and then "01001-000". Beyond eight digits only the first eight are used.
    const QString s = QString::number(cep).rightJustified(8, QLatin1Char('0')).left(8);
    return s.left(5) + QLatin1Char('-') + s.mid(5, 3);
}

QString TQuor::FormataCNPJCPF(const QString& texto)
{
    // The length after cleaning chooses the mask: 14 characters for CNPJ, 11 for CPF. Check digits
    // are not verified, and any other length returns the cleaned text without a mask.
    const QString d = LimpaDoc(texto);
    if (d.size() == 14) {
        return d.mid(0, 2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3) + QLatin1Char('/')
            + d.mid(8, 4) + QLatin1Char('-') + d.mid(12, 2);
    }
    if (d.size() == 11) {
        return d.mid(0, 3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-')
            + d.mid(9, 2);
    }
    return d;
}

QString TQuor::LimpaDoc(const QString& texto)
{
    const QString t = aparaControle(texto);
    QString r;
    r.reserve(t.size());
    for (QChar ch : t) {
        char16_t c = ch.unicode();
        // Converts ASCII letters to upper case by their code distance. Letters are kept along with
        // digits, so "12.abc/3" gives "12ABC3"; accented letters and punctuation are dropped.
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) r += QChar(c);
    }
    return r;
}

QString TQuor::LimpaPlaca(const QString& texto)
{
    return LimpaDoc(texto);
}

QString TQuor::FormataFone(const QString& texto)
{
    QString d = SoNumeros(texto, false);
    // SoNumeros answers "0" for text without digits; clearing it sends both that and a lone zero
    // to the empty result at the end.
    if (d == QLatin1String("0")) d.clear();
    if (d.startsWith(QLatin1String("0800"))) return texto;
    // posições a partir de 1, como no texto da regra
    auto p = [&d](int de, int ate) { return d.mid(de - 1, ate - de + 1); };
    // The number of digits defines the layout: 8 or 9 without area code, 10 or 11 with it. Lengths
    // outside 8 to 12 give empty text.
    switch (d.size()) {
    case 8:
        return p(1, 4) + QLatin1Char('-') + p(5, 8);
    case 9:
        return p(1, 5) + QLatin1Char('-') + p(6, 9);
    case 10:
        return QLatin1Char('(') + p(1, 2) + QLatin1String(") ") + p(3, 6) + QLatin1Char('-') + p(7, 10);
    case 11:
        // Eleven digits can be a leading zero plus a 10-digit number, or an area code plus 9
        // digits. The zero tells them apart and is left out: "01133334444" becomes "(11)
        // 3333-4444".
        if (d.startsWith(QLatin1Char('0')))
            return QLatin1Char('(') + p(2, 3) + QLatin1String(") ") + p(4, 7) + QLatin1Char('-') + p(8, 11);
        return QLatin1Char('(') + p(1, 2) + QLatin1String(") ") + p(3, 7) + QLatin1Char('-') + p(8, 11);
    case 12:
        return QLatin1Char('(') + p(2, 3) + QLatin1String(") ") + p(4, 8) + QLatin1Char('-') + p(9, 12);
    default:
        return {};
    }
}

QString TQuor::FormataValor(double valor, int decimais, bool milhar)
{
    // Outside the try on purpose of order: too many places reaches the caller as an exception,
    // while a value that cannot be rounded only produces the zero text.
    if (decimais > 10) throw EQuor(MsgArrendoamento);
    if (decimais < 0) decimais = 0;
    try {
        if (decimais <= 4) return formataBruto(arredondaBruto(valor, decimais), decimais, milhar);
        return formataReal(arredondaReal(valor, decimais), decimais, milhar);
    } catch (const EQuor&) {
        return textoZero(decimais);
    }
}

QString TQuor::FormataValorTexto(const QString& texto, int decimais, bool milhar)
{
    double valor = 0;
    // Text that cannot be read counts as zero, so a field with invalid content is shown as "0,00"
    // with 2 places instead of raising an error.
    if (!leNumeroBrasileiro(texto, valor)) valor = 0;
    return FormataValor(valor, decimais, milhar);
}

QString TQuor::FormataInteiro(int valor)
{
    const bool negativo = valor < 0;
    // Widened before negating, because the magnitude of the smallest int does not fit in an int.
    const long long abs = negativo ? -(long long)valor : (long long)valor;
    return montaNumero(negativo, QString::number(abs), QString(), true);
}

QString TQuor::FormataInteiroTexto(const QString& texto)
{
    return FormataInteiro(SoNumerosInt(texto));
}

// --- leitura de datas, horas e valores --------------------------------------

QDate TQuor::TextoParaData(const QString& texto)
{
    // Expects year-month-day, not the Brazilian order used on screen. Blank text is an absent date
    // and returns an invalid QDate; only text that is filled in and wrong throws.
    const QString t = aparaControle(texto);
    if (t.isEmpty()) return {};
    QDate data;
    if (!leData(t, data)) throw EQuor(QStringLiteral("\"%1\" não é uma data válida").arg(texto));
    return data;
}

QTime TQuor::TextoParaHora(const QString& texto)
{
    const QString t = aparaControle(texto);
    // Blank text means midnight, a valid time, so the caller cannot tell it from a typed "00:00".
    if (t.isEmpty()) return QTime(0, 0);
    QTime hora;
    if (!leHora(t, hora)) throw EQuor(QStringLiteral("\"%1\" não é uma hora válida").arg(texto));
    return hora;
}

QDateTime TQuor::TextoParaDataHora(const QString& texto)
{
    const QString t = aparaControle(texto);
    if (t.isEmpty()) return {};
    // The first blank separates date from time, and extra blanks between them are trimmed. Without
    // one, the whole text must be a date and the time stays at midnight; a "T" separator is
    // therefore refused.
    const qsizetype branco = t.indexOf(QLatin1Char(' '));
    QDate data;
    QTime hora(0, 0);
    bool ok;
    if (branco < 0) {
        ok = leData(t, data);
    } else {
        ok = leData(t.left(branco), data) && leHora(aparaControle(t.mid(branco + 1)), hora);
    }
    if (!ok) throw EQuor(QStringLiteral("\"%1\" não é uma data e hora válida").arg(texto));
    return QDateTime(data, hora);
}

Currency TQuor::TextoParaValor(const QString& texto)
{
    const QString t = aparaControle(texto);
    if (t.isEmpty()) return Currency();
    // "." decimal; a vírgula (milhar) em qualquer lugar invalida o texto.
    std::optional<Currency> valor;
    // The notation is the opposite of the one FormataValorTexto reads: "1234.56" is accepted here
    // and "1234,56" throws.
    if (!t.contains(QLatin1Char(','))) valor = Currency::DeTexto(t, QLatin1Char('.'));
    if (!valor) throw EQuor(QStringLiteral("\"%1\" não é um valor numérico válido").arg(texto));
    return *valor;
}

// --- filtros de tecla -------------------------------------------------------

QChar TQuor::FiltraTeclaNumero(QChar tecla)
{
    // Codes 8 and 13 are Backspace and Enter, which must pass for the field to remain editable. A
    // result of QChar(0) means the key is refused.
    const char16_t c = tecla.unicode();
    if (c == 8 || c == 13 || (c >= u'0' && c <= u'9')) return tecla;
    if (c == u'.') return QChar(SepDecimal);
    return QChar(0);
}

QChar TQuor::FiltraTeclaAlfanumerico(QChar tecla)
{
    const char16_t c = tecla.unicode();
    if (c == 8 || c == 13 || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) return tecla;
    if (c >= u'a' && c <= u'z') return QChar(char16_t(c - 32));
    return QChar(0);
}

QChar TQuor::FiltraTeclaValor(QChar tecla)
{
    const char16_t c = tecla.unicode();
    // Looks at one key at a time without seeing the field, so it does not stop a second comma or a
    // minus in the middle; whoever reads the text has to validate it.
    if (c == 8 || c == 13 || (c >= u'0' && c <= u'9') || c == u',' || c == u'-') return tecla;
    if (c == u'.') return QChar(SepDecimal);
    return QChar(0);
}

// --- área de transferência --------------------------------------------------

QString TQuor::GetClipBoard()
{
    // The clipboard needs a QGuiApplication. In a console program, or before the application
    // object exists, the cast gives null and the text comes back empty.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    return QGuiApplication::clipboard()->text();
}

void TQuor::SetClipBoard(const QString& texto)
{
    // Without a graphical application the request is ignored silently, and the caller gets no sign
    // that nothing was copied.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::clipboard()->setText(texto);
}
