// Troca de telas da janela principal: a tabela das 55 telas, a troca
// enfileirada, os campos de passagem e a tela que falha ao iniciar.
#include "data/QuorCore.h"
#include "app/QuorTelas.h"
#include "app/view.principal.h"
#include "tests/support/DialogosRoteirizados.h"
#include "widgets/QuorFabricaTelas.h"
#include "widgets/QuorNavegador.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace telas_test {

namespace {

// Tela de teste que registra o que a troca faz com ela e o que leu dos
// campos de passagem durante o início.
class TTelaRegistro : public TPadraoView {
public:
    // Passos starts in the constructor, so a comparison of the whole list also proves that
    // creation comes before the adjustment, the ID, the mode and the start.
    explicit TTelaRegistro(QWidget* dono) : TPadraoView(dono) { Passos << "Create"; }
    int GetID() override { return m_id; }
    void SetID(int id) override
    {
        m_id = id;
        Passos << QStringLiteral("SetID(%1)").arg(id);
    }
    int GetModo() override { return m_modo; }
    void SetModo(int modo) override
    {
        m_modo = modo;
        Passos << QStringLiteral("SetModo(%1)").arg(modo);
    }
    void Iniciar() override
    {
        Passos << "Iniciar";
        // IDSelecionado is read from the global window during the start, because the switch clears
        // it afterwards. A read made too late would give 0, and no read at all leaves the -1 set
        // below.
        if (PrincipalView) LidoNoInicio = PrincipalView->IDSelecionado;
        // The throw comes after the step is logged and the field is read, so a failing screen has
        // still gone through the start like a normal one.
        if (Falha) throw EQuor(QStringLiteral("falhou ao iniciar"));
    }

    QStringList Passos;
    int LidoNoInicio = -1;
    bool Falha = false;
    int m_id = 0;
    int m_modo = 0;
};

// Fixture with a fresh main window for each test. Tests swap screen factories with Registra, ask
// for a switch, run the queue with Processa and then look at the window fields and at ultima.
class Telas : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        janela = std::make_unique<TPrincipalView>(nullptr, false);
    }
    void TearDown() override
    {
        // The lambdas given by Registra capture this fixture by address, so the numbers it touched
        // get an empty factory before the fixture dies. Otherwise a later test opening one of them
        // could call into a destroyed object.
        for (TTelaId n : trocadas) DefineFabricaTela(n, {});
        // The window goes before Config and Dox, so its destruction and that of its screens still
        // find both in place.
        janela.reset();
        Config.reset();
        Dox.reset();
        TesteComDialogos::TearDown();
    }

    // Fábrica de teste para a tela n; guarda a última tela criada.
    void Registra(TTelaId n, bool falha = false)
    {
        // Remembered for TearDown. A factory defined without passing here would outlive the test.
        trocadas << n;
        DefineFabricaTela(
            n,
            [this, falha](QWidget* dono) {
                auto* t = new TTelaRegistro(dono);
                // Set between construction and return, so the flag is already in place when the
                // switch calls Iniciar.
                t->Falha = falha;
                // Each creation overwrites the previous pointer, so after several switches this
                // shows the latest registered screen, not necessarily the open one.
                ultima = t;
                return t;
            },
            [](TPadraoView* t) { static_cast<TTelaRegistro*>(t)->Passos << "Ajusta"; });
    }

    // Roda as trocas enfileiradas (e as liberações das telas velhas).
    static void Processa()
    {
        // The order matters: the queued switches run first, and they are what schedules the old
        // screens for release. Plain processEvents does not deliver deferred deletes posted
        // outside an event loop, so the second call asks for them by type.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Request and processing in one step. Tests that need to see the state between the two, or
    // several requests in one queue, call AbreTela and Processa themselves.
    void Abre(TTelaId n)
    {
        janela->AbreTela(n);
        Processa();
    }

    std::unique_ptr<TPrincipalView> janela;
    // A QPointer turns null by itself when the screen is destroyed, which lets a test prove the
    // release without touching freed memory.
    QPointer<TTelaRegistro> ultima;
    QList<TTelaId> trocadas;
};

} // namespace

