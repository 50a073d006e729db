// Ferramentas de tela: caixas de texto, combos e o estilo das telas e diálogos.
#include "widgets/QuorTextoTela.h"
#include "data/QuorCore.h"
#include "data/QuorTools.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Maiúscula só de a-z (como a busca das listas, que ignora só a caixa de A a Z).
QString maiusculaAscii(const QString& s)
{
    QString r = s;
    for (QChar& c : r) {
        if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(c.unicode() - 32);
    }
    return r;
}

QString normalizaBusca(IQuor& q, const QString& texto)
{
    return q.RemoveAcentos(q.LimpaTexto(texto, true, 0));
}

// --- estilo das telas -------------------------------------------------------

const QColor CorFundoTela(0xFF, 0xBB, 0x08);   // #FFBB08
const QColor CorFundoControle(0xF8, 0xF9, 0xFA); // #F8F9FA
const QColor CorRotulo(0x19, 0x76, 0xD2);      // #1976D2

const char* const PropMaiusculo = "balvexMaiusculo";
const char* const PropTeclaDialogo = "balvexTeclaDialogo";

void pintaFundo(QWidget* w, const QColor& cor)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, cor);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Caixa alta nas caixas de texto. A tela que precisar manter minúsculas põe a
// propriedade "balvexMaiusculo" do controle em false depois de AplicaEstilo.
void ligaMaiusculo(QLineEdit* e)
{
    const bool jaLigado = e->property(PropMaiusculo).isValid();
    e->setProperty(PropMaiusculo, true);
    if (jaLigado) return;
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& texto) {
        if (!e->property(PropMaiusculo).toBool()) return;
        const QString alto = texto.toUpper();
        if (alto == texto || alto.size() != texto.size()) return;
        const int pos = e->cursorPosition();
        e->setText(alto);
        e->setCursorPosition(pos);
    });
}

template <class Memo>
void ligaMaiusculoMemo(Memo* m)
{
    const bool jaLigado = m->property(PropMaiusculo).isValid();
    m->setProperty(PropMaiusculo, true);
    if (jaLigado) return;
    QObject::connect(m, &Memo::textChanged, m, [m]() {
        if (!m->property(PropMaiusculo).toBool()) return;
        const QString texto = m->toPlainText();
        const QString alto = texto.toUpper();
        if (alto == texto || alto.size() != texto.size()) return;
        QTextCursor cursor = m->textCursor();
        const int pos = cursor.position();
        const QSignalBlocker bloqueio(m);
        m->setPlainText(alto);
        cursor = m->textCursor();
        cursor.setPosition(pos);
        m->setTextCursor(cursor);
    });
}

// Teclas dos diálogos: Enter numa caixa de texto de uma linha passa ao próximo
// controle; Esc fecha a janela. Vê as teclas antes dos controles da janela.
class TTeclaDialogo : public QObject {
public:
    explicit TTeclaDialogo(QWidget* janela) : QObject(janela), m_janela(janela) {}

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress || !m_janela) return false;
        auto* w = qobject_cast<QWidget*>(alvo);
        if (!w || w->window() != m_janela) return false;
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            if (qobject_cast<QLineEdit*>(w)) {
                proximoControle(w);
                return true;
            }
            return false;
        }
        if (tecla->key() == Qt::Key_Escape) {
            m_janela->close();
            return true;
        }
        return false;
    }

private:
    // Foco no próximo controle da ordem de tabulação da janela.
    void proximoControle(QWidget* atual)
    {
        for (QWidget* w = atual->nextInFocusChain(); w && w != atual; w = w->nextInFocusChain()) {
            if (w->window() == m_janela && w->isEnabled() && w->isVisible()
                && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy()) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }

    QPointer<QWidget> m_janela;
};

bool ehJanelaPrincipal(const QWidget* w);
QWidget* janelaPrincipal();

