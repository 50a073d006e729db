// Janelas de entrada: texto, memo, valor e documento, com as conferências e
// as mensagens que mostram.
#include "widgets/QuorApresentadorQt.h"
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/view.input_doc.h"
#include "widgets/view.input_memo.h"
#include "widgets/view.input_texto.h"
#include "widgets/view.input_valor.h"
#include "widgets/view.padrao.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/RodaETab.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace input_janelas_test {

namespace {

// Tests drive the entry windows in two ways: calling btnOKClick directly to check the validation,
// or showing the window and moving the focus, since cleanup and formatting happen when the field
// is left. Warnings land in dialogos instead of opening on screen, and EsperaAviso checks and then
// clears them, so a test can provoke several refusals in a row. Confirmado tells whether the
// window accepted the entry. The last two tests swap in the Qt presenter and work inside the real
// modal windows.
class Input : public TesteComDialogos {
protected:
    // Mostra a janela e espera ela ficar ativa (o foco só anda em janela ativa).
    void Mostra(QWidget* janela)
    {
        janela->show();
        QApplication::setActiveWindow(janela);
        // ASSERT_TRUE leaves only this helper, not the test that called it; a window that never
        // becomes active is reported as a failure here and the test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela));
    }
    // Digita no campo e sai dele (foco para o botão OK).
    static void Digita(QWidget* campo, const QString& texto, QWidget* proximo)
    {
        // The focus goes in before the typing and out after it, because leaving the field is what
        // triggers the cleanup the callers check right after this returns.
        campo->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(campo, texto);
        proximo->setFocus(Qt::TabFocusReason);
    }
    // Título do aviso: o local do OK da janela.
    void EsperaAviso(const QString& classe, const QString& texto)
    {
        // Exactly one warning must be pending; the ASSERT also stops the helper before Ultimo() is
        // asked for an entry of an empty list.
        ASSERT_EQ(dialogos.Dialogos().size(), 1);
        const TDialogoRegistrado d = dialogos.Ultimo();
        EXPECT_EQ(d.Tipo, TTipoDialogo::Aviso);
        EXPECT_EQ(d.Legenda, "Aviso:");
        // Only the start of the title is compared, since it ends in a line number that changes
        // with edits to the window's source.
        EXPECT_TRUE(d.Titulo.startsWith(classe + " - btnOKClick: Linha: ")) << d.Titulo.toStdString();
        EXPECT_EQ(d.Texto, texto);
        // Clearing here lets the next call in the same test count from zero again.
        dialogos.Limpa();
    }
};

TEST_F(Input, ValorTrocaPontoPorVirgulaEFormataAoSair)
{
    TInputValorView janela;
    EXPECT_EQ(janela.windowTitle(), "Digite um valor");
    EXPECT_EQ(janela.EditValor->text(), "0,00");
    EXPECT_EQ(janela.size(), QSize(127, 114));
    Mostra(&janela);
    janela.EditValor->clear();
    janela.EditValor->setFocus(Qt::TabFocusReason);
    // The letter is dropped and the point becomes a comma as the keys arrive, so "1a.5" reads
    // "1,5" before the field is left; the second decimal place only comes on leaving it.
    QTest::keyClicks(janela.EditValor, "1a.5");
    EXPECT_EQ(janela.EditValor->text(), "1,5");
    janela.btnOK->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(janela.EditValor->text(), "1,50");
    janela.btnOK->Click();
    EXPECT_TRUE(janela.Confirmado);
    // DeBruto takes the value in ten-thousandths: 15000 is 1.50.
    EXPECT_EQ(janela.GetValor(), Currency::DeBruto(15000));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(Input, ValorRecusaZeroNegativoEVazio)
{
    // setText does not go through the key filter, so these texts reach the OK check as written.
    // "1.234,00" is refused too: a thousands separator does not make a valid number here.
    for (const char* texto : {"", "0", "0,00", "-3", "abc", "1.234,00"}) {
        SCOPED_TRACE(texto);
        TInputValorView janela;
        janela.EditValor->setText(QString::fromLatin1(texto));
        janela.btnOKClick();
        EXPECT_FALSE(janela.Confirmado);
        EsperaAviso("TInputValorView", "Informe um valor maior que zero!");
    }
}

// Quem pede pode aceitar o 0 (um número de item em que 0 é "nenhum"): o OK
// passa com 0 e continua recusando o negativo e o que não é número; sem o
// pedido, nada muda (o teste acima).
TEST_F(Input, ValorAceitaZeroQuandoPedido)
{
    struct Caso {
        const char* texto;
        bool aceito;
    };
    // "0,00" is accepted even with Decimais at 0, while the empty text is still refused: accepting
    // zero does not turn a blank field into zero.
    for (const Caso& c : {Caso{"0", true}, Caso{"0,00", true}, Caso{"3", true}, Caso{"-1", false}, Caso{"abc", false},
                          Caso{"", false}}) {
        SCOPED_TRACE(c.texto);
        TInputValorView janela;
        janela.Decimais = 0;
        janela.AceitaZero = true;
        janela.EditValor->setText(QString::fromLatin1(c.texto));
        janela.btnOKClick();
        EXPECT_EQ(janela.Confirmado, c.aceito);
        if (!c.aceito) EsperaAviso("TInputValorView", "Informe um valor igual ou maior que zero!");
        // Holds for both outcomes: an accepted value gives no warning, and a refused one had its
        // single warning cleared by EsperaAviso.
        EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    }
}

// A pergunta longa (a da carta de correção) aparece inteira: a janela alarga
// e, no limite, quebra a pergunta em linhas, com o campo e o OK abaixo dela.
TEST_F(Input, PerguntaLongaApareceInteira)
{
    const QString pergunta = QStringLiteral("Correção 1 - número do ITEM alterado (0 quando não é de um item)");
    TInputValorView janela;
    janela.SetTitulo(pergunta);
    Mostra(&janela);
    const QFontMetrics medida(janela.LabelValor->font());
    // Wraps the question at the label's real width with 10000 pixels of height to spare, which
    // gives the space the whole text needs; the label must be at least that big. The width is
    // compared as well because a single word wider than the label cannot be wrapped.
    const QRect precisa = medida.boundingRect(QRect(0, 0, janela.LabelValor->width(), 10000), Qt::TextWordWrap, pergunta);
    EXPECT_LE(precisa.height(), janela.LabelValor->height());
    EXPECT_LE(precisa.width(), janela.LabelValor->width());
    EXPECT_GE(janela.EditValor->y(), janela.LabelValor->geometry().bottom());
    EXPECT_GE(janela.btnOK->y(), janela.EditValor->geometry().bottom());
    EXPECT_TRUE(janela.rect().contains(janela.btnOK->geometry()));
    EXPECT_TRUE(janela.rect().contains(janela.LabelValor->geometry()));
}

TEST_F(Input, ValorComCasasDecimais)
{
    TInputValorView janela;
    janela.Decimais = 3;
    // 12345 ten-thousandths is 1.2345, and the dropped last digit rounds the third place up to
    // 1,235.
    janela.SetValor(Currency::DeBruto(12345));
    EXPECT_EQ(janela.EditValor->text(), "1,235");  // 1,2345 com 3 casas
    janela.Decimais = 0;
    // Currency(7) is seven whole units, unlike DeBruto(7), which would be 0.0007.
    janela.SetValor(Currency(7));
    EXPECT_EQ(janela.EditValor->text(), "7");
    janela.EditValor->setText("2,5");
    // Decimais shapes what SetValor writes, not what GetValor reads: with 0 places the typed "2,5"
    // still comes back as 2.5.
    EXPECT_EQ(janela.GetValor(), Currency::DeBruto(25000));
}

TEST_F(Input, TextoObrigatorioAvisaEAceitaPreenchido)
{
    TInputTextoView janela;
    EXPECT_EQ(janela.windowTitle(), "Digite um texto");
    EXPECT_TRUE(janela.Obrigatorio);
    janela.SetTitulo("Justificativa");
    EXPECT_EQ(janela.windowTitle(), "Justificativa");
    EXPECT_EQ(janela.LabelDescr->text(), "Justificativa");

    // Blanks alone count as no text. The same content is accepted below once Obrigatorio is off,
    // and GetTexto then returns it trimmed to an empty string.
    janela.SetTexto("   ");
    janela.btnOKClick();
    EXPECT_FALSE(janela.Confirmado);
    EsperaAviso("TInputTextoView", QStringLiteral("Informe a descrição do item!"));

    janela.Obrigatorio = false;
    janela.btnOKClick();
    EXPECT_TRUE(janela.Confirmado);
    EXPECT_EQ(janela.GetTexto(), "");
}

TEST_F(Input, TextoCaixaDasLetrasSenhaELimpezaAoSair)
{
    TInputTextoView janela;
    Mostra(&janela);
    // padrão: maiúsculas
    Digita(janela.EditDescr, "abc & def", janela.btnOK);
    // The default mode changes more than the case: "&" is replaced by "E".
    EXPECT_EQ(janela.EditDescr->text(), "ABC E DEF");

    janela.SetMinusculas(true);
    janela.EditDescr->clear();
    Digita(janela.EditDescr, "Fulano@Exemplo.COM", janela.btnOK);
    EXPECT_EQ(janela.EditDescr->text(), "fulano@exemplo.com");

    // Back to capitals before turning the password mode on, so that the password goes through the
    // same conversion: "s3nha&x" becomes "S3NHAEX".
    janela.SetMinusculas(false);
    janela.SetSenha(true);
    janela.EditDescr->clear();
    Digita(janela.EditDescr, "s3nha&x", janela.btnOK);
    EXPECT_EQ(janela.EditDescr->echoMode(), QLineEdit::Password);
    // The masking character comes from the style, not from the field's text, so it is asked of the
    // style with the field passed along; text() goes on returning the real characters.
    EXPECT_EQ(janela.EditDescr->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, janela.EditDescr),
              '#');
    EXPECT_EQ(janela.EditDescr->text(), "S3NHAEX");
    janela.btnOK->Click();
    EXPECT_TRUE(janela.Confirmado);
}

TEST_F(Input, MemoContadorELimites)
{
    TInputMemoView janela;
    EXPECT_EQ(janela.windowTitle(), "Digite um Texto");
    EXPECT_EQ(janela.Maximo, 1000);
    EXPECT_EQ(janela.LabelContador->text(), "0 / 1000");
    EXPECT_EQ(janela.MemoDescr->toolTip(), "Ctrl + Enter quebra a linha");

    janela.Minimo = 15;
    // The trailing blanks stay out of the count, so they cannot be used to reach the minimum of
    // 15.
    janela.SetTexto("Quatorze letra   ");  // 14 caracteres + brancos
    EXPECT_EQ(janela.LabelContador->text(), "14 / 1000");
    EXPECT_TRUE(janela.ContadorForaDoLimite());
    janela.btnOKClick();
    EXPECT_FALSE(janela.Confirmado);
    EsperaAviso("TInputMemoView", QStringLiteral("O texto tem de ter no mínimo 15 caracteres — o seu tem 14."));

    // Exactly 15 characters: the minimum itself is within the limit.
    janela.SetTexto("Quinze letras!!");
    EXPECT_FALSE(janela.ContadorForaDoLimite());

    janela.Minimo = 0;
    janela.Maximo = 10;
    janela.SetTexto("Doze letras!");  // o texto dado entra inteiro
    EXPECT_EQ(janela.LabelContador->text(), "12 / 10");
    EXPECT_TRUE(janela.ContadorForaDoLimite());
    janela.btnOKClick();
    EsperaAviso("TInputMemoView", QStringLiteral("O texto tem de ter no máximo 10 caracteres — o seu tem 12."));

    janela.Maximo = 0;  // sem limite
    // Brings the label up to date with the new Maximo without touching the text.
    janela.AtualizaContador();
    EXPECT_EQ(janela.LabelContador->text(), "12 / 0");
    EXPECT_FALSE(janela.ContadorForaDoLimite());
    janela.btnOKClick();
    EXPECT_TRUE(janela.Confirmado);
    EXPECT_EQ(janela.GetTexto(), "Doze letras!");
}

TEST_F(Input, MemoLimitaDigitacaoEGuardaMinusculas)
{
    TInputMemoView janela;
    janela.Maximo = 5;
    Mostra(&janela);
    janela.MemoDescr->setFocus();
    // Typing stops at Maximo, so "fgh" is lost; a text given by SetTexto, as in the previous test,
    // is not cut. The letters also keep their case, unlike in the one-line text window.
    QTest::keyClicks(janela.MemoDescr, "abcdefgh");
    EXPECT_EQ(janela.MemoDescr->toPlainText(), "abcde");
    // Frees one position, so that the line break from Ctrl + Enter fits within the limit of 5.
    QTest::keyClick(janela.MemoDescr, Qt::Key_Backspace);
    QTest::keyClick(janela.MemoDescr, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(janela.MemoDescr->toPlainText(), "abcd\n");
    // The line break at the end is in the text but not in the count, like the trailing blanks.
    EXPECT_EQ(janela.LabelContador->text(), "4 / 5");
}

TEST_F(Input, DocConferencias)
{
    // A null aviso marks a document that must be accepted; otherwise it is the exact warning
    // expected.
    struct Caso { const char* doc; bool obrigatorio; bool soCPF; const char* aviso; };
    // The refused and accepted numbers differ only in the check digits: -82 against -81 for the
    // CNPJ, -00 against -09 for the CPF. A valid CNPJ in a CPF-only field gets its own message
    // instead of "Documento inválido!", and an empty document passes only when it is not required.
    const Caso casos[] = {
        {"11.222.333/0001-81", false, true, "Informe um CPF! Neste campo o CNPJ não é aceito."},
        {"11.222.333/0001-82", false, false, "Documento inválido!"},
        {"123.456.789-00", false, false, "Documento inválido!"},
        {"1234", false, false, "Documento inválido!"},
        {"", true, false, "Informe o documento!"},
        {"11.222.333/0001-81", true, false, nullptr},
        {"123.456.789-09", true, true, nullptr},
        {"", false, false, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.doc);
        TInputDocView janela;
        EXPECT_EQ(janela.windowTitle(), "Digite o CPF");
        janela.Obrigatorio = c.obrigatorio;
        janela.SoCPF = c.soCPF;
        janela.SetDocumento(QString::fromLatin1(c.doc));
        janela.btnOKClick();
        if (c.aviso) {
            EXPECT_FALSE(janela.Confirmado);
            EsperaAviso("TInputDocView", QString::fromUtf8(c.aviso));
        } else {
            EXPECT_TRUE(janela.Confirmado);
            EXPECT_TRUE(dialogos.Dialogos().isEmpty());
        }
    }
}

TEST_F(Input, DocFiltraTeclasEColoreAoSair)
{
    TInputDocView janela;
    Mostra(&janela);
    // Taken before anything is typed, since the last step compares against the window's own
    // starting colour and not a fixed one.
    const QColor padrao = CorFundo(janela.EditDoc);
    EXPECT_EQ(janela.EditDoc->maxLength(), 20);

    Digita(janela.EditDoc, "11.222.333/0001-81", janela.btnOK);
    EXPECT_EQ(janela.EditDoc->text(), "11.222.333/0001-81");
    EXPECT_EQ(CorFundo(janela.EditDoc), QColor(0xEF, 0xFB, 0xEF));
    // The field keeps the punctuation as typed, while GetDocumento returns the document without
    // it.
    EXPECT_EQ(janela.GetDocumento(), "11222333000181");

    janela.EditDoc->clear();
    Digita(janela.EditDoc, "12abc", janela.btnOK);
    // Letters are accepted and turned into capitals; the text is judged only on leaving, when the
    // background takes the colour of an invalid document.
    EXPECT_EQ(janela.EditDoc->text(), "12ABC");
    EXPECT_EQ(CorFundo(janela.EditDoc), QColor(0xF5, 0xA9, 0xA9));

    janela.EditDoc->setText("  ");
    // The focus was left on the OK button, so it has to enter the field again for there to be a
    // leaving that recolours it. Blanks count as empty, neither valid nor invalid.
    janela.EditDoc->setFocus(Qt::TabFocusReason);
    janela.btnOK->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(CorFundo(janela.EditDoc), padrao);
}

TEST_F(Input, PromptDoQtComAJanelaDeValor)
{
    // O prompt de verdade: a janela recusa 0 (aviso pelo roteiro) e aceita 2,5.
    auto roteiro = DefineApresentador(NovoApresentadorQt());
    // Must be registered before InputInteiro, which only returns after the modal window closes;
    // this function does the user's part while it is open.
    AoAbrirJanelaModal([&](QWidget* w) {
        auto* janela = qobject_cast<TInputValorView*>(w);
        ASSERT_NE(janela, nullptr);
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Cópias"));
        EXPECT_EQ(janela->EditValor->text(), "3");
        // Without this swap the refusal of 0 would open a real warning over the window, and
        // dialogos would record nothing.
        DefineApresentador(roteiro);  // o aviso da janela vai para o roteiro
        janela->EditValor->setText("0");
        janela->btnOKClick();
        EXPECT_EQ(dialogos.Avisos(), QStringList{"Informe um valor maior que zero!"});
        // The refused 0 leaves the window open, so the same one is used for the second attempt.
        janela->EditValor->setText("2,5");
        janela->btnOKClick();
    });
    int n = 3;
    EXPECT_TRUE(Tools->InputInteiro(QStringLiteral("Cópias"), n));
    // An integer is asked for, so the accepted 2,5 arrives as 2.
    EXPECT_EQ(n, 2);
    DefineApresentador(roteiro);
}

// A calculadora de verdade: o foco começa no visor, o que se digita faz a
// conta e o Enter é o "="; toda tecla está na volta do Tab, e o Espaço
// aperta a que está com o foco.
TEST_F(Input, CalculadoraDoQtComAsTeclasNoTab)
{
    // The calculator requires a receiver for its events; this one ignores them, because the test
    // reads the result from the display.
    struct TEventos : IEventosCalculadora {
        void VisorAlterado(double) override {}
        void TeclaPressionada(QChar) override {}
    } eventos;
    auto roteiro = DefineApresentador(NovoApresentadorQt());
    QStringList faltas;
    QString conta, comEspaco;
    bool focoNoVisor = false;
    AoAbrirJanelaModal([&](QWidget* w) {
        auto* visor = w->findChild<QLineEdit*>(QStringLiteral("Visor"));
        ASSERT_NE(visor, nullptr);
        // O foco da janela (a janela pode ainda não estar ativa na tela dos
        // testes).
        focoNoVisor = w->focusWidget() == visor;
        // Looked up again for each key, since the focus may move between them; with no focused
        // widget the key goes to the window itself.
        const auto foco = [w] { return w->focusWidget() ? w->focusWidget() : w; };
        QTest::keyClicks(foco(), QStringLiteral("12+3"));
        QTest::keyClick(foco(), Qt::Key_Return);
        conta = visor->text();
        faltas = roda_e_tab::FaltasDoTab(w);
        auto* sete = w->findChild<QPushButton*>(QStringLiteral("Tecla_7"));
        ASSERT_NE(sete, nullptr);
        // Clears the 15 of the first sum, so that the display shows only what the next keys enter.
        QTest::keyClick(foco(), Qt::Key_Delete);
        sete->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sete, Qt::Key_Space);
        // With the focus still on the 7 key, Enter must act as "=" and not press it again: the
        // display stays at "7" and does not become "77".
        QTest::keyClick(sete, Qt::Key_Return);
        comEspaco = visor->text();
        // Closes the modal window; until then the call to Calculadora does not return and the
        // values gathered here cannot be checked.
        qobject_cast<QDialog*>(w)->reject();
    });
    Apresentador()->Calculadora(QStringLiteral("Calculadora"), eventos);
    DefineApresentador(roteiro);
    EXPECT_TRUE(focoNoVisor);
    EXPECT_EQ(conta, QStringLiteral("15"));
    EXPECT_TRUE(faltas.isEmpty()) << faltas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(comEspaco, QStringLiteral("7"));
}

} // namespace

}  // namespace input_janelas_test
