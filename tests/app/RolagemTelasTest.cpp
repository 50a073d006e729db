// Telas maiores que a janela (uma janela de 1024x600): a tela rola dentro da
// janela em vez de cortar os botões; com espaço, não há barra nenhuma.
#include "tests/app/JanelaMenuTeste.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class RolagemTelas : public JanelaMenuTeste {};

TEST_F(RolagemTelas, TelaMaiorQueAJanelaRolaEMostraOBotaoInteiro)
{
    Entra();
    QPointer<QPushButton> botao;
    DefineFabricaTela(4, [&botao](QWidget* dono) {
        auto* t = new TTelaFalsa(dono, 4);
        auto* arranjo = new QVBoxLayout(t);
        auto* corpo = new QWidget(t);
        corpo->setMinimumSize(980, 640);
        arranjo->addWidget(corpo);
        botao = new QPushButton(QStringLiteral("Salvar"), t);
        arranjo->addWidget(botao);
        return t;
    });
    janela->show();
    janela->setMinimumSize(0, 0);
    janela->resize(1024, 600);
    janela->AbreTela(4);
    Processa();
    ASSERT_TRUE(botao);
    ASSERT_TRUE(janela->FrameAtual);
    QScrollArea* rolagem = janela->ScrollViews;
    ASSERT_NE(rolagem, nullptr);
    EXPECT_LT(rolagem->viewport()->height(), 640);
    EXPECT_TRUE(rolagem->verticalScrollBar()->isVisible());
    TPadraoView* tela = janela->FrameAtual.data();
    EXPECT_GE(tela->height(), tela->minimumSizeHint().height());
    EXPECT_GE(tela->width(), tela->minimumSizeHint().width());
    // O botão cabe inteiro na tela e, levado à vista, aparece inteiro.
    EXPECT_TRUE(tela->rect().contains(botao->geometry()));
    rolagem->ensureWidgetVisible(botao);
    const QRect naArea(botao->mapTo(rolagem->viewport(), QPoint(0, 0)), botao->size());
    EXPECT_TRUE(rolagem->viewport()->rect().contains(naArea));

    // Uma tela que cabe: sem barra, ocupando a área inteira.
    janela->AbreTela(5);
    Processa();
    ASSERT_TRUE(janela->FrameAtual);
    EXPECT_FALSE(rolagem->verticalScrollBar()->isVisible());
    EXPECT_FALSE(rolagem->horizontalScrollBar()->isVisible());
    EXPECT_EQ(janela->FrameAtual->size(), rolagem->viewport()->size());
}

} // namespace