// Lugar de um diálogo na tela: ao aparecer, centrado sobre a janela principal
// (ou na tela, sem ela) com o tamanho que ele tem então; quando cresce depois
// de aberto (a pizza de quatro sabores), sobe o que for preciso. Nos dois
// casos a janela inteira, com a moldura, fica na área livre da tela (sem a
// barra de tarefas), para que nenhum botão fique abaixo da borda.
// A janela alarga até a largura do título: a barra de título de uma janela
// estreita corta o texto ("A… xa" em "Abrir Caixa"). Com arranjo vertical, o
// arranjo ganha a largura mínima; sem arranjo, os controles que vão de uma
// borda à outra alargam junto, os encostados à direita acompanham a borda e
// os centrados continuam no centro.
void GaranteLarguraTitulo(QWidget* janela)
{
    if (!janela) return;
    const int precisa = LarguraTituloJanela(janela->windowTitle());
    const int falta = precisa - janela->width();
    if (falta <= 0) return;
    if (QLayout* arranjo = janela->layout()) {
        auto* caixa = qobject_cast<QBoxLayout*>(arranjo);
        const bool vertical = caixa && (caixa->direction() == QBoxLayout::TopToBottom ||
                                        caixa->direction() == QBoxLayout::BottomToTop);
        if (vertical) {
            const QMargins m = arranjo->contentsMargins();
            caixa->addStrut(precisa - m.left() - m.right());
        } else if (arranjo->sizeConstraint() != QLayout::SetFixedSize) {
            janela->setMinimumWidth(precisa);
        }
        arranjo->activate();
        if (janela->width() < precisa && arranjo->sizeConstraint() != QLayout::SetFixedSize) janela->resize(precisa, janela->height());
        return;
    }
    constexpr int encostado = 12;
    const int largura = janela->width();
    for (QWidget* filho : janela->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (filho->isWindow()) continue;
        const QRect g = filho->geometry();
        const int esquerda = g.left();
        const int direita = largura - 1 - g.right();
        if (esquerda <= encostado && direita <= encostado) {
            filho->resize(g.width() + falta, g.height());
        } else if (direita <= encostado) {
            filho->move(g.x() + falta, g.y());
        } else if (std::abs(esquerda - direita) <= 2) {
            filho->move(g.x() + falta / 2, g.y());
        }
    }
    if (janela->minimumWidth() == janela->maximumWidth()) janela->setFixedWidth(precisa);
    else janela->resize(precisa, janela->height());
}

class TPosicaoDialogo : public QObject {
public:
    explicit TPosicaoDialogo(QWidget* janela) : QObject(janela), m_janela(janela) {}

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (alvo != m_janela || !m_janela) return false;
        if (evento->type() == QEvent::Show) {
            GaranteLarguraTitulo(m_janela);
            Posiciona(true);
        } else if (evento->type() == QEvent::Resize && m_janela->isVisible()) {
            Posiciona(false);
        }
        return false;
    }

private:
    void Posiciona(bool centraliza)
    {
        QWidget* principal = janelaPrincipal();
        if (principal == m_janela || (principal && !principal->isVisible())) principal = nullptr;
        QScreen* tela = principal ? principal->screen() : m_janela->screen();
        if (!tela) tela = QGuiApplication::primaryScreen();
        if (!tela) return;
        const QRect livre = tela->availableGeometry();
        // A moldura que a janela já tem (antes de aparecer, nenhuma).
        const QRect moldura = m_janela->frameGeometry();
        QRect r = moldura.isValid() && m_janela->isVisible() ? moldura : QRect(m_janela->pos(), m_janela->size());
        if (centraliza) {
            const QRect base = principal ? principal->frameGeometry() : livre;
            r.moveCenter(base.center());
        }
        if (r.right() > livre.right()) r.moveRight(livre.right());
        if (r.bottom() > livre.bottom()) r.moveBottom(livre.bottom());
        if (r.left() < livre.left()) r.moveLeft(livre.left());
        if (r.top() < livre.top()) r.moveTop(livre.top());
        if (r.topLeft() != m_janela->frameGeometry().topLeft()) m_janela->move(r.topLeft());
    }

    QPointer<QWidget> m_janela;
};

bool ehJanelaPrincipal(const QWidget* w)
{
    return w->objectName() == QLatin1String("PrincipalView") || w->inherits("TPrincipalView");
}

QWidget* janelaPrincipal()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (ehJanelaPrincipal(w)) return w;
    }
    return nullptr;
}

