#include "platform/ValidaGTIN.h"

QString ValidarGTIN(const QString& gtin)
{
    const QStringView t = QStringView(gtin).trimmed();
    const qsizetype n = t.size();
    // Uma passada do fim para o começo: confere os algarismos e soma com
    // pesos 3 e 1 alternados a partir do dígito à esquerda do verificador.
    // Sem sinal: num texto longo a soma pode dar a volta, mas então o
    // tamanho já recusa o código.
    unsigned soma = 0;
    unsigned peso = 3;
    for (qsizetype i = n - 1; i >= 0; --i) {
        const unsigned d = unsigned(t[i].unicode()) - '0';
        if (d > 9) return QStringLiteral("Código GTIN inválido, o código GTIN deve conter somente números.");
        if (i < n - 1) {
            soma += d * peso;
            peso ^= 2;  // 3 <-> 1
        }
    }
    if (n != 8 && n != 12 && n != 13 && n != 14)
        return QStringLiteral("Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.");
    const unsigned dv = (10 - soma % 10) % 10;
    if (dv != unsigned(t[n - 1].unicode()) - '0') return QStringLiteral("Código GTIN inválido.");
    return QString();
}
