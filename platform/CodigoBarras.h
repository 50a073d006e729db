#pragma once
// Códigos de barras desenhados pelo próprio programa: EAN-13 e Code 128.
//
// Cada codificador devolve a sequência de módulos (true = barra, false =
// espaço), sem as zonas de silêncio; um texto que a simbologia não aceita dá
// uma sequência vazia (nada é desenhado).
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

enum class TTipoCodigoBarras {
    EAN13,
    Code128,
};

// Nome do tipo no modelo de relatório ("EAN13", "CODE128") e o inverso
// (nome desconhecido dá false).
QString NomeTipoCodigoBarras(TTipoCodigoBarras tipo);
bool TipoCodigoBarrasPorNome(const QString& nome, TTipoCodigoBarras& tipo);

// Dígito verificador EAN (módulo 10, pesos 1 e 3 da esquerda para a direita
// nos 12 primeiros dígitos); -1 quando o texto não tem 12 dígitos.
int DigitoEAN13(const QString& dozeDigitos);

// EAN-13: com calculaDigito, aceita 12 dígitos (ou 13, e o 13º é recalculado);
// sem ele, exige 13 dígitos com o verificador certo. 95 módulos.
QVector<bool> ModulosEAN13(const QString& texto, bool calculaDigito, QString* textoFinal = nullptr);

// Code 128 com troca automática de conjunto (C para sequências de dígitos,
// B para texto, A para caracteres de controle); só ASCII 0-127.
QVector<bool> ModulosCode128(const QString& texto);
// Os símbolos (valores 0-106) usados, com partida, verificador e parada.
QVector<int> SimbolosCode128(const QString& texto);
// Larguras (barra, espaço, ...) de um símbolo do Code 128; 6 números (7 na parada).
QString LargurasSimboloCode128(int valor);

// Módulos do tipo pedido (calculaDigito só vale para o EAN-13). textoFinal
// recebe o texto legível (no EAN-13, com o verificador).
QVector<bool> ModulosCodigoBarras(TTipoCodigoBarras tipo, const QString& texto, bool calculaDigito,
                                  QString* textoFinal = nullptr);

// Desenha as barras a partir do canto esquerdo de area, cada módulo com
// larguraModulo (em unidades do pintor), na altura da área. Devolve a largura
// desenhada.
double DesenhaModulos(QPainter& pintor, const QVector<bool>& modulos, const QRectF& area, double larguraModulo);
