// TBotao: cores, texto de espera, intervalo entre cliques e proteção contra
// clique dentro do clique.
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace botao_test {

namespace {

// Fixture with a hand-driven clock: the button asks agora for the time, so tests of the click
// interval need no real waiting. The handler counts the click and moves the clock on by duracao,
// as if it had taken that long. A test that replaces OnClick loses both effects unless its own
// handler repeats them.
class Botao : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        botao.SetRelogio([this] { return agora; });
        botao.SetCaption("Salvar");
        botao.OnClick = [this] {
            ++cliques;
            agora += duracao;  // o tratador leva "duracao" ms
        };
    }
    // Clique no instante t (ms).
    void ClicaEm(qint64 t)
    {
        agora = t;
        botao.Click();
    }

    TBotao botao;
    qint64 agora = 1000;
    qint64 duracao = 0;
    int cliques = 0;
};

TEST_F(Botao, CoresETamanhoPadrao)
{
    // A fresh button, since SetUp has already changed the one in the fixture.
    TBotao b;
    EXPECT_EQ(b.CorNormal(), QColor("#1976D2"));
    EXPECT_EQ(b.CorHover(), QColor("#42A5F5"));
    EXPECT_EQ(b.CorClick(), QColor("#0D47A1"));
    EXPECT_EQ(b.CorFocus(), QColor("#1976D2"));
    EXPECT_EQ(b.CorBordaFoco(), QColor("#90CAF9"));
    EXPECT_EQ(b.CorDisabled(), QColor("#C0C0C0"));
    EXPECT_EQ(b.FontCorNormal(), QColor("#FFFFFF"));
    EXPECT_EQ(b.FontCorClick(), QColor("#000080"));
    EXPECT_EQ(b.FontCorDisabled(), QColor("#808080"));
    EXPECT_EQ(b.IntervaloClique(), 700);
    EXPECT_EQ(b.TextoAguarde(), "Aguarde...");
    EXPECT_EQ(b.ImageIndex(), -1);
    EXPECT_EQ(b.Spacing(), 4);
    EXPECT_EQ(b.size(), QSize(120, 34));
    EXPECT_TRUE(b.TabStop());
    EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(b.font().family(), "Segoe UI");
    EXPECT_EQ(b.CorFundoAtual(), b.CorNormal());

    b.setEnabled(false);
    EXPECT_EQ(b.CorFundoAtual(), b.CorDisabled());
    EXPECT_EQ(b.CorFonteAtual(), b.FontCorDisabled());
}

TEST_F(Botao, IntervaloEntreCliques)
{
    duracao = 50;
    ClicaEm(1000);  // termina em 1050
    ClicaEm(1300);  // 250 ms depois do fim: ignorado
    EXPECT_EQ(cliques, 1);
    // The interval is counted from the end of the handler: 1749 is 699 ms after 1050, one short of
    // the default 700, so the click is dropped.
    ClicaEm(1050 + 699);
    EXPECT_EQ(cliques, 1);
    // This also shows that dropped clicks do not restart the count: 1850 is only 101 ms after the
    // one dropped at 1749, yet it is accepted.
    ClicaEm(1050 + 800);  // 800 ms depois do fim do primeiro
    EXPECT_EQ(cliques, 2);
}

TEST_F(Botao, IntervaloZeroAceitaTodos)
{
    botao.SetIntervaloClique(0);
    ClicaEm(1000);
    ClicaEm(1001);
    EXPECT_EQ(cliques, 2);
}

TEST_F(Botao, CliqueDentroDoCliqueEhIgnoradoEMostraEspera)
{
    // With no interval, just the guard against nested clicks can drop the inner click.
    botao.SetIntervaloClique(0);
    QString texto;
    QColor fundo;
    bool ampulheta = false;
    int dentro = 0;
    // The waiting state lasts only while the handler runs, so text, colour and cursor are copied
    // out from inside it and checked afterwards.
    botao.OnClick = [&] {
        ++dentro;
        texto = botao.TextoAtual();
        fundo = botao.CorFundoAtual();
        const QCursor* c = QApplication::overrideCursor();
        ampulheta = c && c->shape() == Qt::WaitCursor;
        // Without the guard this would enter the same lambda again and recurse without end.
        botao.Click();  // um segundo clique entregue enquanto o primeiro roda
    };
    botao.Click();
    EXPECT_EQ(dentro, 1);
    EXPECT_EQ(texto, "Aguarde...");
    EXPECT_EQ(fundo, botao.CorClick());
    EXPECT_TRUE(ampulheta);
    EXPECT_FALSE(botao.Aguardando());
    EXPECT_EQ(botao.TextoAtual(), "Salvar");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    botao.SetTextoAguarde("");  // vazio mantém a legenda
    botao.OnClick = [&] { texto = botao.TextoAtual(); };
    botao.Click();
    EXPECT_EQ(texto, "Salvar");

    // Num botão estreito (o X de fechar uma tela) o texto de espera não cabe:
    // fica a legenda, nunca um pedaço dele ("Agu").
    TBotao fechar;
    fechar.SetCaption("X");
    fechar.setFixedSize(34, 34);
    // texto still holds "Salvar" from the step before, so finding "X" proves that this handler
    // ran.
    fechar.OnClick = [&] { texto = fechar.TextoAtual(); };
    fechar.Click();
    EXPECT_EQ(texto, "X");
}