void estiloJanela(QWidget* janela)
{
    pintaFundo(janela, CorFundoTela);
    if (ehJanelaPrincipal(janela)) return;

    const bool visivel = janela->isVisible();
    janela->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint);
    if (janela->layout()) {
        janela->layout()->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        janela->setFixedSize(janela->size());
    }
    // centraliza sobre a janela principal (ou a tela, sem ela)
    QRect base;
    if (QWidget* principal = janelaPrincipal(); principal && principal != janela) {
        base = principal->frameGeometry();
    } else if (QScreen* tela = janela->screen()) {
        base = tela->availableGeometry();
    }
    if (base.isValid()) {
        const QSize tam = janela->layout() ? janela->sizeHint().expandedTo(janela->minimumSize()) : janela->size();
        janela->move(base.center() - QPoint(tam.width() / 2, tam.height() / 2));
    }
    if (!janela->property(PropTeclaDialogo).toBool()) {
        janela->setProperty(PropTeclaDialogo, true);
        qApp->installEventFilter(new TTeclaDialogo(janela));
        janela->installEventFilter(new TPosicaoDialogo(janela));
    }
    if (visivel) janela->show();
}

// Numa grade as setas andam entre as células; o Tab e o Shift+Tab vão ao
// controle seguinte e ao anterior, como em qualquer controle. Com o Tab entre
// as células (o padrão da tabela do Qt) o teclado ficava preso na grade, e os
// botões da tela nunca eram alcançados.
void TiraGradeDoTab(QAbstractItemView* grade)
{
    grade->setTabKeyNavigation(false);
}

void estiloGrade(QAbstractItemView* grade)
{
    QPalette pal = grade->palette();
    pal.setColor(QPalette::Base, CorFundoControle);
    grade->setPalette(pal);
    grade->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TiraGradeDoTab(grade);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (auto* tabela = qobject_cast<QTableView*>(grade)) {
        tabela->setShowGrid(true);
        tabela->horizontalHeader()->setVisible(true);
    } else if (auto* arvore = qobject_cast<QTreeView*>(grade)) {
        arvore->setHeaderHidden(false);
    }
}

// Largura mínima de um campo de digitar: a de um CNPJ ou CPF com a máscara,
// a de uma placa, e nenhum campo mais estreito que oito algarismos (ou que o
// seu limite, quando menor). Em janela estreita o arranjo não espreme o campo
// abaixo disso: a tela rola.
void garanteLarguraCampo(QLineEdit* e)
{
    const QWidget* pai = e->parentWidget();
    if (qobject_cast<const QAbstractSpinBox*>(pai) || qobject_cast<const QComboBox*>(pai)) return;
    const QString nome = e->objectName();
    QString amostra;
    if (nome.contains(QLatin1String("CNPJ"), Qt::CaseInsensitive))
        amostra = QStringLiteral("00.000.000/0000-00");
    else if (nome.contains(QLatin1String("CPF"), Qt::CaseInsensitive))
        amostra = QStringLiteral("000.000.000-00");
    else if (nome.contains(QLatin1String("Placa"), Qt::CaseInsensitive))
        amostra = QStringLiteral("WWW9W99");
    else
        amostra = QString(std::min(e->maxLength(), 8), QLatin1Char('0'));
    const QFontMetrics medida(e->font());
    const QMargins texto = e->textMargins();
    const QMargins conteudo = e->contentsMargins();
    QStyleOptionFrame opcao;
    opcao.initFrom(e);
    opcao.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, e) : 0;
    // 2 + 2 de margem interna do campo e o cursor no fim.
    const int largura = medida.horizontalAdvance(amostra) + 4 + 1 + texto.left() + texto.right() + conteudo.left() +
                        conteudo.right();
    const int precisa =
        e->style()->sizeFromContents(QStyle::CT_LineEdit, &opcao, QSize(largura, medida.height()), e).width();
    if (e->minimumWidth() < precisa) e->setMinimumWidth(precisa);
    if (e->maximumWidth() < precisa) e->setMaximumWidth(precisa);
}

void estiloFilhos(QWidget* pai);

