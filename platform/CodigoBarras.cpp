/*
 * Turns a text into EAN-13 or Code 128 bars and paints them. Both kinds end in the same form, a
 * list of modules of equal width where true is a bar, so DesenhaModulos does not need to know the
 * kind. Code 128 goes through a middle step, the list of symbol values with start, checksum and
 * stop, which is then expanded by the width table. A text that cannot be encoded gives an empty
 * list, for which nothing is drawn.
 */
#include "platform/CodigoBarras.h"

#include "platform/DocumentosBR.h"

#include <QPainter>

namespace {

// Larguras dos 107 símbolos do Code 128 (barra, espaço, barra, espaço, barra,
// espaço; a parada tem uma barra a mais).
const char* const kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

// The meaning of these values depends on the set in use: in set C, 99 is the digit pair "99", and
// only in A or B does it switch to C.
constexpr int kCodeC = 99;
constexpr int kCodeB = 100;
constexpr int kCodeA = 101;
constexpr int kStartA = 103;
constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kStop = 106;

// Padrões EAN: L (paridade ímpar), G (par) e R (lado direito).
const char* const kEanL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const kEanG[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                               "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const kEanR[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                               "1001110", "1010000", "1000100", "1001000", "1110100"};
// Paridades do lado esquerdo pelo primeiro dígito.
const char* const kEanParidade[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                      "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

void Acrescenta(QVector<bool>& m, const char* bits)
{
    for (const char* p = bits; *p; ++p) m.push_back(*p == '1');
}

// Quantos dígitos seguidos a partir de i.
int DigitosSeguidos(const QString& t, int i)
{
    int n = 0;
    while (i + n < t.size() && t[i + n] >= QLatin1Char('0') && t[i + n] <= QLatin1Char('9')) ++n;
    return n;
}

} // namespace

QString NomeTipoCodigoBarras(TTipoCodigoBarras tipo)
{
    return tipo == TTipoCodigoBarras::EAN13 ? QStringLiteral("EAN13") : QStringLiteral("CODE128");
}

bool TipoCodigoBarrasPorNome(const QString& nome, TTipoCodigoBarras& tipo)
{
    // Case, hyphens, underscores and spaces do not count: " ean-13 " becomes EAN13. For an unknown
    // name tipo keeps the value it had.
    QString n = nome.trimmed().toUpper();
    n.remove(QLatin1Char('-'));
    n.remove(QLatin1Char('_'));
    n.remove(QLatin1Char(' '));
    if (n == QLatin1String("EAN13")) { tipo = TTipoCodigoBarras::EAN13; return true; }
    if (n == QLatin1String("CODE128")) { tipo = TTipoCodigoBarras::Code128; return true; }
    return false;
}

int DigitoEAN13(const QString& dozeDigitos)
{
    if (dozeDigitos.size() != 12 || !TemSoDigitos(dozeDigitos)) return -1;
    int soma = 0;
    // Weights alternate 1 and 3 from the left. For 123456789012 the sum is 92, so the digit is 10
    // - 2 = 8; the outer % 10 turns a 10 into 0 when the sum ends in zero.
    for (int i = 0; i < 12; ++i) soma += (dozeDigitos[i].unicode() - '0') * ((i % 2) ? 3 : 1);
    return (10 - soma % 10) % 10;
}

QVector<bool> ModulosEAN13(const QString& texto, bool calculaDigito, QString* textoFinal)
{
    const QString t = texto.trimmed();
    if (!TemSoDigitos(t)) return {};
    QString codigo;
    if (calculaDigito) {
        if (t.size() != 12 && t.size() != 13) return {};
        // With 13 digits the last one is discarded and calculated again, so a wrong check digit is
        // corrected here, while the other branch rejects it.
        codigo = t.left(12) + QString::number(DigitoEAN13(t.left(12)));
    } else {
        if (t.size() != 13 || DigitoEAN13(t.left(12)) != t[12].unicode() - '0') return {};
        codigo = t;
    }
    QVector<bool> m;
    // 3 for the left guard, 6 x 7 digits, 5 in the centre, 6 x 7 digits and 3 for the right guard
    // make 95 modules, without quiet zones.
    m.reserve(95);
    Acrescenta(m, "101");
    // The first digit has no bars of its own: it is carried by the choice between the L and G
    // patterns in the six digits that follow.
    const char* paridade = kEanParidade[codigo[0].unicode() - '0'];
    for (int i = 1; i <= 6; ++i) {
        const int d = codigo[i].unicode() - '0';
        Acrescenta(m, paridade[i - 1] == 'L' ? kEanL[d] : kEanG[d]);
    }
    Acrescenta(m, "01010");
    for (int i = 7; i <= 12; ++i) Acrescenta(m, kEanR[codigo[i].unicode() - '0']);
    Acrescenta(m, "101");
    // Written only on success; after an empty result the caller's text is unchanged.
    if (textoFinal) *textoFinal = codigo;
    return m;
}

QVector<int> SimbolosCode128(const QString& texto)
{
    if (texto.isEmpty()) return {};
    for (QChar c : texto)
        if (c.unicode() > 127) return {};

    enum Conjunto { A, B, C };
    QVector<int> s;
    Conjunto atual;
    // Partida: C quando começa com 4 dígitos ou mais (ou o texto todo é um
    // par de dígitos); A quando o primeiro caractere é de controle.
    const int inicio = DigitosSeguidos(texto, 0);
    // An odd run does not start in C, since C takes digits in pairs. "12345" starts in B, writes
    // the 1 there and changes to C for 23 and 45.
    if ((inicio >= 4 && inicio % 2 == 0) || (inicio == texto.size() && inicio == 2)) {
        atual = C;
        s.push_back(kStartC);
    } else if (texto[0].unicode() < 32) {
        atual = A;
        s.push_back(kStartA);
    } else {
        atual = B;
        s.push_back(kStartB);
    }

    int i = 0;
    while (i < texto.size()) {
        // Each turn either consumes characters or only changes the set and looks at the same
        // position again. The new set can encode what is there, so the loop always advances.
        const int digitos = DigitosSeguidos(texto, i);
        if (atual == C) {
            if (digitos >= 2) {
                // One symbol holds two digits: "47" gives the value 47.
                s.push_back((texto[i].unicode() - '0') * 10 + (texto[i + 1].unicode() - '0'));
                i += 2;
                continue;
            }
            const bool controle = texto[i].unicode() < 32;
            // A single digit left over, or another character, leaves C: to A for a control
            // character, to B for the rest.
            atual = controle ? A : B;
            s.push_back(controle ? kCodeA : kCodeB);
            continue;
        }
        // Troca para C numa sequência de 4 dígitos ou mais (par; ímpar deixa
        // o primeiro no conjunto atual), ou numa sequência par até o fim.
        if ((digitos >= 4 && digitos % 2 == 0) || (digitos >= 2 && digitos % 2 == 0 && i + digitos == texto.size())) {
            atual = C;
            s.push_back(kCodeC);
            continue;
        }
        const ushort c = texto[i].unicode();
        if (atual == B && c < 32) {
            atual = A;
            s.push_back(kCodeA);
            continue;
        }
        // Set A ends at character 95, so lower case letters and the others from 96 on need B.
        if (atual == A && c >= 96) {
            atual = B;
            s.push_back(kCodeB);
            continue;
        }
        // In A the control characters come after the printable ones: a tab (9) gives 73, and "A"
        // (65) gives 33 in both sets.
        if (atual == A) s.push_back(c < 32 ? c + 64 : c - 32);
        else s.push_back(c - 32);
        ++i;
    }

    // The start symbol counts once and each following one is multiplied by its position. "AB1234"
    // gives 104, 33, 34, 99, 12, 34, whose sum is 720, and 720 % 103 = 102.
    int soma = s[0];
    for (int k = 1; k < s.size(); ++k) soma += k * s[k];
    s.push_back(soma % 103);
    s.push_back(kStop);
    return s;
}

QString LargurasSimboloCode128(int valor)
{
    if (valor < 0 || valor > 106) return {};
    return QString::fromLatin1(kCode128[valor]);
}

QVector<bool> ModulosCode128(const QString& texto)
{
    const QVector<int> simbolos = SimbolosCode128(texto);
    QVector<bool> m;
    for (int v : simbolos) {
        bool barra = true;
        for (const char* p = kCode128[v]; *p; ++p) {
            // Each digit of the pattern is a width in modules, and the colour alternates starting
            // with a bar: "212222" begins with two bar modules, one space and two bar modules.
            for (int k = 0; k < *p - '0'; ++k) m.push_back(barra);
            barra = !barra;
        }
    }
    return m;
}

QVector<bool> ModulosCodigoBarras(TTipoCodigoBarras tipo, const QString& texto, bool calculaDigito,
                                  QString* textoFinal)
{
    if (tipo == TTipoCodigoBarras::EAN13) return ModulosEAN13(texto, calculaDigito, textoFinal);
    if (textoFinal) *textoFinal = texto;
    return ModulosCode128(texto);
}

double DesenhaModulos(QPainter& pintor, const QVector<bool>& modulos, const QRectF& area, double larguraModulo)
{
    if (modulos.isEmpty() || larguraModulo <= 0) return 0;
    pintor.save();
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::black);
    int i = 0;
    const int n = int(modulos.size());
    while (i < n) {
        if (!modulos[i]) { ++i; continue; }
        // Neighbouring bar modules become one rectangle, so that no thin seam can show between
        // them when the width is fractional.
        int j = i;
        while (j < n && modulos[j]) ++j;
        pintor.drawRect(QRectF(area.left() + i * larguraModulo, area.top(), (j - i) * larguraModulo, area.height()));
        i = j;
    }
    pintor.restore();
    // The width covers all the modules, spaces included: 95 modules of 0.5 give 47.5, in the units
    // of the painter.
    return n * larguraModulo;
}
