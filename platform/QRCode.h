#pragma once
// QR code pela libqrencode: matriz de módulos e desenho proporcional.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QVector>

class QPainter;

// Matriz quadrada de módulos (true = escuro) do texto em UTF-8, correção de
// erro nível M; vazia quando o texto é vazio ou não cabe num QR code.
QVector<QVector<bool>> MatrizQRCode(const QByteArray& texto);

// Imagem da matriz: um ponto por módulo, um bit por ponto (índice 0 preto,
// 1 branco), com a zona de silêncio de um módulo; nula quando não há matriz.
QImage ImagemQRCode(const QByteArray& texto);
// O quadrado do QR code, centrado na área.
QRectF QuadradoQRCode(const QRectF& area);

// Desenha a matriz centralizada na área, quadrada, com a zona de silêncio de
// um módulo em volta; devolve false quando não há o que desenhar.
bool DesenhaQRCode(QPainter& pintor, const QRectF& area, const QByteArray& texto);
