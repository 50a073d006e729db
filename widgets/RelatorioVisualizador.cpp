// Visualização modal do relatório preparado: uma página por vez, página
// inteira, largura da página, zoom, navegação, imprimir e fechar.
#include "widgets/RelatorioVisualizador.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "platform/SaidaImpressao.h"
#include "widgets/QuorTextoTela.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Modal dialog over a prepared report. Buttons, keys and window events change m_modo, m_zoom or
// m_pagina and then go through Atualiza, the one place that draws the page. A new control should
// follow the same path, so that the labels and the image stay in step.
class TVisualizador : public QDialog {
public:
    TVisualizador(const TRelatorioPreparado& r, QWidget* pai) : QDialog(pai), m_r(r)
    {
        setObjectName(QStringLiteral("VisualizadorRelatorio"));
        setWindowTitle(r.Titulo.isEmpty() ? QStringLiteral("Visualizar relatório") : r.Titulo);
        setModal(true);
        auto* arranjo = new QVBoxLayout(this);
        auto* barra = new QHBoxLayout();
        // Captures the locals by reference, so it must not outlive the constructor. Buttons enter
        // the bar in call order, which is why the two labels are added between calls.
        auto botao = [&](const char* nome, const QString& texto, const QString& dica) {
            auto* b = new QPushButton(texto, this);
            b->setObjectName(QString::fromLatin1(nome));
            b->setToolTip(dica);
            // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter
            // would then click one of them.
            b->setAutoDefault(false);
            barra->addWidget(b);
            return b;
        };
        QPushButton* inteira = botao("btnPaginaInteira", QStringLiteral("Página inteira"), QStringLiteral("Mostra a página inteira"));
        QPushButton* largura = botao("btnLargura", QStringLiteral("Largura"), QStringLiteral("Ajusta à largura da página"));
        QPushButton* menos = botao("btnZoomMenos", QStringLiteral("-"), QStringLiteral("Diminui o zoom"));
        QPushButton* mais = botao("btnZoomMais", QStringLiteral("+"), QStringLiteral("Aumenta o zoom"));
        m_zoomTexto = new QLabel(this);
        barra->addWidget(m_zoomTexto);
        barra->addSpacing(12);
        QPushButton* anterior = botao("btnAnterior", QStringLiteral("<"), QStringLiteral("Página anterior (PgUp)"));
        m_paginaTexto = new QLabel(this);
        m_paginaTexto->setObjectName(QStringLiteral("lblPagina"));
        barra->addWidget(m_paginaTexto);
        QPushButton* proxima = botao("btnProxima", QStringLiteral(">"), QStringLiteral("Próxima página (PgDn)"));
        barra->addStretch(1);
        QPushButton* imprimir = botao("btnImprimir", QStringLiteral("Imprimir"), QStringLiteral("Imprimir o relatório"));
        QPushButton* fechar = botao("btnFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"));
        arranjo->addLayout(barra);

        m_area = new QScrollArea(this);
        m_area->setAlignment(Qt::AlignCenter);
        m_area->setBackgroundRole(QPalette::Dark);
        m_folha = new QLabel(this);
        m_folha->setObjectName(QStringLiteral("lblFolha"));
        // The scroll area does not resize its widget by default, so the sheet keeps the size that
        // Atualiza gives it and scroll bars appear when it exceeds the viewport.
        m_area->setWidget(m_folha);
        arranjo->addWidget(m_area, 1);

        connect(inteira, &QPushButton::clicked, this, [this] { m_modo = Inteira; Atualiza(); });
        connect(largura, &QPushButton::clicked, this, [this] { m_modo = Largura; Atualiza(); });
        // The step starts from the scale in use, including one computed by a fit mode: a page
        // fitted at 50% goes to 40% here, or to 62.5% with the plus button.
        connect(menos, &QPushButton::clicked, this, [this] { Zoom(m_zoom / 1.25); });
        connect(mais, &QPushButton::clicked, this, [this] { Zoom(m_zoom * 1.25); });
        connect(anterior, &QPushButton::clicked, this, [this] { Vai(m_pagina - 1); });
        connect(proxima, &QPushButton::clicked, this, [this] { Vai(m_pagina + 1); });
        connect(imprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
        connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

        // Quase a tela toda, com lugar para a moldura e a barra de título.
        const QScreen* tela = pai && pai->screen() ? pai->screen() : QApplication::primaryScreen();
        if (tela) {
            const QRect util = tela->availableGeometry();
            // An available area of 1920 x 1000 gives a window of 1536 x 850.
            resize(int(util.width() * 0.8), int(util.height() * 0.85));
        } else {
            resize(900, 650);
        }
        MantemNaTela(this);
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        // The fit modes depend on the viewport size, so the page is drawn again once the window is
        // being shown.
        Atualiza();
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QDialog::resizeEvent(e);
        // A free zoom does not depend on the window size, so resizing then needs no new rendering.
        if (m_modo != Livre) Atualiza();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        switch (e->key()) {
        case Qt::Key_PageDown: Vai(m_pagina + 1); return;
        case Qt::Key_PageUp: Vai(m_pagina - 1); return;
        case Qt::Key_Home: Vai(0); return;
        // With an empty report this asks for page -1, which Vai ignores.
        case Qt::Key_End: Vai(m_r.TotalPaginas() - 1); return;
        case Qt::Key_Plus: Zoom(m_zoom * 1.25); return;
        case Qt::Key_Minus: Zoom(m_zoom / 1.25); return;
        default: QDialog::keyPressEvent(e);
        }
    }

private:
    enum Modo { Inteira, Largura, Livre };

