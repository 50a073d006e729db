/*
 * Gathers a price adjustment as a form (0 to 5) and an amount, without touching any sale.
 * DefineTipo sets the wording for discount or increase and goes back to the first form; the radio
 * buttons hold the current choice until btnAplicarClick copies it to Forma and checks the amount.
 * Keys pass through eventFilter first, so F1 to F6, Enter and Esc work wherever the focus is in
 * the window. Forma is written before the checks, so it counts only once Confirmado is true.
 */
#include "pos/view.ajuste_preco.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/view.padrao.h"
#include "platform/ValorDigitado.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString ClasseAjustePrecoView = QStringLiteral("TAjustePrecoView");
}

TAjustePrecoView::TAjustePrecoView(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("AjustePrecoView"));
    auto* arranjo = new QVBoxLayout(this);
    RadioGroupDesconto = new QGroupBox(QStringLiteral("Forma de desconto"), this);
    RadioGroupDesconto->setObjectName(QStringLiteral("RadioGroupDesconto"));
    auto* grupo = new QVBoxLayout(RadioGroupDesconto);
    // Creation order is the form number: option 0 answers to F1 and option 5 to F6. The texts come
    // later, in DefineTipo, which has one for each of these six.
    for (int i = 0; i < 6; ++i) {
        auto* r = new QRadioButton(RadioGroupDesconto);
        r->setObjectName(QStringLiteral("Opcao%1").arg(i));
        grupo->addWidget(r);
        Opcoes << r;
    }
    LabelValor = new QLabel(QStringLiteral("Valor"), this);
    EditValor = new QLineEdit(this);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    EditValor->setAlignment(Qt::AlignRight);
    btnAplicar = new TBotao(this);
    btnAplicar->setObjectName(QStringLiteral("btnAplicar"));
    btnAplicar->SetCaption(QStringLiteral("Aplicar"));
    btnAplicar->SetTextoAguarde(QStringLiteral("Aplicando..."));
    btnAplicar->OnClick = [this] { btnAplicarClick(); };
    arranjo->addWidget(RadioGroupDesconto);
    arranjo->addWidget(LabelValor);
    arranjo->addWidget(EditValor);
    arranjo->addWidget(btnAplicar);

    LigaTecla(EditValor, [](QObject*, QChar& t) { t = Tools->FiltraTeclaValor(t); });
    LigaSaida(EditValor, [this](QObject*) { EditValor->setText(Tools->FormataValorTexto(EditValor->text(), 2, false)); });
    // Enter, Esc e F1 a F6 chegam aqui antes da caixa de valor.
    qApp->installEventFilter(this);

    Confirmado = false;
    Valor = Currency();
    AplicaEstilo(this);
    // Needs the six options in place, since it writes their texts and marks the first one.
    DefineTipo(0);
    EditValor->setText(QStringLiteral("0,00"));
}

QString TAjustePrecoView::Palavra() const
{
    return Tipo == 1 ? QStringLiteral("Acréscimo") : QStringLiteral("Desconto");
}

void TAjustePrecoView::DefineTipo(int tipo)
{
    // Set before Palavra is called, because that reads Tipo to choose the word; a value other than
    // 1 gives Desconto.
    Tipo = tipo;
    const QString w = Palavra();
    setWindowTitle(w);
    RadioGroupDesconto->setTitle(QStringLiteral("Forma de ") + w.toLower());
    const QStringList textos = {
        QStringLiteral("F1 - ") + w + QStringLiteral(" no valor unitário (item selecionado)"),
        QStringLiteral("F2 - ") + w + QStringLiteral(" no valor total (item selecionado)"),
        QStringLiteral("F3 - ") + w + QStringLiteral(" em % (item selecionado)"),
        QStringLiteral("F4 - ") + w + QStringLiteral(" em valor (venda toda)"),
        QStringLiteral("F5 - ") + w + QStringLiteral(" em % (venda toda)"),
        QStringLiteral("F6 - Limpar ") + w.toLower(),
    };
    for (int i = 0; i < Opcoes.size(); ++i) Opcoes.at(i)->setText(textos.at(i));
    SelecionaItem(0);
}

int TAjustePrecoView::ItemSelecionado() const
{
    for (int i = 0; i < Opcoes.size(); ++i)
        if (Opcoes.at(i)->isChecked()) return i;
    return -1;
}

