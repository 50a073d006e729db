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
#include "pos/model.abertura_caixa.h"
#include "pos/model.pagamento.h"
#include "pos/model.venda.h"
#include "tests/support/NomeDeTeste.h"
#include "tests/support/RodaETab.h"
#include "widgets/QuorJanelaTela.h"
#include "widgets/libBotao.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMap>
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
    QMap<TTelaId, int> PoeUmaVenda();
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
    // O botão desenha a legenda numa linha só, sem reticências (ao lado da
    // imagem, quando tem): mais estreito que ela, o usuário lê meia palavra
    // ("Testar Impress").
    if (auto* b = qobject_cast<TBotao*>(w); b && !b->TextoAtual().isEmpty()) {
        QString legenda = b->TextoAtual();
        legenda.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
        int precisaLegenda = QFontMetrics(b->font()).horizontalAdvance(legenda) + 4;
        if (b->MostraImagem()) precisaLegenda += b->Images()->Imagens.at(b->ImageIndex()).width() + b->Spacing();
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

// Uma venda (no caixa de outro terminal) para as telas que mostram uma venda,
// e a mesa 5 para a dos itens da mesa: sem elas a tela recusa abrir e não
// seria conferida. Um item de 100,00 e 10,00 pagos: os botões de pagar e de
// excluir o pagamento habilitados. Devolve o ID a dar a cada tela.
QMap<TTelaId, int> TodasAsTelas::PoeUmaVenda()
{
    int caixa = 0, venda = 0;
    EXPECT_TRUE(NovoAberturaCaixaModel()->Abrir(99, Currency(), caixa));
    EXPECT_TRUE(NovoVendaModel()->grava(1, 1, 1, caixa, venda));
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral(
            "INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, CBARRA, XPROD, UCOM, VENDA, CUSTO, "
            "ESTOQUE, MINIMO, ATIVO, BALANCA) VALUES (1, 1, 1, '900', '', 'PRODUTO', 'UN', 100, 0, 10, 0, TRUE, FALSE) "
            "RETURNING ID"));
        db.Query.Open();
        const int produto = db.Query.Fields(0).AsInteger();
        db.Query.Close();
        db.Query.SetSQL(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, "
                                       "DESCONTO) VALUES (%1, %2, 1, 'ITEM', 100, 1, 0)").arg(venda).arg(produto));
        db.Query.ExecSQL();
    }
    int pagamento = 0;
    EXPECT_TRUE(NovoPagamentoModel()->grava(venda, caixa, 1, 1, 0, Currency(10), Currency(), QString(), pagamento));
    NovoVendaModel()->reanalisa(venda);
    return {{TTelaId::VendaItens, venda}, {TTelaId::VendaParcelas, venda}, {TTelaId::VendaPagamentos, venda},
            {TTelaId::MesaItens, 5}};
}

