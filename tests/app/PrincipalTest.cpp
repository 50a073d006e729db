// Janela principal: textos dos pendentes, tela de carregamento, título e
// suporte, vencimento do certificado, virada do dia e fechamento.
#include "data/QuorCore.h"
#include "data/QuorEstacao.h"
#include "data/QuorPermissoes.h"
#include "data/QuorProgresso.h"
#include "app/libReiniciador.h"
#include "app/view.principal.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/controller.nf_contingencia.h"
#include "platform/PastaPrograma.h"
#include "platform/Processos.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/ServidorFalso.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace principal_test {

namespace {

// Polls the condition while running this thread's event loop, so timers, queued calls and window
// events can make it true. The condition is tested before the clock, so one that already holds
// returns true even with a limit of 0. A timeout returns false and leaves the decision to the
// caller, which is why callers wrap it in ASSERT_TRUE.
bool Espera(const std::function<bool()>& condicao, int limiteMs)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > limiteMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Builds a real main window for each test but replaces its two exits to the outside world: ending
// the application sets terminou, and launching a new process appends to iniciados. A restart can
// then be followed to its end without closing the test runner or starting a second program.
class Principal : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->AoTerminarAplicacao = [this] { terminou = true; };
        // Records the program path followed by its arguments, joined by spaces, as one string per
        // launch. The lambda captures the fixture and reads iniciaOk when it is called, so a test
        // can set it to false after SetUp and still simulate a failed launch.
        janela->Reiniciador->IniciaPrograma = [this](const QString& p, const QStringList& a, const QString&) {
            iniciados << (p + QLatin1Char(' ') + a.join(QLatin1Char(' ')));
            return iniciaOk;
        };
    }
    // Refaz a janela (e a configuração) depois de mudar o Config.ini.
    void Recria()
    {
        // The window goes first because it works with Config. Dropping Config makes the new window
        // load its settings from the rewritten file instead of keeping the values already in
        // memory. The termination hook belonged to the destroyed window, so it has to be installed
        // again.
        janela.reset();
        Config.reset();
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->AoTerminarAplicacao = [this] { terminou = true; };
    }
    void TearDown() override
    {
        // The window is destroyed while Config and Dox still exist, and the base fixture is torn
        // down last. SuporteLiberadoAte is global, so it returns to a null date here; otherwise a
        // support period opened by one test would still be running in the next.
        janela.reset();
        SuporteLiberadoAte = QDateTime();
        Config.reset();
        Dox.reset();
        TesteComDialogos::TearDown();
    }

    std::unique_ptr<TPrincipalView> janela;
    bool terminou = false;
    // Result that the replaced launcher hands back; false stands for a new process that could not
    // be started.
    bool iniciaOk = true;
    QStringList iniciados;
};

} // namespace

// The singular form belongs to the count 1 alone. Zero takes the plural, as in "Existem 0 notas
// fiscais", so a condition such as "less than 2" in the text builders would break the second case.
TEST(PrincipalTextos, PendentesNoSingularENoPlural)
{
    struct Caso {
        QString obtido, esperado;
    };
    const Caso casos[] = {
        {TPrincipalView::TextoPendentesNF(1, 55), "Existe 1 nota fiscal modelo 55 pendente"},
        {TPrincipalView::TextoPendentesNF(0, 65), "Existem 0 notas fiscais modelo 65 pendentes"},
        {TPrincipalView::TextoPendentesNF(2, 65), "Existem 2 notas fiscais modelo 65 pendentes"},
        {TPrincipalView::TextoPendentesCT(1, 57), "Existe 1 conhecimento de transporte modelo 57 pendente"},
        {TPrincipalView::TextoPendentesCT(3, 67), "Existem 3 conhecimentos de transporte modelo 67 pendentes"},
        {TPrincipalView::TextoMDFNaoEncerrados(1), "Existe 1 MDF-e autorizado há mais de 7 dias sem encerramento"},
        {TPrincipalView::TextoMDFNaoEncerrados(4), "Existem 4 MDF-e autorizados há mais de 7 dias sem encerramento"},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.obtido, c.esperado);
}

TEST(PrincipalTextos, AvisosSoComRetornoDeCarro)
{
    // The first four arguments are the counts for models 55, 65, 57 and 67, in that order. With 1,
    // 0, 0 and 2, the list has one line for model 55 and one for model 67; a model with a count of
    // zero gets no line.
    const QString nf = TPrincipalView::MensagemNFPendentes(1, 0, 0, 2);
    EXPECT_EQ(nf,
              QStringLiteral("Este sistema tem documentos fiscais PENDENTES:\r\r"
                             "   - Existe 1 nota fiscal modelo 55 pendente\r"
                             "   - Existem 2 conhecimentos de transporte modelo 67 pendentes\r"
                             "\r"
                             "Pendente é o documento em rascunho, preso em transmissão ou rejeitado: ele já reservou "
                             "um número da numeração fiscal e precisa de desfecho.\r"
                             "\r"
                             "O que fazer: abra a tela do documento. O rascunho e o REJEITADO se corrigem (Editar; o "
                             "motivo da rejeição está na lista) e vão de novo com Transmitir. No preso em transmissão, "
                             "o Transmitir pergunta antes à SEFAZ: adota a autorização que ela tiver, e só manda de "
                             "novo se ela não tiver recebido o documento. A nota fiscal que não vai ser usada tem o "
                             "número inutilizado (Inutilizar); o CT-e e o MDF-e não têm inutilização: o número deles "
                             "se fecha com o documento transmitido, e o rascunho que não vai ser usado se exclui.\r"
                             "O sistema continua funcionando normalmente — ignorar este aviso é responsabilidade de quem usa."));
    EXPECT_FALSE(nf.contains(QStringLiteral("SUPORTE")));
    // O CT-e rejeitado não se cancela nem se inutiliza: o aviso não manda fazer o que a tela recusa.
    EXPECT_FALSE(nf.contains(QStringLiteral("Cancele"))) << nf.toStdString();
    // O preso em transmissão vai ao Transmitir (que consulta antes), não ao Consultar.
    EXPECT_FALSE(nf.contains(QStringLiteral("Consultar")));

    // NFC-e em contingência: o aviso diz que o envio é do sistema e o que o
    // usuário faz; o parágrafo dos pendentes só vem quando há outros.
    const QString so = TPrincipalView::MensagemNFPendentes(0, 2, 0, 0, 2);
    // The fifth argument says how many of the pending NFC-e are in contingency. Here it is 2 out
    // of 2, so no other document is left and the explanation of drafts and rejections is omitted.
    // The two notes still appear in the list at the top.
    EXPECT_EQ(so, QStringLiteral("Este sistema tem documentos fiscais PENDENTES:\r\r"
                                 "   - Existem 2 notas fiscais modelo 65 pendentes\r"
                                 "\r"
                                 "2 NFC-e foram emitidas em CONTINGÊNCIA (a SEFAZ não respondeu na hora da venda). O "
                                 "sistema as envia SOZINHO à SEFAZ, em segundo plano, assim que ela responder: "
                                 "mantenha-o aberto e com internet. Se uma for rejeitada, ela aparece na tela de NFC-e "
                                 "com o motivo, para você corrigir e transmitir de novo.\r"
                                 "O sistema continua funcionando normalmente — ignorar este aviso é responsabilidade de quem usa."));
    // Three NFC-e are pending and one of them is in contingency, so two are left over for the user
    // to deal with. Both explanations must then appear, and the contingency sentence switches to
    // the singular because its own count is 1, not 3.
    const QString mista = TPrincipalView::MensagemNFPendentes(0, 3, 0, 0, 1);
    EXPECT_TRUE(mista.contains(QStringLiteral("1 NFC-e foi emitida em CONTINGÊNCIA")));
    EXPECT_TRUE(mista.contains(QStringLiteral("Pendente é o documento em rascunho")));
    EXPECT_TRUE(mista.contains(QStringLiteral("O que fazer: abra a tela do documento")));
    const QString mdf = TPrincipalView::MensagemMDFNaoEncerrados(2);
    EXPECT_TRUE(mdf.startsWith(QStringLiteral("Existem 2 MDF-e autorizados há mais de 7 dias sem encerramento.\r\r"
                                              "O MDF-e autorizado fica EM ABERTO")));
    EXPECT_TRUE(mdf.endsWith(QStringLiteral("acerta a situação.\r\rO sistema continua funcionando normalmente — ignorar "
                                            "este aviso é responsabilidade de quem usa.")));
    // Line breaks in these messages are bare carriage returns. Adding a line feed to either text
    // would break the comparison with the exact strings above as well as these two checks.
    EXPECT_FALSE(nf.contains(QLatin1Char('\n')));
    EXPECT_FALSE(mdf.contains(QLatin1Char('\n')));
}

