/*
 * Turns one page of a PDF into a grey image, reads the document's text and font list with the
 * poppler command-line tools, and compares two such images pixel by pixel. The tools run one after
 * another through Saida, which blocks until the process ends and hands back its standard output.
 * The page image comes back another way, as a .pgm file written beside the PDF.
 */
#include "tests/support/VistaPDF.h"

#include <QProcess>

namespace {

QString Saida(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    // A tool that does not start, or runs past 60 seconds, gives an empty string, the same as a
    // tool that prints nothing.
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TVistaPDF VistaPDF(const QString& arquivo, int pagina)
{
    TVistaPDF v;
    const QString numero = QString::number(pagina);
    const QString imagem = arquivo + QStringLiteral("-p") + numero;
    Saida(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                          QStringLiteral("-f"), numero, QStringLiteral("-l"), numero,
                                          QStringLiteral("-singlefile"), arquivo, imagem});
    v.Pagina = QImage(imagem + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
    v.Texto = Saida(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), arquivo, QStringLiteral("-")});
    const QStringList linhas = Saida(QStringLiteral("pdffonts"), {arquivo}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // sem o número do objeto (as duas últimas colunas)
    for (const QString& l : linhas.mid(2)) {
        QStringList colunas = l.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A row ending in "12 0" loses those two pieces; rows of two pieces or fewer stay whole.
        if (colunas.size() > 2) colunas.resize(colunas.size() - 2);
        v.Fontes << colunas.join(QLatin1Char(' '));
    }
    return v;
}

int EscurosSemPar(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != QImage::Format_Grayscale8 || b.format() != QImage::Format_Grayscale8)
        return -1;
    int n = 0;
    // The one-pixel frame is left out, so the 3x3 block read from b stays inside the image.
    for (int y = 1; y + 1 < a.height(); ++y) {
        const uchar* la = a.constScanLine(y);
        for (int x = 1; x + 1 < a.width(); ++x) {
            if (la[x] >= 128) continue;
            bool par = false;
            for (int dy = -1; dy <= 1 && !par; ++dy) {
                const uchar* lb = b.constScanLine(y + dy);
                for (int dx = -1; dx <= 1 && !par; ++dx) par = lb[x + dx] < 128;
            }
            if (!par) ++n;
        }
    }
    return n;
}
