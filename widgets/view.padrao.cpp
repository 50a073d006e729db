/*
 * Hooks key and focus handlers onto Qt controls and builds on them the base widget for hosted
 * screens. A handler bound through LigaTecla, LigaSaida or LigaEntrada is kept in one event filter
 * per control, which calls it before the control itself sees the event. TPadraoView places itself
 * in the registered panel, or else in its owner, and offers handlers that filter keys, reformat a
 * field on leaving it and fill UF and municipality from a CEP. The panel, the municipality source
 * and the combo being searched are shared by all screens, so the panel has to be registered before
 * a screen is constructed.
 */
#include "widgets/view.padrao.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "platform/DocumentosBR.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <stdexcept>

// --- ligações de eventos ------------------------------------------------------

namespace {

// Dynamic property holding the background a control had before DefineCorFundo first changed it.
const char* const PropCorOriginal = "balvexCorFundoOriginal";

// Filtro de eventos que mora no próprio controle e chama os tratadores ligados.
class TLigacoesControle : public QObject {
public:
    // The filter is a child of the control, so Qt deletes both together. The object name is what
    // ~TPadraoView searches for, so the two strings must stay equal.
    explicit TLigacoesControle(QWidget* controle) : QObject(controle)
    {
        setObjectName(QStringLiteral("balvexLigacoes"));
        controle->installEventFilter(this);
    }

    // An empty function means nothing is bound; each is tested before it is called.
    TTratadorTecla Tecla;
    TTratadorControle Saida;
    TTratadorControle Entrada;

    // Returns the control's existing filter or creates one, so the three kinds of handler share a
    // single object and binding twice doesn't make a handler run twice. The cast is dynamic_cast
    // because the class has no Q_OBJECT, which qobject_cast requires.
    static TLigacoesControle* Do(QWidget* controle)
    {
        const auto filhos = controle->children();
        for (QObject* f : filhos) {
            if (auto* l = dynamic_cast<TLigacoesControle*>(f)) return l;
        }
        return new TLigacoesControle(controle);
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        // Handlers may throw, for example exigeEdit on a wrong sender, and an exception must not
        // travel through Qt's event dispatch. It is handed to TrataExcecaoEvento here, and the
        // control then processes the event as usual.
        try {
            switch (evento->type()) {
            case QEvent::KeyPress:
                return TrataTecla(alvo, static_cast<QKeyEvent*>(evento));
            case QEvent::FocusOut:
                // Returning false after the handler leaves the control its own focus processing,
                // such as hiding the cursor.
                if (Saida && ContaFoco(static_cast<QFocusEvent*>(evento))) Saida(alvo);
                return false;
            case QEvent::FocusIn:
                if (Entrada && ContaFoco(static_cast<QFocusEvent*>(evento))) Entrada(alvo);
                return false;
            default:
                return false;
            }
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
            return false;
        }
    }

private:
    // Focus lost to another window or to a popup, such as a context menu or a combo's list, comes
    // back to the same field, so it must not trigger formatting or a lookup halfway through
    // typing.
    static bool ContaFoco(QFocusEvent* e)
    {
        return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
    }

    // Returns true when the original key is consumed. The handler gets a copy of the character and
    // its answer decides: unchanged lets the event go on, null drops it, and another character is
    // sent as a new event.
    bool TrataTecla(QObject* alvo, QKeyEvent* e)
    {
        // The replacement event passes through this same filter; the flag lets it reach the
        // control without the handler running a second time.
        if (!Tecla || m_reenviando) return false;
        // Uma letra acentuada pode chegar decomposta (a letra e o acento
        // separados, como alguns teclados e métodos de entrada mandam):
        // composta, ela é um caractere só, como as demais.
        const QString texto = e->text().normalized(QString::NormalizationForm_C);
        // Arrows and function keys carry no text, so they leave here unfiltered.
        if (texto.size() != 1) return false;
        const QChar original = texto.at(0);
        const ushort u = original.unicode();
        const bool controleTecla = u == 8 || u == 13;
        if (!controleTecla) {
            // Tab (9), Esc (27) and Delete (127) keep their normal effect; only 8 and 13 are let
            // through from the control range.
            if (u < 32 || u == 127) return false;
            if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        }
        QChar tecla = original;
        Tecla(alvo, tecla);
        if (tecla.isNull()) return true;
        if (tecla == original) return false;
        // Tecla trocada: entrega a nova no lugar da original.
        int codigo = tecla.toUpper().unicode();
        if (tecla.unicode() == 8) codigo = Qt::Key_Backspace;
        if (tecla.unicode() == 13) codigo = Qt::Key_Return;
        // If a handler turns "a" into "A", the new event has code 65, which is Qt::Key_A, and text
        // "A". Shift is removed because the character already has its final case. sendEvent is
        // synchronous, so the event can live on the stack.
        QKeyEvent nova(QEvent::KeyPress, codigo, e->modifiers() & ~Qt::ShiftModifier, QString(tecla));
        m_reenviando = true;
        QCoreApplication::sendEvent(alvo, &nova);
        m_reenviando = false;
        return true;
    }