// Fixes the state right after construction, before loading has finished and with nobody logged in:
// the window is disabled under the loading panel, the loading timer runs and the day-change timer
// does not. The other tests in this fixture start from this state, which is why those that close
// the window call Carregando(false, ...) first.
TEST_F(Principal, CriacaoDeslogadaComPainelDeCarregamento)
{
    EXPECT_EQ(PrincipalView, janela.get());
    EXPECT_TRUE(Tools && Config && Dox);
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Velmarde Balvex 2027"));
    EXPECT_EQ(janela->TituloBase, QStringLiteral("Velmarde Balvex 2027"));
    EXPECT_FALSE(janela->isEnabled());
    EXPECT_FALSE(janela->PanelCarregando->isHidden());
    EXPECT_TRUE(janela->TimerCarregando->isActive());
    EXPECT_FALSE(janela->TimerVirada->isActive());
    EXPECT_EQ(janela->TelaVoltar, TTelaId::Inicio);
    EXPECT_FALSE(janela->Logado);
    ASSERT_EQ(janela->PainelStatus.size(), 5);
    EXPECT_EQ(janela->PainelStatus[0]->text(), QStringLiteral("Estado: Deslogado"));
    EXPECT_EQ(janela->PainelStatus[1]->text(), QStringLiteral("Usuário:"));
    EXPECT_EQ(janela->PainelStatus[2]->text(), QStringLiteral("Caixa: 01"));
    EXPECT_EQ(janela->PainelStatus[3]->text(), QStringLiteral("Vendedor:"));
    // While logged out, the login entry is the enabled one; logout, products and users stay
    // disabled. Being enabled depends on the login, whereas the fiscal menus checked below are
    // hidden altogether.
    EXPECT_TRUE(janela->MenuLogin->isEnabled());
    EXPECT_FALSE(janela->MenuLogout->isEnabled());
    EXPECT_FALSE(janela->MenuProdutos->isEnabled());
    EXPECT_FALSE(janela->MenuUsuarios->isEnabled());
    // Antes da carga das configurações da empresa os menus fiscais ficam escondidos.
    EXPECT_FALSE(janela->MenuNFe->isVisible());
    EXPECT_FALSE(janela->MenuGerarChave->isVisible());
    EXPECT_FALSE(janela->LabelNFPendentes->isVisible());
    EXPECT_TRUE(janela->MenuLoginSuporte->isVisible());
    EXPECT_FALSE(janela->MenuLogoutSuporte->isVisible());
    EXPECT_TRUE(QFileInfo::exists(pasta.Arquivo("Config.ini")));
}

TEST_F(Principal, PainelMostraProgressoDeOutraThreadEAnima)
{
    // The progress object is created inside the worker, so the update starts on a thread that must
    // not touch widgets directly. The labels checked afterwards belong to the main thread, and the
    // title must arrive there without the spaces that surround it here.
    std::unique_ptr<QThread> trabalho(QThread::create([] {
        TQuorProgressoUI p(QThread::currentThread());
        p.Atualiza(0, 5, QStringLiteral("  Baixando...  "), QStringLiteral("NCMs.txt"));
    }));
    trabalho->start();
    // Waiting through Espera keeps the main thread's events running while the worker finishes. A
    // plain QThread::wait would block this thread, and with it the handling of anything the worker
    // sends to the window.
    ASSERT_TRUE(Espera([&] { return trabalho->isFinished(); }, 5000));
    EXPECT_EQ(janela->LabelTituloCarregando->text(), QStringLiteral("Baixando..."));
    EXPECT_EQ(janela->LabelDescr->text(), QStringLiteral("NCMs.txt"));
    EXPECT_EQ(janela->barra->maximum(), 1);
    EXPECT_EQ(janela->barra->value(), 1);

    // Showing the panel again has to clear what the previous operation left behind: the "NCMs.txt"
    // description becomes empty and the bar goes from 1 back to 0.
    janela->Carregando(true, true);
    EXPECT_TRUE(janela->LabelDescr->text().isEmpty());
    EXPECT_EQ(janela->barra->value(), 0);
    EXPECT_TRUE(janela->TimerCarregando->isActive());
    // Os quadros vêm só dos toques abaixo: o relógio de verdade, numa máquina
    // ocupada, podia dar um toque a mais quando a fila de eventos andasse.
    janela->TimerCarregando->stop();
    QList<int> quadros;
    // Each call advances the animation by one frame. The first gives 26, the eleventh gives 36,
    // and the twelfth wraps back to 26, so thirteen calls are enough to see a full cycle of 11
    // frames and the start of the next one. Changing the number of calls changes the expected
    // list.
    for (int i = 0; i < 13; ++i) {
        janela->TimerCarregandoTimer();
        quadros << janela->ImageCarregando->property("ImageIndex").toInt();
    }
    EXPECT_EQ(quadros, (QList<int>{26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 26, 27}));
    EXPECT_EQ(janela->barra->maximum(), 35);
    EXPECT_EQ(janela->barra->value(), 27);

    // Ending the loading has to undo everything together: animation flag off, panel hidden, timer
    // stopped and window enabled. If the last step were missed, the user would be left with a
    // window that is visible but accepts no input.
    janela->Carregando(false, true);
    EXPECT_FALSE(janela->AnimaBarra);
    EXPECT_TRUE(janela->PanelCarregando->isHidden());
    EXPECT_FALSE(janela->TimerCarregando->isActive());
    EXPECT_TRUE(janela->isEnabled());
}

