/*
 * Dialog that takes a single line of text, optionally in one letter case or masked as a password.
 * In lower-case mode typed letters are lowered as they arrive, while text set by code follows the
 * mode or, outside it, the balvexMaiusculo property of the box. Leaving the box cleans its
 * content. OK refuses blank text while Obrigatorio is true, and otherwise sets Confirmado and
 * closes.
 */
#include "widgets/view.input_texto.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/view.padrao.h"

#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>

namespace {

// Estilo que troca o caractere de senha por "#".
class TEstiloSenha : public QProxyStyle {
public:
    // The hint is a character code returned as an int; the other hints go on to the base style, so
    // the box keeps its usual look.
    int styleHint(StyleHint dica, const QStyleOption* opcao = nullptr, const QWidget* w = nullptr,
                  QStyleHintReturn* retorno = nullptr) const override
    {
        if (dica == SH_LineEdit_PasswordCharacter) return '#';
        return QProxyStyle::styleHint(dica, opcao, w, retorno);
    }
};

} // namespace

TInputTextoView::TInputTextoView(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("InputTextoView"));
    setWindowTitle(QStringLiteral("Digite um texto"));
    resize(472, 108);

    LabelDescr = new QLabel(QStringLiteral("Descrição"), this);
    LabelDescr->setObjectName(QStringLiteral("LabelDescr"));
    LabelDescr->setGeometry(8, 6, 456, 20);

    EditDescr = new QLineEdit(this);
    EditDescr->setObjectName(QStringLiteral("EditDescr"));
    EditDescr->setGeometry(8, 28, 456, 28);

    btnOK = new TBotao(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->SetCaption(QStringLiteral("OK"));
    btnOK->setGeometry(344, 66, 120, 34);
    btnOK->SetImages(ImagensBotoes24());
    btnOK->SetImageIndex(0);
    btnOK->SetTextoAguarde(QStringLiteral("Aguarde..."));
    btnOK->OnClick = [this] { btnOKClick(); };

    LigaSaida(EditDescr, [this](QObject* s) { EditDescrExit(s); });
    // Caixa das letras: minúsculas só quando pedidas (as maiúsculas vêm do estilo).
    connect(EditDescr, &QLineEdit::textEdited, this, [this](const QString& texto) {
        // textEdited fires for user edits and not for setText, so the setText below does not bring
        // control back here.
        if (!m_minusculas) return;
        const QString baixo = texto.toLower();
        // If lowering changed the length, the saved cursor position could point at another
        // character, so such text stays as typed.
        if (baixo == texto || baixo.size() != texto.size()) return;
        const int pos = EditDescr->cursorPosition();
        EditDescr->setText(baixo);
        // setText leaves the cursor at the end, which would disturb typing in the middle of the
        // text.
        EditDescr->setCursorPosition(pos);
    });

    Confirmado = false;
    Obrigatorio = true;
    AplicaEstilo(this);
}

TInputTextoView::~TInputTextoView() = default;

void TInputTextoView::SetTitulo(const QString& texto)
{
    setWindowTitle(texto);
    LabelDescr->setText(texto);
}

// Switching the mode also converts the text already in the box.
void TInputTextoView::SetMinusculas(bool minusculas)
{
    m_minusculas = minusculas;
    EditDescr->setProperty("balvexMaiusculo", !minusculas);
    const QString atual = EditDescr->text();
    const QString novo = minusculas ? atual.toLower() : atual.toUpper();
    // The whole text is kept when the conversion changes its length: "straße" has 6 letters and
    // its upper case "STRASSE" has 7.
    if (novo != atual && novo.size() == atual.size()) EditDescr->setText(novo);
}

void TInputTextoView::SetSenha(bool senha)
{
    if (senha) {
        // Created on first use and then reused. QWidget::setStyle does not take ownership, so the
        // window has to.
        if (!m_estiloSenha) {
            // filho da janela: é destruído depois da caixa de texto que o usa
            m_estiloSenha = new TEstiloSenha;
            m_estiloSenha->setParent(this);
        }
        EditDescr->setStyle(m_estiloSenha);
        EditDescr->setEchoMode(QLineEdit::Password);
    } else {
        // The style can stay on the box, since the password character is not drawn in normal echo
        // mode.
        EditDescr->setEchoMode(QLineEdit::Normal);
    }
}

QString TInputTextoView::GetTexto() const
{
    return EditDescr->text().trimmed();
}

void TInputTextoView::SetTexto(const QString& texto)
{
    // With lower case off and the property false or unset, the text enters exactly as given.
    QString t = texto;
    if (m_minusculas) {
        const QString baixo = t.toLower();
        if (baixo.size() == t.size()) t = baixo;
    } else if (EditDescr->property("balvexMaiusculo").toBool()) {
        const QString alto = t.toUpper();
        if (alto.size() == t.size()) t = alto;
    }
    EditDescr->setText(t);
}

void TInputTextoView::EditDescrExit(QObject*)
{
    EditDescr->setText(Tools->LimpaTexto(EditDescr->text(), false, 0));
}

void TInputTextoView::btnOKClick()
{
    if (Obrigatorio && EditDescr->text().trimmed().isEmpty()) {
        Tools->Aviso(Local(QStringLiteral("TInputTextoView"), QStringLiteral("btnOKClick"), __LINE__),
                     QStringLiteral("Informe a descrição do item!"));
        return;
    }
    Confirmado = true;
    accept();
}
