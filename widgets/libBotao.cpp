/*
 * Paints a flat coloured button and runs its click handler, guarding against repeated clicks and
 * escaping exceptions. A left release inside the button, Enter or Space goes through ClickSeguro
 * to Click, which marks the button as waiting, calls OnClick and then restores it. Painting
 * derives colours, text and image from the current state, so most changes store a value and ask
 * for a repaint. The image list and the exception handler are shared by the whole program and
 * should be registered before the code that relies on them runs.
 */
#include "widgets/libBotao.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>

namespace {

// A guarded pointer: it becomes null by itself when the list is destroyed, so later readers get
// null and not a stale address.
QPointer<TListaImagens> g_imagens24;
std::function<void(std::exception_ptr)> g_tratadorExcecao;

qint64 relogioPadrao()
{
    // Started once, on the first call, so buttons using this clock share the same origin.
    static QElapsedTimer inicio = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // +1: o valor 0 quer dizer "nenhum clique ainda".
    return inicio.elapsed() + 1;
}

} // namespace

TListaImagens* ImagensBotoes24()
{
    return g_imagens24.data();
}

void DefineImagensBotoes24(TListaImagens* lista)
{
    g_imagens24 = lista;
}

void DefineTratadorExcecaoEvento(std::function<void(std::exception_ptr)> tratador)
{
    g_tratadorExcecao = std::move(tratador);
}

void TrataExcecaoEvento(std::exception_ptr erro)
{
    // A registered handler takes over completely: no message is shown from here as well.
    if (g_tratadorExcecao) {
        g_tratadorExcecao(erro);
        return;
    }
    const QString mensagem = TextoDaExcecao(erro);
    // Tools can be null, and then the message goes to the Qt log.
    if (Tools) {
        Tools->Erro(QStringLiteral("Erro Inesperado"), QStringLiteral("Erro Inesperado: ") + mensagem);
    } else {
        qCritical("Erro Inesperado: %s", qPrintable(mensagem));
    }
}

TBotao::TBotao(QWidget* pai)
    : QWidget(pai), m_relogio(relogioPadrao)
{
    setCursor(Qt::PointingHandCursor);
    resize(120, 34);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover, true);
    QFont fonte(QStringLiteral("Segoe UI"));
    fonte.setPointSize(12);
    setFont(fonte);
    m_fundo = m_corNormal;
    m_fonte = m_fontCorNormal;

    m_ocioso = new QTimer(this);
    m_ocioso->setSingleShot(true);
    m_ocioso->setInterval(0);
    connect(m_ocioso, &QTimer::timeout, this, [this] { RestauraCursor(); });
}

TBotao::~TBotao()
{
    // Needed when OnClick destroys its own button: Click can no longer undo the cursor, and the
    // override would stay on the whole application.
    if (m_cursorTrocado) {
        QApplication::restoreOverrideCursor();
        m_cursorTrocado = false;
    }
}

void TBotao::AjustaLarguraALegenda()
{
    QString semAtalho = m_caption;
    // Parks each "&&" in a control character while the single shortcut marks are removed, then
    // turns it back into one "&": "A && &B" is measured as "A & B".
    semAtalho.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
    int legenda = QFontMetrics(font()).horizontalAdvance(semAtalho) + 24;
    // A imagem vai ao lado da legenda.
    if (MostraImagem()) legenda += m_images->Imagens.at(m_imageIndex).width() + m_spacing;
    // The minimum only grows: a shorter caption later does not narrow the button. A 100 pixel
    // caption with a 24 pixel image and spacing 4 asks for 100 + 24 + 24 + 4 = 152.
    setMinimumWidth(std::max(minimumWidth(), legenda));
}

QSize TBotao::minimumSizeHint() const
{
    const int linha = QFontMetrics(font()).height();
    return QSize(linha + 8, linha + 8);
}

void TBotao::SetCaption(const QString& texto)
{
    m_caption = texto;
    update();
}

void TBotao::SetCorNormal(const QColor& cor)
{
    m_corNormal = cor;
    // Under the mouse the hover colour stays in m_fundo until the pointer leaves.
    if (!m_hover) m_fundo = cor;
    update();
}

void TBotao::SetImages(TListaImagens* lista)
{
    if (m_images == lista) return;
    m_images = lista;
    update();
}

void TBotao::SetImageIndex(int indice)
{
    if (m_imageIndex == indice) return;
    m_imageIndex = indice;
    update();
}