void estiloControle(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->setCursor(Qt::PointingHandCursor);
        QPalette pal = combo->palette();
        pal.setColor(QPalette::Base, CorFundoControle);
        pal.setColor(QPalette::Button, CorFundoControle);
        combo->setPalette(pal);
        return;
    }
    if (auto* rotulo = qobject_cast<QLabel*>(w)) {
        QFont f = rotulo->font();
        if (rotulo->objectName() == QLatin1String("LabelTitulo")) {
            f.setFamily(QStringLiteral("Segoe UI Semibold"));
            f.setPointSize(12);
        } else {
            f.setFamily(QStringLiteral("Segoe UI"));
        }
        rotulo->setFont(f);
        QPalette pal = rotulo->palette();
        pal.setColor(QPalette::WindowText, CorRotulo);
        rotulo->setPalette(pal);
        return;
    }
    if (qobject_cast<QCheckBox*>(w)) {
        // A caixa de marcar fica no Tab como os outros controles: todo
        // controle ao alcance do teclado (a barra de espaço marca).
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        ligaMaiusculo(edit);
        garanteLarguraCampo(edit);
        return;
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        ligaMaiusculoMemo(memo);
        return;
    }
    if (auto* memo = qobject_cast<QTextEdit*>(w)) {
        ligaMaiusculoMemo(memo);
        return;
    }
    if (auto* grade = qobject_cast<QAbstractItemView*>(w)) {
        estiloGrade(grade);
        return;
    }
    // Recipientes: painéis, abas e grupos recebem o estilo nos seus filhos.
    if (auto* abas = qobject_cast<QTabWidget*>(w)) {
        for (int i = abas->count() - 1; i >= 0; --i) estiloFilhos(abas->widget(i));
        return;
    }
    if (auto* pilha = qobject_cast<QStackedWidget*>(w)) {
        for (int i = pilha->count() - 1; i >= 0; --i) estiloFilhos(pilha->widget(i));
        return;
    }
    if (auto* rolagem = qobject_cast<QScrollArea*>(w)) {
        if (rolagem->widget()) estiloFilhos(rolagem->widget());
        return;
    }
    const QMetaObject* mo = w->metaObject();
    if (qobject_cast<QGroupBox*>(w) || mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject) {
        estiloFilhos(w);
    }
}

void estiloFilhos(QWidget* pai)
{
    const QList<QWidget*> filhos = pai->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (qsizetype i = filhos.size() - 1; i >= 0; --i) {
        QWidget* w = filhos.at(i);
        if (w->isWindow()) continue; // outra janela com este pai não é controle dele
        estiloControle(w);
    }
}

// --- paletas iguais, uma chave só -------------------------------------------

// O estilo guarda desenhos prontos (combos, cabeçalhos de grade, botões,
// setas) numa cache de imagens cuja chave leva a identidade da paleta, e não
// as suas cores. Cada controle com cor própria (e cada filho de uma tela
// pintada) tem uma paleta só sua, que o Qt copia ao resolver a herança; sem
// mais nada, cada tela nova enchia a cache com desenhos iguais aos da tela
// anterior, que nunca voltavam a ser usados. Este estilo envolve o da
// aplicação e, antes de cada desenho, troca a paleta pela primeira de mesmo
// conteúdo que já viu: o desenho é o mesmo, e a chave também.
class TEstiloTelas final : public QProxyStyle {
public:
    explicit TEstiloTelas(QStyle* base) : QProxyStyle(base) {}

    // Todo controle passa por aqui antes de aparecer, também os que o arranjo
    // das telas não alcança (a grade dentro de um painel de classe própria,
    // a criada depois do estilo, a de um diálogo que não o aplica).
    void polish(QWidget* w) override
    {
        QProxyStyle::polish(w);
        if (auto* grade = qobject_cast<QAbstractItemView*>(w)) TiraGradeDoTab(grade);
    }
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement elemento, const QStyleOption* opcao, QPainter* pintor,
                       const QWidget* w) const override
    {
        comPaletaComum(opcao, [&](const QStyleOption* o) { QProxyStyle::drawPrimitive(elemento, o, pintor, w); });
    }

    void drawControl(ControlElement elemento, const QStyleOption* opcao, QPainter* pintor,
                     const QWidget* w) const override
    {
        comPaletaComum(opcao, [&](const QStyleOption* o) { QProxyStyle::drawControl(elemento, o, pintor, w); });
    }

    void drawComplexControl(ComplexControl controle, const QStyleOptionComplex* opcao, QPainter* pintor,
                            const QWidget* w) const override
    {
        comPaletaComum(opcao, [&](const QStyleOption* o) {
            QProxyStyle::drawComplexControl(controle, static_cast<const QStyleOptionComplex*>(o), pintor, w);
        });
    }

