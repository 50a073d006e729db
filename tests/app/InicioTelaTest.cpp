// Tela inicial: os doze botões com imagem e dica, cada um clicando o item do
// menu de mesmo nome (e respeitando o item desabilitado), e os botões fiscais
// conforme os modelos ligados.
#include "app/view.inicio.h"
#include "tests/app/JanelaMenuTeste.h"
#include "tests/support/RodaETab.h"

#include <QAction>
#include <QLayout>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace inicio_tela_test {

namespace {

// Drives the initial screen through the main window and checks its buttons: order, images and
// hints, the screen that each click opens, Tab and Enter, the focus frame, fiscal buttons per
// model, and layout. Most tests log in with Entra, which lands on the initial screen, then read
// the current frame through Inicio(). The fiscal models live in the shared Config and take effect
// when the screen opens, so LigaModelos comes before that opening. Processa follows each screen
// change before the result is read, and tests that reopen the screen fetch its pointer again.
class InicioTela : public JanelaMenuTeste {
protected:
    QList<TTelaId> TelasReais() const override { return {TTelaId::Inicio}; }

    // Casts whatever frame the window shows now, so the result is null while another screen is
    // current; callers assert on it before use.
    TInicioView* Inicio() const { return dynamic_cast<TInicioView*>(janela->FrameAtual.data()); }

    // Five adjacent bools compile in any order, so keep to 55, 65, 57, 58, 67. It only writes to
    // Config and does not touch a screen that is already open.
    void LigaModelos(bool nf55, bool nf65, bool ct57, bool mdf58, bool ct67)
    {
        Config->SetNFAtiva55(nf55);
        Config->SetNFAtiva65(nf65);
        Config->SetNFAtiva57(ct57);
        Config->SetNFAtiva58(mdf58);
        Config->SetNFAtiva67(ct67);
    }
};

} // namespace

TEST_F(InicioTela, BotoesNaOrdemComImagemEDica)
{
    // Built directly on the panel, with no login. Being a local, it is destroyed before the
    // fixture releases the window, so the parent never deletes it.
    TInicioView tela(janela->PanelViews);
    struct Caso {
        const char* nome;
        int imagem;
        QString dica;
    };
    // The row number is the position expected in Botoes(). The image number is separate from it:
    // btnClientes is at position 2 but uses image 11.
    const Caso casos[] = {
        {"btnCaixa", 0, "Caixa\r\nPDV \"Ponto de Venda\"\r\nAtalho: Enter"},
        {"btnProdutos", 1, "Produtos\r\nAtalho: F1"},
        {"btnClientes", 11, "Clientes\r\nAtalho: F2"},
        {"btnVendas", 12, "Vendas\r\nAtalho: F3"},
        {"btnDespesas", 13, "Despesas\r\nAtalho: F4"},
        {"btnBalanco", 14, "Balanço\r\nAtalho: F5"},
        {"btnContasPagar", 15, "Contas a Pagar\r\nAtalho: F6"},
        {"btnNFC", 16, "NFC Modelo 65\r\n\"Nota fiscal do Consumidor\"\r\nApenas para Pessoa Física\r\nAtalho: F7"},
        {"btnNFE", 17, "NFE Modelo 55\r\n\"Nota Fiscal Eletrônica\"\r\nAtalho: F8"},
        {"btnMDF", 18,
         "MDF Modelo 58\r\n\"Manifesto Eletrônico de Documentos Fiscais\"\r\nPara transporte da própria mercadoria "
         "vendida\r\npara fora do estado.\r\nAtalho: F9"},
        {"btnCTE", 19, "CTE Modelo 57\r\n\"Conhecimento de Transporte Eletrônico\"\r\nAtalho: F10"},
        {"btnCTEOS", 20,
         "CTE OS Modelo 67\r\n\"Conhecimento de Transporte Eletrônico \r\npara Outros Serviços\"\r\nAtalho: F11"},
        {"btnMesas", 21, "Mesas\r\nRestaurante: mapa das mesas\r\nAtalho no caixa: M"},
    };
    const QList<QToolButton*> botoes = tela.Botoes();
    // Must stop the test on a mismatch, because the loop indexes the list up to 12.
    ASSERT_EQ(botoes.size(), 13);
    for (int i = 0; i < 13; ++i) {
        const Caso& c = casos[i];
        QToolButton* b = botoes[i];
        EXPECT_EQ(b->objectName(), QString::fromLatin1(c.nome));
        EXPECT_EQ(b->property("ImageIndex").toInt(), c.imagem) << c.nome;
        EXPECT_FALSE(b->icon().isNull()) << c.nome;
        EXPECT_EQ(b->toolTip(), c.dica) << c.nome;
        EXPECT_EQ(b->size(), QSize(150, 150)) << c.nome;
        EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor) << c.nome;
        EXPECT_TRUE(b->shortcut().isEmpty()) << "os botões não têm atalho próprio";
        // Lookup by object name must give the same button, since the click test finds its buttons
        // this way.
        EXPECT_EQ(tela.findChild<QToolButton*>(QString::fromLatin1(c.nome)), b);
    }
    // The menu name is not just the button name with another prefix: NFE becomes NFe. An unknown
    // name gives an empty string.
    EXPECT_EQ(TInicioView::MenuDoBotao(QStringLiteral("btnNFE")), QStringLiteral("MenuNFe"));
    EXPECT_EQ(TInicioView::MenuDoBotao(QStringLiteral("btnOutro")), QString());
}