    bool m_reenviando = false;
};

// QPointer turns null when the panel is destroyed, so later screens fall back to their owner
// instead of a dangling pointer.
QPointer<QWidget> g_painelTelas;
// Combo a que pertencem as letras de BuscaCombo: o foco que troca de combo sem
// passar pela entrada (combo sem o tratador de entrada) não leva as letras
// digitadas num combo para a busca do outro.
QPointer<QComboBox> g_comboDaBusca;
std::shared_ptr<IFonteMunicipios> g_fonteMunicipios;

} // namespace

// A null control is ignored, and an empty handler unbinds the current one.
void LigaTecla(QWidget* controle, TTratadorTecla tratador)
{
    if (controle) TLigacoesControle::Do(controle)->Tecla = std::move(tratador);
}

void LigaSaida(QWidget* controle, TTratadorControle tratador)
{
    if (controle) TLigacoesControle::Do(controle)->Saida = std::move(tratador);
}

void LigaEntrada(QWidget* controle, TTratadorControle tratador)
{
    if (controle) TLigacoesControle::Do(controle)->Entrada = std::move(tratador);
}

// Tries the known types in turn, then a "text" property and at last the window title.
// DefineTextoControle follows the same order, so text is written to the place it was read from; a
// type added to one must be added to the other.
QString TextoControle(QWidget* controle)
{
    if (!controle) return {};
    if (auto* e = qobject_cast<QLineEdit*>(controle)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(controle)) return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(controle)) return m->toPlainText();
    if (auto* m = qobject_cast<QTextEdit*>(controle)) return m->toPlainText();
    if (auto* l = qobject_cast<QLabel*>(controle)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(controle)) return b->text();
    if (auto* b = qobject_cast<TBotao*>(controle)) return b->Caption();
    const QVariant v = controle->property("text");
    return v.isValid() ? v.toString() : controle->windowTitle();
}

void DefineTextoControle(QWidget* controle, const QString& texto)
{
    if (!controle) return;
    if (auto* e = qobject_cast<QLineEdit*>(controle)) {
        e->setText(texto);
    } else if (auto* c = qobject_cast<QComboBox*>(controle)) {
        if (c->isEditable()) {
            c->setEditText(texto);
        } else {
            // A fixed list can't show text it doesn't contain: findText then gives -1 and the
            // combo is left with no selection.
            c->setCurrentIndex(c->findText(texto));
        }
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(controle)) {
        m->setPlainText(texto);
    } else if (auto* m = qobject_cast<QTextEdit*>(controle)) {
        m->setPlainText(texto);
    } else if (auto* l = qobject_cast<QLabel*>(controle)) {
        l->setText(texto);
    } else if (auto* b = qobject_cast<QAbstractButton*>(controle)) {
        b->setText(texto);
    } else if (auto* b = qobject_cast<TBotao*>(controle)) {
        b->SetCaption(texto);
    } else if (controle->property("text").isValid()) {
        controle->setProperty("text", texto);
    } else {
        controle->setWindowTitle(texto);
    }
}

