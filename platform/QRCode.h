#pragma once
// QR code pela libqrencode: matriz de módulos e desenho proporcional.
#include <QByteArray>
#include <QRectF>
#include <QVector>

class QPainter;

// Matriz quadrada de módulos (true = escuro) do texto em UTF-8, correção de
// erro nível M; vazia quando o texto é vazio ou não cabe num QR code.
QVector<QVector<bool>> MatrizQRCode(const QByteArray& texto);

// Desenha a matriz centralizada na área, quadrada, com a zona de silêncio de
// um módulo em volta; devolve false quando não há o que desenhar.
bool DesenhaQRCode(QPainter& pintor, const QRectF& area, const QByteArray& texto);
