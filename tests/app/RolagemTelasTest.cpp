// Telas maiores que a janela (uma janela de 1024x600): a tela rola dentro da
// janela em vez de cortar os botões; com espaço, não há barra nenhuma.
#include "tests/app/JanelaMenuTeste.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace rolagem_telas_test {

namespace {

class RolagemTelas : public JanelaMenuTeste {};

TEST_F(RolagemTelas, TelaMaiorQueAJanelaRolaEMostraOBotaoInteiro)
{
    Entra();
    QPointer<QPushButton> botao;
    DefineFabricaTela(TTelaId::Clientes, [&botao](QWidget* dono) {
        auto* t = new TTelaFalsa(dono, TTelaId::Clientes);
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
    janela->AbreTela(TTelaId::Clientes);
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
    janela->AbreTela(TTelaId::ClienteCadastro);
    Processa();
    ASSERT_TRUE(janela->FrameAtual);
    EXPECT_FALSE(rolagem->verticalScrollBar()->isVisible());
    EXPECT_FALSE(rolagem->horizontalScrollBar()->isVisible());
    EXPECT_EQ(janela->FrameAtual->size(), rolagem->viewport()->size());
}

class FechamentoVendaPequena : public JanelaMenuTeste {
protected:
    QList<TTelaId> TelasReais() const override { return {TTelaId::FechamentoVenda}; }
};

// O fechamento da venda na janela maximizada de uma tela de 1024x768: cabe
// na largura, sem rolar para os lados (o botão Ctrl + Enter à vista).
TEST_F(FechamentoVendaPequena, CabeEm1024SemRolarParaOsLados)
{
    Entra();
    janela->show();
    janela->setMinimumSize(0, 0);
    janela->resize(1024, 728 - 30);
    janela->AbreTela(TTelaId::FechamentoVenda);
    Processa();
    ASSERT_TRUE(janela->FrameAtual);
    ASSERT_EQ(janela->TelaAtual, TTelaId::FechamentoVenda);
    QScrollArea* rolagem = janela->ScrollViews;
    ASSERT_NE(rolagem, nullptr);
    EXPECT_FALSE(rolagem->horizontalScrollBar()->isVisible())
        << janela->FrameAtual->minimumSizeHint().width() << " > " << rolagem->viewport()->width();
    QWidget* fechar = janela->FrameAtual->findChild<QWidget*>(QStringLiteral("btnFecharVenda"));
    ASSERT_NE(fechar, nullptr);
    const QRect naArea(fechar->mapTo(rolagem->viewport(), QPoint(0, 0)), fechar->size());
    EXPECT_TRUE(rolagem->viewport()->rect().contains(naArea));
}

} // namespace

}  // namespace rolagem_telas_test

// Todas as telas de verdade, nas janelas de uma tela de 1366x768 e de uma de
// 1024x768 (a janela do programa e a janela maximizada, descontadas a barra
// de tarefas e a moldura): cada botão e cada campo habilitado aparece inteiro
// ou está dentro de uma área de rolagem que o leva à vista, e cada campo de
// digitar é largo o bastante para o seu conteúdo mais longo. Os botões de
// todas as abas são conferidos.
#include "tests/support/NomeDeTeste.h"
#include "widgets/QuorJanelaTela.h"
#include "widgets/libBotao.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include <iterator>

namespace rolagem_telas_test {

namespace {

class TodasAsTelas : public JanelaMenuTeste {
protected:
    QList<TTelaId> TelasReais() const override
    {
        QList<TTelaId> s;
        for (int n = 1; n < QuantidadeTelas; ++n) s << static_cast<TTelaId>(n);
        return s;
    }
};

bool EhCampoOuBotao(QWidget* w)
{
    // TBotao, o botão do programa, é um QWidget: conta como botão.
    return w->inherits("TBotao") || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
}

// Largura de que um campo precisa para o seu conteúdo mais longo: um CNPJ ou
// CPF com a máscara, uma placa, uma data ou hora inteiras; nenhum campo de
// digitar mais estreito que oito algarismos (ou que o seu limite, se menor).
// 0 quando o controle não é campo de digitar.
int LarguraDoConteudo(QWidget* w, QString& amostra)
{
    if (auto* data = qobject_cast<QDateTimeEdit*>(w)) {
        // O Qt mede o texto da data ou da hora no formato, com os botões.
        amostra = data->displayFormat();
        return data->minimumSizeHint().width();
    }
    auto* e = qobject_cast<QLineEdit*>(w);
    if (!e || qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())) return 0;
    const QString nome = e->objectName();
    if (nome.contains(QLatin1String("CNPJ"), Qt::CaseInsensitive))
        amostra = QStringLiteral("00.000.000/0000-00");
    else if (nome.contains(QLatin1String("CPF"), Qt::CaseInsensitive))
        amostra = QStringLiteral("000.000.000-00");
    else if (nome.contains(QLatin1String("Placa"), Qt::CaseInsensitive))
        amostra = QStringLiteral("WWW9W99");
    else
        amostra = QString(std::min(e->maxLength(), 8), QLatin1Char('0'));
    const QFontMetrics medida(e->font());
    const QMargins texto = e->textMargins();
    const QMargins conteudo = e->contentsMargins();
    QStyleOptionFrame opcao;
    opcao.initFrom(e);
    opcao.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, e) : 0;
    // 2 + 2 de margem interna do campo e o cursor no fim.
    const int largura = medida.horizontalAdvance(amostra) + 4 + 1 + texto.left() + texto.right() + conteudo.left() +
                        conteudo.right();
    return e->style()->sizeFromContents(QStyle::CT_LineEdit, &opcao, QSize(largura, medida.height()), e).width();
}

// Um controle fica à vista quando cada pai o contém inteiro; dentro de uma área
// de rolagem, o que passa da parte visível se alcança rolando.
bool Alcancavel(QWidget* w, QWidget* janela, QString& onde)
{
    // Espremido pelo arranjo: o botão de altura zero no pé da tela está
    // "dentro" dela e ninguém o vê nem clica nele. O tamanho de que o
    // controle precisa: o mínimo que o código lhe deu, senão o que ele mesmo
    // pede (o mínimo, ou o tamanho preferido de quem não diz um mínimo).
    auto precisa = [w](int dado, int minimo, int preferido) {
        if (dado > 0) return dado;
        return minimo >= 0 ? minimo : preferido;
    };
    const QSize dica = w->minimumSizeHint();
    const int altura = precisa(w->minimumHeight(), dica.height(), w->sizeHint().height());
    const int largura = precisa(w->minimumWidth(), dica.width(), w->sizeHint().width());
    QString amostra;
    const int conteudo = LarguraDoConteudo(w, amostra);
    if (conteudo > 0 && w->width() < conteudo) {
        onde = QStringLiteral("%1 estreito demais: %2 px para \"%3\" (precisa de %4)")
                   .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
                   .arg(w->width()).arg(amostra).arg(conteudo);
        return false;
    }
    // O botão desenha a legenda numa linha só, sem reticências: mais estreito
    // que ela, o usuário lê meia palavra ("Testar Impress").
    if (auto* b = qobject_cast<TBotao*>(w); b && !b->MostraImagem() && !b->TextoAtual().isEmpty()) {
        QString legenda = b->TextoAtual();
        legenda.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
        const int precisaLegenda = QFontMetrics(b->font()).horizontalAdvance(legenda) + 4;
        if (b->width() < precisaLegenda) {
            onde = QStringLiteral("%1 com a legenda \"%2\" cortada: %3 px (precisa de %4)")
                       .arg(b->objectName()).arg(legenda).arg(b->width()).arg(precisaLegenda);
            return false;
        }
    }
    if (w->height() < altura || w->width() < largura) {
        onde = QStringLiteral("%1 espremido em %2x%3 (precisa de %4x%5)")
                   .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
                   .arg(w->width()).arg(w->height()).arg(largura).arg(altura);
        return false;
    }
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        auto* area = p->parentWidget() ? qobject_cast<QAbstractScrollArea*>(p->parentWidget()) : nullptr;
        const bool viewport = area && area->viewport() == p;
        if (viewport) {
            // Dentro da área tudo se alcança rolando: dali para cima, quem
            // precisa estar à vista é a própria área.
            w = area;
            p = area;
            if (p == janela) break;
            continue;
        }
        {
            const QRect r(w->mapTo(p, QPoint(0, 0)), w->size());
            if (!p->rect().contains(r)) {
                onde = QStringLiteral("%1 em (%2,%3 %4x%5) fora de %6 (%7x%8)")
                           .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                          : w->objectName())
                           .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                           .arg(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                          : p->objectName())
                           .arg(p->width()).arg(p->height());
                return false;
            }
        }
        if (p == janela) break;
    }
    return true;
}