private:
    // Paletas diferentes que uma sessão mostra são poucas (as cores fixas das
    // telas); passado o limite, a paleta segue como veio.
    static constexpr size_t MaximoPaletas = 64;

    struct TPaletaVista {
        size_t resumo;
        QPalette paleta;
    };

    static size_t resumoPaleta(const QPalette& p)
    {
        size_t h = 0;
        for (int g = 0; g < QPalette::NColorGroups; ++g) {
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                const QBrush& b = p.brush(QPalette::ColorGroup(g), QPalette::ColorRole(r));
                h = h * 31 + size_t(b.style());
                h = h * 31 + size_t(b.color().rgba64());
            }
        }
        return h;
    }

    // A paleta de mesmo conteúdo já vista (ou esta, que passa a ser a do seu
    // conteúdo); nulo quando não cabe mais nenhuma.
    const QPalette* paletaComum(const QPalette& p) const
    {
        // Desenhos seguidos costumam ser do mesmo controle: a mesma chave
        // é o mesmo conteúdo.
        if (m_ultima < m_vistas.size() && (p.cacheKey() == m_chaveUltima || m_vistas[m_ultima].paleta.isCopyOf(p)))
            return &m_vistas[m_ultima].paleta;
        const size_t resumo = resumoPaleta(p);
        size_t i = 0;
        while (i < m_vistas.size() && !(m_vistas[i].resumo == resumo && m_vistas[i].paleta == p)) ++i;
        if (i == m_vistas.size()) {
            if (m_vistas.size() >= MaximoPaletas) return nullptr;
            m_vistas.push_back({resumo, p});
        }
        m_ultima = i;
        m_chaveUltima = p.cacheKey();
        return &m_vistas[i].paleta;
    }

    // Copia a opção no seu tipo exato com a paleta comum; um tipo que não
    // está na lista (ou de outra versão) passa como veio.
    template <class... Tipos, class Desenho>
    void copiaComPaleta(const QStyleOption* opcao, const QPalette& comum, Desenho&& desenha) const
    {
        const bool copiou = ((opcao->type == Tipos::Type && opcao->version == Tipos::Version
                              && (desenhaCopia(*static_cast<const Tipos*>(opcao), comum, desenha), true))
                             || ...);
        if (!copiou) desenha(opcao);
    }

    template <class Tipo, class Desenho>
    static void desenhaCopia(const Tipo& opcao, const QPalette& comum, Desenho& desenha)
    {
        Tipo copia(opcao);
        const QPalette::ColorGroup grupo = opcao.palette.currentColorGroup();
        copia.palette = comum;
        copia.palette.setCurrentColorGroup(grupo);
        desenha(&copia);
    }

    template <class Desenho>
    void comPaletaComum(const QStyleOption* opcao, Desenho&& desenha) const
    {
        const QPalette* comum = opcao ? paletaComum(opcao->palette) : nullptr;
        if (!comum || comum->isCopyOf(opcao->palette)) {
            desenha(opcao);
            return;
        }
        copiaComPaleta<QStyleOption, QStyleOptionFocusRect, QStyleOptionFrame, QStyleOptionTabWidgetFrame,
                       QStyleOptionTabBarBase, QStyleOptionHeader, QStyleOptionHeaderV2, QStyleOptionButton,
                       QStyleOptionTab, QStyleOptionToolBar, QStyleOptionProgressBar, QStyleOptionMenuItem,
                       QStyleOptionDockWidget, QStyleOptionViewItem, QStyleOptionToolBox, QStyleOptionRubberBand,
                       QStyleOptionComplex, QStyleOptionSlider, QStyleOptionSpinBox, QStyleOptionToolButton,
                       QStyleOptionComboBox, QStyleOptionTitleBar, QStyleOptionGroupBox, QStyleOptionSizeGrip>(
            opcao, *comum, desenha);
    }

    mutable std::vector<TPaletaVista> m_vistas;
    mutable size_t m_ultima = 0;
    mutable qint64 m_chaveUltima = 0;
};

// O estilo das telas passa a envolver o da aplicação na primeira tela
// estilizada (o mesmo objeto de estilo, então o desenho não muda).
void instalaEstiloTelas()
{
    QStyle* atual = QApplication::style();
    if (!atual || dynamic_cast<TEstiloTelas*>(atual)) return;
    QApplication::setStyle(new TEstiloTelas(atual));
}

} // namespace

QStyle* NovoEstiloTelas(QStyle* base)
{
    return new TEstiloTelas(base);
}

void FocaFim(QLineEdit* edit)
{
    if (!edit) return;
    edit->setFocus();
    edit->deselect();
    edit->setCursorPosition(int(edit->text().size()));
}