TEST(TabelaTelas, NumerosClassesEPassos)
{
    // Counted row by row and compared below with TelasPendentes, so the list and the table cannot
    // disagree on the total.
    int pendentes = 0;
    for (int n = 0; n < QuantidadeTelas; ++n) {
        TTelaId id = TTelaId::Nenhuma;
        ASSERT_TRUE(TelaDoNumero(n, id));
        const TTela* t = Tela(id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(NumeroTela(t->Id), n) << "a tela fica na linha do seu número";
        // Row 0 is the empty screen and must have no class name; from 1 up a name is required.
        EXPECT_EQ(t->Classe.isEmpty(), n == 0) << n;
        if (t->Pendente()) ++pendentes;
    }
    // Starts as Inicio instead of Nenhuma, so a failed conversion that wrote a zero into the
    // output would be noticed.
    TTelaId fora = TTelaId::Inicio;
    EXPECT_FALSE(TelaDoNumero(-1, fora));
    EXPECT_FALSE(TelaDoNumero(QuantidadeTelas, fora));
    EXPECT_EQ(fora, TTelaId::Inicio) << "um número fora da tabela não vira tela";
    EXPECT_EQ(Tela(static_cast<TTelaId>(-1)), nullptr);
    EXPECT_EQ(Tela(static_cast<TTelaId>(QuantidadeTelas)), nullptr);
    EXPECT_EQ(TelasPendentes().size(), pendentes);

    struct Caso {
        TTelaId n;
        const char* classe;
        bool id, modo, inicia, enter;
    };
    // A sample of rows with different flag combinations. CaixaMovimento and CaixaFechamento share
    // one class, so the class name does not identify a screen. EntradaXmlItens takes an ID but no
    // mode, which shows the two flags are independent.
    const Caso casos[] = {
        {TTelaId::Nenhuma, "", false, false, false, true},
        {TTelaId::Login, "TLoginView", false, false, true, false},
        {TTelaId::Inicio, "TInicioView", false, false, false, true},
        {TTelaId::ClienteCadastro, "TClienteCadastroView", true, true, true, false},
        {TTelaId::Produtos, "TProdutoView", true, false, true, true},
        {TTelaId::Despesas, "TDespesaView", false, false, true, true},
        {TTelaId::CaixaMovimento, "TCaixaMovimentoView", false, false, true, false},
        {TTelaId::CaixaFechamento, "TCaixaMovimentoView", false, false, true, false},
        {TTelaId::ContasPagar, "TContasPagarView", false, false, true, true},
        {TTelaId::NFCe, "TNFView", false, false, true, true},
        {TTelaId::NFeCadastro, "TNFCadastroView", true, true, true, false},
        {TTelaId::EntradaXmlItens, "TImportaEstoqueXmlCadastroView", true, false, true, true},
        {TTelaId::CTeOSCadastro, "TCTCadastroView", true, true, true, false},
        {TTelaId::Orcamentos, "TPedidoListaView", false, false, true, true},
        {TTelaId::Novidades, "TChangeLogView", false, false, true, false},
    };
    for (const Caso& c : casos) {
        const TTela* t = Tela(c.n);
        const int n = NumeroTela(c.n);
        EXPECT_EQ(t->Classe, QString::fromLatin1(c.classe)) << n;
        EXPECT_EQ(t->UsaID, c.id) << n;
        EXPECT_EQ(t->UsaModo, c.modo) << n;
        EXPECT_EQ(t->Inicia, c.inicia) << n;
        EXPECT_EQ(t->AcaoEnter, c.enter) << n;
    }
}

// As telas dos subsistemas chegam à tabela pelos registros de cada
// subsistema: nenhuma fica pendente, e as que a troca ajusta depois do
// construtor trazem o ajuste junto da fábrica.
TEST(TabelaTelas, TelasDosSubsistemasRegistradas)
{
    // If the list is not empty, the message gives the number of the first pending screen.
    EXPECT_TRUE(TelasPendentes().isEmpty()) << NumeroTela(TelasPendentes().value(0));
    const struct {
        TTelaId n;
        bool doPrograma; // tela de app/, com a fábrica na própria tabela
        bool ajusta;
    } casos[] = {
        {TTelaId::Login, true, false},        {TTelaId::Inicio, true, true},
        {TTelaId::Configuracoes, true, false}, {TTelaId::Clientes, false, false},
        {TTelaId::Caixa, false, false},        {TTelaId::CaixaMovimento, false, false},
        {TTelaId::CaixaFechamento, false, true}, {TTelaId::NFCe, false, true},
        {TTelaId::NFe, false, true},           {TTelaId::NFCeCadastro, false, true},
        {TTelaId::NFeCadastro, false, true},   {TTelaId::CTe, false, true},
        {TTelaId::CTeOSCadastro, false, true}, {TTelaId::MDFe, false, false},
        {TTelaId::Pedidos, false, true},       {TTelaId::Orcamentos, false, true},
        {TTelaId::EntradasXml, false, false},  {TTelaId::Mesas, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(NumeroTela(c.n));
        const TTela* t = Tela(c.n);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(bool(t->Cria));
        // The adjustment belongs to the number, not to the class: CaixaFechamento has one and
        // CaixaMovimento has none, though the table gives both the same class.
        EXPECT_EQ(bool(t->Ajusta), c.ajusta);
        // Screens from app/ have no entry in the registry and the others must have one, so a null
        // here has to match doPrograma exactly.
        EXPECT_EQ(FabricaRegistrada(c.n) == nullptr, c.doPrograma);
    }
}

// As telas dos subsistemas falam com a janela principal pela navegação e
// pelos avisos: a janela se registra nos dois enquanto existe, e o que passa
// por eles chega aos mesmos campos que a troca de tela usa.
TEST_F(Telas, NavegadorEAvisosDaJanelaPrincipal)
{
    INavegador* nav = Navegador();
    // The cast to the interface comes before the comparison, because a base subobject may sit at a
    // different address from the window itself.
    ASSERT_EQ(nav, static_cast<INavegador*>(janela.get()));
    ASSERT_EQ(AvisosJanela(), static_cast<IAvisosJanela*>(janela.get()));

    Registra(TTelaId::ClienteCadastro);
    nav->DefineIDTela(12);
    nav->DefineModoTela(2);
    nav->DefineRetorno(TTelaId::FechamentoVenda, 3);
    nav->DefineIDEscolhido(9);
    nav->DefineTelaDeVolta(TTelaId::Caixa);
    EXPECT_EQ(nav->IDPassado(), 12);
    EXPECT_EQ(nav->TelaDeRetorno(), TTelaId::FechamentoVenda);
    EXPECT_EQ(nav->IDDeRetorno(), 3);
    nav->AbreTela(TTelaId::ClienteCadastro);
    Processa();
    ASSERT_TRUE(ultima);
    // The 12 and the 2 written through the navigator arrive as SetID(12) and SetModo(2), after the
    // adjustment and before the start.
    EXPECT_EQ(ultima->Passos, (QStringList{"Create", "Ajusta", "SetID(12)", "SetModo(2)", "Iniciar"}));
    EXPECT_EQ(ultima->LidoNoInicio, 9);
    EXPECT_EQ(nav->TelaAberta(), TTelaId::ClienteCadastro);
    EXPECT_EQ(nav->FrameAberto(), ultima.data());
    // Read back through the same interface after the switch: 12 has become 0, as have the return
    // screen and the chosen ID.
    EXPECT_EQ(nav->IDPassado(), 0);
    EXPECT_EQ(nav->TelaDeRetorno(), TTelaId::Nenhuma);
    EXPECT_EQ(nav->IDEscolhido(), 0);
    EXPECT_EQ(nav->TelaDeVolta(), TTelaId::Caixa) << "a tela de volta sobrevive às trocas";

    TFiltroVendas filtro;
    filtro.Salvo = true;
    filtro.Valores[QStringLiteral("IDVenda")] = 5;
    nav->GuardaFiltroVendas(filtro);
    const TFiltroVendas lido = nav->RetiraFiltroVendas();
    EXPECT_TRUE(lido.Salvo);
    EXPECT_EQ(lido.Valores.value(QStringLiteral("IDVenda")).toInt(), 5);
    // The first call took the filter away, so the second gets one with Salvo false.
    EXPECT_FALSE(nav->RetiraFiltroVendas().Salvo) << "o filtro é lido uma vez só";

    IAvisosJanela* avisos = AvisosJanela();
    avisos->MostraVendedor(QStringLiteral("Ana"));
    // Stops the test here if the panel is missing, since the next line indexes position 3.
    ASSERT_GT(janela->PainelStatus.size(), 3);
    EXPECT_EQ(janela->PainelStatus[3]->text(), QStringLiteral("Vendedor: Ana"));
    avisos->Carregando(true, false);
    avisos->MostraTituloCarregando(QStringLiteral("Consultando"));
    avisos->MostraDescricaoCarregando(QStringLiteral("NF 12"));
    EXPECT_EQ(janela->LabelTituloCarregando->text(), QStringLiteral("Consultando"));
    EXPECT_EQ(janela->LabelDescr->text(), QStringLiteral("NF 12"));
    // Loading blocks the whole window, and the matching call with false must give it back.
    EXPECT_FALSE(janela->isEnabled());
    avisos->Carregando(false, false);
    EXPECT_TRUE(janela->isEnabled());

    nav->MostraInicio();
    Processa();
    EXPECT_EQ(nav->TelaAberta(), TTelaId::Inicio);

    // Destroyed early to check that both registrations end with the window. The reset in TearDown
    // then finds an empty pointer and does nothing.
    janela.reset();
    EXPECT_EQ(Navegador(), nullptr);
    EXPECT_EQ(AvisosJanela(), nullptr);
}

TEST_F(Telas, MesmoNumeroNaoFazNada)
{
    Registra(TTelaId::Clientes);
    Abre(TTelaId::Clientes);
    ASSERT_TRUE(ultima);
    TTelaRegistro* primeira = ultima;
    const int criadas = janela->TelasCriadas();

    // A marker: a real switch would clear it to 0, so finding 7 afterwards proves the request
    // stopped before the cleaning step.
    janela->IDTela = 7;
    janela->AbreTela(TTelaId::Clientes);
    Processa();
    EXPECT_EQ(janela->TelasCriadas(), criadas);
    EXPECT_EQ(janela->FrameAtual.data(), primeira);
    EXPECT_EQ(janela->IDTela, 7) << "nada foi trocado, nada foi limpo";

    // A tela 0 no começo também não troca nada.
    TPrincipalView outra(nullptr, false);
    // Compared with its own starting count, so the check does not depend on what the constructor
    // creates.
    const int antes = outra.TelasCriadas();
    outra.AbreTela(TTelaId::Nenhuma);
    Processa();
    EXPECT_EQ(outra.TelasCriadas(), antes);
    EXPECT_EQ(outra.TelaAtual, TTelaId::Nenhuma);
}

TEST_F(Telas, CamposDePassagemLidosNoInicioELimposDepois)
{
    Registra(TTelaId::ClienteCadastro);
    janela->IDTela = 12;
    janela->ModoTela = 2;
    janela->TelaRetorno = TTelaId::FechamentoVenda;
    janela->IDRetorno = 3;
    janela->IDSelecionado = 9;
    janela->TelaVoltar = TTelaId::Caixa;

    janela->AbreTela(TTelaId::ClienteCadastro);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Nenhuma) << "a troca é enfileirada";
    EXPECT_EQ(ultima.data(), nullptr);
    Processa();

    ASSERT_TRUE(ultima);
    EXPECT_EQ(ultima->Passos, (QStringList{"Create", "Ajusta", "SetID(12)", "SetModo(2)", "Iniciar"}));
    EXPECT_EQ(ultima->LidoNoInicio, 9);
    EXPECT_EQ(janela->TelaAtual, TTelaId::ClienteCadastro);
    EXPECT_EQ(janela->FrameAtual.data(), ultima.data());
    EXPECT_EQ(janela->IDTela, 0);
    EXPECT_EQ(janela->ModoTela, 0);
    EXPECT_EQ(janela->TelaRetorno, TTelaId::Nenhuma);
    EXPECT_EQ(janela->IDRetorno, 0);
    EXPECT_EQ(janela->IDSelecionado, 0);
    EXPECT_EQ(janela->TelaVoltar, TTelaId::Caixa) << "TelaVoltar sobrevive às trocas";
    EXPECT_FALSE(janela->ActionEnter->isEnabled()) << "tela 5 não religa o Enter";

    // Tela só com Iniciar: nada de SetID/SetModo.
    Registra(TTelaId::Usuarios);
    // Usuarios takes no ID, so the 4 reaches nobody. It must still be cleared, or the next screen
    // that uses an ID would receive it.
    janela->IDTela = 4;
    Abre(TTelaId::Usuarios);
    ASSERT_TRUE(ultima);
    EXPECT_EQ(ultima->Passos, (QStringList{"Create", "Ajusta", "Iniciar"}));
    EXPECT_EQ(janela->IDTela, 0);
}

TEST_F(Telas, AcaoEnterPorTelaEVariasTrocasNoMesmoTratador)
{
    Abre(TTelaId::Login);
    EXPECT_FALSE(janela->ActionEnter->isEnabled());
    Abre(TTelaId::Inicio);
    EXPECT_TRUE(janela->ActionEnter->isEnabled());
    Abre(TTelaId::Login);
    EXPECT_FALSE(janela->ActionEnter->isEnabled());
    // Screen 0 leaves no frame open, yet its row allows Enter, so the action comes back on.
    Abre(TTelaId::Nenhuma);
    EXPECT_TRUE(janela->ActionEnter->isEnabled());
    EXPECT_EQ(janela->FrameAtual.data(), nullptr);

    // Três pedidos no mesmo tratador: rodam em ordem, a última vence e as
    // telas anteriores são liberadas.
    // A última é uma tela ainda pendente (a de número mais alto).
    const QList<TTelaId> pendentes = TelasPendentes();
    // The skip leaves the test at this point. The Enter checks above have already run, and the
    // queue checks below need a pending screen to finish on.
    if (pendentes.isEmpty()) GTEST_SKIP() << "todas as telas já estão no programa";
    const TTelaId ultimaPendente = pendentes.last();
    Registra(TTelaId::ProdutoGrupos);
    Registra(TTelaId::RegrasFiscais);
    janela->AbreTela(TTelaId::ProdutoGrupos);
    janela->AbreTela(TTelaId::RegrasFiscais);
    janela->AbreTela(ultimaPendente);
    Processa();
    EXPECT_EQ(janela->TelaAtual, ultimaPendente);
    auto* pendente = qobject_cast<TTelaPendente*>(janela->FrameAtual.data());
    ASSERT_NE(pendente, nullptr) << "a tela " << NumeroTela(ultimaPendente) << " ainda é pendente";
    EXPECT_EQ(pendente->Id(), ultimaPendente);
    EXPECT_TRUE(pendente->Texto().contains(QStringLiteral("ainda não está disponível")));
    // The search goes through the panel's descendants, so an earlier screen waiting for release
    // would be counted. Processa has to deliver the deferred deletes first.
    EXPECT_EQ(janela->PanelViews->findChildren<TPadraoView*>().size(), 1) << "só uma tela existe";
}

TEST_F(Telas, TelaQueFalhaAoIniciarDeixaAJanelaUsavel)
{
    Registra(TTelaId::Produtos, true);
    janela->IDTela = 5;
    janela->IDSelecionado = 2;
    Abre(TTelaId::Produtos);

    ASSERT_TRUE(ultima);
    // A failed start does not undo the switch: the number and the frame stay on the failed screen,
    // and the passing fields are cleared as usual.
    EXPECT_EQ(janela->TelaAtual, TTelaId::Produtos);
    EXPECT_EQ(janela->FrameAtual.data(), ultima.data());
    EXPECT_EQ(janela->IDTela, 0);
    EXPECT_EQ(janela->IDSelecionado, 0);
    // Painting of the panel must be on again even when the start throws, or the area would stay
    // frozen.
    EXPECT_TRUE(janela->PanelViews->updatesEnabled());
    // The table allows Enter for Produtos, so a normal opening would turn it on. After a failed
    // start it stays off.
    EXPECT_FALSE(janela->ActionEnter->isEnabled());
    ASSERT_EQ(dialogos.Erros().size(), 1);
    // Only the beginning is compared: the exception text after the fixed prefix, up to the blank
    // line.
    EXPECT_TRUE(dialogos.Erros().first().startsWith(QStringLiteral("Erro Inesperado: falhou ao iniciar\r\n\r\n")));

    // A janela segue trocando de tela.
    Abre(TTelaId::Inicio);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Inicio);
    EXPECT_TRUE(janela->ActionEnter->isEnabled());
    // The failed screen is still alive right after the error, as checked above, and goes away with
    // the next switch.
    EXPECT_EQ(ultima.data(), nullptr) << "a tela que falhou foi liberada";
}

TEST_F(Telas, DeslogarVoltaATelaZero)
{
    janela->AbreTela(TTelaId::Configuracoes);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Configuracoes);
    janela->AtualizaLogin(false);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Nenhuma);
    EXPECT_EQ(janela->FrameAtual.data(), nullptr);
    EXPECT_FALSE(janela->MenuClientes->isEnabled());
    EXPECT_TRUE(janela->MenuLogin->isEnabled());

    // Enter na tela vazia, deslogado: a tela de login.
    janela->setEnabled(true);
    // Enter works here because screen 0 has the action on. The key only requests the login screen,
    // so Processa must run before the number changes.
    QTest::keyClick(janela.get(), Qt::Key_Return);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Login);
    EXPECT_FALSE(janela->ActionEnter->isEnabled());
    // Na tela de login o Enter da janela não age.
    QTest::keyClick(janela.get(), Qt::Key_Return);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Login);
}

}  // namespace telas_test
