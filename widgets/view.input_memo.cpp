/*
 * Dialog that takes a text of several lines and holds its length between Minimo and Maximo. An
 * insertion first passes through the limiter, which cuts what exceeds the maximum, and then the
 * counter is refreshed; OK checks both limits again, because text set by code may be longer. The
 * counter, the OK check and the returned text use the trimmed text, while the limiter counts
 * surrounding blanks too. Enter is taken from the memo to move the focus.
 */
#include "widgets/view.input_memo.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/QuorTextoTela.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

TInputMemoView::TInputMemoView(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("InputMemoView"));
    resize(540, 300);

    LabelDescr = new QLabel(QStringLiteral("Descrição"), this);
    LabelDescr->setObjectName(QStringLiteral("LabelDescr"));
    LabelDescr->setGeometry(8, 6, 524, 20);

    MemoDescr = new QPlainTextEdit(this);
    MemoDescr->setObjectName(QStringLiteral("MemoDescr"));
    MemoDescr->setGeometry(8, 28, 524, 208);
    MemoDescr->installEventFilter(this);

    LabelContador = new QLabel(this);
    LabelContador->setObjectName(QStringLiteral("LabelContador"));
    LabelContador->setGeometry(8, 244, 200, 20);

    btnOK = new TBotao(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->SetCaption(QStringLiteral("OK"));
    btnOK->setGeometry(412, 258, 120, 34);
    btnOK->SetImages(ImagensBotoes24());
    btnOK->SetImageIndex(0);
    btnOK->SetTextoAguarde(QStringLiteral("Aguarde..."));
    btnOK->OnClick = [this] { btnOKClick(); };

    // contentsChange tells where and how much was inserted, which textChanged does not. It belongs
    // to the document object, so giving the memo another document would drop the limit.
    connect(MemoDescr->document(), &QTextDocument::contentsChange, this,
            [this](int pos, int removidos, int inseridos) { LimitaDigitacao(pos, removidos, inseridos); });
    connect(MemoDescr, &QPlainTextEdit::textChanged, this, [this] { MemoDescrChange(); });

    Confirmado = false;
    Minimo = 0;
    Maximo = 1000;
    setWindowTitle(QStringLiteral("Digite um Texto"));
    AplicaEstilo(this);
    // O memo guarda maiúsculas e minúsculas como foram digitadas.
    MemoDescr->setProperty("balvexMaiusculo", false);
    MemoDescr->setToolTip(QStringLiteral("Ctrl + Enter quebra a linha"));
    AtualizaContador();
}

void TInputMemoView::SetTitulo(const QString& texto)
{
    setWindowTitle(texto);
    LabelDescr->setText(texto);
}

QString TInputMemoView::GetTexto() const
{
    return MemoDescr->toPlainText().trimmed();
}

void TInputMemoView::SetTexto(const QString& texto)
{
    // O limite vale para o que o usuário digita; o texto dado entra inteiro.
    m_definindo = true;
    MemoDescr->setPlainText(texto);
    m_definindo = false;
    AtualizaContador();
}

void TInputMemoView::LimitaDigitacao(int posicao, int removidos, int inseridos)
{
    Q_UNUSED(removidos);
    if (m_definindo || Maximo <= 0 || inseridos <= 0) return;
    // O documento tem um parágrafo final a mais que o texto.
    const int tamanho = MemoDescr->document()->characterCount() - 1;
    // The cut never goes beyond what was just inserted. With Maximo 1000, a text of 998 and 5
    // characters pasted at position 10, the length is 1003 and the excess 3, so the selection from
    // 12 to 15 goes and the first 2 pasted characters stay. In a loaded text of 1200, one typed
    // character gives min(201, 1) = 1 and only that character is removed.
    const int excesso = qMin(tamanho - Maximo, inseridos);
    if (excesso <= 0) return;
    // Removing text changes the document and fires contentsChange again; the flag makes that
    // nested call return at once.
    m_definindo = true;
    QTextCursor c(MemoDescr->document());
    c.setPosition(posicao + inseridos - excesso);
    c.setPosition(posicao + inseridos, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    m_definindo = false;
}

// Minimo and Maximo are plain fields, so changing them does not refresh the label: call this
// afterwards, unless SetTexto follows.
void TInputMemoView::AtualizaContador()
{
    const int n = int(MemoDescr->toPlainText().trimmed().size());
    LabelContador->setText(QStringLiteral("%1 / %2").arg(n).arg(Maximo));
    m_foraDoLimite = n < Minimo || (Maximo > 0 && n > Maximo);
    QPalette pal = LabelContador->palette();
    // The normal colour comes from the window, because the label's own palette may still hold the
    // red set earlier.
    pal.setColor(QPalette::WindowText, m_foraDoLimite ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    LabelContador->setPalette(pal);
}

bool TInputMemoView::ContadorForaDoLimite() const
{
    return m_foraDoLimite;
}

void TInputMemoView::MemoDescrChange()
{
    AtualizaContador();
}

bool TInputMemoView::eventFilter(QObject* alvo, QEvent* evento)
{
    if (alvo == MemoDescr && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            if (tecla->modifiers() & Qt::ControlModifier) {
                // The break passes through the limiter like typed text, so with the memo already
                // at Maximo it is removed again.
                MemoDescr->insertPlainText(QStringLiteral("\n"));
            } else {
                focusNextChild();
            }
            // Consumes the key in both cases, so the memo does not add a line break of its own.
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TInputMemoView::btnOKClick()
{
    const int n = int(MemoDescr->toPlainText().trimmed().size());
    if (Minimo > 0 && n < Minimo) {
        Tools->Aviso(Local(QStringLiteral("TInputMemoView"), QStringLiteral("btnOKClick"), __LINE__),
                     QStringLiteral("O texto tem de ter no mínimo %1 caracteres — o seu tem %2.").arg(Minimo).arg(n));
        return;
    }
    if (Maximo > 0 && n > Maximo) {
        Tools->Aviso(Local(QStringLiteral("TInputMemoView"), QStringLiteral("btnOKClick"), __LINE__),
                     QStringLiteral("O texto tem de ter no máximo %1 caracteres — o seu tem %2.").arg(Maximo).arg(n));
        return;
    }
    Confirmado = true;
    accept();
}