TEST_F(Botao, TratadorQueFalhaDeixaOBotaoUsavel)
{
    botao.OnClick = [this] {
        ++cliques;
        throw std::runtime_error("falhou");
    };
    agora = 1000;
    // A direct call to Click lets the exception reach the caller; clicks that come from Qt events
    // are handled differently, as MouseETecladoClicam shows.
    EXPECT_THROW(botao.Click(), std::runtime_error);
    EXPECT_FALSE(botao.Aguardando());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ClicaEm(1100);  // dentro do intervalo: ignorado, sem exceção
    EXPECT_EQ(cliques, 1);
    // A failed click starts the interval too. It ended at 1000, so 1100 is dropped, and 1700,
    // exactly 700 ms later, is accepted and throws again.
    agora = 1700;
    EXPECT_THROW(botao.Click(), std::runtime_error);
    EXPECT_EQ(cliques, 2);
}

TEST_F(Botao, MouseETecladoClicam)
{
    botao.SetIntervaloClique(0);
    QWidget janela;
    botao.setParent(&janela);
    janela.resize(200, 100);
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));

    QTest::mouseClick(&botao, Qt::LeftButton);
    EXPECT_EQ(cliques, 1);
    EXPECT_TRUE(botao.hasFocus());
    QTest::keyClick(&botao, Qt::Key_Return);
    QTest::keyClick(&botao, Qt::Key_Space);
    EXPECT_EQ(cliques, 3);
    QTest::keyClick(&botao, Qt::Key_A);
    EXPECT_EQ(cliques, 3);

    // Exceção num clique do mouse vai para o tratador de erros, não atravessa o Qt.
    botao.OnClick = [] { throw EQuor("Erro ao salvar!"); };
    QTest::mouseClick(&botao, Qt::LeftButton);
    // The error shows up as a dialog recorded by the scripted presenter, with a prefix before the
    // exception's message.
    ASSERT_EQ(dialogos.Erros().size(), 1);
    EXPECT_EQ(dialogos.Erros().first(), "Erro Inesperado: Erro ao salvar!");
    std::exception_ptr recebida;
    DefineTratadorExcecaoEvento([&](std::exception_ptr e) { recebida = e; });
    QTest::keyClick(&botao, Qt::Key_Return);
    // The handler refers to the local recebida, so it is taken out before that variable goes away.
    DefineTratadorExcecaoEvento(nullptr);
    EXPECT_TRUE(recebida);
    EXPECT_FALSE(botao.Aguardando());
    // A QWidget deletes its children, and botao belongs to the fixture, so it must leave janela
    // before janela is destroyed.
    botao.setParent(nullptr);
}

TEST_F(Botao, AmpulhetaSaiDuranteDialogoModal)
{
    // Starts as true so that the check below passes only if the callback really ran and saw no
    // hourglass.
    bool ampulhetaNoDialogo = true;
    QString textoNoDialogo;
    botao.OnClick = [&] {
        QDialog dialogo;
        // Registered before exec, which blocks until the dialog closes; the callback reads the
        // state and then closes the dialog so the handler can go on.
        AoAbrirJanelaModal([&](QWidget* janela) {
            const QCursor* c = QApplication::overrideCursor();
            ampulhetaNoDialogo = c && c->shape() == Qt::WaitCursor;
            textoNoDialogo = botao.TextoAtual();
            janela->close();
        });
        dialogo.exec();
    };
    botao.Click();
    EXPECT_FALSE(ampulhetaNoDialogo);
    EXPECT_EQ(textoNoDialogo, "Aguarde...");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Botao, ImagemSoComIndiceValido)
{
    TListaImagens lista;
    QPixmap p(24, 24);
    p.fill(Qt::red);
    lista.Imagens << p;
    botao.SetImages(&lista);
    botao.SetImageIndex(0);
    EXPECT_TRUE(botao.MostraImagem());
    // The list has one image, so index 1 is past its end and the button falls back to showing
    // none.
    botao.SetImageIndex(1);
    EXPECT_FALSE(botao.MostraImagem());
    botao.SetImageIndex(0);
    {
        // The block destroys the list while the button still has it set, and the button must then
        // report no list at all.
        TListaImagens outra;
        botao.SetImages(&outra);
    }
    EXPECT_EQ(botao.Images(), nullptr);  // lista destruída: sem imagem
    EXPECT_FALSE(botao.MostraImagem());
    botao.grab();  // desenha sem falhar
}

} // namespace

}  // namespace botao_test