bool CampoVazio(QWidget* controle)
{
    IQuor* q = Tools.get();
    if (!controle || !q) return true;
    if (auto* e = qobject_cast<QLineEdit*>(controle)) return q->TextoVazio(e->text());
    if (auto* c = qobject_cast<QComboBox*>(controle)) return q->TextoVazio(c->currentText());
    if (auto* m = qobject_cast<QPlainTextEdit*>(controle)) return q->TextoVazio(m->toPlainText());
    if (auto* m = qobject_cast<QTextEdit*>(controle)) return q->TextoVazio(m->toPlainText());
    const QVariant texto = controle->property("text");
    if (texto.isValid()) return q->TextoVazio(texto.toString());
    return q->TextoVazio(controle->windowTitle());
}

bool SelecionaComboInicio(QComboBox* combo, const QString& texto)
{
    IQuor* q = Tools.get();
    if (!combo || !q || texto.trimmed().isEmpty()) return false;
    const QString n = normalizaBusca(*q, texto);
    if (n.isEmpty()) return false;
    for (int i = 0; i < combo->count(); ++i) {
        if (normalizaBusca(*q, combo->itemText(i)).startsWith(n, Qt::CaseInsensitive)) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

bool LocalizaCombo(QComboBox* combo, const QString& texto)
{
    IQuor* q = Tools.get();
    if (!combo || !q) return false;
    combo->setCurrentIndex(-1);
    const QString n = normalizaBusca(*q, texto);
    if (n.isEmpty()) return false;

    // 1) igual ao texto aparado, sem diferença de caixa de A a Z
    const QString alvo = maiusculaAscii(texto.trimmed());
    for (int i = 0; i < combo->count(); ++i) {
        if (maiusculaAscii(combo->itemText(i)) == alvo) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    // 2) igual depois de normalizar
    QStringList normais;
    normais.reserve(combo->count());
    for (int i = 0; i < combo->count(); ++i) {
        normais.append(normalizaBusca(*q, combo->itemText(i)));
        if (normais.last() == n) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    // 3) um único item que comece com o texto
    int achado = -1;
    for (int i = 0; i < normais.size(); ++i) {
        if (normais.at(i).startsWith(n, Qt::CaseInsensitive)) {
            if (achado >= 0) return false; // mais de um: ambíguo
            achado = i;
        }
    }
    if (achado < 0) return false;
    combo->setCurrentIndex(achado);
    return true;
}

bool SelecionaComboID(QComboBox* combo, int id)
{
    if (!combo) return true;
    for (int i = 0; i < combo->count(); ++i) {
        bool ok = false;
        const int valor = combo->itemData(i).toInt(&ok);
        if (ok && valor == id) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    combo->setCurrentIndex(-1);
    return true;
}

void ComboComItensInteiros(QComboBox* combo)
{
    if (!combo) return;
    const QFontMetrics fm(combo->font());
    int texto = 0;
    for (int i = 0; i < combo->count(); ++i) texto = std::max(texto, fm.horizontalAdvance(combo->itemText(i)));
    QStyleOptionComboBox opcao;
    opcao.initFrom(combo);
    opcao.editable = combo->isEditable();
    opcao.frame = combo->hasFrame();
    // A folga cobre a margem do texto dentro do campo, que o estilo não conta.
    const QSize tamanho = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &opcao,
                                                           QSize(texto + 8, fm.height()), combo);
    combo->setMinimumWidth(tamanho.width());
}

int ComboID(QComboBox* combo)
{
    if (!combo) return -1;
    const int i = combo->currentIndex();
    if (i < 0) return -1;
    bool ok = false;
    const int valor = combo->itemData(i).toInt(&ok);
    return ok ? valor : -1;
}

void MantemNaTela(QWidget* janela)
{
    if (!janela || janela->property("balvexMantemNaTela").toBool()) return;
    janela->setProperty("balvexMantemNaTela", true);
    janela->installEventFilter(new TPosicaoDialogo(janela));
}

int LarguraTituloJanela(const QString& titulo)
{
    if (titulo.trimmed().isEmpty()) return 0;
    // A barra de título usa a fonte da aplicação em negrito (na maioria dos
    // gerenciadores de janela) e leva o ícone e o botão de fechar.
    QFont fonte = QApplication::font();
    fonte.setBold(true);
    constexpr int icones = 110;
    return QFontMetrics(fonte).horizontalAdvance(titulo) + icones;
}

void AplicaEstilo(QWidget* tela)
{
    if (!tela) return;
    instalaEstiloTelas();
    if (tela->isWindow()) {
        estiloJanela(tela);
    } else {
        pintaFundo(tela, CorFundoTela);
    }
    estiloFilhos(tela);
}
