/*
 * Builds the home screen, a panel of large image buttons that stand in for main menu entries. The
 * constructor installs the flow layout on the panel and then calls CriaBotao once per button, so
 * the order of those calls is the order on screen. A click goes to btnCaixaClick, which looks the
 * button's object name up in kBotoes and triggers the matching QAction under PrincipalView.
 * AtualizaBotoes shows or hides the fiscal buttons from Config, and the layout closes the gaps
 * left by hidden ones.
 */
#include "app/view.inicio.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "app/view.principal.h"

#include <QAction>
#include <QLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Botão e o item do menu principal que ele clica, na ordem do painel.
const char* const kBotoes[][2] = {
    {"btnCaixa", "MenuCaixa"},       {"btnProdutos", "MenuProdutos"}, {"btnClientes", "MenuClientes"},
    {"btnVendas", "MenuVendas"},     {"btnDespesas", "MenuDespesas"}, {"btnBalanco", "MenuBalanco"},
    {"btnContasPagar", "MenuContasPagar"}, {"btnNFC", "MenuNFC"},     {"btnNFE", "MenuNFe"},
    {"btnMDF", "MenuMDF"},           {"btnCTE", "MenuCTE"},           {"btnCTEOS", "MenuCTEOS"},
    {"btnMesas", "MenuMesas"},
};

// Botão grande da tela inicial. Com o foco (o Tab o alcança), uma moldura
// azul de 3 px por dentro da borda: a do estilo, um pontilhado cinza de 1 px
// sobre a imagem, quase não se via, e quem anda pelo teclado não sabia em que
// botão estava.
class TBotaoInicio final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* evento) override
    {
        QToolButton::paintEvent(evento);
        if (!hasFocus()) return;
        QPainter p(this);
        QPen caneta(QColor::fromRgb(TInicioView::CorMolduraFoco), TInicioView::LarguraMolduraFoco, Qt::SolidLine);
        caneta.setJoinStyle(Qt::MiterJoin);
        p.setPen(caneta);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on the line it draws, so the rectangle moves in by half the width: with
        // 3 px, meia is 1.5 and the stroke covers the outer 3 px. Drawn on rect() itself, half the
        // frame would be clipped.
        const qreal meia = TInicioView::LarguraMolduraFoco / 2.0;
        p.drawRect(QRectF(rect()).adjusted(meia, meia, -meia, -meia));
    }
};