TEST_F(Principal, TituloEContagemDoSuporte)
{
    // With no support period running, SetTitulo changes both the stored base and the visible
    // title, and MontaTitulo returns the base with nothing added.
    janela->SetTitulo(QStringLiteral("Velmarde Balvex 2027 - Versão: 1.0.0.0 - Firebird: 3.0.11"));
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Velmarde Balvex 2027 - Versão: 1.0.0.0 - Firebird: 3.0.11"));
    EXPECT_EQ(janela->MontaTitulo(), janela->TituloBase);

    // The remaining time is shown rounded up to whole seconds: 64.5 s counts as 65 s, which reads
    // 1:05. The extra half second gives the test slack, since the text stays at 1:05 until 500 ms
    // have passed between this line and the title check.
    SuporteLiberadoAte = QDateTime::currentDateTime().addMSecs(64500);
    janela->IniciaTimerSuporte();
    EXPECT_TRUE(janela->TimerSuporte->isActive());
    EXPECT_EQ(janela->windowTitle(), janela->TituloBase + QStringLiteral("   [ SUPORTE LIBERADO — 1:05 ]"));
    EXPECT_TRUE(janela->MenuLogoutSuporte->isVisible());
    EXPECT_FALSE(janela->MenuLoginSuporte->isVisible());
    // Enquanto a contagem corre, ela é dona do título.
    janela->SetTitulo(QStringLiteral("Outro"));
    // The new title given during the countdown does not remove the countdown suffix, so the ending
    // is what gets compared. "Outro" is kept as the base all the same, and it shows up alone once
    // the period ends below.
    EXPECT_TRUE(janela->windowTitle().endsWith(QStringLiteral(":05 ]")));

    // A null date means that no support is released. The tick is called directly instead of
    // waiting for the timer, and that single call must stop the timer, restore the plain title and
    // swap the two support menu entries back.
    SuporteLiberadoAte = QDateTime();
    janela->TimerSuporteTimer();
    EXPECT_FALSE(janela->TimerSuporte->isActive());
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Outro"));
    EXPECT_FALSE(janela->MenuLogoutSuporte->isVisible());
    EXPECT_TRUE(janela->MenuLoginSuporte->isVisible());
}