    void Zoom(double z)
    {
        // The mode has to change before Atualiza runs, because a fit mode would overwrite m_zoom
        // with its own scale.
        m_modo = Livre;
        m_zoom = std::clamp(z, 0.1, 8.0);
        Atualiza();
    }

    void Vai(int pagina)
    {
        // Pages count from zero here and from one on the label. Requests outside the range leave
        // the current page as it is, so the arrows and keys need no check of their own at either
        // end.
        if (pagina < 0 || pagina >= m_r.TotalPaginas()) return;
        m_pagina = pagina;
        Atualiza();
    }

    void Imprimir()
    {
        // Sem impressora nenhuma o diálogo do sistema não imprime em lugar
        // algum: o relatório vai para o PDF e o aviso diz onde ficou.
        if (SaidaImpressao::ImpressoraDisponivel(QString()).isEmpty()) {
            try {
                SaidaImpressao::GravaSemImpressora(m_r, m_r.Titulo);
            } catch (const std::exception& e) {
                // Handled here because this runs from a Qt signal, and exceptions must not cross
                // the event loop.
                Tools->Erro(QStringLiteral("Impressão"), TextoErro(e));
            }
            return;
        }
        QPrinter impressora(QPrinter::HighResolution);
        // Offers the whole report as the initial range. The lower limit of 1 keeps the range from
        // ending before it starts when there are no pages.
        impressora.setFromTo(1, std::max(1, m_r.TotalPaginas()));
        QPrintDialog dialogo(&impressora, this);
        if (dialogo.exec() != QDialog::Accepted) return;
        m_r.Imprime(impressora);
    }

    void Atualiza()
    {
        const int total = m_r.TotalPaginas();
        m_paginaTexto->setText(total ? QStringLiteral("Página %1 de %2").arg(m_pagina + 1).arg(total)
                                     : QStringLiteral("Sem páginas"));
        // Must come before the page access below: with no pages, m_pagina is still 0 and would
        // index an empty list.
        if (!total) {
            m_folha->clear();
            return;
        }
        const TPaginaPreparada& pg = m_r.Paginas[size_t(m_pagina)];
        const double dpiTela = logicalDpiX() > 0 ? logicalDpiX() : 96;
        // Leaves 16 pixels of slack in each direction around the fitted page.
        const QSize vista = m_area->viewport()->size() - QSize(16, 16);
        // Page sizes are in millimetres and 25.4 mm make an inch: 210 mm at 96 dpi is about 794
        // pixels at 100%.
        const double larguraPx = pg.Largura / 25.4 * dpiTela;
        const double alturaPx = pg.Altura / 25.4 * dpiTela;
        // The smaller ratio makes both sides fit. A 210 x 297 mm page at 96 dpi in a 968 x 568
        // view gives min(1.22, 0.51), shown as 51%; fitting the width alone gives 122%.
        if (m_modo == Inteira) m_zoom = std::min(vista.width() / larguraPx, vista.height() / alturaPx);
        else if (m_modo == Largura) m_zoom = vista.width() / larguraPx;
        // Also covers the fit modes: a viewport under 16 pixels would give a negative scale, which
        // becomes 0.1.
        m_zoom = std::clamp(m_zoom, 0.1, 8.0);
        m_zoomTexto->setText(QStringLiteral("%1%").arg(int(std::lround(m_zoom * 100))));
        const double ratio = devicePixelRatioF();
        // Rendered in physical pixels to stay sharp on dense screens: 96 dpi at 50% with a ratio
        // of 2 renders at 96 dpi and is shown at half that size.
        QImage img = m_r.ImagemPagina(m_pagina, dpiTela * m_zoom * ratio);
        img.setDevicePixelRatio(ratio);
        m_folha->setPixmap(QPixmap::fromImage(img));
        // The image size is in physical pixels and the label size in logical ones, hence the
        // division.
        m_folha->resize(img.size() / ratio);
    }

    // A reference, not a copy: the report must outlive the dialog and keep its pages while it is
    // open.
    const TRelatorioPreparado& m_r;
    QScrollArea* m_area = nullptr;
    QLabel* m_folha = nullptr;
    QLabel* m_zoomTexto = nullptr;
    QLabel* m_paginaTexto = nullptr;
    int m_pagina = 0;
    double m_zoom = 1;
    Modo m_modo = Inteira;
};

} // namespace

void VisualizaRelatorio(const TRelatorioPreparado& relatorio, QWidget* pai)
{
    TVisualizador v(relatorio, pai);
    // Blocks until the window closes, which keeps the caller's report valid for as long as the
    // dialog refers to it.
    v.exec();
}
