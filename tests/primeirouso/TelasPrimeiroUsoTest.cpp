// O que um usuário novo encontra primeiro: sair de toda tela com Esc, a
// janela dentro de uma tela pequena, o Qt em português, as larguras da grade
// depois de uma busca e o limite das observações.
#include "widgets/QuorJanelaTela.h"
#include "widgets/libBotao.h"
#include "app/view.principal.h"
#include "masterdata/view.cliente.h"
#include "masterdata/view.cliente_cadastro.h"
#include "tests/app/JanelaMenuTeste.h"

#include <QAbstractFileIconProvider>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace telas_primeiro_uso_test {

namespace {

// As telas ainda não construídas ficam com a tela de aviso de verdade.
class TelasPendentesTeste : public JanelaMenuTeste {
protected:
    // This is the same list the test walks, so each screen it opens is one the fixture was asked
    // to keep real.
    QList<TTelaId> TelasReais() const override { return TelasPendentes(); }
};

} // namespace

// Each screen is opened twice, because leaving it with Esc already ends on Inicio and the Voltar
// button needs the screen back.
TEST_F(TelasPendentesTeste, EscEVoltarLevamAoInicioEmTodaTelaPendente)
{
    Entra();
    const QList<TTelaId> pendentes = TelasPendentes();
    // Com todas as telas construídas não resta tela de aviso a conferir.
    if (pendentes.isEmpty()) return;
    for (TTelaId n : pendentes) {
        SCOPED_TRACE(NumeroTela(n));
        janela->AbreTela(n);
        Processa();
        // Without this check, an AbreTela that never left Inicio would let the Esc expectation
        // below pass with nothing tested.
        ASSERT_EQ(janela->TelaAtual, n);
        QTest::keyClick(janela.get(), Qt::Key_Escape);
        Processa();
        EXPECT_EQ(janela->TelaAtual, TTelaId::Inicio) << "Esc";

        janela->AbreTela(n);
        Processa();
        ASSERT_EQ(janela->TelaAtual, n);
        // The lookup goes by object name and type inside the current frame, so it has to follow
        // AbreTela; a missing button gives null and stops the test before Click.
        auto* voltar = janela->FrameAtual->findChild<TBotao*>(QStringLiteral("btnVoltar"));
        ASSERT_NE(voltar, nullptr);
        voltar->Click();
        Processa();
        EXPECT_EQ(janela->TelaAtual, TTelaId::Inicio) << "Voltar";
    }
}

TEST(JanelaNaTela, CabeEmTelasPequenas)
{
    // livre is the usable screen area, and moldura is the total width and height the window frame
    // adds around the contents.
    struct Caso {
        QRect livre;
        QSize moldura;
    };
    const Caso casos[] = {
        {QRect(0, 0, 1024, 600), QSize(0, 0)},
        {QRect(0, 0, 1024, 600), QSize(10, 37)},
        {QRect(0, 27, 1366, 741), QSize(10, 37)},
        {QRect(0, 0, 1920, 1050), QSize(10, 37)},
        {QRect(1920, 0, 800, 560), QSize(10, 37)}, // segunda tela, à direita
    };
    for (const Caso& c : casos) {
        const QRect r = GeometriaNaTela(c.livre, c.moldura);
        // Rebuilds the outer rectangle from the inner one, taking the side and bottom borders as
        // half the frame width and the rest as the title bar. With a 10x37 frame that is 5 left, 5
        // right, 5 below and 32 above.
        const QRect comMoldura = r.adjusted(-c.moldura.width() / 2, -c.moldura.height() + c.moldura.width() / 2,
                                            c.moldura.width() / 2, c.moldura.width() / 2);
        EXPECT_TRUE(c.livre.contains(comMoldura)) << c.livre.width() << "x" << c.livre.height();
        // Com espaço, o tamanho de projeto.
        if (c.livre.width() >= 1000 + c.moldura.width() && c.livre.height() >= 670 + c.moldura.height()) {
            // With a 10x37 frame the full size needs 1010x707 free, so only the 1366x741 and
            // 1920x1050 cases get here; the others are checked just for fitting.
            EXPECT_EQ(r.size(), QSize(1000, 670));
        }
    }
}

class JanelaReal : public JanelaMenuTeste {};

TEST_F(JanelaReal, JanelaAbertaFicaDentroDaTela)
{
    janela->show();
    AjustaJanelaNaTela(janela.get());
    QCoreApplication::processEvents();
    QScreen* tela = janela->screen();
    ASSERT_NE(tela, nullptr);
    // frameGeometry includes the title bar and borders, so contents that fit while the frame
    // spills over still fail.
    EXPECT_TRUE(tela->availableGeometry().contains(janela->frameGeometry()))
        << "tela " << tela->availableGeometry().width() << "x" << tela->availableGeometry().height();
    // Qt does not shrink a window below its minimum size, so a minimum larger than the screen
    // would undo the adjustment.
    EXPECT_LE(janela->minimumWidth(), tela->availableGeometry().width());
    EXPECT_LE(janela->minimumHeight(), tela->availableGeometry().height());
}

