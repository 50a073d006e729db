// Trabalho fora da thread da janela: a pergunta ou o aviso que ele faz abre
// na thread da janela (onde as janelas podem existir), com a resposta e os
// valores de saída de volta no trabalho; a exceção do apresentador sobe no
// trabalho. Quem espera pela rede e tem os diálogos retidos roda na hora.
#include "data/QuorApresentador.h"
#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "data/QuorSemDialogos.h"
#include "widgets/QuorForaDaTela.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/ProcessoFilho.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace fora_da_tela_test {

namespace {

// Responde sim a toda pergunta, "digitado" a todo texto, e anota a thread de
// cada diálogo. Um aviso com o texto "falha" lança.
class TApresentadorAnotaThread final : public TApresentadorSemResposta {
public:
    QList<QThread*> Threads;
    void Mensagem(TTipoDialogo, const QString&, const QString&, const QString& texto) override
    {
        Threads << QThread::currentThread();
        if (texto == QLatin1String("falha")) throw std::runtime_error("apresentador falhou");
    }
    bool Confirma(const QString&, const QString&, const QString&) override
    {
        Threads << QThread::currentThread();
        return true;
    }
    int ConfirmaOpcoes(const QString&, const QString&, const QString&, const QString&, const QString&, int) override
    {
        Threads << QThread::currentThread();
        return 7;
    }
    bool InputTexto(const QString&, QString& texto, bool, bool, bool) override
    {
        Threads << QThread::currentThread();
        texto = QStringLiteral("digitado");
        return true;
    }
};

class ForaDaTela : public ::testing::Test {
protected:
    std::shared_ptr<TApresentadorAnotaThread> apresentador = std::make_shared<TApresentadorAnotaThread>();
    std::shared_ptr<IApresentadorDialogos> anterior;
    QThread* janela = QCoreApplication::instance()->thread();

    void SetUp() override { anterior = DefineApresentador(apresentador); }
    void TearDown() override
    {
        DefineApresentador(anterior);
        DefineEsperaForaDaJanela(nullptr);
    }
};

} // namespace

TEST_F(ForaDaTela, DialogosDoTrabalhoAbremNaThreadDaJanelaComAResposta)
{
    QThread* doTrabalho = nullptr;
    bool sim = false;
    int opcao = 0;
    QString texto;
    QWidget dono;
    EsperaForaDaTela(&dono, QStringLiteral("Trabalhando..."), [&] {
        doTrabalho = QThread::currentThread();
        sim = Apresentador()->Confirma(QStringLiteral("Confirmação:"), QStringLiteral("T"), QStringLiteral("Segue?"));
        opcao = Apresentador()->ConfirmaOpcoes(QString(), QString(), QString(), QStringLiteral("a"), QStringLiteral("b"), 6);
        Apresentador()->InputTexto(QStringLiteral("Nome"), texto, false, false, false);
        Apresentador()->Mensagem(TTipoDialogo::Aviso, QString(), QStringLiteral("T"), QStringLiteral("pronto"));
    });
    ASSERT_NE(doTrabalho, nullptr);
    EXPECT_NE(doTrabalho, janela);
    EXPECT_TRUE(sim);
    EXPECT_EQ(opcao, 7);
    EXPECT_EQ(texto, QStringLiteral("digitado"));
    ASSERT_EQ(apresentador->Threads.size(), 4);
    for (QThread* t : apresentador->Threads) EXPECT_EQ(t, janela) << "um diálogo abriu fora da thread da janela";

    // A falha do apresentador chega ao trabalho, e dele a quem esperou.
    EXPECT_THROW(EsperaForaDaTela(&dono, QStringLiteral("Trabalhando..."),
                                  [] {
                                      Apresentador()->Mensagem(TTipoDialogo::Aviso, QString(), QString(),
                                                               QStringLiteral("falha"));
                                  }),
                 std::runtime_error);
}

// A espera pela rede dos controladores: com quem espera registrado, na
// thread da janela, o trabalho roda fora dela; sem registro, ou com os
// diálogos retidos (uma transação aberta guarda as mensagens), roda na hora,
// como quem chamou espera.
TEST_F(ForaDaTela, EsperaPelaRedeSoSaiDaJanelaQuandoHaQuemEspere)
{
    const auto ondeRoda = [] {
        QThread* onde = nullptr;
        EsperaForaDaJanela(QStringLiteral("Consultando..."), [&] { onde = QThread::currentThread(); });
        return onde;
    };
    EXPECT_EQ(ondeRoda(), janela);
    QString textoVisto;
    DefineEsperaForaDaJanela([&](const QString& texto, const std::function<void()>& trabalho) {
        textoVisto = texto;
        QWidget dono;
        EsperaForaDaTela(&dono, texto, trabalho);
    });
    EXPECT_NE(ondeRoda(), janela);
    EXPECT_EQ(textoVisto, QStringLiteral("Consultando..."));
    {
        TMensagensGuardadas guardadas;
        EXPECT_EQ(ondeRoda(), janela);
    }
    {
        TSemDialogosNestaThread semDialogos;
        EXPECT_EQ(ondeRoda(), janela);
    }
}