TEST_F(Principal, LinhaDoVencimentoDoCertificado)
{
    const QDate hoje = QDate::currentDate();
    // Freezes the window's clock at 10:00 on the day taken once above, so a run that crosses
    // midnight cannot shift the counts. The hour matters too: the expiry dates below are at 00:00,
    // so the certificate of the 0 case is already ten hours past its time and must still read
    // "vence HOJE". Days are counted by date, not by elapsed hours.
    janela->Agora = [hoje] { return QDateTime(hoje, QTime(10, 0)); };
    struct Caso {
        int dias;
        QString texto;
        bool vermelho;
    };
    // The cases sit on the edges of the rule: -1 is expired, 0 is today, 1 takes the singular
    // "Falta 1 dia", 30 is the last red count and 31 the first that is not red.
    const Caso casos[] = {
        {-1, QStringLiteral("Seu certificado digital VENCEU em %1 — você não consegue emitir notas.")
                 .arg(hoje.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"))),
         true},
        {0, QStringLiteral("Seu certificado digital vence HOJE."), true},
        {1, QStringLiteral("Falta 1 dia para vencer seu certificado digital."), true},
        {30, QStringLiteral("Faltam 30 dias para vencer seu certificado digital."), true},
        {31, QStringLiteral("Faltam 31 dias para vencer seu certificado digital."), false},
    };
    for (const Caso& c : casos) {
        Config->SetNFCertificadoVencimento(QDateTime(hoje.addDays(c.dias), QTime(0, 0)));
        janela->AvisaCertificado();
        EXPECT_FALSE(janela->LabelCertificado->isHidden()) << c.dias;
        EXPECT_EQ(janela->LabelCertificado->text(), c.texto);
        const QColor cor = janela->LabelCertificado->palette().color(QPalette::WindowText);
        // Compares two booleans, so the 31-day case only requires a colour other than pure red and
        // does not depend on the theme's normal text colour.
        EXPECT_EQ(cor == QColor(0xFF, 0, 0), c.vermelho) << c.dias;
    }
    // Sem data guardada a linha fica escondida.
    Config->SetNFCertificadoVencimento(TConfig::DiasParaData(0));
    // Day number 0 is how the settings represent the absence of a date. The label was visible
    // after the last case of the loop, so this call has to hide it actively, not merely leave it
    // alone.
    janela->AvisaCertificado();
    EXPECT_TRUE(janela->LabelCertificado->isHidden());
    // Sem senha do certificado nada é lido nem guardado.
    janela->AtualizaVencimentoCertificado();
    // The stored value is still 0, so an attempt to refresh the expiry without a password must not
    // write any date over it.
    EXPECT_EQ(TConfig::DataParaDias(Config->GetNFCertificadoVencimento()), 0);
}

TEST_F(Principal, ViradaDoDiaReiniciaSemJanelaModal)
{
    // The session start is the reference for the day change, so the simulated clock is derived
    // from it instead of from the current time. The timer is started by hand because it is stopped
    // while the window is loading, and the checks below need to see whether a tick leaves it
    // running or stops it.
    const QDateTime inicio = janela->InicioSessao;
    janela->TimerVirada->start();

    // Mesmo dia: nada.
    janela->Agora = [inicio] { return inicio.addSecs(60); };
    janela->TimerViradaTimer();
    EXPECT_TRUE(iniciados.isEmpty());
    EXPECT_TRUE(janela->TimerVirada->isActive());

    // Outro dia com uma janela modal aberta: espera a próxima volta.
    janela->Agora = [inicio] { return inicio.addDays(1); };
    {
        // The dialog lives in its own block so that leaving the block destroys it and ends the
        // modal state. The tick made inside must postpone the restart without stopping the timer,
        // because a later tick is what carries it out.
        QDialog modal;
        modal.setModal(true);
        modal.show();
        // Qt reports the active modal widget only after the dialog has actually been shown, so the
        // test waits for that. Ticking too early would find no modal window and restart at once.
        ASSERT_TRUE(Espera([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
        janela->TimerViradaTimer();
        EXPECT_TRUE(iniciados.isEmpty());
        EXPECT_TRUE(janela->TimerVirada->isActive());
    }
    ASSERT_TRUE(Espera([] { return QApplication::activeModalWidget() == nullptr; }, 2000));

    // The clock still says the next day, so the only thing that changed since the postponed tick
    // is that no modal window is open. This tick must launch exactly one new process.
    janela->TimerViradaTimer();
    ASSERT_EQ(iniciados.size(), 1);
    // The new process receives the ID of the one that is leaving as a command-line argument.
    EXPECT_TRUE(iniciados.first().contains(QStringLiteral("--velmarde-reinicio=") + QString::number(IdProcessoAtual())));
    EXPECT_FALSE(janela->TimerVirada->isActive());
    // The restart happens without anybody at the screen, so the exit has to count as already
    // confirmed. That is why the dialog list must be empty at the end: a question here would hold
    // the restart until someone answered it.
    EXPECT_TRUE(janela->SaidaConfirmada);
    EXPECT_TRUE(janela->FecharAoCarregar);
    EXPECT_TRUE(terminou);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(Principal, ReinicioQueFalhaAvisaESegue)
{
    // The launcher installed in SetUp now reports failure. The current program must then stay
    // alive, since ending it would leave the user with no system open, and the user is told to
    // reopen it by hand.
    iniciaOk = false;
    janela->ReiniciaSistema();
    EXPECT_FALSE(terminou);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Não foi possível reabrir o sistema. Feche e abra de novo manualmente.")});
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TPrincipalView - ReiniciaSistema: Linha: ")));
    // A marca do reinício fica: o fechamento seguinte não pergunta nada.
    EXPECT_TRUE(janela->SaidaConfirmada);
    // No answer is scripted for this close, so it must go through on the confirmation flag alone.
    janela->show();
    EXPECT_TRUE(janela->close());
}

TEST_F(Principal, FecharSemLoginNaoFazBackup)
{
    // Takes the window out of the loading state that construction leaves it in, so that the close
    // request follows the normal path with its question.
    janela->Carregando(false, false);
    janela->show();
    // The answer has to be queued before close(), because the question is asked and answered
    // inside that call. A refusal makes close() return false and keeps the window visible.
    dialogos.RespondeConfirma(false);
    EXPECT_FALSE(janela->close());
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Saindo..."));
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Deseja realmente sair do Sistema?"));

    dialogos.RespondeConfirma(true);
    EXPECT_TRUE(janela->close());
    EXPECT_FALSE(janela->isVisible());
    // The two dialogs are the two questions, one refused and one accepted. A third would mean that
    // a backup ran although nobody had logged in.
    EXPECT_EQ(dialogos.Dialogos().size(), 2) << "nenhum resultado de backup";
}

TEST_F(Principal, FecharEmRedeComLoginFechaNaHora)
{
    // The setting is written before the window is rebuilt, since the one created in SetUp has
    // already loaded its configuration.
    GravaConfigIni({{QStringLiteral("Tipo Conexao"), QStringLiteral("3")}});
    Recria();
    janela->Carregando(false, false);
    // Sets the flag directly instead of going through a login. By itself it would lead to a backup
    // on closing, as the next test shows, so what avoids the backup here is the connection type.
    janela->HouveLogin = true;
    janela->show();
    dialogos.RespondeConfirma(true);
    EXPECT_TRUE(janela->close());
    // The single dialog is the exit question; a second one would be the result of a backup.
    EXPECT_EQ(dialogos.Dialogos().size(), 1);
}

TEST_F(Principal, FecharDepoisDeLoginFazOBackupEFechaComQualquerResultado)
{
    // Pasta de backup que não pode ser criada: o backup falha logo.
    GravaConfigIni({{QStringLiteral("Api Endereco"), QStringLiteral("https://127.0.0.1:1")},
                    {QStringLiteral("Local Backup"), QStringLiteral("/proc/balvex-sem-pasta/bkp")}});
    Recria();
    janela->Carregando(false, false);
    janela->HouveLogin = true;
    janela->show();
    dialogos.RespondeConfirma(true);
    // The user has confirmed, yet close() returns false: the request is held while the backup
    // runs, and the window closes later on its own. Until then, the loading panel covers it and it
    // accepts no input.
    EXPECT_FALSE(janela->close()) << "a janela espera o backup";
    EXPECT_FALSE(janela->PanelCarregando->isHidden());
    EXPECT_FALSE(janela->isEnabled());
    // Outro pedido de fechamento durante o backup não pergunta de novo.
    EXPECT_FALSE(janela->close());
    // The backup's end reaches the window through the event loop, so the wait has to keep
    // processing events. The limit is generous because it only matters on failure; the wait ends
    // as soon as the window disappears.
    ASSERT_TRUE(Espera([&] { return !janela->isVisible(); }, 120000)) << "a janela não fechou depois do backup";
    EXPECT_TRUE(janela->SaidaConfirmada);
    const QList<TDialogoRegistrado> d = dialogos.Dialogos();
    // Entry 0 is the exit question and entry 1 the backup result. The second close() made during
    // the backup must have added nothing, otherwise there would be three.
    ASSERT_EQ(d.size(), 2) << dialogos.Ultimo().Descricao().toStdString();
    EXPECT_TRUE(d[1].Tipo == TTipoDialogo::Sucesso || d[1].Tipo == TTipoDialogo::Erro);
    // Success and failure are both accepted, because the rule under test is that the window closes
    // either way. The text is checked only for a failure, where the message must open with the
    // fixed sentence.
    if (d[1].Tipo == TTipoDialogo::Erro) {
        EXPECT_TRUE(d[1].Texto.startsWith(QStringLiteral("O backup falhou!") + QuebraMensagem)) << d[1].Texto.toStdString();
    }
}

// --- documentos pendentes, com banco ---------------------------------------------------

namespace {

// Variant of the fixture for tests that need real tables. It leaves the window's termination and
// launch hooks as they are, so tests that restart the program belong to the other fixture.
class PrincipalPendentes : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        // The database comes before the window, which may query it from its constructor onwards.
        banco = std::make_unique<TBancoTeste>(true);
        janela = std::make_unique<TPrincipalView>(nullptr, false);
    }
    void TearDown() override
    {
        // Reverse of the creation order: the window, Config and Dox are gone before the database
        // they may still use is closed.
        janela.reset();
        Config.reset();
        Dox.reset();
        banco.reset();
        TesteComDialogos::TearDown();
    }
    std::unique_ptr<TBancoTeste> banco;
    std::unique_ptr<TPrincipalView> janela;
};

} // namespace

TEST_F(PrincipalPendentes, ContagemRotulosEAvisosPorModeloAtivo)
{
    // Nenhum modelo ativo: nada contado, nenhum aviso.
    banco->Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO) VALUES (55, '1', 1, 0)"));
    // A pending draft already exists in the table at this point, so the silence comes from the
    // models being switched off, not from a lack of documents.
    janela->AvisaNFPendentes();
    janela->AvisaMDFNaoEncerrados();
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_TRUE(janela->LabelNFPendentes->isHidden());

    // Models 55, 57 and 58 are switched on and 65 stays off. The rows that follow mix situations
    // that count with others that do not, so a wrong filter changes a total.
    Config->SetNFAtiva55(true);
    Config->SetNFAtiva57(true);
    Config->SetNFAtiva58(true);
    banco->Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO) VALUES (55, '1', 2, 3)"));
    // Situation 2 is not pending. Of the three model 55 notes, those in situations 0 and 3 count,
    // which gives the 2 expected below.
    banco->Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO) VALUES (55, '1', 3, 2)"));
    banco->Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO) VALUES (65, '1', 1, 0)")); // modelo desligado
    banco->Executa(QStringLiteral("INSERT INTO CTE (MODELO, SERIE, NCT, SITUACAO) VALUES (57, 1, 1, 1)"));
    // The two dates fall on either side of the seven-day limit: ten days ago counts as late and
    // one day ago does not.
    const QString antigo = QDateTime::currentDateTime().addDays(-10).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString recente = QDateTime::currentDateTime().addDays(-1).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    banco->Executa(QStringLiteral("INSERT INTO MDFE (MODELO, SERIE, NMDF, SITUACAO, DATA_AUTORIZACAO) VALUES (58, 1, 1, 2, '%1')").arg(antigo));
    banco->Executa(QStringLiteral("INSERT INTO MDFE (MODELO, SERIE, NMDF, SITUACAO, DATA_AUTORIZACAO) VALUES (58, 1, 2, 2, '%1')").arg(recente));

    // Sem data de autorização vale a de emissão; encerrado (6) não conta.
    banco->Executa(QStringLiteral("INSERT INTO MDFE (MODELO, SERIE, NMDF, SITUACAO, DATA_EMISSAO) VALUES (58, 1, 3, 2, '%1')")
                       .arg(QDate::currentDate().addDays(-20).toString(Qt::ISODate)));
    banco->Executa(QStringLiteral("INSERT INTO MDFE (MODELO, SERIE, NMDF, SITUACAO, DATA_AUTORIZACAO) VALUES (58, 1, 4, 6, '%1')").arg(antigo));

    janela->AtualizaMenusFiscais();
    EXPECT_TRUE(janela->MenuNFe->isVisible());
    // The menu is visible because model 55 is active, but it stays disabled because nobody is
    // logged in. The two properties follow separate rules, and model 65, switched off, has its
    // menu hidden.
    EXPECT_FALSE(janela->MenuNFe->isEnabled()) << "deslogado";
    EXPECT_FALSE(janela->MenuNFC->isVisible());
    EXPECT_TRUE(janela->MenuGerarChave->isVisible());

    janela->AvisaNFPendentes();
    janela->AvisaMDFNaoEncerrados();
    EXPECT_EQ(janela->PendentesNF55, 2);
    EXPECT_EQ(janela->PendentesNF65, 0);
    EXPECT_EQ(janela->PendentesCT57, 1);
    // Of the four MDF-e, the one authorized ten days ago and the one issued twenty days ago with
    // no authorization date count. The one from yesterday is recent and the last one is closed, so
    // the total is 2.
    EXPECT_EQ(janela->MDFNaoEncerrados, 2);
    // Each check produces one warning, in the order of the calls. The model 65 count passed here
    // is 0 even though a draft of that model exists in the table.
    EXPECT_EQ(dialogos.Avisos(), (QStringList{TPrincipalView::MensagemNFPendentes(2, 0, 1, 0),
                                              TPrincipalView::MensagemMDFNaoEncerrados(2)}));
    EXPECT_TRUE(dialogos.Dialogos()[0].Titulo.startsWith(QStringLiteral("TPrincipalView - AvisaNFPendentes: Linha: ")));
    EXPECT_FALSE(janela->LabelNFPendentes->isHidden());
    EXPECT_EQ(janela->LabelNFPendentes->text(), QStringLiteral("Existem 2 notas fiscais modelo 55 pendentes"));
    EXPECT_TRUE(janela->LabelNFCPendentes->isHidden());
    EXPECT_EQ(janela->LabelCTPendentes->text(), QStringLiteral("Existe 1 conhecimento de transporte modelo 57 pendente"));
    EXPECT_TRUE(janela->LabelCTOSPendentes->isHidden());
    EXPECT_FALSE(janela->LabelMDFNaoEncerrados->isHidden());
}