// The original colour is saved on the first call only. Were it saved on each call, going from
// green to red would record green as the original, and an invalid colour could no longer restore
// the real one.
void DefineCorFundo(QWidget* controle, const QColor& cor)
{
    if (!controle) return;
    QPalette pal = controle->palette();
    if (!controle->property(PropCorOriginal).isValid()) {
        controle->setProperty(PropCorOriginal, pal.color(QPalette::Base));
    }
    const QColor nova = cor.isValid() ? cor : controle->property(PropCorOriginal).value<QColor>();
    // Só o fundo do controle habilitado: o desabilitado fica com o fundo
    // apagado do estilo e não parece aceitar digitação.
    pal.setColor(QPalette::Active, QPalette::Base, nova);
    pal.setColor(QPalette::Inactive, QPalette::Base, nova);
    controle->setPalette(pal);
}

QColor CorFundo(const QWidget* controle)
{
    return controle ? controle->palette().color(QPalette::Base) : QColor();
}

// Safe to repeat: a caption already split is skipped, and an existing hint is kept.
void AbasEmDuasLinhas(QTabWidget* abas)
{
    if (!abas) return;
    for (int a = 0; a < abas->count(); ++a) {
        QString legenda = abas->tabText(a);
        if (legenda.contains(QLatin1Char('\n')) || legenda.size() <= 12) continue;
        // Finds the space nearest the middle; on a tie the earlier one stays. "Contas a Receber"
        // has 16 characters, so the middle is 8: the space at 6 is 2 away, the one at 8 is 0 away,
        // and the result is "Contas a" over "Receber".
        int quebra = -1;
        for (int i = 0; i < legenda.size(); ++i)
            if (legenda.at(i) == QLatin1Char(' ')
                && (quebra < 0 || std::abs(i - legenda.size() / 2) < std::abs(quebra - legenda.size() / 2)))
                quebra = i;
        // Without a space quebra stays -1, and a break at 0 would leave the first line empty; both
        // keep the caption on one line.
        if (quebra <= 0) continue;
        if (abas->tabToolTip(a).isEmpty()) abas->setTabToolTip(a, legenda);
        legenda[quebra] = QLatin1Char('\n');
        abas->setTabText(a, legenda);
    }
    // Sem encurtar (o Qt encurtaria a legenda de duas linhas como se fosse
    // uma só); numa janela mais estreita ainda as abas rolam.
    abas->setElideMode(Qt::ElideNone);
    abas->setUsesScrollButtons(true);
    abas->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { min-height: %1px; }").arg(2 * abas->fontMetrics().lineSpacing() + 8));
}

// Hands out a shared pointer, so a caller in the middle of a lookup keeps its source alive even if
// another one is registered meanwhile.
std::shared_ptr<IFonteMunicipios> FonteMunicipios()
{
    return g_fonteMunicipios;
}

void DefineFonteMunicipios(std::shared_ptr<IFonteMunicipios> fonte)
{
    g_fonteMunicipios = std::move(fonte);
}

QWidget* PainelTelas()
{
    return g_painelTelas.data();
}

void DefinePainelTelas(QWidget* painel)
{
    g_painelTelas = painel;
}

// --- TPadraoView ----------------------------------------------------------------

TPadraoView::TPadraoView(QWidget* dono)
    : QFrame(nullptr)
{
    // The registered panel wins over the owner passed in. With neither, the screen remains a
    // top-level widget.
    QWidget* pai = PainelTelas() ? PainelTelas() : dono;
    if (pai) {
        setParent(pai);
        if (QLayout* arranjo = pai->layout()) {
            arranjo->addWidget(this);
        } else {
            setGeometry(pai->rect());
            // A parent with a layout resizes the screen by itself. Without one, the parent's
            // Resize events are watched and eventFilter copies its rectangle.
            pai->installEventFilter(this);
        }
    }
    AplicaEstilo(this);
}

TPadraoView::~TPadraoView()
{
    // Enquanto a tela é destruída, o controle com foco ainda recebe a saída de
    // foco: os tratadores são desligados antes, para nenhum rodar sobre uma
    // tela pela metade.
    const auto ligacoes = findChildren<QObject*>(QStringLiteral("balvexLigacoes"));
    for (QObject* o : ligacoes) {
        if (auto* l = dynamic_cast<TLigacoesControle*>(o)) {
            l->Tecla = nullptr;
            l->Saida = nullptr;
            l->Entrada = nullptr;
        }
    }
}

int TPadraoView::GetID()
{
    throw std::logic_error("Abstract method called");
}

