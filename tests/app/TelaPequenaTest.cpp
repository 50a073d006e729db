// O programa numa tela de 1024x768, como ele abre: a janela principal
// maximizada; as telas largas (fechamento da venda, configurações fiscais)
// sem rolar para os lados; cada diálogo no mínimo tão
// largo quanto o título, e o do acréscimo centrado e falando de acréscimo.
#include "tests/app/JanelaMenuTeste.h"

#include "pos/view.abertura_caixa.h"
#include "pos/view.ajuste_preco.h"
#include "tests/support/ProcessoFilho.h"
#include "widgets/QuorJanelaTela.h"
#include "widgets/view.input_doc.h"
#include "widgets/view.input_texto.h"
#include "widgets/view.input_valor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>

namespace tela_pequena_test {

namespace {

constexpr const char* VarTelaPequena = "BALVEX_TESTE_TELA_PEQUENA";

class JanelaEm1024 : public JanelaMenuTeste {
protected:
    QList<TTelaId> TelasReais() const override
    {
        return {TTelaId::FechamentoVenda, TTelaId::Configuracoes, TTelaId::Caixa};
    }
    // Como a partida: a janela aparece e se ajusta à tela.
    void AbreComoAPartida()
    {
        janela->show();
        AjustaJanelaNaTela(janela.get());
        Processa();
    }
    // Largura que o título pede na barra: o texto em negrito mais o ícone e
    // o botão de fechar.
    static int LarguraDoTitulo(const QString& titulo)
    {
        QFont negrito = QApplication::font();
        negrito.setBold(true);
        return QFontMetrics(negrito).horizontalAdvance(titulo) + 90;
    }
};

} // namespace

TEST_F(JanelaEm1024, AbreMaximizadaETelasLargasNaoRolamParaOsLados)
{
    if (qEnvironmentVariableIsEmpty(VarTelaPequena)) GTEST_SKIP() << "roda no processo filho de TelaPequena";
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1024, 768));
    Entra();
    AbreComoAPartida();
    EXPECT_TRUE(janela->isMaximized());
    EXPECT_EQ(janela->frameGeometry().width(), 1024);

    struct TTelaLarga {
        const char* nome;
        TTelaId tela;
        QString aba; // vazia: a tela sem abas
    } telas[] = {
        {"fechamento da venda", TTelaId::FechamentoVenda, {}},
        {"configurações, aba fiscal", TTelaId::Configuracoes, QStringLiteral("Fiscal")},
    };
    for (const TTelaLarga& t : telas) {
        SCOPED_TRACE(t.nome);
        janela->AbreTela(TTelaId::Nenhuma);
        Processa();
        janela->IDTela = 0;
        janela->AbreTela(t.tela);
        Processa();
        ASSERT_TRUE(janela->FrameAtual);
        ASSERT_EQ(janela->TelaAtual, t.tela);
        if (!t.aba.isEmpty()) {
            bool achou = false;
            for (QTabWidget* abas : janela->FrameAtual->findChildren<QTabWidget*>())
                for (int i = 0; i < abas->count(); ++i)
                    if (abas->tabText(i).remove(QLatin1Char('&')) == t.aba) {
                        abas->setCurrentIndex(i);
                        achou = true;
                    }
            ASSERT_TRUE(achou);
            Processa();
        }
        QScrollArea* rolagem = janela->ScrollViews;
        ASSERT_NE(rolagem, nullptr);
        EXPECT_FALSE(rolagem->horizontalScrollBar()->isVisible())
            << janela->FrameAtual->minimumSizeHint().width() << " > " << rolagem->viewport()->width();
    }
}