// Número anotado por um processo que já não tem conexão com o banco, sem
// nota, que nenhuma nota usará (o modelo desligado, ou a série que não é mais a
// das configurações): o aviso da partida diz quais são, por série, e oferece a
// inutilização de cada faixa (aqui recusada). O de processo vivo, o que tem
// nota na mesma série e o da série em uso de um modelo ativo (o próximo
// documento o toma) ficam fora; o número sem dono conta como o de quem saiu.
TEST_F(PrincipalPendentes, NumerosDeQuemSaiuSemNotaPossivelEntramNoAvisoComAOferta)
{
    // Sets up the two reasons why a number can no longer be used: model 55 is active but now works
    // with series 2, which strands the numbers of series 1, and model 65 is switched off, which
    // strands its numbers even in the configured series.
    Config->SetNFAtiva55(true);
    Config->SetNFSerie55(2);
    Config->SetNFAtiva65(false);
    Config->SetNFSerie65(1);
    // Writes one reserved number with its owner. An empty owner becomes SQL NULL rather than an
    // empty string, which is how a number without an owner is represented in the test.
    auto anota = [this](const QString& campo, const QString& serie, int numero, const QString& posse) {
        banco->Executa(QStringLiteral("INSERT INTO NUMEROS_TOMADOS (CAMPO, SERIE, NUMERO, POSSE) VALUES ('%1', '%2', %3, %4)")
                           .arg(campo, serie)
                           .arg(numero)
                           .arg(posse.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + posse + QLatin1Char('\'')));
    };
    // Owner text that does not match any connected process, so its numbers count as abandoned.
    const QString sumida = QStringLiteral("estacao-velha/4242@999999");
    // Expected outcome of the seven rows: in model 65, 8 and 3 are reported, 5 is dropped because
    // a note uses it and 9 because its owner is this running process. In model 55, 4 and 5 of
    // series 1 are reported, and 7 is dropped because series 2 is in use. Number 8 is inserted
    // before 3 on purpose of order: the warning must list them as 3, 8.
    anota(QStringLiteral("NF_NUMERO_65"), QStringLiteral("1"), 8, QString());
    anota(QStringLiteral("NF_NUMERO_65"), QStringLiteral("1"), 3, sumida);
    anota(QStringLiteral("NF_NUMERO_65"), QStringLiteral("1"), 5, sumida);
    anota(QStringLiteral("NF_NUMERO_65"), QStringLiteral("1"), 9, PosseDoProcesso());
    anota(QStringLiteral("NF_NUMERO_55"), QStringLiteral("1"), 4, sumida);
    anota(QStringLiteral("NF_NUMERO_55"), QStringLiteral("1"), 5, sumida);
    anota(QStringLiteral("NF_NUMERO_55"), QStringLiteral("2"), 7, sumida);
    banco->Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO) VALUES (65, '1', 5, 2)"));
    // A nota de outra série com o mesmo número não usa o da série 1.
    banco->Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO) VALUES (55, '2', 4, 2)"));
    // One refusal for each question expected after the login: 4 to 5, 3, and 8.
    for (int i = 0; i < 3; ++i) dialogos.RespondeConfirma(false);

    // A partida só avisa: ninguém entrou ainda, e a oferta espera o login.
    janela->AvisaNFPendentes();
    // Called with nobody logged in, it must ask nothing and must not use up the single offer of
    // this run, since the same offer has to appear after the login.
    janela->OfereceInutilizacaoSemNota();
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).isEmpty()) << dialogos.Mensagens().join('|').toStdString();
    ASSERT_EQ(dialogos.Avisos().size(), 1) << dialogos.Mensagens().join('|').toStdString();
    const QString aviso = dialogos.Avisos().front();
    // Every document count is zero, so the warning exists solely because of the stranded numbers.
    // There is one text per model and series, with model 55 first, and each carries the numbers,
    // whether the model is active and the series now configured.
    EXPECT_EQ(aviso, TPrincipalView::MensagemNFPendentes(
                         0, 0, 0, 0, 0, 0,
                         {TPrincipalView::TextoSemNota(55, QStringLiteral("1"), {QStringLiteral("4"), QStringLiteral("5")},
                                                       true, QStringLiteral("2")),
                          TPrincipalView::TextoSemNota(65, QStringLiteral("1"), {QStringLiteral("3"), QStringLiteral("8")},
                                                       false, QStringLiteral("1"))}));
    for (const QString& trecho :
         {QStringLiteral("Números da NF-e (modelo 55, série 1) sem nota: 4, 5."),
          QStringLiteral("a série 1 não é mais a usada (a das configurações agora é a 2)"),
          QStringLiteral("Números da NFC-e (modelo 65, série 1) sem nota: 3, 8."),
          QStringLiteral("o modelo está desligado"), QStringLiteral("depois do login o sistema oferece a inutilização")})
        EXPECT_TRUE(aviso.contains(trecho)) << trecho.toStdString() << "\n" << aviso.toStdString();
    // Series 2 is mentioned as the configured one, so the check looks for the phrase that would
    // list it as having numbers without a note.
    EXPECT_FALSE(aviso.contains(QStringLiteral("série 2) sem nota"))) << aviso.toStdString();
    // A oferta, depois do login (uma vez por partida): uma pergunta por faixa
    // de números seguidos, com a série.
    Config->SetUsuarioID(1);
    // Takes the window to the logged-in state, after the user ID has been set in the
    // configuration. The rounds of event processing that follow let anything the login queued run
    // before the offer is requested explicitly.
    janela->AtualizaLogin(true);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    janela->OfereceInutilizacaoSemNota();
    const QList<TDialogoRegistrado> perguntas = dialogos.DoTipo(TTipoDialogo::Confirma);
    // The numbers 4 and 5 are consecutive and form one range, while 3 and 8 are apart and need one
    // question each, hence three. The total also covers repetition: asking again after the login
    // offer must not add a fourth.
    ASSERT_EQ(perguntas.size(), 3);
    EXPECT_TRUE(perguntas[0].Texto.contains(QStringLiteral("Inutilizar a numeração 4 a 5 (série 1, modelo 55) na SEFAZ?")))
        << perguntas[0].Texto.toStdString();
    EXPECT_TRUE(perguntas[1].Texto.contains(QStringLiteral("Inutilizar a numeração 3 (série 1, modelo 65) na SEFAZ?")))
        << perguntas[1].Texto.toStdString();
    EXPECT_TRUE(perguntas[2].Texto.contains(QStringLiteral("Inutilizar a numeração 8 (série 1, modelo 65) na SEFAZ?")))
        << perguntas[2].Texto.toStdString();
    EXPECT_TRUE(perguntas[1].Texto.contains(QStringLiteral("O número 3 da NFC-e (série 1) ficou sem nota")))
        << perguntas[1].Texto.toStdString();
}