void TPadraoView::SetID(int)
{
    throw std::logic_error("Abstract method called");
}

int TPadraoView::GetModo()
{
    throw std::logic_error("Abstract method called");
}

void TPadraoView::SetModo(int)
{
    throw std::logic_error("Abstract method called");
}

void TPadraoView::Iniciar()
{
    throw std::logic_error("Abstract method called");
}

bool TPadraoView::event(QEvent* evento)
{
    // Os controles das telas nascem depois deste construtor: o estilo é
    // aplicado de novo, uma vez, antes de a tela aparecer.
    if (evento->type() == QEvent::Polish && !m_estiloAplicado) {
        // Set before the call, so a Polish event raised while the style is applied doesn't apply
        // it again.
        m_estiloAplicado = true;
        AplicaEstilo(this);
    }
    return QFrame::event(evento);
}

bool TPadraoView::eventFilter(QObject* alvo, QEvent* evento)
{
    // The layout is checked again because one may have been given to the parent after
    // construction, and it would then own the geometry.
    if (alvo == parentWidget() && evento->type() == QEvent::Resize && !parentWidget()->layout()) {
        setGeometry(parentWidget()->rect());
    }
    return QFrame::eventFilter(alvo, evento);
}

void TPadraoView::AtivaHints(QWidget* recipiente)
{
    if (!recipiente) return;
    const auto filhos = recipiente->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : filhos) {
        // No Qt a dica aparece sempre que existe; só as dicas em branco saem.
        if (!w->toolTip().isEmpty() && w->toolTip().trimmed().isEmpty()) w->setToolTip(QString());
        if (!w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty()) AtivaHints(w);
    }
}

void TPadraoView::PintaLinhaGrid(QStyleOptionViewItem& opcao, const QColor& corFundo, const QColor& corTexto)
{
    if (!corFundo.isValid()) return;
    if (opcao.state & QStyle::State_Selected) {
        // The row's text colour becomes its background, so a selected row still shows which colour
        // it belongs to.
        opcao.backgroundBrush = QBrush(corTexto);
        opcao.palette.setColor(QPalette::Highlight, corTexto);
        opcao.palette.setColor(QPalette::HighlightedText, Qt::white);
        opcao.palette.setColor(QPalette::Text, Qt::white);
    } else {
        opcao.backgroundBrush = QBrush(corFundo);
        opcao.palette.setColor(QPalette::Base, corFundo);
        opcao.palette.setColor(QPalette::Text, corTexto);
    }
}

QComboBox* TPadraoView::ComboPorNome(const QString& nome) const
{
    // A null name makes findChild match a child of any name, which would return an unrelated
    // combo.
    if (nome.isEmpty()) return nullptr;
    return findChild<QComboBox*>(nome);
}

// Wraps the member pointer in a lambda that holds this screen. The control should be inside the
// screen, since the destructor unbinds descendants only.
void TPadraoView::LigaTecla(QWidget* controle, TTeclaPadrao tratador)
{
    ::LigaTecla(controle, [this, tratador](QObject* s, QChar& t) { (this->*tratador)(s, t); });
}

void TPadraoView::LigaSaida(QWidget* controle, TEventoPadrao tratador)
{
    ::LigaSaida(controle, [this, tratador](QObject* s) { (this->*tratador)(s); });
}

void TPadraoView::LigaEntrada(QWidget* controle, TEventoPadrao tratador)
{
    ::LigaEntrada(controle, [this, tratador](QObject* s) { (this->*tratador)(s); });
}

// --- tratadores padrão ----------------------------------------------------------

namespace {

// For handlers that make sense only on a QLineEdit; a wrong binding raises an error instead of
// being silently ignored.
QLineEdit* exigeEdit(QObject* sender)
{
    auto* e = qobject_cast<QLineEdit*>(sender);
    if (!e) throw std::invalid_argument("Invalid type cast");
    return e;
}

} // namespace

// The filter's answer goes back through the reference, where TrataTecla reads it as keep, replace
// or drop.
void TPadraoView::PadraoValorKeyPress(QObject*, QChar& tecla)
{
    tecla = Tools->FiltraTeclaValor(tecla);
}

void TPadraoView::PadraoNumeroKeyPress(QObject*, QChar& tecla)
{
    tecla = Tools->FiltraTeclaNumero(tecla);
}

