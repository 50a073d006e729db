/*
 * Shows the restaurant's tables as a grid of buttons, green when free and red when occupied, and
 * opens the items screen of the chosen one. The constructor builds the grid once; Iniciar then
 * loads the occupancy, which is kept per table number and shown through icon and tooltip. A click
 * on a button, a click on the number label under it and a typed number all end in AbreMesa, which
 * checks the range before changing screen.
 */
#include "restaurant/view.mesa.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "restaurant/libTelaRestaurante.h"
#include "restaurant/model.item_restaurante.h"
#include "restaurant/restaurante.comum.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString ClasseMesaView = QStringLiteral("TMesaView");

// Desenho da mesa: tampo redondo com quatro cadeiras, na cor do estado.
QIcon DesenhaMesa(const QColor& cor)
{
    QPixmap p(64, 64);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(cor.darker(130));
    // The chairs touch the top without covering it: the upper one spans y 2 to 12, where the
    // 40-pixel circle begins, and the lower one starts at 52, where it ends.
    for (const QRect& r : {QRect(26, 2, 12, 10), QRect(26, 52, 12, 10), QRect(2, 26, 10, 12), QRect(52, 26, 10, 12)})
        g.drawRoundedRect(r, 3, 3);
    g.setBrush(cor);
    g.drawEllipse(QRect(12, 12, 40, 40));
    return QIcon(p);
}

} // namespace

TMesaView::TMesaView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("MesaView"));
    // The position is the state stored in m_imagem: 0 free, 1 occupied. Swapping the two would
    // invert the colours of the whole map.
    ImageListMesa[0] = DesenhaMesa(QColor(0x2E, 0x7D, 0x32));
    ImageListMesa[1] = DesenhaMesa(QColor(0xC6, 0x28, 0x28));

    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = TelaRestaurante::CriaTitulo(this, QStringLiteral("Mesas"));
    btnFechar = TelaRestaurante::CriaBotao(this, "btnFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"));
    btnFechar->OnClick = [this] { btnFecharClick(); };
    topo->addWidget(LabelTitulo, 1);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    auto* grade = new QGridLayout();
    // Tables count from 1 and index Botoes and Numeros directly, so position 0 is not filled here.
    for (int n = 1; n <= QuantidadeMesas; ++n) {
        auto* celula = new QWidget(this);
        auto* v = new QVBoxLayout(celula);
        v->setContentsMargins(2, 2, 2, 2);
        v->setSpacing(0);
        auto* b = new QToolButton(celula);
        b->setObjectName(QStringLiteral("m%1").arg(n));
        b->setAutoRaise(true);
        b->setIconSize(QSize(56, 56));
        b->setCursor(Qt::PointingHandCursor);
        b->setProperty("Tag", n);
        auto* l = new QLabel(RestauranteComum::DoisDigitos(n), celula);
        l->setObjectName(QStringLiteral("n%1").arg(n));
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        // eventFilter recognises the number labels by this property and reads the table from it.
        l->setProperty("Tag", n);
        l->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255); background-color: rgb(60, 60, 60); font-weight: bold;"));
        // QLabel has no clicked signal, so hover and click on the number arrive through
        // eventFilter.
        l->installEventFilter(this);
        v->addWidget(b, 0, Qt::AlignHCenter);
        v->addWidget(l);
        // Eight tables per row: table 8 goes to row 0, column 7, and table 9 to row 1, column 0.
        grade->addWidget(celula, (n - 1) / 8, (n - 1) % 8);
        connect(b, &QToolButton::clicked, this, [this, n] {
            // An exception must not escape from a slot into the Qt event loop, so it is handled
            // here.
            try {
                AbreMesa(n);
            } catch (...) {
                TrataExcecaoEvento(std::current_exception());
            }
        });
        Botoes[size_t(n)] = b;
        Numeros[size_t(n)] = l;
    }
    // O mapa é montado pela lista de nomes: faltar um par é erro de montagem.
    for (int n = 1; n <= QuantidadeMesas; ++n)
        if (!findChild<QToolButton*>(QStringLiteral("m%1").arg(n)) || !findChild<QLabel*>(QStringLiteral("n%1").arg(n)))
            throw EQuor(QStringLiteral("%1: a mesa %2 não está no formulário!").arg(ClasseMesaView).arg(n));
    arranjo->addLayout(grade, 1);

    auto* baixo = new QHBoxLayout();
    auto* rotulo = new QLabel(QStringLiteral("Mesa nº"), this);
    EditNumeroMesa = new QLineEdit(this);
    EditNumeroMesa->setObjectName(QStringLiteral("EditNumeroMesa"));
    EditNumeroMesa->setMaximumWidth(120);
    ::LigaTecla(EditNumeroMesa, [](QObject*, QChar& t) { t = Tools->FiltraTeclaNumero(t); });
    baixo->addStretch();
    baixo->addWidget(rotulo);
    baixo->addWidget(EditNumeroMesa);
    arranjo->addLayout(baixo);
}

