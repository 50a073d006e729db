/*
 * Drives the progress object against a recording panel and checks what reaches it: clamped bar
 * values, shortened texts, and calls that arrive on the interface thread even when a worker makes
 * them. The panel is registered globally for each test and unregistered before it is destroyed. A
 * second fixture covers the guard that keeps one thread's dialogs away from the scripted presenter
 * while the interface thread goes on using it.
 */
#include "data/QuorApresentador.h"
#include "data/QuorCore.h"
#include "data/QuorSemDialogos.h"
#include "data/QuorProgresso.h"
#include "data/QuorTools.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QCoreApplication>
#include <QStringList>

#include <atomic>
#include <memory>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace quor_progresso_test {

namespace {

class TPainelGravado : public IPainelCarregando {
public:
    void MostraProgresso(int maximo_, int posicao_, const QString& titulo_, const QString& texto_) override
    {
        ++chamadas;
        maximo = maximo_;
        posicao = posicao_;
        titulo = titulo_;
        texto = texto_;
        // Keeps the thread that runs the call, so a test can tell delivery on the interface thread
        // from delivery on the worker.
        thread = QThread::currentThread();
    }
    int chamadas = 0;
    // Starts at -1, which no case expects, so a panel that was never called can't pass by
    // accident.
    int maximo = -1;
    int posicao = -1;
    QString titulo;
    QString texto;
    QThread* thread = nullptr;
};

class QuorProgresso : public ::testing::Test {
protected:
    void SetUp() override { DefinePainelCarregando(&painel); }
    // The global pointer must be cleared while `painel` still exists, because the member dies with
    // the fixture right after this.
    void TearDown() override { DefinePainelCarregando(nullptr); }
    TPainelGravado painel;
};

} // namespace

TEST_F(QuorProgresso, BarraLimitada)
{
    const struct {
        int total, posicao, maximo, mostrada;
    } casos[] = {
        {0, 5, 1, 1},     // total 0: barra de máximo 1
        {10, 15, 10, 10}, // além do total: cheia
        {10, -3, 10, 0},  // negativa: vazia
        {10, 4, 10, 4},
        {-5, 0, 1, 0},
    };
    TQuorProgressoUI p;
    for (const auto& c : casos) {
        p.Atualiza(c.total, c.posicao, QStringLiteral("T"), QStringLiteral("x"));
        EXPECT_EQ(painel.maximo, c.maximo) << c.total << "/" << c.posicao;
        EXPECT_EQ(painel.posicao, c.mostrada) << c.total << "/" << c.posicao;
        // Os campos guardam os números como vieram.
        EXPECT_EQ(p.Total(), c.total);
        EXPECT_EQ(p.Posicao(), c.posicao);
    }
}

TEST_F(QuorProgresso, TextosCortadosEmCemCaracteres)
{
    // 120 emojis take 240 QChars and the expected 100 take 200, so the limit counts whole
    // characters and must not split a surrogate pair.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // fora do plano básico: dois QChar
    const struct {
        QString entrada;
        QString esperado;
    } casos[] = {
        {QString(150, QLatin1Char('a')), QString(100, QLatin1Char('a'))},
        {QStringLiteral("  Copiando\t\r\n"), QStringLiteral("Copiando")},
        // Corta primeiro, depois tira os brancos: sobram 97 letras.
        {QStringLiteral("   ") + QString(150, QLatin1Char('b')), QString(97, QLatin1Char('b'))},
        {emoji.repeated(120), emoji.repeated(100)},
        {QString(99, QLatin1Char('c')) + QStringLiteral("ção"), QString(99, QLatin1Char('c')) + QStringLiteral("ç")},
    };
    TQuorProgressoUI p;
    for (const auto& c : casos) {
        p.Atualiza(1, 1, c.entrada, c.entrada);
        EXPECT_EQ(painel.titulo, c.esperado);
        EXPECT_EQ(painel.texto, c.esperado);
        EXPECT_EQ(p.Titulo(), c.esperado);
    }
}