TEST_F(InicioTela, CadaBotaoClicaOItemDoMenu)
{
    // With a model off its button would be hidden, and the isHidden check in the loop would fail
    // for the fiscal rows.
    LigaModelos(true, true, true, true, true);
    Entra();
    ASSERT_NE(Inicio(), nullptr) << "o login abre a tela inicial de verdade";
    struct Caso {
        const char* botao;
        TTelaId tela;
    };
    const Caso casos[] = {{"btnCaixa", TTelaId::Caixa},       {"btnProdutos", TTelaId::Produtos}, {"btnClientes", TTelaId::Clientes}, {"btnVendas", TTelaId::Vendas},
                          {"btnDespesas", TTelaId::Despesas},    {"btnBalanco", TTelaId::Balanco}, {"btnContasPagar", TTelaId::ContasPagar}, {"btnNFC", TTelaId::NFCe},
                          {"btnNFE", TTelaId::NFe},         {"btnMDF", TTelaId::MDFe},     {"btnCTE", TTelaId::CTe},     {"btnCTEOS", TTelaId::CTeOS},
                          {"btnMesas", TTelaId::Mesas}};
    for (const Caso& c : casos) {
        // The previous click left the initial screen, so each pass goes back to it and takes a new
        // pointer.
        janela->AbreTela(TTelaId::Inicio);
        Processa();
        TInicioView* inicio = Inicio();
        ASSERT_NE(inicio, nullptr);
        auto* b = inicio->findChild<QToolButton*>(QString::fromLatin1(c.botao));
        ASSERT_NE(b, nullptr) << c.botao;
        EXPECT_FALSE(b->isHidden()) << c.botao;
        b->click();
        Processa();
        EXPECT_EQ(janela->TelaAtual, c.tela) << c.botao;
    }

    // Um nome fora da tabela não faz nada.
    janela->AbreTela(TTelaId::Inicio);
    Processa();
    QObject outro;
    outro.setObjectName(QStringLiteral("btnOutro"));
    // Called by hand with a foreign sender, then with none: the handler must go by the sender's
    // name, not open the caixa because of its own name.
    Inicio()->btnCaixaClick(&outro);
    Inicio()->btnCaixaClick(nullptr);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Inicio);
}