void TPadraoView::PadraoDocKeyPress(QObject*, QChar& tecla)
{
    tecla = Tools->FiltraTeclaAlfanumerico(tecla);
}

void TPadraoView::PadraoFoneExit(QObject* sender)
{
    QLineEdit* e = exigeEdit(sender);
    e->setText(Tools->FormataFone(e->text()));
}

void TPadraoView::PadraoCEP_Exit(QObject* sender)
{
    QLineEdit* e = exigeEdit(sender);
    // Counts the digits as typed, before formatting. With "1310" the field is padded to 8 digits,
    // and PreencheUFMunicipio, which rereads the field, would accept it; the size of 4 kept here
    // prevents that lookup.
    const QString digitos = Tools->SoNumeros(e->text(), true);
    if (digitos.isEmpty()) {
        e->setText(QString());
    } else {
        e->setText(Tools->FormataCEP(Tools->SoNumerosInt(digitos)));
    }
    // O CEP formatado sempre ganha zeros à esquerda até 8 dígitos: a busca só
    // vale para o CEP digitado completo, senão um CEP incompleto acharia o
    // município de outro CEP.
    if (digitos.size() == 8) PreencheUFMunicipio(e);
}

void TPadraoView::PadraoCNPJ_CPF_Exit(QObject* sender)
{
    QLineEdit* e = exigeEdit(sender);
    // Formats first, then checks the text now in the field. Both results set a colour, so
    // correcting a number also replaces the red left by an earlier attempt.
    e->setText(Tools->FormataCNPJCPF(e->text()));
    DefineCorFundo(e, ValidaCNPJCPF(e->text(), false) ? CorCampoValido : CorCampoInvalido);
}

void TPadraoView::TextoLivre(QObject* sender, bool maiusculo)
{
    if (auto* e = qobject_cast<QLineEdit*>(sender)) {
        e->setText(Tools->LimpaTexto(e->text(), maiusculo, 0));
        return;
    }
    // Memos are cleaned line by line and rejoined, so LimpaTexto never receives the line breaks
    // and they survive.
    auto limpaLinhas = [&](const QString& texto) {
        QStringList linhas = texto.split(QLatin1Char('\n'));
        for (QString& l : linhas) l = Tools->LimpaTexto(l, maiusculo, 0);
        return linhas.join(QLatin1Char('\n'));
    };
    if (auto* m = qobject_cast<QPlainTextEdit*>(sender)) {
        const QString novo = limpaLinhas(m->toPlainText());
        // setPlainText resets the cursor and the undo history, so it is called only when cleaning
        // changed something.
        if (novo != m->toPlainText()) m->setPlainText(novo);
    } else if (auto* m = qobject_cast<QTextEdit*>(sender)) {
        const QString novo = limpaLinhas(m->toPlainText());
        if (novo != m->toPlainText()) m->setPlainText(novo);
    }
}

void TPadraoView::PadraoTextoExit(QObject* sender)
{
    TextoLivre(sender, true);
}

void TPadraoView::PadraoTextoLivreExit(QObject* sender)
{
    TextoLivre(sender, false);
}

// Incremental search: each character joins BuscaCombo and the whole buffer is searched, so "S"
// followed by "a" looks for "Sa". Keys used here are returned as null, which keeps the combo's own
// keyboard search from acting on them too.
void TPadraoView::PadraoComboBoxKeyPress(QObject* sender, QChar& tecla)
{
    auto* combo = qobject_cast<QComboBox*>(sender);
    if (tecla.unicode() == 13) return;
    // Combo de nomes (municípios): a busca dele é a que PoeNoCombo ligou.
    if (combo && combo->property("balvexBuscaPorNome").toBool()) return;
    if (combo != g_comboDaBusca) {
        BuscaCombo.clear();
        g_comboDaBusca = combo;
    }
    // Backspace drops the whole buffer, not just its last letter, and clears the selection.
    if (tecla.unicode() == 8) {
        BuscaCombo.clear();
        tecla = QChar();
        if (combo) combo->setCurrentIndex(-1);
        return;
    }
    BuscaCombo += tecla;
    if (combo) SelecionaComboInicio(combo, BuscaCombo);
    tecla = QChar();
}