// Controles habilitados e visíveis da tela que não se alcançam.
QStringList ForaDeAlcance(QWidget* tela, QWidget* janela)
{
    QStringList fora;
    for (QWidget* w : tela->findChildren<QWidget*>()) {
        if (!EhCampoOuBotao(w) || !w->isVisibleTo(janela) || !w->isEnabled()) continue;
        // As partes internas de um controle composto contam com ele.
        if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())) continue;
        if (qobject_cast<QTabWidget*>(w->parentWidget()) || w->inherits("QTabBar")) continue;
        QString onde;
        if (!Alcancavel(w, janela, onde)) fora << onde;
    }
    return fora;
}

} // namespace

namespace {

struct Tamanho {
    const char* nome;
    QSize janela;
};

// A janela do programa nas duas telas (a barra de tarefas de 40 e a moldura
// de 10x37) e a janela maximizada em cada uma.
const char* const NomesDosTamanhos[] = {"1366x768", "1024x768", "1366x768 maximizada", "1024x768 maximizada"};

Tamanho TamanhoDaJanela(int i)
{
    const QSize tamanhos[] = {
        GeometriaNaTela(QRect(0, 0, 1366, 728), QSize(10, 37)).size(),
        GeometriaNaTela(QRect(0, 0, 1024, 728), QSize(10, 37)).size(),
        QSize(1366, 728 - 30),
        QSize(1024, 728 - 30),
    };
    return {NomesDosTamanhos[i], tamanhos[i]};
}

// Cada tamanho é um teste (um processo no ctest): os quatro rodam em paralelo.
class TodasAsTelasNoTamanho : public TodasAsTelas, public testing::WithParamInterface<int> {};

} // namespace