// Cada botão no Tab, uma vez, em ordem de leitura; Enter ou Espaço no botão
// alcançado pelo Tab abre a tela dele; sem botão com o foco o Enter abre o
// caixa, como sempre.
TEST_F(InicioTela, TabAlcancaOsBotoesEEnterAbreODoFoco)
{
    LigaModelos(true, true, true, true, true);
    janela->resize(1024, 768);
    janela->show();
    // Keyboard focus in Qt belongs to the active window, so the window is shown and activated
    // before any focus or key check.
    QApplication::setActiveWindow(janela.get());
    Entra();
    ASSERT_NE(Inicio(), nullptr);
    // Joining the list means a failure prints the entries themselves instead of just a count.
    EXPECT_EQ(roda_e_tab::FaltasDoTab(Inicio()).join(QLatin1Char('\n')).toStdString(), "");

    // Vendas is the target because Enter without a focused button opens the caixa; arriving at
    // Vendas shows that the focused button took the key.
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Space}) {
        janela->AbreTela(TTelaId::Inicio);
        Processa();
        TInicioView* inicio = Inicio();
        ASSERT_NE(inicio, nullptr);
        inicio->btnVendas->setFocus(Qt::TabFocusReason);
        QTest::keyClick(inicio->btnVendas, k);
        Processa();
        EXPECT_EQ(janela->TelaAtual, TTelaId::Vendas) << k;
    }

    janela->AbreTela(TTelaId::Inicio);
    Processa();
    QWidget* foco = QApplication::focusWidget();
    EXPECT_FALSE(qobject_cast<QToolButton*>(foco)) << "a tela inicial não abre com o foco num botão";
    // There may be no focused widget at all; the key then goes to the window itself.
    QTest::keyClick(foco ? foco : janela.get(), Qt::Key_Return);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
}

// O botão com o foco tem em volta uma moldura que se vê: as três colunas e
// linhas da borda, no meio de cada lado, na cor da moldura; sem o foco, não.
TEST_F(InicioTela, BotaoComOFocoTemMolduraVisivel)
{
    janela->resize(1024, 768);
    janela->show();
    QApplication::setActiveWindow(janela.get());
    Entra();
    ASSERT_NE(Inicio(), nullptr);
    QToolButton* b = Inicio()->btnVendas;
    const QColor moldura = QColor::fromRgb(TInicioView::CorMolduraFoco);
    // Samples the middle of each side at every depth of the frame, so a width of 3 gives 12
    // points. In a 150 by 150 image, depth 0 reads (0,75), (149,75), (75,0) and (75,149). Both
    // colours are built without alpha, so only RGB is compared.
    auto pontosNaMoldura = [&] {
        const QImage img = b->grab().toImage();
        const int w = img.width(), h = img.height();
        int n = 0, total = 0;
        for (int d = 0; d < TInicioView::LarguraMolduraFoco; ++d)
            for (const QPoint p : {QPoint(d, h / 2), QPoint(w - 1 - d, h / 2), QPoint(w / 2, d), QPoint(w / 2, h - 1 - d)}) {
                ++total;
                if (QColor(img.pixel(p)) == moldura) ++n;
            }
        return std::pair(n, total);
    };
    b->setFocus(Qt::TabFocusReason);
    Processa();
    ASSERT_TRUE(b->hasFocus());
    const auto [comFoco, total] = pontosNaMoldura();
    EXPECT_EQ(comFoco, total);
    // Focus moves to another button, so the same points are measured again without the frame; zero
    // also shows that the normal border does not use that colour.
    Inicio()->btnProdutos->setFocus(Qt::TabFocusReason);
    Processa();
    EXPECT_EQ(pontosNaMoldura().first, 0);
}

TEST_F(InicioTela, SemPermissaoOBalancoApareceENaoFazNada)
{
    // The row is for user 5, the same id passed to Entra below, and is in the database before that
    // login.
    banco.Executa("INSERT INTO PERMISSOES (ID_USUARIO, PERMISSAO, ATIVO) VALUES (5, 2, FALSE)");
    Entra(5, QStringLiteral("JOAO"));
    ASSERT_NE(Inicio(), nullptr);
    EXPECT_FALSE(Inicio()->btnBalanco->isHidden());
    Inicio()->btnBalanco->click();
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Inicio);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Deslogado, os itens desabilitados também não fazem nada pelos botões.
    TInicioView solta(janela->PanelViews);
    // The loose screen was created before the logout, so there are still buttons to click once the
    // window has none open.
    janela->AtualizaLogin(false);
    Processa();
    solta.btnCaixa->click();
    solta.btnProdutos->click();
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Nenhuma);
}