TEST(QtEmPortugues, TextosDoQtTraduzidos)
{
    // Without a loaded translation, translate returns the English source text, so the checks below
    // would fail without showing the cause.
    ASSERT_TRUE(InstalaTraducoesQt()) << "pacote qt6-translations-l10n ausente";
    // Menu de contexto das caixas de texto e botões dos diálogos.
    EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "&Undo"), QStringLiteral("&Desfazer"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    // QLocale() is the default locale, so this covers the locale rather than the translation
    // files; day 1 is Monday.
    EXPECT_EQ(QLocale().dayName(1), QStringLiteral("segunda-feira"));
    // A coluna "Tipo" do diálogo de arquivos (textos que o pacote não traduz).
    QAbstractFileIconProvider tipos;
    // The provider asks QFileInfo what the path is, so the directory must really exist to be
    // described as a folder.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(tipos.type(QFileInfo(dir.path())), QStringLiteral("Pasta"));
}

namespace {

class ClientesTelas : public JanelaMenuTeste {
protected:
    QList<TTelaId> TelasReais() const override { return {TTelaId::Clientes, TTelaId::ClienteCadastro}; }
};

} // namespace

TEST_F(ClientesTelas, LargurasDaGradeFicamDepoisDaBusca)
{
    Entra();
    janela->resize(1000, 670);
    janela->show();
    janela->AbreTela(TTelaId::Clientes);
    Processa();
    auto* lista = qobject_cast<TClienteView*>(janela->FrameAtual.data());
    ASSERT_NE(lista, nullptr);
    QCoreApplication::processEvents();
    // Reads the visible columns afresh on each call; a column that becomes hidden or shown changes
    // the list length and also fails the comparison.
    auto larguras = [lista] {
        QList<int> l;
        for (int c = 0; c < lista->DBGridDados->model()->columnCount(); ++c)
            if (!lista->DBGridDados->isColumnHidden(c)) l << lista->DBGridDados->columnWidth(c);
        return l;
    };
    const QList<int> antes = larguras();
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(antes.isEmpty());
    lista->LabeledEditBusca->setText(QStringLiteral("X"));
    lista->CarregaDados();
    EXPECT_EQ(larguras(), antes) << "busca";
    // Inverts whatever the initial state is, since setChecked with the current value emits no
    // signal.
    lista->CheckBoxThemedAtivos->setChecked(!lista->CheckBoxThemedAtivos->isChecked());
    QCoreApplication::processEvents();
    EXPECT_EQ(larguras(), antes) << "filtro de ativos";
}

TEST_F(ClientesTelas, ObservacoesRecusamOQuePassaDoLimite)
{
    Entra();
    // Both values are set before AbreTela so they are already in place when the screen opens.
    janela->IDTela = 0;
    janela->ModoTela = 1;
    janela->AbreTela(TTelaId::ClienteCadastro);
    Processa();
    auto* cadastro = qobject_cast<TClienteCadastroView*>(janela->FrameAtual.data());
    ASSERT_NE(cadastro, nullptr);
    const int limite = TCadastroClienteFornecedorView::TamanhoObs;
    // Starts one short of the limit: with 1024, 1023 letters A leave room for B, and C is refused,
    // so the text ends in AB.
    cadastro->MemoObs->setPlainText(QString(limite - 1, QLatin1Char('A')));
    // setPlainText leaves the cursor at the start, where the typed letters would land before the
    // A's.
    cadastro->MemoObs->moveCursor(QTextCursor::End);
    QTest::keyClicks(cadastro->MemoObs, QStringLiteral("BC"));
    EXPECT_EQ(cadastro->MemoObs->toPlainText().size(), limite) << "o caractere 1025 é recusado";
    EXPECT_TRUE(cadastro->MemoObs->toPlainText().endsWith(QStringLiteral("AB")));
    EXPECT_TRUE(cadastro->LabelObs->text().contains(QStringLiteral("Restam 0 caracteres")))
        << cadastro->LabelObs->text().toStdString();
    // Colar um texto grande também não passa do limite.
    cadastro->MemoObs->clear();
    // Inserts 92 characters too many in a single step, so the limit must cut a block and not just
    // refuse single keys.
    cadastro->MemoObs->insertPlainText(QString(limite + 92, QLatin1Char('Z')));
    EXPECT_EQ(cadastro->MemoObs->toPlainText().size(), limite);
    // A minus sign would mean the remaining count was worked out from the uncut text, such as -92.
    EXPECT_FALSE(cadastro->LabelObs->text().contains(QLatin1Char('-'))) << cadastro->LabelObs->text().toStdString();
}

}  // namespace telas_primeiro_uso_test