TEST_P(TodasAsTelasNoTamanho, BotoesECamposAoAlcanceEmTelasPequenas)
{
    Entra();
    janela->show();
    {
        const Tamanho t = TamanhoDaJanela(GetParam());
        SCOPED_TRACE(t.nome);
        janela->setMinimumSize(0, 0);
        janela->resize(t.janela);
        Processa();
        for (int n = 1; n < QuantidadeTelas; ++n) {
            const TTela* tela = Tela(static_cast<TTelaId>(n));
            if (!tela || tela->Pendente()) continue;
            SCOPED_TRACE(QStringLiteral("tela %1 (%2)").arg(n).arg(tela->Classe).toStdString());
            janela->AbreTela(TTelaId::Nenhuma);
            Processa();
            janela->ModoTela = 1;
            janela->AbreTela(tela->Id);
            Processa();
            if (!janela->FrameAtual || janela->TelaAtual != tela->Id) continue; // a tela recusou abrir (aviso)
            QWidget* frame = janela->FrameAtual.data();
            QStringList fora = ForaDeAlcance(frame, janela.get());
            // Cada aba de cada conjunto de abas.
            for (QTabWidget* abas : frame->findChildren<QTabWidget*>()) {
                for (int i = 0; i < abas->count(); ++i) {
                    if (!abas->isTabEnabled(i)) continue;
                    abas->setCurrentIndex(i);
                    Processa();
                    for (const QString& f : ForaDeAlcance(frame, janela.get()))
                        if (!fora.contains(f)) fora << (abas->tabText(i) + QStringLiteral(": ") + f);
                }
            }
            EXPECT_TRUE(fora.isEmpty()) << fora.join(QLatin1Char('\n')).toStdString();
            dialogos.Limpa();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tamanhos, TodasAsTelasNoTamanho, testing::Range(0, int(std::size(NomesDosTamanhos))),
                         [](const testing::TestParamInfo<int>& info) {
                             return NomeDeTeste(QString::fromLatin1(NomesDosTamanhos[info.param]));
                         });

}  // namespace rolagem_telas_test