// A janela que tem seu painel "Carregando" à vista não mostra duas esperas: o
// painel sai enquanto a caixa diz o que se espera e volta depois, também
// quando o trabalho falha.
TEST_F(ForaDaTela, CaixaDeEsperaTomaOLugarDoPainelDaJanela)
{
    QWidget janelaPrincipal;
    auto* painel = new QWidget(&janelaPrincipal);
    janelaPrincipal.show();
    painel->show();
    RegistraEsperaForaDaJanela(&janelaPrincipal, painel);
    for (const bool falha : {false, true}) {
        SCOPED_TRACE(falha ? "trabalho que falha" : "trabalho que termina");
        bool painelNaEspera = true;
        bool caixaNaEspera = false;
        const auto trabalho = [&] {
            QMetaObject::invokeMethod(
                &janelaPrincipal,
                [&] {
                    painelNaEspera = painel->isVisible();
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->objectName() == QLatin1String("CaixaEspera") && w->isVisible()) caixaNaEspera = true;
                },
                Qt::BlockingQueuedConnection);
            if (falha) throw std::runtime_error("sem rede");
        };
        if (falha) EXPECT_THROW(EsperaForaDaJanela(QStringLiteral("Transmitindo..."), trabalho), std::runtime_error);
        else EsperaForaDaJanela(QStringLiteral("Transmitindo..."), trabalho);
        EXPECT_TRUE(caixaNaEspera);
        EXPECT_FALSE(painelNaEspera) << "duas esperas à vista ao mesmo tempo";
        EXPECT_TRUE(painel->isVisible()) << "o painel da janela não voltou";
    }
}

// O programa que sai com um trabalho solto ainda rodando (a procura de versão
// nova de uma janela fechada logo) espera por ele antes de soltar os objetos
// globais que ele usa: o trabalho termina, e o processo sai sem falha. Sem a
// espera, o processo saía com o trabalho no meio (e, com o trabalho lendo o
// que a saída já soltou, abortava no fim).
const char* const VarArquivoSolto = "BALVEX_TESTE_TRABALHO_SOLTO";

TEST(ForaDaTelaFilho, DeixaTrabalhoRodandoNaSaida)
{
    const QString arquivo = QString::fromLocal8Bit(qgetenv(VarArquivoSolto));
    if (arquivo.isEmpty()) GTEST_SKIP() << "só rodado pelo teste do fim do programa";
    RodaForaDaTela(
        QCoreApplication::instance(),
        [arquivo] {
            QThread::msleep(400);
            QFile f(arquivo);
            if (f.open(QIODevice::WriteOnly)) f.write("terminou");
        },
        {});
}

TEST_F(ForaDaTela, TrabalhoSoltoTerminaAntesDoFimDoPrograma)
{
    TPastaTemporaria pasta;
    const QString arquivo = pasta.Arquivo(QStringLiteral("trabalho.txt"));
    QProcess filho;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(VarArquivoSolto), arquivo);
    FilhoSemBuscaDeVazamentos(env);
    filho.setProcessEnvironment(env);
    filho.setProcessChannelMode(QProcess::MergedChannels);
    MorreComOTeste(filho);
    filho.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ForaDaTelaFilho.DeixaTrabalhoRodandoNaSaida")});
    ASSERT_TRUE(filho.waitForFinished(60000));
    EXPECT_EQ(filho.exitStatus(), QProcess::NormalExit) << filho.readAll().toStdString();
    EXPECT_EQ(filho.exitCode(), 0);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "o processo saiu com o trabalho no meio";
    EXPECT_EQ(f.readAll(), QByteArray("terminou"));
}

// A espera tem prazo: o trabalho preso além dele não prende o fim do programa.
TEST_F(ForaDaTela, EsperaDosTrabalhosSoltosTemPrazo)
{
    std::atomic<bool> solta{false};
    RodaForaDaTela(QCoreApplication::instance(), [&solta] {
        while (!solta) QThread::msleep(5);
    }, {});
    EXPECT_FALSE(EsperaTrabalhosForaDaTela(100));
    solta = true;
    EXPECT_TRUE(EsperaTrabalhosForaDaTela(10000));
}

} // namespace fora_da_tela_test
