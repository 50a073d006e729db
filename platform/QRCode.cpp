#include "platform/QRCode.h"

#include <QPainter>
#include <qrencode.h>

#include <algorithm>

QVector<QVector<bool>> MatrizQRCode(const QByteArray& texto)
{
    if (texto.isEmpty()) return {};
    QRcode* qr = QRcode_encodeData(int(texto.size()), reinterpret_cast<const unsigned char*>(texto.constData()), 0,
                                   QR_ECLEVEL_M);
    if (!qr) return {};
    QVector<QVector<bool>> m(qr->width, QVector<bool>(qr->width, false));
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x) m[y][x] = (qr->data[y * qr->width + x] & 1) != 0;
    QRcode_free(qr);
    return m;
}

bool DesenhaQRCode(QPainter& pintor, const QRectF& area, const QByteArray& texto)
{
    const QVector<QVector<bool>> m = MatrizQRCode(texto);
    if (m.isEmpty() || area.width() <= 0 || area.height() <= 0) return false;
    const int n = int(m.size());
    const double lado = std::min(area.width(), area.height());
    const double modulo = lado / (n + 2);
    const double x0 = area.left() + (area.width() - lado) / 2 + modulo;
    const double y0 = area.top() + (area.height() - lado) / 2 + modulo;
    pintor.save();
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::white);
    pintor.drawRect(QRectF(x0 - modulo, y0 - modulo, lado, lado));
    pintor.setBrush(Qt::black);
    for (int y = 0; y < n; ++y) {
        int x = 0;
        while (x < n) {
            if (!m[y][x]) { ++x; continue; }
            int f = x;
            while (f < n && m[y][f]) ++f;
            // Leve sobreposição para não deixar frestas entre módulos.
            pintor.drawRect(QRectF(x0 + x * modulo, y0 + y * modulo, (f - x) * modulo + modulo * 0.02, modulo * 1.02));
            x = f;
        }
    }
    pintor.restore();
    return true;
}