// Um MDF-e preso em "transmitindo" (enviado sem desfecho) entra no aviso dos
// pendentes como os outros documentos.
TEST_F(PrincipalPendentes, MDFePresoEmTransmissaoEntraNoAviso)
{
    Config->SetNFAtiva58(true);
    // Two MDF-e are inserted, in situations 1 and 3, and the warning must speak of one: the line
    // about documents stuck in transmission counts only the first.
    banco->Executa(QStringLiteral("INSERT INTO MDFE (MODELO, SERIE, NMDF, SITUACAO) VALUES (58, 1, 1, 1)"));
    banco->Executa(QStringLiteral("INSERT INTO MDFE (MODELO, SERIE, NMDF, SITUACAO) VALUES (58, 1, 2, 3)"));
    janela->AvisaNFPendentes();
    ASSERT_EQ(dialogos.Avisos().size(), 1) << dialogos.Mensagens().join('|').toStdString();
    const QString aviso = dialogos.Avisos().front();
    EXPECT_TRUE(aviso.contains(QStringLiteral("   - Existe 1 MDF-e preso em transmissão\r"))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("No preso em transmissão, o Transmitir pergunta antes à SEFAZ"))) << aviso.toStdString();
}

// As NFC-e em contingência aguardando a transmissão aparecem na janela com a
// quantidade e a idade da mais antiga; somem quando a última é transmitida.
TEST_F(PrincipalPendentes, RotuloDasNFCeEmContingencia)
{
    // With no contingency note in the database, the label must be hidden; this is the starting
    // point for the two changes below.
    janela->AtualizaPendentes();
    EXPECT_TRUE(janela->LabelNFCContingencia->isHidden());

    Config->SetNFAtiva65(true);
    // The label needs both rows: the note, with emission type 9, and its sending record, whose
    // registration time gives the age. That time is set 130 minutes in the past, which is 2 h 10
    // min.
    banco->Executa(QStringLiteral("INSERT INTO NF (ID, MODELO, SERIE, NNF, SITUACAO, TPEMIS) VALUES (71, 65, '1', 7, 3, 9)"));
    banco->Executa(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, CNF, TPEMIS, EMISSAO, REGISTRO, DIGEST, XML, "
                                  "RESULTADO) VALUES (71, '3526121234567800019565001000000007912345678', 12345678, "
                                  "9, CURRENT_TIMESTAMP, DATEADD(-130 MINUTE TO CURRENT_TIMESTAMP), 'x', '<NFe/>', 4)"));
    janela->AtualizaPendentes();
    EXPECT_FALSE(janela->LabelNFCContingencia->isHidden());
    // The comparison stops after "2 h 1", so anything from 2 h 10 to 2 h 19 passes. Without that
    // slack, a minute turning between the insert and the refresh would break the test.
    EXPECT_TRUE(janela->LabelNFCContingencia->text().startsWith(
        QStringLiteral("1 NFC-e em contingência aguardando transmissão (a mais antiga há 2 h 1")))
        << janela->LabelNFCContingencia->text().toStdString();

    // Changing the result of the sending record is enough to remove the note from the count,
    // although the row in NF stays the same.
    banco->Executa(QStringLiteral("UPDATE NF_ENVIOS SET RESULTADO = 2 WHERE ID_NF = 71"));
    janela->AtualizaPendentes();
    EXPECT_TRUE(janela->LabelNFCContingencia->isHidden());
}

