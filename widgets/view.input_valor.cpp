/*
 * Dialog that takes one amount written with a decimal comma. The box text is the only store of the
 * value: setting formats into it, leaving the box reformats it, and reading parses it again. OK
 * refuses unreadable and negative amounts, and zero unless AceitaZero is true. Decimais is read at
 * each formatting, so it has to be set before SetValor.
 */
#include "widgets/view.input_valor.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/view.padrao.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace {

// An empty result leaves the substitute to the caller: GetValor uses a default Currency, the OK
// check a negative one.
std::optional<Currency> leValor(const QString& texto)
{
    return Currency::DeTexto(texto, QLatin1Char(','));
}

} // namespace

TInputValorView::TInputValorView(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("InputValorView"));
    setWindowTitle(QStringLiteral("Digite um valor"));
    resize(127, 114);

    LabelValor = new QLabel(QStringLiteral("Valor"), this);
    LabelValor->setObjectName(QStringLiteral("LabelValor"));
    LabelValor->setGeometry(4, 4, 119, 20);

    EditValor = new QLineEdit(this);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    EditValor->setGeometry(4, 26, 119, 34);
    QFont fonte = EditValor->font();
    fonte.setPixelSize(16);
    EditValor->setFont(fonte);

    btnOK = new TBotao(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->SetCaption(QStringLiteral("OK"));
    btnOK->setGeometry(4, 72, 119, 34);
    btnOK->SetImages(ImagensBotoes24());
    btnOK->SetImageIndex(0);
    btnOK->SetTextoAguarde(QStringLiteral("Aguarde..."));
    btnOK->OnClick = [this] { btnOKClick(); };

    LigaTecla(EditValor, [this](QObject* s, QChar& t) { EditValorKeyPress(s, t); });
    LigaSaida(EditValor, [this](QObject* s) { EditValorExit(s); });

    Confirmado = false;
    Decimais = 2;
    AplicaEstilo(this);
    // Written with two places to match the Decimais set above.
    EditValor->setText(QStringLiteral("0,00"));
}

void TInputValorView::SetTitulo(const QString& texto)
{
    setWindowTitle(texto);
    LabelValor->setText(texto);
    // A pergunta aparece inteira: a janela alarga até um limite e, daí em
    // diante, a pergunta quebra em linhas e a janela cresce para baixo.
    const QFontMetrics medida(LabelValor->font());
    // A title 60 pixels wide gives 64, raised to 119; one of 600 gives 604, lowered to 440 and
    // wrapped.
    const int largura = std::clamp(medida.horizontalAdvance(texto) + 4, 119, 440);
    LabelValor->setWordWrap(true);
    // The 10000 only leaves room for the lines to wrap; the height used is that of the wrapped
    // text. At the minimum of 119 by 20, the box sits at 26, the button at 72 and the window is
    // 127 by 114, the same layout as in the constructor.
    const int altura =
        std::max(20, medida.boundingRect(QRect(0, 0, largura, 10000), Qt::TextWordWrap, texto).height() + 2);
    LabelValor->setGeometry(4, 4, largura, altura);
    EditValor->setGeometry(4, 6 + altura, largura, 34);
    btnOK->setGeometry(4, 52 + altura, largura, 34);
    // A janela tem tamanho fixo (o estilo das janelas): o novo tamanho também.
    setFixedSize(largura + 8, 94 + altura);
}

Currency TInputValorView::GetValor() const
{
    return leValor(EditValor->text()).value_or(Currency());
}

void TInputValorView::SetValor(Currency valor)
{
    EditValor->setText(valor.ParaTextoBR(Decimais, false));
}

void TInputValorView::EditValorKeyPress(QObject*, QChar& tecla)
{
    tecla = Tools->FiltraTeclaValor(tecla);
}

void TInputValorView::EditValorExit(QObject*)
{
    EditValor->setText(Tools->FormataValorTexto(EditValor->text(), Decimais, false));
}

void TInputValorView::btnOKClick()
{
    // Unreadable text becomes -1, so it is refused even when zero is accepted.
    const Currency v = leValor(EditValor->text()).value_or(Currency(-1));
    if (v < Currency(0) || (v == Currency(0) && !AceitaZero)) {
        Tools->Aviso(Local(QStringLiteral("TInputValorView"), QStringLiteral("btnOKClick"), __LINE__),
                     AceitaZero ? QStringLiteral("Informe um valor igual ou maior que zero!")
                                : QStringLiteral("Informe um valor maior que zero!"));
        return;
    }
    Confirmado = true;
    accept();
}