TEST_F(QuorProgresso, SemPainelNaoMostraNada)
{
    // Undoes the registration made in SetUp; `painel` stays only to show that no call reaches it.
    DefinePainelCarregando(nullptr);
    TQuorProgressoUI p;
    EXPECT_EQ(p.Total(), 0);
    EXPECT_EQ(p.Titulo(), QString());
    p.Atualiza(3, 2, QStringLiteral("Backup"), QStringLiteral("Aguarde..."));
    EXPECT_EQ(painel.chamadas, 0);
    EXPECT_EQ(p.Titulo(), QStringLiteral("Backup"));
}

TEST_F(QuorProgresso, DeOutraThreadMostraNaThreadDaInterface)
{
    class TTrabalho : public QThread {
    public:
        void run() override
        {
            TQuorProgressoUI p(this);
            for (int i = 1; i <= 3; ++i) p.Atualiza(3, i, QStringLiteral("Realizando Backup Online..."), QStringLiteral("Aguarde..."));
        }
    } trabalho;
    trabalho.start();
    QElapsedTimer relogio;
    relogio.start();
    // The worker's calls can only run here while events are processed, so a plain wait() would
    // hold them up. The 10-second limit keeps a stuck worker from hanging the test.
    while (!trabalho.isFinished() && relogio.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(trabalho.wait(1000));
    EXPECT_EQ(painel.chamadas, 3);
    EXPECT_EQ(painel.posicao, 3);
    EXPECT_EQ(painel.titulo, QStringLiteral("Realizando Backup Online..."));
    EXPECT_EQ(painel.thread, QCoreApplication::instance()->thread());
}

namespace {

class SemDialogosNaThread : public TesteComDialogos {};

} // namespace

// Uma thread de trabalho com a guarda não chega ao apresentador da janela:
// aviso, erro e pergunta ficam sem janela (a pergunta, sem resposta), e a
// thread da interface segue com o seu apresentador, também durante a guarda.
TEST_F(SemDialogosNaThread, DialogosDaThreadGuardadaNaoChegamAJanela)
{
    dialogos.RespondeConfirma(true);
    // Starts as true so that the false expected later can only come from the worker's Confirma.
    std::atomic<bool> confirmou{true};
    std::atomic<bool> outroApresentador{false};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        const TSemDialogosNestaThread semDialogos;
        // The cast gives both sides the same interface pointer type, so the addresses compared are
        // those of the same base.
        outroApresentador = Apresentador().get() != static_cast<IApresentadorDialogos*>(&dialogos);
        Tools->Aviso(QStringLiteral("Envio"), QStringLiteral("aviso da thread"));
        Tools->Erro(QStringLiteral("Envio"), QStringLiteral("erro da thread"));
        confirmou = Tools->Confirma(QStringLiteral("Envio"), QStringLiteral("pergunta da thread"));
    }));
    thread->start();
    // This wait processes no events, so the guarded dialogs have to finish without help from the
    // interface thread.
    ASSERT_TRUE(thread->wait(30000));
    EXPECT_TRUE(outroApresentador.load());
    EXPECT_FALSE(confirmou.load());
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join('|').toStdString();
    // The scripted answer is still unused: the worker's question didn't consume it, and the next
    // Confirma does.
    EXPECT_EQ(dialogos.Pendentes(), 1);
    // Na thread da interface, o roteiro continua valendo.
    EXPECT_TRUE(Tools->Confirma(QStringLiteral("Caixa"), QStringLiteral("pergunta da janela")));
    EXPECT_EQ(dialogos.Pendentes(), 0);
    {
        // A guarda sai com o escopo.
        const TSemDialogosNestaThread semDialogos;
    }
    Tools->Aviso(QStringLiteral("Caixa"), QStringLiteral("aviso da janela"));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("aviso da janela")});
}

}  // namespace quor_progresso_test
