/*
 * Modal window that puts a pizza together from flavour codes and a border code and hands back a
 * description and a price. The constructor builds every row once; a change of quantity then hides,
 * clears and moves them. m_pizza holds the chosen parts: leaving a box, pressing Enter or picking
 * from the search window stores a part there, and Recalcula brings labels, description and Valor
 * into line with it. Adding checks that result, sets Confirmado and closes. ComponhaPizza runs the
 * window and copies out the three result fields.
 */
#include "restaurant/view.pizza.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/view.padrao.h"
#include "pos/view.janelas_caixa.h"
#include "restaurant/cupom.restaurante.h"
#include "restaurant/libBuscasRestaurante.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {
const QString ClassePizzaView = QStringLiteral("TPizzaView");
constexpr int Topo = 60;
} // namespace

TPizzaView::TPizzaView(QWidget* pai)
    : QDialog(pai)
{
    FormCreate();
}

void TPizzaView::FormCreate()
{
    setObjectName(QStringLiteral("PizzaView"));
    setWindowTitle(QStringLiteral("Pizza"));
    auto rotulo = [this](const QString& nome, const QString& texto, int x, int y, int w) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(nome);
        l->setGeometry(x, y, w, 22);
        return l;
    };
    // Code box used by the flavours and the border. Leaving it runs BuscaCodigo, so a typed code
    // takes effect without a button.
    auto caixa = [this](const QString& nome, int x, int y) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setGeometry(x, y, 110, 28);
        e->setMaxLength(60);
        LigaTecla(e, [](QObject*, QChar& t) { t = Tools->FiltraTeclaNumero(t); });
        LigaSaida(e, [this](QObject* s) { BuscaCodigo(qobject_cast<QLineEdit*>(s)); });
        return e;
    };

    rotulo(QStringLiteral("LabelQTD"), QStringLiteral("QTD Sabores"), 12, 12, 100);
    SpinEditQTD = new QSpinBox(this);
    SpinEditQTD->setObjectName(QStringLiteral("SpinEditQTD"));
    // The minimum of 1 keeps at least one flavour row visible, and the maximum keeps the row
    // indexes inside the arrays.
    SpinEditQTD->setRange(1, TMontagemPizza::MaximoSabores);
    SpinEditQTD->setValue(1);
    SpinEditQTD->setGeometry(12, 32, 80, 28);

    // Object names count from 1 and the arrays from 0: LabelSabor3 is LabelSabor[2].
    for (int i = 0; i < TMontagemPizza::MaximoSabores; ++i) {
        const int y = Topo + 10 + i * m_passoLinha;
        LabelSabor[size_t(i)] = rotulo(QStringLiteral("LabelSabor%1").arg(i + 1), QStringLiteral("Sabor %1").arg(i + 1), 12, y, 100);
        EditSabor[size_t(i)] = caixa(QStringLiteral("EditSabor%1").arg(i + 1), 12, y + 20);
        LabelSaborDescr[size_t(i)] = rotulo(QStringLiteral("LabelSabor%1Descr").arg(i + 1), QString(), 130, y + 24, 330);
    }
    const int yBorda = Topo + 10 + TMontagemPizza::MaximoSabores * m_passoLinha;
    // This label has no field; SpinEditQTDChange finds it by its object name, so the two names
    // must stay equal.
    rotulo(QStringLiteral("LabelBorda"), QStringLiteral("Borda"), 12, yBorda, 100);
    EditBorda = caixa(QStringLiteral("EditBorda"), 12, yBorda + 20);
    LabelBordaDescr = rotulo(QStringLiteral("LabelBordaDescr"), TMontagemPizza::TextoBordaSimples, 130, yBorda + 24, 330);

    MemoDescr = new QPlainTextEdit(this);
    MemoDescr->setObjectName(QStringLiteral("MemoDescr"));
    // Tab sai da descrição, como dos outros campos.
    MemoDescr->setTabChangesFocus(true);
    MemoDescr->setGeometry(12, yBorda + 56, 450, 70);
    LabelTotal = rotulo(QStringLiteral("LabelTotal"), QString(), 12, yBorda + 132, 250);
    QFont f = LabelTotal->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    LabelTotal->setFont(f);
    // Set again because the larger font needs 30 pixels of height, not the 22 that rotulo gives.
    LabelTotal->setGeometry(12, yBorda + 132, 250, 30);

    btnAdicionar = new TBotao(this);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnAdicionar->SetCaption(QStringLiteral("Adicionar"));
    btnAdicionar->setGeometry(232, yBorda + 168, 110, 34);
    btnImprimir = new TBotao(this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->SetCaption(QStringLiteral("Imprimir"));
    btnImprimir->setGeometry(352, yBorda + 168, 110, 34);
    btnAdicionar->OnClick = [this] { btnAdicionarClick(); };
    btnImprimir->OnClick = [this] { btnImprimirClick(); };

    // The step is measured from the boxes as placed, so later moves use the real distance between
    // rows; here 48.
    m_passoLinha = EditSabor[1]->y() - EditSabor[0]->y();
    if (m_passoLinha < 1) m_passoLinha = 48;
    m_alturaBase = yBorda + 214;
    AplicaEstilo(this);
    // As teclas desta janela passam por aqui antes do estilo comum (que faria
    // do Enter só um "próximo campo").
    qApp->installEventFilter(this);
    setFixedWidth(476);
    LabelTotal->setText(QStringLiteral("Total: R$ ") + Tools->FormataValor(0, 2, true));
    // Recalcula does nothing before this point, because it needs all the widgets. The flag must be
    // set before the first SpinEditQTDChange below.
    m_pronto = true;
    // Connected after setValue(1), so building the window does not fire it. Exceptions stop here
    // because they must not travel through Qt's signal code.
    connect(SpinEditQTD, &QSpinBox::valueChanged, this, [this] {
        try {
            SpinEditQTDChange();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });
    SpinEditQTDChange();
}

// Compares pointers only, so eventFilter may ask about whatever object receives a key.
int TPizzaView::LinhaDaCaixa(const QObject* caixa) const
{
    if (caixa == EditBorda) return 0;
    for (int i = 0; i < TMontagemPizza::MaximoSabores; ++i)
        if (caixa == EditSabor[size_t(i)]) return i + 1;
    return -1;
}

void TPizzaView::SpinEditQTDChange()
{
    const int n = SpinEditQTD->value();
    m_pizza.DefineQuantidade(n);
    // Linhas acima da quantidade: escondidas e limpas. As caixas se movem de
    // cima para baixo; a borda e o resto sobem junto com a altura.
    for (int i = 0; i < TMontagemPizza::MaximoSabores; ++i) {
        const bool visivel = i < n;
        LabelSabor[size_t(i)]->setVisible(visivel);
        EditSabor[size_t(i)]->setVisible(visivel);
        LabelSaborDescr[size_t(i)]->setVisible(visivel);
        // Clearing the box also drops the stored flavour: Recalcula sees that code and text differ
        // and resets the part. Raising the quantity again brings back an empty row.
        if (!visivel) EditSabor[size_t(i)]->clear();
    }
    // With four rows of 48 and n = 1, sobe is 144: the border goes from 262 to 118 and the window
    // height from 476 to 332.
    const int sobe = (TMontagemPizza::MaximoSabores - n) * m_passoLinha;
    const int yBorda = Topo + 10 + TMontagemPizza::MaximoSabores * m_passoLinha - sobe;
    findChild<QLabel*>(QStringLiteral("LabelBorda"))->move(12, yBorda);
    EditBorda->move(12, yBorda + 20);
    LabelBordaDescr->move(130, yBorda + 24);
    MemoDescr->move(12, yBorda + 56);
    LabelTotal->move(12, yBorda + 132);
    btnAdicionar->move(232, yBorda + 168);
    btnImprimir->move(352, yBorda + 168);
    setFixedHeight(m_alturaBase - sobe);
    Recalcula();
}

// Runs on leaving a box and also on Enter, so the same code can be looked up twice; the second
// result just replaces the first.
void TPizzaView::BuscaCodigo(QLineEdit* caixa)
{
    const int linha = LinhaDaCaixa(caixa);
    if (linha < 0) return;
    TPartePizza p = TMontagemPizza::BuscaCodigo(caixa->text());
    if (linha == 0)
        m_pizza.Borda = p;
    else
        m_pizza.Sabores[size_t(linha - 1)] = p;
    Recalcula();
}

// Fills the part straight from the chosen product, with no lookup by code. The text is set before
// Recalcula, which would otherwise reset a flavour whose code differs from its box.
void TPizzaView::AbreBusca(QLineEdit* caixa)
{
    const int linha = LinhaDaCaixa(caixa);
    if (linha < 0) return;
    auto produto = BuscasRestaurante::BuscaProduto(this, QString());
    // A null product or an id of zero means nothing was chosen: box and part stay as they were.
    if (produto && produto->GetID() > 0) {
        caixa->setText(produto->GetCPROD());
        TPartePizza p;
        p.Codigo = produto->GetCPROD();
        p.Descr = produto->GetXPROD();
        p.Preco = produto->GetVENDA();
        if (linha == 0)
            m_pizza.Borda = p;
        else
            m_pizza.Sabores[size_t(linha - 1)] = p;
        Recalcula();
    }
    caixa->setFocus();
}

void TPizzaView::MostraDescricao(QLabel* rotulo, int linha)
{
    bool naoAchou = false;
    rotulo->setText(m_pizza.TextoSob(linha, &naoAchou));
    rotulo->setStyleSheet(naoAchou ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
}

// Brings m_pizza, labels, description and total into line with the boxes. It rewrites MemoDescr,
// so text edited by hand lasts only until the next call.
void TPizzaView::Recalcula()
{
    if (!m_pronto) return;
    // Os códigos como estão nas caixas (a busca guarda o da saída do campo).
    m_pizza.Borda.Codigo = EditBorda->text();
    for (int i = 0; i < TMontagemPizza::MaximoSabores; ++i) {
        TPartePizza& s = m_pizza.Sabores[size_t(i)];
        // A flavour whose text changed since its lookup loses description and price, so an old
        // price is not charged for a new code. Spaces at the ends do not count as a change.
        if (s.Codigo.trimmed() != EditSabor[size_t(i)]->text().trimmed()) s = TPartePizza{EditSabor[size_t(i)]->text(), {}, {}};
    }
    // An emptied border box resets the whole part, including the price and description of the
    // earlier border.
    if (m_pizza.Borda.Codigo.trimmed().isEmpty()) m_pizza.Borda = TPartePizza();
    MostraDescricao(LabelBordaDescr, 0);
    for (int i = 0; i < TMontagemPizza::MaximoSabores; ++i) MostraDescricao(LabelSaborDescr[size_t(i)], i + 1);
    MemoDescr->setPlainText(m_pizza.Descricao());
    Valor = m_pizza.Valor();
    LabelTotal->setText(QStringLiteral("Total: R$ ") + Valor.ParaTextoBR(2, true));
}

// Each failed check warns and returns with the window still open and Confirmado untouched; only
// after the last one are the results set and the window closed.
void TPizzaView::btnAdicionarClick()
{
    const QString local = Local(ClassePizzaView, QStringLiteral("btnAdicionarClick"), __LINE__);
    // SaborFaltando counts from 1, with nothing missing when it is not positive: a result of 2
    // sends the focus to EditSabor[1].
    const int falta = m_pizza.SaborFaltando();
    if (falta > 0) {
        Tools->Aviso(local, QStringLiteral("Informe o sabor %1! Escolha todos os sabores da quantidade selecionada.")
                                .arg(falta));
        EditSabor[size_t(falta - 1)]->setFocus();
        return;
    }
    if (Valor <= Currency()) {
        Tools->Aviso(local, QStringLiteral("A pizza montada ficou com valor ZERO! Confira o preço de venda dos sabores "
                                           "no cadastro de produtos."));
        return;
    }
    // A descrição mudada à mão que passa do limite não é cortada calada:
    // o sabor do fim sumiria da cozinha e do documento.
    const int tamanho = int(MemoDescr->toPlainText().simplified().size());
    if (tamanho > TMontagemPizza::MaximoDescricao) {
        Tools->Aviso(local, QStringLiteral("A descrição da pizza tem %1 caracteres e o documento fiscal aceita até %2. "
                                           "Encurte o texto antes de adicionar.")
                                .arg(tamanho)
                                .arg(TMontagemPizza::MaximoDescricao));
        MemoDescr->setFocus();
        return;
    }
    Descricao = Tools->LimpaTexto(MemoDescr->toPlainText(), true, TMontagemPizza::MaximoDescricao);
    // Tested after LimpaTexto, so a text that the cleaning leaves empty is caught too.
    if (Descricao.isEmpty()) {
        Tools->Aviso(local, QStringLiteral("A descrição da pizza está vazia!"));
        return;
    }
    Confirmado = true;
    accept();
}

void TPizzaView::btnImprimirClick()
{
    // The coupon gets the text as shown in the box, while Descricao holds the cleaned one. If a
    // check fails, Confirmado stays false and nothing is printed.
    const QString texto = MemoDescr->toPlainText();
    btnAdicionarClick();
    if (Confirmado) CupomRestaurante::ImprimePizza(texto, Mesa);
}

bool TPizzaView::FormKeyDown(int tecla, QObject* alvo)
{
    if (tecla == Qt::Key_Escape) {
        Confirmado = false;
        reject();
        return true;
    }
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter) return false;
    // Without a target, the widget that has the focus is used.
    QObject* foco = alvo ? alvo : QApplication::focusWidget();
    // A descrição é uma linha só: o Enter nela leva ao "Adicionar", em vez
    // de prender o teclado numa quebra de linha.
    if (foco == MemoDescr) {
        btnAdicionar->setFocus();
        return true;
    }
    // A focused button keeps its own Enter; returning false lets the key reach it.
    if (qobject_cast<TBotao*>(foco)) return false;
    auto* caixa = qobject_cast<QLineEdit*>(foco);
    if (caixa && LinhaDaCaixa(caixa) >= 0) {
        // Enter on an empty code box opens the product search instead of moving on.
        if (caixa->text().trimmed().isEmpty()) {
            AbreBusca(caixa);
            return true;
        }
        // A busca da saída do campo, já aqui: o código vale antes de o foco andar.
        BuscaCodigo(caixa);
    }
    focusNextChild();
    return true;
}

bool TPizzaView::eventFilter(QObject* alvo, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    // The filter sits on the application and sees the events of other windows too; those, such as
    // the keys of the product search, pass through untouched.
    if (!w || w->window() != this || !isVisible()) return QDialog::eventFilter(alvo, evento);
    // Enter nas caixas de código é da janela, nunca de um atalho.
    if (evento->type() == QEvent::ShortcutOverride && LinhaDaCaixa(alvo) >= 0) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Accepting ShortcutOverride makes Qt deliver the key as a normal KeyPress, which
            // FormKeyDown then handles below.
            evento->accept();
            return true;
        }
    }
    if (evento->type() == QEvent::KeyPress) {
        bool tratada = false;
        try {
            tratada = FormKeyDown(static_cast<QKeyEvent*>(evento)->key(), alvo);
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
            // A key whose handling failed counts as handled, so the field does not process it a
            // second time.
            tratada = true;
        }
        if (tratada) return true;
    }
    return QDialog::eventFilter(alvo, evento);
}

TPizzaComposta ComponhaPizza(QWidget* dono)
{
    TPizzaView pizza(dono);
    // The return of exec() is not needed, since Confirmado tells the outcome. When it is false,
    // Valor may still hold the last total shown, so callers must test Confirmado first.
    pizza.exec();
    TPizzaComposta r;
    r.Confirmado = pizza.Confirmado;
    r.Descricao = pizza.Descricao;
    r.Valor = pizza.Valor;
    return r;
}