// Painel que arruma os itens da esquerda para a direita e de cima para baixo,
// com o espaço dado à esquerda e acima de cada um; os itens escondidos não
// ocupam lugar.
class TArranjoFluxo : public QLayout {
public:
    TArranjoFluxo(QWidget* pai, int espacoEsquerda, int espacoAcima)
        : QLayout(pai)
        , m_esquerda(espacoEsquerda)
        , m_acima(espacoAcima)
    {
        // Arruma uses the whole rectangle and does not subtract margins, so they stay at zero.
        setContentsMargins(0, 0, 0, 0);
    }
    // The layout must free its QLayoutItem objects. This does not delete the buttons, which belong
    // to the parent widget.
    ~TArranjoFluxo() override
    {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    void addItem(QLayoutItem* item) override { m_itens.append(item); }
    int count() const override { return int(m_itens.size()); }
    QLayoutItem* itemAt(int i) const override { return m_itens.value(i); }
    QLayoutItem* takeAt(int i) override { return (i >= 0 && i < m_itens.size()) ? m_itens.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run that measures without moving items. The height of 0 does not matter, since Arruma
    // reads only the left, top and right of the rectangle.
    int heightForWidth(int largura) const override { return Arruma(QRect(0, 0, largura, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    // Room for the largest item plus one gap each way, so one 150 px button with 30 px gaps asks
    // for 180 x 180.
    QSize minimumSize() const override
    {
        QSize s;
        for (QLayoutItem* item : m_itens) s = s.expandedTo(item->minimumSize());
        return s + QSize(m_esquerda, m_acima);
    }
    void setGeometry(const QRect& r) override
    {
        QLayout::setGeometry(r);
        Arruma(r, true);
    }

private:
    // Returns the height used; measuring and placing share this code so that both wrap at the same
    // points. With 600 px of width, a 150 px button and its 30 px gap take 180, so three fit (540)
    // and the fourth (720) wraps. Thirteen visible buttons then make five rows, 900 px.
    int Arruma(const QRect& r, bool posiciona) const
    {
        int x = r.x();
        int y = r.y();
        int alturaLinha = 0;
        for (QLayoutItem* item : m_itens) {
            if (item->isEmpty()) continue; // escondido
            const QSize s = item->sizeHint();
            // The x > r.x() test keeps an item wider than the panel on the row it starts, instead
            // of adding an empty gap above it. QRect::right() is x + width - 1, hence the + 1.
            if (x > r.x() && x + m_esquerda + s.width() > r.right() + 1) {
                x = r.x();
                y += m_acima + alturaLinha;
                alturaLinha = 0;
            }
            if (posiciona) item->setGeometry(QRect(QPoint(x + m_esquerda, y + m_acima), s));
            x += m_esquerda + s.width();
            alturaLinha = std::max(alturaLinha, s.height());
        }
        // y is still the top of the last row, so its gap and height are added here. With no
        // visible item the result is just m_acima.
        return y + m_acima + alturaLinha - r.y();
    }

    QList<QLayoutItem*> m_itens;
    int m_esquerda;
    int m_acima;
};

} // namespace

TInicioView::TInicioView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("InicioView"));
    auto* arranjo = new QVBoxLayout(this);
    arranjo->setContentsMargins(0, 0, 0, 0);
    FlowPanel1 = new QWidget(this);
    FlowPanel1->setObjectName(QStringLiteral("FlowPanel1"));
    arranjo->addWidget(FlowPanel1);
    // Passing FlowPanel1 as parent installs the layout and gives it ownership. This must precede
    // the first CriaBotao, which uses FlowPanel1->layout().
    new TArranjoFluxo(FlowPanel1, 30, 30);

    const QString aspas = QStringLiteral("\"");
    // The name must match a row of kBotoes, or the click does nothing. The number is the position
    // in ImageList150. Shortcuts in the hints are only text; CriaBotao binds no key.
    btnCaixa = CriaBotao("btnCaixa", 0,
                         {QStringLiteral("Caixa"), QStringLiteral("PDV ") + aspas + QStringLiteral("Ponto de Venda") + aspas,
                          QStringLiteral("Atalho: Enter")});
    btnProdutos = CriaBotao("btnProdutos", 1, {QStringLiteral("Produtos"), QStringLiteral("Atalho: F1")});
    btnClientes = CriaBotao("btnClientes", 11, {QStringLiteral("Clientes"), QStringLiteral("Atalho: F2")});
    btnVendas = CriaBotao("btnVendas", 12, {QStringLiteral("Vendas"), QStringLiteral("Atalho: F3")});
    btnDespesas = CriaBotao("btnDespesas", 13, {QStringLiteral("Despesas"), QStringLiteral("Atalho: F4")});
    btnBalanco = CriaBotao("btnBalanco", 14, {QStringLiteral("Balanço"), QStringLiteral("Atalho: F5")});
    btnContasPagar = CriaBotao("btnContasPagar", 15, {QStringLiteral("Contas a Pagar"), QStringLiteral("Atalho: F6")});
    btnNFC = CriaBotao("btnNFC", 16,
                       {QStringLiteral("NFC Modelo 65"), aspas + QStringLiteral("Nota fiscal do Consumidor") + aspas,
                        QStringLiteral("Apenas para Pessoa Física"), QStringLiteral("Atalho: F7")});
    btnNFE = CriaBotao("btnNFE", 17,
                       {QStringLiteral("NFE Modelo 55"), aspas + QStringLiteral("Nota Fiscal Eletrônica") + aspas,
                        QStringLiteral("Atalho: F8")});
    btnMDF = CriaBotao("btnMDF", 18,
                       {QStringLiteral("MDF Modelo 58"),
                        aspas + QStringLiteral("Manifesto Eletrônico de Documentos Fiscais") + aspas,
                        QStringLiteral("Para transporte da própria mercadoria vendida"),
                        QStringLiteral("para fora do estado."), QStringLiteral("Atalho: F9")});
    btnCTE = CriaBotao("btnCTE", 19,
                       {QStringLiteral("CTE Modelo 57"),
                        aspas + QStringLiteral("Conhecimento de Transporte Eletrônico") + aspas,
                        QStringLiteral("Atalho: F10")});
    btnCTEOS = CriaBotao("btnCTEOS", 20,
                         {QStringLiteral("CTE OS Modelo 67"),
                          aspas + QStringLiteral("Conhecimento de Transporte Eletrônico "),
                          QStringLiteral("para Outros Serviços") + aspas, QStringLiteral("Atalho: F11")});
    btnMesas = CriaBotao("btnMesas", 21,
                         {QStringLiteral("Mesas"), QStringLiteral("Restaurante: mapa das mesas"),
                          QStringLiteral("Atalho no caixa: M")});
}

TInicioView::~TInicioView() = default;

QToolButton* TInicioView::CriaBotao(const char* nome, int imagem, const QStringList& dica)
{
    auto* b = new TBotaoInicio(FlowPanel1);
    b->setObjectName(QString::fromLatin1(nome));
    b->setFixedSize(150, 150);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // O Tab alcança o botão (Enter ou Espaço nele o clica); o clique do mouse
    // não deixa o foco nele, e o Enter fora dele segue abrindo o caixa.
    b->setFocusPolicy(Qt::TabFocus);
    b->setToolTip(dica.join(QStringLiteral("\r\n")));
    b->setIconSize(QSize(146, 146));
    b->setProperty("ImageIndex", imagem);
    if (PrincipalView && PrincipalView->ImageList150) {
        const QList<QPixmap>& imagens = PrincipalView->ImageList150->Imagens;
        // An index outside the list leaves the button without an image but still clickable.
        if (imagem >= 0 && imagem < imagens.size()) b->setIcon(QIcon(imagens.at(imagem)));
    }
    FlowPanel1->layout()->addWidget(b);
    // Exceptions must not escape a slot into Qt's event loop, so they are handed to
    // TrataExcecaoEvento here.
    connect(b, &QToolButton::clicked, this, [this, b] {
        try {
            btnCaixaClick(b);
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });
    return b;
}

QString TInicioView::MenuDoBotao(const QString& botao)
{
    // The match is exact and case-sensitive. The table is needed because names do not always
    // correspond letter by letter: btnNFE leads to MenuNFe.
    for (const auto& par : kBotoes) {
        if (botao == QLatin1String(par[0])) return QString::fromLatin1(par[1]);
    }
    return {};
}

QList<QToolButton*> TInicioView::Botoes() const
{
    // Same order as kBotoes and the CriaBotao calls; a new button has to be entered in all three
    // places.
    return {btnCaixa, btnProdutos, btnClientes, btnVendas, btnDespesas, btnBalanco,
            btnContasPagar, btnNFC, btnNFE, btnMDF, btnCTE, btnCTEOS, btnMesas};
}

void TInicioView::btnCaixaClick(QObject* sender)
{
    if (!sender || !PrincipalView) return;
    const QString menu = MenuDoBotao(sender->objectName());
    if (menu.isEmpty()) return;
    QAction* item = PrincipalView->findChild<QAction*>(menu);
    // O item desabilitado ignora o clique.
    if (!item || !item->isEnabled()) return;
    item->trigger();
}

void TInicioView::AtualizaBotoes()
{
    // Without a configuration the five fiscal buttons are hidden; the others are not touched. The
    // constructor does not call this, so it has to be called for the settings to take effect.
    const std::shared_ptr<IConfig> c = Config;
    btnNFE->setVisible(c && c->GetNFAtiva55());
    btnNFC->setVisible(c && c->GetNFAtiva65());
    btnCTE->setVisible(c && c->GetNFAtiva57());
    btnCTEOS->setVisible(c && c->GetNFAtiva67());
    btnMDF->setVisible(c && c->GetNFAtiva58());
    FlowPanel1->layout()->invalidate();
}
