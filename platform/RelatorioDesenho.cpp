// Desenho das páginas preparadas: texto, linhas, formas, imagens, códigos de
// barras e QR codes, em qualquer dispositivo (imagem, PDF, impressora).
#include "platform/CodigoBarras.h"
#include "platform/QRCode.h"
#include "platform/RelatorioBandas.h"
#include "platform/RelatorioPDF.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

extern const QChar MarcaTotalPaginas;

QFont FonteQt(const TFonteRelatorio& f)
{
    QFont fonte(f.Nome);
    fonte.setPointSizeF(f.Tamanho > 0 ? f.Tamanho : 9);
    fonte.setBold(f.Negrito);
    fonte.setItalic(f.Italico);
    fonte.setUnderline(f.Sublinhado);
    return fonte;
}

namespace {

// Folga interna dos textos, na horizontal (mm).
constexpr double kFolgaTexto = FolgaTextoMm;
// Resolução das medidas de texto independentes do dispositivo.
constexpr int kDpiMedida = 600;

QImage& DispositivoMedida()
{
    static QImage img = [] {
        QImage i(4, 4, QImage::Format_ARGB32);
        const int dpm = int(std::lround(kDpiMedida / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

// Uma fonte de relatório já resolvida: a fonte do Qt e as métricas no
// dispositivo de medida. Um relatório usa poucas fontes e mede milhares de
// textos: montar a fonte e as métricas a cada medida custava mais que medir.
struct TFonteResolvida {
    TFonteRelatorio Fonte;
    QFont Qt;
    QFontMetricsF Metricas;
    // Alturas já medidas (texto, largura, modo): numa nota, as colunas dos
    // itens repetem os mesmos valores linha após linha.
    QHash<std::pair<QString, std::pair<double, int>>, double> Alturas;
};

TFonteResolvida& FonteResolvida(const TFonteRelatorio& f)
{
    // Uma lista por thread (as fontes do Qt não são divididas entre threads);
    // a última achada é conferida primeiro.
    thread_local std::vector<std::unique_ptr<TFonteResolvida>> fontes;
    thread_local size_t ultima = 0;
    if (ultima < fontes.size() && MesmaFonte(fontes[ultima]->Fonte, f)) return *fontes[ultima];
    for (size_t i = 0; i < fontes.size(); ++i)
        if (MesmaFonte(fontes[i]->Fonte, f)) {
            ultima = i;
            return *fontes[i];
        }
    // Fontes demais (nomes vindos de modelos): recomeça a lista.
    if (fontes.size() >= 64) fontes.clear();
    const QFont qt = FonteQt(f);
    fontes.push_back(std::make_unique<TFonteResolvida>(TFonteResolvida{f, qt, QFontMetricsF(qt, &DispositivoMedida()), {}}));
    ultima = fontes.size() - 1;
    return *fontes.back();
}

QString TextoFinal(const QString& texto, int totalPaginas)
{
    QString t = texto;
    if (t.contains(MarcaTotalPaginas)) t.replace(MarcaTotalPaginas, QString::number(totalPaginas));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

int FlagsTexto(const TObjetoRelatorio& o)
{
    int f = 0;
    switch (o.Alinhamento) {
    case TAlinhamento::Esquerda: f |= Qt::AlignLeft; break;
    case TAlinhamento::Centro: f |= Qt::AlignHCenter; break;
    case TAlinhamento::Direita: f |= Qt::AlignRight; break;
    case TAlinhamento::Justificado: f |= Qt::AlignJustify; break;
    }
    switch (o.Vertical) {
    case TAlinhamentoVertical::Topo: f |= Qt::AlignTop; break;
    case TAlinhamentoVertical::Meio: f |= Qt::AlignVCenter; break;
    case TAlinhamentoVertical::Base: f |= Qt::AlignBottom; break;
    }
    if (o.Quebra) f |= Qt::TextWordWrap;
    return f;
}

// Texto disposto em linhas no dispositivo do pintor, pela mesma regra do
// drawText do Qt com quebra por palavra: as linhas saem em pixels inteiros,
// separadas pela entrelinha da fonte, e só até a primeira que alcança a
// altura do quadro (as de baixo não seriam vistas). Altura e Largura são as
// do bloco dessas linhas, que decide o alinhamento e o corte.
struct TTextoDisposto {
    std::unique_ptr<QTextLayout> Layout;
    qreal Altura = 0;
    qreal Largura = 0;
};

// O texto dividido em linhas na largura e altura do quadro, uma vez só: o
// corte e o desenho usam as mesmas linhas, sem medir o texto de novo.
void DisporTexto(TTextoDisposto& d, const QString& texto, const QFont& fonte, const QSizeF& quadro, int flags,
    Qt::LayoutDirection direcao)
{
    // Como no drawText: tabulação e CR viram espaço, LF vira quebra de linha.
    QString t = texto;
    for (QChar& c : t) {
        if (c == u'\r' || c == u'\t') c = u' ';
        else if (c == u'\n') c = QChar::LineSeparator;
    }
    d.Layout = std::make_unique<QTextLayout>(t, fonte);
    QTextOption opcao;
    opcao.setTextDirection(direcao);
    opcao.setAlignment((flags & Qt::AlignJustify) ? Qt::AlignJustify : Qt::AlignLeft);
    d.Layout->setTextOption(opcao);
    d.Layout->setCacheEnabled(true);
    const qreal larguraLinha = (flags & Qt::TextWordWrap) ? qMax<qreal>(0, quadro.width()) : 0x01000000;
    const qreal entrelinha = QFontMetricsF(fonte).leading();
    qreal altura = -entrelinha, largura = 0;
    d.Layout->beginLayout();
    for (;;) {
        QTextLine l = d.Layout->createLine();
        if (!l.isValid()) break;
        l.setLineWidth(larguraLinha);
        altura += entrelinha;
        altura = qCeil(altura);
        l.setPosition(QPointF(0, altura));
        altura += l.ascent() + l.descent();
        largura = qMax(largura, l.naturalTextWidth());
        if (altura >= quadro.height()) break;
    }
    d.Layout->endLayout();
    d.Altura = altura;
    d.Largura = largura;
}

// Textos já dispostos durante o desenho de um relatório: numa nota, as
// colunas dos itens repetem os mesmos valores no mesmo quadro linha após
// linha, e cada um é disposto uma vez. Vale para um pintor só (as linhas são
// do dispositivo dele).
class TTextosDispostos {
public:
    const TTextoDisposto& Disposto(const QString& texto, const TFonteRelatorio& f, const QFont& fonte,
        const QSizeF& quadro, int flags, Qt::LayoutDirection direcao)
    {
        TChave chave{texto, f, quadro.width(), quadro.height(), flags, direcao};
        auto achado = m_textos.find(chave);
        if (achado != m_textos.end()) return achado->second;
        // Textos demais (um relatório enorme de textos únicos): recomeça, para
        // a memória não crescer com o relatório.
        if (m_textos.size() >= 4000) m_textos.clear();
        TTextoDisposto& d = m_textos[std::move(chave)];
        DisporTexto(d, texto, fonte, quadro, flags, direcao);
        return d;
    }

private:
    struct TChave {
        QString Texto;
        TFonteRelatorio Fonte;
        qreal Largura, Altura;
        int Flags;
        Qt::LayoutDirection Direcao;
        bool operator==(const TChave& o) const
        {
            return Largura == o.Largura && Altura == o.Altura && Flags == o.Flags && Direcao == o.Direcao &&
                   MesmaFonte(Fonte, o.Fonte) && Texto == o.Texto;
        }
    };
    struct THashChave {
        size_t operator()(const TChave& c) const
        {
            return qHashMulti(0, c.Texto, c.Fonte.Nome, c.Fonte.Tamanho, c.Largura, c.Altura, c.Flags);
        }
    };
    std::unordered_map<TChave, TTextoDisposto, THashChave> m_textos;
};

class TPintor {
public:
    // pdf: quando dado, o desenho vai para ele (o pintor só dispõe os textos).
    TPintor(QPainter& p, int totalPaginas, TTextosDispostos& textos, TEscritorPDF* pdf = nullptr)
        : m_p(p), m_total(totalPaginas), m_textos(textos), m_pdf(pdf)
    {
        QPaintDevice* d = p.device();
        m_fx = d->logicalDpiX() / 25.4;
        m_fy = d->logicalDpiY() / 25.4;
    }

    QRectF Ret(double x, double y, double w, double h) const { return QRectF(x * m_fx, y * m_fy, w * m_fx, h * m_fy); }
    QRectF Ret(const TObjetoRelatorio& o) const { return Ret(o.X, o.Y, o.Largura, o.Altura); }
    double Px(double mm) const { return std::max(mm * m_fx, 1.0); }

    QPen Caneta(const QColor& cor, double espessura) const
    {
        if (espessura <= 0 || !cor.isValid()) return QPen(Qt::NoPen);
        QPen c(cor);
        c.setWidthF(Px(espessura));
        c.setCapStyle(Qt::FlatCap);
        c.setJoinStyle(Qt::MiterJoin);
        return c;
    }

    void Desenha(const TItemPreparado& item)
    {
        const TObjetoRelatorio& o = item.Objeto;
        const QRectF r = Ret(o);
        if (o.Tipo != TTipoObjeto::Forma && o.Tipo != TTipoObjeto::Retangulo && o.Tipo != TTipoObjeto::Linha &&
            o.Fundo.isValid()) {
            if (m_pdf) m_pdf->PreencheRetangulo(r, o.Fundo);
            else m_p.fillRect(r, o.Fundo);
        }
        if (m_pdf) {
            DesenhaNoPDF(item, r);
            return;
        }
        switch (o.Tipo) {
        case TTipoObjeto::Texto: Texto(o, r, TextoFinal(item.Texto, m_total)); break;
        case TTipoObjeto::Linha:
            m_p.setPen(Caneta(o.Cor, o.Espessura));
            m_p.drawLine(QPointF(o.X * m_fx, o.Y * m_fy), QPointF((o.X + o.Largura) * m_fx, (o.Y + o.Altura) * m_fy));
            break;
        case TTipoObjeto::Retangulo:
            m_p.setPen(Caneta(o.Cor, o.Espessura));
            m_p.setBrush(o.Fundo.isValid() ? QBrush(o.Fundo) : QBrush(Qt::NoBrush));
            m_p.drawRect(r);
            break;
        case TTipoObjeto::Forma: Forma(o, r); break;
        case TTipoObjeto::Imagem: Imagem(o, r, item.Valor); break;
        case TTipoObjeto::CodigoBarras: CodigoBarras(o, r, TextoFinal(item.Texto, m_total)); break;
        case TTipoObjeto::QRCode:
            if (!item.Texto.trimmed().isEmpty()) DesenhaQRCode(m_p, r, TextoFinal(item.Texto, m_total).toUtf8());
            break;
        }
        Bordas(o, r);
    }

private:
    // Os desenhos que o PDF do programa escreve (os que PDFDoProgramaServe
    // aceita); o texto segue o Texto, com as mesmas linhas.
    void DesenhaNoPDF(const TItemPreparado& item, const QRectF& r)
    {
        const TObjetoRelatorio& o = item.Objeto;
        auto espessura = [this](double mm) { return mm > 0 ? Px(mm) : 0.0; };
        switch (o.Tipo) {
        case TTipoObjeto::Texto: Texto(o, r, TextoFinal(item.Texto, m_total)); break;
        case TTipoObjeto::Linha:
            m_pdf->Linha(QPointF(o.X * m_fx, o.Y * m_fy), QPointF((o.X + o.Largura) * m_fx, (o.Y + o.Altura) * m_fy), o.Cor,
                espessura(o.Espessura));
            break;
        case TTipoObjeto::Retangulo: m_pdf->Retangulo(r, o.Cor, espessura(o.Espessura), o.Fundo); break;
        case TTipoObjeto::Imagem: Imagem(o, r, item.Valor); break;
        case TTipoObjeto::QRCode:
            if (!item.Texto.trimmed().isEmpty() && r.width() > 0 && r.height() > 0)
                m_pdf->Mascara(QuadradoQRCode(r), ImagemQRCode(TextoFinal(item.Texto, m_total).toUtf8()));
            break;
        default: break;
        }
        if (o.Bordas.isEmpty() || o.EspessuraBorda <= 0) return;
        const double e = espessura(o.EspessuraBorda);
        if (o.Bordas.contains(QLatin1Char('E'))) m_pdf->Linha(r.topLeft(), r.bottomLeft(), o.CorBorda, e);
        if (o.Bordas.contains(QLatin1Char('T'))) m_pdf->Linha(r.topLeft(), r.topRight(), o.CorBorda, e);
        if (o.Bordas.contains(QLatin1Char('D'))) m_pdf->Linha(r.topRight(), r.bottomRight(), o.CorBorda, e);
        if (o.Bordas.contains(QLatin1Char('B'))) m_pdf->Linha(r.bottomLeft(), r.bottomRight(), o.CorBorda, e);
    }

    void Texto(const TObjetoRelatorio& o, const QRectF& r, const QString& texto)
    {
        if (texto.isEmpty()) return;
        // A fonte só muda quando o texto pede outra (a maioria dos textos
        // seguidos de uma página usa a mesma).
        if (!m_temFonte || !MesmaFonte(m_fonte, o.Fonte)) {
            m_p.setFont(FonteResolvida(o.Fonte).Qt);
            m_fonte = o.Fonte;
            m_temFonte = true;
        }
        // O texto só usa a cor da caneta: a caneta das linhas fica quando a
        // cor é a mesma (trocar a caneta a cada texto reescreve o estado do
        // traço no PDF).
        const QColor cor = o.Cor.isValid() ? o.Cor : QColor(Qt::black);
        const QPen& atual = m_p.pen();
        if (m_pdf) {
            // a cor vai com cada trecho de texto
        } else if (atual.style() == Qt::NoPen || atual.brush().style() != Qt::SolidPattern) {
            m_p.setPen(cor);
        } else if (atual.color() != cor) {
            QPen caneta(atual);
            caneta.setColor(cor);
            m_p.setPen(caneta);
        }
        const int flags = FlagsTexto(o);
        // O estado do pintor só é guardado quando o texto gira ou é cortado.
        bool guardado = false;
        QRectF area = r;
        if (o.Rotacao) {
            m_p.save();
            guardado = true;
            m_p.translate(r.center());
            m_p.rotate(-o.Rotacao);
            area = (o.Rotacao == 90 || o.Rotacao == 270) ? QRectF(-r.height() / 2, -r.width() / 2, r.height(), r.width())
                                                         : QRectF(-r.width() / 2, -r.height() / 2, r.width(), r.height());
        }
        const QRectF interna = area.adjusted(kFolgaTexto * m_fx, 0, -kFolgaTexto * m_fx, 0);
        if (m_pdf && (m_p.layoutDirection() == Qt::RightToLeft || o.Rotacao)) {
            m_pdf->NaoServe();
            return;
        }
        if (m_p.layoutDirection() == Qt::RightToLeft || texto.contains(QChar(0x9c))) {
            // Escrita da direita para a esquerda ou texto de várias
            // variantes: fica com o drawText do Qt.
            m_p.drawText(interna, flags, texto);
            if (guardado) m_p.restore();
            return;
        }
        const TTextoDisposto& d =
            m_textos.Disposto(texto, o.Fonte, m_p.font(), interna.size(), flags, m_p.layoutDirection());
        double yoff = 0, xoff = 0;
        if (flags & Qt::AlignBottom) yoff = interna.height() - d.Altura;
        else if (flags & Qt::AlignVCenter) yoff = (interna.height() - d.Altura) / 2;
        if (flags & Qt::AlignRight) xoff = interna.width() - d.Largura;
        else if (flags & Qt::AlignHCenter) xoff = (interna.width() - d.Largura) / 2;
        // Texto maior que o quadro é cortado nas bordas do quadro.
        bool recortado = false;
        if (!interna.contains(QRectF(interna.x() + xoff, interna.y() + yoff, d.Largura, d.Altura))) {
            if (m_pdf) {
                m_pdf->Recorta(interna);
                recortado = true;
            } else {
                if (!guardado) m_p.save();
                guardado = true;
                m_p.setClipRect(interna, Qt::IntersectClip);
            }
        }
        for (int i = 0; i < d.Layout->lineCount(); ++i) {
            const QTextLine linha = d.Layout->lineAt(i);
            const qreal avanco = linha.horizontalAdvance();
            double x = 0;
            if (flags & Qt::AlignRight) x = interna.width() - avanco;
            else if (flags & Qt::AlignHCenter) x = (interna.width() - avanco) / 2;
            const QPointF origem(interna.x() + x, interna.y() + yoff);
            if (m_pdf) {
                const QString textoLinha = d.Layout->text().mid(linha.textStart(), linha.textLength());
                for (const QGlyphRun& trecho : linha.glyphRuns()) m_pdf->Glifos(trecho, origem, cor, o.Inclinacao, textoLinha);
                if (o.Fonte.Sublinhado) Sublinha(linha, origem, cor);
                continue;
            }
            if (o.Inclinacao == 0) {
                linha.draw(&m_p, origem);
                continue;
            }
            // a linha inclina em torno da sua linha de base, que fica no lugar
            const QTransform antes = m_p.transform();
            const qreal base = origem.y() + linha.y() + linha.ascent();
            m_p.translate(0, base);
            m_p.shear(-o.Inclinacao, 0);
            m_p.translate(0, -base);
            linha.draw(&m_p, origem);
            m_p.setTransform(antes);
        }
        if (recortado) m_pdf->Restaura();
        if (guardado) m_p.restore();
    }

    // O traço do sublinhado de uma linha no PDF do programa, onde o Qt o põe:
    // abaixo da linha de base pela posição do sublinhado da fonte (arredondada
    // para baixo da letra, sem passar da descida), na espessura dela, do
    // começo ao fim do texto da linha.
    void Sublinha(const QTextLine& linha, const QPointF& origem, const QColor& cor)
    {
        if (linha.textLength() <= 0) return;
        const QFontMetricsF m(m_p.font(), m_p.device());
        qreal deslocamento = std::ceil(m.underlinePos()) + 0.5;
        if (m.underlinePos() <= m.descent()) deslocamento = std::min(deslocamento, m.descent() - 0.5);
        const qreal y = origem.y() + linha.y() + linha.ascent() + deslocamento;
        const qreal x = origem.x() + linha.x();
        m_pdf->Linha(QPointF(std::floor(x), y), QPointF(std::floor(x + linha.naturalTextWidth()), y), cor, m.lineWidth());
    }

    void Forma(const TObjetoRelatorio& o, const QRectF& r)
    {
        m_p.setPen(Caneta(o.Cor, o.Espessura));
        m_p.setBrush(o.Fundo.isValid() ? QBrush(o.Fundo) : QBrush(Qt::NoBrush));
        switch (o.Forma) {
        case TFormaObjeto::Retangulo: m_p.drawRect(r); break;
        case TFormaObjeto::RetanguloArredondado: {
            const double raio = std::min(r.width(), r.height()) / 6;
            m_p.drawRoundedRect(r, raio, raio);
            break;
        }
        case TFormaObjeto::Elipse: m_p.drawEllipse(r); break;
        case TFormaObjeto::Triangulo: {
            const QPointF pts[3] = {QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()};
            m_p.drawPolygon(pts, 3);
            break;
        }
        case TFormaObjeto::Losango: {
            const QPointF pts[4] = {QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                    QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())};
            m_p.drawPolygon(pts, 4);
            break;
        }
        }
    }

    void Imagem(const TObjetoRelatorio& o, const QRectF& r, const QVariant& valor)
    {
        if (valor.metaType().id() != QMetaType::QImage) return;
        const QImage img = valor.value<QImage>();
        if (img.isNull() || r.isEmpty()) return;
        auto desenha = [&](const QRectF& quadro) {
            if (m_pdf) m_pdf->Imagem(quadro, img);
            else m_p.drawImage(quadro, img);
        };
        switch (o.Ajuste) {
        case TAjusteImagem::Esticar: desenha(r); break;
        case TAjusteImagem::Proporcional: {
            QSizeF s = img.size();
            s.scale(r.size(), Qt::KeepAspectRatio);
            desenha(QRectF(r.left() + (r.width() - s.width()) / 2, r.top() + (r.height() - s.height()) / 2, s.width(),
                s.height()));
            break;
        }
        case TAjusteImagem::Centro: {
            // Tamanho natural pela resolução da imagem (96 ppp quando não tem).
            const double dpmx = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() : 96 / 0.0254;
            const double dpmy = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 96 / 0.0254;
            const QSizeF s(img.width() / dpmx * 1000 * m_fx, img.height() / dpmy * 1000 * m_fy);
            const QRectF quadro(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height());
            if (m_pdf) {
                m_pdf->Recorta(r);
                m_pdf->Imagem(quadro, img);
                m_pdf->Restaura();
                break;
            }
            m_p.save();
            m_p.setClipRect(r, Qt::IntersectClip);
            m_p.drawImage(quadro, img);
            m_p.restore();
            break;
        }
        }
    }

    void CodigoBarras(const TObjetoRelatorio& o, const QRectF& r, const QString& texto)
    {
        TTipoCodigoBarras tipo;
        if (!TipoCodigoBarrasPorNome(o.Simbologia, tipo)) return;
        QString legivel;
        const QVector<bool> modulos = ModulosCodigoBarras(tipo, texto.trimmed(), o.Digito, &legivel);
        if (modulos.isEmpty()) return;
        const double modulo = o.Modulo * (o.Zoom > 0 ? o.Zoom : 1) * m_fx;
        QRectF barras = r;
        double alturaTexto = 0;
        if (o.MostraTexto) {
            m_p.setFont(FonteResolvida(o.Fonte).Qt);
            m_fonte = o.Fonte;
            m_temFonte = true;
            alturaTexto = m_p.fontMetrics().height();
            barras.setHeight(std::max(0.0, r.height() - alturaTexto));
        }
        const double largura = DesenhaModulos(m_p, modulos, barras, modulo);
        if (o.MostraTexto) {
            m_p.setPen(Qt::black);
            m_p.drawText(QRectF(r.left(), barras.bottom(), largura, alturaTexto), Qt::AlignHCenter | Qt::AlignTop, legivel);
        }
    }

    void Bordas(const TObjetoRelatorio& o, const QRectF& r)
    {
        if (o.Bordas.isEmpty() || o.EspessuraBorda <= 0) return;
        m_p.setPen(Caneta(o.CorBorda, o.EspessuraBorda));
        if (o.Bordas.contains(QLatin1Char('E'))) m_p.drawLine(r.topLeft(), r.bottomLeft());
        if (o.Bordas.contains(QLatin1Char('T'))) m_p.drawLine(r.topLeft(), r.topRight());
        if (o.Bordas.contains(QLatin1Char('D'))) m_p.drawLine(r.topRight(), r.bottomRight());
        if (o.Bordas.contains(QLatin1Char('B'))) m_p.drawLine(r.bottomLeft(), r.bottomRight());
    }

    QPainter& m_p;
    int m_total;
    TTextosDispostos& m_textos;
    TEscritorPDF* m_pdf = nullptr;
    double m_fx = 1, m_fy = 1;
    // A fonte posta no pintor pelo último texto.
    TFonteRelatorio m_fonte;
    bool m_temFonte = false;
};

// Tamanho do papel sempre em retrato; a orientação diz se a folha deita.
QPageSize TamanhoPagina(const TPaginaPreparada& p)
{
    return QPageSize(QSizeF(std::min(p.Largura, p.Altura), std::max(p.Largura, p.Altura)), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
}

QPageLayout::Orientation Orientacao(const TPaginaPreparada& p)
{
    return p.Largura > p.Altura ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

const QFontMetricsF& MetricasFonteRelatorio(const TFonteRelatorio& fonte)
{
    return FonteResolvida(fonte).Metricas;
}

double AlturaTextoMm(const TObjetoRelatorio& o, const QString& texto)
{
    const QString t = TextoFinal(texto, 999);
    if (t.isEmpty()) return 0;
    const double fx = kDpiMedida / 25.4;
    TFonteResolvida& fonte = FonteResolvida(o.Fonte);
    const double largura = std::max(1.0, (o.Largura - 2 * kFolgaTexto) * fx);
    const int flags = FlagsTexto(o);
    auto chave = std::make_pair(t, std::make_pair(largura, flags));
    if (const auto achada = fonte.Alturas.constFind(chave); achada != fonte.Alturas.constEnd()) return *achada;
    const QRectF r = fonte.Metricas.boundingRect(QRectF(0, 0, largura, 1e7), flags, t);
    const double altura = r.height() / fx + 0.3;
    if (fonte.Alturas.size() >= 20000) fonte.Alturas.clear();
    fonte.Alturas.insert(std::move(chave), altura);
    return altura;
}

namespace {

void DesenhaPaginaCom(const TRelatorioPreparado& r, QPainter& pintor, int pagina, TTextosDispostos& textos,
    TEscritorPDF* pdf = nullptr)
{
    if (pagina < 0 || pagina >= r.TotalPaginas()) return;
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing, true);
    pintor.setRenderHint(QPainter::TextAntialiasing, true);
    TPintor p(pintor, r.TotalPaginas(), textos, pdf);
    for (const TItemPreparado& item : r.Paginas[size_t(pagina)].Itens) p.Desenha(item);
    pintor.restore();
}

} // namespace

void TRelatorioPreparado::DesenhaPagina(QPainter& pintor, int pagina) const
{
    TTextosDispostos textos;
    DesenhaPaginaCom(*this, pintor, pagina, textos);
}

QImage TRelatorioPreparado::ImagemPagina(int pagina, double dpi) const
{
    if (pagina < 0 || pagina >= TotalPaginas() || dpi <= 0) return {};
    const TPaginaPreparada& pg = Paginas[size_t(pagina)];
    QImage img(int(std::lround(pg.Largura / 25.4 * dpi)), int(std::lround(pg.Altura / 25.4 * dpi)),
               QImage::Format_RGB32);
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    DesenhaPagina(p, pagina);
    p.end();
    return img;
}

namespace {

std::atomic<quint64> g_pdfsPeloQt{0};

void EscrevePDF(QPdfWriter& w, const TRelatorioPreparado& r, const QString& destino, const QString& titulo)
{
    ++g_pdfsPeloQt;
    w.setResolution(600);
    w.setCreator(QStringLiteral("Balvex"));
    if (!titulo.isEmpty()) w.setTitle(titulo);
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!r.Paginas.empty()) {
        w.setPageSize(TamanhoPagina(r.Paginas.front()));
        w.setPageOrientation(Orientacao(r.Paginas.front()));
    }
    QPainter p;
    if (!p.begin(&w)) throw ERelatorio(QStringLiteral("Erro ao gerar PDF: ") + destino);
    {
        // Os textos dispostos valem para todas as páginas deste PDF.
        TTextosDispostos textos;
        for (int i = 0; i < r.TotalPaginas(); ++i) {
            if (i > 0) {
                w.setPageSize(TamanhoPagina(r.Paginas[size_t(i)]));
                w.setPageOrientation(Orientacao(r.Paginas[size_t(i)]));
                w.newPage();
            }
            DesenhaPaginaCom(r, p, i, textos);
        }
    }
    p.end();
}

// O PDF do programa serve quando todo desenho das páginas é um que ele
// escreve (os outros vão pelo escritor do Qt).
bool PDFDoProgramaServe(const TRelatorioPreparado& r)
{
    for (const TPaginaPreparada& pg : r.Paginas)
        for (const TItemPreparado& item : pg.Itens) {
            const TObjetoRelatorio& o = item.Objeto;
            // cores meio transparentes ficam com o escritor do Qt
            auto meia = [](const QColor& c) { return c.isValid() && c.alpha() != 255 && c.alpha() != 0; };
            if (meia(o.Cor) || meia(o.Fundo) || meia(o.CorBorda)) return false;
            switch (o.Tipo) {
            case TTipoObjeto::Texto:
                if (o.Rotacao || (o.Fonte.Sublinhado && o.Inclinacao) || o.Alinhamento == TAlinhamento::Justificado ||
                    item.Texto.contains(QChar(0x9c)))
                    return false;
                break;
            case TTipoObjeto::Linha:
            case TTipoObjeto::Retangulo:
            case TTipoObjeto::QRCode: break;
            case TTipoObjeto::Imagem: break;
            default: return false;
            }
        }
    return !r.Paginas.empty();
}

// O PDF pelo escritor do programa; false quando ele não serve a estas páginas.
bool PDFDoPrograma(const TRelatorioPreparado& r, const QString& titulo, QByteArray& saida)
{
    if (PDFSoPeloEscritorDoQt || !PDFDoProgramaServe(r)) return false;
    // O pintor, num PDF do Qt que é jogado fora, só dispõe os textos: no
    // mesmo dispositivo, as linhas e as posições dos glifos são as do PDF do
    // Qt. Sem texto desenhado nele, o Qt não embute fonte nenhuma.
    QBuffer descarte;
    descarte.open(QIODevice::WriteOnly);
    QPdfWriter w(&descarte);
    w.setResolution(600);
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setPageSize(TamanhoPagina(r.Paginas.front()));
    w.setPageOrientation(Orientacao(r.Paginas.front()));
    QPainter p;
    if (!p.begin(&w)) return false;
    TEscritorPDF pdf(p.device()->logicalDpiY());
    {
        TTextosDispostos textos;
        for (int i = 0; i < r.TotalPaginas() && !pdf.Falhou(); ++i) {
            const TPaginaPreparada& pg = r.Paginas[size_t(i)];
            // a folha em pontos inteiros, como a do Qt
            const QRect folha = QPageLayout(TamanhoPagina(pg), Orientacao(pg), QMarginsF()).fullRectPoints();
            pdf.NovaPagina(folha.width(), folha.height());
            DesenhaPaginaCom(r, p, i, textos, &pdf);
        }
    }
    p.end();
    if (pdf.Falhou()) return false;
    saida = pdf.Termina(titulo);
    return true;
}

} // namespace

bool PDFSoPeloEscritorDoQt = false;

quint64 PDFsPeloEscritorDoQt()
{
    return g_pdfsPeloQt;
}

void TRelatorioPreparado::ExportaPDF(const QString& arquivo) const
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ERelatorio(QStringLiteral("Erro ao gerar PDF: ") + arquivo + QStringLiteral(" (") + f.errorString() +
                         QStringLiteral(")"));
    QByteArray pdf;
    if (PDFDoPrograma(*this, Titulo, pdf)) {
        if (f.write(pdf) != pdf.size())
            throw ERelatorio(QStringLiteral("Erro ao gerar PDF: ") + arquivo + QStringLiteral(" (") + f.errorString() +
                             QStringLiteral(")"));
    } else {
        QPdfWriter w(&f);
        EscrevePDF(w, *this, arquivo, Titulo);
    }
    f.close();
}

void TRelatorioPreparado::ExportaPDF(QIODevice* destino) const
{
    ExportaPDF(destino, Titulo);
}

void TRelatorioPreparado::ExportaPDF(QIODevice* destino, const QString& titulo) const
{
    if (!destino || !destino->isWritable()) throw ERelatorio(QStringLiteral("Erro ao gerar PDF: destino não definido"));
    QByteArray pdf;
    if (PDFDoPrograma(*this, titulo, pdf)) {
        if (destino->write(pdf) != pdf.size())
            throw ERelatorio(QStringLiteral("Erro ao gerar PDF: ") + destino->errorString());
        return;
    }
    QPdfWriter w(destino);
    EscrevePDF(w, *this, QStringLiteral("fluxo"), titulo);
}

void TRelatorioPreparado::Imprime(QPrinter& impressora) const
{
    if (Paginas.empty()) return;
    impressora.setFullPage(true);
    impressora.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    impressora.setPageSize(TamanhoPagina(Paginas.front()));
    impressora.setPageOrientation(Orientacao(Paginas.front()));
    if (!Titulo.isEmpty() && impressora.docName().isEmpty()) impressora.setDocName(Titulo);
    QPainter p;
    if (!p.begin(&impressora)) throw ERelatorio(QStringLiteral("Erro ao imprimir: a impressora não pôde ser aberta."));
    // Páginas pedidas no diálogo de impressão (todas quando não há faixa).
    int de = 1, ate = TotalPaginas();
    if (impressora.printRange() == QPrinter::PageRange && impressora.fromPage() > 0) {
        de = std::max(1, impressora.fromPage());
        ate = std::min(TotalPaginas(), impressora.toPage() > 0 ? impressora.toPage() : TotalPaginas());
    }
    TTextosDispostos textos;
    for (int i = de - 1; i < ate; ++i) {
        if (i > de - 1) {
            impressora.setPageSize(TamanhoPagina(Paginas[size_t(i)]));
            impressora.setPageOrientation(Orientacao(Paginas[size_t(i)]));
            impressora.newPage();
        }
        DesenhaPaginaCom(*this, p, i, textos);
    }
    p.end();
}