void TAjustePrecoView::SelecionaItem(int indice)
{
    if (indice < 0) {
        // Sem seleção: desliga a exclusividade para poder desmarcar todas.
        for (QRadioButton* r : Opcoes) {
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
        return;
    }
    // The buttons share a parent and are auto-exclusive, so checking one unchecks the others. An
    // index past the last option, such as 6, changes nothing.
    if (indice < Opcoes.size()) Opcoes.at(indice)->setChecked(true);
}

// Builds the phrase from the stored Tipo, Forma and Valor and not from the widgets, so it makes
// sense only after a confirmed choice. With Tipo 1 and Forma 3 it starts with "Acréscimo em valor
// (venda toda): R$ " and ends with the amount.
void TAjustePrecoView::DescricaoAjuste(QString& texto) const
{
    const QString w = Palavra();
    const QString v = Valor.ParaTextoBR(2);
    switch (Forma) {
    case 0: texto = QStringLiteral("%1 no valor unitário (item selecionado): R$ %2").arg(w, v); break;
    case 1: texto = QStringLiteral("%1 no valor total (item selecionado): R$ %2").arg(w, v); break;
    case 2: texto = QStringLiteral("%1 em % (item selecionado): %2%").arg(w, v); break;
    case 3: texto = QStringLiteral("%1 em valor (venda toda): R$ %2").arg(w, v); break;
    case 4: texto = QStringLiteral("%1 em % (venda toda): %2%").arg(w, v); break;
    default: texto = QStringLiteral("Limpar %1").arg(w.toLower()); break;
    }
}

void TAjustePrecoView::btnAplicarClick()
{
    const int item = ItemSelecionado();
    if (item < 0) {
        Tools->Aviso(Local(ClasseAjustePrecoView, QStringLiteral("btnAplicarClick"), __LINE__),
                     QStringLiteral("Selecione a forma de ajuste!"));
        return;
    }
    Forma = item;
    // Form 5 clears the adjustments and needs no amount, so it ends before EditValor is read and
    // leaves Valor at zero.
    if (Forma == 5) {
        Valor = Currency();
        Confirmado = true;
        accept();
        return;
    }
    // Unreadable text becomes -1 and meets the same refusal as zero and negative amounts.
    const Currency v = LeValorDigitado(EditValor->text()).value_or(Currency(-1));
    if (v <= Currency()) {
        Tools->Aviso(Local(ClasseAjustePrecoView, QStringLiteral("btnAplicarClick"), __LINE__),
                     QStringLiteral("Informe um valor maior que zero!"));
        return;
    }
    // Only a percentage discount has this ceiling: 100 passes, 101 does not, and an increase of
    // 150% is accepted.
    if (Tipo == 0 && (Forma == 2 || Forma == 4) && v > Currency(100)) {
        Tools->Aviso(Local(ClasseAjustePrecoView, QStringLiteral("btnAplicarClick"), __LINE__),
                     QStringLiteral("A porcentagem de desconto não pode ser maior que 100%!"));
        return;
    }
    Valor = v;
    Confirmado = true;
    accept();
}

void TAjustePrecoView::ActionSelecionadoValorUnitarioExecute(int indice)
{
    SelecionaItem(indice);
    EditValor->setFocus();
    EditValor->selectAll();
}

// Repeats the key rules for an event that eventFilter lets through, as it does while the window is
// not visible.
void TAjustePrecoView::keyPressEvent(QKeyEvent* evento)
{
    const int tecla = evento->key();
    if (tecla >= Qt::Key_F1 && tecla <= Qt::Key_F6) {
        ActionSelecionadoValorUnitarioExecute(tecla - Qt::Key_F1);
        return;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        if (btnAplicar->hasFocus()) btnAplicar->Click();
        else btnAplicar->setFocus();
        return;
    }
    QDialog::keyPressEvent(evento);
}

bool TAjustePrecoView::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress || !isVisible()) return QDialog::eventFilter(alvo, evento);
    auto* w = qobject_cast<QWidget*>(alvo);
    // The filter sits on the application and sees keys for its other windows too; those must pass
    // on untouched.
    if (!w || w->window() != this) return QDialog::eventFilter(alvo, evento);
    auto* k = static_cast<QKeyEvent*>(evento);
    const int tecla = k->key();
    if (tecla >= Qt::Key_F1 && tecla <= Qt::Key_F6) {
        // The key codes are consecutive, so the difference is the option index: F4 gives 3.
        ActionSelecionadoValorUnitarioExecute(tecla - Qt::Key_F1);
        return true;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        // Enter works in two steps: from another widget it moves to the button, and on the button
        // it applies.
        if (alvo == btnAplicar) {
            btnAplicar->Click();
        } else {
            if (alvo == EditValor) EditValor->setText(Tools->FormataValorTexto(EditValor->text(), 2, false));
            btnAplicar->setFocus();
        }
        return true;
    }
    if (tecla == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(alvo, evento);
}