// O envio em segundo plano das NFC-e em contingência liga assim que a NFC-e
// fica ativa depois do login, também quando as configurações a ligam com o
// programa aberto (sem novo login), segue ligado depois do logout e desliga
// quando a NFC-e é desligada.
TEST_F(PrincipalPendentes, EnvioDaContingenciaAcompanhaANFCeAtiva)
{
    // The steps run in order on the same window, so each one starts from what the previous one
    // left. The rule that the table spells out is that sending is on when there has been a login
    // in this run and NFC-e is active; being logged in at the moment does not matter, as the
    // logout step shows.
    const struct {
        const char* passo;
        bool houveLogin, logado, nfce;
        bool ligado;
    } passos[] = {
        {"antes do login", false, false, true, false},
        {"login sem NFC-e", true, true, false, false},
        {"NFC-e ligada nas configurações", true, true, true, true},
        {"logout", true, false, true, true},
        {"NFC-e desligada", true, false, false, false},
        {"NFC-e ligada de novo", true, true, true, true},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.passo);
        janela->HouveLogin = p.houveLogin;
        janela->Logado = p.logado;
        Config->SetNFAtiva65(p.nfce);
        janela->AtualizaMenusFiscais(); // o que a tela de configurações fiscais chama ao gravar
        // The sender may not exist until it is first needed, so the pointer is tested before
        // Ligado is called, and a missing sender counts as switched off.
        EXPECT_EQ(janela->EnvioContingencia && janela->EnvioContingencia->Ligado(), p.ligado);
    }
    // A rodada que o relógio disparou termina (sem ponte registrada, nada a mandar).
    ASSERT_TRUE(Espera([this] { return !janela->EnvioContingencia->Rodando(); }, 30000));
}

namespace {

// A ponte fiscal que só anota o que a partida pediu.
class TPontePartida final : public IPonteNF {
public:
    // Calls in the order they arrive, each as a verb with the note ID, plus the format for
    // printing. Comparing the whole list catches extra calls and a wrong order as well as missing
    // ones.
    QStringList Chamadas;
    // Transmission and consultation are recorded and answer false, while contingency and printing
    // answer true, so the startup can complete its work without SEFAZ. If it tried to transmit or
    // consult first, the call would show up in the list.
    bool TransmiteNF(int id, TRetornoNF&) override
    {
        Chamadas << QStringLiteral("transmite %1").arg(id);
        return false;
    }
    bool EmiteContingenciaNF(int id, TRetornoNF&) override
    {
        Chamadas << QStringLiteral("contingencia %1").arg(id);
        return true;
    }
    bool ImprimeNF(int id, int formato, QString&) override
    {
        Chamadas << QStringLiteral("imprime %1 %2").arg(id).arg(formato);
        return true;
    }
    bool ConsultaNF(int id, TRetornoNF&, QString&) override
    {
        Chamadas << QStringLiteral("consulta %1").arg(id);
        return false;
    }
    // The remaining operations refuse without leaving a trace in Chamadas, so a test that needs to
    // notice them has to record them first.
    bool ExportaNF(int, const QString&, QString&) override { return false; }
    bool CancelaNF(int, const QString&, QString&) override { return false; }
    bool InutilizaNF(int, const QString&, QString&) override { return false; }
    bool CartaCorrecaoNF(int, const QString&, QString&) override { return false; }
    bool ImprimeEventoNF(int, int, int, QString&) override { return false; }
    bool ExportaEventoNF(int, int, int, const QString&, QString&) override { return false; }
    bool GeraChaveNF(int, int, int, const QDate&, QString&, QString&) override { return false; }
};

} // namespace