void TPadraoView::PadraoComboBoxEnter(QObject* sender)
{
    BuscaCombo.clear();
    g_comboDaBusca = qobject_cast<QComboBox*>(sender);
}

void TPadraoView::PadraoNumeroExit(QObject* sender)
{
    QLineEdit* e = exigeEdit(sender);
    e->setText(Tools->SoNumeros(e->text(), false));
}

void TPadraoView::PadraoNumeroVazioExit(QObject* sender)
{
    QLineEdit* e = exigeEdit(sender);
    e->setText(Tools->SoNumeros(e->text(), true));
}

void TPadraoView::PadraoColaCNPJ_CPF(QObject* sender)
{
    // Pastes only into a blank field and only text that passes the check, so a number already
    // typed is never overwritten.
    if (auto* e = qobject_cast<QLineEdit*>(sender)) {
        if (e->text().trimmed().isEmpty()) {
            const QString colado = Tools->GetClipBoard();
            if (ValidaCNPJCPF(colado, false)) e->setText(Tools->FormataCNPJCPF(colado));
        }
    }
    Tools->SetClipBoard(QString());
}

// Reads and writes through the generic text functions, so it also serves controls other than a
// QLineEdit.
void TPadraoView::FormataValorCampo(QObject* sender, int decimais)
{
    auto* w = qobject_cast<QWidget*>(sender);
    if (!w) return;
    DefineTextoControle(w, Tools->FormataValorTexto(TextoControle(w), decimais, false));
}

void TPadraoView::PadraoValorExit(QObject* sender)
{
    FormataValorCampo(sender, 2);
}

void TPadraoView::PadraoValor4Exit(QObject* sender)
{
    FormataValorCampo(sender, 4);
}

void TPadraoView::PreencheUFMunicipio(QLineEdit* edit)
{
    if (!edit) return;
    const QString cep = Tools->SoNumeros(edit->text(), true);
    if (cep.size() != 8) return;

    // The combos are found by name: "EditDestCEP" loses "Edit" and "CEP", leaving "Dest", and
    // leads to "ComboBoxDestUF" and "ComboBoxDestXMun". Renaming one of these controls breaks the
    // link without an error.
    QString base = edit->objectName();
    if (base.startsWith(QLatin1String("Edit"))) base = base.mid(4);
    if (base.endsWith(QLatin1String("CEP"))) base.chop(3);

    QComboBox* comboUF = ComboPorNome(QStringLiteral("ComboBox") + base + QStringLiteral("UF"));
    QComboBox* comboMun = ComboPorNome(QStringLiteral("ComboBox") + base + QStringLiteral("XMun"));
    if (!comboMun) comboMun = ComboPorNome(QStringLiteral("ComboBox") + base + QStringLiteral("Municipio"));
    if (!comboUF || !comboMun) return;
    // A municipality already chosen is kept, even if the CEP now points elsewhere.
    if (!comboMun->currentText().trimmed().isEmpty()) return;

    auto fonte = FonteMunicipios();
    if (!fonte) return;
    const std::optional<TMunicipioCEP> achado = fonte->MunicipioPorCEP(cep.toInt());
    if (!achado) return;

    {
        // Como na escolha feita pelo programa, a seleção não dispara as
        // mudanças dos combos; a do município é avisada no fim.
        const QSignalBlocker bloqueiaUF(comboUF);
        const QSignalBlocker bloqueiaMun(comboMun);
        // The UF has to be selected first, because the municipality list is loaded from the
        // combo's current text.
        LocalizaCombo(comboUF, achado->UF);
        fonte->CarregaComboBoxMunicipios(comboMun, comboUF->currentText());
        if (achado->CodigoIBGE > 0) {
            SelecionaComboID(comboMun, achado->CodigoIBGE);
            // The name is the second attempt, for a list that doesn't hold the code found.
            if (comboMun->currentIndex() < 0) LocalizaCombo(comboMun, achado->Nome);
        } else {
            LocalizaCombo(comboMun, achado->Nome);
        }
    }
    // Sent after the blockers are gone, so listeners get one notice with the final index instead
    // of one for each step of clearing, loading and selecting.
    emit comboMun->currentIndexChanged(comboMun->currentIndex());
}
