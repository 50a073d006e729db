/*
 * Draws labels with a QPainter and runs the print job on a QPrinter behind the IImpressoraEtiqueta
 * interface. Seleciona sets printer and paper and must come before Inicia, which starts the
 * painter and hands out the canvas; Termina closes the job. Painter, printer and canvas are shared
 * by these calls, so one object handles one document at a time.
 */
#include "masterdata/QuorEtiquetaQt.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

void TCanvasPintor::Fonte(int alturaPontos, bool negrito)
{
    // Altura do caractere sem o espaço entre linhas: o tamanho em pixels da fonte.
    QFont f(QStringLiteral("Arial"));
    // Qt rejects a pixel size of zero or less, so a height that rounds down to 0 becomes 1.
    f.setPixelSize(qMax(1, alturaPontos));
    f.setBold(negrito);
    m_pintor->setFont(f);
}

int TCanvasPintor::LarguraTexto(const QString& texto)
{
    return m_pintor->fontMetrics().horizontalAdvance(texto);
}

void TCanvasPintor::Texto(int x, int y, const QString& texto)
{
    // drawText places the baseline, not the top: with y = 100 and an ascent of 30, the baseline
    // goes to 130.
    m_pintor->drawText(x, y + m_pintor->fontMetrics().ascent(), texto);
}

void TCanvasPintor::Caneta(const QColor& cor, int largura)
{
    m_pintor->setPen(QPen(cor, largura));
    // Without a brush, Retangulo draws just the outline and keeps what lies inside it.
    m_pintor->setBrush(Qt::NoBrush);
}

void TCanvasPintor::Retangulo(int x1, int y1, int x2, int y2)
{
    m_pintor->drawRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

void TCanvasPintor::Linha(int x1, int y1, int x2, int y2)
{
    m_pintor->drawLine(x1, y1, x2, y2);
}

void TCanvasPintor::Preenche(int x1, int y1, int x2, int y2, const QColor& cor)
{
    // A QRect built from two points includes both corners, hence the -1: x1 = 10 and x2 = 50 fill
    // columns 10 to 49, and an area starting at 50 does not overlap.
    m_pintor->fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), cor);
}

void TCanvasPintor::Barra(int x, int y, int largura, int altura)
{
    // fillRect ignores the current pen, so the line width set by Caneta cannot widen a bar.
    m_pintor->fillRect(x, y, largura, altura, Qt::black);
}

namespace {

class TImpressoraEtiquetaQt final : public IImpressoraEtiqueta {
public:
    QStringList Impressoras() override { return QPrinterInfo::availablePrinterNames(); }
    QStringList Papeis(const QString& impressora) override
    {
        QStringList r;
        for (const QPageSize& p : QPrinterInfo::printerInfo(impressora).supportedPageSizes()) r << p.name();
        return r;
    }
    bool Seleciona(const QString& impressora, const QString& papel) override
    {
        m_impressora.setPrinterName(impressora);
        // The name is compared with the same p.name() that Papeis lists; a translated or shortened
        // name would not match.
        if (!papel.isEmpty()) {
            for (const QPageSize& p : QPrinterInfo::printerInfo(impressora).supportedPageSizes())
                if (p.name() == papel) m_impressora.setPageSize(p);
        }
        m_impressora.setPageOrientation(QPageLayout::Portrait);
        // Puts the origin at the corner of the paper instead of the printable area, so positions
        // count from the paper edge.
        m_impressora.setFullPage(true);
        return true;
    }
    ICanvasEtiqueta* Inicia(const QString& titulo) override
    {
        m_impressora.setDocName(titulo);
        // When the job cannot start, the caller gets null and no new canvas is made.
        if (!m_pintor.begin(&m_impressora)) return nullptr;
        m_canvas = std::make_unique<TCanvasPintor>(&m_pintor);
        return m_canvas.get();
    }
    void NovaPagina() override { m_impressora.newPage(); }
    void Termina() override
    {
        // The check allows Termina after an Inicia that failed.
        if (m_pintor.isActive()) m_pintor.end();
    }
    int DpiX() override { return m_impressora.logicalDpiX(); }
    int DpiY() override { return m_impressora.logicalDpiY(); }

private:
    QPrinter m_impressora{QPrinter::HighResolution};
    // Declared after the printer so that it is destroyed first; a painter must not outlive its
    // device.
    QPainter m_pintor;
    std::unique_ptr<TCanvasPintor> m_canvas;
};

// A biblioteca das telas registra a impressora do sistema ao carregar.
const bool registrada = [] {
    // This runs at load time, possibly before the application object exists, so the lambda leaves
    // building the QPrinter to the moment the factory is called.
    DefineImpressoraEtiqueta([] { return NovaImpressoraEtiquetaQt(); });
    return true;
}();

} // namespace

std::unique_ptr<IImpressoraEtiqueta> NovaImpressoraEtiquetaQt()
{
    return std::make_unique<TImpressoraEtiquetaQt>();
}