void TBotao::SetSpacing(int pixels)
{
    if (m_spacing == pixels) return;
    m_spacing = pixels;
    update();
}

void TBotao::DefineCores(const QColor& fundo, const QColor& fonte)
{
    m_fundo = fundo;
    m_fonte = fonte;
    update();
}

// The order is the priority: waiting, disabled, pressed, hover, focus, normal. A focused button
// under the mouse therefore shows the hover colour. Pressed has no flag here; it is recognised by
// m_fundo holding the click colour, set in mousePressEvent.
QColor TBotao::CorFundoAtual() const
{
    if (m_aguardando) return m_corClick;
    if (!isEnabled()) return m_corDisabled;
    if (m_fundo == m_corClick) return m_corClick;
    if (m_hover) return m_corHover;
    if (hasFocus()) return m_corFocus;
    return m_corNormal;
}

// Must test the states in the same order as CorFundoAtual, or text and background would come from
// different states.
QColor TBotao::CorFonteAtual() const
{
    if (m_aguardando) return m_fontCorClick;
    if (!isEnabled()) return m_fontCorDisabled;
    if (m_fundo == m_corClick) return m_fontCorClick;
    if (m_hover) return m_fontCorHover;
    if (hasFocus()) return m_fontCorFocus;
    return m_fontCorNormal;
}

QString TBotao::TextoAtual() const
{
    // O texto de espera só onde cabe inteiro: num botão estreito (o X de
    // fechar) ficaria cortado ("Agu") e diria outra coisa; lá fica a legenda.
    if (m_aguardando && !m_textoAguarde.isEmpty() &&
        QFontMetrics(font()).horizontalAdvance(m_textoAguarde) + 4 <= width())
        return m_textoAguarde;
    return m_caption;
}

bool TBotao::MostraImagem() const
{
    // A destroyed list or an index out of range simply means no image. Waiting hides it too,
    // leaving the width to the text.
    return m_images && m_imageIndex >= 0 && m_imageIndex < m_images->Count() && !m_aguardando;
}

void TBotao::Click()
{
    // OnClick may open a modal dialog, whose nested event loop can deliver another click before
    // the first one returns.
    if (m_aguardando) return;
    const qint64 agora = m_relogio();
    // With an interval of 700 and a last click that ended at 5000, a click at 5600 is dropped and
    // one at 5700 runs. A dropped click does not extend the interval, and an interval of 0 turns
    // the check off.
    if (m_intervaloClique > 0 && m_ultimoClique != 0 && agora - m_ultimoClique < m_intervaloClique) {
        return;
    }

    m_aguardando = true;
    if (!m_cursorTrocado) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorTrocado = true;
    }
    // Com o tratador parado num diálogo modal o laço de eventos roda ocioso:
    // aí a ampulheta sai.
    m_ocioso->start();
    // Paints at once; a mere update would wait for the event loop, which OnClick may hold up until
    // it ends.
    repaint();

    // OnClick may destroy this button, for example by closing its window. After that no member may
    // be touched, and the destructor has already restored the cursor.
    QPointer<TBotao> vivo(this);
    auto termina = [&] {
        if (!vivo) return;
        m_ocioso->stop();
        if (m_cursorTrocado) {
            QApplication::restoreOverrideCursor();
            m_cursorTrocado = false;
        }
        m_aguardando = false;
        // Counted from the end of the handler, so clicks queued up during a slow one fall inside
        // the interval.
        m_ultimoClique = m_relogio();
        repaint();
    };
    try {
        if (OnClick) OnClick();
    } catch (...) {
        termina();
        // The state is restored first, then the exception goes on to whoever called Click.
        throw;
    }
    termina();
}

void TBotao::RestauraCursor()
{
    if (!m_cursorTrocado) return;
    const QCursor* atual = QApplication::overrideCursor();
    // Override cursors form a stack. If other code has put a different cursor on top, popping now
    // would remove that one, so ours stays marked and is undone when the click ends.
    if (atual && atual->shape() == Qt::WaitCursor) {
        QApplication::restoreOverrideCursor();
        m_cursorTrocado = false;
    }
}

// Entry point for mouse and keyboard events, where an exception must not reach Qt. Direct callers
// of Click receive the exception themselves.
void TBotao::ClickSeguro()
{
    try {
        Click();
    } catch (...) {
        TrataExcecaoEvento(std::current_exception());
    }
}

