#pragma once
// Folha A4 a 600 pontos por polegada que não desenha nada: anota cada pedaço
// de texto que o pintor manda desenhar, com a posição na folha (com a
// transformação do pintor), a largura e o retângulo do corte em vigor. Para
// conferir onde e como um texto sai, sem olhar pixels.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextItem>
#include <QTransform>

#include <climits>
#include <vector>

// Um pedaço de texto desenhado (pixels da folha).
struct TTextoAnotado {
    QString Texto;
    QPointF Base;         // início da linha de base
    double Largura = 0;   // avanço do texto
    double Tamanho = 0;   // tamanho da fonte, em pontos
    bool Cortado = false; // havia um corte em vigor
    QRectF Corte;
    QTransform Transformacao; // do pintor, no desenho do pedaço
};

// Motor que anota cada pedaço de texto desenhado.
class TMotorAnotador : public QPaintEngine {
public:
    TMotorAnotador() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // Texto, posição e corte numa linha (para comparar desenhos inteiros).
    QStringList Anotado;
    std::vector<TTextoAnotado> Textos;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QTransform t = painter()->transform();
        const QPointF f = t.map(p);
        QString corte = QStringLiteral("sem corte");
        TTextoAnotado a;
        a.Texto = item.text();
        a.Base = f;
        a.Largura = item.width() * t.m11();
        a.Tamanho = item.font().pointSizeF();
        a.Transformacao = t;
        if (painter()->hasClipping()) {
            const QRectF c = painter()->clipBoundingRect();
            a.Cortado = true;
            a.Corte = t.mapRect(c);
            corte = QStringLiteral("corte %1,%2 %3x%4").arg(c.x(), 0, 'f', 3).arg(c.y(), 0, 'f', 3)
                        .arg(c.width(), 0, 'f', 3).arg(c.height(), 0, 'f', 3);
        }
        Textos.push_back(a);
        Anotado << QStringLiteral("%1 @ %2,%3 (%4)").arg(item.text()).arg(f.x(), 0, 'f', 4).arg(f.y(), 0, 'f', 4).arg(corte);
    }
    Type type() const override { return QPaintEngine::User; }
};

class TFolhaAnotada : public QPaintDevice {
public:
    static constexpr int Dpi = 600;
    TMotorAnotador Motor;
    QPaintEngine* paintEngine() const override { return const_cast<TMotorAnotador*>(&Motor); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 210 * Dpi * 10 / 254;
        case PdmHeight: return 297 * Dpi * 10 / 254;
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return Dpi;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
};
