#pragma once
// Canvas das etiquetas sobre um QPainter (impressora ou prévia na tela) e a
// impressora de etiquetas do sistema pelo Qt Print Support.
#include "masterdata/QuorEtiqueta.h"

class QPainter;

class TCanvasPintor final : public ICanvasEtiqueta {
public:
    explicit TCanvasPintor(QPainter* pintor) : m_pintor(pintor) {}
    void Fonte(int alturaPontos, bool negrito) override;
    int LarguraTexto(const QString& texto) override;
    void Texto(int x, int y, const QString& texto) override;
    void Caneta(const QColor& cor, int largura) override;
    void Retangulo(int x1, int y1, int x2, int y2) override;
    void Linha(int x1, int y1, int x2, int y2) override;
    void Preenche(int x1, int y1, int x2, int y2, const QColor& cor) override;
    void Barra(int x, int y, int largura, int altura) override;

private:
    QPainter* m_pintor;
};

std::unique_ptr<IImpressoraEtiqueta> NovaImpressoraEtiquetaQt();