TEST_F(JanelaEm1024, DialogosMostramOTituloInteiroEOAcrescimoAbreCentrado)
{
    if (qEnvironmentVariableIsEmpty(VarTelaPequena)) GTEST_SKIP() << "roda no processo filho de TelaPequena";
    Entra();
    AbreComoAPartida();
    janela->AbreTela(TTelaId::Caixa);
    Processa();
    QWidget* dono = janela->FrameAtual ? static_cast<QWidget*>(janela->FrameAtual.data()) : janela.get();

    // Os diálogos de digitar um dado com os títulos que o programa usa.
    struct TDialogo {
        QString titulo;
        std::function<QDialog*()> cria;
    } dialogos_[] = {
        {QStringLiteral("Abrir Caixa"), [dono] { return new TAberturaCaixaView(dono); }},
        {QStringLiteral("Alterar quantidade"),
         [dono] {
             auto* d = new TInputValorView(dono);
             d->SetTitulo(QStringLiteral("Alterar quantidade"));
             return d;
         }},
        {QStringLiteral("Quantidade a remover"),
         [dono] {
             auto* d = new TInputValorView(dono);
             d->SetTitulo(QStringLiteral("Quantidade a remover"));
             return d;
         }},
        {QStringLiteral("CPF do consumidor"),
         [dono] {
             auto* d = new TInputDocView(dono);
             d->SetTitulo(QStringLiteral("CPF do consumidor"));
             return d;
         }},
        {QStringLiteral("Nome do consumidor (opcional)"),
         [dono] {
             auto* d = new TInputTextoView(dono);
             d->SetTitulo(QStringLiteral("Nome do consumidor (opcional)"));
             return d;
         }},
    };
    for (const TDialogo& c : dialogos_) {
        SCOPED_TRACE(c.titulo.toStdString());
        std::unique_ptr<QDialog> d(c.cria());
        d->show();
        Processa();
        EXPECT_EQ(d->windowTitle(), c.titulo);
        EXPECT_GE(d->width(), LarguraDoTitulo(c.titulo));
        // Os controles acompanham a largura: nenhum sai da janela.
        for (QWidget* filho : d->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!filho->isVisible()) continue;
            EXPECT_TRUE(d->rect().contains(filho->geometry())) << filho->objectName().toStdString();
        }
        d->close();
    }

    // O acréscimo: o grupo fala de acréscimo e a janela abre no centro da
    // janela principal, como a do desconto.
    for (const int tipo : {0, 1}) {
        SCOPED_TRACE(tipo);
        TAjustePrecoView ajuste(dono);
        ajuste.DefineTipo(tipo);
        ajuste.show();
        Processa();
        EXPECT_EQ(ajuste.RadioGroupDesconto->title(),
                  tipo == 0 ? QStringLiteral("Forma de desconto") : QStringLiteral("Forma de acréscimo"));
        const QPoint centro = janela->frameGeometry().center();
        const QPoint meio = ajuste.frameGeometry().center();
        EXPECT_LE(std::abs(meio.x() - centro.x()), 2) << meio.x() << " x " << centro.x();
        EXPECT_LE(std::abs(meio.y() - centro.y()), 2) << meio.y() << " x " << centro.y();
        ajuste.close();
    }
}

// Roda os testes acima num processo com uma tela de 1024x768.
TEST(TelaPequena, ProgramaNumaTelaDe1024x768)
{
    if (!qEnvironmentVariableIsEmpty(VarTelaPequena)) GTEST_SKIP();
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
    env.insert(QString::fromLatin1(VarTelaPequena), QStringLiteral("1"));
    env.remove(QStringLiteral("BALVEX_MATRIZ_SERVE"));
    FilhoSemBuscaDeVazamentos(env);
    filho.setProcessEnvironment(env);
    filho.setProcessChannelMode(QProcess::MergedChannels);
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=JanelaEm1024.*")});
    // Limite largo só para o teste não ficar parado se o filho travar.
    ASSERT_TRUE(filho.waitForFinished(240000));
    const QString saida = QString::fromUtf8(filho.readAll());
    EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("[  PASSED  ] 2 tests."))) << saida.toStdString();
}

}  // namespace tela_pequena_test