TEST_P(TodasAsTelasNoTamanho, BotoesECamposAoAlcanceEmTelasPequenas)
{
    Entra();
    const QMap<TTelaId, int> ids = PoeUmaVenda();
    ASSERT_FALSE(HasFailure());
    // Listas cujos valores e botões o usuário precisa ver juntos: cabem na
    // largura, sem rolar para os lados.
    const QList<TTelaId> semRolarParaOsLados = {TTelaId::Vendas, TTelaId::VendaPagamentos};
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
            janela->IDTela = ids.value(tela->Id, 0);
            janela->AbreTela(tela->Id);
            Processa();
            if (!janela->FrameAtual || janela->TelaAtual != tela->Id) continue; // a tela recusou abrir (aviso)
            QWidget* frame = janela->FrameAtual.data();
            QStringList fora = ForaDeAlcance(frame, janela.get());
            if (semRolarParaOsLados.contains(tela->Id) && janela->ScrollViews->horizontalScrollBar()->isVisible())
                fora << QStringLiteral("rola para os lados: precisa de %1 px, tem %2")
                            .arg(frame->minimumSizeHint().width())
                            .arg(janela->ScrollViews->viewport()->width());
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

// A roda girada sobre as caixas de escolha, os números e as datas das telas
// (em cada aba), sem o foco nelas, não muda valor nenhum.
TEST_F(TodasAsTelas, RodaSemFocoNaoMudaOsValoresDasTelas)
{
    Entra();
    janela->show();
    janela->setMinimumSize(0, 0);
    janela->resize(TamanhoDaJanela(1).janela);
    Processa();
    const TTelaId telas[] = {TTelaId::Login,     TTelaId::Inicio, TTelaId::Usuarios, TTelaId::Configuracoes,
                             TTelaId::ClienteCadastro, TTelaId::FornecedorCadastro, TTelaId::NFe, TTelaId::NFCe,
                             TTelaId::CTe,       TTelaId::CTeOS,  TTelaId::MDFe};
    auto valor = [](QWidget* w) {
        if (auto* c = qobject_cast<QComboBox*>(w)) return QString::number(c->currentIndex()) + c->currentText();
        return static_cast<QAbstractSpinBox*>(w)->text();
    };
    int girados = 0;
    for (TTelaId id : telas) {
        SCOPED_TRACE(QStringLiteral("tela %1").arg(NumeroTela(id)).toStdString());
        janela->AbreTela(TTelaId::Nenhuma);
        Processa();
        janela->ModoTela = 1;
        janela->IDTela = 0;
        janela->AbreTela(id);
        Processa();
        if (!janela->FrameAtual || janela->TelaAtual != id) continue; // a tela recusou abrir (aviso)
        QWidget* frame = janela->FrameAtual.data();
        auto confere = [&](const QString& onde) {
            Processa();
            for (QWidget* w : frame->findChildren<QWidget*>()) {
                if (!qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractSpinBox*>(w)) continue;
                if (!w->isVisible() || !w->isEnabled()) continue;
                if (w->hasFocus()) janela->setFocus();
                const QString antes = valor(w);
                for (int passos : {-1, 1}) {
                    roda_e_tab::GiraRoda(w, passos);
                    Processa();
                    EXPECT_EQ(valor(w), antes) << onde.toStdString() << ": " << w->objectName().toStdString();
                }
                ++girados;
            }
        };
        confere(QStringLiteral("tela"));
        for (QTabWidget* abas : frame->findChildren<QTabWidget*>())
            for (int i = 0; i < abas->count(); ++i) {
                if (!abas->isTabEnabled(i)) continue;
                abas->setCurrentIndex(i);
                confere(abas->tabText(i));
            }
        dialogos.Limpa();
    }
    EXPECT_GT(girados, 20) << "as telas não mostraram os controles de valor";
}

// O Tab passa uma vez por cada botão e campo das telas revistas, na ordem de
// leitura, nos dois tamanhos de tela.
TEST_F(TodasAsTelas, TabPassaUmaVezPorCadaControleDasTelasRevistas)
{
    Entra();
    janela->show();
    janela->setMinimumSize(0, 0);
    const TTelaId telas[] = {TTelaId::Login, TTelaId::Usuarios, TTelaId::NFe,  TTelaId::NFCe,
                             TTelaId::CTe,   TTelaId::CTeOS,    TTelaId::MDFe};
    for (int tamanho : {0, 1}) {
        SCOPED_TRACE(NomesDosTamanhos[tamanho]);
        janela->resize(TamanhoDaJanela(tamanho).janela);
        Processa();
        for (TTelaId id : telas) {
            SCOPED_TRACE(QStringLiteral("tela %1").arg(NumeroTela(id)).toStdString());
            janela->AbreTela(TTelaId::Nenhuma);
            Processa();
            janela->ModoTela = 1;
            janela->IDTela = 0;
            janela->AbreTela(id);
            Processa();
            ASSERT_TRUE(janela->FrameAtual && janela->TelaAtual == id);
            EXPECT_EQ(roda_e_tab::FaltasDoTab(janela->FrameAtual.data()).join(QLatin1Char('\n')).toStdString(), "");
            dialogos.Limpa();
        }
    }
}

// Cada tela (com uma venda, para que as listas tenham linha e os botões dela
// estejam habilitados), em cada aba, na janela de uma tela de 1024x768: o Tab
// passa uma vez por cada botão, campo e grade, sem ficar preso em nenhum, e o
// Shift+Tab sai de cada grade para o controle de antes (as setas andam entre
// as células).
TEST_F(TodasAsTelas, TabSaiDasGradesEAlcancaCadaControleDeCadaTela)
{
    Entra();
    const QMap<TTelaId, int> ids = PoeUmaVenda();
    ASSERT_FALSE(HasFailure());
    janela->show();
    janela->setMinimumSize(0, 0);
    janela->resize(TamanhoDaJanela(1).janela);
    Processa();
    int conferidas = 0;
    for (int n = 1; n < QuantidadeTelas; ++n) {
        const TTela* tela = Tela(static_cast<TTelaId>(n));
        if (!tela || tela->Pendente()) continue;
        SCOPED_TRACE(QStringLiteral("tela %1 (%2)").arg(n).arg(tela->Classe).toStdString());
        janela->AbreTela(TTelaId::Nenhuma);
        Processa();
        janela->ModoTela = 1;
        janela->IDTela = ids.value(tela->Id, 0);
        janela->AbreTela(tela->Id);
        Processa();
        if (!janela->FrameAtual || janela->TelaAtual != tela->Id) continue; // a tela recusou abrir (aviso)
        ++conferidas;
        EXPECT_EQ(roda_e_tab::FaltasDoTab(janela->FrameAtual.data(), false).join(QLatin1Char('\n')).toStdString(), "");
        dialogos.Limpa();
    }
    EXPECT_GT(conferidas, 40);
}

}  // namespace rolagem_telas_test