// O programa parou no meio de vendas deste caixa: uma NFC-e autorizada cujo
// DANFCe não saiu (a marca ficou) e uma NFC-e que ficou em rascunho depois de
// a venda fechar. A partida oferece o DANFCe de uma e a contingência da outra
// (nada espera a SEFAZ); a venda de outro caixa não é tocada.
TEST_F(PrincipalPendentes, PartidaOfereceOQueAVendaInterrompidaDeixou)
{
    Config->SetNFAtiva65(true);
    // The terminal number is read from the settings instead of being assumed. Opening 5 belongs to
    // this terminal and opening 6 to another (its number plus 7), and that alone separates sale 93
    // from the other two.
    const int pdv = Config->GetTerminal();
    banco->Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID, ID_USUARIO, PDV, ABERTO) VALUES (5, 1, %1, TRUE)").arg(pdv));
    banco->Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID, ID_USUARIO, PDV, ABERTO) VALUES (6, 1, %1, TRUE)").arg(pdv + 7));
    banco->Executa(QStringLiteral("INSERT INTO VENDAS (ID, ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA) VALUES (91, 1, 1, 1, 5)"));
    banco->Executa(QStringLiteral("INSERT INTO VENDAS (ID, ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA) VALUES (92, 1, 1, 1, 5)"));
    banco->Executa(QStringLiteral("INSERT INTO VENDAS (ID, ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA) VALUES (93, 1, 1, 1, 6)"));
    // A nota em rascunho é refeita da venda antes de sair: a venda tem item.
    banco->Executa(QStringLiteral(
        "INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, UCOM, VENDA, CUSTO, ESTOQUE, MINIMO, "
        "ATIVO, BALANCA) VALUES (1, 1, 1, '1', 'PRODUTO DE TESTE', 'UN', 10, 1, 1000, 0, TRUE, FALSE)"));
    banco->Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, DESCONTO) "
                                  "VALUES (92, %1, 1, 'ITEM', 10, 1, 0)")
                       .arg(banco->Inteiro(QStringLiteral("SELECT MAX(ID) FROM PRODUTOS"))));
    // Note 81 is authorized and belongs to sale 91; notes 82 and 83 are drafts of sales 92 and 93.
    // Note 83 differs from 82 by the terminal of its sale, so it must be left alone.
    banco->Executa(QStringLiteral("INSERT INTO NF (ID, MODELO, SERIE, NNF, SITUACAO, ID_VENDA) VALUES (81, 65, '1', 11, 2, 91)"));
    banco->Executa(QStringLiteral("INSERT INTO NF (ID, MODELO, SERIE, NNF, SITUACAO, ID_VENDA) VALUES (82, 65, '1', 12, 0, 92)"));
    banco->Executa(QStringLiteral("INSERT INTO NF (ID, MODELO, SERIE, NNF, SITUACAO, ID_VENDA) VALUES (83, 65, '1', 13, 0, 93)"));
    // The mark of an undelivered DANFCe is a file in this folder named after the note's ID, 81,
    // not after its number, 11. The file is empty: its existence is what carries the information.
    const QString marcas = QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/a-entregar"));
    ASSERT_TRUE(QDir().mkpath(marcas));
    QFile marca(QDir(marcas).filePath(QStringLiteral("81")));
    ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
    marca.close();

    auto ponte = std::make_shared<TPontePartida>();
    // The bridge is registered globally, so it must be in place before startup runs and is removed
    // at the end of the test, so that later tests do not call this one. The shared pointer kept
    // here allows the calls to be read afterwards.
    DefinePonteNF(ponte);
    // Two acceptances, one for the DANFCe question and one for the contingency question. The count
    // of pending answers further down must be 0, which proves that both questions were asked.
    dialogos.RespondeConfirma(true).RespondeConfirma(true);
    janela->TerminaCarregando(nullptr);
    // The authorized note is printed first; then the draft is issued in contingency and printed in
    // turn. Nothing refers to 83, and there is no transmission or consultation, so startup does
    // not depend on an answer from SEFAZ.
    EXPECT_EQ(ponte->Chamadas, (QStringList{QStringLiteral("imprime 81 0"), QStringLiteral("contingencia 82"),
                                            QStringLiteral("imprime 82 0")}))
        << dialogos.Mensagens().join('|').toStdString();
    EXPECT_EQ(dialogos.Pendentes(), 0);
    QStringList perguntas;
    for (const TDialogoRegistrado& d : dialogos.Dialogos()) perguntas << d.Texto;
    EXPECT_TRUE(perguntas.join('|').contains(QStringLiteral("O DANFCe da NFC-e nº 11 NÃO chegou a sair")))
        << perguntas.join('|').toStdString();
    EXPECT_TRUE(perguntas.join('|').contains(QStringLiteral("A venda nº 92 foi fechada, mas a NFC-e nº 12 dela ficou em "
                                                            "RASCUNHO")));
    // Once printing has succeeded, the mark must disappear; if it stayed, the next startup would
    // offer the same DANFCe again.
    EXPECT_FALSE(QFileInfo::exists(QDir(marcas).filePath(QStringLiteral("81"))));
    DefinePonteNF(nullptr);
}

// A compra lançada no estoque cuja nota a SEFAZ cancelou ou autorizou com
// outro conteúdo é dita a cada partida, com o estorno como caminho, até ser
// estornada.
TEST_F(PrincipalPendentes, PartidaDizACompraNoEstoqueQueNaoVale)
{
    // Entry 41 is in stock and was cancelled, which is what status 101 gives in the warning. Entry
    // 42 below has no status but carries an authorized digest, and is reported as having other
    // content. The two reasons get different wording.
    banco->Executa(QStringLiteral("INSERT INTO ENTRADA_XML (ID, CHAVE, MODELO, SERIE, NNF, RAZAO_EMIT, IMPORTADO, CSTAT) "
                                  "VALUES (41, '35260345997418000153550010000000411123456780', 55, 1, 41, 'DISTRIBUIDORA', "
                                  "TRUE, 101)"));
    banco->Executa(QStringLiteral("INSERT INTO ENTRADA_XML (ID, CHAVE, MODELO, SERIE, NNF, RAZAO_EMIT, IMPORTADO, "
                                  "DIGVAL_AUTORIZADO) VALUES (42, '35260345997418000153550010000000421123456787', 55, 1, "
                                  "42, 'DISTRIBUIDORA', TRUE, 'b3V0cm8=')"));
    // cancelada e não lançada: nada a fazer com o estoque
    banco->Executa(QStringLiteral("INSERT INTO ENTRADA_XML (ID, CHAVE, MODELO, SERIE, NNF, RAZAO_EMIT, IMPORTADO, CSTAT) "
                                  "VALUES (43, '35260345997418000153550010000000431123456783', 55, 1, 43, 'DISTRIBUIDORA', "
                                  "FALSE, 101)"));
    janela->TerminaCarregando(nullptr);
    QString aviso;
    // Startup may show other dialogs, so the warning is found by the method name in its title
    // instead of by position. If it is not shown, the text stays empty and the first check fails,
    // printing the messages that did appear.
    for (const TDialogoRegistrado& d : dialogos.Dialogos())
        if (d.Titulo.contains(QStringLiteral("AvisaComprasSemValer"))) aviso = d.Texto;
    // The count covers entries 41 and 42. Entry 43 is cancelled as well, but it never entered the
    // stock, so there is nothing to reverse and it must not be mentioned.
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("2 notas de compra que já deram entrada no estoque não valem mais na SEFAZ:")))
        << dialogos.Mensagens().join('|').toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("Entrada nº 41 — nota 41, série 1, de DISTRIBUIDORA: CANCELADA na SEFAZ")));
    EXPECT_TRUE(aviso.contains(QStringLiteral("Entrada nº 42 — nota 42, série 1, de DISTRIBUIDORA: autorizada com OUTRO "
                                              "conteúdo na SEFAZ")));
    EXPECT_FALSE(aviso.contains(QStringLiteral("Entrada nº 43")));
    EXPECT_TRUE(aviso.contains(QStringLiteral("F8 - Estornar")));
}

}  // namespace principal_test