void TMesaView::Iniciar()
{
    AtualizaMesas();
    EditNumeroMesa->clear();
    EditNumeroMesa->setFocus();
}

// A number outside the map gives 0, the same answer as a free table.
int TMesaView::ImagemMesa(int mesa) const
{
    return mesa >= 1 && mesa <= QuantidadeMesas ? m_imagem[size_t(mesa)] : 0;
}

void TMesaView::AtualizaMesas()
{
    // Every table goes back to free first, because the query below only repaints the tables it
    // returns; without this, a table that was closed would stay red.
    for (int n = 1; n <= QuantidadeMesas; ++n) {
        m_imagem[size_t(n)] = 0;
        Botoes[size_t(n)]->setIcon(ImageListMesa[0]);
        Botoes[size_t(n)]->setToolTip(QStringLiteral("Mesa %1 - livre").arg(RestauranteComum::DoisDigitos(n)));
    }
    QStandardItemModel ocupadas;
    NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->getOcupadas(ocupadas);
    using namespace RestauranteComum;
    for (int l = 0; l < ocupadas.rowCount(); ++l) {
        const int n = Inteiro(ocupadas, l, QStringLiteral("MESA"));
        // The number comes from the data and is used as an index, so a row outside 1 to
        // QuantidadeMesas is skipped.
        if (n < 1 || n > QuantidadeMesas) continue;
        m_imagem[size_t(n)] = 1;
        Botoes[size_t(n)]->setIcon(ImageListMesa[1]);
        Botoes[size_t(n)]->setToolTip(QStringLiteral("Mesa %1 - %2 item(ns) - R$ %3")
                                          .arg(DoisDigitos(n))
                                          .arg(Inteiro(ocupadas, l, QStringLiteral("QTD_ITENS")))
                                          .arg(Dinheiro(ocupadas, l, QStringLiteral("TOTAL")).ParaTextoBR(2)));
    }
}

void TMesaView::AbreMesa(int mesa)
{
    // The grid only produces valid numbers, but a typed one can be anything; an invalid number
    // warns, returns the focus to the field and leaves the screen as it is.
    if (mesa < 1 || mesa > QuantidadeMesas) {
        Tools->Aviso(Local(ClasseMesaView, QStringLiteral("AbreMesa"), __LINE__),
                     QStringLiteral("Mesa inválida! Informe um número de 1 a %1.").arg(QuantidadeMesas));
        EditNumeroMesa->setFocus();
        return;
    }
    TelaRestaurante::AbreTela(TTelaId::MesaItens, mesa);
}

void TMesaView::AbreMesaDigitada()
{
    const QString texto = EditNumeroMesa->text().trimmed();
    if (texto.isEmpty()) return;
    const int n = TelaRestaurante::Numero(texto);
    // Cleared after the number is read and before opening, so the field is empty whether the table
    // opens or is refused.
    EditNumeroMesa->clear();
    AbreMesa(n);
}

void TMesaView::btnFecharClick()
{
    TelaRestaurante::AbreTela(TelaRestaurante::TelaVoltar(), 0);
}

bool TMesaView::eventFilter(QObject* alvo, QEvent* evento)
{
    auto* rotulo = qobject_cast<QLabel*>(alvo);
    if (rotulo && rotulo->property("Tag").isValid()) {
        // setStyleSheet replaces the whole style, so background and weight are repeated with each
        // colour change.
        const QString base = QStringLiteral("background-color: rgb(60, 60, 60); font-weight: bold; color: ");
        if (evento->type() == QEvent::Enter) rotulo->setStyleSheet(base + QStringLiteral("rgb(0, 255, 0);"));
        if (evento->type() == QEvent::Leave) rotulo->setStyleSheet(base + QStringLiteral("rgb(255, 255, 255);"));
        if (evento->type() == QEvent::MouseButtonRelease) {
            try {
                AbreMesa(rotulo->property("Tag").toInt());
            } catch (...) {
                TrataExcecaoEvento(std::current_exception());
            }
            // The release is consumed even when opening failed; hover events go on to the base
            // class.
            return true;
        }
    }
    return TPadraoView::eventFilter(alvo, evento);
}