TEST_F(InicioTela, BotoesFiscaisPelosModelosLigados)
{
    struct Caso {
        bool nf55, nf65, ct57, mdf58, ct67;
    };
    // Every model appears both on and off, and the fields follow the parameter order of
    // LigaModelos.
    const Caso casos[] = {{false, true, false, false, false},
                          {true, false, true, false, true},
                          {false, false, false, true, false},
                          {true, true, true, true, true}};
    Entra();
    for (const Caso& c : casos) {
        LigaModelos(c.nf55, c.nf65, c.ct57, c.mdf58, c.ct67);
        // A cada abertura os botões seguem os modelos ligados.
        janela->AbreTela(TTelaId::Nenhuma);
        Processa();
        // Going through Nenhuma first makes this a real opening, not a request for the screen
        // already shown.
        janela->AbreTela(TTelaId::Inicio);
        Processa();
        TInicioView* inicio = Inicio();
        ASSERT_NE(inicio, nullptr);
        // isHidden tells whether the button itself was hidden, whereas isVisible would also depend
        // on its parents being shown.
        EXPECT_EQ(!inicio->btnNFE->isHidden(), c.nf55);
        EXPECT_EQ(!inicio->btnNFC->isHidden(), c.nf65);
        EXPECT_EQ(!inicio->btnCTE->isHidden(), c.ct57);
        EXPECT_EQ(!inicio->btnMDF->isHidden(), c.mdf58);
        EXPECT_EQ(!inicio->btnCTEOS->isHidden(), c.ct67);
        for (QToolButton* b : {inicio->btnCaixa, inicio->btnProdutos, inicio->btnBalanco, inicio->btnContasPagar}) {
            EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
        }
    }
}

TEST_F(InicioTela, PainelFechaOsBuracosDosEscondidos)
{
    // Only MDF stays on, so NFC and NFE, which come between Contas a Pagar and MDF, must leave no
    // gap.
    LigaModelos(false, false, false, true, false);
    Entra();
    TInicioView* inicio = Inicio();
    ASSERT_NE(inicio, nullptr);
    inicio->resize(1000, 600);
    inicio->FlowPanel1->resize(1000, 600);
    inicio->FlowPanel1->layout()->activate();
    // Sets the area directly so the positions are computed now, at a known width of 1000.
    inicio->FlowPanel1->layout()->setGeometry(QRect(0, 0, 1000, 600));
    // O MDF vem logo depois de Contas a Pagar (NFC e NFE escondidos).
    const QRect contas = inicio->btnContasPagar->geometry();
    const QRect mdf = inicio->btnMDF->geometry();
    EXPECT_EQ(inicio->btnCaixa->geometry().topLeft(), QPoint(30, 30));
    // 30 of margin, 150 of button and 30 of spacing give 210.
    EXPECT_EQ(inicio->btnProdutos->geometry().topLeft(), QPoint(210, 30));
    // QRect::right() is left + width - 1, hence the + 1 before the spacing of 30. With contas at
    // left 210, right is 359 and MDF must start at 390.
    const bool mesmaLinha = mdf.top() == contas.top() && mdf.left() == contas.right() + 1 + 30;
    // Also accepts a wrap, where MDF starts the next row at the left margin, 30 below contas.
    const bool proximaLinha = mdf.left() == 30 && mdf.top() == contas.bottom() + 1 + 30;
    EXPECT_TRUE(mesmaLinha || proximaLinha) << mdf.x() << "," << mdf.y();
}

}  // namespace inicio_tela_test