void TBotao::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor fundo = CorFundoAtual();
    const QColor corTexto = CorFonteAtual();
    p.fillRect(rect(), fundo);

    const bool comImagem = MostraImagem();
    const QString texto = TextoAtual();
    QFont fonte = font();
    p.setFont(fonte);
    const QFontMetrics fm(fonte);
    // "&" marca o atalho: não conta na largura.
    QString semAtalho = texto;
    semAtalho.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
    int largura = texto.isEmpty() ? 0 : fm.horizontalAdvance(semAtalho);
    QPixmap imagem;
    if (comImagem) {
        imagem = m_images->Imagens.at(m_imageIndex);
        largura += imagem.width() + m_spacing;
    }
    // Centres image and caption as one block: 80 pixels of content in 120 start at 20. Content
    // that is too wide starts at 2 and loses its right end.
    int x = qMax(2, (width() - largura) / 2);
    if (comImagem) {
        const int y = (height() - imagem.height()) / 2;
        if (isEnabled()) {
            p.drawPixmap(x, y, imagem);
        } else {
            QStyleOption opcao;
            opcao.initFrom(this);
            p.drawPixmap(x, y, style()->generatedIconPixmap(QIcon::Disabled, imagem, &opcao));
        }
        x += imagem.width() + m_spacing;
    }
    if (!texto.isEmpty()) {
        p.setPen(corTexto);
        // Takes the text with its marks, since the mnemonic flag turns them into underlines. Left
        // alignment is right because x already holds the centring.
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                   texto);
    }
    if (hasFocus()) {
        QPen caneta(m_corBordaFoco, 2, Qt::SolidLine);
        caneta.setJoinStyle(Qt::MiterJoin);
        p.setPen(caneta);
        p.setBrush(Qt::NoBrush);
        // A 2 pixel pen straddles its line, so the 1 pixel inset keeps the whole frame inside the
        // widget.
        p.drawRect(QRectF(1, 1, width() - 2, height() - 2));
    }
}

void TBotao::enterEvent(QEnterEvent* evento)
{
    QWidget::enterEvent(evento);
    m_hover = true;
    DefineCores(m_corHover, m_fontCorHover);
}

void TBotao::leaveEvent(QEvent* evento)
{
    QWidget::leaveEvent(evento);
    m_hover = false;
    DefineCores(m_corNormal, m_fontCorNormal);
}

void TBotao::mousePressEvent(QMouseEvent* evento)
{
    if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
    if (evento->button() == Qt::LeftButton) m_pressionado = true;
    // Any mouse button shows the pressed colour, but only the left one arms the click.
    DefineCores(m_corClick, m_fontCorClick);
    evento->accept();
}

void TBotao::mouseReleaseEvent(QMouseEvent* evento)
{
    // Evaluated before the flag is cleared. Dragging out of the button before releasing cancels
    // the click.
    const bool clicou = m_pressionado && evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint());
    if (evento->button() == Qt::LeftButton) m_pressionado = false;
    QPointer<TBotao> vivo(this);
    if (clicou) ClickSeguro();
    // The handler may have destroyed the button, so the colours below can be set only if it still
    // exists.
    if (!vivo) return;
    if (m_hover) {
        DefineCores(m_corHover, m_fontCorHover);
    } else {
        DefineCores(m_corNormal, m_fontCorNormal);
    }
    evento->accept();
}

void TBotao::keyPressEvent(QKeyEvent* evento)
{
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Accepted before the click runs, so the key does not also travel to the parent, where a
        // dialog could act on Enter. Nothing touches the button after ClickSeguro, as it may be
        // gone.
        evento->accept();
        ClickSeguro();
        return;
    default:
        QWidget::keyPressEvent(evento);
    }
}

void TBotao::focusInEvent(QFocusEvent* evento)
{
    QWidget::focusInEvent(evento);
    update();
}

void TBotao::focusOutEvent(QFocusEvent* evento)
{
    QWidget::focusOutEvent(evento);
    // Also clears a pressed colour when focus moves away, for instance to a dialog. m_hover is
    // untouched, so a button under the mouse still paints as hovered.
    DefineCores(m_corNormal, m_fontCorNormal);
}

void TBotao::changeEvent(QEvent* evento)
{
    QWidget::changeEvent(evento);
    // Enabled state is read while painting, so a repaint is enough to switch colours and image.
    if (evento->type() == QEvent::EnabledChange) update();
}
