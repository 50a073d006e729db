/*
 * Takes one typed amount through three stages: each key is filtered, the text is formatted when
 * the field is left, and the click on Confirmar parses it, checks it and asks for confirmation.
 * Enter in the field only moves the focus to the button, through a filter on the application.
 * Valor and Confirmado are written just before the window accepts, so a refused value or an answer
 * of no leaves them untouched.
 */
#include "pos/view.abertura_caixa.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/view.padrao.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TAberturaCaixaView::TAberturaCaixaView(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("AberturaCaixaView"));
    setWindowTitle(QStringLiteral("Abrir Caixa"));
    auto* arranjo = new QVBoxLayout(this);
    LabelValor = new QLabel(QStringLiteral("Valor inicial de troco:"), this);
    LabelValor->setObjectName(QStringLiteral("LabelValor"));
    EditValor = new QLineEdit(this);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    EditValor->setAlignment(Qt::AlignRight);
    btnConfirmar = new TBotao(this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->SetCaption(QStringLiteral("Confirmar"));
    btnConfirmar->SetTextoAguarde(QStringLiteral("Abrindo caixa"));
    btnConfirmar->OnClick = [this] { btnConfirmarClick(); };
    arranjo->addWidget(LabelValor);
    arranjo->addWidget(EditValor);
    arranjo->addWidget(btnConfirmar);

    // The handler gets the character by reference, so the result of FiltraTeclaValor takes the
    // place of the typed one.
    LigaTecla(EditValor, [](QObject*, QChar& t) { t = Tools->FiltraTeclaValor(t); });
    LigaSaida(EditValor, [this](QObject*) {
        EditValor->setText(Tools->FormataValorTexto(EditValor->text(), 2, false));
    });
    // Antes do Enter-passa-campo do estilo comum (filtro da aplicação).
    qApp->installEventFilter(this);

    Valor = Currency();
    Confirmado = false;
    AplicaEstilo(this);
    EditValor->setText(QStringLiteral("0,00"));
    // O valor digitado ao abrir a janela toma o lugar do "0,00".
    EditValor->selectAll();
}

bool TAberturaCaixaView::eventFilter(QObject* alvo, QEvent* evento)
{
    if (alvo == EditValor && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Sai da caixa (formata o texto) e vai para o botão.
            btnConfirmar->setFocus();
            EditValor->setText(Tools->FormataValorTexto(EditValor->text(), 2, false));
            // Eating the key keeps the same Enter from also reaching the field, the dialog or the
            // filters installed earlier.
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TAberturaCaixaView::btnConfirmarClick()
{
    const QString texto = EditValor->text().trimmed();
    // Reads with the comma as decimal separator first and tries the point only when that fails.
    // Text that neither reading accepts becomes -1, which the test below refuses together with
    // negative amounts, while 0 passes.
    std::optional<Currency> lido = Currency::DeTexto(texto, QLatin1Char(','));
    if (!lido) lido = Currency::DeTexto(texto, QLatin1Char('.'));
    const Currency v = lido.value_or(Currency(-1));
    if (v < Currency()) {
        Tools->Aviso(Local(QStringLiteral("TAberturaCaixaView"), QStringLiteral("btnConfirmarClick"), __LINE__),
                     QStringLiteral("Informe um valor de troco válido (maior ou igual a zero)!"));
        return;
    }
    if (!Tools->Confirma(QStringLiteral("Abertura de Caixa:"),
                         QStringLiteral("Confirma a abertura do caixa com o valor de R$ ") + v.ParaTextoBR()))
        return;
    Valor = v;
    Confirmado = true;
    accept();
}
