#include "platform/QRCode.h"

#include <QImage>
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

QImage ImagemQRCode(const QByteArray& texto)
{
    const QVector<QVector<bool>> m = MatrizQRCode(texto);
    if (m.isEmpty()) return {};
    const int n = int(m.size());
    // Um ponto por módulo, um bit por ponto (índice 0 preto, 1 branco), com a
    // zona de silêncio de um módulo.
    QImage imagem(n + 2, n + 2, QImage::Format_Mono);
    imagem.setColorTable({QColor(Qt::black).rgba(), QColor(Qt::white).rgba()});
    imagem.fill(1);
    for (int y = 0; y < n; ++y) {
        uchar* linha = imagem.scanLine(y + 1);
        for (int x = 0; x < n; ++x)
            if (m[y][x]) linha[(x + 1) >> 3] &= uchar(~(0x80 >> ((x + 1) & 7)));
    }
    return imagem;
}

QRectF QuadradoQRCode(const QRectF& area)
{
    const double lado = std::min(area.width(), area.height());
    return QRectF(area.left() + (area.width() - lado) / 2, area.top() + (area.height() - lado) / 2, lado, lado);
}

bool DesenhaQRCode(QPainter& pintor, const QRectF& area, const QByteArray& texto)
{
    if (area.width() <= 0 || area.height() <= 0) return false;
    const QImage imagem = ImagemQRCode(texto);
    if (imagem.isNull()) return false;
    // A imagem esticada sem suavizar e sem perdas: os módulos saem quadrados
    // e encostados, e o PDF leva a imagem de um bit do tamanho da matriz, que
    // ele não precisa converter para cores.
    pintor.save();
    pintor.setRenderHint(QPainter::SmoothPixmapTransform, false);
    pintor.setRenderHint(QPainter::LosslessImageRendering, true);
    // No PDF a imagem de um bit é uma máscara pintada com a cor da caneta.
    pintor.setPen(Qt::black);
    pintor.drawImage(QuadradoQRCode(area), imagem);
    pintor.restore();
    return true;
}