// Os diálogos do restaurante e do caixa numa tela de 1024x768, abertos sobre
// a tela que os abre: cada um aparece inteiro na tela (com a moldura, e com
// lugar para a barra de tarefas), com todos os botões e campos dentro dele;
// a pizza também depois de crescer para quatro sabores. A tela de 1024x768 é
// a da plataforma offscreen de um processo filho (a deste processo tem outro
// tamanho).
#include "masterdata/view.busca_cliente.h"
#include "masterdata/view.busca_fornecedor.h"
#include "masterdata/view.busca_produto.h"
#include "masterdata/view.busca_vendedor.h"
#include "pos/view.abertura_caixa.h"
#include "pos/view.ajuste_preco.h"
#include "pos/view.contas_pagar_detalhe.h"
#include "restaurant/view.pizza.h"
#include "tests/support/ProcessoFilho.h"
#include "widgets/view.input_doc.h"
#include "widgets/view.input_memo.h"
#include "widgets/view.input_texto.h"
#include "widgets/view.input_valor.h"

#include <QDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>

namespace rolagem_telas_test {

namespace {

constexpr const char* VarTela1024 = "BALVEX_TESTE_TELA_1024";

class DialogosEm1024 : public JanelaMenuTeste {
protected:
    QList<TTelaId> TelasReais() const override { return {TTelaId::MesaItens, TTelaId::Caixa}; }
};

// O que não cabe: o diálogo fora da área livre da tela, maior que ela com a
// barra de tarefas (40) e a moldura (10x37), e cada controle fora de alcance.
QStringList ForaDaTela(QDialog* d)
{
    QStringList fora;
    const QRect livre = d->screen()->availableGeometry();
    const QRect janela = d->frameGeometry();
    if (!livre.contains(janela))
        fora << QStringLiteral("janela em (%1,%2 %3x%4) fora da tela (%5x%6)")
                    .arg(janela.x()).arg(janela.y()).arg(janela.width()).arg(janela.height())
                    .arg(livre.width()).arg(livre.height());
    if (d->width() > 1024 - 10 || d->height() > 768 - 40 - 37)
        fora << QStringLiteral("janela de %1x%2 maior que a tela com a barra de tarefas e a moldura")
                    .arg(d->width()).arg(d->height());
    fora << ForaDeAlcance(d, d);
    return fora;
}

} // namespace

TEST_F(DialogosEm1024, CadaDialogoInteiroNaTela)
{
    if (qEnvironmentVariableIsEmpty(VarTela1024)) GTEST_SKIP() << "roda no processo filho de DialogosNaTela";
    QScreen* tela = QGuiApplication::primaryScreen();
    ASSERT_EQ(tela->availableGeometry(), QRect(0, 0, 1024, 768));
    Entra();
    janela->show();
    struct TDialogo {
        const char* nome;
        TTelaId tela;
        std::function<QDialog*(QWidget* dono)> cria;
    };
    const TDialogo dialogos_[] = {
        {"pizza", TTelaId::MesaItens, [](QWidget* dono) { return new TPizzaView(dono); }},
        {"busca de produto", TTelaId::MesaItens, [](QWidget* dono) { return new TBuscaProdutoView(dono); }},
        {"busca de vendedor", TTelaId::MesaItens, [](QWidget* dono) { return new TBuscaVendedorView(dono); }},
        {"busca de cliente", TTelaId::Caixa, [](QWidget* dono) { return new TBuscaClienteView(dono); }},
        {"busca de fornecedor", TTelaId::Caixa, [](QWidget*) { return new TBuscaFornecedorView(); }},
        {"abertura do caixa", TTelaId::Caixa, [](QWidget* dono) { return new TAberturaCaixaView(dono); }},
        {"desconto", TTelaId::Caixa,
         [](QWidget* dono) {
             auto* d = new TAjustePrecoView(dono);
             d->DefineTipo(0);
             return d;
         }},
        {"acréscimo", TTelaId::Caixa,
         [](QWidget* dono) {
             auto* d = new TAjustePrecoView(dono);
             d->DefineTipo(1);
             return d;
         }},
        {"detalhe da conta a pagar", TTelaId::Caixa, [](QWidget*) { return new TContasPagarDetalheView(); }},
        {"texto", TTelaId::MesaItens, [](QWidget* dono) { return new TInputTextoView(dono); }},
        {"memorando", TTelaId::Caixa, [](QWidget* dono) { return new TInputMemoView(dono); }},
        {"valor", TTelaId::MesaItens, [](QWidget* dono) { return new TInputValorView(dono); }},
        {"documento", TTelaId::Caixa, [](QWidget* dono) { return new TInputDocView(dono); }},
    };
    // A janela do programa como abre (centrada no tamanho de projeto) e
    // maximizada.
    for (const bool maximizada : {false, true}) {
        SCOPED_TRACE(maximizada ? "janela maximizada" : "janela no tamanho de projeto");
        if (maximizada) {
            janela->setMinimumSize(0, 0);
            janela->setGeometry(tela->availableGeometry());
        } else {
            AjustaJanelaNaTela(janela.get());
        }
        Processa();
        for (const TDialogo& c : dialogos_) {
            SCOPED_TRACE(c.nome);
            janela->IDTela = 5;
            janela->AbreTela(c.tela);
            Processa();
            QWidget* dono = janela->FrameAtual ? static_cast<QWidget*>(janela->FrameAtual.data()) : janela.get();
            std::unique_ptr<QDialog> d(c.cria(dono));
            d->show();
            Processa();
            EXPECT_TRUE(d->isVisible());
            QStringList fora = ForaDaTela(d.get());
            EXPECT_TRUE(fora.isEmpty()) << fora.join(QLatin1Char('\n')).toStdString();
            // A pizza cresce com os sabores já aberta: quatro sabores ainda na tela.
            if (auto* pizza = qobject_cast<TPizzaView*>(d.get())) {
                for (int n = 2; n <= TMontagemPizza::MaximoSabores; ++n) {
                    SCOPED_TRACE(n);
                    pizza->SpinEditQTD->setValue(n);
                    Processa();
                    fora = ForaDaTela(d.get());
                    EXPECT_TRUE(fora.isEmpty()) << fora.join(QLatin1Char('\n')).toStdString();
                }
                EXPECT_TRUE(pizza->EditSabor[3]->isVisible());
            }
            d->close();
            dialogos.Limpa();
        }
    }
}

// Roda o teste acima num processo com uma tela de 1024x768.
TEST(DialogosNaTela, RestauranteECaixaCabemNumaTelaDe1024x768)
{
    if (!qEnvironmentVariableIsEmpty(VarTela1024)) GTEST_SKIP();
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString config = pasta.filePath(QStringLiteral("tela.json"));
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"screens": [{"name": "tela", "x": 0, "y": 0, "width": 1024, "height": 768,
                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    QProcess filho;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QString::fromLatin1(VarTela1024), QStringLiteral("1"));
    env.remove(QStringLiteral("BALVEX_MATRIZ_SERVE"));
    FilhoSemBuscaDeVazamentos(env);
    filho.setProcessEnvironment(env);
    filho.setProcessChannelMode(QProcess::MergedChannels);
    MorreComOTeste(filho);
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DialogosEm1024.*")});
    // Limite largo só para o teste não ficar parado se o filho travar.
    ASSERT_TRUE(filho.waitForFinished(240000));
    const QString saida = QString::fromUtf8(filho.readAll());
    EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("[  PASSED  ] 1 test."))) << saida.toStdString();
}

} // namespace rolagem_telas_test
